// The message catalogue and the console collector. Every text the user sees
// comes from the catalogue; the collector draws the progress bar while the run
// advances and prints the collected texts once, at the end, on standard output.
#ifndef KVLNSCANMSG_H
#define KVLNSCANMSG_H

#include <initializer_list>

class CKvToolException;

// One catalogue text. A text with a placeholder pair ("%0.512s%s" or
// "%0.512s%0.0s") is filled through format; a plain one is read through
// toMessage. Allocation failures are never raised: they leave a null text.
class CKvMessageFormat {
public:
    static const int ARGUMENT_LIMIT = 512;

    CKvMessageFormat();
    explicit CKvMessageFormat(const char* text);
    virtual ~CKvMessageFormat();
    CKvMessageFormat(const CKvMessageFormat&) = delete;
    CKvMessageFormat& operator=(const CKvMessageFormat&) = delete;

    const char* toMessage();
    // The returned text stays valid until the next format on this object.
    const char* format(const char* argument);

private:
    char* _text;
    char* _result;
};

// What messages call the files whose paths mean nothing to the user: the
// monitor's trace files, and the run's own work files.
extern const char KVLNSCANMSG_LABEL_HISTORY[];
extern const char KVLNSCANMSG_LABEL_TEMPORARY[];

// How the command names itself and its version, in the version line and in
// the first header line of every output file.
extern const char KVLNSCANMSG_VERSION[];

extern CKvMessageFormat KVLNSCANMSG_0000IM;
extern CKvMessageFormat KVLNSCANMSG_0001EM;
extern CKvMessageFormat KVLNSCANMSG_0002EM;
extern CKvMessageFormat KVLNSCANMSG_0003EM;
extern CKvMessageFormat KVLNSCANMSG_0004EM;
extern CKvMessageFormat KVLNSCANMSG_0005EM;
extern CKvMessageFormat KVLNSCANMSG_0006EM;
extern CKvMessageFormat KVLNSCANMSG_0007EM;
extern CKvMessageFormat KVLNSCANMSG_0008EF;
extern CKvMessageFormat KVLNSCANMSG_0009EF;
extern CKvMessageFormat KVLNSCANMSG_1001EF;
extern CKvMessageFormat KVLNSCANMSG_1002EF;
extern CKvMessageFormat KVLNSCANMSG_1003EF;
extern CKvMessageFormat KVLNSCANMSG_1004EF;
extern CKvMessageFormat KVLNSCANMSG_1005EF;
extern CKvMessageFormat KVLNSCANMSG_1006EF;
extern CKvMessageFormat KVLNSCANMSG_2001EM;
extern CKvMessageFormat KVLNSCANMSG_2002WM;
extern CKvMessageFormat KVLNSCANMSG_2003WF;
extern CKvMessageFormat KVLNSCANMSG_2004WF;
extern CKvMessageFormat KVLNSCANMSG_2005WF;
extern CKvMessageFormat KVLNSCANMSG_9998IM;
extern CKvMessageFormat KVLNSCANMSG_9999EM;

// One row of a step's table of failure messages: a failure of this error
// type, and with this detail when one is given, reads this catalogue text,
// filled with the name, or plain when the name is null.
struct CKvFailureMessage {
    int type;
    const char* detail;
    CKvMessageFormat& text;
    const char* name;
};

// Gives the error the message of the first row that fits it; a failure that
// no row fits reads "unexpected error.".
void _SetFailureMessage(CKvToolException& error, std::initializer_list<CKvFailureMessage> table);

class CKvLnscanMessage {
public:
    // Percentages reached by the run; each ">" of the bar stands for 5.
    enum ProgressPhase : int {
        PROGRESS_NONE = 0,
        PROGRESS_5 = 5,
        PROGRESS_10 = 10,
        PROGRESS_15 = 15,
        PROGRESS_25 = 25,
        PROGRESS_35 = 35,
        PROGRESS_40 = 40,
        PROGRESS_45 = 45,
        PROGRESS_55 = 55,
        PROGRESS_65 = 65,
        PROGRESS_70 = 70,
        PROGRESS_80 = 80,
        PROGRESS_90 = 90,
        PROGRESS_95 = 95,
        PROGRESS_100 = 100
    };

    CKvLnscanMessage();
    virtual ~CKvLnscanMessage();
    CKvLnscanMessage(const CKvLnscanMessage&) = delete;
    CKvLnscanMessage& operator=(const CKvLnscanMessage&) = delete;

    void initProgress();
    void printProgress(ProgressPhase phase);
    void endProgress();
    void printVersion();
    void addMessage(const char* text);
    void addMessage(const char* text, bool newline);
    void addError(CKvToolException& error);
    void addError(CKvToolException& error, bool newline);
    void printMessage();
    // With detail on, addError collects an exception's whole text form.
    void setDetail(bool detail);

private:
    void _addMessage(const char* text, bool newline);

    char* _collected;
    bool _detail;
    ProgressPhase _progress;
};

#endif
