// Writing the HEX or binary file of a compile.
#include "HexOutput.h"

#include "EncodedProgram.h"
#include "HexImage.h"
#include "LinkedProgram.h"
#include "RomData.h"
#include "SelectedPart.h"
#include "Target.h"
#include "WrittenFile.h"

#include <cstdlib>
#include <sstream>

namespace zul::compiler {

namespace {

// Turns a linked program into the bytes of its HEX or binary file and writes them in one go.
// WriteHexOutput picks the form, has the file created, encodes program memory and then builds
// either a raw image or HEX text. For the text it first passes the comment list through
// SplitHexComments, which goes by the first character of an entry to place it before the data or
// after the end record. Both branches end in the same ReplaceWholeFile call.
constexpr char kTableRequest = 30;

}  // namespace

HexComments SplitHexComments(const std::vector<std::string>& list,
                             const std::function<std::string(uint16_t)>& constTableRange) {
    HexComments comments;
    for (const std::string& entry : list) {
        if (entry.empty()) continue;
        // The unsigned cast keeps characters from 0x80 up on the text side; where char is signed
        // they would be negative and be taken for control characters.
        if (static_cast<unsigned char>(entry[0]) >= 32) {
            comments.leading.push_back(entry);
        } else if (entry[0] == kTableRequest) {
            const size_t blank = entry.find(' ');
            // For character 30 followed by "12 abc" the blank is at 3, so two characters from
            // position 1 give "12", and " abc" is appended with its blank. Without a blank the
            // number runs to the end of the entry and no options follow.
            const std::string number = entry.substr(1, blank == std::string::npos ? std::string::npos : blank - 1);
            const uint16_t table = static_cast<uint16_t>(std::strtoul(number.c_str(), nullptr, 10));
            comments.trailing.push_back("BURNTIME " + constTableRange(table) +
                                        (blank == std::string::npos ? std::string() : entry.substr(blank)));
        } else {
            comments.trailing.push_back(entry.substr(1));
        }
    }
    return comments;
}

void WriteHexOutput(const LinkedProgram& linked, const FileOutput& output, const std::string& hexPath, uint16_t hexKind,
                    const std::function<std::string(uint16_t)>& constTableRange) {
    const bool binary = hexKind == 2;
    const bool extended = linked.target().constants().hexExtendedAddresses;
    // Kind 2 gets Inhx16 here too, without effect, since the binary branch uses neither the form
    // nor its label.
    const HexForm form = hexKind == 0 ? HexForm::Inhx32 : HexForm::Inhx16;
    const char* label = form == HexForm::Inhx16 ? "INHX16" : extended ? "INHX32" : "INHX8";
    std::string path = hexPath;
    // Creation comes before encoding, so a failure here ends the call before any output is built.
    if (!CreateListedFile(output, path, binary ? "Binary" : label)) return;
    const EncodedProgram program = EncodeProgramMemory(linked);
    const RomData& rom = linked.romData();
    std::string bytes;
    if (binary) {
        const std::vector<uint8_t> image = BinaryImageBytes(program.image, rom.records());
        bytes.assign(image.begin(), image.end());
    } else {
        const HexComments comments = SplitHexComments(linked.hexComments(), constTableRange);
        std::ostringstream text;
        WriteHexText(text,
                     HexFileContents{.program = program.image,
                                     .fill = rom.fillValue(),
                                     .memoryStart = linked.memoryStart(),
                                     .romData = rom.records(),
                                     .leadingComments = comments.leading,
                                     .trailingComments = comments.trailing,
                                     .partName = linked.part().DeviceName(),
                                     .extendedAddresses = extended},
                     form);
        bytes = text.str();
    }
    ReplaceWholeFile(output, path, bytes);
}

}  // namespace zul::compiler
