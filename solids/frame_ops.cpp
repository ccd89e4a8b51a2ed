// Frames, door frames, solids between two sections, boxes laid along a
// polyline, cladding boxes and the helical steps of spiral stairs.
//
// A frame lies in the XY plane with its outer corner at the origin: the
// profile sketch is drawn in its own XY plane, x across the member from the
// outer edge inwards and y as the depth (which becomes +Z). Each member is
// the profile swept past both ends by an overshoot and cut back by the 45
// degree mitre planes, so neighbouring members meet face to face and the
// four together close the body without end caps.
#include "solids/solid.h"

#include "curves/figures/contour.h"
#include "curves/pointlist/line.h"
#include "curves/segments/spline.h"
#include "geometry/plane.h"
#include "geometry/systemcoord.h"
#include "history/parametr.h"
#include "platform/messages.h"
#include "sketch/dimens.h"
#include "solids/solid_faces.h"
#include "solids/wire_faces.h"
#include "solids/wire_record.h"

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>

namespace {

using PointMap = std::function<CPoint3d(const CPoint3d&)>;

// A new spline through the spline's nodes carried by the map.
CSpline* MappedSpline(const CSpline& spline, const PointMap& map)
{
    if (spline.m_n7 < 2) return nullptr;
    std::vector<CPoint3d> points(static_cast<size_t>(spline.m_n7));
    for (int i = 0; i < spline.m_n7; ++i) points[static_cast<size_t>(i)] = map(spline.m_p7[i].Point());
    return new CSpline(points.data(), spline.m_n7);
}

// Turns about the X axis and about the Z axis by a quarter turn (right-hand
// rule): y goes to z, and x goes to y.
CPoint3d QuarterAboutX(const CPoint3d& p) { return CPoint3d(p.x, -p.z, p.y); }
CPoint3d QuarterAboutZ(const CPoint3d& p) { return CPoint3d(-p.y, p.x, p.z); }

CPlane PlaneThrough(const CPoint3d& a, const CPoint3d& b, const CPoint3d& c)
{
    CPlane plane;
    plane.SetFrom3Points(a, b, c);
    return plane;
}

// Cuts the face by the plane keeping the side of its grid node nearest to
// the point. 0, or 1 when the cut failed (reported).
int KeepNear(CSurface& face, const CPlane& plane, const CPoint3d& point)
{
    return face.LimitByPlane(plane, NearestFaceNode(face, point), 1);
}

// A mirrored copy of the face (scaled by -1 along one axis) keeps its
// material on the same side: the flag turns the normals back.
CSurface* MirroredCopy(const CSurface& face, double sx, double sy)
{
    auto* copy = new CSurface(face);
    copy->Scale(CPoint3d(0, 0, 0), sx, sy, 1.0);
    copy->FlipNormals();
    return copy;
}

// A flat face over the closed curve carried by the map.
int PlanarOver(CSurface& face, CContour* curve, const PointMap& map)
{
    std::unique_ptr<CLine> outline(curve->Approximate(0.1));
    if (!outline || outline->np() < 3) return 1;
    for (int i = 0; i < outline->np(); ++i) *outline->GetPoint(i) = map(*outline->GetPoint(i));
    return face.MakePlanarFromPolyline(outline.get());
}

struct FrameSizes {
    double W = 0.0, H = 0.0, m = 0.0;
};

int CheckFrameArguments(CContour* profile, CParametr* width, CParametr* height, FrameSizes& sizes,
                        const char* where)
{
    if (!profile) return ErrorBox(FormatString("gener==NULL\n%s", where).GetString()), 1;
    if (!width) return ErrorBox("Parameter Width==NULL"), 1;
    if (!height) return ErrorBox("Parameter Height==NULL"), 1;
    sizes.H = height->m_Value;
    sizes.W = width->m_Value;
    if (!(sizes.H > 0.0)) return ErrorBox("height<=0)"), 1;
    if (!(sizes.W > 0.0)) return ErrorBox("width<=0"), 1;
    CBoundBox box;
    profile->GetBoundBox(box);
    sizes.m = std::fabs(box.XMin) + 1.0;
    return 0;
}

// Builds the members of a frame (door: legs cut only at the head and at the
// floor, the head's lower member left out). 0, or 1 at the first failure.
int BuildFrameMembers(CSolid& solid, CContour* profile, const FrameSizes& z, bool door, int number)
{
    const double W = z.W, H = z.H, m = z.m;
    CPoint3d inner;
    const bool hasInner = InnerPointOf(profile, inner);
    std::vector<CSpline*> pieces;
    if (SplitIntoSplines(profile, pieces)) return 1;
    struct Cleanup {
        std::vector<CSpline*>& p;
        ~Cleanup() { DeleteSplines(p); }
    } cleanup{pieces};

    const CPlane lowerLeft = PlaneThrough({0, 0, 0}, {10, 10, 0}, {10, 10, 10});
    const CPlane upperLeft = PlaneThrough({H, 0, 0}, {10, H - 10, 0}, {10, H - 10, 10});
    const CPlane lowerRight = PlaneThrough({W, 0, 0}, {W - 10, 10, 0}, {W - 10, 10, 10});
    const CPlane floor = PlaneThrough({0, 0, 0}, {10, 0, 0}, {0, 0, 10});
    const CPoint3d X(1, 0, 0), Y(0, 1, 0), O(0, 0, 0);

    bool flipVertical = false;
    std::vector<std::unique_ptr<CSpline>> turned;
    for (size_t k = 0; k < pieces.size(); ++k) {
        std::unique_ptr<CSpline> v(MappedSpline(*pieces[k], QuarterAboutX));
        if (!v) return 1;
        auto* member = new CSurface;
        if (member->ExtrudeSpline(v.get(), &Y, -m, H + m)) return delete member, 1;
        if (AddOwnedFace(solid, member, number)) return 1;
        if (door) {
            if (KeepNear(*member, floor, CPoint3d(0, H, 0))) return 1;
        } else if (KeepNear(*member, lowerLeft, CPoint3d(0, H + m, 0))) {
            return 1;
        }
        if (KeepNear(*member, upperLeft, O)) return 1;
        if (k == 0 && hasInner) {
            // The first member tells which way the material lies: a natural
            // normal pointing at the profile's inside turns every member.
            const CPoint3d in = QuarterAboutX(inner);
            CPoint3d towards;
            towards.SetUnitDirectionLen(v->m_p7[0].Point(), in);
            flipVertical = towards.Dot(FaceNormalAt(*member, 1, 1)) > 0.0;
        }
        if (flipVertical) member->FlipNormals();
        CSurface* right = MirroredCopy(*member, -1.0, 1.0);
        if (AddOwnedFace(solid, right, number)) return 1;
        right->Move(X, W);
        turned.push_back(std::move(v));
    }
    for (const auto& v : turned) {
        std::unique_ptr<CSpline> h(MappedSpline(*v, QuarterAboutZ));
        if (!h) return 1;
        auto member = std::make_unique<CSurface>();
        if (member->ExtrudeSpline(h.get(), &X, -m, W + m)) return 1;
        if (!flipVertical) member->FlipNormals();
        if (KeepNear(*member, lowerLeft, CPoint3d(W + m, 0, 0))) return 1;
        if (KeepNear(*member, lowerRight, O)) return 1;
        CSurface* top = MirroredCopy(*member, 1.0, -1.0);
        if (AddOwnedFace(solid, top, number)) return 1;
        top->Move(Y, H);
        if (!door && AddOwnedFace(solid, member.release(), number)) return 1;
    }
    if (door && profile->IsClosed()) {
        // The feet of the legs close them on the floor.
        auto foot = std::make_unique<CSurface>();
        if (PlanarOver(*foot, profile, QuarterAboutX)) return 1;
        if (FaceNormalAt(*foot, 1, 1).y > 0.0) foot->FlipNormals();
        CSurface* right = MirroredCopy(*foot, -1.0, 1.0);
        if (AddOwnedFace(solid, foot.release(), number)) return delete right, 1;
        if (AddOwnedFace(solid, right, number)) return 1;
        right->Move(X, W);
    }
    return 0;
}

}  // namespace

// ---- Frames ----------------------------------------------------------------------------------------

int CSolid::CreateFrame(CContour* profile, CParametr* width, CParametr* height, int op)
{
    FrameSizes sizes;
    if (CheckFrameArguments(profile, width, height, sizes, "CSolid::CreateFrame")) return 1;
    const int number = op ? op : m_NextOperation;
    if (BuildFrameMembers(*this, profile, sizes, false, number)) return 1;
    AddDim(new CDimens3D(CPoint3d(0, 0, 0), CPoint3d(sizes.W, 0, 0), width, 0), number);
    AddDim(new CDimens3D(CPoint3d(0, 0, 0), CPoint3d(0, sizes.H, 0), height, 0), number);
    if (op == 0) return RecordFrameStep(*this, *profile, *width, *height);
    return 0;
}

int CSolid::CreateDoorFrame(CContour* profile, CParametr* width, CParametr* height, int op)
{
    FrameSizes sizes;
    if (CheckFrameArguments(profile, width, height, sizes, "CSolid::CreateDoorFrame")) return 1;
    const int number = op ? op : m_NextOperation;
    return BuildFrameMembers(*this, profile, sizes, true, number);
}

// ---- Two sections ---------------------------------------------------------------------------------

int CSolid::CreateByTwoSections(CContour* section1, CContour* section2, int op)
{
    if (!section1 || !section2) return ErrorBox("gener==NULL"), 1;
    std::vector<CSpline*> first, second;
    SplitIntoSplines(section1, first);
    SplitIntoSplines(section2, second);
    struct Cleanup {
        std::vector<CSpline*>& a;
        std::vector<CSpline*>& b;
        ~Cleanup()
        {
            DeleteSplines(a);
            DeleteSplines(b);
        }
    } cleanup{first, second};
    if (first.empty() || first.size() != second.size())
        return ErrorBox("У Образующих эскизов разная топология"), 1;
    const int number = op ? op : m_NextOperation;
    CPoint3d s1, s2, t;
    if (section1->GetStart(s1, t) || section2->GetStart(s2, t)) return 1;
    CPoint3d d;
    d.SetUnitDirectionLen(s1, s2);

    if (section1->IsClosed()) {
        // The caps lie in each section's own plane, wherever that is.
        const PointMap same = [](const CPoint3d& p) { return p; };
        auto* cap1 = new CSurface;
        if (PlanarOver(*cap1, section1, same)) return delete cap1, 1;
        if (AddOwnedFace(*this, cap1, number)) return 1;
        if (d.Dot(FaceNormalAt(*cap1, 1, 1)) > 0.0) cap1->FlipNormals();
        auto* cap2 = new CSurface;
        if (PlanarOver(*cap2, section2, same)) return delete cap2, 1;
        if (AddOwnedFace(*this, cap2, number)) return 1;
        if (d.Dot(FaceNormalAt(*cap2, 1, 1)) < 0.0) cap2->FlipNormals();
    }
    CPoint3d inner;
    const bool hasInner = InnerPointOf(section1, inner);
    bool flip = false;
    for (size_t i = 0; i < first.size(); ++i) {
        auto* face = new CSurface(first[i], second[i]);
        if (!face->m_Nodes) return delete face, 1;
        if (AddOwnedFace(*this, face, number)) return 1;
        if (i == 0 && hasInner) {
            CPoint3d towards;
            towards.SetUnitDirectionLen(s1, inner);
            flip = towards.Dot(FaceNormalAt(*face, 1, 1)) > 0.0;
        }
        if (flip) face->FlipNormals();
    }
    if (op == 0) RecordTwoSectionsStep(*this, *section1, *section2);
    return 0;
}

// ---- Boxes ---------------------------------------------------------------------------------------------

int CSolid::CreateBoxAlongLine(CLine* line, double width, double height)
{
    if (!line) return ErrorBox("line2p==NULL"), 1;
    const double L = line->GetLength();
    if (!(width > 0.0)) return ErrorBox("dx<=0"), 1;
    if (!(height > 0.0)) return ErrorBox("dy<=0"), 1;
    if (!(L > 0.0) || line->np() < 2) return ErrorBox("dz<=0"), 1;
    const double x = width, y = height, z = L;
    const CPoint3d O(0, 0, 0), Ey(0, y, 0), Ex(x, 0, 0), X(1, 0, 0), Y(0, 1, 0), Z(0, 0, 1);
    struct FaceSpec {
        CPoint3d a, b, dir;
        double dist;
        CPoint3d shift;
        double shiftBy;
        bool flip;
    };
    // z = 0, z = L, x = 0, x = width, y = 0, y = height.
    const FaceSpec faces[6] = {
        {O, Ey, X, x, Z, 0.0, false}, {O, Ey, X, x, Z, z, true},  {O, Ey, Z, z, X, 0.0, true},
        {O, Ey, Z, z, X, x, false},   {O, Ex, Z, z, Y, 0.0, false}, {O, Ex, Z, z, Y, y, true},
    };
    for (const FaceSpec& f : faces) {
        auto* face = new CSurface;
        if (MakeStripFace(*face, f.a, f.b, f.dir, f.dist)) return delete face, 1;
        if (f.shiftBy != 0.0) face->Move(f.shift, f.shiftBy);
        if (AddOwnedFace(*this, face, 0)) return 1;
        if (f.flip) face->FlipNormals();
    }
    // The box's length runs from the first point towards the last: its local
    // Z is that direction, X any perpendicular and Y = Z x X, so the frame
    // stays right-handed and the faces keep their outward normals.
    CPoint3d dir, axisX, axisY;
    if (dir.SetUnitDirectionLen(*line->GetPoint(0), *line->GetPoint(line->np() - 1)) < 1e-9) return 1;
    if (dir.GetPerpendicular(axisX) || axisY.SetUnitCross(dir, axisX)) return 1;
    FromCS(CSystemCoord(*line->GetPoint(0), axisX, axisY, dir));
    return 0;
}

int CSolid::CreateCladdingBox(CPoint3d a, CPoint3d b, CPoint3d c)
{
    CPoint3d u, v;
    if (u.SetUnitDirectionLen(a, b) < 1e-9 || v.SetUnitDirectionLen(a, c) < 1e-9) return 1;
    const CPoint3d p1[2] = {a + u * 50.0, b};
    const CPoint3d p2[2] = {a + v * 50.0, c};
    CSpline first(p1, 2), second(p2, 2);
    first.Reverse();
    second.Reverse();
    CSurface face(&first, &second);
    if (!face.m_Nodes) return 1;
    face.FlipNormals();
    if (CreateCladding(&face, "50", 0)) return 1;
    SetTextureMapping(static_cast<float>(a.DistanceTo(b) / 2.0), 4);
    return 0;
}

// ---- Helical steps ------------------------------------------------------------------------------------

int CSolid::CreateSteps(CContour* section, int n, double angleStep, double riseStep, int op)
{
    if (!section) return ErrorBox("Gener==NULL"), 1;
    const int number = op ? op : m_NextOperation;
    auto placed = [&](int j) {
        const double a = j * angleStep, c = std::cos(a), s = std::sin(a), rise = j * riseStep;
        return PointMap([=](const CPoint3d& p) { return CPoint3d(c * p.x - s * p.y, s * p.x + c * p.y, p.z + rise); });
    };
    if (section->IsClosed()) {
        // The cap at the end of the turn and the one at its start, each
        // facing away from the steps.
        const PointMap first = placed(0), last = placed(n), next = placed(1), before = placed(n - 1);
        CPoint3d inner;
        if (!InnerPointOf(section, inner)) return 1;
        auto* end = new CSurface;
        if (PlanarOver(*end, section, last)) return delete end, 1;
        if (AddOwnedFace(*this, end, number)) return 1;
        if ((last(inner) - before(inner)).Dot(FaceNormalAt(*end, 1, 1)) < 0.0) end->FlipNormals();
        auto* start = new CSurface;
        if (PlanarOver(*start, section, first)) return delete start, 1;
        if (AddOwnedFace(*this, start, number)) return 1;
        if ((next(inner) - first(inner)).Dot(FaceNormalAt(*start, 1, 1)) > 0.0) start->FlipNormals();
    }
    std::vector<CSpline*> pieces;
    if (SplitIntoSplines(section, pieces)) return 1;
    CPoint3d inner;
    const bool hasInner = InnerPointOf(section, inner);
    bool flip = false;
    for (size_t k = 0; k < pieces.size(); ++k) {
        CSpline* piece = pieces[k];
        std::vector<std::unique_ptr<CSpline>> copies;
        std::vector<CSpline*> sections;
        for (int j = 0; j <= n; ++j) {
            copies.emplace_back(MappedSpline(*piece, placed(j)));
            if (!copies.back()) break;
            sections.push_back(copies.back().get());
        }
        auto* face = new CSurface;
        if (sections.size() < 2 || face->MakeRuled(sections, 0)) {
            delete face;
            DeleteSplines(pieces);
            return 1;
        }
        if (AddOwnedFace(*this, face, number)) {
            DeleteSplines(pieces);
            return 1;
        }
        // The first side tells which way the material lies: a normal
        // pointing at the section's inside turns every side.
        if (k == 0 && hasInner) {
            const CPoint3d at = face->GetNodeAt(0, 0)->Point();
            flip = (inner - at).Dot(FaceNormalAt(*face, 1, 1)) > 0.0;
        }
        if (flip) face->FlipNormals();
    }
    DeleteSplines(pieces);
    return 0;
}
