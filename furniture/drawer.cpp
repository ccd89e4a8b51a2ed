// The drawer builder: a box of bottom, two sides and back behind a front
// with a handle, made a dynamic group that slides open along its side.
#include "furniture/fabric.h"

#include "document/group.h"
#include "document/vexodoc.h"
#include "furniture/facade.h"
#include "history/parametr.h"
#include "materials/material.h"
#include "solids/solid.h"

#include <memory>

namespace {

constexpr double kHalfPi = 1.5707963267948966;

// Adds a solid made outside the factory to the document and the group.
bool Keep(CVexoDoc* doc, CGroup* group, std::unique_ptr<CSolid>& solid)
{
    if (doc->AddFigure(solid.get(), 1) != 0) return false;
    group->AddFigure(solid.release());
    return true;
}

}  // namespace

CFigure* CFurnitureFabric::CreateDrawerFront(CParametr* W, CParametr* H, int kind)
{
    // The front is a facade like a door's, so the facade manager lists it
    // and can give it another kind with the rest.
    if (kind < 0 || kind >= CFacadeFurniture::kKindCount) return nullptr;
    CVexoDoc* doc = GetActiveDocumentForFigures();
    if (!doc || !W || !H) return nullptr;
    auto facade = std::make_unique<CFacadeFurniture>();
    if (facade->Generate(W, H, static_cast<unsigned>(kind), 0) != 0) {
        // A front that could not be finished is no front: its parts go.
        for (int i = facade->GetNumElements() - 1; i >= 0; --i)
            if (CFigure* part = facade->GetElement(i)) doc->DeleteFigure(part, 0);
        return nullptr;
    }
    if (doc->AddFigure(facade.get(), 1) != 0) return nullptr;
    return facade.release();
}

CGroupDynamic* CFurnitureFabric::CreateDrawer(CParametr* W, CParametr* H, CParametr* D, CParametr* T, int facadeKind,
                                              int handleKind, int outline)
{
    CVexoDoc* doc = GetActiveDocumentForFigures();
    if (!doc || !W || !H || !D || !T) return nullptr;
    auto made = std::make_unique<CGroup>();
    if (doc->AddFigure(made.get(), 0) != 0) return nullptr;
    CGroup* group = made.release();
    group->m_Name.Format("Drawer-%d", static_cast<int>(group->m_ID));

    const CString w = W->GetName(), h = H->GetName(), d = D->GetName(), t = T->GetName();
    CParametr* Da = doc->AddParamAutoName(FormatString("%s-%s-%s", d.GetString(), t.GetString(), t.GetString()), nullptr);
    CParametr* Hb = doc->AddParamAutoName(FormatString("%s-2*%4.1f", h.GetString(), 20.0), nullptr);
    CParametr* Wc =
        doc->AddParamAutoName(FormatString("%s-2*%s-2*%4.1f", w.GetString(), t.GetString(), 30.0), nullptr);
    if (!Da || !Hb || !Wc) return nullptr;

    const CPoint3d corner(30, 0, 0);
    auto bottom = std::make_unique<CSolid>();
    CPoint3d at = corner;
    if (bottom->CreateBlock(&at, Wc, Da, T, 0) != 0) return nullptr;
    CSolid* bottomBoard = bottom.get();
    if (!Keep(doc, group, bottom)) return nullptr;
    if (CMaterial* m = doc->FindMaterial("ДВП", 1)) bottomBoard->SetMaterial(m);

    // The sides stand up just outside the bottom's ends.
    auto side = [&](const char* name) -> CSolid* {
        CSolid* board = CreatePanel(corner, Hb, Da, T, "Боковина", name, outline);
        if (!board) return nullptr;
        board->Rotate(corner, CPoint3d(30, 2, 0), -kHalfPi);
        board->AddRotateFunction(corner, m_AxisY, -kHalfPi);
        group->AddFigure(board);
        return board;
    };
    if (!side("Боковина")) return nullptr;
    CParametr* Wd = doc->AddParamAutoName(FormatString("%s-2*%4.1f", w.GetString(), 30.0), nullptr);
    if (!Wd) return nullptr;
    CSolid* side2 = side("Боковина 2");
    if (!side2) return nullptr;
    side2->Move(m_AxisX, Wd->m_Value - T->m_Value);
    side2->AddMoveFunction(m_AxisX, Wd->m_Value - T->m_Value);

    // The back closes the box behind the bottom over the outer width.
    CSolid* back = CreatePanel(corner, Wd, Hb, T, "Боковина", "Зад", outline);
    if (!back) return nullptr;
    group->AddFigure(back);
    back->Rotate(m_Origin, m_PointX, kHalfPi);
    back->AddRotateFunction(m_Origin, m_AxisX, kHalfPi);
    back->Move(m_AxisY, D->m_Value - T->m_Value);
    back->AddMoveFunction(m_AxisY, D->m_Value - T->m_Value);
    back->Move(m_AxisX, -T->m_Value);
    back->AddMoveFunction(m_AxisX, -T->m_Value);

    doc->RedrawActiveView();

    CFigure* front = CreateDrawerFront(W, H, facadeKind);
    if (!front) return nullptr;
    group->AddFigure(front);
    front->Move(m_AxisZ, -20);
    front->AddMoveFunction(m_AxisZ, -20);

    CFigure* handle = CreateHandle(handleKind);
    if (!handle) return nullptr;
    // A knob comes with its cap in a group: the two move together.
    CFigure* whole = handle;
    if (handle->Grouped())
        if (CGroup* top = handle->GetTopGroup()) whole = top;
    whole->Move(m_AxisX, Wd->m_Value / 2);
    whole->Move(m_AxisZ, Hb->m_Value / 2);
    whole->Move(m_AxisY, -T->m_Value);
    group->AddFigure(handle);  // its outermost group when it has one

    auto dynamic = std::make_unique<CGroupDynamic>(group);
    dynamic->m_Name = "Box";
    CSelectPrim axis(side2);
    axis.SubKind = 0x10001;
    axis.Kind = 2;
    axis.Index = 0;
    if (doc->AddFigure(dynamic.get(), 1) != 0) return nullptr;
    CGroupDynamic* drawer = dynamic.release();
    drawer->SetMotion(axis, 0.0, handle, 1);
    drawer->Reverse();

    // The plain group gives way to the dynamic one.
    for (int i = group->GetNumElements() - 1; i >= 0; --i) group->RemoveElement(group->GetElement(i));
    doc->RemoveFigure(group);
    delete group;
    for (int i = 0; i < drawer->GetNumElements(); ++i)
        if (CFigure* member = drawer->GetElement(i)) member->m_Flags |= FIG_GROUPED;
    doc->RedrawActiveView();
    return drawer;
}
