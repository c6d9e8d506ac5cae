#!/usr/bin/env python3
"""Writes a TDB database of about SIZE bytes with ELEMENTS elements: a
function with three ranges per element, then phases of two sublattices over
groups of elements, each with its end-member G parameters (referring to the
element functions), magnetic parameters and interaction parameters of
orders 0 to 2 written over continuation lines, as published databases do.
Deterministic for a given seed.
    gentdb.py SIZE ELEMENTS [SEED] > x.tdb
"""
import random
import sys

size = int(sys.argv[1])
nel = int(sys.argv[2])
rng = random.Random(int(sys.argv[3]) if len(sys.argv) > 3 else 1)
first = "ABCDFGHIKLMNORSUWXYZ"
second = "ABCDEFGHIKLMNORSUVWXYZ"
symbols = sorted({a + b for a in first for b in second})
rng.shuffle(symbols)
els = sorted(symbols[:nel])
out = sys.stdout
written = 0


def put(text):
    global written
    out.write(text)
    written += len(text)


def num(a, b, digits=4):
    return "%.*f" % (digits, rng.uniform(a, b))


def term(a, b, digits=4):
    """A number with its sign, to follow another term."""
    return "%+.*f" % (digits, rng.uniform(a, b))


put("$ Generated database: %d elements\n" % nel)
put(" ELEMENT /-   ELECTRON_GAS  0.0000E+00  0.0000E+00  0.0000E+00!\n")
put(" ELEMENT VA   VACUUM        0.0000E+00  0.0000E+00  0.0000E+00!\n")
for e in els:
    put(" ELEMENT %-4s BCC_A2  %s  %s  %s!\n" % (e, num(10, 200), num(1000, 9000, 1), num(10, 60, 3)))
put(" TYPE_DEFINITION %% SEQ *!\n")
for e in els:
    put(" FUNCTION GHSER%s 298.15 %s+%s*T-%s*T*LN(T)\n     %s*T**2-%sE-07*T**3+%s*T**(-1); %s Y\n"
        "     %s+%s*T-%s*T*LN(T)+%sE+31*T**(-9); %s Y\n     %s; 6000 N REF1 !\n"
        % (e, num(-9000, -1000, 3), num(100, 200), num(20, 30), term(-0.01, 0.01, 8), num(1, 9, 5),
           num(1000, 99999, 0), num(500, 1500, 2), num(-40000, -10000, 3), num(200, 350, 5),
           num(40, 50, 3), num(1, 9, 5), num(1800, 3000, 2), num(-50000, -10000, 2)))
put(" PHASE LIQUID %%  1  1.0  !\n CONSTITUENT LIQUID :%s : !\n" % ",".join(els))
for e in els:
    put("   PARAMETER G(LIQUID,%s;0) 298.15 +%s-%s*T+GHSER%s#; 6000 N REF1 !\n"
        % (e, num(5000, 30000, 3), num(5, 15, 6), e))
k = 0
while written < size:
    k += 1
    group = sorted(rng.sample(els, min(4, len(els))))
    name = "PH%d_%s" % (k, group[0])
    put(" TYPE_DEFINITION & GES A_P_D %s MAGNETIC  -1.0    4.00000E-01 !\n" % name)
    put(" PHASE %s %%&  2 1   3 !\n CONSTITUENT %s :%s : VA :  !\n" % (name, name, ",".join(group)))
    for e in group:
        put("   PARAMETER G(%s,%s:VA;0)  298.15 +%s%s*T+GHSER%s#;   6000 N REF2 !\n"
            % (name, e, num(1000, 20000, 3), term(-10, 10, 5), e))
        put("   PARAMETER TC(%s,%s:VA;0) 298.15 %s; 6000 N REF2 !\n" % (name, e, num(-1000, 1000, 1)))
    for i in range(len(group)):
        for j in range(i + 1, len(group)):
            for order in range(3):
                put("   PARAMETER G(%s,%s,%s:VA;%d) 298.15 %s%s*T\n      %s*T*LN(T); 6000 N REF3 !\n"
                    % (name, group[i], group[j], order, num(-90000, 90000, 2), term(-30, 30, 4),
                       term(-5, 5, 4)))
