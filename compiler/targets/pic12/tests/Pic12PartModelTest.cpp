// The 12-bit part model on real part records: the RAM map and pages agree with gputils' linker
// scripts, the ports and the oscillator-calibration register with its headers; pointer sizes, the
// scratch area with its FSR copy and W save byte, and the registers the core does not have.
#include "CompileArguments.h"
#include "CompileSession.h"
#include "DataMemory.h"
#include "ErrorTable.h"
#include "GputilsHeaders.h"
#include "IdentifierTable.h"
#include "ParseStage.h"
#include "ParsedProgram.h"
#include "IsaChecks.h"
#include "Pic12Target.h"
#include "pic12/isa/Pic12RegisterNames.h"
#include "SelectedPart.h"
#include "SessionPrograms.h"
#include "UserNames.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>

namespace zul::compiler {
namespace {

// What a gputils linker script gives: the general-purpose data addresses the linker may use and
// the number of program-memory pages (the protected ranges are mirrors, ID and configuration words).
struct LinkerScript {
    std::set<uint16_t> generalRam;
    int codePages = 0;
};

LinkerScript readLinkerScript(const std::string& part) {
    const std::string path = "/usr/share/gputils/lkr/" + part + "_g.lkr";
    std::ifstream in(path);
    if (!in) throw std::runtime_error("gputils' linker script " + path + " is missing (install gputils)");
    LinkerScript script;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string kind, name, start, end, flag;
        if (!(words >> kind >> name >> start >> end) || line.find("PROTECTED") != std::string::npos) continue;
        const auto number = [](const std::string& field) {
            return std::stoul(field.substr(field.find('=') + 1), nullptr, 16);
        };
        if (kind == "CODEPAGE")
            ++script.codePages;
        else if ((kind == "DATABANK" || kind == "SHAREBANK") && name.rfind("NAME=gpr", 0) == 0)
            for (unsigned long a = number(start); a <= number(end); ++a)
                script.generalRam.insert(static_cast<uint16_t>(a));
    }
    return script;
}

// The address gputils' header of the part gives the register name, if any.
std::optional<uint16_t> headerAddress(const std::string& part, const std::string& name) {
    for (const auto& [address, names] : testing::headerNames("p" + part))
        if (names.count(name) != 0) return address;
    return std::nullopt;
}

class Pic12Part : public ::testing::Test {
protected:
    void SetUp() override {
        session.database().SetDeviceFile(std::string(ZUL_STAGE_DIR) + "/utils/devices.dat");
        part.ResetTargetOptions();
    }
    void select(const std::string& name) {
        part.ResetTargetOptions();
        ASSERT_TRUE(part.SelectDevice(name)) << name;
    }
    std::set<uint16_t> freeRam() const {
        std::set<uint16_t> free;
        for (size_t a = 0; a < part.RamMap().size(); ++a)
            if (part.RamMap()[a] == 0) free.insert(static_cast<uint16_t>(a));
        return free;
    }

    Pic12Target target;
    CompileArguments arguments;
    CompileSession session{target, arguments, nullptr};
    SelectedPart& part = session.part();
};

// gputils' part names and ours.
const char* const kParts[] = {"12c508", "12f509", "16f54", "16f57", "16f505", "16f59"};
std::string recordName(const std::string& part) {
    std::string name = "PIC" + part;
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

TEST_F(Pic12Part, RamMapAndPagesAgreeWithTheLinkerScripts) {
    for (const std::string gputilsName : kParts) {
        SCOPED_TRACE(gputilsName);
        const LinkerScript script = readLinkerScript(gputilsName);
        ASSERT_FALSE(script.generalRam.empty());
        select(recordName(gputilsName));
        EXPECT_EQ(part.RamMap().size(), 1024u);
        EXPECT_EQ(part.RomPageCount(), script.codePages);

        // 5-bit pointers: only the first 32 addresses.
        EXPECT_EQ(part.PointerBits(), 5);
        EXPECT_EQ(part.PointerSize(), 1);
        std::set<uint16_t> firstBank;
        for (uint16_t a : script.generalRam)
            if (a < 32) firstBank.insert(a);
        EXPECT_EQ(freeRam(), firstBank);
        EXPECT_EQ(part.InitialRamMap(), part.RamMap());

        // 8-bit pointers: every bank the part has.
        EXPECT_TRUE(part.ParseDeviceOptions("*=8"));
        EXPECT_EQ(part.PointerBits(), 8);
        EXPECT_EQ(part.PointerSize(), 1);
        EXPECT_EQ(freeRam(), script.generalRam);
        EXPECT_EQ(part.InitialRamMap(), part.RamMap());

        EXPECT_TRUE(part.ParseDeviceOptions("*=5"));
        EXPECT_EQ(part.PointerBits(), 5);
        EXPECT_EQ(freeRam(), firstBank);
    }
}

TEST_F(Pic12Part, NoSixteenBitPointers) {
    select("PIC16F57");
    part.ParseDeviceOptions("*=8");
    EXPECT_FALSE(part.ParseDeviceOptions("*=16"));
    EXPECT_EQ(part.PointerBits(), 8);
    EXPECT_EQ(part.PointerSize(), 1);
    // A new part starts with 5-bit pointers again.
    select("PIC16F57");
    EXPECT_EQ(part.PointerBits(), 5);
}

TEST_F(Pic12Part, PortsAndCalibrationRegisterAgreeWithTheHeaders) {
    for (const std::string gputilsName : kParts) {
        SCOPED_TRACE(gputilsName);
        select(recordName(gputilsName));
        int ports = 0;
        for (char letter = 'A'; letter <= 'E'; ++letter) {
            if (!part.PinExists(part.PortAddressOfLetter(letter), 0) &&
                !part.PinExists(part.PortAddressOfLetter(letter), 4))
                continue;
            ++ports;
            // The eight-pin parts call port B GPIO.
            std::optional<uint16_t> address = headerAddress(gputilsName, std::string("PORT") + letter);
            if (!address && letter == 'B') address = headerAddress(gputilsName, "GPIO");
            ASSERT_TRUE(address.has_value()) << letter;
            EXPECT_EQ(part.PortAddressOfLetter(letter), *address) << letter;
            EXPECT_EQ(part.PortLetterOfAddress(*address), letter);
            EXPECT_EQ(part.LatAddressOfPort(*address), *address);
            // Port directions are set by the TRIS instruction: no TRIS register.
            EXPECT_EQ(part.TrisAddressOfLetter(letter), 0) << letter;
            EXPECT_EQ(part.TrisAddressOfLetter(static_cast<char>(letter - 'A' + 'a')), 0) << letter;
        }
        EXPECT_GT(ports, 0);
        const std::optional<uint16_t> osccal = headerAddress(gputilsName, "OSCCAL");
        EXPECT_EQ(part.OsccalAddress(), osccal.value_or(0));
        EXPECT_EQ(part.OsccalLoadNeeded(), osccal.has_value());
    }
    EXPECT_EQ(part.TrisAddressOfLetter('z'), 0x90);
    EXPECT_EQ(part.TrisAddressOfLetter('Z'), 0x90);
    EXPECT_EQ(part.PortAddressOfLetter('F'), 0);  // 10 is no port on any part
}

TEST_F(Pic12Part, ScratchAreaFollowsPortEAndThePointerSize) {
    const struct {
        const char* name;
        bool large;
        const char* pointers;
        uint8_t size;
        int shadow;  // offset from the area's start, -1 none
        int wSave;
    } cases[] = {
        {"PIC12F509", false, "*=5", 2, -1, -1},
        {"PIC12F509", false, "*=8", 3, 2, -1},
        {"PIC12F509", true, "*=5", 5, -1, -1},
        {"PIC12F509", true, "*=8", 6, 5, -1},
        {"PIC16F57", false, "*=8", 3, 2, -1},
        // Port E: the FSR copy next-to-last, W save last, whatever the pointer size.
        {"PIC16F59", false, "*=5", 4, 2, 3},
        {"PIC16F59", false, "*=8", 4, 2, 3},
        {"PIC16F59", true, "*=5", 7, 5, 6},
        {"PIC16F59", true, "*=8", 7, 5, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.large ? " large " : " ") + c.pointers);
        select(c.name);
        if (c.large) part.UseLargeScratch();
        ASSERT_TRUE(part.ParseDeviceOptions(c.pointers));
        const uint16_t start = part.ScratchAddress();
        EXPECT_EQ(part.ScratchSize(), c.size);
        EXPECT_EQ(part.FsrShadowAddress(), c.shadow < 0 ? std::nullopt : std::optional<uint16_t>(start + c.shadow));
        EXPECT_EQ(part.WSaveAddress(), c.wSave < 0 ? std::nullopt : std::optional<uint16_t>(start + c.wSave));
        // No variable is placed on the area's last byte, nor just past it.
        EXPECT_EQ(part.ReserveRamByte(start + c.size - 1), ram_reserve::OutOfRange);
        EXPECT_EQ(part.ReserveRamByte(start + c.size), ram_reserve::Done);
    }
    select("PIC12F509");
    EXPECT_EQ(part.ScratchAddress(), 0x07);
}

TEST_F(Pic12Part, EveryBankKeepsItsBankedBytesAtOffset16) {
    select("PIC16F59");
    for (int bank = 0; bank < 8; ++bank) EXPECT_EQ(part.BankAddressOffset(bank), 16) << bank;
}

// The file-level allocation on the 12F509 (general RAM 0x07..0x1F and 0x30..0x3F, scratch from 0x07):
// variables come after the scratch area, whose size follows the pointers, and a Bank1 variable is
// placed from 0x30, which only 8-bit pointers reach.
TEST_F(Pic12Part, GlobalsAfterTheScratchAreaAndBank1From0x30) {
    const struct {
        const char* pointers;
        uint16_t plain, bank1;
        bool bank1Placed;
    } cases[] = {{"*=5", 0x09, 0, false}, {"*=8", 0x0A, 0x30, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pointers);
        CompileSession fresh{target, arguments, nullptr};
        fresh.database().SetDeviceFile(std::string(ZUL_STAGE_DIR) + "/utils/devices.dat");
        fresh.part().ResetTargetOptions();
        ASSERT_TRUE(fresh.part().SelectDevice("PIC12F509"));
        ASSERT_TRUE(fresh.part().ParseDeviceOptions(c.pointers));
        ParsedProgram program = ParsedProgramOf(ParseInputsOf(fresh));
        IdentifierTable& ids = program.identifiers();
        const auto var = [&](const char* name, uint32_t attributes) {
            return ids.DeclareIdentifier(fresh.userNames().InternUserId(name), id_kind::Var, type_code::Byte, 0, 8,
                                         attributes);
        };
        const uint16_t bank1 = var("bank1", AttributeBit(id_attr::Bank1));
        const uint16_t plain = var("plain", 0);
        ids.SetCurrentScope(0);
        uint8_t status = code::NoErrors;
        program.dataMemory().AllocateGlobalVariables(0, status);
        EXPECT_EQ(ids.entry(plain).location, c.plain);
        EXPECT_EQ(ids.IdHasAttribute(id_attr::NoRoom, bank1), !c.bank1Placed);
        if (c.bank1Placed) {
            EXPECT_EQ(ids.entry(bank1).location, c.bank1);
            EXPECT_EQ(status, code::NoErrors);
        } else {
            EXPECT_EQ(status, code::NotEnoughRam);
        }
    }
}

// Every 12-bit part of devices.dat that gputils has a header for: the listing names each address of
// banks 0 to 3 as the header's register list does (the last name of an address the header names
// twice); rows 0x00..0x0F of banks 1 to 3 where the header names nothing take bank 0's name (the
// core maps them there), and an address named neither way has no name. INDF, PCL, STATUS and FSR,
// which the listing names in every bank, are at 0, 2, 3 and 4 in every header.
TEST(Pic12PartRules, RegisterNamesOfEveryPartAreTheHeadersOnes) {
    const int parts = testing::forEachPartWithHeader(
        std::string(ZUL_STAGE_DIR) + "/utils/devices.dat", Family12Bit,
        [&](const DEVICE_RECORD& record, const std::map<std::string, uint16_t>&) {
            std::string gputilsName = "p" + record.name().substr(3);
            for (char& c : gputilsName) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            std::map<uint16_t, std::string> byAddress;
            for (const testing::HeaderEquate& equate : testing::headerEquates(gputilsName))
                if (equate.registerFile) byAddress[equate.value] = equate.name;
            static const std::map<uint16_t, std::string> kEveryBank = {
                {0x00, "INDF"}, {0x02, "PCL"}, {0x03, "STATUS"}, {0x04, "FSR"}};
            for (const auto& [row, name] : kEveryBank) EXPECT_EQ(byAddress[row], name);
            for (uint16_t address = 0; address < 0x80; ++address) {
                const std::string name(pic12::Pic12RegisterName(record.name(), address));
                const uint16_t row = address & 0x1F;
                if (kEveryBank.count(row)) {
                    EXPECT_EQ(name, kEveryBank.at(row)) << std::hex << address;
                    continue;
                }
                std::string expected = byAddress.count(address) ? byAddress.at(address) : "";
                if (expected.empty() && row < 0x10 && byAddress.count(row)) expected = byAddress.at(row);
                EXPECT_EQ(name, expected) << std::hex << address;
            }
        });
    EXPECT_GT(parts, 45);
}

}  // namespace
}  // namespace zul::compiler
