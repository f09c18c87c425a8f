/*
 * Loads a program file into a chip's images and prints COFF code as instructions. The registry
 * picks a loader by extension and gives it the file name; its Load then clears the images, has the
 * chip check and store block after block, and finally sets the label and merges the file's
 * configuration. HEX files are checked in full before anything is cleared, while COFF files only
 * have to open. An empty message at the end means success.
 */
#include "FileLoaders.h"

#include "Chip.h"
#include "CoffFormat.h"
#include "HexFile.h"
#include "PicDisassembler.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <ostream>

namespace zul::drv {

// The loader drives the transfer and calls back into this chip; a null loader is reported through
// the message.
void TVirtualChip::LoadFile(IFileLoader* loader, std::string& message) {
    if (!loader) {
        message = "Internal error in TVirtualChip.LoadFile";
        return;
    }
    loader->Load(*this, message);
}

namespace {
// The unsigned char parameter matters: toupper is undefined for negative char values.
std::string upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}
}  // namespace

void THexFileLoader::Load(TVirtualChip& chip, std::string& message) {
    message.clear();
    const std::string& name = GetFileName();
    // The whole file is checked first: one that is not well-formed leaves the images as they were; no
    // file that fails a check reaches the part.
    if (!CheckHexFile(name, message)) return;
    THEXLoader loader;
    if (!loader.Open(name)) {
        message = "Could not open file: " + name;
        return;
    }
    // From here on a failure leaves the images cleared or partly filled, so the caller has to go
    // by the message.
    chip.ClearImage();
    try {
        memdata block;
        // Kind 1 is the end-of-file record; NextBlock hands it out like a block, so the loop has
        // to stop on it.
        while (loader.NextBlock(block) && block.Kind != 1) {
            if (block.Data.empty()) continue;
            chip.AdjustHexAddress(block.Address);
            if (std::string wrong = chip.CheckFileBlock(block); !wrong.empty()) {
                message = FilePlace(name, loader.Line()) + wrong;
                return;
            }
            chip.StoreBlock(block, this);
        }
    } catch (const std::exception&) {
        message = "Bad file format or checksum";
        return;
    }
    chip.Label = std::filesystem::path(name).filename().string();
    chip.MergeFileConfig();
}

// The copy keeps its file name when the registry gives its own loader another one.
std::shared_ptr<IFileLoader> THexFileLoader::NewInstance() const {
    auto loader = std::make_shared<THexFileLoader>();
    loader->SetFileName(GetFileName());
    return loader;
}

void TCoffFileLoader::Load(TVirtualChip& chip, std::string& message) {
    message.clear();
    const std::string& name = GetFileName();
    TCoff2 coff(devices_);
    bool read = false;
    try {
        coff.Open(name);
        if (!coff.loaded()) {
            message = "Error loading the COF file: " + name;
            return;
        }
        read = true;
        chip.ClearImage();
        // Section addresses of 14-bit parts count words, while the images use byte addresses: word
        // 0x0004 becomes byte 0x0008.
        const bool words = coff.ProcessorKind() == 1;
        for (uint32_t i = 0; i < coff.SectionCount(); ++i) {
            const coff::tSectionInfo& section = coff.GetSection(i);
            // 0x20 is the COFF flag of a text section; other sections and empty ones are passed
            // over.
            if ((section.header.s_flags & 0x20) == 0 || section.header.s_size == 0) continue;
            memdata block;
            block.Address = static_cast<int32_t>(section.header.s_paddr) * (words ? 2 : 1);
            block.Data.assign(section.data.begin(), section.data.end());
            block.Kind = 0;
            if (std::string wrong = chip.CheckFileBlock(block); !wrong.empty()) {
                message = name + ": a code section: " + wrong;
                return;
            }
            chip.StoreBlock(block, nullptr);
        }
        chip.Label = std::filesystem::path(name).filename().string();
    } catch (const std::exception&) {
        message = "Error loading the COF file: " + name;
    }
    // Also runs when an exception came after the file was opened, but not after a refused section,
    // which returns earlier.
    if (read) chip.MergeFileConfig();
}

std::shared_ptr<IFileLoader> TCoffFileLoader::NewInstance() const {
    auto loader = std::make_shared<TCoffFileLoader>(devices_);
    loader->SetFileName(GetFileName());
    return loader;
}

// The name is written only on success; a file that cannot be read gives false and leaves it as it
// was.
bool TCoffFileLoader::ProcessorName(const std::string& fileName, DeviceDatabase* devices, std::string& name) {
    try {
        TCoff2 coff(devices);
        coff.Open(fileName);
        if (!coff.loaded()) return false;
        name = coff.partName();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Registration order decides when two loaders list the same extension: the earlier one wins.
TGetFileLoader::TGetFileLoader() {
    Register(std::make_shared<TCoffFileLoader>());
    Register(std::make_shared<THexFileLoader>());
}

// The extension is compared with its dot and in capitals, so "a.hex" looks for ".HEX" and a loader
// has to list its extensions that way. The result is the registry's own object, whose file name
// the next match of that loader overwrites; NewInstance gives an independent one.
std::shared_ptr<IFileLoader> TGetFileLoader::FindLoader(const std::string& fileName) {
    const std::string extension = upper(std::filesystem::path(fileName).extension().string());
    if (extension.empty()) return nullptr;
    for (const auto& loader : loaders_)
        for (const std::string& e : loader->GetExtensions())
            if (e == extension) {
                loader->SetFileName(fileName);
                return loader;
            }
    return nullptr;
}

// One registry serves the whole program and is built on the first call.
TGetFileLoader& GetFileLoader() {
    static TGetFileLoader registry;
    return registry;
}

// --- TCoff2 ---

int TCoff2::ProcessorKind() const {
    // The record is consulted only once a part is known to be found.
    if (!partFound()) return 0;
    switch (partRecord().get(device_field::family)) {
    case Family14Bit:
        return 1;
    case FamilyPic18:
        return 3;
    default:
        return 0;
    }
}

namespace {

std::string hex4(unsigned v) {
    char t[8];
    std::snprintf(t, sizeof t, "%.4X", v & 0xFFFF);
    return t;
}

}  // namespace

// The bracketed address follows the part's own counting. For a section at 0x100, the word at byte
// 4 shows 0002[0102] on a 14-bit part and 0002[0104] on a PIC18.
void TCoff2::DumpCode(std::ostream& out, uint32_t address, uint32_t size, const std::vector<uint8_t>& data) const {
    const int kind = ProcessorKind();
    if (!loaded() || (kind != 1 && kind != 3)) return;
    out << "vadr[padr]:  " << (kind == 1 ? "mem " : "mem      ") << "   "
        << "opcode"
        << "\n";
    // The stated size may exceed the bytes present, so the smaller one bounds the reads.
    const size_t bytes = std::min<size_t>(size, data.size());
    // Words are stored low byte first: 0x34, 0x12 reads as 0x1234.
    auto word = [&](size_t i) { return static_cast<uint16_t>(data[i] | data[i + 1] << 8); };
    // An odd last byte has no partner and is not shown.
    for (size_t i = 0; i + 1 < bytes;) {
        const uint16_t first = word(i);
        const uint32_t offset = static_cast<uint32_t>(i / 2);
        const uint32_t where = kind == 1 ? address + offset : address + static_cast<uint32_t>(i);
        out << hex4(offset) << "[" << hex4(where) << "]:  " << hex4(first);
        size_t length = 2;
        std::string text;
        if (kind == 1) {
            text = debugger::DisassembleWord('M', static_cast<int32_t>(where), first);
        } else {
            // the second word is the one that follows in this section, never a word left over from
            // another section or another dump; a first word without one shows alone
            const int32_t wordAddress = static_cast<int32_t>(where / 2);
            std::optional<uint16_t> following;
            if (i + 3 < bytes) following = word(i + 2);
            text = debugger::DisassembleWord('H', wordAddress, first, following, debugger::LongTarget::Within64K);
            // The second word of a PIC18 pair has 0xF in its top four bits. Without that the first
            // word is shown alone and the next one is decoded on its own line.
            if (debugger::IsPic18FirstOfTwoWords(first) && following && (*following >> 12) == 0xF) {
                out << " " << hex4(*following);
                length = 4;
            } else {
                out << "     ";
            }
        }
        out << "   " << text << "\n";
        i += length;
    }
}

}  // namespace zul::drv
