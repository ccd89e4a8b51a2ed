/*
 * Sweeps a profile section along a guide, building a solid for each run between real corners and
 * cutting neighbours to a shared mitre plane. Build splits the guide into pieces, stands a copy of
 * the section across the first, then carries it from piece to piece, so the section's position and
 * the joint plane pass from one turn of the loop to the next. The record ties piece ids to solids,
 * which lets a rebuild refill the same solids. UpdateByParams runs that rebuild before the
 * members' own histories and the construction's later steps, because those work on the rebuilt
 * geometry.
 */
#include "solids/profile_construction.h"

#include "curves/figures/contour.h"
#include "curves/figures/fillet.h"
#include "curves/pointlist/line.h"
#include "curves/segments/spline.h"
#include "document/paramfunc.h"
#include "document/vexodoc.h"
#include "geometry/plane.h"
#include "platform/collections.h"
#include "platform/messages.h"
#include "sketch/linksketch.h"
#include "solids/paramdata.h"
#include "solids/profile_common.h"
#include "solids/profile_record.h"
#include "solids/solid.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

IMPLEMENT_SERIAL(CProfileConstruction, CGroup, VERSIONABLE_SCHEMA | 1)

namespace {

constexpr UINT kImpossibleGeometry = 363;
constexpr UINT kMemory = 323;

// A null figure, or one that belongs to no document yet, falls back to the active document.
CVexoDoc* DocOf(const CFigure* f)
{
    return f && f->GetDocument() ? f->GetDocument() : GetActiveDocumentForFigures();
}

// One piece of the simplified guide: a spline and the id of its first
// segment.
struct GuidePiece {
    std::unique_ptr<CSpline> spline;
    // The key under which the record stores and finds this piece's member solid.
    int id = 0;
};

// Reads node 0 unchecked, so the spline must have at least one node.
CPoint3d StartTangent(const CSpline& s)
{
    CPoint3d t = s.m_p7[0].Tangent();
    t.Normalize();
    return t;
}

CPoint3d EndTangent(const CSpline& s)
{
    CPoint3d t = s.m_p7[s.m_n7 - 1].Tangent();
    t.Normalize();
    return t;
}

// Appends the next piece, turned round when it runs towards this one's
// end (a corner arc may run either way).
int Join(CSpline& into, const CSpline& next)
{
    // Returns 1 on failure like the callers expect; an empty spline on either side has no end
    // point to compare.
    if (into.m_n7 < 1 || next.m_n7 < 1) return 1;
    const CPoint3d end = into.m_p7[into.m_n7 - 1].Point();
    CSpline piece(next);
    // The end nearer to the joint must come first. If this piece ends at (10,0,0) and the next
    // runs from (12,2,0) to (10,0,0), the far end is at distance 0, so the copy is reversed; a tie
    // keeps the direction.
    if (end.DistanceTo(piece.m_p7[piece.m_n7 - 1].Point()) < end.DistanceTo(piece.m_p7[0].Point())) piece.Reverse();
    return into.Append(&piece) ? 1 : 0;
}

// The guide's segments as splines, each rounded corner joined with its arc
// and the following segment, then neighbours that continue smoothly joined:
// every joint left is a real corner. A joined piece keeps its first id.
int GuidePieces(CContour& guide, std::vector<GuidePiece>& out)
{
    auto* sketch = dynamic_cast<CLinkSketch*>(&guide);
    if (!sketch) {
        std::vector<std::unique_ptr<CSpline>> splines;
        std::vector<int> ids;
        if (ContourSegmentSplines(&guide, splines, &ids)) return 1;
        for (size_t i = 0; i < splines.size(); ++i) out.push_back({std::move(splines[i]), ids[i]});
    } else {
        // Set when a corner arc has just been joined to the last piece, so that the following
        // segment extends that piece instead of opening a new one.
        bool joinNext = false;
        for (int i = 0; i < sketch->GetLinkCount(); ++i) {
            CLinkLine* link = sketch->GetLink(i);
            if (!link) continue;
            std::unique_ptr<CSpline> s;
            if (link->IsStraight()) {
                const CPoint3d pts[2] = {sketch->GetLinkStartPoint(link), sketch->GetLinkEndPoint(link)};
                // A straight segment shorter than 0.02 gives no spline, since its direction would
                // be unreliable for the joint.
                if (pts[0].DistanceTo(pts[1]) >= 0.02) s = std::make_unique<CSpline>(pts, 2);
            } else if (CLinkLine* l = link->ToSpline()) {
                s.reset(dynamic_cast<CSpline*>(l));
                // ToSpline hands over the object, so one of another type has to be deleted here.
                if (!s) delete l;
            }
            if (s && s->m_n7 >= 2) {
                if (joinNext && !out.empty()) {
                    if (Join(*out.back().spline, *s)) return 1;
                } else {
                    // A new piece takes its link's id; segments joined to it later leave that id
                    // alone, and the member is bound to it.
                    out.push_back({std::move(s), link->m_id});
                }
            }
            joinNext = false;
            // A rounded corner after this segment: its arc joins it, and the
            // next segment joins them.
            if (CFillet* fillet = sketch->FindFillet(link)) {
                std::unique_ptr<CLinkLine> arc(fillet->MakeSpline());
                auto* a = dynamic_cast<CSpline*>(arc.get());
                if (a && a->m_n7 >= 2 && !out.empty()) {
                    if (Join(*out.back().spline, *a)) return 1;
                    // Nothing follows the last link, so an arc there leaves no join pending.
                    joinNext = i + 1 < sketch->GetLinkCount();
                }
            }
        }
    }
    // Smooth continuations become one piece.
    for (size_t i = 1; i < out.size();) {
        const CPoint3d a = EndTangent(*out[i - 1].spline), b = StartTangent(*out[i].spline);
        // The limit is in radians, about 0.017 degrees.
        if (a.AngleTo(b) < 0.0003) {
            if (Join(*out[i - 1].spline, *out[i].spline)) return 1;
            out.erase(out.begin() + static_cast<long>(i));
        } else {
            ++i;
        }
    }
    return out.empty() ? 1 : 0;
}

// A curved piece gets nodes at most `step` apart, so that the swept faces
// and their cuts at the joints follow it closely; straight two-node pieces
// stay as they are.
void Densify(CSpline& s, double step)
{
    // Written as a negated comparison so that a NaN step is refused too.
    if (s.m_n7 <= 2 || !(step > 0)) return;
    // Runs from the last interval to the first, because inserted nodes shift the indices behind
    // them; the intervals still to be visited keep theirs.
    for (int i = s.m_n7 - 2; i >= 0; --i) {
        const double len = s.m_p7[i].Point().DistanceTo(s.m_p7[i + 1].Point());
        // An interval of length 10 with step 3 gives ceil(3.33) = 4, hence three inserts. The caps
        // of 64 parts per interval and 1000 nodes per spline bound the work on long guides.
        const int k = std::min(64, static_cast<int>(std::ceil(len / step)));
        for (int j = k - 1; j >= 1 && s.m_n7 < 1000; --j) s.InsertPointAt(i + static_cast<double>(j) / k);
    }
}

// The guide's plane normal: a sketch's own Z, else the normal of its points,
// else the figure's frame Z.
CPoint3d GuideNormal(CContour& guide)
{
    if (auto* owner = dynamic_cast<CLinkOwner*>(&guide)) {
        CSystemCoord cs;
        owner->GetOwnerFrame(cs);
        CPoint3d z = cs.m_AxisZ;
        // Normalize returns nonzero for a vector it can't normalise, so a degenerate axis falls
        // through to the next source.
        if (!z.Normalize()) return z;
    }
    std::unique_ptr<CLine> line(guide.Approximate(0.1));
    if (line && line->np() >= 3) {
        CPoint3d sum;
        const CPoint3d o = *line->GetPoint(0);
        // Adds the cross products of a fan of triangles from the first point, which works for
        // concave outlines too. For the square (0,0), (1,0), (1,1), (0,1) the two terms give
        // (0,0,2), which normalises to +Z; collinear points give zero and fall through.
        for (int i = 1; i + 1 < line->np(); ++i) sum = sum + (*line->GetPoint(i) - o).Cross(*line->GetPoint(i + 1) - o);
        // The sign depends on the drawing direction, so a normal with negative Z is flipped; both
        // directions then give the same side.
        if (!sum.Normalize()) return sum.z < 0 ? sum * -1.0 : sum;
    }
    CSystemCoord cs;
    guide.GetSystemCoord(cs);
    return cs.m_AxisZ;
}

// Turns the figure about the axis through p by the angle from a to b.
void TurnFromTo(CFigure& f, const CPoint3d& p, const CPoint3d& a, const CPoint3d& b)
{
    CPoint3d axis;
    const double angle = axis.SignedAngle(a, b);
    // Without a usable axis or angle the figure stays as it is, which is the normal case at a
    // straight continuation.
    if (std::fabs(angle) < 1e-12 || axis.Normalize()) return;
    f.Rotate(p, p + axis * 100.0, angle);
}

// Cuts the member's side faces at the plane, keeping the side of `keep`,
// and puts a cap in the plane in place of the cap at that end: the section
// projected along its direction of travel onto the plane.
int CutMember(CSolid& member, const CPlane& plane, const CPoint3d& keep, const CPoint3d& along, CContour& section,
              bool closed, int capIndex, const CPoint3d& outward)
{
    // In a closed section's solid, surfaces 0 and 1 are the caps and the sides start at 2; an open
    // section has no caps, so its sides start at 0.
    const int first = closed ? 2 : 0;
    for (int i = first; i < member.GetSurfaceCount(); ++i) {
        CSurface* face = member.GetSurface(i);
        if (face->LimitByPlane(plane, keep, 0)) return 1;
        face->BuildEdges();
    }
    if (!closed) return 0;
    // The section must stand at the end being cut. Its exact distance from the plane doesn't
    // matter, since the outline is projected along the direction of travel.
    std::unique_ptr<CLine> outline(section.Approximate(0.2));
    if (!outline) return 1;
    const CPoint3d normal(plane.a, plane.b, plane.c);
    CPoint3d on;
    const double nn = normal.Dot(normal);
    if (nn < 1e-18) return 1;
    // The point of the plane nearest to the origin. For 2z - 6 = 0 the normal is (0,0,2), nn is 4
    // and d is -6, so the point is (0,0,2) * 1.5 = (0,0,3).
    on = normal * (-plane.d / nn);
    std::unique_ptr<CLine> projected(ProjectPolylineOnPlane(*outline, along, on, normal));
    if (!projected) return 1;
    auto cap = std::make_unique<CSurface>();
    if (cap->MakePlanarFromPolyline(projected.get())) return 1;
    OrientFace(*cap, outward);
    CSurface* old = member.GetSurface(capIndex);
    if (!old) return 1;
    // The new cap takes over the ID and the slot of the old one, so the face can be found as
    // before the cut; the old surface is deleted after the slot has been refilled.
    cap->ID = old->ID;
    cap->BuildEdges();
    member.m_Surface[static_cast<size_t>(capIndex)] = cap.release();
    delete old;
    return 0;
}

}  // namespace

CProfileConstruction::CProfileConstruction() { m_Name.Format("Profile Construction %d", static_cast<int>(m_ID)); }

void CProfileConstruction::Serialize(CArchive& ar) { CGroup::Serialize(ar); }

int CProfileConstruction::CopyFrom(const CFigure* src)
{
    if (!src) return 1;
    if (!DynamicDowncast<CProfileConstruction>(src)) {
        ErrorBox("Bad src to Copy!");
        return 1;
    }
    return CGroup::CopyFrom(src);
}

CGroup* CProfileConstruction::CreateNew() { return new CProfileConstruction; }

CParamDataProfileConstruction* CProfileConstruction::GetRecord() const
{
    // Null also when the first step carries a record of another type; callers take that as a
    // construction without parameters to build from.
    if (m_ParamFunctions.IsEmpty()) return nullptr;
    auto* step = DynamicDowncast<CParamFunction>(m_ParamFunctions[0]);
    return step ? dynamic_cast<CParamDataProfileConstruction*>(step->GetParamData()) : nullptr;
}

int CProfileConstruction::UpdateFunction(int* failingStep)
{
    // With fewer than two steps there is nothing after the record to run, and a frozen history is
    // left alone; both count as success.
    if (m_ParamFunctions.GetSize() < 2 || (m_Flags & FIG_HISTORY_FROZEN)) return 0;
    return RunParamFunctions(this, 1, "Bad ParamFunction!\nCProfileConstruction::UpdateFunction", failingStep);
}

int CProfileConstruction::UpdateByParams()
{
    CParamDataProfileConstruction* rec = GetRecord();
    if (!rec) return 0;
    // Rebuild mode reuses the members bound in the record and adds no second record step.
    if (Build(rec, 1)) return 1;
    for (int i = 0; i < GetNumElements(); ++i) {
        CFigure* member = GetElement(i);
        int failing = 0;
        // A member's failing step doesn't stop the others or change the result, which comes from
        // the construction's own steps below.
        if (member) member->UpdateFunction(&failing);
    }
    int failing = 0;
    return UpdateFunction(&failing);
}

int CProfileConstruction::EditParams()
{
    if (m_ParamFunctions.IsEmpty()) return 0;
    auto* step = DynamicDowncast<CParamFunction>(m_ParamFunctions[0]);
    CParamDataProfileConstruction* rec = GetRecord();
    if (!step || !rec) return 0;
    // A nonzero result from the editor skips the rebuild, so the members stay as they are. This
    // method returns 0 in either case.
    if (rec->Edit(this) != 0) return 0;
    UpdateByParams();
    return 0;
}

int CProfileConstruction::Relink()
{
    CParamDataProfileConstruction* rec = GetRecord();
    if (!rec) return 1;
    CVexoDoc* doc = DocOf(this);
    auto* guide = dynamic_cast<CLinkOwner*>(rec->GetFirstSourceFigure(doc));
    if (!guide) return 1;
    for (int i = 0; i < GetNumElements(); ++i) {
        auto* member = dynamic_cast<CSolid*>(GetElement(i));
        CLinkLine* link = guide->GetLink(i);
        if (!member || !link) return 1;
        // Stops at the first member that isn't a solid or has no matching link, with the earlier
        // ones already bound again.
        if (rec->SetPrimFigure(member, static_cast<DWORD>(link->m_id))) return 1;
    }
    return 0;
}

double CProfileConstruction::MitrePlane(double halfWidth, CPoint3d* corner, CPlane* plane, CPoint3d* dirIn,
                                        CPoint3d* dirOut)
{
    if (!corner || !dirIn || !dirOut) return 0.0;
    // Works on copies, so the caller's directions keep their lengths.
    CPoint3d a = *dirIn, b = *dirOut;
    if (a.Normalize() || b.Normalize()) return 0.0;
    // The turning angle. Rounding can push the dot product of two unit vectors slightly past 1,
    // where acos would give NaN, hence the clamp.
    const double alpha = std::acos(std::clamp(a.Dot(b), -1.0, 1.0));
    if (alpha < 1e-6 || std::fabs(std::numbers::pi - alpha) < 1e-6) return 0.0;
    // The angle between the two legs at the corner: a turn of 60 degrees leaves 120.
    const double beta = std::numbers::pi - alpha;
    if (std::fabs(beta) < 0.0003) {
        ErrorBox("Imposible geometry!\nrevers direction 180 degree");
        return 0.0;
    }
    // The plane through the corner halving the joint: its normal bisects
    // the two directions.
    CPoint3d n = a + b;
    if (n.Normalize()) return 0.0;
    if (plane) *plane = CPlane(*corner, n);
    // At distance halfWidth from the guide, the mitre plane lies this far along it from the
    // corner. With 30 and a 90 degree turn, tan(45) = 1 gives 30; with a 60 degree turn, 30 /
    // tan(60) gives about 17.3.
    return halfWidth / std::tan(beta / 2.0);
}

int CProfileConstruction::Build(CParamDataProfileConstruction* rec, int rebuild)
{
    if (!rec) return ErrorBox("data=NULL"), 1;
    CVexoDoc* doc = DocOf(this);
    if (!doc) return ErrorBoxId(296), 1;
    auto* profile = dynamic_cast<CContour*>(rec->GetSecondSourceFigure(doc));
    // Everything below moves and turns this copy, so the profile in the document stays where it
    // is.
    std::unique_ptr<CFigure> owned(profile ? profile->Clone(FALSE) : nullptr);
    auto* section = dynamic_cast<CContour*>(owned.get());
    if (!section) return ErrorBox("gener=NULL"), 1;
    auto* guide = dynamic_cast<CContour*>(rec->GetFirstSourceFigure(doc));
    if (!guide) return ErrorBox("guide=NULL"), 1;

    std::vector<GuidePiece> pieces;
    if (GuidePieces(*guide, pieces)) return ErrorBoxId(kImpossibleGeometry), 1;
    const bool closedGuide = guide->IsClosed() != 0;
    const bool closed = section->IsClosed() != 0;
    const int n = static_cast<int>(pieces.size());

    // The rotation comes first, so the two offsets run along the unrotated axes.
    section->Rotate(CPoint3d(0, 0, 0), CPoint3d(0, 0, 100), rec->m_Angle);
    section->Move(CPoint3d(1, 0, 0), rec->m_DeltaX);
    section->Move(CPoint3d(0, 1, 0), rec->m_DeltaY);

    // The section stands across the guide at its start: X across the guide
    // in its plane, Y along the plane normal.
    const CSpline& s0 = *pieces.front().spline;
    const CPoint3d P = s0.m_p7[0].Point(), d = StartTangent(s0);
    const CPoint3d nrm = GuideNormal(*guide);
    CPoint3d X = d.Cross(nrm), Y = nrm;
    if (X.Normalize() || Y.Normalize()) return ErrorBoxId(kImpossibleGeometry), 1;
    // Points back along the guide: with d = (1,0,0) and nrm = (0,0,1), X is (0,-1,0) and Z is
    // (-1,0,0). A guide starting along the normal gives no X and is refused above.
    CPoint3d Z = X.Cross(nrm);
    if (Z.Normalize()) return ErrorBoxId(kImpossibleGeometry), 1;
    CSystemCoord start(P, X, Y, Z);
    if (!start.Orthonormalize()) return ErrorBoxId(kImpossibleGeometry), 1;
    double h = 0.0;
    {
        std::unique_ptr<CLine> outline(section->Approximate(0.2));
        if (!outline) return ErrorBoxId(kImpossibleGeometry), 1;
        // The largest distance from the guide within its plane, offsets included; x from -20 to 30
        // gives 30. It must be measured before the section is placed, while x is still the
        // section's own axis.
        for (int i = 0; i < outline->np(); ++i) h = std::max(h, std::fabs(outline->GetPoint(i)->x));
    }
    // The frame goes with the points: arcs are drawn in their line's own
    // plane, which must stand across the guide as the points do.
    section->TransformFromCS(start);

    double u = 0.0;
    CPlane startPlane;
    for (int k = 0; k < n; ++k) {
        const CSpline& piece = *pieces[static_cast<size_t>(k)].spline;
        const int id = pieces[static_cast<size_t>(k)].id;
        // On a rebuild the solid bound to this piece id is emptied and filled again, so it stays
        // the same figure in the document.
        auto* member = dynamic_cast<CSolid*>(rec->FindPrimFigure(doc, static_cast<DWORD>(id), 0));
        if (member) {
            member->ClearGeometry();
        } else {
            auto made = std::make_unique<CSolid>();
            if (doc->AddFigure(made.get(), 0)) return 1;
            // Ownership is given up after the document has accepted the figure; on failure above,
            // the pointer still deletes it.
            member = made.release();
            AddFigure(member);
            rec->AddPrim(member, static_cast<DWORD>(id), 0);
        }
        const CPoint3d A = piece.m_p7[0].Point(), B = piece.m_p7[piece.m_n7 - 1].Point();
        CPoint3d dA = StartTangent(piece), dB = EndTangent(piece);
        // The last piece of a closed guide meets the first one again.
        const CSpline* next = k + 1 < n ? pieces[static_cast<size_t>(k + 1)].spline.get()
                                        : (closedGuide ? pieces.front().spline.get() : nullptr);
        CPoint3d dNext = next ? StartTangent(*next) : dB;
        double v = 0.0;
        CPlane endPlane;
        if (next && n > 1) {
            CPoint3d corner = B;
            v = MitrePlane(h, &corner, &endPlane, &dB, &dNext);
        }
        if (k == 0) {
            u = 0.0;
            if (closedGuide && n > 1) {
                CPoint3d corner = A, lastEnd = EndTangent(*pieces.back().spline);
                // The first piece has no predecessor in the loop, so its start plane is worked out
                // from the last piece's end; swapping the two directions gives the same plane.
                u = MitrePlane(h, &corner, &startPlane, &dA, &lastEnd);
            }
        }
        CSpline path(piece);
        // With h = 30 the step is 15 until the piece is longer than 6000, where length / 400 takes
        // over and limits the node count.
        Densify(path, std::max(h / 2, piece.GetLength() / 400));
        // The sides must reach past the mitre plane to be cut there. The outermost point needs
        // exactly u, and the extra half is margin: a setback of 30 extends the path by 45.
        if (u > 0) path.Extend(1.5 * u, 0, 0);
        if (v > 0) path.Extend(1.5 * v, 1, 0);

        // The section has to start at the extended path's beginning; it is moved back right after
        // the sweep, because the cuts and the next piece count from the corner.
        section->Move(dA, -1.5 * u);
        CObArray sections;
        sections.Add(section);
        const int failed = member->CreateFromGeneratorsAlongGuide(&sections, &path, 1, rebuild);
        section->Move(dA, 1.5 * u);
        if (failed) return 1;
        if (!member->GetSurface(closed ? 2 : 0)) return 1;
        const double L = piece.GetLength();
        // The point given as `keep` lies well along the member from the corner, on its own side of
        // the plane.
        if (u > 0 && CutMember(*member, startPlane, A + dA * (2 * L), dA, *section, closed, 0, dA * -1.0)) return 1;
        // Carries the section to the piece's far end, facing the end direction, as the end cap's
        // projection needs.
        MoveFigure(*section, A, B);
        TurnFromTo(*section, B, dA, dB);
        if (v > 0 && CutMember(*member, endPlane, B - dB * (2 * L), dB, *section, closed, 1, dB)) return 1;
        // The joint is shared: this piece's end plane and setback are the next one's start values,
        // so both solids are cut by the same plane.
        startPlane = endPlane;
        u = v;
        if (next) TurnFromTo(*section, B, dB, dNext);
    }
    if (rebuild) return 0;
    // Cloned after the loop, when the record already holds the bindings of the members made above.
    CParamData* copy = rec->Clone();
    if (!copy) return ErrorBoxId(kMemory), 1;
    return RecordProfileStep(*this, kStepFrame, copy);
}
