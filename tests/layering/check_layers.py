#!/usr/bin/env python3
"""Fails when a folder of Borvane includes a header of a folder above it.

Every `#include "folder/..."` in the sources of each top folder is checked
against LAYERS below: a folder may include its own headers and those of every
folder it reaches by following the table downwards, nothing else.

    check_layers.py [SOURCE_ROOT]     check a tree (default: this checkout)
    check_layers.py --self-test       show that the check catches what it should
"""
import os
import re
import sys
import tempfile

# Which folders each folder builds on directly; a folder may also use whatever
# those build on. The table holds the edges the sources use and no more, so
# a new include across the layers is a decision made here. Top to bottom:
#   app -> viewer -> imageview, print, scan, transforms/dialogs
#   imageview -> formats -> transforms -> image -> platform/core
#   print -> image; scan -> image, ocr, transforms, platform/twain
#   app, viewer, tools -> store -> platform/db -> platform/core
#   viewer, tools -> pdf -> formats, store (PDF files from pages, no windows)
#   store -> ocr -> image: the page text store indexes text by the ocr folder's
#   normalisation and keeps the engine's words
# formats uses transforms in one place: the TIFF reader turns files that store
# white as zero with the negative transform, the one definition of inverting
# an image; transforms never include formats. platform/ui holds the widgets
# of the windows (app, viewer, print); platform/twain is for scan.
# ocr turns pages upright with the rotation transform; scan cleans pages as
# they arrive (straighten, turn upright, blank test).
LAYERS = {
    "app": ["viewer", "store", "platform/ui"],
    "viewer": ["imageview", "print", "scan", "transforms/dialogs", "pdf", "store", "platform/ui"],
    "tools": ["scan", "formats", "pdf", "store"],
    "pdf": ["formats", "store"],
    "imageview": ["formats"],
    "print": ["image", "platform/ui"],
    "scan": ["image", "ocr", "transforms", "platform/twain"],
    "formats": ["transforms"],
    "transforms/dialogs": ["transforms"],
    "transforms": ["image"],
    "image": ["platform/core"],
    "store": ["platform/db", "schema", "ocr"],
    "ocr": ["transforms"],
    "platform/ui": ["platform/db"],
    "platform/db": ["platform/core"],
    "platform/twain": ["platform/core"],
    "schema": [],
    "platform/core": [],
}

# Folders whose sources are not layered themselves (they may use anything).
UNCHECKED = {"tests", "bench", "docs", "scripts", "build"}

SOURCE_SUFFIXES = (".h", ".hpp", ".c", ".cc", ".cpp")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.MULTILINE)


def below(folder):
    """Every folder that folder reaches by following the table downwards."""
    seen, todo = set(), list(LAYERS[folder])
    while todo:
        f = todo.pop()
        if f not in seen:
            seen.add(f)
            todo.extend(LAYERS[f])
    return seen


def folder_of(path):
    """The table's folder for a path relative to the source root, or None."""
    for folder in sorted(LAYERS, key=len, reverse=True):   # transforms/dialogs before transforms
        if path == folder or path.startswith(folder + "/"):
            return folder
    return None


def check(root):
    """Returns the list of problems found in the tree at root."""
    problems = []
    for name in sorted(os.listdir(root)):
        top = os.path.join(root, name)
        if not os.path.isdir(top) or name.startswith(".") or name in UNCHECKED or name.startswith("build"):
            continue
        for dirpath, dirnames, filenames in os.walk(top):
            dirnames.sort()
            for filename in sorted(filenames):
                if not filename.endswith(SOURCE_SUFFIXES):
                    continue
                rel = os.path.relpath(os.path.join(dirpath, filename), root).replace(os.sep, "/")
                folder = folder_of(rel)
                if folder is None:
                    problems.append(f"{rel}: folder not in the layer table (add it to LAYERS)")
                    continue
                allowed = below(folder) | {folder}
                with open(os.path.join(dirpath, filename), encoding="utf-8", errors="replace") as f:
                    text = f.read()
                for match in INCLUDE.finditer(text):
                    target = folder_of(match.group(1))
                    if target is None or target in allowed:
                        continue
                    line = text.count("\n", 0, match.start()) + 1
                    problems.append(f"{rel}:{line}: {folder} may not include \"{match.group(1)}\" ({target})")
    return problems


def self_test():
    """Small trees, each with the outcome the check must give."""
    cases = [
        ("a folder including one below it", {"viewer/v.cpp": '#include "store/dmcenter.h"\n'}, 0),
        ("a folder including one two layers down", {"app/a.cpp": '#include "image/dibgraphic.h"\n'}, 0),
        ("system and own headers", {"image/i.cpp": '#include <QImage>\n#include "image/i.h"\n'}, 0),
        ("the viewer including the main window", {"viewer/v.cpp": '#include "app/mainform.h"\n'}, 1),
        ("the store including a window", {"store/s.cpp": '#include "platform/ui/dialogs.h"\n'}, 1),
        ("an image header including the widgets", {"image/i.h": '  #  include "platform/ui/idleslot.h"\n'}, 1),
        ("transforms including formats", {"transforms/t.cpp": '#include "formats/tiff.h"\n'}, 1),
        ("the transforms including their dialogs", {"transforms/t.cpp": '#include "transforms/dialogs/d.h"\n'}, 1),
        ("the dialogs including the transforms", {"transforms/dialogs/d.cpp": '#include "transforms/t.h"\n'}, 0),
        ("the database layer including the store", {"platform/db/d.cpp": '#include "store/dmcenter.h"\n'}, 1),
        ("a folder the table does not know", {"extra/e.cpp": "int x;\n"}, 1),
        ("tests may include anything", {"tests/t.cpp": '#include "app/mainform.h"\n'}, 0),
        ("the view control including a transform", {"imageview/v.cpp": '#include "transforms/antialias.h"\n'}, 0),
        ("another image file including a transform", {"image/other.cpp": '#include "transforms/antialias.h"\n'}, 1),
        ("printing including a format", {"print/p.cpp": '#include "formats/bitmapgraphic.h"\n'}, 1),
        ("printing including the spin buttons", {"print/p.cpp": '#include "platform/ui/updown.h"\n'}, 0),
        ("scanning including the widgets", {"scan/s.cpp": '#include "platform/ui/dialogs.h"\n'}, 1),
        ("scanning including a format", {"scan/s.cpp": '#include "formats/bitmapgraphic.h"\n'}, 1),
        ("a transform dialog including the widgets", {"transforms/dialogs/d.cpp": '#include "platform/ui/hint.h"\n'}, 1),
        ("the tools including the store and the transforms", {"tools/t.cpp": '#include "store/maintenance.h"\n#include "transforms/flip.h"\n'}, 0),
    ]
    failed = 0
    for title, files, expected in cases:
        with tempfile.TemporaryDirectory() as root:
            for path, text in files.items():
                os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
                with open(os.path.join(root, path), "w", encoding="utf-8") as f:
                    f.write(text)
            found = len(check(root))
        if found != expected:
            failed += 1
            print(f"FAILED: {title}: {found} problem(s), expected {expected}")
    for folder, direct in LAYERS.items():
        for b in direct:
            if b not in LAYERS:
                failed += 1
                print(f"FAILED: {folder} builds on {b}, which the table does not name")
        if all(b in LAYERS for b in direct) and folder in below(folder):
            failed += 1
            print(f"FAILED: {folder} reaches itself: the layers have a cycle")
    return 1 if failed else 0


def main(argv):
    if argv[1:] == ["--self-test"]:
        return self_test()
    root = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
    problems = check(root)
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
