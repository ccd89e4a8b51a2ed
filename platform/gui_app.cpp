// The application object, document templates, command line, recent files,
// and the hooks through which the toolkit-free layers reach the windows.
#include "platform/qt_internal.h"

#include "platform/document.h"
#include "platform/messages.h"
#include "platform/profile.h"
#include "platform/resources.h"
#include "platform/status_progress.h"
#include "platform/winapp.h"

#include <QApplication>
#include <QFileDialog>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QSurfaceFormat>
#include <QTimer>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>

using namespace vexo_qt;

// Takes the program from start to exit. AfxWinMain sets up the toolkit, finds the application
// object through g_App, gives it the arguments and runs it between InitInstance and ExitInstance,
// so that object must exist beforehand. File requests pass from the application to a document
// template, which builds document, frame and views and notes each document with its frame in
// Frames(). Closing runs through RemoveDocument, which drops those records at once but deletes the
// objects after the current event. Message boxes, status text, save prompts and recent files reach
// the toolkit-free layers through the hooks that AfxInstallGuiHooks sets.
IMPLEMENT_DYNAMIC(CDocTemplate, CCmdTarget)
IMPLEMENT_DYNAMIC(CWinApp, CCmdTarget)

namespace {
// Set by the CWinApp constructor and cleared by its destructor; a later application object
// replaces an earlier one. Nothing is owned through it.
CWinApp* g_App = nullptr;
}

CWinApp* AfxGetApp() { return g_App; }
// Null without an application object, and also once the screenshot exit in Run has cleared
// m_pMainWnd, so callers have to check.
CFrameWnd* AfxGetMainWnd() { return g_App ? g_App->m_pMainWnd : nullptr; }

// ---------------------------------------------------------------- command line

void CCommandLineInfo::Parse(const std::vector<std::string>& args)
{
    // A later plain word replaces an earlier file name, so the last one wins.
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        std::string flag = a;
        // The double dash is tested before the single one, or "--nosplash" would keep a dash and
        // match nothing. A slash counts as a switch only when up to 11 letters and nothing else
        // follow: "/pt" becomes "pt", while "/home/a.wrk" stays a file name. An empty flag marks a
        // plain word, which makes a lone "-" a file name too.
        if (flag.rfind("--", 0) == 0) flag = flag.substr(2);
        else if (flag.rfind("-", 0) == 0) flag = flag.substr(1);
        else if (flag.rfind("/", 0) == 0 && flag.size() > 1 &&
                 std::all_of(flag.begin() + 1, flag.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); }) &&
                 flag.size() <= 12)
            flag = flag.substr(1);  // a Windows-style switch such as /p; a path has more slashes
        else flag.clear();
        // A plain word is the file; so is anything after a lone "--".
        if (flag.empty() || a == "--") {
            if (a == "--" && i + 1 < args.size()) {
                m_strFileName = args[++i].c_str();
            } else if (a != "--") {
                m_strFileName = a.c_str();
            }
            // Only the new-file command turns into opening, so a print command chosen earlier
            // stays: "-p a.wrk b.wrk" ends as FilePrint with b.wrk.
            if (m_nShellCommand == FileNew) m_nShellCommand = FileOpen;
            continue;
        }
        // The switches ignore case. The cast matters because tolower is undefined for negative
        // char values.
        for (auto& c : flag) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // A switch takes its values by advancing i, so they are not read again as file names. One
        // that lacks its values is skipped like an unknown switch: with "-pt a.wrk", i + 2 is 2
        // and not below the size 2, so "-pt" does nothing and a.wrk is then taken as a plain word.
        if (flag == "p" && i + 1 < args.size()) {
            m_nShellCommand = FilePrint;
            m_strFileName = args[++i].c_str();
        } else if (flag == "pt" && i + 2 < args.size()) {
            m_nShellCommand = FilePrintTo;
            m_strFileName = args[++i].c_str();
            m_strPrinterName = args[++i].c_str();
        } else if (flag == "embedding") {
            m_bRunEmbedded = true;
            m_bShowSplash = false;
        } else if (flag == "automation") {
            m_bRunAutomated = true;
            m_bShowSplash = false;
        } else if (flag == "nosplash") {
            m_bShowSplash = false;
        } else if (flag == "screenshot" && i + 1 < args.size()) {
            m_strScreenshot = args[++i].c_str();
        } else if (flag == "screenshot-delay" && i + 1 < args.size()) {
            m_nScreenshotDelayMs = std::atoi(args[++i].c_str());
        }
    }
}

// ---------------------------------------------------------------- recent files

void CRecentFileList::Add(const char* path)
{
    if (!path || !*path) return;
    CString p(path);
    // An equal entry is removed first, so a path opened again moves to the front instead of
    // appearing twice: adding C to A B C D gives C A B D.
    std::erase_if(m_Files, [&](const CString& f) { return f == p; });
    m_Files.insert(m_Files.begin(), p);
    // Trimming cuts from the back, where the entries used longest ago stand.
    if (static_cast<int>(m_Files.size()) > m_nSize) m_Files.resize(static_cast<size_t>(m_nSize));
}

void CRecentFileList::Remove(int index)
{
    if (index >= 0 && index < GetSize()) m_Files.erase(m_Files.begin() + index);
}

void CRecentFileList::ReadList()
{
    m_Files.clear();
    // Empty slots are passed over and the list closes up: with only File1 and File3 filled, they
    // become entries 0 and 1.
    for (int i = 1; i <= m_nSize; ++i) {
        CString f = AfxGetProfile().GetProfileString("Recent File List", FormatString("File%d", i));
        if (!f.IsEmpty()) m_Files.push_back(f);
    }
}

void CRecentFileList::WriteList() const
{
    CProfile& p = AfxGetProfile();
    // Every slot is written, not just those in use. With two files and room for four, File3 and
    // File4 get null, so a removed path does not come back at the next ReadList.
    for (int i = 1; i <= m_nSize; ++i) {
        CString key = FormatString("File%d", i);
        if (i <= GetSize()) p.WriteProfileString("Recent File List", key, m_Files[static_cast<size_t>(i - 1)]);
        else p.WriteProfileString("Recent File List", key, nullptr);
    }
}

// ---------------------------------------------------------------- templates

namespace {

// Pairs a document with the frame made for it. The record owns neither; the last step of
// RemoveDocument deletes both.
struct OpenDoc {
    CDocument* doc;
    CFrameWnd* frame;
};

std::map<const CDocTemplate*, std::vector<OpenDoc>>& Frames()
{
    // Allocated once and not freed, so the map is still there for a template destroyed while
    // static objects are being torn down.
    static auto* frames = new std::map<const CDocTemplate*, std::vector<OpenDoc>>;
    return *frames;
}

// Shared by all templates and never lowered, so closing an untitled document does not free its
// number.
int g_Untitled = 0;

}  // namespace

CDocTemplate::CDocTemplate(UINT id, const CRuntimeClass* d, const CRuntimeClass* f, const CRuntimeClass* v)
    : m_nIDResource(id), m_pDocClass(d), m_pFrameClass(f), m_pViewClass(v)
{
}

CDocTemplate::~CDocTemplate()
{
    // With the toolkit running, closing only queues the deletion of documents and frames.
    // Processing events here lets those deletions run while the template that the documents point
    // back to still exists.
    CloseAllDocuments();
    QCoreApplication::processEvents();
    // Comes last because RemoveDocument uses Frames()[this], which would create the entry again.
    Frames().erase(this);
}

CString CDocTemplate::GetDocString(DocStringIndex index) const
{
    CString out;
    // The strings lie in one text separated by newlines, and the enum value is the position of the
    // wanted one.
    CString::ExtractSubString(out, m_strDocStrings, static_cast<int>(index), '\n');
    return out;
}

CDocument* CDocTemplate::FindDocument(const char* path) const
{
    if (!path || !*path) return nullptr;
    std::error_code ec;
    // Both paths are brought to a canonical form, so "docs/../plan.wrk" and "plan.wrk" count as
    // the same file. The form used here also accepts paths whose last parts do not exist.
    auto want = std::filesystem::weakly_canonical(path, ec);
    for (CDocument* d : m_Docs) {
        // A document not yet saved has no path to compare.
        if (d->GetPathName().IsEmpty()) continue;
        auto have = std::filesystem::weakly_canonical(d->GetPathName().str(), ec);
        if (have == want) return d;
    }
    return nullptr;
}

CFrameWnd* CDocTemplate::FrameOf(CDocument* doc) const
{
    // Looks up with find, since operator[] would add an empty entry for a template without
    // documents.
    auto it = Frames().find(this);
    if (it == Frames().end()) return nullptr;
    for (auto& od : it->second)
        if (od.doc == doc) return od.frame;
    return nullptr;
}

CDocument* CDocTemplate::OpenDocumentFile(const char* path, bool makeVisible)
{
    // A file already open is brought forward rather than loaded twice. A null path finds nothing
    // here, so a new document is made every time.
    if (CDocument* open = FindDocument(path)) {
        if (auto* child = DynamicDowncast<CMDIChildWnd>(FrameOf(open))) child->MDIActivate();
        return open;
    }
    CObject* made = m_pDocClass ? m_pDocClass->CreateObject() : nullptr;
    CDocument* doc = DynamicDowncast<CDocument>(made);
    if (!doc) {
        delete made;
        return nullptr;
    }
    doc->m_pDocTemplate = this;
    // The standard handlers for save, save as and close are added only where the document class
    // has not registered its own.
    if (!doc->HasCommand(57603)) doc->OnCommand(57603, [doc] { doc->DoFileSave(); });
    if (!doc->HasCommand(57604)) doc->OnCommand(57604, [doc] { doc->DoSave(nullptr); });
    if (!doc->HasCommand(57602))
        doc->OnCommand(57602, [this, doc] {
            // The close handler belongs to the document it removes. This works because
            // RemoveDocument puts off the deletion until the event is over, so the handler is not
            // destroyed while it runs.
            if (doc->SaveModified()) RemoveDocument(doc);
        });
    // Listed before anything else can fail, because RemoveDocument ignores a document it does not
    // find in m_Docs.
    m_Docs.push_back(doc);

    CObject* fmade = m_pFrameClass ? m_pFrameClass->CreateObject() : nullptr;
    CFrameWnd* frame = DynamicDowncast<CFrameWnd>(fmade);
    if (!frame) {
        delete fmade;
        // No frame has been recorded yet, so this failure is undone by hand. Later failures go
        // through RemoveDocument.
        std::erase(m_Docs, doc);
        delete doc;
        return nullptr;
    }
    // Recorded before LoadFrame, so FrameOf works while the views are made and a failed load can
    // still find the frame to delete.
    Frames()[this].push_back({doc, frame});
    CCreateContext ctx;
    ctx.m_pNewViewClass = m_pViewClass;
    ctx.m_pCurrentDoc = doc;
    ctx.m_pNewDocTemplate = this;
    ctx.m_pCurrentFrame = frame;
    if (auto* child = DynamicDowncast<CMDIChildWnd>(frame)) child->m_pDocument = doc;
    bool ok = frame->LoadFrame(m_nIDResource, AfxGetMainWnd(), &ctx);
    if (ok) {
        if (!path) {
            // The number is used up even if OnNewDocument then fails. With the name "Plan" and two
            // untitled documents before it, the title is "Plan3".
            doc->SetTitle(FormatString("%s%d", GetDocString(fileNewName).GetString(), ++g_Untitled));
            ok = doc->OnNewDocument();
        } else {
            ok = doc->OnOpenDocument(path);
            // The path is set only after a successful load, and not for a document that reports
            // itself detached from its file.
            if (ok && !doc->IsDetachedFromFile()) doc->SetPathName(path);
        }
    }
    if (!ok) {
        RemoveDocument(doc);
        return nullptr;
    }
    // Views get their first update after the document is filled. The loop runs over a copy,
    // because an update may add or remove views.
    for (CView* v : std::vector<CView*>(doc->Views())) v->OnInitialUpdate();
    if (auto* child = DynamicDowncast<CMDIChildWnd>(frame)) {
        child->SetTitle(doc->GetTitle());
        if (makeVisible) {
            W(child->m_hWnd)->showMaximized();
            child->MDIActivate();
        }
    } else if (makeVisible) {
        frame->ShowWindow(SW_SHOW);
    }
    return doc;
}

void CDocTemplate::RemoveDocument(CDocument* doc)
{
    auto it = std::find(m_Docs.begin(), m_Docs.end(), doc);
    // A second call for the same document stops here, which keeps the objects from being deleted
    // twice.
    if (it == m_Docs.end()) return;
    m_Docs.erase(it);
    CFrameWnd* frame = nullptr;
    auto& list = Frames()[this];
    for (auto f = list.begin(); f != list.end(); ++f)
        if (f->doc == doc) {
            frame = f->frame;
            list.erase(f);
            break;
        }
    // The application hears of the closing while the document still exists, but after its records
    // are gone, so FindDocument and FrameOf no longer return it.
    if (g_App) g_App->OnDocumentClosing(doc);
    doc->OnCloseDocument();
    // The deletion comes later, so the window is hidden now to disappear at once.
    if (frame && frame->m_hWnd) W(frame->m_hWnd)->hide();
    // The objects go once the current event is over: the close may have
    // come from one of the frame's own widgets.
    auto destroy = [frame, doc] {
        // The frame goes first, since its views hold pointers to the document. A null frame is
        // harmless to delete.
        delete frame;
        delete doc;
    };
    // Without an application object no event loop would run the timer, so the objects are deleted
    // on the spot.
    if (QCoreApplication::instance()) QTimer::singleShot(0, QCoreApplication::instance(), destroy);
    else destroy();
}

void CDocTemplate::CloseAllDocuments()
{
    // Works on a copy because RemoveDocument erases from m_Docs.
    for (CDocument* d : std::vector<CDocument*>(m_Docs)) RemoveDocument(d);
}

bool CDocTemplate::SaveAllModified()
{
    // The first refusal stops the round; documents saved before it stay saved. The copy guards the
    // loop against changes to the list during a save.
    for (CDocument* d : std::vector<CDocument*>(m_Docs))
        if (!d->SaveModified()) return false;
    return true;
}

// ---------------------------------------------------------------- application

CWinApp::CWinApp(const char* appName) : m_pszAppName(appName)
{
    g_App = this;
    OnCommand(57600, [this] { OnFileNew(); });
    OnCommand(57665, [this] { OnAppExit(); });
    OnCommandRange(ID_FILE_MRU_FILE1, ID_FILE_MRU_LAST, [this](UINT id) { OnOpenRecentFile(id); });
}

CWinApp::~CWinApp()
{
    // The application owns its templates. They go while g_App is still set, because closing their
    // documents calls OnDocumentClosing through it.
    for (CDocTemplate* t : m_Templates) delete t;
    m_Templates.clear();
    delete m_pRecentFileList;
    // Left alone if a later application object has taken the pointer.
    if (g_App == this) g_App = nullptr;
}

bool CWinApp::InitInstance() { return true; }

int CWinApp::ExitInstance()
{
    // AfxWinMain also calls this after a failed InitInstance, when the list may not have been made
    // yet.
    if (m_pRecentFileList) m_pRecentFileList->WriteList();
    return 0;
}

void CWinApp::SetRegistryKey(const char* key) { m_pszRegistryKey = key; }

void CWinApp::LoadStdProfileSettings(int mruCount)
{
    delete m_pRecentFileList;
    m_pRecentFileList = new CRecentFileList(mruCount);
    m_pRecentFileList->ReadList();
}

CString CWinApp::GetProfileString(const char* s, const char* e, const char* d)
{
    return AfxGetProfile().GetProfileString(s, e, d);
}

UINT CWinApp::GetProfileInt(const char* s, const char* e, int d) { return AfxGetProfile().GetProfileInt(s, e, d); }

bool CWinApp::WriteProfileString(const char* s, const char* e, const char* v)
{
    return AfxGetProfile().WriteProfileString(s, e, v);
}

bool CWinApp::WriteProfileInt(const char* s, const char* e, int v) { return AfxGetProfile().WriteProfileInt(s, e, v); }

void CWinApp::AddDocTemplate(CDocTemplate* tmpl) { m_Templates.push_back(tmpl); }

void CWinApp::ParseCommandLine(CCommandLineInfo& info) { info.Parse(m_Args); }

bool CWinApp::ProcessShellCommand(CCommandLineInfo& info)
{
    switch (info.m_nShellCommand) {
    case CCommandLineInfo::FileNew:
        OnFileNew();
        // OnFileNew returns nothing, so success is judged by whether the main window now has an
        // active document.
        return m_pMainWnd && m_pMainWnd->GetActiveDocument() != nullptr;
    case CCommandLineInfo::FileOpen: return OpenDocumentFile(info.m_strFileName) != nullptr;
    case CCommandLineInfo::FilePrint:
    case CCommandLineInfo::FilePrintTo: {
        // The document is opened first so that the print command, which the main window routes,
        // has something to act on.
        CDocument* doc = OpenDocumentFile(info.m_strFileName);
        if (!doc) return false;
        if (m_pMainWnd) m_pMainWnd->RunCommand(57608);  // print without asking
        return false;  // printing from the shell ends the program
    }
    default: return true;
    }
}

CDocument* CWinApp::OpenDocumentFile(const char* path)
{
    CDocTemplate* t = GetDocTemplate();
    return t ? t->OpenDocumentFile(path) : nullptr;
}

void CWinApp::OnFileNew()
{
    if (CDocTemplate* t = GetDocTemplate()) t->OpenDocumentFile(nullptr);
}

bool CWinApp::SaveAllModified()
{
    for (CDocTemplate* t : m_Templates)
        if (!t->SaveAllModified()) return false;
    return true;
}

void CWinApp::CloseAllDocuments(bool)
{
    // Nothing here calls SaveModified. A caller that wants the user asked about changes has to
    // call SaveAllModified first.
    for (CDocTemplate* t : m_Templates) t->CloseAllDocuments();
}

void CWinApp::AddToRecentFileList(const char* path)
{
    // There is no list until LoadStdProfileSettings has run.
    if (!m_pRecentFileList) return;
    m_pRecentFileList->Add(path);
    m_pRecentFileList->WriteList();
}

void CWinApp::OnOpenRecentFile(UINT id)
{
    if (!m_pRecentFileList) return;
    // The first command of the range gives index 0 and the third gives 2. An id below the range
    // turns negative in the cast and fails the next test.
    int index = static_cast<int>(id - ID_FILE_MRU_FILE1);
    if (index < 0 || index >= m_pRecentFileList->GetSize()) return;
    // Held in a local string, because opening the file may reorder the list.
    CString path = (*m_pRecentFileList)[index];
    if (!OpenDocumentFile(path)) {
        // A file that is gone leaves the list. One that is still there was
        // refused (a mistyped password, a newer version) and stays.
        std::error_code ec;
        // A missing file gives false with no error. An error such as a folder that may not be read
        // sets ec, and the entry then stays because the file may still be there.
        if (std::filesystem::exists(std::filesystem::path(path.GetString()), ec) || ec) return;
        m_pRecentFileList->Remove(index);
        m_pRecentFileList->WriteList();
    }
}

void CWinApp::OnAppExit()
{
    // Takes the same way as closing the main window, so whatever OnClose asks or refuses applies
    // here too.
    if (m_pMainWnd) m_pMainWnd->OnClose();
}

void CWinApp::Quit(int code)
{
    if (QCoreApplication::instance()) QCoreApplication::exit(code);
}

bool CWinApp::PreTranslateKeyOrClick(bool) { return false; }

CString CWinApp::ImagePath(UINT id) { return FormatString(":/vexo/images/%u.png", id); }

namespace {

// Offers key presses and mouse presses to the application first (the
// splash window closes on them and swallows them).
class AppFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::NonClientAreaMouseButtonPress:
            // Qt delivers a press to the native window object as well as to the widget. Looking
            // only at widgets avoids offering it for both.
            if (!o->isWidgetType()) return false;
            if (g_App && g_App->PreTranslateKeyOrClick(e->type() == QEvent::KeyPress)) return true;
            return false;
        default: return false;
        }
    }
};

void TakeScreenshot(const CString& path)
{
    CFrameWnd* f = AfxGetMainWnd();
    QWidget* w = f ? W(f->m_hWnd) : nullptr;
    if (!w) {
        std::fprintf(stderr, "Vexo: no main window to take a picture of\n");
        return;
    }
    QImage img;
    QScreen* screen = w->screen();
    // Under X11 the picture is taken from the screen and includes the window's frame. Elsewhere,
    // or when that gives an empty image, the widget draws itself, without the frame.
    if (screen && QGuiApplication::platformName() == QLatin1String("xcb")) {
        QRect g = w->frameGeometry();
        img = screen->grabWindow(0, g.x(), g.y(), g.width(), g.height()).toImage();
    }
    if (img.isNull()) img = w->grab().toImage();
    std::string why;
    if (SaveImageAtomically(img, path.GetString(), &why)) std::printf("Screenshot: %s\n", path.GetString());
    else std::fprintf(stderr, "Vexo: could not write %s: %s\n", path.GetString(), why.c_str());
    std::fflush(stdout);
}

}  // namespace

int CWinApp::Run()
{
    // The application object is the filter's parent and deletes it.
    auto* filter = new AppFilter(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(filter);
    if (!m_CmdInfo.m_strScreenshot.IsEmpty()) {
        CString path = m_CmdInfo.m_strScreenshot;
        // The timer only fires once exec runs below, so the picture is taken from a live event
        // loop. The path is captured by value because the call happens after this block has ended.
        QTimer::singleShot(m_CmdInfo.m_nScreenshotDelayMs, QCoreApplication::instance(), [this, path] {
            TakeScreenshot(path);
            // The picture is all that was asked for: leave without
            // touching the user's documents or settings.
            CloseAllDocuments(true);
            if (m_pMainWnd) {
                CFrameWnd* f = m_pMainWnd;
                // Cleared before the window goes, so code that runs during the teardown gets null
                // from AfxGetMainWnd rather than a dying frame.
                m_pMainWnd = nullptr;
                // The qualified call goes straight to the base version and passes by the
                // DestroyWindow overrides of the frame classes.
                f->CWnd::DestroyWindow();
            }
            QCoreApplication::exit(0);
        });
    }
    if (!m_pMainWnd) return 0;
    return QApplication::exec();
}

// ---------------------------------------------------------------- hooks

namespace {

class GuiSink : public CMessageSink {
public:
    int ShowMessage(const char* text, const char* caption, UINT flags) override
    {
        QMessageBox box(MainWidget());
        box.setWindowTitle(Q(caption));
        box.setText(Q(text));
        switch (flags & MB_ICONMASK) {
        case MB_ICONERROR: box.setIcon(QMessageBox::Critical); break;
        case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
        case MB_ICONWARNING: box.setIcon(QMessageBox::Warning); break;
        case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
        default: break;
        }
        struct B {
            QMessageBox::StandardButton q;
            int id;
            const char* text;
        };
        std::vector<B> buttons;
        // The order within each set matters: the last button is the one Esc chooses.
        switch (flags & MB_TYPEMASK) {
        case MB_OKCANCEL: buttons = {{QMessageBox::Ok, IDOK, "OK"}, {QMessageBox::Cancel, IDCANCEL, "Отмена"}}; break;
        case MB_ABORTRETRYIGNORE:
            buttons = {{QMessageBox::Abort, IDABORT, "Прервать"}, {QMessageBox::Retry, IDRETRY, "Повтор"}, {QMessageBox::Ignore, IDIGNORE, "Пропустить"}};
            break;
        case MB_YESNOCANCEL:
            buttons = {{QMessageBox::Yes, IDYES, "Да"}, {QMessageBox::No, IDNO, "Нет"}, {QMessageBox::Cancel, IDCANCEL, "Отмена"}};
            break;
        case MB_YESNO: buttons = {{QMessageBox::Yes, IDYES, "Да"}, {QMessageBox::No, IDNO, "Нет"}}; break;
        case MB_RETRYCANCEL: buttons = {{QMessageBox::Retry, IDRETRY, "Повтор"}, {QMessageBox::Cancel, IDCANCEL, "Отмена"}}; break;
        default: buttons = {{QMessageBox::Ok, IDOK, "OK"}}; break;
        }
        QMessageBox::StandardButtons set;
        for (auto& b : buttons) set |= b.q;
        box.setStandardButtons(set);
        // The buttons exist only after setStandardButtons, so their Russian labels are set
        // afterwards.
        for (auto& b : buttons) box.button(b.q)->setText(Q(b.text));
        // Esc or closing the box gives the last button: Cancel where there is one, No for a yes/no
        // box, Ignore for abort/retry/ignore.
        box.setEscapeButton(buttons.back().q);
        ModalScope modal;
        int r = box.exec();
        for (auto& b : buttons)
            if (r == b.q) return b.id;
        // Reached only when the result matches none of the buttons offered.
        return DefaultAnswer(flags);
    }
    void ShowStatus(const char* text) override
    {
        if (CFrameWnd* f = AfxGetMainWnd()) f->SetMessageText(text);
    }
};

CString PromptSavePath(CDocument* doc)
{
    CDocTemplate* t = doc->GetDocTemplate();
    // A document without a template falls back to the .wrk extension and filter.
    QString ext = t ? Q(t->GetDocString(CDocTemplate::filterExt)) : QStringLiteral(".wrk");
    QString filter = t ? Q(t->GetDocString(CDocTemplate::filterName)) : QStringLiteral("(*.wrk)");
    QString start = Q(doc->GetPathName());
    if (start.isEmpty()) {
        // A document without a path starts from its title: "plan" with ".wrk" and the save folder
        // "/work" gives "/work/plan.wrk".
        start = Q(doc->GetTitle()) + ext;
        if (!doc->GetSaveFolder().IsEmpty()) start = QDir(Q(doc->GetSaveFolder())).filePath(start);
    }
    QFileDialog dlg(MainWidget(), QString::fromUtf8("Сохранить как"), start, filter);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setFileMode(QFileDialog::AnyFile);
    // The dialog adds the extension to a bare name before it asks about
    // replacing an existing file, so "plan" asks about plan.wrk.
    if (ext.startsWith('.')) dlg.setDefaultSuffix(ext.mid(1));
    FitFileDialog(dlg, MainWidget(), false);
    ModalScope modal;
    // An empty result tells the caller that the user cancelled.
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return {};
    QString path = dlg.selectedFiles().front();
    if (path.isEmpty()) return {};
    // Catches a name that still has no suffix after the dialog. One such as "plan.v2" already has
    // a suffix and is left as it is.
    if (QFileInfo(path).suffix().isEmpty()) path += ext;
    return C(path);
}

void RecentFile(const char* path)
{
    if (g_App) g_App->AddToRecentFileList(path);
}

void ViewUpdate(CView* view, CView* sender, LPARAM hint, CObject* obj)
{
    if (view) view->OnUpdate(sender, hint, obj);
}

}  // namespace

namespace {

// The bar sits at the left of the main window's status bar while a long
// read runs; it is painted at once, since the read lets few messages by.
void ShowStatusProgress(int percent)
{
    CFrameWnd* frame = AfxGetMainWnd();
    auto* bar = frame && frame->m_pStatusBar ? qobject_cast<QStatusBar*>(W(frame->m_pStatusBar->m_hWnd)) : nullptr;
    if (!bar) return;
    // The bar is found by its object name each time, so no pointer is kept that could outlive the
    // status bar.
    auto* progress = bar->findChild<QProgressBar*>("vexo_progress");
    // A negative value ends the display; the next value from 0 up makes a new bar.
    if (percent < 0) {
        if (progress) {
            // removeWidget only takes the bar out of the layout and hides it, so it has to be
            // deleted as well.
            bar->removeWidget(progress);
            delete progress;
        }
        return;
    }
    if (!progress) {
        progress = new QProgressBar(bar);
        progress->setObjectName("vexo_progress");
        progress->setRange(0, 100);
        progress->setMaximumWidth(240);
        bar->insertWidget(0, progress, 0);
        progress->show();
    }
    // Only the upper end needs a limit, as negative values have returned above: 150 shows as 100.
    progress->setValue(std::min(percent, 100));
    progress->repaint();
}

}  // namespace

void AfxInstallGuiHooks()
{
    // Static because its address is handed over and has to stay valid after this function returns.
    static GuiSink sink;
    SetMessageSink(&sink);
    SetStatusProgressHook(&ShowStatusProgress);
    CDocument::SetSavePathPrompt(&PromptSavePath);
    CDocument::SetRecentFileHook(&RecentFile);
    CDocument::SetViewUpdateHandler(&ViewUpdate);
    AfxInstallImageCodec();
}

namespace {

// Every GL window gets a compatibility context (fixed-function GL and GLU)
// with depth and stencil; set before the application object is made.
void SetDefaultGLFormat()
{
    QSurfaceFormat fmt;
    fmt.setRenderableType(QSurfaceFormat::OpenGL);
    fmt.setProfile(QSurfaceFormat::CompatibilityProfile);
    fmt.setVersion(2, 1);
    fmt.setDepthBufferSize(24);
    fmt.setStencilBufferSize(8);
    QSurfaceFormat::setDefaultFormat(fmt);
}

}  // namespace

void AfxEnsureToolkit()
{
    // Does nothing when an application object exists, so it can be called repeatedly and alongside
    // AfxWinMain.
    if (QCoreApplication::instance()) return;
    SetDefaultGLFormat();
    // QApplication keeps references to argc and argv, so they must live as long as it does.
    static int argc = 1;
    static char name[] = "vexo";
    static char* argv[] = {name, nullptr};
    // Kept for the life of the process.
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
}

int AfxWinMain(int argc, char** argv)
{
    SetDefaultGLFormat();
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vexo"));
    // The program speaks Russian; so do the toolkit's own dialogs (file,
    // colour, font, printer) when their translations are installed.
    QTranslator qtTexts;
    // Without the translation file the toolkit's dialogs keep their default language and the
    // program goes on.
    if (qtTexts.load(QStringLiteral("qtbase_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);
    QApplication::setOrganizationName(QStringLiteral("Zintar"));
    CWinApp* app = AfxGetApp();
    if (!app) return 1;
    // The program's own name is left out, so Parse sees only real arguments.
    app->m_Args.assign(argv + 1, argv + argc);
    // Installed before InitInstance, so messages and prompts during start-up already reach the
    // windows.
    AfxInstallGuiHooks();
    if (!app->InitInstance()) {
        app->ExitInstance();
        // No event loop will run after this, so objects waiting for deleteLater are deleted by
        // hand while qapp still exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return 1;
    }
    app->Run();
    int code = app->ExitInstance();
    // Windows given up during shut-down go while the toolkit still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return code;
}
