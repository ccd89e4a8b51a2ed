// The application object, document templates, the command line and the
// most-recently-used file list.
#pragma once

#include "platform/frame.h"

#include <vector>

class CDocument;

// The shell's request, from the command line.
class CCommandLineInfo {
public:
    enum { FileNew, FileOpen, FilePrint, FilePrintTo, FileNothing = -1 };
    int m_nShellCommand = FileNew;
    CString m_strFileName;
    CString m_strPrinterName;
    bool m_bShowSplash = true;
    bool m_bRunEmbedded = false;
    bool m_bRunAutomated = false;
    // Options of the program itself (not the shell's).
    CString m_strScreenshot;
    int m_nScreenshotDelayMs = 2500;

    // Reads "-p file", "-pt file printer", "-embedding", "-automation",
    // "--screenshot file", "--nosplash" and a file name.
    void Parse(const std::vector<std::string>& args);
};

class CDocTemplate : public CCmdTarget {
    DECLARE_DYNAMIC(CDocTemplate)
public:
    CDocTemplate(UINT resourceId, const CRuntimeClass* docClass, const CRuntimeClass* frameClass,
                 const CRuntimeClass* viewClass);
    ~CDocTemplate() override;
    UINT GetResourceId() const { return m_nIDResource; }
    // The document string's pieces: "window title\ndoc name\nfile new
    // name\nfilter name\nfilter extension\ntype id\ntype name".
    enum DocStringIndex { windowTitle, docName, fileNewName, filterName, filterExt, regFileTypeId, regFileTypeName };
    CString GetDocString(DocStringIndex index) const;
    void SetDocString(const char* text) { m_strDocStrings = text; }

    // Makes a document (new when path is null) in a new frame; null when it
    // cannot be made or read (everything made is undone).
    virtual CDocument* OpenDocumentFile(const char* path, bool makeVisible = true);
    const std::vector<CDocument*>& Documents() const { return m_Docs; }
    void RemoveDocument(CDocument* doc);
    // Closes every document without asking.
    void CloseAllDocuments();
    bool SaveAllModified();
    CDocument* FindDocument(const char* path) const;
    // The frame of a document's first view.
    CFrameWnd* FrameOf(CDocument* doc) const;

protected:
    UINT m_nIDResource;
    const CRuntimeClass* m_pDocClass;
    const CRuntimeClass* m_pFrameClass;
    const CRuntimeClass* m_pViewClass;
    CString m_strDocStrings;
    std::vector<CDocument*> m_Docs;
};

class CMultiDocTemplate : public CDocTemplate {
public:
    using CDocTemplate::CDocTemplate;
};

class CRecentFileList {
public:
    explicit CRecentFileList(int size = 7) : m_nSize(size) {}
    void Add(const char* path);
    void Remove(int index);
    int GetSize() const { return static_cast<int>(m_Files.size()); }
    const CString& operator[](int i) const { return m_Files[static_cast<size_t>(i)]; }
    // Profile section "Recent File List", entries "File1".."File7".
    void ReadList();
    void WriteList() const;
    int m_nSize;

private:
    std::vector<CString> m_Files;
};

enum : UINT { ID_FILE_MRU_FILE1 = 57616, ID_FILE_MRU_LAST = 57631 };

class CWinApp : public CCmdTarget {
    DECLARE_DYNAMIC(CWinApp)
public:
    explicit CWinApp(const char* appName = "Vexo");
    ~CWinApp() override;

    virtual bool InitInstance();
    virtual int ExitInstance();
    virtual int Run();

    CString m_pszAppName;
    CString m_pszRegistryKey;
    CFrameWnd* m_pMainWnd = nullptr;
    CCommandLineInfo m_CmdInfo;
    std::vector<std::string> m_Args;

    void SetRegistryKey(const char* key);
    void LoadStdProfileSettings(int mruCount = 7);
    CString GetProfileString(const char* section, const char* entry, const char* def = "");
    UINT GetProfileInt(const char* section, const char* entry, int def);
    bool WriteProfileString(const char* section, const char* entry, const char* value);
    bool WriteProfileInt(const char* section, const char* entry, int value);

    void AddDocTemplate(CDocTemplate* tmpl);
    CDocTemplate* GetDocTemplate() const { return m_Templates.empty() ? nullptr : m_Templates.front(); }
    void ParseCommandLine(CCommandLineInfo& info);
    bool ProcessShellCommand(CCommandLineInfo& info);
    virtual CDocument* OpenDocumentFile(const char* path);
    virtual void OnFileNew();
    bool SaveAllModified();
    void CloseAllDocuments(bool endSession);
    void AddToRecentFileList(const char* path);
    CRecentFileList* m_pRecentFileList = nullptr;
    virtual void OnOpenRecentFile(UINT id);
    // A document is about to close: windows that show it let go of it.
    virtual void OnDocumentClosing(CDocument* doc) { (void)doc; }
    virtual void OnAppExit();
    // Quits the event loop (after the main window is gone).
    void Quit(int code = 0);
    // Every message before it is dispatched; true consumes it.
    virtual bool PreTranslateKeyOrClick(bool isKey);

    // The program's icons (resource ids mapped to image files).
    static CString ImagePath(UINT resourceId);

private:
    std::vector<CDocTemplate*> m_Templates;
};

CWinApp* AfxGetApp();
CFrameWnd* AfxGetMainWnd();
// Creates the toolkit's application, runs InitInstance, the event loop
// and ExitInstance; returns the exit code.
int AfxWinMain(int argc, char** argv);
// For tests: makes the toolkit's application object without running.
void AfxEnsureToolkit();
// Installs the window half's hooks into the document and message layers
// (message boxes, status text, save-as prompt, recent files, view updates).
void AfxInstallGuiHooks();
// The toolkit's picture codec for platform/image.h (AfxInstallGuiHooks
// installs it too).
void AfxInstallImageCodec();
