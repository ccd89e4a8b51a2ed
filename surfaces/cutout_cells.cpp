// Cutting the cell face of a trimmed surface by its cut-outs: the trim
// points become cell vertices, the cells are split along every straight
// stretch of the trim line, and the cells whose centre lies on a removed
// side are deleted.
//
// The cells are cut while they still carry grid coordinates in their
// vertices' (s, t), that is while the net is being turned into cells and
// before texture coordinates are mapped into the same slots. Operations
// that add a cut-out to a surface whose cells are already built therefore
// rebuild them at the tolerance they had, every cut-out applied in order,
// instead of cutting the mapped cells; the result is the same either way.
//
// Rebuilding re-cuts every earlier cut-out, so a face with many holes grew
// dearer with each new one. The rebuild therefore keeps its cut cells, in
// grid coordinates, with a key of everything they were made from (the grid,
// the tolerance, the settings read while cutting and the cut-out lines
// themselves); the next rebuild whose key matches starts from them and cuts
// only the groups added since. Cutting group by group from the same cells
// gives the same cells as cutting them all again.
//
// Mapping the texture writes only the vertices' (s, t) (but for the mapping
// along a plane, which moves the cells to its axes and back), so the cut
// cells need not be copied aside whole: they stay in the face, and only
// their grid coordinates are kept, with a digest of everything else in the
// cells. The next rebuild checks the digest and writes the grid
// coordinates back; cells changed in any other way since (their normals
// smoothed, say) fail the check and are cut afresh.
#include "surfaces/surface.h"

#include "geometry/quadcell.h"
#include "platform/messages.h"
#include "surfaces/cell_buckets.h"
#include "surfaces/cell_coords.h"
#include "surfaces/key_hash.h"
#include "surfaces/paramline.h"
#include "surfaces/trim_farside.h"
#include "surfaces/trim_groupcut.h"
#include "surfaces/trimregion.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <memory>
#include <typeinfo>
#include <utility>
#include <vector>

namespace {

// A trim point a hair off a grid line leaves a cell between them as long as
// the cell it was split from, yet narrower than this everywhere. Where the
// cut-out's line crosses it again along its length, too close to its sides
// for a split, the test at its centre cannot place it: kept, it would stand
// out of the solid and stretch the face's box. It holds no area worth
// drawing; it goes when part of it lies clearly on the side the cut removes.
constexpr double kHairline = 1e-3;
// Clear of every line of the cut by this much (grid coordinates), a point's
// side is certain.
constexpr double kClearOfLines = 1e-2;

// The longest side (0 from V0 to V1, ... 3 from V3 to V0) of a hairline
// cell; -1 for any other cell.
int HairlineSide(const CQuadCell& c)
{
    const CPoint3d p[4] = {c.V0.P, c.V1.P, c.V2.P, c.V3.P};
    int side = 0;
    double longest = -1.0;
    for (int k = 0; k < 4; ++k) {
        const double d = (p[(k + 1) % 4] - p[k]).Length();
        if (d > longest) longest = d, side = k;
    }
    // Twice the area against the longest side: the cell's widest span across it.
    const CPoint3d twice = (p[1] - p[0]).Cross(p[2] - p[0]) + (p[2] - p[0]).Cross(p[3] - p[0]);
    return twice.Length() < kHairline * longest ? side : -1;
}

bool ClearOfLines(double s, double t, const CTrimLineList& lines)
{
    for (const CTrimLine* line : lines)
        for (int k = 0; k + 1 < line->m_n; ++k) {
            const double as = line->m_p[k].s, at = line->m_p[k].t;
            const double ds = line->m_p[k + 1].s - as, dt = line->m_p[k + 1].t - at;
            const double len2 = ds * ds + dt * dt;
            double f = len2 > 0.0 ? ((s - as) * ds + (t - at) * dt) / len2 : 0.0;
            f = std::clamp(f, 0.0, 1.0);
            const double es = as + f * ds - s, et = at + f * dt - t;
            if (es * es + et * et < kClearOfLines * kClearOfLines) return false;
        }
    return true;
}

// Among the cells at the given places, the hairlines that reach clearly
// onto the removed side along their longest side; empty when none does.
template <class Removed>
std::vector<uint8_t> StrayHairlinesAmong(const CFace& face, const std::vector<int>& near, const CTrimLineList& lines,
                                         Removed removed)
{
    std::vector<uint8_t> marks;
    for (int i : near) {
        const size_t at = static_cast<size_t>(i);
        if (at >= face.m_Cells.size() || (!marks.empty() && marks[at])) continue;
        const CQuadCell& c = face.m_Cells[at];
        const int side = HairlineSide(c);
        if (side < 0) continue;
        const CQuadVertex* v[4] = {&c.V0, &c.V1, &c.V2, &c.V3};
        const CQuadVertex& a = *v[side];
        const CQuadVertex& b = *v[(side + 1) % 4];
        bool stray = false;
        for (int n = 1; n < 8 && !stray; ++n) {
            const double f = n / 8.0;
            const double s = a.s + (b.s - a.s) * f, t = a.t + (b.t - a.t) * f;
            stray = removed(s, t) && ClearOfLines(s, t, lines);
        }
        if (!stray) continue;
        if (marks.empty()) marks.assign(face.m_Cells.size(), 0);
        marks[at] = 1;
    }
    return marks;
}

}  // namespace

struct SKeptCutCells {
    double tolerance = 0.0;
    size_t lines = 0;  // leading cut-out lines the cells hold
    uint64_t key = 0;
    std::vector<CQuadCell> cells;
    // Or the cells stay in the face of this surface while it lives: their
    // vertices' grid (s, t), eight numbers a cell, their count and the
    // digest of the rest.
    std::weak_ptr<const CSurface*> owner;
    std::shared_ptr<const std::vector<double>> grid;
    size_t count = 0;
    uint64_t digest = 0;
    // And for each cell its part of the digest and the box of its corners
    // in the parameter plane: a rebuild that leaves most cells out (see
    // TakeKeptCutCells) decides on these and checks only the cells it takes.
    struct SNote {
        uint64_t hash[2];
        double corners[4];
    };
    std::shared_ptr<const std::vector<SNote>> notes;
    // The texture coordinates the cells got after that (8 a cell), and the
    // mapping's settings then; none when they were not mapped.
    std::shared_ptr<const std::vector<double>> tex;
    uint64_t map = 0;
};

namespace {

// Cells kept per surface: one tolerance for the operations, one for views.
constexpr size_t kKeptTolerances = 2;
// Below two lines the cut-outs are cut another way (a single line on its
// own), and fresh cells cost little anyway.
constexpr size_t kFewestKeptLines = 2;

// The key's hash in four lanes, each number going to a lane of its own
// place: the key runs over every point of every cut-out at each rebuild, and
// one chain of multiplications made the pass wait on each in turn. Each
// lane's step is a bijection of its number, so a change to any number
// changes that lane; the lanes are mixed in order at the end.
class CLaneHash {
public:
    template <class T>
    void Value(const T& v)
    {
        Step(m_Lane[0], CKeyHash::Word(v));
    }
    void Node(const double (&d)[14])
    {
        uint64_t a = m_Lane[0], b = m_Lane[1], c = m_Lane[2], e = m_Lane[3];
        for (int k = 0; k < 12; k += 4) Step(a, Bits(d[k])), Step(b, Bits(d[k + 1])), Step(c, Bits(d[k + 2])), Step(e, Bits(d[k + 3]));
        Step(a, Bits(d[12])), Step(b, Bits(d[13]));
        m_Lane[0] = a, m_Lane[1] = b, m_Lane[2] = c, m_Lane[3] = e;
    }
    void Point(const CTrimPoint& q)
    {
        uint64_t a = m_Lane[0], b = m_Lane[1], c = m_Lane[2], e = m_Lane[3];
        Step(a, Bits(q.x)), Step(b, Bits(q.y)), Step(c, Bits(q.z)), Step(e, Bits(q.tx));
        Step(a, Bits(q.ty)), Step(b, Bits(q.tz)), Step(c, Bits(q.p)), Step(e, Bits(q.s));
        Step(a, Bits(q.t)), Step(b, CKeyHash::Word(q.iz));
        m_Lane[0] = a, m_Lane[1] = b, m_Lane[2] = c, m_Lane[3] = e;
    }
    SCutKeyState State() const { return {{m_Lane[0], m_Lane[1], m_Lane[2], m_Lane[3]}}; }
    void Set(const SCutKeyState& s) { std::copy(s.lane, s.lane + 4, m_Lane); }
    uint64_t Get() const
    {
        uint64_t h = m_Lane[0];
        for (int k = 1; k < 4; ++k) Step(h, m_Lane[k]);
        return h;
    }

private:
    static uint64_t Bits(double v) { return std::bit_cast<uint64_t>(v); }
    static void Step(uint64_t& h, uint64_t v) { CKeyHash::Mix(h, v); }

    uint64_t m_Lane[4] = {CKeyHash::kSeed, 0x243F6A8885A308D3ull, 0x13198A2E03707344ull,
                          0xA4093822299F31D0ull};
};

// What a cell holds but for its vertices' (s, t): a change to any of it
// (positions, normals, the corners in the parameter plane, the measures
// worked out from them, the marks) changes the digest all but surely. Each
// number turned by a distance of its own place and folded in, the cells
// mixed in order, so that a pass over a big face costs little beside
// reading it.
class CCellDigest {
public:
    // A cell's own part of the digest, two words, as Add folds it in.
    struct SCellHash {
        uint64_t fold[2];
    };
    void Add(const CQuadCell& c) { Add(Hash(c)); }
    void Add(const SCellHash& h)
    {
        // The cell's place counts too: cells in another order differ.
        m_Sum = (m_Sum ^ h.fold[0]) * 0xD6E8FEB86659FD93ull;
        m_Sum = (m_Sum ^ h.fold[1] ^ (m_Sum >> 32)) * 0x9E3779B97F4A7C15ull;
    }
    static SCellHash Hash(const CQuadCell& c)
    {
        const double v[] = {c.V0.P.x, c.V0.P.y, c.V0.P.z, c.V0.D.x, c.V0.D.y, c.V0.D.z,
                            c.V1.P.x, c.V1.P.y, c.V1.P.z, c.V1.D.x, c.V1.D.y, c.V1.D.z,
                            c.V2.P.x, c.V2.P.y, c.V2.P.z, c.V2.D.x, c.V2.D.y, c.V2.D.z,
                            c.V3.P.x, c.V3.P.y, c.V3.P.z, c.V3.D.x, c.V3.D.y, c.V3.D.z,
                            c.m_Corner2d[0][0], c.m_Corner2d[0][1], c.m_Corner2d[1][0], c.m_Corner2d[1][1],
                            c.m_Corner2d[2][0], c.m_Corner2d[2][1], c.m_Corner2d[3][0], c.m_Corner2d[3][1],
                            c.m_Area1, c.m_Area2, c.m_Plane.a, c.m_Plane.b, c.m_Plane.c, c.m_Plane.d,
                            c.m_Center.x, c.m_Center.y, c.m_Center.z, c.m_Radius};
        uint64_t fold[2] = {static_cast<uint32_t>(c.m_Cut) ^ (static_cast<uint64_t>(static_cast<uint32_t>(c.m_Tag)) << 32),
                            static_cast<uint32_t>(c.m_Index)};
        Fold(v, fold, std::make_index_sequence<std::size(v)>());
        return {{fold[0], fold[1]}};
    }
    uint64_t Get() const { return m_Sum ^ (m_Sum >> 29); }

private:
    // Each number turned by its own distance into one of the two folds,
    // spelt out number by number: a loop over a face's cells twice a cut
    // spent more on counting places and turns than on the numbers.
    template <size_t N, size_t... I>
    static void Fold(const double (&v)[N], uint64_t (&fold)[2], std::index_sequence<I...>)
    {
        ((fold[I % 2] ^= std::rotl(std::bit_cast<uint64_t>(v[I]), static_cast<int>((I * 23) % 64))), ...);
    }

    uint64_t m_Sum = 0x243F6A8885A308D3ull;
};

// The grid block of the cells kept at this tolerance before, which the new
// ones replace, when nothing else holds it (a copy of the surface may share
// it): written again while it is still warm, instead of a fresh block of a
// few hundred kilobytes for a big face at every cut. A new empty block
// otherwise. (The entries are made as plain objects and only handed round
// as const.)
std::shared_ptr<std::vector<double>> ReusedGrid(const std::vector<std::shared_ptr<const SKeptCutCells>>& kept,
                                                double tolerance, std::shared_ptr<std::vector<double>>& spare)
{
    if (spare && spare.use_count() == 1) {
        auto grid = std::move(spare);
        grid->clear();
        return grid;
    }
    for (const auto& k : kept)
        if (k->tolerance == tolerance && k->grid && k.use_count() == 1 && k->grid.use_count() == 1) {
            auto& entry = const_cast<SKeptCutCells&>(*k);
            auto grid = std::const_pointer_cast<std::vector<double>>(std::move(entry.grid));
            grid->clear();
            return grid;
        }
    return std::make_shared<std::vector<double>>();
}

// The notes block of the cells kept at this tolerance before, when nothing
// else holds it, to be written again; a new empty block otherwise.
std::shared_ptr<std::vector<SKeptCutCells::SNote>> ReusedNotes(
    const std::vector<std::shared_ptr<const SKeptCutCells>>& kept, double tolerance)
{
    for (const auto& k : kept)
        if (k->tolerance == tolerance && k->notes && k.use_count() == 1 && k->notes.use_count() == 1) {
            auto& entry = const_cast<SKeptCutCells&>(*k);
            return std::const_pointer_cast<std::vector<SKeptCutCells::SNote>>(std::move(entry.notes));
        }
    return std::make_shared<std::vector<SKeptCutCells::SNote>>();
}

// Whether the two rows of (s, t) are the same, bit for bit.
bool SameCoords(const double* a, const double* b)
{
    bool same = true;
    for (int k = 0; k < 8; ++k) same &= std::bit_cast<uint64_t>(a[k]) == std::bit_cast<uint64_t>(b[k]);
    return same;
}

}  // namespace

void CSurface::CopyKeptCells(const CSurface& src, bool withCells)
{
    m_KeptCells.clear();
    for (const auto& kept : src.m_KeptCells) {
        const auto owner = kept->owner.lock();
        if (!kept->grid || !withCells || !owner || *owner != &src) {
            m_KeptCells.push_back(kept);
            continue;
        }
        // The copy's cells are the source's: what stays in the source's
        // face stays in the copy's too.
        if (!m_CellsOwner) m_CellsOwner = std::make_shared<const CSurface*>(this);
        auto mine = std::make_shared<SKeptCutCells>();
        mine->tolerance = kept->tolerance;
        mine->lines = kept->lines;
        mine->key = kept->key;
        mine->owner = m_CellsOwner;
        mine->grid = kept->grid;
        mine->count = kept->count;
        mine->digest = kept->digest;
        mine->notes = kept->notes;
        mine->tex = kept->tex;
        mine->map = kept->map;
        m_KeptCells.push_back(std::move(mine));
    }
}

uint64_t CSurface::CellsDigest() const
{
    CLaneHash h;
    h.Value(m_Face.m_Cells.size());
    for (const CQuadCell& c : m_Face.m_Cells) {
        // Every number of the cell, its marks too, in runs of fourteen.
        double d[70] = {};
        double* at = d;
        for (const CQuadVertex* v : {&c.V0, &c.V1, &c.V2, &c.V3})
            for (double x : {v->P.x, v->P.y, v->P.z, v->D.x, v->D.y, v->D.z, v->s, v->t}) *at++ = x;
        for (const double* corner : c.m_Corner2d) *at++ = corner[0], *at++ = corner[1];
        for (const SCellEdgeLine& e : c.m_Edge) *at++ = e.a, *at++ = e.b, *at++ = e.c;
        for (double x : {c.m_Area1, c.m_Area2, c.m_Plane.a, c.m_Plane.b, c.m_Plane.c, c.m_Plane.d, c.m_Center.x,
                         c.m_Center.y, c.m_Center.z, c.m_Radius})
            *at++ = x;
        for (const int mark : {c.m_Cut, c.m_Tag, c.m_Index})
            *at++ = std::bit_cast<double>(static_cast<uint64_t>(static_cast<uint32_t>(mark)));
        for (int k = 0; k < 70; k += 14) {
            double run[14];
            std::memcpy(run, d + k, sizeof run);
            h.Node(run);
        }
    }
    return h.Get();
}

uint64_t CSurface::CutCellsKey(double tolerance, size_t lines) const
{
    SCutKeyState prefix;
    return CutCellsKey(tolerance, lines, 0, {}, prefix);
}

uint64_t CSurface::CutCellsKey(double tolerance, size_t lines, size_t from, const SCutKeyState& start,
                               SCutKeyState& prefix) const
{
    static_assert(sizeof(SSurfaceNode) == 14 * sizeof(double), "the nodes are hashed as plain doubles");
    CLaneHash h;
    if (from == 0) {
        h.Value(tolerance);
        h.Value(g_ModellTolerance);
        h.Value(m_np);
        h.Value(m_nl);
        h.Value(m_Type);
        h.Value(m_Flip);
        h.Value(m_HalfS);
        h.Value(m_HalfT);
        h.Value(m_Face.m_Edges);
        const size_t nodes = m_Nodes ? static_cast<size_t>(m_np) * static_cast<size_t>(m_nl) : 0;
        for (size_t i = 0; i < nodes; ++i) {
            double d[14];
            std::memcpy(d, &m_Nodes[i], sizeof d);
            h.Node(d);
        }
    } else {
        h.Set(start);
    }
    for (size_t i = from; i < lines && i < m_Cutout.size(); ++i) {
        const CTrimLine* line = m_Cutout[i];
        h.Value(line->m_n);
        h.Value(line->m_type);
        h.Value(line->m_dir);
        h.Value(line->m_trimNo);
        for (int k = 0; k < line->m_n; ++k) h.Point(line->m_p[k]);
    }
    // Everything up to the lines, from which a key of more lines goes on.
    prefix = h.State();
    h.Value(lines);
    return h.Get();
}

size_t CSurface::TakeKeptCutCells(double tolerance, std::unique_ptr<CGroupCut>& last, std::vector<CQuadCell>& spare)
{
    last.reset();
    // Another kind of surface may evaluate itself from more than the grid.
    m_KeyOfTaken = {};
    if (typeid(*this) != typeid(CSurface)) return 0;
    for (const auto& kept : m_KeptCells) {
        if (kept->tolerance != tolerance || kept->lines < kFewestKeptLines || kept->lines > m_Cutout.size()) continue;
        // The kept cells must end at a whole group.
        if (kept->lines < m_Cutout.size() && m_Cutout[kept->lines - 1]->m_trimNo == m_Cutout[kept->lines]->m_trimNo)
            continue;
        // Cells left in a face: that face must still be there, with as
        // many cells as it had.
        const std::shared_ptr<const CSurface*> owner = kept->grid ? kept->owner.lock() : nullptr;
        if (kept->grid && !owner) continue;
        std::vector<CQuadCell>* source = owner && *owner == this ? &spare : nullptr;
        const std::vector<CQuadCell>& from =
            !kept->grid ? kept->cells : source ? *source : (*owner)->m_Face.m_Cells.Cells();
        if (kept->grid && from.size() != kept->count) continue;
        SCutKeyState prefix;
        if (kept->key != CutCellsKey(tolerance, kept->lines, 0, {}, prefix)) continue;
        // Within this tessellation the lines the cells hold stay as they
        // are: the key of the cells it ends with goes on from here.
        m_KeyOfTaken = {tolerance, kept->lines, prefix};
        // One group left to cut: the cells it would only delete stay out.
        std::unique_ptr<CGroupCut> group;
        if (kept->lines < m_Cutout.size() &&
            m_Cutout[kept->lines]->m_trimNo == m_Cutout.back()->m_trimNo) {
            const auto groups = CutoutGroups();
            if (!groups->empty() && groups->back().size() == m_Cutout.size() - kept->lines) {
                // A group that cannot be made ready fails the cut.
                group = std::make_unique<CGroupCut>();
                group->Prepare(*this, groups->back(), tolerance);
            }
        }
        const size_t lines = kept->lines;
        const bool drops = group && group->Drops();
        if (!kept->grid) {
            last = std::move(group);
            m_Face.m_Cells.clear();
            if (drops) {
                for (const CQuadCell& cell : kept->cells)
                    if (!last->DropsUncut(cell)) m_Face.m_Cells.push_back(cell);
                return lines;
            }
            if (kept.use_count() == 1) {
                // Held by this face alone (no copy of it shares them): the
                // cells move into the face instead of being copied, and the
                // emptied entry goes. They come with room for the cells the
                // next groups split off (see KeepCutCells).
                const SKeptCutCells* entry = kept.get();
                m_Face.m_Cells = std::move(const_cast<SKeptCutCells*>(entry)->cells);
                std::erase_if(m_KeptCells, [entry](const auto& k) { return k.get() == entry; });
                return lines;
            }
            // Room for the cells the next groups split off, so that
            // appending them does not move every cell at once.
            m_Face.m_Cells.reserve(kept->cells.size() + kept->cells.size() / 4 + 64);
            m_Face.m_Cells.insert(m_Face.m_Cells.end(), kept->cells.begin(), kept->cells.end());
            return lines;
        }
        // The cells in a face, with texture coordinates in their (s, t):
        // the grid coordinates go back in as the digest is checked.
        const double* grid = kept->grid->data();
        CCellDigest digest;
        std::vector<CQuadCell> cells;
        // Made once with room for the cells the next groups split off:
        // grown a cell at a time, a face of thousands of cells (a kilobyte
        // each) was moved whole several times at every cut.
        if (drops || !source) cells.reserve(from.size() + from.size() / 2 + 64);
        if (drops && kept->notes && kept->notes->size() == from.size()) {
            // The cells left out are decided on what was noted of them and
            // never read; each cell taken is checked against its own part of
            // the digest, in place.
            const SKeptCutCells::SNote* notes = kept->notes->data();
            bool changed = false;
            for (size_t i = 0; i < from.size() && !changed; ++i) {
                if (group->DropsNoted(grid + 8 * i, notes[i].corners)) continue;
                const CCellDigest::SCellHash h = CCellDigest::Hash(from[i]);
                changed = h.fold[0] != notes[i].hash[0] || h.fold[1] != notes[i].hash[1];
                cells.push_back(from[i]);
                WriteCellCoords(cells.back(), grid + 8 * i);
            }
            if (changed) continue;
            m_Face.m_Cells = std::move(cells);
            last = std::move(group);
            return lines;
        } else if (drops) {
            for (size_t i = 0; i < from.size(); ++i) {
                digest.Add(from[i]);
                if (group->DropsUncut(from[i], grid + 8 * i)) continue;
                cells.push_back(from[i]);
                WriteCellCoords(cells.back(), grid + 8 * i);
            }
        } else if (source) {
            // This face's own cells, which it had just set aside: they come
            // back with their room for the cells the next groups split off.
            // Cells that still hold the texture coordinates the last mapping
            // gave them pass those on to the mapping after the cut.
            const double* tex =
                kept->tex && kept->tex->size() == 8 * source->size() && kept->map == MapKey() ? kept->tex->data()
                                                                                             : nullptr;
            // Each cell's part of the digest is noted as well: the cells the
            // cut leaves as they were bring it to the digest of the cells it
            // ends with (see KeepCutCells).
            std::vector<uint64_t>& hashes = m_MapCarry.hash;
            hashes.resize(2 * source->size());
            for (size_t i = 0; i < source->size(); ++i) {
                const CCellDigest::SCellHash h = CCellDigest::Hash((*source)[i]);
                digest.Add(h);
                hashes[2 * i] = h.fold[0], hashes[2 * i + 1] = h.fold[1];
                if (tex && !CellHoldsCoords((*source)[i], tex + 8 * i)) tex = nullptr;
                WriteCellCoords((*source)[i], grid + 8 * i);
            }
            if (digest.Get() != kept->digest) continue;
            m_MapCarry.grid = kept->grid;
            m_MapCarry.count = source->size();
            m_MapCarry.cuts = 0;
            m_MapCarry.origin.clear();
            m_MapCarry.traced = true;
            if (tex) {
                m_MapCarry.tex = kept->tex;
                m_MapCarry.active = true;
            }
            // Grown by half again at least, so that a face gaining a few
            // cells a cut seldom needs a new block (each is fresh memory
            // the system hands over page by page).
            if (source->capacity() < source->size() + source->size() / 16 + 64)
                source->reserve(source->size() * 2 + 64);
            m_Face.m_Cells = std::move(*source);
            last = std::move(group);
            return lines;
        } else {
            for (size_t i = 0; i < from.size(); ++i) {
                digest.Add(from[i]);
                cells.push_back(from[i]);
                WriteCellCoords(cells.back(), grid + 8 * i);
            }
        }
        if (digest.Get() != kept->digest) continue;
        m_Face.m_Cells = std::move(cells);
        last = std::move(group);
        return lines;
    }
    return 0;
}

SKeptCutCells* CSurface::KeepCutCells(double tolerance, std::vector<CQuadCell>&& spare, uint64_t* key)
{
    if (typeid(*this) != typeid(CSurface)) return nullptr;
    if (m_Cutout.size() < kFewestKeptLines || m_Face.GetCellCount() == 0) return nullptr;
    auto kept = std::make_shared<SKeptCutCells>();
    kept->tolerance = tolerance;
    kept->lines = m_Cutout.size();
    SCutKeyState prefix;
    const SCutKeyPrefix taken = std::exchange(m_KeyOfTaken, {});
    if (taken.lines > 0 && taken.tolerance == tolerance && taken.lines <= kept->lines)
        kept->key = CutCellsKey(tolerance, kept->lines, taken.lines, taken.prefix, prefix);
    else
        kept->key = CutCellsKey(tolerance, kept->lines);
    if (key) *key = kept->key;
    const size_t count = m_Face.m_Cells.size();
    // The mapping along a plane moves the cells to its axes and back (not
    // exactly): there the cells are copied aside whole.
    if (m_MapRectangle != 3 && m_MapRectangle != 4) {
        if (!m_CellsOwner) m_CellsOwner = std::make_shared<const CSurface*>(this);
        // The block given up below by the entry these cells replace.
        auto grid = ReusedGrid(m_KeptCells, tolerance, m_SpareGrid);
        // With room for the cells the next few groups split off, so that
        // the block is seldom replaced.
        if (grid->capacity() < 8 * count) grid->reserve(8 * (count + count / 4 + 64));
        // A cell whose grid (s, t) are those a cell taken in had, at the
        // place that cell came from, takes that cell's part of the digest
        // as it was found then; the others are hashed. A cell the cut changed
        // but for its (s, t) is thus left with its old part: the digest then
        // fails the next check, and the cells are cut afresh, which is slower
        // but right. (A change the cut makes to a cell moves its corners.)
        const SMapCarry& carry = m_MapCarry;
        const bool traced = carry.traced && carry.cuts <= 1 && carry.grid &&
                            carry.grid->size() >= 8 * carry.count && carry.hash.size() == 2 * carry.count;
        const double* before = traced ? carry.grid->data() : nullptr;
        const uint32_t* origin = traced && carry.cuts == 1 ? carry.origin.data() : nullptr;
        const size_t origins = carry.origin.size();
        auto notes = ReusedNotes(m_KeptCells, tolerance);
        notes->resize(count);
        CCellDigest digest;
        for (size_t j = 0; j < count; ++j) {
            const CQuadCell& cell = m_Face.m_Cells[j];
            double st[8];
            ReadCellCoords(cell, st);
            grid->insert(grid->end(), st, st + 8);
            const size_t i = !before ? count : !origin ? j : j < origins ? origin[j] : count;
            SKeptCutCells::SNote& note = (*notes)[j];
            const CCellDigest::SCellHash h = i < carry.count && SameCoords(st, before + 8 * i)
                                                 ? CCellDigest::SCellHash{{carry.hash[2 * i], carry.hash[2 * i + 1]}}
                                                 : CCellDigest::Hash(cell);
            digest.Add(h);
            note.hash[0] = h.fold[0], note.hash[1] = h.fold[1];
            CGroupCut::CornerBox(cell, note.corners);
        }
        kept->notes = std::move(notes);
        kept->owner = m_CellsOwner;
        kept->grid = std::move(grid);
        kept->count = count;
        kept->digest = digest.Get();
    } else {
        // With room for the cells a next group splits off (see
        // TakeKeptCutCells). A face cut again and again passes its old
        // block on here, so the two blocks take turns; a new block comes
        // with room for half as many cells again, so that a face growing by
        // a few cells a cut seldom needs one (each is fresh memory the
        // system has to hand over page by page).
        if (spare.capacity() >= count + count / 16 + 64) kept->cells = std::move(spare);
        else kept->cells.reserve(count + count / 2 + 64);
        kept->cells.assign(m_Face.m_Cells.begin(), m_Face.m_Cells.end());
    }
    SKeptCutCells* made = kept->grid ? kept.get() : nullptr;
    std::erase_if(m_KeptCells, [&](const auto& k) { return k->tolerance == tolerance; });
    m_KeptCells.insert(m_KeptCells.begin(), std::move(kept));
    if (m_KeptCells.size() > kKeptTolerances) m_KeptCells.resize(kKeptTolerances);
    return made;
}

uint64_t CSurface::MapKey() const
{
    CKeyHash h;
    h.Value(m_MapRectangle);
    h.Value(m_MapSize);
    h.Value(m_MapOffsetS);
    h.Value(m_MapOffsetT);
    return h.Get();
}

void CSurface::NoteMappedCells(SKeptCutCells* kept)
{
    // Only a mapping that gives each vertex what its own (s, t) alone give
    // can be handed on (see MapTexture).
    if (!kept || !kept->grid || kept->count != m_Face.m_Cells.size() || m_MapRectangle == 0 ||
        m_MapRectangle == 3 || m_MapRectangle == 4 || m_MapRectangle == 255) {
        MapTexture();
        return;
    }
    auto tex = m_SpareTex && m_SpareTex.use_count() == 1 ? std::move(m_SpareTex)
                                                          : std::make_shared<std::vector<double>>();
    m_SpareTex.reset();
    tex->resize(8 * kept->count);
    // Written as the cells are mapped, while each is at hand.
    MapTextureNoting(tex->data());
    kept->tex = std::move(tex);
    kept->map = MapKey();
}

void CSurface::EndMapCarry()
{
    // The blocks go on to the next tessellation when nothing else holds them.
    auto reuse = [](std::shared_ptr<const std::vector<double>>& from, std::shared_ptr<std::vector<double>>& to) {
        if (from && from.use_count() == 1) to = std::const_pointer_cast<std::vector<double>>(std::move(from));
        from.reset();
    };
    reuse(m_MapCarry.grid, m_SpareGrid);
    reuse(m_MapCarry.tex, m_SpareTex);
    m_MapCarry.active = false;
    m_MapCarry.traced = false;
    m_MapCarry.count = 0;
    m_MapCarry.cuts = 0;
    m_MapCarry.origin.clear();
}

namespace {

// Whether the stretch cannot split the cell: the edge crossing test
// (CSurface::CrossCellEdge) takes an edge only where its start lies off the
// stretch's line and its end on the line or across it, and a split needs two
// such edges. Most cells of a face with many cut-outs lie far from the
// stretch being cut in, all corners on one side; on a grid one cell wide the
// cells were split along the line's points first and have an edge on it.
bool LineMissesCell(const CLineSurface& seg, const CQuadCell& cell)
{
    constexpr double kOn = 1e-6;  // the edge test's own
    double v[4];
    for (int k = 0; k < 4; ++k) v[k] = seg.A * cell.m_Corner2d[k][0] + seg.B * cell.m_Corner2d[k][1] + seg.C;
    const int edges = cell.m_Area2 > 0.0 ? 4 : 3;
    int taken = 0;
    for (int e = 0; e < edges; ++e) {
        const double from = v[e], to = v[(e + 1) % 4];
        if (std::fabs(from) < kOn) continue;
        if (std::fabs(to) < kOn || (from > 0.0) != (to > 0.0)) ++taken;
    }
    return taken < 2;
}

// Whether the box of the cell's corners meets the box (parameter plane).
bool CellMeetsBox(const CQuadCell& cell, double smin, double smax, double tmin, double tmax)
{
    double lo[2] = {cell.m_Corner2d[0][0], cell.m_Corner2d[0][1]}, hi[2] = {lo[0], lo[1]};
    for (const double* corner : cell.m_Corner2d)
        for (int k = 0; k < 2; ++k) lo[k] = std::min(lo[k], corner[k]), hi[k] = std::max(hi[k], corner[k]);
    return lo[0] <= smax && smin <= hi[0] && lo[1] <= tmax && tmin <= hi[1];
}

// The straight stretches of the line between its points (those with a
// length), as the cells are split along them.
std::vector<CLineSurface> StretchesOf(const CSurface& surface, const CTrimLine& trim)
{
    std::vector<CLineSurface> segs;
    segs.reserve(trim.m_n > 1 ? static_cast<size_t>(trim.m_n - 1) : 0);
    for (int k = 0; k + 1 < trim.m_n; ++k) {
        CLineSurface seg;
        if (!seg.Set(surface, trim.m_p[k], trim.m_p[k + 1])) segs.push_back(std::move(seg));
    }
    return segs;
}

// The box (node parameter values) of the cells the stretches can cut: the
// stretches' box widened by its own size and by ten times the reach of a
// stretch's end onto a cell's edge line, so the cells beyond it lie far from
// every stretch; on a face with many cut-outs they are most of its cells.
// segs is not empty.
void SplitReach(const std::vector<CLineSurface>& segs, double& smin, double& smax, double& tmin, double& tmax)
{
    smin = smax = segs[0].S1, tmin = tmax = segs[0].T1;
    for (const CLineSurface& seg : segs)
        for (const auto& [u, v] : {std::pair(seg.S1, seg.T1), std::pair(seg.S2, seg.T2)}) {
            smin = std::min(smin, u), smax = std::max(smax, u);
            tmin = std::min(tmin, v), tmax = std::max(tmax, v);
        }
    const double margin = 1.0 + std::max(smax - smin, tmax - tmin);
    smin -= margin, smax += margin, tmin -= margin, tmax += margin;
}

}  // namespace

// ---- A group of cut-out lines made ready to cut into cells ------------------------------------
//
// The lines projected at the tolerance, the test of the region they bound
// and the side that every point beyond their box lies on. Where that side
// is removed (the inside of a hole kept, say), a cell beyond the reach of
// every step of the cut (its grid box clear of the far side's box with room
// for the point searches' tolerance, its parameter box clear of every
// line's splitting box) is never split and goes at the end; such cells are
// left out when the cells are taken, which is the same as cutting them and
// deleting them, but spares copying a face's cells only to drop nearly all.

CGroupCut::~CGroupCut() { DeleteTrimLineList(m_Work); }

int CGroupCut::Prepare(const CSurface& surface, const CTrimLineList& group, double tolerance)
{
    m_Failed = true;
    for (const CTrimLine* line : group) {
        if (!line) return 1;
        auto copy = std::make_unique<CTrimLine>();
        if (copy->ProjectCopy(surface, line, tolerance)) return 1;
        m_Work.push_back(copy.release());
    }
    m_Failed = false;
    m_Region = std::make_unique<CTrimRegionTest>(surface, m_Work);
    m_Far = TrimFarSideOf(m_Work, [&](double s, double t) { return m_Region->IsKept(s, t); });
    m_Drops = m_Far.known && m_Far.answer == 0;
    if (!m_Drops) return 0;
    // The point searches accept points a little beyond a cell (relative to
    // its size, which the grid bounds).
    const double reach = 1e-4 * (surface.m_np + surface.m_nl);
    m_Clear[0] = m_Far.smin - reach, m_Clear[1] = m_Far.smax + reach;
    m_Clear[2] = m_Far.tmin - reach, m_Clear[3] = m_Far.tmax + reach;
    bool first = true;
    for (const CTrimLine* line : m_Work) {
        const std::vector<CLineSurface> segs = StretchesOf(surface, *line);
        if (segs.empty()) continue;
        double b[4];
        SplitReach(segs, b[0], b[1], b[2], b[3]);
        if (first) std::copy(b, b + 4, m_Split);
        first = false;
        m_Split[0] = std::min(m_Split[0], b[0]), m_Split[1] = std::max(m_Split[1], b[1]);
        m_Split[2] = std::min(m_Split[2], b[2]), m_Split[3] = std::max(m_Split[3], b[3]);
    }
    m_HasSplit = !first;
    return 0;
}

bool CGroupCut::Removes(const CQuadCell& cell) const
{
    // At the centre's (s, t), as the cell's centre vertex has them.
    const double s = (cell.V0.s + cell.V1.s + cell.V2.s + cell.V3.s) * 0.25;
    const double t = (cell.V0.t + cell.V1.t + cell.V2.t + cell.V3.t) * 0.25;
    return RemovesAt(s, t);
}

bool CGroupCut::RemovesAt(double s, double t) const
{
    if (m_Far.Holds(s, t)) return m_Far.answer == 0;
    return m_Region->IsKept(s, t) == 0;
}

template <class MeetsSplit>
bool CGroupCut::DropsAt(const double* st, MeetsSplit meetsSplit) const
{
    double lo[2] = {st[0], st[1]}, hi[2] = {lo[0], lo[1]};
    for (int k = 0; k < 4; ++k) {
        lo[0] = std::min(lo[0], st[2 * k]), hi[0] = std::max(hi[0], st[2 * k]);
        lo[1] = std::min(lo[1], st[2 * k + 1]), hi[1] = std::max(hi[1], st[2 * k + 1]);
    }
    const bool clear = hi[0] < m_Clear[0] || lo[0] > m_Clear[1] || hi[1] < m_Clear[2] || lo[1] > m_Clear[3];
    if (!clear) return false;
    if (m_HasSplit && meetsSplit()) return false;
    // Tested at the centre, as Removes does.
    const double s = (st[0] + st[2] + st[4] + st[6]) * 0.25, t = (st[1] + st[3] + st[5] + st[7]) * 0.25;
    if (m_Far.Holds(s, t)) return m_Far.answer == 0;
    return m_Region->IsKept(s, t) == 0;
}

bool CGroupCut::DropsUncut(const CQuadCell& cell, const double* grid) const
{
    if (!m_Drops) return false;
    double st[8];
    if (grid) std::copy(grid, grid + 8, st);
    else ReadCellCoords(cell, st);
    return DropsAt(st, [&] { return CellMeetsBox(cell, m_Split[0], m_Split[1], m_Split[2], m_Split[3]); });
}

bool CGroupCut::DropsNoted(const double* grid, const double* corners) const
{
    if (!m_Drops) return false;
    return DropsAt(grid, [&] {
        return corners[0] <= m_Split[1] && m_Split[0] <= corners[1] && corners[2] <= m_Split[3] &&
               m_Split[2] <= corners[3];
    });
}

void CGroupCut::CornerBox(const CQuadCell& cell, double* box)
{
    double lo[2] = {cell.m_Corner2d[0][0], cell.m_Corner2d[0][1]}, hi[2] = {lo[0], lo[1]};
    for (const double* corner : cell.m_Corner2d)
        for (int k = 0; k < 2; ++k) lo[k] = std::min(lo[k], corner[k]), hi[k] = std::max(hi[k], corner[k]);
    box[0] = lo[0], box[1] = hi[0], box[2] = lo[1], box[3] = hi[1];
}

int CSurface::InsertTrimPoints(const CTrimLine& trim)
{
    // A closed line repeats its first point last: that point is one vertex.
    const int count = trim.IsClosed() ? trim.m_n - 1 : trim.m_n;
    for (int k = 0; k < count; ++k) {
        const CTrimPoint& p = trim.m_p[k];
        const int cell = m_Face.FindCellByST(p.s, p.t, m_GoneCells);
        if (cell < 0) continue;
        if (get_POINTNS_SURFACE(cell, p)) return 1;
    }
    return 0;
}

int CSurface::SplitCellsByTrim(const CTrimLine& trim, std::vector<int>* looked)
{
    if (m_Face.GetCellCount() == 0) return 0;
    // On grids one cell wide the trim points go in along grid lines, which
    // keeps the cells long and few; elsewhere each point becomes a vertex.
    const bool twoLines = m_nl == 2, twoPoints = m_np == 2;
    if (twoLines || twoPoints) {
        if (twoLines && SplitCellsAlongTrimT(trim)) return 1;
        if (twoPoints && SplitCellsAlongTrimS(trim)) return 1;
    } else if (InsertTrimPoints(trim)) {
        return 1;
    }
    const std::vector<CLineSurface> segs = StretchesOf(*this, trim);
    if (segs.empty()) return 0;
    double smin = 0.0, smax = 0.0, tmin = 0.0, tmax = 0.0;
    SplitReach(segs, smin, smax, tmin, tmax);
    std::vector<int> near;
    if (m_BoxCells) BoxNewCells();
    auto visit = [&](int i) {
        const size_t at = static_cast<size_t>(i);
        if (CellGone(at)) return;
        if (m_BoxCells) {
            const double* b = m_CellBoxes[at].param;
            if (b[0] > smax || smin > b[1] || b[2] > tmax || tmin > b[3]) return;
        }
        if (CellMeetsBox(m_Face.m_Cells[at], smin, smax, tmin, tmax)) near.push_back(i);
    };
    // The cells whose boxes lie near the reach, in their order, where the
    // boxes are filed; every cell otherwise.
    std::vector<int> filed;
    const double reach[4] = {smin, smax, tmin, tmax};
    const SCellBuckets* buckets = m_BoxCells ? CellBucketsOf(*this) : nullptr;
    if (buckets && buckets->param.Gather(reach, filed)) {
        for (const int i : filed) visit(i);
    } else {
        for (int i = 0; i < m_Face.GetCellCount(); ++i) visit(i);
    }
    // The corner box of each cell in near, by its place there: a stretch
    // can split only the cells within its own reach (as the whole line's
    // reach bounds near), and on a grid one cell wide, where every point of
    // a crossing splits the strip all round, near holds nearly every cell
    // for every stretch.
    std::vector<std::array<double, 4>> boxes;
    boxes.reserve(near.size());
    auto boxNew = [&] {
        for (size_t n = boxes.size(); n < near.size(); ++n) {
            std::array<double, 4> b;
            CGroupCut::CornerBox(m_Face.m_Cells[static_cast<size_t>(near[n])], b.data());
            boxes.push_back(b);
        }
    };
    for (const CLineSurface& seg : segs) {
        boxNew();
        double reach[4];
        SplitReach({seg}, reach[0], reach[1], reach[2], reach[3]);
        // Last first: cells appended for this stretch lie beyond the ones
        // still to visit, so each is cut by the next stretch only.
        const size_t visit = near.size();
        for (size_t n = visit; n-- > 0;) {
            const int i = near[n];
            const std::array<double, 4>& b = boxes[n];
            if (b[0] > reach[1] || reach[0] > b[1] || b[2] > reach[3] || reach[2] > b[3]) continue;
            if (LineMissesCell(seg, m_Face.m_Cells[static_cast<size_t>(i)])) continue;
            CQuadCell parts[2];
            const int made = m_Face.m_Cells[static_cast<size_t>(i)].SplitByTrimLine(*this, &seg, parts);
            // The cell split keeps a part of itself: its box still holds it.
            for (int m = 0; m < made; ++m) {
                if (m_Face.AddCellCopy(&parts[m])) return 1;
                near.push_back(m_Face.GetCellCount() - 1);
            }
        }
    }
    if (looked) looked->insert(looked->end(), near.begin(), near.end());
    return 0;
}

int CSurface::TrimCellsByTrim(const CTrimLine* trim, double tolerance)
{
    if (!trim) return 1;
    if (trim->m_dir == 2) {
        ErrorBox("Bad dir to trim");
        return 1;
    }
    // Without cells only the cut-out is recorded: the cells are cut when
    // they are next built.
    if (m_Face.GetCellCount() == 0) return 0;
    CTrimLine work;
    if (work.ProjectCopy(*this, trim, tolerance)) return 1;
    std::vector<int> near;
    if (SplitCellsByTrim(work, &near)) return 1;
    const CTrimLineList lines{&work};
    const std::vector<uint8_t> hairlines = StrayHairlinesAmong(
        m_Face, near, lines, [&](double s, double t) { return TrimLineRelation(s, t, work) == trim->m_dir; });
    for (int i = m_Face.GetCellCount() - 1; i >= 0; --i) {
        if (!hairlines.empty() && hairlines[static_cast<size_t>(i)]) {
            if (m_Face.DeleteCell(i)) return 1;
            continue;
        }
        CQuadVertex centre;
        m_Face.m_Cells[static_cast<size_t>(i)].GetCenterVertex(centre);
        if (TrimLineRelation(centre.s, centre.t, work) == trim->m_dir && m_Face.DeleteCell(i)) return 1;
    }
    m_Face.UpdateCells();
    return 0;
}

int CSurface::TrimCellsByGroup(const CTrimLineList& group, double tolerance, bool later)
{
    if (group.empty() || m_Face.GetCellCount() == 0) return 0;
    for (const CTrimLine* line : group)
        if (!line) return 1;
    CGroupCut cut;
    if (cut.Prepare(*this, group, tolerance)) return 1;
    return TrimCellsByGroup(cut, later);
}

int CSurface::TrimCellsByGroup(CGroupCut& cut, bool later)
{
    // The cells may all have been left out already (see TakeKeptCutCells):
    // the face's centre and radius are still worked out afresh.
    if (cut.Failed()) return 1;
    const size_t before = m_Face.m_Cells.size();
    const auto gone = static_cast<int>(std::count(m_GoneCells.begin(), m_GoneCells.end(), uint8_t{1}));
    std::vector<int> near;
    // Room for the cells the lines split off, made once: each point of a
    // line splits off a few, and grown a cell at a time the list would be
    // moved whole several times over (a strip one cell wide round a
    // cylinder goes from a few dozen cells to a thousand). Never less than
    // doubled, so that many small groups cut one after another still move
    // the list a bounded number of times.
    size_t points = 0;
    for (const CTrimLine* line : cut.Lines()) points += line->m_n > 0 ? static_cast<size_t>(line->m_n) : 0;
    const size_t expect = before + 4 * points;
    if (expect > m_Face.m_Cells.capacity()) m_Face.m_Cells.reserve(std::max(expect, 2 * m_Face.m_Cells.capacity()));
    for (const CTrimLine* line : cut.Lines())
        if (SplitCellsByTrim(*line, &near)) return 1;
    // A new cell is numbered by its place among the cells still there, as
    // it would be with the cells gone already dropped.
    if (gone > 0)
        for (size_t i = before; i < m_Face.m_Cells.size(); ++i) m_Face.m_Cells[i].m_Index -= gone;
    const std::vector<uint8_t> hairlines =
        StrayHairlinesAmong(m_Face, near, cut.Lines(), [&](double s, double t) { return cut.RemovesAt(s, t); });
    if (later) {
        // The texture mapping after the cut follows one group's cut only.
        m_MapCarry.active = m_MapCarry.traced = false;
        return MarkCellsGone(cut, near, hairlines);
    }
    // The texture mapping after the cut follows one group's cut only: it
    // learns where each cell stood before the cut dropped cells.
    if ((m_MapCarry.active || m_MapCarry.traced) && m_MapCarry.cuts++ > 0)
        m_MapCarry.active = m_MapCarry.traced = false;
    const bool carry = m_MapCarry.active || m_MapCarry.traced;
    if (carry) m_MapCarry.origin.reserve(m_Face.m_Cells.size());
    const CQuadCell* first = m_Face.m_Cells.data();
    // Each cell's test reads only that cell, so the removed ones go in one
    // pass, the others keeping their order; every cell split above was
    // updated from the surface at once, the others are brought up to date
    // in the same pass.
    m_Face.DropCellsAfterCut([&](const CQuadCell& cell) {
        if (CellGone(static_cast<size_t>(&cell - first))) return true;
        if (!hairlines.empty() && hairlines[static_cast<size_t>(&cell - first)]) return true;
        if (cut.Removes(cell)) return true;
        if (carry) m_MapCarry.origin.push_back(static_cast<uint32_t>(&cell - first));
        return false;
    });
    m_GoneCells.clear();
    return 0;
}

namespace {

thread_local SCellBuckets* t_CellBuckets = nullptr;

// The buckets of one cutting of several groups, for as long as it runs.
class CCellBucketsScope {
public:
    explicit CCellBucketsScope(const CSurface& surface)
    {
        m_Buckets.owner = &surface;
        m_Buckets.outer = t_CellBuckets;
        t_CellBuckets = &m_Buckets;
    }
    CCellBucketsScope(const CCellBucketsScope&) = delete;
    CCellBucketsScope& operator=(const CCellBucketsScope&) = delete;
    ~CCellBucketsScope() { t_CellBuckets = m_Buckets.outer; }
    SCellBuckets& Buckets() { return m_Buckets; }

private:
    SCellBuckets m_Buckets;
};

}  // namespace

SCellBuckets* CellBucketsOf(const CSurface& surface)
{
    for (SCellBuckets* b = t_CellBuckets; b; b = b->outer)
        if (b->owner == &surface) return b;
    return nullptr;
}

void CSurface::BoxNewCells()
{
    const size_t count = m_Face.m_Cells.size();
    m_CellBoxes.reserve(count);
    SCellBuckets* buckets = CellBucketsOf(*this);
    if (buckets) {
        // Buckets that missed a box would hide its cell: they go unused.
        if (buckets->grid.Count() != m_CellBoxes.size()) buckets->grid.Clear();
        if (buckets->param.Count() != m_CellBoxes.size()) buckets->param.Clear();
        if (m_CellBoxes.empty()) {
            // Over the grid and its parameter rectangle; boxes beyond them
            // go to the border buckets.
            constexpr int kBuckets = 64;
            double a[2], b[2];
            GridToParam(1.0, 1.0, a[0], a[1]);
            GridToParam(m_np, m_nl, b[0], b[1]);
            buckets->grid.Reset(1.0, m_np, 1.0, m_nl, kBuckets);
            buckets->param.Reset(std::min(a[0], b[0]), std::max(a[0], b[0]), std::min(a[1], b[1]),
                                 std::max(a[1], b[1]), kBuckets);
        }
    }
    for (size_t i = m_CellBoxes.size(); i < count; ++i) {
        const CQuadCell& c = m_Face.m_Cells[i];
        SCellBox box;
        box.grid[0] = std::min({c.V0.s, c.V1.s, c.V2.s, c.V3.s});
        box.grid[1] = std::max({c.V0.s, c.V1.s, c.V2.s, c.V3.s});
        box.grid[2] = std::min({c.V0.t, c.V1.t, c.V2.t, c.V3.t});
        box.grid[3] = std::max({c.V0.t, c.V1.t, c.V2.t, c.V3.t});
        CGroupCut::CornerBox(c, box.param);
        // The corners as the grid places them too, should a cell's corners
        // be made again from its vertices.
        double lo[2], hi[2];
        GridToParam(box.grid[0], box.grid[2], lo[0], lo[1]);
        GridToParam(box.grid[1], box.grid[3], hi[0], hi[1]);
        box.param[0] = std::min(box.param[0], lo[0]), box.param[1] = std::max(box.param[1], hi[0]);
        box.param[2] = std::min(box.param[2], lo[1]), box.param[3] = std::max(box.param[3], hi[1]);
        m_CellBoxes.push_back(box);
        if (buckets && buckets->grid.Ready() && buckets->grid.Count() == i) buckets->grid.Add(box.grid);
        if (buckets && buckets->param.Ready() && buckets->param.Count() == i) buckets->param.Add(box.param);
    }
}

int CSurface::MarkCellsGone(const CGroupCut& cut, const std::vector<int>& near, const std::vector<uint8_t>& hairlines)
{
    // The cells the cut can remove: those it splits or sees as hairlines,
    // and, where everything beyond the group's box is kept, those with
    // their centre in that box. Such a cell's corners reach the box, so it
    // is among the cells near a line whose splitting reach holds the box;
    // failing that, every cell is asked.
    bool nearOnly = false;
    if (cut.KeepsBeyond()) {
        const STrimFarSide& far = cut.FarSide();
        double lo[2], hi[2];
        GridToParam(far.smin, far.tmin, lo[0], lo[1]);
        GridToParam(far.smax, far.tmax, hi[0], hi[1]);
        for (const CTrimLine* line : cut.Lines()) {
            const std::vector<CLineSurface> segs = StretchesOf(*this, *line);
            if (segs.empty()) continue;
            double b[4];
            SplitReach(segs, b[0], b[1], b[2], b[3]);
            if (b[0] <= lo[0] && hi[0] <= b[1] && b[2] <= lo[1] && hi[1] <= b[3]) nearOnly = true;
        }
    }
    const size_t count = m_Face.m_Cells.size();
    if (m_GoneCells.size() < count) m_GoneCells.resize(count, 0);
    // Each cell asked is brought up to date as the pass of a group brings
    // every cell it keeps (the others did not change since theirs).
    auto ask = [&](size_t i) {
        if (m_GoneCells[i]) return;
        CQuadCell& cell = m_Face.m_Cells[i];
        if ((!hairlines.empty() && hairlines[i]) || cut.Removes(cell)) m_GoneCells[i] = 1;
        else m_Face.UpdateCellAfterCut(cell);
    };
    if (nearOnly) {
        std::vector<int> order(near);
        std::sort(order.begin(), order.end());
        order.erase(std::unique(order.begin(), order.end()), order.end());
        for (int i : order)
            if (static_cast<size_t>(i) < count) ask(static_cast<size_t>(i));
    } else {
        for (size_t i = 0; i < count; ++i) ask(i);
    }
    return 0;
}

int CSurface::ApplyTrimsToCells(double tolerance) { return ApplyTrimsToCellsFrom(0, tolerance); }

int CSurface::ApplyTrimsToCellsFrom(size_t first, double tolerance, CGroupCut* last)
{
    if (m_Cutout.empty()) return 0;
    if (first == 0 && m_Cutout.size() == 1) return TrimCellsByTrim(m_Cutout.front(), tolerance);
    if (first >= m_Cutout.size()) {
        // Nothing left to cut: the face's centre and radius as the last
        // cut left them.
        m_Face.UpdateCells();
        return 0;
    }
    size_t at = 0;
    const auto groups = CutoutGroups();
    CCellBucketsScope scope(*this);
    auto dropBoxes = [&] {
        m_CellBoxes.clear();
        scope.Buckets().grid.Clear();
        scope.Buckets().param.Clear();
    };
    // The first group's pass brings every cell up to date; those after it
    // up to the last only mark the cells they remove, and the last group's
    // pass drops them all, keeping the others in their order: the cells end
    // as a pass after each group would leave them.
    bool firstPass = true;
    m_GoneCells.clear();
    // Room for the cells all the groups split off, made once: grown group
    // by group, a face with many holes (a kilobyte a cell, tens of thousands
    // of cells) was moved whole a dozen times, each time into fresh pages.
    {
        size_t points = 0, seen = 0;
        for (const CTrimLineList& group : *groups) {
            seen += group.size();
            if (seen <= first) continue;
            for (const CTrimLine* line : group)
                if (line && line->m_n > 0) points += static_cast<size_t>(line->m_n);
        }
        // Never less than doubled, as for a single group (see TrimCellsByGroup).
        const size_t expect = m_Face.m_Cells.size() + 4 * points;
        if (expect > m_Face.m_Cells.capacity())
            m_Face.m_Cells.reserve(std::max(expect, 2 * m_Face.m_Cells.capacity()));
    }
    for (size_t g = 0; g < groups->size(); ++g) {
        const CTrimLineList& group = (*groups)[g];
        at += group.size();
        if (at <= first) continue;
        const bool later = !firstPass && g + 1 < groups->size();
        firstPass = false;
        // Boxes only while no pass moves the cells.
        m_BoxCells = later;
        if (!later) dropBoxes();
        // The last group may come made ready already (see BuildNet).
        const int failed =
            last && at == m_Cutout.size() ? TrimCellsByGroup(*last, later) : TrimCellsByGroup(group, tolerance, later);
        if (failed) {
            m_GoneCells.clear();
            dropBoxes();
            m_BoxCells = false;
            return 1;
        }
    }
    m_GoneCells.clear();
    dropBoxes();
    m_BoxCells = false;
    return 0;
}

int CSurface::RecutCells()
{
    // Recording a cut-out marks the cells stale already: whether there are
    // cells to keep up to date is told by the face itself.
    if (m_DeferRecut || m_Face.GetCellCount() == 0 || !(m_Face.m_Step > 0.0)) {
        m_Tessellated = 0;
        return 0;
    }
    return BuildNet(m_Face.m_Step, 1);
}
