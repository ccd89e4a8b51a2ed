#include "app/solids/SolidEditBox.h"

#include "architecture/wall_openings.h"
#include "document/group.h"
#include "document/paramfunc.h"
#include "document/vexodoc.h"
#include "platform/messages.h"
#include "solids/solid.h"
#include "solids/solid_edit.h"
#include "view3d/window/View3d.h"

#include <algorithm>
#include <memory>

namespace {

constexpr UINT IDS_NO_ACTIVE_DOCUMENT = 296;  // "Нет Активного Документа!"

CListBox* StepList(CDialog* box)
{
    return box->m_hWnd ? dynamic_cast<CListBox*>(box->GetDlgItem(CSolidEditBox::IDC_STEPS)) : nullptr;
}

}  // namespace

CSolidEditBox& SolidEditBox()
{
    static CSolidEditBox box;
    return box;
}

void InstallSolidEditor()
{
    SetSolidEditor([](CFigure* figure) { SolidEditBox().ShowForSolid(figure); });
}

CFigure* CSolidEditBox::FindFigure()
{
    // Always the active document: the one the editor was opened on may be
    // closed by now.
    m_Doc = GetActiveVexoDoc(false);
    return m_Doc ? m_Doc->GetFigureOfPrim(&m_Ref) : nullptr;
}

void CSolidEditBox::ShowForSolid(CFigure* figure)
{
    if (!figure) return;
    // A new figure starts a new edit: what was pending for another is gone.
    if (CFigure* previous = FindFigure(); previous != figure) {
        if (previous) ClearHighlight(previous);
        PutBack();
    }
    m_Ref = CSelectPrim(figure);
    if (!FindFigure()) return;
    if (dynamic_cast<CSolid*>(figure))
        if (CView3d* view = m_Doc->GetView3d()) figure->MarkInView(view);
    if (!m_hWnd) Create(nullptr);
    FillList();
    ShowWindow(SW_SHOW);
    BringWindowToTop();
}

bool CSolidEditBox::OnInitDialog()
{
    CDialog::OnInitDialog();
    FillList();
    return true;
}

int CSolidEditBox::FillList()
{
    CFigure* figure = FindFigure();
    if (!figure) return 1;
    m_Listed.clear();
    CListBox* list = StepList(this);
    if (list) list->ResetContent();
    for (int i = 0; i < figure->GetNumFunctions(); ++i) {
        auto* step = dynamic_cast<CParamFunction*>(figure->GetFunction(i));
        if (!step) {
            ErrorBox("pf==NULL!");
            return 1;
        }
        if (std::find(m_Pending.begin(), m_Pending.end(), step) != m_Pending.end()) continue;
        m_Listed.push_back(step);
        if (!list) continue;
        const int index = list->AddString(FormatString("%s ", step->GetName()).GetString());
        if (index < 0) {
            ErrorBox("rez==LB_ERR!");
            return 1;
        }
        list->SetItemData(index, reinterpret_cast<DWORD_PTR>(step));
    }
    return 0;
}

CParamFunction* CSolidEditBox::SelectedStep()
{
    CListBox* list = StepList(this);
    const int index = list ? list->GetCurSel() : -1;
    if (index < 0 || index >= static_cast<int>(m_Listed.size())) return nullptr;
    return m_Listed[static_cast<size_t>(index)];
}

void CSolidEditBox::SelectLine(int index)
{
    if (CListBox* list = StepList(this)) list->SetCurSel(index);
    OnControlChange(IDC_STEPS);
}

void CSolidEditBox::OnControlChange(UINT id)
{
    if (id != IDC_STEPS) return CDialog::OnControlChange(id);
    auto* solid = dynamic_cast<CSolid*>(FindFigure());
    CParamFunction* step = SelectedStep();
    if (!solid || !step) return;
    solid->ClearOperationHighlight();
    solid->HighlightOperation(step->m_IdPf);
    if (m_Doc) m_Doc->RedrawActiveView();
    else ErrorBoxId(IDS_NO_ACTIVE_DOCUMENT);
}

void CSolidEditBox::OnListDblClk(UINT id)
{
    if (id != IDC_STEPS) return CDialog::OnListDblClk(id);
    CParamFunction* step = SelectedStep();
    if (!step || !FindFigure()) return;
    ShowWindow(SW_HIDE);
    RecordBefore(FindFigure());
    // The step's dialog changes the step or its parameters at once; the
    // solid follows on OK, and Cancel puts them back.
    if (step->EditData() == 0) m_Edited = true;
    ShowWindow(SW_SHOW);
}

void CSolidEditBox::OnButton(UINT id)
{
    if (id != IDC_DELETE_STEP) return CDialog::OnButton(id);
    CParamFunction* step = SelectedStep();
    if (!step || !FindFigure()) return;
    // Nothing changes until OK: Cancel keeps every step.
    m_Pending.push_back(step);
    FillList();
}

void CSolidEditBox::ClearHighlight(CFigure* figure)
{
    auto* solid = dynamic_cast<CSolid*>(figure);
    if (!solid) return;
    solid->ClearOperationHighlight();
    if (m_Doc)
        if (CView3d* view = m_Doc->GetView3d()) view->ClearTemporaries();
}

void CSolidEditBox::RecordBefore(CFigure* figure)
{
    if (m_Before || !figure || !m_Doc) return;
    m_Before.reset(figure->Clone(TRUE));
    if (!m_Before) return;
    // The copy is kept as the solid is shown normally, without the faces
    // the editor highlights.
    if (auto* copy = dynamic_cast<CSolid*>(m_Before.get())) copy->ClearOperationHighlight();
    m_Before->Unmark();
    m_BeforeDoc = m_Doc;
    m_ParamsBefore = RecordParams(m_Doc, figure->m_PartID);
}

void CSolidEditBox::Forget()
{
    m_Pending.clear();
    m_Before.reset();
    m_ParamsBefore = CParamsRecord();
    m_Edited = false;
    m_BeforeDoc = nullptr;
}

void CSolidEditBox::PutBack()
{
    // Only into the document the copy was taken from.
    if (m_Edited && m_Before && m_Doc && m_Doc == m_BeforeDoc) {
        RestoreParams(m_Doc, m_ParamsBefore);
        m_Doc->ReplaceFigure(m_Before.release());
    }
    Forget();
}

void CSolidEditBox::ApplyChanges(CFigure* figure)
{
    if ((m_Pending.empty() && !m_Edited) || !m_Doc) return Forget();
    if (m_BeforeDoc && m_BeforeDoc != m_Doc) return Forget();
    RecordBefore(figure);
    if (!m_Before) return Forget();
    m_Doc->BeginUndoGroup();
    m_Doc->UndoCollectChanged(m_Before.release());
    m_Doc->GetUndo()->UndoCollectParams(m_ParamsBefore);
    auto* solid = dynamic_cast<CSolid*>(figure);
    for (CParamFunction* step : m_Pending) {
        if (solid && (step->m_Code == kStepSubtract || step->m_Code == kStepUnite)) {
            CSolid* tool = nullptr;
            if (solid->ReleaseTool(step->GetParamData(), m_Doc, &tool) == 0 && tool) m_Doc->UndoCollectAdded(tool);
        }
        // A window or door step takes its window or door out of the wall.
        if (step->m_Code == kStepWindowInWall || step->m_Code == kStepDoorInWall || step->m_Code == kStepDoorOpening)
            ReleaseOpeningFigure(step, m_Doc);
        figure->DeleteParamFunction(step);
    }
    m_Doc->EndUndoGroup();
    Forget();
}

void CSolidEditBox::OnOK()
{
    CFigure* figure = FindFigure();
    // The highlight goes first, so the undo copy keeps the faces as they
    // are shown normally.
    if (figure) ClearHighlight(figure);
    const bool edited = m_Edited;
    if (figure) ApplyChanges(figure);
    Forget();
    if (m_hWnd) ShowWindow(SW_HIDE);
    if (IsModal()) CDialog::OnOK();
    if (!figure || !m_Doc) return;
    if (auto* solid = dynamic_cast<CSolid*>(figure)) {
        // A step's dialog may have changed what the solid's group is built
        // from: a wall's thickness moves its neighbours' joins, the storey's
        // slabs and its ceiling. The group compares its parameters with what
        // it was built for, so it goes first, before the solid's own rebuild
        // takes the new values in.
        if (edited && solid->Grouped())
            if (CGroup* top = solid->GetTopGroup()) top->UpdateByParams();
        solid->Rebuild(1);
        if (CView3d* view = m_Doc->GetView3d()) solid->RefreshForView(view);
    }
    // The project tree lists the steps: it shows them as they are now.
    GetDocumentHooks().RefillProjectTree(m_Doc);
    m_Doc->RedrawActiveView();
}

void CSolidEditBox::OnCancel()
{
    if (CFigure* figure = FindFigure()) {
        ClearHighlight(figure);
        PutBack();
        if (m_Doc) m_Doc->RedrawActiveView();
    }
    Forget();
    if (m_hWnd) ShowWindow(SW_HIDE);
    if (IsModal()) CDialog::OnCancel();
}
