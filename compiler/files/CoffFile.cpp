// Building the ".cof" file and writing it.
#include "CoffFile.h"

#include "CoffGenerator.h"
#include "WrittenFile.h"

#include <filesystem>

namespace zul::compiler {

// The file is built whole before it is created, and replaced in one step: a failure leaves no
// file that looks written.
void WriteCoffFile(const LinkedProgram& linked, const FileOutput& output, const CoffImport& import,
                   const std::string& basePath) {
    if (basePath.empty()) return;
    TCoffGenerator generator(linked, import, basePath);
    generator.Build();
    std::string path = basePath + ".cof";
    if (!CreateListedFile(output, path, "Debug/COFF")) return;
    if (!ReplaceWholeFile(output, path, generator.Bytes())) {
        std::error_code error;
        if (std::filesystem::is_regular_file(path, error) && std::filesystem::file_size(path, error) == 0)
            std::filesystem::remove(path, error);
    }
}

}  // namespace zul::compiler
