// The radius and the diameter of a picked circle, arc or fillet. Both read
// the circle's centre and radius through their pick at every layout, so they
// follow the circle.
//
// Records after the dimension's: the radial one its direction (three
// doubles), text side, centre line and tail (BYTE each); the diameter its
// direction.
#pragma once

#include "annotation/dimension.h"

class CRadiusData;

// What both kinds share: the circle lookup, the text modes (free or along
// the line), moving the text and the direction under a change of frame.
class CDimensionRound : public CDimension {
public:
    BOOL MeasuresNothing() override;
    void SetTextMode(int mode) override;
    void MoveText(const CPoint3d& from, const CPoint3d& to) override;
    void GeometryToCS(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z) override;
    void GeometryFromCS(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z) override;
    void WriteHeader(std::FILE* file) override;
    // Points and offset scaled, then a new layout; the text keeps its mode.
    void Scale(const CPoint3d& c, double kx, double ky, double kz) override;
    // With "LayerDimension" on the dimension takes its circle's layer.
    void Update() override;

    CPoint3d m_Direction{1.0, 0.0, 0.0};

protected:
    CDimensionRound() = default;
    CDimensionRound(const CDimensionRound&) = default;
    // Centre and radius of the measured circle; 1 when it cannot be read.
    int ReadCircle(CRadiusData& out);
    // The constructors' common start; false when the circle was not found.
    bool Start(const CSelectPrim& circle, const CPoint3d& place);
    // The pen colour of a 2D drawing.
    COLORREF PenColour() const;
};

class CDimensionRad : public CDimensionRound {
    DECLARE_SERIAL(CDimensionRad)
public:
    CDimensionRad() = default;
    CDimensionRad(const CSelectPrim& circle, const CPoint3d& place);
    CDimensionRad(const CDimensionRad&) = default;

    void Serialize(CArchive& ar) override;
    CFigure* Clone(BOOL keepId) override;
    int CopyFrom(const CFigure* src) override;
    void Draw2D(CView2d* view, CDC* dc, double x0, double y0, double k, double k2) override;
    bool Lines3D(double L, std::vector<std::pair<CPoint3d, CPoint3d>>& lines, std::vector<Arrow3D>& arrows) override;
    double DistanceXY(const CPoint3d& p) override;
    int Layout(double overshoot) override;
    void Drag(const CPoint3d& from, const CPoint3d& to, int slide) override;
    void DrawLeader2D(CPlanCanvas& c, CView2d* view, double x0, double y0, double k) override;
    void DrawShelf2D(CPlanCanvas& c, CView2d* view, double x0, double y0, double k) override;
    // Its own dialog: one arrow kind, two text positions (along the line:
    // 0, free: 1), the centre line and the tail.
    DimensionEditValues GetEditValues() const override;
    void ApplyEditValues(const DimensionEditValues& v) override;

    BYTE m_TextSide = 1;   // 1: the arrow on the text's side of the circle
    BYTE m_CentreLine = 0;  // with the text side: a line on to the centre
    BYTE m_Tail = 0;        // a short line past the arrow point carries it
protected:
    // From the centre P2 to the arrow point P0.
    double LayoutValue() const override { return m_P[2].DistanceTo(m_P[0]); }
};

class CDimensionDiam : public CDimensionRound {
    DECLARE_SERIAL(CDimensionDiam)
public:
    CDimensionDiam() = default;
    CDimensionDiam(const CSelectPrim& circle, const CPoint3d& place);
    CDimensionDiam(const CDimensionDiam&) = default;

    void Serialize(CArchive& ar) override;
    CFigure* Clone(BOOL keepId) override;
    int CopyFrom(const CFigure* src) override;
    void Draw2D(CView2d* view, CDC* dc, double x0, double y0, double k, double k2) override;
    bool Lines3D(double L, std::vector<std::pair<CPoint3d, CPoint3d>>& lines, std::vector<Arrow3D>& arrows) override;
    double DistanceXY(const CPoint3d& p) override;
    int Layout(double overshoot) override;
    void Drag(const CPoint3d& from, const CPoint3d& to, int slide) override;
    void DrawLeader2D(CPlanCanvas& c, CView2d* view, double x0, double y0, double k) override;
};
