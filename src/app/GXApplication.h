#pragma once

#include "app/GXLocalText.h"
#include "gxl/core/GXMethod.h"

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QString>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

class QWidget;

// Message-box flags and answers, with the values the program's texts and scripts use.
namespace GXMessageBox {
constexpr int OK = 0x0000;
constexpr int OKCancel = 0x0001;
constexpr int YesNoCancel = 0x0003;
constexpr int YesNo = 0x0004;
constexpr int IconError = 0x0010;
constexpr int IconQuestion = 0x0020;
constexpr int IconWarning = 0x0030;
constexpr int IconInformation = 0x0040;

constexpr int IdOK = 1;
constexpr int IdCancel = 2;
constexpr int IdYes = 6;
constexpr int IdNo = 7;
} // namespace GXMessageBox

// The posted event that runs the next queued call on the main window.
inline const QEvent::Type GXQueuedCallEvent = static_cast<QEvent::Type>(QEvent::User + 100);

// The application object: owns the modules in creation order, runs their life cycle around
// the event loop, and dispatches idle handlers and queued calls.
class TGXApplication : public QObject {
    Q_OBJECT

public:
    using TMessageBoxHandler =
        std::function<int(const QString& Text, const QString& Caption, int Flags)>;
    using TIdleEvent = TGXEvent<void(bool& Done)>;

    // Needs a QApplication; becomes the program's application object.
    TGXApplication();
    ~TGXApplication() override;

    void Initialize();

    // Creates a component owned by the application, in creation order. Reference is set before
    // the constructor body runs, so code inside it can reach the instance; a constructor that
    // throws leaves Reference null and lets the exception through.
    template <class T> T* CreateModule(T*& Reference);
    template <class T> T* CreateForm(T*& Reference) {
        T* form = CreateModule(Reference);
        if (!FMainWindow)
            FMainWindow = FindMainWindow(form);
        return form;
    }
    template <class T> T* CreateComponent() {
        T* unused = nullptr;
        return CreateModule(unused);
    }

    // Loads the settings, shows the main window, runs the event loop, saves the settings.
    int Run();
    // Also finds out whether the settings can be kept, and queues a message when they can't.
    void LoadSettings();
    void SaveSettings();
    // Empty when no home folder is known.
    QString GetSettingsFileName() const;
    // Destroys the owned components, last created first.
    void DestroyComponents();

    int ComponentCount() const { return static_cast<int>(FComponents.size()); }
    QObject* Components(int Index) const { return FComponents[Index].get(); }
    // The first component that offers the interface I, or null.
    template <class I> I* FindInterface() const {
        for (const std::unique_ptr<QObject>& component : FComponents)
            if (auto* found = dynamic_cast<I*>(component.get()))
                return found;
        return nullptr;
    }
    QWidget* MainWindow() const { return FMainWindow; }

    void AddIdleHandler(const TGXMethod& Method) { FIdleHandlers.Add(Method); }
    void RemoveIdleHandler(const TGXMethod& Method) { FIdleHandlers.Remove(Method); }
    void SetOnIdle(const TIdleEvent& Event) { FOnIdle = Event; }
    // Runs the idle handlers as the event loop does when its queue has run empty.
    void DoIdle();

    // Runs Method after the current event handler has returned to the event loop, one call per
    // posted event, in the order queued. A call whose instance (a QObject) has been destroyed
    // by then does not run.
    template <auto Member, class C> void QueueCall(C* Instance) {
        QPointer<QObject> guard;
        if constexpr (std::is_base_of_v<QObject, C>)
            guard = Instance;
        EnqueueCall({GXMethod<Member>(Instance), guard, std::is_base_of_v<QObject, C>});
    }
    void QueueCall(const TGXMethod& Method) { EnqueueCall({Method, {}, false}); }
    void RunQueuedCall();
    // Drops every queued call bound to Instance.
    void DiscardQueuedCalls(const void* Instance);
    std::size_t QueuedCallCount() const { return FQueuedCalls.size(); }

    QString GetTitle() const { return FTitle; }
    void SetTitle(const QString& Text);
    void SetOnTitleChange(const TGXMethod& Event) { FOnTitleChange = Event; }
    QString VersionText() const { return FVersionText; }
    // What the process returns when the event loop ends normally (a host program reads it).
    void SetExitCode(int Value) { FExitCode = Value; }
    // A run from a script leaves the user's settings as they were.
    void SetSaveSettingsOnExit(bool Value) { FSaveSettingsOnExit = Value; }
    int ExitCode() const { return FExitCode; }
    void SetVersionText(const QString& Text) { FVersionText = Text; }

    // Says in a message box that an action failed with Error (an exception caught where events
    // are handled) and that the open work is still there; the program goes on. While one such
    // message is up, further failures only go to the error stream.
    void ReportFailure(const std::exception_ptr& Error);

    // A modal message box captioned with the title; returns GXMessageBox::Id*.
    int MessageBox(const QString& Text, int Flags);
    int MessageBox(const QString& Text, const QString& Caption, int Flags);
    // Replaces the message box, for scripted answers in tests.
    void SetMessageBoxHandler(TMessageBoxHandler Handler) {
        FMessageBoxHandler = std::move(Handler);
    }

private:
    struct TQueuedCall {
        TGXMethod Method;
        QPointer<QObject> Guard;
        bool Guarded = false;
    };

    void EnqueueCall(TQueuedCall Call);
    void ReportSettingsProblem();
    void PostQueuedCallEvent();
    static QWidget* FindMainWindow(QObject* Object);
    int ShowMessageBox(const QString& Text, const QString& Caption, int Flags);

    std::vector<std::unique_ptr<QObject>> FComponents;
    QWidget* FMainWindow = nullptr;
    TGXMethodList FIdleHandlers;
    TIdleEvent FOnIdle;
    TGXMethod FOnTitleChange;
    std::deque<TQueuedCall> FQueuedCalls;
    bool FRunningQueuedCall = false;
    bool FInIdle = false;
    bool FReportingFailure = false;
    bool FIdleFailureReported = false;
    QString FTitle;
    QString FVersionText;
    int FExitCode = 0;
    bool FSaveSettingsOnExit = true;
    QString FSettingsProblem;
    TMessageBoxHandler FMessageBoxHandler;
};

// The program's application object.
extern TGXApplication* GXApplication;

template <class T> T* TGXApplication::CreateModule(T*& Reference) {
    static_assert(std::is_base_of_v<QObject, T>, "components are QObjects");
    const std::size_t slot = FComponents.size();
    FComponents.emplace_back();
    void* memory = ::operator new(sizeof(T));
    Reference = static_cast<T*>(memory);
    T* object = nullptr;
    try {
        object = ::new (memory) T();
    } catch (...) {
        ::operator delete(memory);
        Reference = nullptr;
        FComponents.erase(FComponents.begin() + static_cast<long>(slot));
        throw;
    }
    FComponents[slot].reset(object);
    return object;
}
