#!/usr/bin/python3
"""Every include between the folders of src/ is one that ARCHITECTURE.md's table allows.

The map is what a newcomer trusts; an arrow back up (a core folder including the window's, or
a cycle) would make it false without anyone noticing. Usage: layers.py <repository root>
"""
import pathlib
import re
import sys

root = pathlib.Path(sys.argv[1])
row = re.compile(r"^\| `([a-z_]+)` \|.*\| (.*) \|$")
allowed = {}
for line in (root / "ARCHITECTURE.md").read_text(encoding="utf-8").splitlines():
    m = row.match(line)
    if not m:
        continue
    folder, uses = m.groups()
    if uses.startswith("everything above"):
        # The command line and the window: every folder listed before them (but what is named
        # as left out).
        left_out = set(re.findall(r"`([a-z_]+)`", uses))
        allowed[folder] = {f for f in allowed if f not in left_out}
    else:
        allowed[folder] = set(re.findall(r"`([a-z_]+)`", uses))

src = root / "src"
folders = {p.name for p in src.iterdir() if p.is_dir()}
problems = [f"{f}: fehlt in der Tabelle von ARCHITECTURE.md" for f in sorted(folders - allowed.keys())]
include = re.compile(r'^\s*#\s*include\s+"([a-z_]+)/')
for path in sorted(src.rglob("*")):
    if path.suffix not in (".h", ".cpp") or path.parent == src:
        continue
    folder = path.relative_to(src).parts[0]
    for number, text in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        m = include.match(text)
        if not m or m.group(1) == folder or m.group(1) not in folders:
            continue
        if m.group(1) not in allowed.get(folder, set()):
            problems.append(f"{path.relative_to(root)}:{number}: {folder} darf {m.group(1)} nicht benutzen")

for p in problems:
    print(p)
sys.exit(1 if problems else 0)
