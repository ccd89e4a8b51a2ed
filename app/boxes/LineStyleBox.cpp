/*
 * Changes the line type of figures held by a box that belongs to one document. The command moves
 * the document's selection into the box, then a further selection and single clicks add lines
 * through two work functions, which find their box through g_Working. Held figures are stored as
 * references and looked up in the document at each use, so one that is gone drops out. Apply makes
 * the change and its undo record, and OK also lets the lines go. A box without a document behaves
 * as an ordinary dialog.
 */
#include "app/boxes/LineStyleBox.h"
#include "app/shell/Views.h"

#include "app/boxes/ValueBoxes.h"
#include "curves/figures/contour.h"
#include "curves/figures/linefig.h"
#include "document/figure.h"
#include "document/group.h"
#include "document/pick_view.h"
#include "document/undo.h"
#include "document/vexodoc.h"
#include "platform/messages.h"
#include "platform/wnd.h"

#include <map>
#include <memory>

namespace {

constexpr UINT IDS_PICK_LINE = 176;  // "Укажите Линию, пожалуйста"

// The combo box's items, one per row of the line-type table.
const char* const kStyleItems[kLineTypeCount] = {
    "Сплошная   _______________",
    "Штриховая __ __ __ __ __ __",
    "Осевая       ____ _ ____ _ ___",
    "PHANTOM ______ _ _ ______ _ _ ",
    "DASHDOT __ . __ . __ . __ .",
    "DOT        . . . . . . . . . .",
    "DIVIDE2   __..__..__..__..__..",
    "THINK___________________",
};

// The map owns the boxes and is keyed by address, so an entry left behind by a closed document
// could be found by a new one at the same address.
std::map<CVexoDoc*, std::unique_ptr<CLineStyleBox>>& Boxes()
{
    static std::map<CVexoDoc*, std::unique_ptr<CLineStyleBox>> boxes;
    return boxes;
}

// The box the current selection or pick works for.
CLineStyleBox* g_Working = nullptr;

// A grouped figure shown as its group (the modelling option) is
// unhighlighted through the group.
void Unmark(CFigure* f)
{
    if (g_bChangeGroup && f->Grouped())
        if (CGroup* top = f->GetTopGroup()) {
            top->Unhighlight();
            return;
        }
    f->Unhighlight();
}

void SetStyle(CFigure* f, WORD code, int depth = 0)
{
    if (auto* group = dynamic_cast<CGroup*>(f)) {
        // The figure passed in is depth 0, so 33 nested levels of groups are walked and anything
        // deeper keeps its style.
        if (depth > 32) return;  // a group that holds itself
        for (int i = 0; i < group->GetNumElements(); ++i)
            if (CFigure* member = group->GetElement(i)) SetStyle(member, code, depth + 1);
        return;
    }
    // Both tests are needed: the mask selects by figure type, the cast gives the class that has
    // SetLineStyle. Other figures are passed over silently.
    if (f->IsInMask(CLineStyleBox::kLineMask))
        if (auto* curve = dynamic_cast<CContour*>(f)) curve->SetLineStyle(code);
}

void ShowAndFocus(CLineStyleBox* box)
{
    if (!box->GetSafeHwnd()) return;
    box->ShowWindow(SW_SHOW);
    box->SetFocus();
}

}  // namespace

CLineStyleBox::CLineStyleBox(CWnd* parent) : CDialog(IDD, parent) {}

bool CLineStyleBox::OnInitDialog()
{
    if (auto* combo = static_cast<CComboBox*>(GetDlgItem(IDC_STYLE))) {
        combo->ResetContent();
        // The rows keep the table's order because m_Row is both the index in the combo box and the
        // row given to LineTypeCode.
        for (const char* item : kStyleItems) combo->AddString(item);
    }
    return CDialog::OnInitDialog();
}

void CLineStyleBox::DoDataExchange(CDataExchange* dx)
{
    DDX_CBIndex(dx, IDC_STYLE, m_Row);
}

WORD CLineStyleBox::GetStyleCode() const { return LineTypeCode(m_Row); }

int CLineStyleBox::AddFigure(CFigure* figure)
{
    if (!figure) return 0;
    // Done before the duplicate test, so a figure already held gets its highlight back too.
    figure->Highlight();
    for (const CFigureRef& r : m_Figures)
        if (m_pDoc && r.Get(m_pDoc) == figure) return 0;
    m_Figures.emplace_back(figure);
    return 0;
}

void CLineStyleBox::ReleaseFigures()
{
    // A figure undone or deleted while the box held it is simply gone.
    if (m_pDoc)
        for (const CFigureRef& r : m_Figures)
            if (CFigure* f = r.Get(m_pDoc)) Unmark(f);
    m_Figures.clear();
}

void CLineStyleBox::HighlightHeld()
{
    if (!m_pDoc) return;
    for (const CFigureRef& r : m_Figures)
        if (CFigure* f = r.Get(m_pDoc)) f->Highlight();
}

void CLineStyleBox::Apply()
{
    if (!m_pDoc) return;
    // Without a window there are no controls to read, and m_Row is used as it stands.
    if (GetSafeHwnd()) UpdateData(true);
    const WORD code = GetStyleCode();
    std::vector<CFigure*> figures;
    for (const CFigureRef& r : m_Figures)
        if (CFigure* f = r.Get(m_pDoc)) figures.push_back(f);
    // When none of the held figures is left, no undo step is written either.
    if (figures.empty()) return;
    CUndoRedo* undo = m_pDoc->GetUndo();
    // A sheet's figures go into its own undo; the document's into the document's.
    const bool documentFigures = AcceptAttributeChange(m_pDoc, figures);
    for (CFigure* f : figures) {
        SetStyle(f, code);
        // Only the highlight goes; the figure stays in m_Figures, so a further Apply with another
        // type reaches it.
        Unmark(f);
    }
    m_pDoc->RedrawActiveView();
    if (undo && documentFigures) undo->WriteUndoAttributes();
}

void CLineStyleBox::OnButton(UINT id)
{
    if (id != IDC_APPLY) return CDialog::OnButton(id);
    if (m_pDoc) Apply();
    else OnOK();
}

void CLineStyleBox::OnOK()
{
    if (!m_pDoc) return CDialog::OnOK();
    // If the fields cannot be read, the box stays open with its lines still held.
    if (!UpdateData(true)) return;
    ShowWindow(SW_HIDE);
    m_pDoc->end_scan();
    Apply();
    // Must follow Apply, which works on the list that this empties.
    ReleaseFigures();
    m_pDoc->RedrawActiveView();
}

void CLineStyleBox::OnCancel()
{
    if (!m_pDoc) return CDialog::OnCancel();
    ShowWindow(SW_HIDE);
    m_pDoc->end_scan();
    ReleaseFigures();
    m_pDoc->RedrawActiveView();
}

void CLineStyleBox::ShowModeless(CVexoDoc* doc)
{
    if (!doc) return;
    if (!GetSafeHwnd() && !Create(nullptr)) return;
    // Bound before AddFigure runs, because its duplicate test looks the held figures up in the
    // document.
    m_pDoc = doc;
    std::vector<CFigure*> selected;
    doc->GetSelectedFigures(selected);
    // With nothing selected the box is still bound to the document but is not shown here, and
    // lines held from before stay.
    if (selected.empty()) return;
    doc->FreeSelected();
    for (CFigure* f : selected) AddFigure(f);
    ShowWindow(SW_SHOW);
}

void CLineStyleBox::ShowForSelection(CVexoDoc* doc)
{
    if (!doc) return;
    ShowModeless(doc);
    doc->SelectThenRun(&LineStyleSelectWork, this, kLineMask);
    HighlightHeld();
}

// Called first with a non-zero flag to hand over the box, then with flag 0 when the selection is
// finished; its curves join the box and single picks begin.
void LineStyleSelectWork(int flag, CVexoDoc* doc, void* argument)
{
    if (flag & 0xFFFF) {
        g_Working = static_cast<CLineStyleBox*>(argument);
        return;
    }
    CLineStyleBox* box = g_Working;
    if (!doc || !box || box->m_pDoc != doc) return;
    std::vector<CFigure*> selected;
    doc->GetSelectedFigures(selected);
    doc->FreeSelected();
    // Only contours are taken here, while ShowModeless takes the whole selection and leaves the
    // sorting to SetStyle.
    for (CFigure* f : selected)
        if (dynamic_cast<CContour*>(f)) box->AddFigure(f);
    ShowAndFocus(box);
    doc->MouseInputById(&LineStylePickWork, IDS_PICK_LINE, box);
    box->HighlightHeld();
}

// The argument changes its meaning with the flag: the box when the flag is non-zero, the clicked
// view when it is 0.
void LineStylePickWork(int flag, CVexoDoc* doc, void* argument)
{
    if (flag & 0xFFFF) {
        g_Working = static_cast<CLineStyleBox*>(argument);
        return;
    }
    CLineStyleBox* box = g_Working;
    if (!doc || !box || box->m_pDoc != doc || !argument) return;
    CFigure* f = doc->PickFigure(static_cast<CView3d*>(argument), CLineStyleBox::kLineMask);
    // A click that finds no line ends the picking; the lines gathered so far stay held.
    if (!f) {
        doc->end_scan();
        return;
    }
    box->AddFigure(f);
    box->HighlightHeld();
    if (CPickView* picker = GetInteractionHooks().GetPicker(static_cast<CView3d*>(argument))) picker->Redraw();
    ShowAndFocus(box);
}

CLineStyleBox* GetLineStyleBox(CVexoDoc* doc, bool make)
{
    if (!doc) return nullptr;
    auto& boxes = Boxes();
    auto it = boxes.find(doc);
    if (it != boxes.end()) return it->second.get();
    if (!make) return nullptr;
    auto box = std::make_unique<CLineStyleBox>();
    // Bound at once, since OnOK and OnCancel treat a box without a document as a plain dialog.
    box->m_pDoc = doc;
    return boxes.emplace(doc, std::move(box)).first->second.get();
}

void ForgetLineStyleBox(CVexoDoc* doc)
{
    auto& boxes = Boxes();
    auto it = boxes.find(doc);
    if (it == boxes.end()) return;
    // Cleared before the erase destroys the box, so a late work function finds null and returns.
    if (g_Working == it->second.get()) g_Working = nullptr;
    // The document's figures go with it: nothing is unhighlighted.
    if (it->second->GetSafeHwnd()) it->second->ShowWindow(SW_HIDE);
    boxes.erase(it);
}

int CmdLineStyle(CVexoDoc* doc)
{
    if (!doc) return 1;
    doc->SetLastCommand(&CmdLineStyle);
    CLineStyleBox* box = GetLineStyleBox(doc, true);
    if (!box) return 1;
    box->ShowForSelection(doc);
    return 0;
}

void RegisterLineStyleCommand(CVexoDoc* doc)
{
    // Registering twice for one document has no effect.
    if (!doc || doc->HasCommand(cmd::kLineStyle)) return;
    doc->OnCommand(cmd::kLineStyle, [doc] { CmdLineStyle(doc); });
    doc->OnUpdateCommand(cmd::kLineStyle, [doc](CCmdUI* ui) { ui->Enable(doc->GetNumFigure(0) > 0); });
}
