#!/usr/bin/env python3
"""Writes a well-formed LIST-DATA listing of about SIZE bytes to standard output.

Seeded and deterministic: the same SIZE and SEED give the same bytes. The
listing has two or three elements, many phases with long parameter lists
(reference-state terms, magnetic parameters, interactions) and a long
function list of piecewise functions with continuation lines.

    genlisting.py SIZE_BYTES [SEED] [--forms] [--elements N] > listing.dat

--forms writes, besides, the other forms in which a listing may hold its
parts: a range on a parameter's own line with the next range on the next
line, a left side continued on the next line, "*** UNASSESSED", sublattice
and constituent lists over several lines, the magnetic model's lines and
lines that run past column 80. --elements N (2 to 12) gives a system of N
elements.
"""
import random
import sys

ELEMENTS = [("AL", "FCC_A1"), ("CU", "FCC_A1"), ("ZN", "HCP_ZN")]
# The further elements of a larger system (--elements).
MORE = [("CR", "BCC_A2"), ("FE", "BCC_A2"), ("NI", "FCC_A1"), ("MG", "HCP_A3"), ("C", "GRAPHITE"),
        ("MO", "BCC_A2"), ("SI", "DIAMOND_A4"), ("TI", "HCP_A3"), ("V", "BCC_A2")]
PHASES = ["LIQUID", "FCC_A1", "BCC_A2", "HCP_A3", "SIGMA", "GAMMA_D83", "THETA", "ETA"]


def number(rng, digits=6):
    return f"{rng.uniform(-90000, 90000):.{rng.randint(1, digits)}f}"


def terms(rng):
    terms = [number(rng)]
    for _ in range(rng.randint(1, 4)):
        kind = rng.randint(0, 4)
        sign = rng.choice("+-")
        if kind == 0:
            terms.append(f"{sign}{abs(rng.uniform(0.1, 400)):.4f}*T")
        elif kind == 1:
            terms.append(f"{sign}{abs(rng.uniform(1, 60)):.5f}*T*LN(T)")
        elif kind == 2:
            terms.append(f"{sign}{rng.uniform(1, 9):.5f}E-0{rng.randint(1, 9)}*T**{rng.randint(2, 3)}")
        elif kind == 3:
            terms.append(f"{sign}{rng.randint(1000, 99999)}*T**(-1)")
        else:
            terms.append(f"{sign}GHSER{rng.choice(ELEMENTS)[0]}")
    if terms[0][0] not in "+-":
        terms[0] = "+" + terms[0]
    return terms


def expression(rng, head, put):
    """Writes head and the expression, going on in continuation lines so that
    no line passes column 80."""
    line = head
    for t in terms(rng):
        if len(line) + len(t) > 80:
            put(line)
            line = "       "
        line += t
    put(line)


def forms_phase(rng, els, put):
    """A phase in the further forms a listing may hold its parts in."""
    phase = rng.choice(["SIGMA", "MU_PHASE", "LAVES_C14"])
    nsub = rng.randint(3, 5)
    sites = [str(rng.randint(1, 9)) for _ in range(nsub)]
    names = [e for e, _ in els]
    put(f" {phase}")
    put("                           EXCESS MODEL IS REDLICH-KISTER_MUGGIANU")
    if rng.random() < 0.5:
        put("                      ADDITIONAL CONTRIBUTION FROM MAGNETIC ORDERING")
        put("                      ANTIFERROMAGNETIC FACTOR     -1.000000")
        put("       Magnetic function below Curie Temperature")
        put("       +1-.905299383*TAO**(-1)-.153008346*TAO**3-.00680037095*TAO**9")
    put(f"  {nsub} SUBLATTICES, SITES  " + ":  ".join(sites))
    # The constituents over several lines: each line ends with a separator.
    lists = [",".join(rng.sample(names, rng.randint(1, len(names)))) for _ in range(nsub)]
    text = " : ".join(lists)
    line = "    CONSTITUENTS: "
    for part in text.replace(",", ", ").split(" "):
        part = part.strip()
        if not part:
            continue
        if len(line) + len(part) > 70 and line.rstrip()[-1:] in (",", ":"):
            put(line.rstrip())
            line = "      "
        line += part if part != ":" else " : "
    put(line.rstrip())
    put("")
    first = [l.split(",")[0] for l in lists]
    array = ":".join(first)
    el = first[0]
    ref = dict(els)[el]
    # A range on the parameter's own line, the next range on the next line.
    put(f"    G({phase},{array};0)-H298({ref},{el};0)  = 298.15<T< 1000.00: +{rng.randint(1, 9)}*T")
    put(f"       1000.00<T< 6000.00: {terms(rng)[0]}")
    # Reference-state terms with a coefficient and a range that runs past
    # column 80, where the line is cut: its limit stands, its expression
    # does not.
    ref2 = dict(els)[first[-1]]
    put(f"    G({phase},{array};3)-3 H298({ref},{el};0)-H298({ref2},{first[-1]};0)  = 298.15<T< 1000.00: +1*T+1*T**2")
    put(f"       1000.00<T< 6000.00: {terms(rng)[0]}")
    # A left side continued on the next line.
    put(f"    G({phase},{array};1)-H298({ref},{el};0)")
    put(f"       -{rng.randint(2, 5)} H298({ref},{el};0)  = {terms(rng)[0]}")
    put(f"    G({phase},{array};2)-H298({ref},{el};0)  = *** UNASSESSED")
    # A line that runs past column 80: what lies beyond is not read.
    long = f"    TC({phase},{array};0)  = {number(rng, 2)}"
    put(long + " " * max(1, 81 - len(long)) + "+999*T")
    if len(lists[0].split(",")) > 1:
        a, b = lists[0].split(",")[:2]
        put(f"    L({phase},{a},{b}:" + ":".join(first[1:]) + f";0)  = {terms(rng)[0]}")
    put("")


def main():
    args = sys.argv[1:]
    forms = "--forms" in args
    nel = None
    if "--elements" in args:
        at = args.index("--elements")
        nel = int(args[at + 1])
        del args[at:at + 2]
    args = [a for a in args if a != "--forms"]
    size = int(args[0])
    rng = random.Random(int(args[1]) if len(args) > 1 else 1)
    if nel is None:
        nel = 3 if rng.random() < 0.5 else 2
    els = (ELEMENTS + MORE)[:nel]
    out = sys.stdout
    written = 0

    def put(line):
        nonlocal written
        out.write(line + "\n")
        written += len(line) + 1

    put(" OUTPUT FROM GIBBS ENERGY SYSTEM ON LINUX")
    put(" FROM DATABASE: BENCH")
    if forms:
        put(" FUNCTIONS VALID FOR     298.15<T<  6000.00 K")
    put("")
    put(" ELEMENT STABLE ELEMENT REFERENCE  MASS        H298-H0     S298")
    put(" -1  /-   ELECTRON_GAS             0.0000E+00  0.0000E+00  0.0000E+00")
    put("  0  VA   VACUUM                   0.0000E+00  0.0000E+00  0.0000E+00")
    for i, (el, ref) in enumerate(els, 1):
        put(f"{i:>3} {el:<4} {ref:<24} 2.6982E+01  4.5773E+03  2.8322E+01")
    put("")
    put(" SPECIES                   STOICHIOMETRY")
    for i, (el, _) in enumerate(els, 1):
        put(f"   {i} {el:<26}{el}")
    put("")
    functions = max(4, size // 40000)
    funcsize = functions * 230
    names = ",".join(e for e, _ in els)
    while written < size - funcsize:
        if forms and rng.random() < 0.3:
            forms_phase(rng, els, put)
            continue
        phase = rng.choice(PHASES)
        put(f" {phase}")
        put("                           EXCESS MODEL IS REDLICH-KISTER_MUGGIANU")
        put("  2 SUBLATTICES, SITES  1:  3")
        put(f"    CONSTITUENTS: {names} : VA")
        put("")
        for el, ref in els:
            coef = rng.choice(["", "2 ", "- 3 "])
            ref2 = f"-{coef}H298({ref},{el};0)" if not coef.startswith("-") else f"{coef}H298({ref},{el};0)"
            expression(rng, f"    G({phase},{el}:VA;0){ref2}  = ", put)
            put(f"    TC({phase},{el}:VA;0)  = {number(rng, 2)}")
            put(f"    BMAGN({phase},{el}:VA;0)  = +{rng.uniform(0, 3):.3f}")
        for a in range(nel):
            for b in range(a + 1, nel):
                for order in range(rng.randint(1, 3)):
                    expression(rng, f"    L({phase},{els[a][0]},{els[b][0]}:VA;{order})  = ", put)
        put("")
    put(" SYMBOL  STATUS    VALUE/FUNCTION")
    for i in range(1, functions + 1):
        put(f"{i:>4} F{i:<7} 20000000")
        lo = 298.15
        for _ in range(rng.randint(1, 3)):
            hi = lo + rng.uniform(100, 2000)
            expression(rng, f"       {lo:>7.2f}<T<{hi:>8.2f}: ", put)
            lo = hi
    put("")


if __name__ == "__main__":
    main()
