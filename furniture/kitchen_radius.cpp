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
#include "geometry/plane.h"
#include "geometry/pointrecords.h"
#include "geometry/systemcoord.h"
#include "history/parametr.h"
#include "materials/material.h"
#include "solids/solid.h"
#include "surfaces/surface.h"

#include <cmath>
#include <initializer_list>
#include <memory>
#include <utility>

namespace {

// The id of the solid's flat face lying in the plane x = at (axis 0) or
// y = at (axis 1); `fallback` when there is none. The extrusion numbers
// its side faces in the order its contour runs, which the contour may
// have turned round, so the boards are mated to faces found by place.
DWORD FlatFaceAt(const CSolid* solid, int axis, double at, DWORD fallback)
{
    for (int i = 0; i < solid->GetSurfaceCount(); ++i) {
        CSurface* face = solid->GetSurface(i);
        if (!face) continue;
        CBoundBox b;
        face->GetBoundBox(b);
        const double lo = axis == 0 ? b.XMin : b.YMin, hi = axis == 0 ? b.XMax : b.YMax;
        if (std::fabs(lo - at) < 1e-6 && std::fabs(hi - at) < 1e-6) return face->ID;
    }
    return fallback;
}

}  // namespace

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

    // The side 1 board closes the back along the bottom's rear face, the
    // side 2 board the right along its right face.
    const DWORD rear = FlatFaceAt(bottom, 1, D - T, 0x10004), right = FlatFaceAt(bottom, 0, W - T, 0x10003);
    CSolid* side1 = CreatePanel(m_Origin, m_ParamHeight, m_ParamWidth, m_ParamThick, "Боковина", "Боковина",
                                m_BoardOutlines);
    if (!side1) return box;
    carcass->AddFigure(side1);
    CAssemblyItem first(bottom, side1, rear, 0x10000, right, 0x10000, 0x10003, 0x10004);
    first.m_Offset3 = static_cast<float>(T);
    if (carcass->AddItem(first, 1) != 0) return box;

    CParametr* depth = doc->AddParamAutoName(
        FormatString("%s-%s", m_ParamDepth->GetName().GetString(), m_ParamThick->GetName().GetString()), nullptr);
    CSolid* side2 =
        depth ? CreatePanel(m_Origin, m_ParamHeight, depth, m_ParamThick, "Боковина", "Боковина", m_BoardOutlines)
              : nullptr;
    if (!side2) return box;
    carcass->AddFigure(side2);
    CAssemblyItem second(bottom, side2, right, 0x10000, rear, 0x10000, 0x10003, 0x10005);
    carcass->AddItem(second, 1);
    return box;
}

namespace {

// The "Milano" sketch laid into the world: its x (across the member, from
// the outer edge) along `across` from `at`, its y (through the front, from
// the back) along `out`.
std::unique_ptr<CSmartLine> PlacedProfile(const CPoint3d& at, const CPoint3d& across, const CPoint3d& out)
{
    std::unique_ptr<CSmartLine> sketch(CFacadeFurniture::MakeProfileSketch(5));
    if (sketch) sketch->FromCS(CSystemCoord(at, across, out, across.Cross(out)));
    return sketch;
}

// Cuts a frame member by each plane, keeping the side of its point.
bool Mitre(CSolid* member, std::initializer_list<std::pair<CPlane, CPoint3d>> cuts)
{
    for (auto [plane, keep] : cuts)
        if (member->TrimByPlane(&plane, &keep, 1) != 0) return false;
    return true;
}

}  // namespace

CAssembled* CKitchen::CreateRadiusFrame(CVexoDoc* doc, CAssembled* front, double P)
{
    const double W = m_ParamWidth->m_Value, H = m_ParamHeight->m_Value, D = m_ParamDepth->m_Value;
    // The guide is the carcass's curve run on by P + 1 at both ends: along
    // the left side to just behind the back and along the front to just
    // past the right side. The front's outer face lies on it.
    CConic conic(CPoint3d(0, D - P, 0), m_Origin, CPoint3d(W - P, 0, 0), kRadiusShape);
    CSpline* curve = conic.ToSpline();
    if (!curve) return nullptr;
    curve->Extend(P + 1, 0, 1);
    curve->Extend(P + 1, 1, 1);
    CSmartLine guide;
    if (guide.AddLink(curve) != 0) {
        delete curve;
        return nullptr;
    }
    guide.Recalc();

    // Mitre planes at the corners of the frame, each through the outer
    // corner line at 45 degrees and kept 0.05 inside the front's height so
    // that no cut runs along a face: at the back where the rails meet the
    // stile standing at the left side's rear edge, at the front where they
    // meet the stile at the right side's front edge.
    const double gap = 0.05;
    const CPlane backTop(CPoint3d(0, D, -gap), CPoint3d(0, -1, 1));
    const CPlane backBottom(CPoint3d(0, D, -H + gap), CPoint3d(0, 1, 1));
    const CPlane frontTop(CPoint3d(W, 0, -gap), CPoint3d(1, 0, -1));
    const CPlane frontBottom(CPoint3d(W, 0, -H + gap), CPoint3d(-1, 0, -1));
    const CPoint3d back(0, D, 0), backLow(0, D, -H), ahead(W, 0, 0), aheadLow(W, 0, -H);

    auto keep = [&](std::unique_ptr<CSolid>& made) -> CSolid* {
        if (doc->AddFigure(made.get(), 1) != 0) return nullptr;
        CSolid* member = made.release();
        front->AddFigure(member);
        ApplyMaterial(member, "Профиль");
        return member;
    };
    // The rails: the profile stood across the guide's start (its outer
    // edge at the top or at the bottom of the front, its face outwards,
    // away from the cabinet) and swept along the curve. Which end the
    // guide starts from is its own affair.
    std::unique_ptr<CSpline> path(guide.ToSpline());
    if (!path || path->m_n7 < 2) return nullptr;
    const CPoint3d start = path->m_p7[0].Point();
    CPoint3d along = path->m_p7[0].Tangent();
    CPoint3d out(along.y, -along.x, 0);
    if (out.Normalize()) return nullptr;
    if (out.Dot(CPoint3d(W, D, 0) - start) > 0) out = out * -1.0;
    auto rail = [&](bool top) -> CSolid* {
        std::unique_ptr<CSmartLine> section =
            PlacedProfile(start + CPoint3d(0, 0, top ? 0.0 : -H), CPoint3d(0, 0, top ? -1.0 : 1.0), out);
        if (!section) return nullptr;
        CObArray sections;
        sections.Add(section.get());
        auto made = std::make_unique<CSolid>();
        if (made->CreateSwept(&sections, &guide, 1, 1) != 0 || made->GetSurfaceCount() == 0) return nullptr;
        return keep(made);
    };
    // The stiles: the profile lying flat at the top of the front (its
    // outer edge at the corner, its face outwards) pushed down the height.
    auto stile = [&](const CPoint3d& at, const CPoint3d& across, const CPoint3d& out) -> CSolid* {
        std::unique_ptr<CSmartLine> section = PlacedProfile(at, across, out);
        if (!section) return nullptr;
        // Pushed downwards, whichever way the sketch's own frame looks.
        CSystemCoord frame;
        section->GetSystemCoord(frame);
        const int reverse = frame.m_AxisZ.z > 0 ? 1 : 0;
        auto made = std::make_unique<CSolid>();
        if (made->ExtrudeContour(section.get(), reverse, nullptr, m_ParamHeight, 1) != 0 ||
            made->GetSurfaceCount() == 0)
            return nullptr;
        return keep(made);
    };

    CSolid* bottomRail = rail(false);
    if (!bottomRail || !Mitre(bottomRail, {{backBottom, CPoint3d(W, 0, -H)}, {frontBottom, backLow}}))
        return nullptr;
    CSolid* topRail = rail(true);
    if (!topRail || !Mitre(topRail, {{backTop, ahead}, {frontTop, back}})) return nullptr;
    CSolid* backStile = stile(back, CPoint3d(0, -1, 0), CPoint3d(-1, 0, 0));
    if (!backStile || !Mitre(backStile, {{backBottom, back}, {backTop, backLow}})) return nullptr;
    CSolid* frontStile = stile(ahead, CPoint3d(-1, 0, 0), CPoint3d(0, -1, 0));
    if (!frontStile || !Mitre(frontStile, {{frontBottom, ahead}, {frontTop, aheadLow}})) return nullptr;
    return front;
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

    std::unique_ptr<CSmartLine> milano(CFacadeFurniture::MakeProfileSketch(5));
    CBoundBox reach;
    if (milano) milano->GetBoundBox(reach);
    const bool plain = m_FacadeKind == 0;
    // Every kind but the plain one frames the front with the profile.
    if (!plain && !CreateRadiusFrame(doc, front, reach.XMax)) return box;

    // The curved panel, 10 thick, inside the frame's reach (a plain front
    // runs from the side to the front itself, a little fuller).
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
