/*
 * Finds the path of the running program through its /proc link and looks up its idle procedure by
 * name.
 */
#include "ApplicationInfo.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>

namespace zul::drv {

TApplicationInfo::TApplicationInfo() {
    char path[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    // readlink adds no terminating zero, so n sets the length; on failure the name stays empty.
    if (n > 0) exeName_.assign(path, static_cast<size_t>(n));
    using IdleFn = void (*)();
    if (void* symbol = dlsym(RTLD_DEFAULT, "zul_host_idle")) {
        auto fn = reinterpret_cast<IdleFn>(symbol);
        idle_ = [fn] { fn(); };
    }
}

std::string TApplicationInfo::ExeFolder() const {
    size_t slash = exeName_.rfind('/');
    return slash == std::string::npos ? std::string() : exeName_.substr(0, slash + 1);
}

}  // namespace zul::drv
