// The IDE's binding of the watch-expression library zulwatch: the 13 ZULWATCH_* entries, bound by
// name in a fixed order.
//
// In: the library's path (or, for tests, a look-up of entry names). Out: the bound entries; a library
// that cannot be loaded or lacks one entry is refused with the message the user sees.
#pragma once

#include "zul/watch_api.h"

#include <functional>
#include <string>

namespace zul {

// clang-format off
#define ZUL_WATCH_ENTRIES(X)                                                                              \
    X(ZULWATCH_LOAD_COD) X(ZULWATCH_LOAD_COFF) X(ZULWATCH_GET_FILENAME) X(ZULWATCH_GET_SYMBOL_LIST)        \
    X(ZULWATCH_EVALUATE) X(ZULWATCH_EVALUATE2) X(ZULWATCH_ADD_DEFINE) X(ZULWATCH_INTERPRET_STACK)          \
    X(ZULWATCH_INTERPRET_STACK2) X(ZULWATCH_FIND_FUNCTION) X(ZULWATCH_DEBUGGER_IO) X(ZULWATCH_FIND_LINE)   \
    X(ZULWATCH_GET_FUNCTION_ADDR)
// clang-format on

struct WatchEntries {
#define ZUL_WATCH_FIELD(name) decltype(&::name) name = nullptr;
    ZUL_WATCH_ENTRIES(ZUL_WATCH_FIELD)
#undef ZUL_WATCH_FIELD
};

class TWatchProxy {
public:
    using Resolver = std::function<void*(const char* name)>;

    // Loads and binds; throws DebuggerLibraryError (DbgProxy.h) with the user's message.
    explicit TWatchProxy(const std::string& fileName);
    TWatchProxy(const std::string& fileName, const Resolver& resolve);
    ~TWatchProxy();
    TWatchProxy(const TWatchProxy&) = delete;
    TWatchProxy& operator=(const TWatchProxy&) = delete;

    const WatchEntries& Entries() const { return e_; }

private:
    void Bind(const Resolver& resolve);

    std::string fileName_;
    void* handle_ = nullptr;
    WatchEntries e_;
};

}  // namespace zul
