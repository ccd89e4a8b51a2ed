/*
 * Implements the small point records and the list of section segments declared in the header. The
 * point-and-direction records share one scheme: the position goes through the CPoint3d transforms
 * with the origin, while directions go through the helpers below, which leave the origin out. The
 * system-coordinate forms only unpack the origin and axes and pass them to the axis forms.
 * CPointList keeps its pairs in one malloc-style block: Append grows it, and the chaining
 * templates in the header use it up by calling FindJoin for the next segment and RemoveAt once
 * that segment is placed.
 */
#include "geometry/pointrecords.h"

#include "geometry/geomfunc.h"
#include "geometry/selectprim.h"
#include "geometry/systemcoord.h"
#include "platform/archive.h"
#include "platform/cstring.h"
#include "platform/file.h"

#include <cmath>
#include <cstring>

// ---- CPoint2f --------------------------------------------------------------------

void CPoint2f::Offset(const CPoint3d& dir, double t)
{
    // The sum is formed in double and rounded to float once at the end. dir.z plays no part.
    x = static_cast<float>(x + dir.x * t);
    y = static_cast<float>(y + dir.y * t);
}

double CPoint2f::DistanceTo(const CPoint2f* p) const
{
    if (!p) return 0.0;
    // Widening before the subtraction keeps the difference itself in double.
    double dx = static_cast<double>(p->x) - x, dy = static_cast<double>(p->y) - y;
    return std::sqrt(dx * dx + dy * dy);
}

CArchive& operator<<(CArchive& ar, const CPoint2f& p) { return ar << p.x << p.y; }

CArchive& operator>>(CArchive& ar, CPoint2f& p) { return ar >> p.x >> p.y; }

// ---- CPoint5d --------------------------------------------------------------------

void CPoint5d::WriteText(CFile* file) const
{
    if (!file) return;
    CString line;
    line.Format(" %10.4f, %10.4f, %10.4f,  s=%6.2f t=%6.2f%s", x, y, z, s, t, "\r\n");
    file->Write(line.GetString(), static_cast<UINT>(line.GetLength()));
}

void CPoint5d::ScaleAbout(const CPoint3d& c, double sx, double sy, double sz)
{
    x = c.x + sx * (x - c.x);
    y = c.y + sy * (y - c.y);
    z = c.z + sz * (z - c.z);
    // s and t are scaled like plan coordinates, about c.x with sx and about c.y with sy. With c.x
    // = 10 and sx = 2, s = 12 becomes 14.
    s = c.x + sx * (s - c.x);
    t = c.y + sy * (t - c.y);
}

int CPoint5d::OffsetFromLine2d(double d, const CPoint3d& a, const CPoint3d& b)
{
    double la, lb, lc;
    // Failure returns before anything is written, so the point stays as it was. Only the x and y
    // of a and b are used, and z is never shifted.
    if (LineEquation2d(a.x, a.y, b.x, b.y, la, lb, lc)) return 1;
    x += d * la;
    y += d * lb;
    // The plane coordinates are overwritten with the shifted x and y, whatever they held before.
    s = x;
    t = y;
    return 0;
}

// ---- CTrimPoint ------------------------------------------------------------------

CTrimPoint CTrimPoint::FromVertex(const CQuadVertex& v)
{
    // p and iz are not set from the vertex and keep their default of 0.
    CTrimPoint p;
    p.x = v.P.x;
    p.y = v.P.y;
    p.z = v.P.z;
    p.tx = v.D.x;
    p.ty = v.D.y;
    p.tz = v.D.z;
    p.s = v.s;
    p.t = v.t;
    return p;
}

void CTrimPoint::Print(const char* label, std::FILE* stream) const
{
    if (!stream) return;
    std::fprintf(stream, "%s x,y,z= %10.4f %10.4f %10.4f s,t= %6.5f  %6.5f p= %6.5f  iz=%d\n", label ? label : "",
                 x, y, z, s, t, p, iz);
}

// ---- CPointDir -------------------------------------------------------------------

void CPointDir::PointAt(double t, CPoint3d& out) const { P.GetPointAlong(D, t, out); }

void CPointDir::MirrorZ()
{
    P.z = -P.z;
    D.z = -D.z;
}

namespace {
// Sums the axes weighted by the components of d. It undoes DirToLocal only when the axes are unit
// and mutually perpendicular. With X = (0,1,0), Y = (-1,0,0), Z = (0,0,1), d = (1,2,0) becomes
// (-2,1,0), and DirToLocal turns that back into (1,2,0).
CPoint3d DirToWorld(const CPoint3d& d, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z)
{
    return {d.x * X.x + d.y * Y.x + d.z * Z.x, d.x * X.y + d.y * Y.y + d.z * Z.y, d.x * X.z + d.y * Y.z + d.z * Z.z};
}
CPoint3d DirToLocal(const CPoint3d& d, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z)
{
    return {d.Dot(X), d.Dot(Y), d.Dot(Z)};
}
// Turns a point (with translation) and directions (without) about the line
// through a and b, right-handed; nothing for a zero angle or equal points.
void RotateRecord(CPoint3d& P, CPoint3d* dirs, int n, const CPoint3d& a, const CPoint3d& b, double angle)
{
    if (angle == 0.0 || a == b) return;
    CPoint3d u;
    if (UnitDirection(a, b, u) < 1e-6) return;
    P.RotateAboutAxis(a, u, angle);
    // Directions turn about a parallel axis through the origin, so the position of the line does
    // not shift them.
    for (int i = 0; i < n; ++i) dirs[i].RotateAboutAxis(CPoint3d(), u, angle);
}
}  // namespace

void CPointDir::ToWorldAxes(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z)
{
    P.ToWorldAxes(o, X, Y, Z);
    D = DirToWorld(D, X, Y, Z);
}

void CPointDir::ToLocalAxes(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z)
{
    P.ToLocalAxes(o, X, Y, Z);
    D = DirToLocal(D, X, Y, Z);
}

void CPointDir::ToWorld(const CSystemCoord& cs) { ToWorldAxes(cs.m_Origin, cs.m_AxisX, cs.m_AxisY, cs.m_AxisZ); }

void CPointDir::ToLocal(const CSystemCoord& cs) { ToLocalAxes(cs.m_Origin, cs.m_AxisX, cs.m_AxisY, cs.m_AxisZ); }

void CPointDir::RotateAboutLine(const CPoint3d& a, const CPoint3d& b, double angle)
{
    RotateRecord(P, &D, 1, a, b, angle);
}

// ---- CPointFrame -------------------------------------------------------------------

void CPointFrame::MirrorZ()
{
    P.z = -P.z;
    D1.z = -D1.z;
    D2.z = -D2.z;
    D3.z = -D3.z;
}

void CPointFrame::ToWorldAxes(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z)
{
    P.ToWorldAxes(o, X, Y, Z);
    D1 = DirToWorld(D1, X, Y, Z);
    D2 = DirToWorld(D2, X, Y, Z);
    D3 = DirToWorld(D3, X, Y, Z);
}

void CPointFrame::ToLocalAxes(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z)
{
    P.ToLocalAxes(o, X, Y, Z);
    D1 = DirToLocal(D1, X, Y, Z);
    D2 = DirToLocal(D2, X, Y, Z);
    D3 = DirToLocal(D3, X, Y, Z);
}

void CPointFrame::ToWorld(const CSystemCoord& cs) { ToWorldAxes(cs.m_Origin, cs.m_AxisX, cs.m_AxisY, cs.m_AxisZ); }

void CPointFrame::ToLocal(const CSystemCoord& cs) { ToLocalAxes(cs.m_Origin, cs.m_AxisX, cs.m_AxisY, cs.m_AxisZ); }

void CPointFrame::RotateAboutLine(const CPoint3d& a, const CPoint3d& b, double angle)
{
    // RotateRecord wants the directions as one array, so they are copied out and back. When it
    // declines to turn, the same values return.
    CPoint3d dirs[3] = {D1, D2, D3};
    RotateRecord(P, dirs, 3, a, b, angle);
    D1 = dirs[0];
    D2 = dirs[1];
    D3 = dirs[2];
}

// ---- CQuadVertex -------------------------------------------------------------------

CArchive& operator<<(CArchive& ar, const CQuadVertex& v)
{
    // The order of these eight values is the stored format, so the reading operator must follow it
    // exactly.
    return ar << v.P.x << v.P.y << v.P.z << v.D.x << v.D.y << v.D.z << v.s << v.t;
}

CArchive& operator>>(CArchive& ar, CQuadVertex& v)
{
    return ar >> v.P.x >> v.P.y >> v.P.z >> v.D.x >> v.D.y >> v.D.z >> v.s >> v.t;
}

// ---- CPointList ----------------------------------------------------------------------

void CPointList::Free()
{
    std::free(m_Pairs);
    // Clearing pointer and count makes a second Free harmless and lets Append start again, since
    // realloc of a null pointer allocates a new block.
    m_Pairs = nullptr;
    m_Count = 0;
}

int CPointList::Append(const CQuadVertex& first, const CQuadVertex& second)
{
    // The result goes into a separate pointer because a failed realloc leaves the old block valid
    // and still owned by m_Pairs. The arguments must not refer to pairs in this list, as the block
    // may move before they are copied.
    void* grown = std::realloc(m_Pairs, sizeof(Pair) * static_cast<size_t>(m_Count + 1));
    if (!grown) {
        GeoErrorId(kGeoStrNoMemory);
        return 1;
    }
    m_Pairs = static_cast<Pair*>(grown);
    // realloc gives raw storage, so the new pair is constructed in place.
    Pair* p = new (&m_Pairs[m_Count]) Pair{first, second};
    (void)p;
    ++m_Count;
    return 0;
}

int CPointList::GetPair(int i, CPoint3d& a, CPoint3d& b) const
{
    // On a bad index a and b are left untouched.
    if (i < 0 || i >= m_Count) {
        GeoError("BAD Index!");
        return 1;
    }
    a = m_Pairs[i].first.P;
    b = m_Pairs[i].second.P;
    return 0;
}

int CPointList::RemoveAt(int i)
{
    if (i < 0 || i >= m_Count) {
        GeoError("Bad number to delete!!");
        return 1;
    }
    // Later pairs move down one place, keeping their order: removing 1 of 5 moves three pairs.
    // Indices above i are stale afterwards, so a loop that removes as it goes is simplest run from
    // the end. The block is not shrunk here.
    if (i < m_Count - 1)
        std::memmove(static_cast<void*>(&m_Pairs[i]), &m_Pairs[i + 1], sizeof(Pair) * static_cast<size_t>(m_Count - 1 - i));
    --m_Count;
    return 0;
}

void CPointList::RemoveNearDuplicates(float tol)
{
    for (int i = 0; i < m_Count; ++i) {
        const CPoint3d a1 = m_Pairs[i].first.P, a2 = m_Pairs[i].second.P;
        for (int j = 0; j < m_Count; ++j) {
            if (j == i) continue;
            const CPoint3d& b1 = m_Pairs[j].first.P;
            const CPoint3d& b2 = m_Pairs[j].second.P;
            // A segment may be stored in either direction, so (A, B) also matches (B, A). Both
            // ends must be closer than tol, and a tol of 0 matches nothing.
            bool same = Distance3d(a1, b1) < tol && Distance3d(a2, b2) < tol;
            bool swapped = Distance3d(a1, b2) < tol && Distance3d(a2, b1) < tol;
            if (same || swapped) {
                RemoveAt(j);
                break;
            }
        }
    }
}

void CPointList::GetBoundBox(double* box) const
{
    // Starting inside out lets the first end set all bounds. An empty list returns these values,
    // with each minimum above its maximum.
    box[0] = box[2] = box[4] = 1e15;
    box[1] = box[3] = box[5] = -1e15;
    for (int i = 0; i < m_Count; ++i)
        for (const CPoint3d* p : {&m_Pairs[i].first.P, &m_Pairs[i].second.P}) {
            box[0] = std::fmin(box[0], p->x);
            box[1] = std::fmax(box[1], p->x);
            box[2] = std::fmin(box[2], p->y);
            box[3] = std::fmax(box[3], p->y);
            box[4] = std::fmin(box[4], p->z);
            box[5] = std::fmax(box[5], p->z);
        }
}

void CPointList::GetBoundBox(CBoundBox& box) const
{
    double b[6];
    GetBoundBox(b);
    box.XMin = b[0];
    box.XMax = b[1];
    box.YMin = b[2];
    box.YMax = b[3];
    box.ZMin = b[4];
    box.ZMax = b[5];
}

int CPointList::FindJoin(const CQuadVertex& key, bool byParams, int& end) const
{
    for (int i = 0; i < m_Count; ++i) {
        const CQuadVertex* ends[2] = {&m_Pairs[i].first, &m_Pairs[i].second};
        for (int e = 0; e < 2; ++e) {
            // The first end in list order within 0.02 wins, not the nearest, and end is written
            // only on a match. The same 0.02 applies to 3D distances and to distances in (s, t).
            // The caller must remove a pair once used, or the search could find it again.
            double d = byParams ? Distance2d(key.s, key.t, ends[e]->s, ends[e]->t) : Distance3d(key.P, ends[e]->P);
            if (d < 0.02) {
                end = e;
                return i;
            }
        }
    }
    return -1;
}
