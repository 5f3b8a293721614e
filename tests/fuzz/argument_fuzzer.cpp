// Any bytes as a command line: the input is cut at NUL bytes into arguments,
// the first naming the command below a private directory (argv[0] is that
// directory, "/", and the first piece). The check runs with that directory as
// the working directory, which holds a few files and a directory, so that -i
// and -t probe only there unless an argument names an absolute path; between
// checks the process is back where libFuzzer was started, so that relative
// corpus and artifact paths keep working.
//
// An accepted command line must satisfy every rule the run relies on later:
// either -v alone, or -a, -h and -o with trimmed, non-empty values taken from
// arguments that do not begin with "-"; a bare -o name that is none of the reserved names; -i and -t
// not together, each naming a regular file; values pointing into argv itself;
// the command's directory being argv[0] up to its last "/". A second check of
// a fresh copy of the same command line must come to the same answer.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzzsupport.h"
#include "kvlnscan.h"

namespace {

const char kTarget[] = "argument_fuzzer";
const std::size_t kMaxArguments = 64;

// A writable copy of a command line; the check trims values in place.
class ArgumentVector {
public:
    explicit ArgumentVector(const std::vector<std::string>& arguments) : _original(arguments) {
        for (const std::string& argument : arguments) {
            _storage.emplace_back(argument.c_str(), argument.c_str() + std::strlen(argument.c_str()) + 1);
        }
        for (std::vector<char>& argument : _storage) {
            _argv.push_back(argument.data());
        }
        _argv.push_back(nullptr);
    }
    int argc() const { return static_cast<int>(_storage.size()); }
    char** argv() { return _argv.data(); }
    // The argument at index as it was before the check trimmed it.
    const std::string& original(int index) const { return _original[static_cast<std::size_t>(index)]; }

private:
    std::vector<std::string> _original;
    std::vector<std::vector<char>> _storage;
    std::vector<char*> _argv;
};

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// As the check saw it: a relative path is taken in the private directory.
bool isRegularFile(const char* path) {
    std::string resolved = path[0] == '/' ? path : kvfuzz::workDir() + "/" + path;
    struct stat status;
    return stat(resolved.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// The index of the argument that value is, or 0 when it is none of them.
int argumentIndex(const char* value, ArgumentVector& args) {
    for (int i = 1; i < args.argc(); ++i) {
        if (value == args.argv()[i]) {
            return i;
        }
    }
    return 0;
}

void checkValue(const _OPTIONS& row, ArgumentVector& args) {
    const char* value = row.value;
    int index = value == nullptr ? 0 : argumentIndex(value, args);
    if (index == 0) {
        kvfuzz::fail(kTarget, std::string(row.name) + " has no value in argv");
    }
    std::size_t length = std::strlen(value);
    if (length == 0 || args.original(index)[0] == '-' || isBlank(value[0]) || isBlank(value[length - 1])) {
        kvfuzz::fail(kTarget, std::string(row.name) + " was accepted with the value [" + value + "]");
    }
}

void checkOutputName(const char* name) {
    bool reserved = std::strcmp(name, "KvPinger#1.trc") == 0 || std::strcmp(name, "KvPinger#2.trc") == 0 ||
                    std::strncmp(name, "kvlnscan", 8) == 0;
    if (std::strchr(name, '/') != nullptr || reserved || std::strlen(name) >= KVLNSCAN_PATH_SIZE) {
        kvfuzz::fail(kTarget, std::string("the output name [") + name + "] was accepted");
    }
}

void checkCommandDir(const char* command) {
    std::size_t length = std::strlen(cmdDir);
    if (length == 0 || cmdDir[length - 1] != '/' || std::strncmp(command, cmdDir, length) != 0 ||
        std::strchr(command + length, '/') != nullptr) {
        kvfuzz::fail(kTarget, std::string("the command's directory [") + cmdDir + "] of [" + command + "]");
    }
}

void checkAccepted(ArgumentVector& args) {
    if (_IsVersionOnly()) {
        return;
    }
    for (OptionRow row : {OPTION_A, OPTION_H, OPTION_O}) {
        if (!options[row].specified) {
            kvfuzz::fail(kTarget, std::string("accepted without ") + options[row].name);
        }
    }
    for (const _OPTIONS& row : options) {
        if (row.specified && row.hasValue) {
            checkValue(row, args);
        }
    }
    checkOutputName(options[OPTION_O].value);
    if (options[OPTION_I].specified && options[OPTION_T].specified) {
        kvfuzz::fail(kTarget, "-i and -t were accepted together");
    }
    for (OptionRow row : {OPTION_I, OPTION_T}) {
        if (options[row].specified && !isRegularFile(options[row].value)) {
            kvfuzz::fail(kTarget, std::string(options[row].name) + " names no regular file");
        }
    }
    checkCommandDir(args.argv()[0]);
}

// Files for -i and -t to find: regular ones (one of them also reachable
// under a second name), a directory and a missing name.
bool makeFixtures() {
    const std::string& dir = kvfuzz::workDir();
    kvtest::writeFile(dir + "/trace.trc", "TR");
    kvtest::writeFile(dir + "/work.csv", "\n");
    kvtest::writeFile(dir + "/hist.txt", "");
    mkdir((dir + "/subdir").c_str(), 0700);
    if (symlink("hist.txt", (dir + "/same.txt").c_str()) != 0) {
        std::perror("argument_fuzzer: symlink");
    }
    return true;
}

// Runs the check inside the private directory and comes back.
bool checkInWorkDir(ArgumentVector& args) {
    static const int home = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (home < 0 || chdir(kvfuzz::workDir().c_str()) != 0) {
        kvfuzz::fail(kTarget, "cannot enter the private directory");
    }
    bool accepted = _ChkArgument(args.argc(), args.argv());
    if (fchdir(home) != 0) {
        kvfuzz::fail(kTarget, "cannot return to the starting directory");
    }
    return accepted;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool fixturesMade = makeFixtures();
    (void)fixturesMade;
    std::vector<std::string> arguments = kvfuzz::split(std::string(reinterpret_cast<const char*>(data), size),
                                                       kvfuzz::kArgumentSeparator, kMaxArguments);
    arguments[0] = kvfuzz::workDir() + "/" + arguments[0];

    ArgumentVector first(arguments);
    bool accepted = checkInWorkDir(first);
    if (accepted) {
        checkAccepted(first);
    }
    ArgumentVector again(arguments);
    if (checkInWorkDir(again) != accepted) {
        kvfuzz::fail(kTarget, "the same command line was judged twice differently");
    }
    return 0;
}
