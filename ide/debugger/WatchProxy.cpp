/*
 * Binds the watch library's entries, from a shared library opened by path or through a caller's
 * look-up. Both constructors go through Bind, which throws at the first name without an address.
 */
#include "WatchProxy.h"

#include "DbgProxy.h"

#include <dlfcn.h>

namespace zul {

TWatchProxy::TWatchProxy(const std::string& fileName) : fileName_(fileName) {
    handle_ = LoadAndBind(fileName, "Couldn't load the watch library. The file \"" + fileName + "\" couldn't be found.",
                          [this](const Resolver& resolve) { Bind(resolve); });
}

TWatchProxy::TWatchProxy(const std::string& fileName, const Resolver& resolve) : fileName_(fileName) { Bind(resolve); }

TWatchProxy::~TWatchProxy() {
    // Null for an object built on a look-up, which owns no library.
    if (handle_) dlclose(handle_);
}

void TWatchProxy::Bind(const Resolver& resolve) {
    auto bindOne = [&](const char* name, auto& field) {
        void* address = resolve(name);
        if (!address)
            throw DebuggerLibraryError("The file \"" + fileName_ + "\" doesn't seem to be a valid watch library.");
        field = reinterpret_cast<std::remove_reference_t<decltype(field)>>(address);
    };
// The field and the looked-up name come from one token, so they cannot differ.
#define ZUL_WATCH_BIND(name) bindOne(#name, e_.name);
    ZUL_WATCH_ENTRIES(ZUL_WATCH_BIND)
#undef ZUL_WATCH_BIND
}

}  // namespace zul
