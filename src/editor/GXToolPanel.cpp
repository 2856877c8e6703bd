/*
 * Builds the dockable tool panel and keeps its place in the settings. TFlowLayout wraps the tool
 * buttons into rows, and TPanelContent asks for room for the button rows plus the tallest options
 * frame. The module's constructor makes the dock, the button frame and a stack of scrolled frames,
 * adds the View menu item and the Tools menu, and lets tools that already exist join. Tools then
 * add their buttons through AddToolButton and their frames through AddFrame, and switch frames
 * with ShowFrame. SaveSettings writes State() as a 47-byte record under kSettingsGuid;
 * LoadSettings decodes the record and hands it to ApplyState.
 */
#include "editor/GXToolPanel.h"

#include "app/GXMainForm.h"
#include "editor/GXGraphicsTool.h"
#include "gxl/core/GXSDFReader.h"
#include "gxl/core/GXSDFWriter.h"

#include <QAction>
#include <QDockWidget>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

// Set in the module's constructor and cleared in its destructor, and only if it still points at
// that module.
TGXToolPanelModule* GXToolPanel = nullptr;

const TGXGuid TGXToolPanelModule::kSettingsGuid =
    TGXGuid::FromString("{9FC124C8-2014-4832-8878-3489538D623F}");

namespace {

// The settings value holding the panel state record.
constexpr std::uint32_t kStateValue = 1;

// Lays its items out left to right, starting a new row where the width ends.
class TFlowLayout : public QLayout {
public:
    // Passing Parent installs the layout on that widget.
    explicit TFlowLayout(QWidget* Parent) : QLayout(Parent) {
        setContentsMargins(2, 2, 2, 2);
        setSpacing(1);
    }
    ~TFlowLayout() override {
        // Each item is deleted as it is taken; takeAt returns null once the list is empty, which
        // ends the loop.
        while (QLayoutItem* item = takeAt(0))
            delete item;
    }

    void addItem(QLayoutItem* Item) override { FItems.append(Item); }
    int count() const override { return static_cast<int>(FItems.size()); }
    // QList::value gives null for an index out of range, as itemAt must.
    QLayoutItem* itemAt(int Index) const override { return FItems.value(Index); }
    QLayoutItem* takeAt(int Index) override {
        // An index out of range returns null and removes nothing.
        return Index >= 0 && Index < FItems.size() ? FItems.takeAt(Index) : nullptr;
    }
    Qt::Orientations expandingDirections() const override { return {}; }
    // Height depends on width: Arrange measures a rectangle of that width at the origin without
    // placing anything.
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int Width) const override { return Arrange({0, 0, Width, 0}, false); }
    void setGeometry(const QRect& Rect) override {
        QLayout::setGeometry(Rect);
        Arrange(Rect, true);
    }
    // The preferred size is the minimum: the widest and the tallest item plus the margins, as if
    // one item stood on each row.
    QSize sizeHint() const override { return minimumSize(); }
    QSize minimumSize() const override {
        QSize size;
        for (const QLayoutItem* item : FItems)
            size = size.expandedTo(item->minimumSize());
        const QMargins m = contentsMargins();
        return size + QSize(m.left() + m.right(), m.top() + m.bottom());
    }

private:
    // The height the items take in Rect's width; with Place they are put there.
    int Arrange(const QRect& Rect, bool Place) const {
        const QMargins m = contentsMargins();
        // Items are placed inside the margins.
        const QRect area = Rect.adjusted(m.left(), m.top(), -m.right(), -m.bottom());
        int x = area.x(), y = area.y(), rowHeight = 0;
        for (QLayoutItem* item : FItems) {
            const QSize size = item->sizeHint();
            // area.right() is the last pixel column, so one past it is the first column outside.
            // With area.x = 2, a width of 100 and buttons 24 wide with spacing 1, buttons start at
            // 2, 27, 52 and 77, and the fifth, at 102, wraps. rowHeight > 0 keeps an item wider
            // than the area on a row of its own instead of wrapping before it.
            if (x + size.width() > area.right() + 1 && rowHeight > 0) {
                x = area.x();
                y += rowHeight + spacing();
                rowHeight = 0;
            }
            if (Place)
                item->setGeometry({QPoint(x, y), size});
            x += size.width() + spacing();
            rowHeight = std::max(rowHeight, size.height());
        }
        // The height is measured from Rect's top and includes both margins: one row of 24 with
        // margins of 2 gives 2 + 24 + 2 = 28.
        return y + rowHeight - Rect.y() + m.bottom();
    }

    QList<QLayoutItem*> FItems;
};

// The panel's content: the buttons over the frames. It asks for the height the tallest frame
// needs, so that the window can open with room for every tool's controls unscrolled.
class TPanelContent : public QWidget {
public:
    TPanelContent(QWidget* Parent, QWidget& Buttons, QStackedWidget& Frames)
        : QWidget(Parent), FButtons(Buttons), FFrames(Frames) {}

    QSize sizeHint() const override {
        // The panel's width is fixed (SetPanelWidth) before it first shows.
        const QWidget* panel = parentWidget();
        // A fixed width (minimum and maximum both set by SetPanelWidth) is read from the dock,
        // which is this widget's parent; otherwise the content's own hint or its current width is
        // used.
        const int width = panel && panel->maximumWidth() < QWIDGETSIZE_MAX
                              ? panel->maximumWidth()
                              : std::max(QWidget::sizeHint().width(), this->width());
        int frames = 0;
        // Every frame is measured, not only the one shown, so switching tools needs no more room.
        for (int i = 0; i < FFrames.count(); ++i)
            if (const auto* scroll = qobject_cast<const QScrollArea*>(FFrames.widget(i));
                scroll && scroll->widget()) {
                const QWidget& frame = *scroll->widget();
                // A frame whose height depends on its width is measured at the panel's width.
                frames = std::max(frames, frame.hasHeightForWidth() ? frame.heightForWidth(width)
                                                                    : frame.sizeHint().height());
            }
        const int spacing = layout() ? layout()->spacing() : 0;
        // The button rows at this width, the column's spacing, then the tallest frame.
        return {width, FButtons.heightForWidth(width) + spacing + frames};
    }

private:
    QWidget& FButtons;
    QStackedWidget& FFrames;
};

// Little-endian: byte i holds bits 8i to 8i+7, so 0x01020304 is stored as 04 03 02 01.
void PutInt32(std::uint8_t* To, std::int32_t Value) {
    for (int i = 0; i < 4; ++i)
        To[i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(Value) >> 8 * i);
}

std::int32_t GetInt32(const std::uint8_t* From) {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value |= std::uint32_t{From[i]} << 8 * i;
    // Casting back restores negative values, so PutInt32 and GetInt32 round-trip any int32.
    return static_cast<std::int32_t>(value);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TGXToolFrame

TGXToolFrame::TGXToolFrame(QWidget* Parent) : TGXFrame(Parent) {
    setObjectName(QStringLiteral("ToolFrame"));
    // Constructed with this as its parent, the flow layout becomes the frame's layout.
    new TFlowLayout(this);
    // Vertically the frame takes the height its layout gives for its width instead of stretching.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void TGXToolFrame::AddButton(QAction* Action) {
    auto* button = new QToolButton(this);
    // As the button's default action, the action supplies the button's icon, text, checked and
    // enabled state, and a click triggers it.
    button->setDefaultAction(Action);
    button->setAutoRaise(true);
    // Buttons take the style's toolbar icon size.
    const int icon = style()->pixelMetric(QStyle::PM_ToolBarIconSize);
    button->setIconSize({icon, icon});
    layout()->addWidget(button);
}

// ---------------------------------------------------------------------------------------------
// TGXToolPanelState

std::array<std::uint8_t, TGXToolPanelState::kSize> TGXToolPanelState::Encode() const {
    // Zero-filled, so the bytes of the kind not written stay 0.
    std::array<std::uint8_t, kSize> bytes{};
    // The first four bytes hold the record's length; Decode rejects a record whose stored length
    // is not kSize.
    PutInt32(&bytes[0], kSize);
    bytes[4] = Visible ? 1 : 0;
    bytes[5] = Floating ? 1 : 0;
    // Only one kind's fields are written: bytes 6 to 21 when floating, 22 to 46 when docked.
    if (Floating) {
        PutInt32(&bytes[6], FloatingX);
        PutInt32(&bytes[10], FloatingY);
        PutInt32(&bytes[14], FloatingWidth);
        PutInt32(&bytes[18], FloatingHeight);
    } else {
        // Side takes the single byte at 22; the six integers that follow fill 23 to 46, the last
        // byte of the record.
        bytes[22] = Side;
        PutInt32(&bytes[23], Position);
        PutInt32(&bytes[27], Row);
        PutInt32(&bytes[31], DockedWidth);
        PutInt32(&bytes[35], DockedHeight);
        PutInt32(&bytes[39], SplitWidth);
        PutInt32(&bytes[43], SplitHeight);
    }
    return bytes;
}

std::optional<TGXToolPanelState> TGXToolPanelState::Decode(const std::uint8_t* Data,
                                                           std::size_t Size) {
    // Null data, a wrong size, or a size field that does not match all give nothing.
    if (!Data || Size != kSize || GetInt32(Data) != std::int32_t(kSize))
        return std::nullopt;
    TGXToolPanelState state;
    state.Visible = Data[4] != 0;
    state.Floating = Data[5] != 0;
    if (state.Floating) {
        state.FloatingX = GetInt32(Data + 6);
        state.FloatingY = GetInt32(Data + 10);
        state.FloatingWidth = GetInt32(Data + 14);
        state.FloatingHeight = GetInt32(Data + 18);
    } else {
        // A side byte above Right becomes Right.
        state.Side = Data[22] <= Right ? static_cast<TSide>(Data[22]) : Right;
        state.Position = GetInt32(Data + 23);
        state.Row = GetInt32(Data + 27);
        state.DockedWidth = GetInt32(Data + 31);
        state.DockedHeight = GetInt32(Data + 35);
        state.SplitWidth = GetInt32(Data + 39);
        state.SplitHeight = GetInt32(Data + 43);
    }
    return state;
}

// ---------------------------------------------------------------------------------------------
// TGXToolPanelModule

TGXToolPanelModule::TGXToolPanelModule() {
    GXToolPanel = this;
    TMainForm* form = MainForm;
    // The dock comes from the main form's CreateDockablePanel.
    Panel = form->CreateDockablePanel();
    Panel->setObjectName(QStringLiteral("ToolPanel"));
    Panel->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    // Not floating: a tool's options belong beside the picture.
    Panel->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetClosable);

    FFrame = GXCreateOwned<TGXToolFrame>(nullptr);
    FFrames = new QStackedWidget;
    // The content's parent is the dock, which TPanelContent::sizeHint reads as parentWidget() to
    // find the fixed width.
    auto* content = new TPanelContent(Panel, *FFrame, *FFrames);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(FFrame);
    // Stretch 1: the frames take the height left over and the buttons keep theirs.
    column->addWidget(FFrames, 1);
    Panel->setWidget(content);
    // Docked on the right at first; LoadSettings may move it to the left.
    form->addDockWidget(Qt::RightDockWidgetArea, Panel);
    // The width is fixed before the panel first shows, as TPanelContent::sizeHint expects.
    SetPanelWidth(kDefaultWidth);

    VisibleMenuItem =
        form->AddMenuItem({}, {}, form->ToolbarsMenuItem->menuAction(), form->ViewMenuItem, -1,
                          TGXNotifyEvent::Bind<&TGXToolPanelModule::ToggleVisible>(this));
    // UpdateControls keeps its check in step with the panel's visibility.
    VisibleMenuItem->setCheckable(true);
    // The Tools menu comes right after View (menus added before it, such as Demonstrations,
    // stay after it).
    const QList<QAction*> menus = form->Menu->actions();
    // indexOf gives -1 when View is not among the menus.
    const qsizetype view = menus.indexOf(form->ViewMenuItem->menuAction());
    // When View is missing or last, afterView is null.
    QAction* afterView = view >= 0 && view + 1 < menus.size() ? menus[view + 1] : nullptr;
    ToolsMenu = form->AddSubmenu({}, nullptr, afterView);
    // Tools made before the panel (the hand tool) come first.
    GXForEachGraphicsTool([this](TGXGraphicsTool& Tool) { Tool.JoinToolPanel(*this); });
}

TGXToolPanelModule::~TGXToolPanelModule() {
    if (GXToolPanel == this)
        GXToolPanel = nullptr;
}

QAction* TGXToolPanelModule::AddToolButton(const QString& GlyphName, const QKeySequence& Key,
                                           const TGXNotifyEvent& OnClick, bool InPanel) {
    TMainForm* form = MainForm;
    const int glyph = form->AddGlyph(GlyphName);
    // The same action is the Tools menu entry and, with InPanel, the panel button, so they share
    // their key, their check and their handler.
    QAction* action = form->AddMenuItem({}, Key, nullptr, ToolsMenu, glyph, OnClick);
    action->setCheckable(true);
    if (InPanel)
        FFrame->AddButton(action);
    return action;
}

void TGXToolPanelModule::AddFrame(TGXFrame* Frame) {
    // Scrolled when the panel is shorter than the frame.
    auto* scroll = new QScrollArea(FFrames);
    // The frame is resized to the scroll area, and scroll bars appear only when the frame is
    // taller than the area.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(Frame);
    // Frames stack in the order AddFrame is called.
    FFrames->addWidget(scroll);
    // The frame is initialised only after it stands in its scroll area and the stack.
    Frame->Initialize();
}

void TGXToolPanelModule::ShowFrame(TGXFrame* Frame) {
    // A frame never added leaves the current frame as it is.
    for (int i = 0; i < FFrames->count(); ++i)
        if (auto* scroll = qobject_cast<QScrollArea*>(FFrames->widget(i));
            scroll && scroll->widget() == Frame)
            FFrames->setCurrentIndex(i);
}

TGXFrame* TGXToolPanelModule::CurrentFrame() const {
    // Null when no frame has been added.
    auto* scroll = qobject_cast<QScrollArea*>(FFrames->currentWidget());
    return scroll ? qobject_cast<TGXFrame*>(scroll->widget()) : nullptr;
}

void TGXToolPanelModule::SetPanelWidth(int Value) {
    // A width is refused only when it is below both the panel's minimum size hint and its current
    // minimum width. Example: with a hint of 200 and a minimum of 284, 180 is refused and 250 is
    // taken.
    if (Value < Panel->minimumSizeHint().width() && Value < Panel->minimumWidth())
        return;
    // Equal minimum and maximum fix the width; TPanelContent reads the maximum.
    Panel->setMinimumWidth(Value);
    Panel->setMaximumWidth(Value);
}

void TGXToolPanelModule::ToggleVisible(QObject*) {
    // Hides or shows the panel, whichever it is not now.
    Panel->setVisible(!Panel->isVisible());
}

void TGXToolPanelModule::Localize() {
    const QString caption = LocalText(176, "Tool &Panel");
    // The title gets the caption through PlainText; the menu item keeps the caption as it is.
    Panel->setWindowTitle(PlainText(caption));
    VisibleMenuItem->setText(caption);
    ToolsMenu->setTitle(LocalText(1048, "&Tools"));
}

void TGXToolPanelModule::UpdateControls() {
    VisibleMenuItem->setChecked(Panel->isVisible());
}

TGXToolPanelState TGXToolPanelModule::State() const {
    TGXToolPanelState state;
    state.Visible = !Panel->isHidden(); // also while the window itself is closed
    // The panel never floats, so the floating fields stay 0 and Encode writes the docked fields.
    state.Floating = false;
    const Qt::DockWidgetArea area =
        MainForm ? MainForm->dockWidgetArea(Panel) : Qt::RightDockWidgetArea;
    state.Side =
        area == Qt::LeftDockWidgetArea ? TGXToolPanelState::Left : TGXToolPanelState::Right;
    // The split sizes are stored equal to the docked sizes.
    state.DockedWidth = state.SplitWidth = Panel->width();
    state.DockedHeight = state.SplitHeight = Panel->height();
    return state;
}

void TGXToolPanelModule::ApplyState(const TGXToolPanelState& State) {
    // The panel only docks at the sides; a floating or top or bottom record keeps its side.
    if (!State.Floating && MainForm) {
        const Qt::DockWidgetArea area = State.Side == TGXToolPanelState::Left
                                            ? Qt::LeftDockWidgetArea
                                            : Qt::RightDockWidgetArea;
        // The panel is docked again only when its side differs.
        if (MainForm->dockWidgetArea(Panel) != area)
            MainForm->addDockWidget(area, Panel);
    }
    // Visibility is applied in every case, floating or not.
    Panel->setVisible(State.Visible);
}

void TGXToolPanelModule::LoadSettings(TGXSDFReader& Reader) {
    // Without the node nothing is changed, and LeaveNode is not called.
    if (!Reader.EnterNode(1, kSettingsGuid))
        return;
    std::array<std::uint8_t, TGXToolPanelState::kSize> bytes{};
    // The record is read into a zero-filled 47-byte buffer; Decode then checks its stored length
    // before ApplyState runs.
    if (Reader.ReadBinary(kStateValue, bytes.data(), bytes.size()))
        if (const auto state = TGXToolPanelState::Decode(bytes.data(), bytes.size()))
            ApplyState(*state);
    // Pairs the EnterNode above even when the read or the decode failed.
    Reader.LeaveNode();
}

void TGXToolPanelModule::SaveSettings(TGXSDFWriter& Writer) {
    Writer.BeginNode(1, kSettingsGuid);
    // Always a full 47-byte record, written as binary value 1 of the node.
    const auto bytes = State().Encode();
    Writer.WriteBinary(kStateValue, bytes.data(), std::uint32_t(bytes.size()));
    Writer.EndNode();
}
