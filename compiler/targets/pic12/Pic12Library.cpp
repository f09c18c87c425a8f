// Entry file of dll/qoa.so: names the 12-bit-core target as the library's target. The exported
// entry points themselves are in driver/LibraryExports.cpp.
#include "Pic12Target.h"

namespace zul::compiler {

const Target& libraryTarget() {
    static const Pic12Target target;
    return target;
}

}  // namespace zul::compiler
