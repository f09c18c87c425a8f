/*
 * Opens one shared library at a time and looks its three entries up by name. A load first compares
 * names without regard to case, then frees the old library, checks the new name, opens the file
 * and binds the entries. Because the old library goes before the checks, a failed load leaves
 * nothing loaded.
 */
#include "CompilerLibrary.h"

#include "AsciiCase.h"

#include <dlfcn.h>

namespace zul {

namespace {

// A compiler name names a file in the dll folder and nothing else.
bool isPlainName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (char c : name)
        if (c == '/' || c == '\\' || c == '\0') return false;
    return true;
}

template <typename Fn>
Fn bindEntry(void* handle, const char* name) {
    return reinterpret_cast<Fn>(dlsym(handle, name));
}

}  // namespace

CompilerLibrary::CompilerLibrary(std::string dllDir) : dllDir_(std::move(dllDir)) {}

CompilerLibrary::~CompilerLibrary() { unload(); }

std::string CompilerLibrary::pathOf(const std::string& name) const { return dllDir_ + LowerCaseAscii(name) + ".so"; }

void CompilerLibrary::unload() {
    if (handle_) dlclose(handle_);
    handle_ = nullptr;
    compile_ = nullptr;
    getLines_ = nullptr;
    getVersion_ = nullptr;
    loadedName_.clear();
}

bool CompilerLibrary::load(const std::string& name, std::string* errorText) {
    // Without the handle_ test an empty name would equal the cleared loadedName_ and count as
    // loaded.
    if (handle_ && LowerCaseAscii(name) == LowerCaseAscii(loadedName_)) return true;
    unload();
    const std::string path = pathOf(name);
    if (!isPlainName(name)) {
        if (errorText) *errorText = "Can not open " + path + ": not a compiler name";
        return false;
    }
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        std::string reason = dlerror();
        // The loader's text may begin with the path; path, colon and space are cut so the message
        // names the path once.
        if (reason.rfind(path + ": ", 0) == 0) reason.erase(0, path.size() + 2);
        if (errorText) *errorText = "Can not open " + path + (reason.empty() ? "" : ": " + reason);
        return false;
    }
    getLines_ = bindEntry<GET_LINES_FN>(handle_, "GET_LINES");
    compile_ = bindEntry<COMPILE_FN>(handle_, "COMPILE");
    getVersion_ = bindEntry<GET_VERSION32_FN>(handle_, "GET_VERSION32");
    loadedName_ = name;
    return true;
}

}  // namespace zul
