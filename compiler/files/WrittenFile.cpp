// Output files created, written and, when that fails, reported.
#include "WrittenFile.h"

#include "CompileSession.h"
#include "Diagnostics.h"
#include "ErrorTable.h"
#include "OutputFiles.h"

#include "IniFile.h"

#include <fstream>

namespace zul::compiler {

namespace {

bool reportCannotWrite(CompileSession& session, const std::string& path)
{
    session.diagnostics().SetErrorName(path);
    session.diagnostics().ReportError(code::CannotOpenForWrite, report::AtErrorPosition);
    return false;
}

}  // namespace

bool CreateListedFile(CompileSession& session, std::string& path, const std::string& label)
{
    return session.outputFiles().CreateOutputFile(path, label) == 0 || reportCannotWrite(session, path);
}

bool WriteWholeFile(CompileSession& session, const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    return static_cast<bool>(out) || reportCannotWrite(session, path);
}

bool ReplaceWholeFile(CompileSession& session, const std::string& path, const std::string& bytes)
{
    return zul::writeFileAtomically(path, bytes) || reportCannotWrite(session, path);
}

}  // namespace zul::compiler
