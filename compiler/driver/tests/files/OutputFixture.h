// Test fixture of the output writers: a compile session on the PIC18F452 of the staged devices.dat,
// with a temporary folder for the source and the files written, and the error file open in it.
#pragma once

#include "CompileRunner.h"

#include "CompileArguments.h"
#include "CompilerPaths.h"
#include "CompileSession.h"
#include "ConfigurationWords.h"
#include "Diagnostics.h"
#include "LinkTables.h"
#include "Pic18Target.h"
#include "SelectedPart.h"
#include "SourceReader.h"

#include <gtest/gtest.h>

#include <string>

namespace zul::compiler::test {

class OutputFixture : public ::testing::Test {
protected:
    void SetUp() override {
        useCompilerDirectory(stageDirectory());
        session.diagnostics().Reset(2);
        session.reader().setMainSourcePath(folder.file("prog.c"));
        session.part().ResetTargetOptions();
        ASSERT_TRUE(session.part().SelectDevice("PIC18F452"));
        session.configurationWords().InitFuseWords();
    }
    // The compiler folder whose devices.dat and templates the session uses.
    void useCompilerDirectory(const std::string& directory) {
        session.paths().SetCompilerPaths(directory, "", "");
        session.database().SetDeviceFile(std::string(ZUL_STAGE_DIR) + "/utils/devices.dat");
    }
    std::string base() const { return folder.file("prog"); }
    uint8_t firstErrorCode() { return session.diagnostics().GetFirstError().code; }

    TempFolder folder;
    Pic18Target target;
    CompileArguments arguments;
    CompileSession session{target, arguments, nullptr};
    LinkTables tables{session};
};

}  // namespace zul::compiler::test
