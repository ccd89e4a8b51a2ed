#include "furniture/rack.h"

#include "architecture/smartline.h"
#include "curves/figures/contour.h"
#include "document/group.h"
#include "document/vexodoc.h"
#include "geometry/textfunc.h"
#include "history/parametr.h"
#include "materials/material_sort.h"
#include "platform/messages.h"
#include "solids/solid.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <numbers>

namespace {

// Faces of a rectangular tube as CreateProfile makes it along +Z: the
// outer sides at y = 0, x = A, y = B, x = 0, then the inner sides, then
// the start and far ends. Each side's edges: 0 at the start, 1 at the far
// end, 2 and 3 along it.
constexpr DWORD kSideY0 = 0x10000;
constexpr DWORD kSideXA = 0x10001;
constexpr DWORD kSideYB = 0x10002;
constexpr DWORD kFar = 0x10009;
// Faces of a block: bottom, top, the X ends, the Y faces.
constexpr DWORD kBlockBottom = 0x10000;
constexpr DWORD kBlockEnd0 = 0x10002;
constexpr DWORD kBlockEnd1 = 0x10003;
constexpr DWORD kBlockY0 = 0x10004;

constexpr int kSquareTube = 1;
constexpr int kThrough = 1;
constexpr int kThroughTwoWalls = 2;

CSelectPrim Edge(const CSolid* solid, DWORD face, int index)
{
    CSelectPrim prim(solid);
    prim.Kind = 2;
    prim.SubKind = static_cast<int>(face);
    prim.Index = index;
    return prim;
}

// The entry point of the solid's hole (its axis line's first point).
bool HoleEntry(CSolid* solid, int hole, CPoint3d& entry, CPoint3d* exit = nullptr)
{
    CContour* axis = solid ? solid->GetContour(hole) : nullptr;
    const CPoint3d* first = axis ? axis->GetPoint(0) : nullptr;
    if (!first) return false;
    entry = *first;
    if (exit) {
        const int n = axis->GetPointCount();
        const CPoint3d* last = n > 0 ? axis->GetPoint(n - 1) : nullptr;
        if (!last) return false;
        *exit = *last;
    }
    return true;
}

}  // namespace

std::vector<double> SplitSection(const char* text)
{
    std::vector<double> out;
    char* tokens[256] = {};
    const int n = SplitTokens(text ? text : "", tokens, " xX", 256);
    for (int i = 0; i < n; ++i) out.push_back(std::atof(tokens[i]));
    return out;
}

int CRack::TakeMaterial(const CMaterialSort& grade, bool posts)
{
    char* tokens[256] = {};
    const int n = SplitTokens(grade.m_Size.GetString(), tokens, " xX", 256);
    if (n < 3) {
        InfoBox("Неверный формат сечения профиля\nДолжно быть 3 числа");
        return 1;
    }
    const CString section = FormatString("%s x %s", tokens[0], tokens[1]);
    const CString wall = tokens[2];
    (posts ? m_PostMaterial : m_TieMaterial) = grade.m_Name;
    (posts ? m_PostPrice : m_TiePrice) = FormatString("%6.4f", static_cast<double>(grade.m_Price));
    (posts ? m_PostSection : m_TieSection) = section;
    (posts ? m_PostWall : m_TieWall) = wall;
    return 0;
}

int CRack::Generate(CVexoDoc* doc)
{
    m_Uprights.clear();
    m_Runners.clear();
    m_Ties.clear();
    m_Brackets.clear();
    m_Pads.clear();
    m_TieGroups.clear();
    m_FixingHoles = 0;
    if (!doc) return 1;
    const CPoint3d O(0, 0, 0), X(1, 0, 0), Y(0, 1, 0), Z(0, 0, 1);
    // A name in use with another value makes the document ask the user.
    auto param = [&](const char* name, const CString& expression) {
        return doc->AddParam(name, expression, nullptr, 1);
    };
    auto number = [&](const char* name, double value) { return param(name, FormatString("%6.2f", value)); };
    auto add = [&](CSolid* solid) -> CSolid* {
        if (!solid || doc->AddFigure(solid, 1) != 0) {
            delete solid;
            return nullptr;
        }
        return solid;
    };
    auto moved = [&](CFigure* f, const CPoint3d& dir, double t) {
        f->Move(dir, t);
        f->AddMoveFunction(dir, t);
    };
    auto turned = [&](CFigure* f, const CPoint3d& dir, double angle) {
        f->Rotate(O, dir, angle);
        f->AddRotateFunction(O, dir, angle);
    };
    auto profile = [&](CParametr* a, CParametr* b, CParametr* t, CParametr* len) -> CSolid* {
        auto solid = std::make_unique<CSolid>();
        if (!a || !b || !t || !len || solid->CreateProfile(kSquareTube, a, b, t, len, 0) != 0) return nullptr;
        return solid.release();
    };

    param("Depth", m_BaseLength);
    CParametr* depth2 = param("Depth2", m_BackOffset);
    CParametr* height = param("Height", m_Height);
    CParametr* width = param("Width", m_Width);
    if (!depth2 || !height || !width) return 1;
    const double W = width->m_Value;

    const std::vector<double> post = SplitSection(m_PostSection);
    if (post.size() < 2) {
        InfoBox("Неверный формат сечения профиля\nДолжно быть 2 числа");
        return 1;
    }
    CParametr* A = number("A", post[0]);
    CParametr* B = number("B", post[1]);
    CParametr* T = param("T", m_PostWall);
    if (!A || !B || !T) return 1;
    const double a = A->m_Value, b = B->m_Value;

    CSolid* upright = add(profile(A, B, T, height));
    if (!upright) return 1;
    m_Uprights.push_back(upright);
    upright->Tessellate(0.5, 0);

    // The upright's fixing holes: a row up its outer side from 200 above
    // its foot, centred across it, every step while a hole still fits.
    HOLE_STRUCT hole;
    hole.m_FaceId = kSideXA;
    hole.m_Edge1 = Edge(upright, kSideXA, 0);
    hole.m_Edge2 = Edge(upright, kSideXA, 2);
    hole.m_Dist1 = param("Dist Hole", "200");
    hole.m_Dist2 = number("Dist2", -b / 2);
    hole.m_Diameter = param("Diam", "8");
    hole.m_Depth = param("D2", "10");
    hole.m_HoleKind = kThrough;
    hole.m_Step1 = param("Step1", m_HoleStep);
    hole.m_Step2 = param("Step2", m_HoleStep);
    if (!hole.m_Dist1 || !hole.m_Dist2 || !hole.m_Diameter || !hole.m_Depth || !hole.m_Step1 || !hole.m_Step2)
        return 1;
    const float step = static_cast<float>(hole.m_Step1->m_Value);
    if (!(step > 0)) return 1;
    const int count = static_cast<int>((height->m_Value - hole.m_Dist1->m_Value - hole.m_Diameter->m_Value) / step) + 1;
    if (count < 1) return 1;
    hole.m_Count1 = count;
    if (upright->CreateHoles(&hole, 0) != 0) return 1;
    m_FixingHoles = count;

    const std::vector<double> tie = SplitSection(m_TieSection);
    if (tie.size() < 2) {
        InfoBox("Неверный формат сечения профиля\nДолжно быть 2 числа");
        return 1;
    }

    // The bolt holes for the upper tie: a pair up the inner side, through
    // both walls, as far apart as the bracket's holes.
    hole.m_FaceId = kSideYB;
    hole.m_Edge1 = Edge(upright, kSideYB, 0);
    hole.m_Edge2 = Edge(upright, kSideXA, 3);
    hole.m_Dist1 = param("Dist1", "50");
    hole.m_Dist2 = number("Dist2 s", -a / 2);
    hole.m_HoleKind = kThroughTwoWalls;
    hole.m_Count1 = 2;
    hole.m_Step1 = param("Step3", FormatString("%s+20", FormatString("%g", tie[0]).GetString()));
    if (!hole.m_Dist1 || !hole.m_Dist2 || !hole.m_Step1 || upright->CreateHoles(&hole, 0) != 0) return 1;

    CSolid* upright2 = add(dynamic_cast<CSolid*>(upright->Clone(FALSE)));
    if (!upright2) return 1;
    moved(upright2, Y, W - b);
    m_Uprights.push_back(upright2);

    // The runner lies along X under the upright, reaching back by Depth2,
    // with a hole near each end and a pair of bolt holes near its far end.
    CSolid* runner = profile(A, B, T, doc->GetParamByName(CPartID(), "Depth"));
    if (!runner) return 1;
    turned(runner, Y, std::numbers::pi / 2);
    moved(runner, X, -depth2->m_Value);
    if (!add(runner)) return 1;
    m_Runners.push_back(runner);
    hole.m_FaceId = kSideXA;
    hole.m_Edge1 = Edge(runner, kSideXA, 0);
    hole.m_Edge2 = Edge(runner, kSideY0, 3);
    hole.m_Dist2 = number("Dist2 b", -b / 2);
    hole.m_HoleKind = kThrough;
    hole.m_Count1 = 0;
    if (!hole.m_Dist2 || runner->CreateHoles(&hole, 0) != 0) return 1;
    hole.m_Edge1 = Edge(runner, kFar, 1);
    hole.m_Dist1 = param("Dist41", "-50");
    if (!hole.m_Dist1 || runner->CreateHoles(&hole, 0) != 0) return 1;
    hole.m_FaceId = kSideYB;
    hole.m_Edge1 = Edge(runner, kFar, 2);
    hole.m_Edge2 = Edge(runner, kSideXA, 3);
    hole.m_Dist2 = number("Dist1 t", -a / 2);
    hole.m_HoleKind = kThroughTwoWalls;
    hole.m_Count1 = 2;
    if (!hole.m_Dist2 || runner->CreateHoles(&hole, 0) != 0) return 1;
    CSolid* runner2 = add(dynamic_cast<CSolid*>(runner->Clone(FALSE)));
    if (!runner2) return 1;
    moved(runner2, Y, W - b);
    m_Runners.push_back(runner2);

    // The tie group: the bar across between the uprights and a bracket at
    // each end.
    auto group = std::make_unique<CGroup>();
    if (doc->AddFigure(group.get(), 0) != 0) return 1;
    CGroup* ties = group.release();
    m_TieGroups.push_back(ties);
    CParametr* A2 = number("A2", tie[0]);
    CParametr* B2 = number("B2", tie[1]);
    CParametr* T3 = param("T3", m_TieWall);
    if (!A2 || !B2 || !T3) return 1;
    const double a2 = A2->m_Value, b2 = B2->m_Value, t3 = T3->m_Value;
    CParametr* H2 = number("H2", W - 2 * b - 2 * t3);
    CSolid* bar = add(profile(A2, B2, T, H2));
    if (!bar) return 1;
    turned(bar, X, -std::numbers::pi / 2);
    ties->AddFigure(bar);
    m_Ties.push_back(bar);

    CParametr* A3 = number("A3", a2 + 40);
    CParametr* B3 = number("B3", a);
    if (!A3 || !B3) return 1;
    const double a3 = A3->m_Value, b3 = B3->m_Value;
    CPoint3d corner(a2 / 2 - a3 / 2, -t3, -b2 / 2 - b3 / 2);
    auto block = std::make_unique<CSolid>();
    if (block->CreateBlock(&corner, A3, T3, B3, 0) != 0) return 1;
    CSolid* bracket = add(block.release());
    if (!bracket) return 1;
    ties->AddFigure(bracket);
    m_Brackets.push_back(bracket);
    hole.m_FaceId = kBlockY0;
    hole.m_Edge1 = Edge(bracket, kBlockEnd1, 2);
    hole.m_Edge2 = Edge(bracket, kBlockBottom, 2);
    hole.m_Dist1 = param("Dist31", "10");
    hole.m_Dist2 = number("Dist32", b3 / 2);
    hole.m_Diameter = param("Diam3", "9");
    hole.m_HoleKind = kThrough;
    hole.m_Count1 = 0;
    if (!hole.m_Dist1 || !hole.m_Dist2 || !hole.m_Diameter || bracket->CreateHoles(&hole, 0) != 0) return 1;
    hole.m_Edge1 = Edge(bracket, kBlockEnd0, 2);
    hole.m_Dist1 = param("Dist312", "-10");
    if (!hole.m_Dist1 || bracket->CreateHoles(&hole, 0) != 0) return 1;
    CSolid* bracket2 = add(dynamic_cast<CSolid*>(bracket->Clone(FALSE)));
    if (!bracket2) return 1;
    moved(bracket2, Y, W - 2 * b - t3);
    ties->AddFigure(bracket2);
    m_Brackets.push_back(bracket2);

    // The upper ties: a copy bolted at the uprights' first bolt hole and
    // turned upright about its axis.
    CPoint3d bracketHole1, bracketHole0, boltIn, boltOut, runnerHole;
    if (!HoleEntry(bracket, 1, bracketHole1) || !HoleEntry(bracket, 0, bracketHole0) ||
        !HoleEntry(upright, count, boltIn, &boltOut) || !HoleEntry(runner, 2, runnerHole))
        return 1;
    CGroup* upper = doc->CopyGroup(ties);
    if (!upper) return 1;
    m_TieGroups.push_back(upper);
    upper->MoveTo(bracketHole1, boltIn);
    upper->Rotate(boltIn, boltOut, std::numbers::pi / 2);
    ties->MoveTo(bracketHole0, runnerHole);

    // Foot pads under the runners' end holes.
    const CPoint3d padPoints[4] = {CPoint3d(8, 14, 0), CPoint3d(8, 12, 0), CPoint3d(21, 2, 0), CPoint3d(21, 0, 0)};
    auto* outline = new CSmartLine(padPoints, 4);
    if (doc->AddFigure(outline, 1) != 0) {
        delete outline;
        return 1;
    }
    auto revolved = std::make_unique<CSolid>();
    CPoint3d axisPoint = O, axisDir = Y;
    if (revolved->Revolve(outline, &axisPoint, &axisDir, 0) != 0) return 1;
    CSolid* pad = add(revolved.release());
    if (!pad) return 1;
    turned(pad, X, std::numbers::pi / 2);
    // Each pad is centred under its hole: the foot of its axis (the
    // origin, which the turn keeps) goes to the hole's entry.
    CPoint3d foot0, foot1, foot2, foot3;
    if (!HoleEntry(runner, 0, foot0) || !HoleEntry(runner, 1, foot1) || !HoleEntry(runner2, 1, foot2) ||
        !HoleEntry(runner2, 0, foot3))
        return 1;
    pad->MoveTo(O, foot0);
    pad->Move(Z, -14);
    m_Pads.push_back(pad);
    for (const CPoint3d& to : {foot1, foot2, foot3}) {
        CSolid* other = add(dynamic_cast<CSolid*>(pad->Clone(FALSE)));
        if (!other) return 1;
        other->MoveTo(foot0, to);
        m_Pads.push_back(other);
    }
    return 0;
}
