// Building the ".cof" file and writing it.
#include "CoffFile.h"

#include "CoffGenerator.h"
#include "WrittenFile.h"

#include <filesystem>

namespace zul::compiler {

// The file is built whole before it is created, and replaced in one step: a failure leaves no
// file that looks written.
void WriteCoffFile(CompileSession& session, const std::string& basePath)
{
    if (basePath.empty())
        return;
    TCoffGenerator generator(session, basePath);
    generator.Build();
    std::string path = basePath + ".cof";
    if (!CreateListedFile(session, path, "Debug/COFF"))
        return;
    if (!ReplaceWholeFile(session, path, generator.Bytes())) {
        std::error_code error;
        if (std::filesystem::is_regular_file(path, error) && std::filesystem::file_size(path, error) == 0)
            std::filesystem::remove(path, error);
    }
}

}  // namespace zul::compiler
