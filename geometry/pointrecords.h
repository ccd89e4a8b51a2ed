// Point records of fixed layout: the 2D float point, the five-double segment
// point, the trim-curve point, the point-and-direction heads through which
// vertex and node records are transformed in place, and the list of section
// segments that plane sections collect and chain into curves.
#pragma once

#include "geometry/point3d.h"
#include "geometry/point7d.h"
#include "geometry/report.h"
#include "platform/collections.h"

#include <cstdio>
#include <cstdlib>

class CArchive;
class CFile;
class CSystemCoord;
class CBoundBox;
struct CQuadVertex;

// ---- Curve node -----------------------------------------------------------

// ---- 2D float point --------------------------------------------------------

class CPoint2f {
public:
    float x = 0.0f;
    float y = 0.0f;

    CPoint2f() = default;
    CPoint2f(float px, float py) : x(px), y(py) {}
    CPoint2f(const CPoint2f&) = default;
    CPoint2f& operator=(const CPoint2f&) = default;
    virtual ~CPoint2f() = default;

    void Offset(const CPoint3d& dir, double t);
    // Plan distance; 0 when p is missing.
    double DistanceTo(const CPoint2f* p) const;
    double DistanceTo(const CPoint2f& p) const { return DistanceTo(&p); }
};

// Two 4-byte floats x, y.
CArchive& operator<<(CArchive& ar, const CPoint2f& p);
CArchive& operator>>(CArchive& ar, CPoint2f& p);

// ---- Five-double point of composite-curve segments -----------------------

class CPoint5d {
public:
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    double s = 0.0;  // coordinates in the plane of the segment
    double t = 0.0;

    CPoint5d() = default;

    // " %10.4f, %10.4f, %10.4f,  s=%6.2f t=%6.2f\r\n"; nothing without a file.
    void WriteText(CFile* file) const;
    void ScaleAbout(const CPoint3d& c, double sx, double sy, double sz);
    int OffsetFromLine2d(double d, const CPoint3d& a, const CPoint3d& b);
};

// ---- Trim-curve point --------------------------------------------------------

class CTrimPoint {
public:
    double x = 0.0, y = 0.0, z = 0.0;
    double tx = 0.0, ty = 0.0, tz = 0.0;  // tangent
    double p = 0.0;                       // curve parameter
    double s = 0.0, t = 0.0;              // surface parameters
    short iz = 0;

    CTrimPoint() = default;
    // Position, the vertex normal as tangent, s and t; iz 0.
    static CTrimPoint FromVertex(const CQuadVertex& v);
    void Print(const char* label, std::FILE* stream) const;
};

// ---- Point-and-direction heads ----------------------------------------------

// A point followed by a direction; the head of the cell vertex and of the
// curve node. Nothing is normalised.
struct CPointDir {
    CPoint3d P;
    CPoint3d D;

    void PointAt(double t, CPoint3d& out) const;
    void ReverseDir() { D.Negate(); }
    void MirrorZ();
    void ToWorldAxes(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z);
    void ToLocalAxes(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z);
    void ToWorld(const CSystemCoord& cs);
    void ToLocal(const CSystemCoord& cs);
    void RotateAboutLine(const CPoint3d& a, const CPoint3d& b, double angle);
};

// A point followed by three directions; the head of the surface-grid node.
struct CPointFrame {
    CPoint3d P;
    CPoint3d D1;
    CPoint3d D2;
    CPoint3d D3;

    void MirrorZ();
    void ToWorldAxes(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z);
    void ToLocalAxes(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z);
    void ToWorld(const CSystemCoord& cs);
    void ToLocal(const CSystemCoord& cs);
    void RotateAboutLine(const CPoint3d& a, const CPoint3d& b, double angle);
};

// ---- Cell vertex -------------------------------------------------------------

// Vertex of a tessellation cell: position (P), unit normal (D) and texture
// or surface coordinates s, t. Its head is a CPointDir, which transforms it
// in place.
struct CQuadVertex : CPointDir {
    double s = 0.0;
    double t = 0.0;

    CQuadVertex() = default;
    CQuadVertex(const CPoint3d& pos, const CPoint3d& normal, double ps, double pt)
        : CPointDir{pos, normal}, s(ps), t(pt)
    {
    }
};

// The eight doubles: position, normal, s, t (64 bytes).
CArchive& operator<<(CArchive& ar, const CQuadVertex& v);
CArchive& operator>>(CArchive& ar, CQuadVertex& v);

// ---- Section segment list ------------------------------------------------------

// Pairs of cell vertices, the segments of a plane section, in one block that
// the list owns.
class CPointList {
public:
    struct Pair {
        CQuadVertex first;
        CQuadVertex second;
    };

    CPointList() = default;
    CPointList(const CPointList&) = delete;
    CPointList& operator=(const CPointList&) = delete;
    ~CPointList() { Free(); }

    int GetCount() const { return m_Count; }
    const Pair& PairAt(int i) const { return m_Pairs[i]; }

    void Free();
    // 0; 1 when memory runs out (reported; the list keeps its pairs).
    int Append(const CQuadVertex& first, const CQuadVertex& second);
    // Positions of the ends of pair i; 1 (reported) for a bad index.
    int GetPair(int i, CPoint3d& a, CPoint3d& b) const;
    // Removes pair i; 1 (reported) for a bad index.
    int RemoveAt(int i);
    void RemoveNearDuplicates(float tol);
    // Widens the six bounds (x min, x max, y min, y max, z min, z max), which
    // start empty, by every end.
    void GetBoundBox(double* box) const;
    void GetBoundBox(CBoundBox& box) const;

    // Joins the pairs into one polyline by their positions. Line needs
    // AddPoint(const CPoint3d&) -> int (1 on failure) and Reverse().
    template <class Line>
    int ChainIntoLine(Line& line);
    // Joins pairs into one trim curve by their surface parameters. Trim needs
    // AddVertex(const CQuadVertex&, int flag) -> int (1 on failure) and
    // Reverse().
    template <class Trim>
    int ChainIntoTrimLine(Trim& trim);
    // Turns the whole list into trim curves appended to the caller's array
    // (the caller owns them). Always 0.
    template <class Trim>
    int SplitIntoTrimLines(CArray<Trim*, Trim*>& array);

private:
    // The chaining walk shared by both forms. byParams: compare (s, t) in
    // the plane instead of 3D positions.
    template <class Add, class Reverse>
    int Chain(bool byParams, Add add, Reverse reverse);
    // Index of the first pair with an end within 0.02 of the key, and which
    // end (0 first, 1 second) matched; -1 when none.
    int FindJoin(const CQuadVertex& key, bool byParams, int& end) const;

    int m_Count = 0;
    Pair* m_Pairs = nullptr;
};

template <class Add, class Reverse>
int CPointList::Chain(bool byParams, Add add, Reverse reverse)
{
    if (m_Count <= 0) return 1;
    // The chain's two ends: tail is where points are appended.
    CQuadVertex head = m_Pairs[0].first;
    CQuadVertex tail = m_Pairs[0].second;
    if (add(head) || add(tail)) return 1;
    RemoveAt(0);
    for (int pass = 0; pass < 2; ++pass) {
        while (m_Count > 0) {
            int end = 0;
            int i = FindJoin(tail, byParams, end);
            if (i < 0) break;
            CQuadVertex next = end == 0 ? m_Pairs[i].second : m_Pairs[i].first;
            if (add(next)) return 1;
            tail = next;
            RemoveAt(i);
        }
        if (pass == 0) {
            // Continue from the other end of the chain.
            reverse();
            CQuadVertex tmp = head;
            head = tail;
            tail = tmp;
        }
    }
    return 0;
}

template <class Line>
int CPointList::ChainIntoLine(Line& line)
{
    if (m_Count <= 0) return 1;
    // Pairs whose ends nearly coincide carry no segment.
    for (int i = m_Count - 1; i >= 0; --i)
        if (Distance3d(m_Pairs[i].first.P, m_Pairs[i].second.P) < 0.006) RemoveAt(i);
    if (m_Count <= 0) return 1;
    return Chain(
        false, [&line](const CQuadVertex& v) { return line.AddPoint(v.P) != 0; },
        [&line]() { line.Reverse(); });
}

template <class Trim>
int CPointList::ChainIntoTrimLine(Trim& trim)
{
    return Chain(
        true, [&trim](const CQuadVertex& v) { return trim.AddVertex(v, 0) != 0; },
        [&trim]() { trim.Reverse(); });
}

template <class Trim>
int CPointList::SplitIntoTrimLines(CArray<Trim*, Trim*>& array)
{
    for (;;) {
        Trim* trim = new Trim();
        if (ChainIntoTrimLine(*trim)) {
            delete trim;
            return 0;
        }
        array.SetAtGrow(array.GetSize(), trim);
    }
}
