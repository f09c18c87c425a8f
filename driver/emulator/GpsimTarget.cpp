/*
 * Wraps one gpsim processor so that the emulated unit can load, run and inspect a target program.
 * Create is the way in: it starts the gpsim core, adds a processor and hands back a target only if
 * gpsim models the part as a PIC with a stack and a W register. The other methods go straight
 * through the pointers kept in Impl and check neither. Out-of-range program, EEPROM and RAM
 * accesses are absorbed: writes are dropped and reads give a fixed value.
 */
#include "GpsimTarget.h"

#include <gpsim/eeprom.h>
#include <gpsim/gpsim_time.h>
#include <gpsim/interface.h>
#include <gpsim/ioports.h>
#include <gpsim/pic-processor.h>
#include <gpsim/14bit-registers.h>
#include <gpsim/sim_context.h>
#include <gpsim/stimuli.h>

#include <algorithm>
#include <cctype>

namespace zul::emu {

struct GpsimTarget::Impl {
    Processor* cpu = nullptr;
    pic_processor* pic = nullptr;
};

namespace {
// gpsim's name of a part: "PIC16F877A" -> "p16f877a".
std::string gpsimName(std::string name) {
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    if (name.rfind("pic", 0) == 0) name = "p" + name.substr(3);
    return name;
}
}  // namespace

std::unique_ptr<GpsimTarget> GpsimTarget::Create(const std::string& partName) {
    // A function-local static, so the gpsim core is initialized once, on the first call, before
    // any processor is added.
    static const bool initialized = [] {
        initialize_gpsim_core();
        return true;
    }();
    (void)initialized;
    if (partName.empty()) return nullptr;
    static int serial = 0;
    // The context holds on to earlier processors, so a serial number gives each new one a name of
    // its own: zulunit1, zulunit2 and so on.
    const std::string instance = "zulunit" + std::to_string(++serial);
    Processor* cpu = CSimulationContext::GetContext()->add_processor(gpsimName(partName).c_str(), instance.c_str());
    auto* pic = dynamic_cast<pic_processor*>(cpu);
    if (!pic || !pic->stack || !pic->Wreg) return nullptr;
    std::unique_ptr<GpsimTarget> t(new GpsimTarget);
    t->impl_ = std::make_unique<Impl>();
    t->impl_->cpu = cpu;
    t->impl_->pic = pic;
    // Tells byte-addressed program memory from word-addressed: address 2 is word 1 on a PIC18, but
    // word 2 on a part that counts addresses in words.
    t->pic18_ = pic->map_pm_address2index(2) == 1;
    return t;
}

// gpsim keeps every processor it made in its context; a target is left to it.
GpsimTarget::~GpsimTarget() = default;

uint32_t GpsimTarget::ProgramWords() const { return impl_->cpu->program_memory_size(); }

void GpsimTarget::SetProgramWord(uint32_t index, uint16_t word) {
    if (index < ProgramWords()) impl_->cpu->init_program_memory_at_index(index, word);
}

uint16_t GpsimTarget::ProgramWord(uint32_t index) const {
    if (index >= ProgramWords()) return 0xFFFF;
    // This gpsim read takes an address, while the write above takes an index, so the index is
    // converted first; on a PIC18, index 3 becomes address 6.
    return static_cast<uint16_t>(
        impl_->cpu->get_program_memory_at_address(static_cast<unsigned>(impl_->cpu->map_pm_index2address(index))));
}

void GpsimTarget::SetConfigWord(uint32_t address, uint16_t word) {
    impl_->cpu->set_config_word(address, word);
    // Kept because InternalClockMhz changes the processor's frequency and needs this value to
    // start from.
    configuredHz_ = impl_->cpu->get_frequency();
}

// gpsim 0.31 scales the processor's current clock on every write of OSCCAL rather than the
// oscillator's own 4 MHz, so two writes of one value give two clocks. The clock is therefore worked
// out afresh from the configured one and the register's value, with gpsim's own law.
double GpsimTarget::InternalClockMhz(uint32_t osccalAddress) {
    auto* calibration = dynamic_cast<OSCCAL*>(impl_->cpu->rma.get_register(osccalAddress));
    if (!calibration || calibration->base_freq <= 0 || configuredHz_ <= 0) return 0;
    calibration->base_freq = static_cast<float>(configuredHz_);
    // The configured clock must be back in place before the register's own value is written again,
    // since that write scales whatever clock is current. Repeated calls then give the same result.
    impl_->cpu->set_frequency(configuredHz_);
    calibration->put(calibration->get_value());
    return impl_->cpu->get_frequency() / 1e6;
}

uint32_t GpsimTarget::EepromSize() const {
    EEPROM* e = impl_->pic->get_eeprom();
    return e ? e->get_rom_size() : 0;
}

uint8_t GpsimTarget::EepromByte(uint32_t offset) const {
    if (offset >= EepromSize()) return 0xFF;
    return static_cast<uint8_t>(impl_->pic->get_eeprom()->get_rom()[offset]->get_value());
}

void GpsimTarget::SetEepromByte(uint32_t offset, uint8_t value) {
    if (offset < EepromSize()) impl_->pic->get_eeprom()->change_rom(offset, value);
}

void GpsimTarget::Reset() { impl_->cpu->reset(POR_RESET); }

void GpsimTarget::Step() { impl_->cpu->step(1, false); }

uint32_t GpsimTarget::Pc() const { return impl_->cpu->pc->get_value(); }

uint8_t GpsimTarget::W() const { return static_cast<uint8_t>(impl_->pic->Wreg->get_value()); }

uint64_t GpsimTarget::Cycles() const { return get_cycles().get(); }

uint32_t GpsimTarget::RamSize() const { return impl_->cpu->register_memory_size(); }

uint8_t GpsimTarget::ReadRam(uint32_t address) const {
    if (address >= RamSize()) return 0;
    return static_cast<uint8_t>(impl_->cpu->rma[address].get_value());
}

void GpsimTarget::WriteRam(uint32_t address, uint8_t value) {
    if (address < RamSize()) impl_->cpu->rma[address].put(value);
}

std::vector<uint32_t> GpsimTarget::ReturnStack() const {
    const Stack& s = *impl_->pic->stack;
    const int depth = static_cast<int>(s.stack_mask) + 1;
    std::vector<uint32_t> out;
    // Oldest entry first. The pointer may run past the depth, and the mask wraps it: with depth 8
    // and pointer 10, i runs from 2 to 9 and reads slots 2 to 7, then 0 and 1.
    for (int i = std::max(0, s.pointer - depth); i < s.pointer; ++i) out.push_back(s.contents[i & s.stack_mask]);
    return out;
}

bool GpsimTarget::PortBit(uint32_t portAddress, int bit) const {
    if (auto* port = dynamic_cast<PortRegister*>(impl_->cpu->rma.get_register(portAddress))) {
        if (IOPIN* pin = port->getPin(static_cast<unsigned>(bit))) return pin->getState();
    }
    // Without a port register or pin at this place, the bit comes from the register's stored
    // value.
    return (ReadRam(portAddress) >> bit) & 1;
}

void GpsimTarget::DrivePortBit(uint32_t portAddress, int bit, bool level) {
    if (auto* port = dynamic_cast<PortRegister*>(impl_->cpu->rma.get_register(portAddress))) {
        if (PinModule* pin = port->getIOpins(static_cast<unsigned>(bit))) pin->setDrivenState(level ? '1' : '0');
    }
}

}  // namespace zul::emu
