#!/usr/bin/env python3
"""Checks what GIMP's log of gimp_cases.scm and the stand-in left against the cases' table.
  gimp_check_cases.py GIMP_LOG STARTED_LIST SENT_FOLDER CASE...
(each CASE as the test's table gives it: name part kind precision width height selection)."""
import os
import re
import struct
import sys

log_name, started_name, sent_folder, cases = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
log = open(log_name, encoding="utf-8", errors="replace").read()
started = open(started_name).read().split() if os.path.exists(started_name) else []
problems = []

CHANNELS = {"rgb": 3, "rgba": 4, "grey": 1, "greya": 2}
PAINT = (10, 200, 30)  # the painting stand-in's colour, layer x 2..7, y 3..6
LAYER_AT = (3, 2)
FAILING = {"killed": "signal 9", "status": "ended with status 3", "truncated": "cut short",
           "corrupt": "no exchange file signature", "resized": "not the 8 x 6",
           "-": "does not cover"}


def to_linear(v):
    return v / 12.92 if v <= 0.04045 else ((v + 0.055) / 1.055) ** 2.4


def to_gamma(v):
    return v * 12.92 if v <= 0.0031308 else 1.055 * v ** (1 / 2.4) - 0.055


def decode(pixel, kind, precision):
    """A pixel's bytes as gamma-encoded values 0..1, one a channel."""
    data = bytes(int(b) for b in pixel.split(","))
    size = len(data) // CHANNELS[kind]
    code = {"U8": "B", "U16": "H", "U32": "I", "HALF": "e", "FLOAT": "f", "DOUBLE": "d"}[
        precision.split("-")[0]]
    values = struct.unpack("<%d%s" % (CHANNELS[kind], code), data)
    if code in "BHI":
        values = [v / (256 ** size - 1) for v in values]
    if precision.endswith("LINEAR"):
        values = [to_gamma(v) for v in values[:3 if kind.startswith("rgb") else 1]] + list(
            values[3 if kind.startswith("rgb") else 1:])
    return values, data


def expected_colour(kind):
    if kind.startswith("rgb"):
        return [c / 255 for c in PAINT]
    return [to_gamma(sum(w * to_linear(c / 255) for w, c in zip((0.2126, 0.7152, 0.0722), PAINT)))]


def check_sent(name, kind, width, height, before):
    with open(os.path.join(sent_folder, name + ".pspf"), "rb") as f:
        data = f.read()
    head = struct.unpack("<4s8i", data[:36])
    stride = (width * 3 + 3) // 4 * 4
    if head != (b"PSPF", 32, 3, 0, 0, width, height, stride, 3) or len(data) != 36 + height * stride:
        return f"the file sent has the header {head} and {len(data)} bytes"
    for y in range(height):
        row = data[36 + y * stride:36 + (y + 1) * stride]
        if any(row[width * 3:]):
            return f"row {y}'s padding is not zero"
        for x in range(width):
            layer = [int(b) for b in before[y * width + x].split(",")]
            colour = layer[:3] if kind.startswith("rgb") else layer[:1] * 3
            if list(row[x * 3:x * 3 + 3]) != colour:
                return f"pixel {x},{y} was sent as {list(row[x * 3:x * 3 + 3])}, not {colour}"
    return None


expected_started = []
for line in cases:
    name, part, kind, precision, width, height, selection = line.split()
    width, height = int(width), int(height)
    if part != "-":
        expected_started.append(name)
    found = re.search(r"OUTCOME %s (\w+) DIRTY (\d) SAME (\d) OFFSETS (-?\d+) (-?\d+)" % re.escape(name), log)
    dumps = {phase: re.search(r"DUMP %s %s (\d+): ([\d, ]*)" % (re.escape(name), phase), log)
             for phase in ("before", "after")}
    if not found or not all(dumps.values()):
        problems.append(f"{name}: the case did not finish")
        continue
    outcome, dirty, same = found.group(1), found.group(2) == "1", found.group(3) == "1"
    offsets = (int(found.group(4)), int(found.group(5)))
    before, after = (dumps[p].group(2).split() for p in ("before", "after"))
    if len(before) != width * height or len(after) != width * height:
        problems.append(f"{name}: {len(before)} and {len(after)} pixels dumped")
        continue
    if offsets != LAYER_AT:
        problems.append(f"{name}: the layer moved to {offsets}")
    if part in ("same", "cancel") or part in FAILING:
        want = "ran" if part in ("same", "cancel") else "failed"
        if (outcome, dirty, same) != (want, False, True):
            problems.append(f"{name}: expected {want}, a clean image and the same layer; got "
                            f"{outcome}, dirty {dirty}, same {same}")
    else:
        # The paint's square inside the layer and the selection.
        if selection == "all":
            box = (0, 0, width, height)
        else:
            sx, sy, sw, sh = (int(v) for v in selection.split(","))
            box = (sx - LAYER_AT[0], sy - LAYER_AT[1], sx - LAYER_AT[0] + sw, sy - LAYER_AT[1] + sh)
        expected = {(x, y) for x in range(max(2, box[0]), min(8, box[2], width))
                    for y in range(max(3, box[1]), min(7, box[3], height))}
        changed = {(i % width, i // width) for i in range(width * height) if before[i] != after[i]}
        if precision.startswith("DOUBLE"):
            # GIMP merges the result through 32-bit float: within the selection's box a double
            # layer's pixels come back within float precision.
            changed = {(x, y) for x, y in changed
                       if max(abs(a - b) for a, b in zip(decode(before[y * width + x], kind, precision)[0],
                                                         decode(after[y * width + x], kind, precision)[0])) > 1e-6}
        if (outcome, dirty) != ("ran", bool(expected)):
            problems.append(f"{name}: outcome {outcome}, dirty {dirty}")
        if changed != expected:
            problems.append(f"{name}: changed {sorted(changed)}, expected {sorted(expected)}")
        target = expected_colour(kind)
        for x, y in sorted(changed):
            was, was_bytes = decode(before[y * width + x], kind, precision)
            now, now_bytes = decode(after[y * width + x], kind, precision)
            colours = len(target)
            if any(abs(a - b) > 2.5 / 255 for a, b in zip(now[:colours], target)):
                problems.append(f"{name}: pixel {x},{y} became {now[:colours]}, not {target}")
                break
            size = len(now_bytes) // CHANNELS[kind]
            if kind.endswith("a") and now_bytes[-size:] != was_bytes[-size:]:
                problems.append(f"{name}: pixel {x},{y}'s alpha changed")
                break
    if part != "-" and precision == "U8-GAMMA" and os.path.exists(os.path.join(sent_folder, name + ".pspf")):
        problem = check_sent(name, kind, width, height, before)
        if problem:
            problems.append(f"{name}: {problem}")
    if part in FAILING and FAILING[part] not in log:
        problems.append(f"{name}: no message with '{FAILING[part]}'")
    if part == "cancel" and "closed with Cancel" not in log:
        problems.append(f"{name}: no word of the Cancel")

names = started[0::2]
if names != expected_started:
    problems.append(f"the program was started for {names}, expected {expected_started}")
if set(started[1::2]) - {"700"}:
    problems.append(f"the private folders' modes were {sorted(set(started[1::2]))}")
for problem in problems:
    print("FAIL:", problem)
print(f"{len(cases)} cases, {len(problems)} problems")
sys.exit(1 if problems else 0)
