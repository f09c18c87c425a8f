// Test helpers for the download and upload checks of both builds: a gpasm-made HEX file and the memory
// image a HEX file describes (address -> byte), read back through the driver's own HEX loader.
#pragma once

#include "HexFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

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

}  // namespace zul::drv::testing
