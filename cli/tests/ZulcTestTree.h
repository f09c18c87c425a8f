// Test fixture: an install tree for zulc in a temporary folder, with the stand-in compiler library
// as dll/qoi.so and dll/qoe.so, an empty utils/devices.dat, a zulc/ folder and a source in src/.
#pragma once

#include "TempFolder.h"

#include <filesystem>
#include <map>
#include <sstream>
#include <string>

namespace zul::testing {

class ZulcTestTree {
public:
    ZulcTestTree() {
        tree.makeFolder("dll");
        tree.makeFolder("zulc");
        tree.makeFolder("config");
        installLibrary("qoi.so");
        installLibrary("qoe.so");
        tree.writeFile("utils/devices.dat", "");
        source = tree.writeFile("src/blink.c", "#device PIC18F452\nvoid main() {}\n");
    }

    void installLibrary(const std::string& name) {
        std::filesystem::copy_file(ZUL_FAKE_COMPILER, tree / ("dll/" + name),
                                   std::filesystem::copy_options::overwrite_existing);
    }
    // Scripts what the stand-in library does (see its source for the keys).
    void script(const std::string& text) { tree.writeFile("src/fake.ini", text); }
    // The arguments the stand-in library received, by number.
    std::map<int, std::string> receivedArguments() const {
        std::map<int, std::string> args;
        std::istringstream in(readFile(tree / "src/fake-args.txt"));
        std::string line;
        while (std::getline(in, line)) {
            auto eq = line.find('=');
            args[std::stoi(line.substr(0, eq))] = line.substr(eq + 1);
        }
        return args;
    }

    TempFolder tree;
    std::string source;
};

}  // namespace zul::testing
