// Entry file of dll/qoe.so: names the 14-bit-core target as the library's target. The exported
// entry points themselves are in driver/LibraryExports.cpp.
#include "Pic14Target.h"

namespace zul::compiler {

const Target& libraryTarget() {
    static const Pic14Target target;
    return target;
}

}  // namespace zul::compiler
