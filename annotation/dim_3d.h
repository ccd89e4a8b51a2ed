// The dimension in space: the true 3D distance between two picked points.
// Its dimension line is the segment of the two points shifted sideways in
// the plan by the offset, so it keeps their heights. It adds no field: its
// record is the dimension's.
#pragma once

#include "annotation/dim_linear.h"

class CDimension3D : public CDimensionLinear {
    DECLARE_SERIAL(CDimension3D)
public:
    CDimension3D() = default;
    // Two point picks; the value stays 0 (and message 371 or 372 is shown)
    // when a point is missing or both coincide.
    CDimension3D(const CSelectPrim& r1, const CSelectPrim& r2);

    int CopyFrom(const CFigure* src) override;
    void WriteHeader(std::FILE* file) override;
    int Layout(double overshoot) override;
    // The motion across the plan line (not the sloping line in space)
    // changes the offset; with slide the text slides along.
    void Drag(const CPoint3d& from, const CPoint3d& to, int slide) override;
    // Lines and heads in the 3D view; the value over it as a label.
    void Draw3D(CView3d* view) override;
    void DrawName(CWnd* window) override;

    // The layout from the two points themselves (what Rebuild does once
    // they are read): 0, or 1 when they coincide.
    int LayOut(const CPoint3d& p2, const CPoint3d& p3, double overshoot);

    // The unit plan normal the offset shifts along, with its sign: the
    // diagonal for points one above the other.
    CPoint3d ShiftDirection(const CPoint3d& p2, const CPoint3d& p3) const;

protected:
    CDimensionLinear* MakeCopy() const override { return new (std::nothrow) CDimension3D(*this); }
};

// A dimension head in the 3D view with its tip at `to`, pointing from ->
// to, `length` long: kind 1 two open arrows in two planes at right angles,
// 2 a dot, 3 a tick, 4 a triangle; nothing for 0.
void DrawDimensionArrow3D(const CPoint3d& from, const CPoint3d& to, int kind, double length);
