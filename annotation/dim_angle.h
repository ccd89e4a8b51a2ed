// The angle between two straight lines: an arc about their crossing with an
// arrow at each end, the value in degrees on a shelf joined to the arc's
// middle by a leader. It recomputes itself from the two lines whenever it is
// drawn.
//
// Record after the dimension's: bisector, construction bisector (three
// doubles each), arc radius (double), tangent apex (three doubles). Of the
// base's points P0 is the text anchor, P1 the anchor moved by the text gap,
// P2 and P3 the arc's ends, P4 the vertex, P5 the arc's middle, P6 the text
// point; the offset holds the construction radius.
#pragma once

#include "annotation/dimension.h"

#include <vector>

class CDimensionAngle : public CDimension {
    DECLARE_SERIAL(CDimensionAngle)
public:
    static constexpr int kMaxArcPoints = 1000;

    CDimensionAngle() = default;
    // Two line picks and the two clicks: the measured sector is the one
    // holding both clicks, the arc passes through the second.
    CDimensionAngle(const CSelectPrim& line1, const CSelectPrim& line2, const CPoint3d& first, const CPoint3d& second);
    CDimensionAngle(const CDimensionAngle&) = default;

    void Serialize(CArchive& ar) override;
    CFigure* Clone(BOOL keepId) override;
    int CopyFrom(const CFigure* src) override;
    void Draw2D(CView2d* view, CDC* dc, double x0, double y0, double k, double k2) override;
    bool Lines3D(double L, std::vector<std::pair<CPoint3d, CPoint3d>>& lines, std::vector<Arrow3D>& arrows) override;
    // The value over the 3D view at the text anchor, level along x.
    void DrawName(CWnd* window) override;
    void GeometryToCS(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z) override;
    void GeometryFromCS(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z) override;
    double DistanceXY(const CPoint3d& p) override;
    void Scale(const CPoint3d& c, double kx, double ky, double kz) override;
    void WriteHeader(std::FILE* file) override;
    BOOL MeasuresNothing() override;
    CString FormatValue(double value, bool withSymbol) const override;
    void Drag(const CPoint3d& from, const CPoint3d& to, int slide) override;
    void MoveText(const CPoint3d& from, const CPoint3d& to) override;
    void DrawLeader2D(CPlanCanvas& c, CView2d* view, double x0, double y0, double k) override;

    // Everything again from the two lines at the chord tolerance and the
    // text gap; the arc's points into `arc`. The number of arc points, or 1
    // when a line is gone or the lines are parallel.
    int ComputeGeometry(double tolerance, double gap, std::vector<CPoint3d>& arc);
    // The arc as a polyline of 5 to 1000 points; sets P5 and the bisector.
    int ArcPoints(double tolerance, std::vector<CPoint3d>& arc);

    CPoint3d m_Bisector{1.0, 0.0, 0.0};
    CPoint3d m_BuildBisector{1.0, 0.0, 0.0};
    double m_Radius = 0.0;
    CPoint3d m_TangentApex;
protected:
    // The angle at the vertex P4 between the arc's ends P2 and P3.
    double LayoutValue() const override;
    // The angle and arc again from the two lines (as drawing does), so a
    // dimension read from a file has its value before it is drawn.
    int Layout(double overshoot) override;
};
