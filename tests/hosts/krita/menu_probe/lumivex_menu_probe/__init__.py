"""A test-only Krita plug-in (lumivex_krita_menu_test.sh): once Krita's window is up it finds
Tools > Scripts > Repair in Lumivex, runs it on a layer of a new 16-bit picture with the stand-in
programs the test installed, takes the repair back with Krita's Undo, writes "OK" or the
failures to $LUMIVEX_PROBE_REPORT and ends Krita."""

import os
import traceback

from krita import Extension, Krita
from PyQt5.QtCore import QTimer
from PyQt5.QtWidgets import QApplication, QMessageBox

from lumivex_repair import exchange

WIDTH, HEIGHT = 5, 4


def menu_path(window, text):
    for top in window.qwindow().menuBar().actions():
        for sub in top.menu().actions() if top.menu() else []:
            for item in sub.menu().actions() if sub.menu() else []:
                if item.text().replace("&", "") == text:
                    return [top.text().replace("&", ""), sub.text().replace("&", "")]
    return None


def answer_boxes(seen, answers):
    """Closes the message box the plug-in shows, keeping its text; a question is answered Yes
    when answers holds "yes" (taken out then), else closed, which is No."""
    box = QApplication.activeModalWidget()
    if box is not None:
        seen.append(box.text() if hasattr(box, "text") else type(box).__name__)
        yes = box.button(QMessageBox.Yes) if isinstance(box, QMessageBox) else None
        if yes is not None and "yes" in answers:
            answers.remove("yes")
            yes.click()
        else:
            box.close()
    QTimer.singleShot(200, lambda: answer_boxes(seen, answers))


def ids(document):
    return [n.uniqueId().toString() for n in document.topLevelNodes()]


def differing_pixels(before, after, fmt):
    size = fmt.pixel_bytes
    return [index for index in range(WIDTH * HEIGHT)
            if before[index * size:(index + 1) * size] != after[index * size:(index + 1) * size]]


def is_active(document, node):
    active = document.activeNode()
    return active is not None and active.uniqueId() == node.uniqueId()


def waiting(condition, times=50):
    """Yields to Krita's own event loop until condition holds (Krita activates a layer a
    moment after it was asked to, and activates a newly added one likewise)."""
    for _ in range(times):
        if condition():
            return
        yield


def undo(krita, document):
    krita.action("edit_undo").trigger()
    document.waitForDone()


def probe(failures):
    """The checks, as steps: each yield goes back to Krita's event loop for a moment."""
    krita = Krita.instance()
    window = krita.activeWindow()
    path = menu_path(window, "Repair in Lumivex")
    if path != ["Tools", "Scripts"]:
        failures.append(f"the command is not in Tools > Scripts but in {path}")
    action = krita.action("lumivex_repair")
    document = krita.createDocument(WIDTH, HEIGHT, "probe", "RGBA", "U16", "", 72.0)
    window.addView(document)
    # Background, the layer to repair (half opaque, multiplying), a layer above it.
    background = document.activeNode()
    node = document.createNode("Painted", "paintlayer")
    top = document.createNode("Top", "paintlayer")
    document.rootNode().addChildNode(node, background)
    document.rootNode().addChildNode(top, node)
    document.waitForDone()
    node.setOpacity(128)
    node.setBlendingMode("multiply")
    fmt = exchange.LayerFormat("RGBA", "U16", exchange.is_linear_profile(node.colorProfile()))
    start = fmt.pack([(i * 977) % 65536 for i in range(WIDTH * HEIGHT * 4)])
    node.setPixelData(start, 0, 0, WIDTH, HEIGHT)
    # Krita activates the layers added above once back in its event loop.
    yield from waiting(lambda: is_active(document, top))
    document.setActiveNode(node)
    yield from waiting(lambda: is_active(document, node))
    if not is_active(document, node):
        failures.append("the probe could not make the layer active")
        return
    stack = ids(document)
    seen, answers = [], []
    answer_boxes(seen, answers)

    # bin/lumivex of the plug-in's prefix paints exchange pixel (1, 2); LUMIVEX_PROGRAM unset.
    action.trigger()
    now = ids(document)
    if len(now) != 3 or now[0::2] != stack[0::2] or now[1] == stack[1]:
        failures.append(f"the repaired copy is not in the layer's place: {stack} -> {now}")
        return
    copy = document.topLevelNodes()[1]
    properties = (copy.name(), copy.opacity(), copy.blendingMode(), copy.visible(), copy.type())
    if properties != ("Painted", 128, "multiply", True, "paintlayer"):
        failures.append(f"the repaired copy's properties are {properties}")
    yield from waiting(lambda: is_active(document, copy))
    if not is_active(document, copy):
        failures.append("the repaired copy is not the active layer")
    after = bytes(copy.pixelData(0, 0, WIDTH, HEIGHT))
    if differing_pixels(start, after, fmt) != [2 * WIDTH + 1]:
        failures.append(f"changed pixels: {differing_pixels(start, after, fmt)}")
    size = fmt.pixel_bytes
    if exchange.layer_to_rgb(after[(2 * WIDTH + 1) * size:(2 * WIDTH + 2) * size], 1, 1,
                             fmt) != b"\x07\x07\x07":
        failures.append("the painted pixel does not hold the answer's colour")
    if seen:
        failures.append(f"a message came after the repair: {seen}")

    # Two undo steps: first both layers are stacked (the copy above), then the layer alone.
    undo(krita, document)
    if ids(document) != [stack[0], stack[1], now[1], stack[2]]:
        failures.append(f"after one Undo the layers are {ids(document)}, not both stacked")
    undo(krita, document)
    if ids(document) != stack:
        failures.append(f"after two Undos the layers are {ids(document)}, not {stack}")
    node = document.topLevelNodes()[1]
    if (node.name(), bytes(node.pixelData(0, 0, WIDTH, HEIGHT))) != ("Painted", start):
        failures.append("two Undos did not give back the layer's name and pixels")

    # A program that fails: nothing changes, and a message says why.
    document.setActiveNode(node)
    yield from waiting(lambda: is_active(document, node))
    os.environ["LUMIVEX_PROGRAM"] = os.environ["LUMIVEX_PROBE_FAILING"]
    action.trigger()
    if ids(document) != stack or bytes(node.pixelData(0, 0, WIDTH, HEIGHT)) != start:
        failures.append("the failing program changed the picture")
    if not any("ended with status 3" in text for text in seen):
        failures.append(f"no message said the program failed: {seen}")

    # With a clone of the layer the user is asked first; No (the box closed) changes nothing.
    del os.environ["LUMIVEX_PROGRAM"]
    clone = document.createCloneLayer("Clone", node)
    document.rootNode().addChildNode(clone, top)
    document.waitForDone()
    yield from waiting(lambda: is_active(document, clone))
    document.setActiveNode(node)
    yield from waiting(lambda: is_active(document, node))
    stack = ids(document)
    seen.clear()
    action.trigger()
    if ids(document) != stack or bytes(node.pixelData(0, 0, WIDTH, HEIGHT)) != start:
        failures.append("No to the question about clone layers changed the picture")
    if len(seen) != 1 or "clone layers" not in seen[0]:
        failures.append(f"no question about the clone layers: {seen}")

    # Yes writes straight into the layer, which the clone then shows; a message says that it
    # can't be undone.
    seen.clear()
    answers.append("yes")
    action.trigger()
    if ids(document) != stack:
        failures.append(f"writing straight in changed the layers: {stack} -> {ids(document)}")
    after = bytes(node.pixelData(0, 0, WIDTH, HEIGHT))
    if differing_pixels(start, after, fmt) != [2 * WIDTH + 1]:
        failures.append(
            f"written straight in, changed pixels: {differing_pixels(start, after, fmt)}")
    document.refreshProjection()
    yield from waiting(lambda: bytes(clone.projectionPixelData(0, 0, WIDTH, HEIGHT)) == after)
    if bytes(clone.projectionPixelData(0, 0, WIDTH, HEIGHT)) != after:
        failures.append("the clone does not show the repair written straight in")
    if len(seen) != 2 or "can't be undone" not in seen[1]:
        failures.append(f"no message said the repair can't be undone: {seen}")
    document.setModified(False)


def drive(steps, failures):
    try:
        next(steps)
        QTimer.singleShot(100, lambda: drive(steps, failures))
        return
    except StopIteration:
        pass
    except Exception:  # the report says what went wrong, whatever it was
        failures.append(traceback.format_exc())
    with open(os.environ["LUMIVEX_PROBE_REPORT"], "w", encoding="utf-8") as out:
        out.write("\n".join(failures) if failures else "OK")
    # Krita 5.1 may crash while it quits from a script; the report is what counts.
    os._exit(0)


def run():
    failures = []
    drive(probe(failures), failures)


class MenuProbe(Extension):
    def setup(self):
        pass

    def createActions(self, window):
        QTimer.singleShot(1000, run)


Krita.instance().addExtension(MenuProbe(Krita.instance()))
