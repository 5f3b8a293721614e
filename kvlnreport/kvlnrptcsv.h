// Every outage of every host as CSV, for spreadsheets and scripts: a header
// row, then one row per outage, hosts in input order and each host's outages
// in time order, each with the number of its incident (hosts down together,
// numbered as the report lists them) or an empty field. The quoting is RFC
// 4180's: lines end in CR LF, and a field that holds a comma, a double quote,
// a CR or a LF is put in double quotes, its double quotes doubled. Texts are
// written as they are, bytes and all.
#ifndef KVLNRPTCSV_H
#define KVLNRPTCSV_H

#include <string>
#include <vector>

#include "kvlnrptfleet.h"
#include "kvlnrptmodel.h"
#include "kvlnrptsink.h"

namespace kvreport {

extern const char kCsvHeader[];

std::string csvField(const std::string& text);

void writeOutageCsv(const Fleet& fleet, const ByteSink& sink);

}  // namespace kvreport

#endif
