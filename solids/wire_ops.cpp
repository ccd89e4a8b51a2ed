// The long, thin parts of a construction: a round wire bent along a guide,
// a round tube, rolled profiles (angle, square tube, channel, round tube), a
// sheet-metal part along a generator line and a cladding slab laid on a
// face. Each takes its operation number last: 0 builds a new step (faces and
// dimensions numbered with the solid's next operation) and records it where
// the operation has a step; any other number replays and records nothing. A
// failure leaves the faces made so far and records nothing.
#include "solids/solid.h"

#include "curves/figures/contour.h"
#include "curves/pointlist/line.h"
#include "curves/segments/spline.h"
#include "document/vexodoc.h"
#include "history/parametr.h"
#include "platform/messages.h"
#include "sketch/dimens.h"
#include "solids/solid_faces.h"
#include "solids/wire_faces.h"
#include "solids/wire_record.h"
#include "surfaces/trimline.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

namespace {

constexpr UINT IDS_IMPOSSIBLE_GEOMETRY = 363;  // "Невозможная геометрия"
constexpr double kCircleChord = 0.02;

// The unit perpendicular the dimensions across a round section lie along.
CPoint3d Across(const CPoint3d& dir)
{
    CPoint3d u;
    if (dir.GetPerpendicular(u) || u.Normalize()) return CPoint3d(1, 0, 0);
    return u;
}

// A flat ring between the circles of radius outer and inner about the
// centre, in the plane square to normal; like the disc faces its natural
// normal points against normal.
int MakeRingFace(CSurface& face, const CPoint3d& centre, const CPoint3d& normal, double outer, double inner)
{
    CPoint3d Z = normal * -1.0;
    if (Z.Normalize() || !(outer > 0.0) || !(inner > 0.0) || !(inner < outer)) return 1;
    CPoint3d X;
    if (Z.GetPerpendicular(X) || X.Normalize()) return 1;
    CPoint3d Y = Z.Cross(X);
    if (Y.Normalize()) return 1;
    const double step = 2.0 * std::acos(std::max(-1.0, 1.0 - std::min(kCircleChord, outer) / outer));
    int n = step > 0.0 ? static_cast<int>(std::ceil(2.0 * std::numbers::pi / step)) : 8;
    n = std::clamp(n, 8, CSurface::kMaxGrid - 1);
    if (face.Create(n + 1, 2)) return 1;
    for (int i = 0; i <= n; ++i) {
        const double a = 2.0 * std::numbers::pi * (i % n) / n;
        const CPoint3d radial = X * std::cos(a) + Y * std::sin(a);
        face.GetNodeAt(i, 0)->SetPoint(centre + radial * outer);
        face.GetNodeAt(i, 1)->SetPoint(centre + radial * inner);
    }
    if (face.Rebuild(1)) return 1;
    face.m_Type = SURFACE_PLANE;
    return 0;
}

// Signed area of a closed outline in the XY plane (counter-clockwise > 0).
double SignedAreaXY(CContour* outline)
{
    std::unique_ptr<CLine> line(outline->Approximate(0.01));
    if (!line || line->np() < 3) return 0.0;
    double sum = 0.0;
    for (int i = 0; i + 1 < line->np(); ++i) {
        const CPoint3d& a = *line->GetPoint(i);
        const CPoint3d& b = *line->GetPoint(i + 1);
        sum += a.x * b.y - b.x * a.y;
    }
    return sum / 2.0;
}

// The closed outlines (the first the outer one, the others holes in it)
// lying in the plane z = 0 made into a prism up to z = length: a wall strip
// per straight piece, the section as bottom and top. 0, or 1 on failure.
int ExtrudeOutlines(CSolid& solid, const std::vector<CContour*>& outlines, double length, int number)
{
    if (outlines.empty() || !(length > 0.0)) return 1;
    const CPoint3d Z(0, 0, 1);
    for (size_t k = 0; k < outlines.size(); ++k) {
        CContour* outline = outlines[k];
        const double area = SignedAreaXY(outline);
        // Walls face out of the material: along (b - a) x Z for an outer
        // outline running counter-clockwise and a hole running clockwise.
        const bool flip = (k == 0) != (area > 0.0);
        const int n = outline->GetPointCount();
        for (int i = 0; i + 1 < n; ++i) {
            const CPoint3d a = *outline->GetPoint(i), b = *outline->GetPoint(i + 1);
            if (a.DistanceTo(b) < 1e-9) continue;
            auto* wall = new CSurface;
            if (MakeStripFace(*wall, a, b, Z, length)) {
                delete wall;
                return 1;
            }
            if (AddOwnedFace(solid, wall, number)) return 1;
            if (flip) wall->FlipNormals();
        }
    }
    std::vector<CContour*> list(outlines);
    auto* bottom = new CSurface;
    if (bottom->MakeFromGenerators(&list)) {
        delete bottom;
        return 1;
    }
    auto* top = new CSurface(*bottom);
    top->Move(Z, length);
    if (AddOwnedFace(solid, bottom, number)) {
        delete top;
        return 1;
    }
    if (FaceNormalAt(*bottom, 1, 1).z > 0.0) bottom->FlipNormals();
    if (AddOwnedFace(solid, top, number)) return 1;
    if (FaceNormalAt(*top, 1, 1).z < 0.0) top->FlipNormals();
    return 0;
}

}  // namespace

// ---- Wire ------------------------------------------------------------------------------------------

int CSolid::CreateWire(CContour* guide, CParametr* diameter, int op)
{
    if (!diameter) return ErrorBox("Parameter Diameter==NULL"), 1;
    if (!guide) return ErrorBox("guide==NULL"), 1;
    const double r = diameter->m_Value / 2.0;
    if (!(r > 0.0)) return ErrorBox("rad<=0"), 1;
    const int number = op ? op : m_NextOperation;

    CPoint3d P0, T0, P1, T1;
    if (guide->GetStart(P0, T0) || guide->GetEnd(P1, T1) || T0.Normalize() || T1.Normalize()) return 1;

    auto* start = new CSurface;
    if (MakeDiscFace(*start, P0, T0, r, kCircleChord)) {
        delete start;
        return 1;
    }
    if (AddOwnedFace(*this, start, number)) return 1;
    auto* end = new CSurface;
    if (MakeDiscFace(*end, P1, T1, r, kCircleChord)) {
        delete end;
        return 1;
    }
    if (AddOwnedFace(*this, end, number)) return 1;
    end->FlipNormals();

    std::vector<CSpline*> pieces;
    if (SplitIntoSplines(guide, pieces)) return 1;
    for (CSpline* piece : pieces) {
        auto* tube = new CSurface;
        if (tube->MakePipeSpline(piece, r)) {
            delete tube;
            DeleteSplines(pieces);
            return 1;
        }
        if (AddOwnedFace(*this, tube, number)) {
            DeleteSplines(pieces);
            return 1;
        }
    }
    DeleteSplines(pieces);

    if (CFigure* copy = guide->Clone(FALSE)) {
        if (auto* contour = dynamic_cast<CContour*>(copy)) AddContour(contour);
        else delete copy;
    }
    const CPoint3d u = Across(T0);
    AddDim(new CDimens3D(P0 + u * r, P0 - u * r, diameter, 0), number);
    // The wire's costing follows its guide and diameter on every build; its
    // cutting and bending steps are added on the first one only.
    m_Technology.SetupWire(guide->GetLength(), guide->GetFilletCount(), diameter->m_Value, op);
    if (op == 0) return RecordWireStep(*this, *guide, *diameter);
    return 0;
}

// ---- Tube ------------------------------------------------------------------------------------------

int CSolid::CreateTube(CPoint3d* base, CPoint3d* dir, CParametr* diameter, CParametr* wall, CParametr* length, int op)
{
    if (!diameter) return ErrorBox("Parameter Diam==NULL"), 1;
    if (!wall) return ErrorBox("Parameter T==NULL"), 1;
    if (!length) return ErrorBox("Parameter Len==NULL"), 1;
    const double R = diameter->m_Value / 2.0, ri = R - wall->m_Value, L = length->m_Value;
    // A wall as thick as the radius, or none, or no length leaves no tube:
    // refused rather than built inside out.
    if (!(R > 0.0) || !(ri > 0.0) || !(ri < R) || !(L > 0.0)) return ErrorBoxId(IDS_IMPOSSIBLE_GEOMETRY), 1;
    const CPoint3d at = base ? *base : CPoint3d(0, 0, 0);
    CPoint3d axis = dir ? *dir : CPoint3d(0, 0, 1);
    if (axis.Normalize()) return ErrorBoxId(IDS_IMPOSSIBLE_GEOMETRY), 1;
    const int number = op ? op : m_NextOperation;

    auto* outer = new CSurface;
    if (outer->MakeCylinder(at, axis, R, L, kCircleChord)) return delete outer, 1;
    if (AddOwnedFace(*this, outer, number)) return 1;
    auto* inner = new CSurface;
    if (inner->MakeCylinder(at, axis, ri, L, kCircleChord)) return delete inner, 1;
    if (AddOwnedFace(*this, inner, number)) return 1;
    inner->FlipNormals();
    auto* ring = new CSurface;
    if (MakeRingFace(*ring, at, axis, R, ri)) return delete ring, 1;
    auto* far = new CSurface(*ring);
    if (AddOwnedFace(*this, ring, number)) return delete far, 1;
    if (AddOwnedFace(*this, far, number)) return 1;
    far->FlipNormals();
    far->Move(axis, L);

    const CPoint3d u = Across(axis);
    AddDim(new CDimens3D(at, at + axis * L, length, 0), number);
    // The diameter once: a second copy on top of the first showed nothing
    // more and doubled the parameter's dimension.
    AddDim(new CDimens3D(at + u * R, at - u * R, diameter, 0), number);
    auto* thickness = new CDimens3D(at + u * R, at + u * ri, wall, 0);
    if (AddDim(thickness, number) == 0) thickness->DragTo(at, at + u * R);
    return 0;
}

// ---- Rolled profiles ----------------------------------------------------------------------------

int CSolid::CreateProfile(int kind, CParametr* a, CParametr* b, CParametr* t, CParametr* length, int op)
{
    if (!a) return ErrorBox("Parameter a==NULL"), 1;
    if (!b) return ErrorBox("Parameter b==NULL"), 1;
    if (!t) return ErrorBox("Parameter t==NULL"), 1;
    if (!length) return ErrorBox("Parameter Len==NULL"), 1;
    std::vector<CContour*> outlines;
    if (MakeProfileOutlines(outlines, kind, a->m_Value, b->m_Value, t->m_Value, 0)) return 1;
    const int number = op ? op : m_NextOperation;
    const size_t dimsBefore = m_Dimensions.size();
    int failed = 0;
    if (kind == 3) {
        CPoint3d base(0, 0, 0), dir(0, 0, 1);
        // The tube's faces and dimensions belong to this very step.
        failed = CreateTube(&base, &dir, a, t, length, number);
    } else {
        failed = ExtrudeOutlines(*this, outlines, length->m_Value, number);
        if (!failed) AddDim(new CDimens3D(CPoint3d(0, 0, 0), CPoint3d(0, 0, length->m_Value), length, 0), number);
    }
    for (CContour* c : outlines) delete c;
    if (failed || m_Dimensions.size() <= dimsBefore) return 1;
    if (kind != 3) {
        const CPoint3d O(0, 0, 0);
        AddDim(new CDimens3D(O, CPoint3d(a->m_Value, 0, 0), a, 0), number);
        AddDim(new CDimens3D(O, CPoint3d(0, b->m_Value, 0), b, 0), number);
        auto* wall = new CDimens3D(O, CPoint3d(t->m_Value, 0, 0), t, 0);
        if (AddDim(wall, number) == 0) wall->DragTo(O, CPoint3d(a->m_Value / 3.0, 0, 0));
    }
    if (op == 0) RecordProfileStep(*this, static_cast<DWORD>(kind), *a, *b, *length, *t);
    return 0;
}

// ---- Sheet and cladding ---------------------------------------------------------------------------

int CSolid::CreateSheet(CContour* gener, CParametr* thick, CParametr* depth, int side, int op)
{
    if (!thick) return ErrorBox("Parameter Thick==NULL"), 1;
    if (!depth) return ErrorBox("Parameter Depth==NULL"), 1;
    if (!gener) return ErrorBox("gener==NULL"), 1;
    if (!(thick->m_Value > 0.0)) return ErrorBox("thick<=0"), 1;
    if (!(depth->m_Value > 0.0)) return ErrorBox("Depth<=0"), 1;
    std::unique_ptr<CSpline> spline(gener->ToSpline());
    if (!spline) return ErrorBoxId(IDS_IMPOSSIBLE_GEOMETRY), 1;
    const int number = op ? op : m_NextOperation;
    const size_t firstFace = m_Surface.size();

    CSurface base;
    const CPoint3d up(0, 0, 1);
    if (base.ExtrudeSpline(spline.get(), &up, 0.0, depth->m_Value)) return ErrorBoxId(IDS_IMPOSSIBLE_GEOMETRY), 1;
    if (side == 1) {
        base.FlipNormals();
    } else if (side == 2) {
        const CSurface copy(base);
        if (copy.Offset(-thick->m_Value / 2.0, base)) return 1;
    }
    if (CreateCladding(&base, thick->GetExpression().GetString(), number)) return 1;

    CSurface* face0 = GetSurface(static_cast<int>(firstFace));
    CSurface* face1 = GetSurface(static_cast<int>(firstFace) + 1);
    if (face0 && face1) {
        AddDim(new CDimens3D(face0->GetNodeAt(0, 0)->Point(), face1->GetNodeAt(0, 0)->Point(), thick, 0), number);
        AddDim(new CDimens3D(face0->GetNodeAt(0, 0)->Point(), face0->GetNodeAt(0, 1)->Point(), depth, 0), number);
    }
    m_Technology.SetupProfile(gener->GetLength(), gener->GetFilletCount(), thick->m_Value, depth->m_Value);
    if (op == 0) return RecordSheetStep(*this, *gener, *thick, *depth, static_cast<BYTE>(side));
    return 0;
}

int CSolid::CreateCladding(CSurface* face, const char* thickness, int op)
{
    CVexoDoc* doc = GetDocument() ? GetDocument() : GetActiveDocumentForFigures();
    if (!doc || !face) return 1;
    const double thick = doc->GetValueParam(GetPartID(), thickness ? thickness : "");
    if (!(thick > 0.0)) return ErrorBox("thick<=0"), 1;
    const int number = op ? op : m_NextOperation;

    auto* q = new CSurface(*face);
    q->UnTrim();
    q->BuildEdges();
    auto* r = new CSurface(*q);
    if (q->Offset(thick, *r)) {
        delete q;
        delete r;
        return 1;
    }
    if (AddOwnedFace(*this, q, number)) return delete r, 1;
    if (AddOwnedFace(*this, r, number)) return 1;
    q->FlipNormals();

    for (int i = 0; i < 4; ++i) {
        CTrimLine* eq = q->GetEdge(i);
        CTrimLine* er = r->GetEdge(i);
        if (!eq || !er) return 1;
        std::unique_ptr<CSpline> sq(eq->MakeSpline()), sr(er->MakeSpline());
        if (!sq || !sr) return 1;
        auto* strip = new CSurface(sq.get(), sr.get());
        if (!strip->m_Nodes || AddOwnedFace(*this, strip, number)) {
            if (!strip->m_Nodes) delete strip;
            return 1;
        }
        const bool outerPair = i == 0 || i == 3;
        if (outerPair == (face->m_Flip != 0)) strip->FlipNormals();
    }
    return 0;
}
