/*
 * Tests TGXEditor through a plain text document. TTextDocument records each Append as one undoable
 * step, and TTextFormats reads and writes it. TTestEditor answers save dialogs with SaveName, and
 * the fixture answers message boxes from the Answers queue while recording each question and its
 * flags. Restart recreates the form and editor, so each table case starts from fresh settings and
 * no documents. Covered are the recent files list, its menu and settings, the history budget,
 * closing and save prompts, tracking of the saved position, the title mark, command line opening,
 * failed loads and the demonstration commands.
 */
#include "editor/GXEditor.h"

#include "app/GXMainForm.h"
#include "editor/GXEditorScriptCommands.h"
#include "gxl/core/GXProperties.h"
#include "gxl/core/GXSDFReader.h"
#include "gxl/core/GXSDFWriter.h"
#include "gxl/core/GXStream.h"
#include "support/FakeToolHost.h"
#include "support/GuiTestSupport.h"
#include "support/TempFolder.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QToolBar>
#include <QWidget>
#include <deque>
#include <gtest/gtest.h>

namespace {

// A text file as a document: enough to drive the editor's flows.
class TTextDocument : public TGXDocument {
public:
    QString Text;

    // One undoable change: appends Letter.
    void Append(QChar Letter) {
        // The text changes before the state is added, because the state only stores the letter.
        // Undo then removes the last character and Redo appends the letter again.
        Text += Letter;
        History().Add(std::make_unique<TAppendState>(*this, Letter));
        Changed();
    }

protected:
    QWidget* CreateView() override { return new QWidget; }

private:
    class TAppendState : public TGXCommandState {
    public:
        TAppendState(TTextDocument& Document, QChar Letter)
            : FDocument(Document), FLetter(Letter) {}
        // Chopping one character is right only while undos run in reverse order of the appends,
        // which the history provides.
        void Undo() override { FDocument.Text.chop(1); }
        void Redo() override { FDocument.Text += FLetter; }

    private:
        TTextDocument& FDocument;
        QChar FLetter;
    };
};

// Reads any file whose text does not start with "bad"; writes the text as it is.
class TTextFormats : public TGXDocumentFormats {
public:
    TTextFormats() : FFormat(MakeFormatInfo(1, "Text", "*.txt", ".txt")) {}
    std::int32_t FormatCount() const override { return 1; }
    const TGXFileFormatInfo* GetFormat(std::int32_t Index) const override {
        return Index == 0 ? &FFormat : nullptr;
    }
    // Fails when the file can't be opened or its text starts with "bad". On success the text
    // replaces the document's, and FormatId is set to 1, the only format.
    bool LoadDocument(TGXDocument& Document, const QString& FileName,
                      std::int32_t& FormatId) override {
        QFile file(FileName);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        const QString text = QString::fromUtf8(file.readAll());
        if (text.startsWith("bad"))
            return false;
        static_cast<TTextDocument&>(Document).Text = text;
        FormatId = 1;
        return true;
    }
    // The format id is ignored. The result is false only when opening fails or write returns -1.
    bool SaveDocument(TGXDocument& Document, const QString& FileName, std::int32_t) override {
        QFile file(FileName);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
               file.write(static_cast<TTextDocument&>(Document).Text.toUtf8()) >= 0;
    }
    bool CanSave(std::int32_t FormatId) const override { return FormatId == 1; }

private:
    TGXFileFormatInfo FFormat;
};

// The file dialogs answered by the test: an empty name cancels.
class TTestEditor : public TGXEditor {
public:
    // SaveName is what the save dialog answers; empty means cancelled. SaveDialogs counts how
    // often the dialog was asked for.
    TTextFormats Formats;
    QString SaveName;
    int SaveDialogs = 0;

    TGXDocumentFormats* GetFormats() override { return &Formats; }
    std::unique_ptr<TGXDocument> CreateDocument() override {
        return std::make_unique<TTextDocument>();
    }
    TTextDocument* Current() const { return static_cast<TTextDocument*>(CurrentDocument()); }

protected:
    // Always picks the single text format, so any name without an extension gets ".txt" added by
    // the editor.
    bool ChooseSaveFile(TGXDocument*, QString& FileName, TGXFileFormatInfo& Format) override {
        ++SaveDialogs;
        FileName = SaveName;
        Format = *Formats.GetFormat(0);
        return !FileName.isEmpty();
    }
};

// Collects every line the demonstration module records. Messages and Message decide what the
// editor sees as the current message.
class TRecorder : public IGXScriptRecorder {
public:
    QStringList Lines;
    bool Messages = true;
    void InsertLine(const QString& Line) override { Lines << Line; }
    bool RecordMessages() const override { return Messages; }
    QString CurrentMessage() const override { return Message; }
    QString Message = "Look here";
};

class GXEditorTest : public TTempFolderTest, public TGuiFixture {
protected:
    // The message box handler records each question and its flags, then returns the next queued
    // answer, or Cancel once the queue is empty. Restart clears Asked and AskedFlags but not
    // Answers.
    void SetUp() override {
        TTempFolderTest::SetUp();
        Application().SetTitle("Lumivex");
        Restart();
        Application().SetMessageBoxHandler([this](const QString& Text, const QString&, int Flags) {
            Asked << Text;
            AskedFlags.push_back(Flags);
            if (Answers.empty())
                return GXMessageBox::IdCancel;
            const int answer = Answers.front();
            Answers.pop_front();
            return answer;
        });
    }

    // A fresh window and editor, for the next case of a table.
    void Restart() {
        // Everything is destroyed first so the new form and editor start without the previous
        // case's documents. Settings are loaded afresh.
        Application().DestroyComponents();
        Application().CreateForm(Form);
        Application().CreateModule(Editor);
        Application().LoadSettings();
        Asked.clear();
        AskedFlags.clear();
    }
    QString PathOf(const QString& Name) const {
        return QString::fromStdString((FFolder / Name.toStdString()).string());
    }
    // The default contents "text" are what later expectations such as "textx" and "text12" build
    // on.
    QString MakeFile(const QString& Name, const QByteArray& Text = "text") {
        const QString path = PathOf(Name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(Text);
        return path;
    }
    static QByteArray Contents(const QString& Path) {
        QFile file(Path);
        // "<missing>" stands for a file that can't be opened, so tables can expect a file not to
        // have been written.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    TTextDocument* Open(const QString& Path) {
        TGXDocument* document = nullptr;
        EXPECT_TRUE(Editor->OpenFile(Path, document, true));
        return static_cast<TTextDocument*>(document);
    }
    QStringList ItemTexts() const {
        QStringList texts;
        for (QAction* item : Editor->RecentFileItems())
            texts << item->text();
        return texts;
    }

    TMainForm* Form = nullptr;
    TTestEditor* Editor = nullptr;
    std::deque<int> Answers;
    QStringList Asked;
    std::vector<int> AskedFlags;
};

struct TRecentCase {
    const char* Name;
    QStringList Added;
    QStringList Expected;
};

// Newest first; a repeated name moves to the top instead of appearing twice; names are compared
// case-sensitively; at most five are kept. Each caption is "&" plus its position, a space and the
// name.
TEST_F(GXEditorTest, RecentFilesKeepOrderLimitAndExactNames) {
    const TRecentCase cases[] = {
        {"most recent first", {"/a", "/b", "/c"}, {"/c", "/b", "/a"}},
        {"a listed file moves to the top", {"/a", "/b", "/c", "/a"}, {"/a", "/c", "/b"}},
        {"names differing in case are distinct", {"/a", "/A"}, {"/A", "/a"}},
        {"a sixth drops the oldest",
         {"/1", "/2", "/3", "/4", "/5", "/6"},
         {"/6", "/5", "/4", "/3", "/2"}},
    };
    for (const TRecentCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Restart();
        for (const QString& name : c.Added)
            Editor->AddRecentFile(name);
        EXPECT_EQ(Editor->RecentFiles(), c.Expected);
        QStringList captions;
        for (int i = 0; i < c.Expected.size(); ++i)
            captions << QStringLiteral("&%1 %2").arg(i + 1).arg(c.Expected[i]);
        EXPECT_EQ(ItemTexts(), captions);
        // The items stand between the File separator and their own separator.
        const QList<QAction*> menu = Form->FileMenuItem->actions();
        // With three names, for example, the items take the three places after FileMenuSeparator
        // and the editor's own separator comes right after them.
        const qsizetype first = menu.indexOf(Form->FileMenuSeparator) + 1;
        EXPECT_EQ(menu.indexOf(Editor->RecentFilesMenuSeparator), first + c.Expected.size());
        EXPECT_EQ(menu.indexOf(Editor->RecentFileItems().front()), first);
    }
}

TEST_F(GXEditorTest, RecentFileWithAmpersandAndSpacesOpensFromItsData) {
    const QString path = MakeFile("R&D notes 1.txt");
    Editor->AddRecentFile(path);
    QAction* item = Editor->RecentFileItems().front();
    // The ampersand is doubled so it isn't read as an access key. Triggering opens the file from
    // the action's data, which still holds the real path.
    EXPECT_EQ(item->text(), "&1 " + QString(path).replace("&", "&&"));
    item->trigger();
    ASSERT_NE(Editor->Current(), nullptr);
    EXPECT_EQ(Editor->Current()->FileName(), path);
    EXPECT_TRUE(Asked.isEmpty());
}

TEST_F(GXEditorTest, RecentFilesGoThroughTheSettings) {
    Editor->AddRecentFile("/one");
    Editor->AddRecentFile("/two & three");
    TGXSDFWriter writer(new TGXMemoryStream, true);
    Editor->SaveSettings(writer);
    TGXSDFReader reader(new TGXMemoryStream(static_cast<TGXMemoryStream*>(writer.Stream())->Data()),
                        true);
    // The settings are one node under kSettingsGuid holding a node 1. Inside it, integer 0 is the
    // count and strings 1, 2 and so on are the names, newest first.
    ASSERT_TRUE(reader.EnterNode(1, TGXEditor::kSettingsGuid));
    ASSERT_TRUE(reader.EnterNode(1));
    std::int32_t count = 0;
    std::string first, second;
    EXPECT_TRUE(reader.ReadInteger(0, count));
    EXPECT_TRUE(reader.ReadString(1, first));
    EXPECT_TRUE(reader.ReadString(2, second));
    EXPECT_EQ(count, 2);
    EXPECT_EQ(first, "/two & three");
    EXPECT_EQ(second, "/one");
}

// Ids 1 and 3 to 8 are written. The count of 1000 is clamped to the limit of five, so ids 6 to 8
// are never read. The missing id 2 is skipped, leaving four names.
TEST_F(GXEditorTest, LoadingSettingsClampsTheCountAndSkipsMissingNames) {
    TGXSDFWriter writer(new TGXMemoryStream, true);
    writer.BeginNode(1, TGXEditor::kSettingsGuid);
    writer.BeginNode(1, std::int32_t{1000});
    for (std::uint32_t id = 1; id <= 8; ++id)
        if (id != 2)
            writer.WriteString(id, "/f" + std::to_string(id));
    writer.EndNode();
    writer.EndNode();
    TGXSDFReader reader(new TGXMemoryStream(static_cast<TGXMemoryStream*>(writer.Stream())->Data()),
                        true);
    Editor->LoadSettings(reader);
    EXPECT_EQ(Editor->RecentFiles(), (QStringList{"/f1", "/f3", "/f4", "/f5"}));
}

// A stored budget is clamped into kMinHistoryMemoryMiB to kMaxHistoryMemoryMiB when loaded, so 0
// and -5 become the minimum and INT32_MAX the maximum. A newly opened document gets it as bytes:
// 256 MiB shifted left by 20 is 268435456.
TEST_F(GXEditorTest, TheHistoryBudgetIsASettingAppliedToDocuments) {
    struct TCase {
        std::int32_t Stored;
        std::int32_t Expected;
    };
    for (const TCase& c : {TCase{256, 256}, TCase{0, TGXEditor::kMinHistoryMemoryMiB},
                           TCase{-5, TGXEditor::kMinHistoryMemoryMiB},
                           TCase{INT32_MAX, TGXEditor::kMaxHistoryMemoryMiB}}) {
        Restart();
        // After Restart the editor is back to the default, so the later value can only come from
        // the settings read.
        EXPECT_EQ(Editor->HistoryMemoryMiB(), TGXEditor::kDefaultHistoryMemoryMiB);
        TGXSDFWriter writer(new TGXMemoryStream, true);
        Editor->SetHistoryMemoryMiB(c.Stored);
        Editor->SaveSettings(writer);
        Restart();
        TGXSDFReader reader(
            new TGXMemoryStream(static_cast<TGXMemoryStream*>(writer.Stream())->Data()), true);
        Editor->LoadSettings(reader);
        EXPECT_EQ(Editor->HistoryMemoryMiB(), c.Expected) << c.Stored;
        TTextDocument* document = Open(MakeFile("a.txt"));
        ASSERT_NE(document, nullptr);
        EXPECT_EQ(document->History().MemoryLimit(), std::size_t(c.Expected) << 20);
    }
}

struct TCloseCase {
    const char* Name;
    int Answer;
    QString SaveName; // empty: the save dialog is cancelled
    bool Closed;
    QByteArray SavedText;
};

TEST_F(GXEditorTest, ClosingAModifiedDocumentAsks) {
    // Each case appends 'x' to "text", so a saved file holds "textx". A case that closes leaves no
    // documents, and one that stays keeps "a.txt" in the title.
    const TCloseCase cases[] = {
        {"Yes saves, then closes", GXMessageBox::IdYes, "saved", true, "textx"},
        {"Yes with the dialog cancelled stays", GXMessageBox::IdYes, "", false, "<missing>"},
        {"No closes without saving", GXMessageBox::IdNo, "saved", true, "<missing>"},
        {"Cancel stays", GXMessageBox::IdCancel, "saved", false, "<missing>"},
    };
    for (const TCloseCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Restart();
        Open(MakeFile("a.txt"))->Append('x');
        Editor->SaveName = c.SaveName.isEmpty() ? QString() : PathOf(c.SaveName);
        // The folder outlives Restart, so a file saved by an earlier case is removed first; it
        // must not satisfy this case's check.
        QFile::remove(Editor->SaveName + ".txt");
        Answers = {c.Answer};
        EXPECT_EQ(Editor->CloseCurrent(), c.Closed);
        EXPECT_EQ(Asked, QStringList{"Do you want to save the changes to \"a.txt\"?"});
        EXPECT_EQ(AskedFlags.front(), GXMessageBox::YesNoCancel | GXMessageBox::IconQuestion);
        EXPECT_EQ(Editor->DocumentCount(), c.Closed ? 0 : 1);
        // The typed name had no extension: the format's is added.
        EXPECT_EQ(Contents(Editor->SaveName + ".txt"), c.SavedText);
        // "[*]" is Qt's placeholder for the window-modified mark within a window title.
        EXPECT_EQ(Form->windowTitle(), c.Closed ? "Lumivex" : "a.txt[*] - Lumivex");
    }
}

TEST_F(GXEditorTest, UnmodifiedOrDemoDocumentsCloseWithoutAsking) {
    Open(MakeFile("a.txt"));
    EXPECT_TRUE(Editor->CloseCurrent());
    TTextDocument* document = Open(MakeFile("b.txt"));
    document->Append('x');
    // A document opened by a demonstration closes without a question even when changed.
    document->SetOpenedByDemo(true);
    EXPECT_TRUE(Editor->CloseCurrent());
    EXPECT_TRUE(Asked.isEmpty());
}

// A demonstration's document stays out of the recent files. Saving it always asks for a name, even
// though it has one. The three saves of demo.txt open three dialogs. SaveDialogs is still 3 after
// own.txt is saved, which shows that a user's file is saved without a dialog.
TEST_F(GXEditorTest, ADemonstrationsPictureIsNoRecentFileAndIsNotReplacedUnasked) {
    const QString path = MakeFile("demo.txt", "demo");
    TGXDocument* opened = nullptr;
    ASSERT_TRUE(Editor->OpenFile(path, opened, false));
    auto* document = static_cast<TTextDocument*>(opened);
    document->SetOpenedByDemo(true);
    Editor->AddToRecentFiles(document);
    EXPECT_TRUE(Editor->RecentFiles().isEmpty());
    EXPECT_TRUE(Editor->RecentFileItems().empty());

    // The demonstration changed it. Saving asks where to: cancelled, nothing is written.
    document->Append('x');
    EXPECT_FALSE(document->Save());
    EXPECT_EQ(Editor->SaveDialogs, 1);
    EXPECT_EQ(Contents(path), "demo");
    // The same name chosen: the file is replaced only when the user says so.
    Editor->SaveName = path;
    Answers = {GXMessageBox::IdNo};
    EXPECT_FALSE(document->Save());
    ASSERT_EQ(Asked.size(), 1);
    EXPECT_TRUE(Asked[0].contains("already exists")) << Asked[0].toStdString();
    EXPECT_EQ(Contents(path), "demo");
    EXPECT_TRUE(document->Modified());
    Answers = {GXMessageBox::IdYes};
    EXPECT_TRUE(document->Save());
    EXPECT_EQ(Contents(path), "demox");

    // A file of the user's is saved in place, and listed.
    TTextDocument* own = Open(MakeFile("own.txt", "own"));
    EXPECT_EQ(Editor->RecentFiles(), QStringList{PathOf("own.txt")});
    own->Append('y');
    Asked.clear();
    EXPECT_TRUE(own->Save());
    EXPECT_EQ(Contents(PathOf("own.txt")), "owny");
    EXPECT_EQ(Editor->SaveDialogs, 3);
    EXPECT_TRUE(Asked.isEmpty());
}

// The first question is cancelled, so the window stays open. The second is answered No, which
// closes the document without saving and lets the window close.
TEST_F(GXEditorTest, TheMainWindowClosesOnlyWhenTheEditorAgrees) {
    Open(MakeFile("a.txt"))->Append('x');
    Answers = {GXMessageBox::IdCancel, GXMessageBox::IdNo};
    EXPECT_FALSE(Form->CloseQuery());
    EXPECT_EQ(Editor->DocumentCount(), 1);
    EXPECT_TRUE(Form->CloseQuery());
    EXPECT_EQ(Editor->DocumentCount(), 0);
    EXPECT_EQ(Asked.size(), 2);
}

// Modified means the history is away from the position where the document was last saved. After
// saving at "text12", undo all returns to "text", which counts as modified.
TEST_F(GXEditorTest, ModifiedMeansAwayFromTheSavedPosition) {
    const QString path = MakeFile("a.txt");
    TTextDocument* document = Open(path);
    EXPECT_FALSE(document->Modified());
    document->Append('1');
    document->Append('2');
    EXPECT_TRUE(document->Modified());

    // Save As onto the document's own file still asks to replace it, once.
    Editor->SaveName = path;
    Answers = {GXMessageBox::IdYes}; // replace the file
    Editor->SaveAsMenuItem->trigger();
    EXPECT_EQ(Asked.size(), 1);
    EXPECT_FALSE(document->Modified());
    EXPECT_EQ(Contents(path), "text12");

    Editor->UndoMenuItem->trigger();
    EXPECT_TRUE(document->Modified());
    Editor->RedoMenuItem->trigger();
    EXPECT_FALSE(document->Modified());
    Editor->UndoAllMenuItem->trigger();
    EXPECT_EQ(document->Text, "text");
    EXPECT_TRUE(document->Modified());
    Editor->RedoAllMenuItem->trigger();
    EXPECT_FALSE(document->Modified());

    // A new step after an undo cuts the saved position off for good.
    Editor->UndoMenuItem->trigger();
    document->Append('3');
    Editor->UndoAllMenuItem->trigger();
    EXPECT_TRUE(document->Modified());
}

TEST_F(GXEditorTest, UndoAllBackToOpeningIsUnmodified) {
    TTextDocument* document = Open(MakeFile("a.txt"));
    document->Append('1');
    Editor->UndoAllMenuItem->trigger();
    // Nothing was saved since opening, so the opening state counts as the saved position.
    EXPECT_FALSE(document->Modified());
}

TEST_F(GXEditorTest, RefusingToReplaceKeepsTheFile) {
    const QString other = MakeFile("other.txt", "keep");
    Open(MakeFile("a.txt"))->Append('x');
    Editor->SaveName = other;
    Answers = {GXMessageBox::IdNo};
    // Refusing to replace makes SaveAs fail, keeps the other file as it was, and leaves the
    // document modified.
    EXPECT_FALSE(Editor->SaveAs(Editor->CurrentDocument()));
    EXPECT_EQ(Contents(other), "keep");
    EXPECT_TRUE(Editor->CurrentDocument()->Modified());
}

TEST_F(GXEditorTest, ControlsAndCaptionFollowTheDocument) {
    // Controls and caption are updated at idle time, so DoIdle runs before each check.
    Application().DoIdle();
    EXPECT_FALSE(Editor->SaveAsMenuItem->isEnabled());
    EXPECT_FALSE(Editor->CloseMenuItem->isEnabled());
    EXPECT_FALSE(Editor->UndoMenuItem->isEnabled());
    EXPECT_FALSE(Editor->SaveMenuItem->isVisible());
    EXPECT_EQ(Form->windowTitle(), "Lumivex");
    Open(MakeFile("a.txt"))->Append('x');
    Application().DoIdle();
    EXPECT_TRUE(Editor->SaveAsMenuItem->isEnabled());
    EXPECT_TRUE(Editor->UndoToolButton->isEnabled());
    EXPECT_FALSE(Editor->RedoToolButton->isEnabled());
    EXPECT_EQ(Form->windowTitle(), "a.txt[*] - Lumivex");
}

// GXShownTitle gives the title as the user sees it: "*" where the window-modified mark is set,
// nothing where it is clear. Changes from the history reach the title only at the next DoIdle.
TEST_F(GXEditorTest, TheTitleMarksUnsavedChanges) {
    EXPECT_EQ(GXShownTitle(*Form), "Lumivex");
    TTextDocument* document = Open(MakeFile("a.txt"));
    Application().DoIdle();
    EXPECT_EQ(GXShownTitle(*Form), "a.txt - Lumivex");
    EXPECT_FALSE(Form->isWindowModified());
    // A change, its undo and redo, and a save: the mark follows at the next idle moment.
    document->Append('x');
    Application().DoIdle();
    EXPECT_TRUE(Form->isWindowModified());
    EXPECT_EQ(GXShownTitle(*Form), "a.txt* - Lumivex");
    Editor->UndoCommand(nullptr);
    Application().DoIdle();
    EXPECT_EQ(GXShownTitle(*Form), "a.txt - Lumivex");
    Editor->RedoCommand(nullptr);
    Application().DoIdle();
    EXPECT_EQ(GXShownTitle(*Form), "a.txt* - Lumivex");
    Editor->SaveName = PathOf("b.txt");
    ASSERT_TRUE(Editor->SaveAs(document));
    // A successful SaveAs updates the title at once to the new name, without waiting for idle.
    EXPECT_EQ(GXShownTitle(*Form), "b.txt - Lumivex");
    // A change outside the history marks it too; closing takes name and mark away.
    document->SetModified(true);
    Application().DoIdle();
    EXPECT_EQ(GXShownTitle(*Form), "b.txt* - Lumivex");
    Answers = {GXMessageBox::IdNo};
    ASSERT_TRUE(Editor->CloseCurrent());
    Application().DoIdle();
    EXPECT_EQ(GXShownTitle(*Form), "Lumivex");
    EXPECT_FALSE(Form->isWindowModified());
}

// Only the first argument is considered. A folder or a missing file is reported with its name,
// while an argument starting like an option is ignored without a question, hence two questions for
// three calls. A later call with a valid file opens it and lists it.
TEST_F(GXEditorTest, TheCommandLineOpensTheFirstArgumentAndSaysWhyItCant) {
    const QString file = MakeFile("a.txt");
    // A folder or a missing file is reported, not passed over in silence; options are no file.
    const QString folder = QString::fromStdString(FFolder.string());
    Editor->OpenCommandLineFile({folder, file});
    Editor->OpenCommandLineFile({file + "-missing", file});
    Editor->OpenCommandLineFile({QStringLiteral("--play"), file});
    EXPECT_EQ(Editor->DocumentCount(), 0);
    ASSERT_EQ(Asked.size(), 2);
    EXPECT_TRUE(Asked[0].contains(folder));
    EXPECT_TRUE(Asked[1].contains(file + "-missing"));
    Editor->OpenCommandLineFile({file, "ignored"});
    ASSERT_EQ(Editor->DocumentCount(), 1);
    EXPECT_EQ(Editor->CurrentDocument()->FileName(), file);
    EXPECT_EQ(Editor->RecentFiles(), QStringList{file});
}

TEST_F(GXEditorTest, AFileThatCannotBeReadIsReportedAndNotKept) {
    Open(MakeFile("a.txt"));
    const QString bad = MakeFile("bad.txt", "bad");
    TGXDocument* document = nullptr;
    // A failed open gives a null document and an error box naming the file. The already open a.txt
    // is gone too, so no documents are left. Only a.txt stays in the recent files.
    EXPECT_FALSE(Editor->OpenFile(bad, document, true));
    EXPECT_EQ(document, nullptr);
    EXPECT_EQ(Editor->DocumentCount(), 0);
    ASSERT_EQ(Asked.size(), 1);
    EXPECT_TRUE(Asked.front().contains(bad));
    EXPECT_EQ(AskedFlags.front(), GXMessageBox::OK | GXMessageBox::IconError);
    EXPECT_EQ(Editor->RecentFiles().size(), 1);
}

TEST_F(GXEditorTest, DemonstrationsUndoRedoAndRecord) {
    TFakeDemoModule* names = nullptr;
    Application().CreateModule(names);
    // Registers the undo and redo names of the editor with the demonstration module. Names are
    // looked up regardless of case, since "UNDO" runs and "undo" resolves; an unregistered name
    // such as "ZOOM" fails.
    TGXEditorScriptCommands::RegisterUndo(*names, *Editor);
    TTextDocument* document = Open(MakeFile("a.txt"));
    document->Append('x');
    EXPECT_TRUE(names->Run("UNDO"));
    EXPECT_EQ(document->Text, "text");
    EXPECT_FALSE(names->Run("ZOOM"));

    TRecorder recorder;
    names->Recorder = &recorder;
    // With a recorder set, one Redo records three lines: a curved mouse move to Redo, its message,
    // and the command. The Undo after the recorder is cleared records nothing.
    Editor->RedoCommand(nullptr);
    names->Recorder = nullptr;
    Editor->UndoCommand(nullptr);
    EXPECT_EQ(recorder.Lines, (QStringList{"MouseCurvedMove Redo", "Message \"Redo\"", "Redo"}));

    // The form is shown so the toolbar button has real geometry; Resolve gives the centre of the
    // undo button.
    Form->show();
    QPoint point;
    EXPECT_TRUE(names->Resolve("undo", point));
    EXPECT_EQ(point,
              GXControlCenter(*Editor->StandardToolbar->widgetForAction(Editor->UndoToolButton)));
}

} // namespace
