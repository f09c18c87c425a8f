// What #import(FILE=..., COFF) asks of the COFF import, which comes later in a compile (link/).
//
// In: the object's path, found as an include file, and its name as the directive wrote it. Out:
// the object read and its globals declared, or its errors reported.
#pragma once

#include <string>

namespace zul::compiler {

class ObjectImport {
public:
    virtual ~ObjectImport() = default;
    virtual void ImportCoffFile(const std::string& path, const std::string& fileName) = 0;
};

}  // namespace zul::compiler
