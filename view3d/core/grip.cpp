#include "view3d/core/grip.h"

#include "curves/segments/linkline.h"
#include "document/figure.h"

#include "document/vexodoc.h"
#include "geometry/plane.h"
#include "platform/messages.h"
#include "view3d/core/glcolor.h"
#include "view3d/core/picker.h"

#include <GL/gl.h>

#include <cmath>

namespace {
// Grips find their primitives' points through the document.
bool PointOfPrim(CVexoDoc* doc, const CSelectPrim& prim, CPoint3d& out)
{
    return doc && doc->GetPointOfPrim(&prim, &out) == 0;
}

GripPointLookup g_PointLookup = &PointOfPrim;
}

void SetGripPointLookup(GripPointLookup lookup) { g_PointLookup = lookup; }

CGrip::CGrip(const CPoint3d& point) : m_Point(point)
{
    for (CPoint3d& c : m_Corners) c = point;
}

CGrip::CGrip(const CPoint3d& point, const CPoint3d& axis) : CGrip(point)
{
    m_OnAxis = 1;
    m_Axis = axis;
    m_Color = kAxisColor;
}

void CGrip::SetTarget(GripMoveFn onMove, const CSelectPrim& prim, CGrip* link, int index, GripEndFn onEnd)
{
    m_OnMove = onMove;
    m_Prim = prim;
    m_PrimType = prim.Kind;
    m_Link = link;
    m_Index = index;
    m_OnEnd = onEnd;
}

void CGrip::Draw3D(const CPickView* view) const
{
    if (!view) return;
    const double h = view->GetPickTolerance() / 3.0;
    glDisable(GL_LIGHTING);
    SetGLColor(m_Color);
    glBegin(GL_POLYGON);
    glVertex3d(m_Corners[0].x - h, m_Corners[0].y - h, m_Corners[0].z);
    glVertex3d(m_Corners[1].x + h, m_Corners[1].y - h, m_Corners[1].z);
    glVertex3d(m_Corners[2].x + h, m_Corners[2].y + h, m_Corners[2].z);
    glVertex3d(m_Corners[3].x - h, m_Corners[3].y + h, m_Corners[3].z);
    glEnd();
}

bool CGrip::HitTest(const CPickView* view, int, int x, int y) const
{
    if (!view) return false;
    if (view->IsPerspective()) {
        // The cursor's world point lies on the near plane, so compare
        // where the grip shows on the screen with the cursor instead.
        CPoint3d w;
        if (!view->Project(m_Point, w)) return false;
        return std::hypot(w.x - x, w.y - y) < view->GetPickTolerance();
    }
    // In the view plane: the cursor's world point has view depth 0, the
    // grip need not.
    CPoint3d g = m_Point, c = view->ClientToWorld(x, y);
    g.ToViewAxes(view->ViewMatrix());
    c.ToViewAxes(view->ViewMatrix());
    return std::hypot(g.x - c.x, g.y - c.y) < view->GetPickTolerance();
}

void CGrip::Move(const CPoint3d& dir, double dist)
{
    const CPoint3d step = dir * dist;
    m_Point += step;
    for (CPoint3d& c : m_Corners) c += step;
}

void CGrip::UpdateFromPick(CVexoDoc* doc)
{
    if (m_PrimType == -1 || !g_PointLookup) return;
    CPoint3d p;
    if (!g_PointLookup(doc, m_Prim, p)) return;
    m_Point = p;
    for (CPoint3d& c : m_Corners) c = p;
}

bool CGrip::DragStep(const CPoint3d& cursor)
{
    CPoint3d c = cursor;
    if (m_OnAxis) {
        // Keep the grip on its axis: where the axis meets the plane through
        // the cursor point perpendicular to it.
        CPlane plane(c, m_Axis);
        CPoint3d onAxis;
        if (plane.IntersectLineDir(m_Point, m_Axis, onAxis) == 0) c = onAxis;
        else c = m_Point;
    }
    CPoint3d u = c - m_Point;
    const double d = u.Length();
    if (d < 1e-6)
        u = CPoint3d();
    else
        u *= 1.0 / d;
    Move(u, d);
    if (m_OnMove && m_OnMove(m_Prim, u, d) == 0) return false;
    return true;
}

int CGrip::Drag(CPickView* view, int keyFlags, int x, int y)
{
    if (!view) return 0;
    SetStatusText("Двигайте ручку");
    while (!view->TrackInput(view3d::kMsgLButtonUp, keyFlags, x, y)) {
        if (!DragStep(view->GetCursorPoint())) break;
        view->Redraw();
    }
    return m_OnEnd ? m_OnEnd(m_Prim) : 0;
}

// ---- Grips of composite-curve segments -------------------------------------------

namespace {

// A segment asks for one grip per point; the grip goes to the active
// document, reports its drags to the segment's callback and its release to
// the end callback registered for that callback.
void MakeLinkGrip(const CPoint3d& point, LinkGripFn onMove, const CSelectPrim& prim, void* /*user*/)
{
    CVexoDoc* doc = GetActiveDocumentForFigures();
    if (!doc) return;
    auto* grip = new CGrip(point);
    grip->SetTarget(onMove, prim, nullptr, prim.Index, GetLinkGripEnd(onMove));
    doc->AddGrip(grip);
}

struct InstallLinkGrips {
    InstallLinkGrips() { SetLinkGripMaker(MakeLinkGrip); }
} g_InstallLinkGrips;

}  // namespace
