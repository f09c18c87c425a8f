// A stand-in for an external tool in the tests: writes each of its arguments on a line of its own
// to the file named by the environment variable ZUL_ARGV_FILE.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
    const char* path = std::getenv("ZUL_ARGV_FILE");
    if (!path) return 1;
    std::ofstream out(std::string(path) + ".part");
    for (int i = 1; i < argc; ++i) out << argv[i] << "\n";
    out.close();
    // The file appears whole.
    return std::rename((std::string(path) + ".part").c_str(), path) == 0 ? 0 : 1;
}
