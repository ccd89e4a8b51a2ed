// Horizontal and vertical straight segments: they keep their direction (both
// ends at the same y, respectively x, in the coordinates of the points).
// The two classes mirror each other; they store the straight segment's
// record and have no data of their own.
#pragma once

#include "curves/segments/linkline.h"

class CLinkLineHor : public CLinkLine {
    DECLARE_SERIAL(CLinkLineHor)

public:
    CLinkLineHor();
    CLinkLineHor(const CPoint3d& p1, const CPoint3d& p2);
    explicit CLinkLineHor(const CLinkLine& other);
    CLinkLineHor(const CLinkLineHor& other) : CLinkLineHor(static_cast<const CLinkLine&>(other)) {}

    CLinkLine* Clone() const override;
    int GetType() const override;
    int SetPoint(int i, const CPoint3d& p, int propagate = 0) override;
    int SetEndPoint(const CPoint3d& p, int propagate = 0) override;
    int SetStartPoint(const CPoint3d& p) override;
    int LinkToNext(const CSystemCoord* cs) override;
    int LinkToNextLine(const CSystemCoord* cs) override;
    int CheckDirection() const override;
    CLinkConstraint* MakeTangentToPrevArc(const CSelectPrim& prim) override;
    int MakeTangentToPrev(int end, int side) override;
    int HasAngleConstraint() override;
    int ApplyConstraints(const CSystemCoord* cs) override;
};

class CLinkLineVert : public CLinkLine {
    DECLARE_SERIAL(CLinkLineVert)

public:
    CLinkLineVert();
    CLinkLineVert(const CPoint3d& p1, const CPoint3d& p2);
    explicit CLinkLineVert(const CLinkLine& other);
    CLinkLineVert(const CLinkLineVert& other) : CLinkLineVert(static_cast<const CLinkLine&>(other)) {}

    CLinkLine* Clone() const override;
    int GetType() const override;
    int SetPoint(int i, const CPoint3d& p, int propagate = 0) override;
    int SetEndPoint(const CPoint3d& p, int propagate = 0) override;
    int SetStartPoint(const CPoint3d& p) override;
    int LinkToNext(const CSystemCoord* cs) override;
    int LinkToNextLine(const CSystemCoord* cs) override;
    int CheckDirection() const override;
    CLinkConstraint* MakeTangentToPrevArc(const CSelectPrim& prim) override;
    int MakeTangentToPrev(int end, int side) override;
    int HasAngleConstraint() override;
    int ApplyConstraints(const CSystemCoord* cs) override;
};
