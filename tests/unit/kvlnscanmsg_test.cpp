#include "kvlnscanmsg.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "corekiterr.h"
#include "kvscratch.h"

namespace {

// Set by a test to make the next realloc of the program fail; the wrapper
// clears it again, so a test can also see that the call was made.
bool failNextRealloc = false;

}  // namespace

extern "C" void* __real_realloc(void* p, size_t n);
extern "C" void* __wrap_realloc(void* p, size_t n) {
    if (failNextRealloc) {
        failNextRealloc = false;
        return nullptr;
    }
    return __real_realloc(p, n);
}

namespace {

using Err = CKvToolException;

const char kRuler[] = "kvlnscan: progress +------------------+\n";

// Sends file descriptor 1 into a temporary file for the life of the object,
// so that what the collector prints can be read back byte for byte.
class StdoutCapture {
public:
    StdoutCapture() : _file(std::tmpfile()), _saved(-1) {
        std::fflush(stdout);
        if (_file == nullptr) {
            ADD_FAILURE() << "no temporary file";
            return;
        }
        _saved = dup(STDOUT_FILENO);
        dup2(fileno(_file), STDOUT_FILENO);
    }
    ~StdoutCapture() {
        restore();
        if (_file != nullptr) {
            std::fclose(_file);
        }
    }
    StdoutCapture(const StdoutCapture&) = delete;
    StdoutCapture& operator=(const StdoutCapture&) = delete;

    // What has reached the file so far, without flushing the stream first:
    // shows whether the collector flushed by itself.
    std::string written() const {
        std::string bytes;
        if (_file == nullptr) {
            return bytes;
        }
        std::rewind(_file);
        char chunk[4096];
        size_t n;
        while ((n = std::fread(chunk, 1, sizeof(chunk), _file)) > 0) {
            bytes.append(chunk, n);
        }
        return bytes;
    }

    // Everything printed, once standard output is back in place.
    std::string text() {
        restore();
        return written();
    }

private:
    void restore() {
        if (_saved >= 0) {
            std::fflush(stdout);
            dup2(_saved, STDOUT_FILENO);
            ::close(_saved);
            _saved = -1;
        }
    }

    std::FILE* _file;
    int _saved;
};

// The console text that a fresh collector prints while steps run.
std::string printed(const std::function<void(CKvLnscanMessage&)>& steps) {
    CKvLnscanMessage collector;
    StdoutCapture capture;
    steps(collector);
    return capture.text();
}

std::string repeated(char c, size_t n) { return std::string(n, c); }

// ---- Catalogue ---------------------------------------------------------------

// The words of a manual page's macro line (".BI \"open error. [\" name ]"),
// joined as the reader sees them: the font-alternating macros join their
// words, the others put a space between.
std::string macroText(const std::string& line) {
    static const std::regex word(R"re("([^"]*)"|(\S+))re");
    const std::string macro = line.substr(0, line.find(' '));
    const bool alternating = macro.size() == 3;
    std::string text;
    const std::string rest = line.size() > macro.size() ? line.substr(macro.size() + 1) : "";
    for (std::sregex_iterator it(rest.begin(), rest.end(), word), end; it != end; ++it) {
        text += (text.empty() || alternating ? "" : " ") + std::string((*it)[1].matched ? (*it)[1] : (*it)[2]);
    }
    text = std::regex_replace(text, std::regex(R"(\\\(dq)"), "\"");
    return std::regex_replace(text, std::regex(R"(\\f[BIRP])"), "");
}

// The messages the manual page's DIAGNOSTICS explains, one per entry, as the
// reader sees them ("success.", "open error. [name]").
std::set<std::string> explainedMessages() {
    std::set<std::string> messages;
    bool inDiagnostics = false, tagLine = false;
    std::istringstream page(kvtest::readFile(KVLNSCAN_MANUAL));
    for (std::string line; std::getline(page, line);) {
        if (line.rfind(".SH", 0) == 0) {
            inDiagnostics = line == ".SH DIAGNOSTICS";
        } else if (inDiagnostics && tagLine) {
            messages.insert(macroText(line));
        }
        tagLine = line == ".TP";
    }
    return messages;
}

// The closing words that operators and their scripts look for are each
// explained in the manual page, word for word; a message with a name in
// brackets is explained by its words before them.
TEST(MessageCatalogue, EveryVerdictIsExplainedInTheManualPage) {
    const std::set<std::string> explained = explainedMessages();
    for (CKvMessageFormat* verdict :
         {&KVLNSCANMSG_0000IM, &KVLNSCANMSG_9998IM, &KVLNSCANMSG_0007EM, &KVLNSCANMSG_0004EM, &KVLNSCANMSG_0003EM,
          &KVLNSCANMSG_0002EM, &KVLNSCANMSG_0005EM, &KVLNSCANMSG_9999EM}) {
        EXPECT_EQ(explained.count(verdict->toMessage()), 1u) << verdict->toMessage();
    }
    std::set<std::string> heads;
    for (const std::string& message : explained) {
        heads.insert(message.substr(0, message.find(" [")));
    }
    for (CKvMessageFormat* failure :
         {&KVLNSCANMSG_1001EF, &KVLNSCANMSG_1002EF, &KVLNSCANMSG_1003EF, &KVLNSCANMSG_1004EF, &KVLNSCANMSG_1005EF,
          &KVLNSCANMSG_1006EF, &KVLNSCANMSG_0009EF}) {
        const std::string message = failure->format("name");
        EXPECT_EQ(heads.count(message.substr(0, message.find(" ["))), 1u) << message;
    }
}

// A name fills the placeholder as far as 512 bytes; a longer one is cut
// there, and a bracketed name says so with " ...".
TEST(MessageCatalogue, FormatFillsThePlaceholderAndMarksOnlyCutNames) {
    const std::string a512 = repeated('a', 512);
    const std::string a513 = repeated('a', 513);
    const std::string a600 = repeated('a', 600);
    const std::string tail = "\noperates by default...continues.";
    struct Case {
        CKvMessageFormat* message;
        std::string argument;
        std::string result;
    };
    const std::vector<Case> cases = {
        {&KVLNSCANMSG_1001EF, "history", "open error. [history]"},
        {&KVLNSCANMSG_0008EF, "history", "invalid history."},
        {&KVLNSCANMSG_1001EF, "", "open error. []"},
        {&KVLNSCANMSG_1001EF, a512, "open error. [" + a512 + "]"},
        {&KVLNSCANMSG_1001EF, a513, "open error. [" + a512 + " ...]"},
        {&KVLNSCANMSG_0008EF, a600, "invalid " + a512 + "."},
        {&KVLNSCANMSG_2003WF, "V", "invalid configuration. [mode \"V\"]" + tail},
        {&KVLNSCANMSG_2004WF, a513, "invalid configuration. [key \"" + a512 + " ...\"]" + tail},
        {&KVLNSCANMSG_2005WF, a600, "invalid configuration. [" + a512 + "]" + tail},
        // A name is never read as a format.
        {&KVLNSCANMSG_1004EF, "100%s%d%n%%", "access error. [100%s%d%n%%]"},
    };
    for (const Case& c : cases) {
        const char* result = c.message->format(c.argument.c_str());
        ASSERT_NE(result, nullptr) << c.result;
        EXPECT_EQ(result, c.result) << c.argument.size();
    }
}

TEST(MessageCatalogue, NullArgumentGivesTheRawTextAndKeepsTheLastResult) {
    CKvMessageFormat message("open error. [%0.512s%s]");
    const char* first = message.format("history");
    EXPECT_STREQ(message.format(nullptr), "open error. [%0.512s%s]");
    EXPECT_STREQ(first, "open error. [history]");
    EXPECT_STREQ(message.format("other"), "open error. [other]");
}

TEST(MessageCatalogue, MessageWithoutTextGivesNothing) {
    CKvMessageFormat empty;
    CKvMessageFormat fromNull(nullptr);
    for (CKvMessageFormat* message : {&empty, &fromNull}) {
        EXPECT_EQ(message->toMessage(), nullptr);
        EXPECT_EQ(message->format("x"), nullptr);
        EXPECT_EQ(message->format(nullptr), nullptr);
    }
}

// ---- Progress --------------------------------------------------------------

TEST(ConsoleProgress, BarOnlyGrowsByWholeFiveSteps) {
    struct Case {
        std::vector<int> phases;
        std::string line;
    };
    const std::vector<Case> cases = {
        {{}, " 0%\n"},
        {{5}, "> 5%\n"},
        {{5, 5}, "> 5%\n"},
        {{7}, "> 7%\n"},
        {{7, 10}, "> 10%\n"},
        {{3}, " 3%\n"},
        {{45, 40}, repeated('>', 9) + " 45%\n"},
        {{100, 95}, repeated('>', 20) + " 100%\n"},
        {{10, 35, 100}, repeated('>', 20) + " 100%\n"},
    };
    for (const Case& c : cases) {
        const std::string out = printed([&](CKvLnscanMessage& m) {
            for (int phase : c.phases) {
                m.printProgress(static_cast<CKvLnscanMessage::ProgressPhase>(phase));
            }
            m.endProgress();
        });
        EXPECT_EQ(out, c.line) << ::testing::PrintToString(c.phases);
    }
}

// Progress must show at once, also when standard output is a pipe or a file.
TEST(ConsoleProgress, RulerAndEachStepAreFlushed) {
    CKvLnscanMessage collector;
    StdoutCapture capture;
    collector.initProgress();
    EXPECT_EQ(capture.written(), std::string(kRuler) + "kvlnscan: progress ");
    collector.printProgress(CKvLnscanMessage::PROGRESS_10);
    EXPECT_EQ(capture.written(), std::string(kRuler) + "kvlnscan: progress >>");
}

// ---- Collected messages ------------------------------------------------------

TEST(ConsoleMessages, OnlyTheFirstLineCarriesThePrefix) {
    struct Case {
        const char* name;
        std::function<void(CKvLnscanMessage&)> steps;
        std::string out;
    };
    const std::vector<Case> cases = {
        {"nothing collected", [](CKvLnscanMessage&) {}, "kvlnscan: finished.\n"},
        {"null and empty texts",
         [](CKvLnscanMessage& m) {
             m.addMessage(nullptr);
             m.addMessage("");
             m.addMessage("", false);
         },
         "kvlnscan: finished.\n"},
        {"two messages",
         [](CKvLnscanMessage& m) {
             m.addMessage("first.");
             m.addMessage("second.");
         },
         "kvlnscan: first.\nsecond.\n"},
        {"warning then success",
         [](CKvLnscanMessage& m) {
             m.addMessage(KVLNSCANMSG_2002WM.toMessage());
             m.addMessage(KVLNSCANMSG_0000IM.toMessage());
         },
         "kvlnscan: invalid configuration. [file]\noperates by default...continues.\nsuccess.\n"},
        {"without newline",
         [](CKvLnscanMessage& m) {
             m.addMessage("a", false);
             m.addMessage("b");
         },
         "kvlnscan: ab\n"},
    };
    for (const Case& c : cases) {
        const std::string out = printed([&](CKvLnscanMessage& m) {
            c.steps(m);
            m.printMessage();
        });
        EXPECT_EQ(out, c.out) << c.name;
    }
}

TEST(ConsoleMessages, PrintingLeavesTheCollectedTextInPlace) {
    const std::string out = printed([](CKvLnscanMessage& m) {
        m.addMessage("once.");
        m.printMessage();
        m.printMessage();
    });
    EXPECT_EQ(out, "kvlnscan: once.\nkvlnscan: once.\n");
}

TEST(ConsoleMessages, AddErrorCollectsTheMessageOrTheTextForm) {
    Err withMessage("dir/kvlnscanstg.cpp", 12, 2, Err::FILE_OPEN, "/x/y", "open error. [history]");
    Err withoutMessage("dir/corekitfile.cpp", 34, 2, Err::FILE_OPEN, "/x/y", nullptr);
    struct Case {
        const char* name;
        bool detail;
        Err* error;
        bool newline;
        std::string out;
    };
    const std::vector<Case> cases = {
        {"message", false, &withMessage, true, "kvlnscan: open error. [history]\n"},
        {"message without newline", false, &withMessage, false, "kvlnscan: open error. [history]"},
        {"empty message", false, &withoutMessage, true, "kvlnscan: finished.\n"},
        {"detail", true, &withMessage, true,
         "kvlnscan: error=[kvlnscanstg.cpp(12) : errno=2 : type=FILE_OPEN : detail=/x/y : "
         "message=open error. [history]]\n"},
        {"detail of an empty message", true, &withoutMessage, true,
         "kvlnscan: error=[corekitfile.cpp(34) : errno=2 : type=FILE_OPEN : detail=/x/y : message=]\n"},
    };
    for (const Case& c : cases) {
        const std::string out = printed([&](CKvLnscanMessage& m) {
            m.setDetail(c.detail);
            m.addError(*c.error, c.newline);
            m.printMessage();
        });
        EXPECT_EQ(out, c.out) << c.name;
    }
}

// Losing the earlier texts would hide why a run failed; only the text that
// could not be added is dropped.
TEST(ConsoleMessages, FailedGrowthDropsOnlyTheNewText) {
    const std::string out = printed([](CKvLnscanMessage& m) {
        m.addMessage("open error. [history]");
        failNextRealloc = true;
        m.addMessage("dropped.");
        EXPECT_FALSE(failNextRealloc) << "the collector did not grow its block";
        failNextRealloc = false;
        m.addMessage("exclusive error.");
        m.printMessage();
    });
    EXPECT_EQ(out, "kvlnscan: open error. [history]\nexclusive error.\n");
}

}  // namespace
