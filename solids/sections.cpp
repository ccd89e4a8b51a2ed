// Small operations other builders compose: strips and swept profiles in the
// solid's own cell face (frames and sashes of windows and doors are built of
// them), the cut of a solid by a plane keeping one side, a square flat face,
// the sections of a solid by a plane as segments and as polylines added to
// the document, the crossing curves of a solid with a surface, and the
// bending and bulging of mesh solids. None of them records a step.
#include "solids/solid.h"

#include "curves/figures/cubspline.h"
#include "curves/figures/linefig.h"
#include "curves/segments/spline.h"
#include "document/vexodoc.h"
#include "geometry/pointrecords.h"
#include "platform/messages.h"
#include "solids/solid_faces.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

constexpr UINT IDS_IMPOSSIBLE_GEOMETRY = 363;  // "Невозможная геометрия"

// A vector that cannot be normalised comes back as zero instead of an error, so a caller can
// detect it by length: a good result has length 1, a failed one 0.
CPoint3d Unit(const CPoint3d& v)
{
    CPoint3d u = v;
    if (u.Normalize()) return CPoint3d(0, 0, 0);
    return u;
}

// The point turned right-handed about the axis through a along the unit
// direction u.
CPoint3d TurnAbout(const CPoint3d& p, const CPoint3d& a, const CPoint3d& u, double angle)
{
    const CPoint3d v = p - a;
    const double c = std::cos(angle), s = std::sin(angle);
    // Rodrigues' rotation: the part of v along u stays, the part across it turns. With u =
    // (0,0,1), v = (1,0,0) and a quarter turn, c = 0 and s = 1, so only u x v = (0,1,0) remains. A
    // u that is not of unit length would scale the result.
    const CPoint3d turned = v * c + u.Cross(v) * s + u * (u.x * v.x + u.y * v.y + u.z * v.z) * (1.0 - c);
    return a + turned;
}

// Turns the points in place, so a caller that still needs the old position must work on a copy.
void TurnLine(CLine& line, const CPoint3d& a, const CPoint3d& u, double angle)
{
    for (int i = 0; i < line.np(); ++i) *line.GetPoint(i) = TurnAbout(*line.GetPoint(i), a, u, angle);
}

double Dot(const CPoint3d& a, const CPoint3d& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The flat cells closing a closed polyline: a fan about its centre point,
// facing along the normal. The cut of a solid by a plane is convex for the
// boxes, bars and profiles windows and doors are made of.
void AppendFanCells(CFace& face, const CLine& loop, const CPoint3d& normal)
{
    int n = loop.np();
    if (n < 3) return;
    // A closed line repeats its first point at the end. Dropping the repeat keeps the mean centre
    // unbiased, and the modulo below closes the ring: a square of 5 stored points gives 4
    // triangles.
    if (loop.IsClosed()) --n;
    if (n < 3) return;
    CPoint3d centre(0, 0, 0);
    for (int i = 0; i < n; ++i) centre = centre + *loop.GetPoint(i);
    centre = centre * (1.0 / n);
    for (int i = 0; i < n; ++i) {
        CPoint3d a = *loop.GetPoint(i), b = *loop.GetPoint((i + 1) % n);
        const CPoint3d cellNormal = (a - centre).Cross(b - centre);
        // The loop may run either way round, so each triangle is checked by itself and its outer
        // points are exchanged when its winding opposes the wanted normal.
        if (Dot(cellNormal, normal) < 0.0) std::swap(a, b);
        if (a.DistanceTo(b) < 1e-9) continue;
        CQuadCell cell;
        const CQuadVertex v0(centre, normal, 0, 0), v1(a, normal, 1, 0), v2(b, normal, 1, 1);
        // A triangle is stored as a quad whose third vertex is given twice.
        cell.SetVertices(v0, v1, v2, v2);
        face.AddCellCopy(&cell);
    }
}

}  // namespace

// ---- Cells ----------------------------------------------------------------------------------

void CSolid::MakeSweptCell(const CPoint3d& p0, const CPoint3d& p1, const CPoint3d& direction, double d,
                           CQuadCell& cell, int flag)
{
    const CPoint3d along = Unit(p1 - p0);
    // The flag picks the side the cell faces; the vertex order is the same for both. With along =
    // (1,0,0) and direction = (0,0,1), flag 0 gives (0,-1,0) and any other value (0,1,0). An edge
    // parallel to the direction gives a zero normal.
    const CPoint3d normal = flag ? direction.Cross(along) : along.Cross(direction);
    // The direction is multiplied as it comes, so d is a true length only when the direction is a
    // unit vector, as AddCellStrip passes it.
    const CPoint3d shift = direction * d;
    const CQuadVertex v0(p0, normal, 0, 0), v1(p1, normal, 1, 0), v2(p1 + shift, normal, 1, 1),
        v3(p0 + shift, normal, 0, 1);
    cell.SetVertices(v0, v1, v2, v3);
}

// Adds one flat cell per profile segment to the cells already in m_CellFace, each running the
// whole way from one point to the other. The ends are left open. A profile of 5 points adds 4
// cells.
BYTE CSolid::AddCellStrip(CLine* profile, CPoint3d* from, CPoint3d* to)
{
    if (!profile) {
        ErrorBox("BAD gener==NULL");
        return 1;
    }
    if (profile->np() < 2) {
        ErrorBox("Too litle point!");
        return 1;
    }
    if (!from || !to) return 1;
    const double length = from->DistanceTo(*to);
    if (!(length > 1e-6)) {
        ErrorBoxId(IDS_IMPOSSIBLE_GEOMETRY);
        return 1;
    }
    const CPoint3d dir = Unit(*to - *from);
    // The profile's frame at the start: Z back along the strip, Y level.
    // A strip running straight up or down has no level direction; X is then
    // the world X axis, so the profile keeps its drawing's orientation.
    const CPoint3d Z = dir * -1.0;
    CPoint3d Y = Z.Cross(CPoint3d(0, 0, 1));
    if (Y.Length() < 1e-9) Y = Z.Cross(CPoint3d(1, 0, 0)) * -1.0;
    Y = Unit(Y);
    const CPoint3d X = Unit(Y.Cross(Z));

    const int first = m_CellFace.GetCellCount();
    const int segments = profile->np() - 1;
    // Room is made before the profile is moved, so this failure returns with the caller's line
    // untouched.
    if (m_CellFace.Resize(first + segments)) return 1;
    profile->PointsFromCS(*from, X, Y, Z);
    for (int i = 0; i < segments; ++i)
        MakeSweptCell(*profile->GetPoint(i), *profile->GetPoint(i + 1), dir, length,
                      *m_CellFace.GetCell(first + i), 0);
    // The caller's own line was placed at the strip's start to build the cells, so it has to be
    // taken back into its local coordinates. A return added between the two conversions would
    // leave it displaced.
    profile->PointsToCS(*from, X, Y, Z);
    m_CellFace.UpdateCells();
    return 0;
}

// Carries a copy of the profile along the guide, builds an overlong strip for each segment and
// trims neighbours to a shared mitre plane. A closed profile also gets a cap at each end. The
// profile must already stand at the guide's start, since it is not placed here. The position of
// the path copy links the steps: start cap, strips in guide order, end cap.
int CSolid::SweepProfileToCells(CLine* profile, CLine* guide)
{
    if (!profile) {
        ErrorBox("profile==NULL");
        return 1;
    }
    if (!guide) {
        ErrorBox("guide==NULL");
        return 1;
    }
    if (profile->np() < 2 || guide->np() < 2) return 1;
    CLine path(*profile);  // the copy travels along the guide
    const bool closed = path.IsClosed();
    const int nq = guide->np();
    auto q = [guide](int i) { return *guide->GetPoint(i); };

    // The first and last segments long enough to carry a strip.
    int firstSeg = -1, lastSeg = -1;
    for (int i = 0; i + 1 < nq; ++i)
        if (q(i).DistanceTo(q(i + 1)) >= 0.001) {
            if (firstSeg < 0) firstSeg = i;
            lastSeg = i;
        }
    if (firstSeg < 0) return 1;

    if (closed) {
        CSurface cap;
        if (cap.MakePlanarFromPolyline(&path)) return 1;
        CFace& cells = cap.GetFace();
        const CQuadCell* c = cells.GetCell(0);
        if (!c) return 1;
        CPoint3d n;
        c->GetMeanNormal(n);
        // The start cap has to face back, against the first usable segment.
        if (Dot(n, q(firstSeg + 1) - q(firstSeg)) > 0.0) cells.FlipNormals();
        if (m_CellFace.Append(cells)) return 1;
    }

    // Decided once, on the first strip of a closed profile, and then applied to every strip, so
    // that the whole tube faces the same way. An open profile has no inside and is never flipped.
    bool flip = false;
    bool havePrevious = false;
    CPlane previousMitre;
    for (int i = 0; i + 1 < nq; ++i) {
        const CPoint3d a = q(i), b = q(i + 1);
        const double len = a.DistanceTo(b);
        if (len < 0.001) continue;
        const CPoint3d dir = Unit(b - a);
        const bool isFirst = i == firstSeg, isLast = i == lastSeg;
        double l = 0.0;
        int farthest = 0;
        for (int k = 0; k < path.np(); ++k) {
            // The largest distance of the profile from the guide is the extra length given to a
            // strip at each inner joint. In a right-angled bend a point 50 off the guide on the
            // outer side needs 50 * tan 45° = 50 more, which this covers.
            const double d = a.DistanceTo(*path.GetPoint(k));
            if (d > l) {
                l = d;
                farthest = k;
            }
        }
        CFace strip;
        if (strip.MakeStripFromPolyline(&path, dir, isFirst ? 0.0 : -l, isLast ? len : len + l)) return 1;
        if (isFirst && closed) {
            CPoint3d inner;
            const CQuadCell* c = strip.GetCell(0);
            if (c && path.GetInnerPoint(inner)) {
                CPoint3d n;
                c->GetMeanNormal(n);
                // A normal pointing towards the inner point means that the strip faces inwards.
                if (Dot(n, inner - c->V0.P) > 0.0) flip = true;
            }
        }
        if (flip) strip.FlipNormals();

        // Carry the profile to the segment's end and turn it half way into
        // the next segment's direction: it then lies in the mitre plane.
        path.Move(dir, len);
        // Without a further usable segment next stays equal to dir, so the sine is 0 and the
        // profile is left square to the last segment, where the end cap is built.
        CPoint3d next = dir;
        for (int j = i + 1; j + 1 < nq; ++j)
            if (q(j).DistanceTo(q(j + 1)) >= 0.001) {
                next = Unit(q(j + 1) - q(j));
                break;
            }
        CPoint3d axis = dir.Cross(next);
        const double sine = axis.Length();
        const double angle = std::atan2(sine, Dot(dir, next));
        CPlane mitre;
        if (sine > 1e-9) {
            axis = axis * (1.0 / sine);
            TurnLine(path, b, axis, angle / 2.0);
            // The plane must be taken between the two half turns, while the profile lies in it:
            // for a 90° bend it stands at 45° here and reaches 90° only after the strip is stored.
            mitre.SetFrom3Points(b, b + axis * 100.0, *path.GetPoint(farthest));
        } else {
            axis = CPoint3d(0, 0, 0);
            // With no bend the joint plane is square to the segment and passes through b.
            mitre = CPlane(dir.x, dir.y, dir.z, -Dot(dir, b));
        }
        // The second argument names the side that stays: the far end b for the joint behind, the
        // near end a for the joint ahead.
        if (havePrevious && strip.CutByPlane(previousMitre, b)) return 1;
        if (!isLast && strip.CutByPlane(mitre, a)) return 1;
        if (m_CellFace.Append(strip)) return 1;
        if (sine > 1e-9) TurnLine(path, b, axis, angle / 2.0);
        previousMitre = mitre;
        havePrevious = true;
    }

    if (closed) {
        CSurface cap;
        if (cap.MakePlanarFromPolyline(&path)) return 1;
        CFace& cells = cap.GetFace();
        const CQuadCell* c = cells.GetCell(0);
        if (!c) return 1;
        CPoint3d n;
        c->GetMeanNormal(n);
        const CPoint3d* before = guide->GetPrevLastPoint();
        const CPoint3d back = before ? *before - q(nq - 1) : q(lastSeg) - q(lastSeg + 1);
        // The end cap has to face onwards, so a normal pointing back along the guide is reversed.
        if (Dot(n, back) > 0.0) cells.FlipNormals();
        if (m_CellFace.Append(cells)) return 1;
    }
    m_CellFace.UpdateCells();
    return 0;
}

// ---- Plane sections ---------------------------------------------------------------------------

int CSolid::SectionAsSolid(CPlane* plane, CPoint3d* keep, int op)
{
    if (!plane || !keep) return 1;
    if (m_CellFace.GetCellCount() > 0) {
        std::vector<CLine*> caps;
        const int failed = m_CellFace.CutByPlane(*plane, *keep, &caps);
        if (!failed) {
            // The cut is closed by flat cells facing away from the kept side.
            CPoint3d normal(plane->a, plane->b, plane->c);
            normal = Unit(normal);
            // For the plane z = 0 and a kept point at z = 5 the value is 5, so the cap faces
            // (0,0,-1).
            if (plane->ValueAt(*keep) > 0.0) normal = normal * -1.0;
            for (const CLine* cap : caps) AppendFanCells(m_CellFace, *cap, normal);
            m_CellFace.UpdateCells();
        }
        // The cut lines belong to this function and are freed on failure as well.
        for (CLine* cap : caps) delete cap;
        return failed;
    }
    if (m_Surface.empty()) return 1;

    std::vector<std::pair<CPoint3d, CPoint3d>> segments;
    for (CSurface* f : m_Surface) f->GetFace().SectionByPlane(*plane, segments);
    if (segments.empty()) {
        InfoBox("Нет пересечения тела с плоскостью!");
        return 1;
    }
    CBoundBox box;
    GetBoundBox(box);
    const double diagonal = VectorLength(box.XMax - box.XMin, box.YMax - box.YMin, box.ZMax - box.ZMin);
    // The section face reaches past the body by a tenth of its diagonal but by at least 1: a
    // diagonal of 200 gives 20, one of 5 gives 1.
    const double margin = std::max(1.0, 0.1 * diagonal);
    auto section = std::make_unique<CSurface>();
    if (section->MakeSectionFaceFromSegments(*plane, segments, *keep, margin)) return 1;
    section->BuildNet(CSurface::kFaceTolerance, 0);

    for (CSurface* f : m_Surface) {
        short found = 0;
        if (f->IntersectSurface(0, section.get(), 0, &found, 0, 0)) {
            // Earlier passes may have left trim lines on other faces, so a failure clears all of
            // them, not just those of the current pair.
            for (CSurface* g : m_Surface) g->DeleteTrimLines();
            section->DeleteTrimLines();
            return 1;
        }
    }
    if (section->m_TrimLine.empty()) {
        for (CSurface* g : m_Surface) g->DeleteTrimLines();
        InfoBox("Нет пересечения тела с плоскостью!");
        return 1;
    }
    if (section->ApplyTrims()) {
        for (CSurface* g : m_Surface) g->DeleteTrimLines();
        section->DeleteTrimLines();
        return 1;
    }

    const double k = plane->ValueAt(*keep);
    // Runs backwards because deleting a face moves the later ones down.
    for (int i = GetSurfaceCount() - 1; i >= 0; --i) {
        CSurface* f = m_Surface[static_cast<size_t>(i)];
        // Trim lines mark a face that the plane crosses. A face without them lies on one side, so
        // a single cell centre off the plane decides whether it goes.
        if (!f->m_TrimLine.empty()) continue;
        const CFace& cells = f->GetFace();
        for (int c = 0; c < cells.GetCellCount(); ++c) {
            CPoint3d centre;
            cells.GetCell(c)->GetCenter(centre);
            const double value = plane->ValueAt(centre);
            // A centre on the plane tells nothing, so the next cell is tried; a face lying wholly
            // in the plane is kept.
            if (std::fabs(value) < 1e-9) continue;
            if ((k > 0.0 && value < 0.0) || (k < 0.0 && value > 0.0)) DeleteSurfaceAt(i);
            break;
        }
    }
    // The loop above needs the trim lines to recognise crossed faces, so they are dropped only
    // now.
    for (CSurface* f : m_Surface) f->DeleteTrimLines();
    for (CSurface* f : m_Surface) {
        SSurfacePoint nearest;
        f->NearestNode(*keep, nearest);
        f->LimitByPlane(*plane, nearest.P, 0);
    }
    section->DeleteTrimLines();
    return AddSurface(section.release(), op);
}

// The square is centred on the foot of the point on the plane. With side 10 the first edge lies 5
// before the centre along v, and the strip of width 10 ends 5 beyond it.
int CSolid::AddSquareFace(CPoint3d* point, double side, CPlane* plane, int op)
{
    if (!point || !plane || !(side > 0.0)) return 1;
    CPoint3d n = Unit(CPoint3d(plane->a, plane->b, plane->c));
    CPoint3d F;
    if (plane->IntersectLineDir(*point, n, F)) return 1;
    CPoint3d u;
    if (n.GetPerpendicular(u) || u.Normalize()) return 1;
    const CPoint3d v = Unit(n.Cross(u));
    LINE_2P segment;
    segment.p1 = F - u * (side / 2) - v * (side / 2);
    segment.p2 = F + u * (side / 2) - v * (side / 2);
    auto face = std::make_unique<CSurface>();
    if (face->MakeStrip(&segment, &v, side)) return 1;
    AddSurface(face.release(), op);
    return 0;
}

// Mesh cells take precedence over faces. Without them each face is tessellated before it is cut,
// to the step, or to the default tolerance when the step is not positive.
int CSolid::SectionByPlane(const CPlane& plane, std::vector<std::pair<CPoint3d, CPoint3d>>& pairs, double step)
{
    if (m_CellFace.GetCellCount() > 0) return m_CellFace.SectionByPlane(plane, pairs);
    for (CSurface* f : m_Surface) {
        if (f->EnsureTessellated(step > 0.0 ? step : CSurface::kFaceTolerance)) return 1;
        if (f->GetFace().SectionByPlane(plane, pairs)) return 1;
    }
    return 0;
}

// The curves put in out are allocated here and pass to the caller, including those already added
// when a later face fails. Faces that give fewer than two points add nothing, so 0 with no new
// curves means no crossing.
int CSolid::IntersectWithSurface(CSurface* surface, std::vector<CCubSpline*>& out)
{
    if (!surface) return 1;
    for (CSurface* f : m_Surface) {
        CSpline curve;
        if (f->IntersectToSpline(surface, &curve)) return 1;
        if (curve.m_n7 < 2) continue;
        out.push_back(new CCubSpline(curve.m_p7, curve.m_n7));
    }
    return 0;
}

// Cuts the solid into loose segments, chains them into polylines and adds each to the document as
// an undoable figure. An empty section returns 1, just like a failure.
int CSolid::AddSectionContours(const CPlane& plane, CVexoDoc* doc, std::FILE* log, int* added)
{
    if (added) *added = 0;
    if (!doc) return 1;
    double step = 1.0;
    // The display tolerance is held between 0.001 and 1, so 5 becomes 1 and 0.0001 becomes 0.001.
    if (CView3d* view = doc->GetView3d()) step = std::min(1.0, std::max(1e-3, CSurface::DisplayTolerance(view)));
    std::vector<std::pair<CPoint3d, CPoint3d>> segments;
    if (SectionByPlane(plane, segments, step) || segments.empty()) return 1;

    CPoint3d p1, p2, p3;
    plane.GetThreePoints(p1, p2, p3);
    const CPoint3d Z = Unit(CPoint3d(plane.a, plane.b, plane.c));
    CPoint3d X = p2 - p1;
    X = Unit(X - Z * Dot(X, Z));
    // A length below 0.5 can only be the zero that Unit returns on failure; any perpendicular to Z
    // then serves as X.
    if (X.Length() < 0.5 && Z.GetPerpendicular(X) == 0) X = Unit(X);
    const CPoint3d Y = Unit(Z.Cross(X));

    CPointList list;
    for (const auto& [a, b] : segments) {
        CQuadVertex va, vb;
        va.P = a;
        vb.P = b;
        if (list.Append(va, vb)) return 1;
    }
    // Each pass must take the chained points out of the list, or the loop would not end; separate
    // outlines become separate figures.
    while (list.GetCount() > 0) {
        auto line = std::make_unique<CLineFig>();
        list.ChainIntoLine(*line);
        if (line->np() < 2) return 1;
        line->SetCS(p1, X, Y, Z);
        // Both ends are copied while the line is still owned here, for the log written after the
        // document has taken it.
        CPoint3d first = *line->GetPoint(0), last = *line->GetPoint(line->np() - 1);
        CLineFig* figure = line.release();
        if (doc->AddFigure(figure, 1) != 0) {
            // The document did not accept the figure, so it is still this function's to free.
            delete figure;
            return 1;
        }
        doc->UndoCollectAdded(figure);
        if (added) ++*added;
        if (log) {
            first.ToLocalAxes(p1, X, Y, Z);
            last.ToLocalAxes(p1, X, Y, Z);
            std::fprintf(log, "X=%6.1f   | Y1=%6.1f   | Y2=%6.1f\n", first.x, first.y, last.y);
            std::fprintf(log, "------------------------------------------------\n");
        }
    }
    return 0;
}

// ---- Mesh solids bent and bulged ----------------------------------------------------------------

int CSolid::BendCells(CFigure* curve)
{
    if (m_CellFace.GetCellCount() == 0) {
        ErrorBox("Изгиб Только для сетки!");
        return 1;
    }
    if (!curve) return 1;
    // The curve is reduced to a polyline at the model tolerance, and at least two points are
    // needed to give the bend a direction.
    std::unique_ptr<CLine> line(curve->Approximate(g_ModellTolerance));
    if (!line || line->np() < 2) return 1;
    m_CellFace.Bend(*line);
    return 0;
}

int CSolid::BulgeCells(CSurface* surface)
{
    if (m_CellFace.GetCellCount() == 0) {
        ErrorBox("Изгиб Только для сетки!");
        return 1;
    }
    if (!surface) return 1;
    m_CellFace.Bulge(surface->GetFace());
    return 0;
}
