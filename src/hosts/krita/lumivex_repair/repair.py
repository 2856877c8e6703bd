"""The round trip of one layer through Lumivex, written against the few Document and Node calls
it needs, so that it runs in Krita and, with stand-ins for those objects, without it.

Nothing here imports Krita or Qt.
"""

import os
import shutil
import signal
import subprocess
import tempfile

from . import exchange

# What the program's exit status says: 0 is OK (the file holds the answer); Cancel is -1.
EXIT_OK = 0
EXIT_CANCELLED = 255


class Outcome:
    """How the program ended: exit_code when it exited, else signal_number when a signal ended
    it, else error (it could not be started)."""

    def __init__(self, exit_code=None, signal_number=None, error=None):
        self.exit_code = exit_code
        self.signal_number = signal_number
        self.error = error


class Result:
    """What the round trip did. status: 'changed', 'unchanged', 'cancelled' or 'failed'; message
    is for the user (empty when there is nothing to say)."""

    def __init__(self, status, message="", changed_pixels=0):
        self.status = status
        self.message = message
        self.changed_pixels = changed_pixels

    def __repr__(self):
        return f"Result({self.status!r}, {self.message!r}, {self.changed_pixels})"


def find_program(environ=None, plugin_folder=None):
    """(program, problem): the program to start and None, or None and why there is none.
    LUMIVEX_PROGRAM when set, else bin/lumivex of the prefix the plug-in is installed under
    (PREFIX/share/krita/pykrita/lumivex_repair), else lumivex on the PATH."""
    environ = os.environ if environ is None else environ
    chosen = environ.get("LUMIVEX_PROGRAM", "")
    if chosen:
        if os.path.isfile(chosen) and os.access(chosen, os.X_OK):
            return chosen, None
        return None, f"LUMIVEX_PROGRAM names {chosen}, which is no program that can be started"
    folder = plugin_folder or os.path.dirname(os.path.abspath(__file__))
    prefix = os.path.normpath(os.path.join(folder, os.pardir, os.pardir, os.pardir, os.pardir))
    beside = os.path.join(prefix, "bin", "lumivex")
    if os.path.isfile(beside) and os.access(beside, os.X_OK):
        return beside, None
    on_path = shutil.which("lumivex", path=environ.get("PATH", os.defpath))
    if on_path:
        return on_path, None
    return None, ("Lumivex can't be found: it is neither installed beside this plug-in nor on "
                  "the PATH (set LUMIVEX_PROGRAM to the program to use)")


def run_and_wait(program, path):
    """Starts program on path and waits: the simple runner for scripts and tests. Krita's menu
    command uses one that keeps the window responsive."""
    try:
        completed = subprocess.run([program, path], stdin=subprocess.DEVNULL, check=False)
    except OSError as error:
        return Outcome(error=f"{program} can't be started: {error.strerror}")
    if completed.returncode < 0:
        return Outcome(signal_number=-completed.returncode)
    return Outcome(exit_code=completed.returncode)


def describe_failure(program, outcome):
    """The message for an outcome other than OK; None for OK."""
    if outcome.error:
        return outcome.error + ": the layer is unchanged"
    if outcome.signal_number is not None:
        try:
            name = signal.Signals(outcome.signal_number).name
        except ValueError:
            name = "unknown"
        return (f"{program} was ended by signal {outcome.signal_number} ({name}): the layer is "
                "unchanged")
    if outcome.exit_code == EXIT_OK:
        return None
    if outcome.exit_code == EXIT_CANCELLED:
        return "Lumivex was closed with Cancel: the layer is unchanged"
    return f"{program} ended with status {outcome.exit_code}: the layer is unchanged"


def has_clone_layers(node):
    """Whether node or any layer below it in the tree is a clone layer."""
    if node.type() == "clonelayer":
        return True
    return any(has_clone_layers(child) for child in node.childNodes())


CLONES_REFUSED = ("The picture has clone layers, and Krita 5.1 does not tell which layer a clone "
                  "copies: the repair, which replaces the layer to make it undoable, would turn a "
                  "clone of this layer into a plain copy of the old pixels. Nothing was changed")
DIRECT_NOTE = ("The repair was written straight into the layer because the picture has clone "
               "layers: it can't be undone in Krita")


def repair_layer(document, node, run=run_and_wait, program=None, temporary_root=None,
                 write_directly_with_clones=False):
    """Hands node's pixels (over its bounds) to the program through an exchange file in a private
    temporary folder, and on OK takes back the pixels whose colour changed, as two undo steps:
    a copy of the layer holding them goes in above it, then the layer goes out (Krita 5.1 keeps
    no undo step for pixels a script writes). When the picture has clone layers the repair is
    refused, or, with write_directly_with_clones, written into the layer without undo. The
    document is left untouched on every failure; the folder is removed in every case."""
    if node is None:
        return Result("failed", "There is no active layer to repair")
    if node.type() != "paintlayer":
        return Result("failed", "Only a paint layer can be repaired in Lumivex: choose one")
    if node.locked():
        return Result("failed", "The layer is locked: unlock it to repair it")
    if node.parentNode() is None:
        return Result("failed", "The layer is not in the picture")
    if not write_directly_with_clones and has_clone_layers(document.rootNode()):
        return Result("failed", CLONES_REFUSED)
    try:
        fmt = exchange.LayerFormat(node.colorModel(), node.colorDepth(),
                                   exchange.is_linear_profile(node.colorProfile()))
    except exchange.ExchangeError as error:
        return Result("failed", str(error))
    bounds = node.bounds()
    x, y, width, height = bounds.x(), bounds.y(), bounds.width(), bounds.height()
    if width < 1 or height < 1:
        return Result("failed", "The layer is empty: there is nothing to repair")
    if program is None:
        program, problem = find_program()
        if program is None:
            return Result("failed", problem)

    try:
        exchange.check_size(width, height)
        original = bytes(node.pixelData(x, y, width, height))
        sent = exchange.layer_to_rgb(original, width, height, fmt)
    except exchange.ExchangeError as error:
        return Result("failed", str(error))
    except MemoryError:
        return Result("failed", "There is not enough memory to hand the layer to Lumivex")

    try:
        folder = tempfile.mkdtemp(prefix="lumivex-", dir=temporary_root)
    except OSError as error:
        return Result("failed", f"Can't make a temporary folder: {error.strerror}")
    try:
        path = os.path.join(folder, "layer.pspf")
        exchange.write_exchange(path, width, height, sent)
        outcome = run(program, path)
        failure = describe_failure(program, outcome)
        if failure:
            cancelled = outcome.exit_code == EXIT_CANCELLED
            return Result("cancelled" if cancelled else "failed", failure)
        answer = exchange.read_exchange(path, width, height)
        # Krita stayed usable meanwhile: an answer is only taken into the layer it was made from.
        now = node.bounds()
        if node.parentNode() is None:
            return Result("failed", "The layer was taken out of the picture while Lumivex had "
                                    "it: the repair is not taken in")
        if (now.x(), now.y(), now.width(), now.height()) != (x, y, width, height) or \
                bytes(node.pixelData(x, y, width, height)) != original:
            return Result("failed", "The layer was changed while Lumivex had it: the repair is "
                                    "not taken in, and the layer is left as it is now")
        direct = has_clone_layers(document.rootNode())
        if direct and not write_directly_with_clones:
            return Result("failed", CLONES_REFUSED)
        data, changed = exchange.rgb_to_layer(original, sent, answer, width, height, fmt)
    except exchange.ExchangeError as error:
        return Result("failed", f"{error}: the layer is unchanged")
    except MemoryError:
        return Result("failed", "There is not enough memory to take the repaired picture back")
    finally:
        shutil.rmtree(folder, ignore_errors=True)

    if changed == 0:
        return Result("unchanged")
    if direct:
        node.setPixelData(data, x, y, width, height)
        document.refreshProjection()
        return Result("changed", DIRECT_NOTE, changed_pixels=changed)
    problem = replace_with_copy(document, node, data, (x, y, width, height))
    if problem:
        return Result("failed", problem)
    return Result("changed", changed_pixels=changed)


def replace_with_copy(document, node, data, bounds):
    """Puts a copy of node holding data (over bounds) in its place, as Krita undo steps; None,
    or why it could not be done."""
    parent = node.parentNode()
    # The copy keeps every property of the layer; its pixels are written before it is in the
    # picture, so no write goes unrecorded.
    copy = node.duplicate()
    if copy is None:
        return "Krita could not copy the layer: nothing was changed"
    if copy.name() != node.name():
        copy.setName(node.name())
    copy.setPixelData(data, *bounds)
    if not parent.addChildNode(copy, node):
        return "Krita could not add the repaired copy of the layer: nothing was changed"
    document.waitForDone()
    if not node.remove():
        document.refreshProjection()
        return ("Krita could not take the old layer out: the repaired copy is above it, and Undo "
                "takes the copy away")
    document.waitForDone()
    document.setActiveNode(copy)
    document.refreshProjection()
    return None
