// The placement directives: #bit, #byte and #locate (a variable at a data address or as an alias),
// #rom (constant data at a program address), #fill_rom, #reserve (data addresses kept from the
// allocator) and #org (a program-memory segment for the code that follows).
//
// In: the directive's token as look-ahead, then its operands. Out: the identifier placed, data
// addresses reserved, ROM data stored and its program words claimed, the fill value, or the segment
// table changed; errors in the status byte.
#include "TopLevelParser.h"

#include "BuildControl.h"
#include "DataMemory.h"
#include "Diagnostics.h"
#include "ErrorTable.h"
#include "ExpressionParser.h"
#include "HexDigits.h"
#include "IdentifierTable.h"
#include "PicFloat.h"
#include "RomData.h"
#include "Scanner.h"
#include "SegmentMap.h"
#include "SelectedPart.h"
#include "Target.h"
#include "Token.h"

#include <cmath>
#include <string>
#include <vector>

namespace zul::compiler {

namespace {

// The highest bit number #bit accepts.
constexpr uint32_t kLargestBit = 15;

// A dotted number n.b: the byte n and the bit b, from the value and its count of fraction digits.
void SplitDottedNumber(double x, uint8_t fractionDigits, uint32_t& byte, uint32_t& bit) {
    byte = static_cast<uint32_t>(std::trunc(x + 0.06));
    if (fractionDigits == 2)
        bit = static_cast<uint32_t>(std::trunc((x - std::trunc(x + 0.006) + 0.006) * 100));
    else
        bit = static_cast<uint32_t>(std::trunc((x - std::trunc(x + 0.06) + 0.06) * 10));
}

// An error about what has just been read: reported at the token last taken.
void setErrorAtLastToken(Diagnostics& diagnostics, Scanner& scanner, uint8_t& status, uint8_t code) {
    diagnostics.SetError(status, code);
    scanner.setErrorPositionToLastTaken();
}

}  // namespace

// The place of #bit, #byte and #locate: an address, or a target variable with an offset; the bit
// once it is known.
struct TopLevelParser::Place {
    uint32_t address = 0;
    uint16_t target = 0;
    uint32_t offset = 0;
    uint32_t bit = 0;
    bool bitKnown = false;
};

// The look-ahead's value and fraction digits belong to the look-ahead token: they are read before it
// is taken.
void TopLevelParser::readPlace(bool isBit, Place& place, uint8_t& status) {
    Scanner& scanner = tables_.scanner;
    auto takeDotted = [&](uint32_t& byte) {
        const double x = PicFloatToFloat(scanner.PeekTokenValue());
        const uint8_t digits = scanner.GetFractionDigitCount();
        take(status);
        SplitDottedNumber(x, digits, byte, place.bit);
        place.bitKnown = true;
    };
    uint32_t value = 0;
    switch (peek()) {
    case token::FloatConstant:
        takeDotted(place.address);
        break;
    case token::Identifier:
        take(value, status);
        place.target = static_cast<uint16_t>(value);
        break;
    case token::IntegerConstant:
        take(value, status);
        place.address = value;
        break;
    default:
        tables_.diagnostics.SetError(status, code::MustBeConstantOrSimpleVariable);
        return;
    }
    if (status == code::NoErrors && peek() == token::Plus) {
        take(status);
        if (peek() == token::IntegerConstant) {
            take(value, status);
            (place.target != 0 ? place.offset : place.address) += value;
        } else if (peek() == token::FloatConstant && place.target != 0) {
            takeDotted(place.offset);
        } else {
            tables_.diagnostics.SetError(status, code::NumericExpressionExpected);
            return;
        }
    }
    if (status != code::NoErrors || !isBit || place.bitKnown) return;
    // The bit of an address written in hexadecimal comes as a number of its own: ".3".
    if (peek() != token::FloatConstant && peek() != token::IntegerConstant) {
        tables_.diagnostics.SetError(status, code::ExpectingDot);
        return;
    }
    const bool isFloat = peek() == token::FloatConstant;
    const double x = isFloat ? PicFloatToFloat(scanner.PeekTokenValue()) : scanner.PeekTokenValue();
    const uint8_t digits = scanner.GetFractionDigitCount();
    take(status);
    const double fraction = x - std::trunc(x);
    place.bit = static_cast<uint32_t>(std::lround(fraction * (digits == 2 ? 100 : 10)));
    place.bitKnown = true;
}

void TopLevelParser::HandleLocateDirective(uint8_t& status) {
    Diagnostics& diagnostics = tables_.diagnostics;
    const uint8_t directive = take(status);
    const bool isBit = directive == token::Bit;
    if (peek() != token::Identifier) {
        diagnostics.SetError(status, code::ExpectingIdentifier);
        return;
    }
    uint32_t name = 0;
    take(name, status);
    if (!expectToken(token::Assign, code::ExpectingAssign, status)) return;
    Place place;
    readPlace(isBit, place, status);
    if (status != code::NoErrors) return;
    uint32_t value = place.target != 0 ? place.offset : place.address;
    if (isBit) {
        if (place.bit > kLargestBit) {
            setErrorAtLastToken(tables_.diagnostics, tables_.scanner, status, code::BitCountOutOfRange);
            return;
        }
        value = place.target != 0 ? place.bit + 8 * place.offset : place.address * 8 + place.bit;
    }
    const uint16_t size =
        tables_.dataMemory.DeclareLocatedVariable(isBit, static_cast<uint16_t>(name), place.target, status, value);
    if (status != code::NoErrors || directive != token::Locate || place.target != 0 || size == 0) return;
    const uint64_t last = place.address + uint64_t{size} - 1u;
    IdentifierTable& ids = tables_.identifiers;
    const uint16_t id = ids.FindIdentifier(static_cast<uint16_t>(name), true, 0, true);
    if (id != 0 && ids.IdHasAttribute(id_attr::Array, id) && !reachableByPointers(place.address, last, status)) return;
    reserveRamRange(place.address, last, status);
}

// Where a 1-byte pointer wraps at 256 (the 14-bit core), an element at a computed index is reached
// through the pointer register and its bank bit, which one access cannot change: an array placed
// across the 256-byte boundary would be read and written partly at its address mod 256. An array
// wholly above it is reached with the bank bit raised.
bool TopLevelParser::reachableByPointers(uint64_t first, uint64_t last, uint8_t& status) {
    constexpr uint64_t kBytePointerReach = 0x100;
    SelectedPart& part = tables_.part;
    if (!part.PlacedArraysWithinBytePointerReach() || part.PointerSize() != 1 || last < kBytePointerReach ||
        first >= kBytePointerReach)
        return true;
    const auto address = static_cast<uint32_t>(std::max(first, kBytePointerReach));
    tables_.diagnostics.SetErrorContext(ToHex3(address) + " is out of the RAM range of 8-bit pointers");
    setErrorAtLastToken(tables_.diagnostics, tables_.scanner, status, code::ConstantOutOfRange);
    return false;
}

// Each address is kept from the allocator; one that cannot be is named with the reason.
// The range is counted in 64 bits, so a range that ends at or past 0xFFFFFFFF ends too; past the
// data addresses every byte fails alike and the first one is reported.
void TopLevelParser::reserveRamRange(uint64_t first, uint64_t last, uint8_t& status) {
    SelectedPart& part = tables_.part;
    const uint32_t limit = tables_.target.constants().dataAddressLimit;
    for (uint64_t address64 = first; address64 <= last; ++address64) {
        const uint32_t address = static_cast<uint32_t>(address64);
        if (part.ReserveRamByte(address) == ram_reserve::Done) continue;
        if (address >= limit) last = address64;
        const char* reason = part.IsIcdReservedRam(address) ? " is reserved by the ICD"
                             : address >= limit             ? " is out of the RAM range"
                                                            : " is reserved by the compiler";
        tables_.diagnostics.SetErrorContext(ToHex3(address) + reason);
        setErrorAtLastToken(tables_.diagnostics, tables_.scanner, status, code::ConstantOutOfRange);
    }
}

void TopLevelParser::HandleReserveDirective(uint8_t& status) {
    ExpressionParser& expressions = expressions_;
    take(status);
    do {
        if (peek() == token::Comma) take(status);
        const int32_t start = expressions.ParseConstExpr(status);
        int32_t end = start;
        if (status == code::NoErrors && peek() == token::Colon) {
            take(status);
            end = expressions.ParseConstExpr(status);
        }
        if (status != code::NoErrors) return;
        if (end < start || start < 0) {
            tables_.diagnostics.SetErrorContext(std::to_string(start) + " is not less than " + std::to_string(end));
            setErrorAtLastToken(tables_.diagnostics, tables_.scanner, status, code::ConstantOutOfRange);
            return;
        }
        reserveRamRange(static_cast<uint32_t>(start), static_cast<uint32_t>(end), status);
    } while (status == code::NoErrors && peek() == token::Comma);
}

void TopLevelParser::HandleOrgDirective(uint8_t& status) {
    Diagnostics& diagnostics = tables_.diagnostics;
    ExpressionParser& expressions = expressions_;
    SegmentMap& segments = tables_.segmentMap;
    take(status);
    if (peek() == token::Default) {
        take(status);
        segments.SetOrgDefault(false);
        return;
    }
    // Program addresses are written as byte addresses on some cores; the others count words.
    const uint32_t perWord = tables_.target.constants().programAddressUnit();
    const uint32_t start = static_cast<uint32_t>(expressions.ParseConstExpr(status)) / perWord;
    if (status != code::NoErrors) return;
    const uint32_t reset = tables_.buildControl.resetAddress;
    const bool inResetVector = start >= reset && start <= reset + 2;

    if (peek() != token::Comma) {
        if (inResetVector) {
            diagnostics.SetErrorContext("Reset vector is at 0x" + ToHex4(start));
            setErrorAtLastToken(tables_.diagnostics, tables_.scanner, status, code::InvalidOrgRange);
            return;
        }
        if (!segments.FindOrgSegment(start, 0)) {
            tables_.scanner.setErrorPositionToLastTaken();
            status = segments.ReportOrgOverlap(start, 0, "for #org");
            return;
        }
        if (peek() == token::Default) {
            take(status);
            segments.SetOrgDefault(true);
        }
        return;
    }
    take(status);
    const uint32_t end = static_cast<uint32_t>(expressions.ParseConstExpr(status)) / perWord;
    if (status != code::NoErrors) return;
    if (inResetVector || end < start || !segments.FindOrgSegment(start, end)) {
        tables_.scanner.setErrorPositionToLastTaken();
        status = segments.ReportOrgOverlap(start, end, "for #org");
        return;
    }
    if (peek() == token::Auto) {
        take(status);
        if (!expectToken(token::Assign, code::ExpectingAssign, status)) return;
        const int32_t base = expressions.ParseConstExpr(status);
        if (status != code::NoErrors) return;
        segments.SetOrgLocalsBase(static_cast<uint16_t>(base + 1));
    }
    if (peek() == token::Default) {
        take(status);
        segments.SetOrgDefault(true);
    }
    if (peek() == token::OpenBrace) {
        take(status);
        if (expectToken(token::CloseBrace, code::ExpectCloseBrace, status)) segments.CloseOrgSegment();
    }
}

// --- #rom and #fill_rom ---

// #rom [int8] address = { values }: each string puts its characters and a zero, each other value one
// byte (int8) or two, low byte first. PIC18 addresses are byte addresses; the other cores write word
// addresses and put one word per value, a string's characters one to a word.
void TopLevelParser::HandleRomDirective(uint8_t& status) {
    Diagnostics& diagnostics = tables_.diagnostics;
    ExpressionParser& expressions = expressions_;
    Scanner& scanner = tables_.scanner;
    take(status);
    const bool bytes = peek() == token::Int8 || peek() == token::Int8Word;
    if (bytes) take(status);
    const bool wordAddresses = !tables_.target.constants().programAddressesInBytes;
    const int32_t written = expressions.ParseConstExpr(status);
    if (status != code::NoErrors) return;
    if (!expectToken(token::Assign, code::ExpectingAssign, status) ||
        !expectToken(token::OpenBrace, code::ExpectingOpenBrace, status))
        return;
    std::vector<uint8_t> data;
    for (bool more = peek() != token::CloseBrace; more && status == code::NoErrors;) {
        if (peek() == token::StringLiteral) {
            take(status);
            const std::string text = scanner.GetLastStringLiteral();
            for (size_t k = 0; k <= text.size(); ++k) {
                data.push_back(k < text.size() ? static_cast<uint8_t>(text[k]) : 0);
                if (wordAddresses) data.push_back(0);
            }
        } else {
            const int32_t value = expressions.ParseConstExpr(status);
            data.push_back(static_cast<uint8_t>(value));
            if (!bytes) data.push_back(static_cast<uint8_t>(value >> 8));
        }
        if (status != code::NoErrors) return;
        more = peek() == token::Comma;
        if (more)
            take(status);
        else if (peek() != token::CloseBrace)
            diagnostics.SetError(status, code::ExpectComma);
    }
    if (status != code::NoErrors) return;
    if (wordAddresses && data.size() % 2 != 0) data.push_back(0);
    // A claim that fails is reported at the "}".
    scanner.setErrorPositionToCurrent();
    const uint32_t address = static_cast<uint32_t>(written) * (wordAddresses ? 2 : 1);
    if (!data.empty()) claimRomWords(address / 2, (address + static_cast<uint32_t>(data.size()) - 1) / 2, status);
    for (size_t k = 0; k < data.size() && status == code::NoErrors; ++k)
        tables_.romData.AddRomDataByte(address + static_cast<uint32_t>(k), data[k], status);
    if (status == code::NoErrors) take(status);
}

// The program words that #rom data fills are taken from the segments so no code is placed over them.
// Data over words that hold code or other data already is an error; data outside program memory
// (configuration, ID and EEPROM data) takes no words.
void TopLevelParser::claimRomWords(uint32_t first, uint32_t last, uint8_t& status) {
    SegmentMap& segments = tables_.segmentMap;
    const uint16_t current = segments.CurrentOrgSegment();
    const uint16_t currentId = current != 0 ? segments.Segment(current).id : 0;
    const uint16_t localsBase = segments.PendingLocalsBase();
    if (segments.FindOrgSegment(first, last)) {
        segments.CloseOrgSegmentFull();
        // The #org segment that was current stays current.
        const bool defaultOpen = segments.OrgDefaultOpen();
        segments.SetOrgDefault(false);
        segments.SetOrgDefault(defaultOpen);
        if (currentId != 0)
            segments.FindOrgSegment(segments.SegmentStartAddress(segments.FindSegmentById(currentId)), 0);
        segments.SetOrgLocalsBase(localsBase);
        return;
    }
    for (uint16_t n = 1; n <= segments.SegmentCount(); ++n) {
        if (segments.SegmentStartAddress(n) <= last && segments.SegmentEndAddress(n) >= first) {
            status = segments.ReportOrgOverlap(first, last, "for #rom");
            return;
        }
    }
}

void TopLevelParser::HandleFillRomDirective(uint8_t& status) {
    take(status);
    const int32_t value = expressions_.ParseConstExpr(status);
    if (status == code::NoErrors) tables_.romData.SetRomFillValue(value);
}

}  // namespace zul::compiler
