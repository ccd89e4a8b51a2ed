/*
 * Builds a callout out of member figures and keeps them joined when the label moves. Build adds
 * the circle first and the leader second, and the getters find them by those indices, so the order
 * must hold. The text comes from a factory in one shared slot, which must be set before Build runs
 * for a label to appear.
 */
#include "drafting/callout.h"

#include "curves/figures/circle3d.h"
#include "curves/figures/linefig.h"
#include "platform/messages.h"

#include <new>

IMPLEMENT_SERIAL(CLeadView, CComplexFigure, 1)

namespace {

std::function<CFigure*(const CPoint3d&, const char*, double)>& TextFactory()
{
    static std::function<CFigure*(const CPoint3d&, const char*, double)> factory;
    return factory;
}

// The point of the circle facing p (the centre itself when p is on it).
CPoint3d Towards(const CPoint3d& centre, double r, const CPoint3d& p)
{
    CPoint3d u;
    // The negated test also catches a NaN length, which a plain <= 0 would let through.
    if (!(u.SetUnitDirectionLen(centre, p) > 0.0)) return centre;
    return centre + u * r;
}

}  // namespace

void SetCalloutTextFactory(std::function<CFigure*(const CPoint3d&, const char*, double)> factory)
{
    TextFactory() = std::move(factory);
}

CLeadView::CLeadView() = default;

CLeadView::CLeadView(const CLeadView& other) : CComplexFigure(other) {}

int CLeadView::Build(const CPoint3d& c, double r, const CPoint3d& e, const char* label)
{
    AddMember(new CCircle3D(c, r));
    // With c.x = 0 and e.x = 50 the shelf ends at x = 60; equal x values send it to the left.
    const CPoint3d shelf = e + CPoint3d(c.x < e.x ? 10.0 : -10.0, 0, 0);
    const CPoint3d pts[3] = {Towards(c, r, e), e, shelf};
    AddMember(new CLineFig(pts, 3));
    if (TextFactory())
        if (CFigure* text = TextFactory()(e, label ? label : "", 5.0)) AddMember(text);
    return 0;
}

CCircle3D* CLeadView::GetCircle() const { return dynamic_cast<CCircle3D*>(GetMember(0)); }
CLineFig* CLeadView::GetLeader() const { return dynamic_cast<CLineFig*>(GetMember(1)); }

CFigure* CLeadView::GetText() const
{
    for (int i = 2; i < GetMemberCount(); ++i)
        if (CFigure* f = GetMember(i); f && f->m_Type == FIG_TYPE_TEXT) return f;
    return nullptr;
}

void CLeadView::MoveLabel(const CPoint3d& from, const CPoint3d& to)
{
    CLineFig* leader = GetLeader();
    CCircle3D* circle = GetCircle();
    if (!leader || leader->np() < 3 || !circle) return;
    const CPoint3d step = to - from;
    *leader->CLinePoints::GetPoint(1) += step;
    *leader->CLinePoints::GetPoint(2) += step;
    // The text moves by the same from and to as the two shelf points. Point 0 is recomputed last
    // because it has to face point 1 at its new place.
    if (CFigure* text = GetText()) text->MoveTo(from, to);
    *leader->CLinePoints::GetPoint(0) = Towards(circle->Center(), circle->Radius(), *leader->CLinePoints::GetPoint(1));
}

CFigure* CLeadView::Clone(BOOL keepId)
{
    auto* copy = new (std::nothrow) CLeadView(*this);
    if (!copy) {
        ErrorBoxId(323);
        return nullptr;
    }
    if (keepId) copy->m_ID = m_ID;
    return copy;
}
