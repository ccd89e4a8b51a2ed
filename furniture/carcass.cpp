// The carcass builder: bottom, two sides, top, evenly spaced shelves and a
// fibreboard back, placed by matings so that they follow size changes.
#include "furniture/assembled.h"
#include "furniture/fabric.h"

#include "document/vexodoc.h"
#include "history/parametr.h"
#include "materials/material.h"
#include "materials/technology.h"
#include "solids/solid.h"

#include <memory>

namespace {

// Box faces of a board: bottom, top, the X ends, the Y edges.
constexpr DWORD kBottom = 0x10000;
constexpr DWORD kTop = 0x10001;
constexpr DWORD kEnd0 = 0x10002;
constexpr DWORD kEnd1 = 0x10003;
constexpr DWORD kEdge0 = 0x10004;
constexpr DWORD kEdge1 = 0x10005;

// The costing of a carcass of n + 2 horizontal boards w x d and two sides
// h x d: edge length in metres, area in square metres, material cost.
void SetupBoardTechnology(CTechnology& t, double w, double h, double d, int n)
{
    t.m_Kind = CTechnology::kBoard;
    const double boards = n + 2;
    // The caller passes outer sizes, not the reduced inner ones. With w 600, h 700, d 500 and n 2
    // there are 4 horizontal boards: 13.6 m of edge and 1.9 square metres.
    t.m_Length = static_cast<float>((2 * (w + d) * boards + 4 * (h + d)) / 1000);
    t.m_Area = static_cast<float>((w * d * boards + 2 * h * d) / 1000000);
    t.m_MaterialCost = static_cast<float>(t.m_Area * 15.4 * 1.2);
    t.m_BlankCost = 0.1f;
    t.m_WorkCost = 0.0f;
}

// The text holds parameter names, not values, so the new parameter stays a formula of the others.
// The format needs one %s for each parameter given.
CString Expr(const char* format, const CParametr* a, const CParametr* b, const CParametr* c = nullptr)
{
    return c ? FormatString(format, a->GetName().GetString(), b->GetName().GetString(), c->GetName().GetString())
             : FormatString(format, a->GetName().GetString(), b->GetName().GetString());
}

}  // namespace

// Each board is mated to one placed before it: sides and back to the bottom, top and shelves to
// the first side. Matings run again in the order added, so this order must hold.
CAssembled* CFurnitureFabric::CreateCarcass(CParametr* W, CParametr* H, CParametr* D, CParametr* T, int n,
                                            int outline)
{
    CVexoDoc* doc = GetActiveDocumentForFigures();
    if (!doc || !W || !H || !D || !T) return nullptr;
    CParametr* B = doc->AddParamAutoName("6", nullptr);
    // With D 500, T 18 and B 6 the boards are 476 deep; with W 600 the inner width below is 564.
    CParametr* Dp = doc->AddParamAutoName(Expr("%s-%s-%s", D, T, B), nullptr);
    CParametr* Wi = doc->AddParamAutoName(Expr("%s-2*%s", W, T), nullptr);
    if (!B || !Dp || !Wi) return nullptr;

    auto made = std::make_unique<CAssembled>();
    if (doc->AddFigure(made.get(), 0) != 0) return nullptr;
    CAssembled* group = made.release();
    SetupBoardTechnology(*group->m_Technology, W->m_Value, H->m_Value, D->m_Value, n);

    auto panel = [&](CParametr* dx, const char* name) -> CSolid* {
        CSolid* board = CreatePanel(m_Origin, dx, Dp, T, "Боковина", name, outline);
        if (board) group->AddFigure(board);
        return board;
    };
    // The first two offsets and both turn flags stay 0, so the first faces meet face to face and
    // the second ones lie flush, facing the same way.
    auto mate = [&](CSolid* master, CSolid* moved, DWORD m1, DWORD m2, DWORD m3, DWORD p1, DWORD p2, DWORD p3,
                    double offset3) {
        CAssemblyItem item(master, moved, m1, m2, m3, p1, p2, p3);
        item.m_Offset3 = static_cast<float>(offset3);
        return group->AddItem(item, 1) == 0;
    };

    CSolid* bottom = panel(Wi, "Низ");
    if (!bottom) return nullptr;
    ApplyMaterialToFace(bottom, kTop, "Inside");

    CSolid* side1 = panel(H, "Боковина");
    // The side's far X end goes level with the underside of the bottom, which leaves kEnd0 as its
    // upper end; the top and shelves measure from there.
    if (!side1 || !mate(bottom, side1, kEnd0, kBottom, kEdge0, kTop, kEnd1, kEdge0, 0)) return nullptr;
    ApplyMaterialToFace(side1, kTop, "Inside");

    CSolid* side2 = panel(H, "Боковина");
    // This side meets the opposite end with its bottom face, so that face, not kTop, is the inner
    // one.
    if (!side2 || !mate(bottom, side2, kEnd1, kBottom, kEdge0, kBottom, kEnd1, kEdge0, 0)) return nullptr;
    ApplyMaterialToFace(side2, kBottom, "Inside");

    CSolid* top = panel(Wi, "Верх");
    if (!top || !mate(side1, top, kTop, kEdge0, kEnd0, kEnd0, kEdge0, kTop, 0)) return nullptr;
    ApplyMaterialToFace(top, kBottom, "Inside");

    // The spacing is taken once from the height's value.
    const double step = H->m_Value / (n + 1);
    // The negative offset goes down from the side's upper end: a height of 720 with n = 2 puts
    // shelves at -240 and -480.
    for (int k = 1; k <= n; ++k) {
        CSolid* shelf = panel(Wi, "Верх");
        if (!shelf || !mate(side1, shelf, kTop, kEdge0, kEnd0, kEnd0, kEdge0, kTop, -k * step)) return nullptr;
        ApplyMaterialToFace(shelf, kBottom, "Inside");
        ApplyMaterialToFace(shelf, kTop, "Inside");
    }

    auto back = std::make_unique<CSolid>();
    CPoint3d corner = m_Origin;
    if (back->CreateBlock(&corner, W, H, B, 0) != 0) return nullptr;
    if (doc->AddFigure(back.get(), 1) != 0) return nullptr;
    CSolid* backBoard = back.release();
    group->AddFigure(backBoard);
    if (CMaterial* m = doc->FindMaterial("ДВП", 1)) backBoard->SetMaterial(m);
    // The bottom lies between the sides, so its end is one thickness short of the carcass's outer
    // face; the offset T carries the full-width back out over the side.
    if (!mate(bottom, backBoard, kEdge1, kBottom, kEnd0, kTop, kEdge0, kEnd0, T->m_Value)) return nullptr;
    ApplyMaterialToFace(backBoard, kTop, "Inside");
    return group;
}
