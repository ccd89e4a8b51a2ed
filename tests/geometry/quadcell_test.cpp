// The tessellation cell: corners, derived data, hits, texture coordinates,
// plane sections and splitting along a trim curve.
#include "geometry/matrix4x4.h"
#include "geometry/quadcell.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

void ExpectPoint(const CPoint3d& p, double x, double y, double z, double eps = 1e-9)
{
    EXPECT_NEAR(p.x, x, eps);
    EXPECT_NEAR(p.y, y, eps);
    EXPECT_NEAR(p.z, z, eps);
}

CQuadCell UnitCell()
{
    CQuadCell cell;
    cell.SetCorners({0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0});
    cell.Update(0);
    return cell;
}

// A flat surface whose parameter plane is the XY plane; the trim curve is
// reduced to the crossings it should report.
class FlatSurface : public CCellSurface {
public:
    int count = 2;
    CQuadVertex P, Q;
    int edgeP = 0, edgeQ = 2;

    void CellOf(double s, double t, double& x, double& y) const override
    {
        x = s;
        y = t;
    }
    int CrossCellWithTrim(const CQuadCell&, const CLineSurface*, CQuadVertex& p, CQuadVertex& q, int& ep,
                          int& eq) const override
    {
        p = P;
        q = Q;
        ep = edgeP;
        eq = edgeQ;
        return count;
    }
};

CQuadVertex At(double x, double y)
{
    return CQuadVertex({x, y, 0}, {0, 0, 1}, x, y);
}

}  // namespace

TEST(QuadCell, CornersAndDerivedData)
{
    CQuadCell cell = UnitCell();
    for (int i = 0; i < 4; ++i) ExpectPoint(cell.GetNormal(i), 0, 0, 1);
    EXPECT_EQ(cell.V1.s, 1.0);
    EXPECT_EQ(cell.V1.t, 0.0);
    EXPECT_EQ(cell.V3.s, 0.0);
    EXPECT_EQ(cell.V3.t, 1.0);
    EXPECT_EQ(cell.FacesUp(), 1);
    EXPECT_DOUBLE_EQ(cell.Area(), 1.0);
    ExpectPoint(cell.m_Center, 0.5, 0.5, 0);
    EXPECT_NEAR(cell.m_Radius, std::sqrt(0.5), 1e-12);
    EXPECT_NEAR(std::fabs(cell.m_Plane.c), 1.0, 1e-12);
    EXPECT_EQ(&cell.GetVertex(7), &cell.V0);

    CQuadVertex mid;
    cell.GetCenterVertex(mid);
    ExpectPoint(mid.P, 0.5, 0.5, 0);
    EXPECT_DOUBLE_EQ(mid.s, 0.5);

    cell.FlipNormals();
    EXPECT_EQ(cell.FacesUp(), 0);
}

TEST(QuadCell, WarpedCellTakesAPlaneBetween)
{
    CQuadCell cell;
    cell.SetCorners({0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0.1});
    cell.Update(0);
    // The second triangle is the larger: its plane (V3, V2, V0) leaves V1
    // 0.1 / |(-0.1, 0.1, -1)| = 0.0990 off, so the plane turns about the
    // diagonal V0-V2 to pass 70 % of the way towards V1.
    EXPECT_NEAR(cell.m_Plane.ValueAt(cell.V0.P), 0.0, 1e-12);
    EXPECT_NEAR(cell.m_Plane.ValueAt(cell.V2.P), 0.0, 1e-12);
    EXPECT_NEAR(std::fabs(cell.m_Plane.ValueAt(cell.V1.P)), 0.7 * 0.0990148, 1e-3);
}

TEST(QuadCell, HitsAndTextureCoordinates)
{
    CQuadCell cell = UnitCell();
    CPoint3d hit;
    EXPECT_EQ(cell.HitRay({0.5, 0.5, 5}, {0, 0, -1}, hit), 1);
    ExpectPoint(hit, 0.5, 0.5, 0);
    EXPECT_EQ(cell.HitRay({0.5, 0.5, 5}, {1, 0, 0}, hit), 0);
    EXPECT_EQ(cell.HitRay({0.9, 0.9, -5}, {0, 0, 1}, hit), 1);  // second triangle
    EXPECT_EQ(cell.HitRay({1.5, 0.5, 5}, {0, 0, -1}, hit), 0);

    double s, t;
    cell.TexCoordsAt({0.25, 0.75, 0}, s, t);
    EXPECT_NEAR(s, 0.25, 1e-12);
    EXPECT_NEAR(t, 0.75, 1e-12);

    CQuadVertex out;
    EXPECT_EQ(cell.HitRayWithTex({0.25, 0.75, 3}, {0, 0, -1}, out), 1);
    ExpectPoint(out.D, 0.5, 0.5, 0);  // the centre in the normal's place
    EXPECT_NEAR(out.t, 0.75, 1e-12);

    // A pick cell from four corners is hit-tested without an update.
    CQuadCell pick({0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0});
    EXPECT_EQ(pick.HitRay({1, 1, 1}, {0, 0, -1}, hit), 1);
    EXPECT_EQ(pick.V2.s, 1.0);
    EXPECT_EQ(pick.m_Plane.a, 1.0);

    CQuadCell degenerate;
    degenerate.TexCoordsAt({1, 1, 1}, s, t);
    EXPECT_TRUE(std::isfinite(s) && std::isfinite(t));
}

TEST(QuadCell, SectionByPlane)
{
    CQuadCell cell = UnitCell();
    CQuadVertex a, b;
    EXPECT_EQ(cell.SectionByPlane({1, 0, 0, -0.5}, a, b), 0);
    ExpectPoint(a.P, 0.5, 0, 0);
    ExpectPoint(b.P, 0.5, 1, 0);
    EXPECT_NEAR(a.s, 0.5, 1e-12);
    EXPECT_NEAR(b.s, 0.5, 1e-12);
    EXPECT_EQ(cell.SectionByPlane({0, 0, 1, -1}, a, b), 1);
    EXPECT_EQ(cell.SectionByPlane({0, 0, 1, 0}, a, b), 1);

    // Through two opposite corners: the diagonal.
    CPlane diag({0, 0, 0}, {1, -1, 0});
    diag.a /= std::sqrt(2.0);
    diag.b /= std::sqrt(2.0);
    EXPECT_EQ(cell.SectionByPlane(diag, a, b), 0);
    ExpectPoint(a.P, 0, 0, 0);
    ExpectPoint(b.P, 1, 1, 0);

    // Along an edge of a tilted cell: that edge.
    CQuadCell tilted;
    tilted.SetCorners({0, 0, 0}, {1, 0, 0}, {1, 1, 1}, {0, 1, 1});
    tilted.Update(0);
    EXPECT_EQ(tilted.SectionByPlane({0, 0, 1, 0}, a, b), 0);
    ExpectPoint(a.P, 0, 0, 0);
    ExpectPoint(b.P, 1, 0, 0);
}

TEST(QuadCell, SplitAcrossOppositeEdges)
{
    CQuadCell cell;
    cell.SetVertices(At(0, 0), At(1, 0), At(1, 1), At(0, 1));
    cell.m_Tag = 9;
    FlatSurface surface;
    cell.UpdateFromSurface(surface);
    surface.P = At(0.5, 0);
    surface.Q = At(0.5, 1);
    CQuadCell parts[2];
    EXPECT_EQ(cell.SplitByTrimLine(surface, nullptr, parts), 1);
    EXPECT_NEAR(cell.Area(), 0.5, 1e-12);
    EXPECT_NEAR(parts[0].Area(), 0.5, 1e-12);
    ExpectPoint(cell.V1.P, 0.5, 0, 0);
    ExpectPoint(parts[0].V0.P, 0.5, 0, 0);
    EXPECT_EQ(cell.m_Cut, 1);
    EXPECT_EQ(parts[0].m_Cut, 1);
    EXPECT_EQ(parts[0].m_Tag, 9);
    // Derived data from the surface: edge lines in the parameter plane.
    EXPECT_EQ(cell.FindEdgeAt2d(0.25, 0), 1);
    EXPECT_EQ(cell.FindEdgeAt2d(0.25, 0.5), 0);

    // A crossing at a corner up to rounding picks that corner's row.
    CQuadCell c2;
    c2.SetVertices(At(0, 0), At(1, 0), At(1, 1), At(0, 1));
    c2.UpdateFromSurface(surface);
    surface.P = At(1e-12, 0);
    surface.Q = At(1, 1);
    EXPECT_EQ(c2.SplitByTrimLine(surface, nullptr, parts), 1);
    // P at V0 and Q at V2: the two triangles of the diagonal.
    ExpectPoint(c2.V3.P, 0, 0, 0);
    ExpectPoint(parts[0].V1.P, 1, 1, 0);
    EXPECT_NEAR(c2.Area() + parts[0].Area(), 1.0, 1e-9);

    // Crossings near corners, closer than the modelling tolerance (0.1 by
    // default) but really apart from them, still cut the cell where they
    // are: no part keeps a corner beyond the cut.
    struct {
        double px, py, qx, qy;
        int edgeP, edgeQ;
        double cornerArea;  // of the part on the side of (0, 0)
    } near[] = {
        {0, 0.95, 1, 0.95, 3, 1, 0.95},   // across, 0.05 below the top corners
        {0.05, 0, 0.05, 1, 0, 2, 0.05},   // across, 0.05 right of the left corners
        {0, 0.98, 0.02, 1, 3, 2, 1.0 - 0.5 * 0.02 * 0.02},  // a corner's tip
    };
    for (const auto& c : near) {
        CQuadCell cell3;
        cell3.SetVertices(At(0, 0), At(1, 0), At(1, 1), At(0, 1));
        cell3.UpdateFromSurface(surface);
        surface.P = At(c.px, c.py);
        surface.Q = At(c.qx, c.qy);
        surface.edgeP = c.edgeP;
        surface.edgeQ = c.edgeQ;
        CQuadCell got[2];
        const int made = cell3.SplitByTrimLine(surface, nullptr, got);
        ASSERT_GE(made, 1) << c.px << " " << c.py;
        // The line through P and Q: the parts lie wholly on one side each.
        const double a = c.qy - c.py, b = c.px - c.qx, k = -(a * c.px + b * c.py);
        const double origin = k;
        double total = cell3.Area(), corner = 0.0;
        for (int i = 0; i < made; ++i) total += got[i].Area();
        for (CQuadCell* part : {&cell3, &got[0], &got[1]}) {
            if (part == &got[1] && made < 2) break;
            double side = 0.0;
            for (const CQuadVertex* v : {&part->V0, &part->V1, &part->V2, &part->V3}) {
                const double w = a * v->P.x + b * v->P.y + k;
                if (std::fabs(w) > 1e-12) side = w;
            }
            for (const CQuadVertex* v : {&part->V0, &part->V1, &part->V2, &part->V3})
                EXPECT_GE((a * v->P.x + b * v->P.y + k) * side, -1e-12) << c.px << " " << c.py;
            if (side * origin > 0.0) corner += part->Area();
        }
        EXPECT_NEAR(total, 1.0, 1e-12) << c.px << " " << c.py;
        EXPECT_NEAR(corner, c.cornerArea, 1e-12) << c.px << " " << c.py;
    }
}

TEST(QuadCell, SplitCuttingACornerGivesThreeCells)
{
    CQuadCell cell;
    cell.SetVertices(At(0, 0), At(1, 0), At(1, 1), At(0, 1));
    FlatSurface surface;
    cell.UpdateFromSurface(surface);
    surface.P = At(0.8, 0);
    surface.Q = At(1, 0.2);
    surface.edgeP = 0;
    surface.edgeQ = 1;
    CQuadCell parts[2];
    EXPECT_EQ(cell.SplitByTrimLine(surface, nullptr, parts), 2);
    EXPECT_NEAR(cell.Area() + parts[0].Area() + parts[1].Area(), 1.0, 1e-9);
    EXPECT_NEAR(parts[0].Area(), 0.5 * 0.2 * 0.2, 1e-9);

    surface.count = 1;
    CQuadCell untouched;
    untouched.SetVertices(At(0, 0), At(1, 0), At(1, 1), At(0, 1));
    untouched.UpdateFromSurface(surface);
    EXPECT_EQ(untouched.SplitByTrimLine(surface, nullptr, parts), 0);
}

TEST(QuadCell, SplitTriangle)
{
    CQuadCell tri;
    tri.SetVertices(At(0, 0), At(2, 0), At(0, 2), At(0, 0));
    tri.Update(0);
    tri.m_Tag = 4;
    FlatSurface surface;
    surface.P = At(1, 0);
    surface.Q = At(1, 1);
    surface.edgeP = 0;
    surface.edgeQ = 1;
    CQuadCell parts[2];
    EXPECT_EQ(tri.SplitByTrimLine(surface, nullptr, parts), 1);
    // A quadrilateral (V0, P, Q, V2) and a triangle (P, V1, Q, P).
    EXPECT_GT(tri.m_Area2, 0.0003);
    EXPECT_LT(parts[0].m_Area2, 0.0003);
    EXPECT_NEAR(tri.Area() + parts[0].Area(), 2.0, 1e-9);
    EXPECT_EQ(tri.m_Cut, 0);
}

TEST(QuadCell, TransformsAndTextures)
{
    CQuadCell cell = UnitCell();
    cell.Translate({0, 0, 1}, 2);
    ExpectPoint(cell.V2.P, 1, 1, 2);
    cell.MirrorZ();
    ExpectPoint(cell.V2.P, 1, 1, -2);
    ExpectPoint(cell.V2.D, 0, 0, -1);
    cell.RotateAboutLine({0, 0, 0}, {0, 0, 1}, M_PI / 2);
    ExpectPoint(cell.V1.P, 0, 1, -2);
    ExpectPoint(cell.m_Center, -0.5, 0.5, -2);

    CQuadCell tex = UnitCell();
    tex.ScaleTexCoords(2, 3);
    EXPECT_EQ(tex.V2.s, 2);
    EXPECT_EQ(tex.V2.t, 3);
    tex.OffsetTexCoords(-1, 1);
    EXPECT_EQ(tex.V0.s, -1);
    EXPECT_EQ(tex.V0.t, 1);

    // The row vector (s + 1, t + 1, 0, 1) times the matrix.
    CQuadCell m = UnitCell();
    Matrix4x4 mx;
    mx.At(0, 0) = 2;  // s' = 2 (s + 1) + 5
    mx.At(3, 0) = 5;
    mx.At(1, 1) = 1;  // t' = t + 1 - 1
    mx.At(3, 1) = -1;
    m.TransformTexCoords(mx);
    EXPECT_DOUBLE_EQ(m.V1.s, 9);
    EXPECT_DOUBLE_EQ(m.V3.t, 1);
}

namespace {
struct RecordingLine {
    std::vector<CPoint3d> pts;
    void AddPoint(const CPoint3d& p) { pts.push_back(p); }
    int WriteDXF(std::string& out, int layer, const char* type, double width) const
    {
        out += std::to_string(layer) + " " + type + " " + std::to_string(pts.size()) + " " +
               std::to_string(width);
        return 0;
    }
};
}  // namespace

TEST(QuadCell, WriteDXFHandsTheCornersToThePolyline)
{
    CQuadCell cell = UnitCell();
    std::string out;
    cell.WriteDXF<RecordingLine>(out, 3);
    EXPECT_EQ(out, "3 CONTINUOUS 4 0.000000");
}

namespace {
struct RecordingDC {
    std::vector<std::string> calls;
    void MoveTo(int x, int y) { calls.push_back("M" + std::to_string(x) + "," + std::to_string(y)); }
    void LineTo(int x, int y) { calls.push_back("L" + std::to_string(x) + "," + std::to_string(y)); }
};
struct FaceRect {
    CPoint3d corner0;
    int owner[3];
    FaceRect() = default;
    FaceRect(const CQuadCell& c, int a, int b, int d) : corner0(c.V0.P), owner{a, b, d} {}
};
}  // namespace

TEST(QuadCell, DrawingAndFaceRectangles)
{
    CQuadCell cell = UnitCell();
    RecordingDC dc;
    cell.Draw2d(&dc, 1, 0.5, 10, -10);
    EXPECT_EQ(dc.calls, (std::vector<std::string>{"M10,-5", "L20,-5", "L20,-15", "L10,-15", "L10,-5"}));

    CArray<FaceRect, FaceRect> rects;
    EXPECT_EQ(cell.AddScreenRect(rects, 1, 2, 3), 0);
    ASSERT_EQ(rects.GetSize(), 1);
    EXPECT_EQ(rects[0].owner[2], 3);
    cell.FlipNormals();
    EXPECT_EQ(cell.AddScreenRect(rects, 1, 2, 3), 0);
    EXPECT_EQ(rects.GetSize(), 1);
}
