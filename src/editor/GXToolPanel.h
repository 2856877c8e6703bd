#pragma once

#include "app/GXForms.h"
#include "app/GXMainForm.h"
#include "app/GXModule.h"
#include "editor/GXToolHost.h"
#include "gxl/core/GXGuid.h"

#include <QKeySequence>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>

class QAction;
class QDockWidget;
class QMenu;
class QStackedWidget;

// The row of tool buttons at the top of the tool panel, wrapping onto more rows when the panel
// is narrow. Its height follows its rows.
class TGXToolFrame : public TGXFrame {
    Q_OBJECT

public:
    explicit TGXToolFrame(QWidget* Parent = nullptr);
    // A button showing Action (its icon, its text as the tip), at the end of the rows.
    void AddButton(QAction* Action);
};

// Where the tool panel stands, as the settings keep it: 47 bytes, integers little-endian.
// Offsets 6..21 belong to a floating panel and 22..46 to a docked one; bytes of the other kind
// carry no meaning.
struct TGXToolPanelState {
    static constexpr std::size_t kSize = 47;
    enum TSide : std::uint8_t { Top = 0, Bottom = 1, Left = 2, Right = 3 };

    bool Visible = true;
    bool Floating = false;
    std::int32_t FloatingX = 0, FloatingY = 0, FloatingWidth = 0, FloatingHeight = 0;
    TSide Side = Right;
    std::int32_t Position = 0, Row = 0;
    std::int32_t DockedWidth = 0, DockedHeight = 0, SplitWidth = 0, SplitHeight = 0;

    std::array<std::uint8_t, kSize> Encode() const;
    // Nothing for a record of another length or one that does not start with its length.
    static std::optional<TGXToolPanelState> Decode(const std::uint8_t* Data, std::size_t Size);
};

// The tool panel: a dock on the right (or left) of the main window, not floating, holding the
// tools' buttons on top and the current tool's options frame below them; a View menu item shows
// and hides it. It also holds the Tools menu, one entry per tool in panel order. Tools add their
// buttons and frames here; they never reach into the panel's widgets.
class TGXToolPanelModule : public TGXModuleWithControls {
    Q_OBJECT

public:
    static const TGXGuid kSettingsGuid;
    // The panel's width as the program sets it; tools with wide frames ask for their own.
    static constexpr int kDefaultWidth = IGXToolHost::kDefaultPanelWidth;

    TGXToolPanelModule();
    ~TGXToolPanelModule() override;

    QAction* VisibleMenuItem = nullptr;
    QDockWidget* Panel = nullptr;
    QMenu* ToolsMenu = nullptr;

    // A tool's Tools menu entry and (InPanel) its button: one checkable action showing the
    // glyph, with Key.
    QAction* AddToolButton(const QString& GlyphName, const QKeySequence& Key,
                           const TGXNotifyEvent& OnClick, bool InPanel = true);
    // Takes a tool's options frame (initialised at once) below the buttons; one frame shows at a
    // time.
    void AddFrame(TGXFrame* Frame);
    void ShowFrame(TGXFrame* Frame);
    TGXFrame* CurrentFrame() const;
    // Fixes the panel's width at Value (at least the minimum it has).
    void SetPanelWidth(int Value);
    void ToggleVisible(QObject* Sender = nullptr);

    TGXToolPanelState State() const;
    void ApplyState(const TGXToolPanelState& State);

    void Localize() override;
    void UpdateControls() override;
    void LoadSettings(TGXSDFReader& Reader) override;
    void SaveSettings(TGXSDFWriter& Writer) override;

private:
    TGXToolFrame* FFrame = nullptr;
    QStackedWidget* FFrames = nullptr;
};

// The program's tool panel, or null.
extern TGXToolPanelModule* GXToolPanel;
