#pragma once

#include "app/GXDemoInterfaces.h"
#include "app/GXModule.h"
#include "demo/core/GXDemoPlayback.h"
#include "gxl/core/GXGuid.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QWidget;
class TGXDemonstrationForm;
class TGXStopSignals;

// The demonstrations: the one player, the names by which scripts reach the program's controls
// and commands, the questions asked before and during a run, and runs of a script from the
// command line (lumivex --play SCRIPT). Modules make their controls and commands known here.
class TGXDemonstrationModule : public TGXModuleWithControls, public IGXDemoRegistry {
    Q_OBJECT

public:
    static const TGXGuid kSettingsGuid;
    // Exit status of a scripted run.
    enum TRunStatus { RunPlayed = 0, RunFailed = 1, RunStopped = 2 };

    TGXDemonstrationModule();
    ~TGXDemonstrationModule() override;

    TGXDemoPlayback& Playback() { return *FPlayback; }
    // The pointer, buttons and balloon the player drives: the screen's unless given (tests).
    void SetDevice(std::unique_ptr<IGXDemoDevice> Device);

    // Names, compared in upper case; the first registered wins.
    void RegisterComponent(const QString& Name, QObject* Component) override;
    void RegisterCommand(const QString& Name, std::function<void()> Proc) override;
    void RegisterSenderCommand(const QString& Name, QObject* Sender,
                               std::function<void(QObject*)> Proc);
    void RegisterBooleanCommand(const QString& Name, bool Default,
                                std::function<void(bool)> Proc) override;
    void RegisterIntegerCommand(const QString& Name, std::int32_t Default,
                                std::function<void(std::int32_t)> Proc) override;
    void RegisterCheckedCommand(const QString& Name, std::function<QString()> Proc) override;
    void RegisterCheckedIntegerCommand(const QString& Name, std::int32_t Default,
                                       std::function<QString(std::int32_t)> Proc) override;
    void RegisterScriptCommand(const QString& Name,
                               std::function<bool(const TGXCustomProperties&)> Proc) override;
    void
    RegisterCheckedScriptCommand(const QString& Name,
                                 std::function<QString(const TGXCustomProperties&)> Proc) override;
    void RegisterPoint(const QString& Name, std::function<bool(QPoint&)> Where) override;
    void
    RegisterScriptPoint(const QString& Name,
                        std::function<bool(const TGXCustomProperties&, QPoint&)> Where) override;
    void RegisterTargetControl(const QString& Name, std::function<QObject*()> Control) override;
    IGXScriptRecorder* ActiveRecorder() override;
    void PlayDemoWhenIdle(const QString& Name) override;
    void HoldRun(bool Hold) override;

    // While a demonstration is being recorded: a line, a move to Name, a move and a command.
    void RecordLine(const QString& Line);
    void RecordMove(const QString& Name);
    void RecordCommand(const QString& Name, const QString& Args);

    // The browser: the demonstrations of the demonstration folder to pick one from. It opens
    // again when a demonstration started from it ends.
    void ShowBrowser();
    void DemoMenuItemClick(QObject* Sender);
    // ShowBrowser in two halves, for tests: the browser as it opens, and what its closing does.
    std::unique_ptr<TGXDemonstrationForm> CreateBrowser();
    void BrowserClosed(const TGXDemonstrationForm& Form, bool Started);
    // What the browser's Getting Started button does once the browser has closed (the help
    // lies beyond this module).
    void SetGettingStartedHandler(std::function<void()> Handler) {
        FGettingStarted = std::move(Handler);
    }
    bool ShowAtStartup() const { return FShowAtStartup; }
    void SetShowAtStartup(bool Value) { FShowAtStartup = Value; }
    int LastIndex() const { return FLastIndex; }
    bool ReopenBrowser() const { return FReopenBrowser; }
    QAction* DemoMenuItem = nullptr;

    // Plays the demonstration file Name + ".dsc" of the demonstration folder, if there is one.
    void PlayDemo(const QString& Name);
    // Plays Script from its first line; false when it can't start (said to the user).
    bool PlayScript(const TGXDemoScript& Script);
    // A run from the command line: no questions, messages on the error stream, the program
    // ends with the run (0 played to its end or EXIT, 1 failed, 2 stopped before its end: with
    // Escape, by closing the window, by SIGTERM or SIGINT); IMAGESAVEAS and EXIT work.
    void PlayScriptedRun(const QString& FileName);
    // Stops a scripted run before its end (status 2); nothing once it has ended.
    void StopScriptedRun();
    bool ScriptedRun() const { return FScripted; }

    void SetDemoFolder(const QString& Folder) { FDemoFolder = Folder; }
    const QString& DemoFolder() const { return FDemoFolder; }
    void SetMessageText(const QString& Text) { FMessageText = Text; }
    const QString& MessageText() const { return FMessageText; }

    // Screen points of controls, menu items and toolbar items, as a script's pointer aims.
    static QPoint ControlCenter(const QWidget& Control);
    static QPoint MenuItemCenter(QAction& Item);
    static QPoint ToolbarItemCenter(QAction& Item);

    // What the player asks of the program: a command run, a target's screen point.
    void DispatchUserCommand(const std::string& Command, bool& Handled,
                             TGXDemoScriptUserAction& Action, const TGXDemoScriptParams& Params);
    void ResolvePoint(const TGXDemoScriptParams& Params, bool& Handled, TGXPoint& Point);

    // Whether the control of the target ResolvePoint finds for Params is under Point.
    void TargetAt(const TGXDemoScriptParams& Params, const TGXPoint& Point, TGXTargetHit& Hit);

    void Start() override;
    void Localize() override;
    void UpdateControls() override;
    void LoadSettings(TGXSDFReader& Reader) override;
    void SaveSettings(TGXSDFWriter& Writer) override;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    // A command; Run answers whether it took it.
    struct TCommand {
        QString Name;
        std::function<bool(const TGXDemoScriptParams& Params)> Run;
    };
    // A control, or a point worked out from the line when asked.
    struct TComponent {
        QString Name;
        QPointer<QObject> Component;
        std::function<bool(const TGXCustomProperties&, QPoint&)> Where;
    };
    struct TTargetControl {
        QString Name;
        std::function<QObject*()> Control;
    };
    // The first component of the line's target name that gives a point, with the point; null
    // when none does.
    const TComponent* PointEntry(const TGXDemoScriptParams& Params, QPoint& Point) const;
    class TRecorder;

    // The player's events go to the module's handlers.
    void ConnectPlayer();
    // The script's error "Name: Reason." when Reason says why a command was refused.
    void ReportRefusal(const QString& Name, const QString& Reason);
    void BeforePlay(bool& Cancel);
    void StopQuery(bool& Stop);
    void Finished();
    void Error(const std::string& Message, bool& Abort, const std::string& Line);
    // The user took the pointer: the run stops without asking.
    void Interrupted(const std::string& Message);
    void Running(bool Value);
    void TickOnce();
    void RestoreTitle();
    // A run has ended: the browser comes back when it started the run, else the host's
    // picture closed for the run does (in plug-in mode).
    void ReopenBrowserAfterRun();
    void ReopenClosedFile();
    bool ScriptedCommand(const QString& Name, const TGXDemoScriptParams& Params);
    void StartScriptedRun();
    void EndScriptedRun(int Status, const QString& Message);
    void CatchStopSignals();
    void ApplicationStateChanged(Qt::ApplicationState State);
    int Say(const QString& Text, int Flags);

    std::unique_ptr<IGXDemoDevice> FDevice;
    std::unique_ptr<TGXDemoPlayback> FPlayback;
    std::unique_ptr<TRecorder> FRecorder;
    std::vector<TComponent> FComponents;
    std::vector<TTargetControl> FTargetControls;
    std::vector<TCommand> FCommands;
    QTimer FTicker;
    QString FDemoFolder;
    QString FMessageText;
    QString FSavedTitle;
    QString FClosedFileName;
    QString FScriptFile;
    bool FShowAtStartup = true;
    bool FReopenBrowser = false;
    int FLastIndex = 0;
    bool FScripted = false;
    bool FScriptedRunEnded = false;
    int FRunStatus = RunPlayed;
    std::function<void()> FGettingStarted;
    std::unique_ptr<TGXStopSignals> FStopSignals;
    bool FInactive = false;  // a suspend is held while the program is in the background
    bool FMinimized = false; // and one while its window is minimised
    int FShowWaitedMs = 0;
    int FHolds = 0; // the suspends tools hold (HoldRun)
};

// The program's demonstration module, or null.
extern TGXDemonstrationModule* GXDemonstration;
