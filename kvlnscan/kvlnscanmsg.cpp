/*
 * This file holds the run's message texts as CKvMessageFormat objects, each owning a heap copy of
 * its catalogue text and of its last formatted result. _SetFailureMessage picks one of these texts
 * for an exception by its type and detail. CKvLnscanMessage draws the progress bar on stdout and
 * collects messages in one growing heap block, which printMessage prints once at the end.
 * initProgress must run first, since it prints the ruler and the label that the progress marks
 * continue. endProgress closes that line before printMessage.
 */
#include "kvlnscanmsg.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "corekiterr.h"
#include "corekitutil.h"
#include "kvversion.h"

const char KVLNSCANMSG_LABEL_HISTORY[] = "history";
const char KVLNSCANMSG_LABEL_TEMPORARY[] = "temporary file";
// KVLNSCAN_VERSION is joined into the string at compile time.
const char KVLNSCANMSG_VERSION[] = "kvlnscan Ver " KVLNSCAN_VERSION " S";

// Built before main in this order and destroyed after it in reverse order.
CKvMessageFormat KVLNSCANMSG_0000IM("success.");
CKvMessageFormat KVLNSCANMSG_0001EM("no right to operate.");
CKvMessageFormat KVLNSCANMSG_0002EM("exclusive error.");
CKvMessageFormat KVLNSCANMSG_0003EM("already executed.");
CKvMessageFormat KVLNSCANMSG_0004EM("invalid argument.");
CKvMessageFormat KVLNSCANMSG_0005EM("insufficient memory.");
CKvMessageFormat KVLNSCANMSG_0006EM("invalid registry.");
CKvMessageFormat KVLNSCANMSG_0007EM("no such data.");
// The second conversion has precision 0, so the " ..." suffix never shows in these two messages.
CKvMessageFormat KVLNSCANMSG_0008EF("invalid %0.512s%0.0s.");
CKvMessageFormat KVLNSCANMSG_0009EF("interrupted. [%0.512s%s]");
CKvMessageFormat KVLNSCANMSG_1001EF("open error. [%0.512s%s]");
CKvMessageFormat KVLNSCANMSG_1002EF("read error. [%0.512s%s]");
CKvMessageFormat KVLNSCANMSG_1003EF("write error. [%0.512s%s]");
CKvMessageFormat KVLNSCANMSG_1004EF("access error. [%0.512s%s]");
CKvMessageFormat KVLNSCANMSG_1005EF("reference error. [%0.512s%s]");
CKvMessageFormat KVLNSCANMSG_1006EF("close error. [%0.512s%s]");
CKvMessageFormat KVLNSCANMSG_2001EM("invalid configuration.");
CKvMessageFormat KVLNSCANMSG_2002WM("invalid configuration. [file]\noperates by default...continues.");
CKvMessageFormat KVLNSCANMSG_2003WF("invalid configuration. [mode \"%0.512s%s\"]\noperates by default...continues.");
CKvMessageFormat KVLNSCANMSG_2004WF("invalid configuration. [key \"%0.512s%s\"]\noperates by default...continues.");
CKvMessageFormat KVLNSCANMSG_2005WF("invalid configuration. [%0.512s%0.0s]\noperates by default...continues.");
CKvMessageFormat KVLNSCANMSG_9998IM("finished.");
CKvMessageFormat KVLNSCANMSG_9999EM("unexpected error.");

namespace {

const char kPrefix[] = "kvlnscan: ";
const char kProgressLabel[] = "progress ";
const int kBarWidth = 20;
const int kPercentPerMark = 5;

}  // namespace

CKvMessageFormat::CKvMessageFormat() : _text(nullptr), _result(nullptr) {}

CKvMessageFormat::CKvMessageFormat(const char* text) : _text(nullptr), _result(nullptr) {
    if (text == nullptr) {
        return;
    }
    size_t size = std::strlen(text) + 1;
    // When calloc fails, _text stays null, so toMessage returns null and format returns null.
    _text = static_cast<char*>(std::calloc(size, 1));
    if (_text != nullptr) {
        std::memcpy(_text, text, size - 1);
    }
}

CKvMessageFormat::~CKvMessageFormat() {
    std::free(_text);
    std::free(_result);
}

const char* CKvMessageFormat::toMessage() { return _text; }

// The catalogue text is the format and the argument only ever a string
// argument of it, so a "%" in the argument is printed as it stands. The
// placeholder pair itself takes at least 9 characters of the text and is
// replaced by at most 512 + 4, so the buffer always suffices.
const char* CKvMessageFormat::format(const char* argument) {
    if (_text == nullptr) {
        return nullptr;
    }
    if (argument == nullptr) {
        return _text;
    }
    // Each call frees the previous result, so a pointer returned earlier becomes invalid after the
    // next format on the same object.
    std::free(_result);
    size_t size = std::strlen(_text) + ARGUMENT_LIMIT + 1;
    _result = static_cast<char*>(std::calloc(size, 1));
    if (_result == nullptr) {
        return nullptr;
    }
    // An argument longer than ARGUMENT_LIMIT is cut, and " ..." follows it to mark the cut.
    const char* suffix = std::strlen(argument) > static_cast<size_t>(ARGUMENT_LIMIT) ? " ..." : "";
    std::snprintf(_result, size, _text, argument, suffix);
    return _result;
}

void _SetFailureMessage(CKvToolException& error, std::initializer_list<CKvFailureMessage> table) {
    for (const CKvFailureMessage& row : table) {
        // Rows are tried in order, and the first row whose type matches and whose detail matches
        // or is null wins. A row with a detail must therefore come before a row of the same type
        // without one.
        bool fits = row.type == error.getType() &&
                    (row.detail == nullptr || CKvStringUtil::isEqual(error.getDetail(), row.detail));
        if (fits) {
            error.setMessage(row.name != nullptr ? row.text.format(row.name) : row.text.toMessage());
            return;
        }
    }
    // If no row fits, the error reads "unexpected error.".
    error.setMessage(KVLNSCANMSG_9999EM.toMessage());
}

CKvLnscanMessage::CKvLnscanMessage() : _collected(nullptr), _detail(false), _progress(PROGRESS_NONE) {}

CKvLnscanMessage::~CKvLnscanMessage() { std::free(_collected); }

void CKvLnscanMessage::initProgress() {
    char ruler[kBarWidth + 1];
    std::memset(ruler, '-', kBarWidth);
    // With kBarWidth 20, the ruler is "+------------------+": twenty characters, one per 5-percent
    // mark, so 100 percent fills it exactly.
    ruler[0] = '+';
    ruler[kBarWidth - 1] = '+';
    ruler[kBarWidth] = '\0';
    std::printf("%s%s%s\n", kPrefix, kProgressLabel, ruler);
    std::printf("%s%s", kPrefix, kProgressLabel);
    std::fflush(stdout);
}

void CKvLnscanMessage::printProgress(ProgressPhase phase) {
    // Progress only moves forward; an equal or earlier phase prints nothing.
    if (_progress >= phase) {
        return;
    }
    // Each mark stands for 5 percent, so a jump of 90 prints 18 marks. A remainder below 5 prints
    // nothing, yet _progress still takes the new phase.
    for (int marks = (phase - _progress) / kPercentPerMark; marks > 0; --marks) {
        std::putchar('>');
    }
    std::fflush(stdout);
    _progress = phase;
}

// This prints the last phase reached as a percentage and ends the progress line.
void CKvLnscanMessage::endProgress() { std::printf(" %d%%\n", static_cast<int>(_progress)); }

void CKvLnscanMessage::printVersion() { std::printf("%s%s\n", kPrefix, KVLNSCANMSG_VERSION); }

void CKvLnscanMessage::addMessage(const char* text) { addMessage(text, true); }

void CKvLnscanMessage::addMessage(const char* text, bool newline) { _addMessage(text, newline); }

void CKvLnscanMessage::addError(CKvToolException& error) { addError(error, true); }

void CKvLnscanMessage::addError(CKvToolException& error, bool newline) {
    // setDetail chooses between the exception's full string and its message alone.
    _addMessage(_detail ? error.toString() : error.getMessage(), newline);
}

void CKvLnscanMessage::printMessage() {
    if (_collected != nullptr) {
        // All collected texts share one prefix, and each already carries its own line feed when it
        // was added with one.
        std::printf("%s%s", kPrefix, _collected);
    } else {
        // The text is null when there was no memory to copy it at start-up.
        const char* finished = KVLNSCANMSG_9998IM.toMessage();
        std::printf("%s%s\n", kPrefix, finished != nullptr ? finished : "");
    }
}

void CKvLnscanMessage::setDetail(bool detail) { _detail = detail; }

// When the block cannot grow, the texts collected so far are kept and only
// the new one is dropped: losing an earlier error would hide why a run failed.
void CKvLnscanMessage::_addMessage(const char* text, bool newline) {
    if (text == nullptr || text[0] == '\0') {
        return;
    }
    size_t needed = std::strlen(text) + (newline ? 1 : 0);
    size_t used = _collected == nullptr ? 0 : std::strlen(_collected);
    size_t size = used + needed + 1;
    // realloc on a null _collected allocates fresh; size counts the old text, the new text, the
    // optional line feed and the NUL.
    char* grown = static_cast<char*>(std::realloc(_collected, size));
    if (grown == nullptr) {
        return;
    }
    // A fresh block has no terminator, so one is set at the old end before appending.
    grown[used] = '\0';
    _collected = grown;
    CKvStringUtil::append(_collected, static_cast<int>(size), text);
    if (newline) {
        CKvStringUtil::appendChar(_collected, static_cast<int>(size), '\n');
    }
}
