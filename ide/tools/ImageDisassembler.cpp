/*
 * Turns the bytes of a program image into a text listing by way of a fixed array of 0x4000 words.
 * LoadCodeImage fills that array from either input form, and ListCodeImage walks it twice, because
 * a branch may reach backwards and its label must be known before the target's line is written.
 * DisassembleImageFile ties these to file reading and writing, and stops at the first step that
 * fails.
 */
#include "ImageDisassembler.h"

#include "HexRecords.h"
#include "HexText.h"
#include "ToolFiles.h"

namespace zul {

namespace {

constexpr uint16_t kEmpty = 0xFFFF;
constexpr uint16_t kFirstDataWord = 0x2000;  // configuration and ID words are listed, not decoded

}  // namespace

std::vector<uint16_t> LoadCodeImage(const std::string& bytes, bool hexInput) {
    std::vector<uint16_t> image(kCodeImageWords, kEmpty);
    if (!hexInput) {
        // An odd last byte is dropped: 5 bytes give 2 words.
        const size_t words = std::min(bytes.size() / 2, kCodeImageWords);
        for (size_t i = 0; i < words; ++i)
            image[i] = static_cast<uint16_t>(uint8_t(bytes[2 * i]) | uint8_t(bytes[2 * i + 1]) << 8);
        return image;
    }
    for (const HexDataRecord& record : ReadHexDataRecords(bytes)) {
        // Record addresses count bytes and the image counts words, so byte address 0x400E lands in
        // word 0x2007.
        uint32_t address = record.address / 2;
        for (size_t i = 0; i + 1 < record.bytes.size(); i += 2, ++address)
            if (address < kCodeImageWords)
                image[address] = static_cast<uint16_t>(record.bytes[i] | record.bytes[i + 1] << 8);
    }
    return image;
}

std::string ListCodeImage(CodeWords image, const CoreWordDecoder& decoder, const ListingFormat& format) {
    // Pass 1: every address a CALL or GOTO reaches gets a label.
    std::vector<bool> marked(image.size(), false);
    for (size_t a = 0; a < image.size(); ++a)
        if (const auto target = decoder.BranchTarget(image, static_cast<uint16_t>(a));
            target && *target < marked.size())
            marked[*target] = true;

    // Pass 2: the listing.
    const bool labels = format.labels != LabelStyle::Addresses;
    // The label styles print an address only here and after a gap, so this heading places the code
    // that starts at word 0.
    std::string text = labels ? "0000: \n" : "";
    for (size_t a = 0; a < image.size(); ++a) {
        const uint16_t w = image[a];
        // Skipped words still shape the listing: the word after one is tested below to decide
        // whether an address line is due.
        if (w == kEmpty) continue;
        const std::string address = WordToHex(static_cast<uint16_t>(a));
        if (a >= kFirstDataWord) {
            text += address + ": " + WordToHex(w) + "\n";
            continue;
        }
        switch (format.labels) {
        case LabelStyle::Addresses:
            text += address + ": " + WordToHex(w) + "  ";
            break;
        case LabelStyle::CLabel:
            text += marked[a] ? "L" + address + ": " : "       ";
            break;
        case LabelStyle::McAsmLabel:
            text += marked[a] ? "L" + address + "  " : "       ";
            break;
        }
        // Code after a gap shows where it lies.
        if (labels && !marked[a] && a > 0 && image[a - 1] == kEmpty) text += "\n" + address + ": ";
        // The decoder gets the whole image, not just the word, since a branch's page can depend on
        // the words before it.
        text += decoder.InstructionText(image, static_cast<uint16_t>(a), format) + "\n";
    }
    return text;
}

bool DisassembleImageFile(const std::string& input, const std::string& output, const DisassemblyOptions& options,
                          std::string* errorText) {
    const auto bytes = ReadToolInput(input, errorText);
    if (!bytes) return false;
    const std::vector<uint16_t> image = LoadCodeImage(*bytes, options.hexInput);
    const auto decoder = options.core14 ? MakeCore14Decoder() : MakeCore12Decoder();
    return WriteToolOutput(output, ListCodeImage(image, *decoder, options.format), errorText);
}

}  // namespace zul
