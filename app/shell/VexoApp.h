// The application object: start-up and shut-down, the application-wide
// settings, the application commands and the stop request of long
// operations.
#pragma once

#include "geometry/partid.h"
#include "platform/winapp.h"

#include <memory>

class CMainFrame;

// A repeatable command registered as a document's Repeat action.
class CCommandLast {
public:
    using Handler = void (*)(CObject* target);
    virtual ~CCommandLast() = default;
    Handler m_pHandler = nullptr;
    CObject* m_pTarget = nullptr;
    void Run()
    {
        if (m_pHandler && m_pTarget) m_pHandler(m_pTarget);
    }
};

class CVexoApp : public CWinApp {
    DECLARE_DYNAMIC(CVexoApp)
public:
    CVexoApp();
    ~CVexoApp() override;

    bool InitInstance() override;
    int ExitInstance() override;
    bool PreTranslateKeyOrClick(bool isKey) override;
    void OnDocumentClosing(CDocument* doc) override;

    HWND m_hwndTipOwner = nullptr;
    void* m_pToolTip = nullptr;
    CString m_strLastOpenPath;
    DWORD m_dwWinVersion = 0;
    int m_nPaperWidth = 21000;
    int m_nPaperHeight = 29700;
    BOOL m_bStop = 0;
    HCURSOR m_hCurCross, m_hCurArrow, m_hCurSizeNWSE, m_hCurSizeNESW, m_hCurSizeWE, m_hCurSizeNS, m_hCurSizeAll,
        m_hCurIBeam;
    WORD m_nOrientation = 1;

    CDocument* GetActiveDocument();
    // A named parameter's value (or an expression) in the active document;
    // 0.0 without one.
    double GetValueParam(const CPartID& part, const char* name);
    CMainFrame* GetMainFrame() const;
    // The install folder ($VEXO_HOME, else the program's folder).
    static CString GetInstallFolder();
    // The material order log file; asks for one when none is set.
    CString GetMaterialLogFile();

    void RequestStop() { m_bStop = 1; }
    void ClearStop() { m_bStop = 0; }
    // Handles waiting events once, then answers and clears the stop request.
    BOOL PollStop();

    void OnFileOpen();
    // The Open dialog's starting folder for the last chosen path (empty: none).
    static CString OpenStartFolder(const CString& lastPath);
    void OnFilePrintSetup();
    void OnFilePageSetup();
    void OnAppAbout();
    void OnCalculator();
    void OnSupport();
    void OnWebSite();
    // Every help command opens the user manual.
    void WinHelpInternal();

    // The support and home-page addresses.
    static const char* const kSupportAddress;
    static const char* const kWebAddress;
    static const char* const kManualName;

private:
    std::unique_ptr<CMainFrame> m_pFrame;  // the main window object
};

CVexoApp* GetVexoApp();
