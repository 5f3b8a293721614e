#include <gtest/gtest.h>

#include <cstdlib>

extern "C" void* __real_realloc(void* p, size_t n);
extern "C" void* __wrap_realloc(void* p, size_t n) { return __real_realloc(p, n); }
