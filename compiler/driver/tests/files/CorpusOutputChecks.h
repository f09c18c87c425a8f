// The checks of a compile's debug files against the outside tools and its other files, shared by the
// tests of the output writers and the program corpus (which runs them on the compiles of its levels):
// our COFF reader against gpvo; a .cof's code sections against the HEX image and the listing; a .cod
// read by gpvc against the HEX image, the symbol file and the listing.
#pragma once

#include "Gpvc.h"
#include "Gpvo.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace zul::compiler::test {

// Our reader and gpvo's dump of the same file: every section header, its data words and line
// numbers, and every symbol. unit: 2 when gpvo shows byte addresses (PIC18), 1 when it shows word
// addresses.
void expectReaderAgreesWithGpvo(const std::string& path, const zul::testing::GpvoDump& gpvo, unsigned unit);
void expectReaderAgreesWithGpvo(const std::string& path, unsigned unit);

// The .cof of a compile with +DF by the compiler family ("+FH", "+FM", "+FB"): gpvo's complaints are
// the known ones, our reader agrees with it, the code sections hold the words of the HEX image at
// their addresses and every line number lies in code the listing shows. base: the output files'
// path without the extension.
void expectCoffDescribesTheProgram(const std::string& base, const std::string& family);

// The .cod of a compile of the source: gpvc reads the directory (source, part as "18F452", compiler,
// the tables), program memory equal to the HEX image, the symbol file's variables and functions at
// their addresses, and each listed instruction at a line of its source that holds the listed text
// (an instruction of a routine the compiler made on no line).
void expectCodDescribesTheProgram(const std::string& base, const std::string& sourcePath, const std::string& part,
                                  const std::string& family);

// A code line of a format-0 listing and the source line whose code it is.
struct ListedCode {
    uint32_t byteAddress = 0;
    unsigned line = 0;   // 0 before the first source line
    std::string text;    // the instruction
    std::string source;  // the text of its source line, without blanks at either end
};

std::string withoutOuterBlanks(const std::string& text);

// The listing of a program of one file shows every source line in order ("....  text") and the code
// of a line after it ("0004:  CLRF   FF8"). A blank line carries the number of the line before it, as
// the reader records it; so does the empty line the reader adds after the last line end.
std::vector<ListedCode> listedCode(const std::string& listingPath);

// The functions and labels of the symbol file by byte address: "HHHH  name" lines, or in the old
// style of a compile for the MAP file "name   ...   ADDR   HHHH".
std::map<std::string, uint32_t> codeAddressesOfSymbolFile(const std::string& symPath);

}  // namespace zul::compiler::test
