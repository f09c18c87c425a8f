// Output files created, written and, when that fails, reported.
#include "WrittenFile.h"

#include "Diagnostics.h"
#include "ErrorTable.h"
#include "OutputFiles.h"

#include "IniFile.h"

#include <fstream>

namespace zul::compiler {

namespace {

bool reportCannotWrite(const FileOutput& output, const std::string& path) {
    output.diagnostics.SetErrorName(path);
    output.diagnostics.ReportError(code::CannotOpenForWrite, report::AtErrorPosition);
    return false;
}

}  // namespace

bool CreateListedFile(const FileOutput& output, std::string& path, const std::string& label) {
    return output.files.CreateOutputFile(path, label) == 0 || reportCannotWrite(output, path);
}

bool WriteWholeFile(const FileOutput& output, const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    return static_cast<bool>(out) || reportCannotWrite(output, path);
}

bool ReplaceWholeFile(const FileOutput& output, const std::string& path, const std::string& bytes) {
    return zul::writeFileAtomically(path, bytes) || reportCannotWrite(output, path);
}

}  // namespace zul::compiler
