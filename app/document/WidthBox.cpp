#include "app/document/WidthBox.h"
#include "app/shell/Views.h"

#include "app/boxes/ValueBoxes.h"
#include "curves/figures/contour.h"
#include "document/figure.h"
#include "document/group.h"
#include "document/undo.h"
#include "document/vexodoc.h"
#include "platform/messages.h"

#include <cstdlib>
#include <map>
#include <memory>
#include <new>

namespace {

constexpr DWORD kCurveMask = 0x7C;  // figure types 3 to 7

std::map<CVexoDoc*, std::unique_ptr<CWidthBox>>& WidthBoxes()
{
    static auto* boxes = new std::map<CVexoDoc*, std::unique_ptr<CWidthBox>>;
    return *boxes;
}

CWidthBox* g_WidthWorking = nullptr;  // the box of the running work function

bool IsCurve(CFigure* f) { return f && f->IsInMask(kCurveMask) && dynamic_cast<CContour*>(f); }

// A group's curves, in nested groups too, each recorded for undo first.
void SetGroupWidth(CVexoDoc* doc, CGroup* group, WORD width, int depth)
{
    if (!group || depth > 64) return;
    for (int i = 0; i < group->GetNumElements(); ++i) {
        CFigure* member = group->GetElement(i);
        if (auto* inner = dynamic_cast<CGroup*>(member)) {
            SetGroupWidth(doc, inner, width, depth + 1);
        } else if (IsCurve(member)) {
            member->Accept(doc->GetUndo());
            static_cast<CContour*>(member)->SetLineWidth(width);
        }
    }
}

// The figures of the document's selection, the selection emptied. Emptying
// unhighlights what it held, so it comes before the box highlights the
// figures as its own.
std::vector<CFigure*> TakeSelectedFigures(CVexoDoc* doc)
{
    std::vector<CFigure*> selected;
    doc->GetSelectedFigures(selected);
    doc->FreeSelected();
    return selected;
}

}  // namespace

CWidthBox* GetWidthBox(CVexoDoc* doc)
{
    if (!doc) return nullptr;
    auto& slot = WidthBoxes()[doc];
    if (!slot) slot = std::make_unique<CWidthBox>();
    return slot.get();
}

int CmdLineWidth(CVexoDoc* doc)
{
    CWidthBox* box = GetWidthBox(doc);
    if (!box) return 1;
    box->ShowForDocument(doc);
    return 0;
}

void WidthSelectWork(int flag, CVexoDoc* doc, void* argument)
{
    if (flag & 0xFFFF) {
        g_WidthWorking = static_cast<CWidthBox*>(argument);
        return;
    }
    CWidthBox* box = g_WidthWorking;
    if (!box || !doc) return;
    // The rubber band is done: its curves are held, then clicks add more.
    for (CFigure* f : TakeSelectedFigures(doc))
        if (dynamic_cast<CContour*>(f)) box->AddFigure(f);
    box->ShowWindow(SW_SHOW);
    box->SetFocus();
    box->StartPicking();
}

void CloseWidthBox(CVexoDoc* doc)
{
    auto& boxes = WidthBoxes();
    auto it = boxes.find(doc);
    if (it != boxes.end() && it->second) it->second->CloseForNewCommand();
}

void WidthPickWork(int flag, CVexoDoc* doc, void* argument)
{
    if (flag & 0xFFFF) {
        g_WidthWorking = static_cast<CWidthBox*>(argument);
        return;
    }
    CWidthBox* box = g_WidthWorking;
    if (!box || !doc) return;
    auto* view = static_cast<CView3d*>(argument);
    CFigure* f = doc->PickFigure(view, kCurveMask);
    if (!f) {
        doc->end_scan();
        return;
    }
    // The input stays installed: every further click adds another curve.
    box->AddFigure(f);
    doc->RedrawActiveView();
    box->ShowWindow(SW_SHOW);
    box->SetFocus();
}

void CWidthBox::DoDataExchange(CDataExchange* dx)
{
    DDX_Text(dx, IDC_WIDTH, m_Text);
    if (dx->m_bSaveAndValidate && m_Text.GetLength() > kMaxText) m_Text = m_Text.Left(kMaxText);
}

bool CWidthBox::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (auto* spin = dynamic_cast<CSpinButtonCtrl*>(GetDlgItem(IDC_SPIN))) {
        spin->SetRange(0, 20);
        spin->SetPos(1);
    }
    return true;
}

void CWidthBox::TakeSelection()
{
    if (!m_pDoc || m_pDoc->GetNumSelection() == 0) return;
    for (CFigure* f : TakeSelectedFigures(m_pDoc)) AddFigure(f);
    ShowWindow(SW_SHOW);
}

void CWidthBox::StartPicking()
{
    if (!m_pDoc) return;
    m_StartingPicking = true;
    m_pDoc->MouseInputById(&WidthPickWork, 176, this);
    m_StartingPicking = false;
}

void CWidthBox::CloseForNewCommand()
{
    if (m_StartingPicking) return;
    // The document is the one starting a command, so it is open; the
    // command's input is its own and is left alone.
    ReleaseFigures();
    if (GetSafeHwnd()) ShowWindow(SW_HIDE);
}

void CWidthBox::ShowForDocument(CVexoDoc* doc)
{
    if (!doc) return;
    if (!GetSafeHwnd()) Create(nullptr);
    // Figures still held from an earlier run lose their highlight below and
    // would change unseen: they are let go first.
    if (IsOpenDocument(m_pDoc)) ReleaseFigures();
    m_Figures.clear();
    m_Count = 0;
    m_pDoc = doc;
    // Starting the rubber band clears every highlight in the document, so
    // it starts before the selection is taken and highlighted.
    doc->SelectThenRun(&WidthSelectWork, this, kCurveMask);
    TakeSelection();
}

void CWidthBox::ShowForSelection(CVexoDoc* doc)
{
    if (!doc) return;
    if (!GetSafeHwnd()) Create(nullptr);
    m_pDoc = doc;
    TakeSelection();
}

int CWidthBox::AddFigure(CFigure* figure)
{
    if (!figure) return 0;
    try {
        m_Figures.emplace_back(figure);
    } catch (const std::bad_alloc&) {
        ErrorBoxId(323);
        return 1;
    }
    figure->Highlight();
    m_Count = static_cast<int>(m_Figures.size());
    return 0;
}

int CWidthBox::Apply()
{
    if (GetSafeHwnd()) UpdateData(true);
    m_Width = static_cast<short>(std::atoi(m_Text.GetString()));
    if (m_Width < 0 || m_Width > kMaxWidth) {
        InfoBoxId(321);
        return 1;
    }
    if (!m_pDoc) return 0;
    std::vector<CFigure*> held;
    for (const CFigureRef& ref : m_Figures)
        if (CFigure* f = ref.Get(m_pDoc)) held.push_back(f);
    CUndoRedo* undo = m_pDoc->GetUndo();
    // A sheet's figures go into its own undo; the document's into the document's.
    const bool documentFigures = AcceptAttributeChange(m_pDoc, held);
    for (CFigure* f : held) {
        if (auto* group = dynamic_cast<CGroup*>(f)) SetGroupWidth(m_pDoc, group, static_cast<WORD>(m_Width), 0);
        else if (IsCurve(f)) static_cast<CContour*>(f)->SetLineWidth(static_cast<WORD>(m_Width));
        f->Unhighlight();
    }
    if (undo && documentFigures) undo->WriteUndoAttributes();
    m_pDoc->RedrawActiveView();
    return 0;
}

void CWidthBox::ReleaseFigures()
{
    bool shown = false;
    for (const CFigureRef& ref : m_Figures) {
        CFigure* f = m_pDoc ? ref.Get(m_pDoc) : nullptr;
        if (!f) continue;
        shown = shown || (f->m_Flags & FIG_HIGHLIGHTED);
        f->Unhighlight();
        if (CGroup* top = f->GetTopGroup()) top->Unhighlight();
    }
    m_Figures.clear();
    m_Count = 0;
    // A highlight taken away shows at once, not at the view's next repaint.
    if (shown) m_pDoc->RedrawActiveView();
}

void CWidthBox::EndInput()
{
    // The document may have been closed while the box stayed open.
    if (!IsOpenDocument(m_pDoc)) {
        m_pDoc = nullptr;
        m_Figures.clear();
        m_Count = 0;
    }
    if (m_pDoc) m_pDoc->end_scan();
}

void CWidthBox::OnButton(UINT id)
{
    if (id == IDC_APPLY) {
        if (!IsOpenDocument(m_pDoc)) m_pDoc = nullptr;
        Apply();
        return;
    }
    CDialog::OnButton(id);
}

void CWidthBox::OnOK()
{
    EndInput();
    Apply();
    ReleaseFigures();
    ShowWindow(SW_HIDE);
    m_nModalResult = IDOK;
}

void CWidthBox::OnCancel()
{
    EndInput();
    ReleaseFigures();
    ShowWindow(SW_HIDE);
    m_nModalResult = IDCANCEL;
}
