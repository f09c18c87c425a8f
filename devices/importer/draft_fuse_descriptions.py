#!/usr/bin/env python3
"""Drafts the descriptions of the #fuses keywords that the IDE's fuse lists show.

In: gputils (gpasm -s and the option comments of the .inc headers, such as "HS oscillator"), the hand
table devices/tables/fuses.txt and devices/keywords.txt. Out: compiler/data/fuses.txt, one line per
keyword of keywords.txt in its order: the keyword, one blank, the description most parts' headers give
the options that make the keyword; "?" where no header gives one.

Run by developers after the keyword list changes; review the result before committing (several
options gathered into one keyword, such as the code-protection blocks, need a description of the whole).
"""

import collections
import concurrent.futures
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gputils_facts as gf  # noqa: E402
from fuse_keywords import FuseTable  # noqa: E402

DEVICES = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUTPUT = os.path.join(os.path.dirname(DEVICES), "compiler", "data", "fuses.txt")


def option_comments(header_text, setting, option):
    """The comments a header gives one option: "; SETTING = OPTION  text" lines, or the comment of an
    "_SETTING_OPTION" or "_OPTION_SETTING" symbol (with or without the word suffix)."""
    s, o = re.escape(setting), re.escape(option)
    patterns = [r"^;\s+%s\s*=\s*%s\s+(\S.*)$" % (s, o),
                r"^_%s_%s(?:_\w+)?\s+EQU\s+\S+\s*;\s*(\S.*)$" % (s, o),
                r"^_%s_%s(?:_\w+)?\s+EQU\s+\S+\s*;\s*(\S.*)$" % (o, s)]
    for pattern in patterns:
        found = re.findall(pattern, header_text, re.MULTILINE)
        if found:
            return [f.strip() for f in found[:1]]
    return []


def part_descriptions(part, table):
    facts = gf.parse_properties(gf.run_gpasm_properties(part))
    facts.setdefault("Header File", "p%s.inc" % part)
    try:
        with open(os.path.join(gf.GPUTILS, "header", facts["Header File"]), errors="replace") as f:
            text = f.read()
    except OSError:
        return []
    found = []
    for word in facts["words"]:
        for setting in word["settings"]:
            for option, _ in setting["options"]:
                keyword = table.keyword(setting["name"], option)
                if keyword is None:
                    continue
                for comment in option_comments(text, setting["name"], option):
                    found.append((keyword[0], comment))
    return found


def main():
    table = FuseTable(os.path.join(DEVICES, "tables", "fuses.txt"))
    with open(os.path.join(DEVICES, "keywords.txt")) as f:
        keywords = [line.strip() for line in f if line.strip() and not line.startswith("#")]
    parts = [p for p, c in gf.list_parts_by_class() if c in gf.CLASSIC_CLASSES]
    counts = collections.defaultdict(collections.Counter)
    with concurrent.futures.ThreadPoolExecutor(max_workers=3) as pool:
        for found in pool.map(lambda p: part_descriptions(p, table), parts):
            for keyword, comment in found:
                counts[keyword][comment] += 1
    with open(OUTPUT, "w") as f:
        for keyword in keywords:
            common = counts[keyword].most_common(1)
            f.write("%s %s\n" % (keyword, common[0][0] if common else "?"))
    print("%d keywords, %d without a description" % (len(keywords), sum(1 for k in keywords if not counts[k])))


if __name__ == "__main__":
    main()
