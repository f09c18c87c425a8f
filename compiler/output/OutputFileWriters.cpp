// The output writers, each handing its phase to the unit that writes the file.
#include "output/OutputFileWriters.h"

#include "output/SymbolMap.h"

namespace zul::compiler {

void OutputFileWriters::WriteSymbolFile(const std::string& symbolPath, bool oldStyle)
{
    SymbolMap(session_).WriteSymbolFile(symbolPath, oldStyle);
}

}  // namespace zul::compiler
