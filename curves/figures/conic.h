// CConic: the conic-section arc (figure type 6) from PA to PC whose end
// tangents meet at PB, with a shape factor f (0 < f <= 1) that sets how far
// it bulges towards PB: below 0.5 elliptic, 0.5 parabolic, above hyperbolic.
// It is the rational quadratic Bezier arc of PA, PB, PC with middle weight
// f / (1 - f), evaluated by its chord parameter t (the place along PA-PC):
// at t = 0.5 it passes through M + f (PB - M), M the midpoint of PA and PC.
//
// Its record is the curve record followed by PA, PB, PC (three doubles
// each) and f.
#pragma once

#include "curves/figures/contour.h"

#include <string>
#include <vector>

class CBezierSpline;
class CLine;

class CConic : public CContour {
    DECLARE_SERIAL(CConic)
public:
    static constexpr COLORREF kDefaultColor = 0xE19D8D;

    CConic();
    CConic(const CPoint3d& pa, const CPoint3d& pb, const CPoint3d& pc, double f);
    CConic(const CConic& src);
    CConic& operator=(const CConic&) = delete;
    ~CConic() override = default;

    void SetDefaults();
    // The point at chord parameter t; 1 (no point) for an empty conic.
    int PointAt(double t, CPoint3d& out) const;
    int PointAndDirection(double t, CPoint3d& out, CPoint3d& dir) const;
    CPoint3d* GetKnotPoint(int index);
    // Crossings with the infinite plan line through p1 and p2: 0, 1 or 2.
    int CrossLine(const CPoint3d& p1, const CPoint3d& p2, CPoint3d& out1, CPoint3d& out2);
    // In the conic's own coordinates: the x where it reaches height y; 1
    // when it does not.
    int XAtHeight(double y, double& x) const;
    // The samples of the step search at the chord tolerance: n + 1 points,
    // never more than 20 481 (the step stops halving at 1/16384).
    int SampleSteps(double tol, std::vector<CPoint3d>& out) const;
    // The texts of the conic box: each point as "%8.4f %8.4f %8.4f " and f.
    void FormatTexts(CString& pa, CString& pb, CString& pc, CString& f) const;
    // What the conic box typed, all or nothing: refused (a message shown,
    // 1, nothing changed) when f is not a number with 0 < f < 1 or a point
    // does not read; otherwise one undo step in a document.
    int SetFromTexts(const char* pa, const char* pb, const char* pc, const char* f);
    // The DXF polyline of the approximation (empty for a hidden conic).
    int WriteDXFText(std::string& out);

    // ---- Figure operations ---------------------------------------------------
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
    int WriteDXF(CDxfFile* file) override;
    double PickLineInView(const CPoint3d& p, CView3d* view, CSelectPrim* prim) override;
    int GetLine(const CSelectPrim* prim, CPoint3d& a, CPoint3d& b) override;
    double PickPointInView(const CPoint3d& p, CView3d* view, CSelectPrim* prim) override;
    double PickPoint(const CPoint3d& p, CSelectPrim* prim) override;
    using CContour::GetPoint;
    int GetPoint(const CSelectPrim* prim, CPoint3d& out) override;
    void Reverse();
    BOOL IsEmpty() override { return m_f <= 0 || m_f > 1; }
    void EditProperties() override;
    int MoveKnot(const CSelectPrim* prim, const CPoint3d& p, CView3d* view) override;
    double GetLength() override;
    void CollectKnotsInRect(const CPoint3d& a, const CPoint3d& b, CView3d* view, CArray<CSelectPrim>* out) override;
    int CrossPointsXY(const LINE_2P& segment, CPoint3d** points) override;
    CLine* Approximate(double tolerance) override;

    // ---- Curve operations ----------------------------------------------------
    int Crossing(CContour* other, CPoint3d*& points) override;
    void GetMidPoint(CPoint3d& out) override;
    CFigure** SplitByContours(CContour* const* contours, int count, int& outCount) override;
    // A new spline segment through the points at t = 0, 1/8, ..., 1 with
    // their directions; null for an empty conic or coinciding ends.
    CSpline* ToSpline() override;
    // The parabolic conic (f = 0.5) as the cubic Bezier segment that traces
    // it exactly; any other shape has no exact cubic form and gives null
    // (said so), as does an empty conic.
    CBezierSpline* ToBezier() const;

    CPoint3d m_PA;
    CPoint3d m_PB;
    CPoint3d m_PC;
    double m_f = 0.5;
};
