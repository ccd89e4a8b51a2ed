// CDocument: the document half of document/view, free of any toolkit.
// Opening reads the file through a loading CArchive; saving streams the
// archive into a temporary file beside the target and renames it over the
// file only when every byte reached the disk, so a failed save never
// destroys the previous file. Views belong to the window half; the
// document only keeps them in a list and passes update requests on through
// a handler the window half installs (inert while no window exists).
#pragma once

#include "platform/cmdtarget.h"
#include "platform/collections.h"
#include "platform/cstring.h"
#include "platform/object.h"
#include "platform/types.h"

#include <exception>
#include <functional>
#include <vector>

class CArchive;
class CFile;
class CView;
class CDocTemplate;

class CDocument : public CCmdTarget {
    DECLARE_DYNAMIC(CDocument)
public:
    CDocument() = default;
    ~CDocument() override = default;
    CDocument(const CDocument&) = delete;
    CDocument& operator=(const CDocument&) = delete;

    const CString& GetTitle() const { return m_strTitle; }
    virtual void SetTitle(const char* title) { m_strTitle = title ? title : ""; }
    const CString& GetPathName() const { return m_strPathName; }
    // Sets the path and makes its file name the title.
    virtual void SetPathName(const char* path, bool addToRecentFiles = true);
    // Keeps what was read from the file at `path` as a new, untitled
    // document: no path, so that a save asks for one and never writes over
    // a file that could not be read as a document; the file's base name is
    // the title, and its folder is where the question starts.
    void DetachFromFile(const char* path);
    // Set by DetachFromFile until a path is set or a new document begins:
    // whoever opened the file must not give the document its path.
    bool IsDetachedFromFile() const { return m_bDetached; }
    // The folder a save question starts in when there is no path yet.
    const CString& GetSaveFolder() const { return m_strSaveFolder; }

    virtual bool IsModified() { return m_bModified; }
    virtual void SetModifiedFlag(bool modified = true) { m_bModified = modified; }

    // Empties the document and clears the modified flag.
    virtual bool OnNewDocument();
    // Empties the document and reads the file; false (reported) on failure,
    // with the document emptied again.
    virtual bool OnOpenDocument(const char* path);
    // Writes the document; false (reported) on failure, the previous file
    // untouched and the modified flag kept.
    virtual bool OnSaveDocument(const char* path);
    virtual void OnCloseDocument();
    virtual void DeleteContents() {}

    // Asks whether to save a modified document: true when it may close.
    virtual bool SaveModified();
    // Saves under the path, or asks for one (SetSavePathPrompt) when empty.
    virtual bool DoSave(const char* path, bool replace = true);
    bool DoFileSave();

    virtual void ReportSaveLoadException(const char* path, const std::exception* e, bool saving);

    // Opens a document file for reading (others may read, not write);
    // reports a failure and returns false.
    bool OpenForReading(const char* path, CFile& file);
    // Reads the document from an opened file through Serialize; on a failure
    // the file is abandoned, the contents deleted, the failure reported and
    // false returned.
    bool ReadFromFile(CFile& file, const char* path);
    // Writes the document file at the path (a link's target receives it, the
    // link stays). A read-only file is replaced only when the user agrees,
    // asked before anything is written. `store` writes the records through a
    // storing archive whose bytes go, through a large buffer, straight into
    // a temporary file beside the target: a save never holds the whole file
    // in memory. The temporary replaces the file only when `store` returns
    // true and every byte reached the disk; otherwise it is removed and the
    // old file stays. A failed write is reported here; an exception from
    // `store` passes on to the caller, which reports it. False when the file
    // was not replaced.
    bool StoreToFile(const char* path, const std::function<bool(CArchive&)>& store);

    // Views.
    void AddView(CView* view);
    void RemoveView(CView* view);
    POSITION GetFirstViewPosition() const;
    CView* GetNextView(POSITION& pos) const;
    const std::vector<CView*>& Views() const { return m_Views; }
    void UpdateAllViews(CView* sender, LPARAM hint = 0, CObject* hintObject = nullptr);

    CDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }
    CDocTemplate* m_pDocTemplate = nullptr;

    // Installed by the window half.
    using ViewUpdateHandler = void (*)(CView* view, CView* sender, LPARAM hint, CObject* hintObject);
    static void SetViewUpdateHandler(ViewUpdateHandler handler);
    // Asks the user for a file to save to; returns an empty string on cancel.
    using SavePathPrompt = CString (*)(CDocument* doc);
    static void SetSavePathPrompt(SavePathPrompt prompt);
    // Notified when a document was opened or saved under a path.
    using RecentFileHook = void (*)(const char* path);
    static void SetRecentFileHook(RecentFileHook hook);

protected:
    CString m_strTitle;
    CString m_strPathName;
    CString m_strSaveFolder;
    bool m_bDetached = false;
    bool m_bModified = false;
    std::vector<CView*> m_Views;
};
