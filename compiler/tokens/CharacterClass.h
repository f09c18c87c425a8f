// The character classes of C names, as the scanner and the directive reader take them.
#pragma once

namespace zul::compiler {

inline bool IsLetter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
inline bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
inline bool IsNameChar(unsigned char c) { return IsLetter(c) || IsDigit(c) || c == '_'; }

}  // namespace zul::compiler
