// The rift: a groove of half-round section milled into a face along an axis
// lying on it, with quarter-round ends.
#include "solids/solid.h"

#include "curves/figures/contour.h"
#include "curves/segments/spline.h"
#include "platform/messages.h"

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace {

constexpr UINT kStrImpossibleGeometry = 363;  // "Невозможная геометрия"
const char* const kOutside = "Рифт выходит за границы поверхности";

// The point's foot on the face; false when the point lies beside the face
// (its nearest face point is a border point, not the foot of a normal) or
// in a region a cut-out removed.
bool FootOnFace(CSurface& face, const CPoint3d& p, SSurfacePoint& out)
{
    SParamRange range;
    face.GetParamRange(range, 0);
    if (face.ProjectPoint(p, range, 0.1, out)) return false;
    CPoint3d n = out.N;
    if (n.Normalize()) return false;
    const CPoint3d off = p - out.P;
    const CPoint3d along = off - n * off.Dot(n);
    if (along.Length() > 0.1) return false;
    for (const CTrimLineList& group : face.GetCutoutGroups())
        if (face.IsKeptByTrims(out.s, out.t, group) == 0) return false;
    return true;
}

}  // namespace

int CSolid::CreateRift(int faceId, CContour* axis, double radius, int op)
{
    if (!axis) {
        ErrorBox("axis==NULL!\nCSolid::CreateRift");
        return 1;
    }
    CSurface* face = GetSurfaceById(static_cast<DWORD>(faceId));
    if (!face) {
        ErrorBox("Bad SurfId!\nCSolid::CreateRift");
        return 1;
    }
    CPoint3d start, end, dir;
    if (axis->GetStart(start, dir) || axis->GetEnd(end, dir)) return 1;
    if (!(radius > 0.0)) {
        ErrorBox("r<=0");
        return 1;
    }
    SSurfacePoint a, b;
    if (!FootOnFace(*face, start, a) || !FootOnFace(*face, end, b)) {
        ErrorBox(kOutside);
        return 1;
    }
    const double L = a.P.DistanceTo(b.P);
    // The two quarter-round ends need the axis to be longer than the groove
    // is wide.
    if (!(L > 2.0 * radius)) {
        ErrorBoxId(kStrImpossibleGeometry);
        return 1;
    }
    CPoint3d X = b.P - a.P, Z = a.N;
    if (X.Normalize() || Z.Normalize()) return ErrorBoxId(kStrImpossibleGeometry), 1;
    CPoint3d Y = Z.Cross(X);
    if (Y.Normalize()) return ErrorBoxId(kStrImpossibleGeometry), 1;
    Z = X.Cross(Y);

    // Half the outline in the face's plane (x along the axis, y across),
    // turned about the axis in five steps down to the other half.
    const double r = radius, k = 1.0 - std::sqrt(0.5), h = std::sqrt(0.5);
    const double profile[7][2] = {{L, 0.0},     {L - k * r, -h * r}, {L - r, -r}, {L / 2.0, -r},
                                  {r, -r},      {k * r, -h * r},     {0.0, 0.0}};
    std::vector<std::unique_ptr<CSpline>> sections;
    for (int step = 0; step <= 4; ++step) {
        const double angle = step * std::numbers::pi / 4.0;
        CPoint3d points[7];
        for (int i = 0; i < 7; ++i) {
            const double x = profile[i][0], y = profile[i][1];
            points[i] = a.P + X * x + Y * (y * std::cos(angle)) + Z * (y * std::sin(angle));
        }
        sections.push_back(std::make_unique<CSpline>(points, 7));
        if (sections.back()->m_n7 != 7) return ErrorBox("Проблемма с памятью!"), 1;
    }
    std::vector<CSpline*> chain;
    for (auto& s : sections) chain.push_back(s.get());

    auto groove = std::make_unique<CSurface>();
    if (groove->MakeRuled(chain, 0)) return ErrorBoxId(kStrImpossibleGeometry), 1;
    groove->FlipNormals();
    const int number = op ? op : m_NextOperation;
    if (AddSurface(groove.get(), number)) return 1;
    groove.release();

    // The groove's outline on the face: the first and the last section.
    std::vector<CSpline*> outline{sections.front().get(), sections.back().get()};
    const CPoint3d inner = a.P + X * r;
    if (face->AddCutout(outline, &inner)) return 1;
    return 0;
}
