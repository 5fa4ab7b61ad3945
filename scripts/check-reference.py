#!/usr/bin/env python3
"""Checks the reference doxygen wrote as XML: every export's entry is whole.

    check-reference.py XMLDIR ROOT

ROOT is the project's root. Each failure is one line on stderr, naming the
export or group; the status is 1 when there is any. Checked:
- every name of the export lists (*/exports.txt) is documented in a group;
- every exported function has its results (@return or @retval), and none of
  them sends the reader to another entry ("as for ...");
- every exported function has a "Platform calls" paragraph, and every name in
  it (each `code` word) is one its library's sources use;
- every group that documents exports shows an `#include` line and an example;
- every failure code of an entry is a row of its library's code table;
- docs/cheatsheet.md names every export, and each function's line gives the
  failure codes of its entry in the entry's order (the codes after a ";").
"""
import glob
import os
import re
import sys
import xml.etree.ElementTree as ET

# A group's name starts with its library's: where that library's sources are.
LIBRARIES = {
    "core": "core",
    "graph": "graphics",
    "snd": "sound",
    "net": "network",
}
# Each library's page, whose table of codes every entry's failures are rows of.
LIBRARY_PAGES = {"core": "zorvcore", "graph": "zorvgraph", "snd": "zorv_snd", "net": "zorv_net"}
IDENTIFIER = re.compile(r"^[A-Za-z_][A-Za-z0-9_]*$")


def text_of(node):
    return "".join(node.itertext()) if node is not None else ""


def sources_of(root, library):
    # The library's own code and the shared code it is built with.
    text = []
    for pattern in (f"{library}/src/*.cpp", f"{library}/src/*.h", "common/*.h"):
        for path in sorted(glob.glob(os.path.join(root, pattern))):
            with open(path, encoding="utf-8") as f:
                text.append(f.read())
    return "\n".join(text)


def table_codes(xml_dir, page):
    # The first cell of every row of the page's tables: "-7", "1 to 511", ...
    path = os.path.join(xml_dir, "group__" + page.replace("_", "__") + ".xml")
    if not os.path.exists(path):
        return set()
    codes = set()
    for row in ET.parse(path).getroot().iter("row"):
        cells = row.findall("entry")
        if cells and cells[0].get("thead") == "no":
            codes.add(text_of(cells[0]).strip())
    return codes


def platform_paragraph(detail):
    for sect in detail.iter("simplesect"):
        if sect.get("kind") == "par" and text_of(sect.find("title")).strip() == "Platform calls":
            return sect
    return None


def main():
    xml_dir, root = sys.argv[1], sys.argv[2]
    failures = []
    documented = set()
    failure_codes = {}
    tables = {}
    sources = {}
    for path in sorted(glob.glob(os.path.join(xml_dir, "group__*.xml"))):
        group = ET.parse(path).getroot().find("compounddef")
        name = text_of(group.find("compoundname"))
        members = [m for m in group.iter("memberdef") if m.get("kind") in ("function", "variable")]
        if not members:
            continue
        library = LIBRARIES.get(name.split("_")[0])
        if library is None:
            failures.append(f"group {name}: not a library's group (its name starts with none of {sorted(LIBRARIES)})")
            continue
        if library not in sources:
            sources[library] = sources_of(root, library)
            tables[library] = table_codes(xml_dir, LIBRARY_PAGES[name.split("_")[0]])
        description = group.find("detaileddescription")
        if "#include <" not in text_of(description):
            failures.append(f"group {name}: no #include line")
        if description is None or description.find(".//programlisting") is None:
            failures.append(f"group {name}: no example")
        for member in members:
            export = text_of(member.find("name"))
            documented.add(export)
            if member.get("kind") != "function":
                continue
            detail = member.find("detaileddescription")
            failure_codes[export] = [
                text_of(n).strip()
                for p in detail.iter("parameterlist")
                if p.get("kind") == "retval"
                for n in p.iter("parametername")
                if re.match(r"^-\d+$", text_of(n).strip())
            ]
            returns_void = text_of(member.find("type")).strip() == "void"
            results = [s for s in detail.iter("simplesect") if s.get("kind") == "return"]
            results += [p for p in detail.iter("parameterlist") if p.get("kind") == "retval"]
            if not results and not returns_void:
                failures.append(f"{export}: no @return or @retval")
            for result in results:
                if re.search(r"\bas for\b", text_of(result)):
                    failures.append(f"{export}: a result refers to another entry ('as for ...'): write it out")
            for code in failure_codes[export]:
                if code not in tables[library]:
                    failures.append(f"{export}: code {code} is no row of {LIBRARY_PAGES[name.split('_')[0]]}'s table")
            calls = platform_paragraph(detail)
            if calls is None:
                failures.append(f"{export}: no 'Platform calls' paragraph")
                continue
            names = [text_of(c).strip() for c in calls.iter("computeroutput")]
            names = [n for n in names if IDENTIFIER.match(n)]
            said = "".join(text_of(p) for p in calls.findall("para")).strip()
            if not names and not said.startswith("None"):
                failures.append(f"{export}: its 'Platform calls' names no call and does not say None")
            for call in names:
                if not re.search(r"\b" + re.escape(call) + r"\b", sources[library]):
                    failures.append(f"{export}: platform call {call} is not in {library}/src")

    exports = []
    for library in LIBRARIES.values():
        with open(os.path.join(root, library, "exports.txt"), encoding="utf-8") as f:
            exports += f.read().split()
    with open(os.path.join(root, "docs/cheatsheet.md"), encoding="utf-8") as f:
        cheatsheet = f.read()
    for export in exports:
        if export not in documented:
            failures.append(f"{export}: missing from the reference")
        if not re.search(r"\b" + re.escape(export) + r"\b", cheatsheet):
            failures.append(f"{export}: missing from docs/cheatsheet.md")
        if export not in failure_codes:
            continue
        for line in cheatsheet.splitlines():
            if re.search(r"\b" + re.escape(export) + r"\(", line) and "//" in line:
                listed = re.findall(r";\s*(-\d+)", line.split("//", 1)[1])
                if listed != failure_codes[export]:
                    failures.append(
                        f"{export}: docs/cheatsheet.md gives the codes {' '.join(listed) or 'none'}, "
                        f"its entry {' '.join(failure_codes[export]) or 'none'}"
                    )

    for failure in failures:
        print(f"check-reference: {failure}", file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
