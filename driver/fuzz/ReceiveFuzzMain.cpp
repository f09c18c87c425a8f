// libFuzzer driver of the receive path (built with clang only).
#include "ReceiveFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return zul::drv::ReceiveFuzzOne(data, size); }
