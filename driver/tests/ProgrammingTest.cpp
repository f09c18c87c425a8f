// Programming the emulated target through the DBG_* entries: the chip factory over the real
// devices.dat, downloads of gpasm HEX files and gplink COFF files read back by upload and compared
// byte by byte and through gpdasm, the verification report, erase modes, code protection, the
// calibration word, configuration text and checksum, and the loops' faults.
#include "Chip.h"
#include "FileLoaders.h"
#include "Gputils.h"
#include "HexFile.h"
#include "HexImage.h"
#include "IcdExceptions.h"
#include "SessionRig.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

namespace zul::drv::testing {
namespace {

// Both the driver's own directory setting and the test's DeviceDatabase are given this one path,
// so the part modelled in the socket and the record the driver finds for it come from the same
// file.
const std::string kDevicesDat = std::string(ZUL_STAGE_DIR) + "/utils/devices.dat";

// Turns a short string filled by a DBG_* entry into a std::string for comparison. Some tests
// declare a local variable with the same name, which hides this helper for the rest of that scope.
std::string text(const uint8_t* s) { return ReadShortString(s); }

// Runs a shell command and collects what it prints. Only standard output comes through the pipe,
// so callers add 2>&1 to see error text as well. The exit status is dropped and a failed popen
// gives an empty string, so a tool that did not work shows up only when its output file or text is
// checked.
std::string run(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[4096];
        // The append takes the count fread returned, so a short last block adds no stale buffer
        // bytes and a zero byte does not end the text. A count of 0, at end of output or on an
        // error, ends the loop.
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
        pclose(p);
    }
    return out;
}

// A session over the emulated unit with a modelled part in its socket, records from the staged devices.dat.
struct ProgramRig {
    SessionRig rig{false};
    DeviceDatabase db{kDevicesDat};
    // Filled by the constructor from the database when a part name is given. With an empty name
    // nothing is looked up, so a test on an empty socket must not read it.
    DEVICE_RECORD record;

    // The order matters: the directory is set and the part is in the socket before the session is
    // established. An empty name gives a default TargetPart, which stands for an empty socket. The
    // checks are EXPECT because a fatal googletest assertion returns from its function and cannot
    // be used in a constructor, so a part that is not found is reported and the test runs on.
    explicit ProgramRig(const std::string& part, uint8_t revision = 3, bool establish = true) {
        SessionRig::setDirectory(kDevicesDat);
        if (!part.empty()) {
            EXPECT_TRUE(db.FindDeviceRecord(part, record)) << part;
            // The revision goes into the modelled device ID: an 18F452 of the default revision 3
            // reads 0x0423 where its bare ID is 0x0420.
            rig.unit->socket.emplace(emu::TargetPart::FromRecord(record, db, revision));
        } else {
            rig.unit->socket.emplace(emu::TargetPart{});
        }
        if (establish) {
            std::string msg;
            EXPECT_TRUE(rig.establish(msg)) << msg;
        }
    }
    // The constructor fills the socket in both of its branches, so the optional holds a value
    // here. The reference is to the live model, so a test can change the part between two driver
    // calls.
    emu::EmulatedTarget& target() { return *rig.unit->socket; }
    Session& session() { return rig.session(); }
    std::string path(const std::string& name) { return rig.folder / name; }

    // gpasm (and gplink for a relocatable source, writing the COFF format the driver reads) over
    // source; the path of the HEX or COFF file.
    std::string assemble(const std::string& name, const std::string& source, bool coff = false) {
        // The name goes into the shell command without quotes, so it has to be a plain word. The
        // folder's path is joined to file names without a separator and therefore has to end with
        // one.
        const std::string asmFile = rig.folder.writeFile(name + ".asm", source);
        const std::string dir = rig.folder.path();
        if (!coff) {
            // The tool's messages are not kept. A source that fails to assemble still returns the
            // path, and the test fails later, when the file is loaded.
            run("cd '" + dir + "' && gpasm -q " + name + ".asm 2>&1");
            return dir + name + ".hex";
        }
        // The linker runs only if the assembler succeeded. It leaves two files, name.hex and
        // name.cof. The COFF file is what the driver loads, and tests use the HEX file beside it
        // as the expected image.
        run("cd '" + dir + "' && gpasm -q -C -c " + name + ".asm 2>&1 && gplink -q -c -o " + name + ".hex " + name +
            ".o 2>&1");
        return dir + name + ".cof";
    }

    // True means that the operation ran to its end, not that the part matches the file: mismatched
    // bytes are collected as rows and read with report(). The debug mode is passed as the address
    // of a by-value parameter, so what the driver writes back is lost here, and a test that needs
    // it calls the entry itself. err is overwritten on success too.
    bool download(const std::string& file, std::string& err, uint8_t debugMode = 0,
                  TDbgProgressProc progress = nullptr) {
        TDbgShortString name{}, e{};
        WriteShortString(name, file, 255);
        const bool ok = DBG_DOWNLOAD_TO_TARGET(name, &debugMode, progress, e, 255) != 0;
        err = text(e);
        return ok;
    }
    // As with a download, differences between part and file do not make this false; they appear in
    // report(). False means that the file was refused or the run was stopped.
    bool verifyFile(const std::string& file, std::string& err, TDbgProgressProc progress = nullptr) {
        TDbgShortString name{}, e{};
        WriteShortString(name, file, 255);
        const bool ok = DBG_VERIFY_HEX_FILE(name, progress, e, 255) != 0;
        err = text(e);
        return ok;
    }
    // A part that is not blank still gives true, with a row for each word that differs, so a blank
    // check has to look at report() as well as at the result.
    bool blank(int area, std::string& err) {
        TDbgShortString e{};
        const bool ok = DBG_VERIFY_BLANK(area, 1, nullptr, e, 255) != 0;
        err = text(e);
        return ok;
    }
    // The expectation inside prints the driver's own text. Callers assert on the returned value as
    // well, because a failure in here does not stop the calling test.
    bool erase(uint8_t mode) {
        TDbgShortString e{};
        const bool ok = DBG_ERASE_CHIP(mode, e, 255) != 0;
        EXPECT_TRUE(ok) << text(e);
        return ok;
    }
    bool upload(const std::string& file) {
        TDbgShortString name{}, e{};
        WriteShortString(name, file, 255);
        const bool ok = DBG_UPLOAD_FROM_TARGET(name, nullptr, e, 255) != 0;
        EXPECT_TRUE(ok) << text(e);
        return ok;
    }
    // No erase (0x43) nor write (0x42, 0x45) command reached the unit since the frame `from`.
    void expectNothingWrittenSince(size_t from) {
        for (size_t i = from; i < rig.unit->framesRun.size(); ++i) {
            const uint8_t cmd = static_cast<uint8_t>(rig.unit->framesRun[i][0]);
            EXPECT_TRUE(cmd != 0x42 && cmd != 0x43 && cmd != 0x45) << "command " << std::hex << int(cmd);
        }
    }
    // Fetches the report in two calls: the first, without a buffer, gives the length, and the
    // second copies the text and empties the collector. A second report() without a new operation
    // in between therefore returns an empty string.
    std::string report() {
        uint32_t length = 0;
        EXPECT_TRUE(DBG_GET_VERIFICATION_RESULTS(nullptr, 0, &length, nullptr));
        std::string buffer(length, '\0');
        EXPECT_TRUE(DBG_GET_VERIFICATION_RESULTS(buffer.data(), length, &length, nullptr));
        // The length counts the closing zero byte: a row such as 0100, 3054, 3055 makes 21
        // characters of text and a length of 22. With no rows the length is 0, and taking 1 from
        // it would wrap around.
        return length ? buffer.substr(0, length - 1) : std::string();
    }
};

// Other tests rely on the words this gives: 0x2900 (goto 0x100) at word 0, 0x3055 (movlw 0x55) at
// word 0x100, 0x3F3A in the configuration word, and 1, 2, 3 in the first data EEPROM bytes.
const char k877A[] = R"( list p=16f877a
 __config 0x3F3A
 org 0
 goto start
 org 0x100
start: movlw 0x55
 goto start
 org 0x2100
 de 1,2,3
 end
)";

// Has a configuration word but no data EEPROM bytes, so a download of it shows what an erase mode
// does to an area the file does not mention. Its one instruction is 0x2800 at word 0.
const char k877ACodeOnly[] = R"( list p=16f877a
 __config 0x3F3A
 org 0
 goto 0
 end
)";

struct PartCase {
    const char* part;
    const char* source;       // absolute source for gpasm
    // These sources carry only the code: the configuration and data EEPROM lines of the absolute
    // source are left out, so the COFF round trip compares program memory alone.
    const char* relocatable;  // the same for gpasm -c and gplink
};

// Tests pick entries by position: 0 is the 16F877A, 2 the 12F675 and 3 the 18F452. A new part
// belongs at the end, or those indices have to change with it.
const PartCase kParts[] = {
    {"PIC16F877A", k877A,
     " list p=16f877a\nRST code 0\n goto start\nMAIN code 0x100\nstart: movlw 0x55\n goto start\n end\n"},
    {"PIC16F628A",
     " list p=16f628a\n __config 0x3F30\n org 0\n goto start\n org 0x80\nstart: movlw 0x12\n goto start\n org 0x2100\n de 9,8\n end\n",
     " list p=16f628a\nRST code 0\n goto start\nMAIN code 0x80\nstart: movlw 0x12\n goto start\n end\n"},
    {"PIC12F675",
     " list p=12f675\n __config 0x31C4\n org 0\n goto start\n org 0x40\nstart: movlw 0x34\n goto start\n org 0x2100\n de 7\n end\n",
     " list p=12f675\nRST code 0\n goto start\nMAIN code 0x40\nstart: movlw 0x34\n goto start\n end\n"},
    {"PIC18F452",
     " list p=18f452\n CONFIG OSC=HS, LVP=OFF, WDT=OFF\n org 0\n goto start\n org 0x100\nstart: movlw 0x55\n movff 0x10, 0x20\n goto start\n org 0xF00000\n de 1,2,3\n end\n",
     " list p=18f452\nRST code 0\n goto start\nMAIN code 0x100\nstart: movlw 0x55\n movff 0x10, 0x20\n goto start\n end\n"},
    {"PIC18F4520",
     " list p=18f4520\n CONFIG OSC=HS, LVP=OFF, WDT=OFF\n org 0\n goto start\n org 0x2000\nstart: lfsr 0, 0x123\n call start\n bra start\n org 0xF00000\n de 4,5\n end\n",
     " list p=18f4520\nRST code 0\n goto start\nMAIN code 0x2000\nstart: lfsr 0, 0x123\n call start\n bra start\n end\n"},
};

// --- the factory over the real records ---

TEST(ChipFactory, EveryServedPartIsDetectedAsItsClassWhateverItsRevision) {
    // The flag beside each name tells whether the part belongs to the PIC18 family; otherwise it
    // is expected in the 14-bit one.
    const std::vector<std::pair<std::string, bool>> parts = {
        {"PIC16F877A", false}, {"PIC16F876A", false}, {"PIC16F628A", false}, {"PIC12F675", false}, {"PIC16F84A", false},
        {"PIC18F452", true},   {"PIC18F252", true},   {"PIC18F4520", true},  {"PIC18F2520", true}};
    for (const auto& [part, pic18] : parts)
        for (uint8_t revision : {0, 7}) {
            SCOPED_TRACE(part + " rev " + std::to_string(revision));
            // Revisions 0 and 7 change the ID read from the part but must not change the part name
            // found for it.
            ProgramRig r(part, revision);
            TDbgShortString name{}, e{};
            ASSERT_TRUE(DBG_GET_TARGET_NAME(name, 255, 0, e, 255)) << text(e);
            EXPECT_EQ(text(name), part);
            auto chip = std::dynamic_pointer_cast<TFPIC>(r.session().chips.CurrentChip());
            ASSERT_TRUE(chip);
            // Families are compared by address: Family() refers to one shared object per family,
            // so identity is the test. The next line makes sure that a part outside the PIC18
            // family is in the 14-bit one and not in some third.
            EXPECT_EQ(&chip->Family() == &ChipFamilyPic18(), pic18);
            EXPECT_EQ(&chip->Family() == &ChipFamily14Bit(), !pic18);
        }
}

// The local variable hides the text() helper here. The test detects the same part twice and shows
// that the second detection returns the same object with its image still in it.
TEST(ChipFactory, KeepsTheChipOfTheSamePartAndCopiesTheModesIntoIt) {
    ProgramRig r("PIC16F877A");
    Session& s = r.session();
    std::string text;
    auto first = s.establishment.DetectTargetChip(false, text);
    auto pic = std::dynamic_pointer_cast<TFPIC>(first);
    ASSERT_TRUE(pic);
    // A marker block: a newly made chip, or one whose image was cleared on detection, would not
    // have it.
    pic->ProgramImage.push_back({0, "ab"});
    // The modes are set on the factory, not on the chip in hand, and are then expected in the chip
    // that the second detection returns.
    s.chips.SetEraseMode(1);
    s.chips.SetProgramMode(0);
    auto second = std::dynamic_pointer_cast<TFPIC>(s.establishment.DetectTargetChip(false, text));
    EXPECT_EQ(second, pic);
    EXPECT_EQ(second->ProgramImage.size(), 1u);
    EXPECT_EQ(second->EraseMode, 1);
    EXPECT_EQ(second->ProgramMode, 0);
    EXPECT_TRUE(second->IcdRecordLoaded);  // the 16F877A has a debugger style
}

TEST(ChipFactory, AnAlgorithmNoClassServesGivesNoChipAndNoCurrentChip) {
    ProgramRig r("PIC16F877A");
    TGetPic& chips = r.session().chips;
    // 0x0E23 is the 16F877A's ID with the rig's default revision 3 in its low bits.
    ASSERT_TRUE(chips.GetChip(0x0E23, familyBit(Family14Bit)));
    // A 12-bit part has no ID and no algorithm: never matched, and by name no chip.
    EXPECT_FALSE(chips.GetChipByName("PIC10F200"));
    // The failed lookup by name leaves no current chip, although the lookup by ID just before it
    // had found one. Code that keeps using the current chip after a failed lookup therefore has to
    // expect null.
    EXPECT_FALSE(chips.CurrentChip());
    EXPECT_FALSE(chips.GetChip(0x0000, 0xFF));
    // Numbers 1 and 2 give the same debugger chip object, 0 gives a TFMCICD, and a number past
    // these gives null.
    auto icd = chips.GetIcdChip(2);
    EXPECT_EQ(chips.GetIcdChip(1), icd);
    EXPECT_TRUE(std::dynamic_pointer_cast<TFMCICD>(chips.GetIcdChip(0)));
    EXPECT_FALSE(chips.GetIcdChip(3));
}

// A forced chip is accepted by name, and the target test then reports the part that is in the
// socket. A name without a chip class makes the call fail instead of leaving the old choice to
// pass as the new one.
TEST(ChipFactory, ForcedChipAndTestTarget) {
    ProgramRig r("PIC18F452");
    TDbgShortString name{}, e{};
    WriteShortString(name, "PIC18F452", 255);
    EXPECT_TRUE(DBG_FORCE_CHIP(name, e, 255)) << text(e);
    TDbgShortString part{};
    EXPECT_TRUE(DBG_TEST_TARGET(part, 255, e, 255)) << text(e);
    EXPECT_EQ(text(part), "PIC18F452");
    WriteShortString(name, "PIC10F200", 255);  // a part no chip class serves
    EXPECT_FALSE(DBG_FORCE_CHIP(name, e, 255));
}

// --- downloads read back ---

TEST(Programming, GpasmAndGplinkFilesDownloadAndUploadGivesTheirImage) {
    for (const PartCase& c : kParts)
        for (bool coff : {false, true}) {
            SCOPED_TRACE(std::string(c.part) + (coff ? " COFF" : " HEX"));
            ProgramRig r(c.part);
            const std::string file = r.assemble("in", coff ? c.relocatable : c.source, coff);
            std::string err;
            // On failure the folder listing shows whether the assembler and linker made their
            // files at all, since their own messages were dropped.
            ASSERT_TRUE(r.download(file, err)) << err << run("ls -l '" + r.rig.folder.path() + "'");
            // The download verifies what it wrote, so an empty report already says that the part
            // matched. The upload that follows checks the same through the read path and the HEX
            // writer.
            EXPECT_EQ(r.report(), "");
            const std::string out = r.path("out.hex");
            ASSERT_TRUE(r.upload(out));
            // A COFF file is compared through the HEX file the linker wrote beside it, so both
            // formats are checked with the same HEX reader.
            const auto expected = hexImage(coff ? r.path("in.hex") : file);
            const auto uploaded = hexImage(out);
            // An empty expected image would let the loop below pass without comparing anything.
            ASSERT_FALSE(expected.empty());
            for (const auto& [address, byte] : expected) {
                // 0x400F is the high byte of the configuration word (word 0x2007 starts at byte
                // 0x400E). The file asks for 0x31C4, but the download keeps the part's own
                // band-gap bits and the word becomes 0x21C4, so this byte reads 21 and not 31. The
                // address must still be present in the upload.
                const bool factoryConfig = std::string(c.part) == "PIC12F675" && address == 0x400F;
                auto it = uploaded.find(address);
                // Only addresses of the input are compared. The upload may hold more, such as
                // erased memory the file never mentioned.
                ASSERT_NE(it, uploaded.end()) << std::hex << address;
                if (!factoryConfig) {
                    EXPECT_EQ(it->second, byte) << std::hex << address;
                }
            }
            // gpdasm reads the instructions of the input the same in the uploaded file
            const std::string processor = std::string(c.part).substr(3);
            const std::string in = run("gpdasm -p p" + processor + " '" + (coff ? r.path("in.hex") : file) + "' 2>&1");
            const std::string back = run("gpdasm -p p" + processor + " '" + out + "' 2>&1");
            std::istringstream lines(in);
            int checked = 0;
            for (std::string line; std::getline(lines, line);)
                if (line.find(':') != std::string::npos && line.find("goto") != std::string::npos) {
                    // Whole goto lines, with address and words, have to occur in the second
                    // listing. On a mismatch only its first 600 characters are printed, to keep
                    // the message readable.
                    EXPECT_NE(back.find(line), std::string::npos) << line << "\n" << back.substr(0, 600);
                    ++checked;
                }
            // Guards against an empty pass: without gpdasm, or with a changed listing format, no
            // line would match and nothing would have been compared.
            EXPECT_GT(checked, 0) << in;
            // the trailing comment names the part
            std::string comment;
            THEXLoader::GetTrailingComment(out, comment);
            EXPECT_EQ(comment, c.part);
        }
}

// data/zulc-blink-18f452.hex: zulc's output for data/zulc-blink-18f452.c, its part name in the trailing comment.
TEST(Programming, ZulcPic18HexDownloadsAndReadsBack) {
    ProgramRig r("PIC18F452");
    const std::string file = std::string(ZUL_SOURCE_DIR) + "/driver/tests/data/zulc-blink-18f452.hex";
    std::string err;
    ASSERT_TRUE(r.download(file, err)) << err;
    EXPECT_EQ(r.report(), "");
    ASSERT_TRUE(r.upload(r.path("out.hex")));
    const auto uploaded = hexImage(r.path("out.hex"));
    // Going through the input's addresses, not the upload's, keeps memory the compiler left out of
    // the file from counting as a difference.
    for (const auto& [address, byte] : hexImage(file)) {
        auto it = uploaded.find(address);
        ASSERT_NE(it, uploaded.end()) << std::hex << address;
        // the driver switches DEBUG off (bit 7 of configuration byte 6) on a part with a debugger style
        EXPECT_EQ(it->second, address == 0x300006 ? (byte | 0x80) : byte) << std::hex << address;
    }
}

// --- files refused before the part is touched ---

// Every kind of bad file, on each of the three parts: the download ends with the file, the line and
// what is wrong, before any erase or write reached the unit, and the part keeps what it held.
TEST(Programming, BadFilesAreRefusedBeforeThePartIsTouched) {
    struct Bad {
        const char* what;
        std::string content;
        std::string message;  // after "file:"
    };
    const std::string eof = ":00000001FF\n";
    // hexRecord makes one complete line with a correct checksum, so the line numbers in the
    // expected messages count these calls.
    const std::string data = hexRecord(0, 0, Bytes("\x01\x02", 2));
    // Each entry puts data just past an area the part has: byte 0x8000 is the end of the 18F452's
    // 32K, 0x4010 follows the 16F877A's only configuration word at 0x400E, and 0x0800 is word
    // 0x400, one past the 12F675's last word 0x3FF.
    const std::pair<const char*, std::string> outside[] = {
        {"PIC18F452", hexRecord(0, 4, Bytes(2, '\0')) + hexRecord(0x8000, 0, Bytes(2, '\0'))},
        {"PIC16F877A", hexRecord(0x4010, 0, Bytes("\xFF\x3F", 2))},
        {"PIC12F675", hexRecord(0x0800, 0, Bytes("\xFF\x3F", 2))},
    };
    // Runs parallel to the list above and is read with the same index.
    const char* const outsideAddress[] = {"8000", "4010", "0800"};
    for (size_t p = 0; p < 3; ++p) {
        const std::string part = outside[p].first;
        SCOPED_TRACE(part);
        ProgramRig r(part);
        std::string err;
        // A valid program is put in first, so that "keeps what it held" can be proved by a
        // verification at the end.
        const std::string good =
            r.assemble("good", std::string(" list p=") + part.substr(3) + "\n org 0\n goto 0\n end\n");
        ASSERT_TRUE(r.download(good, err)) << err;
        // The number of frames run up to the end of the good download; later checks look only at
        // what came after it.
        const auto held = r.rig.unit->framesRun.size();
        const Bad cases[] = {
            {"empty file", "", "1: the file is empty"},
            {"text, no record", "not a HEX file\n", "1: not a HEX record (a record begins with ':')"},
            {"comments only", "; nothing\n\n", "2: no HEX record in the file"},
            {"no data record", "; head\n" + eof, "2: no data record before the end-of-file record"},
            {"no end-of-file record", data + data,
             "2: the file ends without an end-of-file record (:00000001FF): it may be cut short"},
            {"bad checksum", data + ":020000000102FC\n" + eof, "2: bad checksum"},
            {"record cut short", data + ":0400000001\n" + eof, "2: record cut short"},
            {"not a digit", ":02000000010G00\n" + eof, "1: 'G' is not a hexadecimal digit"},
            {"data outside the part", outside[p].second + eof,
             std::string(part == "PIC18F452" ? "2" : "1") + ": address " + outsideAddress[p] + " lies outside the " +
                 part},
        };
        for (const Bad& c : cases) {
            SCOPED_TRACE(c.what);
            const std::string file = r.rig.folder.writeFile("bad.hex", c.content);
            EXPECT_FALSE(r.download(file, err));
            // rfind with position 0 is a test for a prefix, so a message may go on after the
            // expected text.
            EXPECT_EQ(err.rfind(file + ":" + c.message, 0), 0u) << err;
            // The start stays at the good download for each case, so the check also spans the
            // downloads and verifications of the cases before.
            r.expectNothingWrittenSince(held);
            EXPECT_FALSE(r.verifyFile(file, err)) << "a verification refuses the file alike";
        }
        // Reads the part back against the first file. This would show a change made by any of the
        // refused downloads, even one made by a command the frame check does not list.
        EXPECT_TRUE(r.verifyFile(good, err)) << err;
        EXPECT_EQ(r.report(), "") << "the part still holds the good file";
    }
}

// A verification of the file just downloaded finds nothing, also when the file asks for DEBUG on: the
// download switches it off on purpose, and the verification takes that bit as the part holds it.
TEST(Programming, TheFileJustDownloadedVerifies) {
    // 0x373A is 0x3F3A with bit 11 cleared, which switches DEBUG on. The 12F675 entry covers
    // another difference made on purpose: the file's 0x31C4 ends up as 0x21C4 in the part, and the
    // verification must not report it.
    const std::pair<const char*, const char*> files[] = {
        {"PIC16F877A", " list p=16f877a\n __config 0x373A\n org 0\n goto 0\n end\n"},
        {"PIC18F452", " list p=18f452\n CONFIG OSC=HS, WDT=OFF, LVP=OFF, DEBUG=ON\n org 0\n goto 0\n end\n"},
        {"PIC12F675", " list p=12f675\n __config 0x31C4\n org 0\n goto 0\n end\n"},
    };
    for (const auto& [part, source] : files) {
        SCOPED_TRACE(part);
        ProgramRig r(part);
        const std::string file = r.assemble("d", source);
        std::string err;
        ASSERT_TRUE(r.download(file, err)) << err;
        EXPECT_EQ(r.report(), "");
        ASSERT_TRUE(r.verifyFile(file, err)) << err;
        EXPECT_EQ(r.report(), "");
    }
}

// --- verification and its report ---

TEST(Programming, StuckBitGivesTheReportRows) {
    ProgramRig r("PIC16F877A");
    // The first value is the mask of the stuck bits, the second what they read as. The key is a
    // word address on this part.
    r.target().stuckBits[0x100] = {0x0001, 0x0000};  // bit 0 of word 0x100 reads 0
    const std::string file = r.assemble("in", k877A);
    std::string err;
    // The call succeeds although a word is wrong; the fault is told only by the report.
    EXPECT_TRUE(r.download(file, err)) << err;
    // 0x3055 expected; 0x3054 read
    EXPECT_EQ(r.report(), "0100\t3054\t3055\t\r\n\r\n\r\n");
    EXPECT_EQ(r.report(), "");  // the copy emptied the collector

    ProgramRig p("PIC18F452");
    // On a PIC18 the key is a byte address and the mask covers one byte. The instruction word is
    // 0x0E55 with its low byte first, so the byte at 0x100 is 55 and reads 54. The report shows
    // eight address digits and single bytes here.
    p.target().stuckBits[0x100] = {0x01, 0x00};
    ASSERT_TRUE(p.download(p.assemble("in", kParts[3].source), err)) << err;
    EXPECT_EQ(p.report(), "00000100\t54\t55\t\r\n\r\n\r\n");  // the low byte of movlw 0x55
}

// Works on the chip object directly, because a real download would write the wanted word and leave
// no mismatch to report.
TEST(Programming, ConfigurationMismatchAddsPairsWithKeywordNames) {
    ProgramRig r("PIC16F877A");
    Session& s = r.session();
    std::string msg;
    auto chip = std::dynamic_pointer_cast<TFPIC>(s.establishment.DetectTargetChip(true, msg));
    ASSERT_TRUE(chip);
    r.target().SetConfigWord(0x3F3A);
    chip->ReadConfigBits();
    // The bytes are stored low byte first, so this is the word 0x3F3B. It differs from the part's
    // 0x3F3A in bit 0 only, which turns the oscillator choice from HS to RC.
    chip->ConfigImage.Data = std::string("\x3B\x3F", 2);  // RC instead of HS
    chip->VerifyConfig();
    // Taken from the session's collector and not through the DBG_* entry. The device database is
    // passed along to turn bytes into keyword names.
    const std::string report = s.verification.GetReport(s.devices);
    // Both bytes of the word are listed although only the low one differs, and the high byte gets
    // the next address, 2008. The two keyword lines follow in the order of the columns: first what
    // was read, then what was expected.
    EXPECT_EQ(report, "\r\n\r\n00002007\t3A\t3B\t\r\n00002008\t3F\t3F\t\r\n"
                      "HS\tNOWDT\tNOPUT\tNOBROWNOUT\tNOLVP\tNOCPD\tNOWRT\tNODEBUG\tNOPROTECT\r\n"
                      "RC\tNOWDT\tNOPUT\tNOBROWNOUT\tNOLVP\tNOCPD\tNOWRT\tNODEBUG\tNOPROTECT\r\n");
}

TEST(Programming, FastModeOverAProgrammedWordReportsAMismatch) {
    ProgramRig r("PIC16F877A");
    std::string err;
    const std::string file = r.assemble("in", k877A);
    ASSERT_TRUE(r.download(file, err)) << err;
    // program mode 0 ("program only") and erase mode 3 (no erase): bits only go from 1 to 0
    TDbgShortString e{};
    ASSERT_TRUE(DBG_SET_ERASE_MODE(3, 0, e, 255)) << text(e);
    const std::string other = r.assemble("other", " list p=16f877a\n __config 0x3F3A\n org 0x100\n movlw 0xAA\n end\n");
    EXPECT_TRUE(r.download(other, err)) << err;
    // Without an erase the new word is ANDed into the old one: 0x3055 and 0x30AA share only
    // 0x3000. Word 0 still holds the first program, but the second file does not mention it, so it
    // gives no row.
    EXPECT_EQ(r.report(), "0100\t3000\t30AA\t\r\n\r\n\r\n");
}

// The first report is left unread on purpose. Fetching it would empty the collector, and the test
// could not tell whether the second operation cleared the old row itself.
TEST(Programming, TheReportHoldsOnlyTheLastOperationsRows) {
    ProgramRig r("PIC16F877A");
    r.target().stuckBits[0x100] = {0x0001, 0x0000};
    std::string err;
    EXPECT_TRUE(r.download(r.assemble("in", k877A), err)) << err;
    r.target().stuckBits.clear();
    EXPECT_TRUE(r.verifyFile(r.path("in.hex"), err)) << err;
    EXPECT_EQ(r.report(), "");  // the download's row is gone
}

// Checks the contract that report() relies on: the length includes the closing zero, a buffer that
// is too small is refused with a text, and the error argument may be null.
TEST(Programming, GetVerificationResultsTwoStepCopy) {
    ProgramRig r("PIC16F877A");
    r.target().stuckBits[0x100] = {0x0001, 0x0000};
    std::string err;
    EXPECT_TRUE(r.download(r.assemble("in", k877A), err)) << err;
    uint32_t length = 0;
    ASSERT_TRUE(DBG_GET_VERIFICATION_RESULTS(nullptr, 0, &length, nullptr));
    EXPECT_EQ(length, std::string("0100\t3054\t3055\t\r\n\r\n\r\n").size() + 1);
    // One byte short of the need. The refusal must not use up the rows, since the call with a full
    // buffer after it still has to deliver them.
    std::string small(length - 1, '\0');
    TDbgShortString e{};
    EXPECT_FALSE(DBG_GET_VERIFICATION_RESULTS(small.data(), length - 1, &length, e));
    EXPECT_EQ(text(e), "Internal memory error in function: GetVerificationResultsZUL");
    std::string buffer(length, 'x');
    ASSERT_TRUE(DBG_GET_VERIFICATION_RESULTS(buffer.data(), length, &length, nullptr));
    EXPECT_EQ(buffer.back(), '\0');
    // After a successful copy the collector is empty and the length falls to 0, not to 1 for a
    // lone closing zero.
    EXPECT_TRUE(DBG_GET_VERIFICATION_RESULTS(nullptr, 0, &length, nullptr));
    EXPECT_EQ(length, 0u);
}

// A progress callback that lets each step go on (1) until its text begins with "Verify" and then
// asks to stop (0). In a download the steps before the verification are therefore not interrupted.
uint8_t cancelAtVerify(int32_t, uint8_t, const uint8_t* t) { return ReadShortString(t).starts_with("Verify") ? 0 : 1; }

TEST(Programming, ACancelledVerificationIsAFailure) {
    ProgramRig r("PIC16F877A");
    std::string err;
    const std::string file = r.assemble("in", k877A);
    EXPECT_FALSE(r.verifyFile(file, err, cancelAtVerify));
    EXPECT_EQ(err, "Canceled by the user");
    // The 0 is the debug mode, given only so that the progress callback can be passed after it.
    EXPECT_FALSE(r.download(file, err, 0, cancelAtVerify));
    EXPECT_EQ(err, "Canceled by the user");
}

// --- erase, protection, calibration ---

TEST(Programming, EraseChipLeavesEveryAreaBlank) {
    ProgramRig r("PIC16F877A");
    std::string err;
    // The part is programmed first; a new one is blank already, and the erase would prove nothing.
    ASSERT_TRUE(r.download(r.assemble("in", k877A), err)) << err;
    ASSERT_TRUE(r.erase(2));
    for (int area : {1, 2, 3}) {
        EXPECT_TRUE(r.blank(area, err)) << area << err;
        EXPECT_EQ(r.report(), "") << area;
    }
    // and the blank check finds a programmed part
    ASSERT_TRUE(r.download(r.assemble("in", k877A), err)) << err;
    EXPECT_TRUE(r.blank(2, err)) << err;
    // Word 0 holds goto 0x100, which is 0x2900, where an erased 14-bit word reads 0x3FFF. The row
    // is searched for within the report because the other programmed words give rows too.
    EXPECT_NE(r.report().find("0000\t2900\t3FFF\t"), std::string::npos);
}

TEST(Programming, EraseModeOneWithCodeOnlyFileKeepsDataEeprom) {
    ProgramRig r("PIC16F877A");
    std::string err;
    ASSERT_TRUE(r.download(r.assemble("in", k877A), err)) << err;
    TDbgShortString e{};
    ASSERT_TRUE(DBG_SET_ERASE_MODE(1, 1, e, 255)) << text(e);
    ASSERT_TRUE(r.download(r.assemble("code", k877ACodeOnly), err)) << err;
    // Bytes 0 and 2 still hold the 1 and 3 of the first file, because the second one has no data
    // EEPROM bytes.
    EXPECT_EQ(r.target().EepromByte(0), 1);
    EXPECT_EQ(r.target().EepromByte(2), 3);
    EXPECT_EQ(r.target().Word(0x100), 0x3FFF);  // program memory was erased
    EXPECT_EQ(r.target().Word(0), 0x2800);
}

TEST(Programming, ACodeProtectedPartIsBulkErasedInEraseModeOne) {
    ProgramRig r("PIC16F877A");
    // The model is set up directly and not by a download, so the part is protected before the
    // driver first looks at it.
    r.target().SetConfigWord(0x0F3A);  // bits 12-13 clear: protected
    r.target().WriteEeprom(0, "\x42");
    std::string err;
    TDbgShortString e{};
    // reads of the protected program memory give 0
    Bytes read;
    ASSERT_TRUE(DBG_SET_ERASE_MODE(1, 1, e, 255));  // no chip yet: nothing stored, True
    auto chip = std::dynamic_pointer_cast<TFPIC>(r.session().establishment.DetectTargetChip(true, err));
    ASSERT_TRUE(chip);
    chip->ReadProgramBytes(0x10, 2, read);
    EXPECT_EQ(read, Bytes(2, '\0'));
    ASSERT_TRUE(DBG_SET_ERASE_MODE(1, 1, e, 255)) << text(e);
    // With an unprotected part this file and mode would keep the data EEPROM, as the test before
    // this one shows. Protection can only be removed by a bulk erase, so the 0x42 put there is
    // lost.
    ASSERT_TRUE(r.download(r.assemble("code", k877ACodeOnly), err)) << err;
    EXPECT_FALSE(r.target().CodeProtected());
    EXPECT_EQ(r.target().EepromByte(0), 0xFF);  // the bulk erase took the EEPROM too
    EXPECT_EQ(r.report(), "");
}

TEST(Programming, The12F675CalibrationWordAndBandGapBitsSurviveADownload) {
    ProgramRig r("PIC12F675");
    // Taken from the model before the driver has touched it, then compared after a download and
    // again after a full erase. 0x3480 is a RETLW 0x80 in the last word of program memory.
    const uint16_t calibration = r.target().Word(0x3FF);
    ASSERT_EQ(calibration, 0x3480);
    std::string err;
    ASSERT_TRUE(r.download(r.assemble("in", kParts[2].source), err)) << err;
    EXPECT_EQ(r.target().Word(0x3FF), calibration);
    // The file's 0x31C4 has 01 in bits 12-13 and wants 0x1000 here. The part keeps its own 0x2000
    // and takes only the lower twelve bits, 0x1C4, from the file.
    EXPECT_EQ(r.target().Word(0x2007) & 0x3000, 0x2000);  // the factory band-gap bits
    EXPECT_EQ(r.target().Word(0x2007) & 0x0FFF, 0x01C4);
    ASSERT_TRUE(r.erase(2));
    EXPECT_EQ(r.target().Word(0x3FF), calibration);
    EXPECT_EQ(r.target().Word(0x2007) & 0x3000, 0x2000);
}

// --- configuration text and checksum ---

TEST(Programming, ReadConfigurationGivesBytesAndKeywords) {
    ProgramRig r("PIC16F877A");
    // The word comes back low byte first, as 31 and 3F. In 0x31 bits 0-1 are 01 (XT), bit 2 is
    // clear (watchdog off) and bit 3 is clear (power-up timer on), which gives the first three
    // keywords.
    r.target().SetConfigWord(0x3F31);  // 0x31 0x3F: XT, no watchdog ...
    TDbgShortString config{}, fuses{}, e{};
    ASSERT_TRUE(DBG_READ_CONFIGURATION(config, 255, fuses, 255, e, 255)) << text(e);
    EXPECT_EQ(text(config), "31\t3F");
    EXPECT_EQ(text(fuses), "XT\tNOWDT\tPUT\tNOBROWNOUT\tNOLVP\tNOCPD\tNOWRT\tNODEBUG\tNOPROTECT");
}

TEST(Programming, ChecksumIsTheSumOfTheImage) {
    for (const char* part : {"PIC16F877A", "PIC18F452"}) {
        SCOPED_TRACE(part);
        ProgramRig r(part);
        std::string err;
        // The index has to name the source for the part in the loop; the array's order is fixed
        // for this reason.
        const PartCase& c = std::string(part) == "PIC18F452" ? kParts[3] : kParts[0];
        ASSERT_TRUE(r.download(r.assemble("in", c.source), err)) << err;
        uint16_t checksum = 0;
        TDbgShortString e{};
        ASSERT_TRUE(DBG_CALC_CHECKSUM(&checksum, nullptr, e, 255)) << text(e);
        // the same sum over the uploaded file: program words (PIC18: byte pairs), configuration bytes AND 3
        ASSERT_TRUE(r.upload(r.path("out.hex")));
        unsigned sum = 0;
        const bool pic18 = r.record.isPic18();
        for (const auto& [address, byte] : hexImage(r.path("out.hex"))) {
            // Both families use byte addresses here. A 14-bit part's configuration word is the two
            // bytes from 0x400E, a PIC18's bytes start at 0x300000. ID locations (0x4000,
            // 0x200000) and data EEPROM (0x4200, 0xF00000) fall in neither range and are not
            // added.
            const bool config =
                pic18 ? address >= 0x300000 && address < 0xF00000 : address >= 0x400E && address < 0x4010;
            const bool program = pic18 ? address < 0x200000 : address < 0x4000;
            if (config)
                sum += byte & 3;
            else if (program)
                sum += (address & 1) ? byte * 256u : byte;
        }
        // The driver's checksum has sixteen bits, so the wider sum is cut down to them before the
        // two are compared.
        EXPECT_EQ(checksum, static_cast<uint16_t>(sum));
    }
}

// --- faults of the loops ---

TEST(Programming, APacketSizeTooSmallStopsTheWrite) {
    // Sizes below eight cannot carry a single block. The download has to stop with a message,
    // since a block size of zero would never advance the write.
    for (uint8_t size : {1, 4, 7}) {
        ProgramRig r("PIC16F877A");
        r.rig.unit->maxPacketSize = size;
        std::string err;
        EXPECT_FALSE(r.download(r.assemble("in", k877A), err));
        EXPECT_EQ(err, "The ICD reported a packet size too small to program");
    }
    ProgramRig r("PIC16F877A");
    r.rig.unit->maxPacketSize = 63;
    std::string msg;
    auto chip = std::dynamic_pointer_cast<TFPIC>(r.session().establishment.DetectTargetChip(true, msg));
    // The block is the packet size rounded down to a multiple of eight, so 63 gives 56. A reported
    // size of 0 counts as not known and gives 64.
    EXPECT_EQ(chip->WriteBlockSize(), 56);
    r.rig.unit->maxPacketSize = 0;
    EXPECT_EQ(chip->WriteBlockSize(), 64);
}

TEST(Programming, AProgramPatchOutsideTheImageReachesThePart) {
    ProgramRig r("PIC16F877A");
    std::string err, msg;
    auto chip = std::dynamic_pointer_cast<TFPIC>(r.session().establishment.DetectTargetChip(true, msg));
    ASSERT_TRUE(chip);
    // Addressed in words, with two bytes to a word, low byte first: 12 00 34 00 becomes 0x0012 at
    // word 0x2000 and 0x0034 at 0x2001. The length is given because a plain literal would end at
    // the first zero byte.
    chip->SetProgramPatch(0x2000, std::string("\x12\x00\x34\x00", 4));  // ID locations, not in the file
    chip->SetDataPatch(0x20, "\x77");
    // The download detects the part again and keeps the same chip object, which is why patches set
    // on it beforehand are still there.
    ASSERT_TRUE(r.download(r.assemble("in", k877A), err)) << err;
    EXPECT_EQ(r.target().Word(0x2000), 0x12);
    EXPECT_EQ(r.target().Word(0x2001), 0x34);
    EXPECT_EQ(r.target().EepromByte(0x20), 0x77);
    // The patch is used up by the download, so the next one does not write it a second time.
    EXPECT_TRUE(chip->ProgramPatch.Data.empty());
}

// The session can be established without a part in the socket; only the download needs one.
TEST(Programming, NoTargetAndUnknownFileTexts) {
    ProgramRig r("");  // an empty socket
    std::string err;
    // This file has no data record, yet the expected texts are about the target: detection fails
    // before the contents are judged. The trailing comment names a PIC18 part.
    const std::string file = r.rig.folder.writeFile("p.hex", ":00000001FF\r\n;PIC18F452\r\n");
    // A bit set of the families the unit serves. With 1 alone the message goes on to speak of
    // PIC18 chips, with 3 it is the short text.
    r.rig.unit->families = 1;
    EXPECT_FALSE(r.download(file, err));
    EXPECT_TRUE(err.starts_with("The ICD cannot detect the target.")) << err;
    EXPECT_TRUE(err.ends_with("PIC18 target chips.")) << err;
    r.rig.unit->families = 3;
    EXPECT_FALSE(r.download(file, err));
    EXPECT_EQ(err, "Could not detect the target chip");

    ProgramRig p("PIC16F877A");
    EXPECT_FALSE(p.download(p.rig.folder.writeFile("x.cod", "x"), err));
    EXPECT_EQ(err, "Unrecognized file format for file: " + p.path("x.cod"));
}

TEST(Programming, SetEraseModeChecks) {
    ProgramRig r("PIC16F628A");
    TDbgShortString e{};
    // The arguments are the erase mode and then the program mode. Each refusal has its own text:
    // here the chip does not support the program mode, in the next call the erase mode does not go
    // with the program mode.
    EXPECT_FALSE(DBG_SET_ERASE_MODE(0, 1, e, 255));  // algorithm 12
    EXPECT_EQ(text(e), "This program mode is not supported for this chip");
    EXPECT_FALSE(DBG_SET_ERASE_MODE(2, 0, e, 255));
    EXPECT_EQ(text(e), "This erase mode cannot be used with the programming mode selected");
    EXPECT_TRUE(DBG_SET_ERASE_MODE(1, 0, e, 255)) << text(e);
    // The refused calls left nothing behind; only the accepted mode is stored.
    EXPECT_EQ(r.session().chips.EraseMode(), 1);
}

TEST(Programming, EraseChipModeTwoSendsBulkProgramData) {
    ProgramRig r("PIC16F877A");
    // Drops the frames run while the session was established, so that the list holds only those of
    // the erase.
    r.rig.unit->framesRun.clear();
    ASSERT_TRUE(r.erase(2));
    std::vector<int> kinds;
    for (const Bytes& f : r.rig.unit->framesRun)
        if (static_cast<uint8_t>(f[0]) == 0x43) kinds.push_back(static_cast<uint8_t>(f[1]));
    // The second byte of an erase frame tells what is erased. The order counts as well: the bulk
    // erase (2) comes first, then program memory (0) and data EEPROM (1).
    EXPECT_EQ(kinds, (std::vector<int>{2, 0, 1}));
}

}  // namespace
}  // namespace zul::drv::testing

namespace zul::drv::testing {
namespace {

// --- HEX loader and writer ---

std::vector<memdata> blocksOf(const std::string& file, THEXLoader& loader) {
    // Reads the whole file into a list, the end record's empty block included. The caller owns the
    // loader, so it can still ask it for values picked up on the way, such as SwitchCodeStart. An
    // exception from a bad record passes through to the test.
    std::vector<memdata> blocks;
    EXPECT_TRUE(loader.Open(file));
    memdata block;
    while (loader.NextBlock(block)) blocks.push_back(block);
    return blocks;
}

TEST(HexFile, LoaderEdgeCases) {
    zul::testing::TempFolder folder;
    struct Case {
        const char* name;
        const char* content;
        std::vector<std::pair<int32_t, Bytes>> blocks;  // address, data (the end record included)
        int32_t switchStart;
    };
    // The extended address supplies the upper sixteen bits, so 0x0030 moves address 0 to 0x300000
    // and the end record's block carries that base too. In the last two cases three characters
    // after the equals sign are skipped: in " 0x1F00" they are the blank and 0x, leaving 1F00,
    // while in "1F00" they are digits and only the last 0 is left.
    const Case cases[] = {
        {"extended address 0x0030 then data at 0",
         ":020000040030CA\n:0100000022DD\n:00000001FF\n",
         {{0x300000, "\x22"}, {0x300000, ""}},
         0},
        {"no end record", ":0100000022DD\n:0100010033CB\n", {{0, "\x22"}, {1, "\x33"}}, 0},
        {"odd byte count, lower-case digits", ":03001000aabbccbc\n", {{0x10, "\xAA\xBB\xCC"}}, 0},
        {"SWITCH_CODE_START = 0x1F00", "; SWITCH_CODE_START = 0x1F00\n:00000001FF\n", {{0, ""}}, 0x1F00},
        {"SWITCH_CODE_START=1F00 skips three digits", ";SWITCH_CODE_START=1F00\n:00000001FF\n", {{0, ""}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        THEXLoader loader;
        const auto blocks = blocksOf(folder.writeFile("f.hex", c.content), loader);
        ASSERT_EQ(blocks.size(), c.blocks.size());
        for (size_t i = 0; i < blocks.size(); ++i) {
            EXPECT_EQ(blocks[i].Address, c.blocks[i].first);
            EXPECT_EQ(blocks[i].Data, c.blocks[i].second);
        }
        EXPECT_EQ(loader.SwitchCodeStart(), c.switchStart);
    }
    THEXLoader bad;
    // The right checksum is DD. The file still opens, because records are checked one by one as
    // NextBlock reads them.
    ASSERT_TRUE(bad.Open(folder.writeFile("bad.hex", ":0100000022DE\n")));
    memdata block;
    EXPECT_THROW(bad.NextBlock(block), EICDException);
    // A missing file is told by the result of Open and not by an exception.
    EXPECT_FALSE(bad.Open(folder / "missing.hex"));
}

TEST(HexFile, TrailingComment) {
    zul::testing::TempFolder folder;
    // Only text after the end-of-file record counts, so "; head" is passed over. Each semicolon is
    // dropped and blanks stay, which turns "; a ;b" into " a b" and ";;;" into nothing.
    const std::pair<const char*, const char*> cases[] = {
        {"; head\n:00000001FF\n;PIC18F452\n", "PIC18F452"},
        {":00000001FF\n;;;\n", ""},
        {":00000001FF\n", ""},
        {":00000001FF\n; a ;b\n", " a b"},
    };
    for (const auto& [content, comment] : cases) {
        // Starts with other content to show that the call clears it when the file has no comment.
        std::string text = "x";
        THEXLoader::GetTrailingComment(folder.writeFile("c.hex", content), text);
        EXPECT_EQ(text, comment) << content;
        // A comment made of semicolons alone counts as no comment, so both functions agree on when
        // there is one.
        EXPECT_EQ(THEXLoader::HasTrailingComment(folder / "c.hex"), *comment != 0);
    }
    std::string text = "x";
    THEXLoader::GetTrailingComment(folder / "none.hex", text);
    EXPECT_EQ(text, "");
}

TEST(HexFile, WriterSplitsLongBlocksAndEndsWithTheComment) {
    zul::testing::TempFolder folder;
    THEXWriter writer;
    Bytes data;
    // The values run from 0 to 255 and then start over, so a lost or doubled byte at the split
    // would shift the rest and show.
    for (int i = 0; i < 300; ++i) data += static_cast<char>(i);
    writer.Add(memdata{0x0100, data, 0});
    writer.Add(memdata{0x300000, "\x22", 0});
    // Must leave no trace in the file: a record without data in the middle could be taken for an
    // end.
    writer.Add(memdata{0x400, "", 0});
    ASSERT_TRUE(writer.Save(folder / "w.hex", ";PIC18F452", true));
    // Opened in binary mode so that the carriage returns can be compared as they were written.
    std::ifstream in(folder / "w.hex", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The address record is written even when the upper half is 0. FF is the most the one-byte
    // count can hold, so 300 bytes become records of 255 and 45.
    EXPECT_TRUE(text.starts_with(":020000040000FA\r\n:FF010000"));
    // The comment is the very end of the file, with no line end after it.
    EXPECT_TRUE(text.ends_with(":020000040030CA\r\n:0100000022DD\r\n:00000001FF\r\n;PIC18F452"));
    // read back: the 300 bytes in two records, the configuration byte, nothing for the empty block
    THEXLoader loader;
    auto blocks = blocksOf(folder / "w.hex", loader);
    // Two records of the long block, the byte at 0x300000 and the end record. The second half
    // starts at 0x0100 + 255 = 0x01FF.
    ASSERT_EQ(blocks.size(), 4u);
    EXPECT_EQ(blocks[0].Data + blocks[1].Data, data);
    EXPECT_EQ(blocks[1].Address, 0x01FF);
    EXPECT_EQ(blocks[2].Address, 0x300000);
    std::string comment;
    THEXLoader::GetTrailingComment(folder / "w.hex", comment);
    EXPECT_EQ(comment, "PIC18F452");
}

// --- file loaders ---

TEST(FileLoaders, FoundByExtension) {
    // The extension decides, without regard to case, and a bare "hex" has none. The loader comes
    // back with the file name already set, so a caller can use it at once.
    TGetFileLoader& registry = GetFileLoader();
    EXPECT_TRUE(dynamic_cast<THexFileLoader*>(registry.FindLoader("/a/b.hex").get()));
    EXPECT_TRUE(dynamic_cast<THexFileLoader*>(registry.FindLoader("B.HEX").get()));
    EXPECT_TRUE(dynamic_cast<TCoffFileLoader*>(registry.FindLoader("x.cof").get()));
    EXPECT_TRUE(dynamic_cast<TCoffFileLoader*>(registry.FindLoader("x.O").get()));
    EXPECT_TRUE(dynamic_cast<TCoffFileLoader*>(registry.FindLoader("x.out").get()));
    EXPECT_FALSE(registry.FindLoader("x.cod"));
    EXPECT_FALSE(registry.FindLoader("hex"));
    EXPECT_EQ(registry.FindLoader("/a/b.hex")->GetFileName(), "/a/b.hex");
}

TEST(FileLoaders, CoffLoadsCodeSectionsAtHexAddresses) {
    ProgramRig r("PIC16F877A");
    const std::string file = r.assemble(
        "c",
        " list p=16f877a\nMAIN code 0x100\n movlw 1\n movlw 2\nVARS udata 0x20\nv res 2\nEE code 0x2100\n de 5\n end\n",
        true);
    std::string msg;
    auto chip = std::dynamic_pointer_cast<TFPIC>(r.session().establishment.DetectTargetChip(true, msg));
    ASSERT_TRUE(chip);
    // The loader takes the device database along with the file, since a COFF file names its own
    // processor.
    TCoffFileLoader loader(&r.session().devices);
    loader.SetFileName(file);
    chip->LoadFile(&loader, msg);
    EXPECT_EQ(msg, "");
    ASSERT_EQ(chip->ProgramImage.size(), 1u);  // the udata section is no code
    // The image uses HEX byte addresses, so word 0x100 becomes 0x200. Words are stored low byte
    // first: 0x3001 and 0x3002 give 01 30 02 30.
    EXPECT_EQ(chip->ProgramImage[0].Address, 0x200);
    EXPECT_EQ(chip->ProgramImage[0].Data, std::string("\x01\x30\x02\x30", 4));
    ASSERT_EQ(chip->DataImage.size(), 1u);
    // A data EEPROM entry takes a single byte in the image, although the section holds a whole
    // word for it.
    EXPECT_EQ(chip->DataImage[0].Data, "\x05");
    EXPECT_EQ(chip->Label, "c.cof");

    // Errors in a file come back in the message, not as an exception. The same message variable
    // goes through the three loads, and each call replaces its text. A null loader has its own
    // text and is not dereferenced.
    TCoffFileLoader broken(&r.session().devices);
    broken.SetFileName(r.rig.folder.writeFile("broken.cof", "not a coff file"));
    chip->LoadFile(&broken, msg);
    EXPECT_EQ(msg, "Error loading the COF file: " + r.path("broken.cof"));
    chip->LoadFile(nullptr, msg);
    EXPECT_EQ(msg, "Internal error in TVirtualChip.LoadFile");
}

TEST(FileLoaders, CoffDumpTakesTheSecondWordFromTheSameSection) {
    ProgramRig r("PIC18F452");
    const std::string file =
        r.assemble("d", " list p=18f452\nA code 0\n movff 0x10, 0x20\n nop\nB code 0x100\n goto 0x40\n end\n", true);
    TCoff2 coff(&r.session().devices);
    coff.Open(file);
    ASSERT_TRUE(coff.loaded());
    EXPECT_EQ(coff.ProcessorKind(), 3);
    std::ostringstream out;
    coff.Dump(out);
    const std::string dump = out.str();
    // The number in front counts words from the start of the section, the one in brackets is the
    // byte address. After the two-word MOVFF the next line is therefore 0002 at 0004, and section
    // B starts at 0000 again.
    EXPECT_NE(dump.find("0000[0000]:  C010 F020"), std::string::npos) << dump;
    EXPECT_NE(dump.find("0002[0004]:  0000     "), std::string::npos) << dump;
    EXPECT_NE(dump.find("0000[0100]:  EF20 F000"), std::string::npos) << dump;
    // a dump of a section that ends inside a two-word instruction shows the first word alone, as the
    // first word of an instruction (no text)
    std::ostringstream cut;
    // The size is 2 although four bytes are passed, so the second word lies outside the section
    // and must not be shown, even though it is there to be read.
    coff.DumpCode(cut, 0x200, 2, {0x10, 0xC0, 0x20, 0xF0});
    EXPECT_NE(cut.str().find("0000[0200]:  C010        \n"), std::string::npos) << cut.str();
    // a first word followed by a word that is no second word: "???", and the next word is read on its own
    std::ostringstream broken;
    // EC34 is the first word of a CALL, whose second word has to begin with F. 0E05 does not, so
    // only one word is consumed and 0E05 is decoded as a MOVLW.
    coff.DumpCode(broken, 0x200, 4, {0x34, 0xEC, 0x05, 0x0E});
    EXPECT_EQ(broken.str(), "vadr[padr]:  mem         opcode\n"
                            "0000[0200]:  EC34        ???\n"
                            "0001[0202]:  0E05        MOVLW  05\n");
}

// The dump of a code section, line by line, for sources assembled and linked by gpasm and gplink; each
// line's words are checked against gpdasm's text for the same words of the linked HEX image.
struct DumpLine {
    const char* source;  // one line of assembler
    const char* dump;    // its line of the dump: offset, [address], word(s), instruction
    const char* gpdasm;  // gpdasm's text for the word at that address (blank runs as one blank)
};

// Assembles the source column as one section, dumps the COFF file with the driver's code and
// disassembles the linked HEX file with gpdasm. Each expected line is then compared with both, so
// a wrong entry in a table cannot agree with the driver alone.
void checkCodeDump(const std::string& part, const std::string& section, const std::vector<DumpLine>& lines) {
    ProgramRig r("PIC18F452");  // for its device database: the file names its own part
    std::string source = " list p=" + part + "\nMAIN code " + section + "\n";
    for (const DumpLine& line : lines) source += std::string(line.source) + "\n";
    const std::string file = r.assemble("dump", source + " end\n", true);
    TCoff2 coff(&r.session().devices);
    coff.Open(file);
    ASSERT_TRUE(coff.loaded()) << file;
    std::ostringstream out;
    coff.Dump(out);
    const std::string dump = out.str();
    std::map<uint32_t, zul::testing::DisassembledWord> theirs;
    // Indexed by address, so the lookups below do not depend on the order in which gpdasm lists
    // its words.
    for (const auto& word : zul::testing::disassembleWithGpdasm(r.path("dump.hex"), "p" + part))
        theirs[word.byteAddress] = word;
    for (const DumpLine& line : lines) {
        const std::string expected = line.dump;
        // The line ends on both sides make this a match of a whole line; without them an expected
        // text that is only the beginning of a longer line would pass.
        EXPECT_NE(dump.find("\n" + expected + "\n"), std::string::npos) << expected << "\n" << dump;
        // The columns are fixed: in "0000[0800]:  00A0" the address takes positions 5 to 8 and the
        // first word 13 to 16. The address is used as the dump prints it, in words for the 14-bit
        // part and in bytes for the PIC18.
        const uint32_t address = std::stoul(expected.substr(5, 4), nullptr, 16);
        ASSERT_TRUE(theirs.count(address)) << expected;
        // Compares the first word only. The second word of a long instruction is covered by the
        // text on the next line, which contains its operand.
        EXPECT_EQ(theirs[address].word, std::stoul(expected.substr(13, 4), nullptr, 16)) << expected;
        EXPECT_EQ(theirs[address].text, line.gpdasm) << expected;
    }
}

TEST(FileLoaders, CoffDumpShowsEachInstructionOfA14BitPart) {
    // The codes follow from the bit fields: bsf 0x03,5 is 0x1400 plus the bit number 5 shifted
    // left by seven (0x280) plus the register 3, which makes 1683. The section lies in the second
    // page, at 0x800, so that the missing page in CALL and GOTO can be seen.
    checkCodeDump(
        "16f877a", "0x800",
        {
            {" movwf 0x20", "0000[0800]:  00A0   MOVWF  20", "movwf 0x20"},
            {" addwf 0x06,f", "0001[0801]:  0786   ADDWF  06,F", "addwf 0x06, 0x1"},
            {" decfsz 0x06,w", "0002[0802]:  0B06   DECFSZ 06,W", "decfsz 0x06, 0x0"},
            {" bsf 0x03,5", "0003[0803]:  1683   BSF    03.5", "bsf 0x03, 0x5"},
            {" btfss 0x06,3", "0004[0804]:  1D86   BTFSS  06.3", "btfss 0x06, 0x3"},
            {" clrw", "0005[0805]:  0103   CLRW", "clrw"},
            {" clrf 0x21", "0006[0806]:  01A1   CLRF   21", "clrf 0x21"},
            {" movlw 0x12", "0007[0807]:  3012   MOVLW  12", "movlw 0x12"},
            {" retlw 0xAB", "0008[0808]:  34AB   RETLW  AB", "retlw 0xab"},
            // CALL and GOTO show the eleven bits of the word, without the page
            {" call 0x805", "0009[0809]:  2005   CALL   005", "call 0x0005"},
            {" goto 0x923", "000A[080A]:  2923   GOTO   123", "goto 0x0123"},
            {" return", "000B[080B]:  0008   RETURN", "return"},
            {" retfie", "000C[080C]:  0009   RETFIE", "retfie"},
            {" sleep", "000D[080D]:  0063   SLEEP", "sleep"},
            {" clrwdt", "000E[080E]:  0064   CLRWDT", "clrwdt"},
            {" nop", "000F[080F]:  0000   NOP", "nop"},
            {" tris 6", "0010[0810]:  0066   TRIS   6", "tris 0x66"},  // the port number; gpdasm the low seven bits
            {" rlf 0x7F,f", "0011[0811]:  0DFF   RLF    7F,F", "rlf 0x7f, 0x1"},
        });
}

// A part with 128K of program memory, so that CALL and GOTO reach above 64K.
TEST(FileLoaders, CoffDumpShowsEachInstructionOfAPic18Part) {
    // Operands in the access bank are shown with their full address (F81), banked ones with an x
    // (x25), since the bank is not in the word. Branches count words from the next instruction:
    // D7FE at 010A means 010C minus 2 words, 0108. CALL 2468 holds the word address 0x1234, its
    // low byte 34 in EC34 and its high part in F012.
    checkCodeDump("18f6722", "0x100",
                  {
                      {" movlw 0x05", "0000[0100]:  0E05        MOVLW  05", "movlw 0x05"},
                      {" movwf 0xF81,0", "0001[0102]:  6E81        MOVWF  F81", "movwf 0x81, 0x0"},
                      {" addwf 0x25,f,1", "0002[0104]:  2725        ADDWF  x25,F", "addwf 0x25, 0x1, 0x1"},
                      {" bsf 0xF8B,5,0", "0003[0106]:  8A8B        BSF    F8B.5", "bsf 0x8b, 0x5, 0x0"},
                      {" bz $+4", "0004[0108]:  E001        BZ    010C", "bz 0x00010c"},
                      {" bra $-2", "0005[010A]:  D7FE        BRA    0108", "bra 0x000108"},
                      {" call 0x2468,0", "0006[010C]:  EC34 F012   CALL   2468", "call 0x002468, 0x0"},
                      {" call 0x2468,1", "0008[0110]:  ED34 F012   CALL   2468,1", "call 0x002468, 0x1"},
                      {" goto 0x40", "000A[0114]:  EF20 F000   GOTO   0040", "goto 0x000040"},
                      {" lfsr 1,0x234", "000C[0118]:  EE12 F034   LFSR  FSR1,234", "lfsr 0x1, 0x234"},
                      {" movff 0x25,0xFE8", "000E[011C]:  C025 FFE8   MOVFF  25,FE8", "movff 0x025, 0xfe8"},
                      {" rcall $+2", "0010[0120]:  D800        RCALL  0122", "rcall 0x000122"},
                      {" return 1", "0011[0122]:  0013        RETURN 1", "return 0x1"},
                      {" movlb 3", "0012[0124]:  0103        MOVLB  3", "movlb 0x3"},
                      {" tblrd*+", "0013[0126]:  0009        TBLRD*+", "tblrd*+"},
                      {" decf 0x30,w,0", "0014[0128]:  0430        DECF   30,W", "decf 0x30, 0x0, 0x0"},
                      {" clrf 0x7F,0", "0015[012A]:  6A7F        CLRF   7F", "clrf 0x7f, 0x0"},
                      {" btg 0x25,7,1", "0016[012C]:  7F25        BTG    x25.7", "btg 0x25, 0x7, 0x1"},
                      {" nop", "0017[012E]:  0000        NOP   ", "nop"},
                      // targets at 64K and above show their low sixteen bits in four digits
                      {" goto 0x12468", "0018[0130]:  EF34 F092   GOTO   2468", "goto 0x012468"},
                      {" call 0x1ABCE,1", "001A[0134]:  EDE7 F0D5   CALL   ABCE,1", "call 0x01abce, 0x1"},
                      {" dw 0xFFFF", "001C[0138]:  FFFF        NOP(FFFF)", "dw 0xffff"},  // data in gpdasm
                  });
}

// --- image handling ---

TEST(Images, StoreBlockSortsByAddress) {
    ProgramRig r("PIC16F877A");
    std::string msg;
    auto chip = std::dynamic_pointer_cast<TFPIC>(r.session().establishment.DetectTargetChip(true, msg));
    ASSERT_TRUE(chip);
    chip->ClearImage();
    // Data EEPROM starts at byte 0x4200 and takes two file bytes for each of its own, so 0x4210 is
    // offset 0x10 / 2 = 8, and of the four bytes 12 00 34 00 only 12 and 34 are kept.
    EXPECT_TRUE(chip->StoreBlock(memdata{0x4210, std::string("\x12\x00\x34\x00", 4), 0}, nullptr));
    ASSERT_EQ(chip->DataImage.size(), 1u);
    EXPECT_EQ(chip->DataImage[0].Address, 8);
    EXPECT_EQ(chip->DataImage[0].Data, "\x12\x34");
    // The last member is the record type. Only data is stored; a block of type 3 is turned down
    // and leaves the image as it was.
    EXPECT_FALSE(chip->StoreBlock(memdata{0, "ab", 3}, nullptr));
    EXPECT_TRUE(chip->ProgramImage.empty());
    chip->StoreBlock(memdata{0x4000, "ab", 0}, nullptr);  // ID locations go with program memory
    EXPECT_EQ(chip->ProgramImage.size(), 1u);

    chip->ConfigImage.Data = std::string("\x3F\x3F", 2);
    EXPECT_FALSE(chip->IsDebugEnabled());
    // DEBUG is bit 11 of the word, which is bit 3 of the high byte and means on when it is clear:
    // 0x3F has it set, 0x37 does not.
    chip->ConfigImage.Data = std::string("\x3F\x37", 2);
    EXPECT_TRUE(chip->IsDebugEnabled());
}

TEST(Images, ConfigurationOutsideTheImageIsABadFile) {
    ProgramRig r("PIC16F877A");
    std::string msg;
    auto chip = std::dynamic_pointer_cast<TFPIC>(r.session().establishment.DetectTargetChip(true, msg));
    ASSERT_TRUE(chip);
    // bytes past the part's one configuration word make the file one for another part
    std::string info;
    // The record starts inside the part, at 400E, and runs two bytes too far. The message names
    // 4010, the first address outside, and not the address the record begins with.
    EXPECT_FALSE(chip->LoadHexFile(r.rig.folder.writeFile("c.hex", ":04400E003A3FFF3FF7\n:00000001FF\n"), info, msg));
    EXPECT_NE(msg.find("c.hex:1: address 4010 lies outside the PIC16F877A"), std::string::npos) << msg;
    EXPECT_TRUE(chip->LoadHexFile(r.rig.folder.writeFile("c.hex", ":02400E003A3F37\n:00000001FF\n"), info, msg)) << msg;
    EXPECT_EQ(chip->ConfigImage.Data, std::string("\x3A\x3F", 2));
    // Put into the list directly, because LoadHexFile refuses such a file before the merge. This
    // reaches the merge's own range check.
    chip->ConfigBlocks.push_back({0x4010, "\x01"});
    try {
        chip->MergeFileConfig();
        // Reached only if nothing was thrown; without it the test would pass in silence.
        ADD_FAILURE() << "no error";
    } catch (const EICDZULInvalidCheckSum& e) {
        EXPECT_EQ(e.Message(), "Bad HEX file config bits");
    }
}

TEST(Images, PrepareBlocksJoinsAndSplitsOnce) {
    // Made without a session, since the grouping works on the images alone and needs no unit.
    TFPIC chip(ChipFamily14Bit());
    chip.ProgramImage = {{0, Bytes(10, 'a')}, {10, Bytes(100, 'b')}, {200, Bytes(4, 'c')}};
    chip.DataImage = {{0, Bytes(4, 'd')}, {4, Bytes(4, 'e')}, {16, Bytes(256, 'f')}};
    // Neighbouring program blocks are joined before they are split: 10 and 100 bytes make 110, cut
    // into 56 and 54, while the block at 200 stays apart because of the gap. Data blocks are split
    // but not joined, so 4 and 4 stay two, and 256 bytes become four times 56 and a rest of 32.
    chip.PrepareBlocks(56);
    std::vector<std::pair<int32_t, size_t>> data;
    for (const auto& b : chip.DataImage) data.push_back({b.Address, b.Data.size()});
    EXPECT_EQ(data, (std::vector<std::pair<int32_t, size_t>>{
                        {0, 4}, {4, 4}, {16, 56}, {72, 56}, {128, 56}, {184, 56}, {240, 32}}));
    std::vector<std::pair<int32_t, size_t>> got;
    for (const auto& b : chip.ProgramImage) got.push_back({b.Address, b.Data.size()});
    EXPECT_EQ(got, (std::vector<std::pair<int32_t, size_t>>{{0, 56}, {56, 54}, {200, 4}}));
    chip.TranslateAddresses();
    // The translation halves program addresses from bytes to words: byte 56 is word 28. Doing it
    // twice would give 14, and the data would go to the wrong place.
    EXPECT_EQ(chip.ProgramImage[1].Address, 28);
    // The chip remembers that it is prepared, so a different block size has no effect any more and
    // there are still three blocks.
    chip.PrepareBlocks(8);  // prepared: neither regrouped nor translated again
    chip.TranslateAddresses();
    EXPECT_EQ(chip.ProgramImage[1].Address, 28);
    EXPECT_EQ(chip.ProgramImage.size(), 3u);
}

TEST(Images, PartialReadsGoInChunksOfSixteenBytes) {
    ProgramRig r("PIC16F877A");
    std::string msg;
    auto chip = std::dynamic_pointer_cast<TFPIC>(r.session().establishment.DetectTargetChip(true, msg));
    ASSERT_TRUE(chip);
    r.rig.unit->framesRun.clear();
    Bytes out;
    chip->ReadProgramBytes(0x100, 32, out);
    std::vector<std::pair<unsigned, unsigned>> reads;
    for (const Bytes& f : r.rig.unit->framesRun)
        if (static_cast<uint8_t>(f[0]) == 0x44)
            reads.push_back({static_cast<uint8_t>(f[1]) | static_cast<uint8_t>(f[2]) << 8, static_cast<uint8_t>(f[4])});
    // The address is in words and the count in bytes: 32 bytes from word 0x100 go as 16 and 16,
    // and the second read starts 8 words further on, at 0x108. Address bytes stand low first in
    // positions 1 and 2 of the frame, the count in position 4.
    EXPECT_EQ(reads, (std::vector<std::pair<unsigned, unsigned>>{{0x100, 16}, {0x108, 16}}));
}

TEST(Images, AnEmptyImageWritesAndVerifiesNothing) {
    ProgramRig r("PIC16F877A");
    std::string msg;
    auto chip = std::dynamic_pointer_cast<TFPIC>(r.session().establishment.DetectTargetChip(true, msg));
    ASSERT_TRUE(chip);
    chip->ClearImage();
    // Mode 3 leaves out the erase. With another mode the 0x43 command could be expected here, and
    // the check below would not hold.
    chip->EraseMode = 3;
    r.rig.unit->framesRun.clear();
    chip->ProgramAll(Progress{}, true, true);
    for (const Bytes& f : r.rig.unit->framesRun) {
        const uint8_t cmd = static_cast<uint8_t>(f[0]);
        EXPECT_TRUE(cmd != 0x42 && cmd != 0x45 && cmd != 0x43 && cmd != 0x46) << std::hex << int(cmd);
    }
}

TEST(Images, ACalibrationWordThatIsNotErasedIsLeftAlone) {
    ProgramRig r("PIC12F675");
    std::string msg;
    auto chip = std::dynamic_pointer_cast<TFPIC>(r.session().establishment.DetectTargetChip(true, msg));
    ASSERT_TRUE(chip);
    chip->SaveCalibrationWord();
    EXPECT_EQ(chip->CalibrationWord, 0x3480);
    // Done on the model, past the driver, so that no step of the driver puts the calibration word
    // back before the test writes another.
    r.target().Erase(2);
    r.target().SetAccess(0x17);
    // Low byte first, so the word becomes 0x3411. It differs both from the erased value 0x3FFF and
    // from the saved 0x3480, which lets the last check tell a word left alone from one restored.
    r.target().WriteProgram(0x3FF, std::string("\x11\x34", 2));  // the program put its own word there
    chip->RestoreCalibrationWord();
    EXPECT_EQ(r.target().Word(0x3FF), 0x3411);
}

}  // namespace
}  // namespace zul::drv::testing

namespace zul::drv::testing {
namespace {

TEST(Programming, DebugModeOfADownload) {
    // 12F675 (a part without a debug fuse): the debug request stands whatever the file says; 16F877A: a
    // file with DEBUG off gives 0
    const std::pair<const char*, uint8_t> cases[] = {{"PIC12F675", 1}, {"PIC16F877A", 0}};
    for (const auto& [part, expected] : cases) {
        SCOPED_TRACE(part);
        ProgramRig r(part);
        const std::string file =
            std::string(part) == "PIC12F675" ? r.assemble("in", kParts[2].source) : r.assemble("in", k877A);
        TDbgShortString name{}, e{};
        WriteShortString(name, file, 255);
        uint8_t debugMode = 1;
        // Calls the entry itself because the rig's download drops the value written back to the
        // debug mode.
        ASSERT_TRUE(DBG_DOWNLOAD_TO_TARGET(name, &debugMode, nullptr, e, 255)) << text(e);
        EXPECT_EQ(debugMode, expected);
    }
    // DebugMode 0 on a part with a debugger style: the file's DEBUG on is switched off
    ProgramRig r("PIC16F877A");
    std::string err;
    ASSERT_TRUE(r.download(r.assemble("dbg", " list p=16f877a\n __config 0x373A\n org 0\n goto 0\n end\n"), err))
        << err;
    // The file's 0x373A has bit 11 clear. The part gets the word with that bit set, 0x3F3A.
    EXPECT_EQ(r.target().Word(0x2007), 0x3F3A);
}

TEST(Programming, ALowTargetSupplyProgramsAtThreeVolts) {
    for (const auto& [level, mode] : std::vector<std::pair<uint8_t, int>>{{0xBF, 0}, {0x7F, 1}}) {
        ProgramRig r("PIC16F877A");
        // Set after the session is established, so the level has to be read again for the download
        // itself.
        r.rig.unit->analog[0] = level;  // 0xBF x 0.026195 = 5.0 V, 0x7F = 3.3 V
        std::string err;
        ASSERT_TRUE(r.download(r.assemble("in", k877A), err)) << err;
        EXPECT_EQ(r.rig.unit->vppMode, mode);
    }
}

TEST(Programming, ReadsInTheOtherFamilysModeGiveItsErasedValue) {
    ProgramRig r("PIC18F452");
    r.target().SetAccess(0x28);
    r.target().WriteProgram(0, "\x12\x34");
    r.target().SetAccess(0x11);
    // FF 3F is the erased 14-bit word 0x3FFF, low byte first. The bytes written just before are
    // still in the part, as the read under a PIC18 code below shows.
    EXPECT_EQ(r.target().ReadProgram(0, 4), std::string("\xFF\x3F\xFF\x3F", 4));
    r.target().SetAccess(0x20);  // a PIC18 code below 0x28
    EXPECT_EQ(r.target().ReadProgram(0, 2), "\x12\x34");
    // The two device ID bytes, low byte first: 0x0420 plus revision 3 is 0x0423, read as 23 04.
    EXPECT_EQ(r.target().ReadProgram(0x3FFFFE, 2), "\x23\x04");  // 0x0420 with revision 3
}

}  // namespace
}  // namespace zul::drv::testing

namespace zul::drv::testing {
namespace {

// Kept at namespace scope because the driver takes a plain function pointer, which cannot carry a
// test's own variables. A test has to clear the list and set the answer before each run.
std::vector<std::string> warnings;
uint8_t warningAnswer = 0;
// Here 0 lets the operation go on and 1 cancels it, the opposite of the progress callback, where 0
// cancels.
uint8_t recordWarning(const uint8_t* t, const uint8_t* caption) {
    warnings.push_back(ReadShortString(caption) + ": " + ReadShortString(t));
    return warningAnswer;
}

TEST(Programming, MicroprocessorModeFileWritesOnlyDataAndConfiguration) {
    // a part of algorithm 4, forced by name; configuration byte 4 low bits 2: microprocessor mode
    for (uint8_t answer : {0, 1}) {
        SCOPED_TRACE(int(answer));
        ProgramRig r("PIC18F1220");
        TDbgShortString name{}, e{};
        WriteShortString(name, "PIC18F1220", 255);
        ASSERT_TRUE(DBG_FORCE_CHIP(name, e, 255)) << text(e);
        ASSERT_TRUE(DBG_SET_WARNING_CALLBACK(recordWarning, e, 255));
        r.target().SetAccess(0x28);
        // A zero byte at 0x10 serves as a marker: the file does not write there, so if it is still
        // 0 after the cancelled run, no erase has happened.
        r.target().WriteProgram(0x10, std::string(1, 0));
        warnings.clear();
        warningAnswer = answer;
        // Two bytes of program memory at 0, the value 02 for configuration byte 4 at 0x300004, and
        // 55 for the first data EEPROM byte. The program bytes are there to be left out.
        const std::string file = r.rig.folder.writeFile(
            "mp.hex",
            ":020000001234B8\r\n:020000040030CA\r\n:0100040002F9\r\n:0200000400F00A\r\n:0100000055AA\r\n:00000001FF\r\n");
        std::string err;
        const bool ok = r.download(file, err);
        ASSERT_EQ(warnings.size(), 1u) << err;
        EXPECT_EQ(warnings[0],
                  "ICD Warning: The file being downloaded is for Microprocessor mode. Only the data EEPROM "
                  "and the fuses will be written.");
        if (answer == 1) {
            EXPECT_FALSE(ok);
            EXPECT_EQ(err, "Canceled by the user");
            EXPECT_EQ(r.target().Byte(0x10), 0x00);  // nothing was erased
        } else {
            EXPECT_TRUE(ok) << err;
            // The file gives 12 for this address, so an erased byte shows that program memory was
            // skipped and not merely written with the same value.
            EXPECT_EQ(r.target().Byte(0), 0xFF);  // no program memory written
            EXPECT_EQ(r.target().EepromByte(0), 0x55);
            EXPECT_EQ(r.target().Byte(0x300004) & 3, 2);
        }
        // The callback is a setting of the driver and would otherwise go on recording in tests
        // that run later.
        DBG_SET_WARNING_CALLBACK(nullptr, e, 255);
    }
}

}  // namespace
}  // namespace zul::drv::testing

namespace zul::drv::testing {
namespace {

TEST(Programming, ACoffEepromSectionLongerThanAPacketIsWrittenWhole) {
    ProgramRig r("PIC16F877A");
    // r=dec makes the assembler read the numbers below as decimal; by default it would take 10 as
    // 0x10.
    std::string source = " list p=16f877a, r=dec\nRST code 0\n goto 0\nEE code 0x2100\n";
    for (int line = 0; line < 32; ++line) {
        source += " de ";
        // Byte k of the EEPROM gets the value k, in 32 lines of eight. 256 bytes do not fit into
        // one packet, and a piece that is lost, repeated or shifted shows as a wrong value at its
        // address.
        for (int i = 0; i < 8; ++i) source += std::to_string(line * 8 + i) + (i < 7 ? "," : "\n");
    }
    source += " end\n";
    std::string err;
    ASSERT_TRUE(r.download(r.assemble("ee", source, true), err)) << err;
    for (uint32_t k = 0; k < 256; ++k) EXPECT_EQ(r.target().EepromByte(k), k) << k;
    EXPECT_EQ(r.report(), "");
}

}  // namespace
}  // namespace zul::drv::testing

namespace zul::drv::testing {
namespace {

// --- every byte of a file at its own address, and records that disagree ---

// A 16F877A file as an assembler writes it (code from word 0, the configuration word 0x3F3A, data
// EEPROM 11 22 33 44), with `records` before its end record: they start on line 6.
std::string file877A(const std::string& records) {
    // The code ends at byte 0x23 with word 0x11 = 0x2810, so the bytes after it are free for the
    // added records. A 00 follows each of the four data EEPROM bytes, which is why 22 stands at
    // 0x4202.
    return ":1000000000308A00042800001F3083058401063078\n"
           ":1000100083169F0007309C008312A001A00A0E28BF\n"
           ":040020006300102841\n"
           ":0842000011002200330044000C\n"
           ":02400E003A3F37\n" +
           records + ":00000001FF\n;PIC16F877A\n";
}

// The same for the 18F452 (code from 0, data EEPROM 11 22 33 44, ID locations, the configuration
// bytes with CONFIG1H 22); `records` start on line 10.
std::string file452(const std::string& records) {
    return ":020000040000FA\n"
           ":1000000002EF00F0F86AD09EEA6AE96A060EC16E55\n"
           ":0E001000056A052A09EF00F003000CEF00F06E\n"
           ":0200000400F00A\n"
           ":0800000011002200330044004E\n"
           ":020000040020DA\n"
           ":0400000001000200F9\n"
           ":020000040030CA\n"
           ":0E00000000220E0E000181000FC00FE00F4025\n" +
           records + ":00000001FF\n;PIC18F452\n";
}

// Taking uint8_t lets values from 0x80 up be written as they are; in a list of char they would be
// a narrowing error.
Bytes bytes(std::initializer_list<uint8_t> list) { return Bytes(list.begin(), list.end()); }

// A 14-bit word is the file's low byte at 2w and high byte at 2w + 1, a half the file leaves out stays
// erased; a data EEPROM byte k is the file's byte at 4200 + 2k. Records that start at an odd address
// or hold an odd count of bytes are written so, and the download verifies them.
TEST(Programming, RecordsAtOddAddressesOrOfOddLengthLandByteForByte) {
    struct Case {
        const char* what;
        std::string records;
        std::vector<std::pair<uint32_t, uint16_t>> words;
        std::vector<std::pair<uint32_t, uint8_t>> eeprom;
    };
    // In the first case byte 0x101 is the high half of word 0x80, giving 0x12FF with the low half
    // erased, and 34 05 make 0x0534 in the next. An erased high half reads 3F, so a lone 56
    // becomes 0x3F56. In the data EEPROM 0x4212 is byte (0x4212 - 0x4200) / 2 = 9, and the 00 or
    // FF at the odd addresses around it are not data.
    const Case cases[] = {
        {"three bytes from an odd address",
         hexRecord(0x101, 0, bytes({0x12, 0x34, 0x05})),
         {{0x80, 0x12FF}, {0x81, 0x0534}, {0x82, 0x3FFF}},
         {}},
        {"one byte at an odd address", hexRecord(0x101, 0, bytes({0x12})), {{0x7F, 0x3FFF}, {0x80, 0x12FF}}, {}},
        {"three bytes from an even address",
         hexRecord(0x100, 0, bytes({0x12, 0x34, 0x56})),
         {{0x80, 0x3412}, {0x81, 0x3F56}},
         {}},
        {"the halves of a word in two records, the high one first",
         hexRecord(0x101, 0, bytes({0x12})) + hexRecord(0x100, 0, bytes({0x34})),
         {{0x80, 0x1234}},
         {}},
        {"a record that fills halves two earlier records left out",
         hexRecord(0x100, 0, bytes({0x01})) + hexRecord(0x103, 0, bytes({0x04})) +
             hexRecord(0x101, 0, bytes({0x02, 0x03})),
         {{0x80, 0x0201}, {0x81, 0x0403}},
         {}},
        {"a half next to the file's own code",
         hexRecord(0x23, 0, bytes({0x28, 0x11})),
         {{0x10, 0x0063}, {0x11, 0x2810}, {0x12, 0x3F11}},
         {}},
        {"identical repeats",
         hexRecord(0, 0, bytes({0x00, 0x30})) + hexRecord(0x400E, 0, bytes({0x3A, 0x3F})) +
             hexRecord(0x4200, 0, bytes({0x11, 0x00})),
         {{0, 0x3000}, {0x2007, 0x3F3A}},
         {{0, 0x11}}},
        {"data EEPROM from an odd address",
         hexRecord(0x4211, 0, bytes({0x00, 0x77, 0x00})),
         {},
         {{8, 0xFF}, {9, 0x77}, {10, 0xFF}}},
        {"data EEPROM, an odd count",
         hexRecord(0x4210, 0, bytes({0xAB, 0x00, 0xCD})),
         {},
         {{7, 0xFF}, {8, 0xAB}, {9, 0xCD}, {10, 0xFF}}},
        {"data EEPROM between erased high bytes",
         hexRecord(0x4209, 0, bytes({0xFF, 0x66, 0xFF})),
         {},
         {{3, 0x44}, {4, 0xFF}, {5, 0x66}, {6, 0xFF}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramRig r("PIC16F877A");
        const std::string file = r.rig.folder.writeFile("odd.hex", file877A(c.records));
        std::string err;
        ASSERT_TRUE(r.download(file, err)) << err;
        EXPECT_EQ(r.report(), "");
        // The added records must not disturb what the file itself put down, neither its first code
        // word nor its first data EEPROM byte.
        EXPECT_EQ(r.target().Word(0), 0x3000);  // the file's own bytes as they were
        EXPECT_EQ(r.target().EepromByte(0), 0x11);
        for (const auto& [word, value] : c.words) EXPECT_EQ(r.target().Word(word), value) << std::hex << word;
        for (const auto& [offset, value] : c.eeprom) EXPECT_EQ(r.target().EepromByte(offset), value) << offset;
        // The verification takes the file apart again on its own, so the halves a record leaves
        // out must be filled the same way as in the download.
        EXPECT_TRUE(r.verifyFile(file, err)) << err;
        EXPECT_EQ(r.report(), "");
    }
}

// A file in which two records give one address different values is refused with the line of the
// later record, and so is a 14-bit file that puts a value between the data EEPROM bytes, before
// anything is erased or written; an identical repeat is a good file.
TEST(Programming, RecordsThatDisagreeAreRefusedBeforeThePartIsTouched) {
    struct Bad {
        const char* what;
        std::string records;
        std::string message;  // after "file:"
    };
    const std::string repeated = "two records give one address different values";
    // Values are compared byte by byte, and the message names the first address that differs: the
    // repeated record begins at 0010, but only its last byte, at 001F, is different. Its checksum
    // was changed along with it (BE for BF), or the file would be refused for that instead.
    const Bad bad877A[] = {
        {"the configuration word twice", hexRecord(0x400E, 0, bytes({0x42, 0x2F})),
         "6: address 400E is given 42 here but 3A on line 5: " + repeated},
        {"program memory twice", hexRecord(0, 0, bytes({0xFF, 0x3F})),
         "6: address 0000 is given FF here but 00 on line 1: " + repeated},
        {"one byte of a repeated record", ":1000100083169F0007309C008312A001A00A0E29BE\n",
         "6: address 001F is given 29 here but 28 on line 2: " + repeated},
        {"data EEPROM twice", hexRecord(0x4200, 0, bytes({0x99, 0x00})),
         "6: address 4200 is given 99 here but 11 on line 4: " + repeated},
        {"a value between data EEPROM bytes", hexRecord(0x4209, 0, bytes({0x55, 0x00, 0x66})),
         "6: address 4209 holds 55, but only every second byte of the data EEPROM (from 4200) is a byte of "
         "the PIC16F877A: the bytes between must be 00 or FF"},
    };
    const Bad bad452[] = {
        {"CONFIG1H twice", ":020000040030CA\n" + hexRecord(1, 0, bytes({0x26})),
         "11: address 300001 is given 26 here but 22 on line 9: " + repeated},
        {"program memory twice", ":020000040000FA\n" + hexRecord(0, 0, bytes({0xFF, 0xFF})),
         "11: address 0000 is given FF here but 02 on line 2: " + repeated},
        {"data EEPROM twice", ":0200000400F00A\n" + hexRecord(0, 0, bytes({0x77})),
         "11: address F00000 is given 77 here but 11 on line 5: " + repeated},
    };
    // One row for each part: the function that builds its file, the bad records and a harmless
    // repeat. The PIC18 repeat needs an extended address record in front, the 14-bit one does not.
    const struct {
        const char* part;
        std::string (*file)(const std::string&);
        std::vector<Bad> cases;
        std::string repeat;  // an identical repeat of a record of the file
    } parts[] = {
        {"PIC16F877A", file877A, {std::begin(bad877A), std::end(bad877A)}, ":02400E003A3F37\n"},
        {"PIC18F452", file452, {std::begin(bad452), std::end(bad452)}, ":020000040030CA\n:0100010022DC\n"},
    };
    for (const auto& p : parts) {
        SCOPED_TRACE(p.part);
        ProgramRig r(p.part);
        std::string err;
        const std::string good = r.rig.folder.writeFile("good.hex", p.file(""));
        ASSERT_TRUE(r.download(good, err)) << err;
        const auto held = r.rig.unit->framesRun.size();
        for (const Bad& c : p.cases) {
            SCOPED_TRACE(c.what);
            const std::string file = r.rig.folder.writeFile("bad.hex", p.file(c.records));
            EXPECT_FALSE(r.download(file, err));
            // The whole message has to match, line numbers of both records included.
            EXPECT_EQ(err, file + ":" + c.message);
            r.expectNothingWrittenSince(held);
            EXPECT_FALSE(r.verifyFile(file, err)) << "a verification refuses the file alike";
        }
        EXPECT_TRUE(r.verifyFile(good, err)) << err;
        EXPECT_EQ(r.report(), "") << "the part still holds the good file";
        // The same value given twice is no conflict: the file has to load, write and verify like
        // the one without the repeat.
        const std::string repeat = r.rig.folder.writeFile("repeat.hex", p.file(p.repeat));
        EXPECT_TRUE(r.download(repeat, err)) << err;
        EXPECT_EQ(r.report(), "");
    }
}

}  // namespace
}  // namespace zul::drv::testing
