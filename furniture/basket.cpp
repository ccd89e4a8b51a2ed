/*
 * Builds a parametric wire basket in a document and reports its cost, area, bends and welds.
 * CBasketBuilder::Generate registers the group first, then lays guide lines, rounds their corners,
 * sweeps wires along them and makes both lines and solids members, stopping at the first refused
 * guide, rounding or wire. It hands each rod to CBasket1, which keeps references by id instead of
 * pointers, so a count can pass over figures that are gone. Those lists are emptied on loading and
 * filled again from member names at the next count. Updates end in MakeReport, whose result goes
 * to one hook shared by all baskets.
 */
#include "furniture/basket.h"

#include "architecture/smartline.h"
#include "curves/segments/linkline.h"
#include "document/vexodoc.h"
#include "history/parametr.h"
#include "materials/technology.h"
#include "platform/messages.h"
#include "sketch/dimens.h"
#include "solids/solid.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <numbers>

IMPLEMENT_SERIAL(CBasket1, CAssembled, VERSIONABLE_SCHEMA | 1)

namespace {

BasketReportHook g_ReportHook = nullptr;

double Number(const CString& text) { return std::atof(text.GetString()); }

CElementGroup RefOf(const CFigure* figure)
{
    CElementGroup e;
    e.PartID = figure->m_PartID;
    e.ID = figure->m_ID;
    return e;
}

// The costing of a round steel wire of diameter d (mm) along a guide of
// length len (mm) with the given number of bends: the metre price is the
// mass of a metre of wire times 3.63 / 5.
void SetupWireTechnology(CTechnology& t, double len, double d, int bends)
{
    // Taking d in decimetres makes the product a mass: d = 4 gives 0.04 x 0.04 x pi x 0.25 x 10 x
    // 7.8, about 0.098 for a metre, and a price of about 0.071.
    const double price = (d / 100) * (std::numbers::pi * d / 100) * 0.25 * 10 * 7.8 * 3.63 / 5;
    t.m_Sort.m_Code = 1;
    t.m_Kind = CTechnology::kWire;
    t.m_Length = static_cast<float>(len);
    t.m_WireFactor = static_cast<float>(len * std::numbers::pi * d * 0.25 * 7.8);
    t.m_MaterialCost = static_cast<float>(len / 1000 * price * 1.1f);
    t.m_Area = static_cast<float>(d * std::numbers::pi * len / 1000000);
    t.m_BlankCost = 0.004f;
    t.m_Bends = bends;
    t.m_WorkCost = static_cast<float>(bends * 0.004);
}

// The end of the line's segment as a vertex for rounding.
CSelectPrim SegmentEnd(CSmartLine* line, int segment)
{
    CSelectPrim prim;
    CLinkLine* link = line->GetLink(segment, 0);
    if (!link) return prim;
    prim.SetFigure(static_cast<const CFigure*>(line));
    prim.SubIndex = link->m_id;
    prim.Index = link->m_num - 1;
    prim.Kind = 10;
    return prim;
}

}  // namespace

void SetBasketReportHook(BasketReportHook hook) { g_ReportHook = hook; }

// ---- The basket group --------------------------------------------------------------------------------

void CBasket1::Serialize(CArchive& ar)
{
    CAssembled::Serialize(ar);
    if (ar.IsLoading()) {
        // References left from before the load would block RecountFromMembers, which scans only
        // when all three lists are empty.
        m_MeshRods.clear();
        m_Posts.clear();
        m_LongRods.clear();
    }
}

CGroup* CBasket1::CreateNew() { return new CBasket1; }

int CBasket1::EditParams()
{
    UpdateByParams();
    return 0;
}

void CBasket1::AddMeshRod(CFigure* figure)
{
    if (figure) m_MeshRods.push_back(RefOf(figure));
}

void CBasket1::AddPost(CFigure* figure)
{
    if (figure) m_Posts.push_back(RefOf(figure));
}

void CBasket1::AddLongRod(CFigure* figure)
{
    if (figure) m_LongRods.push_back(RefOf(figure));
}

int CBasket1::Count(const std::vector<CElementGroup>& list)
{
    int n = 0;
    for (const CElementGroup& e : list)
        if (GetElementFigure(e)) ++n;
    return n;
}

void CBasket1::RecountFromMembers()
{
    if (!m_MeshRods.empty() || !m_Posts.empty() || !m_LongRods.empty()) return;
    for (int i = 0; i < GetNumElements(); ++i) {
        CFigure* f = GetElement(i);
        // Guide lines are members too, but only solids can be rods; a rod whose name was changed
        // is not found.
        if (!dynamic_cast<CSolid*>(f)) continue;
        const CString& name = f->m_Name;
        if (name == kBasketMeshRodName) AddMeshRod(f);
        else if (name == kBasketPostName) AddPost(f);
        else if (name == kBasketLongRodName) AddLongRod(f);
    }
}

int CBasket1::CountMeshRods()
{
    RecountFromMembers();
    return Count(m_MeshRods);
}

int CBasket1::CountPosts()
{
    RecountFromMembers();
    return Count(m_Posts);
}

int CBasket1::CountLongRods()
{
    RecountFromMembers();
    return Count(m_LongRods);
}

int CBasket1::CountWelds()
{
    // The default basket has 20 mesh rods, 4 posts and 3 long rods: 2 x 7 + 6 = 20, plus 20 x 5 =
    // 100, makes 120 welds.
    const int R = CountMeshRods(), P = CountPosts(), G = CountLongRods();
    int welds = 2 * (P + G) + 6;
    if (R > 0) welds += R * (G + 2);
    return welds;
}

BasketReport CBasket1::MakeReport()
{
    BasketReport r;
    for (int i = 0; i < GetNumElements(); ++i) {
        auto* solid = dynamic_cast<CSolid*>(GetElement(i));
        if (!solid) continue;
        ++r.parts;
        r.materialCost += solid->m_Technology.m_MaterialCost;
        r.area += solid->m_Technology.m_Area;
        r.bends += solid->m_Technology.m_Bends;
    }
    r.welds = CountWelds();
    return r;
}

int CBasket1::UpdateByParams()
{
    const BasketReport report = MakeReport();
    if (g_ReportHook) g_ReportHook(report);
    return 0;
}

// ---- The builder ---------------------------------------------------------------------------------------

bool BasketRow(double length, double step, int& count, double& margin)
{
    count = 0;
    margin = 0;
    if (!(step > 0)) return false;
    count = static_cast<int>(std::ceil(length / step));
    margin = (length - (count - 1) * step) / 2;
    // An exact multiple keeps its count: 500 by 25 gives 20 with margin 12.5, just half a step.
    // 250 by 100 first gives 3 with margin 25, below 50, so one is dropped, leaving 2 with margin
    // 75.
    if (margin < step / 2) {
        --count;
        margin = (length - (count - 1) * step) / 2;
    }
    return true;
}

CBasket1* CBasketBuilder::Generate(CVexoDoc* doc, bool* complete)
{
    if (complete) *complete = false;
    if (!doc) return nullptr;
    const double A = Number(m_A), B = Number(m_B), B2 = Number(m_B2), L = Number(m_L);
    const CPoint3d X(1, 0, 0), Y(0, 1, 0), Z(0, 0, 1), O(0, 0, 0);

    // The pointer is given up only after the document has accepted the group, so a refusal frees
    // it; from then on the early returns hand back the partly built basket.
    auto made = std::make_unique<CBasket1>();
    if (doc->AddFigure(made.get(), 0) != 0) return nullptr;
    CBasket1* basket = made.release();

    auto param = [&](const char* name, const CString& text) { return doc->AddParam(name, text, nullptr, 0); };
    auto dimension = [&](const CPoint3d& a, const CPoint3d& b, CParametr* p) {
        if (p) basket->AddDimension(new CDimens3D(a, b, p, 0));
    };
    // A figure added to the document and made a member; null (and gone)
    // when the document refuses it.
    auto member = [&](CFigure* f) -> CFigure* {
        if (!f) return nullptr;
        if (doc->AddFigure(f, 1) != 0) {
            delete f;
            return nullptr;
        }
        basket->AddFigure(f);
        return f;
    };
    auto round = [&](CSmartLine* line, int segment) {
        const CSelectPrim corner = SegmentEnd(line, segment);
        return line->MakeFillet("6", &corner) == 0;
    };
    // A wire of the diameter along the guide, costed, added and a member.
    auto wire = [&](CSmartLine* guide, CParametr* d, const char* name) -> CSolid* {
        // The guide must already be rounded, because its length and number of fillets go into the
        // costing here.
        if (!guide || !d) return nullptr;
        auto solid = std::make_unique<CSolid>();
        if (solid->CreateWire(guide, d, 0) != 0) return nullptr;
        SetupWireTechnology(solid->m_Technology, guide->GetLength(), d->m_Value, guide->GetFilletCount());
        if (name) solid->m_Name = name;
        return dynamic_cast<CSolid*>(member(solid.release()));
    };
    auto moved = [&](CFigure* f, const CPoint3d& dir, double t) {
        // The move is applied to the geometry and also recorded in the figure's history, so that a
        // rebuild after a parameter edit keeps the place. Null, as from a refused copy, is passed
        // over.
        if (!f || t == 0) return;
        f->Move(dir, t);
        f->AddMoveFunction(dir, t);
    };
    auto copy = [&](CFigure* f) -> CFigure* { return f ? member(f->Clone(FALSE)) : nullptr; };

    CParametr* pA = param("A", m_A);
    CParametr* pB = param("B", m_B);
    CParametr* pB2 = param("B2", m_B2);
    dimension(O, CPoint3d(A, 0, 0), pA);
    dimension(O, CPoint3d(0, B, 0), pB);
    dimension(CPoint3d(A, 0, 0), CPoint3d(A, B2, 0), pB2);

    // The side outline: back edge, bottom, front edge and the sloping top,
    // which runs 10 on past the back edge and turns up by 10.
    const CPoint3d back(0, B, 0), front(A, B2, 0);
    // A unit vector up the slope from front to back. By default it is about (-0.963, 0.270), so
    // the top wire passes the back edge to (-9.6, 122.7) and turns up to y = 132.7.
    CPoint3d along = back - front;
    along.Normalize();
    const CPoint3d over = back + along * 10.0;
    const CPoint3d sidePoints[6] = {back, O, CPoint3d(A, 0, 0), front, over, over + Y * 10.0};
    auto* outline = dynamic_cast<CSmartLine*>(member(new CSmartLine(sidePoints, 6)));
    if (!outline) return basket;
    // The open line has five segments; the ends of the first four are its corners, and they must
    // be rounded before the wire is swept.
    for (int corner = 0; corner < 4; ++corner)
        if (!round(outline, corner)) return basket;

    CParametr* D1 = param("D1", m_D1);
    CSolid* side1 = wire(outline, D1, "Боковина");
    if (!side1) return basket;
    moved(copy(side1), Z, L);

    CParametr* pL = param("L", m_L);
    dimension(O, CPoint3d(0, 0, L), pL);

    // Mesh rods across the width, on the inner side of the frame wire.
    int n = 0;
    double marginZ = 0;
    if (!BasketRow(L, Number(m_StepZ), n, marginZ)) {
        ErrorBox("StepZ==0");
        return basket;
    }
    CParametr* D2 = param("D2", m_D2);
    if (!D1 || !D2) return basket;
    const double d1 = D1->m_Value, d2 = D2->m_Value;
    // Half the difference of the diameters brings the surfaces level: with 4 and 3 it is 0.5, so
    // the rod at the back reaches x = 2 and the one along the bottom y = -2, as the frame wire
    // does.
    const double inset = (d1 - d2) / 2;
    const CPoint3d rodPoints[3] = {CPoint3d(inset, B, 0), CPoint3d(inset, -inset, 0), CPoint3d(A - 3, -inset, 0)};
    auto* rodGuide = dynamic_cast<CSmartLine*>(member(new CSmartLine(rodPoints, 3)));
    if (!rodGuide || !round(rodGuide, 0)) return basket;
    CSolid* rod = wire(rodGuide, D2, kBasketMeshRodName);
    if (!rod) return basket;
    moved(rod, Z, marginZ);
    basket->AddMeshRod(rod);
    for (int k = 1; k < n; ++k) {
        CFigure* next = copy(rod);
        // The clone already stands at marginZ, since rod was moved before being copied, so only k
        // steps are added: by default the rods run from 12.5 to 487.5.
        moved(next, Z, k * Number(m_StepZ));
        basket->AddMeshRod(next);
    }

    // Posts over the depth, each from under the bottom wire up to the
    // sloping top (raised by the wire's half width measured square to it).
    int m = 0;
    double marginX = 0;
    const double dX = Number(m_StepX);
    if (dX == 0 || !BasketRow(A, dX, m, marginX)) {
        ErrorBox("StepX==0");
        return basket;
    }
    const double slope = std::atan2(B - B2, A);
    for (int j = 0; j < m; ++j) {
        const double x = marginX + j * dX;
        // Measured upright, the half width square to the slope becomes d1 / (2 cos). By default
        // the post at x = 75 ends at 120 - 21 + 2.08, about 101.1.
        const double top = B + (B2 - B) * x / A + d1 / (2 * std::cos(slope));
        const CPoint3d postPoints[2] = {CPoint3d(x, -d1 / 2, 0), CPoint3d(x, top, 0)};
        auto* guide = dynamic_cast<CSmartLine*>(member(new CSmartLine(postPoints, 2)));
        CSolid* post = wire(guide, D2, kBasketPostName);
        if (!post) return basket;
        // Half of both diameters sets the post against the near frame: z = 3.5 by default. The
        // twin goes 493 further to 496.5, which is 3.5 short of L.
        moved(post, Z, (d1 + d2) / 2);
        basket->AddPost(post);
        // Its twin touches the far frame from inside, as this one the near.
        CFigure* other = copy(post);
        moved(other, Z, L - (d1 + d2));
        basket->AddPost(other);
    }

    // Longitudinal rods along the width.
    CParametr* D3 = param("D3", m_D3);
    if (!D3) return basket;
    const double d3 = D3->m_Value;
    const CPoint3d rodStart(0, 0, 0), rodEnd(0, 0, L);
    struct Place {
        double x, y;
    };
    // The first two rods touch the back edge from inside; the others run under the bottom wire.
    std::vector<Place> places = {{(d1 + d3) / 2, 25}, {(d1 + d3) / 2, B - d1 - 1}, {100, -(d1 + d3) / 2}};
    if (A > 250) places.push_back({A - 100, -(d1 + d3) / 2});
    for (const Place& p : places) {
        const CPoint3d ends[2] = {rodStart, rodEnd};
        auto* guide = dynamic_cast<CSmartLine*>(member(new CSmartLine(ends, 2)));
        if (!guide) return basket;
        // The guide is placed before the wire is swept along it, so the wire needs no recorded
        // move, unlike the mesh rods and posts.
        guide->Move(X, p.x);
        guide->Move(Y, p.y);
        CSolid* longRod = wire(guide, D3, kBasketLongRodName);
        if (!longRod) return basket;
        basket->AddLongRod(longRod);
    }

    // The front sheet, bent round the front edge's foot.
    const CPoint3d sheetPoints[3] = {CPoint3d(A + d1 / 2 - 20, -d1 / 2, 0), CPoint3d(A + d1 / 2, -d1 / 2, 0),
                                     CPoint3d(A + d1 / 2, -d1 / 2 + B2, 0)};
    auto* sheetGuide = dynamic_cast<CSmartLine*>(member(new CSmartLine(sheetPoints, 3)));
    if (!sheetGuide || !round(sheetGuide, 0)) return basket;
    CParametr* S = param("S", m_S);
    auto sheet = std::make_unique<CSolid>();
    if (!S || !pL || sheet->CreateSheet(sheetGuide, S, pL, 1, 0) != 0) return basket;
    sheet->m_Name = "Лист";
    if (!member(sheet.release())) return basket;

    CTechnology& t = *basket->m_Technology;
    // These are the group's own sums, beside those of its solids, and only a build that ran
    // through reaches them. Both follow one count at 0.006 each: m = 2 and n = 20 give 146 and a
    // cost of 0.876.
    t.m_WorkCost += static_cast<float>(0.012 + 0.024 * m + 0.096 + 0.036 * n);
    t.m_Reserved2 += 2 + 4 * m + 16 + 6 * n;
    if (complete) *complete = true;
    return basket;
}
