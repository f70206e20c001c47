#!/usr/bin/python3
"""Writes FormatNumberGrid.inc, the table of texts the number format must give.

The texts are computed here, independently of the program: each value is
rounded once from its decimal literal to the nearest single (exact rational
arithmetic), its exact binary value is rounded half-even in decimal arithmetic
and the result is laid out by the written rules of each letter:

  f  exactly d digits after the ".", rounded; a value of 10^18 or more in
     magnitude is written as under g with 18 significant digits;
  e  one digit, ".", d - 1 further digits, "E", the exponent's sign and at
     least three exponent digits;
  g  at most d significant digits without trailing zeros (nor a trailing
     "."); plain when the exponent e of the rounded value written as
     0.ddd x 10^e lies in -3..d, else one digit, "." and the other digits,
     "E", a "-" only for a negative exponent and the exponent without
     leading zeros;

negative values start with "-" (a negative zero is zero) and the text is
right-aligned in the field width, never cut.

Every value is written in every letter with every precision from 2 to 8, the
field width cycling through 5 to 20 over the whole table.

Usage: make_format_number_grid.py [OUT]    writes OUT (default: standard output)
       make_format_number_grid.py --check FILE    fails when FILE differs
"""
import struct
import sys
from decimal import Decimal, ROUND_HALF_EVEN, getcontext
from fractions import Fraction

getcontext().prec = 200  # far more than any single needs: every step is exact

# The values as C++ literals, in table order.
VALUES = [
    "1e-12f", "2.5e-9f", "3.14159e-5f", "0.000123456f", "0.0049999f", "0.05f",
    "0.125f", "0.375f", "0.5f", "0.95f", "0.999999f", "1.0f", "2.5f", "7.77777f",
    "12.3456789f", "99.995f", "1234.5678f", "-0.001234f", "-42.4242f",
    "-987654.3f", "-1e9f", "65536.0f", "1e10f", "123456789012.0f", "1e12f",
    "0.0f",
]
LETTERS = "feg"
DECIMALS = range(2, 9)
WIDTHS = range(5, 21)

HEADER = """\
// Generated independently of the program: every value below, in every letter
// and with every precision from 2 to 8, the field width cycling through 5 to
// 20. Expected texts come from the exact binary value of the float, rounded
// half-even in decimal arithmetic and laid out by the rules of each letter.
// Rows: {value, letter, width, decimals, expected}.
"""


def single_bits(x):
    return struct.unpack("<I", struct.pack("<f", x))[0]


def single_of_bits(bits):
    return struct.unpack("<f", struct.pack("<I", bits))[0]


def nearest_single(literal):
    """The single nearest to the decimal literal, ties to an even significand,
    found by exact comparison with the neighbours of a first guess (a literal
    read as a double and then rounded to single may round twice)."""
    exact = Fraction(Decimal(literal.rstrip("f")))
    if exact == 0:
        return 0.0
    guess = single_bits(float(exact))
    candidates = [single_of_bits(b) for b in (guess - 1, guess, guess + 1)]
    best = min(candidates, key=lambda c: (abs(Fraction(c) - exact), single_bits(c) & 1))
    return best


def rounded_digits(x, digits):
    """The exact value of x rounded half-even to `digits` significant digits:
    (digit string, exponent X of the first digit, so value = 0.d... x 10^(X+1))."""
    if x == 0:
        return "0" * digits, 0
    value = abs(Decimal(x))  # exact: a single is exactly a double
    exponent = value.adjusted()
    rounded = value.scaleb(-exponent).quantize(Decimal(1).scaleb(1 - digits), ROUND_HALF_EVEN)
    if rounded >= 10:  # the rounding carried into a new digit
        exponent += 1
        rounded = value.scaleb(-exponent).quantize(
            Decimal(1).scaleb(1 - digits), ROUND_HALF_EVEN)
    text = format(rounded, "f").replace(".", "")
    return text[:digits].ljust(digits, "0"), exponent


def fixed(x, decimals):
    if abs(Decimal(x)) >= Decimal(10) ** 18:
        return compact(x, 18)
    rounded = abs(Decimal(x)).quantize(Decimal(1).scaleb(-decimals), ROUND_HALF_EVEN)
    return sign(x) + format(rounded, "f")


def scientific(x, decimals):
    digits, exponent = rounded_digits(x, decimals)
    mantissa = digits[0] + "." + digits[1:]
    return sign(x) + mantissa + "E" + ("-" if exponent < 0 else "+") + "%03d" % abs(exponent)


def compact(x, decimals):
    if x == 0:
        return "0"
    digits, exponent = rounded_digits(x, decimals)
    e = exponent + 1
    if -3 <= e <= decimals:
        if e <= 0:
            text = "0." + "0" * (-e) + digits
        elif e >= len(digits):
            text = digits + "0" * (e - len(digits))
        else:
            text = digits[:e] + "." + digits[e:]
        if "." in text:
            text = text.rstrip("0").rstrip(".")
        return sign(x) + text
    text = digits[0]
    rest = digits[1:].rstrip("0")
    if rest:
        text += "." + rest
    return sign(x) + text + "E" + str(exponent)


def sign(x):
    return "-" if x < 0 else ""


def layout(x, letter, width, decimals):
    text = {"f": fixed, "e": scientific, "g": compact}[letter](x, decimals)
    return text.rjust(width)


def table():
    rows = []
    n = 0
    for literal in VALUES:
        x = nearest_single(literal)
        for letter in LETTERS:
            for decimals in DECIMALS:
                width = WIDTHS[n % len(WIDTHS)]
                n += 1
                text = layout(x, letter, width, decimals)
                rows.append('    {%s, \'%s\', %d, %d, "%s"},\n' % (literal, letter, width, decimals, text))
    return HEADER + "".join(rows)


def main(argv):
    text = table()
    if len(argv) == 3 and argv[1] == "--check":
        with open(argv[2], encoding="ascii", newline="") as f:
            committed = f.read()
        if committed != text:
            old, new = committed.splitlines(), text.splitlines()
            for k in range(max(len(old), len(new))):
                a = old[k] if k < len(old) else "<none>"
                b = new[k] if k < len(new) else "<none>"
                if a != b:
                    print("line %d: committed %s\n         generated %s" % (k + 1, a, b))
            print("%s differs from what %s generates" % (argv[2], argv[0]))
            return 1
        print("%s: %d rows as generated" % (argv[2], text.count("\n    {")))
        return 0
    if len(argv) == 2:
        with open(argv[1], "w", encoding="ascii", newline="") as f:
            f.write(text)
    elif len(argv) == 1:
        sys.stdout.write(text)
    else:
        print(__doc__)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
