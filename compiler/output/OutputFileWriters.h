// The output writers of the compiler: the files of phases L to Q, each written by its own unit.
//
// In: the compile session after a clean link (the symbol map also after error 63). Out: the files.
// Written so far: the symbol map. The other phases write nothing yet.
#pragma once

#include "output/OutputWriters.h"

namespace zul::compiler {

class CompileSession;

class OutputFileWriters : public OutputWriters {
public:
    explicit OutputFileWriters(CompileSession& session) : session_(session) {}

    void WriteSymbolFile(const std::string& symbolPath, bool oldStyle) override;

private:
    CompileSession& session_;
};

}  // namespace zul::compiler
