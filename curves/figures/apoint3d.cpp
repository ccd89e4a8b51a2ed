/*
 * Implements a figure that is nothing but one position, so its operations come down to work on
 * m_Point. Changes of place, scale or axes run the CFigure part first and then apply the same
 * change to m_Point. Picking takes two steps: PickPoint or PickPointInView fills a CSelectPrim and
 * returns a distance, and GetPoint later turns that record back into the position.
 */
#include "curves/figures/apoint3d.h"

#include "curves/figures/curveview.h"
#include "curves/pointlist/lineenv.h"
#include "platform/archive.h"
#include "platform/cstring.h"
#include "platform/messages.h"
#include "platform/resources.h"

#include <GL/gl.h>

#include <cmath>
#include <new>

IMPLEMENT_SERIAL(CAPoint3d, CFigure, VERSIONABLE_SCHEMA | 1)

namespace {
constexpr UINT IDS_POINT = 103;  // "Точка"
constexpr COLORREF kHighlightMark = 0xFEFEFE;
}  // namespace

CAPoint3d::CAPoint3d() : CFigure(FIG_TYPE_POINT, kPointColor) {}

CAPoint3d::CAPoint3d(const CPoint3d& p) : CFigure(FIG_TYPE_POINT, kPointColor), m_Point(p)
{
    m_Name = FormatString("Point %d", static_cast<int>(m_ID));
}

CAPoint3d::CAPoint3d(const CAPoint3d& src) : CFigure(FIG_TYPE_POINT, src.m_Color)
{
    CFigure::CopyFrom(&src);
    m_Point = src.m_Point;
}

void CAPoint3d::Serialize(CArchive& ar)
{
    CFigure::Serialize(ar);
    if (ar.IsStoring()) ar << m_Point.x << m_Point.y << m_Point.z;
    else ar >> m_Point.x >> m_Point.y >> m_Point.z;
}

CFigure* CAPoint3d::Clone(BOOL keepId)
{
    auto* copy = new (std::nothrow) CAPoint3d(*this);
    if (!copy) {
        ErrorBoxId(323);
        return nullptr;
    }
    // The copy constructor takes over the contents; which identity the copy carries is settled
    // here from keepId, before the copy is handed out.
    copy->TakeCloneIdentity(*this, keepId);
    return copy;
}

int CAPoint3d::CopyFrom(const CFigure* src)
{
    if (CFigure::CopyFrom(src) != 0) return 1;
    // A source that is some other kind of figure still goes through the base copy and returns 0;
    // only the position is then left alone.
    if (const auto* p = dynamic_cast<const CAPoint3d*>(src)) m_Point = p->m_Point;
    return 0;
}

void CAPoint3d::Draw2D(CView2d* view, CDC* dc, double x0, double y0, double k, double)
{
    const auto device = CurveOpenDC(dc);
    if (!device) return;
    // A plain point has no length to limit its mark by.
    CurveDrawKnot2D(view, device.get(), m_Point, x0, y0, k, 1e300, m_Color, 0);
}

void CAPoint3d::Draw3D(CView3d* view)
{
    if (!CurveIsLinePass()) return;
    // Lighting would shade the mark, so it is off while the plain colour is drawn. It is switched
    // on again afterwards, whatever its state was before.
    glDisable(GL_LIGHTING);
    CurveDrawPoint(view, m_Point, (m_Flags & FIG_HIGHLIGHTED) ? kHighlightMark : m_Color, 6.0f);
    glEnable(GL_LIGHTING);
}

void CAPoint3d::GeometryToCS(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z)
{
    CFigure::GeometryToCS(o, X, Y, Z);
    m_Point.ToLocalAxes(o, X, Y, Z);
}

void CAPoint3d::GeometryFromCS(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z)
{
    CFigure::GeometryFromCS(o, X, Y, Z);
    m_Point.ToWorldAxes(o, X, Y, Z);
}

double CAPoint3d::DistanceXY(const CPoint3d& p) { return std::hypot(p.x - m_Point.x, p.y - m_Point.y); }

double CAPoint3d::DistanceInView(const CPoint3d& p, CView3d* view)
{
    CPoint3d w;
    // A position that cannot be projected has no place in the window, so it counts as no hit.
    if (!CViewProjection::OfView(view).Project(m_Point, w)) return NO_HIT;
    return std::hypot(p.x - w.x, p.y - w.y);
}

void CAPoint3d::GetBoundBoxCS(const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z, CBoundBox& box)
{
    // The point's place along the given axes, widened so a lone point still
    // gives the view something to frame.
    const CPoint3d c = X * m_Point.x + Y * m_Point.y + Z * m_Point.z;
    box.AddPoint(c - CPoint3d(10, 10, 10));
    box.AddPoint(c + CPoint3d(10, 10, 10));
}

BOOL CAPoint3d::IsInsideRect(const CPoint3d& a, const CPoint3d& b, CView3d* view)
{
    CPoint3d w;
    if (!CViewProjection::OfView(view).Project(m_Point, w)) return FALSE;
    // The corners may come in any order, since the smaller and larger coordinates are sorted out
    // here; a point exactly on the edge counts as inside.
    return w.x >= std::fmin(a.x, b.x) && w.x <= std::fmax(a.x, b.x) && w.y >= std::fmin(a.y, b.y) &&
           w.y <= std::fmax(a.y, b.y);
}

void CAPoint3d::Move(const CPoint3d& dir, double t)
{
    CFigure::Move(dir, t);
    m_Point += dir * t;
}

void CAPoint3d::MoveTo(const CPoint3d& from, const CPoint3d& to)
{
    CPoint3d dir;
    const double d = dir.SetUnitDirectionLen(from, to);
    // So short a step gives no dependable direction, and nothing moves. From (0,0,0) to (3,4,0)
    // the direction is (0.6,0.8,0) and d is 5, which Move multiplies back to (3,4,0).
    if (d < 1e-6) return;
    Move(dir, d);
}

void CAPoint3d::Scale(const CPoint3d& c, double kx, double ky, double kz)
{
    CFigure::Scale(c, kx, ky, kz);
    m_Point.ScaleAbout(c, kx, ky, kz);
}

void CAPoint3d::MirrorLocalZ()
{
    CFigure::MirrorLocalZ();
    m_Point.z = -m_Point.z;
}

namespace {
void WriteCoordinates(std::FILE* file, const CPoint3d& p)
{
    std::fprintf(file, " x=%-6.2f ,y=%-6.2f, z=%-6.2f\n", p.x, p.y, p.z);
}
}  // namespace

void CAPoint3d::WriteInfo(CString, std::FILE* file)
{
    if (!file) return;
    CFigure::WriteInfo(LoadResString(IDS_POINT), file);
    WriteCoordinates(file, m_Point);
}

void CAPoint3d::WriteHeader(std::FILE* file)
{
    if (!file) return;
    std::fprintf(file, "%s\n", LoadResString(IDS_POINT).GetString());
    CFigure::WriteHeader(file);
    WriteCoordinates(file, m_Point);
}

double CAPoint3d::PickPoint(const CPoint3d& p, CSelectPrim* prim)
{
    if (!prim) return NO_HIT;
    prim->SetFigure(this);
    prim->Index = 0;
    return Distance3d(p, m_Point);
}

double CAPoint3d::PickPointInView(const CPoint3d& p, CView3d* view, CSelectPrim* prim)
{
    if (!prim) return NO_HIT;
    prim->SetFigure(this);
    prim->Index = 0;
    return DistanceInView(p, view);
}

int CAPoint3d::GetPoint(const CSelectPrim* prim, CPoint3d& out)
{
    if (!prim) return 1;
    // A record filled by another figure is refused, as its Index would mean nothing here.
    if (prim->ID != m_ID) {
        ErrorBox("prim->ID!=m_ID!");
        return 1;
    }
    if (prim->Index > 0) {
        ErrorBox("BAD index of point!");
        return 1;
    }
    out = m_Point;
    return 0;
}

// Leaves points as it was, so the caller must have set the pointer before the call.
int CAPoint3d::Crossing(CContour*, CPoint3d*&) { return 0; }
