// The password box and the merge box as the shell installs them: a
// protected file asks for its password on open and on merge, the password
// commands set and change the two passwords, and nothing the user sees ever
// repeats a password. Without a display: the boxes are answered by scripts.
#include "app/shell/ImportCommand.h"
#include "app/shell/PasswordBox.h"
#include "app/shell/ShellHooks.h"
#include "document/part.h"
#include "document/undo.h"
#include "document/vexodoc.h"
#include "platform/winapp.h"
#include "support/dialog_templates.h"
#include "support/message_capture.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr const char* kSecret = "Tajna-7q";

class Passwords : public ::testing::Test {
protected:
    void SetUp() override
    {
        AfxEnsureToolkit();
        InstallShellHooks();
        dir = fs::temp_directory_path() / ("vexo_password_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        // Each box the program opens takes the next scripted answer; an
        // unexpected box is counted and cancelled.
        SetPasswordBoxScript([this](CPasswordBox& box) -> INT_PTR {
            ++boxesShown;
            EXPECT_TRUE(box.m_Password.IsEmpty()) << "the box never shows a password";
            if (answers.empty()) return IDCANCEL;
            const std::string typed = answers.front();
            answers.pop_front();
            if (typed == kCancel) return IDCANCEL;
            box.m_Password = typed.c_str();
            return IDOK;
        });
        SetFileImportScript([this](CFileImport& box) -> INT_PTR {
            ++mergeBoxes;
            mergeBoxPartName = box.m_PartName.GetString();
            return cancelMerge ? IDCANCEL : IDOK;
        });
    }
    void TearDown() override
    {
        SetPasswordBoxScript(nullptr);
        SetFileImportScript(nullptr);
        SetDocumentHooks(nullptr);
        fs::remove_all(dir);
    }
    std::string SaveProtected(const char* name, const char* password)
    {
        CVexoDoc doc;
        EXPECT_TRUE(doc.OnNewDocument());
        doc.m_Password = password;
        const std::string path = (dir / name).string();
        EXPECT_TRUE(doc.OnSaveDocument(path.c_str()));
        return path;
    }
    // Nothing shown to the user, in a box or the status bar, holds the text.
    void ExpectNeverShown(const char* password)
    {
        for (const auto& t : sink.texts) EXPECT_EQ(t.find(password), std::string::npos) << t;
        for (const auto& t : sink.statuses) EXPECT_EQ(t.find(password), std::string::npos) << t;
    }

    static constexpr const char* kCancel = "<cancel>";
    fs::path dir;
    MessageCapture sink;
    std::deque<std::string> answers;
    int boxesShown = 0;
    int mergeBoxes = 0;
    bool cancelMerge = false;
    std::string mergeBoxPartName;
};

}  // namespace

TEST_F(Passwords, BoxesMatchTheirTemplates)
{
    CPasswordBox password;
    CFileImport merge("part");
    for (CDialog* d : std::initializer_list<CDialog*>{&password, &merge}) {
        ExpectMatchesTemplate(*d, nullptr, {IDOK, IDCANCEL});
    }
    const CDialogTemplate* t = password.GetTemplate();
    EXPECT_EQ(t->caption, "Dialog");
    const CDialogControl* edit = t->Find(CPasswordBox::IDC_PASSWORD);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->kind, "edit");
    EXPECT_TRUE(edit->password) << "typed characters must be hidden";
    EXPECT_TRUE(edit->centred);
    EXPECT_EQ(merge.GetTemplate()->caption, "Параметры Импорта");

    // The real box: what is typed comes back as it was typed, and the box
    // starts empty.
    ASSERT_TRUE(password.Create());
    EXPECT_EQ(password.GetDlgItemText(CPasswordBox::IDC_PASSWORD), "");
    password.SetDlgItemText(CPasswordBox::IDC_PASSWORD, "a B");
    password.ClickDlgButton(IDOK);
    EXPECT_EQ(password.m_Password, "a B");

    // The merge box offers the defaults and limits its texts.
    ASSERT_TRUE(merge.Create());
    EXPECT_EQ(merge.GetDlgItemText(CFileImport::IDC_POINT), "0,0  0,0  0,0");
    EXPECT_EQ(merge.GetDlgItemText(CFileImport::IDC_SCALE_Y), "1,0");
    EXPECT_EQ(merge.GetDlgItemText(CFileImport::IDC_PART_NAME), "part");
    merge.SetDlgItemText(CFileImport::IDC_SCALE_X, "123456789012345678901");
    EXPECT_EQ(merge.GetDlgItemText(CFileImport::IDC_SCALE_X).GetLength(), 20);
}

// Opening a protected file: the right password opens it; a wrong one, one
// in another case or an added blank is refused with a message; Cancel is
// refused silently. The file itself is never touched.
TEST_F(Passwords, OpenAsksForThePassword)
{
    const std::string path = SaveProtected("locked.wrk", kSecret);
    struct Case {
        const char* typed;
        bool opens;
        bool message;
    } cases[] = {
        {kSecret, true, false},   {"tajna-7q", false, true}, {"Tajna-7q ", false, true},
        {"", false, true},        {kCancel, false, false},
    };
    for (const Case& c : cases) {
        sink.texts.clear();
        boxesShown = 0;
        answers = {c.typed};
        CVexoDoc doc;
        EXPECT_EQ(doc.OnOpenDocument(path.c_str()), c.opens) << c.typed;
        EXPECT_EQ(boxesShown, 1);
        if (c.opens) {
            EXPECT_EQ(doc.m_Password, kSecret);
            EXPECT_GT(doc.GetNumFigure(1), 0);
            EXPECT_TRUE(sink.texts.empty());
        } else {
            EXPECT_TRUE(doc.m_Password.IsEmpty());
            EXPECT_EQ(doc.GetNumFigure(0), 0);
            ASSERT_EQ(sink.texts.size(), c.message ? 1u : 0u) << c.typed;
            if (c.message) {
                EXPECT_EQ(sink.texts[0], "Bad Password!");
            }
        }
    }
    ExpectNeverShown(kSecret);

    // A file without a password never asks.
    const std::string open = SaveProtected("open.wrk", "");
    boxesShown = 0;
    CVexoDoc doc;
    EXPECT_TRUE(doc.OnOpenDocument(open.c_str()));
    EXPECT_EQ(boxesShown, 0);
}

// Importing a protected document file asks for its place and then for its
// password; only the right password adds the part. Every import ends with
// the one undo step "File Import", whatever it brought.
TEST_F(Passwords, MergeAsksForThePassword)
{
    const std::string path = SaveProtected("Шкаф.wrk", kSecret);
    CVexoDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    doc.m_Password = "own";
    const int parts = doc.GetNumPart(1);
    struct Case {
        bool cancelPlace;
        const char* typed;
        int boxes;
        bool merged;
    } cases[] = {
        {true, kSecret, 0, false}, {false, kCancel, 1, false}, {false, "TAJNA-7Q", 1, false}, {false, kSecret, 1, true},
    };
    int expectedParts = parts;
    for (const Case& c : cases) {
        sink.texts.clear();
        boxesShown = 0;
        mergeBoxes = 0;
        cancelMerge = c.cancelPlace;
        answers = {c.typed};
        ImportFile(&doc, path.c_str());
        EXPECT_EQ(mergeBoxes, 1);
        EXPECT_EQ(mergeBoxPartName, "Шкаф");
        EXPECT_EQ(boxesShown, c.boxes) << c.typed;
        if (c.merged) ++expectedParts;
        EXPECT_EQ(doc.GetNumPart(1), expectedParts) << c.typed;
        const bool wrong = !c.cancelPlace && std::string(c.typed) != kCancel && !c.merged;
        EXPECT_EQ(sink.Saw("Bad Password!"), wrong) << c.typed;
        // The document's own password is not the merged file's.
        EXPECT_EQ(doc.m_Password, "own");
        ASSERT_EQ(doc.GetUndo()->GetNumSteps(), 1);
        EXPECT_EQ(doc.GetUndo()->GetStep(0)->m_strCommand, "File Import");
    }
    EXPECT_EQ(doc.PartAt(doc.GetNumPart(1) - 1)->m_Name, "Шкаф");
    ExpectNeverShown(kSecret);
}

// 33092 sets the open password, which the next open asks for; an empty
// text removes it; Cancel changes nothing.
TEST_F(Passwords, SetPasswordCommand)
{
    CVexoDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    RegisterPasswordCommands(&doc);
    ASSERT_TRUE(doc.HasCommand(cmd::kSetPassword));

    answers = {kCancel};
    EXPECT_TRUE(doc.OnCmdMsg(cmd::kSetPassword, nullptr));
    EXPECT_TRUE(doc.m_Password.IsEmpty());
    EXPECT_FALSE(doc.IsModified());

    answers = {kSecret};
    doc.OnCmdMsg(cmd::kSetPassword, nullptr);
    EXPECT_EQ(doc.m_Password, kSecret);
    EXPECT_TRUE(doc.IsModified()) << "closing must ask to save the new password";
    const std::string path = (dir / "set.wrk").string();
    ASSERT_TRUE(doc.OnSaveDocument(path.c_str()));
    {
        answers = {"wrong"};
        CVexoDoc back;
        EXPECT_FALSE(back.OnOpenDocument(path.c_str()));
        answers = {kSecret};
        EXPECT_TRUE(back.OnOpenDocument(path.c_str()));
    }

    answers = {""};
    doc.OnCmdMsg(cmd::kSetPassword, nullptr);
    EXPECT_TRUE(doc.m_Password.IsEmpty());
    ASSERT_TRUE(doc.OnSaveDocument(path.c_str()));
    boxesShown = 0;
    CVexoDoc back;
    EXPECT_TRUE(back.OnOpenDocument(path.c_str()));
    EXPECT_EQ(boxesShown, 0);
    ExpectNeverShown(kSecret);
}

// 33275: an unprotected document asks once for the new export password; a
// protected one first wants the current one, exactly.
TEST_F(Passwords, ExportProtectionCommand)
{
    CVexoDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    RegisterPasswordCommands(&doc);
    struct Case {
        std::deque<std::string> typed;
        const char* before;
        const char* after;
        int boxes;
        bool bad;
    } cases[] = {
        {{kCancel}, "", "", 1, false},
        {{kSecret}, "", kSecret, 1, false},
        {{kCancel}, kSecret, kSecret, 1, false},
        {{"tajna-7q", "new"}, kSecret, kSecret, 1, true},
        {{kSecret, kCancel}, kSecret, kSecret, 2, false},
        {{kSecret, "guard"}, kSecret, "guard", 2, false},
        {{"guard", ""}, "guard", "", 2, false},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(doc.m_ExportPassword, c.before);
        sink.texts.clear();
        boxesShown = 0;
        answers = c.typed;
        EXPECT_TRUE(doc.OnCmdMsg(cmd::kExportProtection, nullptr));
        EXPECT_EQ(doc.m_ExportPassword, c.after) << c.typed.front();
        EXPECT_EQ(boxesShown, c.boxes) << c.typed.front();
        EXPECT_EQ(sink.Saw("Bad Password!"), c.bad) << c.typed.front();
    }
    // The open password is a different thing.
    EXPECT_TRUE(doc.m_Password.IsEmpty());
    ExpectNeverShown(kSecret);
}
