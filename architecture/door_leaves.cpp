// The leaves of the wooden and glazed doors: stiles, rails, panel fields,
// mouldings, glazing beads and bars appended as cells to the leaf solid's
// cell face; the glass pane; the knobs.
#include "architecture/door.h"

#include "architecture/opening_build.h"
#include "architecture/paramdata.h"
#include "architecture/smartline.h"
#include "curves/pointlist/line.h"
#include "curves/segments/bezier.h"
#include "curves/segments/linkline.h"
#include "document/vexodoc.h"
#include "geometry/quadcell.h"
#include "materials/material.h"
#include "platform/messages.h"
#include "solids/solid.h"

#include <memory>
#include <numbers>
#include <vector>

namespace {

using Pts = std::vector<CPoint3d>;

// Profiles lie in the plane x = 0 as (y, z).
std::unique_ptr<CLine> ProfileYZ(std::initializer_list<std::pair<double, double>> yz)
{
    // Points keep the order of the list, which matters because the first point is where a sweep
    // starts and the last may repeat it to close the shape.
    Pts pts;
    for (const auto& [y, z] : yz) pts.emplace_back(0.0, y, z);
    return std::make_unique<CLine>(pts.data(), static_cast<int>(pts.size()));
}

// With z fixed at 0 the profile lies in the same plane as the sweep guides, so it has to be turned
// out of that plane before it is swept, as BuildGlazingBars does.
std::unique_ptr<CLine> LineXY(std::initializer_list<std::pair<double, double>> xy)
{
    Pts pts;
    for (const auto& [x, y] : xy) pts.emplace_back(x, y, 0.0);
    return std::make_unique<CLine>(pts.data(), static_cast<int>(pts.size()));
}

// An open profile 50 wide: y falls from 50 to 0, both ends lie at z = 0 and the shape between
// sinks to z = -10.8648. The width equals the margin of 50 that AppendField's callers leave round
// a raised panel, so moulding and field meet edge to edge. Change one and the other has to follow.
std::unique_ptr<CLine> PanelMoulding()
{
    return ProfileYZ({{50, 0},
                      {50.0898, -1.0275},
                      {49.9417, -2.0492},
                      {49.5812, -3.0123},
                      {49.0327, -3.8306},
                      {48.7454, -4.1963},
                      {48.4432, -4.3858},
                      {11.1639, -10.8648},
                      {10.3218, -10.7493},
                      {9.629, -10.2032},
                      {8.5706, -8.5548},
                      {8.4064, -8.081},
                      {8.3254, -7.5793},
                      {7.976, -6.6793},
                      {7.4235, -6.3786},
                      {6.7624, -6.3364},
                      {5.3762, -6.2477},
                      {4.6474, -5.2101},
                      {4.3719, -3.9344},
                      {4.0466, -2.304},
                      {3.4877, -1.4869},
                      {2.5593, -0.7716},
                      {1.41, -0.2533},
                      {0, 0}});
}

// A closed profile within a 20 by 20 square, its first point repeated at the end. It lies at z
// from 0 down to -20, so the callers mirror it before scaling. Their z offsets for the two beads
// are worked out from this depth of 20.
std::unique_ptr<CLine> GlazingBead()
{
    return ProfileYZ({{20, 0},
                      {20, -4},
                      {13.7678, -10.2322},
                      {14.1395, -10.7067},
                      {14.4954, -11.8491},
                      {14.2797, -13.026},
                      {13.5418, -13.968},
                      {12.4506, -14.4591},
                      {11.2562, -14.3868},
                      {10.2322, -13.7678},
                      {4, -20},
                      {0, -20},
                      {0, 0},
                      {20, 0}});
}

// A closed profile 20 wide, centred on x = 0, and 13 high with its flat side on y = 0. That flat
// side later faces the glass.
std::unique_ptr<CLine> GlazingBar()
{
    return LineXY({{-10, 0},
                   {-10, 5.5642},
                   {-8.1848, 6.0592},
                   {-6.5121, 6.9208},
                   {-5.0551, 8.1113},
                   {-3.8775, 9.5787},
                   {-3.0307, 11.2589},
                   {-2.823, 12.0341},
                   {-1.5642, 13},
                   {1.5641, 13},
                   {2.8272, 12.0352},
                   {3.0591, 11.1848},
                   {3.9207, 9.5121},
                   {5.1112, 8.0551},
                   {6.5786, 6.8775},
                   {8.2588, 6.0307},
                   {10, 5.5641},
                   {10, 0},
                   {-10, 0}});
}

// A span of 500 rising 70.
std::unique_ptr<CLine> Arch()
{
    // There are 21 points, symmetric about x = 250, with the crown at index 10. Callers scale by g
    // / 500, so the span becomes g and the rise 0.14 * g.
    return LineXY({{0, 0},        {31.84, 1.96},   {59.12, 7.28},   {82.98, 15.12},  {104.56, 24.64}, {125, 35},
                   {145.44, 45.36}, {167.02, 54.88}, {190.88, 62.72}, {218.16, 68.04}, {250, 70},
                   {281.84, 68.04}, {309.12, 62.72}, {332.98, 54.88}, {354.56, 45.36}, {375, 35},
                   {395.44, 24.64}, {417.02, 15.12}, {440.88, 7.28},  {468.16, 1.96},  {500, 0}});
}

const CPoint3d kO(0, 0, 0);
const CPoint3d kX(1, 0, 0);
const CPoint3d kY(0, 1, 0);
const CPoint3d kZ(0, 0, 1);

// A dx by dy by dz box moved to at and appended; the index of its first cell.
int AppendBox(CFace& leaf, double dx, double dy, double dz, const CPoint3d& at)
{
    CFace box;
    box.MakeBox(dx, dy, dz);
    box.MoveTo(kO, at);
    // The count is read before Append, so it is the index of the new box's first cell and callers
    // can reach the box's cells as c + k.
    const int first = leaf.GetCellCount();
    leaf.Append(box);
    return first;
}

// One flat cell w by h facing +Z at `at`; with back also its mirror at z = at.z - depth.
void AppendField(CFace& leaf, double w, double h, const CPoint3d& at, double depth, bool back)
{
    CLine base(kO, CPoint3d(w, 0, 0));
    CFace field;
    // When the strip cannot be made nothing is appended and the caller is not told, so the leaf
    // just lacks this field.
    if (field.MakeStripFromPolyline(&base, kY, 0.0, h) != 0) return;
    field.MoveTo(kO, at);
    leaf.Append(field);
    if (!back) return;
    // Mirroring turns z into -z and the move then adds depth. With at.z = 40 and depth = 40 the
    // copy goes from 40 to -40 to 0, the back face of the leaf.
    field.MirrorZ();
    field.Move(kZ, depth);
    leaf.Append(field);
}

void ShiftS(CFace& leaf, int cell, double ds)
{
    if (CQuadCell* c = leaf.GetCell(cell)) c->OffsetTexCoords(ds, 0.0);
}

// The profile swept round the centred rectangle guide h by w into a fresh
// face (the profile first moved to the guide's start); null on failure.
std::unique_ptr<CSolid> SweepRound(const CLine& profile, double h, double w, CLine* guideOverride = nullptr)
{
    // An override guide is cloned, so the caller keeps its own line, and h is then ignored. w
    // still counts, because it fixes where the profile starts.
    auto guide = std::make_unique<CLine>();
    if (guideOverride) {
        guide.reset(guideOverride->Clone());
    } else if (CDoor::MakeCentredRectGuide(guide.get(), h, w) != 0) {
        return nullptr;
    }
    std::unique_ptr<CLine> p(profile.Clone());
    // The guide has to begin at (w / 2, 0), the middle of the bottom edge; a profile placed
    // elsewhere would not sit on the path. An override guide has to keep that first point too.
    p->MoveTo(kO, CPoint3d(w / 2.0, 0, 0));
    auto scratch = std::make_unique<CSolid>();
    if (scratch->SweepProfileToCells(p.get(), guide.get()) != 0) return nullptr;
    return scratch;
}

}  // namespace

// Note the order of sizes, height before width. Returns 0 on success and 1 for a null line or a
// failed Init.
int CDoor::MakeCentredRectGuide(CLine* line, double h, double w)
{
    if (!line) return 1;
    // The path starts in the middle of the bottom edge, runs to the left corner, up, across, down
    // and back. The seam therefore falls on a straight run and all four corners are inner
    // vertices. BuildArchedGlassLeaf relies on (0, h) being index 2 and (w, h) index 3.
    const CPoint3d pts[6] = {{w / 2, 0, 0}, {0, 0, 0}, {0, h, 0}, {w, h, 0}, {w, 0, 0}, {w / 2, 0, 0}};
    if (line->Init(6) != 0) return 1;
    for (int i = 0; i < 6; ++i) *line->GetPoint(i) = pts[i];
    // The points were written straight through GetPoint, so the line has to be told that they
    // changed.
    line->PointsChanged();
    return 0;
}

// ---- Type 0: two raised panels --------------------------------------------------------------------------------

int CDoor::BuildWoodenLeaf(CParamDataDoor*, CSolid* leafSolid)
{
    CFace& leaf = leafSolid->m_CellFace;
    m_HasGlass = 0;
    const double H = m_Door_H, W = m_Door_W, T = m_Thickness;
    const double g = W / 1.8, l = (W - g) / 2.0;
    // The five heights add up to H, the top rail taking what is left. H = 1800 gives 300, 360,
    // 200, 600 and 340 from the bottom up; W = 900 gives an opening g of 500 between stiles of
    // 200.
    const double bottom = H / 6.0, lower = H / 5.0, middle = H / 9.0, upper = H / 3.0;
    const double top = H - (bottom + lower + middle + upper);

    // Cells 4 and 5 of each stile box get their own texture scale. The shifts further down move
    // the texture of cell 5 by differing amounts, so that adjoining pieces do not all start at the
    // same place in it.
    int c = AppendBox(leaf, l, H, T, kO);
    for (int k : {4, 5})
        if (CQuadCell* cell = leaf.GetCell(c + k)) cell->ScaleTexCoords(0.33, 2.0);
    c = AppendBox(leaf, l, H, T, CPoint3d(l + g, 0, 0));
    for (int k : {4, 5})
        if (CQuadCell* cell = leaf.GetCell(c + k)) cell->ScaleTexCoords(0.33, 2.0);
    ShiftS(leaf, c + 5, 0.5);
    c = AppendBox(leaf, g, bottom, T, CPoint3d(l, 0, 0));
    ShiftS(leaf, c + 5, 0.5);
    c = AppendBox(leaf, g, middle, T, CPoint3d(l, bottom + lower, 0));
    ShiftS(leaf, c + 5, -0.25);
    c = AppendBox(leaf, g, top, T, CPoint3d(l, bottom + lower + middle + upper, 0));
    ShiftS(leaf, c + 5, 0.25);

    // The field is inset by 50 on each side to leave room for the moulding. For H = 1800 and W =
    // 900 the lower one is 400 by 260 at (250, 350). The sizes stay positive only while g and the
    // panel height exceed 100.
    AppendField(leaf, g - 100.0, lower - 100.0, CPoint3d(l + 50.0, bottom + 50.0, T), T, true);
    AppendField(leaf, g - 100.0, upper - 100.0, CPoint3d(l + 50.0, bottom + lower + middle + 50.0, T), T, true);

    const std::unique_ptr<CLine> moulding = PanelMoulding();
    // Each entry is the height of a panel opening and the level of its bottom edge, both taken
    // from the same divisions as the rails.
    const struct {
        double h, y;
    } panels[2] = {{lower, bottom}, {upper, bottom + lower + middle}};
    for (const auto& panel : panels) {
        std::unique_ptr<CSolid> swept = SweepRound(*moulding, panel.h, g);
        if (!swept) return 1;
        CFace& m = swept->m_CellFace;
        // The swept moulding sits at the front first. Each mirror and move below maps z to T - z:
        // with T = 40 the rim goes from 40 to 0 for the back copy, and the second pass takes it
        // from 0 to 40 again. The order of the two appends depends on this.
        m.MoveTo(kO, CPoint3d(l, panel.y, T));
        // Back moulding, then the front one.
        m.MirrorZ();
        m.Move(kZ, T);
        leaf.Append(m);
        m.MirrorZ();
        m.Move(kZ, T);
        leaf.Append(m);
    }
    return 0;
}

// ---- Types 1 and 2: one large glass opening ---------------------------------------------------------------------

int CDoor::BuildGlassLeaf(CParamDataDoor* rec, CSolid* leafSolid)
{
    CFace& leaf = leafSolid->m_CellFace;
    m_HasGlass = 1;
    // The thickness of this leaf is fixed at 60 and does not follow m_Thickness; the bead scale
    // and the z offsets below are tied to that number. The rails take 0.2 and 0.1 of H, which
    // leaves 0.7 for the glass.
    const double H = m_Door_H, W = m_Door_W, T = 60.0;
    const double g = W / 1.8, l = (W - g) / 2.0;
    AppendBox(leaf, l, H, T, kO);
    AppendBox(leaf, l, H, T, CPoint3d(g + l, 0, 0));
    AppendBox(leaf, g, 0.2 * H, T, CPoint3d(l, 0, 0));
    AppendBox(leaf, g, 0.1 * H, T, CPoint3d(l, 0.9 * H, 0));

    std::unique_ptr<CLine> bead = GlazingBead();
    // Mirrored, the bead runs from z = 0 to 20, and scaled by 1.5 from 0 to 30, half the leaf.
    // Moved by 33 the front bead fills 33 to 63, standing 3 proud of the leaf.
    bead->MirrorZ();
    bead->ScaleUniform(kO, 1.5);
    std::unique_ptr<CSolid> swept = SweepRound(*bead, 0.7 * H, g);
    if (!swept) return 1;
    CFace& b = swept->m_CellFace;
    b.MoveTo(kO, CPoint3d(l, 0.2 * H, 0));
    b.Move(kZ, 33.0);
    leaf.Append(b);
    // The front offset has to come off before mirroring, which works about z = 0. The bead then
    // lies at -30 to 0 and ends up at -3 to 27. The gap from 27 to 33 between the beads is the 6
    // that the pane needs.
    b.Move(kZ, -33.0);
    b.MirrorZ();
    b.Move(kZ, 27.0);
    leaf.Append(b);

    // CreateGlassPane reads these three members later, so they have to be set by the time it runs.
    // With m_DoorSizeA = 60 the pane starts at z = 27 and fits the gap between the beads.
    m_GlassOrigin = CPoint3d(l, 0.2 * H, rec->m_DoorSizeA / 2.0 - 3.0);
    m_GlassHeight = 0.7 * H;
    m_GlassWidth = g;

    if (rec->m_DoorType == kGlassBars) {
        std::unique_ptr<CSolid> bars(BuildGlazingBars(0.7 * H, g, 3));
        if (!bars) return 1;
        CFace& f = bars->m_CellFace;
        f.MoveTo(kO, CPoint3d(l, 0.2 * H, 0));
        // BuildGlazingBars returns bars centred on z = 0, so this puts them on the middle plane of
        // the leaf, half on each side of the glass.
        f.Move(kZ, 30.0);
        leaf.Append(f);
    }
    return 0;
}

// ---- Types 3-6: lower panel and upper glass -------------------------------------------------------------------

namespace {

// Stiles, bottom and middle rail, the lower panel field (front and back) and
// its front moulding, shared by the panel-and-glass and the arched leaves.
int BuildLowerPart(CFace& leaf, double H, double W, double T)
{
    // With H = 1800 the bottom rail covers 0 to 200, the panel opening 200 to 560 and the middle
    // rail 560 to 760, where the glass begins. The callers compute that level again as 2H/9 + H/5,
    // so the fractions have to agree.
    const double g = W / 1.8, l = (W - g) / 2.0;
    AppendBox(leaf, l, H, T, kO);
    AppendBox(leaf, l, H, T, CPoint3d(l + g, 0, 0));
    AppendBox(leaf, g, H / 9.0, T, CPoint3d(l, 0, 0));
    AppendBox(leaf, g, H / 9.0, T, CPoint3d(l, H / 9.0 + H / 5.0, 0));
    return 0;
}

// The two sides differ: the front has an inset field with a moulding round it, the back one flat
// cell over the whole opening.
int BuildLowerPanel(CFace& leaf, double H, double W, double T)
{
    const double g = W / 1.8, l = (W - g) / 2.0;
    AppendField(leaf, g - 100.0, H / 5.0 - 100.0, CPoint3d(l + 50.0, H / 9.0 + 50.0, T), T, false);
    {
        CLine base(kO, CPoint3d(g, 0, 0));
        CFace back;
        if (back.MakeStripFromPolyline(&base, kY, 0.0, H / 5.0) != 0) return 1;
        back.MoveTo(kO, CPoint3d(l, H / 9.0, 0));
        // The strip is made facing +Z, so the back cell has to be turned to face out of the leaf
        // at z = 0.
        back.FlipNormals();
        leaf.Append(back);
    }
    std::unique_ptr<CSolid> swept = SweepRound(*PanelMoulding(), H / 5.0, g);
    if (!swept) return 1;
    swept->m_CellFace.MoveTo(kO, CPoint3d(l, H / 9.0, T));
    leaf.Append(swept->m_CellFace);
    return 0;
}

// Front and back beads of the upper glass round the guide.
int AppendBeads(CFace& leaf, double H, double W, double T, CLine* guide)
{
    const double g = W / 1.8, l = (W - g) / 2.0;
    std::unique_ptr<CLine> bead = GlazingBead();
    bead->MirrorZ();
    // The bead is 20 deep, so this scale makes it T / 2 deep. With T = 40 the front bead lies at
    // 23 to 43 and the back one at -3 to 17, leaving 6 for the pane. A null guide means the plain
    // rectangle of H / 2.2 by g.
    bead->ScaleUniform(kO, T / 40.0);
    std::unique_ptr<CSolid> swept = SweepRound(*bead, H / 2.2, g, guide);
    if (!swept) return 1;
    CFace& b = swept->m_CellFace;
    b.MoveTo(kO, CPoint3d(l, 2.0 * H / 9.0 + H / 5.0, 0));
    b.Move(kZ, T / 2.0 + 3.0);
    leaf.Append(b);
    b.Move(kZ, -(T / 2.0 + 3.0));
    b.MirrorZ();
    b.Move(kZ, T / 2.0 - 3.0);
    leaf.Append(b);
    return 0;
}

}  // namespace

int CDoor::BuildPanelGlassLeaf(CParamDataDoor* rec, CSolid* leafSolid)
{
    CFace& leaf = leafSolid->m_CellFace;
    m_HasGlass = 1;
    const double H = m_Door_H, W = m_Door_W, T = m_Thickness;
    const double g = W / 1.8, l = (W - g) / 2.0;
    const double glassBottom = 2.0 * H / 9.0 + H / 5.0;
    // With H = 1980 the glass runs from 836 to 1736 and the top rail takes the last 244. The
    // fractions below the rail add up to about 0.877 of H, so there is room for it at any height.
    const double glassTop = glassBottom + H / 2.2;
    BuildLowerPart(leaf, H, W, T);
    AppendBox(leaf, g, H - glassTop, T, CPoint3d(l, glassTop, 0));
    if (BuildLowerPanel(leaf, H, W, T) != 0) return 1;
    if (AppendBeads(leaf, H, W, T, nullptr) != 0) return 1;

    m_GlassOrigin = CPoint3d(l, glassBottom, rec->m_DoorSizeA / 2.0 - 3.0);
    m_GlassHeight = H / 2.2;
    m_GlassWidth = g;

    if (rec->m_DoorType == kPanelGlassBars) {
        std::unique_ptr<CSolid> bars(BuildGlazingBars(H / 2.2, g, 2));
        if (!bars) return 1;
        CFace& f = bars->m_CellFace;
        // W / 2 - g / 2 is the same as l, the left edge of the opening.
        f.MoveTo(kO, CPoint3d(W / 2.0 - g / 2.0, glassBottom, 0));
        f.Move(kZ, T / 2.0);
        leaf.Append(f);
    }
    return 0;
}

int CDoor::BuildArchedGlassLeaf(CParamDataDoor* rec, CSolid* leafSolid)
{
    CFace& leaf = leafSolid->m_CellFace;
    m_HasGlass = 1;
    const double H = m_Door_H, W = m_Door_W, T = m_Thickness;
    const double g = W / 1.8, l = (W - g) / 2.0;
    const double glassBottom = 2.0 * H / 9.0 + H / 5.0;
    const double y0 = glassBottom + H / 2.2;
    // y0 is the level where the arch springs and r the height left above it. The arch rises 0.14 *
    // g, which has to stay below r: with H = 1980 and W = 900 it is 70 out of 244.
    const double r = H - y0;
    BuildLowerPart(leaf, H, W, T);

    // The arched top rail: faces between the arch and the straight top,
    // back and front, then its edge band.
    {
        std::unique_ptr<CLine> arch = Arch();
        arch->ScaleUniform(kO, g / 500.0);
        CLine top(CPoint3d(0, r, 0), CPoint3d(g, r, 0));
        // Vertices are matched on clones, so that arch and top keep their own points for the edge
        // band below.
        std::unique_ptr<CLine> a(arch->Clone());
        std::unique_ptr<CLine> t(top.Clone());
        a->MatchVertices(t.get());
        CFace rail;
        if (rail.MakeBetweenPolylines(a.get(), t.get()) != 0) return 1;
        rail.MoveTo(kO, CPoint3d(l, y0, 0));
        // The first copy, at z = 0, has to face backwards. Flipping it again before the move gives
        // the front copy its outward side.
        rail.FlipNormals();
        leaf.Append(rail);
        rail.FlipNormals();
        rail.Move(kZ, T);
        leaf.Append(rail);

        std::unique_ptr<CLine> band(top.Clone());
        // Reversed, the top edge runs from (g, r) to (0, r) and the arch goes on from (0, 0) to
        // (g, 0), so the band is one loop round the rail. Without the reversal the joins would
        // cross the rail diagonally.
        band->Reverse();
        band->Append(arch.get());
        band->Close();
        CFace edge;
        if (edge.MakeStripFromPolyline(band.get(), kZ, 0.0, T) != 0) return 1;
        edge.MoveTo(kO, CPoint3d(l, y0, 0));
        leaf.Append(edge);
    }
    if (BuildLowerPanel(leaf, H, W, T) != 0) return 1;

    // The beads' guide follows the arch along its top edge.
    CLine guide;
    if (MakeCentredRectGuide(&guide, H / 2.2, g) != 0) return 1;
    {
        std::unique_ptr<CLine> arch = Arch();
        arch->ScaleUniform(kO, g / 500.0);
        arch->Move(kY, H / 2.2);
        // The arch's end points coincide with the guide's corners and are left out. Its 19 inner
        // points take slots 3 to 21, between (0, h) at index 2 and (w, h), which moves up behind
        // them. The first point of the guide stays where SweepRound needs it.
        for (int i = 1; i <= 19 && i < arch->np() - 1; ++i) guide.InsertPoint(2 + i, *arch->GetPoint(i), 0);
    }
    if (AppendBeads(leaf, H, W, T, &guide) != 0) return 1;

    m_GlassOrigin = CPoint3d(l, glassBottom, rec->m_DoorSizeA / 2.0 - 3.0);
    // The pane stays a rectangle that reaches 60 above the spring of the arch. With W = 900 and T
    // = 40 the crown is at 70 and the bead hangs down to 50, so the pane's top edge ends behind
    // the bead, and its corners lie between the rail's faces.
    m_GlassHeight = H / 2.2 + 60.0;
    m_GlassWidth = g;

    if (rec->m_DoorType == kArchedBars) {
        std::unique_ptr<CSolid> bars(BuildGlazingBars(H / 2.2 + 70.0, g, 2));
        if (!bars) return 1;
        CFace& f = bars->m_CellFace;
        f.MoveTo(kO, CPoint3d(W / 2.0 - g / 2.0, glassBottom, 0));
        f.Move(kZ, T / 2.0);
        leaf.Append(f);
    }
    return 0;
}

// ---- Glazing bars, glass pane, knobs ----------------------------------------------------------------------------

CSolid* CDoor::BuildGlazingBars(double h, double w, int count)
{
    // Returns a new solid that the caller owns, or null when a sweep fails. The quarter turn about
    // X stands the section up, so its height of 13 points along Z while its width stays along X,
    // ready for the vertical sweep.
    std::unique_ptr<CLine> bar = GlazingBar();
    bar->Rotate(kO, CPoint3d(w - 40.0, 0, 0), std::numbers::pi / 2.0);
    auto first = std::make_unique<CSolid>();
    {
        // The bar is 40 shorter than the opening and is moved up 20, so it stops 20 short of the
        // edge at both ends. The horizontal bars are shortened the same way.
        CLine guide(kO, CPoint3d(0, h - 40.0, 0));
        if (first->SweepProfileToCells(bar.get(), &guide) != 0) return nullptr;
        first->m_CellFace.Move(kX, w / 2.0);
        first->m_CellFace.Move(kY, 20.0);
    }
    // A further quarter turn about Z, on top of the first, lays the section's width along Y for
    // the horizontal sweep.
    bar->Rotate(kO, kZ, std::numbers::pi / 2.0);
    auto second = std::make_unique<CSolid>();
    {
        CLine guide(kO, CPoint3d(w - 40.0, 0, 0));
        if (second->SweepProfileToCells(bar.get(), &guide) != 0) return nullptr;
        second->m_CellFace.Move(kX, 20.0);
    }
    for (int i = 0; i < count; ++i) {
        // The same bar moves on by one step in each pass, so the offsets add up. With h = 900 and
        // count = 2 the copies land at 300 and 600, dividing the height into equal fields.
        second->m_CellFace.Move(kY, h / (count + 1));
        first->m_CellFace.Append(second->m_CellFace);
    }
    CFace& f = first->m_CellFace;
    // Moving by 3 clears half of the pane's thickness of 6. The bars then cover z from 3 to 16 and
    // their mirror image -16 to -3, with the glass between them.
    f.Move(kZ, 3.0);
    CFace mirrored;
    mirrored.Append(f);
    mirrored.MirrorZ();
    f.Append(mirrored);
    return first.release();
}

CSolid* CDoor::CreateGlassPane(CGroupDynamic*)
{
    auto* made = new CSolid;
    made->m_Name = "Glass";
    // From here on the code works with the pointer that AddGenerated returns, not with made.
    auto* glass = static_cast<CSolid*>(AddGenerated(made));
    if (!glass) return nullptr;
    // Size and place come from the leaf builder that ran before, so the leaf has to be built
    // first.
    glass->m_CellFace.MakeBox(m_GlassWidth, m_GlassHeight, 6.0);
    glass->m_CellFace.MoveTo(kO, m_GlassOrigin);
    glass->Recalc();
    if (CVexoDoc* doc = glass->m_pDoc) {
        const CMaterial& preset = GlassPreset();
        auto* m = new CMaterial(preset.m_Ambient, preset.m_Diffuse, preset.m_Emission, 3.0f, preset.m_Specular);
        CMaterial* held = doc->AddMaterialIfNew("Glass", m);
        // When the document hands back another material under this name, the new one was not taken
        // over and is deleted here.
        if (held != m) delete m;
        glass->SetMaterial(held);
    }
    return glass;
}

namespace {

// The knob's half profile, a shared sketch found by its name.
CSmartLine* KnobProfile(CVexoDoc* doc)
{
    if (!doc) return nullptr;
    // The first door creates the sketch and later ones reuse it, so a changed sketch shapes the
    // knobs of each door built afterwards.
    if (auto* found = dynamic_cast<CSmartLine*>(doc->FindFigureByName("GenerKnobs", 64))) return found;
    auto* line = new CSmartLine;
    // The outline runs from the foot near the axis out to radius 25 at y = 25 and back to x = 0,
    // where it closes on the Y axis about which it is revolved.
    line->AddLink(new CBezierSpline(CPoint3d(4.6395, 0, 0), CPoint3d(8.6513, 11.924, 0),
                                    CPoint3d(12.699, 17.8923, 0), CPoint3d(25, 25, 0)));
    line->AddLink(new CLinkLine(CPoint3d(25, 25, 0), CPoint3d(20, 25, 0)));
    line->AddLink(new CBezierSpline(CPoint3d(19.9967, 25, 0), CPoint3d(13.7108, 22.7267, 0),
                                    CPoint3d(4.9977, 23.7385, 0), CPoint3d(0, 23.6823, 0)));
    line->m_Name = "GenerKnobs";
    if (doc->AddFigure(line, 0) != 0) {
        delete line;
        return nullptr;
    }
    doc->PutOnSketchLayer(line);
    return line;
}

}  // namespace

CSolid* CDoor::CreateDoorKnobs(CParamDataDoor* rec, CGroupDynamic*)
{
    if (!rec) {
        ErrorBox("data==NULL\nCDoor::CreateDoorKnobs");
        return nullptr;
    }
    CVexoDoc* doc = m_pDoc ? m_pDoc : GetActiveDocumentForFigures();
    CSmartLine* profile = KnobProfile(doc);
    if (!profile) return nullptr;
    auto* made = new CSolid;
    made->m_Name = "Knobs";
    auto* knobs = static_cast<CSolid*>(AddGenerated(made));
    if (!knobs) return nullptr;
    CPoint3d axisPoint = kO, axisDir = kY;
    if (knobs->Revolve(profile, &axisPoint, &axisDir, 0) != 0) return nullptr;
    // The quarter turn brings the knob's axis from Y to Z, pointing out of the front. It is lifted
    // by the thickness before the back knob is added, so that the back one stays at z = 0.
    knobs->Rotate(kO, CPoint3d(100, 0, 0), std::numbers::pi / 2.0);
    knobs->Move(kZ, m_Thickness);
    {
        auto back = std::make_unique<CSolid>();
        if (back->Revolve(profile, &axisPoint, &axisDir, 0) != 0) return nullptr;
        back->Rotate(kO, CPoint3d(100, 0, 0), -std::numbers::pi / 2.0);
        // The surfaces are cloned because back is destroyed at the end of this block. Once they
        // belong to knobs, the moves below carry both knobs together.
        for (int i = 0; i < back->GetSurfaceCount(); ++i)
            if (CSurface* s = back->GetSurface(i)) knobs->AddSurface(s->Clone(), 0);
    }
    knobs->Move(kY, m_KnobHeight);
    // A double door comes first and ignores the handle side. With m_Door_W = 900 the results are
    // 850 for a double door, 100 with m_HandleSide set and 800 otherwise.
    const double x = rec->m_DoubleDoor ? m_Door_W - 50.0 : rec->m_HandleSide ? 100.0 : m_Door_W - 100.0;
    knobs->Move(kX, x);
    ApplyNamedMaterial(knobs, &SteelPreset());
    return knobs;
}
