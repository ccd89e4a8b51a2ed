// CLeadView: the callout of a detail view on a sheet: a circle around the
// region shown, a leader from the circle to a shelf, and the label text.
// Members, in order: the circle, the three-point leader, the label.
#pragma once

#include "solids/complexfigure.h"

#include <functional>

class CCircle3D;
class CLineFig;

class CLeadView : public CComplexFigure {
    DECLARE_SERIAL(CLeadView)
public:
    CLeadView();
    CLeadView(const CLeadView& other);
    CLeadView& operator=(const CLeadView&) = delete;

    // Circle of centre c and radius r; leader from the circle's point towards
    // e to e, then 10 along x to the side away from the centre; the label at
    // e (height 5). 0.
    int Build(const CPoint3d& c, double r, const CPoint3d& e, const char* label);
    // The shelf and the label move by the cursor's step; the leader's first
    // point slides round the circle to face its second.
    void MoveLabel(const CPoint3d& from, const CPoint3d& to);
    CFigure* Clone(BOOL keepId) override;

    CCircle3D* GetCircle() const;
    CLineFig* GetLeader() const;
    // The label member; null when the callout has none.
    CFigure* GetText() const;
};

// Makes the label figure of a callout (a single-line text at a point with a
// height); installed where the text figure lives. Without it a callout has
// its circle and leader only.
void SetCalloutTextFactory(std::function<CFigure*(const CPoint3d& at, const char* text, double height)> factory);
