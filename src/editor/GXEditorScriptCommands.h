#pragma once

#include <QPoint>
#include <QString>
#include <cstdint>

class IGXDemoRegistry;
class TGXCustomProperties;
class TGXEditor;
class TGXGraphicsEditor;

// The editor's names in demonstration scripts. Of any editor: Undo and Redo, commands and the
// targets of their toolbar buttons. Of the picture editor besides: ImageOpen, the zoom commands
// and their buttons' targets, SetMinWindowSize and SetMinViewSize, the Open button, and a
// picture point ("Image, x, y") as a target.
class TGXEditorScriptCommands {
public:
    explicit TGXEditorScriptCommands(TGXGraphicsEditor& Editor) : FEditor(Editor) {}

    // Makes all of them known in Names. The first registered name wins: the program registers
    // these after the tools' names.
    void Register(IGXDemoRegistry& Names) const;
    // Undo and Redo of Editor alone.
    static void RegisterUndo(IGXDemoRegistry& Names, TGXEditor& Editor);

    // The commands as a script line runs them: the error the script stops with, else empty.
    // ImageOpen NAME [, WIDTH, HEIGHT] opens NAME from the picture folder (else as given), with
    // the view made at least WIDTH × HEIGHT device pixels and the picture fitted to it.
    QString ImageOpen(const TGXCustomProperties& Params) const;
    QString SetMinWindowSize(const TGXCustomProperties& Params) const;
    QString SetMinViewSize(const TGXCustomProperties& Params) const;
    // The screen point (native pixels) of the picture point (arguments 1 and 2): the one the
    // view maps back to it, in the middle of it when it is zoomed in; false without a picture or
    // without two numbers.
    bool ImagePoint(const TGXCustomProperties& Params, QPoint& Point) const;
    // Grows the main window so that the view is at least Width × Height device pixels, within
    // the screen.
    void EnsureViewSize(std::int32_t Width, std::int32_t Height) const;

private:
    TGXGraphicsEditor& FEditor;
};
