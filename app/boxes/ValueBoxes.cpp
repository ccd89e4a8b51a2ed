/*
 * Moves values between small dialogs and their members, and runs a dialog either as a real modal
 * box or under a stored script. DoDataExchange carries the members to and from the controls, and
 * some boxes cut over-long text on the way back. OnInitDialog places the box and hands the focus
 * to its edit where it has a single one to fill. The reversal box also redraws an arrow in the
 * active 3D view on each click, and the long-text box loads a file before it goes through
 * RunModalBox.
 */
#include "app/boxes/ValueBoxes.h"

#include "app/shell/MainFrm.h"
#include "materials/c_locale.h"
#include "platform/exceptions.h"
#include "platform/file.h"
#include "platform/messages.h"
#include "platform/winapp.h"
#include "view3d/window/View3d.h"

#include <cstdio>
#include <new>
#include <vector>

// Numbers shown in the boxes are read back by them: always with a decimal
// point, whatever the user's locale.
using vexo_materials::FormatC;

IMPLEMENT_DYNAMIC(CMessageBox, CDialog)

namespace {

// Holds the one script that RunModalBox consults. It is created on first use and not destroyed, so
// it can be reached while other static objects are being built or torn down.
std::function<INT_PTR(CDialog&)>& ModalScript()
{
    static auto* script = new std::function<INT_PTR(CDialog&)>;
    return *script;
}

// A text member kept to its limit: longer typing is cut, as an edit limited
// to that many characters would have refused it.
void LimitText(CDataExchange* dx, CString& text, int limit)
{
    if (dx->m_bSaveAndValidate && text.GetLength() > limit) text = text.Left(limit);
}

}  // namespace

// Compares addresses and does not look inside doc, so a pointer to a document closed in the
// meantime may be passed. Null, or a program without a document template, gives false.
bool IsOpenDocument(const CDocument* doc)
{
    CWinApp* app = AfxGetApp();
    CDocTemplate* docs = app ? app->GetDocTemplate() : nullptr;
    if (!doc || !docs) return false;
    for (const CDocument* d : docs->Documents())
        if (d == doc) return true;
    return false;
}

// A box that already has a window is initialised again instead of created, so that its controls
// take the current members on a repeated scripted run. The result is whatever the script returns.
INT_PTR RunModalBox(CDialog& box)
{
    if (!ModalScript()) return box.DoModal();
    // The box as the user would meet it, only not shown: built, initialised
    // from its members, then driven by the script through its controls.
    if (!box.GetSafeHwnd()) box.Create(nullptr);
    else box.OnInitDialog();
    // Set after the initialisation and before the script, so that a result left by an earlier run
    // is not taken for this one's.
    box.m_nModalResult = IDCANCEL;
    return ModalScript()(box);
}

// An empty function removes the script and brings back DoModal.
void SetModalBoxScript(std::function<INT_PTR(CDialog&)> script) { ModalScript() = std::move(script); }

void FocusAndSelect(CDialog* box, UINT editId)
{
    if (CWnd* edit = box->GetDlgItem(editId)) {
        edit->SetFocus();
        // The range 0 to -1 means the whole text, so the first key typed replaces the old value.
        // The cast needs editId to name an edit control.
        static_cast<CEdit*>(edit)->SetSel(0, -1);
    }
}

// ---------------------------------------------------------------- CNumberBox

void CNumberBox::DoDataExchange(CDataExchange* dx)
{
    DDX_Text(dx, IDC_NUMBER, m_Number);
    // Must follow the exchange above, because it tests the number just read: 0 and 65001 are
    // refused, 1 and 65000 pass.
    DDV_MinMaxInt(dx, m_Number, 1, 65000);
}

bool CNumberBox::OnInitDialog()
{
    CDialog::OnInitDialog();
    CenterOnCursor();
    FocusAndSelect(this, IDC_NUMBER);
    // False says that the focus is already set; true would let the dialog give it to its default
    // control.
    return false;
}

// ---------------------------------------------------------------- COffsetBox

COffsetBox::COffsetBox(CWnd* parent, double offset) : CDialog(IDD, parent)
{
    // Left-aligned in eight characters with two decimals: 12.5 becomes "12.50" and three spaces.
    m_Text = FormatC("%-8.2lf", offset);
}

void COffsetBox::DoDataExchange(CDataExchange* dx)
{
    DDX_Text(dx, IDC_OFFSET, m_Text);
    LimitText(dx, m_Text, kMaxText);
}

bool COffsetBox::OnInitDialog()
{
    CDialog::OnInitDialog();
    FocusAndSelect(this, IDC_OFFSET);
    return false;
}

// ---------------------------------------------------------------- CValueBox

void CValueBox::DoDataExchange(CDataExchange* dx) { DDX_Text(dx, IDC_VALUE, m_Text); }

bool CValueBox::OnInitDialog()
{
    CDialog::OnInitDialog();
    CenterOnCursor();
    FocusAndSelect(this, IDC_VALUE);
    return false;
}

// ---------------------------------------------------------------- CRadiusBox

void CRadiusBox::DoDataExchange(CDataExchange* dx)
{
    DDX_Text(dx, IDC_RADIUS, m_Text);
    LimitText(dx, m_Text, kMaxText);
}

bool CRadiusBox::OnInitDialog()
{
    CDialog::OnInitDialog();
    CenterOnCursor();
    FocusAndSelect(this, IDC_RADIUS);
    return false;
}

// ---------------------------------------------------------------- CNameBox

void CNameBox::DoDataExchange(CDataExchange* dx)
{
    DDX_Text(dx, IDC_NAME, m_Text);
    LimitText(dx, m_Text, kMaxText);
}

bool CNameBox::OnInitDialog()
{
    CDialog::OnInitDialog();
    CenterOnCursor();
    FocusAndSelect(this, IDC_NAME);
    return false;
}

// ---------------------------------------------------------------- the others

void CMskTest::DoDataExchange(CDataExchange* dx) { DDX_Radio(dx, IDC_KIND, m_Kind); }

void CParameterST::DoDataExchange(CDataExchange* dx)
{
    DDX_Text(dx, IDC_S, m_S);
    DDX_Text(dx, IDC_T, m_T);
}

void CReversDirBox::DoDataExchange(CDataExchange* dx) { DDX_Check(dx, IDC_REVERSE, m_Reverse); }

void CReversDirBox::OnButton(UINT id)
{
    if (id != IDC_REVERSE) return CDialog::OnButton(id);
    CMainFrame* frame = GetMainFrame();
    CView3d* view = frame ? frame->GetActiveView3d() : nullptr;
    // Without an active view there is nowhere to draw, and the stored direction stays as it was.
    if (!view) return;
    UpdateData(true);
    // Every click turns the direction round, so the arrow shows the initial
    // direction while the box is clear and the reversed one while it is on.
    m_Dir = -m_Dir;
    // The earlier arrow goes first, or both directions would be seen at once. From (1, 0, 0) the
    // first click draws (-1, 0, 0), the second (1, 0, 0) again.
    view->ClearTemporaries();
    view->AddDirectionArrow(m_Point, m_Dir, 0x00FFFF);
}

void CMessageBox::DoDataExchange(CDataExchange* dx) { DDX_Text(dx, IDC_TEXT, m_Text); }

bool CMessageBox::OnInitDialog()
{
    CDialog::OnInitDialog();
    CenterOnCursor();
    return true;
}

// The file stays open and remains the caller's, but its position is moved.
INT_PTR CMessageBox::ShowFile(CFile* file)
{
    if (!file) return IDCANCEL;
    std::vector<char> buffer;
    ULONGLONG length = 0;
    try {
        length = file->GetLength();
        // One zero byte more than the file, so the text is terminated even when the file fills all
        // the rest.
        buffer.assign(static_cast<size_t>(length) + 1, '\0');
    } catch (const std::bad_alloc&) {
        ErrorBoxId(323);
        return IDCANCEL;
    } catch (const CFileException&) {
        return IDCANCEL;
    }
    try {
        file->SeekToBegin();
        ULONGLONG done = 0;
        // Read may deliver less than was asked for, so it is repeated; zero bytes means the end
        // came sooner than GetLength said.
        while (done < length) {
            UINT n = file->Read(buffer.data() + done, static_cast<UINT>(length - done));
            if (n == 0) break;
            done += n;
        }
    } catch (const CFileException&) {
        return IDCANCEL;
    }
    // Exactly 64000 bytes are still shown, 64001 are not.
    if (length > kMaxShown) {
        ErrorBox("Too large Info!\nIt is possible to look in the file info.txt");
        return IDCANCEL;
    }
    // Taken as a C string, so the text stops at the first zero byte.
    m_Text = buffer.data();
    return RunModalBox(*this);
}
