// SetCompilerPaths and the project's include list.
#include "frontend/CompilerPaths.h"

#include "frontend/FilePaths.h"

namespace zul::compiler {

void CompilerPaths::SetCompilerPaths(const std::string& base, const std::string& includes,
                                     const std::string& defaultIncludes)
{
    includeSearchPath_ = ToInternalPath(includes.empty() ? defaultIncludes : includes);
    // A base that ends in a file name is cut back to its folder.
    compilerDirectory_ = DirectoryOf(ToInternalPath(base));
    std::string inUtils = compilerDirectory_ + "utils/devices.dat";
    deviceDatabase_ = IsExistingFile(inUtils) ? inUtils : compilerDirectory_ + "devices.dat";
}

void CompilerPaths::PrependProjectIncludes(std::string projectIncludes)
{
    projectIncludes = ToInternalPath(projectIncludes);
    if (projectIncludes.empty())
        return;
    if (projectIncludes.back() != ';')
        projectIncludes += ';';
    includeSearchPath_ = projectIncludes + includeSearchPath_;
}

}  // namespace zul::compiler
