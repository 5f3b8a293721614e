// The command line: the option table, the command's directory and the checks
// that decide whether a command line is acceptable. Nothing here raises; a
// rejected command line is reported by the caller with the usage line.
#include <sys/stat.h>

#include <cstring>

#include "corekiterr.h"
#include "corekitfile.h"
#include "corekitutil.h"
#include "kvlnscan.h"

// The row order must match OptionRow, since rows are read by position; only -d and -v take no
// value.
_OPTIONS options[OPTION_COUNT] = {
    {"-a", true, false, nullptr},  {"-h", true, false, nullptr},  {"-o", true, false, nullptr},
    {"-i", true, false, nullptr},  {"-t", true, false, nullptr},  {"-m", true, false, nullptr},
    {"-d", false, false, nullptr}, {"-v", false, false, nullptr},
};

char cmdDir[KVLNSCAN_PATH_SIZE];

namespace {

// The output file may never take the name of either of the monitor's trace files.
const char* const kReservedOutputNames[] = {KVLNSCAN_TRACE_FILE_1, KVLNSCAN_TRACE_FILE_2};

// This clears what an earlier check left, so each _ChkArgument call starts with no option
// specified.
void resetOptions() {
    for (_OPTIONS& row : options) {
        row.specified = false;
        row.value = nullptr;
    }
}

bool isOption(const char* text) { return _GetOptionIndex(text) >= 0; }

// Checks the option at argv[i] against what must follow it.
bool isWellPlaced(int i, int argc, char** argv, const _OPTIONS& row) {
    bool last = i == argc - 1;
    if (row.hasValue) {
        if (last) {
            return false;
        }
        const char* value = argv[i + 1];
        if (value[0] == '-') {
            return false;
        }
        return i + 1 >= argc - 1 || isOption(argv[i + 2]);
    }
    return last || isOption(argv[i + 1]);
}

bool walkArguments(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        int k = _GetOptionIndex(argv[i]);
        // Because argv[1] must be an option and each value is checked by the option before it,
        // every non-option word reached here is such a value.
        if (k < 0) {
            continue;  // the value of the option before it
        }
        _OPTIONS& row = options[k];
        // A repeated option rejects the whole command line.
        if (row.specified || !isWellPlaced(i, argc, argv, row)) {
            return false;
        }
        row.specified = true;
        if (row.hasValue) {
            row.value = argv[i + 1];
        }
    }
    return true;
}

bool valuesPresent() {
    for (_OPTIONS& row : options) {
        if (!row.specified || !row.hasValue) {
            continue;
        }
        // A value that is empty once trimmed counts as missing.
        if (row.value == nullptr || CKvStringUtil::trim(row.value)[0] == '\0') {
            return false;
        }
    }
    return true;
}

bool anySpecified() {
    for (const _OPTIONS& row : options) {
        if (row.specified) {
            return true;
        }
    }
    return false;
}

bool isValidOutputName(const char* name) {
    // Only a bare name is accepted. It must contain no "/", be shorter than the path buffer, match
    // neither trace file name, and not begin with KVLNSCAN_NAME_PREFIX (only the prefix's length
    // is compared).
    if (CKvStringUtil::isContainChar(name, '/') || std::strlen(name) >= KVLNSCAN_PATH_SIZE) {
        return false;
    }
    for (const char* reserved : kReservedOutputNames) {
        if (CKvStringUtil::isEqual(name, reserved)) {
            return false;
        }
    }
    return !CKvStringUtil::isEqual(name, KVLNSCAN_NAME_PREFIX, static_cast<int>(std::strlen(KVLNSCAN_NAME_PREFIX)));
}

bool isReadableRegularFile(const char* path) {
    if (std::strlen(path) >= KVLNSCAN_PATH_SIZE) {
        return false;
    }
    // A probe that raises counts as unreadable, so this check itself never raises.
    try {
        CKvFileAccess probe;
        probe.initialize(path);
        return probe._exists && probe._type == TYPE_FILE;
    } catch (CKvToolException&) {
        return false;
    }
}

// The output file is truncated at the start of a run, so it must never be
// the very file that the run is to read.
bool outputIsInput(const char* input) {
    char output[KVLNSCAN_PATH_SIZE];
    // The output path is cmdDir plus the -o name. When that path cannot be built, or either file
    // does not exist yet, the two cannot be the same file.
    if (!CKvStringUtil::appendFileName(output, sizeof(output), cmdDir, options[OPTION_O].value)) {
        return false;
    }
    struct stat outputStatus;
    struct stat inputStatus;
    // Comparing device and inode also catches the same file reached under another name or through
    // a link.
    return stat(output, &outputStatus) == 0 && stat(input, &inputStatus) == 0 &&
           outputStatus.st_dev == inputStatus.st_dev && outputStatus.st_ino == inputStatus.st_ino;
}

bool isValidInput(OptionRow row) {
    if (!_IsSpecified(row)) {
        return true;
    }
    const char* path = options[row].value;
    return isReadableRegularFile(path) && !outputIsInput(path);
}

}  // namespace

int _GetOptionIndex(const char* text) {
    for (int k = 0; k < OPTION_COUNT; ++k) {
        if (CKvStringUtil::isEqual(text, options[k].name)) {
            return k;
        }
    }
    return -1;
}

bool _IsSpecified(OptionRow row) { return options[row].specified; }

bool _IsVersionOnly() {
    for (int k = 0; k < OPTION_COUNT; ++k) {
        // The run is version-only when -v is specified and no other row is.
        if (options[k].specified != (k == OPTION_V)) {
            return false;
        }
    }
    return true;
}

bool _ChkArgument(int argc, char** argv) {
    resetOptions();
    // The first word must be an option, since a leading value would have no option to own it.
    if (argc < 2 || _GetOptionIndex(argv[1]) < 0) {
        return false;
    }
    if (!walkArguments(argc, argv)) {
        return false;
    }
    std::memset(cmdDir, 0, sizeof(cmdDir));
    // cmdDir is the directory part of argv[0], the command as it was invoked.
    if (!CKvStringUtil::toDirPath(cmdDir, sizeof(cmdDir), argv[0])) {
        return false;
    }
    return _ChkArgumentContents();
}

bool _ChkArgumentContents() {
    if (!anySpecified() || !valuesPresent()) {
        return false;
    }
    // A full run needs -a, -h and -o together. Without all three, only "-v" alone is accepted. -i
    // and -t exclude each other.
    bool required = _IsSpecified(OPTION_A) && _IsSpecified(OPTION_H) && _IsSpecified(OPTION_O);
    if (!required) {
        return _IsVersionOnly();
    }
    if (_IsSpecified(OPTION_I) && _IsSpecified(OPTION_T)) {
        return false;
    }
    return isValidOutputName(options[OPTION_O].value) && isValidInput(OPTION_I) && isValidInput(OPTION_T);
}
