#!/usr/bin/env python3
"""Drafts the PIC18 timer, watchdog and CCP register table (compiler/builtins/TimerRegisters.cpp).

In: the PIC18 part sources (devices/parts/PIC18*.part) and each part's gputils .inc header. Out, on
standard output, one table row per set of parts whose headers agree: T2CON, T3CON, T4CON, PR4, TMR4,
WDTCON, CCP1CON to CCP5CON (the header's CCPnCON; without one, the 18F452's address where the header
has an ECCP control register there, else ECCPnCON), CCPR1L to CCPR5L likewise, and the CCP
timer-choice bits of T3CON
(2: T3CCP1 at bit 3 and T3CCP2 or T3ECCP1 at bit 6; 1: T3CCP1 alone; 0: none); 0 where the header
names no such register. Run by developers after parts are added; paste the rows into the table. A
test compares the table with the headers again.
"""

import collections
import glob
import os
import re

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
parts = sorted(os.path.basename(p)[:-5] for p in glob.glob(ROOT + '/devices/parts/PIC18*.part'))
CLASSIC_CCP = [0xFBD, 0xFBA, 0xFB7, 0xF73, 0xF70]
def equates(name):
    inc = '/usr/share/gputils/header/p%s.inc' % name[3:].lower()
    if not os.path.exists(inc): return None
    regs, bits, section = {}, {}, None
    for line in open(inc, errors='replace'):
        m = re.match(r';-+\s*(\S+) Bits', line)
        if m: section = m.group(1); continue
        m = re.match(r"(\w+)\s+EQU\s+H'([0-9A-Fa-f]+)'", line)
        if m:
            if section is None: regs.setdefault(m.group(1), int(m.group(2), 16))
            else: bits.setdefault((section, m.group(1)), int(m.group(2), 16))
    return regs, bits
rows = collections.OrderedDict()
for p in parts:
    e = equates(p)
    if e is None: continue
    regs, bits = e
    r = lambda n: regs.get(n, 0)
    ccp, ccpr = [], []
    for n in range(1, 6):
        classic = CLASSIC_CCP[n - 1]
        names = [k for k, v in regs.items() if v == classic]
        if r('CCP%dCON' % n):
            ccp.append(r('CCP%dCON' % n))
            ccpr.append(r('CCPR%dL' % n))
        elif any(re.fullmatch(r'E?CCP\dCON', k) for k in names):
            ccp.append(classic)
            ccpr.append(classic + 1)
        else:
            ccp.append(r('ECCP%dCON' % n))
            ccpr.append(r('ECCPR%dL' % n))
    kind = 0
    if bits.get(('T3CON', 'T3CCP1')) == 3:
        kind = 2 if 6 in (bits.get(('T3CON', 'T3CCP2')), bits.get(('T3CON', 'T3ECCP1'))) else 1
    key = (r('T2CON'), r('T3CON'), r('T4CON'), r('PR4'), r('TMR4'), r('WDTCON'), tuple(ccp), tuple(ccpr), kind)
    rows.setdefault(key, []).append(p[3:])
out = []
for k, v in rows.items():
    names = ' '.join(v)
    lines, cur = [], ''
    for w in v:
        if len(cur) + len(w) + 1 > 100: lines.append(cur); cur = w
        else: cur = (cur + ' ' + w).strip()
    lines.append(cur)
    names = '"\n     "'.join(l + ' ' if i < len(lines) - 1 else l for i, l in enumerate(lines))
    t2, t3, t4, pr4, tmr4, wdt, ccp, ccpr, kind = k
    h = lambda x: '0x%X' % x if x else '0'
    out.append('    {"%s",\n     {%s, %s, %s, %s, %s, %s, {%s}, {%s}, %d}},' % (names, h(t2), h(t3), h(t4), h(pr4), h(tmr4), h(wdt), ', '.join(h(c) for c in ccp), ', '.join(h(c) for c in ccpr), kind))
print('\n'.join(out))
