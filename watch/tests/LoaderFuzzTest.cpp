// The two loaders fed a few thousand damaged copies of real .cod and .cof files (bytes changed,
// runs overwritten, files cut short): each is loaded or refused with a DebugFileError, never a
// crash or a read past the file (the sanitizer build sees the latter). ZUL_WATCH_FUZZ_SECONDS
// makes the run last that long instead (bench/watch-fuzz.sh).
#include "CompileRunner.h"
#include "DebugInfo.h"
#include "Evaluator.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <random>
#include <utility>
#include <vector>

namespace {

using zul::compiler::test::CompileRequest;
using zul::compiler::test::CompilerLibrary;
using zul::compiler::test::readFile;
using zul::compiler::test::TempFolder;

constexpr const char* kSource = R"(#device PIC18F452
#define K 3
struct s { unsigned int8 a; signed int16 b; } v;
float f; int1 bit; unsigned int16 w[3];
#separate
unsigned int16 mul(unsigned int16 x) { return x * w[1]; }
void main() { v.a = K; w[1] = 7; f = 1.5; bit = 1; v.b = mul(v.a); }
)";

// The same program for a 14-bit part (banked RAM, word addresses).
std::string midRangeSource() {
    std::string s = kSource;
    s.replace(s.find("PIC18F452"), 9, "PIC16F877A");
    return s;
}

std::string mutate(std::string bytes, std::mt19937& random) {
    switch (random() % 4) {
    case 0:  // cut short
        bytes.resize(random() % (bytes.size() + 1));
        break;
    case 1:  // a few bytes changed
        for (unsigned k = 0, n = 1 + random() % 8; k < n && !bytes.empty(); ++k)
            bytes[random() % bytes.size()] = static_cast<char>(random());
        break;
    case 2:  // a run of 0xFF or 0x00
        if (!bytes.empty()) {
            const size_t at = random() % bytes.size(), n = std::min<size_t>(bytes.size() - at, 1 + random() % 64);
            std::fill_n(bytes.begin() + at, n, random() % 2 ? '\xFF' : '\0');
        }
        break;
    default:  // one 16- or 32-bit field made large
        if (bytes.size() > 4) {
            const size_t at = random() % (bytes.size() - 4);
            for (int k = 0; k < 4; ++k) bytes[at + k] = static_cast<char>(k < 2 || random() % 2 ? 0xFF : 0x7F);
        }
    }
    return bytes;
}

TEST(WatchLoaderFuzz, DamagedFilesAreLoadErrorsNeverCrashes) {
    TempFolder folder;
    std::vector<std::pair<bool, std::string>> originals;  // (is .cod, bytes)
    for (const char* library : {"qoi", "qoe"}) {
        CompilerLibrary compiler(library);
        for (uint32_t kind : {3u, 4u}) {
            const std::string stem = std::string(library) + (kind == 3 ? "a" : "b");
            CompileRequest request;
            request.source = folder.write(stem + "/p.c", library == std::string("qoi") ? kSource : midRangeSource());
            request.debugKind = kind;
            request.listingFormat = 0;
            ASSERT_EQ(compiler.compile(request).status, 147) << library;
            originals.emplace_back(kind == 3, readFile(folder.file(stem + (kind == 3 ? "/p.cod" : "/p.cof"))));
        }
    }
    const char* seconds = std::getenv("ZUL_WATCH_FUZZ_SECONDS");
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds ? std::atoi(seconds) : 0);
    std::mt19937 random(seconds ? std::random_device{}() : 58);
    unsigned loaded = 0, refused = 0;
    for (unsigned round = 0; seconds ? std::chrono::steady_clock::now() < until : round < 3000; ++round) {
        const auto& [isCod, original] = originals[round % originals.size()];
        const std::string path = folder.file(isCod ? "m.cod" : "m.cof");
        const std::string bytes = mutate(original, random);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        try {
            const zul::watch::DebugInfo info =
                isCod ? zul::watch::ReadCodDebugInfo(path) : zul::watch::ReadCoffDebugInfo(path);
            ++loaded;
            // What loads must answer questions without harm.
            for (const char* e : {"v", "w", "f", "bit", "K * 2", "v.b,h"}) try {
                    zul::watch::Evaluate(info, info.functionAtLine(0, 6), e, {});
                } catch (const zul::watch::EvaluationError&) {}
            for (const auto& [id, e] : info.identifiers) zul::watch::TypeName(info, e);
        } catch (const zul::watch::DebugFileError&) {
            ++refused;
        } catch (const std::runtime_error&) {
            ++refused;  // the COFF reader's own errors
        }
    }
    EXPECT_GT(refused, 0u);
    EXPECT_GT(loaded, 0u);
    std::printf("%u files: loaded %u, refused %u\n", loaded + refused, loaded, refused);
}

}  // namespace
