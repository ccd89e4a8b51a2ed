// The curved carcass of the kitchen cabinet: its front left corner is
// rounded by a conic from the left side to the front whose tangents meet
// at the corner. The reach of the curve is the width of the "Milano"
// profile that a curved front sweeps along it.
#include "furniture/kitchen.h"

#include "architecture/smartline.h"
#include "curves/figures/conic.h"
#include "curves/segments/spline.h"
#include "document/vexodoc.h"
#include "furniture/assembled.h"
#include "furniture/facade.h"
#include "geometry/pointrecords.h"
#include "history/parametr.h"
#include "materials/material.h"
#include "solids/solid.h"
#include "surfaces/surface.h"

#include <memory>
#include <utility>

CAssembled* CKitchen::CreateRadiusCarcass(CVexoDoc* doc)
{
    if (!doc || !m_ParamWidth || !m_ParamHeight || !m_ParamDepth || !m_ParamThick) return nullptr;
    const double W = m_ParamWidth->m_Value, H = m_ParamHeight->m_Value, D = m_ParamDepth->m_Value,
                 T = m_ParamThick->m_Value;
    std::unique_ptr<CSmartLine> milano(CFacadeFurniture::MakeProfileSketch(5));
    if (!milano) return nullptr;
    CBoundBox reach;
    milano->GetBoundBox(reach);
    const double P = reach.XMax;

    CConic guide(CPoint3d(0, D - P, 0), m_Origin, CPoint3d(W - P, 0, 0), kRadiusShape);

    auto outer = std::make_unique<CAssembled>();
    if (doc->AddFigure(outer.get(), 0) != 0) return nullptr;
    CAssembled* box = outer.release();
    box->m_Name = "Kitchen Box";
    auto inner = std::make_unique<CAssembled>();
    if (doc->AddFigure(inner.get(), 0) != 0) return box;
    CAssembled* carcass = inner.release();
    box->AddFigure(carcass);

    // The curve lengthened to the back board and the right side, moved
    // 2 into the cabinet and closed along them.
    CSpline* curve = guide.ToSpline();
    if (!curve) return box;
    curve->Extend(P - T, 0, 1);
    curve->Extend(P - T, 1, 1);
    curve->Offset(2.0);
    auto line = std::make_unique<CSmartLine>();
    if (line->AddLink(curve) != 0) {
        delete curve;
        return box;
    }
    if (doc->AddFigure(line.get(), 1) != 0) return box;
    CSmartLine* outline = line.release();
    for (const auto& [a, b] : {std::pair{CPoint3d(W - T, 2, 0), CPoint3d(W - T, D - T, 0)},
                               std::pair{CPoint3d(W - T, D - T, 0), CPoint3d(2, D - T, 0)}})
        if (CLinkLine* link = CSmartLine::MakeStraight(a, b))
            if (outline->AddLink(link) != 0) delete link;
    outline->RefreshClosed();
    outline->Recalc();
    doc->PutOnSketchLayer(outline);

    auto slab = std::make_unique<CSolid>();
    if (slab->ExtrudeContour(outline, 0, nullptr, m_ParamThick, 0) != 0 || slab->GetSurfaceCount() == 0) return box;
    if (doc->AddFigure(slab.get(), 1) != 0) return box;
    CSolid* bottom = slab.release();
    carcass->AddFigure(bottom);
    ApplyMaterial(bottom, "Профиль");
    for (double lift : {H - T, H / 2 - T}) {
        auto* board = dynamic_cast<CSolid*>(bottom->Clone(FALSE));
        if (!board) return box;
        board->Move(m_AxisZ, lift);
        board->AddMoveFunction(m_AxisZ, lift);
        if (doc->AddFigure(board, 1) != 0) {
            delete board;
            return box;
        }
        carcass->AddFigure(board);
    }

    CSolid* side1 = CreatePanel(m_Origin, m_ParamHeight, m_ParamWidth, m_ParamThick, "Боковина", "Боковина",
                                m_BoardOutlines);
    if (!side1) return box;
    carcass->AddFigure(side1);
    CAssemblyItem first(bottom, side1, 0x10004, 0x10000, 0x10003, 0x10000, 0x10003, 0x10004);
    first.m_Offset3 = static_cast<float>(T);
    if (carcass->AddItem(first, 1) != 0) return box;

    CParametr* depth = doc->AddParamAutoName(
        FormatString("%s-%s", m_ParamDepth->GetName().GetString(), m_ParamThick->GetName().GetString()), nullptr);
    CSolid* side2 =
        depth ? CreatePanel(m_Origin, m_ParamHeight, depth, m_ParamThick, "Боковина", "Боковина", m_BoardOutlines)
              : nullptr;
    if (!side2) return box;
    carcass->AddFigure(side2);
    CAssemblyItem second(bottom, side2, 0x10003, 0x10000, 0x10004, 0x10000, 0x10003, 0x10005);
    carcass->AddItem(second, 1);
    return box;
}

CAssembled* CKitchen::CreateRadiusCabinet(CVexoDoc* doc)
{
    CAssembled* box = CreateRadiusCarcass(doc);
    if (!box) return nullptr;
    const double W = m_ParamWidth->m_Value, H = m_ParamHeight->m_Value, D = m_ParamDepth->m_Value;
    auto made = std::make_unique<CAssembled>();
    if (doc->AddFigure(made.get(), 0) != 0) return box;
    CAssembled* front = made.release();
    front->m_Name = "Facade";
    box->AddFigure(front);

    // The curved panel, 10 thick, inside the frame's reach (a plain front
    // runs from the side to the front itself, a little fuller).
    std::unique_ptr<CSmartLine> milano(CFacadeFurniture::MakeProfileSketch(5));
    CBoundBox reach;
    if (milano) milano->GetBoundBox(reach);
    const bool plain = m_FacadeKind == 0;
    const double inset = plain ? 0.0 : reach.XMax;
    const double shape = plain ? 0.47 : kRadiusShape;
    CConic guide(CPoint3d(0, D - inset, 0), m_Origin, CPoint3d(W - inset, 0, 0), shape);
    std::unique_ptr<CSpline> curve(guide.ToSpline());
    if (!curve) return box;
    curve->Offset(-2.0);
    CSurface face;
    const CPoint3d up(0, 0, 1);
    if (face.ExtrudeSpline(curve.get(), &up, 2 - inset, -(H - inset + 2)) != 0) return box;
    face.FlipNormals();
    auto panel = std::make_unique<CSolid>();
    if (panel->CreateCladding(&face, "10", 1) != 0 || panel->GetSurfaceCount() == 0) return box;
    if (doc->AddFigure(panel.get(), 1) != 0) return box;
    CSolid* shell = panel.release();
    ApplyMaterial(shell, "Лицевая");
    front->AddFigure(shell);
    // Built downwards from the top: the front rises to the cabinet's top.
    front->Move(m_AxisZ, H);
    doc->RedrawActiveView();
    return box;
}
