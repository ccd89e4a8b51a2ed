// CAPoint3d: the point figure (type 1), one 3D point kept as a figure. It
// is drawn as a marker in the 3D view and a knot mark in plan views; other
// commands pick and snap to its point like a curve's knot.
//
// Its record is the figure record followed by the point as three doubles.
#pragma once

#include "document/figure.h"

class CContour;

class CAPoint3d : public CFigure {
    DECLARE_SERIAL(CAPoint3d)
public:
    static constexpr COLORREF kPointColor = 0x68CCCA;

    CAPoint3d();
    // Named "Point <id>" after the id the document will give it next.
    explicit CAPoint3d(const CPoint3d& p);
    CAPoint3d(const CAPoint3d& src);
    CAPoint3d& operator=(const CAPoint3d&) = delete;
    ~CAPoint3d() override = default;

    void Serialize(CArchive& ar) override;
    CFigure* Clone(BOOL keepId) override;
    void Draw2D(CView2d* view, CDC* dc, double x0, double y0, double k, double k2) override;
    void Draw3D(CView3d* view) override;
    int CopyFrom(const CFigure* src) override;
    void GeometryToCS(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z) override;
    void GeometryFromCS(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z) override;
    double DistanceXY(const CPoint3d& p) override;
    double DistanceInView(const CPoint3d& p, CView3d* view) override;
    void GetBoundBoxCS(const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z, CBoundBox& box) override;
    BOOL IsInsideRect(const CPoint3d& a, const CPoint3d& b, CView3d* view) override;
    void Move(const CPoint3d& dir, double t) override;
    void MoveTo(const CPoint3d& from, const CPoint3d& to) override;
    void Scale(const CPoint3d& c, double kx, double ky, double kz) override;
    void MirrorLocalZ() override;
    void WriteInfo(CString title, std::FILE* file) override;
    void WriteHeader(std::FILE* file) override;
    double PickPoint(const CPoint3d& p, CSelectPrim* prim) override;
    double PickPointInView(const CPoint3d& p, CView3d* view, CSelectPrim* prim) override;
    int GetPoint(const CSelectPrim* prim, CPoint3d& out) override;
    // A point is never empty, so storing the document never drops it.
    BOOL IsEmpty() override { return FALSE; }
    void NearestPoint(const CPoint3d& p, CPoint3d& out) override { out = m_Point; (void)p; }

    // Where curves have their crossings: a point crosses nothing (0).
    virtual int Crossing(CContour* other, CPoint3d*& points);

    CPoint3d m_Point;
};
