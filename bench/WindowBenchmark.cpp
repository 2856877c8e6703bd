/*
 * Builds the window the window benchmarks measure in. Open creates the localizer, the application,
 * the form, the editor and the panel, then the subclass's tools, and loads the settings. It then
 * shows the form at 1600×1000 and opens the photograph at 100 %. At maps picture points to view
 * points through the open view.
 */
#include "WindowBenchmark.h"

#include "app/GXApplication.h"
#include "app/GXMainForm.h"
#include "app/core/GXLocalizer.h"
#include "editor/GXGraphicsDocument.h"
#include "editor/GXGraphicsEditor.h"
#include "editor/GXGraphicsView.h"
#include "editor/GXToolPanel.h"
#include "editor/GXZoomCommands.h"

#include <QCoreApplication>

TWindowStage::~TWindowStage() {
    // The application goes first, while GXLocalizer still points at Localizer; the global is then
    // cleared so that it no longer points at Localizer once that member is destroyed after this
    // body.
    Application.reset();
    GXLocalizer = nullptr;
}

bool TWindowStage::Open(const QString& Photo) {
    Localizer = std::make_unique<TGXLocalizer>("", 1033);
    GXLocalizer = Localizer.get();
    Application = std::make_unique<TGXApplication>();
    Application->CreateForm(Form);
    Application->CreateModule(Editor);
    Application->CreateModule(Panel);
    CreateTools();
    Application->LoadSettings();
    Form->resize(1600, 1000);
    Form->show();
    TGXDocument* document = nullptr;
    // On failure View stays unset and no zoom or event processing happens.
    if (!Editor->OpenFile(Photo, document, false))
        return false;
    View = Editor->CurrentView();
    Editor->Zoom().ActualSize();
    QCoreApplication::processEvents();
    // Also false when the editor gives no current view after the file opened.
    return View != nullptr;
}

TGXPoint TWindowStage::At(std::int32_t X, std::int32_t Y) const {
    const QPoint p = View->ImageToView({X, Y});
    return {p.x(), p.y()};
}
