#pragma once

#include "app/GXApplication.h"
#include "app/GXModule.h"
#include "app/core/GXLocalizer.h"

#include <QEvent>
#include <QWidget>

class QToolButton;

// Registers Localize (which translates at once) and UpdateControls of a form or frame, and
// takes them back when it is destroyed.
void GXRegisterControlHandlers(const TGXMethod& Localize, const TGXMethod& UpdateControls);
void GXUnregisterControlHandlers(const void* Instance, const TGXMethod& Localize,
                                 const TGXMethod& UpdateControls);

// A window taking part in the module life cycle. A form owned by the application object is
// initialised with the modules; any other calls Initialize itself once it is constructed
// (see GXCreateOwned). It runs the queued calls posted to it.
template <class QtBase> class TGXFormT : public QtBase, public IGXModule {
public:
    using QtBase::QtBase;
    ~TGXFormT() override {
        GXUnregisterControlHandlers(this, GXMethod<&TGXFormT::Localize>(this),
                                    GXMethod<&TGXFormT::UpdateControls>(this));
    }

    virtual void Localize() {}
    virtual void UpdateControls() {}
    void LoadSettings(TGXSDFReader&) override {}
    void SaveSettings(TGXSDFWriter&) override {}
    void Start() override {}
    void Initialize() override {
        GXRegisterControlHandlers(GXMethod<&TGXFormT::Localize>(this),
                                  GXMethod<&TGXFormT::UpdateControls>(this));
    }

protected:
    bool event(QEvent* Event) override {
        if (Event->type() == GXQueuedCallEvent) {
            if (GXApplication)
                GXApplication->RunQueuedCall();
            return true;
        }
        return QtBase::event(Event);
    }
};

// A panel of controls with the same life cycle, and an enabled state that greys out all of
// its controls at once (tool option panels).
class TGXFrame : public QWidget, public IGXModule {
    Q_OBJECT

public:
    explicit TGXFrame(QWidget* Parent = nullptr);
    ~TGXFrame() override;

    virtual void Localize() {}
    virtual void UpdateControls() {}
    void LoadSettings(TGXSDFReader&) override {}
    void SaveSettings(TGXSDFWriter&) override {}
    void Start() override {}
    void Initialize() override;

    bool FrameEnabled() const { return FEnabled; }
    // Enables or disables every control inside the frame, nested ones included.
    void SetEnabled(bool Value);

private:
    bool FEnabled = false;
};

// A link of a tool panel that plays one of the program's demonstrations; its owner sets the
// text and handles the click.
QToolButton* GXCreateDemoLink(QWidget* Parent);

// Shrinks and moves the window Window into the free area of the screen Near shows on (its own
// screen without Near), its frame included, so that all of it can be seen.
void GXFitToScreen(QWidget& Window, const QWidget* Near = nullptr);

// Creates a form or frame that is not owned by the application object and initialises it at
// once, as its life cycle asks (a constructor can't reach the derived Localize itself).
template <class T, class... TArgs> T* GXCreateOwned(TArgs&&... Args) {
    T* object = new T(std::forward<TArgs>(Args)...);
    object->Initialize();
    return object;
}
