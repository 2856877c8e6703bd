/*
 * Checks the main window's builder interface: the menus it starts with, how menu items, submenus,
 * separators and tool buttons are inserted before a given action, how a language choice relabels
 * the menus, how window placement and language survive a settings round trip, and how the first
 * placement, screen fitting, dropped files and glyphs are handled. Every test but the
 * composition-root one uses a fixture that creates only the bare form. Settings are written by an
 * SDF writer into a memory stream and read back by an SDF reader, so node and field ids must match
 * on both sides.
 */
#include "app/GXMainForm.h"

#include "app/GXForms.h"
#include "demo/GXDemonstration.h"
#include "editor/GXToolPanel.h"
#include "gxl/core/GXSDFReader.h"
#include "gxl/core/GXSDFWriter.h"
#include "gxl/core/GXStream.h"
#include "program/Model.h"
#include "support/GuiTestSupport.h"

#include <QAction>
#include <QCoreApplication>
#include <QDockWidget>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTemporaryDir>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <map>

namespace {

// Turns a menu's or menu bar's actions into their texts, each separator as "-", so a whole menu
// can be compared in one expectation.
QStringList Texts(QWidget* Menu) {
    QStringList texts;
    for (QAction* action : Menu->actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

// Stands in for the form's handlers: it keeps the last sender of a notify event and every dropped
// path in the order received.
struct TClicks {
    QObject* Sender = nullptr;
    void Clicked(QObject* S) { Sender = S; }
    QStringList Files;
    void Dropped(const QString& File) { Files << File; }
};

class GXMainForm : public testing::Test, public TGuiFixture {
protected:
    // The bare window: what the modules add is tested with them.
    void SetUp() override { Application().CreateForm(MainForm); }
    // Delivers the form's posted GXQueuedCallEvent events until none are left, so deferred work
    // such as relabelling after Localize has run before the checks; the cap of ten rounds keeps
    // the loop finite if calls keep queuing more.
    void RunQueuedCalls() {
        for (int i = 0; i < 10 && Application().QueuedCallCount() > 0; ++i)
            QCoreApplication::sendPostedEvents(MainForm, GXQueuedCallEvent);
    }
};

TEST_F(GXMainForm, StartsWithFileViewHelp) {
    Application().LoadSettings();
    EXPECT_EQ(Application().MainWindow(), MainForm);
    // The titles keep their & access-key markers, so these lists compare raw menu texts.
    EXPECT_EQ(Texts(MainForm->Menu), (QStringList{"&File", "&View", "&Help"}));
    EXPECT_EQ(Texts(MainForm->FileMenuItem), (QStringList{"-", "E&xit"}));
    EXPECT_EQ(Texts(MainForm->ViewMenuItem),
              (QStringList{"Tool&bars", "F&ull Screen", "-", "&Language"}));
    EXPECT_EQ(Texts(MainForm->LanguageMenuItem), (QStringList{"English", "Deutsch", "Русский"}));
}

// A plain TEST rather than the fixture: CreateForm(Module) builds the whole program through its
// composition root instead of the bare form.
TEST(GXModel, TheCompositionRootAssemblesTheWindowInModuleOrder) {
    TGuiFixture fixture;
    fixture.Application().CreateForm(Module);
    fixture.Application().LoadSettings();
    EXPECT_EQ(fixture.Application().MainWindow(), MainForm);
    EXPECT_EQ(Texts(MainForm->Menu),
              (QStringList{"&File", "&Edit", "&View", "&Tools", "&Demonstrations", "&Help"}));
    // The browser is on its way (it opens at start until told not to).
    EXPECT_GT(fixture.Application().QueuedCallCount(), 0u);
    // The queued calls of GXDemonstration are discarded so they do not run during the rest of this
    // test.
    fixture.Application().DiscardQueuedCalls(GXDemonstration);
    EXPECT_EQ(Texts(MainForm->FileMenuItem),
              (QStringList{"&Open...", "&Save", "Save &As...", "&Close", "-", "&Import", "-",
                           "&Print...", "-", "-", "E&xit"}));
    EXPECT_EQ(Texts(MainForm->ViewMenuItem),
              (QStringList{"Zoom &In", "Zoom &Out", "&Actual Size", "Best &Fit", "-", "Tool &Panel",
                           "Tool&bars", "F&ull Screen", "-", "&Language"}));
    // One entry per tool, the hand tool first: it is made with the editor, before the panel.
    EXPECT_EQ(Texts(GXToolPanel->ToolsMenu),
              (QStringList{"&Hand Tool", "Scratch Eraser", "Concealer", "Hand Inpainting",
                           "Inpainting", "Region Repair", "Undo Brush", "Brightness && Contrast",
                           "Rotation && Flip", "Resize", "Crop"}));
    // Every key of the whole program belongs to one command only.
    std::map<QString, QString> owners;
    // Every QAction under the form is scanned; owners records each key text, and a key met a
    // second time fails with that key named.
    for (QAction* action : MainForm->findChildren<QAction*>())
        for (const QKeySequence& key : action->shortcuts()) {
            EXPECT_FALSE(owners.count(key.toString())) << key.toString().toStdString();
            owners[key.toString()] = action->text();
        }
    EXPECT_EQ(MainForm->windowTitle(), "Lumivex");
    EXPECT_EQ(fixture.Application().VersionText(), "3.1");
}

TEST_F(GXMainForm, BuildingOperationsHonourBefore) {
    TClicks clicks;
    const auto click = TGXNotifyEvent::Bind<&TClicks::Clicked>(&clicks);
    // Inserting before the View menu's action puts Edit between File and View in the menu bar.
    QMenu* edit = MainForm->AddSubmenu("Edit", nullptr, MainForm->ViewMenuItem->menuAction());
    // Open goes before FileMenuSeparator, ahead of the existing separator and Exit; with the index
    // 1 it ends up with an icon.
    QAction* open = MainForm->AddMenuItem("Open", QKeySequence::Open, MainForm->FileMenuSeparator,
                                          MainForm->FileMenuItem, 1, click);
    // The new separator goes before the existing one, which is why File then reads Open, -, -,
    // Exit.
    MainForm->AddSeparator(MainForm->FileMenuItem, MainForm->FileMenuSeparator);
    // Before that is not in the parent: appended.
    MainForm->AddMenuItem("Undo", {}, MainForm->ExitMenuItem, edit, 8, click);
    // A null Before appends Last after Exit.
    MainForm->AddMenuItem("Last", {}, nullptr, MainForm->FileMenuItem, -1, click);

    EXPECT_EQ(Texts(MainForm->Menu), (QStringList{"File", "Edit", "View", "Help"}));
    EXPECT_EQ(Texts(MainForm->FileMenuItem), (QStringList{"Open", "-", "-", "Exit", "Last"}));
    EXPECT_EQ(Texts(edit), QStringList{"Undo"});
    EXPECT_FALSE(open->icon().isNull());
    EXPECT_EQ(open->shortcut(), QKeySequence(QKeySequence::Open));

    // Triggering the action runs the bound TClicks::Clicked with the action itself as sender.
    open->trigger();
    EXPECT_EQ(clicks.Sender, open);
}

TEST_F(GXMainForm, ToolbarsGetToggleItemsThatFollowTheirCaptions) {
    QToolBar* standard = MainForm->AddToolbar("Standard");
    TClicks clicks;
    QAction* button =
        MainForm->AddToolButton(TGXToolItemKind::Button, standard, nullptr, nullptr, "Open", 1,
                                TGXNotifyEvent::Bind<&TClicks::Clicked>(&clicks));
    // Passing button as Before puts Save ahead of Open on the toolbar.
    QAction* first = MainForm->AddToolButton(TGXToolItemKind::TextButton, standard, nullptr, button,
                                             "Save", 2, {});
    EXPECT_EQ(standard->actions(), (QList<QAction*>{first, button}));
    EXPECT_EQ(button->toolTip(), "Open");
    // AddToolbar adds exactly one entry to the Toolbars submenu, and that entry is the toolbar's
    // own toggleViewAction.
    ASSERT_EQ(MainForm->ToolbarsMenuItem->actions().size(), 1);
    QAction* toggle = MainForm->ToolbarsMenuItem->actions().front();
    EXPECT_EQ(toggle, standard->toggleViewAction());

    Application().LoadSettings();
    // After the caption changes, Localize plus the queued calls must restore the toggle's text
    // from the toolbar's window title, replacing the stale text.
    standard->setWindowTitle("Standard (new)");
    toggle->setText("stale");
    MainForm->Localize();
    RunQueuedCalls();
    EXPECT_EQ(toggle->text(), "Standard (new)");
}

TEST_F(GXMainForm, ChoosingALanguageRelabelsTheMenusAtOnce) {
    Application().LoadSettings();
    // Index 1 is Deutsch in the order English, Deutsch, Русский; triggering it switches the
    // localizer to 1031 and relabels the menu bar without any event pumping.
    QAction* german = MainForm->LanguageMenuItem->actions().at(1);
    german->trigger();
    EXPECT_EQ(Localizer().CurrentLanguage(), 1031);
    EXPECT_EQ(Texts(MainForm->Menu), (QStringList{"&Datei", "&Ansicht", "&Hilfe"}));
    EXPECT_TRUE(german->isChecked());
    // English, checked before, is no longer checked once German is chosen.
    EXPECT_FALSE(MainForm->LanguageMenuItem->actions().at(0)->isChecked());

    MainForm->LanguageMenuItem->actions().at(2)->trigger();
    EXPECT_EQ(MainForm->FileMenuItem->title(), "&Файл");
    MainForm->LanguageMenuItem->actions().at(0)->trigger();
    EXPECT_EQ(MainForm->FileMenuItem->title(), "&File");
}

// Builds the bytes the form reads as its settings: one node with the form's GUID, field 2 holding
// the 44 placement bytes and field 1 the language integer.
std::vector<std::uint8_t> SettingsWith(const TGXWindowPlacement& Placement, int Language) {
    TGXMemoryStream stream;
    TGXSDFWriter writer(&stream, false);
    writer.BeginNode(1, TMainForm::kSettingsGuid);
    const auto bytes = Placement.ToBytes();
    writer.WriteBinary(2, bytes.data(), 44);
    writer.WriteInteger(1, Language);
    writer.EndNode();
    return stream.Data();
}

TEST_F(GXMainForm, PlacementAndLanguageRoundTripThroughTheSettings) {
    TGXWindowPlacement stored;
    stored.ShowCmd = TGXWindowPlacement::ShowMaximized;
    stored.NormalPosition = {40, 30, 540, 430};
    // The stored language carries 0x7FFF0000 in its high bits; only the low 16 bits, 1049, must
    // take effect.
    TGXSDFReader reader(new TGXMemoryStream(SettingsWith(stored, 0x7FFF0000 | 1049)), true);
    MainForm->LoadSettings(reader);
    // Initialize applies what LoadSettings read: the language, the maximized state and the checked
    // language item.
    MainForm->Initialize();
    EXPECT_EQ(Localizer().CurrentLanguage(), 1049) << "the low 16 bits are the language";
    EXPECT_TRUE(MainForm->windowState() & Qt::WindowMaximized);
    EXPECT_TRUE(MainForm->LanguageMenuItem->actions().at(2)->isChecked());

    TGXMemoryStream out;
    {
        TGXSDFWriter writer(&out, false);
        MainForm->SaveSettings(writer);
    }
    TGXSDFReader back(new TGXMemoryStream(out.Data()), true);
    ASSERT_TRUE(back.EnterNode(1, TMainForm::kSettingsGuid));
    std::int32_t language = 0;
    EXPECT_TRUE(back.ReadInteger(1, language));
    // The language is saved as the plain 1049, without the high bits that were read in.
    EXPECT_EQ(language, 1049);
    std::uint8_t bytes[44];
    ASSERT_TRUE(back.ReadBinary(2, bytes, 44));
    const auto placement = TGXWindowPlacement::FromBytes(bytes, 44);
    ASSERT_TRUE(placement);
    // The round trip keeps both the maximized show command and the normal rectangle.
    EXPECT_EQ(placement->ShowCmd, TGXWindowPlacement::ShowMaximized);
    EXPECT_EQ(placement->NormalPosition, stored.NormalPosition);
}

TEST_F(GXMainForm, MinimisedIsRestoredNormalAndUnknownLanguageKeepsTheBase) {
    TGXWindowPlacement stored;
    stored.ShowCmd = TGXWindowPlacement::ShowMinimized;
    stored.NormalPosition = {10, 10, 310, 210};
    TGXSDFReader reader(new TGXMemoryStream(SettingsWith(stored, 1036)), true);
    MainForm->LoadSettings(reader);
    MainForm->Initialize();
    // A stored minimized state is not restored: the window opens with plain WindowNoState.
    EXPECT_EQ(MainForm->windowState(), Qt::WindowNoState);
    EXPECT_EQ(Localizer().CurrentLanguage(), 1033);
    // The French file does not exist: the base language stays and English is checked.
    EXPECT_TRUE(MainForm->LanguageMenuItem->actions().at(0)->isChecked());
}

TEST_F(GXMainForm, WithoutAStoredPlacementTheWindowOpensWithRoomForItsPanel) {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QDockWidget* panel = MainForm->CreateDockablePanel();
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    auto* tall = new QWidget(content);
    column->addWidget(tall);
    panel->setWidget(content);
    MainForm->addDockWidget(Qt::RightDockWidgetArea, panel);
    struct TCase {
        int PanelHeight;
        bool Maximized;
    };
    // Three panel heights: small, four fifths of the available height, and taller than the screen;
    // only the last cannot fit a normal window, so Start maximizes instead.
    for (const TCase c :
         {TCase{50, false}, TCase{area.height() * 4 / 5, false}, TCase{area.height() + 10, true}}) {
        // The state is reset each round so a maximize from an earlier round does not carry into
        // the next Start.
        MainForm->setWindowState(Qt::WindowNoState);
        tall->setMinimumHeight(c.PanelHeight);
        MainForm->Start();
        EXPECT_EQ(MainForm->isMaximized(), c.Maximized) << c.PanelHeight;
        if (c.Maximized)
            continue;
        // A normal window must lie inside the available area, be at least as tall as the panel's
        // minimum and at least three quarters of the area wide.
        EXPECT_TRUE(area.contains(MainForm->geometry())) << c.PanelHeight;
        EXPECT_GE(MainForm->height(), c.PanelHeight) << "room for the panel";
        EXPECT_GE(MainForm->width(), area.width() * 3 / 4);
    }
    // A stored placement is kept.
    MainForm->ApplyPlacement({0, TGXWindowPlacement::ShowNormal, {}, {}, {20, 30, 420, 330}});
    tall->setMinimumHeight(50);
    MainForm->Start();
    EXPECT_EQ(MainForm->geometry(), QRect(20, 30, 400, 300));
}

TEST_F(GXMainForm, AWindowIsFittedIntoTheScreen) {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget window;
    window.resize(area.width() / 2, area.height() * 2);
    // The window is half the area wide and twice its height; fitting keeps the width but must
    // shrink the height.
    GXFitToScreen(window, MainForm);
    // Its title bar, not known before it shows, is reckoned as two lines.
    const QRect frame = window.geometry().adjusted(0, -2 * window.fontMetrics().height(), 0, 0);
    EXPECT_TRUE(area.contains(frame)) << frame.height() << " of " << area.height();
    EXPECT_EQ(window.width(), area.width() / 2);
    // Centred on the window it belongs to.
    EXPECT_NEAR(frame.center().x(), MainForm->frameGeometry().center().x(), 1);
}

TEST_F(GXMainForm, OnlyTheFirstDroppedFileCountsAndFoldersDoNothing) {
    TClicks clicks;
    MainForm->SetDroppedFileHandler(TGXFileEvent::Bind<&TClicks::Dropped>(&clicks));
    QTemporaryDir folder;
    // The first name has a non-ASCII letter, so the path must survive the trip through a
    // local-file URL.
    const QString first = folder.filePath("Ü first.jpg");
    const QString second = folder.filePath("second.jpg");
    for (const QString& name : {first, second}) {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // Converts paths to local-file URLs and hands them to FilesDropped as a real drop would.
    const auto drop = [&](const QStringList& files) {
        QList<QUrl> urls;
        for (const QString& f : files)
            urls << QUrl::fromLocalFile(f);
        MainForm->FilesDropped(urls);
    };
    drop({first, second});
    drop({folder.path()});
    drop({folder.filePath("missing.jpg")});
    // Of the two files dropped together only the first reaches the handler; the folder and the
    // missing file add nothing.
    EXPECT_EQ(clicks.Files, QStringList{first});
}

TEST_F(GXMainForm, GlyphsAreAddedByName) {
    const int count = MainForm->Images().Count();
    EXPECT_GE(count, 12);
    EXPECT_FALSE(MainForm->Images().Icon(1).isNull());
    // AddGlyph appends and returns the new index, which equals the old count; an unknown name
    // returns -1 and adds nothing, so the count grows by one only.
    EXPECT_EQ(MainForm->AddGlyph("ZoomIn"), count);
    EXPECT_EQ(MainForm->AddGlyph("NoSuchGlyph"), -1);
    EXPECT_EQ(MainForm->Images().Count(), count + 1);
    // An index past the end gives a null icon.
    EXPECT_TRUE(MainForm->Images().Icon(999).isNull());
}

} // namespace
