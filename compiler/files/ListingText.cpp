// The listing text: header, interleaved source and code, configuration words, symbol section.
#include "ListingText.h"

#include "HexDigits.h"

#include <span>

namespace zul::compiler {

namespace {

// Builds the listing as text, merging two ordered sequences: source lines and line/address
// records. ListingWriter walks the source lines once and, before each, writes the records due by
// then, with the disassembler deciding whether an instruction takes one record or two. The record
// position, the line counter and the last address carry over from call to call, so a writer serves
// for one listing. Configuration words follow the code, and layouts 1 and 2 end with a symbol
// section read from the symbol map.
constexpr const char* kSourceLead = ".................... ";

// A decimal number left-padded with zeros to `width` characters.
std::string zeroPadded(unsigned value, size_t width) {
    std::string text = std::to_string(value);
    // Pads but never cuts: 7 at width 5 gives "00007", while 12345 at width 4 stays "12345".
    if (text.size() < width) text.insert(0, width - text.size(), '0');
    return text;
}

std::string rightAligned(const std::string& text, size_t width) {
    // The size test also keeps the unsigned subtraction from wrapping around.
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

// Only upper-case digits count; any other character, lower-case letters included, gives 0.
unsigned hexDigitValue(char c) {
    static const std::string kDigits = "0123456789ABCDEF";
    const size_t at = kDigits.find(c);
    return at == std::string::npos ? 0 : static_cast<unsigned>(at);
}

class ListingWriter {
public:
    ListingWriter(std::ostream& out, const ListingInputs& inputs)
        : out_(out), in_(inputs), layout_(ListingLayout(inputs.format)), records_(inputs.table.records()) {
        // A start of 0x12000 gives the prefix "01", put before code addresses between source
        // lines; a start below 0x10000 leaves it empty.
        if (inputs.memoryStart >= 0x10000) prefix_ = ToHex2((inputs.memoryStart >> 16) & 0xFF);
    }

    void write() {
        writeHeader();
        writeInterleaved();
        // The number after the last counted line; layout 2 puts it before the text lines of the
        // symbol section.
        const unsigned keptCounter = counter_;
        writeConfiguration();
        if (layout_ == 1 || layout_ == 2) writeSymbolSection(keptCounter);
    }

private:
    void line(const std::string& text) { out_ << text << '\n'; }
    void writeHeader();
    void writeInterleaved();
    void writeSourceLine(const IntermediateLine& source);
    void writeCodeLines(bool listed, bool remaining);
    void writeConfiguration();
    void writeSymbolSection(unsigned keptCounter);

    std::ostream& out_;
    const ListingInputs& in_;
    uint8_t layout_;
    const std::vector<LINE_ADDRESS_RECORD>& records_;
    std::string prefix_;
    size_t j_ = 0;          // next record of the table
    unsigned counter_ = 1;  // output line counter of formats 1 and 2
    // Adding 1 wraps to 0 in 16 bits, so code that begins at address 0 counts as following on and
    // gets no "*".
    uint16_t lastPrinted_ = 0xFFFF;
};

// The number of lines written here must agree with ListingHeaderLineCount: 3 for layout 2, 10 for
// the common header, and 2 more ahead of it for layout 1. Both stack branches print one line for
// that reason.
void ListingWriter::writeHeader() {
    const ListingFigures& f = in_.figures;
    if (layout_ == 2) {
        line("PIC C COMPILER" + std::string(53, ' ') + "Page 1");
        line("");
        line("Line   PC    Opcode");
        return;
    }
    if (layout_ == 1) {
        line("MPASM");
        line("");
    }
    const std::string indent(15, ' ');
    line("ZUL " + in_.productName + " C Compiler, Version " + in_.version);
    line("");
    line(indent + "Filename: " + in_.listingPath);
    line("");
    line(indent + "ROM used: " + std::to_string(f.romBytes) + " (" + std::to_string(f.romPercent) + "%)");
    line(indent + "          Largest free fragment is " + std::to_string(f.largestFreeFragment));
    line(indent + "RAM used: " + std::to_string(f.ramMainBytes) + " (" + std::to_string(f.ramMainPercent) +
         "%) at main() level");
    line(indent + "          " + std::to_string(f.ramWorstBytes) + " (" + std::to_string(f.ramWorstPercent) +
         "%) worst case");
    // Depths 5 and 3 print as "8 worst case (5 in main + 3 for interrupts)".
    if (f.stackInterrupts == 0)
        line(indent + "Stack:    " + std::to_string(f.stackMain) + " locations");
    else
        line(indent + "Stack:    " + std::to_string(f.stackMain + f.stackInterrupts) + " worst case (" +
             std::to_string(f.stackMain) + " in main + " + std::to_string(f.stackInterrupts) + " for interrupts)");
    line("");
}

// The code of line index n follows the n-th line record; it is shown when its own source line is.
void ListingWriter::writeInterleaved() {
    uint32_t s = 1;
    bool previousListed = true;
    bool lastListed = true;
    for (const IntermediateLine& source : in_.lines) {
        // At the k-th source line s is k + 1. A record with statement 4 is thus written after the
        // third line and before the fourth, and the third line's listed flag decides whether it
        // shows. Records left after the last line go out with remaining set.
        ++s;
        while (j_ < records_.size() && records_[j_].statement < s) writeCodeLines(previousListed, false);
        writeSourceLine(source);
        previousListed = source.listed;
        lastListed = source.listed;
    }
    while (j_ < records_.size()) writeCodeLines(lastListed, true);
}

void ListingWriter::writeSourceLine(const IntermediateLine& source) {
    switch (layout_) {
    case 0:
        if (source.listed) line(kSourceLead + source.text);
        break;
    case 1:
        if (source.listed)
            line("0000" + std::string(16, ' ') + zeroPadded(counter_, 5) + " " + kSourceLead + source.text);
        // Unlisted lines are counted too, so the printed numbers keep their place in the source
        // sequence and may have gaps.
        ++counter_;
        break;
    case 2:
        if (source.listed) line(zeroPadded(counter_, 4) + std::string(17, ' ') + kSourceLead + source.text);
        ++counter_;
        break;
    }
}

// One instruction: the record at j_, and the next one too when the two make one instruction.
void ListingWriter::writeCodeLines(bool listed, bool remaining) {
    const uint32_t address = records_[j_].codeAddress;
    const uint16_t word = in_.wordAt(address);
    std::vector<isa::ListedWord> words = {{word, in_.entryAt(address)}};
    // The second word comes from the next record, not from address + 1. It is only offered to the
    // disassembler, whose word count tells whether it belongs to this instruction.
    if (j_ + 1 < records_.size()) {
        const uint32_t next = records_[j_ + 1].codeAddress;
        words.push_back({in_.wordAt(next), in_.entryAt(next)});
    }
    const uint32_t position = (address + in_.memoryStart) & 0xFFFF;
    const isa::Disassembly text = in_.instructionSet.disassemble(words, position, in_.context);

    // Compared in 16 bits. After a two-word instruction at 0x0010 and 0x0011 the last address is
    // 0x0011, so code at 0x0012 follows on.
    const bool follows = static_cast<uint16_t>(address) == static_cast<uint16_t>(lastPrinted_ + 1);
    // A "*" marks a jump in the addresses: in layout 0 for listed code among the source lines, in
    // the others for the remaining code.
    if (!follows && ((layout_ == 0 && listed && !remaining) || (layout_ != 0 && remaining))) line("*");

    // With unit 2, word address 0x0100 is shown as 0200; with unit 1 it stays 0100. Among the
    // source lines, an address above 0xFFFF takes five digits.
    const uint32_t shown = in_.addressUnit * address;
    const std::string addressText = remaining ? ToHex4(shown) : prefix_ + ToHexDigits(shown, shown > 0xFFFF ? 5 : 4);
    const std::string wordText = ToHex4(word);
    std::string secondText = "    ";
    uint16_t lastWord = word;
    // Steps onto the second record, so the last address below is that of the instruction's final
    // word.
    if (text.words == 2) {
        ++j_;
        lastWord = words[1].word;
        secondText = ToHex4(lastWord);
    }
    lastPrinted_ = static_cast<uint16_t>(records_[j_].codeAddress);
    // Moves on whether or not the line is shown; the loops in writeInterleaved end because of
    // this.
    ++j_;

    switch (layout_) {
    case 0:
        if (listed || remaining) line(addressText + ":  " + text.text);
        break;
    case 1:
        if (listed || remaining)
            line(addressText + " " + wordText + " " + secondText + std::string(6, ' ') +
                 zeroPadded(counter_, remaining ? 4 : 5) + " " + text.text);
        ++counter_;
        break;
    case 2:
        // There is room for one word here, so a two-word instruction shows its second.
        if (listed) line(zeroPadded(counter_, 4) + "   0" + addressText + "  " + ToHex4(lastWord) + "  " + text.text);
        ++counter_;
        break;
    }
}

void ListingWriter::writeConfiguration() {
    if (in_.configuration.empty()) return;
    line("");
    line("Configuration Fuses:");
    for (size_t k = 0; k < in_.configuration.size(); ++k) {
        const ConfigurationLine& word = in_.configuration[k];
        line("   Word " + rightAligned(std::to_string(k + 1), 2) + ": " + ToHex4(word.word) + "  " + word.names);
    }
}

// The symbol map's names and values: its first block (data addresses, 3 hexadecimal digits) and the
// later blocks (4 digits), up to its project-file block.
void ListingWriter::writeSymbolSection(unsigned keptCounter) {
    std::string prefix;
    // Cut to four characters to hold the column width: counter 12345 gives "1234".
    if (layout_ == 2) prefix = zeroPadded(keptCounter, 4).substr(0, 4) + "   ..............   ";
    line("");
    line(prefix + "SYMBOL TABLE");
    line(prefix + "  LABEL                             VALUE");
    line("");
    bool firstBlock = true;
    std::string text;
    // With no symbol map the loop is skipped, and the headings are still written.
    while (in_.symbolMap && std::getline(*in_.symbolMap, text)) {
        if (!text.empty() && text.back() == '\r') text.pop_back();
        text = text.substr(0, 200);
        if (text.rfind("Proj", 0) == 0) break;
        if (text.empty()) {
            // A blank line ends the data address block; values after it are read with four digits
            // instead of three.
            firstBlock = false;
            continue;
        }
        if (text.find('@') != std::string::npos || text[0] == '?' || text[0] == ' ') continue;
        unsigned value = 0;
        // In the first block "01F  COUNT" gives 0x1F, printed as "0000001F" after the name.
        for (size_t k = 0; k < (firstBlock ? 3u : 4u) && k < text.size(); ++k)
            value = value * 16 + hexDigitValue(text[k]);
        const size_t fieldEnd = text.find(' ');
        const size_t nameStart = fieldEnd == std::string::npos ? text.size() : text.find_first_not_of(' ', fieldEnd);
        // At most 33 characters are kept and then padded to 34, so a blank always separates name
        // and value.
        std::string name = nameStart == std::string::npos ? std::string() : text.substr(nameStart, 33);
        name += std::string(name.size() < 34 ? 34 - name.size() : 1, ' ');
        line(prefix + name + "0000" + ToHex4(value));
    }
    line("");
    line(prefix + "MEMORY USAGE");
}

}  // namespace

std::string ListingLabel(uint8_t format) {
    switch (format) {
    case 0:
        return "List";
    case 1:
        return "List/Opcode";
    case 2:
        return "List/Old";
    case 3:
        return "List/Sym";
    default:
        return "List/?";
    }
}

unsigned ListingHeaderLineCount(uint8_t format) {
    switch (ListingLayout(format)) {
    case 1:
        return kMpasmHeaderLines + kListingHeaderLines;
    case 2:
        return kOldListingHeaderLines;
    default:
        return kListingHeaderLines;
    }
}

void WriteListingText(std::ostream& out, const ListingInputs& inputs) { ListingWriter(out, inputs).write(); }

}  // namespace zul::compiler
