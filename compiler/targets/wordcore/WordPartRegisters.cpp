// The special registers that lie at different addresses on different 14-bit parts, from the
// parts' data sheets (the gputils headers give the same addresses): the comparator control and its
// voltage reference, WDTCON, Timer1's and Timer2's registers, PCON, Timer3, the synchronous serial
// port and the LCD driver; the registers of program-memory access on the parts that have PMCON1.
#include "WordPartRegisters.h"

#include "PartGroups.h"

#include <array>

namespace zul::compiler {

namespace {

struct PartGroup {
    const char* names;  // the parts, separated by spaces
    WordPartRegisters registers;
};

// cmcon, cvrcon, wdtcon, tmr1l, t1con, tmr2, pr2, t2con, pcon, tmr3l, t3con, sspbuf, sspcon, sspstat,
// lcdcon, lcdps, lcdse, lcddata
constexpr PartGroup kGroups[] = {
    {"10F320 10F322 10LF320 10LF322", {0, 0, 0x30, 0, 0, 0x11, 0x12, 0x13, 0xF, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"12C671 12C672 12CE673 12CE674 16C433 16C554 16C557 16C558 16C715",
     {0, 0, 0, 0, 0, 0, 0, 0, 0x8E, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"12F609 12HV609 16F610 16HV610", {0x1A, 0x19, 0, 0xE, 0x10, 0, 0, 0, 0x8E, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"12F615 12F617 12HV615 16F616 16HV616",
     {0x1A, 0x19, 0, 0xE, 0x10, 0x11, 0x92, 0x12, 0x8E, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"12F629 12F675 16F630 16F676", {0x19, 0x99, 0, 0xE, 0x10, 0, 0, 0, 0x8E, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"12F635 16F636 16F639 16F688", {0x19, 0x99, 0x18, 0xE, 0x10, 0, 0, 0, 0x8E, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"12F683 16F684", {0x19, 0x99, 0x18, 0xE, 0x10, 0x11, 0x92, 0x12, 0x8E, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"12F752 12HV752 16F753 16HV753", {0x9D, 0, 0, 0xF, 0x11, 0x110, 0x111, 0x112, 0x10F, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    // The PIC14000's I2C port (I2CBUF, I2CCON, I2CSTAT) sits where the other parts' SSP does.
    {"14000", {0x9D, 0, 0, 0, 0, 0, 0, 0, 0x8E, 0, 0, 0x13, 0x14, 0x94, 0, 0, 0, 0}},
    {"16C432 16C620 16C620A 16C621 16C621A 16C622 16C622A 16C642 16C662 16CE623 16CE624 16CE625 "
     "16CR620A",
     {0x1F, 0x9F, 0, 0, 0, 0, 0, 0, 0x8E, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"16C62A 16C62B 16C63 16C63A 16C64A 16C65A 16C65B 16C66 16C67 16C717 16C72 16C72A 16C73A 16C73B "
     "16C74A 16C74B 16C76 16C77 16C770 16C771 16C773 16C774 16CR62 16CR63 16CR64 16CR65 16CR72 16F72 "
     "16F720 16F721 16F722 16F722A 16F723 16F723A 16F724 16F726 16F727 16F73 16F74 16F76 16F77 16F818 "
     "16F819 16F872 16F873 16F874 16F876 16F877 16LF720 16LF721 16LF722 16LF722A 16LF723 16LF723A "
     "16LF724 16LF726 16LF727",
     {0, 0, 0, 0xE, 0x10, 0x11, 0x92, 0x12, 0x8E, 0, 0, 0x13, 0x14, 0x94, 0, 0, 0, 0}},
    {"16C71 16CR83 16CR84 16F83 16F84 16F84A", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"16C710 16C711", {0, 0, 0, 0, 0, 0, 0, 0, 0x87, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"16C712 16C716 16C745 16C765 16F716 16F870 16F871",
     {0, 0, 0, 0xE, 0x10, 0x11, 0x92, 0x12, 0x8E, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"16C781 16C782", {0x119, 0, 0, 0xE, 0x10, 0, 0, 0, 0x8E, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"16C923 16C924 16C925 16C926",
     {0, 0, 0, 0xE, 0x10, 0x11, 0x92, 0x12, 0x8E, 0, 0, 0x13, 0x14, 0x94, 0x10F, 0x10E, 0x10D, 0x110}},
    {"16F627 16F627A 16F628 16F628A 16F648A",
     {0x1F, 0x9F, 0, 0xE, 0x10, 0x11, 0x92, 0x12, 0x8E, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"16F631", {0x119, 0x118, 0x97, 0xE, 0x10, 0, 0, 0, 0x8E, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"16F677 16F687 16F689", {0x119, 0x118, 0x97, 0xE, 0x10, 0, 0, 0, 0x8E, 0, 0, 0x13, 0x14, 0x94, 0, 0, 0, 0}},
    {"16F685", {0x119, 0x118, 0x97, 0xE, 0x10, 0x11, 0x92, 0x12, 0x8E, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"16F690", {0x119, 0x118, 0x97, 0xE, 0x10, 0x11, 0x92, 0x12, 0x8E, 0, 0, 0x13, 0x14, 0x94, 0, 0, 0, 0}},
    {"16F707 16LF707", {0, 0, 0, 0xE, 0x10, 0x11, 0x92, 0x12, 0x8E, 0x9A, 0x97, 0x13, 0x14, 0x94, 0, 0, 0, 0}},
    {"16F737 16F747 16F767 16F777 16F87 16F88",
     {0x9C, 0x9D, 0x105, 0xE, 0x10, 0x11, 0x92, 0x12, 0x8E, 0, 0, 0x13, 0x14, 0x94, 0, 0, 0, 0}},
    {"16F785 16HV785", {0x119, 0x99, 0x18, 0xE, 0x10, 0x11, 0x92, 0x12, 0x8E, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"16F873A 16F874A 16F876A 16F877A",
     {0x9C, 0x9D, 0, 0xE, 0x10, 0x11, 0x92, 0x12, 0x8E, 0, 0, 0x13, 0x14, 0x94, 0, 0, 0, 0}},
    {"16F882 16F883 16F884 16F886 16F887",
     {0x107, 0x97, 0x105, 0xE, 0x10, 0x11, 0x92, 0x12, 0x8E, 0, 0, 0x13, 0x14, 0x94, 0, 0, 0, 0}},
    {"16F913 16F914 16F916 16F917 16F946",
     {0x9C, 0x9D, 0x105, 0xE, 0x10, 0x11, 0x92, 0x12, 0x8E, 0, 0, 0x13, 0x14, 0x94, 0x107, 0x108, 0x11C, 0x110}},
};

struct ProgramGroup {
    const char* names;
    WordProgramRegisters registers;
};

// pmcon1, pmcon2, pmadrl, pmadrh, pmdatl, pmdath, latched writes
constexpr ProgramGroup kProgramGroups[] = {
    {"10F320 10F322 10LF320 10LF322", {0x24, 0x25, 0x20, 0x21, 0x22, 0x23, true}},
    {"12F617", {0x98, 0x99, 0x9A, 0x9B, 0x9C, 0x9D, false}},
    {"12F752 12HV752 16F753 16HV753", {0x18C, 0x18D, 0x18E, 0x18F, 0x190, 0x191, false}},
    {"16F720 16F721 16LF720 16LF721", {0x18C, 0x18D, 0x10D, 0x10F, 0x10C, 0x10E, true}},
    // Reads only.
    {"16C717 16C770 16C771 16C781 16C782 16F707 16LF707 16F72 16F722 16F722A 16F723 16F723A 16F724 "
     "16F726 16F727 16LF722 16LF722A 16LF723 16LF723A 16LF724 16LF726 16LF727 16F73 16F74 16F76 16F77 "
     "16F737 16F747 16F767 16F777",
     {0x18C, 0, 0x10D, 0x10F, 0x10C, 0x10E, false}},
    {"16C925 16C926", {0x10C, 0, 0x18D, 0x18F, 0x18C, 0x18E, false}},
};

}  // namespace

const WordPartRegisters* WordRegistersOfPart(std::string_view name) { return RegistersOfPartGroup(kGroups, name); }

const WordProgramRegisters* WordProgramRegistersOfPart(std::string_view name) {
    return RegistersOfPartGroup(kProgramGroups, name);
}

// clang-format off
const WordPartRegisters& WordRegistersOrUsual(std::string_view name)
{
    // Timers 1 and 2 where most parts keep them; the other registers are known only from the table.
    static constexpr WordPartRegisters kUsual = {.cmcon = 0, .cvrcon = 0, .wdtcon = 0, .tmr1l = 0x0E, .t1con = 0x10,
                                                  .tmr2 = 0x11, .pr2 = 0x92,
                                                  .t2con = 0x12, .pcon = 0, .tmr3l = 0, .t3con = 0,
                                                  .sspbuf = 0, .sspcon = 0, .sspstat = 0, .lcdcon = 0, .lcdps = 0,
                                                  .lcdse = 0, .lcddata = 0};
    const WordPartRegisters* known = WordRegistersOfPart(name);
    return known ? *known : kUsual;
}
// clang-format on

}  // namespace zul::compiler
