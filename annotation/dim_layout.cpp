// The layout operations every dimension shares: sliding and moving its text,
// keeping the text's place across a new layout, and choosing the linear kind
// that fits a cursor.
#include "annotation/dimension.h"
#include "document/vexodoc.h"
#include "geometry/geomfunc.h"
#include "platform/messages.h"

#include <algorithm>
#include <cmath>

namespace {

// Where the text stood against the line before a layout. Remember/restore
// always come in pairs on one dimension, so one state serves all of them.
struct TextPlace {
    double distance = 0.0;
    CPoint3d dir;
    bool dirSet = false;
    int end = 1;
    bool sameSide = true;
};

TextPlace& Place()
{
    static TextPlace place;
    return place;
}

}  // namespace

int CDimension::Layout(double) { return 0; }

void CDimension::Drag(const CPoint3d&, const CPoint3d&, int) {}

void CDimension::DragText(const CPoint3d& from, const CPoint3d& to)
{
    if (m_TextMode != 2) SetTextMode(2);
    if (Rebuild(2.0) != 0) return;
    CPoint3d d;
    if (UnitDirection(m_P[0], m_P[1], d) == 0.0) return;
    // Only the part of the motion along the line moves the text.
    m_P[6] += d * (to - from).Dot(d);
}

void CDimension::MoveText(const CPoint3d& from, const CPoint3d& to)
{
    if (m_TextMode != 1) {
        if (Rebuild(2.0) != 0) return;
        m_P[6] = (m_P[0] + m_P[1]) * 0.5;
        m_TextMode = 1;
    }
    m_P[6] += to - from;
}

void CDimension::KeepTextPosition(int mode)
{
    TextPlace& s = Place();
    if (!s.dirSet) {
        UnitDirection(m_P[0], m_P[1], s.dir);
        s.dirSet = true;
    }
    if (mode == 1) {
        if (m_TextMode == 1) {
            s.distance = UnitDirection(m_P[0], m_P[6], s.dir);
            return;
        }
        const double d0 = m_P[6].DistanceTo(m_P[0]);
        const double d1 = m_P[6].DistanceTo(m_P[1]);
        s.distance = d0;
        s.end = 1;
        if (d1 > d0) {
            s.distance = d1;
            s.end = 2;
        }
        UnitDirection(m_P[0], m_P[1], s.dir);
        s.sameSide = true;
        CPoint3d toText;
        UnitDirection(m_P[0], m_P[6], toText);
        if (!toText.IsSameDirection(s.dir)) {
            s.dir = -s.dir;
            s.sameSide = false;
        }
        return;
    }
    if (m_TextMode == 1) {
        m_P[6] = m_P[0] + s.dir * s.distance;
        return;
    }
    if (s.distance == 0.0) return;
    if (s.end == 1) m_P[6] = m_P[0] + s.dir * s.distance;
    else m_P[6] = m_P[1] + s.dir * (s.sameSide ? -s.distance : s.distance);
}

int CDimension::GetLinearKind(CVexoDoc* doc, const CSelectPrim& r1, const CSelectPrim& r2, const CPoint3d& c)
{
    if (!doc) return 0;
    CPoint3d p, q;
    if (doc->GetPointOfPrim(&r1, &p) != 0 || doc->GetPointOfPrim(&r2, &q) != 0) return 0;
    constexpr double tol = 0.0003;
    if (p.DistanceTo(q) <= tol) return 0;
    if (std::fabs(p.x - q.x) <= tol) return 1;
    if (std::fabs(p.y - q.y) <= tol) return 2;
    if (c.IsInRect2d(p, q)) return 0;
    const double xmin = std::min(p.x, q.x), xmax = std::max(p.x, q.x);
    const double ymin = std::min(p.y, q.y), ymax = std::max(p.y, q.y);
    if ((c.x < xmin || c.x > xmax) && ymin < c.y && c.y < ymax) return 1;
    if ((c.y < ymin || c.y > ymax) && xmin < c.x && c.x < xmax) return 2;
    return 0;
}

BOOL CDimension::MeasuresNothing()
{
    CVexoDoc* doc = GetDocument();
    if (!doc) return TRUE;
    CPoint3d p2, p3;
    if (doc->GetPointOfPrim(&m_Ref1, &p2) != 0) {
        TellWhyNothing(189);
        return TRUE;
    }
    if (doc->GetPointOfPrim(&m_Ref2, &p3) != 0) {
        TellWhyNothing(190);
        return TRUE;
    }
    if (p2.DistanceTo(p3) != 0.0) return FALSE;
    TellWhyNothing(182);
    return TRUE;
}
