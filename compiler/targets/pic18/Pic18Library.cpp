// Entry file of dll/qoi.so: names the PIC18 target as the library's target. The exported
// entry points themselves are in driver/LibraryExports.cpp.
#include "Pic18Target.h"

namespace zul::compiler {

const Target& libraryTarget() {
    static const Pic18Target target;
    return target;
}

}  // namespace zul::compiler
