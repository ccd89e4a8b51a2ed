// The primitive solids, block and cylinder, and the flat faces they are
// made of. Every construction operation takes its operation number last:
// 0 builds a new step (its faces and dimensions numbered with the solid's
// next operation) and records it; any other number replays that step and
// records nothing. Operations never clear the solid and roll nothing back.
#include "solids/solid.h"

#include "curves/figures/contour.h"
#include "curves/figures/linefig.h"
#include "curves/segments/splinemath.h"
#include "history/parametr.h"
#include "platform/messages.h"
#include "sketch/dimens.h"
#include "solids/solid_faces.h"
#include "solids/solid_record.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

namespace {

constexpr UINT kStrImpossibleGeometry = 363;  // "Невозможная геометрия"

}  // namespace

int MakeStripFace(CSurface& face, const CPoint3d& a, const CPoint3d& b, const CPoint3d& dir, double distance)
{
    CPoint3d d = dir;
    if (d.Normalize()) return 1;
    if (face.Create(2, 2)) return 1;
    const CPoint3d shift = d * distance;
    face.GetNodeAt(0, 0)->SetPoint(a);
    face.GetNodeAt(1, 0)->SetPoint(b);
    face.GetNodeAt(0, 1)->SetPoint(a + shift);
    face.GetNodeAt(1, 1)->SetPoint(b + shift);
    if (face.Rebuild(1)) return 1;
    face.m_Type = SURFACE_PLANE;
    return 0;
}

int MakeDiscFace(CSurface& face, const CPoint3d& centre, const CPoint3d& normal, double radius, double tolerance)
{
    CPoint3d Z = normal * -1.0;
    if (Z.Normalize() || !(radius > 0.0) || !std::isfinite(radius)) return 1;
    CPoint3d X;
    if (Z.GetPerpendicular(X) || X.Normalize()) return 1;
    CPoint3d Y = Z.Cross(X);
    if (Y.Normalize()) return 1;
    // Enough points on the circle for the chord error, within the grid's
    // limit, and never fewer than a circle spline has (16 spans): a disc of
    // a small cylinder, whose chord is a good share of its radius, took 8
    // and read 4e-4 of its area short of its circle.
    const double tol = tolerance > 0.0 ? std::min(tolerance, radius) : 0.02;
    const double step = 2.0 * std::acos(std::max(-1.0, 1.0 - tol / radius));
    int n = step > 0.0 ? static_cast<int>(std::ceil(2.0 * std::numbers::pi / step)) : 16;
    n = std::clamp(n, SplineCircleNodeCount(radius, tol) - 1, CSurface::kMaxGrid - 1);
    // Grid line t = 1 runs counter-clockwise about Z round the circle, line
    // t = 2 sits at the centre: s x t is then Z, against the given normal.
    if (face.Create(n + 1, 2)) return 1;
    for (int i = 0; i <= n; ++i) {
        const double a = 2.0 * std::numbers::pi * (i % n) / n;
        face.GetNodeAt(i, 0)->SetPoint(centre + X * (radius * std::cos(a)) + Y * (radius * std::sin(a)));
        face.GetNodeAt(i, 1)->SetPoint(centre);
    }
    if (face.Rebuild(1)) return 1;
    face.m_Type = SURFACE_PLANE;
    return 0;
}

// ---- Block ---------------------------------------------------------------------------------

int CSolid::CreateBlock(CPoint3d* corner, CParametr* dx, CParametr* dy, CParametr* dz, int op)
{
    if (!dx || !dy || !dz) {
        ErrorBox("Parameter==NULL");
        return 1;
    }
    const double x = dx->m_Value, y = dy->m_Value, z = dz->m_Value;
    if (!(x > 0.0)) return ErrorBox("dx<=0"), 1;
    if (!(y > 0.0)) return ErrorBox("dy<=0"), 1;
    if (!(z > 0.0)) return ErrorBox("dz<=0"), 1;
    const int number = op ? op : m_NextOperation;
    const CPoint3d O(0, 0, 0), Ey(0, y, 0), Ex(x, 0, 0);
    const CPoint3d X(1, 0, 0), Y(0, 1, 0), Z(0, 0, 1);

    // Bottom, top, the sides x = 0 and x = dx, the sides y = 0 and y = dy;
    // flipped where the natural normal points into the block.
    struct FaceSpec {
        CPoint3d a, b, dir;
        double dist;
        CPoint3d shift;
        double shiftBy;
        bool flip;
    };
    const FaceSpec faces[6] = {
        {O, Ey, X, x, Z, 0.0, false}, {O, Ey, X, x, Z, z, true},  {O, Ey, Z, z, X, 0.0, true},
        {O, Ey, Z, z, X, x, false},   {O, Ex, Z, z, Y, 0.0, false}, {O, Ex, Z, z, Y, y, true},
    };
    for (const FaceSpec& f : faces) {
        auto* face = new CSurface;
        MakeStripFace(*face, f.a, f.b, f.dir, f.dist);
        if (f.shiftBy != 0.0) face->Move(f.shift, f.shiftBy);
        if (AddSurface(face, number)) {
            delete face;
            return 1;
        }
        if (f.flip) face->FlipNormals();
    }
    AddDim(new CDimens3D(O, Ex, dx, 0), number);
    AddDim(new CDimens3D(O, Ey, dy, 0), number);
    AddDim(new CDimens3D(O, CPoint3d(0, 0, z), dz, 0), number);

    const CPoint3d at = corner ? *corner : O;
    if (op == 0) {
        MoveTo(O, at);
    } else {
        // A replay puts the geometry back at the corner; the solid's frame
        // was placed when the step was first made and stays where it is.
        CPoint3d dir;
        const double len = dir.SetUnitDirectionLen(O, at);
        if (len > 1e-12) {
            m_CellFace.Move(dir, len);
            for (CSurface* f : m_Surface) f->Move(dir, len);
            for (CContour* c : m_Contours) c->Move(dir, len);
            for (CDimens3D* d : m_Dimensions) d->Move(dir, len);
        }
    }
    if (op == 0) RecordBlockStep(*this, at, *dx, *dy, *dz);
    return 0;
}

// ---- Cylinder -----------------------------------------------------------------------------------

int CSolid::CreateCylinder(CPoint3d* base, CParametr* diameter, CParametr* height, int op)
{
    if (!diameter) {
        ErrorBox("Parameter Diametr==NULL");
        return 1;
    }
    if (!height) {
        ErrorBox("Parameter Height==NULL");
        return 1;
    }
    const int number = op ? op : m_NextOperation;
    const double r = diameter->m_Value / 2.0, h = height->m_Value;
    const CPoint3d at = base ? *base : CPoint3d(0, 0, 0);
    const CPoint3d axis(0, 0, 1);

    // The circles' chord: a fiftieth of a millimetre, but no finer than a
    // fifty-thousandth of the radius, where a kilometre-wide cylinder would
    // otherwise take a thousand points round that no mesh can be cut from.
    const double chord = std::max(0.02, 2e-5 * std::fabs(r));
    auto side = std::make_unique<CSurface>();
    // A radius or height the builders cannot take (none, too small for
    // their arithmetic) is said, not passed over in silence.
    if (side->MakeCylinder(at, axis, r, h, chord)) return ErrorBoxId(kStrImpossibleGeometry), 1;
    if (AddSurface(side.get(), number)) return 1;
    CSurface* mantle = side.release();

    auto top = std::make_unique<CSurface>();
    if (MakeDiscFace(*top, at, axis, r, chord)) return ErrorBoxId(kStrImpossibleGeometry), 1;
    top->Move(axis, h);
    if (AddSurface(top.get(), number)) return 1;
    top.release()->FlipNormals();

    auto bottom = std::make_unique<CSurface>();
    if (MakeDiscFace(*bottom, at, axis, r, chord) || AddSurface(bottom.get(), number)) return 1;
    bottom.release();

    auto* line = new CLineFig(CPoint3d(0, 0, 0), CPoint3d(0, 0, h));
    line->MoveTo(CPoint3d(0, 0, 0), at);
    AddContour(line);

    const SSurfaceNode* n0 = mantle->GetNodeAt(0, 0);
    const SSurfaceNode* n1 = mantle->GetNodeAt(0, 1);
    if (n0 && n1) AddDim(new CDimens3D(n0->Point(), n1->Point(), height, 0), number);
    AddDim(new CDimens3D(at + CPoint3d(r, 0, 0), at - CPoint3d(r, 0, 0), diameter, 0), number);

    if (op == 0) return RecordCylinderStep(*this, at, *diameter, *height);
    return 0;
}
