/*
 * Starts the application, runs its general commands and takes it down again. InitInstance installs
 * the shell's hooks, then the document template and the main frame, and then carries out the
 * command line; ExitInstance closes the documents first and drops the frame last. The last opened
 * path is read from the profile at start-up and written back at exit. Long operations learn of a
 * stop through m_bStop, which PollStop reports and clears.
 */
#include "app/shell/VexoApp.h"

#include "app/shell/AppArea.h"
#include "app/shell/ChildFrm.h"
#include "app/shell/DocBinding.h"
#include "app/shell/FileOpen.h"
#include "app/shell/MainFrm.h"
#include "app/shell/OptionSystem.h"
#include "app/shell/ShellHooks.h"
#include "app/shell/Splash.h"
#include "app/shell/Views.h"
#include "app/shell/resource.h"
#include "curves/pointlist/lineenv.h"
#include "document/vexodoc.h"
#include "platform/dialog.h"
#include "platform/document.h"
#include "platform/profile.h"
#include "platform/resources.h"
#include "platform/shell.h"
#include "surfaces/trimline_curves.h"

#include <filesystem>

IMPLEMENT_DYNAMIC(CVexoApp, CWinApp)

const char* const CVexoApp::kSupportAddress = "https://zintar.example.org/forum";
const char* const CVexoApp::kWebAddress = "https://zintar.example.org/";
const char* const CVexoApp::kManualName = "manual/index.html";

CVexoApp* GetVexoApp() { return DynamicDowncast<CVexoApp>(AfxGetApp()); }

CVexoApp::CVexoApp() : CWinApp("Vexo")
{
    m_hCurCross = LoadStandardCursor(IDC_CROSS);
    m_hCurArrow = LoadStandardCursor(IDC_ARROW);
    m_hCurSizeNWSE = LoadStandardCursor(IDC_SIZENWSE);
    m_hCurSizeNESW = LoadStandardCursor(IDC_SIZENESW);
    m_hCurSizeWE = LoadStandardCursor(IDC_SIZEWE);
    m_hCurSizeNS = LoadStandardCursor(IDC_SIZENS);
    m_hCurSizeAll = LoadStandardCursor(IDC_SIZEALL);
    m_hCurIBeam = LoadStandardCursor(IDC_IBEAM);

    OnCommand(ID_FILE_OPEN, [this] { OnFileOpen(); });
    OnCommand(ID_FILE_PRINT_SETUP, [this] { OnFilePrintSetup(); });
    OnCommand(ID_PAGE_SETUP, [this] { OnFilePageSetup(); });
    OnCommand(ID_APP_ABOUT, [this] { OnAppAbout(); });
    OnCommand(ID_CALCULATOR, [this] { OnCalculator(); });
    OnCommand(ID_SUPPORT, [this] { OnSupport(); });
    OnCommand(ID_WEBSITE, [this] { OnWebSite(); });
    for (UINT help : {ID_HELP_FINDER, ID_CONTEXT_HELP, ID_HELP, ID_DEFAULT_HELP})
        OnCommand(help, [this] { WinHelpInternal(); });
}

CVexoApp::~CVexoApp()
{
    // m_pFrame is destroyed after this body has run, so the plain pointer to the same window is
    // cleared first.
    m_pMainWnd = nullptr;
}

CMainFrame* CVexoApp::GetMainFrame() const { return DynamicDowncast<CMainFrame>(m_pMainWnd); }

CDocument* CVexoApp::GetActiveDocument()
{
    CMainFrame* f = GetMainFrame();
    return f ? f->GetActiveDocument() : nullptr;
}

double CVexoApp::GetValueParam(const CPartID& part, const char* name)
{
    auto* doc = DynamicDowncast<CVexoDoc>(GetActiveDocument());
    return doc ? doc->GetValueParam(part, name) : 0.0;
}

bool CVexoApp::InitInstance()
{
    m_CmdInfo = CCommandLineInfo();
    ParseCommandLine(m_CmdInfo);
    CSplashWnd::EnableSplashScreen(m_CmdInfo.m_bShowSplash);
    SetRegistryKey("Zintar");
    // Done before the command line is processed further down, so a document opened from there
    // already finds the hooks.
    InstallShellHooks();
    // Long curve operations poll the program's stop request (the "Стоп"
    // commands set it).
    SetCurveStopHooks([] { return GetVexoApp() && GetVexoApp()->PollStop() ? 1 : 0; },
                      [] {
                          if (CVexoApp* app = GetVexoApp()) app->ClearStop();
                      });
    // Curves projected onto surfaces become trim lines through the surfaces.
    InstallSurfaceCurveHooks();
    LoadStdProfileSettings(7);

    const CRuntimeClass* docClass = docbinding::DocumentClass();
    if (!docClass) return false;
    m_pFrame = std::make_unique<CMainFrame>();
    CMainFrame* frame = m_pFrame.get();
    auto* tmpl = new CMultiDocTemplate(IDR_VEXOTYPE, docClass, RUNTIME_CLASS(CChildFrame), RUNTIME_CLASS(CView3d));
    tmpl->SetDocString("Zintar\n\nZintar\nZintar Files (*.wrk)\n.wrk\nZintar.Document\nФайл САПР-Zintar");
    AddDocTemplate(tmpl);

    // Set before LoadFrame, because GetMainFrame reads this pointer and code run while the frame
    // loads may ask for it. A failed load takes both pointers back.
    m_pMainWnd = frame;
    if (!frame->LoadFrame(IDR_MAINFRAME)) {
        m_pMainWnd = nullptr;
        m_pFrame.reset();
        return false;
    }
    AreasFrameReady(frame);
    // The shell's file types are registered by the desktop entry that the
    // package installs; nothing is written into the user's desktop here.
    CCommandLineInfo shell = m_CmdInfo;
    // Works on a copy, so m_CmdInfo keeps what the command line said. A false result ends start-up
    // before the window is shown.
    if (!ProcessShellCommand(shell)) return false;
    frame->LoadModule();
    frame->ShowWindow(SW_SHOW);
    frame->UpdateWindow();
    frame->DragAcceptFiles(true);
    frame->UpdateLayerCombo(true);
    m_strLastOpenPath = GetProfileString("Common Section", "Path File", "");
    g_OptionSystem.Load();
    m_dwWinVersion = 0;
    return true;
}

int CVexoApp::ExitInstance()
{
    WriteProfileString("Common Section", "Path File", m_strLastOpenPath);
    int r = CWinApp::ExitInstance();
    // The frame and the areas are still there while the documents close, and the messages this
    // leaves behind are handled before AreasExit.
    CloseAllDocuments(true);
    PumpWaitingMessages();
    g_OptionSystem.DestroyWindow();
    AreasExit();
    // Until this line GetMainFrame still answers, so the steps above can look the frame up; the
    // pointer goes before the object it points to.
    m_pMainWnd = nullptr;
    m_pFrame.reset();
    return r;
}

bool CVexoApp::PreTranslateKeyOrClick(bool isKey)
{
    (void)isKey;
    // Passes true for keys and clicks alike, since both close the splash. The press that closes it
    // is reported as handled; without a splash the result is false and input goes on as usual.
    return CSplashWnd::PreTranslateAppMessage(true);
}

void CVexoApp::OnDocumentClosing(CDocument* doc) { AreasDocumentClosing(DynamicDowncast<CVexoDoc>(doc)); }

CString CVexoApp::GetInstallFolder() { return ::GetInstallFolder(); }

CString CVexoApp::GetMaterialLogFile()
{
    CString name = GetProfileString("Log book Material", "Name File", "");
    // The dialog appears just while the profile holds no name; a chosen file is written there and
    // answers later calls.
    if (!name.IsEmpty()) return name;
    CFileDialog dlg(true, "txt", nullptr, CFileDialog::OFN_HIDEREADONLY, "TEXT файлы (*.txt)|*.txt||");
    dlg.m_strTitle = "Log book Material";
    dlg.m_strInitialDir = std::filesystem::temp_directory_path().string().c_str();
    SetStatusTextId(192);
    // Cancelling gives an empty name and stores nothing, so the next call asks again.
    if (dlg.DoModal() != IDOK) return {};
    SetStatusText("OK.");
    name = dlg.GetPathName();
    WriteProfileString("Log book Material", "Name File", name);
    return name;
}

BOOL CVexoApp::PollStop()
{
    // Pumping first lets a Stop command waiting in the queue set m_bStop before it is read. Other
    // handlers run here too, in the middle of the operation that polls.
    PumpWaitingMessages();
    BOOL stop = m_bStop;
    // One request is reported once: after RequestStop the first poll gives 1 and the next gives 0.
    m_bStop = 0;
    return stop;
}

CString CVexoApp::OpenStartFolder(const CString& lastPath)
{
    if (lastPath.GetLength() <= 1) return {};
    std::filesystem::path p(lastPath.str());
    // The stored text is the last chosen file; the dialog starts in its folder.
    if (std::filesystem::is_directory(p)) return lastPath;
    // For "/home/u/part.wrk" this gives "/home/u".
    return CString(p.parent_path().string());
}

void CVexoApp::OnFileOpen()
{
    CFileOpen dlg(true, nullptr, nullptr, CFileDialog::OFN_HIDEREADONLY | CFileDialog::OFN_OVERWRITEPROMPT,
                  "Файлы Vexo (*.wrk)|*.wrk||", m_pMainWnd);
    dlg.m_strTitle = "   Открыть файл";
    dlg.m_nFilterIndex = 1;
    dlg.m_strInitialDir = OpenStartFolder(m_strLastOpenPath);
    if (dlg.DoModal() != IDOK) return;
    // Stored before the file is opened, so the dialog starts in the same folder next time even if
    // opening fails.
    m_strLastOpenPath = dlg.GetPathName();
    OpenDocumentFile(m_strLastOpenPath);
    if (CMainFrame* f = GetMainFrame()) f->ReenterModule();
    CDocument* doc = GetActiveDocument();
    if (!doc) {
        ErrorBoxId(296);
        return;
    }
    docbinding::RecordMacroLine(doc, FormatString("File_Open=%s", m_strLastOpenPath.GetString()));
}

void CVexoApp::OnFilePrintSetup()
{
    // The dialog changes a local copy, and m_nOrientation takes it over on OK alone.
    int orientation = m_nOrientation;
    if (PrintSetupDialog(orientation, m_pMainWnd) == IDOK) m_nOrientation = static_cast<WORD>(orientation);
}

void CVexoApp::OnFilePageSetup()
{
    int w = m_nPaperWidth, h = m_nPaperHeight;
    if (PageSetupDialog(w, h, m_pMainWnd) == IDOK) {
        m_nPaperWidth = w;
        m_nPaperHeight = h;
    }
}

void CVexoApp::OnAppAbout()
{
    CDialog about(IDD_ABOUTBOX, m_pMainWnd);
    about.DoModal();
}

void CVexoApp::OnCalculator()
{
    std::string calc = FindCalculatorProgram();
    // A calculator that is not found and one that will not start give the same message.
    if (calc.empty() || !StartProgram(calc, {})) InfoBox("Калькулятор не найден в системе.", MB_OK | MB_ICONINFORMATION);
}

namespace {

// Hands the target to the desktop's opener; when there is none, or it finds
// no program for the target, the user is told which target failed.
void OpenOrReport(const CString& target, const CString& folder, const char* failure)
{
    // The handler below holds its own copy of this text, since it may be called after this
    // function has returned.
    CString text = FormatString("%s\n%s", failure, target.GetString());
    if (!ShellOpen(target, folder, [text] { ErrorBox(text); })) ErrorBox(text);
}

}  // namespace

void CVexoApp::OnSupport() { OpenOrReport(kSupportAddress, GetInstallFolder(), "Не удалось открыть страницу"); }
void CVexoApp::OnWebSite() { OpenOrReport(kWebAddress, GetInstallFolder(), "Не удалось открыть страницу"); }

void CVexoApp::WinHelpInternal()
{
    // The manual lies beside the program (the build tree and the install
    // folder alike) and opens in the program's own help window.
    CString folder = GetInstallFolder();
    // With the install folder "/opt/vexo" this is "/opt/vexo/manual/index.html".
    std::filesystem::path manual = std::filesystem::path(folder.str()) / kManualName;
    if (!std::filesystem::exists(manual)) {
        ErrorBox(FormatString("Руководство пользователя не найдено:\n%s", manual.string().c_str()));
        return;
    }
    if (!ShowHelpWindow(manual.string().c_str()))
        ErrorBox(FormatString("Не удалось открыть руководство пользователя\n%s", manual.string().c_str()));
}
