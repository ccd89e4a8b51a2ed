/*
 * Builds a drawer cabinet from size texts and reads one back from the figures of a document.
 * Generate makes the carcass first, puts the drawers in from the bottom up and adds the legs last.
 * In the other direction CabinetOf starts from a figure's top group and searches down for a
 * cabinet, and ReadFrom measures a cabinet into the same members Generate takes its sizes from.
 * Both rely on IsCabinet, which knows a cabinet by its parts.
 */
#include "furniture/tumba.h"

#include "document/group.h"
#include "document/vexodoc.h"
#include "furniture/assembled.h"
#include "furniture/facade.h"
#include "geometry/systemcoord.h"
#include "history/parametr.h"
#include "solids/solid.h"

#include <algorithm>
#include <cmath>

double CTumba::StackHeight() const
{
    double sum = 0.0;
    for (const DRAWER_ITEM& item : m_Drawers) sum += item.m_Height;
    // The size is unsigned, so an empty list must be caught before 1 is taken from it. Three
    // drawers of 200 give 600 + 2 = 602.
    return m_Drawers.empty() ? 0.0 : sum + static_cast<double>(m_Drawers.size() - 1);
}

CAssembled* CTumba::Generate(CVexoDoc* doc)
{
    if (!doc) return nullptr;
    CreateDefaultMaterials();
    CParametr* width = doc->AddParamAutoName(m_WidthText, nullptr);
    CParametr* depth = doc->AddParamAutoName(m_DepthText, nullptr);
    CParametr* height = doc->AddParamAutoName(m_HeightText, nullptr);
    CParametr* thickness = doc->AddParamAutoName("18", nullptr);
    if (!width || !depth || !height || !thickness) return nullptr;
    CAssembled* carcass = CreateCarcass(width, height, depth, thickness, 0, 0);
    if (!carcass) return nullptr;
    const double T = thickness->m_Value;
    double stacked = 0.0;
    for (const DRAWER_ITEM& item : m_Drawers) {
        CParametr* h = doc->AddParamValue(item.m_Height);
        CGroupDynamic* drawer = CreateDrawer(width, h, depth, thickness, m_FacadeKind, m_HandleKind, 0);
        if (!drawer) return carcass;
        // With 18 boards and drawers of 200 the bottoms land at 18, 219 and 420.
        MoveKeepingHistory(drawer, m_AxisZ, T + stacked);
        carcass->AddFigure(drawer);
        stacked += item.m_Height + 1;
    }
    // The legs wait until the drawers are in the carcass, so that one move lifts them together. A
    // refused drawer returns earlier and leaves the cabinet without legs.
    if (m_MakeLegs) {
        carcass->Move(m_AxisZ, 100);
        // Width less two boards, depth less one: 600 by 500 gives 564 by 482.
        CreateLegs(carcass, width->m_Value - 36, depth->m_Value - 18);
    }
    return carcass;
}

namespace {

// A drawer of the cabinet: a sliding group holding its front.
CFacadeFurniture* FrontOf(CFigure* f)
{
    auto* drawer = dynamic_cast<CGroupDynamic*>(f);
    if (!drawer) return nullptr;
    for (int i = 0; i < drawer->GetNumElements(); ++i)
        if (auto* front = dynamic_cast<CFacadeFurniture*>(drawer->GetElement(i))) return front;
    return nullptr;
}

// Needs both a solid named "Низ" and a drawer with a front among the direct elements, so a carcass
// without drawers does not count.
bool IsCabinet(CAssembled* a)
{
    if (!a) return false;
    bool bottom = false, drawer = false;
    for (int i = 0; i < a->GetNumElements(); ++i) {
        CFigure* f = a->GetElement(i);
        if (dynamic_cast<CSolid*>(f) && f->m_Name == "Низ") bottom = true;
        if (FrontOf(f)) drawer = true;
    }
    return bottom && drawer;
}

// Searches depth first and takes the first match. Levels 0 to 8 are looked at, which bounds the
// recursion, and fronts are not entered.
CAssembled* FindCabinet(CFigure* f, int depth)
{
    if (!f || depth > 8) return nullptr;
    if (auto* a = dynamic_cast<CAssembled*>(f); IsCabinet(a)) return a;
    auto* g = dynamic_cast<CGroup*>(f);
    if (!g || dynamic_cast<CFacadeFurniture*>(g)) return nullptr;
    for (int i = 0; i < g->GetNumElements(); ++i)
        if (CAssembled* a = FindCabinet(g->GetElement(i), depth + 1)) return a;
    return nullptr;
}

CString Number(double v)
{
    // Sizes are whole millimetres unless the user made them otherwise.
    const double whole = std::round(v);
    return std::fabs(v - whole) < 1e-6 ? FormatString("%.0f", whole) : FormatString("%.1f", v);
}

}  // namespace

CAssembled* CTumba::CabinetOf(CFigure* figure)
{
    if (!figure) return nullptr;
    CFigure* top = figure;
    if (figure->Grouped())
        if (CGroup* g = figure->GetTopGroup()) top = g;
    return FindCabinet(top, 0);
}

bool CTumba::ReadFrom(CFigure* figure)
{
    auto* cabinet = dynamic_cast<CAssembled*>(figure);
    if (!IsCabinet(cabinet)) return false;
    // Measured in the cabinet's own frame, which follows its moves, turns
    // and mirrors: the boards give the width, height and depth.
    CSystemCoord cs;
    cabinet->GetSystemCoord(cs);
    CBoundBox boards;
    bool any = false, legs = false;
    struct Drawer {
        double z, height;
    };
    std::vector<Drawer> drawers;
    for (int i = 0; i < cabinet->GetNumElements(); ++i) {
        CFigure* f = cabinet->GetElement(i);
        if (!f) continue;
        if (f->m_Name == "Leg") legs = true;
        if (CFacadeFurniture* front = FrontOf(f)) {
            double w = 0, h = 0;
            if (!front->GetSize(w, h)) return false;
            CBoundBox box;
            f->GetBoundBoxCS(cs.m_AxisX, cs.m_AxisY, cs.m_AxisZ, box);
            drawers.push_back({box.ZMin, h});
            m_FacadeKind = front->GetKind();
            continue;
        }
        // Leg solids stay out of the box, or the height would include the lift under the carcass.
        if (!dynamic_cast<CSolid*>(f) || f->m_Name == "Leg") continue;
        CBoundBox box;
        f->GetBoundBoxCS(cs.m_AxisX, cs.m_AxisY, cs.m_AxisZ, box);
        // An inverted box is empty and would spoil the minimums and maximums.
        if (box.XMin > box.XMax) continue;
        if (!any) boards = box;
        boards.XMin = std::min(boards.XMin, box.XMin);
        boards.YMin = std::min(boards.YMin, box.YMin);
        boards.ZMin = std::min(boards.ZMin, box.ZMin);
        boards.XMax = std::max(boards.XMax, box.XMax);
        boards.YMax = std::max(boards.YMax, box.YMax);
        boards.ZMax = std::max(boards.ZMax, box.ZMax);
        any = true;
    }
    if (!any) return false;
    // Elements may come in any order, but m_Drawers must run bottom first because Generate stacks
    // in list order.
    std::sort(drawers.begin(), drawers.end(), [](const Drawer& a, const Drawer& b) { return a.z < b.z; });
    m_WidthText = Number(boards.XMax - boards.XMin);
    // The boards stop one board short of the depth: the fronts take it.
    m_DepthText = Number(boards.YMax - boards.YMin + kBoard);
    m_HeightText = Number(boards.ZMax - boards.ZMin);
    m_MakeLegs = legs ? 1 : 0;
    // Only the heights carry over; a rebuild sets the drawers 1 apart whatever gaps were found.
    m_Drawers.clear();
    for (const Drawer& d : drawers) {
        DRAWER_ITEM item;
        item.m_Height = d.height;
        m_Drawers.push_back(item);
    }
    return true;
}
