"""The #fuses keywords of a part, from its configuration settings and the hand table tables/fuses.txt.

In: the configuration words gpasm prints for a part. Out: the part's keyword slots, in gpasm's order,
each (keyword, configuration-word number, mask, value), at most as many as the record holds; and the
settings left out for want of slots.
"""

import re


class FuseTable:
    def __init__(self, path):
        self.rules = []
        with open(path) as f:
            for line in f:
                line = line.split("#", 1)[0].strip()
                if not line:
                    continue
                setting, option, keyword, rank = line.split()
                self.rules.append((re.compile(setting), re.compile(option), keyword, int(rank)))

    def keyword(self, setting, option):
        """(keyword, gathered, rank) of a pair, or None when no rule gives it one."""
        for setting_re, option_re, keyword, rank in self.rules:
            if not setting_re.fullmatch(setting):
                continue
            m = option_re.fullmatch(option)
            if not m:
                continue
            gathered = keyword.startswith("+")
            keyword = keyword.lstrip("+")
            for i, group in enumerate(m.groups(), start=1):
                keyword = keyword.replace("$%d" % i, group)
            return keyword, gathered, rank
        return None


def word_number(family, word_address, first_address):
    """Configuration-word number (1-based) and the shift of a configuration byte or word in it.

    PIC18 configuration bytes pair into 16-bit words counted from the start of the configuration range
    (0x300000, or the end of program memory on parts that keep their configuration in flash); the
    other families number their configuration words from the first one."""
    if family == 3:
        offset = word_address - first_address
        return offset // 2 + 1, 8 * (offset % 2)
    return word_address - first_address + 1, 0


def part_slots(facts, family, table, capacity):
    """The keyword slots of a part and the names of the settings left out."""
    first_address = facts["words"][0]["address"] if facts["words"] else 0
    if family == 3:
        first_address = facts["Config Range"][0]
    # Every setting with the keywords of its options: (rank, order, setting name, word, [(kw, mask, value, gathered)])
    candidates = []
    for word in facts["words"]:
        number, shift = word_number(family, word["address"], first_address)
        for setting in word["settings"]:
            mask = 0
            for _, value in setting["options"]:
                mask |= value
            entries, rank = [], 9
            for option, value in setting["options"]:
                found = table.keyword(setting["name"], option)
                if found is None:
                    continue
                keyword, gathered, option_rank = found
                if any(e[0] == keyword for e in entries):
                    continue  # two options of one setting with one keyword: the first keeps it
                entries.append((keyword, mask << shift, value << shift, gathered))
                rank = min(rank, option_rank)
            if entries:
                candidates.append((rank, len(candidates), setting["name"], number, entries))

    # Choose settings by rank while slots remain; a setting is taken whole or not at all.
    chosen, slots_used, left_out = set(), {}, []
    for rank, order, name, number, entries in sorted(candidates):
        new = [e[0] for e in entries if not (e[3] and slots_used.get(e[0]) == number)]
        clash = [e[0] for e in entries if e[0] in slots_used and not (e[3] and slots_used[e[0]] == number)]
        if clash:
            left_out.append("%s (keyword %s already used)" % (name, clash[0]))
            continue
        if len(slots_used) + len(new) > capacity:
            left_out.append("%s (no room)" % name)
            continue
        for keyword in new:
            slots_used[keyword] = number
        chosen.add(order)

    # Lay the chosen settings out in gpasm's order, gathering "+" keywords into one slot.
    slots, index = [], {}
    for rank, order, name, number, entries in candidates:
        if order not in chosen:
            continue
        for keyword, mask, value, gathered in entries:
            if keyword in index:
                slot = slots[index[keyword]]
                slot[2] |= mask
                slot[3] |= value
            else:
                index[keyword] = len(slots)
                slots.append([keyword, number, mask, value])
    return [tuple(s) for s in slots], left_out
