// CFillet: the value record of one rounded corner of a curve: a circular
// arc from m_Start to m_End about m_Center. The owning curve computes the
// three points from the radius text and trims its own segments to them; the
// record only knows its arc.
//
// Storage, transforms, sampling, length, the sweep test, characteristic
// points, plan and screen distances, drawing, plan intersections and the
// conversion into segments of composite curves.
#pragma once

#include "geometry/point3d.h"
#include "geometry/selectprim.h"
#include "platform/cstring.h"
#include "platform/types.h"

class CArchive;
class CDraftProjection;
class CDrawDC;
class CLine;
class CLinkLine;
class CSystemCoord;
class CView3d;
struct CViewProjection;
struct LINE_2P;

class CFillet {
public:
    // Sampling never gives more points than this; callers' buffers hold it.
    static constexpr int kMaxSamples = 1000;

    short m_Segment = 0;  // segment of a composite curve; 0 in polylines
    int m_Point = 0;      // the vertex the fillet rounds
    CPoint3d m_Center;
    CPoint3d m_Start;  // tangent point towards the previous vertex
    CPoint3d m_End;    // tangent point towards the next vertex
    CString m_RadiusText;
    BYTE m_NormalColor = 1;  // 0: could not be built, drawn inverted; not stored

    CFillet() = default;
    explicit CFillet(const CString& radius) : m_RadiusText(radius) {}
    CFillet(const CPoint3d& centre, const CPoint3d& start, const CPoint3d& end)
        : m_Center(centre), m_Start(start), m_End(end) {}
    CFillet(const CFillet&) = default;
    CFillet& operator=(const CFillet&) = default;
    virtual ~CFillet() = default;

    // WORD segment, DWORD vertex, centre, start, end (three doubles each),
    // radius text. A loaded fillet has m_NormalColor 1.
    void Serialize(CArchive& ar);

    void Move(const CPoint3d& dir, double dist);
    void ToWorldAxes(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z);
    void ToLocalAxes(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z);
    void ScaleAbout(const CPoint3d& c, double kx, double ky, double kz);
    void ToWorldCS(const CSystemCoord& cs);
    void ToLocalCS(const CSystemCoord& cs);

    double GetRadius() const;
    // 1 when the point, seen from the centre, lies within the arc's angle.
    int IsInSweep(const CPoint3d& p) const;
    // The arc sampled with the chord tolerance into a buffer of kMaxSamples
    // points: 0 points (radius below the tolerance) or 4 to 1000.
    int Tessellate(double tol, CPoint3d* buffer) const;
    // The sampled arc as a new point list (the caller deletes it); null when
    // there are no samples.
    CLine* ToPolyline(double tol) const;
    // Sum of the chords of the arc sampled at 0.01.
    double GetLength() const;
    // The point at half that length; 1 when the arc has no samples.
    int GetMidPoint(CPoint3d& out) const;
    // Points 3..6 (centre + R along Y, + X, - Y, - X) when the arc lies in
    // z = 0 within 0.01, otherwise the centre four times.
    void QuadrantPoints(CPoint3d out[4]) const;
    // Characteristic point by the record's index: 0 centre, 1 start, 2 end,
    // 3-6 the quadrant points; 1 with a message for another index.
    int GetPoint(const CSelectPrim* prim, CPoint3d& out) const;
    // Nearest characteristic point: window distance / plan distance, with
    // its number in index.
    double PickPointScreen(const CPoint3d& cursor, const CViewProjection& view, int& index) const;
    double PickPoint2D(const CPoint3d& p, int& index) const;
    // Window distance to the arc sampled at the given chord; plan distance
    // to the arc sampled at 0.03.
    double ScreenDistance(const CPoint3d& cursor, const CViewProjection& view, double chord) const;
    double Distance2D(const CPoint3d& p) const;
    // The same on a drawing view's sheet: every point is placed as the view
    // places the model, then plan distances to the cursor. The point pick
    // offers the centre, start and end only (index 0..2); the distance is
    // to the arc sampled at 0.03 (1e15 when that gives fewer than 2 points).
    double PickPointPlaced(const CPoint3d& cursor, const CDraftProjection& place, int& index) const;
    double DistancePlaced(const CPoint3d& cursor, const CDraftProjection& place) const;

    // Plan crossings of the arc (z = 0; only crossings within the arc's
    // sweep count, the first two of the circle's at most): with the
    // segments of a polyline, with the infinite line through two points or
    // of a record, with a circle, with another fillet's arc. The buffer
    // variants reallocate the caller's C-heap block to two points (message
    // 323 and 0 when that fails); the others write into out[2].
    int IntersectPolyline(const CLine& line, CPoint3d** buffer) const;
    int IntersectSegment(const CPoint3d& a, const CPoint3d& b, CPoint3d** buffer) const;
    int IntersectSegment2D(const LINE_2P& line, CPoint3d** buffer) const;
    int IntersectCircle(const CPoint3d& centre, double radius, CPoint3d out[2]) const;
    int IntersectFillet(const CFillet& other, CPoint3d out[2]) const;

    // The arc as a new arc segment (records start, centre, end) and as a new
    // spline segment running from the end to the start, one node about every
    // 16 degrees; null ("Bad FILLET!\nR==0" for a zero radius) when it cannot
    // be made or the segment kind is not part of the program.
    CLinkLine* MakeArc() const;
    CLinkLine* MakeSpline() const;
    // Nodes less one of the arc as a cubic spline figure: one node per
    // chord of height 2.0 over the sweep, at least 2 and at most 1023. A
    // radius below 1 (no chord of that height fits) or a sweep that is not
    // a number gives 2, never a cast of a NaN.
    static int CubSplineSpanCount(double radius, double angle);

    // The arc as a GL line strip (and its marks when knots are shown).
    void DrawGL(CView3d* view, COLORREF colour) const;
    // The arc as device segments of (scale (dx + x), scale (dy + y)).
    void DrawGDI(CDrawDC* dc, double dx, double dy, double scale) const;

private:
    // Local frame of the arc: X towards the start, Z the arc's normal.
    bool Frame(CPoint3d& X, CPoint3d& Y, CPoint3d& Z) const;
};

// The record inside an archive (what arrays of fillets store per element).
CArchive& operator<<(CArchive& ar, const CFillet& fillet);
CArchive& operator>>(CArchive& ar, CFillet& fillet);
