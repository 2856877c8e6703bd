// The whole window in each language, on a 1366 × 768 screen: every tool's panel and every dialog
// shows its texts whole. Run under a virtual X server by lumivex_layout_test.sh; with
// LUMIVEX_SCREENSHOTS set to a folder, a picture of each state is written there as well.
#include "app/GXApplication.h"
#include "app/GXMainForm.h"
#include "app/GXPaths.h"
#include "app/GXQtTranslations.h"
#include "app/core/GXLocalizer.h"
#include "demo/GXAddLanguageForm.h"
#include "demo/GXDemoEditor.h"
#include "demo/GXDemonstrationForm.h"
#include "editor/GXGraphicsEditor.h"
#include "editor/GXGraphicsTool.h"
#include "editor/GXJPEGOptionsForm.h"
#include "editor/GXToolPanel.h"
#include "gxl/imaging/GXGPUtils.h"
#include "output/GXAbout.h"
#include "output/GXGraphicsPrint.h"
#include "output/GXHelp.h"
#include "program/Model.h"
#include "support/LookChecks.h"
#include "support/ModalWatcher.h"
#include "support/PictureFixtures.h"
#include "support/TempFolder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDockWidget>
#include <QGroupBox>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>

namespace {

// A text that does not fit where it is shown.
struct TCut {
    QString Where;
    QString Text;
    int Needed = 0;
    int Given = 0;
};

// How much of Widget's width the window shows: its ancestors (a scrolled panel's viewport, say)
// clip it. Being scrolled out of sight up or down is no cut.
int ShownWidth(const QWidget& Widget) {
    QRect shown = Widget.rect();
    const QWidget* window = Widget.window();
    for (const QWidget* parent = Widget.parentWidget(); parent; parent = parent->parentWidget()) {
        const QRect room(parent->mapTo(window, QPoint(0, 0)), parent->size());
        const QRect mine(Widget.mapTo(window, QPoint(0, 0)), Widget.size());
        const int left = std::max(room.left(), mine.left());
        const int right = std::min(room.right(), mine.right());
        shown.setWidth(std::min(shown.width(), std::max(0, right - left + 1)));
        if (parent == window)
            break;
    }
    return shown.width();
}

QString PathOf(const QWidget& Widget) {
    QStringList names;
    for (const QWidget* w = &Widget; w; w = w->parentWidget())
        names.prepend(w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                                : w->objectName());
    return names.join(QLatin1Char('/'));
}

// What a label needs: its text's width on one line, or its height when it wraps.
void CheckLabel(const QLabel& Label, std::vector<TCut>& Cuts) {
    if (Label.text().isEmpty() || !Label.pixmap().isNull())
        return;
    const QRect room = Label.contentsRect().marginsRemoved(
        QMargins(Label.margin(), Label.margin(), Label.margin(), Label.margin()));
    const int hidden = Label.width() - ShownWidth(Label);
    if (hidden > 0) {
        Cuts.push_back({PathOf(Label), Label.text(), Label.width(), Label.width() - hidden});
        return;
    }
    if (Label.wordWrap()) {
        const int needed = Label.heightForWidth(Label.width());
        if (needed > Label.height())
            Cuts.push_back({PathOf(Label), Label.text(), needed, Label.height()});
        return;
    }
    QTextDocument document;
    document.setDefaultFont(Label.font());
    if (Qt::mightBeRichText(Label.text()) && Label.textFormat() != Qt::PlainText)
        document.setHtml(Label.text());
    else
        document.setPlainText(QString(Label.text()).remove(QLatin1Char('&')));
    document.setDocumentMargin(0);
    const int needed = static_cast<int>(std::ceil(document.idealWidth()));
    if (needed > room.width())
        Cuts.push_back({PathOf(Label), Label.text(), needed, room.width()});
}

// A button, check box or radio button shows its text whole when it has its preferred width.
void CheckButton(const QAbstractButton& Button, std::vector<TCut>& Cuts) {
    if (Button.text().isEmpty())
        return;
    if (const auto* tool = qobject_cast<const QToolButton*>(&Button);
        tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly)
        return;
    const int needed = Button.sizeHint().width();
    const int given = std::min(Button.width(), ShownWidth(Button));
    if (needed > given)
        Cuts.push_back({PathOf(Button), Button.text(), needed, given});
}

std::vector<TCut> CutsIn(QWidget& Root) {
    std::vector<TCut> cuts;
    QList<QWidget*> widgets = Root.findChildren<QWidget*>();
    widgets.prepend(&Root);
    for (QWidget* widget : widgets) {
        if (!widget->isVisibleTo(Root.window()) || !widget->isVisible() || widget->width() < 1)
            continue;
        if (const auto* label = qobject_cast<QLabel*>(widget))
            CheckLabel(*label, cuts);
        else if (const auto* button = qobject_cast<QAbstractButton*>(widget))
            CheckButton(*button, cuts);
        else if (const auto* box = qobject_cast<QGroupBox*>(widget);
                 box && box->minimumSizeHint().width() > box->width())
            cuts.push_back(
                {PathOf(*box), box->title(), box->minimumSizeHint().width(), box->width()});
    }
    return cuts;
}

// The texts a user reads in Root, in a fixed order: labels, buttons, group boxes.
QStringList TextsIn(QWidget& Root) {
    QStringList texts;
    for (QWidget* widget : Root.findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(&Root))
            continue;
        if (const auto* label = qobject_cast<QLabel*>(widget))
            texts << label->text();
        else if (const auto* button = qobject_cast<QAbstractButton*>(widget))
            texts << button->text();
        else if (const auto* box = qobject_cast<QGroupBox*>(widget))
            texts << box->title();
    }
    return texts;
}

// The entries of a menu and its submenus but Skip (the languages, each named in its own).
void MenuTexts(const QMenu& Menu, const QMenu* Skip, QStringList& Texts) {
    for (const QAction* action : Menu.actions()) {
        if (action->isSeparator())
            continue;
        Texts << action->text();
        if (action->menu() && action->menu() != Skip)
            MenuTexts(*action->menu(), Skip, Texts);
    }
}

// Whether Text, the same in English and in Language, reads as English words left untranslated
// (names, numbers and symbols are the same everywhere, and some words are German too).
bool LooksUntranslated(const QString& Text, std::uint16_t Language) {
    static const QStringList same = {"OK",      "JPEG",    "Lumivex", "Qt", "PDF",
                                     "English", "Deutsch", "Русский", "Esc"};
    static const QStringList german = {"Original", "Standard", "Auto",
                                       "Version",  "Website:", "Support:"};
    if (Language == 1031 && german.contains(QString(Text).remove(QLatin1Char('&')).trimmed()))
        return false;
    QString words = Text;
    words.remove(QLatin1Char('&'));
    int letters = 0;
    for (const QChar c : words)
        letters += c.isLetter() && c.unicode() < 128;
    return letters >= 3 && !same.contains(words.trimmed()) && !words.contains("http");
}

std::string Describe(const std::vector<TCut>& Cuts) {
    std::string text;
    for (const TCut& cut : Cuts)
        text += "\n  " + cut.Where.toStdString() + ": \"" + cut.Text.toStdString() + "\" needs " +
                std::to_string(cut.Needed) + ", has " + std::to_string(cut.Given);
    return text;
}

constexpr std::uint16_t kLanguages[] = {1033, 1031, 1049};

// With LUMIVEX_DARK set, everything is looked at in a dark palette as a dark desktop theme
// gives it (and its pictures are named dark-...).
bool DarkRun() {
    return qEnvironmentVariableIsSet("LUMIVEX_DARK");
}

QPalette DarkPalette() {
    QPalette palette;
    const QColor window(0x35, 0x35, 0x35), base(0x2A, 0x2A, 0x2A), text(0xEE, 0xEE, 0xEE);
    const QColor faint(0x80, 0x80, 0x80);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, window);
    palette.setColor(QPalette::ToolTipBase, base);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, faint);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, window);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, Qt::red);
    palette.setColor(QPalette::Light, window.lighter(150));
    palette.setColor(QPalette::Midlight, window.lighter(125));
    palette.setColor(QPalette::Mid, window.darker(120));
    palette.setColor(QPalette::Dark, window.darker(150));
    palette.setColor(QPalette::Shadow, Qt::black);
    palette.setColor(QPalette::Link, QColor(0x6A, 0xB0, 0xFF));
    palette.setColor(QPalette::LinkVisited, QColor(0xB0, 0x90, 0xFF));
    palette.setColor(QPalette::Highlight, QColor(0x2A, 0x82, 0xDA));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, faint);
    return palette;
}

QString LanguageName(std::uint16_t Language) {
    return Language == 1031   ? QStringLiteral("de")
           : Language == 1049 ? QStringLiteral("ru")
                              : QStringLiteral("en");
}

class TLayout : public TTempFolderTest {
protected:
    void SetUp() override {
        TTempFolderTest::SetUp();
        if (DarkRun())
            QApplication::setPalette(DarkPalette());
        // Qt's own dialogs (the file dialog) follow the language as in the program.
        FLocalizer = std::make_unique<TGXLocalizer>(
            LUMIVEX_SOURCE_LANGUAGES, 1033,
            [this](std::uint16_t Language) { FQtTexts.Load(Language); });
        GXLocalizer = FLocalizer.get();
        FApplication = std::make_unique<TGXApplication>();
        FApplication->CreateForm(Module);
        // What opens at the first start (the demonstrations' browser, a help page) is put away:
        // each panel and dialog is looked at on its own.
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [] {
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
        });
        closer.start(50);
        FApplication->LoadSettings();
        MainForm->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(MainForm));
        Settle();
        closer.stop();
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window != MainForm && window->isVisible())
                window->close();
        Settle();
    }
    void TearDown() override {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window != MainForm)
                window->close();
        FApplication->SetSaveSettingsOnExit(false);
        FApplication.reset();
        GXLocalizer = nullptr;
        TTempFolderTest::TearDown();
    }

    static void Settle() {
        for (int i = 0; i < 5; ++i) {
            // The controls' states follow the document when the program is idle.
            if (GXApplication)
                GXApplication->DoIdle();
            QCoreApplication::processEvents();
            QTest::qWait(20);
        }
    }

    // Checks Window in the current language (and writes its picture when asked to): no text
    // is cut, and, away from English, none is left in English. State names what is shown.
    void Look(QWidget& Window, const QString& State, const QStringList& MoreTexts = {},
              bool Translated = true) {
        Settle();
        const std::uint16_t language = FLocalizer->CurrentLanguage();
        const QString name = (DarkRun() ? QStringLiteral("dark-") : QString()) +
                             LanguageName(language) + QLatin1Char('-') + State;
        const QString folder = qEnvironmentVariable("LUMIVEX_SCREENSHOTS");
        if (!folder.isEmpty()) {
            QDir().mkpath(folder);
            Window.grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
        }
        const std::vector<TCut> cuts = CutsIn(Window);
        EXPECT_TRUE(cuts.empty()) << name.toStdString() << ":" << Describe(cuts);
        for (auto* view : Window.findChildren<QListView*>()) {
            if (!view->isVisible() || view->viewMode() != QListView::IconMode)
                continue;
            const QStringList cut = CaptionsCutIn(*view);
            EXPECT_TRUE(cut.isEmpty()) << name.toStdString() << ": " << PathOf(*view).toStdString()
                                       << " cuts " << cut.join("; ").toStdString();
        }
        const QStringList hard = HardToReadLabels(Window);
        EXPECT_TRUE(hard.isEmpty()) << name.toStdString() << ": " << hard.join("; ").toStdString();
        for (auto* area : Window.findChildren<QScrollArea*>()) {
            if (!area->isVisible() || !area->horizontalScrollBar()->isVisible())
                continue;
            // What holds it wide: the controls wider than the room.
            std::string wide;
            const int room = area->viewport()->width();
            for (QWidget* w : area->widget()->findChildren<QWidget*>())
                if (w->isVisibleTo(area) && w->minimumSizeHint().width() > room)
                    wide += "\n  " + PathOf(*w).toStdString() + " needs " +
                            std::to_string(w->minimumSizeHint().width());
            ADD_FAILURE() << name.toStdString() << ": " << PathOf(*area).toStdString()
                          << " scrolls sideways (room " << room << ")" << wide;
        }
        const QStringList texts = TextsIn(Window) + MoreTexts;
        if (!Translated)
            return;
        if (language == 1033) {
            FEnglish[State] = texts;
            return;
        }
        const QStringList& english = FEnglish[State];
        if (english.size() != texts.size())
            return; // another set of controls: nothing to pair
        QStringList left;
        for (int i = 0; i < texts.size(); ++i)
            if (texts[i] == english[i] && LooksUntranslated(texts[i], language))
                left << texts[i];
        EXPECT_TRUE(left.isEmpty()) << name.toStdString() << " left in English: \""
                                    << left.join("\", \"").toStdString() << '"';
    }

    // Shows a dialog made by Make over the main window and looks at it.
    // Translated false: an authoring tool of the program's own makers, kept in English.
    void LookAtDialog(const std::function<QWidget*()>& Make, const QString& State,
                      bool Translated = true) {
        std::unique_ptr<QWidget> dialog(Make());
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        Look(*dialog, State, {}, Translated);
    }

    // Triggers Open, which shows a modal dialog, and looks at the dialog before closing it.
    void LookAtModal(QAction* Open, const QString& State) {
        ASSERT_NE(Open, nullptr);
        const TModalWatcher watcher([&](QWidget& Dialog) {
            Look(Dialog, State);
            Dialog.close();
        });
        Open->trigger();
        EXPECT_TRUE(watcher.Saw()) << State.toStdString() << ": no dialog opened";
    }

    std::map<QString, QStringList> FEnglish;
    TGXQtTranslations FQtTexts;
    std::unique_ptr<TGXLocalizer> FLocalizer;
    std::unique_ptr<TGXApplication> FApplication;
};

TEST_F(TLayout, TheWindowAndEveryToolPanelShowTheirTextsWhole) {
    TGXGraphicsEditor* editor = GXGraphicsEditor();
    ASSERT_NE(editor, nullptr);
    const QString picture = QString::fromStdString((FFolder / "photo.png").string());
    TGXPixelBuffer pattern;
    fixtures::FillPattern(pattern, 640, 480);
    ASSERT_TRUE(GXSavePicture(pattern, picture.toStdString(), gxsPNG, 0, nullptr));
    for (const bool open : {false, true}) {
        if (open) {
            TGXDocument* document = nullptr;
            ASSERT_TRUE(editor->OpenFile(picture, document, false));
        }
        const QString state = open ? QStringLiteral("picture-") : QStringLiteral("empty-");
        for (const std::uint16_t language : kLanguages) {
            FLocalizer->SetLanguage(language);
            Settle();
            QStringList menus;
            for (QAction* menu : MainForm->menuBar()->actions()) {
                menus << menu->text();
                if (menu->menu())
                    MenuTexts(*menu->menu(), MainForm->LanguageMenuItem, menus);
            }
            GXForEachGraphicsTool([&](TGXGraphicsTool& Tool) {
                if (!Tool.Frame())
                    return;
                editor->Tools().SetCurrentTool(&Tool);
                Look(*GXToolPanel->Panel, state + Tool.metaObject()->className());
            });
            Look(*MainForm, state + QStringLiteral("window"), menus);
        }
    }
}

// A laptop's 768 lines less its desktop panel and the window's title bar: the room the window
// has there.
constexpr QSize kLaptopWindow(1366, 700);

// Where Widget shows on the screen, clipped by the viewports around it.
QRect ShownOnScreen(const QWidget& Widget) {
    QRect shown(Widget.mapToGlobal(QPoint(0, 0)), Widget.size());
    for (const QWidget* parent = Widget.parentWidget(); parent; parent = parent->parentWidget())
        shown &= QRect(parent->mapToGlobal(QPoint(0, 0)), parent->size());
    return shown;
}

// The tool panel's current frame in full view: the scroll area around it scrolls neither way,
// and every button of it shows whole on the screen.
void ExpectUnscrolled(QDockWidget& Panel, const QString& State) {
    const QRect screen = Panel.screen()->availableGeometry();
    for (auto* area : Panel.findChildren<QScrollArea*>()) {
        if (!area->isVisible())
            continue;
        EXPECT_FALSE(area->horizontalScrollBar()->isVisible())
            << State.toStdString() << " scrolls sideways";
        EXPECT_FALSE(area->verticalScrollBar()->isVisible())
            << State.toStdString() << " scrolls: the frame needs "
            << area->widget()->sizeHint().height() << ", the panel gives "
            << area->viewport()->height();
        for (auto* button : area->widget()->findChildren<QAbstractButton*>()) {
            if (!button->isVisible())
                continue;
            const QRect whole(button->mapToGlobal(QPoint(0, 0)), button->size());
            EXPECT_EQ(ShownOnScreen(*button), whole)
                << State.toStdString() << ": " << PathOf(*button).toStdString() << " \""
                << button->text().toStdString() << "\" is out of sight";
            EXPECT_TRUE(screen.contains(whole))
                << State.toStdString() << ": " << PathOf(*button).toStdString()
                << " is off the screen";
        }
    }
}

TEST_F(TLayout, TheWindowOpensOnTheScreenWithEveryToolPanelInFullView) {
    const QRect screen = MainForm->screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(MainForm->frameGeometry()))
        << "the window opens at " << MainForm->frameGeometry().width() << "x"
        << MainForm->frameGeometry().height() << "+" << MainForm->frameGeometry().x() << "+"
        << MainForm->frameGeometry().y();
    TGXGraphicsEditor* editor = GXGraphicsEditor();
    const QString picture = QString::fromStdString((FFolder / "photo.png").string());
    TGXPixelBuffer pattern;
    fixtures::FillPattern(pattern, 640, 480);
    ASSERT_TRUE(GXSavePicture(pattern, picture.toStdString(), gxsPNG, 0, nullptr));
    TGXDocument* document = nullptr;
    ASSERT_TRUE(editor->OpenFile(picture, document, false));
    const auto checkPanels = [&](const QString& Where, std::uint16_t Language) {
        FLocalizer->SetLanguage(Language);
        Settle();
        GXForEachGraphicsTool([&](TGXGraphicsTool& Tool) {
            if (!Tool.Frame())
                return;
            editor->Tools().SetCurrentTool(&Tool);
            Settle();
            const QString state = Where + LanguageName(Language) + QLatin1Char('-') +
                                  QString::fromLatin1(Tool.metaObject()->className());
            ExpectUnscrolled(*GXToolPanel->Panel, state);
            // With its further options shown, too.
            if (auto* more =
                    Tool.Frame()->findChild<QAbstractButton*>(QStringLiteral("ShowOptions"))) {
                more->click();
                Settle();
                ExpectUnscrolled(*GXToolPanel->Panel, state + QStringLiteral(" (options)"));
                more->click();
                Settle();
            }
        });
    };
    // As the window opened, and in the room a laptop's screen leaves it.
    checkPanels(QStringLiteral("opened-"), 1033);
    MainForm->setWindowState(Qt::WindowNoState);
    MainForm->setGeometry(QRect(screen.topLeft(), kLaptopWindow.boundedTo(screen.size())));
    for (const std::uint16_t language : kLanguages)
        checkPanels(QStringLiteral("laptop-"), language);
}

// Also run with the screen scaled by 1.25 (120 dpi), where the screen has fewer lines to give.
TEST_F(TLayout, TheWindowAndTheHelpWindowFitTheScreen) {
    const QRect screen = MainForm->screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(MainForm->frameGeometry()));
    TGXHelp* help = FApplication->FindInterface<TGXHelp>();
    ASSERT_NE(help, nullptr);
    ASSERT_TRUE(help->ShowHelp(0));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(help->Window()));
    Settle();
    const QRect window = help->Window()->frameGeometry();
    EXPECT_TRUE(screen.contains(window))
        << "the help window takes " << window.width() << "x" << window.height() << "+" << window.x()
        << "+" << window.y() << " of " << screen.width() << "x" << screen.height();
    help->Window()->close();
}

TEST_F(TLayout, EveryDialogShowsItsTextsWhole) {
    const QString picture = QString::fromStdString((FFolder / "photo.png").string());
    TGXPixelBuffer photo;
    fixtures::FillPattern(photo, 4272, 2848);
    ASSERT_TRUE(GXSavePicture(photo, picture.toStdString(), gxsPNG, 0, nullptr));
    TGXDocument* document = nullptr;
    ASSERT_TRUE(GXGraphicsEditor()->OpenFile(picture, document, false));
    TGXHelp* help = FApplication->FindInterface<TGXHelp>();
    ASSERT_NE(help, nullptr);
    for (const std::uint16_t language : kLanguages) {
        FLocalizer->SetLanguage(language);
        LookAtModal(GXGraphicsEditor()->OpenMenuItem, "open");
        LookAtModal(FApplication->FindInterface<TGXGraphicsPrintModule>()->PrintMenuItem, "print");
        LookAtModal(FApplication->FindInterface<TGXAbout>()->AboutMenuItem, "about");
        LookAtDialog([] { return GXCreateOwned<TGXJPEGOptionsForm>(MainForm); }, "jpeg-options");
        LookAtDialog(
            [] {
                return GXCreateOwned<TGXDemonstrationForm>(
                    MainForm, GXDataFolder(QStringLiteral("Images")), 0, true);
            },
            "demonstrations");
        ASSERT_TRUE(help->ShowHelp(0));
        Look(*help->Window(), "help");
        help->Window()->close();
        LookAtDialog([] { return new TGXAddLanguageForm(MainForm); }, "add-language", false);
        LookAtDialog([] { return GXCreateOwned<TGXDemoEditorForm>(MainForm); }, "demo-editor",
                     false);
    }
}

} // namespace
