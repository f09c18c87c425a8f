// Building the ".cof" file and writing it.
#include "output/CoffFile.h"

#include "output/CoffGenerator.h"
#include "output/WrittenFile.h"

namespace zul::compiler {

// Builds the COFF bytes in memory and puts them in basePath plus ".cof", which CreateListedFile
// must accept first; an empty base path writes nothing.
void WriteCoffFile(CompileSession& session, const std::string& basePath)
{
    if (basePath.empty())
        return;
    std::string path = basePath + ".cof";
    if (!CreateListedFile(session, path, "Debug/COFF"))
        return;
    TCoffGenerator generator(session, basePath);
    generator.Build();
    ReplaceWholeFile(session, path, generator.Bytes());
}

}  // namespace zul::compiler
