/*
 * Moves a document between disk and memory and keeps its path, title and modified flag in step
 * with the outcome. Opening goes from OnOpenDocument through OpenForReading to ReadFromFile, which
 * hands a loading archive to Serialize. Saving goes from DoFileSave through DoSave and
 * OnSaveDocument to StoreToFile, which lays a storing archive over an atomic file writer. DoSave
 * adopts the new path only after the write succeeded. The window side is reached through static
 * function pointers that all documents share.
 */
#include "platform/document.h"

#include "platform/archive.h"
#include "platform/atomic_file.h"
#include "platform/file.h"
#include "platform/messages.h"
#include "platform/profile.h"

#include <algorithm>
#include <filesystem>

IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)

namespace {
// While a handler is null its step is left out: view updates and recent files are dropped, and a
// save without a path returns false.
CDocument::ViewUpdateHandler g_ViewUpdate = nullptr;
CDocument::SavePathPrompt g_SavePrompt = nullptr;
CDocument::RecentFileHook g_RecentFile = nullptr;
}  // namespace

void CDocument::SetViewUpdateHandler(ViewUpdateHandler handler) { g_ViewUpdate = handler; }
void CDocument::SetSavePathPrompt(SavePathPrompt prompt) { g_SavePrompt = prompt; }
void CDocument::SetRecentFileHook(RecentFileHook hook) { g_RecentFile = hook; }

void CDocument::SetPathName(const char* path, bool addToRecentFiles)
{
    m_strPathName = path ? path : "";
    m_strSaveFolder.Empty();
    m_bDetached = false;
    // The extension stays in the title here, so "/data/plan.txt" gives "plan.txt"; DetachFromFile
    // drops it.
    m_strTitle = CString(std::filesystem::path(m_strPathName.str()).filename().string());
    if (addToRecentFiles && g_RecentFile && !m_strPathName.IsEmpty()) g_RecentFile(m_strPathName);
}

void CDocument::DetachFromFile(const char* path)
{
    // Copied before the path is emptied, so a caller may pass the document's own GetPathName().
    const std::filesystem::path file(path ? path : "");
    m_strPathName.Empty();
    m_strSaveFolder = CString(file.parent_path().string());
    // Only the last extension goes: "/data/plan.v2.txt" gives the folder "/data" and the title
    // "plan.v2".
    const std::string stem = file.stem().string();
    m_strTitle = CString(stem.empty() ? file.filename().string() : stem);
    m_bDetached = true;
}

// The title is left as it was; a caller that wants another sets it.
bool CDocument::OnNewDocument()
{
    DeleteContents();
    m_strPathName.Empty();
    m_strSaveFolder.Empty();
    m_bDetached = false;
    SetModifiedFlag(false);
    return true;
}

bool CDocument::OpenForReading(const char* path, CFile& file)
{
    CFileException error(CFileException::none);
    if (file.Open(path, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary, &error)) return true;
    ReportSaveLoadException(path, &error, false);
    return false;
}

bool CDocument::OnOpenDocument(const char* path)
{
    CFile file;
    // Opened before anything is deleted, so a missing or unreadable file leaves the current
    // contents in place.
    if (!OpenForReading(path, file)) return false;
    DeleteContents();
    // Set during the read and cleared only after a complete one, so a failed open leaves the
    // document marked as modified.
    SetModifiedFlag(true);
    if (!ReadFromFile(file, path)) return false;
    SetModifiedFlag(false);
    return true;
}

bool CDocument::ReadFromFile(CFile& file, const char* path)
{
    // Cleared before Serialize rather than after it, so a DetachFromFile made during the read
    // stays in force.
    m_bDetached = false;
    try {
        CArchive ar(&file, CArchive::load | CArchive::bNoFlushOnDelete);
        ar.m_pDocument = this;
        // A file of zero length succeeds without a call to Serialize; after OnOpenDocument that
        // means an emptied document.
        if (file.GetLength() != 0) Serialize(ar);
        ar.Close();
        file.Close();
    } catch (const std::exception& e) {
        // The archive is already destroyed when the handler runs. Abort closes the file without
        // throwing, so the clean-up and the report below are reached.
        file.Abort();
        DeleteContents();
        ReportSaveLoadException(path, &e, false);
        return false;
    }
    return true;
}

bool CDocument::OnSaveDocument(const char* path)
{
    try {
        // Serialize signals failure by throwing, hence the constant true. A false from StoreToFile
        // was either reported there or is the user's refusal, so no second message appears.
        if (!StoreToFile(path, [this](CArchive& ar) {
                Serialize(ar);
                return true;
            }))
            return false;
    } catch (const std::exception& e) {
        ReportSaveLoadException(path, &e, true);
        return false;
    }
    SetModifiedFlag(false);
    return true;
}

namespace {

// The storing archive's file: what the archive flushes goes to the atomic
// writer. A write error is kept by the writer (and reported when the file
// would be committed) rather than thrown into the records being stored,
// which would take it for a fault of their own.
class CAtomicWriterFile : public CFile {
public:
    // Keeps a reference, so the writer must outlive this object.
    explicit CAtomicWriterFile(CAtomicFileWriter& writer) : m_Writer(writer) {}

    bool Open(const char*, UINT, CFileException* = nullptr) override { return false; }
    UINT Read(void*, UINT) override { throw CFileException(CFileException::accessDenied); }
    void Write(const void* buffer, UINT count) override { m_Writer.Write(buffer, count); }
    ULONGLONG Seek(LONGLONG, UINT) override { throw CFileException(CFileException::badSeek); }
    // Bytes are only ever appended, so position and length are the same number.
    ULONGLONG GetPosition() const override { return m_Writer.BytesWritten(); }
    ULONGLONG GetLength() const override { return m_Writer.BytesWritten(); }
    void SetLength(ULONGLONG) override { throw CFileException(CFileException::accessDenied); }
    void Flush() override {}
    // Closing the archive's file decides nothing: StoreToFile alone settles the result, by calling
    // Commit on the writer or leaving it out.
    void Close() override {}
    void Abort() override {}

private:
    CAtomicFileWriter& m_Writer;
};

// The archive's buffer while saving: each flush is one large write. A
// million figures make about 285 MB.
constexpr int kSaveBufferBytes = 1 << 20;

}  // namespace

bool CDocument::StoreToFile(const char* path, const std::function<bool(CArchive&)>& store)
{
    const std::string target(path ? path : "");
    ReadOnlyTarget readOnly = ReadOnlyTarget::Refuse;
    if (IsReadOnlyFile(target)) {
        const CString question =
            FormatString("Файл %s доступен только для чтения.\nЗаменить его?", target.c_str());
        // The user has just answered, so a refusal returns false without an error box.
        if (AfxMessageBox(question, MB_YESNO | MB_ICONQUESTION) != IDYES) return false;
        readOnly = ReadOnlyTarget::Replace;
    }
    auto report = [&](const std::string& why) {
        CFileException error(CFileException::genericException, -1, why);
        ReportSaveLoadException(path, &error, true);
        return false;
    };
    std::string why;
    CAtomicFileWriter writer;
    if (!writer.Open(target, &why, readOnly)) return report(why);
    CAtomicWriterFile file(writer);
    bool stored = false;
    {
        CArchive ar(&file, CArchive::store | CArchive::bNoFlushOnDelete, kSaveBufferBytes);
        ar.m_pDocument = this;
        try {
            stored = store(ar);
        } catch (...) {
            ar.Abort();
            throw;  // the writer removes the temporary on the way out
        }
        // Close pushes the last partly filled buffer to the writer, so it has to come before
        // Commit.
        if (stored)
            ar.Close();
        else
            ar.Abort();
    }
    if (!stored) return false;
    // Write errors kept by the writer during the store come to light here.
    if (!writer.Commit(&why)) return report(why);
    return true;
}

void CDocument::OnCloseDocument()
{
    // Walks a copy, because RemoveView erases from m_Views and would invalidate the loop's
    // iterators.
    for (CView* v : std::vector<CView*>(m_Views)) RemoveView(v);
    DeleteContents();
}

void CDocument::ReportSaveLoadException(const char* path, const std::exception* e, bool saving)
{
    CString text(saving ? "Не удалось сохранить документ." : "Не удалось открыть документ.");
    if (path && *path) text += CString("\n") + path;
    if (e && *e->what()) text += CString("\n") + e->what();
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

bool CDocument::SaveModified()
{
    if (!IsModified()) return true;
    CString name = m_strTitle.IsEmpty() ? CString("Untitled") : m_strTitle;
    switch (AfxMessageBox(FormatString("Сохранить изменения в %s?", name.GetString()), MB_YESNOCANCEL | MB_ICONEXCLAMATION)) {
    case IDCANCEL: return false;
    // A failed save or a cancelled path question also returns false, which keeps the document
    // open.
    case IDYES: return DoFileSave();
    default: return true;
    }
}

bool CDocument::DoSave(const char* path, bool replace)
{
    CString target(path ? path : "");
    if (target.IsEmpty()) {
        if (!g_SavePrompt) return false;
        target = g_SavePrompt(this);
        if (target.IsEmpty()) return false;
    }
    if (!OnSaveDocument(target)) return false;
    // With `replace` false the file is written but the document keeps its path and title.
    if (replace) SetPathName(target);
    return true;
}

bool CDocument::DoFileSave() { return DoSave(m_strPathName.IsEmpty() ? nullptr : m_strPathName.GetString()); }

void CDocument::AddView(CView* view)
{
    // Null and repeated views are ignored, so an update reaches a view once.
    if (view && std::find(m_Views.begin(), m_Views.end(), view) == m_Views.end()) m_Views.push_back(view);
}

void CDocument::RemoveView(CView* view) { std::erase(m_Views, view); }

// A position is the index of the next view plus one.
POSITION CDocument::GetFirstViewPosition() const
{
    return m_Views.empty() ? nullptr : reinterpret_cast<POSITION>(static_cast<uintptr_t>(1));
}

// With two views the positions run 1, 2, null: the first call returns view 0 and sets 2, the
// second returns view 1 and sets null. A position left beyond a shortened list yields null.
CView* CDocument::GetNextView(POSITION& pos) const
{
    size_t index = reinterpret_cast<uintptr_t>(pos) - 1;
    if (!pos || index >= m_Views.size()) {
        pos = nullptr;
        return nullptr;
    }
    CView* v = m_Views[index];
    pos = index + 1 < m_Views.size() ? reinterpret_cast<POSITION>(static_cast<uintptr_t>(index + 2)) : nullptr;
    return v;
}

void CDocument::UpdateAllViews(CView* sender, LPARAM hint, CObject* hintObject)
{
    if (!g_ViewUpdate) return;
    // The copy lets a handler add or remove views during the loop. A null sender skips nobody.
    for (CView* v : std::vector<CView*>(m_Views))
        if (v != sender) g_ViewUpdate(v, sender, hint, hintObject);
}
