// One loaded compiler library at a time.
//
// In: a compiler name such as "QOI". Out: the library <dll folder> + lower-case name + ".so" loaded
// with dlopen and its entries COMPILE, GET_LINES and GET_VERSION32 bound by name. An entry the
// library lacks stays null and is never called. Asking for the loaded name again does nothing;
// asking for another name frees the loaded library first.
#pragma once

#include "zul/compiler_api.h"

#include <string>

namespace zul {

class CompilerLibrary {
public:
    explicit CompilerLibrary(std::string dllDir);
    ~CompilerLibrary();
    CompilerLibrary(const CompilerLibrary&) = delete;
    CompilerLibrary& operator=(const CompilerLibrary&) = delete;

    // Makes the named library the loaded one. On failure nothing is loaded, the loaded name is empty
    // and `errorText` says why ("Can not open <path>: <reason>").
    bool load(const std::string& name, std::string* errorText);
    void unload();

    bool isLoaded() const { return handle_ != nullptr; }
    const std::string& loadedName() const { return loadedName_; }
    std::string pathOf(const std::string& name) const;

    COMPILE_FN compileEntry() const { return compile_; }
    GET_LINES_FN linesEntry() const { return getLines_; }
    GET_VERSION32_FN versionEntry() const { return getVersion_; }

private:
    std::string dllDir_;
    std::string loadedName_;
    void* handle_ = nullptr;
    COMPILE_FN compile_ = nullptr;
    GET_LINES_FN getLines_ = nullptr;
    GET_VERSION32_FN getVersion_ = nullptr;
};

}  // namespace zul
