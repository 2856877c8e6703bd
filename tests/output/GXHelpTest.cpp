// The help pages in the program's own window: context numbers, languages, the English fallback,
// a missing help folder, nothing opened unasked, and an open window following a change of
// language; a hostile help folder
// (links to devices and pipes, pages nested or sized to hold up the program, links of any
// scheme) shows notes instead, and the pages as the window writes them out are built by the
// text engine exactly as the check measured them.
#include "output/GXHelp.h"

#include "app/GXMainForm.h"
#include "output/GXHelpBrowser.h"
#include "output/core/GXHelpPageCheck.h"
#include "support/GuiTestSupport.h"
#include "support/TempFolder.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QStringDecoder>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QToolBar>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <sys/stat.h>

namespace {

// Each test gets a main form, the help module, a message handler that records every text and
// answers OK, and five pages. The pages are index, getting-started and ordering in en, and index
// and getting-started in de, each reading "<path> text". There is no German ordering page and no
// Russian folder, which the fallback cases use.
class GXHelp : public TTempFolderTest, public TGuiFixture {
protected:
    void SetUp() override {
        TTempFolderTest::SetUp();
        Application().CreateForm(Form);
        Application().CreateModule(Help);
        // Said collects every message shown, so Said.isEmpty() proves that nothing was reported to
        // the user.
        Application().SetMessageBoxHandler([this](const QString& Text, const QString&, int) {
            Said << Text;
            return GXMessageBox::IdOK;
        });
        for (const char* file : {"en/index.html", "en/getting-started.html", "en/ordering.html",
                                 "de/index.html", "de/getting-started.html"}) {
            std::filesystem::create_directories((FFolder / file).parent_path());
            std::ofstream(FFolder / file) << "<html><body><p>" << file << " text</p></body></html>";
        }
        Help->SetHelpFolder(QString::fromStdString(FFolder.string()));
    }
    QString Shown() const {
        // The folder's length is cut off the shown file's path, leaving for example
        // "/de/getting-started.html".
        return Help->Window()->Browser().source().toLocalFile().mid(int(FFolder.string().size()));
    }

    TMainForm* Form = nullptr;
    TGXHelp* Help = nullptr;
    QStringList Said;
};

TEST_F(GXHelp, ContextNumbersOpenTheirPagesInTheLanguageWithTheEnglishFallback) {
    EXPECT_EQ(Help->ContentsMenuItem->shortcut(), QKeySequence(Qt::Key_F1));
    // Context 20 opens getting-started, 40 opens ordering and 0 opens index. A language without
    // the page falls back to en.
    ASSERT_TRUE(Help->ShowHelp(20, 1031));
    EXPECT_EQ(Shown(), "/de/getting-started.html");
    EXPECT_TRUE(Help->Window()->isVisible());
    EXPECT_TRUE(Help->Window()->Browser().toPlainText().contains("de/getting-started.html"));
    ASSERT_TRUE(Help->ShowHelp(40, 1031)); // no German page
    EXPECT_EQ(Shown(), "/en/ordering.html");
    ASSERT_TRUE(Help->ShowHelp(0, 1049)); // no Russian pages
    EXPECT_EQ(Shown(), "/en/index.html");
    // Search within the page.
    EXPECT_TRUE(Help->Window()->Find("text"));
    EXPECT_FALSE(Help->Window()->Find("absent"));
    EXPECT_TRUE(Said.isEmpty());
}

TEST_F(GXHelp, AMissingHelpFolderIsSaidAndNothingElseHappens) {
    Help->SetHelpFolder(QString::fromStdString((FFolder / "gone").string()));
    EXPECT_FALSE(Help->ShowHelp(0, 1033));
    ASSERT_EQ(Said.size(), 1);
    EXPECT_TRUE(Said[0].contains("gone")) << Said[0].toStdString();
    // A failed first call creates no window at all.
    EXPECT_EQ(Help->Window(), nullptr);
}

TEST_F(GXHelp, NothingOpensUnasked) {
    // The first start: the demonstration browser offers Getting Started instead.
    Application().LoadSettings();
    // Events are processed so anything LoadSettings posted has run before the checks.
    QCoreApplication::processEvents();
    EXPECT_EQ(Help->Window(), nullptr);
    EXPECT_EQ(Application().QueuedCallCount(), 0u);
}

TEST_F(GXHelp, AnOpenWindowFollowsAChangeOfLanguage) {
    // This page exists only in English, for the fallback after a switch of language.
    std::ofstream(FFolder / "en/concealer.html") << "<html><body><p>concealer</p></body></html>";
    Application().LoadSettings(); // the module follows the language from now on
    ASSERT_TRUE(Help->ShowHelp(0));
    EXPECT_EQ(Shown(), "/en/index.html");
    // The toolbar is found by its object name, and the lambda below lists its captioned actions,
    // skipping separators and empty texts.
    auto* bar = Help->Window()->findChild<QToolBar*>("HelpToolbar");
    ASSERT_NE(bar, nullptr);
    const auto labels = [bar] {
        QStringList texts;
        for (QAction* action : bar->actions())
            if (!action->isSeparator() && !action->text().isEmpty())
                texts << action->text();
        return texts;
    };
    EXPECT_EQ(labels(), (QStringList{"Contents", "Back", "Forward"}));
    EXPECT_EQ(Help->Window()->windowTitle(), "Help");

    // The open window reloads the same page in German and retranslates its toolbar, title and
    // search placeholder.
    Localizer().SetLanguage(1031);
    EXPECT_EQ(Shown(), "/de/index.html");
    EXPECT_TRUE(Help->Window()->Browser().toPlainText().contains("de/index.html"));
    EXPECT_EQ(labels(), (QStringList{"Inhalt", "Zurück", "Vorwärts"}));
    EXPECT_EQ(Help->Window()->windowTitle(), "Hilfe");
    EXPECT_EQ(Help->Window()->findChild<QLineEdit*>("FindEdit")->placeholderText(),
              "Auf der Seite suchen");

    // A page without a German translation stays English; back in English it is the same.
    ASSERT_TRUE(Help->ShowHelp(40));
    Help->Window()->Browser().setSource(
        QUrl::fromLocalFile(QString::fromStdString((FFolder / "en/concealer.html").string())));
    // With no Russian pages the English-only page stays shown, while the toolbar is still
    // translated.
    Localizer().SetLanguage(1049);
    EXPECT_EQ(Shown(), "/en/concealer.html");
    EXPECT_EQ(labels().value(0), "Содержание");
    ASSERT_TRUE(Help->ShowHelp(20, 1031));
    EXPECT_EQ(Shown(), "/de/getting-started.html");
    // Back in English the German page is replaced by its English counterpart.
    Localizer().SetLanguage(1033);
    EXPECT_EQ(Shown(), "/en/getting-started.html");
    EXPECT_EQ(labels(), (QStringList{"Contents", "Back", "Forward"}));
    EXPECT_TRUE(Said.isEmpty());
}

// How deeply the text engine nested the tables it built.
int TableDepth(const QTextFrame* Frame) {
    int deepest = 0;
    for (const QTextFrame* child : Frame->childFrames())
        deepest =
            std::max(deepest, (qobject_cast<const QTextTable*>(child) ? 1 : 0) + TableDepth(child));
    return deepest;
}

TGXHelpPageCheck::TResult CheckPage(const QString& Html) {
    // The view points into Html's UTF-16 data, which stays valid only while Html lives. The result
    // carries its own copy of the HTML.
    return TGXHelpPageCheck::Check(std::u16string_view(
        reinterpret_cast<const char16_t*>(Html.utf16()), std::size_t(Html.size())));
}

TEST_F(GXHelp, TheShippedPagesReadTheSameAsWrittenOut) {
    int pages = 0;
    // Every shipped .html page must be accepted, and its rewritten HTML must give the text engine
    // the same plain text and the same table depth as the original. That depth must also equal the
    // one the check counted.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(LUMIVEX_SOURCE_HELP)) {
        if (entry.path().extension() != ".html")
            continue;
        QFile file(QString::fromStdString(entry.path().string()));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // The decoder is chosen from the bytes, so pages in any encoding that decoderForHtml
        // detects are read as the program reads them.
        QStringDecoder decoder = QStringDecoder::decoderForHtml(bytes);
        const QString original = decoder.decode(bytes);
        const TGXHelpPageCheck::TResult result = CheckPage(original);
        ASSERT_EQ(result.Verdict, TGXHelpPageCheck::TVerdict::Accepted) << entry.path();
        QTextDocument before;
        before.setHtml(original);
        QTextDocument after;
        after.setHtml(QString::fromStdU16String(result.Html));
        EXPECT_EQ(after.toPlainText(), before.toPlainText()) << entry.path();
        EXPECT_EQ(TableDepth(after.rootFrame()), TableDepth(before.rootFrame())) << entry.path();
        EXPECT_EQ(TableDepth(after.rootFrame()), result.TableDepth) << entry.path();
        ++pages;
    }
    // At least 10 pages guards against an empty or misplaced help folder passing silently.
    EXPECT_GE(pages, 10);
}

// Tag soup of the pieces that decide where tables begin and end: the engine never nests tables
// deeper than the check counted in the page it is given.
TEST_F(GXHelp, TheEngineNeverNestsTablesDeeperThanTheCheckCounted) {
    static const char16_t* const kPieces[] = {
        u"<table>",
        u"</table>",
        u"<tr>",
        u"</tr>",
        u"<td>",
        u"</td>",
        u"<th>",
        u"<tbody>",
        u"<thead>",
        u"</tbody>",
        u"<caption>",
        u"<p>",
        u"</p>",
        u"<b>",
        u"</b>",
        u"<li>",
        u"<ul>",
        u"</ul>",
        u"<dl>",
        u"<dd>",
        u"<dt>",
        u"<div>",
        u"</div>",
        u"<img>",
        u"</img>",
        u"<br/>",
        u"<table/>",
        u"< table>",
        u"<TABLE>",
        u"</td >",
        u"<td colspan=2>",
        u"x",
        u" ",
        u"<",
        u"<!-- <table> -->",
        u"<style>td{}</style>",
        u"<h1>",
        u"<pre>",
        u"<tab&#108;e>",
        u"&lt;",
    };
    // A fixed seed makes the same 3000 random pages on every run.
    std::mt19937 random(20240611);
    int deepest = 0;
    for (int page = 0; page < 3000; ++page) {
        std::u16string html;
        // Each page has 1 to 64 pieces drawn with repetition.
        const int pieces = 1 + int(random() % 64);
        for (int i = 0; i < pieces; ++i)
            html += kPieces[random() % std::size(kPieces)];
        const TGXHelpPageCheck::TResult result = TGXHelpPageCheck::Check(html);
        // Rejected pages are never handed to the engine, so only accepted ones are measured.
        if (result.Verdict != TGXHelpPageCheck::TVerdict::Accepted)
            continue;
        QTextDocument document;
        document.setHtml(QString::fromStdU16String(result.Html));
        const int depth = TableDepth(document.rootFrame());
        ASSERT_LE(depth, result.TableDepth) << QString::fromStdU16String(html).toStdString();
        deepest = std::max(deepest, depth);
    }
    // Depth 3 reached at least once shows that the generator exercised nesting at all.
    EXPECT_GE(deepest, 3) << "the pages nested tables at all";
}

class GXHelpFolder : public GXHelp {
protected:
    void SetUp() override {
        GXHelp::SetUp();
        namespace fs = std::filesystem;
        // The pages written here each trigger one refusal: 20 nested tables, a row of 60000 cells,
        // 3 << 20 (3145728) characters, pipes, links to /dev/zero, and a link out of the folder. A
        // red 8 × 6 picture sits both inside the folder and beside it.
        const fs::path en = FFolder / "en";
        fs::create_directories(FFolder / "images");
        QImage picture(8, 6, QImage::Format_RGB32);
        picture.fill(Qt::red);
        ASSERT_TRUE(picture.save(QString::fromStdString((FFolder / "images/ok.png").string())));
        ASSERT_TRUE(picture.save(QString::fromStdString(Outside("outside.png").string())));
        std::ofstream(Outside("outside.html")) << "<p>secret</p>";
        // The contents show a picture of the help and one from elsewhere.
        Write("en/index.html",
              "<p>contents</p><img src='../images/ok.png'><img src='" +
                  QUrl::fromLocalFile(QString::fromStdString(Outside("outside.png").string()))
                      .toString()
                      .toStdString() +
                  "'>");
        Write("en/deep.html", "<p>deep</p>" + Repeat("<table><tr><td>", 20) + "x");
        Write("en/wide.html", "<p>wide</p><table><tr>" + Repeat("<td>x", 60000));
        Write("en/huge.html", "<p>huge</p>" + std::string(3 << 20, 'x'));
        Write("en/deep.md", "# Title\n\n" + Repeat("<table><tr><td>", 20));
        std::string list;
        for (int level = 0; level < 40; ++level)
            list += std::string(std::size_t(level) * 2, ' ') + "- level\n";
        Write("en/list.md", list);
        Write("en/other.html", "<p>other page</p>");
        // mkfifo makes named pipes. Reading one blocks until a writer appears.
        ASSERT_EQ(::mkfifo((en / "pipe.html").c_str(), 0600), 0);
        ASSERT_EQ(::mkfifo((en / "pipe.png").c_str(), 0600), 0);
        fs::create_symlink("/dev/zero", en / "zero.png");
        fs::create_symlink("/dev/zero", en / "zero.html");
        fs::create_symlink(Outside("outside.html"), en / "out.html");
    }
    // The outside files lie beside FFolder, not in it, so they are removed here explicitly.
    void TearDown() override {
        std::filesystem::remove(Outside("outside.html"));
        std::filesystem::remove(Outside("outside.png"));
        GXHelp::TearDown();
    }
    std::filesystem::path Outside(const char* Name) const {
        // For a temp folder "t", Outside("outside.png") is "t-outside.png" in the same parent
        // folder.
        return FFolder.parent_path() / (FFolder.filename().string() + "-" + Name);
    }
    static std::string Repeat(const std::string& Text, int Count) {
        std::string result;
        for (int i = 0; i < Count; ++i)
            result += Text;
        return result;
    }
    void Write(const char* Name, const std::string& Text) {
        std::ofstream(FFolder / Name, std::ios::binary) << Text;
    }
    TGXHelpBrowser& Browser() { return Help->Window()->Browser(); }
    QUrl Page(const char* Name) const {
        return QUrl::fromLocalFile(QString::fromStdString((FFolder / "en" / Name).string()));
    }
    // A resource counts as a picture if it is a QImage or bytes that decode to one. Anything else,
    // including an empty variant, is not.
    static bool IsPicture(const QVariant& Value) {
        QImage image;
        if (Value.userType() == QMetaType::QImage)
            image = Value.value<QImage>();
        else if (Value.userType() == QMetaType::QByteArray)
            image.loadFromData(Value.toByteArray());
        return !image.isNull();
    }
};

TEST_F(GXHelpFolder, PagesThatWouldHoldUpTheProgramShowANoteInstead) {
    ASSERT_TRUE(Help->ShowHelp(0, 1033));
    EXPECT_TRUE(Browser().toPlainText().contains("contents"));
    struct TCase {
        const char* Page;
        const char* Note; // part of the note shown instead, or null: the page itself
    };
    const TCase cases[] = {
        {"other.html", nullptr},
        {"deep.html", "nested too deeply"},
        {"deep.md", "nested too deeply"}, // any name: the page is read as HTML
        {"wide.html", "too large or too complex"},
        {"huge.html", "too large or too complex"},
        {"pipe.html", "not a regular file"},
        {"zero.html", "not a file in the help folder"},
        {"out.html", "not a file in the help folder"},
        {"missing.html", "can't be found or read"},
    };
    for (const TCase& c : cases) {
        Browser().setSource(Page(c.Page));
        const QString shown = Browser().toPlainText();
        // A note must name the page it replaces.
        if (c.Note) {
            EXPECT_TRUE(shown.contains(c.Note)) << c.Page << ": " << shown.toStdString();
            EXPECT_TRUE(shown.contains(c.Page)) << c.Page;
        } else {
            EXPECT_EQ(shown, "other page");
        }
        EXPECT_FALSE(shown.contains("secret"));
        // The browser's source stays the requested page even when a note is shown instead.
        EXPECT_EQ(Browser().source(), Page(c.Page));
    }
    // Nor is a page's name taken to mean another format: markdown lists stay text.
    Browser().setSource(Page("list.md"));
    // list.md is read as HTML, whose whitespace collapses, so the lines run together as "- level -
    // level".
    EXPECT_TRUE(Browser().toPlainText().startsWith("- level - level"))
        << Browser().toPlainText().toStdString();
    // Back through all of them to the contents.
    for (std::size_t i = 0; i <= std::size(cases); ++i)
        Browser().backward();
    EXPECT_TRUE(Browser().toPlainText().contains("contents"));
    // In the program's language.
    Localizer().SetLanguage(1031);
    Browser().setSource(Page("deep.html"));
    // The note is translated too: German is expected after the switch.
    EXPECT_TRUE(Browser().toPlainText().contains("zu tief verschachtelt"))
        << Browser().toPlainText().toStdString();
}

TEST_F(GXHelpFolder, OnlyPicturesInsideTheHelpFolderAreLoaded) {
    ASSERT_TRUE(Help->ShowHelp(0, 1033));
    const QUrl outside =
        QUrl::fromLocalFile(QString::fromStdString(Outside("outside.png").string()));
    struct TCase {
        QUrl Url;
        bool Loaded;
    };
    const TCase cases[] = {
        {QUrl("../images/ok.png"), true},
        {outside, false},
        {QUrl("file:///dev/zero"), false},
        {QUrl("zero.png"), false},
        {QUrl("pipe.png"), false},
        {QUrl("index.html"), false}, // not a picture
        {QUrl("http://example.org/x.png"), false},
        {QUrl("data:image/png;base64,iVBORw0KGgo="), false},
    };
    for (const TCase& c : cases) {
        const QVariant picture = Browser().loadResource(QTextDocument::ImageResource, c.Url);
        EXPECT_EQ(IsPicture(picture), c.Loaded) << c.Url.toString().toStdString();
        // Never null: for a null answer the document reads the file itself.
        EXPECT_FALSE(picture.isNull()) << c.Url.toString().toStdString();
    }
    EXPECT_FALSE(Browser().loadResource(QTextDocument::StyleSheetResource, QUrl("x.css")).isNull());
    // As the page shown asks for them.
    QTextDocument& document = *Browser().document();
    // These are fetched through the document as the page's own img elements would be, not through
    // loadResource.
    EXPECT_TRUE(
        IsPicture(document.resource(QTextDocument::ImageResource, QUrl("../images/ok.png"))));
    EXPECT_FALSE(IsPicture(document.resource(QTextDocument::ImageResource, outside)));
}

TEST_F(GXHelpFolder, WebAndMailLinksGoToTheDesktopAndOtherSchemesNowhere) {
    ASSERT_TRUE(Help->ShowHelp(0, 1033));
    QList<QUrl> handed;
    // The handler records the URLs instead of opening them, so the test can count what reaches the
    // desktop.
    Browser().SetExternalLinkHandler([&](const QUrl& Url) { handed << Url; });
    struct TCase {
        const char* Url;
        bool External;
        const char* Shown; // what the window shows afterwards
    };
    const TCase cases[] = {
        {"https://lumivex.example.org/support", true, "contents"},
        {"http://lumivex.example.org/", true, "contents"},
        {"mailto:lumivex@lumivex.example.org", true, "contents"},
        {"ftp://example.org/file", false, "contents"},
        {"javascript:alert(1)", false, "contents"},
        {"smb://host/share", false, "contents"},
        {"other.html", false, "other page"},
        {"file:///etc/passwd", false, "not a file in the help folder"},
    };
    for (const TCase& c : cases) {
        // Each case starts from the contents page, so "contents" means the click did not navigate.
        Browser().setSource(Page("index.html"));
        handed.clear();
        // The signal is emitted directly, as a click on a link would.
        emit Browser().anchorClicked(QUrl(c.Url));
        EXPECT_EQ(handed.size(), c.External ? 1 : 0) << c.Url;
        EXPECT_TRUE(Browser().toPlainText().contains(c.Shown)) << c.Url;
    }
}

} // namespace
