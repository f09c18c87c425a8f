// gpdasm's reading of every word of a one-word core against our listing text and our encoder,
// gpasm's words of encoding cases, the names of gputils' part headers, and a core's numbering.
#include "IsaChecks.h"

#include "GputilsHeaders.h"
#include "HexFile.h"
#include "ToolRun.h"

#include "isa/AsmTable.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <sstream>

namespace zul::testing {
namespace {

using isa::OperandKind::BitAddress;
using isa::OperandKind::CodeAddress;
using isa::OperandKind::Destination;
using isa::OperandKind::File;
using isa::OperandKind::Literal;

// A pattern of "*" takes every text, a trailing "*" makes the rest a required prefix ("tris*"
// takes "tris 0x66"), and any other pattern must equal the text.
bool matches(const char* pattern, const std::string& text) {
    std::string p = pattern;
    if (p == "*") return true;
    if (!p.empty() && p.back() == '*') return text.rfind(p.substr(0, p.size() - 1), 0) == 0;
    return p == text;
}

// The listed difference of gpdasm's reading `theirs` of `word`, whatever our listing says.
const KnownDifference* knownReading(std::span<const KnownDifference> known, uint16_t word, const std::string& theirs) {
    for (const KnownDifference& d : known)
        if (word >= d.first && word <= d.last && matches(d.theirs, theirs)) return &d;
    return nullptr;
}

// Upper-cases first because the table holds upper-case mnemonics and findMnemonic compares
// exactly. When a mnemonic has several records, this yields the first.
const isa::AsmRecord* recordOf(const isa::InstructionSet& isa, const std::string& mnemonic) {
    uint16_t n = isa::findMnemonic(isa.assemblerTable(), upperCase(mnemonic));
    return n == isa::kNoAsmRecord ? nullptr : &isa::asmRecord(isa.assemblerTable(), n);
}

unsigned hexValue(const std::string& token) { return static_cast<unsigned>(std::stoul(token, nullptr, 16)); }

// Our listing text ("ADDWF  05,F", "BSF    03.5", "GOTO   7FF", "TRIS   6") in gpdasm's notation
// ("addwf 0x05, 0x1", "bsf 0x03, 0x5", "goto 0x07ff", "tris 0x66"); "undefined" for "???". The
// operand forms come from our assembler table's record of the mnemonic.
std::string rewriteInGpdasmNotation(const OneWordCoreOracle& core, std::string ours) {
    while (!ours.empty() && ours.back() == ' ') ours.pop_back();
    if (ours == "???") return "undefined";
    size_t blank = ours.find(' ');
    std::string mnemonic = lowerCase(ours.substr(0, blank));
    if (blank == std::string::npos) return mnemonic;
    std::vector<std::string> ops = splitOperands(ours.substr(blank));
    const isa::AsmRecord* record = recordOf(core.isa, mnemonic);
    if (!record) return "unknown mnemonic: " + ours;
    if (record->firstKinds & BitAddress) {
        size_t dot = ops.at(0).find('.');
        // The file address is hexadecimal and the bit number after the dot decimal: "03.5" becomes
        // "0x03, 0x5".
        return mnemonic + " " + hexNumber(hexValue(ops[0].substr(0, dot)), 2) + ", " +
               hexNumber(std::stoul(ops[0].substr(dot + 1)), 1);
    }
    if (record->firstKinds & File) {
        std::string text = mnemonic + " " + hexNumber(hexValue(ops.at(0)), 2);
        if (record->secondKinds & Destination) text += ", " + hexNumber(ops.at(1) == "F", 1);
        return text;
    }
    if (record->firstKinds & CodeAddress)
        return mnemonic + " " + hexNumber(hexValue(ops.at(0)), core.codeAddressDigits);
    // The core's own function writes this operand; falling through to the literal form would give
    // "tris 0x06" where gpdasm shows 0x66.
    if (mnemonic == "tris") return mnemonic + " " + core.trisOperand(hexValue(ops.at(0)));
    return mnemonic + " " + hexNumber(hexValue(ops.at(0)), 2);  // literal operations
}

// Both at() on a short operand list and stoul on text that is no number throw. Turning that into
// text lets compareListing report the word and go on with the next one.
std::string inGpdasmNotation(const OneWordCoreOracle& core, const std::string& ours) {
    try {
        return rewriteInGpdasmNotation(core, ours);
    } catch (const std::exception&) {  // operands of a form no instruction has
        return "unreadable: " + ours;
    }
}

// The image entry of an instruction as gpdasm reads it: the mnemonic through our assembler table,
// file operands as data addresses, bit operands as bit addresses, CALL and GOTO with the address
// (the number forms of the label records). Nothing for a mnemonic the table has no record for.
std::optional<isa::InsnEntry> entryOfReading(const isa::InstructionSet& isa, const std::string& text) {
    size_t blank = text.find(' ');
    const isa::AsmRecord* record = recordOf(isa, text.substr(0, blank));
    if (!record) return std::nullopt;
    std::vector<unsigned> ops;
    if (blank != std::string::npos)
        for (const std::string& token : splitOperands(text.substr(blank))) ops.push_back(hexValue(token));

    isa::InsnEntry entry;
    entry.code = record->code;
    if (record->firstKinds & CodeAddress) {
        // The record found for a jump or call holds a label form, but gpdasm shows a plain
        // address, so the code is exchanged for that of Call or Goto. Both look-ups are
        // dereferenced directly: the numbering must know the record's code and the operation
        // chosen.
        isa::Op label = isa.operation(record->code)->op;
        entry.code = *isa.code(label == isa::Op::CallLabel ? isa::Op::Call : isa::Op::Goto);
        entry.operand = static_cast<uint16_t>(ops.at(0));
    } else if (record->firstKinds & BitAddress) {
        // "bsf 0x03, 0x5" gives 3 * 8 + 5 = 29, which OperandField::Bit splits again into file 3
        // and bit 5.
        entry.operand = static_cast<uint16_t>(ops.at(0) * 8 + ops.at(1));
    } else if (record->firstKinds & File) {
        // A W/F record holds the code of the W form, and the F form is numbered one below it.
        if ((record->secondKinds & Destination) && ops.at(1) == 1) entry.code -= 1;  // the ",F" form
        entry.operand = static_cast<uint16_t>(ops.at(0));
    } else if (record->firstKinds & Literal) {
        entry.operand = static_cast<uint16_t>(ops.at(0));
    }
    return entry;
}

}  // namespace

// Both texts must fit, so an entry stops covering a word once either side changes beyond its
// pattern. The result points into `known`, and that address identifies the difference in
// AgreementReport::seen.
const KnownDifference* findKnownDifference(std::span<const KnownDifference> known, uint16_t word,
                                           const std::string& ours, const std::string& theirs) {
    for (const KnownDifference& d : known)
        if (word >= d.first && word <= d.last && matches(d.ours, ours) && matches(d.theirs, theirs)) return &d;
    return nullptr;
}

std::string hexNumber(uint32_t value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%0*x", digits, value);
    return text;
}

std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::string upperCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

// Empty text gives no parts. A part of blanks only becomes empty, since find_first_not_of then
// gives npos and erase removes the whole text.
std::vector<std::string> splitOperands(const std::string& text) {
    std::vector<std::string> parts;
    std::istringstream in(text);
    std::string part;
    while (std::getline(in, part, ',')) {
        part.erase(0, part.find_first_not_of(' '));
        while (!part.empty() && part.back() == ' ') part.pop_back();
        parts.push_back(part);
    }
    return parts;
}

std::string gpdasmText(const DisassembledWord& line) {
    return line.text.rfind("dw ", 0) == 0 ? "undefined" : line.text;
}

// Writes the word values themselves into successive images, each placed at firstAddress: with
// imageWords 0x800 the second image holds 0x0800 to 0x0FFF. Results are appended in order, so
// lines[w] is the reading of word w, which both comparisons rely on.
std::vector<DisassembledWord> gpdasmEveryWord(const OneWordCoreOracle& core, const std::filesystem::path& folder) {
    std::vector<DisassembledWord> lines;
    for (uint32_t start = 0; start < core.wordCount; start += core.imageWords) {
        std::vector<uint16_t> words(core.imageWords);
        for (uint32_t k = 0; k < core.imageWords; ++k) words[k] = static_cast<uint16_t>(start + k);
        std::filesystem::path hexPath = folder / ("words" + std::to_string(start) + ".hex");
        writeInhx32(hexPath, imageOfWords(words, core.firstAddress));
        std::vector<DisassembledWord> read = disassembleWithGpdasm(hexPath, core.part);
        // A missing or extra line would shift the later readings against their words, so it stops
        // the run instead of producing false disagreements.
        if (read.size() != words.size())
            throw ToolError("gpdasm read " + std::to_string(read.size()) + " words of " + hexPath.string());
        for (uint32_t k = 0; k < read.size(); ++k)
            if (read[k].byteAddress != core.firstAddress + k || read[k].word != words[k])
                throw ToolError("gpdasm's line " + std::to_string(k) + " of " + hexPath.string() +
                                " is not the word placed there");
        lines.insert(lines.end(), read.begin(), read.end());
    }
    return lines;
}

AgreementReport compareListing(const OneWordCoreOracle& core, const std::vector<DisassembledWord>& lines) {
    AgreementReport report;
    // Symbolic names stay off and the entry below keeps its zero flags, so no name or " (RETURN)"
    // note gets into the text compared with gpdasm's.
    isa::ListingContext plain;
    for (uint32_t w = 0; w < core.wordCount && w < lines.size(); ++w) {
        const isa::ListedWord word{static_cast<uint16_t>(w), {}};
        const std::string listed = core.isa.disassemble({&word, 1}, w, plain).text;
        const std::string ours = inGpdasmNotation(core, listed);
        const std::string theirs = gpdasmText(lines[w]);
        ++report.compared;
        if (ours == theirs) continue;
        if (const KnownDifference* d = findKnownDifference(core.known, static_cast<uint16_t>(w), ours, theirs)) {
            report.seen.insert(d);
            continue;
        }
        report.unexplained.push_back(hexNumber(w, 4) + ": ours \"" + listed + "\" -> \"" + ours + "\", gpdasm \"" +
                                     theirs + "\"");
    }
    return report;
}

// Works in the opposite direction to compareListing: gpdasm's text becomes an image entry, and
// encoding that entry should give back the word the text was read from.
AgreementReport compareEncoding(const OneWordCoreOracle& core, const std::vector<DisassembledWord>& lines) {
    AgreementReport report;
    for (uint32_t w = 0; w < core.wordCount && w < lines.size(); ++w) {
        const std::string theirs = gpdasmText(lines[w]);
        if (theirs == "undefined") continue;
        const KnownDifference* known = knownReading(core.known, static_cast<uint16_t>(w), theirs);
        std::optional<isa::InsnEntry> entry = entryOfReading(core.isa, theirs);
        if (!entry) {
            if (!known) report.unexplained.push_back(hexNumber(w, 4) + ": no table record for \"" + theirs + "\"");
            continue;
        }
        ++report.compared;
        const uint16_t encoded = core.isa.encode(*entry, nullptr, core.firstAddress + w % core.imageWords, {}).word[0];
        // A listed reading expects back only the bits in its encodedMask: word 0x0103 with mask
        // 0xFF80 expects 0x0100. Any other reading must return the full word.
        const uint16_t expected = known ? static_cast<uint16_t>(w & known->encodedMask) : static_cast<uint16_t>(w);
        if (known && encoded == expected) report.seen.insert(known);
        if (encoded != expected)
            report.unexplained.push_back(hexNumber(w, 4) + " \"" + theirs + "\": encoded " + hexNumber(encoded, 4));
    }
    return report;
}

std::string disagreements(const AgreementReport& report, std::span<const KnownDifference> known,
                          bool everyDifferenceSeen) {
    std::string text;
    // The cap keeps a systematic mismatch from flooding the output: 45 entries print 40 lines and
    // then "... 5 more".
    for (size_t i = 0; i < report.unexplained.size() && i < 40; ++i) text += report.unexplained[i] + "\n";
    if (report.unexplained.size() > 40) text += "... " + std::to_string(report.unexplained.size() - 40) + " more\n";
    // The seen set holds addresses, so `known` must be the very array the comparison used; a copy
    // would make each difference look as if it no longer occurred.
    if (everyDifferenceSeen)
        for (const KnownDifference& d : known)
            if (!report.seen.count(&d)) text += std::string("listed difference no longer occurs: ") + d.why + "\n";
    return text;
}

isa::InsnEntry entryOf(const EncodingCase& c) { return {.code = c.code, .flags = c.flags, .operand = c.operand}; }

std::vector<isa::InsnEntry> entriesOf(std::span<const EncodingCase> cases) {
    std::vector<isa::InsnEntry> entries;
    for (const EncodingCase& c : cases) entries.push_back(entryOf(c));
    return entries;
}

// Keeps the order and number of the cases, so element k pairs with element k of entriesOf. By
// contrast, assembleCases leaves out cases without source text.
std::vector<uint16_t> wordsOf(std::span<const EncodingCase> cases) {
    std::vector<uint16_t> words;
    for (const EncodingCase& c : cases) words.push_back(c.word);
    return words;
}

AssembledWords assembleCases(std::span<const EncodingCase> cases, const std::string& part, const std::string& header) {
    std::string source = header + "\n  org 0\n";
    AssembledWords words;
    for (const EncodingCase& c : cases) {
        if (!c.source) continue;
        source += std::string("  ") + c.source + "\n";
        words.ours.push_back(c.word);
    }
    source += "  end\n";
    ScratchFolder folder;
    HexImage image = readHex(assembleWithGpasm(source, part, folder.path()));
    // Word k is taken as the result of the k-th source line from address 0, so each case's source
    // must assemble to exactly one word and the header must emit none there.
    for (uint32_t k = 0; k < words.ours.size(); ++k) words.gpasm.push_back(wordAt(image, k));
    return words;
}

std::string wordDecodingFaults(std::span<const isa::CodeRow> rows, const isa::WordLayout& layout) {
    std::string text;
    for (const isa::CodeRow& row : rows) {
        // This relies on the order of Op: the label forms and image slots start at CallLabel and
        // come last. An instruction added after it would go unchecked.
        if (row.op >= isa::Op::CallLabel || row.field == isa::OperandField::Word) continue;
        const uint16_t mask = isa::operandFieldMask(row.field, layout);
        for (uint32_t field = 0; field <= mask; ++field) {
            // A field mask may have gaps, so values with bits outside it are passed over. TRIS
            // takes only registers 5 to 7.
            if ((field & ~mask) != 0 || (row.field == isa::OperandField::TrisNumber && field < 5)) continue;
            const uint16_t word = static_cast<uint16_t>(row.base | field);
            const isa::CodeRow* back = isa::rowOfWord(rows, layout, word);
            const uint16_t operand = isa::operandOfWord(row.field, word, layout);
            // The row is compared by address, so a word that decodes to another row is a fault
            // even if the two rows look alike. The second test sends the operand through
            // operandField and expects the same field bits back.
            if (back != &row || isa::operandField(row.field, operand, layout) != field)
                text += "word " + hexNumber(word, 4) + " of code " + std::to_string(row.code) + "\n";
        }
    }
    return text;
}

// Goes from each code to its operation and back. Two codes with the same operation and destination
// cannot both pass, because code() returns only one of them.
std::string numberingFaults(const isa::InstructionSet& isa, unsigned codeCount) {
    std::string text;
    for (unsigned code = 0; code < codeCount; ++code) {
        std::optional<isa::OpForm> form = isa.operation(static_cast<uint8_t>(code));
        if (!form || isa.code(form->op, form->dest) != code) text += "code " + std::to_string(code) + "\n";
    }
    // With 256 codes the cast would wrap to code 0, which is in use, so a full numbering has
    // nothing beyond it to test.
    if (codeCount < 256 && isa.operation(static_cast<uint8_t>(codeCount)))
        text += "code " + std::to_string(codeCount) + " beyond the numbering\n";
    return text;
}

std::string asmRecordFaults(std::span<const isa::AsmRecord> table, std::span<const AsmRecordCase> cases) {
    std::string text;
    for (const AsmRecordCase& c : cases) {
        const uint16_t n = isa::findMnemonic(table, c.mnemonic);
        // The number is compared first: on a mismatch asmRecord is not called, which matters
        // because it would throw for kNoAsmRecord.
        const bool same = n == c.record && isa::asmRecord(table, n).code == c.code &&
                          isa::asmRecord(table, n).firstKinds == c.firstKinds &&
                          isa::asmRecord(table, n).secondKinds == c.secondKinds;
        if (!same) text += std::string(c.mnemonic) + " is not record " + std::to_string(c.record) + " as given\n";
    }
    return text;
}

// Several names can share one value, so each value keeps a set of them. A header that yields no
// equates raises an error instead of returning an empty map that would look like a part without
// names.
std::map<uint16_t, std::set<std::string>> headerNames(const std::string& part) {
    const std::vector<HeaderEquate> equates = headerEquates(part);
    if (equates.empty())
        throw ToolError("gputils' header /usr/share/gputils/header/" + part + ".inc is missing (install gputils)");
    std::map<uint16_t, std::set<std::string>> names;
    for (const HeaderEquate& equate : equates) names[equate.value].insert(equate.name);
    return names;
}

}  // namespace zul::testing
