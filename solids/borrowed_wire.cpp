// Minimal rolled profiles (angle, square tube, channel, round tube) and the
// round tube they are made of, as the profiles along lines need them.
#include "curves/figures/linefig.h"
#include "curves/segments/spline.h"
#include "history/parametr.h"
#include "platform/collections.h"
#include "platform/messages.h"
#include "sketch/dimens.h"
#include "solids/paramdata.h"
#include "solids/solid.h"

#include <memory>
#include <vector>

namespace {

// Builds the closed outlines of rolled sections and turns them into solid geometry with dimensions
// attached to its parameters. CreateProfile checks its parameters, lets MakeProfileOutlines fill a
// list of outlines and extrudes that list; for kind 3 the list stays empty and CreateTube makes
// the two cylinders and two end rings directly. Surfaces and dimensions made in one call carry the
// same operation number. The int results are 0 for success and 1 for failure.
CLineFig* ClosedOutline(std::vector<CPoint3d> pts, double dx, double dy)
{
    // The first point is repeated to close the loop, and before the shift, so that the closing
    // point moves with the others.
    pts.push_back(pts.front());
    for (CPoint3d& p : pts) p = p + CPoint3d(dx, dy, 0);
    return new CLineFig(pts.data(), static_cast<int>(pts.size()));
}

}  // namespace

// Appends to the list and leaves ownership of the new figures with the caller. Kind 3 succeeds
// without adding anything, while an unknown kind returns 1. With centred set, the A by B rectangle
// is centred on the origin: A = 50 and B = 30 shift every point by (-25, -15).
int CSolid::MakeProfileOutlines(CObArray* outlines, int kind, CParametr* a, CParametr* b, CParametr* t, int centred)
{
    if (!outlines || !a || !b || !t) return 1;
    const double A = a->m_Value, B = b->m_Value, T = t->m_Value;
    const double dx = centred ? -A / 2 : 0.0, dy = centred ? -B / 2 : 0.0;
    switch (kind) {
    case 0:  // angle: legs along +X and +Y from the origin
        outlines->Add(ClosedOutline({{0, 0, 0}, {A, 0, 0}, {A, T, 0}, {T, T, 0}, {T, B, 0}, {0, B, 0}}, dx, dy));
        return 0;
    case 1:  // square tube: the outer rectangle and the inner one
        outlines->Add(ClosedOutline({{0, 0, 0}, {A, 0, 0}, {A, B, 0}, {0, B, 0}}, dx, dy));
        // The hole is inset by T on each side: A = 40 and T = 3 put its X range at 3 to 37.
        outlines->Add(ClosedOutline({{T, T, 0}, {A - T, T, 0}, {A - T, B - T, 0}, {T, B - T, 0}}, dx, dy));
        return 0;
    case 2:  // channel: back along +Y at x = 0, flanges along +X
        outlines->Add(ClosedOutline(
            {{0, 0, 0}, {A, 0, 0}, {A, T, 0}, {T, T, 0}, {T, B - T, 0}, {A, B - T, 0}, {A, B, 0}, {0, B, 0}}, dx,
            dy));
        return 0;
    case 3:  // round tube: no outline
        return 0;
    default:
        return 1;
    }
}

int CSolid::CreateTube(CPoint3d* base, CPoint3d* dir, CParametr* diameter, CParametr* wall, CParametr* length, int op)
{
    if (!diameter) return ErrorBox("Parameter Diam==NULL"), 1;
    if (!wall) return ErrorBox("Parameter T==NULL"), 1;
    if (!length) return ErrorBox("Parameter Len==NULL"), 1;
    // An op of 0 means the solid's next operation number.
    const int number = op ? op : m_NextOperation;
    // Without a base the tube starts at the default point, and without a direction it runs along
    // +Z.
    const CPoint3d at = base ? *base : CPoint3d();
    CPoint3d d = dir ? *dir : CPoint3d(0, 0, 1);
    // The direction must be of unit length, because L is used below as a distance along it.
    if (d.Normalize()) return 1;
    // The wall is taken off the radius once: diameter 50 and wall 5 give R = 25 and ri = 20.
    const double R = diameter->m_Value / 2, ri = R - wall->m_Value, L = length->m_Value;
    auto outer = std::make_unique<CSurface>();
    if (outer->MakeCylinder(at, d, R, L, 0.02)) return 1;
    AddSurface(outer.release(), number);
    auto inner = std::make_unique<CSurface>();
    if (inner->MakeCylinder(at, d, ri, L, 0.02)) return 1;
    // The bore must face the opposite way to the outer cylinder, since the material lies between
    // the two.
    inner->FlipNormals();
    AddSurface(inner.release(), number);
    // The rings at both ends, ruled between the two circles.
    CSystemCoord frame(at, d);
    for (int end = 0; end < 2; ++end) {
        CSpline big(CPoint3d(), R, 0.02), small(CPoint3d(), ri, 0.02);
        big.PointsFromCS(frame.m_Origin, frame.m_AxisX, frame.m_AxisY, frame.m_AxisZ);
        small.PointsFromCS(frame.m_Origin, frame.m_AxisX, frame.m_AxisY, frame.m_AxisZ);
        auto ring = std::make_unique<CSurface>(&big, &small);
        if (!ring->GetNodeAt(0, 0)) return 1;
        // Both rings are built at the base; the second is then carried along the axis by the
        // tube's length.
        if (end == 1) ring->Move(d, L);
        CPoint3d n;
        SSurfacePoint p;
        double s0, s1, t0, t1, ss, ts;
        ring->GetGridDomain(s0, s1, t0, t1, ss, ts);
        if (!ring->EvaluateFull((s0 + s1) / 2, (t0 + t1) / 2, p, 3)) {
            // The normal at the middle of the ring must point out of the tube: against d at the
            // base, along d at the far end. With d = (0, 0, 1), a base ring with normal (0, 0, 1)
            // gives k = 1 and is flipped.
            const double k = p.N.Dot(d);
            if ((end == 0 && k > 0) || (end == 1 && k < 0)) ring->FlipNormals();
        }
        AddSurface(ring.release(), number);
    }
    CPoint3d u;
    d.GetPerpendicular(u);
    u.Normalize();
    AddDim(new CDimens3D(at, at + d * L, length, 0), number);
    // The diameter once: a second copy would only be drawn over the first.
    AddDim(new CDimens3D(at + u * R, at - u * R, diameter, 0), number);
    AddDim(new CDimens3D(at + u * R, at + u * ri, wall, 0), number);
    return 0;
}

// For kind 3, a is the diameter and t the wall; b does not shape the tube but must still be given.
int CSolid::CreateProfile(int kind, CParametr* a, CParametr* b, CParametr* t, CParametr* length, int op)
{
    if (!a) return ErrorBox("Parameter a==NULL"), 1;
    if (!b) return ErrorBox("Parameter b==NULL"), 1;
    if (!t) return ErrorBox("Parameter t==NULL"), 1;
    if (!length) return ErrorBox("Parameter Len==NULL"), 1;
    CObArray outlines;
    if (MakeProfileOutlines(&outlines, kind, a, b, t, 0)) return 1;
    const int number = op ? op : m_NextOperation;
    int failed = 0;
    if (kind == 3) {
        CPoint3d base, dir(0, 0, 1);
        failed = CreateTube(&base, &dir, a, t, length, number);
    } else {
        failed = ExtrudeLines(&outlines, 0, nullptr, length, number);
    }
    // CObArray does not delete what it points to, so the outlines are freed here, before the
    // result is looked at, and a failed build frees them too.
    for (CObject* o : outlines) delete o;
    // A build that leaves the solid without a single dimension counts as failed.
    if (failed || GetDimCount() == 0) return 1;
    // The tube has already added its own dimensions. The others are measured from the origin,
    // which is the outline's corner because the outlines were requested uncentred.
    if (kind != 3) {
        const CPoint3d O;
        AddDim(new CDimens3D(O, CPoint3d(a->m_Value, 0, 0), a, 0), number);
        AddDim(new CDimens3D(O, CPoint3d(0, b->m_Value, 0), b, 0), number);
        AddDim(new CDimens3D(O, CPoint3d(t->m_Value, 0, 0), t, 0), number);
    }
    return 0;
}
