// Minimal straight and tapered extrusions and the sweep of sections along a
// guide, as the section-moving operations need them.
#include "curves/figures/contour.h"
#include "curves/pointlist/line.h"
#include "curves/segments/spline.h"
#include "document/paramfunc.h"
#include "document/vexodoc.h"
#include "history/parametr.h"
#include "platform/messages.h"
#include "sketch/dimens.h"
#include "solids/paramdata.h"
#include "solids/profile_common.h"
#include "solids/solid.h"

#include <cmath>
#include <memory>
#include <vector>

namespace {

// Builds solid faces from contours by straight extrusion, by tapered extrusion and by a sweep
// along a guide. Each contour is split into splines, one side face is made per spline, and closed
// sections also get planar caps. The contour's winding about the direction of travel decides which
// way the side normals point, with holes taking the opposite sign. Faces are held by a unique_ptr
// until AddSurface accepts them. An op of 0 takes the next operation number, and the two straight
// extrusions then also record a step; any other op is used as the number itself.
constexpr UINT kImpossibleGeometry = 363;

CVexoDoc* DocOf(const CFigure* f)
{
    // A figure that is null or belongs to no document falls back to the active document.
    return f && f->GetDocument() ? f->GetDocument() : GetActiveDocumentForFigures();
}

// The line's own +Z (or -Z reversed) in the document's current axes.
CPoint3d ExtrusionDirection(CFigure* line, int reverse)
{
    CSystemCoord frame;
    line->GetSystemCoord(frame);
    // Only a reverse of exactly 1 turns the direction; every other value keeps +Z.
    CPoint3d v(0, 0, reverse == 1 ? -1.0 : 1.0);
    // The direction goes from the line's frame to the world and then into the document's frame;
    // skipping either half would tilt the extrusion whenever that frame is turned.
    v.DirToWorld(frame);
    CSystemCoord doc;
    if (CVexoDoc* d = DocOf(line)) d->GetSystemCoord(doc);
    v.DirToLocal(doc);
    v.Normalize();
    return v;
}

// Side faces of one line between d1 and d2 along e, their normals away from
// the material: outside the outer line, into the holes.
int ExtrudeSides(CSolid& solid, CContour* line, const CPoint3d& e, double d1, double d2, bool hole, int number)
{
    std::vector<std::unique_ptr<CSpline>> splines;
    if (ContourSegmentSplines(line, splines, nullptr)) return 1;
    int w = ContourWinding(line, e);
    // A winding of 0 gives no side to choose, so it is treated as counter-clockwise.
    if (w == 0) w = 1;
    // A counter-clockwise hole has winding 1, which becomes -1 here, so its faces are flipped and
    // look into the hole; a clockwise hole becomes 1 and needs no flip.
    if (hole) w = -w;
    for (auto& s : splines) {
        auto face = std::make_unique<CSurface>();
        if (face->ExtrudeSpline(s.get(), &e, d1, d2)) return 1;
        // s x e points out of a line running counter-clockwise about e.
        if (w < 0) face->FlipNormals();
        if (solid.AddSurface(face.get(), number)) return 1;
        face.release();
    }
    return 0;
}

// Both dimensions start at the line's first point and run along e to their distance. A line
// without a start gets none, and a null parameter just leaves out its own dimension.
void AddDistanceDims(CSolid& solid, CContour* line, const CPoint3d& e, CParametr* dist1, CParametr* dist2, double d1,
                     double d2, int number)
{
    CPoint3d p, t;
    if (line->GetStart(p, t)) return;
    if (dist1) solid.AddDim(new CDimens3D(p, p + e * d1, dist1, 0), number);
    if (dist2) solid.AddDim(new CDimens3D(p, p + e * d2, dist2, 0), number);
}

int AddStep(CSolid& solid, DWORD code, CParamData* record)
{
    // The record is owned from the first line, so it is freed even if creating the step throws.
    // The step in turn is released only once the solid has accepted it.
    std::unique_ptr<CParamData> owned(record);
    auto step = std::make_unique<CParamFunction>(static_cast<int>(code));
    if (step->SetParamData(owned.release())) return 1;
    if (solid.AddParamFunction(step.get())) return 1;
    step.release();
    return 0;
}

// Carries a figure from guide node j - 1 to node j, turning it with the guide.
void CarryAlong(CFigure& f, const CSpline& guide, int j, int mode)
{
    const CPoint7d& a = guide.m_p7[j - 1];
    const CPoint7d& b = guide.m_p7[j];
    const CPoint3d P = b.Point();
    // The shift comes first so that the rotations below can turn about P, the node the figure has
    // just reached.
    MoveFigure(f, a.Point(), P);
    // Mode 1 turns the figure once, by the angle between the two tangents about the axis D that
    // SignedAngle fills in. On a straight stretch the tangents are parallel and give no usable
    // axis, hence the threshold.
    if (mode == 1) {
        CPoint3d D;
        const double angle = D.SignedAngle(a.Tangent(), b.Tangent());
        if (std::fabs(angle) > 1e-12) f.Rotate(P, P + D * 100.0, angle);
    } else if (mode == 0) {
        // Mode 0 splits the change of direction into a turn about the vertical through P and then
        // a tilt about H. Each part is left out if it exceeds a quarter turn (pi/2). Modes other
        // than 0 and 1 only shift the figure.
        CPoint3d H;
        double turn = 0.0, tilt = 0.0;
        H.TurnAngles(a.Tangent(), b.Tangent(), turn, tilt);
        if (std::fabs(turn) <= 1.5707963267948966) f.Rotate(P, P + CPoint3d(0, 0, 100), turn);
        if (std::fabs(tilt) <= 1.5707963267948966) f.Rotate(P, P + H * 100.0, tilt);
    }
}

}  // namespace

int CSolid::ExtrudeContour(CContour* contour, int reverse, CParametr* dist1, CParametr* dist2, int op)
{
    if (!contour) return ErrorBox("gener==NULL"), 1;
    // A missing distance counts as 0, so a lone dist2 of 10 extrudes from 0 to 10, while two
    // missing ones are refused by the next test.
    const double d1 = dist1 ? dist1->m_Value : 0.0, d2 = dist2 ? dist2->m_Value : 0.0;
    if (d2 <= d1) return ErrorBoxId(kImpossibleGeometry), 1;
    const int number = op ? op : m_NextOperation;
    const CPoint3d e = ExtrusionDirection(contour, reverse);
    // Only a closed contour bounds an area to cap; an open one yields side faces alone.
    if (contour->IsClosed()) {
        auto cap = std::make_unique<CSurface>();
        if (MakeSectionCap(*cap, {contour})) return 1;
        // The clone is taken before either cap moves, so d1 and d2 are both measured from the
        // section's own plane.
        std::unique_ptr<CSurface> far(cap->Clone());
        cap->Move(e, d1);
        far->Move(e, d2);
        // Both normals must point out of the material: the near cap against e, the far cap along
        // it.
        OrientFace(*cap, e * -1.0);
        OrientFace(*far, e);
        if (AddSurface(cap.get(), number)) return 1;
        cap.release();
        if (AddSurface(far.get(), number)) return 1;
        far.release();
    }
    if (ExtrudeSides(*this, contour, e, d1, d2, false, number)) return 1;
    AddDistanceDims(*this, contour, e, dist1, dist2, d1, d2, number);
    // The step stores parameter ids, with 0 for a missing one, not the distances, so that a replay
    // can read changed values.
    if (op == 0)
        AddStep(*this, kStepExtrudeContour,
                new CParamDataExtrude(CSelectPrim(contour), dist1 ? dist1->m_Id : 0, dist2 ? dist2->m_Id : 0, 0,
                                      static_cast<BYTE>(reverse)));
    return 0;
}

int CSolid::ExtrudeLines(CObArray* lines, int reverse, CParametr* dist1, CParametr* dist2, int op)
{
    if (!lines) return ErrorBox("lines==NULL"), 1;
    const double d1 = dist1 ? dist1->m_Value : 0.0, d2 = dist2 ? dist2->m_Value : 0.0;
    if (d2 <= d1) return ErrorBoxId(kImpossibleGeometry), 1;
    if (lines->GetSize() == 0) return ErrorBox("No Gener Lines"), 1;
    // The first line is the outer one: it sets the direction and carries the dimensions, and the
    // lines after it are treated as holes.
    auto* first = dynamic_cast<CContour*>(lines->GetAt(0));
    if (!first) return ErrorBox("gener0==NULL"), 1;
    const int number = op ? op : m_NextOperation;
    const CPoint3d e = ExtrusionDirection(first, reverse);
    std::vector<CContour*> contours;
    for (CObject* o : *lines)
        if (auto* c = dynamic_cast<CContour*>(o)) contours.push_back(c);
    auto cap = std::make_unique<CSurface>();
    // All contours go into one cap, so the holes are open in both ends, matching the side faces
    // made for them below.
    if (MakeSectionCap(*cap, contours)) return 1;
    std::unique_ptr<CSurface> far(cap->Clone());
    cap->Move(e, d1);
    far->Move(e, d2);
    OrientFace(*cap, e * -1.0);
    OrientFace(*far, e);
    if (AddSurface(cap.get(), number)) return 1;
    cap.release();
    if (AddSurface(far.get(), number)) return 1;
    far.release();
    // Index 0 is the outer line; every later index passes hole as true, which reverses the sign of
    // its winding.
    for (size_t i = 0; i < contours.size(); ++i)
        if (ExtrudeSides(*this, contours[i], e, d1, d2, i > 0, number)) return 1;
    AddDistanceDims(*this, first, e, dist1, dist2, d1, d2, number);
    if (op == 0) {
        CArray<CFigure*> figures;
        for (CContour* c : contours) figures.Add(c);
        AddStep(*this, kStepExtrudeLines,
                new CParamDataExtrude2(figures, dist1 ? dist1->m_Id : 0, dist2 ? dist2->m_Id : 0, 0,
                                       static_cast<BYTE>(reverse)));
    }
    return 0;
}

// Makes the tapered sides and the far cap; the near cap is left to the caller. Each spline is
// copied to dist1 as the bottom edge, and its nodes are moved to dist2 and inwards to form the top
// edge. The top edges are gathered in order into one polyline, which becomes the outline of the
// far cap.
BYTE CSolid::CreateFromSplineSections(CContour* contour, CPoint3d* dir, CPlane* /*farPlane*/, double angle,
                                      double dist1, double dist2, CPoint3d* /*inner*/, CPoint3d* /*toFirst*/, int op)
{
    if (!contour || !dir) return 1;
    std::vector<std::unique_ptr<CSpline>> splines;
    if (ContourSegmentSplines(contour, splines, nullptr)) return ErrorBox("splines1.GetSize()==0"), 1;
    const int number = op ? op : m_NextOperation;
    CPoint3d e = *dir;
    if (e.Normalize()) return 1;
    int w = ContourWinding(contour, e);
    // A winding of 0 marks the contour as open: its end splines then have no neighbours across the
    // gap, and no far cap is made.
    const bool closed = w != 0;
    if (w == 0) w = 1;
    const double H = dist2 - dist1;
    // The inward shift at the far end: 45 degrees over a height of 10 moves the outline in by 10,
    // and a negative angle widens it instead.
    const double r = std::tan(angle) * H;
    // Inward normal in the section's plane at a node of a spline.
    auto inward = [&](const CPoint3d& tangent) {
        // For a line running counter-clockwise about e the material lies to its left, which is e x
        // tangent: with e = (0,0,1) and tangent (1,0,0) this gives (0,1,0). The factor w turns it
        // round for a clockwise line.
        CPoint3d n = e.Cross(tangent) * static_cast<double>(w);
        n.Normalize();
        return n;
    };
    // The shift of a joint's far point: on both neighbours' offset lines.
    auto mitre = [](const CPoint3d& a, const CPoint3d& b) {
        // For unit normals at a right angle, (0,1,0) and (-1,0,0), k is 1 and the shift is
        // (-1,1,0), which lies 1 away from both edges. For equal normals k is 2 and the shift is
        // the normal itself.
        const double k = 1.0 + a.Dot(b);
        // Nearly opposite normals, as at a line that doubles back, would send the joint off
        // towards infinity, so the first normal is used alone.
        if (k < 1e-6) return a;
        return (a + b) * (1.0 / k);
    };
    const int n = static_cast<int>(splines.size());
    std::vector<CPoint3d> top;
    for (int k = 0; k < n; ++k) {
        CSpline& s = *splines[static_cast<size_t>(k)];
        // In a closed contour the first and last splines are neighbours as well, so the search
        // wraps round.
        const CSpline* prev = (k > 0) ? splines[static_cast<size_t>(k - 1)].get() : (closed ? splines.back().get() : nullptr);
        const CSpline* next = (k + 1 < n) ? splines[static_cast<size_t>(k + 1)].get() : (closed ? splines.front().get() : nullptr);
        std::vector<CPoint3d> farPts;
        for (int i = 0; i < s.m_n7; ++i) {
            CPoint3d m = inward(s.m_p7[i].Tangent());
            // Both faces at a joint call mitre with the earlier spline's normal first, so they
            // reach the same far corner even where mitre falls back to its first argument. A
            // different order could open a gap between them.
            if (i == 0 && prev && prev->m_n7 > 0) m = mitre(inward(prev->m_p7[prev->m_n7 - 1].Tangent()), m);
            if (i == s.m_n7 - 1 && next && next->m_n7 > 0) m = mitre(m, inward(next->m_p7[0].Tangent()));
            farPts.push_back(s.m_p7[i].Point() + e * dist2 + m * r);
        }
        CSpline bottom(s);
        bottom.Move(e, dist1);
        CSpline far(farPts.data(), static_cast<int>(farPts.size()));
        auto face = std::make_unique<CSurface>(&bottom, &far);
        // A constructor returns no error code, so the first node is checked to see whether the
        // face got a grid.
        if (!face->GetNodeAt(0, 0)) return 1;
        // The outward side is taken at the spline's middle node, away from the joints.
        OrientFace(*face, inward(s.m_p7[s.m_n7 / 2].Tangent()) * -1.0);
        if (AddSurface(face.get(), number)) return 1;
        face.release();
        std::unique_ptr<CLine> line(far.Approximate(0.05));
        if (!line) return 1;
        for (int i = 0; i < line->np(); ++i) {
            const CPoint3d p = *line->GetPoint(i);
            // Neighbouring splines share their joint, so a point within 1e-6 of the last one is
            // dropped and the outline gets no zero-length edge.
            if (top.empty() || top.back().DistanceTo(p) > 1e-6) top.push_back(p);
        }
    }
    if (!closed) return 0;
    if (top.size() < 3) return 1;
    // The outline must end where it began; the first point is repeated only if the last spline did
    // not already come back to it.
    if (top.front().DistanceTo(top.back()) > 1e-6) top.push_back(top.front());
    CLine outline(top.data(), static_cast<int>(top.size()));
    auto cap = std::make_unique<CSurface>();
    if (cap->MakePlanarFromPolyline(&outline)) return 1;
    OrientFace(*cap, e);
    if (AddSurface(cap.get(), number)) return 1;
    cap.release();
    return 0;
}

// Sweeps sections along a guide: the side faces come from the original lines, while clones are
// carried node by node to the far end to shape the end cap. Both use the same mode, which has to
// agree for the end cap to meet the sides. The first line is the outer one and the rest are holes.
// Unlike the straight extrusions, it records no step itself.
int CSolid::CreateFromGeneratorsAlongGuide(CObArray* geners, CSpline* guide, int mode, int op)
{
    if (!guide) return ErrorBox("guide==NULL"), 1;
    if (!geners) return ErrorBox("geners==NULL"), 1;
    std::vector<CContour*> lines;
    std::vector<std::unique_ptr<CFigure>> clones;
    for (CObject* o : *geners) {
        auto* c = dynamic_cast<CContour*>(o);
        if (!c) return ErrorBox("gener==NULL"), 1;
        lines.push_back(c);
        clones.emplace_back(c->Clone(FALSE));
        if (!clones.back()) return 1;
    }
    // Two nodes are the least that give the guide a length and a tangent at each end.
    if (lines.empty() || guide->m_n7 < 2) return 1;
    const int number = op ? op : m_NextOperation;
    const CPoint3d T0 = guide->m_p7[0].Tangent();
    const CPoint3d T1 = guide->m_p7[guide->m_n7 - 1].Tangent();
    // The first line alone decides whether the sweep gets caps; a closed one is expected to bring
    // closed holes with it.
    if (lines.front()->IsClosed()) {
        auto start = std::make_unique<CSurface>();
        if (MakeSectionCap(*start, lines)) return 1;
        OrientFace(*start, T0 * -1.0);
        if (AddSurface(start.get(), number)) return 1;
        start.release();
        std::vector<CContour*> carried;
        for (auto& c : clones) {
            // CarryAlong works from node j - 1 to j, so the nodes must be taken in order: a guide
            // of 4 nodes needs the steps 1, 2 and 3.
            for (int j = 1; j < guide->m_n7; ++j) CarryAlong(*c, *guide, j, mode);
            carried.push_back(static_cast<CContour*>(c.get()));
        }
        auto end = std::make_unique<CSurface>();
        if (MakeSectionCap(*end, carried)) return 1;
        // The end cap looks forward along the last tangent, as the start cap looks back along the
        // first, so both face away from the material.
        OrientFace(*end, T1);
        if (AddSurface(end.get(), number)) return 1;
        end.release();
    }
    int w = ContourWinding(lines.front(), T0);
    if (w == 0) w = 1;
    for (size_t l = 0; l < lines.size(); ++l) {
        std::vector<std::unique_ptr<CSpline>> splines;
        if (ContourSegmentSplines(lines[l], splines, nullptr)) return 1;
        // Holes take the opposite of the outer line's sign, without their own winding being
        // measured, so they are expected to run the same way round as the outer line.
        const int lw = l == 0 ? w : -w;
        for (auto& s : splines) {
            auto face = std::make_unique<CSurface>();
            if (face->Sweep(s.get(), guide, mode)) return 1;
            // Along the section x along the guide points out of a section
            // running counter-clockwise about the guide.
            if (lw < 0) face->FlipNormals();
            if (AddSurface(face.get(), number)) return 1;
            face.release();
        }
    }
    return 0;
}
