#!/usr/bin/env python3
"""Drafts the part sources of devices.dat from gputils' facts.

In: gputils (gpasm -s, the .inc headers and .lkr scripts under /usr/share/gputils, COFF objects that
gpasm writes) and the hand tables in devices/tables. Out: devices/parts/<NAME>.part for every classic
12-bit (PIC12), 14-bit (PIC14) and PIC18 (PIC16E) part, devices/keywords.txt (the keyword list in
order) and devices/records.txt (the order of the records in devices.dat).

Run by developers after gputils or a hand table changes:  devices/importer/draft_parts.py
The build does not run it; it builds devices.dat from the files this writes.
"""

import concurrent.futures
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gputils_facts as gf  # noqa: E402
from fuse_keywords import FuseTable, part_slots  # noqa: E402

DEVICES = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TABLES = os.path.join(DEVICES, "tables")

STACK_DEPTH = {0: 2, 1: 8, 3: 31}  # hardware stack depth by family
SLOT_CAPACITY = {0: 50, 1: 50, 3: 80}
PORT_LETTERS = "ABCDEFGHJK"


def read_table(name):
    """Lines of a hand table, split into words, comments dropped."""
    rows = []
    with open(os.path.join(TABLES, name)) as f:
        for line in f:
            line = line.split("#", 1)[0].split()
            if line:
                rows.append(line)
    return rows


def record_name(facts):
    first = facts["names"][0].upper()
    return first


def device_number(name):
    """The part's number: the first run of digits after the family digits (PIC16F877A -> 877); a name
    of digits only is its number (PIC14000 -> 14000)."""
    if re.fullmatch(r"PIC[0-9]+", name):
        return int(name[3:])
    rest = name[5:] if name.startswith("PIC") else name
    m = re.search(r"[0-9]+", rest)
    return int(m.group(0)) if m else 0


def ram_addresses(ranges, limit):
    usable = set()
    for low, high in ranges:
        usable.update(a for a in range(low, high + 1) if a < limit)
    return usable


def as_ranges(addresses):
    ranges, start, prev = [], None, None
    for a in sorted(addresses):
        if start is None:
            start = prev = a
        elif a == prev + 1:
            prev = a
        else:
            ranges.append((start, prev))
            start = prev = a
    if start is not None:
        ranges.append((start, prev))
    return ranges


def port_masks(family, registers, bits):
    """Pin mask of each port letter, from the R<letter><bit> and GP<bit> bit names of the header."""
    masks = {}
    for name in bits:
        m = re.fullmatch(r"R([A-K])([0-7])", name)
        if m and "PORT" + m.group(1) in registers:
            letter = m.group(1)
        else:
            m = re.fullmatch(r"GP([0-7])", name)
            if not m or "GPIO" not in registers or family == 3:
                continue
            letter = PORT_LETTERS[registers["GPIO"] - 5] if 5 <= registers["GPIO"] <= 9 else None
            if letter is None:
                continue
        masks[letter] = masks.get(letter, 0) | (1 << int(m.groups()[-1]))
    return masks


def count_registers(registers, pattern):
    """How many registers the names matching the pattern stand for (ECCP1CON and CCP1CON are one)."""
    return len({a for r, a in registers.items() if re.fullmatch(pattern, r)})


def peripheral_fields(family, registers, bits):
    """Presence fields, each set when the header names the registers that make the peripheral."""
    has = lambda *names: int(any(n in registers for n in names))  # noqa: E731
    fields = {
        "has_uart": has("TXREG", "TXREG1", "TX1REG"),
        "has_uart2": has("TXREG2", "TX2REG"),
        "HAS_SPI": has("SSPCON", "SSPCON1", "SSP1CON1", "SSPBUF", "SSP1BUF"),
        "HAS_I2C": has("SSPADD", "SSP1ADD", "I2CADD"),
        "has_i2c_master": has("SSPCON2", "SSP1CON2"),
        # Timer 1's kind: 1, or 2 on a part whose T1CON clock source is two bits (TMR1CS1:TMR1CS0 in
        # bits 7:6; the 16LF707's header names them TMRCS1:TMRCS0)
        "HAS_TIMER1": has("T1CON") * (2 if any(bits.get(n, ("",))[0] == "T1CON"
                                            for n in ("TMR1CS1", "TMRCS1")) else 1),
        "HAS_TIMER2": has("T2CON"),
        "HAS_TIMER3": has("T3CON"),
        "HAS_TIMER4": has("T4CON"),
        "has_timer5": has("T5CON"),
        "CCP_COUNT": count_registers(registers, r"E?CCP[0-9]?CON"),
        "has_lcd": has("LCDCON"),
        "HAS_CAN": has("CANCON"),
        "has_usb": has("UCON"),
        "has_vref": has("CVRCON", "VRCON"),
        "has_wdtcon": has("WDTCON"),
        "advsci": has("BAUDCON", "BAUDCTL", "BAUDCON1", "BAUD1CON"),
        "eccp": has("ECCP1CON", "ECCPAS", "ECCP1AS"),
        "has_motorcon": has("PTCON0"),
        "HAS_IOC": has("IOC", "IOCB", "IOCA", "WPU", "WPUB"),
        "HAS_POR": int("NOT_POR" in bits or "POR" in bits),
        "HAS_PSP": int("PSPMODE" in bits),
        "has_9sci": int("ADDEN" in bits),
        "has_extmem": has("MEMCON"),
        # Program memory readable: PIC18, EECON1 with EEPGD, or PMCON1 (14-bit parts without EEPGD)
        "HAS_ROM_ACCESS": int(family == 3 or "EEPGD" in bits or (family == 1 and "PMCON1" in registers)),
        "no_tris": int(family == 3),
    }
    fields["ADC_CHANNELS"] = len({n for n in bits if re.fullmatch(r"AN[0-9]+", n)}) if has("ADCON0") else 0
    if family == 3 and has("ADCON0") and has("ANSELA"):
        # One analog-select bit ANS<port><bit> per analog pin (the K50 headers name only AN0-AN4).
        fields["ADC_CHANNELS"] = len({n for n in bits if re.fullmatch(r"ANS[A-E][0-7]", n)})
    if family == 3 and has("ADCON0") and has("ADCON2") and has("ANCON0"):
        # One ANSEL<n> bit per channel in the ANCON registers (the K80 headers name no AN bits).
        fields["ADC_CHANNELS"] = len({n for n in bits if re.fullmatch(r"ANSEL[0-9]+", n)})
    if family == 1:
        fields["has_high_sfr"] = int(any(0x100 <= a <= 0x1FF for a in registers.values()))
    return fields


# Parts gpasm describes not, from tables/header_parts.txt: name -> (class, {port letter: pin mask}).
HEADER_PARTS = {row[0]: (row[1], {w[0]: int(w[2:], 16) for w in row[2:]}) for row in read_table("header_parts.txt")}

UART_TABLE = {row[0]: (row[1], row[2]) for row in read_table("uart_pins.txt")}
ADC_CHANNEL_TABLE = {row[0]: int(row[1]) for row in read_table("adc_channels.txt")}


def uart_pins(name, registers, places, uart, uart2):
    """The pin code (pin 0 of port A is 1, pin 0 of port B 9, ...) of each UART pin: the bit of a PORT
    register that the header names TX1 or TX, RX1 or RX, TX2 and RX2."""
    ports = {registers["PORT" + letter]: PORT_LETTERS.index(letter)
             for letter in PORT_LETTERS[:9] if "PORT" + letter in registers}

    def pin(*names):
        for wanted in names:
            for address, name, bit in sorted(places):
                if name == wanted and address in ports:
                    return ports[address] * 8 + bit + 1
        return 0

    fields = {}
    if uart:
        fields.update(uartx1=pin("TX1", "TX"), uartr1=pin("RX1", "RX"))
        if not fields["uartx1"] and name in UART_TABLE:
            # The header names no UART pins: the data sheet's, from tables/uart_pins.txt.
            code = lambda p: PORT_LETTERS.index(p[0]) * 8 + int(p[1]) + 1
            fields.update(uartx1=code(UART_TABLE[name][0]), uartr1=code(UART_TABLE[name][1]))
    if uart2:
        fields.update(uartx2=pin("TX2"), uartr2=pin("RX2"))
    return fields


def pic18_kinds(name, registers, places):
    """The PIC18 converter, comparator and oscillator-control kinds the built-ins branch on:
    ad_kind 14 "18F1x20", 12 "Has ADCON2" and 4 "10 Bit" (port configuration by the PCFG bits of
    ADCON1, or ANSEL/ANSELH, ANSELA-ANSELE or ANCON registers with "Has ADCON2" converters; the
    J parts' ANCON registers hold PCFG bits and their ADCON1 ADCON2's bits), has_cmcon 4 "16F/18F"
    with a CMCON register, osccon 5 "SCS/IDLEN", 4 "SCS/IRCF", 2 "IRCF" or 1 "SCS" by the bits of
    OSCCON."""
    def bit_names(register):
        address = registers.get(register)
        return {n for a, n, _ in places if a == address} if address is not None else set()

    adcon1 = bit_names("ADCON1")
    # (On the 64/80-pin J11/J50 ANCON0 shares ADCON1's address, so ADCON1 seems to have PCFG bits.)
    analog_select = any(r.startswith("ANSEL") or r.startswith("ANCON") for r in registers)
    ad_kind = 0
    if "ADCON0" in registers and "PCFG0" in adcon1 and not analog_select:
        if re.fullmatch(r"PIC18F1[23]20", name):
            ad_kind = 14
        else:
            ad_kind = 12 if "ADCON2" in registers else 4
    elif any(set(selects) | {"ADCON0", "ADCON2"} <= registers.keys()
             for selects in (("ANSEL", "ANSELH"), ("ANSELA",), ("ANCON0",))):
        # ANSEL/ANSELH parts (K20, 1xK22, 1xK50), ANSELA-ANSELE parts (2x/4xK22, 2x/4xK50) and ANCON
        # parts with ADCON2 (K80, 6x/8xK22, K90): ADCON0 and ADCON2 as on "Has ADCON2" parts.
        ad_kind = 12
    elif {"ADCON0", "ANCON0"} <= registers.keys() and "ADCON2" not in registers:
        # The J11/J13/J50/J53 parts: ADCON1 holds ADFM, ACQT and ADCS as ADCON2 does elsewhere.
        ad_kind = 12
    return {"ad_kind": ad_kind, "has_cmcon": 4 if "CMCON" in registers else 0,
            "osccon": oscillator_kind(bit_names("OSCCON"))}


def oscillator_kind(osccon):
    """osccon 5 "SCS/IDLEN", 4 "SCS/IRCF", 2 "IRCF" or 1 "SCS" by the bit names of OSCCON."""
    scs = bool(osccon & {"SCS", "SCS0"})
    ircf = bool(osccon & {"IRCF0", "IRCF"})
    return 5 if "IDLEN" in osccon and scs else 4 if scs and ircf else 2 if ircf else 1 if scs else 0


def pic14_kinds(name, registers, places):
    """The 14-bit converter, comparator and oscillator-control kinds, by where the header puts the
    registers the kinds move (a part that fits no rule keeps 0):
    ad_kind 10 "Normal 88/9" with ADCON0 at 8; with ADCON0 at 0x1F: 5 "PIC14000" with the slope
    converter's capture register ADCAPL, 17 "7x7" (PIC16F737/747/767/777),
    15 "F87/F88" (PIC16F87/88, ANSEL at 0x9B), 11 "8 Pin Flash" (ANSEL at 0x9F), 13 "676 type" (ANSEL
    at 0x91), and without ANSEL, port configuration by the PCFG bits of ADCON1 at 0x9F: 4 "10 Bit"
    with ADRESL at 0x9E, 1 "Normal 9F/1E" with ADRES at 0x1E;
    has_cmcon by the address of CMCON: 2 "630/676" at 0x19, 3 "627/628" (PIC16F627/628/648 parts) or
    1 "Normal" at 0x1F, 9 "F87/F88" (PIC16F87/88) or 4 "16F/18F" at 0x9C;
    osccon as on PIC18 parts."""
    def bit_names(register):
        address = registers.get(register)
        return {n for a, n, _ in places if a == address} if address is not None else set()

    ad_kind = 0
    f8x = re.fullmatch(r"PIC16L?F8[78]", name)
    if registers.get("ADCON0") == 0x08:
        ad_kind = 10
    elif registers.get("ADCON0") == 0x1F:
        ansel = registers.get("ANSEL")
        if "ADCAPL" in registers:
            ad_kind = 5
        elif re.fullmatch(r"PIC16L?F7[3467]7", name):
            ad_kind = 17
        elif f8x and ansel == 0x9B:
            ad_kind = 15
        elif ansel == 0x9F:
            ad_kind = 11
        elif ansel == 0x91:
            ad_kind = 13
        elif ansel is None and registers.get("ADCON1") == 0x9F and "PCFG0" in bit_names("ADCON1"):
            if registers.get("ADRESL") == 0x9E:
                ad_kind = 4
            elif registers.get("ADRES") == 0x1E:
                ad_kind = 1
    cmcon = {0x19: 2, 0x1F: 3 if re.fullmatch(r"PIC16L?F6(2[78]A?|48A)", name) else 1,
             0x9C: 9 if f8x else 4}.get(registers.get("CMCON"), 0)
    return {"ad_kind": ad_kind, "has_cmcon": cmcon, "osccon": oscillator_kind(bit_names("OSCCON"))}


INTERRUPT_LISTS = {"H": 3, "M": 1}  # family letter of the compilers' interrupt lists -> family byte


def read_interrupt_table():
    """Per family byte: (position, flag register address, bit, header bit names) of tables/interrupts.txt."""
    table = {}
    for row in read_table("interrupts.txt"):
        letter, position, _name, register, bit, names = row[0], row[1], row[2], row[3], row[4], row[5:]
        table.setdefault(INTERRUPT_LISTS[letter], []).append((int(position), int(register, 16), int(bit), set(names)))
    return table


def flag_place(name, register, bit):
    """(register, name, bit) of a header flag bit of tables/interrupts.txt: at the position's own
    register and bit, or where NAME@REGISTER.BIT puts it (parts that keep the flag elsewhere)."""
    if "@" not in name:
        return register, name, bit
    name, place = name.split("@")
    at, number = place.split(".")
    return int(at, 16), name, int(number)


def interrupt_sources(family, places, interrupt_table):
    """Bit p set when the header names a flag bit of position p of the family's interrupt list."""
    sources = 0
    for position, register, bit, names in interrupt_table.get(family, []):
        if any(flag_place(name, register, bit) in places for name in names):
            sources |= 1 << position
    return sources


def eeprom_algorithm(family, registers, eeprom_bytes, write_type, block_written):
    """Data EEPROM access variant: 1 "84 Style", 2 "Normal", 3 "62x Style", by where EECON1 lies;
    4 "4 word" for a part whose program writes go in blocks through the holding registers
    (tables/program_writes.txt: PIC18 parts with 8-byte blocks, 14-bit parts of write types 2, 9,
    10 and 11; tables/flash_blocks.txt: the PIC18 parts whose write block is known)."""
    if eeprom_bytes == 0:
        return 0
    if family == 3:
        return 4 if write_type or block_written else 2
    kind = {0x88: 1, 0x18C: 2, 0x9C: 3}.get(registers.get("EECON1"), 0)
    return 4 if kind == 2 and write_type in (2, 9, 10, 11) else kind


def scratch_address(family, facts, usable):
    if family == 3:
        return 0
    common = facts.get("Common RAM")
    if family == 1 and common and common[0] in usable:
        return common[0]
    return min(a for a in usable if a < facts.get("Bank Size", 128))


def draft(part, fuse_table, icd_types, interrupt_table, write_types, flash_blocks, device_ids):
    header_part = HEADER_PARTS.get("PIC" + part[1:].upper())
    if header_part:
        facts = gf.header_part_properties(part, header_part[0])
    else:
        facts = gf.parse_properties(gf.run_gpasm_properties(part))
    # gpasm names no header or script for a few parts; theirs follow the usual file names.
    facts.setdefault("Header File", "p%s.inc" % part)
    facts.setdefault("Linker Script", "%s_g.lkr" % part)
    family = gf.CLASSIC_CLASSES[facts["Class"]]
    name = record_name(facts)
    header = os.path.join(gf.GPUTILS, "header", facts["Header File"])
    registers, bits = gf.parse_header(header)
    ram, _ = gf.parse_linker_script(os.path.join(gf.GPUTILS, "lkr", facts["Linker Script"]))
    source = "tables/header_parts.txt" if header_part else "gpasm -s -p " + part
    lines = ["# %s: drafted from gputils (%s, %s, %s) by devices/importer/draft_parts.py."
             % (name, source, facts["Header File"], facts["Linker Script"]),
             "name = %s" % name,
             "family = %d" % family,
             "device_base = %d" % device_number(name),
             "mplabn = 0x%04X" % gf.coff_processor_id(part),
             "MAX_CODE_SIZE = %d" % facts["program_words"]]
    eeprom = facts.get("EEPROM Range")
    eeprom_bytes = eeprom[1] - eeprom[0] + 1 if eeprom else 0
    if family == 3:
        usable = ram_addresses(ram, 0x1000)
        banks = [b for b in range(16) if all(a in usable for a in range(256 * b, 256 * b + 256))]
        lines.append("banks = %s" % " ".join("%X" % b for b in banks))
        lines.append("access_split = 0x%02X" % ((facts["Access Split"] - 1) & 0xFF))  # last low access-bank address
    else:
        usable = ram_addresses(ram, 512)
        lines.append("ID_ADDR = 0x%04X" % facts["Idlocs Range"][0])
        lines.append("ram = %s" % " ".join("0x%03X-0x%03X" % r for r in as_ranges(usable)))
        common = facts.get("Common RAM")
        if family == 1 and common == (0x70, 0x7F):
            lines.append("has_shared_7x = 1")
    lines.append("Scratch_start = 0x%02X" % scratch_address(family, facts, usable))
    if eeprom_bytes:
        lines.append("data_eeprom = %d" % (eeprom_bytes // 16))
        lines.append("eeprom_alg = %d" % eeprom_algorithm(family, registers, eeprom_bytes, write_types.get(name, 0),
                                                                     name in flash_blocks))
    lines.append("stacksize = %d" % STACK_DEPTH[family])
    if "OSCCAL" in registers and family != 3:
        lines.append("osccal_location = 0x%02X" % registers["OSCCAL"])
    if name in icd_types:
        lines.append("icd_type = %d" % icd_types[name])
    if name in device_ids:
        device_id, mask, algorithm = device_ids[name]
        lines.append("hw_device_id = 0x%04X" % device_id)
        lines.append("hw_device_mask = 0x%04X" % mask)
        lines.append("programming_algorithm = %d" % algorithm)
    elif name in write_types:
        lines.append("programming_algorithm = %d" % write_types[name])
    if name in flash_blocks:
        lines.append("flash_write_block = %d" % flash_blocks[name][0])
        lines.append("flash_erase_block = %d" % flash_blocks[name][1])
    ports = header_part[1] if header_part else port_masks(family, registers, bits)
    for letter, mask in sorted(ports.items()):
        lines.append("port_%s = 0x%02X" % (letter.lower(), mask))
    peripherals = peripheral_fields(family, registers, bits)
    if peripherals["ADC_CHANNELS"] == 0 and "ADCON0" in registers and name in ADC_CHANNEL_TABLE:
        # The header names no AN bits: the data sheet's count, from tables/adc_channels.txt.
        peripherals["ADC_CHANNELS"] = ADC_CHANNEL_TABLE[name]
    places = gf.bit_places(header)
    peripherals.update(uart_pins(name, registers, places, peripherals["has_uart"], peripherals["has_uart2"]))
    if family == 3:
        peripherals.update(pic18_kinds(name, registers, places))
    elif family == 1:
        peripherals.update(pic14_kinds(name, registers, places))
    for field, value in peripherals.items():
        if value:
            lines.append("%s = %d" % (field, value))
    sources = interrupt_sources(family, places, interrupt_table)
    if sources:
        lines.append("intchecks = 0x%012X" % sources)
    slots, left_out = part_slots(facts, family, fuse_table, SLOT_CAPACITY[family])
    if left_out:
        lines.append("# settings without keywords: " + ", ".join(left_out))
    for keyword, word, mask, value in slots:
        lines.append("fuse = %-12s %2d 0x%04X 0x%04X" % (keyword, word, mask, value))
    return family, name, lines, [s[0] for s in slots]


def forced_fuses(debugger_file):
    """The keywords a debugger source forces."""
    with open(os.path.join(DEVICES, "debuggers", debugger_file)) as f:
        for line in f:
            key, _, value = line.split("#", 1)[0].partition("=")
            if key.strip() == "forced_fuses":
                return value.split()
    return []


def main():
    fuse_table = FuseTable(os.path.join(TABLES, "fuses.txt"))
    icd_types = {row[0]: int(row[1]) for row in read_table("debuggers.txt")}
    interrupt_table = read_interrupt_table()
    write_types = {row[0]: int(row[1]) for row in read_table("program_writes.txt")}
    flash_blocks = {row[0]: (int(row[1]), int(row[2])) for row in read_table("flash_blocks.txt")}
    device_ids = {row[0]: (int(row[1], 0), int(row[2], 0), int(row[3])) for row in read_table("device_ids.txt")}
    parts = [p for p, c in gf.list_parts_by_class() if c in gf.CLASSIC_CLASSES]
    parts += ["p" + name[3:].lower() for name in HEADER_PARTS]
    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count()) as pool:
        drafts = list(pool.map(lambda p: draft(p, fuse_table, icd_types, interrupt_table, write_types, flash_blocks,
                                                          device_ids), parts))
    drafts.sort(key=lambda d: (d[0], d[1]))

    debuggers = sorted(f for f in os.listdir(os.path.join(DEVICES, "debuggers")) if f.endswith(".icd"))
    keywords = []
    for _, _, _, used in drafts + [(None, None, None, forced_fuses(d)) for d in debuggers]:
        for k in used:
            if k not in keywords:
                keywords.append(k)
    text_bytes = sum(len(k) + 1 for k in keywords)
    if len(keywords) > 255 or text_bytes > 2044:
        sys.exit("the keyword list would hold %d keywords in %d bytes; the format holds 255 in 2,044"
                 % (len(keywords), text_bytes))

    parts_dir = os.path.join(DEVICES, "parts")
    os.makedirs(parts_dir, exist_ok=True)
    for old in os.listdir(parts_dir):
        os.remove(os.path.join(parts_dir, old))
    for _, name, lines, _ in drafts:
        with open(os.path.join(parts_dir, name + ".part"), "w") as f:
            f.write("\n".join(lines) + "\n")
    with open(os.path.join(DEVICES, "keywords.txt"), "w") as f:
        f.write("# The #fuses keyword list of devices.dat in order (index 1 first); written by the importer.\n")
        f.write("\n".join(keywords) + "\n")
    with open(os.path.join(DEVICES, "records.txt"), "w") as f:
        f.write("# The records of devices.dat after the two keyword records, in order; written by the importer.\n")
        f.write("\n".join(["debuggers/" + d for d in debuggers] + ["parts/%s.part" % d[1] for d in drafts]) + "\n")
    print("%d parts, %d keywords in %d bytes" % (len(drafts), len(keywords), text_bytes))


if __name__ == "__main__":
    main()
