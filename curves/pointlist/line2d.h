// CLine2D: the serialisable plan polyline of float points that drawing views
// keep their visible edges in and the construction grid draws its lines with.
#pragma once

#include "curves/pointlist/lineenv.h"
#include "geometry/line2p.h"
#include "geometry/pointrecords.h"
#include "geometry/selectprim.h"
#include "platform/object.h"
#include "platform/types.h"

// One stored point: a reserved DWORD (0 in the points the program makes) and
// the plan coordinates as floats; 12 bytes, stored raw.
struct CLine2DPoint {
    DWORD reserved;
    float x;
    float y;
};
static_assert(sizeof(CLine2DPoint) == 12, "stored raw as 12-byte records");

class CLine2D : public CObject {
    DECLARE_SERIAL(CLine2D)
public:
    DWORD m_Kind = 0;
    int m_n = 0;
    CLine2DPoint* m_Points = nullptr;
    WORD m_Style = 0xFFFF;  // -1: solid
    WORD m_Width = 0;
    COLORREF m_Color = 0x808080;
    // Owner values of the drawing views; neither stored nor set here.
    int m_Tag1 = 0;
    int m_Tag2 = 0;

    CLine2D();
    CLine2D(const CPoint2f& a, const CPoint2f& b);
    CLine2D(const CPoint2f* pts, int n);
    // Two points from (x, y) pairs of doubles.
    CLine2D(const double* a, const double* b);
    ~CLine2D() override;
    CLine2D(const CLine2D&) = delete;
    CLine2D& operator=(const CLine2D&) = delete;

    // Default attributes and n zeroed records; 1 with message 323 on failure.
    int Init(int n);
    // Reallocates to n records (0 frees); 1 with message 323 on failure.
    int Resize(int n);
    int np() const { return m_n; }
    // Record i; an index at or past the end gives the first (null when empty).
    CLine2DPoint* GetPoint(int i) const;
    void SetStyle(WORD style) { m_Style = style; }
    void Move(const CPoint3d& dir, double dist);
    void Reverse();
    int DeletePoint(int i);
    void RemoveCollinearPoints();
    int Concat(const CLine2D* other);
    int Join(CLine2D* other, double tol, int message);
    // Smallest plan distance to a segment and its index; 1e15 when none.
    double PickSegment(double x, double y, int& index) const;
    void GetBoundBox(CBoundBox& box) const;
    // One GL_LINE_STRIP at z = -0.1 in the line's colour, lighting off.
    void Draw3D() const;
    // Segments on a device context with a pen of the style, width and colour.
    void Draw2D(CDrawDC* dc, double ox, double oy, double k, int, int) const;
    // 1 with the point when the first segment crosses the given segment.
    int CrossLine2D(const LINE_2P& seg, CPoint3d& out) const;
    // 1 with the point when the given unbounded line crosses the first segment.
    int CrossLineOnSegment(const LINE_2P& line, CPoint3d& out) const;
    void Serialize(CArchive& ar) override;
};
