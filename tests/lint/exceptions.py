#!/usr/bin/python3
"""Fails when the sources throw or catch a type that does not derive from std::exception.

Every handler of the program catches std::exception (or tellvaro::Error) at its edge: a thread
that writes the recovery journal, a slot of the window, the command line's main. A thrown type
outside that family passes all of them and ends the process in std::terminate. This check reads
the sources, not their types:
  - `throw X(...)` / `throw X{...}`: X is a class of the sources whose bases lead to a std::
    exception class, a std:: exception class itself, or a function whose return type is one;
  - `throw` of a literal or a plain value (`throw 42;`, `throw "text";`) is flagged;
  - `catch (... X&)` of a class of the sources outside the family is flagged.
Usage: exceptions.py DIR_OR_FILE...; prints each finding as FILE:LINE: what, exits 1 if any.
"""
import pathlib
import re
import sys

STD_FAMILY = re.compile(
    r"^std::(exception|runtime_error|logic_error|invalid_argument|out_of_range|length_error|"
    r"domain_error|range_error|overflow_error|underflow_error|system_error|bad_alloc|"
    r"bad_cast|bad_variant_access|bad_optional_access|bad_function_call|filesystem::filesystem_error)$")
CLASS = re.compile(r"\b(?:class|struct)\s+(\w+)\s*(?:final\s*)?(:\s*[^{;]*)?\{")
ALIAS = re.compile(r"\busing\s+(\w+)\s*=\s*([\w:]+)\s*;")
FUNCTION = re.compile(r"(?:^|[\s;}])([\w:]+)\s+(\w+)\s*\([^;{}]*\)\s*(?:const\s*)?[{;]", re.M)
LAMBDA = re.compile(r"\bauto\s+(\w+)\s*=\s*\[[^\]]*\]\s*(?:\([^)]*\))?\s*\{\s*return\s+([\w:]+)\s*[({]")
KEYWORDS = {"throw", "return", "new", "delete", "else", "case", "co_return", "co_yield", "goto"}
HELD = re.compile(r"\bstd::optional<([\w:]+)>\s+(\w+)")
THROW = re.compile(r"\bthrow\s+([^;]*)")
CATCH = re.compile(r"\bcatch\s*\(\s*(?:const\s+)?([\w:]+)\s*&")


def last(name):
    return name.split("::")[-1]


def sources(paths):
    for p in paths:
        p = pathlib.Path(p)
        files = [p] if p.is_file() else sorted(
            f for f in p.rglob("*") if f.suffix in (".h", ".cpp", ".txt"))
        yield from files


def findings(paths):
    # Line comments go first: their words would read as declarations.
    texts = {f: re.sub(r"//[^\n]*", "", f.read_text(encoding="utf-8", errors="replace"))
             for f in sources(paths)}
    bases = {}  # class name -> list of base names
    returns = {}  # (file, function name) -> return type; a name of the same file counts first
    held = {}  # std::optional<X> variable -> X
    for f, text in texts.items():
        for m in CLASS.finditer(text):
            found = re.findall(r"(?:public|protected|private)?\s*([\w:]+)", (m.group(2) or "")[1:])
            bases.setdefault(m.group(1), []).extend(b for b in found if b not in ("public", "protected", "private", "virtual"))
        for m in ALIAS.finditer(text):
            bases.setdefault(m.group(1), []).append(m.group(2))
        for m in FUNCTION.finditer(text):
            if m.group(1) not in KEYWORDS:
                returns.setdefault((f, m.group(2)), m.group(1))
        for m in LAMBDA.finditer(text):
            returns[(f, m.group(1))] = m.group(2)
        for m in HELD.finditer(text):
            held.setdefault(m.group(2), m.group(1))

    def in_family(name, seen=()):
        if STD_FAMILY.match(name):
            return True
        short = last(name)
        if short in seen or short not in bases:
            return False
        return any(in_family(b, seen + (short,)) for b in bases[short])

    out = []
    for f, text in texts.items():
        for number, line in enumerate(text.splitlines(), 1):
            code = line
            for m in THROW.finditer(code):
                expr = m.group(1).strip()
                if not expr:
                    continue  # throw; rethrows what was caught
                called = re.match(r"([\w:]+)\s*[({]", expr)
                dereferenced = re.match(r"\*\s*(\w+)$", expr)
                if dereferenced and dereferenced.group(1) in held:
                    if not in_family(held[dereferenced.group(1)]):
                        out.append((f, number, held[dereferenced.group(1)] + " stammt nicht von std::exception ab"))
                    continue
                if not called:
                    out.append((f, number, "wirft einen Wert statt einer Ausnahme: " + expr))
                    continue
                name = called.group(1)
                if in_family(name):
                    continue
                own = returns.get((f, last(name)))
                if own is None:
                    own = returns.get((f.with_suffix(".h"), last(name)))
                if own is not None and in_family(own):
                    continue
                if own is None and any(n == last(name) and in_family(t) for (_, n), t in returns.items()):
                    continue
                out.append((f, number, name + " stammt nicht von std::exception ab"))
            for m in CATCH.finditer(code):
                name = m.group(1)
                if last(name) in bases and not in_family(name):
                    out.append((f, number, "fängt " + name + ", das nicht von std::exception abstammt"))
    return out


def main(argv):
    found = findings(argv[1:])
    for f, line, what in found:
        print(f"{f}:{line}: {what}")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
