/*
 * Runs two interactive commands that place fences and railings in a document. The fence command is
 * a callback that re-arms itself: each point lands in a shared buffer, WorkArchitectFence advances
 * a step counter, and from the second point on BuildRun adds a run from the previous point to the
 * new one. The railing command ends its input at the first click, asks for the values, then hands
 * the picked curve to BuildRailingOn. Both take their values from dialog objects held here, which
 * also do the building through their base classes, so the dialog must be accepted before its
 * values are used.
 */
#include "app/architecture/FenceBoxes.h"

#include "app/boxes/Point2DBox.h"
#include "app/boxes/PointBox.h"
#include "app/boxes/ValueBoxes.h"
#include "architecture/smartline.h"
#include "curves/figures/linefig.h"
#include "document/group.h"
#include "document/undo.h"
#include "document/vexodoc.h"
#include "platform/messages.h"
#include "view3d/window/View3d.h"

#include <memory>

namespace {

constexpr UINT IDS_PICK_GUIDE = 282;  // "Укажите образующую линию, пожалуйста."
// Bit n stands for figure type n + 1: 0xFE has bits 1 to 7 set and bit 0 clear, so type 1 cannot
// be picked.
constexpr DWORD kMaskCurves = 0xFE;   // figure types 2 to 8

std::unique_ptr<CFenceBox> g_FenceBox;
std::unique_ptr<CRailingBox> g_RailingBox;

// The list is emptied first, so filling it again on a later opening does not double the entries. A
// missing control is skipped.
void FillCombo(CDialog& box, UINT id, std::initializer_list<const char*> items)
{
    if (auto* combo = dynamic_cast<CComboBox*>(box.GetDlgItem(id))) {
        combo->ResetContent();
        for (const char* item : items) combo->AddString(item);
    }
}

// The fallback is used only when the control is missing; otherwise the combo's own answer is
// returned as it is.
int ComboChoice(CDialog& box, UINT id, int fallback)
{
    if (auto* combo = dynamic_cast<CComboBox*>(box.GetDlgItem(id))) return combo->GetCurSel();
    return fallback;
}

// The fence command's state between points: 1 waiting for the first, 2
// for the second (then the dialog), 3 for every further one.
struct FenceInput {
    int step = 1;
    // The point box is given this member's address and writes here between callbacks, so it has to
    // outlive the call that opened the box.
    CPoint3d point;
    // Start of the next run; a copy, because the next input overwrites point.
    CPoint3d last;
};
FenceInput g_Fence;

}  // namespace

// ---- CFenceBox --------------------------------------------------------------------------------------

CFenceBox::CFenceBox(CWnd* parent) : CDialog(IDD, parent) {}

void CFenceBox::DoDataExchange(CDataExchange* dx)
{
    DDX_Text(dx, IDC_SPACING, m_Spacing);
    DDX_Text(dx, IDC_POST_HEIGHT, m_PostHeightText);
    DDX_Text(dx, IDC_FENCE_HEIGHT, m_FenceHeightText);
    DDX_CBIndex(dx, IDC_TYPE, m_Type);
    DDX_CBIndex(dx, IDC_POST_TYPE, m_PostType);
    DDX_CBIndex(dx, IDC_PATTERN, m_Pattern);
    DDX_CBIndex(dx, IDC_TOP, m_Top);
    DDX_Check(dx, IDC_GATE, m_Gate);
}

bool CFenceBox::OnInitDialog()
{
    // The order of entries is the meaning: DDX_CBIndex stores the position in the list, so "Металл
    // 2" is type 2. Reordering the strings would change what is built.
    FillCombo(*this, IDC_TYPE, {"Деревянный", "Металл 1", "Металл 2", "Металл 3", "Металл 4"});
    FillCombo(*this, IDC_POST_TYPE, {"Кирпич", "Металл"});
    FillCombo(*this, IDC_PATTERN, {"Тип1", "Тип2", "Тип-3", "Тип-4"});
    FillCombo(*this, IDC_TOP,
              {"Profile", "Flat Top", "Gothic", "Rod Top", "Gothic Plain", "Gothic Cross", "Gothic Ring", "Prestige",
               "Loop Top", "Pressed Spear", "Loop and Spear", "Gothic Scroll"});
    // Filling the combos reports their changes: those are not the user's.
    m_Ready = false;
    CDialog::OnInitDialog();
    m_Ready = true;
    ShowChoices();
    return true;
}

void CFenceBox::OnControlChange(UINT id)
{
    // Only the type and the top style decide what is shown; other controls need no refresh.
    if (!m_Ready || (id != IDC_TYPE && id != IDC_TOP)) return;
    // Just the two combos are read, not the whole dialog through UpdateData, so half-typed spacing
    // or heights are left alone while the user is still editing.
    m_Type = ComboChoice(*this, IDC_TYPE, m_Type);
    m_Top = ComboChoice(*this, IDC_TOP, m_Top);
    ShowChoices();
}

void CFenceBox::ShowChoices()
{
    const bool lattice = m_Type <= kMetal1;
    if (CWnd* w = GetDlgItem(IDC_PATTERN)) w->ShowWindow(lattice ? SW_SHOW : SW_HIDE);
    if (CWnd* w = GetDlgItem(IDC_TOP)) w->ShowWindow(lattice ? SW_HIDE : SW_SHOW);
    // Picture ids run in step with the type index: type 2 shows 1892 and hides the other four.
    for (int i = 0; i < kTypePictures; ++i)
        if (CWnd* w = GetDlgItem(IDC_TYPE_PICTURE + i)) w->ShowWindow(i == m_Type ? SW_SHOW : SW_HIDE);
    // The top list has twelve entries but only seven pictures, so styles 7 to 11, from "Prestige"
    // on, show none.
    for (int i = 0; i < kTopPictures; ++i)
        if (CWnd* w = GetDlgItem(IDC_TOP_PICTURE + i)) w->ShowWindow(!lattice && i == m_Top ? SW_SHOW : SW_HIDE);
}

void CFenceBox::OnOK()
{
    // The controls must be copied into the members first, since CheckValues takes no arguments and
    // judges the stored values.
    if (!UpdateData(true)) return;
    if (!CheckValues()) return;
    CDialog::OnOK();
}

// ---- CRailingBox ------------------------------------------------------------------------------------

CRailingBox::CRailingBox(CWnd* parent) : CDialog(IDD, parent) {}

void CRailingBox::DoDataExchange(CDataExchange* dx)
{
    DDX_CBIndex(dx, IDC_TYPE, m_Type);
    DDX_Text(dx, IDC_HEIGHT, m_HeightText);
    DDX_Text(dx, IDC_STEP, m_StepText);
    DDX_Check(dx, IDC_KEEP_STEP, m_KeepStep);
}

bool CRailingBox::OnInitDialog()
{
    FillCombo(*this, IDC_TYPE, {"Дерево", "Сталь", "Нержавейка", "Античный"});
    CDialog::OnInitDialog();
    return true;
}

void CRailingBox::OnOK()
{
    if (!UpdateData(true)) return;
    if (!CheckValues()) return;
    CDialog::OnOK();
}

// ---- The instances --------------------------------------------------------------------------------

CFenceBox* GetFenceBox()
{
    if (!g_FenceBox) g_FenceBox = std::make_unique<CFenceBox>();
    return g_FenceBox.get();
}

CRailingBox* GetRailingBox()
{
    if (!g_RailingBox) g_RailingBox = std::make_unique<CRailingBox>();
    return g_RailingBox.get();
}

// Pointers obtained earlier from GetFenceBox or GetRailingBox dangle after this call. A later
// request makes a new box, without the values entered before.
void DropFenceBoxes()
{
    g_FenceBox.reset();
    g_RailingBox.reset();
    g_Fence = FenceInput();
}

// ---- Fence ----------------------------------------------------------------------------------------

CPoint3d& FencePointBuffer() { return g_Fence.point; }

namespace {

// One run as one undo step; a run that added nothing leaves no step.
void BuildRun(CVexoDoc* doc, const CPoint3d& from, const CPoint3d& to, bool first)
{
    CFenceBox* box = GetFenceBox();
    // Success is judged by comparing this count with the one after BuildSegment, whose own result
    // is not used.
    const int figures = doc->GetNumFigure(1);
    CCommandParams params(doc);
    doc->BeginUndoGroup();
    box->BuildSegment(doc, from, to, first);
    const bool built = doc->GetNumFigure(1) != figures;
    if (built) params.ToUndoGroup();
    else params.PutBack();
    doc->EndUndoGroup();
    // Dropping comes after EndUndoGroup because the step to remove is the one just closed.
    if (!built) doc->DropLastUndo();
    doc->RedrawActiveView();
}

}  // namespace

namespace {

// On the work plane the points come from the plane's own box (two
// coordinates in the plane, clicks snapped in it); otherwise from the 3D
// point box.
void AskFencePoint(CVexoDoc* doc)
{
    CView3d* view = doc->GetView3d();
    if (view && view->m_PlaneMode)
        ShowPoint2DBox(&g_Fence.point, doc, &WorkArchitectFence, 1);
    else
        ShowPoint3dBox(&g_Fence.point, doc, &WorkArchitectFence);
}

}  // namespace

void WorkArchitectFence(int flag, CVexoDoc* doc, void*)
{
    if (!doc) return;
    // A nonzero low word means start over, which is how CmdArchitectFence enters with 1; zero
    // means a point has arrived. For points A, B, C: A is only stored, B opens the dialog and
    // builds A-B as the first run, C builds B-C with first false.
    if (flag & 0xFFFF) {
        g_Fence.step = 1;
    } else if (g_Fence.step == 1) {
        g_Fence.last = g_Fence.point;
        g_Fence.step = 2;
    } else if (g_Fence.step == 2) {
        CFenceBox* box = GetFenceBox();
        if (RunModalBox(*box) != IDOK) {
            // Cancelling forgets the first point and returns before AskFencePoint, so the command
            // ends here.
            g_Fence.step = 1;
            doc->end_scan();
            return;
        }
        BuildRun(doc, g_Fence.last, g_Fence.point, true);
        g_Fence.last = g_Fence.point;
        g_Fence.step = 3;
    } else {
        BuildRun(doc, g_Fence.last, g_Fence.point, false);
        // The start moves on even when the run added nothing, so the next run begins at the latest
        // point.
        g_Fence.last = g_Fence.point;
    }
    AskFencePoint(doc);
}

int CmdArchitectFence(CVexoDoc* doc)
{
    if (!doc || !doc->GetView3d()) return 1;
    WorkArchitectFence(1, doc, nullptr);
    return 0;
}

// ---- Railing --------------------------------------------------------------------------------------

CGroup* BuildRailingOn(CVexoDoc* doc, CFigure* guide)
{
    if (!doc || !guide) return nullptr;
    CRailingBox* box = GetRailingBox();
    const int figures = doc->GetNumFigure(1);
    CCommandParams params(doc);
    doc->BeginUndoGroup();
    // A polyline of more than two points becomes a sketch line in its place,
    // so the handrail follows it with mitred corners.
    bool converted = false;
    if (auto* polyline = dynamic_cast<CLineFig*>(guide); polyline && polyline->np() > 2) {
        auto* line = new CSmartLine(static_cast<CLine*>(polyline));
        // AddFigure is reached only if the sketch has lines, and returns 0 on success. On either
        // failure the new line is still owned here and deleted, and the polyline has not been
        // touched.
        if (line->GetNumLines() == 0 || doc->AddFigure(line, 1) != 0) {
            delete line;
            doc->EndUndoGroup();
            doc->DropLastUndo();
            ErrorBox("Bad Line to Create Sketch");
            return nullptr;
        }
        line->SetLayer(polyline->m_Layer);
        polyline->Unhighlight();
        // The polyline is handed to undo before it leaves the document, and the layer and
        // highlight are dealt with while it is still in place.
        doc->UndoCollectDeleted(polyline);
        doc->RemoveFigure(polyline);
        guide = line;
        // Remembered separately because one figure added and one removed can leave the figure
        // count unchanged, which would look as if nothing had happened.
        converted = true;
    }
    CGroup* group = box->GenerateAlongGuide(doc, guide);
    // A railing refused on a polyline leaves its sketch in the polyline's
    // place, which undo must still be able to take back.
    const bool kept = doc->GetNumFigure(1) != figures || group || converted;
    if (kept) params.ToUndoGroup();
    else params.PutBack();
    doc->EndUndoGroup();
    if (!kept) doc->DropLastUndo();
    doc->RedrawActiveView();
    // Null does not mean the document is unchanged: the polyline may already have been replaced by
    // its sketch line.
    return group;
}

void WorkArchitectRailing(int flag, CVexoDoc* doc, void* view)
{
    if ((flag & 0xFFFF) || !doc || !view) return;
    // Input ends before the pick, so a miss or a cancelled dialog also finishes the command. The
    // document is changed only after OK.
    doc->end_scan();
    CFigure* guide = doc->PickFigure(static_cast<CView3d*>(view), kMaskCurves);
    if (!guide) return;
    CRailingBox* box = GetRailingBox();
    if (RunModalBox(*box) != IDOK) return;
    BuildRailingOn(doc, guide);
}

int CmdArchitectRailing(CVexoDoc* doc)
{
    if (!doc) return 1;
    return doc->MouseInputById(&WorkArchitectRailing, IDS_PICK_GUIDE, nullptr);
}
