// The edge-by-edge closure test on whole solids and on solids with a face
// taken out, moved off its place or slit.
#include "solid_shapes.h"
#include "solids/skin_closure.h"
#include "surfaces/surface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// The chord the Booleans mesh their faces at.
constexpr double kChord = 0.5;

std::vector<CSurface*> MeshedFaces(CSolid& s)
{
    std::vector<CSurface*> faces;
    for (int i = 0; i < s.GetSurfaceCount(); ++i) {
        CSurface* f = s.GetSurface(i);
        EXPECT_EQ(f->EnsureTessellated(kChord), 0);
        faces.push_back(f);
    }
    return faces;
}

// The face whose cells all lie highest, the block's top.
CSurface* TopFace(const std::vector<CSurface*>& faces)
{
    CSurface* top = nullptr;
    double best = -1e300;
    for (CSurface* f : faces) {
        double low = 1e300;
        for (const CQuadCell& c : f->m_Face.m_Cells) low = std::min({low, c.V0.P.z, c.V1.P.z, c.V2.P.z, c.V3.P.z});
        if (low > best) best = low, top = f;
    }
    return top;
}

void Shift(CSurface& f, const CPoint3d& by)
{
    for (CQuadCell& c : f.m_Face.m_Cells) c.Translate(by, 1.0);
}

// Opens a slit of `width` along a generator of a cylinder standing on the
// origin: the side's cell corners on the generator through its first
// corner move sideways, on the side of one of the two columns it parts.
void Slit(std::vector<CSurface*>& faces, double width)
{
    for (CSurface* f : faces) {
        if (f->m_Type == SURFACE_PLANE) continue;
        const CPoint3d seam = f->m_Face.m_Cells.at(0).V0.P;
        const double angle = std::atan2(seam.y, seam.x);
        const CPoint3d across(-std::sin(angle), std::cos(angle), 0.0);
        for (CQuadCell& c : f->m_Face.m_Cells) {
            CPoint3d middle;
            c.GetCenter(middle);
            const double side = middle.x * across.x + middle.y * across.y;
            for (CQuadVertex* v : {&c.V0, &c.V1, &c.V2, &c.V3})
                if (std::fabs(std::atan2(v->P.y, v->P.x) - angle) < 1e-9 && side > 0.0) v->P.AddScaled(across, width);
        }
        return;
    }
}

TEST(SkinClosure, WholeSolidsCloseAndDamagedOnesDoNot)
{
    struct Case {
        const char* name;
        bool cylinder;
        std::function<void(std::vector<CSurface*>&)> damage;
        bool closed;
    } cases[] = {
        {"a block", false, [](std::vector<CSurface*>&) {}, true},
        {"a cylinder", true, [](std::vector<CSurface*>&) {}, true},
        {"a block without its top", false,
         [](std::vector<CSurface*>& f) { f.erase(std::find(f.begin(), f.end(), TopFace(f))); }, false},
        {"a cylinder without its top", true,
         [](std::vector<CSurface*>& f) { f.erase(std::find(f.begin(), f.end(), TopFace(f))); }, false},
        {"a block's top 0.05 up", false, [](std::vector<CSurface*>& f) { Shift(*TopFace(f), CPoint3d(0, 0, 0.05)); },
         false},
        {"a block's top 0.5 up", false, [](std::vector<CSurface*>& f) { Shift(*TopFace(f), CPoint3d(0, 0, 0.5)); },
         false},
        {"a block's top 0.05 aside", false, [](std::vector<CSurface*>& f) { Shift(*TopFace(f), CPoint3d(0.05, 0, 0)); },
         false},
        // Its edge is a circle, both borders chords of it: past twice the chord.
        {"a cylinder's top 1.5 up", true, [](std::vector<CSurface*>& f) { Shift(*TopFace(f), CPoint3d(0, 0, 1.5)); },
         false},
        {"a cylinder's side slit 1 wide", true, [](std::vector<CSurface*>& f) { Slit(f, 1.0); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CSolid> solid = c.cylinder ? Cylinder(200, 300) : Block(400, 300, 200, CPoint3d(10, 20, 30));
        ASSERT_TRUE(solid);
        std::vector<CSurface*> faces = MeshedFaces(*solid);
        c.damage(faces);
        SSkinGap gap;
        EXPECT_EQ(SkinIsClosed(faces, kChord, &gap), c.closed)
            << "gap at " << gap.at.x << ", " << gap.at.y << ", " << gap.at.z << ", " << gap.off << " off";
    }
}

// Checked only round one column of a cylinder's side, the few cells there
// lie in one plane; the side is still curved, and its border may part from
// the cap's by the chord as it may when the whole solid is checked.
TEST(SkinClosure, RegionRoundOneColumnOfACurvedSideJudgesAsTheWholeDoes)
{
    const struct Case {
        const char* name;
        double lift;  // the top's, off its place
        bool closed;
    } cases[] = {
        {"a whole cylinder", 0.0, true},
        {"a cylinder's top 0.1 up, within the chord", 0.1, true},
        {"a cylinder's top 1.5 up", 1.5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CSolid> solid = Cylinder(200, 300);
        ASSERT_TRUE(solid);
        std::vector<CSurface*> faces = MeshedFaces(*solid);
        Shift(*TopFace(faces), CPoint3d(0, 0, c.lift));
        // A box round the middle of the top side of the side's first cell.
        const CSurface* side = nullptr;
        for (const CSurface* f : faces)
            if (f->m_Type != SURFACE_PLANE) side = f;
        ASSERT_TRUE(side);
        const CQuadCell* top = nullptr;
        for (const CQuadCell& cell : side->m_Face.m_Cells)
            if (!top || cell.V2.P.z + cell.V3.P.z > top->V2.P.z + top->V3.P.z) top = &cell;
        CPoint3d middle;
        top->GetCenter(middle);
        middle.z = 300.0;
        const SSkinRegion box{middle - CPoint3d(0.5, 0.5, 2.0), middle + CPoint3d(0.5, 0.5, 2.0)};
        SSkinGap gap;
        EXPECT_EQ(SkinIsClosed(faces, kChord, &gap), c.closed) << "whole solid";
        EXPECT_EQ(SkinIsClosed(faces, kChord, &gap, &box), c.closed)
            << "round one column: gap at " << gap.at.x << ", " << gap.at.y << ", " << gap.at.z;
    }
}

// Two equal cylinders crossing at right angles, one subtracted from the
// other: the cut runs along two ellipses, and the two faces of each are
// split at different points (each face's own grid), so their borders are
// matched stretch by stretch, not corner by corner. The tool's piece of
// side moved off its place must leave the skin open; moved within the
// chord, closed.
TEST(SkinClosure, EqualCylindersCutCloseAlongTheirEllipsesAndAPieceMovedOffDoesNot)
{
    const struct Case {
        const char* name;
        CPoint3d shift;  // of the piece of the tool's side
        bool closed;
    } cases[] = {
        {"as cut", CPoint3d(), true},
        {"0.2 along the target's axis, within the chord", CPoint3d(0, 0, 0.2), true},
        {"3 along the target's axis", CPoint3d(0, 0, 3.0), false},
        {"3 across both axes", CPoint3d(3.0, 0, 0), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CSolid> target = Cylinder(200, 1000);
        std::unique_ptr<CSolid> tool = Cylinder(200, 1000);
        ASSERT_TRUE(target && tool);
        // The tool's axis turned from z to y about x, through the target's
        // middle: the two axes cross there.
        tool->Rotate(CPoint3d(0, 0, 500), CPoint3d(100, 0, 500), 3.141592653589793 / 2);
        ASSERT_EQ(target->Subtract(tool.release(), 0), 0);
        std::vector<CSurface*> faces = MeshedFaces(*target);
        // The tool's piece: the curved face that reaches least far along z.
        CSurface* piece = nullptr;
        double least = 1e300;
        for (CSurface* f : faces) {
            if (f->m_Type == SURFACE_PLANE) continue;
            double lo = 1e300, hi = -1e300;
            for (const CQuadCell& cell : f->m_Face.m_Cells)
                for (int k = 0; k < 4; ++k) {
                    const double z = cell.GetVertex(k).P.z;
                    lo = std::min(lo, z), hi = std::max(hi, z);
                }
            if (hi - lo < least) least = hi - lo, piece = f;
        }
        ASSERT_TRUE(piece);
        ASSERT_LT(least, 250.0);
        Shift(*piece, c.shift);
        SSkinGap gap;
        EXPECT_EQ(SkinIsClosed(faces, kChord, &gap), c.closed)
            << "gap at " << gap.at.x << ", " << gap.at.y << ", " << gap.at.z << ", " << gap.off << " off";
    }
}

}  // namespace

namespace {

// The box of every cell corner, read afresh.
void CornerBox(const CFace& face, CPoint3d& lo, CPoint3d& hi)
{
    lo = CPoint3d(1e300, 1e300, 1e300), hi = CPoint3d(-1e300, -1e300, -1e300);
    for (const CQuadCell& c : face.m_Cells)
        for (int k = 0; k < 4; ++k) {
            const CPoint3d& p = c.GetVertex(k).P;
            lo = CPoint3d(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
            hi = CPoint3d(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
        }
}

std::vector<CQuadCell> Raised(const CFace& face)
{
    std::vector<CQuadCell> cells = face.m_Cells;
    for (CQuadCell& c : cells) c.Translate(CPoint3d(0, 0, 50), 1.0);
    return cells;
}

}  // namespace

// A face's box and closure sums are kept for the version of its cells:
// every way the cell list can be written must make them be worked out
// again, and the closure check must see the change.
TEST(SkinClosure, KeptSumsAndBoxFollowEveryWriteToTheCells)
{
    const CPoint3d up(0, 0, 50);
    auto raise = [&](CQuadCell& c) { c.Translate(up, 1.0); };
    struct Case {
        const char* name;
        std::function<void(CFace&)> write;
        bool opens;  // the block is no longer closed after it
    };
    const Case cases[] = {
        {"index", [&](CFace& f) { for (size_t i = 0; i < f.m_Cells.size(); ++i) raise(f.m_Cells[i]); }, true},
        {"at", [&](CFace& f) { for (size_t i = 0; i < f.m_Cells.size(); ++i) raise(f.m_Cells.at(i)); }, true},
        {"range", [&](CFace& f) { for (CQuadCell& c : f.m_Cells) raise(c); }, true},
        {"data", [&](CFace& f) { CQuadCell* p = f.m_Cells.data(); for (size_t i = 0; i < f.m_Cells.size(); ++i) raise(p[i]); }, true},
        {"GetCell", [&](CFace& f) { for (int i = 0; i < f.GetCellCount(); ++i) raise(*f.GetCell(i)); }, true},
        {"Edit", [&](CFace& f) { for (CQuadCell& c : f.m_Cells.Edit()) raise(c); }, true},
        {"push_back", [](CFace& f) { const CQuadCell c = f.m_Cells[0]; f.m_Cells.push_back(c); }, true},
        {"emplace_back", [](CFace& f) { const CQuadCell c = f.m_Cells[0]; f.m_Cells.emplace_back(c); }, true},
        {"insert", [](CFace& f) { const CQuadCell c = f.m_Cells[0]; f.m_Cells.insert(f.m_Cells.begin(), c); }, true},
        {"pop_back", [](CFace& f) { while (!f.m_Cells.empty()) f.m_Cells.pop_back(); }, true},
        {"erase", [](CFace& f) { f.m_Cells.erase(f.m_Cells.begin(), f.m_Cells.end()); }, true},
        {"clear", [](CFace& f) { f.m_Cells.clear(); }, true},
        {"resize", [](CFace& f) { f.m_Cells.resize(0); }, true},
        {"resize larger", [](CFace& f) { f.m_Cells.resize(f.m_Cells.size() + 1); }, false},
        {"assign", [&](CFace& f) { const std::vector<CQuadCell> r = Raised(f); f.m_Cells.assign(r.begin(), r.end()); }, true},
        {"vector copied in", [](CFace& f) { const std::vector<CQuadCell> r = Raised(f); f.m_Cells = r; }, true},
        {"vector moved in", [](CFace& f) { f.m_Cells = Raised(f); }, true},
        {"list copied in", [](CFace& f) { const CCellList r(Raised(f)); f.m_Cells = r; }, true},
        {"list moved in", [](CFace& f) { f.m_Cells = CCellList(Raised(f)); }, true},
        {"vector swapped", [](CFace& f) { std::vector<CQuadCell> r = Raised(f); f.m_Cells.swap(r); }, true},
        {"list swapped", [](CFace& f) { CCellList r(Raised(f)); f.m_Cells.swap(r); }, true},
        {"face copied in", [&](CFace& f) {
             CFace raised;
             raised.CopyFrom(f);
             for (CQuadCell& c : raised.m_Cells) raise(c);
             f.CopyFrom(raised);
         }, true},
        {"Clear", [](CFace& f) { f.Clear(); }, true},
        {"reserve", [](CFace& f) { f.m_Cells.reserve(f.m_Cells.capacity() + 16); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CSolid> solid = Block(400, 300, 200, CPoint3d(10, 20, 30));
        std::vector<CSurface*> faces = MeshedFaces(*solid);
        CFace& top = TopFace(faces)->m_Face;
        ASSERT_TRUE(LooksClosed(faces, kChord));
        CBoundBox kept;
        top.GetBoundBox(kept);
        // Reading changes nothing: the kept results stay.
        const uint64_t version = top.m_Cells.Version();
        const CFace& read = top;
        double z = 0.0;
        for (const CQuadCell& cell : read.m_Cells) z += cell.V0.P.z + read.m_Cells[0].V1.P.z;
        EXPECT_GT(z + read.m_Cells.data()->V2.P.z + read.GetCell(0)->V3.P.z + read.m_Cells.back().V3.P.z, 0.0);
        EXPECT_EQ(version, top.m_Cells.Version());
        ASSERT_TRUE(LooksClosed(faces, kChord));

        c.write(top);
        EXPECT_NE(version, top.m_Cells.Version());
        EXPECT_EQ(LooksClosed(faces, kChord), !c.opens);
        CBoundBox box;
        top.GetBoundBox(box);
        CPoint3d lo, hi;
        CornerBox(top, lo, hi);
        if (top.m_Cells.empty()) {
            EXPECT_TRUE(box.IsEmpty());
        } else {
            EXPECT_EQ(CPoint3d(box.XMin, box.YMin, box.ZMin), lo);
            EXPECT_EQ(CPoint3d(box.XMax, box.YMax, box.ZMax), hi);
        }
    }
}
