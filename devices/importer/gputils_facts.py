"""Facts about PIC parts as gputils gives them.

In: a part name. Out: what `gpasm -s -p PART` prints (class, memory sizes, ID and configuration
addresses, every configuration setting with its options), the register and bit names of the part's
.inc header, the RAM ranges of its .lkr linker script and the processor id of its COFF objects.
"""

import os
import re
import struct
import subprocess
import tempfile

GPUTILS = "/usr/share/gputils"

CLASSIC_CLASSES = {"PIC12": 0, "PIC14": 1, "PIC16E": 3}  # gpasm class -> family byte


def run_gpasm_properties(part):
    out = subprocess.run(["gpasm", "-s", "-p", part], capture_output=True, text=True)
    return out.stdout


def list_parts_by_class():
    """Every part `gpasm -s` describes, as (name, class) in gpasm's order."""
    text = subprocess.run(["gpasm", "-s"], capture_output=True, text=True).stdout
    parts = []
    name = None
    for line in text.splitlines():
        if line.startswith("Names"):
            name = line.split(":", 1)[1].split(",")[1].strip()
        elif line.startswith("Class") and name:
            parts.append((name, line.split(":", 1)[1].strip()))
            name = None
    return parts


def parse_properties(text):
    """The facts of one `gpasm -s -p PART` listing."""
    facts = {"words": [], "names": []}
    word = None
    setting = None
    for line in text.splitlines():
        key, _, value = line.partition(":")
        key = key.strip()
        value = value.strip()
        if line.startswith("  Config Word"):
            m = re.search(r"address = (0x[0-9A-Fa-f]+), mask = (0x[0-9A-Fa-f]+), default = (0x[0-9A-Fa-f]+)", line)
            word = {"address": int(m.group(1), 16), "mask": int(m.group(2), 16),
                    "default": int(m.group(3), 16), "settings": []}
            facts["words"].append(word)
        elif key == "Directive":
            setting = {"name": value, "options": []}
            word["settings"].append(setting)
        elif key == "Option":
            m = re.match(r"(\S+)\s*=\s*(0x[0-9A-Fa-f]+)", value)
            setting["options"].append((m.group(1), int(m.group(2), 16)))
        elif key == "Names":
            facts["names"] = [n.strip() for n in value.split(",")]
        elif key in ("Class", "Header File", "Linker Script"):
            facts[key] = value
        elif key in ("Bank Size", "Bank Number", "Page Size", "Page Number"):
            facts[key] = int(value.split()[0])
        elif key == "Program Size":
            number, unit = value.split()
            facts["program_words"] = int(number) // 2 if unit == "bytes" else int(number)
        elif key in ("Access Split", "Max. RAM Addr.", "Config"):
            facts[key] = int(value, 16)
        elif key in ("Common RAM", "Idlocs Range", "EEPROM Range", "Config Range"):
            low, high = value.split("-")
            facts[key] = (int(low, 16), int(high, 16))
    return facts


def header_configuration(path):
    """The configuration settings an .inc header gives as `_SETTING_OPTION EQU H'....'` lines, as
    gpasm -s prints them: each setting's options with their values inside the setting's mask (the
    bits in which its options differ)."""
    settings, inside = {}, False
    with open(path, encoding="latin-1") as f:
        for line in f:
            if re.match(r";\s*Configuration Bits", line):
                inside = True
                continue
            m = re.match(r"\s*_(\w+)_([A-Za-z0-9]+)\s+EQU\s+H'([0-9A-Fa-f]+)'", line)
            if inside and m:
                settings.setdefault(m.group(1), []).append((m.group(2), int(m.group(3), 16)))
    result = []
    for name, options in settings.items():
        every, some = ~0, 0
        for _, value in options:
            every &= value
            some |= value
        mask = some & ~every
        result.append({"name": name, "options": [(option, value & mask) for option, value in options]})
    return result


def header_part_properties(part, cls):
    """The facts gpasm -s would print for a part it describes not, from its .inc header and .lkr
    script: program size (the last program word of the script's code pages), ID words and the
    configuration word (the script's .idlocs and .config pages), the configuration settings of the
    header; the class as given."""
    header, script = "p%s.inc" % part[1:], "%s_g.lkr" % part[1:]
    facts = {"names": ["pic" + part[1:], part], "Class": cls, "Header File": header, "Linker Script": script}
    code_end, config = 0, None
    for line in _lkr_lines(os.path.join(GPUTILS, "lkr", script)):
        words = line.split()
        fields = dict(w.split("=", 1) for w in words[1:] if "=" in w)
        if words[0] != "CODEPAGE":
            continue
        start, end = int(fields["START"], 16), int(fields["END"], 16)
        if fields["NAME"] == ".idlocs":
            facts["Idlocs Range"] = (start, end)
        elif fields["NAME"] == ".config":
            config = start
        elif fields["NAME"] not in (".devid", ".calib") and end < 0x2000:
            code_end = max(code_end, end + 1)
    facts["program_words"] = code_end
    facts["words"] = [{"address": config, "mask": 0, "default": 0,
                       "settings": header_configuration(os.path.join(GPUTILS, "header", header))}]
    return facts


def setting_mask(setting):
    """The bits a setting covers: every bit that one of its options sets."""
    mask = 0
    for _, value in setting["options"]:
        mask |= value
    return mask


def _header_entries(path):
    """(section, name, value) of every EQU of an .inc file's register list: section "" for a register
    (value its address), else the register whose bit it is (value the bit number)."""
    section = None  # None before the register list, "" in it, else the register whose bits follow
    with open(path, encoding="latin-1") as f:
        for line in f:
            heading = re.match(r";-+\s*(.*?)\s*-*\s*$", line)
            if heading and heading.group(1):
                title = heading.group(1)
                if title.startswith("Register Files"):
                    section = ""
                elif title.endswith("Bits") and section is not None:
                    section = title[:-4].strip()
                continue
            if re.match(r";\s*(RAM Definition|Configuration Bits|Config)", line):
                if section is not None:
                    break
            m = re.match(r"\s*(\w+)\s+EQU\s+H'([0-9A-Fa-f]+)'", line)
            if m and section is not None:
                yield section, m.group(1), int(m.group(2), 16)


def parse_header(path):
    """Registers (name -> address) and bit names (name -> (register section, bit)) of an .inc file."""
    registers, bits = {}, {}
    for section, name, value in _header_entries(path):
        if section == "":
            registers.setdefault(name, value)
        else:
            bits.setdefault(name, (section, value))
    return registers, bits


def bit_places(path):
    """Every named bit of an .inc file as (register address, bit name, bit number); a name the header
    gives in several registers appears once for each."""
    registers, places = {}, set()
    entries = list(_header_entries(path))
    for section, name, value in entries:
        if section == "":
            registers.setdefault(name, value)
    for section, name, value in entries:
        if section != "" and section in registers:
            places.add((registers[section], name, value))
    return places


def _lkr_lines(path):
    """The lines of a linker script outside #IFDEF blocks (their #ELSE branches are kept)."""
    stack = []
    with open(path) as f:
        for line in f:
            line = line.split("//")[0].strip()
            if line.startswith("#IFDEF") or line.startswith("#IFNDEF"):
                stack.append(line.startswith("#IFNDEF"))
                continue
            if line.startswith("#ELSE"):
                stack[-1] = not stack[-1]
                continue
            if line.startswith("#FI"):
                stack.pop()
                continue
            if all(stack) and line:
                yield line


def parse_linker_script(path):
    """Usable data ranges (not PROTECTED DATABANK, SHAREBANK and ACCESSBANK) and program pages."""
    ram, pages = [], []
    for line in _lkr_lines(path):
        words = line.split()
        kind = words[0]
        fields = dict(w.split("=", 1) for w in words[1:] if "=" in w)
        protected = "PROTECTED" in words
        if kind in ("DATABANK", "SHAREBANK", "ACCESSBANK") and not protected:
            ram.append((int(fields["START"], 16), int(fields["END"], 16)))
        elif kind == "CODEPAGE" and not protected:
            pages.append((int(fields["START"], 16), int(fields["END"], 16)))
    return ram, pages


def coff_processor_id(part):
    """The processor id gpasm writes into the COFF optional header of an object for the part."""
    with tempfile.TemporaryDirectory() as tmp:
        source = os.path.join(tmp, "empty.asm")
        obj = os.path.join(tmp, "empty.o")
        with open(source, "w") as f:
            f.write("\tend\n")
        subprocess.run(["gpasm", "-c", "-p", part, source, "-o", obj], check=True, capture_output=True)
        with open(obj, "rb") as f:
            data = f.read()
    # File header (20 bytes), then the optional header: magic (2), version (4), processor type (4).
    return struct.unpack_from("<I", data, 26)[0]
