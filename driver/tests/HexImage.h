// Test helpers for the download and upload checks of both builds: a gpasm-made HEX file, the memory
// image a HEX file describes (address -> byte), read back through the driver's own HEX loader, and the
// table of program files both builds download and upload (downloadCases, checkDownloadAndUpload).
#pragma once

#include "HexFile.h"
#include "zul/debugger_api.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace zul::drv::testing {

// Assembles `source` as `folder`/`name`.asm with gpasm; the HEX file's path, or "" when gpasm failed.
inline std::string gpasmHex(const std::string& folder, const std::string& name, const std::string& source) {
    std::ofstream(folder + "/" + name + ".asm") << source;
    if (std::system(("cd '" + folder + "' && gpasm -q " + name + ".asm").c_str()) != 0) return {};
    return folder + "/" + name + ".hex";
}

inline std::map<uint32_t, uint8_t> hexImage(const std::string& path) {
    std::map<uint32_t, uint8_t> bytes;
    THEXLoader loader;
    EXPECT_TRUE(loader.Open(path)) << path;
    memdata block;
    while (loader.NextBlock(block) && !block.Data.empty())
        for (size_t i = 0; i < block.Data.size(); ++i)
            bytes[block.Address + static_cast<uint32_t>(i)] = static_cast<uint8_t>(block.Data[i]);
    return bytes;
}

// Every byte of the input image is in the uploaded image with the same value (the upload also holds
// the erased rest of the part).
inline void expectImageHeld(const std::map<uint32_t, uint8_t>& in, const std::map<uint32_t, uint8_t>& back) {
    ASSERT_FALSE(in.empty());
    for (const auto& [address, byte] : in) {
        auto it = back.find(address);
        ASSERT_NE(it, back.end()) << std::hex << address;
        EXPECT_EQ(it->second, byte) << std::hex << address;
    }
}

// gpdasm's listing of a HEX file for `part` ("PIC16F877A"), one string a line; empty when gpdasm failed.
inline std::vector<std::string> gpdasmLines(const std::string& part, const std::string& hex) {
    std::string processor = part.substr(3);
    for (char& c : processor) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::vector<std::string> lines;
    FILE* pipe = popen(("gpdasm -p " + processor + " '" + hex + "' 2>&1").c_str(), "r");
    if (!pipe) return lines;
    std::string line;
    for (int c = std::fgetc(pipe); c != EOF; c = std::fgetc(pipe)) {
        if (c != '\n') {
            line += static_cast<char>(c);
            continue;
        }
        lines.push_back(line);
        line.clear();
    }
    if (pclose(pipe) != 0) lines.clear();
    return lines;
}

// The address a gpdasm line starts with ("0100:  3055  movlw 0x55"), or "" when it has none.
inline std::string gpdasmAddress(const std::string& line) {
    const size_t colon = line.find(':');
    if (colon == std::string::npos || colon == 0) return {};
    for (size_t i = 0; i < colon; ++i)
        if (!std::isxdigit(static_cast<unsigned char>(line[i]))) return {};
    return line.substr(0, colon);
}

// One program file downloaded to a part and uploaded back: a gpasm HEX, a gplink COFF in the Microchip
// format the driver reads (its input image is the HEX gplink writes beside it), or a ready file (a zulc
// HEX).
struct DownloadCase {
    enum Kind { GpasmHex, GplinkCoff, File };
    std::string part;  // as in devices.dat and for zulunit --part
    Kind kind;
    std::string source;  // assembler source; for File, the file's path
    std::string name() const {
        return part + (kind == GpasmHex ? " gpasm HEX" : kind == GplinkCoff ? " gplink COFF" : " " + source);
    }
};

// The assembler source for `part`: code at the reset vector and further up, the configuration, the ID
// locations and three bytes of data EEPROM; in sections for gplink when `relocatable`, else absolute.
inline std::string downloadSource(const std::string& part, bool relocatable) {
    std::string processor = part.substr(3);
    for (char& c : processor) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    auto at = [&](const char* section, const char* address) {
        return relocatable ? std::string(section) + " CODE " + address + "\n" : std::string(" org ") + address + "\n";
    };
    // gpasm's COFF writer stops on an assertion for a gap in the ID locations' section: in sections the
    // six between the first and the last are written (as zero), in absolute form they stay a gap.
    const std::string idGap = relocatable ? " __idlocs 0x200001, 0\n __idlocs 0x200002, 0\n __idlocs 0x200003, 0\n"
                                            " __idlocs 0x200004, 0\n __idlocs 0x200005, 0\n __idlocs 0x200006, 0\n"
                                          : "";
    if (processor.rfind("18", 0) == 0)
        return " list p=" + processor + "\n config OSC=HS, WDT=OFF, LVP=OFF\n __idlocs 0x200000, 0x1\n" + idGap +
               " __idlocs 0x200007, 0xA\n" + at("RST", "0") + " goto start\n" + at("MAIN", "0x200") +
               "start movlw 0x55\n movwf 0x8A, a\n bra start\n" + at("EE", "0xF00000") + " de 5,6,7\n end\n";
    // A download keeps the 12F675's factory bandgap bits (13-12) in its configuration word: the input
    // carries the emulated part's own (10), so the upload gives the input back.
    const std::string config = processor == "12f675" ? "0x21C4" : "0x3F3A";
    return " list p=" + processor + "\n __config " + config + "\n __idlocs 0x1234\n" + at("RST", "0") +
           " goto start\n" + at("MAIN", "0x100") + "start movlw 0x55\n goto start\n" + at("EE", "0x2100") +
           " de 1,2,3\n end\n";
}

// Every part in both forms, and a zulc PIC18 HEX with its comment line.
inline std::vector<DownloadCase> downloadCases() {
    std::vector<DownloadCase> cases;
    for (const char* part : {"PIC16F877A", "PIC16F628A", "PIC12F675", "PIC18F452", "PIC18F4520"})
        for (DownloadCase::Kind kind : {DownloadCase::GpasmHex, DownloadCase::GplinkCoff})
            cases.push_back({part, kind, downloadSource(part, kind == DownloadCase::GplinkCoff)});
    cases.push_back({"PIC18F452", DownloadCase::File, ZUL_SOURCE_DIR "/driver/tests/data/zulc-blink-18f452.hex"});
    return cases;
}

// One Intel HEX record with its checksum, and its line end.
inline std::string hexRecord(uint16_t address, uint8_t type, const std::string& data) {
    unsigned sum = static_cast<unsigned>(data.size()) + (address >> 8) + (address & 0xFF) + type;
    char text[16];
    std::snprintf(text, sizeof text, ":%02X%04X%02X", static_cast<unsigned>(data.size()), address, type);
    std::string line = text;
    for (char c : data) {
        std::snprintf(text, sizeof text, "%02X", static_cast<uint8_t>(c));
        line += text;
        sum += static_cast<uint8_t>(c);
    }
    std::snprintf(text, sizeof text, "%02X\n", (0x100 - (sum & 0xFF)) & 0xFF);
    return line + text;
}

// A HEX file of `bytes` bytes of PIC18 program memory from address 0, every byte programmed (none
// 0xFF), in records of 16 bytes: a download that takes a while on a paced link.
inline std::string fullPic18Hex(const std::string& path, int bytes) {
    std::string hex = ":020000040000FA\n";
    for (int a = 0; a < bytes; a += 16) {
        char line[64];
        unsigned sum = 16 + (a >> 8 & 0xFF) + (a & 0xFF);
        std::snprintf(line, sizeof line, ":10%04X00", a & 0xFFFF);
        hex += line;
        for (int i = 0; i < 16; ++i) {
            const unsigned b = static_cast<unsigned>(((a + i) * 37 + (a >> 8)) % 255);
            std::snprintf(line, sizeof line, "%02X", b);
            hex += line;
            sum += b;
        }
        std::snprintf(line, sizeof line, "%02X\n", (0x100 - (sum & 0xFF)) & 0xFF);
        hex += line;
    }
    std::ofstream(path) << hex << ":00000001FF\n";
    return path;
}

// A build's download or upload of a file: true on success, else `error` says why.
using FileTransfer = std::function<bool(const std::string& file, std::string& error)>;

// Makes the case's file in `folder`, downloads it, uploads to a HEX file and checks that the upload
// holds the input's image (its ID locations too) and that gpdasm lists the input's addresses alike in
// both files.
inline void checkDownloadAndUpload(const DownloadCase& c, const std::string& folder, const FileTransfer& download,
                                   const FileTransfer& upload) {
    SCOPED_TRACE(c.name());
    std::string file, input;
    if (c.kind == DownloadCase::File) {
        file = input = c.source;
    } else {
        std::ofstream(folder + "/p.asm") << c.source;
        const std::string cd = "cd '" + folder + "' && ";
        if (c.kind == DownloadCase::GpasmHex) {
            ASSERT_EQ(std::system((cd + "gpasm -q p.asm").c_str()), 0);
            file = input = folder + "/p.hex";
        } else {
            ASSERT_EQ(std::system((cd + "gpasm -q -C -c p.asm && gplink -q -c -o p.hex p.o").c_str()), 0);
            file = folder + "/p.cof";
            input = folder + "/p.hex";
        }
    }
    std::string error;
    ASSERT_TRUE(download(file, error)) << error;
    const std::string back = folder + "/back.hex";
    ASSERT_TRUE(upload(back, error)) << error;
    const auto inImage = hexImage(input), backImage = hexImage(back);
    expectImageHeld(inImage, backImage);
    // The rest of program memory is erased: the download wrote nothing beyond the file (on the 12F675
    // its last word keeps the factory calibration).
    const bool pic18 = c.part.rfind("PIC18", 0) == 0;
    for (const auto& [address, byte] : backImage) {
        if (inImage.count(address) || address >= (pic18 ? 0x200000u : 0x4000u)) continue;
        if (c.part == "PIC12F675" && (address == 0x7FE || address == 0x7FF)) continue;
        const uint8_t erased = pic18 || address % 2 == 0 ? 0xFF : 0x3F;
        if (byte != erased) {
            ADD_FAILURE() << "program memory byte " << std::hex << address << " is " << int(byte) << ", not erased";
            break;
        }
    }

    const std::vector<std::string> in = gpdasmLines(c.part, input);
    ASSERT_FALSE(in.empty());
    std::set<std::string> addresses;
    for (const std::string& line : in)
        if (!gpdasmAddress(line).empty()) addresses.insert(gpdasmAddress(line));
    std::vector<std::string> out;
    for (const std::string& line : gpdasmLines(c.part, back))
        if (addresses.count(gpdasmAddress(line))) out.push_back(line);
    std::vector<std::string> listed;
    for (const std::string& line : in)
        if (!gpdasmAddress(line).empty()) listed.push_back(line);
    EXPECT_EQ(out, listed);
}

// The same through a build's exports: `library.entry<T>(name)` gives DBG_DOWNLOAD_TO_TARGET and
// DBG_UPLOAD_FROM_TARGET.
template <class Library>
void checkDownloadAndUploadThrough(const DownloadCase& c, const std::string& folder, Library& library) {
    auto shortString = [](const std::string& text, TDbgShortString& out) {
        out[0] = static_cast<uint8_t>(std::min<size_t>(text.size(), 255));
        std::copy_n(text.begin(), out[0], out + 1);
    };
    auto textOf = [](const TDbgShortString& b) { return std::string(reinterpret_cast<const char*>(b + 1), b[0]); };
    checkDownloadAndUpload(
        c, folder,
        [&](const std::string& path, std::string& error) {
            TDbgShortString file{}, err{};
            shortString(path, file);
            uint8_t debugMode = 0;
            const bool ok = library.template entry<decltype(DBG_DOWNLOAD_TO_TARGET)>("DBG_DOWNLOAD_TO_TARGET")(
                file, &debugMode, nullptr, err, 255);
            error = textOf(err);
            return ok;
        },
        [&](const std::string& path, std::string& error) {
            TDbgShortString file{}, err{};
            shortString(path, file);
            const bool ok = library.template entry<decltype(DBG_UPLOAD_FROM_TARGET)>("DBG_UPLOAD_FROM_TARGET")(
                file, nullptr, err, 255);
            error = textOf(err);
            return ok;
        });
}

}  // namespace zul::drv::testing
