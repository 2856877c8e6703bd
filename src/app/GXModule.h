#pragma once

#include <QObject>

class TGXSDFReader;
class TGXSDFWriter;

// The life cycle every module, form and frame takes part in: settings are loaded, then the
// object is initialised (texts set, handlers registered), then every object is started.
class IGXModule {
public:
    virtual ~IGXModule() = default;
    virtual void Initialize() = 0;
    virtual void LoadSettings(TGXSDFReader& Reader) = 0;
    virtual void SaveSettings(TGXSDFWriter& Writer) = 0;
    virtual void Start() = 0;
};

// A module: owned by the application, it adds its commands to the main window while it is
// constructed and sets its texts in Localize.
class TGXModule : public QObject, public IGXModule {
    Q_OBJECT

public:
    explicit TGXModule(QObject* Parent = nullptr);
    ~TGXModule() override;

    // Sets every caption, hint and label the module owns from the language texts.
    virtual void Localize() {}
    void LoadSettings(TGXSDFReader&) override {}
    void SaveSettings(TGXSDFWriter&) override {}
    // Translates the module now and after every language change.
    void Initialize() override;
    void Start() override {}
};

// A module with menu items or buttons whose state it refreshes whenever the program is idle.
class TGXModuleWithControls : public TGXModule {
    Q_OBJECT

public:
    using TGXModule::TGXModule;
    ~TGXModuleWithControls() override;

    void Initialize() override;
    // Sets the enabled, checked and visible states of the module's controls.
    virtual void UpdateControls() {}
};
