// The facade figure: its record against hand-made bytes, copying, area,
// the kinds' parts against hand-computed sizes, shared profile sketches,
// rebuilds and the manager that lists every facade.
#include "fabric_fixture.h"

#include "../record_fixtures/bytes.h"

#include "architecture/smartline.h"
#include "curves/figures/fillet.h"
#include "furniture/facade.h"
#include "geometry/geomfunc.h"
#include "history/parametr.h"
#include "materials/material.h"
#include "materials/technology.h"
#include "surfaces/surface.h"
#include "surfaces/trimline_curves.h"

#include <algorithm>
#include <cmath>

#include <memory>
#include <string>
#include <vector>

using fabric_fixture::Box;
using fabric_fixture::FabricTest;
using fixtures::Bytes;
using fixtures::Writer;

namespace {

CSelectPrim Ref(DWORD id, int subKind)
{
    CSelectPrim p;
    p.ID = id;
    p.DraftID = id + 1;
    p.ViaView = id + 2;
    p.Index = static_cast<int>(id + 3);
    p.SubIndex = static_cast<int>(id + 4);
    p.SubKind = subKind;
    p.Kind = 2;
    p.IsSubFigure = 1;
    return p;
}

void WriteRef(Writer& w, const CSelectPrim& p)
{
    w.emptyPartId().dw(p.ID).dw(p.DraftID).dw(p.ViaView).i32(p.Index).i32(p.SubIndex).i32(p.SubKind).w(p.Kind).b(
        p.IsSubFigure);
}

// Simpson's rule with n (even) steps.
template <class F>
double Integrate(F f, double a, double b, int n = 20000)
{
    const double h = (b - a) / n;
    double sum = f(a) + f(b);
    for (int i = 1; i < n; ++i) sum += f(a + i * h) * (i % 2 ? 4 : 2);
    return sum * h / 3;
}

// A frame's volume: at each height z its section is the w x h rectangle
// less a band of width inset(z) all round.
template <class F>
double FrameVolume(double w, double h, double z0, double z1, F inset)
{
    return Integrate([&](double z) { return (w - 2 * inset(z)) * (h - 2 * inset(z)); }, z0, z1);
}

// The milled front's board before any groove: full thickness 18, its edge
// straight up to 9, a round of radius 7 to 16 and a chamfer from 8 to 10
// in over the last 2.
double MilledBoardVolume(double w, double h)
{
    auto f = [](double z) {
        if (z <= 9) return 0.0;
        if (z <= 16) return 7 - std::sqrt(std::max(0.0, 49 - (z - 9) * (z - 9)));
        return 8 + (z - 16);
    };
    return FrameVolume(w, h, 0, 9, f) + FrameVolume(w, h, 9, 16, f) + FrameVolume(w, h, 16, 18, f);
}

// The material a groove around an a x b rectangle takes away: at u in from
// its outer edge it is depth(u) deep, along a mitred loop 2 (a + b) - 8 u
// long.
template <class F>
double GrooveVolume(double a, double b, double width, F depth)
{
    return Integrate([&](double u) { return depth(u) * (2 * (a + b) - 8 * u); }, 0, width);
}

// The large cutter: flat 9 deep for 5, a round of radius 7 up to 2 deep,
// flat for 1 and a chamfer up to the front at 15.
double LargeGroove(double a, double b)
{
    auto depth = [](double u) {
        if (u <= 5) return 9.0;
        if (u <= 12) return 9 - std::sqrt(std::max(0.0, 49 - (u - 12) * (u - 12)));
        if (u <= 13) return 2.0;
        return 2 - (u - 13);
    };
    auto along = [&](double u) { return depth(u) * (2 * (a + b) - 8 * u); };
    return Integrate(along, 0, 5) + Integrate(along, 5, 12) + Integrate(along, 12, 13) + Integrate(along, 13, 15);
}

// The small cutter: a quarter round of radius 5, 5 deep at the outer edge.
double SmallGroove(double a, double b)
{
    return GrooveVolume(a, b, 5, [](double u) { return std::sqrt(std::max(0.0, 25 - u * u)); });
}

// The opening of the inner frame, wp x hp on the front: a chamfer 2 in over
// the first 2 below the front, a step to 3, a round of radius 7 down to 10
// in and straight to the back.
double OpeningVolume(double wp, double hp)
{
    auto x = [](double z) {
        if (z <= 9) return 10.0;
        if (z <= 16) return 3 + std::sqrt(std::max(0.0, 49 - (z - 9) * (z - 9)));
        return 18 - z;
    };
    return FrameVolume(wp, hp, 0, 9, x) + FrameVolume(wp, hp, 9, 16, x) + FrameVolume(wp, hp, 16, 18, x);
}

// A point of a profile in its plane: x in from the frame's outer edge, y
// up from the back.
struct XY {
    double x, y;
};

// One piece of an open profile, as a point at t in [0, 1].
struct Piece {
    enum { Straight, Cubic, Round } kind;
    XY p0, p1, p2, p3;  // Straight: p0 to p1; Cubic: four poles; Round: centre p0, from p1 to p2
    bool ccw;
    XY At(double t) const
    {
        switch (kind) {
        case Straight: return {p0.x + t * (p1.x - p0.x), p0.y + t * (p1.y - p0.y)};
        case Cubic: {
            const double u = 1 - t, a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
            return {a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y};
        }
        case Round: {
            const double r = std::hypot(p1.x - p0.x, p1.y - p0.y);
            const double a0 = std::atan2(p1.y - p0.y, p1.x - p0.x);
            double sweep = std::atan2(p2.y - p0.y, p2.x - p0.x) - a0;
            const double turn = 2 * std::acos(-1.0);
            if (ccw && sweep < 0) sweep += turn;
            if (!ccw && sweep > 0) sweep -= turn;
            return {p0.x + r * std::cos(a0 + t * sweep), p0.y + r * std::sin(a0 + t * sweep)};
        }
        }
        return p0;
    }
};

Piece Line(XY a, XY b) { return {Piece::Straight, a, b, {}, {}, false}; }
Piece Bezier(XY a, XY b, XY c, XY d) { return {Piece::Cubic, a, b, c, d, false}; }
Piece Arc(XY centre, XY from, XY to, bool ccw) { return {Piece::Round, centre, from, to, {}, ccw}; }

// The volume of the body an open profile sweeps around a w x h rectangle
// with mitred corners, closed by flat caps across the rectangle at its two
// ends: at the height y its section is the rectangle less a band x(y) wide
// all round, summed along the profile as the section times dy.
double SweptVolume(double w, double h, const std::vector<Piece>& profile)
{
    double v = 0;
    for (const Piece& p : profile) {
        const double e = 1e-6;
        v += Integrate(
            [&](double t) {
                const double t0 = std::max(0.0, t - e), t1 = std::min(1.0, t + e);
                const double dy = (p.At(t1).y - p.At(t0).y) / (t1 - t0);
                const double x = p.At(t).x;
                return (w - 2 * x) * (h - 2 * x) * dy;
            },
            0, 1, 2000);
    }
    return v;
}

class FacadeTest : public FabricTest {
protected:
    void SetUp() override
    {
        FabricTest::SetUp();
        fabric.CreateDefaultMaterials();
        // Fields are cut by curves laid on them, as in the program.
        InstallSurfaceCurveHooks();
    }
    // A facade of the kind over new width and height parameters, in the
    // document.
    CFacadeFurniture* Make(double w, double h, unsigned kind, int infill = 0, int* result = nullptr)
    {
        auto* f = new CFacadeFurniture;
        const int r = f->Generate(doc.AddParamValue(w), doc.AddParamValue(h), kind, infill);
        if (result) *result = r;
        EXPECT_EQ(doc.AddFigure(f, 1), 0);
        return f;
    }
    std::vector<CSolid*> Solids(CFacadeFurniture* f)
    {
        std::vector<CSolid*> out;
        for (int i = 0; i < f->GetNumElements(); ++i)
            if (auto* s = dynamic_cast<CSolid*>(f->GetElement(i))) out.push_back(s);
        return out;
    }
    // The material of the solid's first face, by its name.
    std::string MaterialOf(CSolid* s)
    {
        if (s->GetSurfaceCount() == 0) return {};
        const DWORD id = s->GetSurface(0)->m_Face.m_MaterialID;
        for (int i = 0; i < doc.GetNumMaterial(1); ++i)
            if (CMaterial* m = doc.GetMaterialByIndex(i, 0))
                if (m->m_ID == id) return m->m_Name.GetString();
        return {};
    }
    // The sizes of a part's box along X, Y and Z.
    static void Size(CFigure* f, double& x, double& y, double& z)
    {
        const CBoundBox b = Box(f);
        x = b.XMax - b.XMin;
        y = b.YMax - b.YMin;
        z = b.ZMax - b.ZMin;
    }
};

}  // namespace

// ---- The record ----------------------------------------------------------------------------------------

TEST_F(FacadeTest, RecordMatchesHandMadeBytesAndLoadsBack)
{
    CFacadeFurniture f;
    f.m_ID = 21;
    f.m_Reserved = 5;
    f.m_Kind = 9;
    f.m_WidthId = 31;
    f.m_HeightId = 32;
    f.m_Infill = 2;
    f.m_DoorGroup1 = Ref(100, 7);
    f.m_DoorGroup2 = Ref(200, 0);
    f.m_Edge1 = Ref(300, 0x10000);
    f.m_Technology->m_Area = 2.5f;

    const Bytes head = fixtures::Store([&](CArchive& ar) {
        ar.WriteClass(RUNTIME_CLASS(CFacadeFurniture));
        ar.MapObject(&f);
        f.CGroup::Serialize(ar);
    });
    const Bytes technology = fixtures::Store([&](CArchive& ar) { f.m_Technology->Serialize(ar); });
    Writer expected;
    // An empty object list is its count alone; the zero DWORD after the
    // reserved one is kept for the format.
    expected.append(head).w(0).append(technology).dw(5).dw(0).dw(9).dw(31).dw(32);
    WriteRef(expected, f.m_DoorGroup1);
    WriteRef(expected, f.m_DoorGroup2);
    expected.dw(2);
    const Bytes stored = fixtures::Store([&](CArchive& ar) { ar.WriteObject(&f); });
    ASSERT_EQ(stored, expected.bytes());

    std::unique_ptr<CFacadeFurniture> back;
    fixtures::Load(stored, [&](CArchive& ar) {
        back.reset(static_cast<CFacadeFurniture*>(ar.ReadObject(RUNTIME_CLASS(CFacadeFurniture))));
    });
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->m_Reserved, 5u);
    EXPECT_EQ(back->GetKind(), 9);
    EXPECT_EQ(back->m_WidthId, 31u);
    EXPECT_EQ(back->m_HeightId, 32u);
    EXPECT_EQ(back->GetInfill(), 2);
    EXPECT_EQ(back->m_DoorGroup1, f.m_DoorGroup1);
    EXPECT_EQ(back->m_DoorGroup2, f.m_DoorGroup2);
    EXPECT_FLOAT_EQ(back->m_Technology->m_Area, 2.5f);
    // The hinge edges are found again by the next rebuild.
    EXPECT_EQ(back->m_Edge1, CSelectPrim());
}

TEST_F(FacadeTest, CopyAreaAndKindChecks)
{
    CFacadeFurniture a, b;
    a.m_Kind = 4;
    a.m_Infill = 1;
    a.m_WidthId = 3;
    a.m_DoorGroup2 = Ref(9, 0);
    ASSERT_EQ(b.CopyFrom(&a), 0);
    EXPECT_EQ(b.GetKind(), 4);
    EXPECT_EQ(b.GetInfill(), 1);
    EXPECT_EQ(b.m_WidthId, 3u);
    EXPECT_EQ(b.m_DoorGroup2, a.m_DoorGroup2);
    EXPECT_EQ(b.CopyFrom(nullptr), 1);
    CGroup other;
    EXPECT_EQ(b.CopyFrom(&other), 1);
    EXPECT_TRUE(sink.Saw("Bad src to Copy!"));

    // A new facade has no sizes yet.
    EXPECT_EQ(a.GetArea2D(), 0.0);
    EXPECT_TRUE(sink.Saw("CFacadeFurniture::Rebuild\n !width || !height"));

    // Kinds past the list are refused and build nothing.
    EXPECT_EQ(b.SetKind(15), 1);
    EXPECT_EQ(b.GetKind(), 4);
    EXPECT_EQ(b.SetKind(14), 0);
    CFacadeFurniture c;
    EXPECT_EQ(c.Generate(doc.AddParamValue(600), doc.AddParamValue(800), 15, 0), 1);
    EXPECT_EQ(c.GetNumElements(), 0);
}

// ---- The kinds -----------------------------------------------------------------------------------------

TEST_F(FacadeTest, EveryKindAndInfillBuildsWithoutAMessage)
{
    for (unsigned kind = 0; kind < CFacadeFurniture::kKindCount; ++kind)
        for (int infill : {0, 1, 2})
            for (double w : {250.0, 600.0}) {
                const std::string what =
                    "kind " + std::to_string(kind) + " infill " + std::to_string(infill) + " w " + std::to_string(w);
                sink.texts.clear();
                int result = -1;
                CFacadeFurniture* f = Make(w, 800, kind, infill, &result);
                EXPECT_EQ(result, 0) << what;
                EXPECT_GT(f->GetNumElements(), 0) << what;
                EXPECT_TRUE(sink.texts.empty()) << what << ": " << (sink.texts.empty() ? "" : sink.texts[0]);
                // Both hinge edges name an upright edge of one of its parts,
                // the first left of the second.
                CPoint3d a, b;
                double x[2] = {0, 0};
                int k = 0;
                EXPECT_EQ(doc.GetFigureOfPrim(&f->m_Edge1) ? 0 : 1, 0) << what;
                for (const CSelectPrim* edge : {&f->m_Edge1, &f->m_Edge2}) {
                    CFigure* part = doc.GetFigureOfPrim(edge);
                    EXPECT_TRUE(part && part->GetLine(edge, a, b) == 0) << what;
                    EXPECT_NEAR(std::fabs(b.z - a.z), a.DistanceTo(b), 1e-3 * a.DistanceTo(b) + 1e-9) << what;
                    x[k++] = a.x;
                }
                EXPECT_LT(x[0], x[1]) << what;
            }
}

TEST_F(FacadeTest, EveryKindKeepsItsPartsVolumeAndArea)
{
    // What each kind builds at 250 and 600 wide, 800 high: parts, faces, the
    // sum of the parts' volumes and of their areas, as measured when the
    // builds were last changed on purpose. Hand checks: kind 0 is one
    // 600 x 800 x 18 board (8 640 000); with glass it is the board less its
    // 480 x 680 opening (2 764 800) and the 520 x 720 x 4 glass (1 497 600).
    // The parts swept from open profiles (mouldings, screen bars, raised
    // fields, the contour milled board) are checked against their profiles'
    // integrals on their own below.
    struct Case {
        unsigned kind;
        int infill;
        double w;
        size_t parts;
        int faces;
        double volume, area;
    };
    const Case cases[] = {
        {0, 0, 250, 1, 6, 3600000.0, 437800.0},
        {0, 0, 600, 1, 6, 8640000.0, 1010400.0},
        {0, 1, 250, 2, 16, 2498400.0, 542080.0},
        {0, 1, 600, 2, 16, 4262400.0, 1158080.0},
        {0, 2, 250, 42, 256, 2620770.6, 622694.3},
        {0, 2, 600, 59, 358, 4636735.5, 1406425.6},
        {1, 0, 250, 2, 38, 3550971.7, 662615.3},
        {1, 0, 600, 2, 38, 7329330.1, 1318421.7},
        {1, 1, 250, 2, 38, 1640571.7, 489335.3},
        {1, 1, 600, 2, 38, 3066930.1, 1083541.7},
        {1, 2, 250, 42, 278, 1762942.3, 569949.7},
        {1, 2, 600, 59, 380, 3441265.6, 1331887.3},
        {2, 0, 250, 2, 46, 3033743.5, 551119.2},
        {2, 0, 600, 2, 46, 6213586.4, 1168991.5},
        {2, 1, 250, 2, 46, 3033743.5, 551119.2},
        {2, 1, 600, 2, 46, 6213586.4, 1168991.5},
        {2, 2, 250, 42, 286, 2421714.1, 621053.5},
        {2, 2, 600, 59, 388, 4341521.9, 1402457.1},
        {3, 0, 250, 2, 74, 4533600.8, 733336.1},
        {3, 0, 600, 2, 74, 8685548.2, 1417752.9},
        {3, 1, 250, 2, 74, 2623200.8, 560056.1},
        {3, 1, 600, 2, 74, 4423148.2, 1182872.9},
        {3, 2, 250, 42, 314, 2745571.4, 640670.4},
        {3, 2, 600, 59, 416, 4797483.7, 1431218.5},
        {4, 0, 250, 2, 50, 3532673.7, 677027.6},
        {4, 0, 600, 2, 50, 7319225.3, 1340405.0},
        {4, 1, 250, 2, 50, 1622273.7, 503747.6},
        {4, 1, 600, 2, 50, 3056825.3, 1105525.0},
        {4, 2, 250, 42, 290, 1744644.3, 584362.0},
        {4, 2, 600, 59, 392, 3431160.8, 1353870.6},
        {5, 0, 250, 2, 38, 2404317.6, 531430.9},
        {5, 0, 600, 2, 46, 8253283.6, 1064464.3},
        {5, 1, 250, 2, 38, 2404317.6, 531430.9},
        {5, 1, 600, 2, 38, 4133185.1, 1143624.8},
        {5, 2, 250, 42, 278, 2526688.2, 612045.2},
        {5, 2, 600, 59, 380, 4507520.6, 1391970.4},
        {6, 0, 250, 5, 46, 3423606.5, 493886.5},
        {6, 0, 600, 5, 46, 7790404.6, 1088385.1},
        {6, 1, 250, 5, 46, 2790006.5, 477826.5},
        {6, 1, 600, 5, 46, 4692804.6, 1064625.1},
        {6, 2, 250, 39, 250, 2883739.9, 534907.7},
        {6, 2, 600, 55, 346, 5028440.9, 1280187.8},
        {7, 0, 250, 2, 54, 4676013.2, 772698.6},
        {7, 0, 600, 2, 54, 8906221.6, 1476267.0},
        {7, 1, 250, 2, 54, 2765613.2, 599418.6},
        {7, 1, 600, 2, 54, 4643821.6, 1241387.0},
        {7, 2, 250, 42, 294, 2887983.8, 680032.9},
        {7, 2, 600, 59, 396, 5018157.1, 1489732.6},
        {8, 0, 250, 5, 46, 3423606.5, 493886.5},
        {8, 0, 600, 5, 54, 8377703.1, 1082744.6},
        {8, 1, 250, 5, 46, 2790006.5, 477826.5},
        {8, 1, 600, 5, 46, 4692804.6, 1064625.1},
        {8, 2, 250, 39, 250, 2883739.9, 534907.7},
        {8, 2, 600, 55, 346, 5028440.9, 1280187.8},
        {9, 0, 250, 2, 66, 2587556.4, 551134.6},
        {9, 0, 600, 2, 74, 8503997.6, 1090723.3},
        {9, 1, 250, 2, 66, 2587556.4, 551134.6},
        {9, 1, 600, 2, 66, 4383899.2, 1169883.8},
        {9, 2, 250, 42, 306, 2709927.1, 631748.9},
        {9, 2, 600, 59, 408, 4758234.6, 1418229.4},
        {10, 0, 250, 1, 14, 3565849.0, 432767.7},
        {10, 0, 600, 1, 14, 8594311.2, 1003713.4},
        {10, 1, 250, 2, 54, 1852601.3, 500194.6},
        {10, 1, 600, 2, 54, 3353409.3, 1097724.0},
        {10, 2, 250, 42, 294, 1974971.9, 580808.9},
        {10, 2, 600, 59, 396, 3727744.8, 1346069.6},
        {11, 0, 250, 2, 38, 3387555.7, 608012.4},
        {11, 0, 600, 2, 46, 8631777.8, 1080446.6},
        {11, 1, 250, 2, 38, 3387555.7, 608012.4},
        {11, 1, 600, 2, 38, 5525001.7, 1254052.7},
        {11, 2, 250, 42, 278, 3509926.3, 688626.8},
        {11, 2, 600, 59, 380, 5899337.1, 1502398.3},
        {12, 0, 250, 2, 34, 3280422.9, 593577.9},
        {12, 0, 600, 2, 38, 9004879.4, 1057711.9},
        {12, 1, 250, 2, 34, 3280422.9, 593577.9},
        {12, 1, 600, 2, 34, 5382118.9, 1234863.2},
        {12, 2, 250, 42, 274, 3402793.6, 674192.2},
        {12, 2, 600, 59, 376, 5756454.4, 1483208.8},
        {13, 0, 250, 2, 86, 2950207.5, 620604.8},
        {13, 0, 600, 2, 98, 7916609.5, 1095985.7},
        {13, 1, 250, 2, 86, 2950207.5, 620604.8},
        {13, 1, 600, 2, 86, 4920509.6, 1271879.0},
        {13, 2, 250, 42, 326, 3072578.1, 701219.1},
        {13, 2, 600, 59, 428, 5294845.0, 1520224.6},
    };
    for (const Case& c : cases) {
        const std::string what =
            "kind " + std::to_string(c.kind) + " infill " + std::to_string(c.infill) + " w " + std::to_string(c.w);
        CFacadeFurniture* f = Make(c.w, 800, c.kind, c.infill);
        const std::vector<CSolid*> parts = fabric_fixture::SolidsOf(f);
        double volume = 0, area = 0;
        int faces = 0;
        for (CSolid* s : parts) {
            volume += s->GetVolume(0.5);
            area += s->GetArea2D();
            faces += s->GetSurfaceCount();
        }
        EXPECT_EQ(parts.size(), c.parts) << what;
        EXPECT_EQ(faces, c.faces) << what;
        EXPECT_NEAR(volume, c.volume, 0.1) << what;
        EXPECT_NEAR(area, c.area, 0.1) << what;
    }
}

TEST_F(FacadeTest, PartsSweptFromOpenProfilesHoldTheirMaterialInside)
{
    // Each part against the integral of its own profile: the moulding of a
    // large frame, the raised fields, a screen's bars and the contour
    // milled board; and the plain board around its infill's opening.
    const std::vector<Piece> moulding = {
        Line({60, 2.9}, {60, 13}), Bezier({60, 13}, {65.6513, 13.7171}, {66.4914, 16.1744}, {74.2793, 17.6496}),
        Bezier({74.2793, 17.6496}, {85.0308, 19.686}, {90.1203, 18.0553}, {91.352, 20.9092})};
    const std::vector<Piece> field11 = {Line({79.7651, 3}, {79.7651, 10}), Line({79.7651, 10}, {112.6362, 18.0782}),
                                        Line({112.6362, 18.0782}, {113.7779, 21})};
    const std::vector<Piece> field12 = {
        Line({80, 3.6776}, {80, 9.2425}), Bezier({80, 9.2425}, {97.2066, 9.9737}, {110.9497, 16.6099}, {124.5113, 25.1363})};
    const std::vector<Piece> field13 = {
        Line({80, 4.995}, {80, 9.2425}), Bezier({80, 9.2425}, {110.5761, 8.6064}, {106.8079, 18.8345}, {121.7858, 18.5816}),
        Line({121.7858, 18.5816}, {121.7662, 19.5515}), Arc({120.733, 24.4772}, {121.7662, 19.5515}, {125.7644, 24.5995}, true)};
    const std::vector<Piece> milled = {Line({0, 0}, {0, 12}), Bezier({0, 12}, {0.16, 17.5}, {4.5, 16.2}, {8, 16.5}),
                                       Line({8, 16.5}, {8.8, 18})};
    const std::vector<Piece> bar = {Line({0, 0}, {0, 16}), Arc({2, 16}, {0, 16}, {2, 18}, false)};
    struct Case {
        const char* what;
        unsigned kind;
        int infill;
        double width, height;  // of the part measured: its box across and up the front
        double volume;
    };
    const double f11 = 2 * 79.7651;
    const Case cases[] = {
        {"moulding", 5, 0, 480, 680, SweptVolume(600, 800, moulding)},
        {"moulding over a screen", 8, 0, 480, 680, SweptVolume(600, 800, moulding)},
        {"field 11", 11, 0, 600 - f11, 800 - f11, SweptVolume(600, 800, field11)},
        {"field 12", 12, 0, 440, 640, SweptVolume(600, 800, field12)},
        {"field 13", 13, 0, 440, 640, SweptVolume(600, 800, field13)},
        {"contour milling", 10, 0, 600, 800, SweptVolume(600, 800, milled)},
        // Stiles 800 x 80 and rails 440 x 80 at 600 wide.
        {"screen stile", 6, 0, 80, 800, SweptVolume(800, 80, bar)},
        {"screen rail", 6, 0, 440, 80, SweptVolume(440, 80, bar)},
        {"board around the glass", 0, 1, 600, 800, 600.0 * 800 * 18 - 480.0 * 680 * 18},
    };
    for (const Case& c : cases) {
        CFacadeFurniture* f = Make(600, 800, c.kind, c.infill);
        int found = 0;
        for (CSolid* s : Solids(f)) {
            double x, y, z;
            Size(s, x, y, z);
            if (std::fabs(x - c.width) > 1e-3 || std::fabs(z - c.height) > 1e-3) continue;
            ++found;
            EXPECT_NEAR(s->GetVolume(0.01), c.volume, 2e-4 * c.volume) << c.what;
        }
        EXPECT_GE(found, 1) << c.what;
    }
}

TEST_F(FacadeTest, SmallFramesTakeAnInfillAndLargeOnesAMoulding)
{
    struct Case {
        unsigned kind;
        double w, h;
        int parts;
        bool infill4;  // a 4-thick "Лицевая" infill w - 80 wide
    };
    const Case cases[] = {
        {5, 250, 800, 2, true},     // at 250 the frame holds an infill
        {5, 250.1, 800, 2, false},  // past it: profile frame and moulding
        {5, 600, 250, 2, true},
        {9, 600, 800, 2, false},
        {11, 600, 250, 2, true},  // frame and raised panel kinds fall back too
    };
    for (const Case& c : cases) {
        int result = -1;
        CFacadeFurniture* f = Make(c.w, c.h, c.kind, 0, &result);
        const std::string what = "kind " + std::to_string(c.kind) + " at " + std::to_string(c.w);
        EXPECT_EQ(result, 0) << what;
        const std::vector<CSolid*> parts = Solids(f);
        EXPECT_EQ(static_cast<int>(parts.size()), c.parts) << what;
        bool found = false;
        for (CSolid* s : parts) {
            double x, y, z;
            Size(s, x, y, z);
            if (std::fabs(y - 4) < 1e-6 && std::fabs(x - (c.w - 80)) < 1e-6 && std::fabs(z - (c.h - 80)) < 1e-6 &&
                MaterialOf(s) == "Лицевая")
                found = true;
        }
        EXPECT_EQ(found, c.infill4) << what;
    }
}

TEST_F(FacadeTest, MilledFrontsInsetTheirGrooveAndHoldGlass)
{
    struct Inset {
        double w, h, d;
    };
    for (const Inset& c : {Inset{250, 800, 65}, Inset{260, 800, 95}, Inset{600, 250, 65}, Inset{600, 800, 95}})
        EXPECT_EQ(CFacadeFurniture::MilledGrooveInset(c.w, c.h), c.d) << c.w << " x " << c.h;

    // With glass at 600 x 800 the pane is 490 x 690 x 4, standing 55 in
    // from the lower edge.
    int result = -1;
    CFacadeFurniture* f = Make(600, 800, 14, 1, &result);
    EXPECT_EQ(result, 0);
    CSolid* glass = nullptr;
    for (CSolid* s : Solids(f))
        if (MaterialOf(s) == "Glass") glass = s;
    ASSERT_NE(glass, nullptr);
    double x, y, z;
    Size(glass, x, y, z);
    EXPECT_NEAR(x, 490, 1e-6);
    EXPECT_NEAR(y, 4, 1e-6);
    EXPECT_NEAR(z, 690, 1e-6);
    EXPECT_NEAR(Box(glass).ZMin, 55, 1e-6);
}

TEST_F(FacadeTest, MilledGrooveTakesItsShapeOutOfTheBoard)
{
    struct Case {
        double w, h;
        int infill;
        double volume;
    };
    const Case cases[] = {
        // The large cutter 95 in, the small one 65 in on a narrow front.
        {600, 800, 0, MilledBoardVolume(600, 800) - LargeGroove(410, 610)},
        {260, 800, 0, MilledBoardVolume(260, 800) - LargeGroove(70, 610)},
        {250, 800, 0, MilledBoardVolume(250, 800) - SmallGroove(120, 670)},
        {600, 250, 0, MilledBoardVolume(600, 250) - SmallGroove(470, 120)},
        // With glass: the small groove 55 in and the opening 68.75 in.
        {600, 800, 1, MilledBoardVolume(600, 800) - SmallGroove(490, 690) - OpeningVolume(462.5, 662.5)},
        {250, 800, 1, MilledBoardVolume(250, 800) - SmallGroove(140, 690) - OpeningVolume(112.5, 662.5)},
    };
    for (const Case& c : cases) {
        const std::string what = std::to_string(c.w) + " x " + std::to_string(c.h) + " infill " + std::to_string(c.infill);
        sink.texts.clear();
        int result = -1;
        CFacadeFurniture* f = Make(c.w, c.h, 14, c.infill, &result);
        EXPECT_EQ(result, 0) << what;
        EXPECT_TRUE(sink.texts.empty()) << what << ": " << (sink.texts.empty() ? "" : sink.texts[0]);
        CSolid* board = nullptr;
        for (CSolid* s : Solids(f))
            if (MaterialOf(s) == "Профиль") board = s;
        ASSERT_NE(board, nullptr) << what;
        EXPECT_NEAR(board->GetVolume(0.05), c.volume, 2e-4 * c.volume) << what;
    }
}

TEST_F(FacadeTest, PlainPanelStandsUpWithItsHingeEdges)
{
    CFacadeFurniture* f = Make(600, 800, 0);
    const std::vector<CSolid*> parts = Solids(f);
    ASSERT_EQ(parts.size(), 1u);
    const CBoundBox b = Box(parts[0]);
    // Lying 600 x 800 x 18, stood up about X and shifted by -18.
    EXPECT_NEAR(b.XMin, -18, 1e-6);
    EXPECT_NEAR(b.XMax, 582, 1e-6);
    EXPECT_NEAR(b.YMin, -18, 1e-6);
    EXPECT_NEAR(b.YMax, 0, 1e-6);
    EXPECT_NEAR(b.ZMax, 800, 1e-6);
    EXPECT_EQ(f->m_Edge1.ID, parts[0]->m_ID);
    EXPECT_EQ(f->m_Edge1.SubKind, 0x10002);
    EXPECT_EQ(f->m_Edge2.SubKind, 0x10003);
    EXPECT_NEAR(f->GetArea2D(), 480000, 1e-6);
}

TEST_F(FacadeTest, FacadesShareTheirProfileSketchInTheirOwnDocument)
{
    Make(600, 800, 1);
    Make(400, 700, 1);
    int sketches = 0;
    for (int i = 0; i < doc.GetNumFigure(0); ++i)
        if (CFigure* fig = doc.Get_Figure_by_index(i))
            if (dynamic_cast<CSmartLine*>(fig) && fig->m_Name == "AGT-1004") ++sketches;
    EXPECT_EQ(sketches, 1);
    // Indexes without a profile answer nothing.
    for (unsigned index : {8u, 14u, 20u}) EXPECT_EQ(CFacadeFurniture::GetProfileSketch(index, &doc), nullptr);
    // Every profile and its copies recalculate without a message.
    sink.texts.clear();
    for (unsigned index = 0; index < 14; ++index) {
        std::unique_ptr<CSmartLine> sketch(CFacadeFurniture::MakeProfileSketch(index));
        if (!sketch) continue;
        std::unique_ptr<CFigure> copy(sketch->Clone(TRUE));
        copy->Recalc();
        sketch->Recalc();
    }
    EXPECT_TRUE(sink.texts.empty()) << (sink.texts.empty() ? "" : sink.texts[0]);
    EXPECT_EQ(CFacadeFurniture::GetPanelSketch(10, &doc), nullptr);
}

TEST_F(FacadeTest, ProfileCornersBetweenAStraightAndAnArchAreRounded)
{
    // Corners where a straight post meets an arched (Bezier) top: each
    // asked fillet is made, touches both neighbours at its radius near the
    // corner, and survives a copy and a recalculation.
    struct Corner {
        unsigned index;
        double x, y, r;
    };
    const Corner corners[] = {
        {1, 0, 11, 2},  {1, 38, 11, 2}, {2, 0, 18, 2}, {2, 48, 18, 2},
        {4, 4, 8, 2},   {9, 8.5, 19, 1}, {3, 30.4273, 22.6693, 2}, {3, 56.1011, 17.1073, 2},
    };
    sink.texts.clear();
    for (const Corner& c : corners) {
        SCOPED_TRACE(testing::Message() << "profile " << c.index << " at " << c.x << ", " << c.y);
        std::unique_ptr<CSmartLine> sketch(CFacadeFurniture::MakeProfileSketch(c.index));
        ASSERT_NE(sketch, nullptr);
        std::unique_ptr<CFigure> copy(sketch->Clone(TRUE));
        ASSERT_NE(copy, nullptr);
        copy->Recalc();
        auto* copied = dynamic_cast<CSmartLine*>(copy.get());
        ASSERT_NE(copied, nullptr);
        for (CSmartLine* line : {sketch.get(), copied}) {
            const CPoint3d corner(c.x, c.y, 0);
            const CFillet* found = nullptr;
            for (int i = 0; i < line->GetFilletCount(); ++i) {
                const CFillet* f = line->GetFillet(i);
                if (f && Distance3d(f->m_Center, corner) < 5 * c.r) found = f;
            }
            ASSERT_NE(found, nullptr);
            EXPECT_EQ(found->m_NormalColor, 1);
            EXPECT_NEAR(Distance3d(found->m_Start, found->m_Center), c.r, 1e-3);
            EXPECT_NEAR(Distance3d(found->m_End, found->m_Center), c.r, 1e-3);
            EXPECT_LT(Distance3d(found->m_Start, corner), 3 * c.r);
            EXPECT_LT(Distance3d(found->m_End, corner), 3 * c.r);
        }
    }
    EXPECT_TRUE(sink.texts.empty()) << (sink.texts.empty() ? "" : sink.texts[0]);
}

TEST_F(FacadeTest, RebuildingLeavesOnePartSetAndNoNewParameters)
{
    for (unsigned kind : {0u, 2u, 5u, 6u, 14u}) {
        CFacadeFurniture* f = Make(600, 800, kind);
        const int parts = f->GetNumElements();
        ASSERT_GT(parts, 0) << kind;
        const int figures = doc.GetNumFigure(0);
        ASSERT_EQ(f->Rebuild(), 0) << kind;
        const int params = doc.GetNumParam(nullptr);
        ASSERT_EQ(f->Rebuild(), 0) << kind;
        EXPECT_EQ(f->GetNumElements(), parts) << kind;
        EXPECT_EQ(doc.GetNumFigure(0), figures) << kind;
        EXPECT_EQ(doc.GetNumParam(nullptr), params) << kind;
        for (int i = 0; i < f->GetNumElements(); ++i) EXPECT_NE(f->GetElement(i), nullptr) << kind;
    }
}

TEST_F(FacadeTest, RebuildFollowsTheSizesAndReportsMissingOnes)
{
    CParametr* w = doc.AddParamValue(600);
    CParametr* h = doc.AddParamValue(800);
    auto* f = new CFacadeFurniture;
    ASSERT_EQ(f->Generate(w, h, 0, 0), 0);
    ASSERT_EQ(doc.AddFigure(f, 1), 0);
    w->m_Value = 500;
    ASSERT_EQ(f->Rebuild(), 0);
    ASSERT_EQ(Solids(f).size(), 1u);
    EXPECT_NEAR(Box(Solids(f)[0]).XMax, 482, 1e-6);

    f->m_WidthId = 99999;
    const int parts = f->GetNumElements();
    EXPECT_EQ(f->Rebuild(), 1);
    EXPECT_TRUE(sink.Saw("CFacadeFurniture::Rebuild\n !width || !height"));
    EXPECT_EQ(f->GetNumElements(), parts);
}

TEST_F(FacadeTest, AFailedBuildIsReportedByGenerateAndRebuild)
{
    // A frame around nothing cannot be swept: the build stops and says so.
    CParametr* w = doc.AddParamValue(600);
    CParametr* h = doc.AddParamValue(800);
    auto* f = new CFacadeFurniture;
    ASSERT_EQ(f->Generate(w, h, 5, 0), 0);
    ASSERT_EQ(doc.AddFigure(f, 1), 0);
    w->m_Value = 0;
    EXPECT_EQ(f->Rebuild(), 2);
    EXPECT_EQ(f->Generate(w, h, 1, 0), 1);
}

// ---- The manager ---------------------------------------------------------------------------------------

TEST_F(FacadeTest, TheManagerSumsAreasAndRebuildsEveryFacadeAsAScreen)
{
    CFacadeManager* manager = GetFacadeManager();
    ASSERT_NE(manager, nullptr);
    CFacadeFurniture* a = Make(600, 800, 0);
    CFacadeFurniture* b = Make(600, 800, 1);
    {
        // A facade outside any document is not listed.
        CFacadeFurniture loose;
        const std::vector<CFacadeFurniture*> listed = manager->Facades();
        EXPECT_EQ(std::count(listed.begin(), listed.end(), &loose), 0);
    }
    EXPECT_NEAR(manager->GetTotalArea() / 1e6, 0.96, 1e-9);
    manager->SetKindAll(6);
    EXPECT_EQ(a->GetKind(), 6);
    EXPECT_EQ(b->GetKind(), 6);
    EXPECT_EQ(manager->RebuildAll(), 0);
    for (CFacadeFurniture* f : {a, b}) {
        // Four bars and the opaque panel between them.
        EXPECT_EQ(Solids(f).size(), 5u);
    }
    // A deleted facade leaves the list.
    doc.DeleteFigure(a, 0);
    const std::vector<CFacadeFurniture*> left = manager->Facades();
    EXPECT_EQ(left.size(), 1u);
    EXPECT_NEAR(manager->GetTotalArea(), 480000, 1e-6);
}
