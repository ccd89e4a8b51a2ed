// Shared helpers of the document tests: the message capture that records
// what the user would have seen, scripted password and merge answers, and
// documents stored to and loaded from memory or temporary files.
#pragma once

#include "document/figure.h"
#include "document/vexodoc.h"
#include "platform/archive.h"
#include "platform/file.h"
#include "platform/messages.h"
#include "support/message_capture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace doctest {

using Bytes = std::vector<BYTE>;

// Scripted answers of the dialogs a document asks.
class ScriptedHooks : public CDocumentHooks {
public:
    bool AskPassword(CVexoDoc*, CString& out) override
    {
        ++passwordAsked;
        if (!givePassword) return false;
        out = password;
        return true;
    }
    bool AskMergeOptions(CVexoDoc*, MergeOptions& options) override
    {
        if (cancelMerge) return false;
        if (!mergeOffset.IsEmpty()) options.offset = mergeOffset;
        if (!mergeScale.IsEmpty()) options.scaleX = options.scaleY = options.scaleZ = mergeScale;
        mergedPartName = options.partName;
        return true;
    }
    bool givePassword = true;
    CString password;
    int passwordAsked = 0;
    void ShowLoadLog(CVexoDoc*, const CString& text) override { loadLogs.push_back(text); }
    // Whether a shown load log held the text.
    bool LogSaid(const char* text) const
    {
        for (const CString& log : loadLogs)
            if (log.Find(text) >= 0) return true;
        return false;
    }
    std::vector<CString> loadLogs;
    bool cancelMerge = false;
    CString mergeOffset;
    CString mergeScale;
    CString mergedPartName;
};

// Installs the sink and hooks for one test.
class DocTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetDocumentHooks(&hooks);
        dir = std::filesystem::temp_directory_path() /
              ("vexo_doc_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
    }
    void TearDown() override
    {
        SetDocumentHooks(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::string PathOf(const char* name) const { return (dir / name).string(); }

    MessageCapture sink;
    ScriptedHooks hooks;
    std::filesystem::path dir;
};

// A DocTest with a new document that figures find as the active one, as
// they do in the program (sketches and constraints look up their segments
// and parameters through it).
class ActiveDocTest : public DocTest {
protected:
    void SetUp() override
    {
        DocTest::SetUp();
        ASSERT_TRUE(doc.OnNewDocument());
        active = &doc;
        SetActiveDocumentProvider([] { return active; });
    }
    void TearDown() override
    {
        SetActiveDocumentProvider(nullptr);
        active = nullptr;
        DocTest::TearDown();
    }

    // Another document made the active one (one loaded by the test); the
    // fixture's own is active again at the next test.
    static void MakeActive(CVexoDoc* other) { active = other; }

    CVexoDoc doc;

private:
    static inline CVexoDoc* active = nullptr;
};

// Stores the document into memory (the bytes a save would write).
inline Bytes StoreBytes(CVexoDoc& doc)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        ar.m_pDocument = &doc;
        doc.Serialize(ar);
        ar.Close();
    }
    return file.Data();
}

// Loads the bytes into the (emptied) document through the archive.
inline void LoadBytes(CVexoDoc& doc, const Bytes& bytes)
{
    doc.DeleteContents();
    CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
    CArchive ar(&file, CArchive::load);
    ar.m_pDocument = &doc;
    doc.Serialize(ar);
    ar.Close();
}

inline void WriteFile(const std::string& path, const Bytes& bytes)
{
    CFile f(path.c_str(), CFile::modeCreate | CFile::modeWrite);
    f.Write(bytes.data(), static_cast<UINT>(bytes.size()));
    f.Close();
}

inline Bytes ReadFile(const std::string& path)
{
    CFile f(path.c_str(), CFile::modeRead);
    Bytes bytes(static_cast<size_t>(f.GetLength()));
    if (!bytes.empty()) f.Read(bytes.data(), static_cast<UINT>(bytes.size()));
    return bytes;
}

}  // namespace doctest
