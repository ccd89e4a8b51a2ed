/*
 * Turns a button press on the architecture page into work on the active document. Press looks the
 * button up in FindArchitectCommand, records it for Repeat and calls the function found. That
 * function opens a box, routes a command number through the main frame, or starts a pick whose
 * Work function then receives the clicks. Work functions that change outlines gather their edits
 * in one undo group, which has to be ended on each way out. Between clicks and runs, the hole's
 * progress stays in g_Hole and the slab thickness in a static string.
 */
#include "app/architecture/ArchitectBox.h"

#include "app/architecture/DoorBoxes.h"
#include "app/architecture/FenceBoxes.h"
#include "app/architecture/FloorBox.h"
#include "app/architecture/RoofBoxes.h"
#include "app/architecture/StairBoxes.h"
#include "app/architecture/TrimBoxes.h"
#include "app/architecture/RoomBoxes.h"
#include "app/architecture/SmartRoofBox.h"
#include "app/architecture/WindowBoxes.h"
#include "app/boxes/ValueBoxes.h"
#include "app/shell/CommandIds.h"
#include "app/shell/MainFrm.h"
#include "architecture/dormer.h"
#include "architecture/smartline.h"
#include "curves/figures/curveview.h"
#include "curves/figures/linefig.h"
#include "document/group.h"
#include "document/undo.h"
#include "document/vexodoc.h"
#include "history/parametr.h"
#include "platform/messages.h"
#include "platform/picture_button.h"
#include "platform/resources.h"
#include "solids/solid.h"
#include "view3d/window/View3d.h"

#include <cmath>
#include <iterator>
#include <memory>

IMPLEMENT_DYNCREATE(CArchitectBox, CDialog)

const CArchitectBox::Button CArchitectBox::kButtons[29] = {
    {1631, 519, nullptr, 584},
    {1633, 520, nullptr, 585},
    {1634, 522, nullptr, 610},
    {1491, 508, nullptr, 0},
    {1647, 521, nullptr, 615},
    {1651, 549, nullptr, 586},
    {1676, 523, nullptr, 630},
    {1677, 524, nullptr, 629},
    {1723, 525, nullptr, 744},
    {1704, 0, "Создать Кухонный шкаф", 822},
    {1714, 0, "Architector Page", 0},
    {1715, 0, "Создать Стол", 824},
    {1652, 545, nullptr, 616},
    {1724, 546, nullptr, 745},
    {1772, 130, nullptr, 810},
    {1773, 547, nullptr, 763},
    {1786, 0, "Создать Кухонный шкаф подвесной", 823},
    {1774, 548, nullptr, 764},
    {1794, 550, nullptr, 786},
    {1830, 0, "Создать доску", 825},
    {1833, 0, "Создать забор", 843},
    {1801, 0, "Создать Колонну", 2},
    {1846, 0, "Создать Плинтус", 817},
    {1848, 0, "Создать Пол", 818},
    {1849, 0, "Крыша многоскатная", 813},
    {1850, 0, "Создать Крышу по контуру", 821},
    {1877, 0, "Создать лестницу", 842},
    {1887, 0, "Создать перила", 858},
    {1896, 0, "Создать Кухонный шкаф c ящиками", 864},
};

namespace {

constexpr UINT IDS_PICK_SOLID = 265;   // "Укажите, пожалуйста Тело."
constexpr UINT IDS_PICK_SKETCH = 281;  // "Укажите, пожалуйста Эскиз."
constexpr UINT IDS_PICK_SKETCH2 = 425; // "Укажите Эскиз, пожалуйста"
constexpr DWORD kMaskSolid = 0x10000;
constexpr DWORD kMaskSketchOrPolyline = 0x44;

CView3d* ViewOf(CVexoDoc* doc, void* view) { return view ? static_cast<CView3d*>(view) : doc->GetView3d(); }

// The picked polyline or sketch as a smart line: a polyline is replaced by
// a new smart line on its layer (both changes go to the open undo group).
CSmartLine* PickSketch(CVexoDoc* doc, CView3d* view, bool* converted = nullptr)
{
    if (converted) *converted = false;
    CFigure* picked = doc->PickFigure(view, kMaskSketchOrPolyline);
    if (auto* line = dynamic_cast<CSmartLine*>(picked)) return line;
    auto* polyline = dynamic_cast<CLineFig*>(picked);
    if (!polyline) return nullptr;
    // A polyline that cannot be converted comes through as a null line, which
    // ReplacePolylineBySketch turns into a null result without touching the document. After
    // success the polyline has left the document, so later code must work with the returned line.
    CSmartLine* line = ReplacePolylineBySketch(doc, polyline, SketchFromPolyline(polyline));
    if (converted) *converted = line != nullptr;
    return line;
}

// An open line is closed with a segment when the user agrees. A line made
// by this command needs no copy for undo: undoing the command removes it.
bool EnsureClosed(CVexoDoc* doc, CSmartLine* line, bool madeHere)
{
    if (line->IsClosed()) return true;
    if (InfoBox("Указанный контур не замкнутый\n Сделать контур замкнутым?", MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return false;
    // The copy has to be taken before Close, while the line is still open, since it is what undo
    // puts back.
    if (!madeHere) doc->UndoCollectChanged(line->Clone(TRUE));
    line->Close(1);
    doc->RedrawActiveView();
    return line->IsClosed() != 0;
}

// What the hole command remembers between its two clicks: step 1 waits for the solid and its face,
// step 2 for the contour. The face is held as an id and the solid as a reference looked up in the
// document, so no raw pointer has to survive from one click to the next.
struct HoleState {
    int step = 1;
    CFigureRef solid;
    DWORD faceId = 0;
};
HoleState g_Hole;

}  // namespace

// Builds the sketch outside the document and leaves the polyline as it is. The caller owns the
// result; null means there was no polyline or it gave no segments, the second case being reported
// in a box.
std::unique_ptr<CSmartLine> SketchFromPolyline(CLineFig* polyline)
{
    if (!polyline) return nullptr;
    auto line = std::make_unique<CSmartLine>(static_cast<CLine*>(polyline));
    if (line->GetNumLines() == 0) {
        ErrorBox("Bad Line to Create Sketch");
        return nullptr;
    }
    return line;
}

// Takes ownership of line. If the document refuses it, line is destroyed on return and the
// polyline stays in place; otherwise the document owns the sketch, which takes over the polyline's
// layer. A null line gives null with no message, because SketchFromPolyline has already reported
// an empty one.
CSmartLine* ReplacePolylineBySketch(CVexoDoc* doc, CLineFig* polyline, std::unique_ptr<CSmartLine> line)
{
    if (!doc || !polyline || !line) return nullptr;
    if (doc->AddFigure(line.get(), 1) != 0) {
        ErrorBox("Bad Line to Create Sketch");
        return nullptr;
    }
    CSmartLine* added = line.release();
    added->SetLayer(polyline->m_Layer);
    polyline->Unhighlight();
    doc->UndoCollectDeleted(polyline);
    doc->RemoveFigure(polyline);
    return added;
}

// Text of the last confirmed slab thickness, "100" at first. It is returned by reference so that
// WorkArchitectFloorSlab can both offer it and overwrite it; documents share it, and it lasts
// until the program ends.
CString& FloorSlabThickness()
{
    static CString text = "100";
    return text;
}

// Both Press and IsWorking rely on this lookup, so a button added to kButtons needs a case here
// too; without one its press does nothing beyond Activate.
ArchitectCommand FindArchitectCommand(UINT id)
{
    switch (id) {
    case CArchitectBox::IDC_WALL: return &CmdArchitectWall;
    case CArchitectBox::IDC_SKETCH: return &CmdArchitectFloorPanel;
    case CArchitectBox::IDC_UPDATE: return &CmdArchitectUpdate;
    case CArchitectBox::IDC_FLOOR: return &CmdArchitectFloorSlab;
    case CArchitectBox::IDC_HOLE_CONTOUR: return &CmdArchitectHoleByContour;
    case CArchitectBox::IDC_STAIRS: return &CmdArchitectStairs;
    case CArchitectBox::IDC_SPIRAL_STAIRS: return &CmdArchitectSpiralStairs;
    case CArchitectBox::IDC_BOARD: return &CmdArchitectBoard;
    case CArchitectBox::IDC_TUMBA: return &CmdArchitectTumba;
    case CArchitectBox::IDC_TABLE: return &CmdArchitectTable;
    case CArchitectBox::IDC_ASSEMBLY: return &CmdArchitectAssembly;
    case CArchitectBox::IDC_CABINET: return &CmdArchitectCabinet;
    case CArchitectBox::IDC_WALL_CABINET: return &CmdArchitectWallCabinet;
    case CArchitectBox::IDC_HOLE: return &CmdArchitectHole;
    case CArchitectBox::IDC_HOLE_ARCH: return &CmdArchitectArch;
    case CArchitectBox::IDC_DOOR_WALL: return &CmdArchitectDoorInWall;
    case CArchitectBox::IDC_DOOR: return &CmdArchitectDoor;
    case CArchitectBox::IDC_COLUMN: return &CmdArchitectColumn;
    case CArchitectBox::IDC_WINDOW_IN_WALL: return &CmdArchitectWindowInWall;
    case CArchitectBox::IDC_WINDOW: return &CmdArchitectWindow;
    case CArchitectBox::IDC_SKIRTING: return &CmdArchitectSkirting;
    case CArchitectBox::IDC_TILE: return &CmdArchitectTile;
    case kIdcRoofByContour: return &CmdArchitectRoofByContour;
    case CArchitectBox::IDC_FENCE: return &CmdArchitectFence;
    case CArchitectBox::IDC_RAILING: return &CmdArchitectRailing;
    case CArchitectBox::IDC_ROOF: return &CmdArchitectRoof;
    case CArchitectBox::IDC_PORTAL_ROOF: return &CmdArchitectPortalRoof;
    case CArchitectBox::IDC_ROOF_BY_POINTS: return &CmdArchitectRoofByPoints;
    case CArchitectBox::IDC_DORMER: return &CmdArchitectDormer;
    default: return nullptr;
    }
}

CString CArchitectBox::ToolTipText(UINT id)
{
    return PageButtonTip(kButtons, std::size(kButtons), id, "Architector Page");
}

bool CArchitectBox::IsWorking(UINT id) { return FindArchitectCommand(id) != nullptr; }

CArchitectBox::CArchitectBox() : CDialog(IDD, nullptr) { CreateAsChild(nullptr); }

CArchitectBox::~CArchitectBox() = default;

bool CArchitectBox::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (!m_Initialised) InitButtons();
    return false;
}

void CArchitectBox::InitButtons()
{
    m_Initialised = 1;
    InitPageButtons(this, kButtons, std::size(kButtons), &ToolTipText, &IsWorking);
}

// Cancel stops the running command and leaves the page open: the base class's OnCancel is not
// called.
void CArchitectBox::OnCancel()
{
    if (CMainFrame* frame = GetMainFrame()) frame->RunCommand(cmd::kStop);
}

void CArchitectBox::OnButton(UINT id) { Press(id); }

// Prepares the view once per box, at the first press that finds a document: axes 1500 long and a
// range from -1000 to 9000 both ways, so 10000 units across with the origin near a corner. While
// there is no document the flag stays clear and the next press tries again.
void CArchitectBox::Activate()
{
    if (m_ViewPrepared) return;
    CVexoDoc* doc = GetActiveVexoDoc(true);
    if (!doc) return;
    m_ViewPrepared = true;
    doc->SetAxisLength(1500.0);
    if (CView3d* view = GetActiveView3d()) {
        view->SetViewAxes(CPoint3d(1, 0, 0), CPoint3d(0, 1, 0));
        view->SetViewBoxAndRedraw(-1000.0, 9000.0, -1000.0, 9000.0);
    }
}

void CArchitectBox::Press(UINT id)
{
    Activate();
    const ArchitectCommand command = FindArchitectCommand(id);
    if (!command) return;
    // "Эскиз" only opens the panel and leaves Repeat as it was.
    if (id != IDC_SKETCH) {
        // The lambda below captures nothing and reads this field when Repeat runs, so the latest
        // press is the one repeated.
        m_LastButton = id;
        SetRepeat(this, [](CObject* target) {
            if (auto* page = dynamic_cast<CArchitectBox*>(target)) page->Press(page->m_LastButton);
        });
    }
    CVexoDoc* doc = GetActiveVexoDoc(true);
    if (!doc) return;
    command(doc);
}

// ---- The commands ------------------------------------------------------------------------------

int CmdArchitectWall(CVexoDoc* doc)
{
    CFloorBox* panel = OpenFloorBox(doc);
    if (!panel) return 1;
    panel->NewWall();
    return 0;
}

int CmdArchitectFloorPanel(CVexoDoc* doc) { return OpenFloorBox(doc) ? 0 : 1; }

// With figures selected it rebuilds them at once; with none it starts a pick and returns that
// call's result. Figures that are neither solids nor groups are passed over. The first failure
// stops the loop with 1, and figures handled before it keep their rebuilt shape: with three solids
// of which the second fails, the first is updated and the third is not reached.
int CmdArchitectUpdate(CVexoDoc* doc)
{
    if (!doc) return 1;
    std::vector<CFigure*> selected;
    doc->GetSelectedFigures(selected);
    if (selected.empty()) return doc->MouseInputById(&WorkArchitectUpdate, IDS_PICK_SOLID, nullptr);
    CView3d* view = doc->GetView3d();
    for (CFigure* f : selected) {
        if (auto* solid = dynamic_cast<CSolid*>(f)) {
            int failing = 0;
            if (solid->UpdateFunction(&failing) != 0) {
                doc->FreeSelected();
                doc->RedrawActiveView();
                return 1;
            }
            solid->Unmark();
            if (view) solid->RefreshForView(view);
        } else if (auto* group = dynamic_cast<CGroup*>(f)) {
            // A group rebuilds its members; a broken one stops the command.
            if (group->UpdateMembers() != 0) {
                doc->FreeSelected();
                doc->RedrawActiveView();
                return 1;
            }
        }
        doc->RedrawActiveView();
    }
    doc->FreeSelected();
    doc->RedrawActiveView();
    return 0;
}

// Just the low 16 bits of flag are tested: 0x10000 would pass as a click, 1 would not. The
// function does not call end_scan, so after one solid, or a click that hits none, the pick goes
// on.
void WorkArchitectUpdate(int flag, CVexoDoc* doc, void* view)
{
    if ((flag & 0xFFFF) || !doc || !view) return;
    auto* solid = dynamic_cast<CSolid*>(doc->PickFigure(ViewOf(doc, view), kMaskSolid));
    if (!solid) return;
    int failing = 0;
    if (solid->UpdateFunction(&failing) == 0) {
        solid->Unmark();
        solid->RefreshForView(ViewOf(doc, view));
        // A member of a group: the whole group's members follow.
        if (solid->Grouped())
            if (CGroup* top = solid->GetTopGroup()) top->UpdateMembers();
    }
    doc->RedrawActiveView();
}

// Hands the press on as a command number worked out from the button id. doc is tested but not
// passed along, and 0 says the number was routed, not that anything was built. The table, assembly
// and cabinet commands below work the same way.
int CmdArchitectBoard(CVexoDoc* doc)
{
    CMainFrame* frame = GetMainFrame();
    if (!doc || !frame) return 1;
    frame->RouteCommand(cmd::ArchitectPageCommand(CArchitectBox::IDC_BOARD), nullptr);
    return 0;
}

// The cabinet with drawers is the furniture area's command.
int CmdArchitectTumba(CVexoDoc* doc)
{
    CMainFrame* frame = GetMainFrame();
    if (!doc || !frame) return 1;
    frame->RouteCommand(cmd::ArchitectPageCommand(CArchitectBox::IDC_TUMBA), nullptr);
    return 0;
}

int CmdArchitectTable(CVexoDoc* doc)
{
    CMainFrame* frame = GetMainFrame();
    if (!doc || !frame) return 1;
    frame->RouteCommand(cmd::ArchitectPageCommand(CArchitectBox::IDC_TABLE), nullptr);
    return 0;
}

int CmdArchitectAssembly(CVexoDoc* doc)
{
    CMainFrame* frame = GetMainFrame();
    if (!doc || !frame) return 1;
    frame->RouteCommand(cmd::ArchitectPageCommand(CArchitectBox::IDC_ASSEMBLY), nullptr);
    return 0;
}

// The kitchen cabinets are the furniture area's commands.
int CmdArchitectCabinet(CVexoDoc* doc)
{
    CMainFrame* frame = GetMainFrame();
    if (!doc || !frame) return 1;
    frame->RouteCommand(cmd::ArchitectPageCommand(CArchitectBox::IDC_CABINET), nullptr);
    return 0;
}

int CmdArchitectWallCabinet(CVexoDoc* doc)
{
    CMainFrame* frame = GetMainFrame();
    if (!doc || !frame) return 1;
    frame->RouteCommand(cmd::ArchitectPageCommand(CArchitectBox::IDC_WALL_CABINET), nullptr);
    return 0;
}

int CmdArchitectFloorSlab(CVexoDoc* doc)
{
    if (!doc) return 1;
    return doc->MouseInputById(&WorkArchitectFloorSlab, IDS_PICK_SKETCH, nullptr);
}

void WorkArchitectFloorSlab(int flag, CVexoDoc* doc, void* view)
{
    if ((flag & 0xFFFF) || !doc || !view) return;
    // Ends the pick before the figure is looked for, so the command takes one click: a miss
    // finishes it instead of waiting for another.
    doc->end_scan();
    CView3d* v = ViewOf(doc, view);
    // The conversion, the closing segment and the slab are one undo step;
    // a failure ends the group too, so one undo removes what was done.
    doc->BeginUndoGroup();
    bool converted = false;
    CSmartLine* line = PickSketch(doc, v, &converted);
    // converted lets EnsureClosed skip the undo copy for a sketch made a moment ago. If the user
    // declines to close it, the converted sketch stays in the document and one undo brings the
    // polyline back.
    if (!line || !EnsureClosed(doc, line, converted)) {
        doc->EndUndoGroup();
        doc->RedrawActiveView();
        return;
    }
    SetStatusText("Укажите тощину пола");
    CValueBox box(FloorSlabThickness());
    if (RunModalBox(box) != IDOK) {
        // Cancel leaves the outline as it was: the conversion and the
        // closing segment are taken back with their step.
        doc->EndUndoGroup();
        doc->GetUndo()->Undo();
        return;
    }
    FloorSlabThickness() = box.m_Text;
    // Opened before the thickness parameter is added, so that the parameter belongs to this
    // command: the failure branch takes it back, the success path moves it into the undo group
    // before that group ends.
    CCommandParams params(doc);
    CParametr* thickness = doc->AddParamAutoName(box.m_Text, nullptr);
    auto slab = std::make_unique<CSolid>();
    // The tests run left to right and stop at the first failure: no extrusion without a parameter,
    // no adding of a solid that failed to extrude. In this branch slab still owns the solid and
    // frees it on return.
    if (!thickness || slab->ExtrudeContour(line, 0, nullptr, thickness, 0) != 0 ||
        doc->AddFigure(slab.get(), 1) != 0) {
        params.PutBack();
        doc->EndUndoGroup();
        doc->RedrawActiveView();
        return;
    }
    CSolid* added = slab.release();
    added->SetTextureMapping(2000.0f, 3);
    if (v) added->RefreshForView(v);
    params.ToUndoGroup();
    doc->EndUndoGroup();
    doc->RedrawActiveView();
}

// Clears what an earlier run may have left, so the first click is taken for the solid even if that
// run stopped at step 2.
int CmdArchitectHoleByContour(CVexoDoc* doc)
{
    if (!doc) return 1;
    g_Hole.step = 1;
    g_Hole.solid.Reset();
    g_Hole.faceId = 0;
    return doc->MouseInputById(&WorkArchitectHoleByContour, IDS_PICK_SOLID, nullptr);
}

void WorkArchitectHoleByContour(int flag, CVexoDoc* doc, void* view)
{
    if (flag & 0xFFFF) {
        g_Hole.step = 1;
        g_Hole.solid.Reset();
        g_Hole.faceId = 0;
        return;
    }
    if (!doc || !view) return;
    CView3d* v = ViewOf(doc, view);
    if (g_Hole.step == 1) {
        // The solid and the face the hole starts from; a click beside them
        // keeps the command waiting.
        auto* solid = dynamic_cast<CSolid*>(doc->PickFigure(v, kMaskSolid));
        if (!solid) return;
        CSurface* face = solid->FindSurfaceInView(CurveCursorViewPoint(v), v);
        if (!face) return;
        // Written after both solid and face are known, so a failed click leaves the state at step
        // 1. The same work function takes the next click and finds step 2; the pick is not started
        // again.
        g_Hole.solid.Set(solid);
        g_Hole.faceId = solid->GetSurfaceIdOf(face);
        g_Hole.step = 2;
        SetStatusTextId(IDS_PICK_SKETCH2);
        return;
    }
    // Reset ahead of the returns below, so whichever is taken, the next run begins with the solid.
    // The solid and faceId are left alone because they are still read.
    g_Hole.step = 1;
    doc->end_scan();
    auto* solid = dynamic_cast<CSolid*>(g_Hole.solid.Get(doc));
    if (!solid) return;
    doc->BeginUndoGroup();
    CSmartLine* contour = PickSketch(doc, v);
    if (!contour) {
        doc->EndUndoGroup();
        return;
    }
    // Unlike the slab command, this one refuses an open contour and does not offer to close it. A
    // polyline that PickSketch has just turned into a sketch stays converted, as an undo step of
    // its own.
    if (!contour->IsClosed()) {
        doc->EndUndoGroup();
        ErrorBox("Указанный контур не замкнутый");
        return;
    }
    // The hole is a step of the solid's history that names the contour:
    // after the contour is edited, rebuilding the solid cuts it anew.
    doc->UndoCollectChanged(solid->Clone(TRUE));
    CCommandParams params(doc);
    if (MakeHoleByContour(*solid, *contour, static_cast<int>(g_Hole.faceId), 0) != 0) {
        // A refused cut has left the solid as it was.
        params.PutBack();
        doc->EndUndoGroup();
        doc->RedrawActiveView();
        return;
    }
    solid->RefreshForView(v);
    params.ToUndoGroup();
    doc->EndUndoGroup();
    doc->RedrawActiveView();
}
