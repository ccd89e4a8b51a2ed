// A window in a wall: the wall solid's "Window in Wall" step, the window's
// place on the wall axis, its plan opening outline, the distance dimension
// and the grip that slides it along the wall.
#include "architecture/window.h"

#include "architecture/opening_build.h"
#include "architecture/paramdata.h"
#include "architecture/smartline.h"
#include "architecture/smartwall.h"
#include "architecture/wall_solid.h"
#include "curves/pointlist/line.h"
#include "curves/segments/arc.h"
#include "curves/segments/linkline.h"
#include "document/paramfunc.h"
#include "document/undo.h"
#include "document/vexodoc.h"
#include "geometry/systemcoord.h"
#include "history/parametr.h"
#include "platform/messages.h"
#include "sketch/dimens.h"
#include "solids/solid.h"

#include <cmath>
#include <memory>

namespace {

// The wall record of the solid's first step, or null.
CParamDataWall* WallRecordOf(CSolid& solid)
{
    auto* first = solid.GetNumFunctions() ? dynamic_cast<CParamFunction*>(solid.GetFunction(0)) : nullptr;
    return first ? dynamic_cast<CParamDataWall*>(first->GetParamData()) : nullptr;
}

// The wall group the solid is the first member of.
CSmartWall* WallOfSolid(CSolid& solid, CParamDataWindow& data)
{
    if (solid.m_SmartWall) return solid.m_SmartWall;
    CVexoDoc* doc = solid.m_pDoc ? solid.m_pDoc : GetActiveDocumentForFigures();
    CSelectPrim ref = data.m_Wall;
    return doc ? dynamic_cast<CSmartWall*>(doc->GetFigureOfPrim(&ref)) : nullptr;
}

}  // namespace

int InsertWindowInWall(CSolid* solid, CParamDataWindow* data, int op)
{
    if (!solid || !data) return ErrorBox("CParamDataWindow==NULL"), 1;
    CVexoDoc* doc = solid->m_pDoc ? solid->m_pDoc : GetActiveDocumentForFigures();
    if (!doc) return 1;
    CParamDataWall* wallData = WallRecordOf(*solid);
    CSmartWall* wall = WallOfSolid(*solid, *data);
    if (!wall) return ErrorBox("Wall==NULL"), 1;
    data->m_Wall = CSelectPrim(static_cast<const CFigure*>(wall));
    data->m_WinWord = 0;
    CParametr* width = solid->GetParametr(data->m_IdWidth);
    CParametr* height = solid->GetParametr(data->m_IdHeight);
    CParametr* dist = solid->GetParametr(data->m_IdDist);
    CSystemCoord cs;
    const int number = op ? op : solid->GetNextOperation();
    if (CutOpening(solid, &data->m_AxisSegment, dist, data->m_SillLevel, wallData, width, height,
                   OpeningShapeOfWindow(data->m_WindowType), &cs, number) != 0)
        return 1;

    CWindow1* window = nullptr;
    if (op == 0) {
        window = new CWindow1;
        if (AddFigureToOwnerPart(wall, window) != 0) {
            delete window;
            return 1;
        }
        window->InitDefaults();
        data->m_WindowFigure = CSelectPrim(static_cast<const CFigure*>(window));
        auto* copy = static_cast<CParamDataWindow*>(data->Clone());
        if (!copy) return 1;
        if (!window->Create(copy, 0)) {
            // A first build that failed recorded no step: its record is ours.
            if (!window->Record()) delete copy;
            return 1;
        }
    } else {
        CSelectPrim ref = data->m_WindowFigure;
        window = dynamic_cast<CWindow1*>(doc->GetFigureOfPrim(&ref));
        if (!window) return ErrorBox("CWindow1 not found!"), 1;
        // The window's own record follows the step's (the dialog edits the
        // step's record).
        CParamDataWindow* own = window->Record();
        if (own && own != data) *own = *data;
        if (!window->Create(own ? own : data, op)) return 1;
    }
    CSystemCoord build;
    window->GetBuildSystem(&build);
    // The window's face (z 0) on the middle of the wall (where the opening's
    // frame stands), its bottom on the sill.
    const CPoint3d X = cs.m_AxisX, Y = cs.m_AxisY, Z = cs.m_AxisZ;
    const CPoint3d origin = cs.m_Origin;
    window->GeometryFromCS(origin, X, Y, Z);
    window->m_Origin = origin;
    if (op == 0) {
        wall->AddFigure(window);
        auto* record = static_cast<CParamDataWindow*>(data->Clone());
        if (!record || AddStepWithRecord(*solid, kStepWindowInWall, record) != 0) return 1;
    }
    wall->CollectWindows();
    wall->UpdatePlanOutline();
    return 0;
}

void CWindow1::EditProperties()
{
    CParamDataWindow* own = Record();
    CSmartWall* wall = own && !own->m_WinWord ? Wall(own) : nullptr;
    CSolid* solid = wall ? wall->GetSolid() : nullptr;
    if (!solid) {
        if (EditParams() && m_pDoc) m_pDoc->RedrawActiveView();
        return;
    }
    CVexoDoc* doc = solid->m_pDoc ? solid->m_pDoc : m_pDoc;
    for (int i = 0; i < solid->GetNumFunctions(); ++i) {
        auto* step = dynamic_cast<CParamFunction*>(solid->GetFunction(i));
        auto* rec = step ? dynamic_cast<CParamDataWindow*>(step->GetParamData()) : nullptr;
        if (!rec || step->m_Code != kStepWindowInWall) continue;
        CSelectPrim ref = rec->m_WindowFigure;
        if (!doc || doc->GetFigureOfPrim(&ref) != this) continue;
        // The dialog changes the record and the parameters; both, and
        // the wall and window rebuilt from them, are one step to undo.
        CParamChangeUndo undo(doc, solid->m_PartID);
        if (rec->Edit(solid) != 0) return;
        // Type, bars or sill may have changed without any parameter: the
        // solid is built again whatever changed.
        solid->Rebuild(1);
        solid->Tessellate(2.0, 0);
        // Written after the rebuild: the window's frame and glass are made
        // anew under new ids, and the undo must take those away and bring
        // the old ones back.
        undo.Write();
        doc->SetModifiedFlag(true);
        doc->RedrawActiveView();
        return;
    }
}

// ---- Placement ----------------------------------------------------------------------------------------------

bool CWindow1::PlaceInWall()
{
    CParamDataWindow* data = Record();
    CSmartWall* wall = Wall(data);
    CSmartLine* axis = wall ? wall->GetGener() : nullptr;
    CLinkLine* segment = axis ? axis->GetLinkById(data->m_AxisSegment.SubIndex) : nullptr;
    if (!segment || GetNumElements() == 0 || !GetElement(0)) return false;
    CVexoDoc* doc = m_pDoc ? m_pDoc : GetActiveDocumentForFigures();
    CParametr* dist = doc ? doc->GetParamById(m_PartID, data->m_IdDist) : nullptr;
    if (!dist) return ErrorBox("Parameter m_distX==NULL"), true;
    CParametr* width = WidthParam(data);
    if (!width) return false;
    const double d = dist->m_Value, W = width->m_Value;
    CPoint3d a, b;
    if (segment->PointAtLength(d, a) != 0 || segment->PointAtLength(d + W, b) != 0) return false;
    m_Position = a;
    m_Direction.SetUnitDirection(a, b);
    const CPoint3d Z(0, 0, 1);
    CPoint3d N = m_Direction.Cross(Z);
    N.Normalize();
    const double t = wall->GetThickness();
    const int side = wall->GetAxisSide();
    const double offset = side == 0 ? -t / 2.0 : side == 1 ? t / 2.0 : 0.0;
    const double depth = (dynamic_cast<CArc*>(segment) ? 1.4 : 1.1) * t;
    delete m_OpeningOutline;
    m_OpeningOutline = new CLine(CPoint3d(0, offset - depth / 2.0, 0), W, depth);
    m_OpeningOutline->PointsFromCS(m_Position, m_Direction, N, Z);
    // One raise by the sill level: the outline lies at the opening's bottom.
    m_OpeningOutline->Move(Z, data->m_SillLevel);
    UpdateDistanceDimension();
    return true;
}

bool CWindow1::UpdateDistanceDimension()
{
    CParamDataWindow* data = Record();
    CSmartWall* wall = Wall(data);
    CSmartLine* axis = wall ? wall->GetGener() : nullptr;
    CLinkLine* segment = axis ? axis->GetLinkById(data->m_AxisSegment.SubIndex) : nullptr;
    if (!segment || GetNumElements() == 0) return false;
    CVexoDoc* doc = m_pDoc ? m_pDoc : GetActiveDocumentForFigures();
    CParametr* dist = doc ? doc->GetParamById(m_PartID, data->m_IdDist) : nullptr;
    if (!dist) return false;
    CPoint3d a = segment->PointXYZ(0), b;
    if (segment->PointAtLength(dist->m_Value, b) != 0) return false;
    a.z = 0.0;
    b.z = 0.0;
    delete m_DistDimension;
    m_DistDimension = new CDimens3D(a, b, dist, 0);
    return true;
}

void CWindow1::DrawInWall(CView3d* view)
{
    if (m_OpeningOutline) m_OpeningOutline->Draw3D(view);
    CVexoDoc* doc = m_pDoc ? m_pDoc : GetActiveDocumentForFigures();
    if (m_DistDimension && doc) m_DistDimension->DrawLines3D(view, m_Color, doc, m_PartID);
}

CLine* CWindow1::GetOpeningOutline()
{
    if (!m_OpeningOutline) PlaceInWall();
    return m_OpeningOutline;
}

void CWindow1::MoveAlongWall(const CPoint3d& direction, double distance)
{
    CParamDataWindow* data = Record();
    CSmartWall* wall = Wall(data);
    CSmartLine* axis = wall ? wall->GetGener() : nullptr;
    CLinkLine* segment = axis ? axis->GetLinkById(data->m_AxisSegment.SubIndex) : nullptr;
    if (!segment || GetNumElements() == 0) return;
    CVexoDoc* doc = m_pDoc ? m_pDoc : GetActiveDocumentForFigures();
    CParametr* dist = doc ? doc->GetParamById(m_PartID, data->m_IdDist) : nullptr;
    if (!dist) return;
    wall->m_NeedsRebuild = 1;
    // The grip may be dragged any way: its part along the wall counts.
    const double value = dist->m_Value + distance * direction.Dot(m_Direction);
    dist->SetExpression(FormatString("%6.2f", value), doc->GetParamOwner(dist));
    PlaceInWall();
    wall->UpdatePlanOutline();
}

namespace {

BYTE WindowGripMoved(CSelectPrim& prim, const CPoint3d& dir, double dist)
{
    return CWindow1::OnWindowGripMoved(&prim, dir, dist) ? 1 : 0;
}

// The drag's end: the wall's solid follows the new distance.
int WindowGripReleased(CSelectPrim& prim)
{
    CVexoDoc* doc = GetActiveDocumentForFigures();
    auto* window = doc ? dynamic_cast<CWindow1*>(doc->GetFigureOfPrim(&prim)) : nullptr;
    CSmartWall* wall = window ? window->Wall(window->Record()) : nullptr;
    if (wall && wall->GetSolid()) {
        wall->m_NeedsRebuild = 0;
        wall->GetSolid()->Rebuild(1);
        wall->CollectWindows();
        wall->UpdatePlanOutline();
    }
    if (doc) doc->UpdateGrips();
    return 0;
}

}  // namespace

bool CWindow1::OnWindowGripMoved(const CSelectPrim* ref, const CPoint3d& direction, double distance)
{
    CVexoDoc* doc = GetActiveDocumentForFigures();
    if (!doc || !ref) return false;
    CSelectPrim whole = *ref;
    if (auto* window = dynamic_cast<CWindow1*>(doc->GetFigureOfPrim(&whole))) window->MoveAlongWall(direction, distance);
    return true;
}

void CWindow1::AddGrip()
{
    LinkGripMaker maker = GetLinkGripMaker();
    if (!maker) return;
    SetLinkGripEnd(&WindowGripMoved, &WindowGripReleased);
    CSelectPrim ref;
    ref.SetFigure(static_cast<const CFigure*>(this));
    maker(m_Position, &WindowGripMoved, ref, nullptr);
    SetGripShown();
}

// ---- What the wall asks of its windows --------------------------------------------------------------------

namespace {

WallOpeningHooks g_Before;

void PlaceOpening(CFigure* opening, CSmartWall* wall)
{
    if (auto* w = dynamic_cast<CWindow1*>(opening)) w->PlaceInWall();
    else if (g_Before.placeInWall) g_Before.placeInWall(opening, wall);
}

CLine* OutlineOfOpening(CFigure* opening, CSmartWall* wall)
{
    if (auto* w = dynamic_cast<CWindow1*>(opening)) return w->GetOpeningOutline();
    return g_Before.openingOutline ? g_Before.openingOutline(opening, wall) : nullptr;
}

// The grip that slides a window along its wall while the wall is edited.
void AddOpeningGrip(CFigure* opening)
{
    if (auto* w = dynamic_cast<CWindow1*>(opening)) w->AddGrip();
    else if (g_Before.addGrip) g_Before.addGrip(opening);
}

void ClearOpeningGrip(CFigure* opening)
{
    if (auto* w = dynamic_cast<CWindow1*>(opening)) w->ClearGripShown();
    else if (g_Before.clearGrip) g_Before.clearGrip(opening);
}

void DrawOpeningInWall(CFigure* opening, CView3d* view)
{
    if (auto* w = dynamic_cast<CWindow1*>(opening)) w->DrawInWall(view);
    else if (g_Before.drawInWall) g_Before.drawInWall(opening, view);
}

}  // namespace

void InstallWindowWallHooks()
{
    WallOpeningHooks hooks = GetWallOpeningHooks();
    if (hooks.placeInWall == &PlaceOpening) return;
    // Other openings (doors) keep what was installed for them.
    g_Before = hooks;
    hooks.placeInWall = &PlaceOpening;
    hooks.openingOutline = &OutlineOfOpening;
    hooks.addGrip = &AddOpeningGrip;
    hooks.clearGrip = &ClearOpeningGrip;
    hooks.drawInWall = &DrawOpeningInWall;
    SetWallOpeningHooks(hooks);
}
