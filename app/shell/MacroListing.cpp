/*
 * Keeps a macro listing per document, lets the user edit, load and save it, and runs it line by
 * line against the active document. Recorded lines arrive through RecordMacroLine, which appends
 * them to the document's box while the recording flag is on. OnRun takes the text from the edit,
 * starts a new document and hands the listing to Run, which splits it and passes each command to
 * RunCommand. Text is UTF-8 with CR LF in memory and code page 1251 in files, and the edit control
 * sees plain line feeds.
 */
#include "app/shell/MacroListing.h"

#include "document/layer.h"
#include "document/part.h"
#include "document/vexodoc.h"
#include "geometry/partid.h"
#include "platform/atomic_file.h"
#include "platform/codepage.h"
#include "platform/messages.h"
#include "platform/shell.h"
#include "platform/wnd.h"
#include "view3d/window/View3d.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

namespace {

constexpr UINT IDS_NO_ACTIVE_DOCUMENT = 296;  // "Нет Активного Документа!"
constexpr UINT kCmdRecordMacro = 33224;
constexpr UINT kCmdEditMacro = 33206;
constexpr const char* kFilter = "File Macro (*.lst)|*.lst||";

// One flag for the whole program, although each document has its own listing.
bool g_Recording = false;

// The listing as the edit shows it (plain line feeds) and as it is kept
// and stored (carriage return and line feed).
CString ToEditText(const CString& listing)
{
    std::string s = listing.GetString();
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        // Only a carriage return right before a line feed is dropped; a lone one stays.
        if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') continue;
        out += s[i];
    }
    return CString(out.c_str());
}

CString FromEditText(const CString& text)
{
    std::string s = text.GetString();
    std::string out;
    out.reserve(s.size() + s.size() / 16);
    for (size_t i = 0; i < s.size(); ++i) {
        // "a\nb" becomes "a\r\nb", while a pair that is already complete is left as it is, so
        // converting twice does no harm.
        if (s[i] == '\n' && (i == 0 || s[i - 1] != '\r')) out += '\r';
        out += s[i];
    }
    return CString(out.c_str());
}

// The layer of that name in the document's own layer list.
CLayer* FindOwnLayer(CVexoDoc* doc, const char* name)
{
    const int count = doc->GetNumLayer(1);
    // The first match wins when two layers share a name.
    for (int i = 0; i < count; ++i)
        if (CLayer* layer = doc->GetLayerByIndex(i); layer && layer->m_Name == name) return layer;
    return nullptr;
}

}  // namespace

namespace macro {

bool IsRecording() { return g_Recording; }

void SetRecording(bool on) { g_Recording = on; }

}  // namespace macro

// ---- The listing dialog ---------------------------------------------------------------

CListingBox::CListingBox(CWnd* parent) : CDialog(IDD, parent) {}

void CListingBox::DoDataExchange(CDataExchange* dx)
{
    // Serves both directions: the edit is filled from this copy, or the copy is filled from the
    // edit, and either way it is converted back into the listing.
    CString text = ToEditText(m_Listing);
    DDX_Text(dx, IDC_LISTING, text);
    m_Listing = FromEditText(text);
}

void CListingBox::ShowListing()
{
    // Without a window only m_Listing changes, which lets lines be recorded while the box is
    // closed.
    if (m_hWnd) SetDlgItemText(IDC_LISTING, ToEditText(m_Listing).GetString());
}

void CListingBox::OnButton(UINT id)
{
    switch (id) {
    case IDC_RUN: OnRun(); break;
    case ID_MACRO_NEW: Clear(); break;
    case ID_MACRO_OPEN: OnOpen(); break;
    case ID_MACRO_SAVE: OnSave(); break;
    case ID_SCENE_PARAMETERS: {
        // The listing's own menu writes the active view's camera into this
        // listing whether recording is on or not: the user asked for it here.
        CVexoDoc* doc = m_Doc ? m_Doc : GetActiveVexoDoc(false);
        if (CView3d* view = doc ? doc->GetView3d() : nullptr)
            for (const CString& line : view->SceneParameterLines()) AppendLine((line + "\r\n").GetString());
        break;
    }
    default: CDialog::OnButton(id); break;
    }
}

void CListingBox::AppendLine(const char* text)
{
    // Fetches what the user has typed first; otherwise ShowListing would overwrite it with the
    // older text.
    if (m_hWnd) UpdateData(true);
    m_Listing += text ? text : "";
    ShowListing();
}

void CListingBox::Clear()
{
    m_Listing.Empty();
    ShowListing();
}

bool CListingBox::LoadFile(const char* path)
{
    // A null path becomes an empty name, which fails to open and takes the error branch. The
    // current listing is replaced only after the file has been opened.
    std::ifstream in(path ? path : "", std::ios::binary);
    if (!in) {
        ErrorBox(FormatString("Не удалось открыть файл\n%s", path ? path : "").GetString());
        return false;
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    m_Listing = Cp1251ToUtf8(bytes).c_str();
    ShowListing();
    return true;
}

bool CListingBox::SaveFile(const char* path)
{
    // A macro is read back as written: a character the file cannot hold is
    // named, not replaced.
    std::string bytes, problem;
    // The conversion comes before any writing, so a character that cannot be stored leaves an
    // existing file untouched.
    if (!TryUtf8ToCp1251(m_Listing.GetString(), bytes, &problem)) {
        ErrorBox(FormatString("Символ \"%s\" не записывается в файл", problem.c_str()).GetString());
        return false;
    }
    std::string why;
    if (!path || !WriteFileAtomically(path, bytes, &why)) {
        ErrorBox(FormatString("Не удалось записать файл\n%s\n%s", path ? path : "", why.c_str()).GetString());
        return false;
    }
    return true;
}

void CListingBox::OnOpen()
{
    // One dialog for the program's life remembers its folder.
    static CFileDialog* dialog = nullptr;
    if (!dialog) dialog = new CFileDialog(true, "lst", nullptr, CFileDialog::OFN_FILEMUSTEXIST, kFilter, this);
    dialog->m_strTitle = "Open Macro";
    if (dialog->DoModal() != IDOK) return;
    LoadFile(dialog->GetPathName().GetString());
}

void CListingBox::OnSave()
{
    if (m_hWnd) UpdateData(true);
    static CFileDialog* dialog = nullptr;
    if (!dialog) dialog = new CFileDialog(false, "lst", nullptr, CFileDialog::OFN_OVERWRITEPROMPT, kFilter, this);
    dialog->m_strTitle = "Save Macro";
    if (dialog->DoModal() != IDOK) return;
    SaveFile(dialog->GetPathName().GetString());
}

void CListingBox::OnRun()
{
    if (m_hWnd) UpdateData(true);
    // The run uses this copy, so changes to m_Listing in the meantime do not alter the commands
    // being carried out.
    const CString listing = m_Listing;
    if (m_hWnd && IsModal()) EndDialog(IDOK);
    // The target is the document active now, which replaces the one set when the box was opened.
    m_Doc = GetActiveVexoDoc(false);
    if (!m_Doc) {
        ErrorBoxId(IDS_NO_ACTIVE_DOCUMENT);
        return;
    }
    // The run starts from a new document; unsaved work is offered for
    // saving first, as File > New does, and a cancel stops the run.
    if (!m_Doc->SaveModified()) return;
    m_Doc->OnNewDocument();
    // Fetched after the new document has been set up, because Run and RunCommand use m_View
    // without further checks.
    m_View = m_Doc->GetView3d();
    if (!m_View) return;
    Run(listing);
}

int CListingBox::Run(const CString& listing)
{
    if (!m_Doc || !m_View) return 1;
    std::vector<CString> lines;
    int longLine = 0;
    // The whole listing is split before the first command runs, so an overlong line stops the
    // macro with nothing carried out.
    if (!macro::SplitListing(listing.GetString(), lines, &longLine)) {
        ErrorBox(FormatString("Строка %d макро длиннее %d символов.\nМакро не выполнено.", longLine,
                              macro::kMaxLineLength)
                     .GetString());
        return 1;
    }
    CWaitCursor wait;
    for (const CString& line : lines) {
        // Skips blank lines, single characters and comments starting with #.
        if (line.GetLength() < 2 || line[0] == '#') continue;
        CString name, argument;
        macro::SplitCommand(line, name, argument);
        bool found = false;
        const int result = RunCommand(name, argument, found);
        // Must be tested before the result, since an unknown name also returns 1. A name shorter
        // than two characters is passed over; a longer one stops the run with a message.
        if (!found) {
            if (name.GetLength() < 2) continue;
            InfoBox(FormatString("Unknow Command!\n%s", name.GetString()).GetString());
            return 1;
        }
        if (m_RedrawEach) m_Doc->RedrawActiveView();
        // Stops at the first command that fails; the effects of the earlier ones remain.
        if (result) return 1;
    }
    m_Doc->RedrawActiveView();
    return 0;
}

void CListingBox::Wait(int milliseconds)
{
    // The program stays responsive while a listing waits.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::clamp(milliseconds, 0, macro::kMaxSleep));
    while (std::chrono::steady_clock::now() < until) {
        PumpWaitingMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

int CListingBox::RunCommand(const CString& name, const CString& argument, bool& found)
{
    // Set to true in advance and cleared only at the end, so a return of 1 from a branch means a
    // known command that failed.
    found = true;
    const std::string n = name.GetString();
    const char* arg = argument.GetString();
    double v[9] = {};
    if (n == "Solid_Cube") return 0;
    if (n == "File_Open") {
        m_Doc->OnOpenDocument(arg);
        m_View->Redraw();
        Wait(m_StepDelay);
        return 0;
    }
    if (n == "Sleep") {
        // Text that is not a number reads as 0, which means no wait.
        Wait(std::atoi(arg));
        return 0;
    }
    if (n == "Draw_Scene") {
        m_View->Redraw();
        Wait(m_StepDelay);
        return 0;
    }
    if (n == "Layer_Visible" || n == "Layer_InVisible") {
        CLayer* layer = FindOwnLayer(m_Doc, arg);
        if (!layer) {
            ErrorBox(FormatString("Layer =%s\n Not Founded!", arg).GetString());
            return 1;
        }
        layer->m_Visible = n == "Layer_Visible" ? 1 : 0;
        return 0;
    }
    if (n == "Part_Visible" || n == "Part_InVisible") {
        CPartID id;
        // SetFromText returns 0 on success; an unreadable id and an id without a part end in the
        // same message.
        CPart* part = id.SetFromText(arg) == 0 ? m_Doc->GetPartById(id) : nullptr;
        if (!part) {
            ErrorBox("Part Not Founded!");
            return 1;
        }
        if (n == "Part_Visible") part->Show();
        else part->Hide();
        return 0;
    }
    if (n == "Projection_Type") {
        m_View->m_Perspective = static_cast<short>(std::atoi(arg));
        return 0;
    }
    if (n == "Angle_Camera") {
        m_View->SetCameraAngle(std::atoi(arg));
        return 0;
    }
    if (n == "Eye_Pnt" || n == "CenterViewPnt") {
        // Too few numbers stop the run before the view is touched. The same handler sets the eye
        // or the target, depending on the name.
        if (macro::ReadNumbers(arg, v, 3) < 3) return 1;
        (n == "Eye_Pnt" ? m_View->m_Eye : m_View->m_Target) = CPoint3d(v[0], v[1], v[2]);
        return 0;
    }
    if (n == "View_Ortho") {
        // The values 0, 100, 80, 20 reach SetViewBox as 0, 100, 20, 80.
        if (macro::ReadNumbers(arg, v, 4) < 4) return 1;
        // The scene-parameter line writes the rectangle's top before its
        // bottom; whichever order a listing has, the lower value is the bottom.
        m_View->SetViewBox(v[0], v[1], std::min(v[2], v[3]), std::max(v[2], v[3]));
        return 0;
    }
    if (n == "Mode_Drawing") {
        m_View->SetRenderMode(static_cast<short>(std::atoi(arg)));
        Wait(m_StepDelay);
        return 0;
    }
    if (n == "View_Matrix") {
        // All nine numbers must be present, but only the first two axes are passed on.
        if (macro::ReadNumbers(arg, v, 9) < 9) return 1;
        m_View->SetViewAxes(CPoint3d(v[0], v[1], v[2]), CPoint3d(v[3], v[4], v[5]));
        return 0;
    }
    found = false;
    return 1;
}

// ---- Recording and the commands ------------------------------------------------------------

CListingBox& GetListingBox(CVexoDoc* doc)
{
    // The box is made on first use and owned by the document. The cast also gives null if the
    // member holds another kind of object, which is then replaced.
    auto* box = doc ? dynamic_cast<CListingBox*>(doc->m_MacroListing.get()) : nullptr;
    if (!box) {
        auto made = std::make_unique<CListingBox>();
        box = made.get();
        if (!doc) {
            // Callers without a document share this one box, which lives until the program ends;
            // the one just made is discarded on return.
            static CListingBox orphan;
            return orphan;
        }
        doc->m_MacroListing = std::move(made);
    }
    return *box;
}

void RecordMacroLine(CVexoDoc* doc, const char* text)
{
    // Does nothing while recording is off, so callers may report each command without asking
    // first.
    if (!macro::IsRecording() || !doc) return;
    CString line = text ? text : "";
    line += "\r\n";
    GetListingBox(doc).AppendLine(line.GetString());
}

void RegisterMacroCommands(CVexoDoc* doc)
{
    // The record command stands for the whole set: once it is registered, a second call adds
    // nothing.
    if (!doc || doc->HasCommand(kCmdRecordMacro)) return;
    doc->OnCommand(kCmdRecordMacro, [] { macro::SetRecording(!macro::IsRecording()); });
    doc->OnUpdateCommand(kCmdRecordMacro, [](CCmdUI* ui) {
        ui->Enable(true);
        ui->SetCheck(macro::IsRecording() ? 1 : 0);
    });
    doc->OnCommand(kCmdEditMacro, [doc] {
        CListingBox& box = GetListingBox(doc);
        // Gives the listing's scene-parameter entry this document to read the camera from; without
        // it the active document would be used.
        box.m_Doc = doc;
        box.DoModal();
    });
    doc->OnUpdateCommand(kCmdEditMacro, [](CCmdUI* ui) { ui->Enable(true); });
}
