#include "program/Model.h"

#include "adjust/GXBrightnessContrastTool.h"
#include "adjust/GXColorTool.h"
#include "adjust/GXCropTool.h"
#include "adjust/GXOriginalImageTool.h"
#include "adjust/GXResizeTool.h"
#include "adjust/GXRotateTool.h"
#include "app/GXApplication.h"
#include "app/GXMainForm.h"
#include "app/GXPaths.h"
#include "demo/GXDemoEditor.h"
#include "demo/GXDemonstration.h"
#include "editor/GXEditorScriptCommands.h"
#include "editor/GXGraphicsEditor.h"
#include "editor/GXScrollTool.h"
#include "editor/GXStartHint.h"
#include "editor/GXToolHost.h"
#include "editor/GXToolPanel.h"
#include "output/GXAbout.h"
#include "output/GXGraphicsPrint.h"
#include "output/GXHelp.h"
#include "output/core/GXHelpPages.h"
#include "repair/tools/GXConcealerTool.h"
#include "repair/tools/GXHandInpaintingTool.h"
#include "repair/tools/GXInpaintingTool.h"
#include "repair/tools/GXRegionRepairTool.h"
#include "repair/tools/GXScratchEraserTool.h"
#include "repair/tools/GXUndoBrushTool.h"

#include <QCoreApplication>
#include <QDir>
#include <QToolBar>

TModule* Module = nullptr;

namespace {

// The about box's labels over its logo (positions in pixels of the 499-pixel-wide logo).
std::vector<TGXLabelSpec> AboutLabels() {
    using L = TGXLabelSpec;
    const QString notice = QStringLiteral(
        "\u00A9 2026 the Lumivex developers \u00B7 free software, GNU GPL 3 or later");
    const QString licence = QStringLiteral(
        "Lumivex is free software: you can redistribute it and/or modify it under the terms of the "
        "GNU General Public License as published by the Free Software Foundation, either version 3 "
        "of the License, or (at your option) any later version. It is distributed in the hope "
        "that it will be useful, but WITHOUT ANY WARRANTY; without even the implied warranty of "
        "MERCHANTABILITY or FITNESS FOR A PARTICULAR PURPOSE. Help > Ordering Information lists "
        "the libraries it is built on and their licences.");
    return {
        // The tagline on the logo's band, under the name.
        {1370, QStringLiteral("photographs mended"), L::White, 16, 52, 0, 0, 0, -1},
        {156, {}, L::Bold, 16, 90, 0, 0, 0, -1},
        {L::kVersion, {}, L::Bold | L::SameLine, 0, 0, 0, 0, 0, -1},
        {54, {}, L::Colon | L::RightAligned, 16, 126, 90, 0, 0, 0},
        {0, QString::fromLatin1(kProductWebsite), L::Link | L::SameLine, 0, 0, 0, 0, 0, 0},
        {56, {}, L::Colon | L::RightAligned, 16, 0, 90, 0, 0.5, 0},
        {0, QString::fromLatin1(kProductSupport), L::Link | L::SameLine, 0, 0, 0, 0, 0, 0},
        {1201, {}, L::Colon | L::RightAligned, 16, 126, 90, 0, 0, 1},
        {L::kSystem, {}, L::SameLine, 0, 0, 0, 0, 0, 1},
        {0, QStringLiteral("Qt"), L::Colon | L::RightAligned, 16, 0, 90, 0, 0.5, 1},
        {L::kQtVersion, {}, L::SameLine, 0, 0, 0, 0, 0, 1},
        {1321, licence, L::WordWrap, 16, 110, 467, 150, 0, 2},
        {1320, notice, 0, 16, 275, 0, 0, 0, -1},
    };
}

} // namespace

TModule::TModule() {
    Module = this;
    CreateModel();
}

void TModule::CreateModel() {
    // Modules join here in their fixed order as they are built: the main window, the graphics
    // editor, system information, printing, help, demonstrations, the demonstration editor, the
    // empty window's hint, the about box, the tool panel, then the tools. The window comes first
    // because every module adds its commands to it while it is constructed.
    GXApplication->CreateForm(MainForm);
    TGXGraphicsEditor* editor = nullptr;
    GXApplication->CreateModule(editor);
    editor->SetImageFolder(GXDataFolder(QStringLiteral("Images")) + QLatin1Char('/'));

    TGXSystemInfoModule* systemInfo = nullptr;
    GXApplication->CreateModule(systemInfo);
    TGXGraphicsPrintModule* print = nullptr;
    GXApplication->CreateModule(print);

    TGXHelp* help = nullptr;
    GXApplication->CreateModule(help);

    TGXDemonstrationModule* demonstrations = nullptr;
    GXApplication->CreateModule(demonstrations);
    demonstrations->SetDemoFolder(editor->ImageFolder());
    // The browser, which opens at the first start, offers the Getting Started page.
    demonstrations->SetGettingStartedHandler(
        [help] { help->ShowHelp(TGXHelpPages::kGettingStarted); });
    TGXDemoEditorModule* demoEditor = nullptr;
    GXApplication->CreateModule(demoEditor);
    // An empty window says how to start.
    TGXStartHint* startHint = nullptr;
    GXApplication->CreateModule(startHint);
    startHint->SetDemonstrationHandler([demonstrations] { demonstrations->ShowBrowser(); });
    TGXAbout* about = nullptr;
    GXApplication->CreateModule(about);
    about->SetDescription(AboutLabels(), QStringLiteral(":/glyphs/AboutLogo.svg"));

    TGXToolPanelModule* toolPanel = nullptr;
    GXApplication->CreateModule(toolPanel);
    // The tools' own toolbar buttons come after a separator.
    editor->StandardToolbar->addSeparator();

    TGXOriginalImageTool* originalImageTool = nullptr;
    GXApplication->CreateModule(originalImageTool);

    TGXScratchEraserTool* scratchEraser = nullptr;
    GXApplication->CreateModule(scratchEraser);
    TGXColorModule* colour = nullptr;
    GXApplication->CreateModule(colour);
    TGXConcealerTool* concealer = nullptr;
    GXApplication->CreateModule(concealer);
    TGXHandInpaintingTool* handInpainting = nullptr;
    GXApplication->CreateModule(handInpainting);
    TGXInpaintingTool* inpainting = nullptr;
    GXApplication->CreateModule(inpainting);
    TGXRegionRepairTool* regionRepair = nullptr;
    GXApplication->CreateModule(regionRepair);
    TGXUndoBrushTool* undoBrush = nullptr;
    GXApplication->CreateModule(undoBrush);
    TGXBrightnessContrastTool* brightnessContrast = nullptr;
    GXApplication->CreateModule(brightnessContrast);
    TGXRotateTool* rotation = nullptr;
    GXApplication->CreateModule(rotation);
    TGXResizeTool* resize = nullptr;
    GXApplication->CreateModule(resize);
    TGXCropTool* crop = nullptr;
    GXApplication->CreateModule(crop);

    // Every tool reaches the window through the editor's tool host; handed it, a tool makes its
    // commands in the window and its names known to demonstrations.
    IGXToolHost& host = editor->ToolHost();
    colour->SetHost(host);
    GXForEachGraphicsTool([&host](TGXGraphicsTool& Tool) { Tool.SetHost(host); });
    // The editor's names in scripts come after the tools': the first registered name wins.
    TGXEditorScriptCommands(*editor).Register(*demonstrations);
    // The window opens with hand inpainting, its source colour-matched, turned automatically,
    // the rim cleaned and the edge feathered; the Long Defect option stays on and out of sight.
    handInpainting->SetAdjustment(2);
    handInpainting->SetAreaReflection(0);
    handInpainting->SetAutoReflection(true);
    handInpainting->SetLongDefect(true);
    handInpainting->SetAntiAliasing(true);
    handInpainting->SetOptionsShown(false);
    undoBrush->SetOpacity(255);
    undoBrush->SetHardness(192);
    editor->Tools().SetCurrentTool(handInpainting);

    GXApplication->SetTitle(QString::fromLatin1(kProductName));
    GXApplication->SetVersionText(QString::fromLatin1(kProductVersion));
}
