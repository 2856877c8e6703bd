"""Krita's side: the Tools > Scripts > Repair in Lumivex command."""

from krita import Extension, Krita
from PyQt5.QtCore import QEventLoop, QProcess
from PyQt5.QtWidgets import QMessageBox

from . import repair

TITLE = "Repair in Lumivex"
CLONES_QUESTION = (
    "This picture has clone layers. To make the repair undoable it replaces the layer with a "
    "repaired copy, which would turn a clone of this layer into a plain copy of the old pixels, "
    "and Krita 5.1 does not tell which layer a clone copies.\n\n"
    "Write the repair straight into the layer instead? Its clones then show it, but it can't "
    "be undone. No leaves the picture as it is.")


def run_in_event_loop(program, path):
    """Starts program on path and waits in an event loop of its own, so that Krita goes on
    drawing and answering meanwhile."""
    process = QProcess()
    process.setProgram(program)
    process.setArguments([path])
    process.setStandardInputFile(QProcess.nullDevice())
    # What the program says goes where Krita's own output goes, not into a buffer nobody reads.
    process.setProcessChannelMode(QProcess.ForwardedChannels)
    loop = QEventLoop()
    process.finished.connect(loop.quit)
    process.errorOccurred.connect(lambda error: error == QProcess.FailedToStart and loop.quit())
    process.start()
    if process.state() == QProcess.NotRunning and process.error() == QProcess.FailedToStart:
        return repair.Outcome(error=f"{program} can't be started: {process.errorString()}")
    loop.exec_()
    if process.error() == QProcess.FailedToStart:
        return repair.Outcome(error=f"{program} can't be started: {process.errorString()}")
    if process.exitStatus() == QProcess.CrashExit:
        # QProcess does not tell which signal ended it.
        return repair.Outcome(error=f"{program} crashed or was killed")
    return repair.Outcome(exit_code=process.exitCode())


class LumivexRepairExtension(Extension):
    def __init__(self, parent):
        super().__init__(parent)
        self.action = None

    def setup(self):
        pass

    def createActions(self, window):
        self.action = window.createAction("lumivex_repair", TITLE, "tools/scripts")
        self.action.triggered.connect(self.repair_active_layer)

    def repair_active_layer(self):
        document = Krita.instance().activeDocument()
        if document is None:
            self.tell("There is no picture open to repair", QMessageBox.Information)
            return
        # Replacing the layer (the undoable way) would cut its clones loose, and Krita 5.1 does
        # not say which layer a clone copies: with any clone the user chooses.
        direct = False
        if repair.has_clone_layers(document.rootNode()):
            if not self.ask(CLONES_QUESTION):
                return
            direct = True
        # One round trip at a time: Krita stays usable while Lumivex has the layer.
        if self.action is not None:
            self.action.setEnabled(False)
        try:
            result = repair.repair_layer(document, document.activeNode(), run=run_in_event_loop,
                                         write_directly_with_clones=direct)
        finally:
            if self.action is not None:
                self.action.setEnabled(True)
        if result.status == "failed":
            self.tell(result.message, QMessageBox.Warning)
        elif result.message:
            self.tell(result.message, QMessageBox.Information)

    def ask(self, question):
        window = Krita.instance().activeWindow()
        box = QMessageBox(QMessageBox.Question, TITLE, question,
                          QMessageBox.Yes | QMessageBox.No,
                          window.qwindow() if window is not None else None)
        box.setDefaultButton(QMessageBox.No)
        box.setEscapeButton(QMessageBox.No)
        return box.exec_() == QMessageBox.Yes

    def tell(self, message, icon):
        window = Krita.instance().activeWindow()
        box = QMessageBox(icon, TITLE, message, QMessageBox.Ok,
                          window.qwindow() if window is not None else None)
        box.exec_()
