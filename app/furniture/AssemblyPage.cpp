/*
 * Turns the assembly page's buttons into commands: some open a generator dialog, others hand the
 * document a click handler. A handler that needs several clicks keeps its progress in a file-level
 * state struct, whose step tells what the next click means; a call with low bits set in flag
 * resets that state instead of handling a click. Figures are held as references and looked up
 * again in the document on later calls, since they may be gone by then. A pick that hits nothing
 * suitable leaves the step as it was.
 */
#include "app/furniture/AssemblyPage.h"

#include "app/boxes/GroupDynamicBox.h"
#include "app/boxes/ValueBoxes.h"
#include "app/furniture/AssemblyBoxes.h"
#include "app/furniture/BasketBox.h"
#include "app/boxes/PointBox.h"
#include "app/shell/CommandIds.h"
#include "app/shell/MainFrm.h"
#include "document/group.h"
#include "document/pick_view.h"
#include "document/undo.h"
#include "document/vexodoc.h"
#include "furniture/assembled.h"
#include "geometry/systemcoord.h"
#include "platform/messages.h"
#include "solids/solid.h"
#include "view3d/window/View3d.h"

#include <iterator>
#include <memory>

IMPLEMENT_DYNCREATE(CAssemblyPage, CDialog)

// The generators and the assembly show pictures, their names as tips.
const CAssemblyPage::Button CAssemblyPage::kButtons[14] = {
    {1799, 0, "Assamble1", 778}, {1800, 0, "Karkas", 774},   {1796, 0, "Каркас", 769},   {1032, 0, "Basket", 777},
    {1033, 0, "Kasseta", 771},   {1034, 0, "Otkos", 773},    {1801, 0, "Kolony", 772},   {1234, 0, "Update", 0},
    {1827, 0, "Add to Gr", 792}, {1828, 0, "Gr Dyn", 0},     {1829, 0, "Reverce GD", 0}, {1496, 0, "Edge P", 0},
    {1497, 0, "Edge", 0},        {1616, 0, "MSK", 0},
};

namespace {

constexpr UINT kPromptPickObject = 105;  // "Укажите объект, пожалуйста."
constexpr UINT kPromptPickSolid = 265;   // "Укажите, пожалуйста Тело."
constexpr DWORD kMaskSolid = 0x10000;
constexpr DWORD kMaskMost = 0x1fe7ffff;

// The view comes as void*, so it must point to a CView3d; null falls back to the document's 3D
// view, which may itself be null.
CView3d* ViewOf(CVexoDoc* doc, void* view) { return view ? static_cast<CView3d*>(view) : doc->GetView3d(); }

// The commands from here to CmdEdgePick only arm a handler and show its first prompt. The work
// happens in the handler, whose mask, not the prompt, decides what can be picked.
int CmdUpdateGroup(CVexoDoc* doc) { return doc->MouseInputById(&WorkUpdateGroup, kPromptPickSolid, nullptr); }
int CmdAddToGroup(CVexoDoc* doc) { return doc->MouseInputById(&WorkAddToGroup, kPromptPickObject, nullptr); }
int CmdMakeDynamicGroup(CVexoDoc* doc)
{
    return doc->MouseInputById(&WorkMakeDynamicGroup, kPromptPickSolid, nullptr);
}
int CmdReverseDynamic(CVexoDoc* doc) { return doc->MouseInputById(&WorkReverseDynamic, kPromptPickObject, nullptr); }
int CmdSetLocalCS(CVexoDoc* doc) { return doc->MouseInputById(&WorkSetLocalCS, kPromptPickSolid, nullptr); }
int CmdEdgeProbe(CVexoDoc* doc) { return doc->MouseInputById(&WorkEdgeProbe, kPromptPickSolid, nullptr); }
int CmdEdgePick(CVexoDoc* doc) { return doc->MouseInputById(&WorkEdgePick, kPromptPickSolid, nullptr); }
// Kept on the page for columns that are not built here.
int CmdNothing(CVexoDoc*) { return 0; }

using PageCommand = int (*)(CVexoDoc*);

// The one table from button to command. Press and IsWorking both ask it, so a button without a
// case here is ignored when pressed and reported as not working.
PageCommand FindAssemblyPageCommand(UINT id)
{
    switch (id) {
    case CAssemblyPage::IDC_ASSEMBLE: return &CmdFurnitureAssemble;
    case CAssemblyPage::IDC_RACK: return &CmdFurnitureRack;
    case CAssemblyPage::IDC_FRAME: return &CmdFurnitureFramePosts;
    case CAssemblyPage::IDC_BASKET: return &CmdFurnitureBasket;
    case CAssemblyPage::IDC_CASSETTE: return &CmdFurnitureCassette;
    case CAssemblyPage::IDC_REVEAL: return &CmdFurnitureReveal;
    case CAssemblyPage::IDC_COLUMNS: return &CmdNothing;
    case CAssemblyPage::IDC_UPDATE: return &CmdUpdateGroup;
    case CAssemblyPage::IDC_ADD_TO_GROUP: return &CmdAddToGroup;
    case CAssemblyPage::IDC_DYNAMIC: return &CmdMakeDynamicGroup;
    case CAssemblyPage::IDC_REVERSE: return &CmdReverseDynamic;
    case CAssemblyPage::IDC_LOCAL_CS: return &CmdSetLocalCS;
    case CAssemblyPage::IDC_EDGE_PROBE: return &CmdEdgeProbe;
    case CAssemblyPage::IDC_EDGE: return &CmdEdgePick;
    default: return nullptr;
    }
}

// The plane of the solid's face under the cursor, as a face reference.
bool FaceUnderCursor(CSolid* solid, CView3d* view, CSelectPrim& out)
{
    CPickView* picker = GetInteractionHooks().GetPicker(view);
    if (!solid || !picker) return false;
    CSurface* face = solid->FindSurfaceInView(picker->GetCursorViewPoint(), view);
    if (!face) return false;
    // The face is kept by its id in the solid, not by pointer. out is written only on this path,
    // so a miss leaves the caller's earlier plane intact.
    out = FaceRef(solid, solid->GetSurfaceIdOf(face));
    return true;
}

// The figure's group (innermost, or outermost when asked) when it has one;
// otherwise the message and null.
CGroup* GroupOf(CFigure* figure, bool top, const char* notGrouped)
{
    if (!figure) return nullptr;
    CGroup* group = figure->Grouped() ? (top ? figure->GetTopGroup() : figure->GetGroup()) : nullptr;
    if (!group) InfoBox(notGrouped);
    return group;
}

// step runs from 1 to 8. The master's faces go to planes 0, 2 and 4, one for each mate; the second
// detail's face or point is handed to the group at once and not stored.
struct AssembleState {
    int step = 1;
    CFigureRef master, second, group;
    CSelectPrim planes[5];
};
AssembleState g_Assemble;

struct LocalCSState {
    int step = 1;
    CFigureRef figure;
    CPoint3d points[3];
};
LocalCSState g_LocalCS;

struct EdgeState {
    int step = 1;
    CFigureRef solid;
};
EdgeState g_EdgeProbe, g_EdgePick;

// WorkSetLocalCS adds 1 and 2 to this id for the second and third point, so 256 and 257 must stay
// the prompts that follow.
constexpr UINT kPromptOrigin = 255;   // "Введите пожалуйста Точку Начала Системы Координат."
constexpr UINT kPromptPickEdge = 273;  // "Укажите Кромку Поверхности, пожалуйста."
constexpr UINT kPromptPickVertex = 440;  // "Укажите Вершину, пожалуйста"
constexpr UINT kPromptPickFace = 272;  // "Укажите  пожалуйста, Поверхность."

struct DynamicState {
    int step = 1;
    CFigureRef group;
    CSelectPrim axis;
};
DynamicState g_Dynamic;
constexpr DWORD kMaskSolidOrSurface = 0x10800;
constexpr DWORD kMaskLine = 0x1fefffff;

struct AddToGroupState {
    int step = 1;
    CFigureRef first;
};
AddToGroupState g_AddToGroup;

}  // namespace

CString CAssemblyPage::ToolTipText(UINT id)
{
    return PageButtonTip(kButtons, std::size(kButtons), id, "Assembly Page");
}

bool CAssemblyPage::IsWorking(UINT id) { return FindAssemblyPageCommand(id) != nullptr; }

CAssemblyPage::CAssemblyPage() : CDialog(IDD, nullptr) { CreateAsChild(nullptr); }

CAssemblyPage::~CAssemblyPage() = default;

bool CAssemblyPage::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The flag keeps the buttons from being set up a second time if the dialog is initialised
    // again.
    if (!m_Initialised) {
        m_Initialised = 1;
        InitPageButtons(this, kButtons, std::size(kButtons), &ToolTipText, &IsWorking);
    }
    return false;
}

void CAssemblyPage::OnCancel()
{
    // The base OnCancel is not called, so Escape stops the running command and the page stays
    // open.
    if (CMainFrame* frame = GetMainFrame()) frame->RunCommand(cmd::kStop);
}

void CAssemblyPage::OnButton(UINT id) { Press(id); }

void CAssemblyPage::Press(UINT id)
{
    const PageCommand command = FindAssemblyPageCommand(id);
    if (!command) return;
    m_LastButton = id;
    SetRepeat(this, [](CObject* target) {
        if (auto* page = dynamic_cast<CAssemblyPage*>(target)) page->Press(page->m_LastButton);
    });
    // The frame's dialog opens even without a document.
    if (id == IDC_FRAME) {
        // This may pass null, which CmdFurnitureFramePosts accepts; the other commands are run
        // only with a document.
        command(GetActiveVexoDoc(false));
        return;
    }
    CVexoDoc* doc = GetActiveVexoDoc(true);
    if (!doc) return;
    command(doc);
}

// ---- The assembly of two details ------------------------------------------------------------------

int CmdFurnitureAssemble(CVexoDoc* doc)
{
    if (!doc) return 1;
    return doc->MouseInputById(&WorkAssembleDetails, kPromptPickSolid, nullptr);
}

void WorkAssembleDetails(int flag, CVexoDoc* doc, void* view)
{
    // Eight clicks: the master, the second detail, then three pairs, each a master face followed
    // by something on the second detail: a face, a face, and last a point. The group comes into
    // being at click 4, and clicks 6 and 8 add the further mates to it.
    AssembleState& s = g_Assemble;
    if (flag & 0xFFFF) {
        s = AssembleState();
        return;
    }
    if (!doc) return;
    CView3d* v = ViewOf(doc, view);
    if (!v) return;
    auto* master = dynamic_cast<CSolid*>(s.master.Get(doc));
    auto* second = dynamic_cast<CSolid*>(s.second.Get(doc));
    // If a detail picked earlier no longer exists, the command starts over; this click only resets
    // the step and picks nothing.
    if (s.step > 1 && !master) {
        s.step = 1;
        return;
    }
    if (s.step > 2 && !second) {
        s.step = 1;
        return;
    }
    switch (s.step) {
    case 1:
        if (auto* picked = dynamic_cast<CSolid*>(doc->PickFigure(v, kMaskSolid))) {
            s.master.Set(picked);
            s.step = 2;
            SetStatusText("Укажите деталь");
        }
        return;
    case 2:
        if (auto* picked = dynamic_cast<CSolid*>(doc->FindFigure2(master, v, kMaskSolid))) {
            s.second.Set(picked);
            s.step = 3;
            SetStatusText("Point First Base Plane in master detal");
        }
        return;
    case 3:
        if (FaceUnderCursor(master, v, s.planes[0])) {
            s.step = 4;
            SetStatusText("Point First Base Plane in Second detal");
        }
        return;
    case 4: {
        CSelectPrim moved;
        if (!FaceUnderCursor(second, v, moved)) return;
        // One undo step takes the whole assembly back: the second detail
        // as it stood before and the group that holds both.
        doc->BeginUndoGroup();
        // The copy has to be made before AddMate, or undo would bring the detail back in its mated
        // place.
        doc->UndoCollectChanged(second->Clone(TRUE));
        auto group = std::make_unique<CAssembled>();
        if (doc->AddFigure(group.get(), 0) != 0) {
            doc->EndUndoGroup();
            return;
        }
        // AddFigure succeeded, so the document holds the group now; on the failure path above the
        // unique_ptr still deletes it.
        CAssembled* made = group.release();
        // The group is already in the document when the mate is refused, so the undo group is
        // closed first and then undone as a whole. s.step stays 4 and another face can be clicked.
        if (made->AddMate(s.planes[0], moved) != 0) {
            doc->EndUndoGroup();
            doc->GetUndo()->Undo();
            return;
        }
        doc->EndUndoGroup();
        s.group.Set(made);
        doc->RedrawActiveView();
        SetStatusText("Point Second Base Plane in master detal");
        s.step = 5;
        return;
    }
    case 5:
        if (FaceUnderCursor(master, v, s.planes[2])) {
            s.step = 6;
            SetStatusText("Point Second Base Plane in Second detal");
        }
        return;
    case 6: {
        auto* group = dynamic_cast<CAssembled*>(s.group.Get(doc));
        CSelectPrim moved;
        if (!group || !FaceUnderCursor(second, v, moved)) return;
        if (group->SetSecondMate(s.planes[2], moved) != 0) return;
        doc->RedrawActiveView();
        SetStatusText("step=7");
        s.step = 7;
        return;
    }
    case 7:
        if (FaceUnderCursor(master, v, s.planes[4])) {
            s.step = 8;
            SetStatusText("step=8");
        }
        return;
    default: {
        doc->end_scan();
        auto* group = dynamic_cast<CAssembled*>(s.group.Get(doc));
        CPickView* picker = GetInteractionHooks().GetPicker(v);
        if (!group || !picker) return;
        CSelectPrim point;
        // A result of NO_HIT or more means that no point lies under the cursor. second is not null
        // here, because steps above 2 were checked on entry.
        if (second->PickPointInView(picker->GetCursorViewPoint(), v, &point) >= NO_HIT) return;
        if (group->SetThirdMate(s.planes[4], point) == 0) doc->RedrawActiveView();
        return;
    }
    }
}

// ---- Groups --------------------------------------------------------------------------------------------

void WorkUpdateGroup(int flag, CVexoDoc* doc, void* view)
{
    if (flag & 0xFFFF) return;
    if (!doc) return;
    // One click ends this command even when it hits nothing. The innermost group is the one
    // updated, while the handlers below take the outermost.
    doc->end_scan();
    CFigure* picked = doc->PickFigure(ViewOf(doc, view), kMaskSolid);
    if (CGroup* group = GroupOf(picked, false, "Figure in not Gropuped")) {
        group->UpdateByParams();
        doc->RedrawActiveView();
    }
}

void WorkAddToGroup(int flag, CVexoDoc* doc, void* view)
{
    AddToGroupState& s = g_AddToGroup;
    if (flag & 0xFFFF) {
        s = AddToGroupState();
        return;
    }
    if (!doc) return;
    CView3d* v = ViewOf(doc, view);
    if (s.step == 1) {
        CFigure* picked = doc->PickFigure(v, kMaskMost);
        if (!GroupOf(picked, true, "Figure in not Grouped")) return;
        // The figure is kept rather than its group; the outermost group is found again at the
        // second click, in case the grouping changed in between.
        s.first.Set(picked);
        s.step = 2;
        SetStatusTextId(kPromptPickObject);
        return;
    }
    CFigure* first = s.first.Get(doc);
    CFigure* other = first ? doc->FindFigure2(first, v, kMaskMost) : nullptr;
    if (!other) return;
    doc->end_scan();
    s.step = 1;
    CGroup* top = first->Grouped() ? first->GetTopGroup() : nullptr;
    // Stops when the first figure has lost its group since, or when the second click hit that very
    // group, which cannot be added to itself.
    if (!top || top == other) return;
    top->AddFigure(other);
    SetStatusText("Figure Added to Group");
    doc->RedrawActiveView();
}

void WorkMakeDynamicGroup(int flag, CVexoDoc* doc, void* view)
{
    // Three clicks give the group, the axis line and the driven part, then the dialog supplies the
    // angle and the motion type. The outermost group of the first figure is the one converted.
    DynamicState& s = g_Dynamic;
    if (flag & 0xFFFF) {
        s = DynamicState();
        return;
    }
    if (!doc) return;
    CView3d* v = ViewOf(doc, view);
    if (s.step == 1) {
        CFigure* picked = doc->PickFigure(v, kMaskSolidOrSurface);
        CGroup* top = GroupOf(picked, true, "Figure in not Grouped");
        if (!top) return;
        s.group.Set(top);
        s.step = 2;
        SetStatusText("Point Line");
        return;
    }
    CGroup* plain = dynamic_cast<CGroup*>(s.group.Get(doc));
    if (!plain) {  // undone or deleted between the clicks
        s.step = 1;
        return;
    }
    if (s.step == 2) {
        if (doc->PickLine(v, &s.axis, kMaskLine) != 0) return;
        s.step = 3;
        SetStatusText("Point sens part");
        return;
    }
    CFigure* driven = doc->PickFigure(v, kMaskSolidOrSurface);
    if (!driven) return;
    // Scanning ends and the step is reset before the dialog opens, so Cancel leaves nothing half
    // done.
    doc->end_scan();
    s.step = 1;
    CGroupDynamicBox box;
    if (RunModalBox(box) != IDOK) return;
    MakeDynamicGroup(doc, plain, s.axis, box.AngleRadians(), driven, box.m_MotionType == 1 ? 1 : 0);
    doc->RedrawActiveView();
}

// Replaces plain by a dynamic group built from it and returns the new group. On success plain is
// deleted, so the caller's pointer to it is dead; when null comes back, plain has not been
// removed.
CGroupDynamic* MakeDynamicGroup(CVexoDoc* doc, CGroup* plain, const CSelectPrim& axis, double value,
                                CFigure* driven, DWORD kind)
{
    if (!doc || !plain) return nullptr;
    auto dynamic = std::make_unique<CGroupDynamic>(plain);
    dynamic->SetDocument(doc);
    dynamic->m_PartID = plain->m_PartID;
    // Tested before the undo group opens: on a refused motion or an empty group the unique_ptr
    // just deletes the new object, with no undo step to clean up.
    if (dynamic->SetMotion(axis, value, driven, kind) != 0) return nullptr;
    if (dynamic->GetNumElements() == 0) return nullptr;
    // One undo step puts the plain group back: its copy (members included)
    // replaces what the dynamic group leaves when it is taken away.
    doc->BeginUndoGroup();
    CGroupDynamic* made = dynamic.get();
    if (doc->AddFigure(made, 1) != 0) {
        doc->EndUndoGroup();
        // The undo group had to be closed first; dropping it keeps a step that did nothing out of
        // the undo list.
        doc->DropLastUndo();
        return nullptr;
    }
    dynamic.release();
    // The copy is taken while plain still has its members; after the loop below it would be empty.
    doc->UndoCollectChanged(plain->Clone(TRUE));
    // The plain group lets its members go, last first, and leaves; the
    // dynamic one holds them from now on.
    for (int i = plain->GetNumElements() - 1; i >= 0; --i) {
        if (CFigure* member = plain->GetElementFigure(plain->GetElementRecord(i)))
            member->m_Flags &= ~static_cast<DWORD>(FIG_GROUPED);
        // Going from the last index down keeps the lower ones valid: three members are removed as
        // 2, 1, 0.
        plain->m_Elements.RemoveAt(i);
    }
    doc->RemoveFigure(plain);
    delete plain;
    // The loop above cleared FIG_GROUPED on the members the two groups shared, so the flag is set
    // again once plain is gone.
    for (int i = 0; i < made->GetNumElements(); ++i)
        if (CFigure* member = made->GetElementFigure(made->GetElementRecord(i))) member->m_Flags |= FIG_GROUPED;
    doc->EndUndoGroup();
    return made;
}

void WorkReverseDynamic(int flag, CVexoDoc* doc, void* view)
{
    if (flag & 0xFFFF) return;
    if (!doc) return;
    CFigure* picked = doc->PickFigure(ViewOf(doc, view), kMaskMost);
    CGroup* top = GroupOf(picked, true, "Figure in not Grouped");
    if (!top) return;
    doc->end_scan();
    // Only the outermost group is tested, so a dynamic group inside a plain one is answered with
    // the message.
    auto* dynamic = dynamic_cast<CGroupDynamic*>(top);
    if (!dynamic) {
        ErrorBox("This Group is Not CGroupDynamic");
        return;
    }
    dynamic->Reverse();
    doc->RedrawActiveView();
}

// ---- A figure's own coordinate system --------------------------------------------------------

void WorkSetLocalCS(int flag, CVexoDoc* doc, void* view)
{
    // The first click picks the figure and opens the point box for points[0]; after that the box
    // calls back here. Step 2 asks for points[1] with prompt 256, step 3 for points[2] with prompt
    // 257, and step 4 has all three and builds the system.
    LocalCSState& s = g_LocalCS;
    if (flag & 0xFFFF) {
        s = LocalCSState();
        return;
    }
    if (!doc) return;
    if (s.step == 1) {
        CFigure* picked = doc->PickFigure(ViewOf(doc, view), kMaskMost);
        if (!picked) return;
        s.figure.Set(picked);
        s.step = 2;
        SetStatusTextId(kPromptOrigin);
        ShowPoint3dBox(&s.points[0], doc, &WorkSetLocalCS);
        return;
    }
    // The point box delivers the points in turn, each with its prompt.
    if (s.step < 4) {
        SetStatusTextId(kPromptOrigin + static_cast<UINT>(s.step - 1));
        ShowPoint3dBox(&s.points[s.step - 1], doc, &WorkSetLocalCS);
        ++s.step;
        return;
    }
    doc->end_scan();
    s.step = 1;
    CFigure* figure = s.figure.Get(doc);
    CSystemCoord cs;
    // A vanished figure, or points that give no coordinate system, end the command before an undo
    // record is written.
    if (!figure || cs.SetFrom3Points(s.points[0], s.points[1], s.points[2]) != 0) return;
    doc->WriteUndo(figure, 0);
    figure->ResetCS(cs);
    doc->RedrawActiveView();
}

// ---- Edge picking that changes nothing ---------------------------------------------------------

void WorkEdgeProbe(int flag, CVexoDoc* doc, void* view)
{
    // step runs from 1 to 6 and its remainder by 3 chooses the case: 1 and 4 pick a solid, 2 and 5
    // an edge of it, 3 and 6 a vertex. The edge and vertex go into the local prim and are dropped.
    EdgeState& s = g_EdgeProbe;
    if (flag & 0xFFFF) {
        s = EdgeState();
        return;
    }
    if (!doc) return;
    CView3d* v = ViewOf(doc, view);
    CPickView* picker = GetInteractionHooks().GetPicker(v);
    CSelectPrim prim;
    // Odd steps pick a solid; then its edge and its vertex.
    switch (s.step % 3) {
    case 1: {
        CFigure* picked = doc->PickFigure(v, kMaskSolid);
        if (!picked) return;
        s.solid.Set(picked);
        SetStatusTextId(kPromptPickEdge);
        break;
    }
    case 2: {
        CFigure* solid = s.solid.Get(doc);
        if (!solid || !picker || solid->PickLineInView(picker->GetCursorViewPoint(), v, &prim) >= NO_HIT) return;
        SetStatusTextId(kPromptPickVertex);
        break;
    }
    default: {
        CFigure* solid = s.solid.Get(doc);
        if (!solid || !picker || solid->PickPointInView(picker->GetCursorViewPoint(), v, &prim) >= NO_HIT) return;
        // Step 6 closes the second round and ends the command; step 3 goes on to a new solid.
        if (s.step == 6) {
            doc->end_scan();
            s.step = 1;
            doc->RedrawActiveView();
            return;
        }
        SetStatusTextId(kPromptPickFace);
        break;
    }
    }
    ++s.step;
}

void WorkEdgePick(int flag, CVexoDoc* doc, void* view)
{
    EdgeState& s = g_EdgePick;
    if (flag & 0xFFFF) {
        s = EdgeState();
        return;
    }
    if (!doc) return;
    CView3d* v = ViewOf(doc, view);
    if (s.step == 1) {
        CFigure* picked = doc->PickFigure(v, kMaskSolid);
        if (!picked) return;
        s.solid.Set(picked);
        s.step = 2;
        SetStatusTextId(kPromptPickEdge);
        return;
    }
    CFigure* solid = s.solid.Get(doc);
    CPickView* picker = GetInteractionHooks().GetPicker(v);
    CSelectPrim prim;
    // A vanished solid, a view without a picker or a miss leaves step 2 waiting for another click.
    // A hit only ends the scan and redraws, as prim is not kept.
    if (!solid || !picker || solid->PickLineInView(picker->GetCursorViewPoint(), v, &prim) >= NO_HIT) return;
    doc->end_scan();
    s.step = 1;
    doc->RedrawActiveView();
}
