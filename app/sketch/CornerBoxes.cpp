/*
 * Lets a user chamfer or fillet corners by clicking while a small box with the length or radius
 * stays open. An opener shows the box and installs a pick callback on the document; the callback
 * first stores the box in a file-level pointer, then passes each later click to it. The click
 * picks a figure, finds the corner, writes the undo step and changes the figure. One chamfer box
 * serves the whole program, while fillet boxes are kept per document until ForgetFilletBox. The
 * quasi-offset box only turns a typed text into two distances.
 */
#include "app/sketch/CornerBoxes.h"

#include "app/boxes/ValueBoxes.h"
#include "curves/figures/linefig.h"
#include "document/pick_view.h"
#include "document/vexodoc.h"
#include "geometry/textfunc.h"
#include "platform/messages.h"

#include <map>
#include <memory>

namespace {

constexpr UINT IDS_PICK_CORNER = 268;  // "Укажите, пожалуйста Угол."
constexpr UINT IDS_CHAMFER_POLYLINES_ONLY = 294;

// These do not own the boxes. They are set when a pick is installed and read at each click, so a
// box must not be destroyed while its pointer still stands here.
CChampferBox* g_ChamferWorking = nullptr;
CFilletBox* g_FilletWorking = nullptr;

std::map<CVexoDoc*, std::unique_ptr<CFilletBox>>& FilletBoxes()
{
    // The map holds pointers, so a box keeps its address when other documents are added or
    // removed; the callbacks rely on that.
    static std::map<CVexoDoc*, std::unique_ptr<CFilletBox>> boxes;
    return boxes;
}

void Redraw(CVexoDoc* doc, CView3d* view)
{
    // The clicked view is redrawn through its picker; without a view or picker the document
    // redraws its active view.
    if (CPickView* picker = view ? GetInteractionHooks().GetPicker(view) : nullptr) picker->Redraw();
    else if (doc) doc->RedrawActiveView();
}

void EndAndHide(CDialog* box, CVexoDoc* doc)
{
    if (doc) doc->end_scan();
    if (box->GetSafeHwnd()) box->ShowWindow(SW_HIDE);
}

}  // namespace

// ---- Chamfer ------------------------------------------------------------------

void CChampferBox::DoDataExchange(CDataExchange* dx) { DDX_Text(dx, IDC_LENGTH, m_Length); }

// OK and Cancel do the same: the pick ends and the window is hidden, not destroyed, so the next
// ShowFor can reuse it. Neither reads the edit field.
void CChampferBox::OnOK() { EndAndHide(this, m_pDoc); }
void CChampferBox::OnCancel() { EndAndHide(this, m_pDoc); }

void CChampferBox::ShowFor(CVexoDoc* doc)
{
    if (!GetSafeHwnd() && !Create(nullptr)) return;
    if (!doc) {
        ErrorBox("pDoc=NULL!\nChampferBox");
        return;
    }
    m_pDoc = doc;
    UpdateData(false);
    // The pick first: installing a command closes the input boxes, this one
    // too when it is already shown.
    doc->MouseInputById(&ChamferPickCallback, IDS_PICK_CORNER, this);
    ShowWindow(SW_SHOW);
    FocusAndSelect(this, IDC_LENGTH);
}

void CChampferBox::ChamferAtCursor(CView3d* view)
{
    // The field is read at every click, so a length changed between two clicks applies to the next
    // corner. Selecting it again lets the user type over it at once.
    if (GetSafeHwnd()) {
        UpdateData(true);
        FocusAndSelect(this, IDC_LENGTH);
    }
    CVexoDoc* doc = m_pDoc;
    if (!doc || !view) return;
    CFigure* picked = doc->PickFigure(view, MASK_PICK);
    if (!picked) return;
    auto* line = DynamicDowncast<CLineFig>(picked);
    if (!line) {
        InfoBoxId(IDS_CHAMFER_POLYLINES_ONLY);
        return;
    }
    // The vertex nearest to the click as the view saw it.
    int vertex = -1;
    if (CPickView* picker = GetInteractionHooks().GetPicker(view)) {
        CSelectPrim prim;
        line->PickPointInView(picker->GetCursorViewPoint(), view, &prim);
        if (prim.Kind == 10 || prim.Kind == 30) vertex = prim.Index;
    }
    // Reached with -1 when the view has no picker or the pick was of a kind other than 10 or 30.
    if (vertex < 0) vertex = line->NearestVertexInView(view);
    // The undo step has to be written before MakeChamfer changes the line. A nonzero result means
    // a refusal, and then this newest step is the one dropped.
    doc->WriteUndo(line, 0);
    if (line->MakeChamfer(m_Length, vertex)) {
        doc->DropLastUndo();
        OnCancel();
    }
    Redraw(doc, view);
}

void ChamferPickCallback(int flag, CVexoDoc*, void* argument)
{
    // The argument's type depends on the flag: the box when the low word is set, otherwise the
    // clicked view. Only the low 16 bits count, so 0x10000 is still a click.
    if (flag & 0xFFFF) {
        g_ChamferWorking = static_cast<CChampferBox*>(argument);
        return;
    }
    if (g_ChamferWorking) g_ChamferWorking->ChamferAtCursor(static_cast<CView3d*>(argument));
}

CChampferBox* GetChampferBox()
{
    static std::unique_ptr<CChampferBox> box = std::make_unique<CChampferBox>();
    return box.get();
}

// ---- Fillet -------------------------------------------------------------------

void CFilletBox::DoDataExchange(CDataExchange* dx) { DDX_Text(dx, IDC_RADIUS, m_Radius); }

void CFilletBox::OnOK() { EndAndHide(this, m_pDoc); }
void CFilletBox::OnCancel() { EndAndHide(this, m_pDoc); }

void CFilletBox::ShowForDocument(CVexoDoc* doc)
{
    // The window is created once; if that fails, no pick is armed.
    if (!GetSafeHwnd() && !Create(nullptr)) return;
    if (!doc) {
        ErrorBox("pDoc=NULL!\nFilletBox");
        return;
    }
    m_pDoc = doc;
    UpdateData(false);
    // Armed before ShowWindow for the same reason as in the chamfer box: installing the command
    // hides the input boxes.
    doc->MouseInputById(&FilletPickCallback, IDS_PICK_CORNER, this);
    ShowWindow(SW_SHOW);
    FocusAndSelect(this, IDC_RADIUS);
}

void CFilletBox::OnCornerPick(CView3d* view)
{
    if (GetSafeHwnd()) {
        UpdateData(true);
        FocusAndSelect(this, IDC_RADIUS);
    }
    CVexoDoc* doc = m_pDoc;
    if (!doc || !view) return;
    CFigure* figure = doc->PickFigure(view, kMask);
    if (!figure) return;
    // Unlike the chamfer, the fillet has no fallback for finding the corner, so it gives up here,
    // before an undo step is written.
    CPickView* picker = GetInteractionHooks().GetPicker(view);
    if (!picker) return;
    CSelectPrim corner;
    figure->PickPointInView(picker->GetCursorViewPoint(), view, &corner);
    doc->WriteUndo(figure, 0);
    if (figure->MakeFillet(CString(m_Radius), &corner)) {
        // The figure's own message has said why; nothing changed, so no
        // undo step stays behind.
        doc->DropLastUndo();
        OnCancel();
    }
    Redraw(doc, view);
}

void FilletPickCallback(int flag, CVexoDoc*, void* argument)
{
    if (flag & 0xFFFF) {
        g_FilletWorking = static_cast<CFilletBox*>(argument);
        return;
    }
    if (g_FilletWorking) g_FilletWorking->OnCornerPick(static_cast<CView3d*>(argument));
}

CFilletBox* GetFilletBox(CVexoDoc* doc, bool make)
{
    if (!doc) return nullptr;
    auto& boxes = FilletBoxes();
    auto it = boxes.find(doc);
    if (it != boxes.end()) return it->second.get();
    // Lets CloseCornerBoxes ask for a box without making one merely to hide it.
    if (!make) return nullptr;
    auto box = std::make_unique<CFilletBox>();
    CFilletBox* raw = box.get();
    boxes[doc] = std::move(box);
    return raw;
}

void ForgetFilletBox(CVexoDoc* doc)
{
    // The program's chamfer box lets the closing document go as well.
    CChampferBox* chamfer = GetChampferBox();
    if (chamfer->m_pDoc == doc) {
        if (chamfer->GetSafeHwnd()) chamfer->ShowWindow(SW_HIDE);
        // The chamfer box outlives the document. With a null m_pDoc, a late click returns early in
        // ChamferAtCursor.
        chamfer->m_pDoc = nullptr;
    }
    auto& boxes = FilletBoxes();
    auto it = boxes.find(doc);
    if (it == boxes.end()) return;
    // Cleared before the erase, which destroys the box; FilletPickCallback would otherwise call
    // into freed memory.
    if (g_FilletWorking == it->second.get()) g_FilletWorking = nullptr;
    boxes.erase(it);
}

// ---- Quasi-offset -------------------------------------------------------------

CKvaziOffsetBox::CKvaziOffsetBox(double start, double end, CWnd* parent) : CDialog(IDD, parent)
{
    // Two decimals, each number padded on the right to six characters: 5 and 12.5 give "5.00",
    // three spaces, then "12.50" and one space.
    m_Text = FormatString("%-6.2lf %-6.2lf", start, end);
}

void CKvaziOffsetBox::DoDataExchange(CDataExchange* dx) { DDX_Text(dx, IDC_DISTANCES, m_Text); }

bool CKvaziOffsetBox::OnInitDialog()
{
    CDialog::OnInitDialog();
    FocusAndSelect(this, IDC_DISTANCES);
    // False tells the dialog that the focus has already been set, so it does not move it to the
    // first control.
    return false;
}

void CKvaziOffsetBox::GetDistances(double& start, double& end) const
{
    // Only fills the parser's third place; its value is dropped.
    double third = 0;
    start = 0;
    end = 0;
    ParseThreeNumbers(m_Text.GetString(), start, end, third);
}

// ---- Openers ------------------------------------------------------------------

void ConfirmChamferBox()
{
    CChampferBox* chamfer = GetChampferBox();
    if (!chamfer->GetSafeHwnd() || !chamfer->IsWindowVisible()) return;
    // OnOK does not read the field, so the text is fetched first. Without this, the next ShowFor
    // would write the old m_Length over what was typed.
    chamfer->UpdateData(true);
    chamfer->OnOK();
}

void CloseCornerBoxes(CVexoDoc* doc)
{
    // Hidden only: the command that closes them ends the input itself.
    if (CFilletBox* fillet = GetFilletBox(doc, false); fillet && fillet->GetSafeHwnd()) fillet->ShowWindow(SW_HIDE);
    CChampferBox* chamfer = GetChampferBox();
    // The box is shared, so it stays open when it is working for another document.
    if (chamfer->m_pDoc == doc && chamfer->GetSafeHwnd()) chamfer->ShowWindow(SW_HIDE);
}

int CmdChamferTool(CVexoDoc* doc)
{
    if (!doc) return 1;
    doc->SetLastCommand(&CmdChamferTool);
    GetChampferBox()->ShowFor(doc);
    return 0;
}

int CmdFilletTool(CVexoDoc* doc)
{
    if (!doc) return 1;
    doc->SetLastCommand(&CmdFilletTool);
    GetFilletBox(doc, true)->ShowForDocument(doc);
    return 0;
}

void RegisterCornerBoxCommands(CVexoDoc* doc)
{
    // The chamfer command stands for both, since the two are registered together.
    if (!doc || doc->HasCommand(cmd::kChamferTool)) return;
    doc->OnCommand(cmd::kChamferTool, [doc] { CmdChamferTool(doc); });
    doc->OnCommand(cmd::kFilletTool, [doc] { CmdFilletTool(doc); });
}
