// Entry file of dll/qoi.so: names the PIC18 target as the library's target. The exported
// entry points themselves are in frontend/LibraryExports.cpp.
#include "targets/pic18/Pic18Target.h"

namespace zul::compiler {

const Target& libraryTarget()
{
    static const Pic18Target target;
    return target;
}

}  // namespace zul::compiler
