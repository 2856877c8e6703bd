#pragma once

// A tool's host without the program's window: one picture in an offscreen view, the current
// tool, and a record of what the tool asked for (messages, panel width, demonstrations, menu
// entries). Tools are tested on it without the main window, the editor or the tool panel.
#include "app/GXDemoInterfaces.h"
#include "app/GXModule.h"
#include "demo/core/GXScriptParams.h"
#include "editor/GXGraphicsDocument.h"
#include "editor/GXGraphicsTool.h"
#include "editor/GXGraphicsView.h"
#include "editor/GXToolHost.h"
#include "editor/GXToolManager.h"
#include "gxl/core/GXProgress.h"
#include "gxl/core/GXProperties.h"

#include <QAction>
#include <QStringList>
#include <map>
#include <memory>
#include <vector>

// The names a tool or the editor makes known, with their commands run and their targets found
// as a script would, and a recorder to give while "recording".
class TFakeDemoRegistry : public IGXDemoRegistry {
public:
    void RegisterComponent(const QString& Name, QObject* Component) override {
        Components.emplace(Name.toUpper(), Component);
    }
    void RegisterCommand(const QString& Name, std::function<void()> Proc) override {
        FCommands.emplace(Name.toUpper(), [Proc](const QString&) { Proc(); });
    }
    void RegisterBooleanCommand(const QString& Name, bool Default,
                                std::function<void(bool)> Proc) override {
        FCommands.emplace(Name.toUpper(), [Proc, Default](const QString& Argument) {
            Proc(Argument.isEmpty() ? Default : Argument.toInt() != 0);
        });
    }
    void RegisterIntegerCommand(const QString& Name, std::int32_t Default,
                                std::function<void(std::int32_t)> Proc) override {
        FCommands.emplace(Name.toUpper(), [Proc, Default](const QString& Argument) {
            Proc(Argument.isEmpty() ? Default : Argument.toInt());
        });
    }
    void RegisterCheckedCommand(const QString& Name, std::function<QString()> Proc) override {
        FCommands.emplace(Name.toUpper(), [this, Proc](const QString&) { Refusals << Proc(); });
    }
    void RegisterCheckedIntegerCommand(const QString& Name, std::int32_t Default,
                                       std::function<QString(std::int32_t)> Proc) override {
        FCommands.emplace(Name.toUpper(), [this, Proc, Default](const QString& Argument) {
            Refusals << Proc(Argument.isEmpty() ? Default : Argument.toInt());
        });
    }

    void RegisterScriptCommand(const QString& Name,
                               std::function<bool(const TGXCustomProperties&)> Proc) override {
        FCommands.emplace(Name.toUpper(), [Proc](const QString& Argument) {
            TGXCustomProperties params;
            if (!Argument.isEmpty())
                params.SetInteger(0, Argument.toInt());
            Proc(params);
        });
        FScriptCommands.emplace(Name.toUpper(),
                                [Proc](const TGXCustomProperties& Params) { Proc(Params); });
    }
    void
    RegisterCheckedScriptCommand(const QString& Name,
                                 std::function<QString(const TGXCustomProperties&)> Proc) override {
        FCommands.emplace(Name.toUpper(), [this, Proc](const QString& Argument) {
            TGXCustomProperties params;
            if (!Argument.isEmpty())
                params.SetInteger(0, Argument.toInt());
            Refusals << Proc(params);
        });
        FScriptCommands.emplace(Name.toUpper(), [this, Proc](const TGXCustomProperties& Params) {
            Refusals << Proc(Params);
        });
    }
    void RegisterPoint(const QString& Name, std::function<bool(QPoint&)> Where) override {
        Points << Name.toUpper();
        FPoints.emplace(Name.toUpper(), [Where](const TGXCustomProperties&, QPoint& Point) {
            return Where(Point);
        });
    }
    void
    RegisterScriptPoint(const QString& Name,
                        std::function<bool(const TGXCustomProperties&, QPoint&)> Where) override {
        Points << Name.toUpper();
        FPoints.emplace(Name.toUpper(), std::move(Where));
    }
    void RegisterTargetControl(const QString& Name, std::function<QObject*()> Control) override {
        FControls.emplace(Name.toUpper(), std::move(Control));
    }
    IGXScriptRecorder* ActiveRecorder() override { return Recorder; }
    void PlayDemoWhenIdle(const QString&) override {}

    // Runs the command Name with Argument; false when nothing of that name was registered.
    bool Run(const QString& Name, const QString& Argument = {}) {
        const auto it = FCommands.find(Name.toUpper());
        if (it == FCommands.end())
            return false;
        it->second(Argument);
        return true;
    }
    // Runs the command of the script line's name with its arguments Params, for the commands
    // that read their own; false when none such was registered.
    bool RunScript(const QString& Name, const TGXCustomProperties& Params) {
        const auto it = FScriptCommands.find(Name.toUpper());
        if (it == FScriptCommands.end())
            return false;
        it->second(Params);
        return true;
    }
    // The target a script line names in its argument 0, as the first registered point of that
    // name gives it; false when it gives none.
    bool Resolve(const TGXCustomProperties& Params, QPoint& Point) {
        const auto it = FPoints.find(QString::fromStdString(GXTextParam(Params, 0)).toUpper());
        return it != FPoints.end() && it->second(Params, Point);
    }
    bool Resolve(const QString& Name, QPoint& Point) {
        TGXCustomProperties params;
        params.SetString(0, Name.toStdString());
        return Resolve(params, Point);
    }

    // The control a target stands for (RegisterTargetControl); null when none.
    QObject* TargetControl(const QString& Name) const {
        const auto it = FControls.find(Name.toUpper());
        return it != FControls.end() ? it->second() : nullptr;
    }

    std::map<QString, QObject*> Components;
    QStringList Points;
    QStringList Refusals;
    IGXScriptRecorder* Recorder = nullptr;

private:
    std::map<QString, std::function<void(const QString&)>> FCommands;
    std::map<QString, std::function<void(const TGXCustomProperties&)>> FScriptCommands;
    std::map<QString, std::function<bool(const TGXCustomProperties&, QPoint&)>> FPoints;
    std::map<QString, std::function<QObject*()>> FControls;
};

// The same names as a module of the application, where the editor finds them.
class TFakeDemoModule : public TGXModule, public TFakeDemoRegistry {};

class TFakeToolHost : public IGXToolHost {
public:
    TGXGraphicsView* CurrentView() const override { return View; }
    TGXGraphicsDocument* CurrentDocument() const override {
        return View ? &View->Document() : nullptr;
    }
    TGXGraphicsTool* CurrentTool() const override { return Tools.CurrentTool(); }
    void SetCurrentTool(TGXGraphicsTool* Tool) override { Tools.SetCurrentTool(Tool); }
    bool CanUseTool(const TGXGraphicsTool* Tool) const override {
        return Tools.CanUseTool(Tool, CurrentDocument());
    }
    void LockTools() override { Tools.Lock(); }
    void UnlockTools() override { Tools.Unlock(); }
    void Undo() override {
        if (TGXGraphicsDocument* document = CurrentDocument())
            document->History().Undo();
    }
    void BlockUndo(bool Value) override { UndoBlocked = Value; }
    IGXProgressDisplay* Progress() override { return nullptr; }
    void ShowPictureSize(std::int32_t Width, std::int32_t Height) override {
        ShownSizes.push_back({Width, Height});
    }
    QAction* AddEditMenuItem(const QString& Caption, const QKeySequence& Key, bool SeparatorBefore,
                             std::function<void()> Handler) override {
        auto* item = new QAction(Caption, &FActions);
        item->setShortcut(Key);
        QObject::connect(item, &QAction::triggered, item, [Handler] { Handler(); });
        EditMenu.push_back(item);
        Separators += SeparatorBefore ? 1 : 0;
        return item;
    }
    QAction* AddToolbarToggle() override { return nullptr; }
    QWidget* ToolbarWidget(QAction*) const override { return nullptr; }
    QWidget* DialogParent() const override { return nullptr; }
    void RequestPanelWidth(int Width) override { PanelWidths.push_back(Width); }
    void ShowError(const QString& Text) override { Errors << Text; }
    void CallLater(QObject*, std::function<void()> Call) override { Call(); }
    bool PluginMode() const override { return Plugin; }
    IGXDemoRegistry* Demonstrations() override { return &Registry; }
    void PlayDemo(const QString& Name) override { Played << Name; }

    TGXGraphicsView* View = nullptr;
    TGXToolManager Tools;
    bool UndoBlocked = false;
    bool Plugin = false;
    std::vector<std::pair<std::int32_t, std::int32_t>> ShownSizes;
    std::vector<QAction*> EditMenu;
    int Separators = 0;
    std::vector<int> PanelWidths;
    QStringList Errors;
    QStringList Played;
    TFakeDemoRegistry Registry;

private:
    QObject FActions;
};

// A picture in a view of its own (offscreen, at actual size) with a host around it: the stage
// of a tool tested without the program's window.
class TFakeHostStage {
public:
    // A Width × Height picture made by Fill(x, y), shown in a view.
    template <class F> void Open(std::int32_t Width, std::int32_t Height, F Fill) {
        TGXPixelBuffer picture;
        (void)picture.SetFormatAndBounds(fmtBGR24, {0, 0, Width, Height});
        for (std::int32_t y = 0; y < Height; ++y)
            for (std::int32_t x = 0; x < Width; ++x)
                picture.Pixel(x, y) = Fill(x, y);
        (void)FDocument.SetLoadedPicture(picture);
        FView = std::make_unique<TGXGraphicsView>(FDocument);
        FView->resize(Width + 40, Height + 40);
        FView->show();
        Host.View = FView.get();
    }
    // The tool joins the host and the view, and becomes the current tool.
    void Use(TGXGraphicsTool& Tool) {
        Tool.SetHost(Host);
        Tool.AttachView(FView.get());
        Host.SetCurrentTool(&Tool);
    }
    TGXPoint At(std::int32_t X, std::int32_t Y) const {
        const QPoint p = FView->ImageToView({X, Y});
        return {p.x(), p.y()};
    }

    TGXGraphicsDocument& Document() { return FDocument; }
    TGXPixels& Image() { return *FDocument.GetImagePixels(); }
    TGXGraphicsView& View() { return *FView; }

    TFakeToolHost Host;

private:
    TGXGraphicsDocument FDocument;
    std::unique_ptr<TGXGraphicsView> FView;
};
