// Drilled holes: the face behind a point along a ray, one round hole drilled
// into a flat face, single holes and rows of holes placed from two edges.
//
// A hole is cut into its entry face as a circular opening; its wall is a
// cylinder (blind hole, closed by a flat bottom) or a ruled face between the
// entry circle and the circle's projection onto the face the drill comes out
// of, which gets the same opening. Walls are added with their normals
// towards the hole's axis, out of the material.
#include "solids/solid.h"

#include "curves/figures/linefig.h"
#include "curves/segments/spline.h"
#include "document/vexodoc.h"
#include "history/parametr.h"
#include "platform/messages.h"
#include "sketch/dimens.h"
#include "solids/hole_record.h"
#include "surfaces/patch_hull.h"
#include "surfaces/trim_farside.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <numbers>
#include <optional>
#include <typeinfo>
#include <utility>
#include <vector>

namespace {

constexpr UINT kStrImpossibleGeometry = 363;  // "Невозможная геометрия"
// A crossing nearer than this to the ray's start is the start's own face.
constexpr double kRayStartGap = 0.03;
// How far a ray is moved sideways when it slips between two cells.
constexpr double kRayNudge = 1e-4;
// Chord tolerance of the hole's circles.
constexpr double kCircleTolerance = 0.02;

int Impossible()
{
    ErrorBoxId(kStrImpossibleGeometry);
    return 1;
}

// A flat face whose grid is a single parallelogram (a block's face, a
// planar face on its contour's bounding rectangle), read exactly: where a
// line meets it and whether its cut-outs keep that point, without cutting
// the face into cells. A face with many holes would otherwise be cut afresh
// for every new hole only to be asked about a few points near it, and the
// time of drilling n holes would grow as n squared.
class CFlatFace {
public:
    // Without cutouts only the plane is read (Meet), not the face's region.
    explicit CFlatFace(const CSurface& face, bool cutouts = true)
        : m_Face(face)
    {
        if (typeid(face) != typeid(CSurface) || face.m_Type != SURFACE_PLANE || face.m_np != 2 ||
            face.m_nl != 2 || !face.m_Nodes)
            return;
        m_O = face.GetNodeAt(0, 0)->Point();
        m_A = face.GetNodeAt(1, 0)->Point() - m_O;
        m_B = face.GetNodeAt(0, 1)->Point() - m_O;
        const CPoint3d far = face.GetNodeAt(1, 1)->Point();
        const double size = std::max(m_A.Length(), m_B.Length());
        m_N = m_A.Cross(m_B);
        if (!(size > 0.0) || m_N.Normalize()) return;
        m_Eps = 1e-9 * size;
        if ((m_O + m_A + m_B).DistanceTo(far) > m_Eps) return;
        const double aa = m_A.Dot(m_A), ab = m_A.Dot(m_B), bb = m_B.Dot(m_B);
        m_Det = aa * bb - ab * ab;
        if (!(m_Det > 1e-12 * aa * bb)) return;
        m_AA = aa, m_AB = ab, m_BB = bb;
        // The grid must map onto the parallelogram linearly, as its cells do.
        for (const auto& [s, t] : {std::pair(1.5, 1.5), std::pair(1.25, 1.75), std::pair(1.8, 1.1)}) {
            CPoint3d at;
            if (face.Evaluate(s, t, at, 1) || at.DistanceTo(m_O + m_A * (s - 1.0) + m_B * (t - 1.0)) > m_Eps)
                return;
        }
        m_Plane = true;
        if (cutouts) ReadCutouts();
    }

    // Reads the face's cut-outs too, once its plane is read, so that Keeps
    // can answer; whether it can.
    bool ReadCutouts()
    {
        if (!m_Plane || m_Ok) return m_Ok;
        m_Groups = m_Face.CutoutGroups();
        if (!m_Groups) return false;
        for (const CTrimLineList& group : *m_Groups)
            m_Far.push_back(m_Face.KeptBeyondBox(group));
        m_Ok = true;
        return true;
    }

    bool Ok() const { return m_Ok; }
    bool PlaneOk() const { return m_Plane; }

    // Where the line through p along dir meets the face's plane; false when
    // it runs along the plane.
    bool Meet(const CPoint3d& p, const CPoint3d& dir, CPoint3d& q) const
    {
        const double across = m_N.Dot(dir), length = dir.Length();
        if (!(std::fabs(across) > 1e-9 * length)) return false;
        q = p + dir * (m_N.Dot(m_O - p) / across);
        return true;
    }

    // Whether the face keeps the point of its plane: inside the grid, and
    // kept by every group of cut-outs.
    bool Keeps(const CPoint3d& q) const
    {
        const CPoint3d d = q - m_O;
        const double da = d.Dot(m_A), db = d.Dot(m_B);
        const double s = 1.0 + (da * m_BB - db * m_AB) / m_Det, t = 1.0 + (db * m_AA - da * m_AB) / m_Det;
        constexpr double kEdge = 1e-9;
        if (s < 1.0 - kEdge || s > 2.0 + kEdge || t < 1.0 - kEdge || t > 2.0 + kEdge) return false;
        for (size_t g = 0; g < m_Far.size(); ++g) {
            if (m_Far[g].Holds(s, t)) {
                if (m_Far[g].answer == 0) return false;
                continue;
            }
            if (m_Face.IsKeptByTrims(s, t, (*m_Groups)[g]) == 0) return false;
        }
        return true;
    }

private:
    const CSurface& m_Face;
    bool m_Ok = false, m_Plane = false;
    CPoint3d m_O, m_A, m_B, m_N;
    double m_Eps = 0.0, m_Det = 0.0, m_AA = 0.0, m_AB = 0.0, m_BB = 0.0;
    std::shared_ptr<const std::vector<CTrimLineList>> m_Groups;
    std::vector<STrimFarSide> m_Far;
};

// The circle projected along dir onto the face: a flat face takes every
// node straight onto its plane, so the copy keeps the circle's nodes in
// order and a ruled wall between the two runs straight; any other face is
// traced by the surface's own projection within its range (widened by a
// fifth when asked). Null when the circle misses the face.
std::unique_ptr<CSpline> ProjectCircle(CSurface& face, const CSpline& circle, const CPoint3d& dir, int widen)
{
    // A flat face read off its grid is not cut into cells to find its plane.
    const CFlatFace flat(face, false);
    CPlane plane;
    if (flat.PlaneOk() || (face.m_Type == SURFACE_PLANE && face.GetMainPlane(plane) == 0)) {
        std::vector<CPoint3d> points;
        points.reserve(static_cast<size_t>(circle.m_n7));
        for (int i = 0; i < circle.m_n7; ++i) {
            CPoint3d q;
            if (flat.PlaneOk() ? !flat.Meet(circle.m_p7[i].Point(), dir, q)
                               : plane.IntersectLineDir(circle.m_p7[i].Point(), dir, q) != 0)
                return nullptr;
            points.push_back(q);
        }
        if (points.size() < 2) return nullptr;
        return std::make_unique<CSpline>(points.data(), static_cast<int>(points.size()));
    }
    SParamRange range;
    face.GetParamRange(range, widen);
    return std::unique_ptr<CSpline>(face.ProjectSplineAlongDir(circle, dir, &range));
}

// Opens the face along the closed curve lying on it; the region holding
// inner goes. 0, or 1 on failure.
int OpenAlong(CSurface& face, CSpline& curve, const CPoint3d& inner)
{
    std::vector<CSpline*> chain{&curve};
    return face.AddCutout(chain, &inner) ? 1 : 0;
}

// The ruled wall between two circles, its normals turned towards the axis,
// added to the solid; the two faces it runs between are opened along the
// circles first (each only when given). 0, or 1 on failure.
int AddWallBetween(CSolid& solid, CSpline& a, CSpline& b, CSurface* faceA, const CPoint3d& centreA,
                   CSurface* faceB, const CPoint3d& centreB, int number)
{
    auto wall = std::make_unique<CSurface>(&a, &b);
    if (!wall->m_Nodes) return Impossible();
    if (faceA && OpenAlong(*faceA, a, centreA)) return 1;
    if (faceB && OpenAlong(*faceB, b, centreB)) return 1;
    wall->FlipNormals();
    if (solid.AddSurface(wall.get(), number)) return 1;
    wall.release();
    return 0;
}

// The cells of the face that a line along dir (unit, X and Y across it)
// passing within reach of the centre can meet: a cell lies within the hull
// of its corners, so one whose corners, seen along dir, lie all to one side
// of the square of that reach is never met. A face with many holes has
// most of its cells far from a new one; the lines round its circle are
// then tried against the few near it instead of every cell.
std::vector<const CQuadCell*> CellsNearAxis(const CFace& face, const CPoint3d& centre, const CPoint3d& X,
                                            const CPoint3d& Y, double reach)
{
    std::vector<const CQuadCell*> out;
    for (const CQuadCell& c : face.m_Cells) {
        double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
        for (const CQuadVertex* v : {&c.V0, &c.V1, &c.V2, &c.V3}) {
            const CPoint3d d = v->P - centre;
            const double x = d.Dot(X), y = d.Dot(Y);
            lo[0] = std::min(lo[0], x), hi[0] = std::max(hi[0], x);
            lo[1] = std::min(lo[1], y), hi[1] = std::max(hi[1], y);
        }
        if (lo[0] > reach || hi[0] < -reach || lo[1] > reach || hi[1] < -reach) continue;
        out.push_back(&c);
    }
    return out;
}

// Whether the lines along dir through the whole circle about the point
// (normal to dir) all meet the face's cells: a hole reaching past the
// face's border (or into another opening of it) would leave its wall open
// there.
// found: the face was just found by FindFaceAlongRay, which leaves a face
// it had to cut into cells with those cells but marked to be cut again; the
// same cells would be cut here, so they are taken as they are.
// known: the face read as a flat face already, while it is unchanged.
bool CircleOnFace(CSurface& face, const CPoint3d& centre, const CPoint3d& dir, double radius, bool found = false,
                  const CFlatFace* known = nullptr)
{
    std::optional<CFlatFace> own;
    if (!known) own.emplace(face);
    const CFlatFace& flat = known ? *known : *own;
    if (found && !flat.Ok() && !face.m_Tessellated && face.m_Face.GetCellCount() > 0 &&
        face.m_Face.m_Step == CSurface::kFaceTolerance)
        face.m_Tessellated = 1;
    if (!flat.Ok() && face.EnsureTessellated(CSurface::kFaceTolerance)) return false;
    CPoint3d X;
    if (dir.GetPerpendicular(X) || X.Normalize()) return false;
    CPoint3d Y = dir.Cross(X);
    if (Y.Normalize()) return false;
    CPoint3d unit = dir;
    if (unit.Normalize()) return false;
    // A line exactly along a border between two cells may slip between
    // them: a point counts when the line through it or through a point a
    // hair inwards or along the circle meets a cell.
    const double hair = 1e-4 * radius;
    // Every line tried passes within the radius and a hair of the centre
    // (X and Y are square to dir, so to unit).
    std::vector<const CQuadCell*> near;
    if (!flat.Ok()) near = CellsNearAxis(face.m_Face, centre, X, Y, radius * (1.0 + 1e-3));
    auto meets = [&](const CPoint3d& q) {
        CPoint3d hit;
        if (flat.Ok()) return flat.Meet(q, dir, hit) && flat.Keeps(hit);
        for (const CQuadCell* c : near)
            if (c->HitRay(q, dir, hit)) return true;
        return false;
    };
    constexpr int kSamples = 72;
    for (int i = 0; i <= kSamples; ++i) {
        // Points round the circle, then the centre itself.
        const double a = 2.0 * std::numbers::pi * (i + 0.5) / kSamples;
        const CPoint3d radial = X * std::cos(a) + Y * std::sin(a), along = Y * std::cos(a) - X * std::sin(a);
        const CPoint3d q = i == kSamples ? centre : centre + radial * radius;
        if (!meets(q) && !meets(q - radial * hair) && !meets(q + along * hair)) return false;
    }
    return true;
}

// Whether the line through p along dir misses the box holding every point
// of the face's surface over its whole grid (and so every cell cut from it),
// widened by more than the sideways nudges of the search. false when unsure.
bool LineMissesFace(const CSurface& f, const CPoint3d& p, const CPoint3d& dir)
{
    double lo[3], hi[3];
    if (!PatchHullBox(f, lo, hi)) return false;
    double size = 0.0;
    for (int k = 0; k < 3; ++k) size = std::max(size, hi[k] - lo[k]);
    const double margin = 1e-6 * size + 10.0 * kRayNudge;
    // The slabs of the widened box along the whole line.
    const double from[3] = {p.x, p.y, p.z}, along[3] = {dir.x, dir.y, dir.z};
    double enter = -1e300, leave = 1e300;
    for (int k = 0; k < 3; ++k) {
        const double a = lo[k] - margin, b = hi[k] + margin;
        if (along[k] == 0.0) {
            if (from[k] < a || from[k] > b) return true;
            continue;
        }
        double t1 = (a - from[k]) / along[k], t2 = (b - from[k]) / along[k];
        if (t1 > t2) std::swap(t1, t2);
        enter = std::max(enter, t1), leave = std::min(leave, t2);
    }
    return enter > leave;
}

// The solid at the size the kernel's own lengths suit while holes are
// drilled into it, as the Booleans bring theirs (see boolean_scale.cpp), and
// back at the end: the gap a ray's start is kept clear of, the nudges and
// the circle's chord are fixed lengths, which swallow a hole in a tenth of a
// millimetre and leave the circles of a hole in a 100 m block too many
// points. The hole's own lengths are brought along by the call operators.
class CWorkingSize {
public:
    explicit CWorkingSize(CSolid& solid)
        : m_Solid(solid)
    {
    }
    CWorkingSize(const CWorkingSize&) = delete;
    CWorkingSize& operator=(const CWorkingSize&) = delete;
    ~CWorkingSize() { Leave(); }
    // false (after a message, nothing changed) for a solid outside the
    // range the kernel answers for.
    bool Enter()
    {
        if (!m_Solid.WorkingSizeExponent(m_Exponent)) return false;
        m_Solid.ScaleByPowerOfTwo(m_Exponent);
        return true;
    }
    void Leave()
    {
        m_Solid.ScaleByPowerOfTwo(-m_Exponent);
        m_Exponent = 0;
    }
    double operator()(double length) const { return std::ldexp(length, m_Exponent); }
    // A point of the solid's world or of a face's plane frame: both frames
    // keep their axes, their origins scale with the solid.
    CPoint3d operator()(const CPoint3d& p) const { return p * std::ldexp(1.0, m_Exponent); }

private:
    CSolid& m_Solid;
    int m_Exponent = 0;
};

void AddAxisLine(CSolid& solid, const CPoint3d& a, const CPoint3d& b)
{
    if (a.DistanceTo(b) > 1e-9) solid.AddContour(new CLineFig(a, b));
}

// The face the ray from p along dir meets first (past the start's own
// face), as CSolid::FindFaceAlongRay; flat, when given, gets that face read
// as a flat face where it was read so, for the questions that follow about
// the same face.
CSurface* FaceAlongRay(CSolid& solid, const CPoint3d& p, const CPoint3d& dir, CPoint3d* hit,
                       std::optional<CFlatFace>* flat)
{
    if (flat) flat->reset();
    CSurface* best = nullptr;
    double bestDistance = 1e300;
    CPoint3d bestPoint;
    const CPoint3d p1 = p, p2 = p + dir;
    // A line exactly along a border between two cells of a face may slip
    // between them: a face it misses is tried again with the line moved a
    // hair sideways, and the crossings moved back.
    CPoint3d X, Y;
    CPoint3d unit = dir;
    const bool nudge = unit.Normalize() == 0 && unit.GetPerpendicular(X) == 0 && X.Normalize() == 0;
    if (nudge) Y = unit.Cross(X);
    // Whether a crossing at q counts, and comes before the best so far.
    auto counts = [&](const CPoint3d& q) {
        const double dist = q.DistanceTo(p1);
        return !(dist < kRayStartGap || !(q - p1).IsSameDirection(dir)) && dist < bestDistance;
    };
    std::vector<CPoint3d> hits;
    for (CSurface* f : solid.m_Surface) {
        // A face the search had to tessellate is left to be tessellated
        // again at the tolerance its next use asks for.
        const bool untessellated = !f->m_Tessellated;
        // Nor is one cut into cells only to be missed: the walls of many
        // holes would each be cut again for every new hole. A line clear of
        // a face's box misses its cells as well, so it is never tried.
        if (LineMissesFace(*f, p1, dir)) continue;
        hits.clear();
        // A flat face is asked about its cut-outs only where the line meets
        // its plane at a crossing that would count: the face the drill
        // enters by, met at the start, has as many cut-outs as holes.
        CFlatFace plane(*f, false);
        if (plane.PlaneOk()) {
            CPoint3d q;
            if (!plane.Meet(p1, dir, q) || !counts(q)) continue;
            if (plane.ReadCutouts()) {
                if (!plane.Keeps(q)) continue;
                bestDistance = q.DistanceTo(p1);
                best = f;
                bestPoint = q;
                if (flat) flat->emplace(std::move(plane));
                continue;
            }
        }
        if (f->EnsureTessellated(CSurface::kFaceTolerance)) break;
        f->m_Face.RayHits(p1, p2, hits);
        if (hits.empty() && nudge)
            for (const CPoint3d& side : {X * kRayNudge, Y * kRayNudge, (X + Y) * -kRayNudge}) {
                if (f->m_Face.RayHits(p1 + side, p2 + side, hits) == 0) continue;
                for (CPoint3d& q : hits) q = q - side;
                break;
            }
        if (untessellated) f->m_Tessellated = 0;
        for (const CPoint3d& q : hits) {
            if (!counts(q)) continue;
            bestDistance = q.DistanceTo(p1);
            best = f;
            bestPoint = q;
            if (flat) flat->reset();
        }
    }
    if (best && hit) *hit = bestPoint;
    return best;
}

// The drilling itself; through a second wall *walls becomes 2, else 1.
int Drill(CSolid& solid, CSurface* face, const CPoint3d& local, double radius, double depth, int kind, int op,
          int* walls)
{
    if (walls) *walls = 1;
    if (!face) return 1;
    // Only the kinds the dialog offers; anything else builds nothing and
    // says so instead of leaving a bare opening.
    if (kind < 0 || kind > 3) {
        ErrorBox("Bad kind of hole!\nCSolid::DrillHole");
        return 1;
    }
    if (!(radius > 0.0)) {
        ErrorBox("rad<=0");
        return 1;
    }
    CSystemCoord cs;
    if (face->GetPlaneCS(&cs)) return Impossible();
    // Into the material: against the face's outward normal.
    CPoint3d d(0.0, 0.0, face->m_Flip ? 1.0 : -1.0);
    CPoint3d P = local;
    P.ToWorld(cs);
    d.DirToWorld(cs);
    if (d.Normalize()) return Impossible();
    if (kind == 0 && !(depth > 0.0)) {
        ErrorBox("Depth<=0");
        return 1;
    }
    // Refused before anything is cut: a hole that does not lie wholly on
    // its face, a blind hole that would come out of the solid.
    if (!CircleOnFace(*face, P, d, radius)) {
        ErrorBox("Отверстие выходит за границы поверхности");
        return 1;
    }
    if (kind == 0) {
        CPoint3d from = P, along = d, hit;
        if (solid.FindFaceAlongRay(&from, &along, &hit) && hit.DistanceTo(P) <= depth + 1e-6) {
            ErrorBox("Глубина отверстия не меньше толщины!");
            return 1;
        }
    }
    const int number = op ? op : solid.GetNextOperation();

    // The cylinder gives the wall of a blind hole and the entry circle of
    // every other kind (its grid line t = 1); it is owned here until added.
    auto cylinder = std::make_unique<CSurface>();
    if (cylinder->MakeCylinder(P, d, radius, kind == 0 ? depth : 1.0, kCircleTolerance)) return 1;
    if (kind == 0 && solid.AddSurface(cylinder.get(), number)) return 1;
    CSurface* wall = cylinder.get();
    if (kind == 0) cylinder.release();
    // The entry face is opened along the very circle the wall starts from:
    // a face and its neighbour that part along their common edge (a
    // polygon in one, the circle in the other) leave the skin open by the
    // chord, too little to see but enough for the measure to give up the
    // faces' exact volume for the cells'.
    std::unique_ptr<CSpline> entry(wall->IsoLineT(1.0));
    if (!entry) return Impossible();
    if (OpenAlong(*face, *entry, P)) return 1;

    if (kind == 0) {
        wall->FlipNormals();
        auto bottom = std::make_unique<CSurface>();
        if (bottom->MakeCircleCap(&P, &d, radius, kCircleTolerance)) return 1;
        bottom->Move(d, depth);
        if (solid.AddSurface(bottom.get(), number)) return 1;
        bottom.release();
        AddAxisLine(solid, P, P + d * depth);
        return 0;
    }

    cylinder.reset();

    CPoint3d Q;
    std::optional<CFlatFace> farFlat;
    CSurface* far = FaceAlongRay(solid, P, d, &Q, &farFlat);
    if (!far) return Impossible();
    if (kind == 1 || kind == 3) {
        // Through, or up to the surface the drill meets: from inside a
        // solid that is the face it comes out of.
        if (!CircleOnFace(*far, P, d, radius, true, farFlat ? &*farFlat : nullptr)) {
            ErrorBox("Отверстие выходит за границы поверхности");
            return 1;
        }
        AddAxisLine(solid, P, Q);
        std::unique_ptr<CSpline> exit = ProjectCircle(*far, *entry, d, 1);
        if (!exit) return Impossible();
        return AddWallBetween(solid, *entry, *exit, nullptr, P, far, Q, number);
    }

    // Through two walls: the first wall's back face, then the next wall's
    // two faces along the same axis.
    std::unique_ptr<CSpline> back = ProjectCircle(*far, *entry, d, 0);
    if (!back) return Impossible();
    if (AddWallBetween(solid, *entry, *back, nullptr, P, far, Q, number)) return 1;
    AddAxisLine(solid, P, Q);
    CPoint3d Q1 = Q, U1;
    CSurface* next = solid.FindFaceAlongRay(&Q1, &d, &U1);
    if (!next) return 0;  // a single wall was drilled
    std::unique_ptr<CSpline> in2 = ProjectCircle(*next, *entry, d, 0);
    if (!in2) return Impossible();
    CPoint3d H1;
    CSurface* out = solid.FindFaceAlongRay(&U1, &d, &H1);
    if (!out) return Impossible();
    AddAxisLine(solid, U1, H1);
    std::unique_ptr<CSpline> out2 = ProjectCircle(*out, *entry, d, 1);
    if (!out2) return Impossible();
    if (AddWallBetween(solid, *in2, *out2, next, U1, out, H1, number)) return 1;
    if (walls) *walls = 2;
    return 0;
}

// Where a hole goes: its centre and the dimension points in the base face's
// plane frame, and the frame itself.
struct SHolePlace {
    CSurface* face = nullptr;
    CSystemCoord cs;
    CPoint3d v;       // drilling direction, world
    CPoint3d c;       // centre, plane frame
    CPoint3d f1, f2;  // feet on the two edges, plane frame
    CPoint3d a1, u1;  // edge 1: a point and its unit direction, plane frame
    CPoint3d a2, u2;
    double r = 0.0;
};

// The checks shared by one hole and a row, in their order; 0 when all hold.
int CheckHole(const HOLE_STRUCT* hole, bool row)
{
    if (!hole) return ErrorBox("Ptr to HOLE_STRUCT==NULL!"), 1;
    if (!hole->m_Diameter) return ErrorBox("Parameter Diameter==NULL"), 1;
    if (!hole->m_Depth) return ErrorBox("Parameter Depth==NULL"), 1;
    if (!hole->m_Dist1) return ErrorBox("Parameter Dist1==NULL"), 1;
    if (!hole->m_Dist2) return ErrorBox("Parameter Dist2==NULL"), 1;
    if (row && hole->m_Count1 != 0 && !hole->m_Step1) return ErrorBox("Parameter Step1==NULL"), 1;
    if (!(hole->m_Diameter->m_Value / 2.0 > 0.0)) return ErrorBox("rad<=0"), 1;
    return 0;
}

// An edge of the record as two points: the solid's own edges are read from
// the solid (their faces get their border edges first, as a pick would have
// made them), any other figure's through the document.
int EdgePoints(CSolid& solid, const CSelectPrim& prim, CPoint3d& a, CPoint3d& b)
{
    if (prim.ID == solid.m_ID && prim.PartID == solid.m_PartID) {
        if (prim.Kind == 2)
            if (CSurface* f = solid.GetSurfaceById(static_cast<DWORD>(prim.SubKind)))
                if (f->GetEdgeCount() == 0) f->BuildEdges();
        return solid.GetLine(&prim, a, b) ? 1 : 0;
    }
    CVexoDoc* doc = solid.GetDocument();
    return doc && doc->GetLine(&prim, a, b) == 0 ? 0 : 1;
}

// The face and the centre at the two distances from the two edges.
int PlaceHole(CSolid& solid, const HOLE_STRUCT& hole, SHolePlace& place)
{
    place.r = hole.m_Diameter->m_Value / 2.0;
    place.face = solid.GetSurfaceById(hole.m_FaceId);
    if (!place.face) return ErrorBox("Not Found Base Plane!"), 1;
    if (!place.face->IsFlat()) return ErrorBox("Поверхность не плоская!"), 1;
    CPoint3d e1a, e1b, e2a, e2b;
    if (EdgePoints(solid, hole.m_Edge1, e1a, e1b)) return ErrorBox("Not Found Base Edge1!"), 1;
    if (EdgePoints(solid, hole.m_Edge2, e2a, e2b)) return ErrorBox("Not Found Base Edge2!"), 1;
    if (!solid.m_Tessellated) solid.Tessellate(0.5, 0);
    if (place.face->GetPlaneCS(&place.cs)) return Impossible();
    place.v = CPoint3d(0.0, 0.0, place.face->m_Flip ? 1.0 : -1.0);
    place.v.DirToWorld(place.cs);
    place.v.Normalize();

    // Both edges flat in the face's plane frame.
    for (CPoint3d* p : {&e1a, &e1b, &e2a, &e2b}) {
        p->ToLocal(place.cs);
        p->z = 0.0;
    }
    place.a1 = e1a;
    place.a2 = e2a;
    place.u1 = e1b - e1a;
    place.u2 = e2b - e2a;
    if (place.u1.Normalize() || place.u2.Normalize()) return Impossible();
    // Each edge moved sideways by its distance, to its left for a positive
    // one; the centre is where the two moved lines cross.
    const CPoint3d n1(-place.u1.y, place.u1.x, 0.0), n2(-place.u2.y, place.u2.x, 0.0);
    const CPoint3d p1 = e1a + n1 * hole.m_Dist1->m_Value;
    const CPoint3d p2 = e2a + n2 * hole.m_Dist2->m_Value;
    const double cross = place.u1.x * place.u2.y - place.u1.y * place.u2.x;
    if (std::fabs(cross) < 1e-9) return Impossible();
    const CPoint3d w = p2 - p1;
    const double s = (w.x * place.u2.y - w.y * place.u2.x) / cross;
    place.c = p1 + place.u1 * s;
    place.f1 = e1a + place.u1 * (place.u1.Dot(place.c - e1a));
    place.f2 = e2a + place.u2 * (place.u2.Dot(place.c - e2a));
    return 0;
}

void AddHoleDims(CSolid& solid, const HOLE_STRUCT& hole, const SHolePlace& place, int mode, int kind, int number)
{
    auto world = [&](CPoint3d p) {
        p.ToWorld(place.cs);
        return p;
    };
    const CPoint3d c = world(place.c);
    solid.AddDim(new CDimens3D(c, world(place.f1), hole.m_Dist1, mode), number);
    solid.AddDim(new CDimens3D(c, world(place.f2), hole.m_Dist2, mode), number);
    const CPoint3d d1 = world(place.c + CPoint3d(place.r, 0, 0));
    const CPoint3d d2 = world(place.c - CPoint3d(place.r, 0, 0));
    auto* diameter = new CDimens3D(d1, d2, hole.m_Diameter, mode);
    diameter->m_Diameter = 1;
    diameter->DragTo(d1, d1 + place.v * 5.0);
    solid.AddDim(diameter, number);
    if (kind == 0) solid.AddDim(new CDimens3D(c, c + place.v * hole.m_Depth->m_Value, hole.m_Depth, mode), number);
}

// A hole operation either drills every hole it was asked for or leaves the
// solid as it found it: a refusal half way (a later hole of a row, the face
// behind not found) must not leave an opened face without its wall.
class CHoleUndo {
public:
    explicit CHoleUndo(CSolid& solid)
        : m_Solid(solid), m_NextDim(solid.m_NextDimNumber)
    {
        m_Saved.CopyGeometryFrom(solid);
    }
    CHoleUndo(const CHoleUndo&) = delete;
    CHoleUndo& operator=(const CHoleUndo&) = delete;
    ~CHoleUndo()
    {
        if (m_Kept) return;
        m_Solid.ClearGeometry();
        m_Solid.CopyGeometryFrom(m_Saved);
        m_Solid.m_NextDimNumber = m_NextDim;
        for (int i = 0; i < m_Solid.GetDimCount(); ++i) m_Solid.GetDim(i)->SetFigure(&m_Solid);
    }
    // The operation succeeded: what it built stays.
    void Keep() { m_Kept = true; }

private:
    CSolid& m_Solid;
    CSolid m_Saved;
    DWORD m_NextDim;
    bool m_Kept = false;
};

}  // namespace

CSurface* CSolid::FindFaceAlongRay(CPoint3d* from, CPoint3d* dir, CPoint3d* hit)
{
    if (!from || !dir) return nullptr;
    return FaceAlongRay(*this, *from, *dir, hit, nullptr);
}

int CSolid::DrillHole(CSurface* face, CPoint3d* point, double radius, double depth, int kind, int op)
{
    if (!point) return 1;
    CWorkingSize size(*this);
    if (!size.Enter()) return 1;
    return Drill(*this, face, size(*point), size(radius), size(depth), kind, op, nullptr);
}

int CSolid::CreateHoles(HOLE_STRUCT* hole, int op)
{
    if (CheckHole(hole, false)) return 1;
    if (hole->m_Count1 != 0 || hole->m_Count2 != 0) return CreateHoleArray(hole, op);
    SHolePlace place;
    if (PlaceHole(*this, *hole, place)) return 1;
    const int number = op ? op : m_NextOperation;
    CHoleUndo undo(*this);
    // Back to its own size before the undo would restore it.
    CWorkingSize size(*this);
    if (!size.Enter()) return 1;
    int walls = 1;
    if (Drill(*this, place.face, size(place.c), size(place.r), size(hole->m_Depth->m_Value), hole->m_HoleKind,
              number, &walls))
        return 1;
    size.Leave();
    undo.Keep();
    // Nothing behind the first wall: what was drilled is a through hole.
    if (hole->m_HoleKind == 2 && walls == 1) hole->m_HoleKind = 1;
    AddHoleDims(*this, *hole, place, 1, hole->m_HoleKind, number);
    if (op == 0) RecordHoleStep(*this, *hole);
    return 0;
}

int CSolid::CreateHoleArray(HOLE_STRUCT* hole, int op)
{
    if (CheckHole(hole, true)) return 1;
    SHolePlace place;
    if (PlaceHole(*this, *hole, place)) return 1;
    // One row: along distance 1 when count 1 is given, else along distance
    // 2, of max(count 1, count 2) holes. Documents store both counts and
    // replay them this way, so a second count never makes a grid.
    const bool alongFirst = hole->m_Count1 != 0;
    if (!alongFirst && !hole->m_Step2) return ErrorBox("Parameter Step2==NULL"), 1;
    // The row runs away from its edge: from where the line through the
    // centre parallel to the other edge meets that edge, towards the centre.
    auto away = [&](const CPoint3d& a, const CPoint3d& u, const CPoint3d& other, CPoint3d& dir) {
        const double cross = u.x * other.y - u.y * other.x;
        if (std::fabs(cross) < 1e-9) return 1;
        const CPoint3d w = place.c - a;
        const double s = (w.x * other.y - w.y * other.x) / cross;
        dir = place.c - (a + u * s);
        return dir.Normalize() ? 1 : 0;
    };
    CPoint3d dir;
    if (alongFirst ? away(place.a1, place.u1, place.u2, dir) : away(place.a2, place.u2, place.u1, dir))
        return Impossible();
    const int count = std::max(hole->m_Count1, hole->m_Count2);
    const double step = alongFirst ? hole->m_Step1->m_Value : hole->m_Step2->m_Value;
    const int number = op ? op : m_NextOperation;
    CHoleUndo undo(*this);
    CWorkingSize size(*this);
    if (!size.Enter()) return 1;
    for (int i = 0; i < count; ++i) {
        const CPoint3d centre = place.c + dir * (step * i);
        if (Drill(*this, place.face, size(centre), size(place.r), size(hole->m_Depth->m_Value), hole->m_HoleKind,
                  number, nullptr))
            return 1;
    }
    if (place.face->ApplyTrims()) return 1;
    size.Leave();
    undo.Keep();
    AddHoleDims(*this, *hole, place, 0, hole->m_HoleKind, number);
    if (op == 0) RecordHoleStep(*this, *hole);
    return 0;
}
