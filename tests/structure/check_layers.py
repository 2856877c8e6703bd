#!/usr/bin/env python3
"""The source tree's layering: each folder's files include only what their build target may
see (the tools only their part of the window layer, naming none of the window's globals), no
header includes itself round a circle of headers, and the Krita plug-in's modules that its tests
run without Krita import neither Krita nor Qt.

    check_layers.py SRC_FOLDER
"""
import os
import re
import sys

# Folder prefix -> layer; the longest prefix wins. From the top down: the program; the tools;
# demonstrations and output; the editor; the window's base (shell and view); the engine, picture
# files and scanning; the core.
LAYERS = {
    "gxl/core": "core", "app/core": "core", "editor/core": "core", "demo/core": "core",
    "adjust/core": "core", "output/core": "core",
    "repair/engine": "engine",
    "gxl/imaging": "imaging",
    "scan": "scan", "scan/tool": "scantool",
    "repair/cli": "cli",
    "program": "program",
    "hosts": "hosts",
    "app": "guibase", "gxl/view": "guibase",
    "editor": "editor",
    "demo": "demo", "output": "output",
    "repair/tools": "tools", "adjust": "tools",
    "hosts": "hosts",
}
# What each layer may include besides itself.
ALLOWED = {
    "core": set(),
    "engine": {"core"},
    "imaging": {"core"},
    "scan": {"core"},
    "guibase": {"core", "imaging"},
    "editor": {"core", "imaging", "scan", "engine", "guibase"},
    "demo": {"core", "imaging", "guibase", "editor"},
    "output": {"core", "imaging", "guibase", "editor"},
    "tools": {"core", "imaging", "engine", "guibase", "editor"},
    "program": {"core", "imaging", "scan", "engine", "guibase", "editor", "demo", "output",
                "tools"},
    "cli": {"core", "engine", "imaging"},
    "scantool": {"core", "scan"},
    # Host plug-ins run in another program's process (C, Python): they share the file format,
    # not code.
    "hosts": set(),
}
WINDOW = {"guibase", "editor", "demo", "output"}
# Of the window layer the tools see only the tool base, their host, the graphics document and
# view, the view layer, a few shared form, paint, text, glyph and cursor headers, and the
# demonstrations' interfaces: everything else of the window they ask of their host.
TOOLS_WINDOW = {
    "editor/GXGraphicsTool.h", "editor/GXToolHost.h", "editor/GXGraphicsDocument.h",
    "editor/GXGraphicsView.h", "app/GXForms.h", "app/GXModule.h", "app/GXPaintBox.h",
    "app/GXLocalText.h", "app/GXBusyCursor.h", "app/GXDemoInterfaces.h", "app/GXGlyph.h",
}
TOOLS_WINDOW_FOLDERS = ("gxl/view/",)
# The window's globals, which the tools must not name even when a header brings them in.
WINDOW_GLOBALS = re.compile(
    r"\b(GXGraphicsEditor|GXToolPanel|MainForm|GXDemonstration|GXApplication)\b")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
# The Krita plug-in: only these of its modules may import Krita or Qt.
KRITA_PLUGIN = "hosts/krita"
KRITA_SIDE = {"__init__.py", "extension.py"}
HOST_IMPORT = re.compile(r"^\s*(?:from|import)\s+(krita|PyKrita|PyQt\d|sip)\b", re.M)


def layer_of(path):
    best = None
    for prefix, layer in LAYERS.items():
        if path == prefix or path.startswith(prefix + "/"):
            if best is None or len(prefix) > len(best[0]):
                best = (prefix, layer)
    return best[1] if best else None


def krita_plugin_problems(src):
    problems = []
    found = False
    for folder, _, names in os.walk(os.path.join(src, KRITA_PLUGIN)):
        for name in names:
            if not name.endswith(".py"):
                continue
            found = True
            path = os.path.relpath(os.path.join(folder, name), src)
            with open(os.path.join(src, path), encoding="utf-8") as f:
                text = f.read()
            if name not in KRITA_SIDE:
                for module in sorted(set(HOST_IMPORT.findall(text))):
                    problems.append(f"{path} imports {module}: only {', '.join(sorted(KRITA_SIDE))}"
                                    " may, the rest is tested without Krita")
    if os.path.isdir(os.path.join(src, KRITA_PLUGIN)) and not found:
        problems.append(f"{KRITA_PLUGIN} holds no Python modules")
    return problems


def main(src):
    files = {}
    globals_named = []
    for folder, _, names in os.walk(src):
        for name in names:
            if name.endswith((".h", ".cpp", ".c")):
                path = os.path.relpath(os.path.join(folder, name), src)
                with open(os.path.join(src, path), encoding="utf-8") as f:
                    text = f.read()
                files[path] = INCLUDE.findall(text)
                if layer_of(path) == "tools":
                    for found in sorted(set(WINDOW_GLOBALS.findall(text))):
                        globals_named.append(f"{path} (tools) names {found}")
    problems = list(globals_named)
    problems += krita_plugin_problems(src)
    for path, includes in sorted(files.items()):
        layer = layer_of(path)
        if layer is None:
            problems.append(f"{path}: in no known layer folder")
            continue
        for included in includes:
            if included not in files:
                continue  # generated or from outside the tree
            other = layer_of(included)
            if other != layer and other not in ALLOWED[layer]:
                problems.append(f"{path} ({layer}) includes {included} ({other})")
            elif (layer == "tools" and other in WINDOW and included not in TOOLS_WINDOW
                  and not included.startswith(TOOLS_WINDOW_FOLDERS)):
                problems.append(f"{path} (tools) includes {included}, which tools ask of "
                                "their host")
    # Circles among headers.
    headers = {p: [i for i in inc if i.endswith(".h") and i in files]
               for p, inc in files.items() if p.endswith(".h")}
    state = {}

    def visit(node, trail):
        state[node] = "open"
        for nxt in headers[node]:
            if state.get(nxt) == "open":
                problems.append("include circle: " + " -> ".join(trail[trail.index(nxt):] + [nxt]))
            elif nxt not in state:
                visit(nxt, trail + [nxt])
        state[node] = "done"

    for header in sorted(headers):
        if header not in state:
            visit(header, [header])
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
