// CSystemCoordF: the coordinate-system figure (type 20), a coordinate system
// that can be drawn, picked and stored like a curve figure. The document
// keeps two: its local system (stored in the file) and its world system
// (drawn as three coloured axes and pickable).
//
// Its record begins with the curve-figure record (the figure record, WORD
// line style, WORD line thickness, BYTE filled flag), which these fields
// carry until the curve base class exists.
#pragma once

#include "document/figure.h"
#include "geometry/systemcoord.h"

class CSystemCoordF : public CSystemCoord, public CFigure {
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
    // Crossings with the X and Y axes (X first), appended to a point array
    // grown with realloc that the caller frees with free(); the count.
    int CrossPointsXY(const LINE_2P& segment, CPoint3d** points) override;
    int CrossPointsLine(const LINE_2P& line, CPoint3d** points) override;
    // A coordinate system always has its axes.
    BOOL IsEmpty() override { return FALSE; }

    // Copies the system (origin and axes) and the axis lengths.
    void SetSystem(const CSystemCoord& cs);
    void SetAxisLength(double length) { m_LengthX = m_LengthY = m_LengthZ = length; }

    WORD m_LineStyle = 0;
    WORD m_LineThickness = 0;
    BYTE m_Filled = 0;
    double m_LengthX = 100.0;
    double m_LengthY = 100.0;
    double m_LengthZ = 100.0;

    // Picked primitive kinds.
    static constexpr WORD kKindOrigin = 20;
    static constexpr WORD kKindAxisX = 33;
    static constexpr WORD kKindAxisY = 34;
    static constexpr WORD kKindAxisZ = 35;

private:
    CPoint3d AxisEnd(int axis) const;
};
