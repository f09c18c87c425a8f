// devtool: builds devices.dat from the part sources, dumps a devices.dat back into sources, checks that
// the two agree byte for byte, and writes the part headers.
//
//   devtool build SOURCE-FOLDER DEVICES.DAT
//   devtool dump DEVICES.DAT EMPTY-FOLDER
//   devtool check DEVICES.DAT
//   devtool headers DEVICES.DAT FOLDER
//
// Exit status 0 on success, 1 when the work failed (the reason on standard error), 2 on a usage error.
#include "PartHeaders.h"
#include "SourceTree.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace zul;
using namespace zul::devices;

namespace {

DeviceFileImage loadDatabase(const std::string& path) {
    std::optional<DeviceFileImage> image = DeviceFileImage::load(path);
    if (!image) throw DeviceDatabaseError(path + ": cannot be opened");
    if (image->hasCutShortRecord()) throw DeviceDatabaseError(path + ": the last record is cut short");
    return std::move(*image);
}

// Dumps the database, builds it again from the dump and compares. Returns the findings.
int check(const std::string& path) {
    DeviceFileImage image = loadDatabase(path);
    fs::path folder = fs::temp_directory_path() / ("devtool-check-" + std::to_string(getpid()));
    fs::remove_all(folder);
    int problems = 0;
    try {
        dumpDatabase(image, folder);
        DeviceFileImage rebuilt = buildDatabase(folder);
        if (rebuilt.bytes() != image.bytes()) {
            size_t at = 0;
            while (at < std::min(rebuilt.bytes().size(), image.bytes().size()) &&
                   rebuilt.bytes()[at] == image.bytes()[at])
                ++at;
            std::cerr << path << ": the dump does not build back into the same file (first difference in record "
                      << at / kRecordSize << ", byte " << at % kRecordSize << ")\n";
            ++problems;
        }
    } catch (...) {
        fs::remove_all(folder);
        throw;
    }
    fs::remove_all(folder);
    for (const std::string& finding : findInconsistencies(image)) {
        std::cerr << path << ": " << finding << "\n";
        ++problems;
    }
    if (problems == 0) std::cout << path << ": " << image.recordCount() << " records, dump and build agree\n";
    return problems == 0 ? 0 : 1;
}

int usage() {
    std::cerr << "usage: devtool build SOURCE-FOLDER DEVICES.DAT | dump DEVICES.DAT EMPTY-FOLDER | "
                 "check DEVICES.DAT | headers DEVICES.DAT FOLDER\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return usage();
    std::string command = argv[1];
    try {
        if (command == "build" && argc == 4) {
            buildDatabase(argv[2]).save(argv[3]);
            return 0;
        }
        if (command == "dump" && argc == 4) {
            dumpDatabase(loadDatabase(argv[2]), argv[3]);
            return 0;
        }
        if (command == "check" && argc == 3) return check(argv[2]);
        if (command == "headers" && argc == 4) {
            writePartHeaders(loadDatabase(argv[2]), argv[3]);
            return 0;
        }
    } catch (const std::exception& e) {
        std::cerr << "devtool " << command << ": " << e.what() << "\n";
        return 1;
    }
    return usage();
}
