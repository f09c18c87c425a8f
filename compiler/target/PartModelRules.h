// What the selected-part model asks of the build's core: the rules that differ between the builds.
//
// In: the selected part's record. Out: the core's ports, the part's RAM as the record gives it, the
// pointer size a part starts with, the registers of the built-in functions, the addresses of the special registers that move with the A/D or
// comparator kind or the device number, the bank bases of READ_BANK/WRITE_BANK and the page limit.
// The selected-part model (program/SelectedPart) owns the map and the options; it asks these rules.
#pragma once

#include "DeviceRecord.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace zul::compiler {

// One port of a part: its PORT, LAT and TRIS register addresses and the part record's byte that holds
// its pin mask. A core without LAT registers gives the PORT address as LAT.
struct PortRegisters {
    char letter;
    uint16_t port;
    uint16_t lat;
    uint16_t tris;
    uint16_t pinMaskOffset;
};

// The registers the built-in functions' inline sequences work on.
// A hardware UART's registers and its interrupt flags (bit addresses).
struct UartRegisterSet {
    uint16_t rcsta, txreg, rcreg, txsta, spbrg, rcifBit, txifBit;
};

struct BuiltinRegisters {
    uint16_t status;
    uint16_t intcon;   // bit 7 the global enable, bit 6 the peripheral (low-priority) enable
    uint16_t intcon2;  // bit 7 the port-B pull-up disable, bits 6, 5, 4 the external edges
                       // (14-bit: OPTION_REG, bit 6 the one edge)
    uint16_t rcon;
    uint16_t fsr0l, indf0;
    uint16_t pcl, pclath;        // a write of PCL jumps to PCLATH:W (and the PIC18's PCLATU)
    uint16_t sfrBase;            // an interrupt constant's register byte names an address from here
    uint16_t sfrBaseOfZeroByte;  // where an interrupt constant whose register byte is 0 points
    // The peripheral built-ins' registers (0: the core's built-ins do not use it).
    uint16_t adcon2 = 0;
    uint16_t tmr1l = 0, tmr1h = 0;
    uint16_t eecon1 = 0, eecon2 = 0, eedata = 0, eeadr = 0;  // EEADRH follows EEADR
    uint16_t sspcon1 = 0, sspstat = 0, sspbuf = 0;
    uint16_t osccon = 0;
    uint16_t wpu = 0;                   // weak pull-ups and interrupt-on-change enables of parts that have them
    uint16_t ioc = 0;                   // (0: the core has no such registers)
    bool edgeSourceSelectsBit = true;   // EXT_INT_EDGE's source picks the edge bit; else only checked
    bool nopBeforeGlobalClear = false;  // "NOP after GIE=0" also puts one before the GIE clear loop
    uint16_t sspcon2 = 0, sspadd = 0, pir1 = 0, pir2 = 0;  // the MSSP's I2C master (0: not used)
    uint16_t fsr0h = 0;  // the pointer register's high byte; 0: the pointer is one byte (IRP banks)
    UartRegisterSet uart1{};
    UartRegisterSet uart2{};      // the second UART of parts that have one
    int8_t ccpconFromCcprl = -1;  // where a CCP unit's control register lies from its CCPRxL
    // The cycles a call of a delay routine costs besides its loop passes, when the core's routine
    // takes that fixed figure off the count and works on the count itself; 0: the routine reaches
    // the count through the pointer and works its overhead out from its own instructions.
    uint8_t delayCallOverhead = 0;
    // Calls of the delay routines run through a call vector that sets every page bit, and every page
    // bit is set back after the return: a call costs the same wherever caller and routine lie.
    bool delayCallThroughVector = false;
    // A core without PRODL keeps a software UART's character in temporaries of its routines; else
    // (false) in scratch bytes S3 and S4, which lie in RAM every bank shares on the parts that have
    // such RAM, so that no bank selection falls into the timed frames.
    bool softwareFramesInTemporaries = false;
};

// A "#device" pointer-size option and the pointer bits it sets; 0: accepted, changes nothing.
struct PointerOption {
    const char* text;
    uint8_t bits;
};

// Where the compiler's scratch bytes lie: the area's size and the offsets within it of the RAM
// copy of the pointer register and of the byte that keeps W while the pointer is reloaded
// (negative: the build keeps none).
struct ScratchLayout {
    uint8_t size;
    int fsrShadow = -1;
    int wSave = -1;
};

// The special registers whose address the rules give.
enum class PartRegister : uint8_t {
    Cvrcon,
    Cmcon,
    Adcon0,
    Adcon1,
    Adresl,
    Adresh,
    PspControl,
    AnalogSelect,
    Timer1Low,    // TMR1H follows TMR1L
    I2cPinSelect  // the register whose I2CSEL bit (4) moves the MSSP to its second pin pair; 0: none
};

class PartModelRules {
public:
    virtual ~PartModelRules() = default;

    // The core's ports; a letter that is not among them names no port.
    virtual std::span<const PortRegisters> ports() const = 0;
    // What TrisAddressOfLetter answers for the letter Z.
    virtual uint16_t trisOfLetterZ() const = 0;
    // The bit address of UART pin code c is c + this.
    virtual uint16_t uartPinCodeBase() const = 0;
    // Program-memory pages counted at most.
    virtual uint8_t maxRomPages() const = 0;

    // Pointer bits of a part just selected.
    virtual uint8_t defaultPointerBits() const = 0;
    // The pointer-size options the build knows, tested in this order.
    virtual std::span<const PointerOption> pointerOptions() const = 0;
    // A pointer that an option has grown to 2 bytes is taken back to 8 bits.
    virtual bool KeepsBytePointers() const { return false; }
    // The first data address that pointers of that many bits cannot reach; the RAM map is used from
    // there on.
    virtual size_t PointerReach(uint8_t pointerBits) const { return pointerBits <= 8 ? 256 : SIZE_MAX; }
    // An array placed at a fixed address must lie where a one-byte pointer reaches (the first 256
    // data addresses), or an element at a computed index would be read and written at its address
    // mod 256.
    virtual bool PlacedArraysWithinBytePointerReach() const { return false; }
    // Whether the compile's copy of the part record has its bytes 1021 and 1022 cleared under pointers
    // of that many bits.
    virtual bool ClearsPointerRecordBytes(uint8_t pointerBits) const { return false; }
    // The scratch area of a part: large, the large scratch is in use.
    virtual ScratchLayout Scratch(const DEVICE_RECORD& record, bool large, uint8_t pointerBits) const {
        return {static_cast<uint8_t>(large ? 5 : 2)};
    }

    // Frees (0) the entries of the RAM usage map that the part record gives as general RAM; the map
    // arrives with every entry used (255).
    virtual void FreeRecordRam(const DEVICE_RECORD& record, std::vector<uint8_t>& map) const = 0;

    virtual uint16_t RegisterAddress(PartRegister which, const DEVICE_RECORD& record) const = 0;
    // The base address of a bank for READ_BANK/WRITE_BANK.
    virtual uint16_t BankAddressOffset(const DEVICE_RECORD& record, int bank) const = 0;
    // The registers of the built-in functions; null: the build has no built-in functions yet.
    virtual const BuiltinRegisters* builtinRegisters() const { return nullptr; }
    // The RD16 bit (Timer1 read and written 16 bits at once) of T1CON on the parts whose Timer1 takes
    // its clock source from bits 7:6 (TMR1CS1:0), as a mask; 0: the core's parts have none there.
    virtual uint8_t Timer1Rd16WithTwoClockSourceBits() const = 0;
};

}  // namespace zul::compiler
