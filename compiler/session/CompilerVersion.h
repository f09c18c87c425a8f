// The compiler version, the same in all three builds: GET_VERSION32, the listing and project files,
// the predefined version name and GETENV("VERSION") give it.
#pragma once

namespace zul::compiler {

inline constexpr const char* kCompilerVersion = "3.190";

}  // namespace zul::compiler
