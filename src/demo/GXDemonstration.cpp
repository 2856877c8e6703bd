/*
 * Connects the demonstration player to the program: the module owns a pointer device, the player
 * that drives it and a recorder facade, and ConnectPlayer routes each player callback to one of
 * its methods. Other modules register named components, points, target controls and commands,
 * stored upper-cased in lists that the player's point, target and command callbacks search in
 * registration order. A run starts from the browser dialog, from PlayDemo or from the command
 * line; a scripted run (FScripted) asks nothing, writes its problems to stderr and quits the
 * application with a status that becomes the exit code. While a run is on, an event filter and an
 * application-state connection suspend and resume the player in pairs, and a single-shot timer
 * calls Tick again until Tick returns false. The only saved setting is whether the browser shows
 * at startup.
 */
#include "demo/GXDemonstration.h"

#include "app/GXApplication.h"
#include "app/GXMainForm.h"
#include "app/core/GXCommandLine.h"
#include "app/core/GXLocalizer.h"
#include "demo/GXDemonstrationForm.h"
#include "demo/GXScreenDemoDevice.h"
#include "demo/GXStopSignals.h"
#include "demo/core/GXDemoCatalog.h"
#include "demo/core/GXScriptParams.h"
#include "editor/GXEditor.h"
#include "editor/GXGraphicsEditor.h"
#include "gxl/core/GXSDFReader.h"
#include "gxl/core/GXSDFWriter.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QWindow>
#include <cstdio>

TGXDemonstrationModule* GXDemonstration = nullptr;

// Holds nest and pair up: each hold taken while playing suspends once and is counted, and each
// release resumes only while the count is above zero. A hold asked for while nothing plays is not
// counted, so its release resumes nothing; e.g. Hold(true) while idle, then Hold(false), leaves
// the player untouched.
void TGXDemonstrationModule::HoldRun(bool Hold) {
    if (Hold) {
        if (!FPlayback->IsPlaying())
            return;
        ++FHolds;
        FPlayback->Suspend();
    } else if (FHolds > 0) {
        --FHolds;
        FPlayback->Resume();
    }
}

// Does nothing while a run or a recording is on, so the current script is never replaced halfway.
void TGXDemonstrationModule::PlayDemoWhenIdle(const QString& Name) {
    if (!FPlayback->IsPlaying() && !FPlayback->IsRecording())
        PlayDemo(Name);
}

const TGXGuid TGXDemonstrationModule::kSettingsGuid =
    TGXGuid::FromString("{2032DB53-FE8E-4FB8-8457-43C5430C9D6B}");

namespace {

// Key of the browser flag inside the settings node; LoadSettings and SaveSettings must use the
// same key.
constexpr std::uint32_t kShowAtStartupValue = 1;
// The pause between one tick's end and the next.
constexpr int kTickMs = 10;
// How long a scripted run waits for the window to show before it starts anyway.
constexpr int kShowWaitMs = 5000;

QString Text(const std::string& Utf8) {
    return QString::fromStdString(Utf8);
}

// Text for the error stream: a control character but the tab (a NUL would end the line there)
// as "?".
std::string Printable(std::string Text) {
    // Bytes from 0x80 up are kept, so UTF-8 text survives; "a\nb" comes out as "a?b".
    for (char& c : Text)
        if ((static_cast<unsigned char>(c) < ' ' && c != '\t') || c == '\x7f')
            c = '?';
    return Text;
}

} // namespace

// The player as the modules see it while they record.
class TGXDemonstrationModule::TRecorder : public IGXScriptRecorder {
public:
    // Modules get this only while the player records (ActiveRecorder returns it then); it holds
    // nothing but a reference to the module.
    explicit TRecorder(TGXDemonstrationModule& Module) : FModule(Module) {}
    void InsertLine(const QString& Line) override {
        FModule.Playback().InsertLine(Line.toStdString());
    }
    bool RecordMessages() const override { return FModule.Playback().RecordMessages(); }
    // The text recorded Message lines carry, "Click" as the constructor sets it.
    QString CurrentMessage() const override { return FModule.MessageText(); }

private:
    TGXDemonstrationModule& FModule;
};

// FPlayback's initializer dereferences FDevice and FRecorder's binds to this module, so FDevice
// has to be declared before FPlayback for the device to exist when the player takes it.
TGXDemonstrationModule::TGXDemonstrationModule()
    : FDevice(std::make_unique<TGXScreenDemoDevice>()),
      FPlayback(std::make_unique<TGXDemoPlayback>(*FDevice)),
      FRecorder(std::make_unique<TRecorder>(*this)), FMessageText(QStringLiteral("Click")) {
    // The global the rest of the program reaches the module through; the destructor clears it only
    // while it still points here.
    GXDemonstration = this;
    ConnectPlayer();
    // Without a main window there is no Demonstrations item, and Localize and UpdateControls then
    // do nothing.
    if (MainForm)
        DemoMenuItem = MainForm->AddMenuItem(
            QStringLiteral("&Demonstrations"), {},
            MainForm->HelpMenuItem ? MainForm->HelpMenuItem->menuAction() : nullptr, nullptr, -1,
            TGXNotifyEvent::Bind<&TGXDemonstrationModule::DemoMenuItemClick>(this));
    // Single-shot: TickOnce restarts the timer only after Tick has returned, so the 10 ms pause
    // counts from each tick's end and ticks never stack up.
    FTicker.setSingleShot(true);
    FTicker.setInterval(kTickMs);
    connect(&FTicker, &QTimer::timeout, this, &TGXDemonstrationModule::TickOnce);
}

TGXDemonstrationModule::~TGXDemonstrationModule() {
    // Taken off first, so no event reaches the filter while the module's members are being torn
    // down.
    qApp->removeEventFilter(this);
    // The player (and a balloon it shows) goes before the device it drives.
    FPlayback.reset();
    if (GXDemonstration == this)
        GXDemonstration = nullptr;
}

// Every handler captures this and only forwards, so the same lambdas can be set on each new
// player; SetDevice relies on that.
void TGXDemonstrationModule::ConnectPlayer() {
    TGXDemoPlayback& player = *FPlayback;
    player.OnUserCommand = [this](const std::string& Command, bool& Handled,
                                  TGXDemoScriptUserAction& Action,
                                  const TGXDemoScriptParams& Params) {
        DispatchUserCommand(Command, Handled, Action, Params);
    };
    player.OnGetPoint = [this](const TGXDemoScriptParams& Params, bool& Handled, TGXPoint& Point) {
        ResolvePoint(Params, Handled, Point);
    };
    player.OnBeforePlay = [this](bool& Cancel) {
        BeforePlay(Cancel);
    };
    player.OnStopQuery = [this](bool& Stop) {
        StopQuery(Stop);
    };
    player.OnFinished = [this] {
        Finished();
    };
    player.OnError = [this](const std::string& Message, bool& Abort, const std::string& Line) {
        Error(Message, Abort, Line);
    };
    player.OnRunning = [this](bool Value) {
        Running(Value);
    };
    player.OnInterrupted = [this](const std::string& Message) {
        Interrupted(Message);
    };
    player.OnTargetAt = [this](const TGXDemoScriptParams& Params, const TGXPoint& Point,
                               TGXTargetHit& Hit) {
        TargetAt(Params, Point, Hit);
    };
    // Turns the player's pointer report into the message it shows: %1, %2 are the expected point
    // and %3, %4 the actual one, so expected (100, 200) with actual (0, 0) reads "(100, 200): it
    // is at 0, 0". NotOnTarget names the target and gives only the actual point.
    player.OnPointerProblem = [](const TGXPointerProblem& Problem) {
        const TGXPoint& e = Problem.Expected;
        const TGXPoint& a = Problem.Actual;
        const auto withPoints = [&](const QString& Format) {
            return Format.arg(e.X).arg(e.Y).arg(a.X).arg(a.Y);
        };
        QString text;
        switch (Problem.Kind) {
        case TGXPointerProblem::TKind::Missed:
            text = withPoints(LocalText(
                1350, "The pointer did not go where the demonstration sent it (%1, %2): it is at "
                      "%3, %4. The window system puts it elsewhere, so every click would miss its "
                      "target; the demonstration was stopped."));
            break;
        case TGXPointerProblem::TKind::Moved:
            text = withPoints(LocalText(1351, "The pointer was moved during the demonstration "
                                              "(from %1, %2 to %3, %4), so the demonstration was "
                                              "stopped."));
            break;
        case TGXPointerProblem::TKind::NotOnTarget:
            text = LocalText(1352, "\"%1\" is not under the pointer (%2, %3): it is hidden or "
                                   "covered, so the demonstration did not click it and was "
                                   "stopped.")
                       .arg(Text(Problem.Target))
                       .arg(a.X)
                       .arg(a.Y);
            break;
        }
        return text.toStdString();
    };
}

void TGXDemonstrationModule::SetDevice(std::unique_ptr<IGXDemoDevice> Device) {
    // The old player is destroyed by this assignment while the old device still lives; the new
    // player refers to the object Device points to, which the move below keeps alive in FDevice.
    FPlayback = std::make_unique<TGXDemoPlayback>(*Device);
    // The handlers are the module's; a fresh player gets them again.
    ConnectPlayer();
    FDevice = std::move(Device);
}

// ---------------------------------------------------------------------------------------------
// Registry and dispatch

void TGXDemonstrationModule::RegisterComponent(const QString& Name, QObject* Component) {
    // Null components are dropped. Names are upper-cased here and at lookup, so scripts match them
    // in any case; a name may be registered more than once, and PointEntry takes the first entry
    // that yields a point.
    if (Component)
        FComponents.push_back({Name.toUpper(), Component, {}});
}

void TGXDemonstrationModule::RegisterPoint(const QString& Name,
                                           std::function<bool(QPoint&)> Where) {
    // Wraps the parameterless callback so every worked-out point has the same shape; the entry's
    // Component stays empty, which is how TargetAt tells it from a control.
    FComponents.push_back(
        {Name.toUpper(), {}, [Where = std::move(Where)](const TGXCustomProperties&, QPoint& Point) {
             return Where(Point);
         }});
}

void TGXDemonstrationModule::RegisterScriptPoint(
    const QString& Name, std::function<bool(const TGXCustomProperties&, QPoint&)> Where) {
    FComponents.push_back({Name.toUpper(), {}, std::move(Where)});
}

void TGXDemonstrationModule::RegisterCommand(const QString& Name, std::function<void()> Proc) {
    // Always claims the command once run, so a later command of the same name never sees it.
    FCommands.push_back({Name.toUpper(), [Proc](const TGXDemoScriptParams&) {
                             Proc();
                             return true;
                         }});
}

void TGXDemonstrationModule::RegisterSenderCommand(const QString& Name, QObject* Sender,
                                                   std::function<void(QObject*)> Proc) {
    // Kept as a QPointer, so Proc receives null once the sender has been destroyed.
    QPointer<QObject> sender = Sender;
    FCommands.push_back({Name.toUpper(), [Proc, sender](const TGXDemoScriptParams&) {
                             Proc(sender.data());
                             return true;
                         }});
}

void TGXDemonstrationModule::RegisterBooleanCommand(const QString& Name, bool Default,
                                                    std::function<void(bool)> Proc) {
    FCommands.push_back({Name.toUpper(), [Proc, Default](const TGXDemoScriptParams& Params) {
                             // No argument gives Default; otherwise true needs a readable nonzero
                             // number, so "Grid 2" runs Proc(true) while "Grid 0" and "Grid off"
                             // run Proc(false).
                             if (Params.Count() == 0) {
                                 Proc(Default);
                                 return true;
                             }
                             std::int32_t value = 0;
                             Proc(GXNumericParam(Params, 0, value) && value != 0);
                             return true;
                         }});
}

void TGXDemonstrationModule::RegisterIntegerCommand(const QString& Name, std::int32_t Default,
                                                    std::function<void(std::int32_t)> Proc) {
    FCommands.push_back({Name.toUpper(), [Proc, Default](const TGXDemoScriptParams& Params) {
                             // Starts at Default and passes on whatever GXNumericParam leaves in
                             // value; its success flag is not looked at.
                             std::int32_t value = Default;
                             GXNumericParam(Params, 0, value);
                             Proc(value);
                             return true;
                         }});
}

void TGXDemonstrationModule::RegisterCheckedCommand(const QString& Name,
                                                    std::function<QString()> Proc) {
    // Proc returns why it refused, empty when it did its job; Name is captured in its original
    // case for the report.
    FCommands.push_back({Name.toUpper(), [this, Name, Proc](const TGXDemoScriptParams&) {
                             ReportRefusal(Name, Proc());
                             return true;
                         }});
}

void TGXDemonstrationModule::RegisterCheckedIntegerCommand(
    const QString& Name, std::int32_t Default, std::function<QString(std::int32_t)> Proc) {
    FCommands.push_back(
        {Name.toUpper(), [this, Name, Proc, Default](const TGXDemoScriptParams& Params) {
             std::int32_t value = Default;
             // A missing argument runs Proc with Default; one present but not a whole number is
             // refused without calling Proc.
             if (Params.Count() > 0 && !GXNumericParam(Params, 0, value))
                 ReportRefusal(Name, QStringLiteral("its argument is not a whole number"));
             else
                 ReportRefusal(Name, Proc(value));
             return true;
         }});
}

void TGXDemonstrationModule::RegisterScriptCommand(
    const QString& Name, std::function<bool(const TGXCustomProperties&)> Proc) {
    // Unlike the other command kinds, the callback's result passes through, so returning false
    // lets DispatchUserCommand try the next command of that name.
    FCommands.push_back({Name.toUpper(), [Proc](const TGXDemoScriptParams& Params) {
                             return Proc(Params);
                         }});
}

void TGXDemonstrationModule::RegisterCheckedScriptCommand(
    const QString& Name, std::function<QString(const TGXCustomProperties&)> Proc) {
    FCommands.push_back({Name.toUpper(), [this, Proc](const TGXDemoScriptParams& Params) {
                             // An error is reported through the player, yet the command still
                             // counts as handled.
                             if (const QString error = Proc(Params); !error.isEmpty())
                                 FPlayback->ReportError(error.toStdString());
                             return true;
                         }});
}

void TGXDemonstrationModule::RegisterTargetControl(const QString& Name,
                                                   std::function<QObject*()> Control) {
    // An empty callback is dropped, so every stored target control can be called.
    if (Control)
        FTargetControls.push_back({Name.toUpper(), std::move(Control)});
}

IGXScriptRecorder* TGXDemonstrationModule::ActiveRecorder() {
    // Null while not recording, so a module can test the pointer to decide whether to write lines.
    return FPlayback->IsRecording() ? FRecorder.get() : nullptr;
}

void TGXDemonstrationModule::ReportRefusal(const QString& Name, const QString& Reason) {
    // An empty Reason means the command did its job and nothing is reported.
    if (Reason.isEmpty())
        return;
    // A full stop is added only when missing: ("Zoom", "no picture open") reports "Zoom: no
    // picture open.".
    const QString end = Reason.endsWith(QLatin1Char('.')) ? QString() : QStringLiteral(".");
    FPlayback->ReportError(QStringLiteral("%1: %2%3").arg(Name, Reason, end).toStdString());
}

void TGXDemonstrationModule::DispatchUserCommand(const std::string& Command, bool& Handled,
                                                 TGXDemoScriptUserAction&,
                                                 const TGXDemoScriptParams& Params) {
    const QString name = Text(Command).toUpper();
    // EXIT and IMAGESAVEAS exist only in scripted runs and are tried first, so they win over
    // registered commands of the same name.
    if (FScripted && ScriptedCommand(name, Params)) {
        Handled = true;
        return;
    }
    // The first registered command of that name whose Run returns true handles it; when none does,
    // Handled keeps the value the player passed in.
    for (const TCommand& command : FCommands)
        if (command.Name == name && command.Run(Params)) {
            Handled = true;
            return;
        }
}

const TGXDemonstrationModule::TComponent*
TGXDemonstrationModule::PointEntry(const TGXDemoScriptParams& Params, QPoint& Point) const {
    // Param 0 is the name; the remaining params reach only Where callbacks registered with
    // RegisterScriptPoint.
    const QString name = Text(GXTextParam(Params, 0)).toUpper();
    for (const TComponent& entry : FComponents) {
        if (entry.Name != name)
            continue;
        // A Where callback that finds no point lets the search go on to later entries of the same
        // name; a component that is neither a widget nor an action, or was destroyed, is passed
        // over.
        if (entry.Where) {
            if (entry.Where(Params, Point))
                return &entry;
        } else if (auto* widget = qobject_cast<QWidget*>(entry.Component.data())) {
            Point = ControlCenter(*widget);
            return &entry;
        } else if (auto* action = qobject_cast<QAction*>(entry.Component.data())) {
            // An action shown by a visible toolbar button is aimed at there, otherwise at its menu
            // item.
            Point = ToolbarItemCenter(*action).isNull() ? MenuItemCenter(*action)
                                                        : ToolbarItemCenter(*action);
            return &entry;
        }
    }
    return nullptr;
}

void TGXDemonstrationModule::ResolvePoint(const TGXDemoScriptParams& Params, bool& Handled,
                                          TGXPoint& Point) {
    QPoint point;
    // With no entry, Handled and Point stay untouched.
    if (!PointEntry(Params, point))
        return;
    Point = {point.x(), point.y()};
    Handled = true;
}

void TGXDemonstrationModule::TargetAt(const TGXDemoScriptParams& Params, const TGXPoint& Point,
                                      TGXTargetHit& Hit) {
    QPoint point;
    const TComponent* entry = PointEntry(Params, point);
    QObject* control = nullptr;
    // The point PointEntry works out only picks the entry; the test below uses the Point the
    // player passes.
    if (entry && entry->Where) {
        // A worked-out point stands for a control only when its module says which.
        for (const TTargetControl& target : FTargetControls)
            if (target.Name == entry->Name && (control = target.Control()))
                break;
    } else if (entry) {
        control = entry->Component.data();
    }
    // NoControl covers no entry, a Where entry without a matching target control, and a destroyed
    // component.
    if (!control) {
        Hit = TGXTargetHit::NoControl;
        return;
    }
    Hit = GXControlUnder(*control, QPoint(Point.X, Point.Y)) ? TGXTargetHit::Under
                                                             : TGXTargetHit::Elsewhere;
}

QPoint TGXDemonstrationModule::ControlCenter(const QWidget& Control) {
    return GXControlCenter(Control);
}

QPoint TGXDemonstrationModule::MenuItemCenter(QAction& Item) {
    // The open menu that shows the item, else the menu it belongs to; a menu of the menu bar
    // is found in the bar.
    QMenu* shown = nullptr;
    QMenu* owner = nullptr;
    // Each menu listing the item overwrites owner, so the last one in association order is used,
    // and likewise the last visible one for shown.
    for (QObject* object : Item.associatedObjects()) {
        if (auto* bar = qobject_cast<QMenuBar*>(object)) {
            const QRect r = bar->actionGeometry(&Item);
            // A menu-bar item with valid geometry is taken at once, before any menu is looked at.
            if (r.isValid())
                return GXNativePoint(*bar, QRectF(r).center());
        } else if (auto* menu = qobject_cast<QMenu*>(object)) {
            owner = menu;
            if (menu->isVisible())
                shown = menu;
        }
    }
    QMenu* menu = shown ? shown : owner;
    // An item in no menu and no menu bar gives the null point (0, 0).
    if (!menu)
        return {};
    return GXNativePoint(*menu, QRectF(menu->actionGeometry(&Item)).center());
}

QPoint TGXDemonstrationModule::ToolbarItemCenter(QAction& Item) {
    return GXToolbarItemCenter(Item);
}

// ---------------------------------------------------------------------------------------------
// Recording

void TGXDemonstrationModule::RecordLine(const QString& Line) {
    // Lines asked for while not recording are dropped.
    if (FPlayback->IsRecording())
        FPlayback->InsertLine(Line.toStdString());
}

void TGXDemonstrationModule::RecordMove(const QString& Name) {
    RecordLine(QStringLiteral("MouseCurvedMove ") + Name);
}

// Records the pointer's move to the control and then the command: Name "Zoom" with Args "2" gives
// "MouseCurvedMove Zoom" then "Zoom 2"; with empty Args the second line is just "Zoom".
void TGXDemonstrationModule::RecordCommand(const QString& Name, const QString& Args) {
    if (!FPlayback->IsRecording())
        return;
    RecordMove(Name);
    RecordLine(Args.isEmpty() ? Name : Name + ' ' + Args);
}

// ---------------------------------------------------------------------------------------------
// The browser

std::unique_ptr<TGXDemonstrationForm> TGXDemonstrationModule::CreateBrowser() {
    // The browser opens on the remembered demo folder, selection and startup flag; with no
    // application it has no parent window.
    auto form = std::make_unique<TGXDemonstrationForm>(GXApplication ? GXApplication->MainWindow()
                                                                     : nullptr,
                                                       FDemoFolder, FLastIndex, FShowAtStartup);
    form->Initialize();
    // The box counts at once, however the browser is closed.
    connect(form.get(), &TGXDemonstrationForm::ShowAtStartupChanged, this,
            [this](bool Value) { FShowAtStartup = Value; });
    return form;
}

void TGXDemonstrationModule::DemoMenuItemClick(QObject*) {
    ShowBrowser();
}

void TGXDemonstrationModule::ShowBrowser() {
    // No browser during a run or recording; the form lives only for this call and is destroyed
    // after BrowserClosed has read it.
    if (FPlayback->IsPlaying() || FPlayback->IsRecording())
        return;
    const std::unique_ptr<TGXDemonstrationForm> form = CreateBrowser();
    const bool started = form->exec() == QDialog::Accepted;
    BrowserClosed(*form, started);
}

void TGXDemonstrationModule::BrowserClosed(const TGXDemonstrationForm& Form, bool Started) {
    // The selection is kept even when the dialog was cancelled, so the next browser opens on it.
    FLastIndex = Form.SelectedIndex();
    const TGXDemoScript* selected = Form.Selected();
    if (Started && selected) {
        // After a start the remembered index moves on by TGXDemoCatalog::NextAfterPlay, and the
        // browser comes back after the run only when Play actually began.
        FLastIndex = TGXDemoCatalog::NextAfterPlay(FLastIndex);
        if (PlayScript(*selected))
            FReopenBrowser = true;
        return;
    }
    // Cancelled or nothing selected: a host's picture closed by an earlier run is opened again,
    // and the Getting Started answer runs its callback when one is set.
    ReopenClosedFile();
    if (Form.result() == TGXDemonstrationForm::GettingStartedResult && FGettingStarted)
        FGettingStarted();
}

void TGXDemonstrationModule::ReopenClosedFile() {
    // A host's picture closed for a demonstration comes back, so that it can be written back.
    if (GXEditor && GXEditor->PluginMode() && !FClosedFileName.isEmpty()) {
        // Cleared before opening, so a second call opens nothing.
        const QString file = std::exchange(FClosedFileName, QString());
        TGXDocument* document = nullptr;
        GXEditor->OpenFile(file, document, false);
    }
}

void TGXDemonstrationModule::ReopenBrowserAfterRun() {
    if (!FReopenBrowser) {
        // Started elsewhere (a panel's link, the demo editor): no browser to come back to.
        if (GXApplication && !FClosedFileName.isEmpty())
            GXApplication->QueueCall<&TGXDemonstrationModule::ReopenClosedFile>(this);
        return;
    }
    // Cleared first so only one browser comes back per run; the call is queued so it runs after
    // the player's handler has returned, since ShowBrowser refuses while the player still reports
    // a run.
    FReopenBrowser = false;
    if (GXApplication)
        GXApplication->QueueCall<&TGXDemonstrationModule::ShowBrowser>(this);
}

// ---------------------------------------------------------------------------------------------
// Playing

void TGXDemonstrationModule::PlayDemo(const QString& Name) {
    // Name "Intro" looks for "Intro.dsc" in the demo folder; a missing or unreadable file plays
    // nothing and says nothing.
    const QString file = QDir(FDemoFolder).filePath(Name + QStringLiteral(".dsc"));
    if (!QFileInfo(file).isFile())
        return;
    TGXDemoScript script;
    if (script.LoadFromFile(file.toStdString()))
        PlayScript(script);
}

bool TGXDemonstrationModule::PlayScript(const TGXDemoScript& Script) {
    // A test's own device needs no X server.
    QString reason;
    // Only the screen device is checked; its refusal ends a scripted run as failed, else it is
    // shown in a box.
    if (dynamic_cast<TGXScreenDemoDevice*>(FDevice.get()) &&
        !TGXScreenDemoDevice::Available(&reason)) {
        const QString text = LocalText(1330, "Demonstrations can't run here: %1.").arg(reason);
        if (FScripted)
            EndScriptedRun(RunFailed, text);
        else
            Say(text, GXMessageBox::OK | GXMessageBox::IconError);
        return false;
    }
    // Without a localizer the player keeps whatever languages it had.
    if (GXLocalizer)
        FPlayback->SetLanguages(GXLocalizer->CurrentLanguage(), GXLocalizer->BaseLanguage());
    FPlayback->SetScript(Script);
    // Returns what Play reports, false when the run did not begin.
    return FPlayback->Play(0);
}

void TGXDemonstrationModule::TickOnce() {
    // When Tick returns false the loop stops; only Running(true) starts it again.
    if (FPlayback->Tick())
        FTicker.start();
}

void TGXDemonstrationModule::Running(bool Value) {
    if (Value) {
        // Both flags start cleared so the first background switch or minimize suspends, pairing
        // with its later resume.
        FInactive = FMinimized = false;
        qApp->installEventFilter(this);
        // A scripted run goes on whatever window has the focus.
        if (!FScripted)
            connect(qApp, &QGuiApplication::applicationStateChanged, this,
                    &TGXDemonstrationModule::ApplicationStateChanged, Qt::UniqueConnection);
        // The first tick comes 10 ms after the run begins.
        FTicker.start();
        return;
    }
    // A hold still on goes with the run: its release must not resume the next one.
    FHolds = 0;
    // The filter and the state connection belong to the run only; a scripted run then ends with
    // the status its handlers left in FRunStatus.
    qApp->removeEventFilter(this);
    disconnect(qApp, &QGuiApplication::applicationStateChanged, this,
               &TGXDemonstrationModule::ApplicationStateChanged);
    if (FScripted)
        EndScriptedRun(FRunStatus, {});
}

void TGXDemonstrationModule::ApplicationStateChanged(Qt::ApplicationState State) {
    // One suspend is held for as long as the program is in the background.
    const bool inactive = State != Qt::ApplicationActive;
    if (inactive == FInactive)
        return;
    FInactive = inactive;
    if (inactive)
        FPlayback->Suspend();
    else
        FPlayback->Resume();
}

bool TGXDemonstrationModule::eventFilter(QObject* Watched, QEvent* Event) {
    const QEvent::Type type = Event->type();
    // Escape is swallowed, press and release alike, while the player is Playing, so the program's
    // own Escape handling never sees it; a held key's repeats do not stop it again.
    if ((type == QEvent::KeyPress || type == QEvent::KeyRelease) &&
        static_cast<QKeyEvent*>(Event)->key() == Qt::Key_Escape &&
        FPlayback->State() == TGXDemoPlayback::TState::Playing) {
        if (type == QEvent::KeyPress && !static_cast<QKeyEvent*>(Event)->isAutoRepeat())
            FPlayback->Stop();
        return true;
    }
    // Minimizing the main window suspends an interactive run and restoring it resumes; FMinimized
    // pairs them as FInactive does.
    if (type == QEvent::WindowStateChange && !FScripted && MainForm && Watched == MainForm) {
        const bool minimized = MainForm->isMinimized();
        if (minimized != FMinimized) {
            FMinimized = minimized;
            if (minimized)
                FPlayback->Suspend();
            else
                FPlayback->Resume();
        }
    }
    return TGXModuleWithControls::eventFilter(Watched, Event);
}

int TGXDemonstrationModule::Say(const QString& Text, int Flags) {
    // With no application nothing is shown and the answer is Cancel, which the Yes/No callers read
    // as no.
    if (!GXApplication)
        return GXMessageBox::IdCancel;
    return GXApplication->MessageBox(Text, LocalPlainText(37, "Demonstrations"), Flags);
}

void TGXDemonstrationModule::BeforePlay(bool& Cancel) {
    TGXEditor* editor = GXEditor;
    if (editor && !FScripted) {
        // A picture a previous demonstration opened is closed without a question.
        if (TGXDocument* current = editor->CurrentDocument(); current && current->OpenedByDemo())
            current->Close();
        if (editor->DocumentCount() > 0) {
            // Any answer but Yes cancels the run before anything else is closed.
            if (Say(LocalText(173), GXMessageBox::YesNo | GXMessageBox::IconQuestion) !=
                GXMessageBox::IdYes) {
                Cancel = true;
                return;
            }
            // In plug-in mode the current file's name is kept so ReopenClosedFile can bring it
            // back after the run.
            if (editor->PluginMode())
                FClosedFileName = editor->CurrentDocument()->FileName();
            // Closed from last to first, and the index is checked again because closing one
            // document can change the count; the first one that refuses to close cancels the run.
            for (int i = editor->DocumentCount() - 1; i >= 0; --i)
                if (i < editor->DocumentCount() && !editor->Documents(i)->Close()) {
                    Cancel = true;
                    return;
                }
        }
    }
    // The pointer must find the main window as the script expects it: the program's other
    // windows (the help, say) go out of the way.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window != MainForm && window->isVisible() && !window->isModal() &&
            window->windowType() == Qt::Window)
            window->hide();
    if (GXApplication) {
        FSavedTitle = GXApplication->GetTitle();
        // Without a localizer both languages fall back to 1033 when the script's title is picked.
        const std::uint16_t current = GXLocalizer ? GXLocalizer->CurrentLanguage() : 1033;
        const std::uint16_t base = GXLocalizer ? GXLocalizer->BaseLanguage() : 1033;
        const QString title = Text(FPlayback->Script().GetTitle(current, base));
        // An empty title leaves the window title alone; FSavedTitle is still taken, so
        // RestoreTitle puts back the same text.
        if (!title.isEmpty())
            GXApplication->SetTitle(FSavedTitle + QStringLiteral(" - ") + title);
    }
}

void TGXDemonstrationModule::RestoreTitle() {
    // FSavedTitle is never cleared, so each later call sets the same title again.
    if (GXApplication && !FSavedTitle.isEmpty())
        GXApplication->SetTitle(FSavedTitle);
}

void TGXDemonstrationModule::StopQuery(bool& Stop) {
    // A scripted run stops without asking and records RunStopped; an interactive one asks, and a
    // No keeps it playing with title and browser untouched.
    if (FScripted) {
        FRunStatus = RunStopped;
        Stop = true;
    } else {
        Stop = Say(LocalText(172), GXMessageBox::YesNo | GXMessageBox::IconQuestion) ==
               GXMessageBox::IdYes;
    }
    if (Stop) {
        RestoreTitle();
        ReopenBrowserAfterRun();
    }
}

void TGXDemonstrationModule::Finished() {
    RestoreTitle();
    if (!FScripted)
        Say(LocalText(725), GXMessageBox::OK | GXMessageBox::IconInformation);
    ReopenBrowserAfterRun();
}

void TGXDemonstrationModule::Error(const std::string& Message, bool& Abort,
                                   const std::string& Line) {
    // Every error aborts the run.
    Abort = true;
    RestoreTitle();
    if (FScripted) {
        FRunStatus = RunFailed;
        // Scripted: file, the player's line number and message on one line, then the offending
        // script line indented four spaces, control characters replaced; no box and no browser.
        std::fprintf(stderr, "lumivex: %s, line %d: %s\n    %s\n",
                     FScriptFile.toLocal8Bit().constData(), FPlayback->FileLineNumber(),
                     Printable(Message).c_str(), Printable(Line).c_str());
        return;
    }
    Say(Text(Message) + '\n' + Text(Line), GXMessageBox::OK | GXMessageBox::IconError);
    ReopenBrowserAfterRun();
}

void TGXDemonstrationModule::Interrupted(const std::string& Message) {
    RestoreTitle();
    if (FScripted) {
        // A scripted interruption counts as stopped, not failed, and is reported on stderr only.
        FRunStatus = RunStopped;
        std::fprintf(stderr, "lumivex: %s, line %d: %s\n", FScriptFile.toLocal8Bit().constData(),
                     FPlayback->FileLineNumber(), Printable(Message).c_str());
        return;
    }
    Say(Text(Message), GXMessageBox::OK | GXMessageBox::IconInformation);
    ReopenBrowserAfterRun();
}

// ---------------------------------------------------------------------------------------------
// Runs from the command line

void TGXDemonstrationModule::PlayScriptedRun(const QString& FileName) {
    // Once a scripted run has ended, no other one begins.
    if (FScriptedRunEnded)
        return;
    FScripted = true;
    FScriptFile = FileName;
    CatchStopSignals();
    // However the program ends before the run does (its window closed, say), the run was
    // stopped.
    connect(qApp, &QGuiApplication::lastWindowClosed, this,
            &TGXDemonstrationModule::StopScriptedRun, Qt::UniqueConnection);
    if (GXEditor)
        GXEditor->SetAskToSave(false);
    if (GXApplication) {
        // The exit code reads stopped until the run gets further, so an early quit reports
        // stopped; settings are not saved at exit.
        GXApplication->SetExitCode(RunStopped);
        GXApplication->SetSaveSettingsOnExit(false);
        // No one is there to answer: what a message box would say goes to the error stream.
        GXApplication->SetMessageBoxHandler([](const QString& Text, const QString&, int) {
            std::fprintf(stderr, "lumivex: %s\n", Text.toLocal8Bit().constData());
            return GXMessageBox::IdCancel;
        });
    }
    StartScriptedRun();
}

void TGXDemonstrationModule::StartScriptedRun() {
    if (FScriptedRunEnded)
        return;
    // The window is shown and laid out first, so that targets are where the user sees them.
    QWindow* window = MainForm ? MainForm->windowHandle() : nullptr;
    // Polls every 50 ms until the main window is exposed, giving up waiting after 5000 ms, that is
    // after at most 100 polls, and then starts anyway.
    if ((!window || !window->isExposed()) && FShowWaitedMs < kShowWaitMs) {
        FShowWaitedMs += 50;
        QTimer::singleShot(50, this, &TGXDemonstrationModule::StartScriptedRun);
        return;
    }
    TGXDemoScript script;
    // A script that can't be read ends the run as failed with the loader's reason.
    const TGXScriptLoadResult loaded = script.LoadFromFile(FScriptFile.toStdString());
    if (!loaded) {
        EndScriptedRun(RunFailed, QStringLiteral("The script %1 can't be read: %2.")
                                      .arg(FScriptFile, Text(loaded.Text())));
        return;
    }
    // Set before playing so a run that ends normally reports played; StopQuery, Error and
    // Interrupted overwrite it.
    FRunStatus = RunPlayed;
    // Failure counts only when nothing is playing, and ends the run with no message of its own.
    if (!PlayScript(script) && !FPlayback->IsPlaying())
        EndScriptedRun(RunFailed, {});
}

void TGXDemonstrationModule::CatchStopSignals() {
    // Start and PlayScriptedRun both call it; only the first makes the signal catcher.
    if (FStopSignals)
        return;
    FStopSignals = std::make_unique<TGXStopSignals>();
    connect(FStopSignals.get(), &TGXStopSignals::Received, this,
            &TGXDemonstrationModule::StopScriptedRun);
}

void TGXDemonstrationModule::StopScriptedRun() {
    // Does nothing outside a scripted run or after it has ended, so a signal and a closed window
    // arriving together end it once.
    if (!FScripted || FScriptedRunEnded)
        return;
    FRunStatus = RunStopped;
    if (FPlayback->IsPlaying())
        FPlayback->Halt(); // the next tick ends the run
    else
        EndScriptedRun(RunStopped, {});
}

void TGXDemonstrationModule::EndScriptedRun(int Status, const QString& Message) {
    // Marked ended first, so the start, play and stop paths that check the flag return from now
    // on.
    FScriptedRunEnded = true;
    // A host reads OK or Cancel from the status: a run the plug-in's window closed with
    // either ends with its answer, not as stopped.
    if (Status == RunStopped && GXEditor && GXEditor->PluginAnswer())
        Status = *GXEditor->PluginAnswer();
    if (!Message.isEmpty())
        std::fprintf(stderr, "lumivex: %s\n", Message.toLocal8Bit().constData());
    if (GXApplication)
        GXApplication->SetExitCode(Status);
    // Leaves the event loop with Status as its return value; the exit code is set too for the
    // application to report.
    QCoreApplication::exit(Status);
}

bool TGXDemonstrationModule::ScriptedCommand(const QString& Name,
                                             const TGXDemoScriptParams& Params) {
    if (Name == QLatin1String("EXIT")) {
        // EXIT ends the script at once and counts as played.
        FRunStatus = RunPlayed;
        FPlayback->Halt();
        return true;
    }
    if (Name != QLatin1String("IMAGESAVEAS"))
        return false;
    std::string path, problem;
    const bool named = GXPathParam(Params, 0, path, problem);
    const QString file = Text(path);
    TGXGraphicsEditor* editor = GXGraphicsEditor();
    QString reason, note;
    if (!named)
        reason = Text(problem);
    else if (!editor)
        reason = QStringLiteral("there is no picture editor");
    else if (!editor->SaveCurrentAs(file, reason, &note) && reason.isEmpty())
        reason = QStringLiteral("the picture was not saved");
    // Saved, but not all of it: said on the error stream, the run goes on.
    if (!note.isEmpty())
        std::fprintf(stderr, "lumivex: note: %s: %s\n", file.toLocal8Bit().constData(),
                     note.toLocal8Bit().constData());
    if (!reason.isEmpty())
        FPlayback->ReportError(
            QStringLiteral("Cannot save %1: %2.").arg(file, reason).toStdString());
    return true;
}

void TGXDemonstrationModule::Start() {
    std::vector<std::string> arguments;
    for (const QString& argument : QCoreApplication::arguments().mid(1))
        arguments.push_back(argument.toStdString());
    const TGXCommandLine line = GXParseCommandLine(arguments);
    // A bad command line is treated as a failed scripted run: FScripted keeps every box from
    // showing, and the failure waits for the event loop through a zero timer before quitting with
    // RunFailed.
    if (!line.Error.empty()) {
        FScripted = true;
        const QString error = Text(line.Error);
        QTimer::singleShot(0, this, [this, error] { EndScriptedRun(RunFailed, error); });
    } else if (!line.PlayScript.empty()) {
        const QString file = Text(line.PlayScript);
        // From the start: a request to end the program before the run begins stops it too.
        FScripted = true;
        CatchStopSignals();
        // Deferred to the event loop so the application and its windows exist before the run
        // starts.
        QTimer::singleShot(0, this, [this, file] { PlayScriptedRun(file); });
    } else if (FShowAtStartup && GXApplication) {
        // Otherwise the browser opens at startup when the saved flag says so, queued until the
        // program is up.
        GXApplication->QueueCall<&TGXDemonstrationModule::ShowBrowser>(this);
    }
}

void TGXDemonstrationModule::Localize() {
    if (DemoMenuItem)
        DemoMenuItem->setText(LocalText(37));
}

void TGXDemonstrationModule::UpdateControls() {
    // The item is greyed out while the player plays or records, matching ShowBrowser's refusal.
    if (DemoMenuItem)
        DemoMenuItem->setEnabled(!FPlayback->IsPlaying() && !FPlayback->IsRecording());
}

// ---------------------------------------------------------------------------------------------
// Settings

void TGXDemonstrationModule::LoadSettings(TGXSDFReader& Reader) {
    // A settings file without the module's node leaves FShowAtStartup as it is.
    if (!Reader.EnterNode(1, kSettingsGuid))
        return;
    Reader.ReadBoolean(kShowAtStartupValue, FShowAtStartup);
    Reader.LeaveNode();
}

void TGXDemonstrationModule::SaveSettings(TGXSDFWriter& Writer) {
    // Always written, under the same GUID and key LoadSettings looks for.
    Writer.BeginNode(1, kSettingsGuid);
    Writer.WriteBoolean(kShowAtStartupValue, FShowAtStartup);
    Writer.EndNode();
}
