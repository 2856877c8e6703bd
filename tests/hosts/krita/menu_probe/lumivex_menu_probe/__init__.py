"""A test-only Krita plug-in (lumivex_krita_menu_test.sh): once Krita's window is up it finds
Tools > Scripts > Repair in Lumivex, runs it on a new 16-bit picture with the stand-in programs
the test installed, writes "OK" or the failures to $LUMIVEX_PROBE_REPORT and ends Krita."""

import os
import traceback

from krita import Extension, Krita
from PyQt5.QtCore import QTimer
from PyQt5.QtWidgets import QApplication

from lumivex_repair import exchange

WIDTH, HEIGHT = 5, 4


def menu_path(window, text):
    for top in window.qwindow().menuBar().actions():
        for sub in top.menu().actions() if top.menu() else []:
            for item in sub.menu().actions() if sub.menu() else []:
                if item.text().replace("&", "") == text:
                    return [top.text().replace("&", ""), sub.text().replace("&", "")]
    return None


def answer_boxes(seen):
    """Closes the message box the plug-in shows, keeping its text."""
    box = QApplication.activeModalWidget()
    if box is not None:
        seen.append(box.text() if hasattr(box, "text") else type(box).__name__)
        box.close()
    QTimer.singleShot(200, lambda: answer_boxes(seen))


def probe(failures):
    krita = Krita.instance()
    window = krita.activeWindow()
    path = menu_path(window, "Repair in Lumivex")
    if path != ["Tools", "Scripts"]:
        failures.append(f"the command is not in Tools > Scripts but in {path}")
    action = krita.action("lumivex_repair")
    document = krita.createDocument(WIDTH, HEIGHT, "probe", "RGBA", "U16", "", 72.0)
    window.addView(document)
    node = document.activeNode()
    fmt = exchange.LayerFormat("RGBA", "U16", exchange.is_linear_profile(node.colorProfile()))
    start = fmt.pack([(i * 977) % 65536 for i in range(WIDTH * HEIGHT * 4)])
    node.setPixelData(start, 0, 0, WIDTH, HEIGHT)
    seen = []
    answer_boxes(seen)

    # bin/lumivex of the plug-in's prefix paints exchange pixel (1, 2); LUMIVEX_PROGRAM unset.
    action.trigger()
    after = bytes(node.pixelData(0, 0, WIDTH, HEIGHT))
    size = fmt.pixel_bytes
    for index in range(WIDTH * HEIGHT):
        old, new = start[index * size:(index + 1) * size], after[index * size:(index + 1) * size]
        if (index == 2 * WIDTH + 1) == (old == new):
            failures.append(f"pixel {index}: {'unchanged' if old == new else 'changed'}")
    if exchange.layer_to_rgb(after[(2 * WIDTH + 1) * size:(2 * WIDTH + 2) * size], 1, 1,
                             fmt) != b"\x07\x07\x07":
        failures.append("the painted pixel does not hold the answer's colour")
    if seen:
        failures.append(f"a message came after the repair: {seen}")

    # A program that fails: the layer stays, and a message says why.
    os.environ["LUMIVEX_PROGRAM"] = os.environ["LUMIVEX_PROBE_FAILING"]
    action.trigger()
    if bytes(node.pixelData(0, 0, WIDTH, HEIGHT)) != after:
        failures.append("the failing program changed the layer")
    if not any("ended with status 3" in text for text in seen):
        failures.append(f"no message said the program failed: {seen}")
    document.setModified(False)


def run():
    failures = []
    try:
        probe(failures)
    except Exception:  # the report says what went wrong, whatever it was
        failures.append(traceback.format_exc())
    with open(os.environ["LUMIVEX_PROBE_REPORT"], "w", encoding="utf-8") as out:
        out.write("\n".join(failures) if failures else "OK")
    # Krita 5.1 may crash while it quits from a script; the report is what counts.
    os._exit(0)


class MenuProbe(Extension):
    def setup(self):
        pass

    def createActions(self, window):
        QTimer.singleShot(1000, run)


Krita.instance().addExtension(MenuProbe(Krita.instance()))
