/*
 * Checks how a document moves between memory and disk, using a small text document whose storing
 * can be made to fail. Saves and opens run through the document class, which calls the override of
 * Serialize; the tests then look at the file's bytes, the modified flag and the captured messages.
 * The capture stands in each test before the first call that might show a box.
 */
#include "platform/archive.h"
#include "platform/document.h"
#include "platform/profile.h"
#include "support/message_capture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

class TextDoc : public CDocument {
public:
    CString m_Text;
    // When set, Serialize throws after the text has already gone to the archive, so the save
    // breaks off with data under way rather than before it starts.
    bool m_FailStore = false;
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring()) {
            ar << m_Text;
            if (m_FailStore) throw CArchiveException(CArchiveException::genericException);
        } else {
            ar >> m_Text;
        }
    }
    void DeleteContents() override { m_Text.Empty(); }
};

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The process number keeps test programs running at the same time from writing each other's files.
std::string TempPath(const char* name) { return ::testing::TempDir() + std::to_string(::getpid()) + name; }

}  // namespace

TEST(Document, SaveAndOpenRoundTrip)
{
    MessageCapture capture;
    std::string path = TempPath("doc_roundtrip.bin");
    TextDoc doc;
    doc.m_Text = "Первый этаж";
    doc.SetModifiedFlag();
    ASSERT_TRUE(doc.DoSave(path.c_str()));
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(doc.GetTitle(), fs::path(path).filename().string().c_str());
    TextDoc other;
    ASSERT_TRUE(other.OnOpenDocument(path.c_str()));
    EXPECT_EQ(other.m_Text, "Первый этаж");
    EXPECT_TRUE(capture.messages.empty());
    fs::remove(path);
}

TEST(Document, FailedSaveKeepsTheOldFileAndTheModifiedFlag)
{
    MessageCapture capture;
    std::string path = TempPath("doc_failsave.bin");
    TextDoc doc;
    doc.m_Text = "old";
    ASSERT_TRUE(doc.OnSaveDocument(path.c_str()));
    const std::string before = ReadAll(path);

    doc.m_Text = "new";
    doc.SetModifiedFlag();
    doc.m_FailStore = true;
    // The exception thrown in Serialize does not reach the caller: it comes back as false, with
    // the document still marked modified.
    EXPECT_FALSE(doc.OnSaveDocument(path.c_str()));
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(ReadAll(path), before);

    doc.m_FailStore = false;
    // Here storing succeeds but the disk write fails after one byte; "new" with its length byte
    // needs four. The setting outlives the call, so -1 must switch it off before anything else
    // saves.
    vexo_testing::FailAtomicWritesAfter(1);
    EXPECT_FALSE(doc.OnSaveDocument(path.c_str()));
    vexo_testing::FailAtomicWritesAfter(-1);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(ReadAll(path), before);
    // One message for each of the two failed saves; the successful one before them showed none.
    EXPECT_EQ(capture.messages.size(), 2u);
    fs::remove(path);
}

TEST(Document, OpenFailuresAreReportedAndLeaveTheDocumentEmpty)
{
    MessageCapture capture;
    TextDoc doc;
    doc.m_Text = "keep?";
    EXPECT_FALSE(doc.OnOpenDocument(TempPath("does_not_exist.bin").c_str()));
    ASSERT_EQ(capture.messages.size(), 1u);

    std::string path = TempPath("doc_truncated.bin");
    // The literal is split because a hex escape takes in all hex digits that follow, and a, b and
    // c are hex digits.
    std::ofstream(path, std::ios::binary) << "\x10" "abc";  // says 16 characters, holds 3
    EXPECT_FALSE(doc.OnOpenDocument(path.c_str()));
    // The earlier text is gone too: a failed load leaves neither the old contents nor the part
    // that was read.
    EXPECT_EQ(doc.m_Text, "");
    EXPECT_EQ(capture.messages.size(), 2u);
    fs::remove(path);
}

TEST(Document, SaveModifiedFollowsTheAnswer)
{
    MessageCapture capture;
    TextDoc doc;
    EXPECT_TRUE(doc.SaveModified());  // not modified: no question
    doc.SetModifiedFlag();
    // Answers are used up in order. Cancel makes SaveModified return false, so the caller must
    // stop; No returns true, so it may go on without saving.
    capture.answers = {IDCANCEL, IDNO};
    EXPECT_FALSE(doc.SaveModified());
    EXPECT_TRUE(doc.SaveModified());
    EXPECT_EQ(capture.messages.size(), 2u);
}
