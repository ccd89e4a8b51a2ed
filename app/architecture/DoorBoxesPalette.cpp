// The palette's door and opening commands: a free-standing door from the
// door dialog; a door in a wall and a bare opening or arch in a wall, each
// placed by picking the wall, dragging a marker along its axis and
// confirming the dialog. Each command's result is one undo step.
#include "app/architecture/DoorBoxes.h"

#include "app/architecture/WallBoxes.h"
#include "app/architecture/WindowBoxes.h"
#include "app/boxes/ValueBoxes.h"
#include "architecture/house_queries.h"
#include "architecture/door.h"
#include "architecture/opening_build.h"
#include "architecture/paramdata.h"
#include "architecture/smartline.h"
#include "architecture/smartwall.h"
#include "architecture/wall_openings.h"
#include "curves/segments/linkline.h"
#include "document/paramfunc.h"
#include "document/undo.h"
#include "document/vexodoc.h"
#include "history/parametr.h"
#include "platform/messages.h"
#include "solids/solid.h"
#include "view3d/window/View3d.h"

#include <algorithm>
#include <memory>
#include <set>

namespace {

constexpr UINT IDS_PICK_SOLID = 265;  // "Укажите, пожалуйста Тело."

// The program keeps one dialog per command; each shows its last values.
CDoorBox& FreeDoorBox()
{
    static CDoorBox box;
    return box;
}
CDoorBox& WallDoorBox()
{
    static CDoorBox box;
    return box;
}
CWallHoleBox& OpeningBox()
{
    static CWallHoleBox box;
    return box;
}

CView3d* ViewOf(CVexoDoc* doc, void* view) { return view ? static_cast<CView3d*>(view) : doc->GetView3d(); }

// Turns the view to the plan the first time a command runs in this program
// run, and to plan view every time.
void ToPlan(CView3d* view, bool& turned)
{
    if (!view) return;
    if (!turned) {
        view->SetStandardView(view3d::kCmdViewTop);
        turned = true;
    }
    view->SetPlanView();
    view->Redraw();
}

// A picked wall solid with the marker that slides along its axis.
struct Placement {
    CSolid* solid = nullptr;
    CSmartWall* wall = nullptr;
    CLinkLine* link = nullptr;
    double u = 0.0;       // position of the marker's middle, a fraction of the segment
    double length = 0.0;  // of the segment
};

// The wall's axis segment nearest to the cursor and the cursor's place on it.
bool FindPlace(Placement& p, const CPoint3d& cursor)
{
    CSmartLine* axis = p.wall->GetGener();
    if (!axis) return false;
    const int index = axis->NearestLinkXY(cursor);
    p.link = axis->GetLink(index, 0);
    if (!p.link) return false;
    p.length = p.link->GetLength();
    p.u = std::clamp(p.link->ParamOfPoint(cursor), 0.0, 1.0);
    return p.length > 0.0;
}

CPoint3d PointAt(const Placement& p, double u)
{
    CPoint3d out;
    p.link->PointAtFraction(u, out);
    return out;
}

// The marker's middle keeps half the opening's width from either end of
// its segment, so that the opening stays in the wall; an opening wider than
// the segment stays in its middle (and is refused when it is cut).
double KeepInSegment(const Placement& p, double w, double u)
{
    const double margin = std::min(0.5, w / 2.0 / p.length);
    return std::clamp(u, margin, 1.0 - margin);
}

// The marker box (w across, t deep, h high) stands centred on the axis
// point, across the wall; the user drags it until the button is released.
// Answers the distance of its left edge from the segment start.
double DragMarker(Placement& p, CView3d* view, double w, double h, double raise, const char* status)
{
    const double t = p.wall->GetThickness();
    p.u = KeepInSegment(p, w, p.u);
    auto* marker = new CSolid;
    marker->MakeCellBox(w, t, h);
    marker->SetRenderMode(3);
    CPoint3d P = PointAt(p, p.u), Q = PointAt(p, std::min(p.u + 0.0003, 1.0));
    if (p.u + 0.0003 > 1.0) {
        Q = P;
        P = PointAt(p, p.u - 0.0003);
    }
    CPoint3d X = Q - P;
    X.z = 0.0;
    X.Normalize();
    const CPoint3d Z(0, 0, 1);
    CPoint3d Y = X.Cross(Z);
    Y.Normalize();
    P = PointAt(p, p.u);
    marker->GeometryFromCS(P, X, Y, Z);
    const int side = p.wall->GetAxisSide();
    marker->Move(Y, side == 1 ? 0.0 : side == 2 ? -t / 2.0 : -t);
    marker->Move(X, -w / 2.0);
    marker->Move(Z, raise);
    if (view->AddTempFigure(marker) != 0) delete marker;
    SetStatusText(status);
    view->Redraw();
    int keys = 0, x = 0, y = 0;
    while (!view->TrackInput(view3d::kMsgLButtonUp, keys, x, y)) {
        const CPoint3d cursor = view->ClientToWorld(x, y);
        const double u = KeepInSegment(p, w, p.link->ParamOfPoint(cursor));
        if (CFigure* shown = view->GetLastTempFigure()) shown->MoveTo(PointAt(p, p.u), PointAt(p, u));
        p.u = u;
        view->Redraw();
    }
    return p.length * p.u - w / 2.0;
}

CSelectPrim SegmentRef(CSmartWall* wall, CLinkLine* link)
{
    CSelectPrim ref;
    ref.SetFigure(static_cast<const CFigure*>(wall));
    ref.SubIndex = link->m_id;
    return ref;
}

// Opens the undo group of a change to the picked wall: the wall solid
// (whose history gets the opening's step) and the wall itself (whose
// members get the door) are both kept as they were, so that one undo takes
// the door, its step and the wall's reference to it away together.
void BeginWallChange(CVexoDoc* doc, const Placement& p)
{
    doc->BeginUndoGroup();
    doc->UndoCollectChanged(p.solid->Clone(TRUE));
    doc->UndoCollectChanged(p.wall->Clone(TRUE));
}

// The wall solid under the cursor. In plan the ceiling lies over the walls
// (its underside flush with their tops): walls are looked for first, and
// any other solid only when no wall is there, to be told it is none.
CSolid* PickWallSolid(CVexoDoc* doc, CView3d* view)
{
    constexpr WORD kWallElement = 1;
    if (auto* wall = dynamic_cast<CSolid*>(doc->PickSolid(view, kWallElement))) return wall;
    return dynamic_cast<CSolid*>(doc->PickSolid(view, 0));
}

bool g_DoorTurned = false;
bool g_OpeningTurned = false;
int g_OpeningKind = 0;

}  // namespace

// ---- A free-standing door ----------------------------------------------------------------------------------

int CmdArchitectDoor(CVexoDoc* doc)
{
    if (!doc) return 1;
    CDoorBox& box = FreeDoorBox();
    if (RunModalBox(box) != IDOK) return 1;
    auto rec = std::make_unique<CParamDataDoor>();
    box.FillNewRecord(rec.get());
    box.WriteParam(rec.get(), nullptr);
    rec->m_DoorFlag = 1;
    // A free-standing door has no distance along a wall: bound to none.
    rec->m_IdDist = 0;
    doc->BeginUndoGroup();
    auto* door = new CDoor;
    if (doc->AddFigure(door, 0) != 0) {
        delete door;
        doc->EndUndoGroup();
        return 1;
    }
    door->m_Name = FormatString("Door-%d", static_cast<int>(door->m_ID));
    CParamDataDoor* given = rec.release();
    if (door->Create(given, nullptr, false) != 0) {
        // Nothing of a failed door stays (its record too, when no step took it).
        if (door->GetNumFunctions() == 0) delete given;
        doc->DeleteGroup(door);
        doc->EndUndoGroup();
        doc->RedrawActiveView();
        return 1;
    }
    doc->EndUndoGroup();
    doc->RedrawActiveView();
    return 0;
}

// ---- A door in a wall -------------------------------------------------------------------------------------

int CmdArchitectDoorInWall(CVexoDoc* doc)
{
    if (!doc) return 1;
    ToPlan(doc->GetView3d(), g_DoorTurned);
    return doc->MouseInputById(&WorkArchitectDoorInWall, IDS_PICK_SOLID, nullptr);
}

void WorkArchitectDoorInWall(int flag, CVexoDoc* doc, void* view)
{
    if ((flag & 0xFFFF) || !doc || !view) return;
    CView3d* v = ViewOf(doc, view);
    // A click on a door or window already there ends the command: the
    // door is not placed twice, and a double click edits it.
    if (PicksPlacedWindowOrDoor(doc, v)) {
        doc->end_scan();
        return;
    }
    Placement p;
    p.solid = PickWallSolid(doc, v);
    if (!p.solid) return;  // the command keeps waiting
    doc->end_scan();
    p.wall = GetWallOfSolid(doc, p.solid);
    if (!p.wall) {
        ErrorBox("Указанное тело не стена!\nДвери можно сделать только в стене.");
        return;
    }
    if (!FindPlace(p, v->GetCursorPoint())) return;
    CDoorBox& box = WallDoorBox();
    const double w = doc->EvalExpression(box.m_Width), h = doc->EvalExpression(box.m_Height);
    const double d = DragMarker(p, v, w, h, 0.0, "Двигайте, пожалуйста, двери вдоль стены");

    auto rec = std::make_unique<CParamDataDoor>();
    rec->m_SillLevel = 95.0;
    rec->m_DoorType = 1;
    rec->m_Wall = CSelectPrim(static_cast<const CFigure*>(p.wall));
    CCommandParams params(doc);
    CParametr* dist = doc->AddParamAutoName(FormatString("%6.2f", d), p.solid);
    if (dist) rec->m_IdDist = dist->m_Id;
    rec->m_IdWidth = rec->m_IdHeight = 0;
    box.ReadParamSizes(rec.get(), p.solid);
    const INT_PTR answer = RunModalBox(box);
    v->ClearTemporaries();
    if (answer != IDOK) {
        params.PutBack();
        v->Redraw();
        return;
    }
    box.WriteParam(rec.get(), p.solid);
    rec->m_AxisSegment = SegmentRef(p.wall, p.link);
    const std::set<CFigure*> before = AllFigures(doc);
    BeginWallChange(doc, p);
    if (InsertDoorInWall(p.solid, rec.release(), 0) != 0) {
        // A door that cannot be made leaves nothing behind: no cut, no
        // door, no parameter and no step to undo.
        TakeBackOpening(doc, p.solid, before, params);
    } else {
        params.ToUndoGroup();
        doc->EndUndoGroup();
    }
    p.solid->Tessellate(2.0, 0);
    doc->RedrawActiveView();
    // The next door.
    doc->MouseInputById(&WorkArchitectDoorInWall, IDS_PICK_SOLID, nullptr);
}

// ---- Openings and arches ----------------------------------------------------------------------------------

namespace {

int StartOpening(CVexoDoc* doc, int kind)
{
    if (!doc) return 1;
    g_OpeningKind = kind;
    CView3d* view = doc->GetView3d();
    if (!view) return 1;
    ToPlan(view, g_OpeningTurned);
    return doc->MouseInputById(&WorkArchitectOpening, IDS_PICK_SOLID, nullptr);
}

}  // namespace

int CmdArchitectHole(CVexoDoc* doc) { return StartOpening(doc, 0); }
int CmdArchitectArch(CVexoDoc* doc) { return StartOpening(doc, 1); }

void WorkArchitectOpening(int flag, CVexoDoc* doc, void* view)
{
    if ((flag & 0xFFFF) || !doc || !view) return;
    doc->end_scan();
    CView3d* v = ViewOf(doc, view);
    Placement p;
    p.solid = PickWallSolid(doc, v);
    if (!p.solid) return;
    p.wall = GetWallOfSolid(doc, p.solid);
    if (!p.wall) {
        ErrorBox("Указанное тело не стена!\nПроем можно сделать только в стене.");
        return;
    }
    if (!FindPlace(p, v->GetCursorPoint())) return;
    CWallHoleBox& box = OpeningBox();
    const double w = doc->EvalExpression(box.m_Width), h = doc->EvalExpression(box.m_Height);
    const double d = DragMarker(p, v, w, h, 0.0, "Двигайте, пожалуйста, Проем вдоль стены");

    CCommandParams params(doc);
    CParametr* width = doc->AddParamAutoName(box.m_Width, p.solid);
    CParametr* height = doc->AddParamAutoName(box.m_Height, p.solid);
    CParametr* dist = doc->AddParamAutoName(FormatString("%6.2f", d), p.solid);
    box.ReadParam(width, height, dist, g_OpeningKind == 0 ? 100.0 : 0.0, g_OpeningKind);
    const INT_PTR answer = RunModalBox(box);
    v->ClearTemporaries();
    if (answer != IDOK || !width || !height || !dist) {
        params.PutBack();
        v->Redraw();
        return;
    }
    // The dialog shows the parameters just made under their own names: a
    // changed text is their new expression (no question about a name the
    // command itself took), another name makes or takes that parameter.
    DWORD widthId = width->m_Id, heightId = height->m_Id, distId = dist->m_Id;
    CParamDataWall* wallData = WallRecordOfSolid(p.solid);
    if (!wallData || ApplyOpeningParam(p.solid, widthId, box.m_WidthName, box.m_Width) != 0 ||
        ApplyOpeningParam(p.solid, heightId, box.m_HeightName, box.m_Height) != 0 ||
        ApplyOpeningParam(p.solid, distId, dist->GetName(), box.m_Distance) != 0) {
        params.PutBack();
        v->Redraw();
        return;
    }
    width = p.solid->GetParametr(widthId);
    height = p.solid->GetParametr(heightId);
    const double level = doc->EvalExpression(box.m_Level);
    g_OpeningKind = box.m_Type;
    const CSelectPrim segment = SegmentRef(p.wall, p.link);
    const std::set<CFigure*> before = AllFigures(doc);
    BeginWallChange(doc, p);
    if (CutDoorOpening(p.solid, p.wall, &segment, dist, level, nullptr, wallData, width, height, g_OpeningKind, 0) !=
        0) {
        // A refused opening leaves the wall and the table as they were:
        // nothing to undo.
        TakeBackOpening(doc, p.solid, before, params);
    } else {
        params.ToUndoGroup();
        doc->EndUndoGroup();
    }
    p.solid->Tessellate(2.0, 0);
    doc->RedrawActiveView();
}
