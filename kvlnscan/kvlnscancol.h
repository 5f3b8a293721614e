// The fixed columns of a work CSV line, 1 to 9: the record's date and time
// and its header fields. They are formatted by hand, since printf costs
// several times more than the rest of the conversion of a record; the
// results equal those of
// "%04d/%02d/%02d %02d:%02d:%02d:%03d,%d,%d,%d,%s,%d,0x%x,%d,%d,".
#ifndef KVLNSCANCOL_H
#define KVLNSCANCOL_H

#include "corekittrcfmt.h"

class CKvTraceColumns {
public:
    // Columns 1 to 9, each with its comma, take fewer bytes than this.
    static const unsigned int FIXED_SIZE = 160;

    // Writes columns 1 to 9 of the record, each with its comma, and a NUL;
    // out must hold FIXED_SIZE bytes. Returns the end of the text written.
    static char* renderFixed(char* out, const TraceRecordHeader& record);
};

#endif
