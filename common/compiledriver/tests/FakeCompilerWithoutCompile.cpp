// A broken stand-in compiler library for the tests: it exports GET_LINES and GET_VERSION32 but no
// COMPILE, so the driver must refuse to compile with it.
#define ZUL_COMPILER_LIBRARY 1
#include "zul/compiler_api.h"

#include <cstring>

extern "C" {
ZUL_EXPORT uint16_t GET_LINES(void) { return 0; }
ZUL_EXPORT void GET_VERSION32(char* buffer) { std::strcpy(buffer, "BROKEN-1.0"); }
}
