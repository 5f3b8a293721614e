// The host filter: selects the work-CSV records that name one host, by IP
// address (-a) or host name (-h), and writes them either as configured CSV
// columns or as readable event lines ("UP -> DOWN    [web01]"). The output
// form and the columns come from the options and from "kvlnscan.ini".
#ifndef KVLNSCANFLTR_H
#define KVLNSCANFLTR_H

#include <cstdint>

#include "kvlnscan.h"
#include "lnscanevt.h"
#include "lnscanfltr.h"
#include "lnscanlist.h"

class CKvHostTraceFilter : public CKvAbsCSVFilter {
public:
    // The monitoring event that a record text shows.
    typedef CKvTraceEvent::Kind TraceDataType;
    enum OutputForm : std::int32_t { FORM_CSV = 0, FORM_MSG = 1 };
    static const int MAX_COLUMN = 1024;

    CKvHostTraceFilter();
    ~CKvHostTraceFilter() override;

    // Raises PROC_ARGUMENT for missing arguments, DEFAULT for a settings
    // warning; after a warning the settings in place at that point hold.
    void initialize(const char* cmdDir, _OPTIONS* options);

protected:
    void _writeHeader() override;
    bool _mayMatch(const char* line) override;
    int _getKeywords(const char* keywords[]) override;
    bool _filtering(CKvStringList* fields) override;
    void _format(char* buffer, int size, CKvStringList* fields) override;

private:
    void _clear();
    void _setValidColumnList(const char* path, const char* mode);
    void _takeColumns(CKvStringList* values);
    bool _isValidColumn(int column);
    void _indexColumns();
    void _getLocalName(char* name, unsigned size);
    bool _chkIPAddress(const char* text);
    bool _chkHostName(const char* text);
    TraceDataType _getTraceDataType(char* text);
    void _formatMSG(char* buffer, int size, CKvStringList* fields);
    void _formatCSV(char* buffer, int size, CKvStringList* fields);
    void _readTimeRange(char* from, char* to);
    void _writeHeaderLine(const char* line);
    bool _isSpecified(OptionRow row) const;

    _OPTIONS* _options;
    std::int32_t _outputForm;
    CKvStringList _columns;
    // _columns as a table by column number, asked for every field written.
    bool _columnSelected[MAX_COLUMN + 1];
};

#endif
