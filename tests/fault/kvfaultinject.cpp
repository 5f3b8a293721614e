// A preload library that makes one memory allocation of a process fail, so a
// test can walk through every allocation of a run and see how the command
// copes when exactly that one (or that one and every later one) is refused.
//
//   KV_FAIL_MALLOC=N       the Nth call of malloc, calloc or realloc fails
//                          (counted from 1 over all three together)
//   KV_FAIL_MALLOC_FROM=N  the Nth call and every later one fail
//   KV_FAULT_PROGRAM=NAME  act only in a process whose argv[0] base name is
//                          NAME, so a launcher in front of it (env, valgrind)
//                          keeps its memory
//   KV_FAULT_LOG=PATH      append "fail <kind> <n> <size>" for each refused
//                          call and, at exit, "calls <total>"
//
// Without these variables every call goes straight through. The library
// takes memory from glibc's own entry points (__libc_malloc and friends)
// rather than looking up the next "malloc", since that lookup may allocate.
// valgrind replaces those entry points as well, so its leak check still sees
// every block.
#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
extern char** environ;
extern char* program_invocation_short_name;
}

namespace {

enum class State { Unknown, Off, On };

State state = State::Unknown;
long failAt = 0;    // 0: no single failure
long failFrom = 0;  // 0: no lasting failure
long calls = 0;
char logPath[1024] = {};

// getenv neither allocates nor needs anything but environ.
long number(const char* name) {
    const char* text = std::getenv(name);
    return text == nullptr ? 0 : std::strtol(text, nullptr, 10);
}

// Decided on the first call made once the environment is there; calls
// before that (inside the dynamic loader) are not counted.
bool active() {
    if (state == State::Unknown && environ != nullptr) {
        const char* program = std::getenv("KV_FAULT_PROGRAM");
        bool wanted = program == nullptr || std::strcmp(program, program_invocation_short_name) == 0;
        failAt = number("KV_FAIL_MALLOC");
        failFrom = number("KV_FAIL_MALLOC_FROM");
        const char* log = std::getenv("KV_FAULT_LOG");
        if (log != nullptr && std::strlen(log) < sizeof(logPath)) {
            std::strcpy(logPath, log);
        }
        state = wanted && (failAt > 0 || failFrom > 0 || logPath[0] != '\0') ? State::On : State::Off;
    }
    return state == State::On;
}

void appendNumber(char* line, std::size_t& used, unsigned long value) {
    char digits[24];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (n > 0) {
        line[used++] = digits[--n];
    }
}

void appendText(char* line, std::size_t& used, const char* text) {
    while (*text != '\0') {
        line[used++] = *text++;
    }
}

// Plain system calls: stdio could allocate, and must not see these writes.
void logLine(const char* what, const char* kind, unsigned long n, unsigned long size, bool withSize) {
    if (logPath[0] == '\0') {
        return;
    }
    int saved = errno;
    char line[128];
    std::size_t used = 0;
    appendText(line, used, what);
    appendText(line, used, " ");
    if (kind != nullptr) {
        appendText(line, used, kind);
        appendText(line, used, " ");
    }
    appendNumber(line, used, n);
    if (withSize) {
        appendText(line, used, " ");
        appendNumber(line, used, size);
    }
    line[used++] = '\n';
    int fd = ::open(logPath, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd >= 0) {
        ssize_t ignored = ::write(fd, line, used);
        (void)ignored;
        ::close(fd);
    }
    errno = saved;
}

// True when this call is to be refused.
bool refuse(const char* kind, std::size_t size) {
    if (!active()) {
        return false;
    }
    ++calls;
    bool fail = calls == failAt || (failFrom > 0 && calls >= failFrom);
    if (fail) {
        logLine("fail", kind, static_cast<unsigned long>(calls), size, true);
        errno = ENOMEM;
    }
    return fail;
}

struct TotalAtExit {
    ~TotalAtExit() {
        if (state == State::On) {
            logLine("calls", nullptr, static_cast<unsigned long>(calls), 0, false);
        }
    }
} totalAtExit;

}  // namespace

extern "C" {

void* malloc(std::size_t size) { return refuse("malloc", size) ? nullptr : __libc_malloc(size); }

void* calloc(std::size_t count, std::size_t size) {
    return refuse("calloc", count * size) ? nullptr : __libc_calloc(count, size);
}

// A refused realloc leaves the block as it was, as a real one does.
void* realloc(void* block, std::size_t size) { return refuse("realloc", size) ? nullptr : __libc_realloc(block, size); }

}  // extern "C"
