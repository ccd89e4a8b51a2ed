// CComplexFigure: a figure that owns other figures outright and acts as
// one. Unlike a group, which names document figures, its members belong to
// no document list: they are stored inside its record and live and die with
// it. Members are always visited in order; a picked record names the
// composite, with the member's position in its Index.
#pragma once

#include "document/figure.h"

#include <vector>

class CComplexFigure : public CFigure {
    DECLARE_SERIAL(CComplexFigure)
public:
    static constexpr WORD kFigureType = 25;

    // A new figure of type 25 and colour 0, no members, member ids from 0.
    CComplexFigure();
    // A new figure (the copied one's name, colour, layer and frame are not
    // taken over) with a copy of every member and the member-id counter.
    CComplexFigure(const CComplexFigure& other);
    CComplexFigure& operator=(const CComplexFigure&) = delete;
    ~CComplexFigure() override;

    // Figure part, the members (count, then each with its class), the next
    // member id.
    void Serialize(CArchive& ar) override;
    CFigure* Clone(BOOL keepId) override;
    void Draw2D(CView2d* view, CDC* dc, double x0, double y0, double k, double k2) override;
    void Draw3D(CView3d* view) override;
    void ToCS(const CSystemCoord& cs) override;
    void GeometryToCS(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z) override;
    void FromCS(const CSystemCoord& cs) override;
    void GeometryFromCS(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z) override;
    double DistanceXYAt(const CPoint3d& p, const CPoint3d& offset) override;
    double DistanceInDraftView(const CPoint3d& p, const CDraftProjection* frame) override;
    double DistanceXY(const CPoint3d& p) override;
    double DistanceInView(const CPoint3d& p, CView3d* view) override;
    void GetBoundBoxCS(const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z, CBoundBox& box) override;
    BOOL IntersectsBox(const CPoint3d& a, const CPoint3d& b) override;
    BOOL IsInsideRect(const CPoint3d& a, const CPoint3d& b, CView3d* view) override;
    void Move(const CPoint3d& dir, double t) override;
    void MoveTo(const CPoint3d& from, const CPoint3d& to) override;
    void Scale(const CPoint3d& c, double kx, double ky, double kz) override;
    void MirrorLocalZ() override;
    double PickPoint(const CPoint3d& p, CSelectPrim* prim) override;
    double PickPointInView(const CPoint3d& p, CView3d* view, CSelectPrim* prim) override;
    // The member the record's Index names answers; a bad index says "Bad
    // index Figure!" and gives 1.
    int GetPoint(const CSelectPrim* prim, CPoint3d& out) override;
    // True as soon as one member is empty; no members is not empty.
    BOOL IsEmpty() override;
    int MoveKnot(const CSelectPrim* prim, const CPoint3d& p, CView3d* view) override;

    // Takes the figure (null is ignored): appended, its id the next member
    // id, which then grows by one.
    virtual void AddMember(CFigure* figure);
    int GetMemberCount() const { return static_cast<int>(m_Members.size()); }
    CFigure* GetMember(int index) const;

    std::vector<CFigure*> m_Members;
    DWORD m_NextMemberId = 0;

private:
    void DeleteMembers();
    CFigure* MemberOfPrim(const CSelectPrim* prim) const;
    template <class Pick>
    double PickMembers(CSelectPrim* prim, Pick&& pick);
};
