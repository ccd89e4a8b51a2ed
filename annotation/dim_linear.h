// The linear dimensions: horizontal and vertical (along the axes of the
// document's current coordinate system), aligned (the true plan distance of
// two points) and perpendicular (from a point to a line). They add no field:
// their record is the dimension's.
#pragma once

#include "annotation/dimension.h"

class CDimensionLinear : public CDimension {
public:
    CFigure* Clone(BOOL keepId) override;
    void Draw2D(CView2d* view, CDC* dc, double x0, double y0, double k, double k2) override;
    bool Lines3D(double L, std::vector<std::pair<CPoint3d, CPoint3d>>& lines, std::vector<Arrow3D>& arrows) override;

protected:
    CDimensionLinear() = default;
    CDimensionLinear(const CDimensionLinear&) = default;
    virtual CDimensionLinear* MakeCopy() const = 0;
    // Which end takes arrow kind 1: P1 for the horizontal and vertical
    // kinds, P0 for the others.
    virtual bool FirstArrowAtEnd() const { return false; }
    // The placing constructors' common tail: references, layout, text in
    // the middle; 1 when the layout failed.
    int Place(const CSelectPrim& r1, const CSelectPrim& r2, double overshoot);
    // The aligned layout of P2 and P3 (already resolved).
    int LayAlong(const CPoint3d& p2, const CPoint3d& p3, double overshoot, bool flatten);
    // The drag of the aligned and perpendicular kinds: the motion across
    // the line moves it.
    void DragAcross(const CPoint3d& from, const CPoint3d& to, int slide);
    // P4, P5 and the value from P0..P3.
    void FinishLayout(double overshoot);
};

class CDimensionHor : public CDimensionLinear {
    DECLARE_SERIAL(CDimensionHor)
public:
    CDimensionHor() = default;
    CDimensionHor(const CSelectPrim& r1, const CSelectPrim& r2);
    // Placed near c: the pick nearer to c in y becomes the second.
    CDimensionHor(const CSelectPrim& r1, const CSelectPrim& r2, const CPoint3d& c);
    int CopyFrom(const CFigure* src) override;
    void WriteHeader(std::FILE* file) override;
    int Layout(double overshoot) override;
    void Drag(const CPoint3d& from, const CPoint3d& to, int slide) override;

protected:
    CDimensionLinear* MakeCopy() const override { return new (std::nothrow) CDimensionHor(*this); }
    bool FirstArrowAtEnd() const override { return true; }
};

class CDimensionVert : public CDimensionLinear {
    DECLARE_SERIAL(CDimensionVert)
public:
    CDimensionVert() = default;
    CDimensionVert(const CSelectPrim& r1, const CSelectPrim& r2);
    // Placed near c: the pick nearer to c in x becomes the second.
    CDimensionVert(const CSelectPrim& r1, const CSelectPrim& r2, const CPoint3d& c);
    int CopyFrom(const CFigure* src) override;
    void WriteHeader(std::FILE* file) override;
    int Layout(double overshoot) override;
    void Drag(const CPoint3d& from, const CPoint3d& to, int slide) override;

protected:
    CDimensionLinear* MakeCopy() const override { return new (std::nothrow) CDimensionVert(*this); }
    bool FirstArrowAtEnd() const override { return true; }
};

class CDimensionPar : public CDimensionLinear {
    DECLARE_SERIAL(CDimensionPar)
public:
    CDimensionPar() = default;
    CDimensionPar(const CSelectPrim& r1, const CSelectPrim& r2);
    int CopyFrom(const CFigure* src) override;
    void WriteHeader(std::FILE* file) override;
    int Layout(double overshoot) override;
    void Drag(const CPoint3d& from, const CPoint3d& to, int slide) override { DragAcross(from, to, slide); }

protected:
    CDimensionLinear* MakeCopy() const override { return new (std::nothrow) CDimensionPar(*this); }
};

class CDimensionOrth : public CDimensionLinear {
    DECLARE_SERIAL(CDimensionOrth)
public:
    CDimensionOrth() = default;
    // A point pick and a line pick.
    CDimensionOrth(const CSelectPrim& point, const CSelectPrim& line);
    int CopyFrom(const CFigure* src) override;
    void WriteHeader(std::FILE* file) override;
    BOOL MeasuresNothing() override;
    int Layout(double overshoot) override;
    void Drag(const CPoint3d& from, const CPoint3d& to, int slide) override { DragAcross(from, to, slide); }

protected:
    CDimensionLinear* MakeCopy() const override { return new (std::nothrow) CDimensionOrth(*this); }
};
