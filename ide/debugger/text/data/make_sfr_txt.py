#!/usr/bin/env python3
"""Writes sfr.txt, the Peripherals window's register descriptions, for the parts listed in PARTS.

Register addresses come from gputils' part headers (/usr/share/gputils/header/p<part>.inc); the mask
of a register is the set of bits its "<NAME> Bits" block names (all eight bits when it has no block).
The sections and bit groups below are written from the parts' data sheets. Every line carries the
part's name as its condition, so a part without its own lines shows nothing rather than another
part's addresses.

    make_sfr_txt.py [HEADER_DIR] > sfr.txt
"""
import re
import sys

P16 = ["PIC16F877A", "PIC16F876A", "PIC16F628A", "PIC16F84A"]
P18 = ["PIC18F452", "PIC18F252", "PIC18F4520", "PIC18F2520"]
OLD18 = {"PIC18F452", "PIC18F252"}
NEW18 = {"PIC18F4520", "PIC18F2520"}
AD16 = {"PIC16F877A", "PIC16F876A"}


def names(*texts):
    return [f"{n}:{t}" for n, t in enumerate(texts) if t]


# Names a header gives to more than one register: the name shown only on these parts.
ONLY_ON = {"TMR0": set(P16), "LVDCON": OLD18}


ONOFF = names("Off", "On")
CLOCK_AD = names("Fosc/2", "Fosc/8", "Fosc/32", "FRC", "Fosc/4", "Fosc/16", "Fosc/64", "FRC")
CCP_MODE = ["0:Off", "4:Capture, every falling edge", "5:Capture, every rising edge",
            "6:Capture, every 4th rising edge", "7:Capture, every 16th rising edge", "8:Compare, set output",
            "9:Compare, clear output", "10:Compare, interrupt only", "11:Compare, special event",
            "12:PWM", "13:PWM", "14:PWM", "15:PWM"]
SSP_MODE = ["0:SPI master, Fosc/4", "1:SPI master, Fosc/16", "2:SPI master, Fosc/64", "3:SPI master, TMR2/2",
            "4:SPI slave, SS enabled", "5:SPI slave, SS disabled", "6:I2C slave, 7-bit address",
            "7:I2C slave, 10-bit address", "8:I2C master, Fosc/(4*(SSPADD+1))", "11:I2C firmware master",
            "14:I2C slave 7-bit, start/stop interrupts", "15:I2C slave 10-bit, start/stop interrupts"]
PRESCALE8 = names("1:2", "1:4", "1:8", "1:16", "1:32", "1:64", "1:128", "1:256")
PRESCALE4 = names("1:1", "1:2", "1:4", "1:8")

# Per section: registers (in the order shown) and bit groups (text, value names, the parts it is for).
# A register or group is written for a part only when the part's header has every register it names.
SECTIONS = [
    ("#ADC", {
        "regs": ["ADRESH", "ADRESL", "ADCON0", "ADCON1", "ADCON2"],
        "groups": [
            ("Result,ADRESL.0:8,ADRESH.0:8", [], None),
            ("ADON,ADCON0.0", ONOFF, None),
            ("GO/DONE,ADCON0.2", names("Idle", "Converting"), AD16 | OLD18),
            ("GO/DONE,ADCON0.1", names("Idle", "Converting"), NEW18),
            ("Channel,ADCON0.3:3", names(*[f"AN{n}" for n in range(8)]), AD16 | OLD18),
            ("Channel,ADCON0.2:4", names(*[f"AN{n}" for n in range(13)]), NEW18),
            ("Clock,ADCON0.6:2,ADCON1.6", CLOCK_AD, AD16 | OLD18),
            ("Clock,ADCON2.0:3", CLOCK_AD, NEW18),
            ("AcqTime,ADCON2.3:3", names("0 TAD", "2 TAD", "4 TAD", "6 TAD", "8 TAD", "12 TAD", "16 TAD", "20 TAD"), NEW18),
            ("Format,ADCON1.7", names("Left justified", "Right justified"), AD16 | OLD18),
            ("Format,ADCON2.7", names("Left justified", "Right justified"), NEW18),
            ("VrefMinus,ADCON1.5", names("Vss", "AN2"), NEW18),
            ("VrefPlus,ADCON1.4", names("Vdd", "AN3"), NEW18),
            ("PortConfig,ADCON1.0:4", [], None),
        ]}),
    ("#CCP", {
        "regs": ["CCP1CON", "CCPR1L", "CCPR1H", "CCP2CON", "CCPR2L", "CCPR2H"],
        "groups": [
            ("CCP1Mode,CCP1CON.0:4", CCP_MODE, None),
            ("CCP1PwmLsb,CCP1CON.4:2", [], None),
            ("CCPR1,CCPR1L.0:8,CCPR1H.0:8", [], None),
            ("CCP2Mode,CCP2CON.0:4", CCP_MODE, None),
            ("CCP2PwmLsb,CCP2CON.4:2", [], None),
            ("CCPR2,CCPR2L.0:8,CCPR2H.0:8", [], None),
        ]}),
    ("#PSP", {
        "regs": ["PORTD", "TRISE", "PIR1", "PIE1"],
        "groups": [
            ("PspMode,TRISE.4", names("General purpose I/O", "Parallel slave port"), None),
            ("IBF,TRISE.7", names("Empty", "Word received"), None),
            ("OBF,TRISE.6", names("Read", "Word waiting"), None),
            ("IBOV,TRISE.5", names("No overflow", "Overflow"), None),
            ("PSPIF,PIR1.7", [], None),
            ("PSPIE,PIE1.7", ONOFF, None),
        ]}),
    ("#SPI", {
        "regs": ["SSPBUF", "SSPADD", "SSPSTAT", "SSPCON", "SSPCON1", "SSPCON2"],
        "groups": [
            ("Mode,SSPCON.0:4", SSP_MODE, P16),
            ("Mode,SSPCON1.0:4", SSP_MODE, P18),
            ("SSPEN,SSPCON.5", ONOFF, P16),
            ("SSPEN,SSPCON1.5", ONOFF, P18),
            ("CKP,SSPCON.4", names("Idle low", "Idle high"), P16),
            ("CKP,SSPCON1.4", names("Idle low", "Idle high"), P18),
            ("WCOL,SSPCON.7", names("", "Write collision"), P16),
            ("WCOL,SSPCON1.7", names("", "Write collision"), P18),
            ("SSPOV,SSPCON.6", names("", "Overflow"), P16),
            ("SSPOV,SSPCON1.6", names("", "Overflow"), P18),
            ("SMP,SSPSTAT.7", [], None),
            ("CKE,SSPSTAT.6", [], None),
            ("BF,SSPSTAT.0", names("Empty", "Full"), None),
        ]}),
    ("#TIMER0", {
        "regs": ["TMR0", "TMR0L", "TMR0H", "OPTION_REG", "T0CON", "INTCON"],
        "groups": [
            ("Count,TMR0L.0:8,TMR0H.0:8", [], P18),
            ("On,T0CON.7", ONOFF, P18),
            ("Width,T0CON.6", names("16 bits", "8 bits"), P18),
            ("Clock,OPTION_REG.5", names("Internal (Fosc/4)", "T0CKI pin"), P16),
            ("Clock,T0CON.5", names("Internal (Fosc/4)", "T0CKI pin"), P18),
            ("Edge,OPTION_REG.4", names("Rising", "Falling"), P16),
            ("Edge,T0CON.4", names("Rising", "Falling"), P18),
            ("Prescaler,OPTION_REG.3", names("Timer 0", "Watchdog"), P16),
            ("Prescaler,T0CON.3", names("Assigned", "Not assigned"), P18),
            ("Rate,OPTION_REG.0:3", PRESCALE8, P16),
            ("Rate,T0CON.0:3", PRESCALE8, P18),
            ("T0IE,INTCON.5", ONOFF, None),
            ("T0IF,INTCON.2", [], None),
        ]}),
    ("#TIMER1", {
        "regs": ["TMR1L", "TMR1H", "T1CON", "PIR1", "PIE1"],
        "groups": [
            ("Count,TMR1L.0:8,TMR1H.0:8", [], None),
            ("On,T1CON.0", ONOFF, None),
            ("Clock,T1CON.1", names("Internal (Fosc/4)", "External"), None),
            ("Sync,T1CON.2", names("Synchronised", "Not synchronised"), None),
            ("Oscillator,T1CON.3", ONOFF, None),
            ("Prescale,T1CON.4:2", PRESCALE4, None),
            ("RD16,T1CON.7", names("Two 8-bit accesses", "One 16-bit access"), P18),
            ("TMR1IE,PIE1.0", ONOFF, None),
            ("TMR1IF,PIR1.0", [], None),
        ]}),
    ("#TIMER2", {
        "regs": ["TMR2", "PR2", "T2CON", "PIR1", "PIE1"],
        "groups": [
            ("On,T2CON.2", ONOFF, None),
            ("Prescale,T2CON.0:2", names("1:1", "1:4", "1:16", "1:16"), None),
            ("Postscale,T2CON.3:4", names(*[f"1:{n}" for n in range(1, 17)]), None),
            ("TMR2IE,PIE1.1", ONOFF, None),
            ("TMR2IF,PIR1.1", [], None),
        ]}),
    ("#TIMER3", {
        "regs": ["TMR3L", "TMR3H", "T3CON", "PIR2", "PIE2"],
        "groups": [
            ("Count,TMR3L.0:8,TMR3H.0:8", [], None),
            ("On,T3CON.0", ONOFF, None),
            ("Clock,T3CON.1", names("Internal (Fosc/4)", "External"), None),
            ("Sync,T3CON.2", names("Synchronised", "Not synchronised"), None),
            ("Prescale,T3CON.4:2", PRESCALE4, None),
            ("CcpClock,T3CON.3,T3CON.6", names("Timer 1 for both", "Timer 3 for CCP2", "Timer 3 for both", "Timer 3 for both"), None),
            ("RD16,T3CON.7", names("Two 8-bit accesses", "One 16-bit access"), None),
            ("TMR3IE,PIE2.1", ONOFF, None),
            ("TMR3IF,PIR2.1", [], None),
        ]}),
    ("#USART", {
        "regs": ["TXSTA", "RCSTA", "SPBRG", "SPBRGH", "BAUDCON", "TXREG", "RCREG", "PIR1", "PIE1"],
        "groups": [
            ("Mode,TXSTA.4", names("Asynchronous", "Synchronous"), None),
            ("SPEN,RCSTA.7", ONOFF, None),
            ("TXEN,TXSTA.5", ONOFF, None),
            ("CREN,RCSTA.4", ONOFF, None),
            ("Bits,TXSTA.6", names("8 bits", "9 bits"), None),
            ("BRGH,TXSTA.2", names("Low speed", "High speed"), None),
            ("BRG16,BAUDCON.3", names("8-bit", "16-bit"), None),
            ("BaudGen,SPBRG.0:8,SPBRGH.0:8", [], None),
            ("TRMT,TXSTA.1", names("Sending", "Empty"), None),
            ("FERR,RCSTA.2", names("", "Framing error"), None),
            ("OERR,RCSTA.1", names("", "Overrun"), None),
            ("TXIF,PIR1.4", [], None),
            ("RCIF,PIR1.5", [], None),
        ]}),
    ("#VRG", {
        "regs": ["CVRCON", "CMCON"],
        "groups": [
            ("Enable,CVRCON.7", ONOFF, None),
            ("Output,CVRCON.6", ONOFF, None),
            ("Range,CVRCON.5", names("High", "Low"), None),
            ("Value,CVRCON.0:4", [], None),
            ("CompMode,CMCON.0:3", [], None),
            ("C1Out,CMCON.6", [], None),
            ("C2Out,CMCON.7", [], None),
        ]}),
    ("#EEPROM", {
        "regs": ["EEDATA", "EEADR", "EEDATH", "EEADRH", "EECON1", "EECON2"],
        "groups": [
            ("Memory,EECON1.7", names("Data EEPROM", "Program memory"), {"PIC16F877A", "PIC16F876A"} | set(P18)),
            ("WREN,EECON1.2", names("Disabled", "Enabled"), None),
            ("WR,EECON1.1", names("Idle", "Writing"), None),
            ("RD,EECON1.0", names("Idle", "Reading"), None),
            ("WRERR,EECON1.3", names("", "Write error"), None),
        ]}),
    ("#OSR", {
        "regs": ["STATUS", "WREG", "BSR", "PCL", "PCLATH", "PCLATU", "FSR", "FSR0L", "FSR0H", "FSR1L", "FSR1H",
                 "FSR2L", "FSR2H", "TBLPTRL", "TBLPTRH", "TBLPTRU", "TABLAT", "PRODL", "PRODH", "STKPTR",
                 "OPTION_REG", "PCON", "RCON", "OSCCON", "WDTCON", "LVDCON", "HLVDCON",
                 "PORTA", "PORTB", "PORTC", "PORTD", "PORTE", "TRISA", "TRISB", "TRISC", "TRISD", "TRISE",
                 "LATA", "LATB", "LATC", "LATD", "LATE"],
        "groups": [
            ("Bank,STATUS.5:2", names("Bank 0", "Bank 1", "Bank 2", "Bank 3"), P16),
            ("Bank,BSR.0:4", [], P18),
            ("Z,STATUS.2", [], None),
            ("C,STATUS.0", [], None),
            ("DC,STATUS.1", [], None),
            ("OV,STATUS.3", [], P18),
            ("N,STATUS.4", [], P18),
            ("TO,STATUS.4", names("Watchdog time-out", ""), P16),
            ("PD,STATUS.3", names("SLEEP executed", ""), P16),
            ("FSR0,FSR0L.0:8,FSR0H.0:4", [], None),
            ("FSR1,FSR1L.0:8,FSR1H.0:4", [], None),
            ("FSR2,FSR2L.0:8,FSR2H.0:4", [], None),
            ("TBLPTR,TBLPTRL.0:8,TBLPTRH.0:8,TBLPTRU.0:6", [], None),
            ("PROD,PRODL.0:8,PRODH.0:8", [], None),
            ("StackPtr,STKPTR.0:5", [], None),
            ("STKFUL,STKPTR.7", names("", "Stack full"), None),
            ("STKUNF,STKPTR.6", names("", "Stack underflow"), None),
            ("POR,PCON.1", names("Power-on reset", ""), None),
            ("BOR,PCON.0", names("Brown-out reset", ""), None),
            ("POR,RCON.1", names("Power-on reset", ""), None),
            ("BOR,RCON.0", names("Brown-out reset", ""), None),
            ("TO,RCON.3", names("Watchdog time-out", ""), None),
            ("PD,RCON.2", names("SLEEP executed", ""), None),
        ]}),
    ("#IR", {
        "regs": ["INTCON", "INTCON2", "INTCON3", "PIR1", "PIE1", "IPR1", "PIR2", "PIE2", "IPR2", "RCON"],
        "groups": [
            ("GIE,INTCON.7", names("Disabled", "Enabled"), None),
            ("PEIE,INTCON.6", names("Disabled", "Enabled"), set(P16) - {"PIC16F84A"} | set(P18)),
            ("EEIE,INTCON.6", names("Disabled", "Enabled"), {"PIC16F84A"}),
            ("IPEN,RCON.7", names("No priorities", "Priorities"), P18),
            ("INTE,INTCON.4", ONOFF, None),
            ("INTF,INTCON.1", [], None),
            ("RBIE,INTCON.3", ONOFF, None),
            ("RBIF,INTCON.0", [], None),
        ]}),
]


def read_header(path):
    registers, masks, block = {}, {}, None
    section = "registers"
    for line in open(path, encoding="latin-1"):
        m = re.match(r";-+\s*(\w+)\s+Bits", line)
        if m:
            block = m.group(1)
            continue
        if re.match(r";\s*(Register Definitions|Register Files)", line):
            section = "registers"
        m = re.match(r"(\w+)\s+EQU\s+H'([0-9A-Fa-f]+)'", line)
        if not m:
            continue
        name, value = m.group(1), int(m.group(2), 16)
        if block is None:
            registers.setdefault(name, value)
        elif value < 8:
            masks[block] = masks.get(block, 0) | (1 << value)
    return registers, masks


def hex_field(value):
    return "%02X" % value if value < 256 else "%03X" % value


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "/usr/share/gputils/header"
    headers = {p: read_header(f"{folder}/p{p[3:].lower()}.inc") for p in P16 + P18}
    out = ["// Peripheral registers and bit groups of the Peripherals window, one section per peripheral.",
           "// Written by make_sfr_txt.py: addresses from gputils' part headers, groups from the data sheets.",
           "// Every line is for the part its condition names.", ""]
    for tag, section in SECTIONS:
        out.append(tag)
        for part in P16 + P18:
            registers, masks = headers[part]
            regs = [r for r in section["regs"] if r in registers and part in ONLY_ON.get(r, {part})]
            groups = []
            for text, values, parts in section["groups"]:
                used = {f.split(".")[0] for f in text.split(",")[1:]}
                if (parts is None or part in parts) and used <= set(regs):
                    groups.append((text, values))
            if not regs:
                continue
            out.append(f"// {part}")
            for r in regs:
                out.append(f":{r},{hex_field(registers[r])},{masks.get(r, 0xFF):02X}({part})")
            for text, values in groups:
                out.append(f"!{text}({part})")
                out.extend(values)
        out.append("")
    sys.stdout.write("\n".join(out))


main()
