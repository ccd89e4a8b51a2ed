// Boolean subtraction and union of solids made of surface faces.
//
// Both work face by face: every face of the solid is crossed with every face
// of a working copy of the tool, each crossed face is cut along its crossing
// curves into two pieces, every piece is tested on both of its sides against
// the other solid and kept or dropped, and what is left of the tool's faces
// is copied into the solid (turned inwards for a subtraction, where it now
// bounds the hole). Testing both sides is what makes faces in one plane with
// the other solid's, and solids that only touch, come out right. The solid
// keeps the tool so that a replay of the step can cut again after an earlier
// step changed.
//
// A failure half way leaves crossing curves and trimmed faces behind; the
// operation therefore keeps a copy of the faces it started with and puts them
// back, so a failed Boolean never leaves a partly cut solid. A result with
// nothing left, or with a gap in its skin, is refused the same way.
#include "solids/solid.h"

#include "platform/messages.h"
#include "solids/boolean_record.h"
#include "solids/inside_test.h"
#include "solids/skin_closure.h"
#include "solids/solid_measure.h"
#include "surfaces/intersect_cylinders.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr double kBooleanTolerance = 0.5;
const char* const kFacesOnlyText = "Булевские операции только\n для тел образованных поверхностями!";
const char* const kNothingLeftText = "После операции от тела ничего не остается!";
const char* const kUndecidedText = "Не удается определить, какие части граней оставить!";
const char* const kNotClosedText = "Результат операции получается незамкнутым!\n Тело оставлено без изменений.";

// The share of the faces' area a closed result may leave over in the sum of
// its oriented cell areas: the faces are cut into cells one by one, so the
// seams of curved faces do not meet exactly.
constexpr double kOpenShare = 5e-4;
// Besides, a round rim meshed as chords on its two faces, with more chords
// on one (a cap) than on the other (a side), leaves the area between the two
// polygons over: about the chord tolerance times the rim's length, which on
// a small solid is more than its share of the area (a side of 100 mm across
// cut at a grazing crossing, its far rim left on its cap). This much per
// square root of the faces' area, in units of the chord tolerance; never
// more than kRimCap of the area, so that a result of hardly any area (a
// sliver of a solid taken away whole) stays open.
constexpr double kRimShare = 0.25;
constexpr double kRimCap = 1.5e-3;
// Over a closed skin the flux of (x, 0, 0), of (0, y, 0) and of (0, 0, z)
// each equal the volume. A face lost all round (the wall of a hole) leaves
// the area sum at nothing but takes its share from two of the three; their
// spread may reach this share of the area times half the largest extent
// (the seams again, a few parts in ten thousand).
constexpr double kFluxShare = 5e-3;

// The faces of a solid as they were, to be put back when an operation
// fails. Only the faces the operation changes are copied, each just before
// its first change; the faces it takes out are kept aside until the end.
// A solid with many holes then copies the few faces near a new tool, not
// all of them.
//
// The copies leave the cells out: a big face with many holes holds
// megabytes of them, copied at every operation and nearly always thrown
// away. A face put back is cut into cells again at the tolerance its
// cells had, which gives the same cells.
// Nor do they copy the cut-out lines: an operation only adds lines to a
// face's cut-outs, it never changes nor deletes those it had, so a copy
// lists the face's own lines and takes them over only when it is put back.
class CFaceSnapshot {
public:
    explicit CFaceSnapshot(const CSolid& solid)
        : m_Order(solid.m_Surface),
          m_Saved(solid.m_Surface.size(), nullptr),
          m_Step(solid.m_Surface.size(), 0.0),
          m_Borrowed(solid.m_Surface.size(), 0),
          m_LastFaceID(solid.m_LastFaceID)
    {
    }
    ~CFaceSnapshot()
    {
        for (size_t i = 0; i < m_Saved.size(); ++i) {
            if (!m_Saved[i]) continue;
            CTrimLineList& lines = m_Saved[i]->m_Cutout;
            lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(m_Borrowed[i]));
            delete m_Saved[i];
        }
        for (CSurface* f : m_Removed) delete f;
    }
    CFaceSnapshot(const CFaceSnapshot&) = delete;
    CFaceSnapshot& operator=(const CFaceSnapshot&) = delete;

    // Copies the face at index i of the solid as it was, unless done already.
    bool Keep(size_t i)
    {
        if (i >= m_Order.size() || m_Saved[i]) return true;
        CSurface& face = *m_Order[i];
        const bool cells = face.m_Tessellated && face.m_Face.GetCellCount() > 0;
        // A kind of surface of its own is copied whole.
        const bool plain = typeid(face) == typeid(CSurface);
        CTrimLineList lines;
        if (plain) lines.swap(face.m_Cutout);
        m_Saved[i] = cells ? face.CloneWithoutCells() : face.Clone();
        if (plain) lines.swap(face.m_Cutout);
        if (plain && m_Saved[i]) {
            m_Saved[i]->m_Cutout = face.m_Cutout;
            m_Borrowed[i] = face.m_Cutout.size();
        }
        if (cells && m_Saved[i] && m_Saved[i]->m_Face.GetCellCount() == 0) m_Step[i] = face.m_Face.m_Step;
        // The cut cells stay the face's own, so that its next cut takes
        // them over rather than copying them; a face put back after a
        // failure is cut afresh the next time.
        if (m_Saved[i]) m_Saved[i]->m_KeptCells.clear();
        return m_Saved[i] != nullptr;
    }

    // Takes the face at the index out of the solid; it goes for good when
    // the operation succeeds.
    void Remove(CSolid& solid, int index)
    {
        m_Removed.push_back(solid.m_Surface[static_cast<size_t>(index)]);
        solid.m_Surface.erase(solid.m_Surface.begin() + index);
    }

    // Puts a new face in place of the one at the index; the old one goes for
    // good when the operation succeeds.
    void Replace(CSolid& solid, size_t index, CSurface* face)
    {
        m_Removed.push_back(solid.m_Surface[index]);
        solid.m_Surface[index] = face;
    }

    // Gives the solid its old faces back (ids kept).
    void Restore(CSolid& solid)
    {
        std::vector<CSurface*> back(m_Order.size());
        for (size_t i = 0; i < m_Order.size(); ++i) back[i] = m_Saved[i] ? m_Saved[i] : m_Order[i];
        // The cut-out lines a copy lists go over to it from the face it was
        // made of, which goes now.
        for (size_t i = 0; i < m_Order.size(); ++i) {
            if (!m_Saved[i] || m_Borrowed[i] == 0) continue;
            CTrimLineList& theirs = m_Order[i]->m_Cutout;
            const auto count = static_cast<std::ptrdiff_t>(m_Borrowed[i]);
            const auto mine = m_Saved[i]->m_Cutout.begin();
            if (theirs.size() >= m_Borrowed[i] && std::equal(mine, mine + count, theirs.begin())) {
                theirs.erase(theirs.begin(), theirs.begin() + count);
            } else {
                // Never expected: the face no longer lists its lines as they
                // were. Each line it still lists is taken over wherever it
                // stands; one it let go cannot be trusted and is left out.
                for (auto it = mine; it != mine + count; ++it) {
                    const auto at = std::find(theirs.begin(), theirs.end(), *it);
                    if (at == theirs.end()) {
                        *it = nullptr;
                    } else {
                        theirs.erase(at);
                    }
                }
                CTrimLineList& list = m_Saved[i]->m_Cutout;
                list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
            }
            m_Borrowed[i] = 0;
        }
        // A face that cannot be cut again here is left to be cut on its
        // next use.
        for (size_t i = 0; i < m_Order.size(); ++i)
            if (m_Saved[i] && m_Step[i] > 0.0) m_Saved[i]->EnsureTessellated(m_Step[i]);
        const std::unordered_set<CSurface*> returning(back.begin(), back.end());
        for (CSurface* f : solid.m_Surface)
            if (!returning.count(f)) delete f;
        for (CSurface* f : m_Removed)
            if (!returning.count(f)) delete f;
        m_Removed.clear();
        std::fill(m_Saved.begin(), m_Saved.end(), nullptr);
        solid.m_Surface = std::move(back);
        solid.m_LastFaceID = m_LastFaceID;
        solid.m_Tessellated = 0;
    }

private:
    std::vector<CSurface*> m_Order;    // the solid's faces as they were, borrowed
    std::vector<CSurface*> m_Saved;    // copies of those changed since, owned
    std::vector<double> m_Step;        // the tolerance of the cells a copy left out, or 0
    std::vector<size_t> m_Borrowed;    // the leading cut-out lines a copy lists that are the face's
    std::vector<CSurface*> m_Removed;  // faces taken out, owned
    DWORD m_LastFaceID;
};

bool HasCrossings(const CSurface* face) { return !face->m_TrimLine.empty(); }

// The boxes of the faces, so that pairs far apart are never crossed: a
// solid with many holes then crosses a new tool only with the faces near it.
// A curved face's cells are chords of it, which fall short of its true
// extent by up to the tolerance they were cut at (a cylinder's side ends a
// few tenths inside the tangent plane at its rim); its box is widened by
// that much, or a face touching it there would never be crossed with it.
std::vector<CBoundBox> FaceBoxes(const std::vector<CSurface*>& faces)
{
    std::vector<CBoundBox> boxes(faces.size());
    for (size_t i = 0; i < faces.size(); ++i) {
        CBoundBox& b = boxes[i];
        faces[i]->GetBoundBox(b);
        const double sag = faces[i]->m_Face.m_Step;
        if (faces[i]->m_Type == SURFACE_PLANE || b.IsEmpty() || !(sag > 0.0)) continue;
        b.XMin -= sag, b.YMin -= sag, b.ZMin -= sag;
        b.XMax += sag, b.YMax += sag, b.ZMax += sag;
        b.UpdateCorners();
    }
    return boxes;
}

bool BoxesMeet(const CBoundBox& a, const CBoundBox& b)
{
    constexpr double kGap = 0.01;
    if (a.IsEmpty() || b.IsEmpty()) return true;
    return a.XMin <= b.XMax + kGap && b.XMin <= a.XMax + kGap && a.YMin <= b.YMax + kGap &&
           b.YMin <= a.YMax + kGap && a.ZMin <= b.ZMax + kGap && b.ZMin <= a.ZMax + kGap;
}

// ---- Where a piece of a face lies against the other solid ------------------------------------
//
// A piece is tested at one point inside it, a little in front of it and a
// little behind it. Both points inside the other solid: the piece lies in
// it; neither: outside; only one: the piece lies on the other solid's
// boundary, in one plane with one of its faces, and the side tells whether
// the two faces look the same way or opposite ways. Which pieces stay then
// follows from where the result has material: a face bounds the result
// only where there is material on exactly one side of it, and where both
// solids have a face in one place only one of them is kept.

// How far in front of and behind a piece its test points lie.
constexpr double kSideStep = 0.01;
// Farther than the chords of faces cut into cells at the operations'
// tolerance stray from their surfaces.
constexpr double kChordStep = 0.6;

struct PieceSides {
    bool valid = false;   // the piece has area to test
    bool front = false;   // the point in front of the piece (along its normal) is inside
    bool behind = false;  // the point behind it is inside
};

bool FaceHolds(const CSurface& face, const std::vector<CTrimLineList>& groups, double s, double t);

// Whether the point lies within the reach of the box of one of the
// solid's faces.
bool NearAFaceOf(const std::vector<CBoundBox>& boxes, const CPoint3d& p, double reach)
{
    for (const CBoundBox& box : boxes)
        if (!box.IsEmpty() && p.x >= box.XMin - reach && p.x <= box.XMax + reach && p.y >= box.YMin - reach &&
            p.y <= box.YMax + reach && p.z >= box.ZMin - reach && p.z <= box.ZMax + reach)
            return true;
    return false;
}

// The foot of the point on the surface when it lies within `within` of
// the point. The search from the nearest node can lose its way (near a
// seam where the grid closes on itself, or falling back on a far grid
// sample); it then starts again from points across the grid.
bool FootWithin(const CSurface& surface, const CPoint3d& p, double within, SSurfacePoint& foot)
{
    SParamRange range;
    surface.GetParamRange(range, 0);
    if (surface.ProjectPoint(p, range, 1e-6, foot) == 0 && foot.P.DistanceTo(p) <= within) return true;
    for (int k = 0; k < 8; ++k)
        for (int m = 1; m <= 3; m += 2) {
            const double s0 = range.sFrom + (range.sTo - range.sFrom) * (k + 0.5) / 8;
            const double t0 = range.tFrom + (range.tTo - range.tFrom) * m / 4;
            if (surface.ProjectPointFrom(p, range, 1e-6, s0, t0, foot) == 0 && foot.P.DistanceTo(p) <= within)
                return true;
        }
    return false;
}

// Whether a face of the solid lies on the point (on its true surface, not
// its chords, and on the part of it the face keeps).
bool SolidFaceThrough(CSolid& solid, const std::vector<CBoundBox>& boxes, const CPoint3d& p)
{
    constexpr double kOnFace = 0.005, kNear = 0.01;
    for (size_t i = 0; i < solid.m_Surface.size() && i < boxes.size(); ++i) {
        CSurface* f = solid.m_Surface[i];
        const CBoundBox& box = boxes[i];
        if (box.IsEmpty() || p.x < box.XMin - kNear || p.x > box.XMax + kNear || p.y < box.YMin - kNear ||
            p.y > box.YMax + kNear || p.z < box.ZMin - kNear || p.z > box.ZMax + kNear)
            continue;
        SSurfacePoint foot;
        if (FootWithin(*f, p, kOnFace, foot) && FaceHolds(*f, f->GetCutoutGroups(), foot.s, foot.t)) return true;
    }
    return false;
}

// The centre of the piece's largest triangle, where the piece is widest
// around it, tested on both sides.
// otherBox, when given, holds every cell of the other solid: a point
// beyond it is outside without casting rays (a tool's pieces outside a
// target with many holes are most of them).
// regionOf and region, when given, limit the test to the cells of one
// region of the piece.
// rayBoxes, when given, hold the cells of the other solid's faces as they
// are now, for its inside tests.
PieceSides SidesOf(const CSurface& piece, CSolid& other, const std::vector<CBoundBox>* otherFaceBoxes,
                   const CBoundBox* otherBox = nullptr,
                   const std::vector<int>* regionOf = nullptr, int region = -1,
                   const std::vector<CBoundBox>* rayBoxes = nullptr)
{
    PieceSides sides;
    const CQuadCell* best = nullptr;
    bool secondHalf = false;
    double largest = 0.0;
    for (size_t k = 0; k < piece.m_Face.m_Cells.size(); ++k) {
        const CQuadCell& c = piece.m_Face.m_Cells[k];
        if (regionOf && (k >= regionOf->size() || (*regionOf)[k] != region)) continue;
        if (c.m_Area1 > largest) largest = c.m_Area1, best = &c, secondHalf = false;
        if (c.m_Area2 > largest) largest = c.m_Area2, best = &c, secondHalf = true;
    }
    if (!best || largest < 1e-8) return sides;
    const CQuadVertex& a = best->V0;
    const CQuadVertex& b = secondHalf ? best->V2 : best->V1;
    const CQuadVertex& c = secondHalf ? best->V3 : best->V2;
    const CPoint3d centre = (a.P + b.P + c.P) * (1.0 / 3.0);
    CPoint3d normal = (b.P - a.P).Cross(c.P - a.P);
    CPoint3d mean;
    best->GetMeanNormal(mean);
    if (normal.Dot(mean) < 0.0) normal = normal * -1.0;
    const double len = normal.Length();
    if (!(len > 0.0)) return sides;
    normal = normal * (kSideStep / len);
    sides.valid = true;
    auto inside = [&](const CPoint3d& p) {
        constexpr double kBeyond = 1e-3;
        if (otherBox && (p.x < otherBox->XMin - kBeyond || p.x > otherBox->XMax + kBeyond ||
                         p.y < otherBox->YMin - kBeyond || p.y > otherBox->YMax + kBeyond ||
                         p.z < otherBox->ZMin - kBeyond || p.z > otherBox->ZMax + kBeyond))
            return false;
        return (rayBoxes ? IsPointInsideBoxed(other, p, *rayBoxes) : other.IsPointInside(p)) != 0;
    };
    sides.front = inside(centre + normal);
    sides.behind = inside(centre - normal);
    // A piece lying on a face of the other solid whose cells have other
    // chords (a coaxial cylinder's side of the same radius, one of the two
    // regridded by a cut) finds both test points on one side of those
    // chords. Where points a chord's sag away on either side do differ, and
    // a face of the other solid does run through the piece's true surface
    // there, the piece lies flush and the farther points tell the sides.
    if (sides.front == sides.behind && otherFaceBoxes && NearAFaceOf(*otherFaceBoxes, centre, kChordStep)) {
        const CPoint3d wide = normal * (kChordStep / kSideStep);
        const bool front = inside(centre + wide), behind = inside(centre - wide);
        SSurfacePoint onPiece;
        if (front != behind && FootWithin(piece, centre, kChordStep, onPiece) &&
            SolidFaceThrough(other, *otherFaceBoxes, onPiece.P)) {
            sides.front = front;
            sides.behind = behind;
            return sides;
        }
    }
    // A piece the other solid only touches along a line (a column's side
    // resting against a wall's face) looks flush at points on that line.
    // Three more points of the triangle, no line through all of them and
    // the centre, tell such a piece from one lying flush: where at least
    // two of them agree on a side that is not flush, the centre happened
    // to lie on the line of contact.
    // A point that lies on the other solid's true surface is flush itself,
    // however its near points fall on the two sides of that solid's chords
    // (the same cylinder's side, both gridded alike, the point half way
    // along a chord and the other's cells a sag inside it): it is told by
    // the farther points, as the centre is above.
    if (sides.front != sides.behind) {
        const CPoint3d wide = normal * (kChordStep / kSideStep);
        int votes[2][2] = {};
        for (int k = 0; k < 3; ++k) {
            const CPoint3d& major = k == 0 ? a.P : k == 1 ? b.P : c.P;
            const CPoint3d p = centre + (major - centre) * 0.5;
            bool front = inside(p + normal), behind = inside(p - normal);
            if (front == behind && otherFaceBoxes && NearAFaceOf(*otherFaceBoxes, p, kChordStep)) {
                const bool wideFront = inside(p + wide), wideBehind = inside(p - wide);
                SSurfacePoint onPiece;
                if (wideFront != wideBehind && FootWithin(piece, p, kChordStep, onPiece) &&
                    SolidFaceThrough(other, *otherFaceBoxes, onPiece.P))
                    front = wideFront, behind = wideBehind;
            }
            ++votes[front ? 1 : 0][behind ? 1 : 0];
        }
        for (int both = 0; both < 2; ++both)
            if (votes[both][both] >= 2) sides.front = sides.behind = both != 0;
    }
    return sides;
}

// Whether a piece of the target (own) or of the tool stays. The target's
// material lies behind its faces, the tool's behind the tool's.
bool KeepsPiece(const PieceSides& s, bool own, bool subtract)
{
    if (!s.valid) return false;
    if (own) return subtract ? !s.behind : !s.front;
    // A tool face where the target's face lies already is left to that face.
    return subtract ? (s.front && s.behind) : (!s.front && !s.behind);
}

// Whether the piece lies on the other solid's boundary all over, tested
// at the centres of its cells (about kFlushSamples of them, spread
// evenly): a piece tested flush at one point can still hold a strip lying
// inside or outside the other solid when its lines were not closed where
// they should have been (a line broken at a cap's centre ring). Cells of
// a small share of the piece's area may disagree: the ones along its
// edges are tested a hair from the other solid's own edges.
bool FlushThroughout(const CSurface& piece, CSolid& other, const std::vector<CBoundBox>& rayBoxes)
{
    constexpr size_t kFlushSamples = 600;
    constexpr double kStrayShare = 1e-3;
    const std::vector<CQuadCell>& cells = piece.m_Face.m_Cells;
    const size_t stride = std::max<size_t>(1, cells.size() / kFlushSamples);
    double tested = 0.0, stray = 0.0;
    for (size_t k = 0; k < cells.size(); k += stride) {
        const CQuadCell& c = cells[k];
        const double area = c.m_Area1 + c.m_Area2;
        if (!(area > 1e-8)) continue;
        const CPoint3d centre = (c.V0.P + c.V1.P + c.V2.P + c.V3.P) * 0.25;
        CPoint3d normal = (c.V2.P - c.V0.P).Cross(c.V3.P - c.V1.P);
        CPoint3d mean;
        c.GetMeanNormal(mean);
        if (normal.Dot(mean) < 0.0) normal = normal * -1.0;
        const double len = normal.Length();
        if (!(len > 0.0)) continue;
        normal = normal * (kSideStep / len);
        tested += area;
        if ((IsPointInsideBoxed(other, centre + normal, rayBoxes) != 0) ==
            (IsPointInsideBoxed(other, centre - normal, rayBoxes) != 0))
            stray += area;
    }
    return tested > 0.0 && stray <= kStrayShare * tested;
}

// A copy of the face as it was before its crossing lines, or with each of
// them removing the other side; nullptr when it cannot be made.
CSurface* CopyOfFace(const CSurface& face, bool otherSide)
{
    // The other side is cut at once, which builds its cells anew at the
    // tolerance of the face's: its copy leaves the old cells out.
    const bool recut = otherSide && face.m_Face.m_Step == kBooleanTolerance;
    std::unique_ptr<CSurface> copy(recut ? face.CloneWithoutCells() : face.Clone());
    if (!copy) return nullptr;
    if (!otherSide) return copy.release();
    for (const CTrimLine* line : face.m_TrimLine) {
        auto* twin = new (std::nothrow) CTrimLine;
        if (!twin || twin->Copy(line)) {
            delete twin;
            return nullptr;
        }
        twin->ToggleDir();
        copy->m_TrimLine.push_back(twin);
    }
    return copy.release();
}

// The face on the other side of its crossing lines, judged by its cells and
// nearly always thrown away. A face with many holes has as many cut-out
// lines and edges: the piece borrows the face's cut-out lines (a cut only
// adds lines to a face, it never changes nor deletes those it had) and
// goes without edges, both copied only when the piece is kept, or before
// its lines regrid it. Null piece when it cannot be made.
class COtherSide {
public:
    explicit COtherSide(CSurface& face)
    {
        const bool plain = typeid(face) == typeid(CSurface) && face.m_Face.m_Step == kBooleanTolerance;
        if (!plain) {
            m_Piece.reset(CopyOfFace(face, true));
            return;
        }
        CTrimLineList cutouts, edges;
        cutouts.swap(face.m_Cutout);
        edges.swap(face.m_Edge);
        m_Piece.reset(CopyOfFace(face, true));
        cutouts.swap(face.m_Cutout);
        edges.swap(face.m_Edge);
        if (!m_Piece) return;
        m_Piece->m_Cutout.insert(m_Piece->m_Cutout.begin(), face.m_Cutout.begin(), face.m_Cutout.end());
        m_Borrowed = face.m_Cutout.size();
        m_Bare = true;
    }
    ~COtherSide() { Reset(); }
    COtherSide(const COtherSide&) = delete;
    COtherSide& operator=(const COtherSide&) = delete;

    CSurface* get() const { return m_Piece.get(); }
    CSurface* operator->() const { return m_Piece.get(); }
    CSurface& operator*() const { return *m_Piece; }
    explicit operator bool() const { return m_Piece != nullptr; }

    // Own copies of the cut-out lines and the edges of `from`, the face as it
    // was before its crossing lines (its cut-outs are the borrowed ones).
    // false when memory runs out.
    bool Complete(const CSurface& from)
    {
        if (!m_Piece || !m_Bare) return m_Piece != nullptr;
        if (from.m_Cutout.size() != m_Borrowed) return false;
        std::vector<std::unique_ptr<CTrimLine>> own(m_Borrowed);
        for (size_t i = 0; i < m_Borrowed; ++i) {
            own[i].reset(new (std::nothrow) CTrimLine);
            if (!own[i] || own[i]->Copy(from.m_Cutout[i])) return false;
        }
        for (size_t i = 0; i < m_Borrowed; ++i) m_Piece->m_Cutout[i] = own[i].release();
        m_Borrowed = 0;
        // Whatever border edges the bare piece made for itself give way to
        // the face's, numbered as a copy numbers them.
        DeleteTrimLineList(m_Piece->m_Edge);
        m_Piece->m_EdgeCounter = 0;
        for (const CTrimLine* edge : from.m_Edge) {
            auto* copy = new (std::nothrow) CTrimLine;
            if (!copy || copy->Copy(edge) || m_Piece->AddEdge(copy)) {
                delete copy;
                return false;
            }
        }
        m_Bare = false;
        return true;
    }
    // The piece, whole, for the caller to own; null when it cannot be
    // completed from `from`.
    CSurface* Release(const CSurface& from) { return Complete(from) ? m_Piece.release() : nullptr; }
    void Reset()
    {
        if (m_Piece && m_Borrowed > 0)
            m_Piece->m_Cutout.erase(m_Piece->m_Cutout.begin(),
                                    m_Piece->m_Cutout.begin() + static_cast<std::ptrdiff_t>(m_Borrowed));
        m_Borrowed = 0;
        m_Piece.reset();
    }

private:
    std::unique_ptr<CSurface> m_Piece;
    size_t m_Borrowed = 0;  // leading cut-out lines that are the face's
    bool m_Bare = false;    // the borrowed lines and no edges
};

// Whether the two faces meet along the line the first one took with their
// normals along one line: there a face rests against the other (a cylinder
// on a plane) rather than passing through it. The normals are compared at
// the line's first point and, where they lie along one line there, at a few
// more along it: a crossing may start where the faces only touch (equal
// cylinders' crossing ellipses run from the point where the sides touch)
// and part at a clear angle further on.
bool MeetTangentially(const CSurface& face, const CTrimLine& line, const CSurface& other,
                      const CTrimLine& otherLine)
{
    constexpr double kParallelSine = 0.05;
    if (line.m_n < 1 || otherLine.m_n < 1) return false;
    auto tangentAt = [&](int k, bool& known) {
        known = false;
        const CTrimPoint& p = line.m_p[k];
        const CPoint3d at(p.x, p.y, p.z);
        int nearest = 0;
        double best = -1.0;
        for (int j = 0; j < otherLine.m_n; ++j) {
            const CTrimPoint& q = otherLine.m_p[j];
            const double d = at.DistanceTo(CPoint3d(q.x, q.y, q.z));
            if (best < 0.0 || d < best) best = d, nearest = j;
        }
        SSurfacePoint a, b;
        if (face.EvaluateFull(p.s, p.t, a, 3) ||
            other.EvaluateFull(otherLine.m_p[nearest].s, otherLine.m_p[nearest].t, b, 3))
            return false;
        const double la = a.N.Length(), lb = b.N.Length();
        if (!(la > 0.0) || !(lb > 0.0)) return false;
        known = true;
        return a.N.Cross(b.N).Length() < kParallelSine * la * lb;
    };
    bool known = false;
    if (!tangentAt(0, known)) return false;
    constexpr int kSamples = 4;
    for (int i = 1; i <= kSamples && line.m_n > 1; ++i) {
        const int k = static_cast<int>(static_cast<long long>(line.m_n - 1) * i / kSamples);
        if (!tangentAt(k, known) && known) return false;
    }
    return true;
}

// Whether the face keeps its grid point: inside the grid and on the kept
// side of every group of its cut-outs.
bool FaceHolds(const CSurface& face, const std::vector<CTrimLineList>& groups, double s, double t)
{
    if (s < 1.0 || s > face.m_np || t < 1.0 || t > face.m_nl) return false;
    for (const CTrimLineList& group : groups)
        if (face.IsKeptByTrims(s, t, group) == 0) return false;
    return true;
}

CPoint3d LineEnd(const CTrimLine& l, int e);
// How far from a line's ends the chords of the cut-outs it meets there may
// stray from their curves: twice the cells' tolerance.
constexpr double kEndStray = 2 * kBooleanTolerance;

// How the line lies on what the face keeps: 1 along an edge of it (beside
// the middle of its middle segment the face holds one side only), -1 over
// ground the face's trims took away all the way (neither side is held
// anywhere), 0 across it. A line along an edge marks where an edge of one
// solid lies in the other's face, which parts nothing on the face it
// borders. A line may run on beyond the face's edge over ground the face's
// trims took away (it is clipped to what the face keeps only when
// applied): where its middle lies there, the points of it over the kept
// part decide. A line wholly over such ground parts nothing of the face
// either: the face is not there (a part's side, its notch cut deeper from
// below, meets a tool's top along the notch floor's old edge).
int EdgeRelation(const CSurface& face, const CTrimLine& line)
{
    constexpr double kAside = 0.05;
    constexpr int kSamples = 16;
    if (line.m_n < 2) return false;
    const auto held = face.CutoutGroups();
    const std::vector<CTrimLineList>& groups = *held;
    // How the face holds the two sides of the line at (s, t), p and q giving
    // its direction: 1 one side only, 0 both, -1 neither; -2 when it cannot
    // be told.
    auto sides = [&](double s, double t, const CTrimPoint& p, const CTrimPoint& q) {
        CPoint3d at, ds, dt;
        if (face.EvaluateD1(s, t, at, ds, dt, 3)) return -2;
        // Across the line in the parameters, scaled to kAside in space.
        const double us = -(q.t - p.t), ut = q.s - p.s;
        const double len = (ds * us + dt * ut).Length();
        if (!(len > 0.0)) return -2;
        const double step = kAside / len;
        const bool a = FaceHolds(face, groups, s + us * step, t + ut * step);
        const bool b = FaceHolds(face, groups, s - us * step, t - ut * step);
        return a != b ? 1 : a ? 0 : -1;
    };
    // A curved line is looked at on its points, which lie on the curve: the
    // middle of a chord strays inwards by more than the step aside (a circle
    // of 150 in 60 chords, by 0.2), so that both test points could fall on
    // one side of the edge the line follows.
    auto atPoint = [&](int k) { return sides(line.m_p[k].s, line.m_p[k].t, line.m_p[k - 1], line.m_p[k + 1]); };
    // A line of few points is straight enough between them.
    auto onSpan = [&](int k, double f) {
        const CTrimPoint& p = line.m_p[k];
        const CTrimPoint& q = line.m_p[k + 1];
        return sides(p.s + (q.s - p.s) * f, p.t + (q.t - p.t) * f, p, q);
    };
    const int middle = line.m_n > 2 ? atPoint(line.m_n / 2) : onSpan(0, 0.5);
    if (middle != -1) return middle == 1 ? 1 : 0;
    // Next to its ends the line meets the edges of other cut-outs, whose
    // chords stray from their curves there by up to the cells' tolerance:
    // a point beside the line may fall between a chord and its curve and be
    // held where the face truly keeps nothing. Samples that near an end
    // count only when no other sample is left.
    const CPoint3d first = LineEnd(line, 0), last = LineEnd(line, 1);
    auto nearAnEnd = [&](const CPoint3d& p) {
        return p.DistanceTo(first) < kEndStray || p.DistanceTo(last) < kEndStray;
    };
    auto pointOf = [&](int k, double f) {
        const CTrimPoint& p = line.m_p[k];
        const CTrimPoint& q = line.m_p[std::min(k + 1, line.m_n - 1)];
        return CPoint3d(p.x + (q.x - p.x) * f, p.y + (q.y - p.y) * f, p.z + (q.z - p.z) * f);
    };
    const int spans = line.m_n - 1;
    for (int pass = 0; pass < 2; ++pass) {
        bool along = false, held = false, seen = false;
        auto take = [&](int sides) {
            seen = true;
            along = along || sides == 1;
            held = held || sides != -1;
            return sides != 0;
        };
        if (spans > kSamples) {
            for (int k = 1; k + 1 < line.m_n; k += spans / kSamples)
                if ((pass == 1 || !nearAnEnd(pointOf(k, 0.0))) && !take(atPoint(k))) return 0;
        } else {
            const int per = (kSamples + spans - 1) / spans;
            for (int k = 0; k < spans; ++k)
                for (int m = 0; m < per; ++m)
                    if ((pass == 1 || !nearAnEnd(pointOf(k, (m + 0.5) / per))) &&
                        !take(onSpan(k, (m + 0.5) / per)))
                        return 0;
        }
        if (seen) return along ? 1 : held ? 0 : -1;
    }
    return -1;
}

// Whether two lines a face took run along one another, end to end.
bool SameLine(const CTrimLine& a, const CTrimLine& b, bool& reversed, double within = 0.02)
{
    const double kSame = within;
    if (a.m_n < 2 || b.m_n < 2) return false;
    auto at = [](const CTrimLine& l, int k) { return CPoint3d(l.m_p[k].x, l.m_p[k].y, l.m_p[k].z); };
    const CPoint3d a0 = at(a, 0), a1 = at(a, a.m_n - 1), b0 = at(b, 0), b1 = at(b, b.m_n - 1);
    if (a0.DistanceTo(b0) <= kSame && a1.DistanceTo(b1) <= kSame)
        reversed = false;
    else if (a0.DistanceTo(b1) <= kSame && a1.DistanceTo(b0) <= kSame)
        reversed = true;
    else
        return false;
    // Every point of each lies on the other.
    auto near = [&](const CTrimLine& l, const CTrimLine& m) {
        std::vector<CPoint3d> poly(static_cast<size_t>(m.m_n));
        for (int k = 0; k < m.m_n; ++k) poly[static_cast<size_t>(k)] = at(m, k);
        for (int k = 0; k < l.m_n; ++k) {
            const CPoint3d p = at(l, k);
            double best = 1e300;
            for (size_t q = 0; q + 1 < poly.size(); ++q) {
                const CPoint3d d = poly[q + 1] - poly[q];
                const double len2 = d.Dot(d);
                double u = len2 > 0.0 ? (p - poly[q]).Dot(d) / len2 : 0.0;
                u = std::clamp(u, 0.0, 1.0);
                best = std::min(best, p.DistanceTo(poly[q] + d * u));
            }
            if (best > kSame) return false;
        }
        return true;
    };
    return near(a, b) && near(b, a);
}

// Two lines a face took in one place that remove opposite sides come from
// two faces of the other solid meeting there with their outsides turned
// away from each other: that solid thins to nothing along the line (the
// wall of a hole that touches a face from inside), so the line parts
// nothing here and both go. Two that remove the same side come from two
// faces of the other solid ending on one edge, one crossing the face and
// one only touching it (a half cylinder standing on a block's top, the
// block's side under its rim): cutting by both leaves a sliver between
// their chords, so the second goes and the one kept counts as a line of
// crossing. Two such lines that both only touch come from two faces of the
// other solid ending on the line from either side of this face (a
// cylinder's side below it, a block's top beyond it): the second goes
// too, or the two copies meet every line ending there twice over.
// The lines from `from` on are looked at.
void DropCancellingLines(CSurface& face, size_t from, std::unordered_set<const CTrimLine*>& touching)
{
    CTrimLineList& lines = face.m_TrimLine;
    for (size_t k = from; k < lines.size(); ++k)
        for (size_t m = k + 1; m < lines.size(); ++m) {
            bool reversed = false;
            if (!SameLine(*lines[k], *lines[m], reversed)) continue;
            if ((lines[k]->m_dir == lines[m]->m_dir) != reversed) {
                const bool touchK = touching.count(lines[k]) != 0, touchM = touching.count(lines[m]) != 0;
                if (touchK != touchM) {
                    touching.erase(lines[k]);
                    touching.erase(lines[m]);
                } else if (!touchK) {
                    continue;
                } else {
                    touching.erase(lines[m]);
                }
                delete lines[m];
                lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(m));
                --m;
                continue;
            }
            touching.erase(lines[m]);
            touching.erase(lines[k]);
            delete lines[m];
            delete lines[k];
            lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(m));
            lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(k));
            --k;
            break;
        }
}

// Ends of two lines closer than this meet.
constexpr double kSameEnd = 0.02;

int CellRegions(const CSurface& piece, std::vector<int>& regionOf);

// A flat face that earlier cuts left in two parts lying apart (a block's
// side above and below a slab it was pushed through), which no line of the
// operation parts: one part may lie inside the other solid and the other
// outside, and judged as one the face keeps or drops both. Where `stays`
// (given the cells' regions and a region) tells the two apart and a plane
// across one axis passes between them, the face's section by that plane
// runs through the gap and parts them; it is returned in `parting` (the
// caller's), true then.
template <class Stays>
bool PartingLine(const CSurface& face, Stays&& stays, CTrimLine*& parting)
{
    parting = nullptr;
    if (face.m_Type != SURFACE_PLANE || face.m_Cutout.empty()) return false;
    std::vector<int> regionOf;
    if (CellRegions(face, regionOf) != 2) return false;
    double lo[2][3], hi[2][3];
    for (int r = 0; r < 2; ++r)
        for (int a = 0; a < 3; ++a) lo[r][a] = 1e300, hi[r][a] = -1e300;
    const std::vector<CQuadCell>& cells = face.m_Face.m_Cells;
    for (size_t k = 0; k < cells.size(); ++k) {
        const int r = regionOf[k];
        if (r < 0 || r > 1) continue;
        for (const CQuadVertex* v : {&cells[k].V0, &cells[k].V1, &cells[k].V2, &cells[k].V3}) {
            const double c[3] = {v->P.x, v->P.y, v->P.z};
            for (int a = 0; a < 3; ++a) lo[r][a] = std::min(lo[r][a], c[a]), hi[r][a] = std::max(hi[r][a], c[a]);
        }
    }
    // Wider than the cells' own tolerance, so the section touches no cell.
    constexpr double kGap = 10 * kBooleanTolerance;
    int axis = -1;
    double at = 0.0, widest = kGap;
    for (int a = 0; a < 3; ++a)
        for (int r = 0; r < 2; ++r) {
            const double gap = lo[1 - r][a] - hi[r][a];
            if (gap > widest) widest = gap, axis = a, at = (hi[r][a] + lo[1 - r][a]) / 2;
        }
    if (axis < 0 || stays(regionOf, 0) == stays(regionOf, 1)) return false;
    const CPoint3d normal(axis == 0 ? 1 : 0, axis == 1 ? 1 : 0, axis == 2 ? 1 : 0);
    parting = face.SectionTrimLine(1.0, face.m_np, 1.0, face.m_nl, CPlane(normal * at, normal));
    if (parting && parting->m_n < 2) {
        delete parting;
        parting = nullptr;
    }
    return parting != nullptr;
}

// A line found between two faces that all lies within a few microns, or
// that runs out and back along itself to where it started, bounds
// nothing: the faces only touch at a point (a cap's rim grazing a side
// where a third face ends, traced a little way along the side and back).
// Kept, it stands as a stray cut no chain closes round, and the face
// cannot be parted. Lines from `from` on of that kind are taken out; the
// ends of the lines round it still meet across the gap it leaves.
void DropCrumbs(CSurface& face, size_t from)
{
    constexpr double kCrumb = kSameEnd / 4;
    CTrimLineList& lines = face.m_TrimLine;
    for (size_t k = lines.size(); k-- > from;) {
        const CTrimLine& l = *lines[k];
        if (l.m_n < 1 || !l.m_p) continue;
        auto at = [&](int n) { return CPoint3d(l.m_p[n].x, l.m_p[n].y, l.m_p[n].z); };
        const CPoint3d o = at(0);
        double reach = 0.0;
        CPoint3d twice;
        for (int n = 1; n < l.m_n; ++n) {
            reach = std::max(reach, at(n).DistanceTo(o));
            if (n + 1 < l.m_n) twice = twice + (at(n) - o).Cross(at(n + 1) - o);
        }
        const bool hairpin = at(l.m_n - 1).DistanceTo(o) < kCrumb && twice.Length() < kCrumb * reach;
        const bool crumb = reach < kCrumb || hairpin;
        if (!crumb) continue;
        delete lines[k];
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(k));
    }
}

// The first (e == 0) or last point of the line, in space.
CPoint3d LineEnd(const CTrimLine& l, int e)
{
    const CTrimPoint& p = l.m_p[e == 0 ? 0 : l.m_n - 1];
    return CPoint3d(p.x, p.y, p.z);
}

// Where a face of the other solid lies in a flat face's plane, the line
// along which the other solid's boundary crosses the face breaks off: along
// the stretch where that boundary runs in the plane itself (a niche's floor
// in one plane with the top of a sill pushed through the wall), no face of
// the other solid passes through, and the crossing there is only the border
// of the face lying flush. Two crossing lines that stop on one straight
// line, facing each other across such a stretch, are joined by a straight
// piece: without it the face's pieces run into one another round the gap.
// A piece is added only where the face holds the whole gap and the other
// solid's boundary lies in the face's plane beside it. The new lines are
// the face's own and are returned.
std::vector<const CTrimLine*> BridgeFlushGaps(CSurface& face, const std::vector<const CTrimLine*>& crossing,
                                              CSolid& other)
{
    constexpr double kStraight = 1e-6, kAside = 0.05;
    std::vector<const CTrimLine*> bridges;
    if (face.m_Type != SURFACE_PLANE || crossing.size() < 2) return bridges;
    auto point = [](const CTrimLine& l, int k) { return CPoint3d(l.m_p[k].x, l.m_p[k].y, l.m_p[k].z); };
    struct SEnd {
        const CTrimLine* line;
        bool last;  // the line's last point, or its first
        CPoint3d at, out;  // the end, and the unit direction out of the line there
        bool used = false;
    };
    std::vector<SEnd> ends;
    for (const CTrimLine* l : crossing) {
        if (l->m_n < 2 || l->m_dir > 1) return bridges;
        for (int e = 0; e < 2; ++e) {
            const bool last = e == 1;
            const CPoint3d at = point(*l, last ? l->m_n - 1 : 0);
            CPoint3d out = at - point(*l, last ? l->m_n - 2 : 1);
            const double len = out.Length();
            if (!(len > 0.0)) return bridges;
            ends.push_back({l, last, at, out * (1.0 / len)});
        }
    }
    // Ends that meet another line's end are joined already.
    for (size_t k = 0; k < ends.size(); ++k)
        for (size_t m = 0; m < ends.size(); ++m)
            if (m != k && ends[m].line != ends[k].line && ends[k].at.DistanceTo(ends[m].at) <= kSameEnd)
                ends[k].used = true;
    const auto held = face.CutoutGroups();
    const std::vector<CTrimLineList>& groups = *held;
    for (size_t k = 0; k < ends.size(); ++k) {
        if (ends[k].used) continue;
        size_t best = ends.size();
        double nearest = 0.0;
        for (size_t m = 0; m < ends.size(); ++m) {
            if (m == k || ends[m].used || ends[m].line == ends[k].line) continue;
            const CPoint3d gap = ends[m].at - ends[k].at;
            const double len = gap.Length();
            if (!(len > kSameEnd)) continue;
            const CPoint3d u = gap * (1.0 / len);
            // Straight on out of one line and straight into the other.
            if (u.Dot(ends[k].out) < 1.0 - kStraight || u.Dot(ends[m].out) > -1.0 + kStraight) continue;
            if (best == ends.size() || len < nearest) best = m, nearest = len;
        }
        if (best == ends.size()) continue;
        const SEnd& a = ends[k];
        const SEnd& b = ends[best];
        // The bridge runs from a to b and removes the side a's line removes
        // going that way; b's line must remove the same side.
        const int dir = a.last ? a.line->m_dir : 1 - a.line->m_dir;
        if ((b.last ? 1 - b.line->m_dir : b.line->m_dir) != dir) continue;
        const CTrimPoint& pa = a.line->m_p[a.last ? a.line->m_n - 1 : 0];
        const CTrimPoint& pb = b.line->m_p[b.last ? b.line->m_n - 1 : 0];
        const double s = (pa.s + pb.s) / 2, t = (pa.t + pb.t) / 2;
        if (!FaceHolds(face, groups, s, t)) continue;
        CPoint3d mid, ds, dt;
        if (face.EvaluateD1(s, t, mid, ds, dt, 3)) continue;
        CPoint3d normal = ds.Cross(dt);
        const double nl = normal.Length();
        if (!(nl > 0.0)) continue;
        normal = normal * (kSideStep / nl);
        const CPoint3d across = normal.Cross(b.at - a.at) * (kAside / (kSideStep * nearest));
        bool flush = false;
        for (double side : {-1.0, 1.0}) {
            const CPoint3d q = mid + across * side;
            flush = flush || (other.IsPointInside(q + normal) != 0) != (other.IsPointInside(q - normal) != 0);
        }
        if (!flush) continue;
        auto* bridge = new (std::nothrow) CTrimLine;
        if (!bridge || bridge->Copy(a.line) || bridge->Resize(2, 1)) {
            delete bridge;
            continue;
        }
        bridge->m_p[0] = pa;
        bridge->m_p[1] = pb;
        bridge->m_dir = dir;
        bridge->ResetSpline();
        face.m_TrimLine.push_back(bridge);
        bridges.push_back(bridge);
        ends[k].used = ends[best].used = true;
    }
    return bridges;
}

// Whether, a little way off the line's middle, the face lies inside the
// other solid on one side and on its boundary on the other.
bool PartsInsideFromFlush(const CSurface& face, const CTrimLine& line, CSolid& other)
{
    constexpr double kAside = 0.05;
    if (line.m_n < 2) return false;
    const int k = (line.m_n - 1) / 2;
    const CTrimPoint& p = line.m_p[k];
    const CTrimPoint& q = line.m_p[k + 1];
    CPoint3d mid, ds, dt;
    if (face.EvaluateD1((p.s + q.s) / 2, (p.t + q.t) / 2, mid, ds, dt, 3)) return false;
    CPoint3d normal = ds.Cross(dt);
    const CPoint3d along = CPoint3d(q.x, q.y, q.z) - CPoint3d(p.x, p.y, p.z);
    CPoint3d across = normal.Cross(along);
    const double nl = normal.Length(), al = across.Length();
    if (!(nl > 0.0) || !(al > 0.0)) return false;
    normal = normal * (kSideStep / nl);
    across = across * (kAside / al);
    int inside = 0, flush = 0;
    for (int side = 0; side < 2; ++side) {
        const CPoint3d at = mid + across * (side ? 1.0 : -1.0);
        const bool front = other.IsPointInside(at + normal) != 0, behind = other.IsPointInside(at - normal) != 0;
        inside += front && behind ? 1 : 0;
        flush += front != behind ? 1 : 0;
    }
    return inside == 1 && flush == 1;
}

// Whether an end of the line meets an end of one of the lines that no
// other of them meets.
bool EndsOnAnOpenEnd(const CTrimLine& line, const std::vector<const CTrimLine*>& lines)
{
    if (line.m_n < 2) return false;
    for (const CTrimLine* l : lines) {
        if (l->m_n < 2) continue;
        for (int e = 0; e < 2; ++e) {
            const CPoint3d at = LineEnd(*l, e);
            if (at.DistanceTo(LineEnd(line, 0)) > kSameEnd && at.DistanceTo(LineEnd(line, 1)) > kSameEnd) continue;
            bool met = false;
            for (const CTrimLine* m : lines)
                for (int f = 0; f < 2 && !met; ++f)
                    met = m != l && m->m_n >= 2 && at.DistanceTo(LineEnd(*m, f)) <= kSameEnd;
            if (!met) return true;
        }
    }
    return false;
}

// Whether two lines run through the same points, either way round.
bool SameRun(const CTrimLine& a, const CTrimLine& b)
{
    if (a.m_n != b.m_n || a.m_n < 2) return false;
    auto same = [](const CTrimPoint& p, const CTrimPoint& q) { return p.s == q.s && p.t == q.t; };
    const int n = a.m_n;
    return (same(a.m_p[0], b.m_p[0]) && same(a.m_p[n - 1], b.m_p[n - 1])) ||
           (same(a.m_p[0], b.m_p[n - 1]) && same(a.m_p[n - 1], b.m_p[0]));
}

// The distance from the point to the line's chain of points.
double DistanceToRun(const CTrimLine& l, const CPoint3d& p)
{
    double best = 1e300;
    for (int k = 0; k + 1 < l.m_n; ++k) {
        const CPoint3d a(l.m_p[k].x, l.m_p[k].y, l.m_p[k].z), b(l.m_p[k + 1].x, l.m_p[k + 1].y, l.m_p[k + 1].z);
        const CPoint3d ab = b - a;
        const double length = ab.Dot(ab);
        const double f = length > 0.0 ? std::clamp((p - a).Dot(ab) / length, 0.0, 1.0) : 0.0;
        best = std::min(best, (a + ab * f).DistanceTo(p));
    }
    return best;
}

// A line where the solids only touch of which a crossing line covers one
// end: the crossing line starts where it does and runs along it, ending
// inside it (a block joined to another's end and then taken into a third:
// the edge of the first block's former face runs on past the second's,
// whose face crosses the third's along part of that edge). Cut by the
// touching lines after the crossing ones, the face would be cut again
// along a rim it has already, which parts it wrongly; the part the
// crossing line covers is left out. A copy of the rest is added to the
// face and returned, the line itself where no crossing line covers an end
// of it; nullptr when the copy cannot be made.
const CTrimLine* PastCrossing(CSurface& face, const CTrimLine* line, const std::vector<const CTrimLine*>& crossing)
{
    if (line->m_n < 2) return line;
    for (const CTrimLine* c : crossing) {
        if (c->m_n < 2 || SameRun(*c, *line)) continue;
        for (int e = 0; e < 2; ++e)
            for (int f = 0; f < 2; ++f) {
                if (LineEnd(*line, e).DistanceTo(LineEnd(*c, f)) > kSameEnd) continue;
                const CTrimPoint& inner = c->m_p[f == 0 ? c->m_n - 1 : 0];
                const CPoint3d at(inner.x, inner.y, inner.z);
                if (at.DistanceTo(LineEnd(*line, 0)) <= kSameEnd || at.DistanceTo(LineEnd(*line, 1)) <= kSameEnd ||
                    DistanceToRun(*line, at) > kSameEnd)
                    continue;
                const CTrimPoint& m0 = c->m_p[c->m_n / 2 - (c->m_n % 2 == 0 ? 1 : 0)];
                const CTrimPoint& m1 = c->m_p[c->m_n / 2];
                if (DistanceToRun(*line, CPoint3d((m0.x + m1.x) / 2, (m0.y + m1.y) / 2, (m0.z + m1.z) / 2)) > kSameEnd)
                    continue;
                auto rest = std::make_unique<CTrimLine>();
                if (rest->Copy(line)) return nullptr;
                SSurfacePoint cut;
                cut.P = at, cut.s = inner.s, cut.t = inner.t;
                std::vector<CTrimLine*> parts;
                if (rest->InsertBreak(cut) || rest->SplitAtBreaks(parts) || parts.size() != 1) {
                    for (CTrimLine* part : parts) delete part;
                    return nullptr;
                }
                // The line keeps its first part, the rest goes into parts.
                std::unique_ptr<CTrimLine> second(parts.front());
                CTrimLine* kept = e == 0 ? second.release() : rest.release();
                face.m_TrimLine.push_back(kept);
                return kept;
            }
    }
    return line;
}

// The line as it joins the lines of a group: their ends that meet its ends
// say which side the group removes along it (joined end to start two lines
// remove the same side). Where they all say the other side, a copy with
// the side turned is added to the face and returned; the line itself
// otherwise. A line that parts two kinds of stretch was made for one kind
// and may face the wrong way in the other's group. nullptr when memory runs
// out.
const CTrimLine* AgreeingWith(CSurface& face, const CTrimLine* line, const std::vector<const CTrimLine*>& group)
{
    if (line->m_n < 2 || line->m_dir > 1) return line;
    int agree = 0, differ = 0;
    for (const CTrimLine* other : group) {
        if (other == line || other->m_n < 2 || other->m_dir > 1) continue;
        for (int e = 0; e < 2; ++e)
            for (int f = 0; f < 2; ++f)
                if (LineEnd(*line, e).DistanceTo(LineEnd(*other, f)) <= kSameEnd)
                    ++((line->m_dir == other->m_dir) == (e != f) ? agree : differ);
    }
    if (differ == 0 || agree > 0) return line;
    auto* turned = new (std::nothrow) CTrimLine;
    if (!turned || turned->Copy(line)) {
        delete turned;
        return nullptr;
    }
    turned->m_dir = 1 - line->m_dir;
    face.m_TrimLine.push_back(turned);
    return turned;
}

// Copies of the lines added to the piece's trim lines, each turned to keep
// the other side when flip; false when a copy cannot be made.
bool AddTrimCopies(CSurface& piece, const std::vector<const CTrimLine*>& lines, bool flip)
{
    for (const CTrimLine* line : lines) {
        auto* twin = new (std::nothrow) CTrimLine;
        if (!twin || twin->Copy(line)) {
            delete twin;
            return false;
        }
        if (flip) twin->ToggleDir();
        piece.m_TrimLine.push_back(twin);
    }
    return true;
}

// A copy of the face cut by three groups of lines one after another, each
// group keeping the side its lines keep (side 0) or, flipped, the other
// side (1); a group of side -1 is left out. nullptr when it cannot be made.
CSurface* PieceOfFaceByGroups(const CSurface& face, const std::vector<const CTrimLine*>* const (&groups)[3],
                              const int (&sides)[3])
{
    std::unique_ptr<CSurface> piece(face.Clone());
    if (!piece) return nullptr;
    // A single line right across an untrimmed face regrids it rather than
    // trimming it; a later group's lines, drawn in the old grid's
    // parameters, would then cut the wrong place. While another group
    // follows, a group trims.
    const short cuttable = piece->m_Cuttable;
    int last = -1;
    for (int g = 0; g < 3; ++g)
        if (sides[g] >= 0 && !groups[g]->empty()) last = g;
    for (int g = 0; g < 3; ++g) {
        if (sides[g] < 0 || groups[g]->empty()) continue;
        piece->m_Cuttable = g == last ? cuttable : 0;
        if (!AddTrimCopies(*piece, *groups[g], sides[g] == 1)) return nullptr;
        const int failed = piece->ApplyTrims();
        piece->DeleteTrimLines();
        if (failed) return nullptr;
    }
    piece->m_Cuttable = cuttable;
    if (piece->EnsureTessellated(kBooleanTolerance)) return nullptr;
    return piece.release();
}

// A copy of the face cut by one group of its crossing lines and then by
// another, each group keeping the side its lines keep or, flipped, the
// other side; either group may be empty. nullptr when it cannot be made.
CSurface* PieceOfFace(const CSurface& face, const std::vector<const CTrimLine*>& first, bool flipFirst,
                      const std::vector<const CTrimLine*>& second, bool flipSecond)
{
    const std::vector<const CTrimLine*> none;
    const std::vector<const CTrimLine*>* const groups[3] = {&first, &second, &none};
    const int sides[3] = {flipFirst ? 1 : 0, flipSecond ? 1 : 0, -1};
    return PieceOfFaceByGroups(face, groups, sides);
}

// A copy of the face cut by all the lines at once as one region, the
// crossing lines flipped or not and the touching lines flipped or not;
// nullptr when it cannot be made.
CSurface* RegionOfFace(const CSurface& face, const std::vector<const CTrimLine*>& crossing, bool flipCrossing,
                       const std::vector<const CTrimLine*>& touches, bool flipTouches)
{
    std::unique_ptr<CSurface> piece(face.Clone());
    if (!piece) return nullptr;
    if (!AddTrimCopies(*piece, crossing, flipCrossing) || !AddTrimCopies(*piece, touches, flipTouches))
        return nullptr;
    const int failed = piece->ApplyTrims();
    piece->DeleteTrimLines();
    if (failed || piece->EnsureTessellated(kBooleanTolerance)) return nullptr;
    return piece.release();
}

// Whether an end of a line of one set meets an end of a line of the other.
bool SetsMeet(const std::vector<const CTrimLine*>& a, const std::vector<const CTrimLine*>& b)
{
    for (const CTrimLine* l : a)
        for (const CTrimLine* m : b) {
            if (l->m_n < 2 || m->m_n < 2) return true;
            for (int e = 0; e < 2; ++e)
                for (int f = 0; f < 2; ++f)
                    if (LineEnd(*l, e).DistanceTo(LineEnd(*m, f)) <= kSameEnd) return true;
        }
    return false;
}

// A face cut by two groups of lines of which one piece of the four is
// empty: the side one group keeps then lies wholly on one side of the
// other group. The face has three pieces, the two next to the empty one
// and the one across from it. Where a group is not closed on its own (a
// touching line bounds the region the crossing lines leave open, or the
// grid closes on a seam, as a cylinder's side does, and one piece wraps
// across it into two cells of the four), cutting by one group after the
// other gives pieces of the wrong size; cut by all lines as one region,
// with the flips of the empty piece, the face falls into the two pieces
// next to it together and the piece across. That split is used when the
// kept pieces are either the two next to the empty one or the one across:
// it is taken when its two parts share the face's area between them and
// the one meant to stay stays while the other goes. nullptr otherwise.
CSurface* KeptOfThree(const CSurface& face, const std::vector<const CTrimLine*>& crossing,
                      const std::vector<const CTrimLine*>& touches, const bool (&valid)[2][2],
                      const bool (&kept)[2][2], const std::function<bool(const CSurface&)>& stays)
{
    constexpr double kSameArea = 1e-3;
    int ea = -1, eb = -1;
    for (int a = 0; a < 2 && ea < 0; ++a)
        for (int b = 0; b < 2 && ea < 0; ++b)
            if (!kept[a][b] && !valid[a][b]) ea = a, eb = b;
    const double whole = face.m_Face.GetArea();
    if (ea < 0 || !(whole > 0.0)) return nullptr;
    const bool besides = kept[ea][1 - eb] && kept[1 - ea][eb] && !kept[1 - ea][1 - eb];
    const bool across = !kept[ea][1 - eb] && !kept[1 - ea][eb] && kept[1 - ea][1 - eb];
    if (!besides && !across) return nullptr;
    std::unique_ptr<CSurface> both(RegionOfFace(face, crossing, ea != 0, touches, eb != 0));
    std::unique_ptr<CSurface> opposite(RegionOfFace(face, crossing, ea == 0, touches, eb == 0));
    if (!both || !opposite) return nullptr;
    if (std::fabs(both->m_Face.GetArea() + opposite->m_Face.GetArea() - whole) > kSameArea * whole) return nullptr;
    std::unique_ptr<CSurface>& keep = besides ? both : opposite;
    std::unique_ptr<CSurface>& drop = besides ? opposite : both;
    if (!stays(*keep) || stays(*drop)) return nullptr;
    return keep.release();
}

// A face cut by two groups of lines into four pieces of which all but one
// stay: where a tool put back into the hole it cut rests flush against the
// hole's ceiling on part of its face, the ceiling's edge (a touching line)
// ends on a crossing line, and only the piece between the two goes. Cutting
// by one group after the other cannot leave three pieces; cut by all lines
// as one region, with the flips that bound the dropped piece from outside,
// the face falls into the piece that goes and the rest. That split is taken
// only when the two parts have the areas of the dropped piece and of the
// rest, and the rest stays while the other part goes. nullptr otherwise.
CSurface* AllButOne(const CSurface& face, const std::vector<const CTrimLine*>& crossing,
                    const std::vector<const CTrimLine*>& touches, const bool (&kept)[2][2],
                    const std::unique_ptr<CSurface> (&pieces)[2][2],
                    const std::function<bool(const CSurface&)>& stays)
{
    constexpr double kSameArea = 1e-3;
    int da = -1, db = -1;
    for (int a = 0; a < 2; ++a)
        for (int b = 0; b < 2; ++b)
            if (!kept[a][b]) da = a, db = b;
    const double whole = face.m_Face.GetArea();
    if (da < 0 || !(whole > 0.0) || !pieces[da][db]) return nullptr;
    const double dropped = pieces[da][db]->m_Face.GetArea();
    for (int fa = 0; fa < 2; ++fa)
        for (int fb = 0; fb < 2; ++fb) {
            std::unique_ptr<CSurface> rest(RegionOfFace(face, crossing, fa != 0, touches, fb != 0));
            if (!rest || std::fabs(rest->m_Face.GetArea() - (whole - dropped)) > kSameArea * whole) continue;
            std::unique_ptr<CSurface> other(RegionOfFace(face, crossing, fa == 0, touches, fb == 0));
            if (!other || std::fabs(other->m_Face.GetArea() - dropped) > kSameArea * whole) continue;
            if (stays(*rest) && !stays(*other)) return rest.release();
        }
    return nullptr;
}

// Whether each end of the line meets the ends of two other lines.
bool MeetsTwoAtBothEnds(const CTrimLine& line, const std::vector<const CTrimLine*>& crossing,
                        const std::vector<const CTrimLine*>& touches)
{
    if (line.m_n < 2) return false;
    for (int e = 0; e < 2; ++e) {
        const CPoint3d at = LineEnd(line, e);
        int met = 0;
        for (const std::vector<const CTrimLine*>* group : {&crossing, &touches})
            for (const CTrimLine* other : *group) {
                if (other == &line || other->m_n < 2) continue;
                for (int f = 0; f < 2; ++f) met += at.DistanceTo(LineEnd(*other, f)) <= kSameEnd ? 1 : 0;
            }
        if (met < 2) return false;
    }
    return true;
}

// Whether the lines, the crossing ones flipped or not and the touching ones
// flipped or not, join end to end into paths along which every line
// removes the same side, with at least one path made of lines of both
// kinds. Where they do, cutting by all of them as one region follows the
// paths: the crossing lines alone stop where the touching lines go on (a
// cylinder whose side a block's face crosses just where the block's top
// rests on it), so cutting by one kind after the other guesses across the
// gaps. An end met by two other ends is not followed: false.
bool ChainsAgree(const std::vector<const CTrimLine*>& crossing, bool flipCrossing,
                 const std::vector<const CTrimLine*>& touches, bool flipTouches)
{
    struct SLine {
        const CTrimLine* line;
        int kind;
        int dir;
    };
    std::vector<SLine> lines;
    for (const CTrimLine* l : crossing) lines.push_back({l, 0, l->m_dir ^ (flipCrossing ? 1 : 0)});
    for (const CTrimLine* l : touches) lines.push_back({l, 1, l->m_dir ^ (flipTouches ? 1 : 0)});
    auto end = [&](size_t k, int e) { return LineEnd(*lines[k].line, e); };
    for (const SLine& l : lines)
        if (l.line->m_n < 2 || l.dir > 1) return false;
    bool mixed = false;
    for (size_t k = 0; k < lines.size(); ++k)
        for (int e = 0; e < 2; ++e) {
            const CPoint3d at = end(k, e);
            int met = 0;
            for (size_t m = 0; m < lines.size(); ++m) {
                if (m == k) continue;
                for (int f = 0; f < 2; ++f) {
                    if (at.DistanceTo(end(m, f)) > kSameEnd) continue;
                    if (++met > 1) return false;
                    // Joined end to start the two run the same way and must
                    // remove the same side; end to end or start to start
                    // one of them runs backwards.
                    const bool same = (lines[k].dir == lines[m].dir) == (e != f);
                    if (!same) return false;
                    mixed = mixed || lines[k].kind != lines[m].kind;
                }
            }
        }
    return mixed;
}

// std::llround for the values met here (far below 2^52 in size): halves
// go away from zero. Inline, as it runs for every cell edge of a face.
long long RoundToInteger(double x)
{
    long long i = static_cast<long long>(x);
    const double rest = x - static_cast<double>(i);
    if (rest >= 0.5) ++i;
    else if (rest <= -0.5) --i;
    return i;
}

// The edge-connected regions of a piece's cells: regionOf holds each
// cell's region (-1 for a cell without area) and the number of regions is
// returned. Two parts of a piece that touch at one point only (a bite out
// of a face's edge whose rim just reaches a strip cut off along another
// line) share no cell edge and are two regions, which may lie on
// different sides of the other solid.
int CellRegions(const CSurface& piece, std::vector<int>& regionOf)
{
    const std::vector<CQuadCell>& cells = piece.m_Face.m_Cells;
    regionOf.assign(cells.size(), -1);
    // Cells are joined where an edge of one overlaps an edge of the other
    // along a stretch: cut cells split their neighbours' edges, so edges
    // are matched by the line they lie on and the span they cover, not by
    // their ends. Edges meeting end to end or at a point join nothing.
    // The edges are gathered in one block and grouped by their line, each
    // line's edges staying in the order they came; a face with many holes
    // has tens of thousands of them, too many for a tree node apiece.
    struct SSpan {
        double from, to;
        int cell, line;
    };
    std::vector<SSpan> spans;
    spans.reserve(4 * cells.size());
    // The lines, numbered as they are first met, in an open hash table.
    using SLineKey = std::array<long long, 6>;
    std::vector<SLineKey> keys;
    std::vector<int> table(size_t{1} << std::max(4, static_cast<int>(std::ceil(std::log2(8.0 * cells.size() + 1)))),
                           -1);
    const size_t mask = table.size() - 1;
    auto lineOf = [&](const SLineKey& key) {
        uint64_t h = 1469598103934665603ull;
        for (long long v : key) h = (h ^ static_cast<uint64_t>(v)) * 1099511628211ull;
        for (size_t at = (h ^ (h >> 29)) & mask;; at = (at + 1) & mask) {
            if (table[at] < 0) {
                table[at] = static_cast<int>(keys.size());
                keys.push_back(key);
                return table[at];
            }
            if (keys[static_cast<size_t>(table[at])] == key) return table[at];
        }
    };
    for (size_t k = 0; k < cells.size(); ++k) {
        const CQuadCell& c = cells[k];
        if (!(c.m_Area1 + c.m_Area2 > 1e-10)) continue;
        const CPoint3d* p[4] = {&c.V0.P, &c.V1.P, &c.V2.P, &c.V3.P};
        for (int e = 0; e < 4; ++e) {
            const CPoint3d& u = *p[e];
            const CPoint3d& v = *p[(e + 1) % 4];
            CPoint3d d = v - u;
            const double len = d.Length();
            if (!(len > 1e-7)) continue;
            d = d * (1.0 / len);
            const double lead = std::fabs(d.x) > 1e-6 ? d.x : std::fabs(d.y) > 1e-6 ? d.y : d.z;
            if (lead < 0.0) d = d * -1.0;
            const double a = u.Dot(d), b = v.Dot(d);
            const CPoint3d foot = u - d * a;
            const SLineKey key{RoundToInteger(d.x * 1e5),    RoundToInteger(d.y * 1e5),
                               RoundToInteger(d.z * 1e5),    RoundToInteger(foot.x * 1e3),
                               RoundToInteger(foot.y * 1e3), RoundToInteger(foot.z * 1e3)};
            spans.push_back({std::min(a, b), std::max(a, b), static_cast<int>(k), lineOf(key)});
        }
    }
    // The spans' places counted out line by line, keeping the order within
    // each line.
    std::vector<int> start(keys.size() + 1, 0);
    for (const SSpan& sp : spans) ++start[static_cast<size_t>(sp.line) + 1];
    for (size_t l = 0; l < keys.size(); ++l) start[l + 1] += start[l];
    std::vector<int> order(spans.size());
    {
        std::vector<int> at(start.begin(), start.end() - 1);
        for (size_t i = 0; i < spans.size(); ++i) order[static_cast<size_t>(at[static_cast<size_t>(spans[i].line)]++)] =
            static_cast<int>(i);
    }
    std::vector<int> parent(cells.size());
    for (size_t k = 0; k < cells.size(); ++k) parent[k] = static_cast<int>(k);
    auto root = [&](int k) {
        while (parent[k] != k) k = parent[k] = parent[parent[k]];
        return k;
    };
    std::vector<SSpan> along;
    for (size_t l = 0; l < keys.size(); ++l) {
        const int from = start[l], to = start[l + 1];
        // A line of one edge joins nothing.
        if (to - from < 2) continue;
        along.clear();
        for (int i = from; i < to; ++i) along.push_back(spans[static_cast<size_t>(order[static_cast<size_t>(i)])]);
        std::sort(along.begin(), along.end(), [](const SSpan& x, const SSpan& y) { return x.from < y.from; });
        double reach = -1e300;
        int holder = -1;
        for (const SSpan& sp : along) {
            if (holder >= 0 && sp.from < reach - 1e-6) parent[root(sp.cell)] = root(holder);
            if (sp.to > reach) reach = sp.to, holder = sp.cell;
        }
    }
    std::vector<int> numbers(cells.size(), -1);
    int count = 0;
    for (size_t k = 0; k < cells.size(); ++k) {
        const CQuadCell& c = cells[k];
        if (!(c.m_Area1 + c.m_Area2 > 1e-10)) continue;
        int& number = numbers[static_cast<size_t>(root(static_cast<int>(k)))];
        if (number < 0) number = count++;
        regionOf[k] = number;
    }
    return count;
}

// The lines that cut a piece of two regions parted by the region each runs
// along: every point of a line votes for the region of the nearest cell
// corner. false unless the piece has exactly two regions and each of them
// has lines of its own that the votes settle.
bool LinesByRegion(const CSurface& piece, const std::vector<const CTrimLine*>& lines,
                   std::vector<const CTrimLine*>& first, std::vector<const CTrimLine*>& second)
{
    std::vector<int> regionOf;
    if (CellRegions(piece, regionOf) != 2) return false;
    first.clear();
    second.clear();
    const std::vector<CQuadCell>& cells = piece.m_Face.m_Cells;
    for (const CTrimLine* line : lines) {
        int votes[2] = {};
        const int n = line->m_n;
        const int step = std::max(1, n / 64);
        for (int i = 0; i < n; i += step) {
            const CPoint3d p(line->m_p[i].x, line->m_p[i].y, line->m_p[i].z);
            double nearest = -1.0;
            int region = -1;
            for (size_t k = 0; k < cells.size(); ++k) {
                if (regionOf[k] < 0) continue;
                for (int v = 0; v < 4; ++v) {
                    const double d = cells[k].GetVertex(v).P.DistanceTo(p);
                    if (nearest < 0.0 || d < nearest) nearest = d, region = regionOf[k];
                }
            }
            if (region >= 0) ++votes[region];
        }
        if (votes[0] == votes[1]) return false;
        (votes[0] > votes[1] ? first : second).push_back(line);
    }
    return !first.empty() && !second.empty();
}

// The lines parted into the two sets of them that join end to end among
// themselves: false unless there are exactly two such sets. Lines that
// meet nowhere bound regions of their own, each with the face's border.
bool LinesByJoins(const std::vector<const CTrimLine*>& lines, std::vector<const CTrimLine*>& first,
                  std::vector<const CTrimLine*>& second)
{
    const size_t n = lines.size();
    std::vector<size_t> set(n);
    for (size_t k = 0; k < n; ++k) set[k] = k;
    auto root = [&](size_t k) {
        while (set[k] != k) k = set[k] = set[set[k]];
        return k;
    };
    for (size_t k = 0; k < n; ++k) {
        if (lines[k]->m_n < 2) return false;
        for (size_t m = k + 1; m < n; ++m)
            for (int e = 0; e < 2; ++e)
                for (int f = 0; f < 2; ++f)
                    if (LineEnd(*lines[k], e).DistanceTo(LineEnd(*lines[m], f)) <= kSameEnd) set[root(m)] = root(k);
    }
    first.clear();
    second.clear();
    const size_t a = root(0);
    size_t b = n;
    for (size_t k = 0; k < n; ++k) {
        const size_t r = root(k);
        if (r == a) first.push_back(lines[k]);
        else if (b == n || r == b) b = r, second.push_back(lines[k]);
        else return false;
    }
    return !second.empty();
}

// The sums LooksClosed takes over one face's cells, about o: their areas
// each along its outward normal, their sizes, and the fluxes of (x, 0, 0),
// (0, y, 0) and (0, 0, z). The bounds of all corners come in the same
// pass, gathered as CFace::GetBoundBox gathers them into an empty box: the
// next operation on the solid asks for them first thing.
void AreaSums(const CFace& face, const CPoint3d& o, CPoint3d& sum, CPoint3d& flux, double& total, double lo[3],
              double hi[3])
{
    sum = flux = CPoint3d();
    total = 0.0;
    const CBoundBox empty;
    lo[0] = empty.XMin, lo[1] = empty.YMin, lo[2] = empty.ZMin;
    hi[0] = empty.XMax, hi[1] = empty.YMax, hi[2] = empty.ZMax;
#if defined(__SSE2__)
    // x and y side by side, z alone: every sum and product is the one the
    // plain loop below takes, in the same order, so the outcome is the same
    // to the last bit; a face with many holes has thousands of cells.
    const __m128d half2 = _mm_set1_pd(0.5), third2 = _mm_set1_pd(1.0 / 3.0), oXY = _mm_set_pd(o.y, o.x);
    __m128d sumXY = _mm_setzero_pd(), fluxXY = _mm_setzero_pd();
    double sumZ = 0.0, fluxZ = 0.0;
    __m128d loXY = _mm_set_pd(lo[1], lo[0]), hiXY = _mm_set_pd(hi[1], hi[0]);
    // (u.x, u.y) x (v.x, v.y) and (u.z, v.z): the x and y of u x v.
    auto crossXY = [](__m128d uXY, double uz, __m128d vXY, double vz) {
        const __m128d uZ = _mm_set1_pd(uz), vZ = _mm_set1_pd(vz);
        return _mm_sub_pd(_mm_mul_pd(_mm_unpackhi_pd(uXY, uZ), _mm_unpacklo_pd(vZ, vXY)),
                          _mm_mul_pd(_mm_unpacklo_pd(uZ, uXY), _mm_unpackhi_pd(vXY, vZ)));
    };
    for (const CQuadCell& c : face.m_Cells) {
        const __m128d p0 = _mm_loadu_pd(&c.V0.P.x), p1 = _mm_loadu_pd(&c.V1.P.x);
        const __m128d p2 = _mm_loadu_pd(&c.V2.P.x), p3 = _mm_loadu_pd(&c.V3.P.x);
        for (const __m128d& p : {p0, p1, p2, p3}) loXY = _mm_min_pd(p, loXY), hiXY = _mm_max_pd(p, hiXY);
        for (const CQuadVertex* v : {&c.V0, &c.V1, &c.V2, &c.V3})
            lo[2] = std::min(lo[2], v->P.z), hi[2] = std::max(hi[2], v->P.z);
        const __m128d aXY = _mm_sub_pd(p1, p0), bXY = _mm_sub_pd(p2, p0), dXY = _mm_sub_pd(p3, p0);
        const double az = c.V1.P.z - c.V0.P.z, bz = c.V2.P.z - c.V0.P.z, dz = c.V3.P.z - c.V0.P.z;
        __m128d n1XY = _mm_mul_pd(crossXY(aXY, az, bXY, bz), half2);
        __m128d n2XY = _mm_mul_pd(crossXY(bXY, bz, dXY, dz), half2);
        double n1z = (_mm_cvtsd_f64(aXY) * _mm_cvtsd_f64(_mm_unpackhi_pd(bXY, bXY)) -
                      _mm_cvtsd_f64(_mm_unpackhi_pd(aXY, aXY)) * _mm_cvtsd_f64(bXY)) *
                     0.5;
        double n2z = (_mm_cvtsd_f64(bXY) * _mm_cvtsd_f64(_mm_unpackhi_pd(dXY, dXY)) -
                      _mm_cvtsd_f64(_mm_unpackhi_pd(bXY, bXY)) * _mm_cvtsd_f64(dXY)) *
                     0.5;
        const __m128d along = _mm_mul_pd(_mm_add_pd(n1XY, n2XY), _mm_loadu_pd(&c.V0.D.x));
        const double dot = _mm_cvtsd_f64(along) + _mm_cvtsd_f64(_mm_unpackhi_pd(along, along)) +
                           (n1z + n2z) * c.V0.D.z;
        if (dot < 0.0) {
            const __m128d minus = _mm_set1_pd(-1.0);
            n1XY = _mm_mul_pd(n1XY, minus), n2XY = _mm_mul_pd(n2XY, minus);
            n1z = n1z * -1.0, n2z = n2z * -1.0;
        }
        sumXY = _mm_add_pd(_mm_add_pd(sumXY, n1XY), n2XY);
        sumZ = sumZ + n1z + n2z;
        const __m128d nXY = _mm_add_pd(n1XY, n2XY);
        total += VectorLength(_mm_cvtsd_f64(nXY), _mm_cvtsd_f64(_mm_unpackhi_pd(nXY, nXY)), n1z + n2z);
        const __m128d m1XY = _mm_sub_pd(_mm_mul_pd(_mm_add_pd(_mm_add_pd(p0, p1), p2), third2), oXY);
        const __m128d m2XY = _mm_sub_pd(_mm_mul_pd(_mm_add_pd(_mm_add_pd(p0, p2), p3), third2), oXY);
        const double m1z = (c.V0.P.z + c.V1.P.z + c.V2.P.z) * (1.0 / 3.0) - o.z;
        const double m2z = (c.V0.P.z + c.V2.P.z + c.V3.P.z) * (1.0 / 3.0) - o.z;
        fluxXY = _mm_add_pd(fluxXY, _mm_add_pd(_mm_mul_pd(m1XY, n1XY), _mm_mul_pd(m2XY, n2XY)));
        fluxZ = fluxZ + (m1z * n1z + m2z * n2z);
    }
    double lane[2];
    _mm_storeu_pd(lane, sumXY);
    sum = CPoint3d(lane[0], lane[1], sumZ);
    _mm_storeu_pd(lane, fluxXY);
    flux = CPoint3d(lane[0], lane[1], fluxZ);
    _mm_storeu_pd(lane, loXY);
    lo[0] = lane[0], lo[1] = lane[1];
    _mm_storeu_pd(lane, hiXY);
    hi[0] = lane[0], hi[1] = lane[1];
#else
    for (const CQuadCell& c : face.m_Cells) {
        for (const CQuadVertex* v : {&c.V0, &c.V1, &c.V2, &c.V3}) {
            const double p[3] = {v->P.x, v->P.y, v->P.z};
            for (int k = 0; k < 3; ++k) lo[k] = std::min(lo[k], p[k]), hi[k] = std::max(hi[k], p[k]);
        }
        const CPoint3d a = c.V1.P - c.V0.P, b = c.V2.P - c.V0.P, d = c.V3.P - c.V0.P;
        CPoint3d n1 = a.Cross(b) * 0.5, n2 = b.Cross(d) * 0.5;
        const double sense = (n1 + n2).Dot(c.V0.D) < 0.0 ? -1.0 : 1.0;
        n1 = n1 * sense, n2 = n2 * sense;
        sum = sum + n1 + n2;
        total += (n1 + n2).Length();
        const CPoint3d m1 = (c.V0.P + c.V1.P + c.V2.P) * (1.0 / 3.0) - o;
        const CPoint3d m2 = (c.V0.P + c.V2.P + c.V3.P) * (1.0 / 3.0) - o;
        flux = flux + CPoint3d(m1.x * n1.x + m2.x * n2.x, m1.y * n1.y + m2.y * n2.y, m1.z * n1.z + m2.z * n2.z);
    }
#endif
}

// The box of the first corners of one face's cells, gathered into an empty
// box by the comparisons adding each to it makes.
void FirstCornerBox(const CFace& face, double lo[3], double hi[3])
{
    const CBoundBox empty;
    double xlo = empty.XMin, ylo = empty.YMin, zlo = empty.ZMin, xhi = empty.XMax, yhi = empty.YMax,
           zhi = empty.ZMax;
    for (const CQuadCell& c : face.m_Cells) {
    xlo = std::min(xlo, c.V0.P.x), xhi = std::max(xhi, c.V0.P.x);
    ylo = std::min(ylo, c.V0.P.y), yhi = std::max(yhi, c.V0.P.y);
    zlo = std::min(zlo, c.V0.P.z), zhi = std::max(zhi, c.V0.P.z);
}
lo[0] = xlo, lo[1] = ylo, lo[2] = zlo;
hi[0] = xhi, hi[1] = yhi, hi[2] = zhi;
}

bool SameBits(const CPoint3d& a, const CPoint3d& b) { return std::memcmp(&a, &b, sizeof(CPoint3d)) == 0; }

}  // namespace

// The sum of the cells' areas each along its outward normal, against the
// sum of their sizes: a closed set of faces adds up to nothing, a missing
// or doubled face leaves its area over. A face missing all round, whose
// area sum is nothing, shows in the fluxes of (x, 0, 0), (0, y, 0) and
// (0, 0, z), which differ (taken about the middle of the cells' box).
//
// Each face's part is kept with it for the version of its cells: a solid
// with many holes changes a few faces an operation, and the rest are not
// read again.
[[gnu::noinline]] bool LooksClosed(const std::vector<CSurface*>& faces, double chord)
{
// The bounds gathered in locals, by the comparisons adding each point
// to the box makes; each face's bound goes in as its corners would.
CBoundBox box;
double xlo = box.XMin, ylo = box.YMin, zlo = box.ZMin, xhi = box.XMax, yhi = box.YMax, zhi = box.ZMax;
for (const CSurface* f : faces) {
    const CFace& face = f->m_Face;
    CFace::SClosureSums& kept = face.m_ClosureSums;
    const uint64_t version = face.m_Cells.Version();
    if (kept.cornersOf != version) {
        FirstCornerBox(face, kept.lo, kept.hi);
        kept.cornersOf = version;
    }
        xlo = std::min(xlo, kept.lo[0]), xhi = std::max(xhi, kept.hi[0]);
        ylo = std::min(ylo, kept.lo[1]), yhi = std::max(yhi, kept.hi[1]);
        zlo = std::min(zlo, kept.lo[2]), zhi = std::max(zhi, kept.hi[2]);
    }
    box.XMin = xlo, box.YMin = ylo, box.ZMin = zlo;
    box.XMax = xhi, box.YMax = yhi, box.ZMax = zhi;
    if (box.IsEmpty()) return false;
    const CPoint3d o((box.XMin + box.XMax) / 2, (box.YMin + box.YMax) / 2, (box.ZMin + box.ZMax) / 2);
    const double half =
        std::max({box.XMax - box.XMin, box.YMax - box.YMin, box.ZMax - box.ZMin}) / 2;
    CPoint3d sum, flux;
    double total = 0.0;
    for (const CSurface* f : faces) {
        const CFace& face = f->m_Face;
        CFace::SClosureSums& kept = face.m_ClosureSums;
        const uint64_t version = face.m_Cells.Version();
        if (kept.sumsOf != version || !SameBits(kept.about, o)) {
            double lo[3], hi[3];
            AreaSums(face, o, kept.sum, kept.flux, kept.total, lo, hi);
            kept.about = o;
            kept.sumsOf = version;
            face.NoteBoundBox(version, lo, hi);
        }
        sum = sum + kept.sum;
        flux = flux + kept.flux;
        total += kept.total;
    }
    const double spread = std::max({flux.x, flux.y, flux.z}) - std::min({flux.x, flux.y, flux.z});
    const double rims = std::min(kRimShare * chord * std::sqrt(total), kRimCap * total);
    return total > 0.0 && sum.Length() <= kOpenShare * total + rims && spread <= kFluxShare * total * half;
}

namespace {

// ---- Flat neighbours in one plane ------------------------------------------------------------
//
// Faces that the operation left side by side in one plane, facing the same
// way, are pieces of one face: the side of two blocks united flush comes
// out as two faces where one block would have one. Plain quadrilaterals
// (a grid of 2 x 2 nodes without cut-outs) that share a whole side, whose
// sides at both ends of it run on in one straight line, are joined into
// one quadrilateral: the first face keeps its place and its id and takes
// the other's far corners. Anything else (trimmed faces, faces of many
// cells, an L-shaped union) stays as it is.

constexpr double kSamePoint = 1e-6;

bool IsPlainQuad(const CSurface& f)
{
    return f.m_Type == SURFACE_PLANE && f.m_np == 2 && f.m_nl == 2 && f.m_Nodes && f.m_Cutout.empty() &&
           f.m_TrimLine.empty() && f.m_Face.GetCellCount() > 0;
}

// The corners as grid nodes (i, j) round the quadrilateral.
constexpr int kRound[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};

CPoint3d CornerOf(const CSurface& f, int k) { return f.GetNodeAt(kRound[k][0], kRound[k][1])->Point(); }

// Whether b lies on the segment from a to c, strictly between them, with
// the three in one straight line.
bool StraightThrough(const CPoint3d& a, const CPoint3d& b, const CPoint3d& c)
{
    const CPoint3d u = b - a, v = c - b;
    const double lu = u.Length(), lv = v.Length();
    if (!(lu > kSamePoint) || !(lv > kSamePoint)) return false;
    return u.Cross(v).Length() <= 1e-9 * lu * lv && u.Dot(v) > 0.0;
}

// Where f would take g in: the two corners of f on the side they share and
// g's corners that take their places. False when the two are not flush
// plain quadrilaterals sharing a side whose neighbour sides run on straight.
struct SJoin {
    int a = 0, a1 = 0;
    CPoint3d to, to1;
};

bool FindJoin(const CSurface& f, const CSurface& g, SJoin& join)
{
    if (!IsPlainQuad(f) || !IsPlainQuad(g)) return false;
    // The same way out, in one plane.
    const CPoint3d nf = f.m_Face.m_Cells[0].V0.D, ng = g.m_Face.m_Cells[0].V0.D;
    if (!(nf.Length() > 0.0) || nf.Dot(ng) < (1.0 - 1e-9) * nf.Length() * ng.Length()) return false;
    CPoint3d pf[4], pg[4];
    for (int k = 0; k < 4; ++k) pf[k] = CornerOf(f, k), pg[k] = CornerOf(g, k);
    const CPoint3d unit = nf * (1.0 / nf.Length());
    for (const CPoint3d& p : pg)
        if (std::fabs((p - pf[0]).Dot(unit)) > kSamePoint) return false;
    for (int a = 0; a < 4; ++a) {
        const int a1 = (a + 1) % 4;
        for (int b = 0; b < 4; ++b) {
            const int b1 = (b + 1) % 4;
            // Facing the same way, the shared side runs the other way round g.
            if (pf[a].DistanceTo(pg[b1]) > kSamePoint || pf[a1].DistanceTo(pg[b]) > kSamePoint) continue;
            // f's corner before a and g's corner after b1 sit on one line
            // through the shared corner, and so at the other end.
            const CPoint3d& gAfter = pg[(b1 + 1) % 4];
            const CPoint3d& gBefore = pg[(b + 3) % 4];
            if (!StraightThrough(pf[(a + 3) % 4], pf[a], gAfter) || !StraightThrough(pf[(a1 + 1) % 4], pf[a1], gBefore))
                return false;
            join = {a, a1, gAfter, gBefore};
            return true;
        }
    }
    return false;
}

// Joins the solid's flush plain quadrilaterals; faces the operation
// replaced are kept aside in the snapshot so that a later failure can
// still put the old ones back. 1 when a joined face cannot be rebuilt.
int JoinFlushQuads(CSolid& solid, CFaceSnapshot& before)
{
    for (bool joined = true; joined;) {
        joined = false;
        for (size_t i = 0; i < solid.m_Surface.size() && !joined; ++i)
            for (size_t j = i + 1; j < solid.m_Surface.size() && !joined; ++j) {
                SJoin join;
                if (!FindJoin(*solid.m_Surface[i], *solid.m_Surface[j], join)) continue;
                std::unique_ptr<CSurface> copy(solid.m_Surface[i]->Clone());
                if (!copy) return 1;
                copy->GetNodeAt(kRound[join.a][0], kRound[join.a][1])->SetPoint(join.to);
                copy->GetNodeAt(kRound[join.a1][0], kRound[join.a1][1])->SetPoint(join.to1);
                copy->ClearEdges();
                copy->ClearOutline();
                if (copy->Rebuild(1) || copy->EnsureTessellated(kBooleanTolerance)) return 1;
                before.Replace(solid, i, copy.release());
                before.Remove(solid, static_cast<int>(j));
                joined = true;
            }
    }
    return 0;
}

}  // namespace

namespace {

// The messages of a try that may yet be taken back, held until it stands.
class CHeldMessages : public CMessageSink {
public:
    CHeldMessages() : m_Previous(SetMessageSink(this)) {}
    ~CHeldMessages() override { SetMessageSink(m_Previous); }
    CHeldMessages(const CHeldMessages&) = delete;
    CHeldMessages& operator=(const CHeldMessages&) = delete;

    int ShowMessage(const char* text, const char* caption, UINT flags) override
    {
        m_Held.push_back({text ? text : "", caption ? caption : "", flags});
        return DefaultAnswer(flags);
    }
    void ShowStatus(const char* text) override
    {
        if (m_Previous) m_Previous->ShowStatus(text);
    }
    // Shows what was held where it would have gone.
    void Pass()
    {
        SetMessageSink(m_Previous);
        if (CMessageSink* sink = GetMessageSink())
            for (const SHeld& m : m_Held) sink->ShowMessage(m.text.c_str(), m.caption.c_str(), m.flags);
        m_Held.clear();
        SetMessageSink(this);
    }

private:
    struct SHeld {
        std::string text, caption;
        UINT flags;
    };
    CMessageSink* m_Previous;
    std::vector<SHeld> m_Held;
};

}  // namespace

int CSolid::BooleanWith(CSolid* tool, int subtract, int op)
{
    // Equal cylinders whose axes cross are cut along their crossing
    // ellipses in closed form. Where the pieces that gives do not close up
    // (the touching points on lines of nodes of both grids), the operation
    // is tried again with the crossings traced, and only that try speaks.
    const unsigned taken = EqualCylinderPairsTaken();
    // The result's faces are cut into cells at the Boolean's chord. Noted
    // as built, they are kept by the next tessellation at that chord (a
    // hole drilled into the result, a caller tessellating the solid at it)
    // instead of being cut again.
    CSurface::CNoteEveryBuild note;
    {
        CHeldMessages held;
        const int result = BooleanWithOnce(tool, subtract, op);
        if (result == 0 || EqualCylinderPairsTaken() == taken) {
            held.Pass();
            return result;
        }
    }
    // Traced, the lines of equal sides lose their way where the sides
    // touch; at shallow crossings (the ends of each side cutting into the
    // other near those points) the pieces may then close at the chord but
    // not on the faces' own edges, and the volume read off the cells comes
    // out a few thousandths short. Such a result is refused, not given.
    CTraceEqualCylinders traced;
    return BooleanWithOnce(tool, subtract, op, true);
}

int CSolid::BooleanWithOnce(CSolid* tool, int subtract, int op, bool exactClosure)
{
    if (!tool) {
        ErrorBox("Ptr==NULL!");
        return 1;
    }
    if (!subtract && HasNoFaces() && tool->HasNoFaces()) {
        // Two mesh solids: the cells are merged and nothing is recorded; a
        // new operation's tool is not kept.
        const int result = MergeCells(tool);
        if (result == 0 && op == 0) delete tool;
        return result;
    }
    if (HasNoFaces() || tool->HasNoFaces()) {
        ErrorBox(kFacesOnlyText);
        return 1;
    }
    const unsigned cutAtEnds = EqualCylinderPairsCutAtEnds();
    std::unique_ptr<CSolid> work(static_cast<CSolid*>(tool->Clone(TRUE)));
    if (!work) return 1;
    CFaceSnapshot before(*this);
    auto fail = [&] {
        before.Restore(*this);
        return 1;
    };
    // A face whose pieces cannot be cut or told apart refuses the whole
    // operation, and the user is told so even where cutting a piece failed
    // without a word of its own.
    auto refuse = [&] {
        ErrorBox(kUndecidedText);
        return fail();
    };
    // Cells for the crossings and the inside tests; faces whose cells are
    // up to date keep them (a solid with many holes would otherwise cut its
    // big faces' cells again at every operation).
    auto cells = [](CSolid& s) {
        for (CSurface* f : s.m_Surface)
            if (f->EnsureTessellated(kBooleanTolerance)) return false;
        return true;
    };
    if (!cells(*this) || !cells(*work) || !cells(*tool)) return fail();
    // Faces of the two solids that lie on each other are told apart by
    // points a little in front of and behind them, which only works when
    // both have cells of one tolerance: a face meshed finer (for a volume,
    // for the view) lies outside its twin's chords by far more than that
    // step. Such faces near the tool are cut into cells again.
    auto sameCells = [](CSurface& f) {
        return f.m_Face.m_Step == kBooleanTolerance || f.BuildNet(kBooleanTolerance, 1) == 0;
    };
    for (CSurface* f : work->m_Surface)
        if (!sameCells(*f)) return fail();
    for (CSurface* f : tool->m_Surface)
        if (!sameCells(*f)) return fail();
    // The step's number, taken before the step is recorded.
    const int number = op ? op : m_NextOperation;

    // Crossing curves on both sides: this solid's faces keep what lies outside
    // the tool; the tool's faces keep what lies inside this solid for a
    // subtraction and outside it for a union.
    // A face that comes with pending lines of its own is trimmed by them too.
    for (size_t i = 0; i < m_Surface.size(); ++i)
        if (HasCrossings(m_Surface[i]) && !before.Keep(i)) return fail();
    const std::vector<CBoundBox> ownBoxes = FaceBoxes(m_Surface), toolBoxes = FaceBoxes(work->m_Surface),
                                 toolFaceBoxes = FaceBoxes(tool->m_Surface);
    CBoundBox toolBox;
    for (const CBoundBox& b : toolBoxes)
        if (!b.IsEmpty()) {
            toolBox.AddPoint(CPoint3d(b.XMin, b.YMin, b.ZMin));
            toolBox.AddPoint(CPoint3d(b.XMax, b.YMax, b.ZMax));
        }
    // The box of every cell of this solid, for the tests of the tool's
    // pieces; none when a face has no cells or the solid has a cell face.
    CBoundBox ownBox;
    bool ownBoxHolds = m_CellFace.GetCellCount() == 0 && !ownBoxes.empty();
    for (const CBoundBox& b : ownBoxes) {
        ownBoxHolds = ownBoxHolds && !b.IsEmpty();
        ownBox.AddPoint(CPoint3d(b.XMin, b.YMin, b.ZMin));
        ownBox.AddPoint(CPoint3d(b.XMax, b.YMax, b.ZMax));
    }
    // This solid's faces are kept first, so that a refused operation puts
    // them back with the cells they had rather than the re-cut ones.
    // The boxes of this solid's faces for its inside tests, of the cells
    // each face has from here on.
    std::vector<CBoundBox> ownRayBoxes = ownBoxes;
    for (size_t i = 0; i < m_Surface.size(); ++i) {
        if (!BoxesMeet(ownBoxes[i], toolBox) || m_Surface[i]->m_Face.m_Step == kBooleanTolerance) continue;
        if (!before.Keep(i) || !sameCells(*m_Surface[i])) return fail();
        ownRayBoxes[i] = FaceBoxes({m_Surface[i]}).front();
    }
    auto rayBoxesOf = [&](const CSolid& other) -> const std::vector<CBoundBox>& {
        return &other == this ? ownRayBoxes : toolFaceBoxes;
    };
    auto sidesOf = [&](const CSurface& piece, CSolid& other, const std::vector<int>* regionOf = nullptr,
                       int region = -1) {
        return SidesOf(piece, other, &other == this ? &ownBoxes : &toolFaceBoxes,
                       &other == this && ownBoxHolds ? &ownBox : nullptr, regionOf, region, &rayBoxesOf(other));
    };
    std::vector<char> ownCrossed(m_Surface.size()), toolCrossed(work->m_Surface.size());
    std::vector<size_t> ownHad(m_Surface.size());
    for (size_t i = 0; i < m_Surface.size(); ++i) ownHad[i] = m_Surface[i]->m_TrimLine.size();
    std::unordered_set<const CTrimLine*> touching;
    // Where the ends of two equal sides meet on their crossing ellipses,
    // the lines of all four faces there end on one point.
    CCommonCorners corners;
    for (size_t i = 0; i < m_Surface.size(); ++i)
        for (size_t j = 0; j < work->m_Surface.size(); ++j)
            if (BoxesMeet(ownBoxes[i], toolBoxes[j])) corners.Take(*m_Surface[i], *work->m_Surface[j]);
    for (size_t i = 0; i < m_Surface.size(); ++i)
        for (size_t j = 0; j < work->m_Surface.size(); ++j) {
            if (!BoxesMeet(ownBoxes[i], toolBoxes[j])) continue;
            if (!before.Keep(i)) return fail();
            short found = 0;
            const size_t had = m_Surface[i]->m_TrimLine.size(), toolHad = work->m_Surface[j]->m_TrimLine.size();
            if (m_Surface[i]->IntersectSurface(1, work->m_Surface[j], subtract ? 0 : 1, &found, 1, 1)) return fail();
            DropCrumbs(*m_Surface[i], had);
            DropCrumbs(*work->m_Surface[j], toolHad);
            // A line both faces took runs through both of them: there the
            // solids truly cross rather than touch.
            const CTrimLineList& own = m_Surface[i]->m_TrimLine;
            const CTrimLineList& theirs = work->m_Surface[j]->m_TrimLine;
            if (own.size() > had && theirs.size() > toolHad &&
                !MeetTangentially(*m_Surface[i], *own[had], *work->m_Surface[j], *theirs[toolHad])) {
                // Where the line runs along an edge of one of the two faces,
                // an edge of one solid lies in the other's face: the pieces
                // on its two sides may then both stay or both go. So too
                // where it lies wholly off what one face keeps.
                // A line lying wholly off what one face keeps, which the
                // other took along the same run, marks where a face that is
                // not there crosses it (a block's side, cut away round a
                // rod's end, meets a disc along the rod's diameter): on the
                // other face it parts two stretches that both lie inside,
                // and cut by it that face's lines meet three at a corner.
                // Both go.
                bool reversed = false;
                const int ownRelation = EdgeRelation(*m_Surface[i], *own[had]);
                const int toolRelation = ownRelation == 1 ? 1 : EdgeRelation(*work->m_Surface[j], *theirs[toolHad]);
                if (ownRelation == 0 && toolRelation == 0) {
                    ownCrossed[i] = 1;
                    toolCrossed[j] = 1;
                } else if ((ownRelation == -1 || toolRelation == -1) && own.size() == had + 1 &&
                           theirs.size() == toolHad + 1 && SameLine(*own[had], *theirs[toolHad], reversed, kEndStray)) {
                    for (auto [face, at] : {std::pair{m_Surface[i], had}, std::pair{work->m_Surface[j], toolHad}}) {
                        delete face->m_TrimLine[at];
                        face->m_TrimLine.erase(face->m_TrimLine.begin() + static_cast<std::ptrdiff_t>(at));
                    }
                }
            } else {
                // A line only one face took runs along the other one's
                // border, and faces meeting tangentially rest against each
                // other: there the solids touch.
                touching.insert(own.begin() + static_cast<std::ptrdiff_t>(had), own.end());
                touching.insert(theirs.begin() + static_cast<std::ptrdiff_t>(toolHad), theirs.end());
            }
        }
    for (size_t i = 0; i < m_Surface.size(); ++i) DropCancellingLines(*m_Surface[i], ownHad[i], touching);
    for (CSurface* f : work->m_Surface) DropCancellingLines(*f, 0, touching);
    // Every face is cut along its crossing lines into the piece the lines
    // keep and the piece they remove, and each piece is judged on its own:
    // lines where the solids only touch, or where faces lie in one plane,
    // tell nothing about which side to keep. The tool's pieces are judged
    // against this solid while its faces are still whole, this solid's
    // against the tool.
    // Where the solids truly cross a face, one of its two pieces lies inside
    // the other solid and the other outside, so exactly one stays; anything
    // else means the crossing curves did not close around a piece, and the
    // operation is refused rather than guessed.
    // Whether every part of the piece is judged as the whole: the piece is
    // tested at cells spread over it, each on its own.
    auto judgedAlike = [&](const CSurface& piece, bool whole, CSolid& other, bool own) {
        const std::vector<CQuadCell>& cells = piece.m_Face.m_Cells;
        double largest = 0.0;
        for (const CQuadCell& c : cells) largest = std::max(largest, c.m_Area1 + c.m_Area2);
        std::vector<size_t> wide;
        for (size_t k = 0; k < cells.size(); ++k)
            if (cells[k].m_Area1 + cells[k].m_Area2 >= 0.5 * largest) wide.push_back(k);
        if (wide.empty()) return false;
        constexpr size_t kSamples = 16;
        const size_t step = std::max<size_t>(1, wide.size() / kSamples);
        std::vector<int> regionOf(cells.size(), -1);
        for (size_t i = 0; i < wide.size(); i += step) {
            regionOf[wide[i]] = 0;
            const bool stays = KeepsPiece(sidesOf(piece, other, &regionOf, 0), own, subtract != 0);
            regionOf[wide[i]] = -1;
            if (stays != whole) return false;
        }
        return true;
    };
    // The four pieces of a face cut by two groups of lines, each side of
    // each group; what stays must be one piece or one side of one group,
    // anything else is refused.
    auto decideFour = [&](CSurface& face, const std::vector<const CTrimLine*>& crossing,
                          const std::vector<const CTrimLine*>& touches, CSolid& other, bool own, bool crossed,
                          CSurface*& keep, bool chains = true) -> int {
        auto stays = [&](const CSurface& piece) { return KeepsPiece(sidesOf(piece, other), own, subtract != 0); };
        // The face parted in two by the lines with the touching lines of
        // side b: Taken (keep is set) when exactly one part stays (and, where
        // asked, each part is judged alike all over), Failed when a part
        // cannot be made, Skipped when the lines do not bound regions
        // together on that side, Undecided otherwise.
        enum class Split { Taken, Failed, Skipped, Undecided };
        auto splitInTwo = [&](const std::vector<const CTrimLine*>& lines, int b, bool alikeAllOver) {
            if (!ChainsAgree(lines, false, touches, b != 0)) return Split::Skipped;
            std::unique_ptr<CSurface> region(RegionOfFace(face, lines, false, touches, b != 0));
            std::unique_ptr<CSurface> rest(RegionOfFace(face, lines, true, touches, b == 0));
            if (!region || !rest) return Split::Failed;
            const double whole = face.m_Face.GetArea();
            constexpr double kSameArea = 1e-3;
            if (!(whole > 0.0) ||
                std::fabs(region->m_Face.GetArea() + rest->m_Face.GetArea() - whole) > kSameArea * whole)
                return Split::Undecided;
            const bool first = stays(*region), second = stays(*rest);
            if (first == second) return Split::Undecided;
            if (alikeAllOver && (!judgedAlike(*region, first, other, own) || !judgedAlike(*rest, second, other, own)))
                return Split::Undecided;
            keep = (first ? region : rest).release();
            return Split::Taken;
        };
        // Lines of both kinds that bound regions together: one cut by all of
        // them parts the face in two, of which exactly one must stay.
        for (int b = 0; b < 2 && chains; ++b) {
            const Split split = splitInTwo(crossing, b, false);
            if (split == Split::Skipped) continue;
            if (split == Split::Undecided) break;
            return split == Split::Taken ? 0 : 1;
        }
        // A crossing line both of whose ends meet two other lines runs
        // across a region the others bound: where a flat face ends on a
        // tool's side, the line of that edge parts the ring that faces of
        // the tool's radius cut from the side. Cut by all lines, the region
        // meets itself at those corners and falls apart wrongly; without
        // them the other lines bound whole regions. That split is taken
        // only where each region is judged alike all over, so the lines
        // left out part nothing that matters (a union drops the ring on
        // both sides of such a line, a subtraction keeps one side).
        std::vector<const CTrimLine*> bounding, across;
        for (const CTrimLine* line : crossing)
            (chains && MeetsTwoAtBothEnds(*line, crossing, touches) ? across : bounding).push_back(line);
        for (int b = 0; b < 2 && !across.empty() && !bounding.empty(); ++b) {
            const Split split = splitInTwo(bounding, b, true);
            if (split == Split::Skipped) continue;
            if (split == Split::Undecided) break;
            return split == Split::Taken ? 0 : 1;
        }
        std::unique_ptr<CSurface> pieces[2][2];
        bool valid[2][2] = {}, kept[2][2] = {}, flush[2][2] = {};
        int validCount = 0, keptCount = 0;
        for (int a = 0; a < 2; ++a)
            for (int b = 0; b < 2; ++b) {
                pieces[a][b].reset(PieceOfFace(face, crossing, a != 0, touches, b != 0));
                if (!pieces[a][b]) return 1;
                const PieceSides sides = sidesOf(*pieces[a][b], other);
                valid[a][b] = sides.valid;
                kept[a][b] = KeepsPiece(sides, own, subtract != 0);
                flush[a][b] = sides.valid && sides.front != sides.behind;
                validCount += valid[a][b] ? 1 : 0;
                keptCount += kept[a][b] ? 1 : 0;
            }
        if (crossed) {
            // Across the crossing lines the two sides must differ somewhere.
            // A piece lying on a face of the other solid all over differs
            // from its neighbour even where both go. The crossing lines then
            // bound it where they run on from a stretch the face cannot take
            // (a line through a cap's centre that goes on along its seam,
            // which is a border of the cap's grid), or the piece is decided
            // by the faces in one plane rather than by the crossing (a
            // tool's side on a coaxial side of its radius, the rest of it
            // inside the solid, goes on both sides in a union).
            bool compared = false, differ = false;
            for (int b = 0; b < 2; ++b)
                if (valid[0][b] && valid[1][b]) {
                    compared = true;
                    differ = differ || kept[0][b] != kept[1][b];
                }
            for (int b = 0; b < 2 && compared && !differ; ++b)
                if (valid[0][b] && valid[1][b])
                    for (int a = 0; a < 2 && !differ; ++a)
                        differ = flush[a][b] && FlushThroughout(*pieces[a][b], other, rayBoxesOf(other));
            if (compared && !differ) return 1;
        }
        if (keptCount == 0) return 0;
        if (keptCount == validCount) {
            keep = &face;
            return 0;
        }
        // A line in both groups (it parts a stretch inside the other solid
        // from one lying flush) cannot be followed as one region with
        // itself: the pieces of the two cuts stand as they are.
        const bool shared = std::any_of(crossing.begin(), crossing.end(), [&](const CTrimLine* c) {
            return std::any_of(touches.begin(), touches.end(), [&](const CTrimLine* t) { return SameRun(*c, *t); });
        });
        if (validCount == 3 && (keptCount == 1 || keptCount == 2) && !shared) {
            keep = KeptOfThree(face, crossing, touches, valid, kept, stays);
            if (keep) return 0;
        }
        if (validCount == 4 && keptCount == 3 && !shared) {
            keep = AllButOne(face, crossing, touches, kept, pieces, stays);
            if (keep) return 0;
        }
        if (keptCount == 1) {
            for (int a = 0; a < 2; ++a)
                for (int b = 0; b < 2; ++b)
                    if (kept[a][b]) keep = pieces[a][b].release();
            return 0;
        }
        const std::vector<const CTrimLine*> none;
        for (int a = 0; a < 2 && keptCount == 2; ++a)
            if (kept[a][0] && kept[a][1]) {
                keep = PieceOfFace(face, crossing, a != 0, none, false);
                return keep ? 0 : 1;
            }
        for (int b = 0; b < 2 && keptCount == 2; ++b)
            if (kept[0][b] && kept[1][b]) {
                keep = PieceOfFace(face, none, false, touches, b != 0);
                return keep ? 0 : 1;
            }
        return 1;
    };
    // The tool's faces that a face falls into besides the one that takes
    // its place (see below).
    std::vector<std::unique_ptr<CSurface>> moreToolFaces;
    // A face cut by three groups of lines that meet nowhere, each closing
    // with the face's border on its own (the rim of a pocket cut through
    // it, the edge of a stretch lying flush with the other solid, the rim
    // of a hole in that solid opening onto the face): of its eight pieces
    // those that stay may lie apart, on two sides of two groups at once,
    // which no cut by two groups keeps. Each piece is judged on its own and
    // the pieces that stay are taken as two faces, each a side of some of
    // the groups holding only pieces that stay or have no area. 1 when the
    // pieces that stay are one such side (cutting by two groups finds
    // them) or cannot be taken so. Only the tool's faces are parted so:
    // they are copied into this solid afterwards, each under a new number,
    // while a face of this solid keeps its number and place.
    auto decideEight = [&](CSurface& face, const std::vector<const CTrimLine*>* const (&groups)[3], CSolid& other,
                           bool own, CSurface*& keep, std::unique_ptr<CSurface>& more) -> int {
        bool valid[8] = {}, kept[8] = {};
        for (int p = 0; p < 8; ++p) {
            const int sides[3] = {p & 1, (p >> 1) & 1, (p >> 2) & 1};
            std::unique_ptr<CSurface> piece(PieceOfFaceByGroups(face, groups, sides));
            if (!piece) return 1;
            const PieceSides s = sidesOf(*piece, other);
            valid[p] = s.valid;
            kept[p] = KeepsPiece(s, own, subtract != 0);
        }
        // A side of some groups: per group 0, 1 or 2 (either side).
        auto holds = [](int cube, int p) {
            for (int g = 0; g < 3; ++g, cube /= 3)
                if (cube % 3 != 2 && cube % 3 != ((p >> g) & 1)) return false;
            return true;
        };
        auto fits = [&](int cube) {
            for (int p = 0; p < 8; ++p)
                if (holds(cube, p) && valid[p] && !kept[p]) return false;
            return true;
        };
        int keptMask = 0;
        for (int p = 0; p < 8; ++p) keptMask |= kept[p] ? 1 << p : 0;
        auto maskOf = [&](int cube) {
            int m = 0;
            for (int p = 0; p < 8; ++p) m |= holds(cube, p) ? 1 << p : 0;
            return m;
        };
        if (keptMask == 0) return 1;
        for (int c = 0; c < 27; ++c)
            if (fits(c) && (maskOf(c) & keptMask) == keptMask) return 1;
        for (int c = 0; c < 27; ++c)
            for (int d = c + 1; d < 27; ++d) {
                if (!fits(c) || !fits(d) || (maskOf(c) & maskOf(d)) != 0) continue;
                if (((maskOf(c) | maskOf(d)) & keptMask) != keptMask) continue;
                if ((maskOf(c) & keptMask) == 0 || (maskOf(d) & keptMask) == 0) continue;
                int sides[2][3];
                for (int k = 0; k < 2; ++k) {
                    int cube = k == 0 ? c : d;
                    for (int g = 0; g < 3; ++g, cube /= 3) sides[k][g] = cube % 3 == 2 ? -1 : cube % 3;
                }
                std::unique_ptr<CSurface> first(PieceOfFaceByGroups(face, groups, sides[0]));
                std::unique_ptr<CSurface> second(PieceOfFaceByGroups(face, groups, sides[1]));
                if (!first || !second) return 1;
                keep = first.release();
                more = std::move(second);
                return 0;
            }
        return 1;
    };
    auto decide = [&](CSolid& owner, size_t index, CSolid& other, bool own, bool crossed,
                      CSurface*& keep) -> int {
        CSurface* face = owner.m_Surface[index];
        keep = nullptr;
        if (!HasCrossings(face)) {
            if (face->EnsureTessellated(kBooleanTolerance)) return 1;
            CTrimLine* parting = nullptr;
            if (PartingLine(*face, [&](const std::vector<int>& regionOf, int region) {
                    return KeepsPiece(sidesOf(*face, other, &regionOf, region), own, subtract != 0);
                }, parting)) {
                if (own && !before.Keep(index)) {
                    delete parting;
                    return 1;
                }
                face->m_TrimLine.push_back(parting);
            } else {
                if (KeepsPiece(sidesOf(*face, other), own, subtract != 0)) keep = face;
                return 0;
            }
        }
        // Lines where the solids cross and lines where they only touch are
        // applied as two groups when a face has both: the face may then hold
        // pieces outside the other solid, on its boundary and inside it at
        // once, which one cut into two could not tell apart.
        std::vector<const CTrimLine*> crossing, touches;
        for (const CTrimLine* line : face->m_TrimLine) (touching.count(line) ? touches : crossing).push_back(line);
        if (!touches.empty())
            for (const CTrimLine* bridge : BridgeFlushGaps(*face, crossing, other)) crossing.push_back(bridge);
        if (!crossing.empty())
            for (const CTrimLine*& line : touches)
                if (!(line = PastCrossing(*face, line, crossing))) return 1;
        // A line where the solids only touch may still part a stretch of
        // this face inside the other solid from one lying flush: an edge of
        // the other solid lying in the face, where that solid's boundary
        // turns from a face ending on this one into a face lying flush with
        // it (the inner edge of an L of two blocks, a cap resting across
        // it). Each face of the other solid only touches there, yet the
        // crossing lines need the line to close round the stretch inside,
        // and the touching ones to close round the stretch lying flush: it
        // goes into both groups, each copy facing the way its group does.
        // Only a line that closes a crossing line's open end is taken:
        // where the crossing lines close up already (bridged across a
        // stretch lying flush) they need nothing more.
        if (!crossing.empty())
            for (const CTrimLine*& line : touches)
                if (EndsOnAnOpenEnd(*line, crossing) && PartsInsideFromFlush(*face, *line, other)) {
                    const CTrimLine* asCrossing = AgreeingWith(*face, line, crossing);
                    const CTrimLine* asTouching = AgreeingWith(*face, line, touches);
                    if (!asCrossing || !asTouching) return 1;
                    crossing.push_back(asCrossing);
                    line = asTouching;
                }
        if (!own && !crossing.empty() && touches.size() > 1) {
            std::vector<const CTrimLine*> a, b;
            if (LinesByJoins(touches, a, b) && !SetsMeet(crossing, touches)) {
                const std::vector<const CTrimLine*>* const groups[3] = {&crossing, &a, &b};
                std::unique_ptr<CSurface> more;
                if (decideEight(*face, groups, other, own, keep, more) == 0) {
                    moreToolFaces.push_back(std::move(more));
                    return 0;
                }
            }
        }
        // Two crossing lines apart from each other and from the touching
        // ones, each closing with the face's border on its own, part the
        // face into bands (a tool's side through a slab, beside a block the
        // solid took in before that lies flush with it under the slab):
        // the piece outside both crossings may then hold a band lying flush
        // and a band out in the open, which cutting by the two kinds of
        // lines as two groups cannot part. Each crossing line is then a
        // group of its own.
        if (!own && crossing.size() == 2 && !touches.empty()) {
            const std::vector<const CTrimLine*> first{crossing[0]}, second{crossing[1]};
            if (!SetsMeet(first, second) && !SetsMeet(crossing, touches)) {
                const std::vector<const CTrimLine*>* const groups[3] = {&first, &second, &touches};
                std::unique_ptr<CSurface> more;
                if (decideEight(*face, groups, other, own, keep, more) == 0) {
                    moreToolFaces.push_back(std::move(more));
                    return 0;
                }
            }
        }
        if (!crossing.empty() && !touches.empty()) return decideFour(*face, crossing, touches, other, own, crossed, keep);
        // The face as it was is needed only when both sides stay, which
        // the other side tells first.
        // The other side is judged by its cells; its edges are made only
        // when it stays.
        COtherSide rest(*face);
        std::unique_ptr<CSurface> whole;
        CSurface::SDeferredEdges restEdges;
        if (!rest) return 1;
        const int deferred = rest->ApplyTrimsDeferringEdges(restEdges);
        if (deferred > 0 || (deferred < 0 && (!rest.Complete(*face) || rest->ApplyTrims())) ||
            rest->EnsureTessellated(kBooleanTolerance))
            return 1;
        const PieceSides restSides = sidesOf(*rest, other);
        const bool second = KeepsPiece(restSides, own, subtract != 0);
        // Without its cells the face as it was costs little, and it is
        // needed again when a piece falls into two regions, which takes two
        // lines at least (see below), and when lines that only touch cut a
        // slit of no width (below again).
        const std::vector<const CTrimLine*>& lines = crossing.empty() ? touches : crossing;
        if (second || lines.size() > 1 || crossing.empty()) {
            whole.reset(second ? CopyOfFace(*face, false) : face->CloneWithoutCells());
            if (!whole) return 1;
        }
        if (face->ApplyTrims() || face->EnsureTessellated(kBooleanTolerance)) return 1;
        // A piece of two regions that touch at one point is judged one
        // region at a time: one test point cannot speak for both. The
        // lines are parted by the region they bound and the face is cut by
        // the two groups, each of its pieces judged on its own.
        // A single line cannot be parted so, and then the regions are not
        // looked for: a face with many holes, cut by one new rim, is all
        // cells that would be gone through for nothing.
        if (lines.size() > 1) {
            std::vector<const CTrimLine*> a, b;
            std::vector<int> regionOf;
            const CSurface* parted = CellRegions(*face, regionOf) == 2 ? face
                                     : CellRegions(*rest, regionOf) == 2 ? rest.get()
                                                                         : nullptr;
            // Only regions that disagree are worth the cuts: where both
            // stay or both go the piece is judged as before.
            const bool disagree =
                parted && KeepsPiece(sidesOf(*parted, other, &regionOf, 0), own, subtract != 0) !=
                              KeepsPiece(sidesOf(*parted, other, &regionOf, 1), own, subtract != 0);
            if (disagree && LinesByRegion(*parted, lines, a, b)) {
                if (whole->EnsureTessellated(kBooleanTolerance)) return 1;
                CSurface* split = nullptr;
                if (decideFour(*whole, a, b, other, own, crossed, split, false) == 0) {
                    rest->DeleteTrimLines();
                    keep = split == whole.get() ? whole.release() : split;
                    return 0;
                }
            }
        }
        const PieceSides faceSides = sidesOf(*face, other);
        const bool first = KeepsPiece(faceSides, own, subtract != 0);
        rest->DeleteTrimLines();
        // Lines where the solids only touch that fall into two sets, each
        // joined end to end, bound regions of two kinds (a stretch lying
        // flush with the other solid, and the rim of a hole in it opening
        // onto the face): cut by all of them as one group, a small region
        // of one kind may go with a large one of the other, and both sides
        // then go. Each set is then one group of its own and the face's
        // four pieces are judged one by one.
        if (crossing.empty() && !first && !second && touches.size() > 1) {
            std::vector<const CTrimLine*> a, b;
            if (LinesByJoins(touches, a, b)) {
                if (whole->EnsureTessellated(kBooleanTolerance)) return 1;
                CSurface* split = nullptr;
                if (decideFour(*whole, a, b, other, own, crossed, split, false) == 0 && split) {
                    keep = split == whole.get() ? whole.release() : split;
                    return 0;
                }
            }
        }
        // A piece lying on the other solid's face is decided by the faces
        // in one plane, not by the crossing: the lines then bound where a
        // face of the other solid stands on that face (a copy of a solid
        // added again after a union), and both pieces may go or stay.
        // A piece without area means the lines part nothing of this face:
        // they run along its edge or beyond what it keeps (a wall of an
        // earlier cut whose edge a new tool's face runs along, the line
        // going on past that edge), and the other piece decides alone.
        auto onBoundary = [](const PieceSides& p) { return p.valid && p.front != p.behind; };
        if (crossed && first == second && faceSides.valid && restSides.valid && !onBoundary(faceSides) &&
            !onBoundary(restSides)) {
            return 1;
        }
        // Lines where the solids only touch that leave one side without
        // area part nothing: they end inside the face (a cylinder's side
        // resting on a block's edge, a stub where the block's cap meets it
        // at one point) and cut out a slit of no width, which a finer
        // mesh opens wide. The face stays as it was.
        constexpr double kNoArea = 1e-6;
        const bool slitOnly = crossing.empty() && first != second &&
                              (first ? rest->m_Face.GetArea() : face->m_Face.GetArea()) <= kNoArea;
        if ((first && second) || slitOnly) {
            // Both sides stay: the lines only marked where the solids touch.
            if (whole->EnsureTessellated(kBooleanTolerance)) return 1;
            keep = whole.release();
        } else if (first) {
            keep = face;
        } else if (second) {
            // The face is cut already; whole is the face as it was.
            if (!rest.Complete(*whole) || rest->FinishDeferredEdges(restEdges)) return 1;
            keep = rest.Release(*whole);
        }
        return 0;
    };
    for (int i = work->GetSurfaceCount() - 1; i >= 0; --i) {
        const size_t k = static_cast<size_t>(i);
        CSurface* keep = nullptr;
        if (decide(*work, k, *this, false, toolCrossed[k] != 0, keep)) return refuse();
        CSurface* face = work->m_Surface[k];
        if (keep == face) continue;
        if (!keep) {
            work->DeleteSurfaceAt(i);
            continue;
        }
        work->m_Surface[k] = keep;
        delete face;
    }
    for (std::unique_ptr<CSurface>& f : moreToolFaces) work->m_Surface.push_back(f.release());
    // The boxes of the faces this operation leaves untouched, by face.
    std::unordered_map<const CSurface*, const CBoundBox*> untouched;
    for (int i = GetSurfaceCount() - 1; i >= 0; --i) {
        const size_t k = static_cast<size_t>(i);
        CSurface* keep = nullptr;
        // Faces away from the tool keep their place without a test.
        if (!HasCrossings(m_Surface[k]) && !BoxesMeet(ownBoxes[k], toolBox)) {
            untouched.emplace(m_Surface[k], &ownBoxes[k]);
            continue;
        }
        if (decide(*this, k, *tool, true, ownCrossed[k] != 0, keep)) return refuse();
        CSurface* face = m_Surface[k];
        if (keep == face) continue;
        if (!keep) {
            before.Remove(*this, i);
            continue;
        }
        before.Replace(*this, k, keep);
    }
    for (CSurface* b : work->m_Surface) {
        b->DeleteTrimLines();
        CSurface* copy = b->Clone();
        if (!copy || AddSurface(copy, number)) {
            delete copy;
            return fail();
        }
        if (subtract) copy->FlipNormals();
    }
    for (CSurface* a : m_Surface) a->DeleteTrimLines();
    m_Tessellated = 0;
    // Nothing left, or a result with a hole in its skin, is refused: a
    // partly cut solid is worse than none.
    if (m_Surface.empty()) {
        ErrorBox(kNothingLeftText);
        return fail();
    }
    for (CSurface* f : m_Surface)
        if (f->EnsureTessellated(kBooleanTolerance)) return fail();
    // The area sums first, cheap and blind to a face shifted off its
    // place; then edge by edge, where the tool reached: the solid is
    // unchanged elsewhere.
    const double reach = 2 * kBooleanTolerance;
    const SSkinRegion near{CPoint3d(toolBox.XMin - reach, toolBox.YMin - reach, toolBox.ZMin - reach),
                           CPoint3d(toolBox.XMax + reach, toolBox.YMax + reach, toolBox.ZMax + reach)};
    // The faces left untouched keep the boxes they had, which the check
    // needs no cells of where they lie away from the tool.
    std::vector<SSkinRegion> faceBoxes(m_Surface.size(), SSkinRegion{CPoint3d(1, 1, 1), CPoint3d(-1, -1, -1)});
    for (size_t i = 0; i < m_Surface.size(); ++i) {
        const auto it = untouched.find(m_Surface[i]);
        if (it == untouched.end() || it->second->IsEmpty()) continue;
        const CBoundBox& b = *it->second;
        faceBoxes[i] = SSkinRegion{CPoint3d(b.XMin, b.YMin, b.ZMin), CPoint3d(b.XMax, b.YMax, b.ZMax)};
    }
    exactClosure = exactClosure || EqualCylinderPairsCutAtEnds() != cutAtEnds;
    double exactVolume = 0.0, exactArea = 0.0;
    if (!LooksClosed(m_Surface, kBooleanTolerance) ||
        !SkinIsClosed(m_Surface, kBooleanTolerance, nullptr, toolBox.IsEmpty() ? nullptr : &near, &faceBoxes) ||
        (exactClosure && !MeasureSolidExactly(*this, exactVolume, exactArea, nullptr))) {
        ErrorBox(kNotClosedText);
        return fail();
    }
    if (JoinFlushQuads(*this, before)) return fail();
    // The tool is kept only to replay the step: its cells, made for the
    // inside tests above, are not drawn nor measured again. A solid with
    // many holes would otherwise hold every tool's cells and sample nets
    // (more than its own faces have) and copy them with every copy of it.
    auto dropToolCells = [tool] {
        for (CSurface* f : tool->m_Surface) f->DropCells();
        tool->m_Tessellated = 0;
    };
    if (op) {
        dropToolCells();
        return 0;
    }
    // A new operation: the solid keeps the tool and records the step.
    m_Tools.push_back(tool);
    if (RecordBooleanStep(*this, subtract ? 1 : 0, *tool)) {
        m_Tools.pop_back();
        return fail();
    }
    dropToolCells();
    return 0;
}

int CSolid::Subtract(CSolid* tool, int op) { return BooleanAtWorkingSize(tool, 1, op); }

int CSolid::Unite(CSolid* other, int op) { return BooleanAtWorkingSize(other, 0, op); }
