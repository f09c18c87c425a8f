// Output files created, written and, when that fails, reported.
#include "WrittenFile.h"

#include "Diagnostics.h"
#include "ErrorTable.h"
#include "OutputFiles.h"

#include "IniFile.h"

namespace zul::compiler {

namespace {

// Turns a failed creation or write into a reported error and a false result. The helper always
// returns false, so both functions can put it after "||", where it runs only on failure.
bool reportCannotWrite(const FileOutput& output, const std::string& path) {
    output.diagnostics.SetErrorName(path);
    output.diagnostics.ReportError(code::CannotOpenForWrite, report::AtErrorPosition);
    return false;
}

}  // namespace

bool CreateListedFile(const FileOutput& output, std::string& path, const std::string& label) {
    const int created = output.files.CreateOutputFile(path, label);
    // The path is read after CreateOutputFile, so the error names it as that call left it.
    return created == OutputFiles::kCreated || reportCannotWrite(output, path + OutputFiles::RefusalNote(created));
}

bool ReplaceWholeFile(const FileOutput& output, const std::string& path, const std::string& bytes) {
    return zul::writeFileAtomically(path, bytes) || reportCannotWrite(output, path);
}

}  // namespace zul::compiler
