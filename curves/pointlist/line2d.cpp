/*
 * Keeps a plan polyline in one C-heap block of 12-byte records and edits, joins, measures, draws
 * and archives it. Init, Resize, DeletePoint and Serialize replace or resize the block and set m_n
 * with it, so the loops elsewhere rely on m_n alone. The block has no reserve: adding points
 * reallocates it, and a pointer or reference into m_Points must be taken again afterwards. Heights
 * do not exist here; where a 3D point is needed, z is filled in as a constant.
 */
#include "curves/pointlist/line2d.h"

#include "curves/pointlist/lineutil.h"
#include "platform/archive.h"
#include "platform/exceptions.h"
#include "platform/messages.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

using namespace lineutil;

IMPLEMENT_SERIAL(CLine2D, CObject, 1)

namespace {

void NoMemory() { CurveErrorId(323, "Проблемма с памятью!"); }

inline double PointDist(const CLine2DPoint& a, const CLine2DPoint& b) { return Dist2d(a.x, a.y, b.x, b.y); }

}  // namespace

CLine2D::CLine2D() { Init(0); }

// A constructor has no result to return, so when Init runs out of memory the line is simply left
// empty.
CLine2D::CLine2D(const CPoint2f& a, const CPoint2f& b)
{
    if (Init(2) == 0) {
        m_Points[0].x = a.x;
        m_Points[0].y = a.y;
        m_Points[1].x = b.x;
        m_Points[1].y = b.y;
    }
}

CLine2D::CLine2D(const CPoint2f* pts, int n)
{
    // A null array is turned into a count of 0, which makes Init succeed with no points.
    if (Init(pts ? n : 0) == 0 && pts) {
        for (int i = 0; i < m_n; ++i) {
            m_Points[i].x = pts[i].x;
            m_Points[i].y = pts[i].y;
        }
    }
}

CLine2D::CLine2D(const double* a, const double* b)
{
    // With a null pair the two points stay as Init made them, both at (0, 0).
    if (Init(2) == 0 && a && b) {
        m_Points[0].x = static_cast<float>(a[0]);
        m_Points[0].y = static_cast<float>(a[1]);
        m_Points[1].x = static_cast<float>(b[0]);
        m_Points[1].y = static_cast<float>(b[1]);
    }
}

CLine2D::~CLine2D() { std::free(m_Points); }

int CLine2D::Init(int n)
{
    m_Kind = 0;
    m_Style = 0xFFFF;
    m_Width = 0;
    m_Color = 0x808080;
    // The old block goes before the new one is requested, so a failure here leaves an empty line,
    // whereas a failed Resize keeps the old points.
    std::free(m_Points);
    m_Points = nullptr;
    m_n = 0;
    if (n <= 0) return 0;
    void* q = std::calloc(static_cast<size_t>(n), sizeof(CLine2DPoint));
    if (!q) {
        NoMemory();
        return 1;
    }
    m_Points = static_cast<CLine2DPoint*>(q);
    m_n = n;
    return 0;
}

int CLine2D::Resize(int n)
{
    if (n <= 0) {
        std::free(m_Points);
        m_Points = nullptr;
        m_n = 0;
        return 0;
    }
    // The result goes to q first: on failure realloc leaves the old block alive, and m_Points must
    // still refer to it.
    void* q = std::realloc(m_Points, sizeof(CLine2DPoint) * static_cast<size_t>(n));
    if (!q) {
        NoMemory();
        return 1;
    }
    m_Points = static_cast<CLine2DPoint*>(q);
    // realloc leaves added memory undefined, and Serialize writes the records raw, reserved field
    // included, so new records are zeroed here.
    for (int i = m_n; i < n; ++i) m_Points[i] = CLine2DPoint{0, 0.0f, 0.0f};
    m_n = n;
    return 0;
}

CLine2DPoint* CLine2D::GetPoint(int i) const
{
    if (m_n <= 0) return nullptr;
    return (i >= 0 && i < m_n) ? m_Points + i : m_Points;
}

// The shift is dist times dir, so dist is a true length only when dir is a unit vector in plan;
// dir.z has no effect.
void CLine2D::Move(const CPoint3d& dir, double dist)
{
    for (int i = 0; i < m_n; ++i) {
        m_Points[i].x = static_cast<float>(m_Points[i].x + dist * dir.x);
        m_Points[i].y = static_cast<float>(m_Points[i].y + dist * dir.y);
    }
}

void CLine2D::Reverse()
{
    // Only the coordinates change places; the reserved values stay at their index.
    for (int i = 0, j = m_n - 1; i < j; ++i, --j) {
        std::swap(m_Points[i].x, m_Points[j].x);
        std::swap(m_Points[i].y, m_Points[j].y);
    }
}

int CLine2D::DeletePoint(int i)
{
    if (i < 0 || i >= m_n) {
        ErrorBox("Bad Number point to delete!");
        return 1;
    }
    std::memmove(m_Points + i, m_Points + i + 1, sizeof(CLine2DPoint) * static_cast<size_t>(m_n - i - 1));
    // The last remaining point goes through Resize(0), which frees the block and avoids a realloc
    // to zero bytes.
    if (m_n == 1) return Resize(0);
    void* q = std::realloc(m_Points, sizeof(CLine2DPoint) * static_cast<size_t>(m_n - 1));
    // If shrinking fails, the old, larger block is still valid and is kept. The points have
    // already been moved, so the count drops either way.
    if (q) m_Points = static_cast<CLine2DPoint*>(q);
    --m_n;
    return 0;
}

void CLine2D::RemoveCollinearPoints()
{
    // Going from the end means a deletion shifts only points already examined. With 4 points, k =
    // 1 tests point 2 against 1-3, then k = 0 tests point 1 against its neighbours as they are by
    // then.
    for (int k = m_n - 3; k >= 0; --k) {
        if (k + 2 >= m_n) continue;
        const CLine2DPoint& a = m_Points[k];
        const CLine2DPoint& m = m_Points[k + 1];
        const CLine2DPoint& b = m_Points[k + 2];
        if (DistPointSeg2d(m.x, m.y, a.x, a.y, b.x, b.y) < 0.001) DeletePoint(k + 1);
    }
}

int CLine2D::Concat(const CLine2D* other)
{
    if (other == this) {
        CurveErrorId(363, "Невозможная геометрия");
        return 1;
    }
    if (!other || other->m_n == 0) return 0;
    // The first point of the other line is taken as the joint and dropped, without a check that it
    // equals our last point: 3 points plus 4 give 6. An empty line has no joint and takes all of
    // them.
    const int first = m_n == 0 ? 0 : 1;
    const int add = other->m_n - first;
    if (add <= 0) return 0;
    const int n = m_n;
    if (Resize(n + add)) return 1;
    std::memcpy(m_Points + n, other->m_Points + first, sizeof(CLine2DPoint) * static_cast<size_t>(add));
    return 0;
}

int CLine2D::Join(CLine2D* other, double tol, int message)
{
    return JoinAtTouchingEnds(
        *this, other, tol, message, PointDist, [] { CurveErrorId(363, "Невозможная геометрия"); },
        [] { CurveErrorId(32821, "Нет общих точек"); });
}

double CLine2D::PickSegment(double x, double y, int& index) const
{
    // The index is 0 even when there is no segment, so callers must look at the distance first. On
    // equal distances the earlier segment wins.
    index = 0;
    if (m_n < 2) return kFar;
    double best = kFar;
    for (int i = 0; i + 1 < m_n; ++i) {
        const CLine2DPoint& a = m_Points[i];
        const CLine2DPoint& b = m_Points[i + 1];
        double d = DistPointSeg2d(x, y, a.x, a.y, b.x, b.y);
        if (d < best) {
            best = d;
            index = i;
        }
    }
    return best;
}

void CLine2D::GetBoundBox(CBoundBox& box) const
{
    // The limits start inverted so that the first point sets both. For an empty line they stay
    // inverted, and the z limits do so for any line, as the points have no height.
    box.XMin = box.YMin = 1e15;
    box.XMax = box.YMax = -1e15;
    box.ZMin = 1e15;
    box.ZMax = -1e15;
    for (int i = 0; i < m_n; ++i) {
        box.XMin = std::min(box.XMin, static_cast<double>(m_Points[i].x));
        box.XMax = std::max(box.XMax, static_cast<double>(m_Points[i].x));
        box.YMin = std::min(box.YMin, static_cast<double>(m_Points[i].y));
        box.YMax = std::max(box.YMax, static_cast<double>(m_Points[i].y));
    }
}

void CLine2D::Draw3D() const
{
    glColor3ub(GetRValue(m_Color), GetGValue(m_Color), GetBValue(m_Color));
    glDisable(GL_LIGHTING);
    glBegin(GL_LINE_STRIP);
    for (int i = 0; i < m_n; ++i) glVertex3d(m_Points[i].x, m_Points[i].y, -0.1);
    glEnd();
    // Lighting is on after this call whatever it was before, and the current colour stays changed.
    glEnable(GL_LIGHTING);
}

void CLine2D::Draw2D(CDrawDC* dc, double ox, double oy, double k, int, int) const
{
    if (!dc) return;
    // The cast turns the default 0xFFFF into -1, the solid style. The token must go back to
    // RestorePen once the segments are drawn.
    int token = dc->SelectPen(static_cast<short>(m_Style), m_Width, m_Color);
    for (int i = 0; i + 1 < m_n; ++i) {
        const CLine2DPoint& a = m_Points[i];
        const CLine2DPoint& b = m_Points[i + 1];
        // The offset is added before scaling: x = 5, ox = 10 and k = 2 give 30.
        dc->MoveTo(TruncToDevice(k * (a.x + ox)), TruncToDevice(k * (a.y + oy)));
        dc->LineTo(TruncToDevice(k * (b.x + ox)), TruncToDevice(k * (b.y + oy)));
    }
    dc->RestorePen(token);
}

int CLine2D::CrossLine2D(const LINE_2P& seg, CPoint3d& out) const
{
    if (m_n < 2) return 0;
    LINE_2P first(CPoint3d(m_Points[0].x, m_Points[0].y, 0), CPoint3d(m_Points[1].x, m_Points[1].y, 0));
    // IntersectSegments reports a hit as 0, hence the reversal. Segments after the first are not
    // looked at.
    return first.IntersectSegments(seg, out) == 0 ? 1 : 0;
}

int CLine2D::CrossLineOnSegment(const LINE_2P& line, CPoint3d& out) const
{
    if (m_n < 2) return 0;
    LINE_2P first(CPoint3d(m_Points[0].x, m_Points[0].y, 0), CPoint3d(m_Points[1].x, m_Points[1].y, 0));
    return first.CrossLineOnSegment(line, out) == 0 ? 1 : 0;
}

void CLine2D::Serialize(CArchive& ar)
{
    // Both branches must keep the same order and widths: kind, count, raw points, style, width,
    // colour. The two tags are not part of the record.
    if (ar.IsStoring()) {
        ar << m_Kind << static_cast<DWORD>(m_n);
        if (m_n > 0) ar.Write(m_Points, static_cast<UINT>(sizeof(CLine2DPoint) * static_cast<size_t>(m_n)));
        ar << m_Style << m_Width << static_cast<DWORD>(m_Color);
        return;
    }
    DWORD kind = 0, n = 0;
    ar >> kind >> n;
    m_Kind = kind;
    // The line is emptied before the count is checked, so an archive exception leaves no pointer
    // to a freed block.
    std::free(m_Points);
    m_Points = nullptr;
    m_n = 0;
    // A lying count must not make us allocate what the file cannot hold.
    ar.CheckAvailable(n, sizeof(CLine2DPoint));
    if (n > 0) {
        void* q = std::calloc(n, sizeof(CLine2DPoint));
        if (!q) {
            NoMemory();
            return;
        }
        // The block belongs to the line before it is filled, so the destructor frees it if
        // EnsureRead throws.
        m_Points = static_cast<CLine2DPoint*>(q);
        m_n = static_cast<int>(n);
        ar.EnsureRead(m_Points, static_cast<UINT>(sizeof(CLine2DPoint) * n));
    }
    DWORD colour = 0;
    ar >> m_Style >> m_Width >> colour;
    m_Color = colour;
}
