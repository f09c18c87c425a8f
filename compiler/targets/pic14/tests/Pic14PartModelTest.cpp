// The 14-bit part model: the RAM map from the record and the pointer size, pages, ports (no port
// F..K), and the special registers and bank bases that follow the A/D kind, the comparator kind and
// the device number.
#include "CompileArguments.h"
#include "CompileSession.h"
#include "DeviceDatabase.h"
#include "GputilsHeaders.h"
#include "WordPartModel.h"
#include "WordPartRegisters.h"
#include "pic14/isa/Pic14RegisterNames.h"
#include "Pic14Target.h"
#include "SelectedPart.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>

#include <unistd.h>

namespace zul::compiler {
namespace {

class Pic14Part : public ::testing::Test {
protected:
    void SetUp() override {
        session.database().SetDeviceFile(std::string(ZUL_STAGE_DIR) + "/utils/devices.dat");
        part.ResetTargetOptions();
    }
    void select(const std::string& name) { ASSERT_TRUE(part.SelectDevice(name)) << name; }
    bool freeFrom(uint16_t first, uint16_t last) const {
        return std::all_of(part.RamMap().begin() + first, part.RamMap().begin() + last + 1,
                           [](uint8_t b) { return b == 0; });
    }
    bool usedFrom(uint16_t first, uint16_t last) const {
        return std::all_of(part.RamMap().begin() + first, part.RamMap().begin() + last + 1,
                           [](uint8_t b) { return b != 0; });
    }

    Pic14Target target;
    CompileArguments arguments;
    CompileSession session{target, arguments, nullptr};
    SelectedPart& part = session.part();
};

TEST_F(Pic14Part, RamMapFollowsTheRecordAndThePointerSize) {
    select("PIC16F877A");
    EXPECT_EQ(part.RamMap().size(), 1024u);
    EXPECT_EQ(part.PointerBits(), 8);
    EXPECT_TRUE(usedFrom(0x00, 0x1F));
    EXPECT_TRUE(freeFrom(0x20, 0x7F));
    EXPECT_TRUE(usedFrom(0x80, 0x9F));
    EXPECT_TRUE(freeFrom(0xA0, 0xEF));
    EXPECT_TRUE(usedFrom(0xF0, 0x3FF));  // 8-bit pointers reach nothing from 0x100 up
    EXPECT_EQ(part.InitialRamMap(), part.RamMap());

    part.ParseDeviceOptions("*=16");
    EXPECT_EQ(part.PointerBits(), 16);
    EXPECT_TRUE(freeFrom(0x110, 0x16F));
    EXPECT_TRUE(freeFrom(0x190, 0x1EF));
    EXPECT_TRUE(usedFrom(0x1F0, 0x3FF));
    // *=8 is accepted and changes nothing in this build.
    EXPECT_TRUE(part.ParseDeviceOptions("*=8"));
    EXPECT_EQ(part.PointerBits(), 16);
}

TEST_F(Pic14Part, OneBytePointersClearRecordBytes1021And1022) {
    namespace fs = std::filesystem;
    const fs::path copy = fs::temp_directory_path() / ("pic14-record-bytes-" + std::to_string(::getpid()) + ".dat");
    fs::copy_file(std::string(ZUL_STAGE_DIR) + "/utils/devices.dat", copy, fs::copy_options::overwrite_existing);
    {
        DeviceDatabase database(copy.string());
        DEVICE_RECORD record;
        ASSERT_TRUE(database.FindDeviceRecord("PIC16F877A", record));
        record.bytes[1021] = 0x5A;
        record.bytes[1022] = 0xA5;
        database.RewriteFoundRecord(record);
    }
    session.database().SetDeviceFile(copy.string());
    select("PIC16F877A");
    EXPECT_EQ(part.record().bytes[1021], 0);
    EXPECT_EQ(part.record().bytes[1022], 0);
    fs::remove(copy);
}

TEST_F(Pic14Part, PagesOf2048Words) {
    const struct {
        const char* name;
        uint8_t pages;
        bool large;
    } cases[] = {{"PIC16F628A", 1, false}, {"PIC16F873A", 2, false}, {"PIC16F877A", 4, true}};
    for (const auto& c : cases) {
        part.ResetTargetOptions();
        select(c.name);
        EXPECT_EQ(part.RomPageCount(), c.pages) << c.name;
        EXPECT_EQ(part.KeepsBankEnds(), c.large) << c.name;
    }
}

TEST_F(Pic14Part, PortsAToEOnlyAndNoLatRegisters) {
    select("PIC16F877A");
    EXPECT_EQ(part.PortAddressOfLetter('A'), 5);
    EXPECT_EQ(part.PortAddressOfLetter('e'), 9);
    EXPECT_EQ(part.TrisAddressOfLetter('E'), 0x89);
    EXPECT_EQ(part.TrisAddressOfLetter('e'), 0x89);
    EXPECT_EQ(part.TrisAddressOfLetter('Z'), 0x90);
    EXPECT_EQ(part.PortLetterOfAddress(7), 'C');
    EXPECT_EQ(part.LatAddressOfPort(6), 6);
    EXPECT_EQ(part.PinBitAddress("B3"), 6u * 8 + 3);
    EXPECT_TRUE(part.PinExists(6, 7));
    // F..K would be PCLATH, INTCON, PIR1, PIR2 and a PIC18 address: no port.
    for (char letter : {'F', 'G', 'H', 'I', 'J', 'K', 'f', 'k'}) {
        SCOPED_TRACE(letter);
        EXPECT_EQ(part.PortAddressOfLetter(letter), 0);
        EXPECT_EQ(part.TrisAddressOfLetter(letter), 0);
        EXPECT_EQ(part.PinBitAddress(std::string(1, letter) + "0"), 0u);
    }
    for (uint16_t address : {10, 11, 12, 13, 0xF7D}) EXPECT_EQ(part.PortLetterOfAddress(address), '@');
    EXPECT_EQ(part.PspControlAddress(), 0x89);
}

TEST(Pic14PartRules, RegistersFollowTheRecord) {
    const WordPartModel rules;
    const struct {
        uint8_t adc, comparator;
        uint16_t device;
        uint16_t adcon0, adcon1, adresl, adresh, cmcon, cvrcon, analogSelect;
    } cases[] = {
        {0, 0, 877, 0x1F, 0x9F, 0x9E, 0x1E, 0x1F, 0x9F, 0x9D},  {10, 2, 100, 8, 0x88, 9, 9, 0x19, 0x99, 0x9D},
        {11, 4, 100, 0x1F, 0x9F, 0x9E, 0x1E, 0x9C, 0x99, 0x9D}, {4, 5, 100, 0x1F, 0x9F, 0x9E, 0x1E, 0x119, 0x9D, 0x9D},
        {13, 9, 100, 0x1F, 0x9F, 0x9E, 0x1E, 0x9C, 0x9C, 0x91}, {6, 6, 676, 0x1F, 0x9F, 0x9E, 0x1E, 0x19, 0x99, 0x9D},
        {0, 0, 88, 0x1F, 0x9F, 0x9E, 0x1E, 0x1F, 0x9F, 0x9B},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.adc) + " " + std::to_string(c.comparator) + " " + std::to_string(c.device));
        DEVICE_RECORD record;
        record.set(device_field::ad_kind, c.adc);
        record.set(device_field::has_cmcon, c.comparator);
        record.set(device_field::device_base, c.device);
        EXPECT_EQ(rules.RegisterAddress(PartRegister::Adcon0, record), c.adcon0);
        EXPECT_EQ(rules.RegisterAddress(PartRegister::Adcon1, record), c.adcon1);
        EXPECT_EQ(rules.RegisterAddress(PartRegister::Adresl, record), c.adresl);
        EXPECT_EQ(rules.RegisterAddress(PartRegister::Adresh, record), c.adresh);
        EXPECT_EQ(rules.RegisterAddress(PartRegister::Cmcon, record), c.cmcon);
        EXPECT_EQ(rules.RegisterAddress(PartRegister::Cvrcon, record), c.cvrcon);
        EXPECT_EQ(rules.RegisterAddress(PartRegister::AnalogSelect, record), c.analogSelect);
    }
}

// Every 14-bit part of devices.dat that gputils has a header for, with the header's registers;
// answers how many there were.
int forEachPartWithHeader(
    const std::function<void(const DEVICE_RECORD&, const std::map<std::string, uint16_t>&)>& check) {
    return testing::forEachPartWithHeader(std::string(ZUL_STAGE_DIR) + "/utils/devices.dat", Family14Bit, check);
}

// Every 14-bit part of devices.dat: the registers the compiler writes for it (its register table,
// and CMCON and CVRCON through the part model) are where gputils' header of the part puts them, or 0
// where the header names none; the parts without A/D converter registers of their own (the 10F32x
// name them ADCON and ADRES) are where ADCON0 and ADRESH are looked for.
TEST(Pic14PartRules, RegistersOfEveryPartAreTheHeadersOnes) {
    const WordPartModel rules;
    const int parts =
        forEachPartWithHeader([&](const DEVICE_RECORD& record, const std::map<std::string, uint16_t>& header) {
            auto named = [&](std::initializer_list<const char*> names) -> uint16_t {
                for (const char* name : names)
                    if (header.count(name)) return header.at(name);
                return 0;
            };
            const WordPartRegisters* known = WordRegistersOfPart(record.name());
            EXPECT_NE(known, nullptr);
            if (!known) return;
            EXPECT_EQ(known->cmcon, named({"CMCON", "CMCON0", "CM1CON0"}));
            EXPECT_EQ(known->cvrcon, named({"CVRCON", "VRCON"}));
            EXPECT_EQ(known->wdtcon, named({"WDTCON"}));
            EXPECT_EQ(known->tmr1l, named({"TMR1L"}));
            EXPECT_EQ(known->t1con, named({"T1CON"}));
            EXPECT_EQ(known->tmr2, named({"TMR2"}));
            EXPECT_EQ(known->pr2, named({"PR2"}));
            EXPECT_EQ(known->t2con, named({"T2CON"}));
            EXPECT_EQ(known->pcon, named({"PCON"}));
            EXPECT_EQ(known->tmr3l, named({"TMR3L"}));
            EXPECT_EQ(known->t3con, named({"T3CON"}));
            // (The PIC14000 names its I2C port's registers I2CBUF, I2CCON and I2CSTAT.)
            EXPECT_EQ(known->sspbuf, named({"SSPBUF", "I2CBUF"}));
            EXPECT_EQ(known->sspcon, named({"SSPCON", "SSPCON1", "I2CCON"}));
            EXPECT_EQ(known->sspstat, named({"SSPSTAT", "I2CSTAT"}));
            EXPECT_EQ(known->lcdcon, named({"LCDCON"}));
            EXPECT_EQ(known->lcdps, named({"LCDPS"}));
            EXPECT_EQ(known->lcdse, named({"LCDSE", "LCDSE0"}));
            EXPECT_EQ(known->lcddata, named({"LCDD00", "LCDDATA0"}));
            const WordProgramRegisters* program = WordProgramRegistersOfPart(record.name());
            EXPECT_EQ(program != nullptr, header.count("PMCON1") != 0);
            if (program) {
                EXPECT_EQ(program->pmcon1, named({"PMCON1"}));
                EXPECT_EQ(program->pmcon2, named({"PMCON2"}));
                EXPECT_EQ(program->pmadrl, named({"PMADRL", "PMADR"}));
                EXPECT_EQ(program->pmadrh, named({"PMADRH"}));
                EXPECT_EQ(program->pmdatl, named({"PMDATL", "PMDATA"}));
                EXPECT_EQ(program->pmdath, named({"PMDATH"}));
                EXPECT_EQ(program->latchedWrites, header.count("LWLO") != 0);
                EXPECT_EQ(record.get(device_field::HAS_ROM_ACCESS), 1);
            }
            if (known->sspbuf != 0) {
                // The shared serial-port sequences write the build's one set of addresses.
                EXPECT_EQ(known->sspbuf, 0x13);
                EXPECT_EQ(known->sspcon, 0x14);
                EXPECT_EQ(known->sspstat, 0x94);
            }
            if (record.get(device_field::has_cmcon) != 0) {
                EXPECT_EQ(rules.RegisterAddress(PartRegister::Cmcon, record), known->cmcon);
            }
            if (record.get(device_field::has_vref) != 0) {
                EXPECT_EQ(rules.RegisterAddress(PartRegister::Cvrcon, record), known->cvrcon);
            }
            if (header.count("ADCON") != 0) {
                EXPECT_EQ(rules.RegisterAddress(PartRegister::Adcon0, record), header.at("ADCON"));
                EXPECT_EQ(rules.RegisterAddress(PartRegister::Adresh, record), header.at("ADRES"));
            }
            // The A/D built-ins of the PIC14000 (converter type 5) and of the 8-pin parts (type 11)
            // merge into the register at ADCON1's address: their ADCON1, and the 8-pin parts' ANSEL.
            const uint8_t adc = record.get(device_field::ad_kind) & 0x7F;
            if (adc == 5) {
                EXPECT_EQ(rules.RegisterAddress(PartRegister::Adcon1, record), named({"ADCON1"}));
            }
            if (adc == 11) {
                EXPECT_EQ(rules.RegisterAddress(PartRegister::Adcon1, record), named({"ANSEL"}));
            }
            // A part whose I2C pins move (I2CSEL, bit 4) names the register that moves them.
            EXPECT_EQ(rules.RegisterAddress(PartRegister::I2cPinSelect, record),
                      header.count("I2CSEL") != 0 ? named({"MISC"}) : 0);
            if (header.count("I2CSEL") != 0) {
                EXPECT_EQ(header.at("I2CSEL"), 4);
            }
        });
    EXPECT_GT(parts, 150);
}

// Every 14-bit part of devices.dat: the listing names the registers in rows 0x00..0x1F of each bank
// as gputils' header of the part does (OPTION_REG as OPTION), and the ones every bank mirrors in
// every bank; an address the header names nothing at has no name. So the 16F628A's 0x1F is CMCON
// and the 12F675's 0x05 GPIO, not the 16F877A's ADCON0 and PORTA.
TEST(Pic14PartRules, RegisterNamesOfEveryPartAreTheHeadersOnes) {
    const int parts =
        forEachPartWithHeader([&](const DEVICE_RECORD& record, const std::map<std::string, uint16_t>& header) {
            // Names by address; below 8 the header's bit numbers would look like addresses, and the
            // configuration values ("_CP_ON") are none.
            std::map<uint16_t, std::string> byAddress;
            for (const auto& [name, address] : header)
                if (address >= 8 && address < 0x200 && !name.starts_with("_")) byAddress[address] = name;
            for (uint16_t address = 0; address < 0x200; ++address) {
                const std::string name(pic14::Pic14RegisterName(record.name(), address));
                if ((address & 0x7F) >= 0x20) {
                    EXPECT_EQ(name, "") << std::hex << address;
                    continue;
                }
                static const std::map<uint16_t, std::string> kMirrored = {
                    {0x00, "INDF"}, {0x02, "PCL"}, {0x03, "STATUS"}, {0x04, "FSR"}, {0x0A, "PCLATH"}, {0x0B, "INTCON"}};
                if (kMirrored.count(address & 0x7F)) {
                    EXPECT_EQ(name, kMirrored.at(address & 0x7F)) << std::hex << address;
                    continue;
                }
                if (name.empty()) {
                    EXPECT_EQ(byAddress.count(address), 0u) << std::hex << address << " " << byAddress[address];
                    continue;
                }
                const std::string headerName = name == "OPTION" ? "OPTION_REG" : name;
                EXPECT_TRUE(header.count(headerName)) << name;
                if (header.count(headerName)) {
                    EXPECT_EQ(header.at(headerName), address) << name;
                }
            }
        });
    EXPECT_GT(parts, 150);
}

TEST(Pic14PartRules, BankBasesByDeviceNumber) {
    const WordPartModel rules;
    DEVICE_RECORD record;
    const struct {
        uint16_t device;
        uint16_t bank1, bank2;
    } cases[] = {{877, 0xA0, 0x90}, {76, 0xA0, 0x90}, {71, 0xFF, 0xFF}, {2509, 0xFF, 0xFF}, {628, 0xA0, 0xA0}};
    for (const auto& c : cases) {
        record.set(device_field::device_base, c.device);
        EXPECT_EQ(rules.BankAddressOffset(record, 1), c.bank1) << c.device;
        EXPECT_EQ(rules.BankAddressOffset(record, 2), c.bank2) << c.device;
    }
}

}  // namespace
}  // namespace zul::compiler
