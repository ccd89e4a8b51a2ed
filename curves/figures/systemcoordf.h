// CSystemCoordF: the coordinate-system figure (type 20), a coordinate system
// that can be drawn, picked and stored like a curve figure. The document
// keeps two: its local system (stored in the file) and its world system
// (drawn as three coloured axes and pickable).
//
// It is a curve (a CContour), so commands that pick curves may pick it and
// ask it for crossings. Its system and axis lengths come from CAxesSystem,
// the part the document reads and sets without knowing this class.
//
// Its record is the curve record (the figure record, WORD line style, WORD
// line thickness, BYTE filled flag) followed by the origin, the three axes
// and the three axis lengths.
#pragma once

#include "curves/figures/contour.h"
#include "document/system_figure.h"

class CSystemCoordF : public CAxesSystem, public CContour {
    DECLARE_SERIAL(CSystemCoordF)
public:
    CSystemCoordF();
    ~CSystemCoordF() override = default;

    void Serialize(CArchive& ar) override;
    CFigure* Clone(BOOL keepId) override;
    void Draw3D(CView3d* view) override;
    int CopyFrom(const CFigure* src) override;
    double DistanceInView(const CPoint3d& p, CView3d* view) override;
    void GetBoundBoxCS(const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z, CBoundBox& box) override;
    void WriteHeader(std::FILE* file) override;
    double PickLineInView(const CPoint3d& p, CView3d* view, CSelectPrim* prim) override;
    int GetLine(const CSelectPrim* prim, CPoint3d& a, CPoint3d& b) override;
    double PickPoint(const CPoint3d& p, CSelectPrim* prim) override;
    double PickPointInView(const CPoint3d& p, CView3d* view, CSelectPrim* prim) override;
    int GetPoint(const CSelectPrim* prim, CPoint3d& out) override;
    using CContour::GetPoint;
    // Crossings with the X and Y axes (X first), appended to a point array
    // grown with realloc that the caller frees with free(); the count.
    int CrossPointsXY(const LINE_2P& segment, CPoint3d** points) override;
    int CrossPointsLine(const LINE_2P& line, CPoint3d** points) override;
    // A coordinate system always has its axes.
    BOOL IsEmpty() override { return FALSE; }
    // The X end, the origin and the Y end as a new polyline (the caller's);
    // the tolerance is not used.
    CLine* Approximate(double tolerance) override;
    // The crossings of that polyline with the other curve (its
    // IntersectLine); the caller frees the points.
    int Crossing(CContour* other, CPoint3d*& points) override;

    // Picked primitive kinds.
    static constexpr WORD kKindOrigin = 20;
    static constexpr WORD kKindAxisX = 33;
    static constexpr WORD kKindAxisY = 34;
    static constexpr WORD kKindAxisZ = 35;

private:
    CPoint3d AxisEnd(int axis) const;
};
