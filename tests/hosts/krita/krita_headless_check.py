"""Run by kritarunner (lumivex_krita_headless_test.sh): the plug-in's round trip inside Krita on
pictures Krita saved and opened, with stand-ins for the program. Writes "OK" or the failures
to the report file named by its first argument."""

import os
import traceback

from krita import Krita

from lumivex_repair import exchange, extension, repair

WIDTH, HEIGHT = 9, 6
# Exchange pixel (2, 1) is painted by the stand-in.
PAINTED = (2, 1)


def paint_layer(document):
    return [n for n in document.topLevelNodes() if n.type() == "paintlayer"][0]


def layer_ids(document):
    return [n.uniqueId() for n in document.topLevelNodes()]


def pattern(fmt):
    values = []
    for index in range(WIDTH * HEIGHT):
        for channel in range(fmt.channels):
            # Alpha varies too: it must come back as it was.
            level = ((index * 37 + channel * 71) % 97) / 97.0
            if fmt.depth == "U8":
                values.append(int(level * 255))
            elif fmt.depth == "U16":
                values.append(int(level * 65535))
            else:
                values.append(level)
    return fmt.pack(values)


def stand_in(folder, name, body):
    path = os.path.join(folder, name)
    with open(path, "w", encoding="utf-8") as out:
        out.write("#!/bin/sh\n" + body + "\n")
    os.chmod(path, 0o755)
    return path


def check(model, depth, folder, relay, failures):
    label = f"{model} {depth}"
    krita = Krita.instance()
    made = krita.createDocument(WIDTH, HEIGHT, label, model, depth, "", 72.0)
    node = paint_layer(made)
    fmt = exchange.LayerFormat(node.colorModel(), node.colorDepth(),
                               exchange.is_linear_profile(node.colorProfile()))
    start = pattern(fmt)
    node.setPixelData(start, 0, 0, WIDTH, HEIGHT)
    picture = os.path.join(folder, f"{model}-{depth}.kra")
    if not made.saveAs(picture):
        failures.append(f"{label}: could not save {picture}")
        return
    made.close()

    document = krita.openDocument(picture)
    node = paint_layer(document)
    before = bytes(node.pixelData(0, 0, WIDTH, HEIGHT))
    if before != start:
        failures.append(f"{label}: the saved picture did not open with its pixels")
        return

    temporary = os.path.join(folder, "tmp")
    os.makedirs(temporary, exist_ok=True)
    runs = [
        ("unchanged", stand_in(folder, "same", f'exec "{relay}" "$1"'), "unchanged"),
        ("cancel", stand_in(folder, "cancel", "exit 255"), "cancelled"),
        ("killed", stand_in(folder, "killed", "kill -9 $$"), "failed"),
        ("garbage", stand_in(folder, "garbage", 'echo garbage > "$1"'), "failed"),
    ]
    for name, program, status in runs:
        os.environ["LUMIVEX_PROGRAM"] = program
        result = repair.repair_layer(document, node, temporary_root=temporary)
        if result.status != status:
            failures.append(f"{label} {name}: {result.status} ({result.message}), not {status}")
        if bytes(node.pixelData(0, 0, WIDTH, HEIGHT)) != before:
            failures.append(f"{label} {name}: the layer changed")
        if layer_ids(document) != [node.uniqueId()]:
            failures.append(f"{label} {name}: the layers are now {layer_ids(document)}")
        if os.listdir(temporary):
            failures.append(f"{label} {name}: the temporary folder was left")

    # The menu command's runner: an event loop while the program runs, Krita's QProcess.
    for name, program, status in runs[1:3]:
        result = repair.repair_layer(document, node, run=extension.run_in_event_loop,
                                     program=program, temporary_root=temporary)
        if result.status != status or bytes(node.pixelData(0, 0, WIDTH, HEIGHT)) != before or \
                layer_ids(document) != [node.uniqueId()]:
            failures.append(f"{label} {name} in an event loop: {result}")

    x, y = PAINTED
    os.environ["LUMIVEX_PROGRAM"] = stand_in(
        folder, "paint", f'exec "{relay}" "$1" /dev/null {x} {y} 7 7 7')
    result = repair.repair_layer(document, node, run=extension.run_in_event_loop,
                                 temporary_root=temporary)
    if (result.status, result.changed_pixels) != ("changed", 1):
        failures.append(f"{label} paint: {result}")
        return
    # A repaired copy took the layer's place; the layer itself is kept untouched for Undo.
    repaired = paint_layer(document)
    if len(document.topLevelNodes()) != 1 or repaired.uniqueId() == node.uniqueId() or \
            repaired.name() != node.name():
        failures.append(f"{label} paint: the layers are now "
                        f"{[(n.name(), n.type()) for n in document.topLevelNodes()]}")
    if bytes(node.pixelData(0, 0, WIDTH, HEIGHT)) != before:
        failures.append(f"{label} paint: the replaced layer changed")
    after = bytes(repaired.pixelData(0, 0, WIDTH, HEIGHT))
    size = fmt.pixel_bytes
    for index in range(WIDTH * HEIGHT):
        old, new = before[index * size:(index + 1) * size], after[index * size:(index + 1) * size]
        if index == y * WIDTH + x:
            if old[-fmt.channel_bytes:] != new[-fmt.channel_bytes:]:
                failures.append(f"{label} paint: the painted pixel's alpha changed")
            colour = exchange.layer_to_rgb(new, 1, 1, fmt)
            if colour != b"\x07\x07\x07":
                failures.append(f"{label} paint: the painted pixel holds {list(colour)}")
        elif old != new:
            failures.append(f"{label} paint: pixel {index % WIDTH}, {index // WIDTH} changed")
    if not document.save():
        failures.append(f"{label}: could not save the repaired picture")
    document.close()
    reopened = krita.openDocument(picture)
    if bytes(paint_layer(reopened).pixelData(0, 0, WIDTH, HEIGHT)) != after:
        failures.append(f"{label}: the saved repair did not open again")
    reopened.close()


def main(args):
    report, folder, relay = args[0], args[1], args[2]
    failures = []
    try:
        Krita.instance().setBatchmode(True)
        # Importing the package registered the menu command's extension with Krita.
        if not any(isinstance(e, extension.LumivexRepairExtension)
                   for e in Krita.instance().extensions()):
            failures.append("the package did not register its extension")
        for model in ("RGBA", "GRAYA"):
            for depth in ("U8", "U16", "F16", "F32"):
                check(model, depth, folder, relay, failures)
    except Exception:  # the report says what went wrong, whatever it was
        failures.append(traceback.format_exc())
    with open(report, "w", encoding="utf-8") as out:
        out.write("\n".join(failures) if failures else "OK")
