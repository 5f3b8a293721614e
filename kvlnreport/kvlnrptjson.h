// The figures for scripts, as one JSON document (schema: README, "kvlnreport").
// It is made member by member into a sink, never held whole: a long history's
// lists of periods are the largest part of any output.
#ifndef KVLNRPTJSON_H
#define KVLNRPTJSON_H

#include <vector>

#include "kvlnrptfleet.h"
#include "kvlnrptmodel.h"
#include "kvlnrptsink.h"

namespace kvreport {

// Indented by two, a period a line, ending in a line feed.
void writeReportJson(const Fleet& fleet, const ByteSink& sink);

}  // namespace kvreport

#endif
