// An option table as the command line check leaves it, for the parts that
// read the table (the host filter reads its rows by position). Its rows are
// the command's own, names and all, so the tests never write the table out
// again; only which options are given, and their values, are the test's.
// Needs no GoogleTest: the fuzz targets use it too.
#ifndef KVOPTIONTABLE_H
#define KVOPTIONTABLE_H

#include <string>

#include "kvlnscan.h"

namespace kvtest {

class OptionTable {
public:
    OptionTable() {
        for (int row = 0; row < OPTION_COUNT; ++row) {
            _rows[row] = {options[row].name, options[row].hasValue, false, nullptr};
        }
    }
    OptionTable(const OptionTable&) = delete;
    OptionTable& operator=(const OptionTable&) = delete;

    // Gives the option; an option that takes no value (-d, -v) keeps a null
    // value, whatever is passed.
    void give(OptionRow row, const char* value = nullptr) {
        _values[row] = value != nullptr ? value : "";
        _rows[row].specified = true;
        _rows[row].value = _rows[row].hasValue ? &_values[row][0] : nullptr;
    }
    _OPTIONS* rows() { return _rows; }

private:
    _OPTIONS _rows[OPTION_COUNT];
    std::string _values[OPTION_COUNT];
};

}  // namespace kvtest

#endif
