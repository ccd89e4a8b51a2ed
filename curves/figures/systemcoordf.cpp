/*
 * Draws, picks, stores and intersects a coordinate system shown as three axis segments. AxisEnd is
 * the common source of geometry, giving the origin for 0 and the axis ends for 1 to 3 in the
 * system's own coordinates; drawing, bounds, view picking and crossings build on it. A pick writes
 * the kind of the nearest element into the selection record, and GetLine or GetPoint later turns
 * that kind back into coordinates. The crossing searches use the X and Y axes alone.
 */
#include "curves/figures/systemcoordf.h"

#include "curves/pointlist/line.h"
#include "document/text_output.h"
#include "geometry/geomfunc.h"
#include "geometry/line2p.h"
#include "platform/messages.h"

#include <GL/gl.h>
#include <cstdlib>
#include <memory>
#include <new>
#include "platform/archive.h"

IMPLEMENT_SERIAL(CSystemCoordF, CContour, VERSIONABLE_SCHEMA | 1)

using CS = CSystemCoord;

CSystemCoordF::CSystemCoordF() : CAxesSystem(), CContour(FIG_TYPE_SYSTEM_COORD, 255) {}

void CSystemCoordF::Serialize(CArchive& ar)
{
    // The base record comes first, and reading must follow the writing order exactly, because the
    // archive is a plain sequence without field names.
    CContour::Serialize(ar);
    // The system's own origin and axes (not the figure's frame), origin first.
    if (ar.IsStoring()) {
        ar << CS::m_Origin << CS::m_AxisX << CS::m_AxisY << CS::m_AxisZ;
        ar << m_LengthX << m_LengthY << m_LengthZ;
    } else {
        ar >> CS::m_Origin >> CS::m_AxisX >> CS::m_AxisY >> CS::m_AxisZ;
        ar >> m_LengthX >> m_LengthY >> m_LengthZ;
    }
}

CFigure* CSystemCoordF::Clone(BOOL keepId)
{
    auto* copy = new CSystemCoordF;
    // The two bases are copied separately, the contour first and then the coordinate system.
    copy->CopyContour(this);
    copy->SetSystem(*this);
    copy->TakeCloneIdentity(*this, keepId);
    return copy;
}

// Three unlit axis lines from the system's origin: X red, Y green, Z blue,
// each with its letter at its end in the view's bitmap font.
void CSystemCoordF::Draw3D(CView3d* view)
{
    static const GLubyte colours[3][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    static const char* const letters[3] = {"X", "Y", "Z"};
    const CPoint3d& o = CS::m_Origin;
    CPoint3d start(0, 0, 0);
    start.ToLocalAxes(o, CS::m_AxisX, CS::m_AxisY, CS::m_AxisZ);
    // The lighting state is remembered so that it can be restored at the end. With lighting on,
    // the axis colours would not apply unless colour tracking were enabled.
    const GLboolean lit = glIsEnabled(GL_LIGHTING);
    glDisable(GL_LIGHTING);
    for (int axis = 0; axis < 3; ++axis) {
        CPoint3d end = AxisEnd(axis + 1);
        end.ToLocalAxes(o, CS::m_AxisX, CS::m_AxisY, CS::m_AxisZ);
        glColor3ubv(colours[axis]);
        glBegin(GL_LINES);
        glVertex3d(start.x, start.y, start.z);
        glVertex3d(end.x, end.y, end.z);
        // The line must be closed first, because glRasterPos is not allowed between glBegin and
        // glEnd.
        glEnd();
        // The raster position takes the axis colour for the letter.
        glRasterPos3d(end.x, end.y, end.z);
        DrawViewText(view, letters[axis]);
    }
    if (lit) glEnable(GL_LIGHTING);
}

int CSystemCoordF::CopyFrom(const CFigure* src) { return src ? 0 : 1; }

// Numbers outside 1 to 3 give the origin, and callers pass 0 for it. With lengths 10, 20 and 30,
// axis 2 gives (0, 20, 0).
CPoint3d CSystemCoordF::AxisEnd(int axis) const
{
    switch (axis) {
    case 1: return {m_LengthX, 0, 0};
    case 2: return {0, m_LengthY, 0};
    case 3: return {0, 0, m_LengthZ};
    default: return {0, 0, 0};
    }
}

double CSystemCoordF::DistanceInView(const CPoint3d& p, CView3d* view)
{
    if (!view) return NO_HIT;
    CPoint3d a, o, b;
    AxisEnd(1).ProjectToView(view, a);
    AxisEnd(0).ProjectToView(view, o);
    AxisEnd(2).ProjectToView(view, b);
    // The result is the smaller distance to the projected X and Y axes; the Z axis is measured
    // only in PickLineInView.
    const double d1 = DistPointSegment2d(p.x, p.y, a.x, a.y, o.x, o.y);
    const double d2 = DistPointSegment2d(p.x, p.y, o.x, o.y, b.x, b.y);
    return d1 < d2 ? d1 : d2;
}

void CSystemCoordF::GetBoundBoxCS(const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z, CBoundBox& box)
{
    const CPoint3d zero(0, 0, 0);
    for (int axis = 1; axis <= 3; ++axis) {
        CPoint3d p = AxisEnd(axis);
        p.ToWorldAxes(zero, X, Y, Z);
        box.AddPoint(p);
    }
}

void CSystemCoordF::WriteHeader(std::FILE* file)
{
    if (file) std::fprintf(file, "Местная Система Координат\n");
}

double CSystemCoordF::PickLineInView(const CPoint3d& p, CView3d* view, CSelectPrim* prim)
{
    if (!view) return NO_HIT;
    CPoint3d o;
    AxisEnd(0).ProjectToView(view, o);
    double best = NO_HIT;
    for (int axis = 1; axis <= 3; ++axis) {
        CPoint3d e;
        AxisEnd(axis).ProjectToView(view, e);
        const double d = DistPointSegment2d(p.x, p.y, o.x, o.y, e.x, e.y);
        // The strict comparison keeps the earlier axis on a tie and leaves the record untouched
        // when no distance is below NO_HIT.
        if (d < best) {
            best = d;
            if (prim) {
                prim->ID = 0;
                // The axis kinds are consecutive, so axis 2 gives 33 + 2 - 1 = 34, the Y axis.
                prim->Kind = static_cast<WORD>(kKindAxisX + axis - 1);
            }
        }
    }
    return best;
}

int CSystemCoordF::GetLine(const CSelectPrim* prim, CPoint3d& a, CPoint3d& b)
{
    // Only the axis kinds name a line; a null record or the origin's kind returns 1 with a and b
    // unchanged.
    if (!prim || prim->Kind < kKindAxisX || prim->Kind > kKindAxisZ) return 1;
    a = CPoint3d(0, 0, 0);
    b = AxisEnd(prim->Kind - kKindAxisX + 1);
    return 0;
}

namespace {

// The nearest in plan of the origin (0) and the three axis ends (1-3), each
// placed by `place`; the first of equal distances wins. The record names it.
template <class Place>
double NearestEnd(const CPoint3d& p, CSelectPrim* prim, Place place)
{
    double best = NO_HIT;
    for (int i = 0; i < 4; ++i) {
        const CPoint3d s = place(i);
        const double d = Distance2d(p.x, p.y, s.x, s.y);
        if (d < best) {
            best = d;
            if (prim) {
                prim->ID = 0;
                prim->Index = i;
                // An axis end gets the same kind as its whole axis, so a record filled here also
                // works with GetLine. Entry 3 gives 33 + 3 - 1 = 35.
                prim->Kind = i == 0 ? CSystemCoordF::kKindOrigin : static_cast<WORD>(CSystemCoordF::kKindAxisX + i - 1);
            }
        }
    }
    return best;
}

}  // namespace

double CSystemCoordF::PickPoint(const CPoint3d& p, CSelectPrim* prim)
{
    // In plan: the Z end lies over the origin, which comes first and wins.
    const CPoint3d ends[4] = {{0, 0, 0}, {m_LengthX, 0, 0}, {0, m_LengthY, 0}, {0, 0, 0}};
    return NearestEnd(p, prim, [&ends](int i) { return ends[i]; });
}

double CSystemCoordF::PickPointInView(const CPoint3d& p, CView3d* view, CSelectPrim* prim)
{
    if (!view) return NO_HIT;
    // The ends are projected before measuring, so unlike in PickPoint the Z end can be apart from
    // the origin and win.
    return NearestEnd(p, prim, [this, view](int i) {
        CPoint3d s;
        AxisEnd(i).ProjectToView(view, s);
        return s;
    });
}

int CSystemCoordF::GetPoint(const CSelectPrim* prim, CPoint3d& out)
{
    // The output is set before the checks, so a failed call leaves the origin in it.
    out = CPoint3d(0, 0, 0);
    if (!prim) return 1;
    switch (prim->Kind) {
    case kKindOrigin: return 0;
    case kKindAxisX: out = AxisEnd(1); return 0;
    case kKindAxisY: out = AxisEnd(2); return 0;
    case kKindAxisZ: out = AxisEnd(3); return 0;
    default: return 1;
    }
}

namespace {
// Appends a point to a realloc-grown array; false (reported) when memory
// runs out, the array then unchanged.
bool AppendPoint(CPoint3d** points, int count, const CPoint3d& p)
{
    // A null array is accepted and makes realloc allocate the first block; any other must come
    // from the malloc family. The separate variable keeps the old block reachable when growing
    // fails.
    void* grown = std::realloc(*points, sizeof(CPoint3d) * static_cast<size_t>(count + 1));
    if (!grown) {
        ErrorBoxId(323);
        return false;
    }
    *points = static_cast<CPoint3d*>(grown);
    (*points)[count] = p;
    return true;
}
}  // namespace

int CSystemCoordF::CrossPointsXY(const LINE_2P& segment, CPoint3d** points)
{
    if (!points) return 0;
    int count = 0;
    for (int axis = 1; axis <= 2; ++axis) {
        const LINE_2P line(CPoint3d(0, 0, 0), AxisEnd(axis));
        CPoint3d q;
        if (line.IntersectSegments(segment, q) != 0) continue;
        // Both axes tested lie in the plane z = 0, so the crossing is put there whatever depth the
        // segment has.
        q.z = 0;
        if (!AppendPoint(points, count, q)) return 0;
        ++count;
    }
    return count;
}

int CSystemCoordF::CrossPointsLine(const LINE_2P& other, CPoint3d** points)
{
    if (!points) return 0;
    int count = 0;
    for (int axis = 1; axis <= 2; ++axis) {
        const LINE_2P line(CPoint3d(0, 0, 0), AxisEnd(axis));
        CPoint3d q;
        if (line.CrossLineOnSegment(other, q) != 0) continue;
        if (!AppendPoint(points, count, q)) return 0;
        ++count;
    }
    return count;
}

CLine* CSystemCoordF::Approximate(double)
{
    auto* line = new (std::nothrow) CLine;
    if (!line) return nullptr;
    // This order makes the two axes one connected polyline: lengths 10 and 5 give (10, 0, 0), (0,
    // 0, 0), (0, 5, 0).
    line->AddPoint(AxisEnd(1));
    line->AddPoint(AxisEnd(0));
    line->AddPoint(AxisEnd(2));
    return line;
}

int CSystemCoordF::Crossing(CContour* other, CPoint3d*& points)
{
    if (!other) return 0;
    // The temporary polyline is freed on every return path, while the points belong to the caller.
    // The 0.01 has no effect, since Approximate ignores its tolerance.
    std::unique_ptr<CLine> own(Approximate(0.01));
    if (!own) return 0;
    return other->IntersectLine(own.get(), points);
}
