// The dormer against hand-computed points on the default gable roof's
// first slope (60 degrees, its outer face 120 above the eaves line), the
// refusals of its values, its build and unchanged rebuild, its move, its
// stored record and its points after loading.
#include "../document/doc_fixture.h"
#include "../record_fixtures/bytes.h"
#include "house_state.h"

#include "architecture/dormer.h"
#include "architecture/house_queries.h"
#include "architecture/paramdata.h"
#include "architecture/roof_gable.h"
#include "architecture/smartline.h"
#include "architecture/smartroof.h"
#include "architecture/smartwall.h"
#include "curves/pointlist/line.h"
#include "document/group.h"
#include "document/paramfunc.h"
#include "document/undo.h"
#include "history/parametr.h"
#include "materials/technology.h"
#include "solids/profile_construction.h"
#include "solids/solid.h"

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using fixtures::Bytes;
using fixtures::Writer;
using house_state::HouseState;
using house_state::StateOf;

constexpr double kPi = 3.14159265358979323846;
const double kT60 = std::tan(kPi / 3);

CBoundBox Box(CFigure* f)
{
    CBoundBox b;
    f->GetBoundBox(b);
    return b;
}

void ExpectNear(const CPoint3d& a, const CPoint3d& b, const std::string& what)
{
    EXPECT_NEAR(a.x, b.x, 1e-6) << what;
    EXPECT_NEAR(a.y, b.y, 1e-6) << what;
    EXPECT_NEAR(a.z, b.z, 1e-6) << what;
}

class DormerTest : public doctest::ActiveDocTest {
protected:
    void SetUp() override
    {
        doctest::ActiveDocTest::SetUp();
        ASSERT_EQ(gable.Generate(&doc), 0);
        roof = gable.m_LastRoof;
        ref = roof->FindFacetPrim(gable.m_LastSlab, 0x10002);
    }
    // The dormer on the first slope, anchored over (1500, 4000), or at the
    // given point. The hand-computed points put its anchor below the
    // eaves, so its place is judged only when asked.
    std::unique_ptr<CSmartDormer> Make(const CDormerValues& v, bool* ok = nullptr,
                                       const CPoint3d& at = CPoint3d(1500, 4000, 0), bool judged = false)
    {
        auto d = std::make_unique<CSmartDormer>();
        d->m_pDoc = &doc;
        const bool r = d->Init(at, ref, 0x10002, v, judged);
        if (ok) *ok = r;
        return d;
    }
    // The anchor: on the outer face -0.866 x + 0.5 z = 1470 (60 deg, 120
    // out), reached from (1500, 4000, 0) along the face's normal.
    CPoint3d Anchor()
    {
        const CPoint3d n(-std::sin(kPi / 3), 0, 0.5);
        const double t = (1470 - n.Dot(CPoint3d(1500, 4000, 0))) / n.Dot(n);
        return CPoint3d(1500, 4000, 0) + n * t;
    }
    // A point of the outer face, well inside the slope.
    static CPoint3d OnTheSlope() { return CPoint3d(1500, 4000, (1470 + std::sin(kPi / 3) * 1500) / 0.5); }
    int Figures() { return doc.GetNumFigure(1); }

    CRoofGable gable;
    CSmartRoof* roof = nullptr;
    CSelectPrim ref;
};

TEST_F(DormerTest, TheMainPointsOfEachKind)
{
    // w 2500, h 1000, roof slopes 40, shed 10. Across the slope runs along
    // Y; up the slope z rises by tan 60 per x.
    const double hw = 1250, rise = std::tan(40 * kPi / 180) * hw, h = 1000;
    const double shedX = h / (kT60 - std::tan(10 * kPi / 180));
    struct Case {
        int type;
        CPoint3d p3, p4;      // from P0
        CPoint3d p5, p7;      // from P0 (types 1 and 2)
        size_t outline;
    };
    const Case cases[] = {
        {0, {rise / kT60, 0, rise}, {0, 0, rise}, {}, {}, 6},
        {1, {(rise + h) / kT60, 0, rise + h}, {0, 0, rise + h}, {0, hw, h}, {h / kT60, hw, h}, 12},
        {2, {shedX, 0, shedX * kT60}, {0, 0, h}, {0, hw, h}, {shedX, hw, shedX * kT60}, 9},
    };
    for (const Case& c : cases) {
        CDormerValues v;
        v.m_Type = c.type;
        bool ok = false;
        auto d = Make(v, &ok);
        ASSERT_TRUE(ok) << c.type;
        const CPoint3d p0 = Anchor();
        const std::string what = "type " + std::to_string(c.type);
        ExpectNear(d->m_P[0], p0, what + " P0");
        ExpectNear(d->m_P[1], p0 + CPoint3d(0, hw, 0), what + " P1");
        ExpectNear(d->m_P[2], p0 - CPoint3d(0, hw, 0), what + " P2");
        ExpectNear(d->m_P[3], p0 + c.p3, what + " P3");
        ExpectNear(d->m_P[4], p0 + c.p4, what + " P4");
        if (c.type > 0) {
            ExpectNear(d->m_P[5], p0 + c.p5, what + " P5");
            ExpectNear(d->m_P[7], p0 + c.p7, what + " P7");
            ExpectNear(d->m_P[8], p0 + CPoint3d(c.p7.x, -c.p7.y, c.p7.z), what + " P8");
        }
        EXPECT_EQ(d->m_Outline.size(), c.outline) << what;
        ASSERT_NE(d->m_TrimOutline, nullptr) << what;
        EXPECT_EQ(d->m_Outline.front()->m_Color, CSmartDormer::kOutlineColour) << what;
    }
}

TEST_F(DormerTest, ValuesAreRefusedByKind)
{
    struct Case {
        const char* name;
        int type;
        const char* width;
        const char* height;
        const char* wall;
        const char* roofThick;
        const char* message;
    };
    const Case cases[] = {
        {"kind 0 ignores a zero height", 0, "2500", "0", "120", "50", nullptr},
        {"kind 1 refuses it", 1, "2500", "0", "120", "50", "m_Height<DELTA"},
        {"kind 2 refuses it", 2, "2500", "0", "120", "50", "m_Height<DELTA"},
        {"a zero width", 1, "0", "1000", "120", "50", "m_Width<DELTA"},
        {"a thin wall", 1, "2500", "1000", "0.0002", "50", "m_ThickWall<DELTA"},
        {"a thin roof, the wall good", 0, "2500", "1000", "120", "0.0002", "m_ThickRoof<DELTA"},
        {"the thinnest roof taken", 0, "2500", "1000", "120", "0.0003", nullptr},
    };
    for (const Case& c : cases) {
        CDormerValues v;
        v.m_Type = c.type;
        v.m_Width = c.width;
        v.m_Height = c.height;
        v.m_ThickWall = c.wall;
        v.m_ThickRoof = c.roofThick;
        sink.texts.clear();
        bool ok = false;
        Make(v, &ok);
        EXPECT_EQ(ok, c.message == nullptr) << c.name;
        if (c.message) {
            ASSERT_EQ(sink.texts.size(), 1u) << c.name;
            EXPECT_EQ(sink.texts[0], c.message) << c.name;
        } else {
            EXPECT_TRUE(sink.texts.empty()) << c.name;
        }
    }
}

TEST_F(DormerTest, ARoofThatIsGoneIsReported)
{
    CDormerValues v;
    auto d = std::make_unique<CSmartDormer>();
    d->m_pDoc = &doc;
    CSelectPrim nowhere = ref;
    nowhere.ID = 99999;
    EXPECT_FALSE(d->Init(CPoint3d(1500, 4000, 0), nowhere, 0x10002, v));
    EXPECT_TRUE(sink.Saw("Not found CSmartRoof to Update "));
    // A facet number beyond the roof's facets: no points, no message.
    sink.texts.clear();
    CSelectPrim beyond = ref;
    CSmartRoof::SetFacetNumber(beyond, 2);
    EXPECT_FALSE(d->Init(CPoint3d(1500, 4000, 0), beyond, 0x10002, v));
    EXPECT_TRUE(sink.texts.empty());
    // The roof is found from its slab, as the placement finds it.
    EXPECT_EQ(GetRoofOfFigure(&doc, gable.m_LastSlab), roof);
    EXPECT_EQ(GetRoofOfFigure(&doc, d.get()), nullptr);
}

// The slope runs from the eaves (x about -200) up to the ridge at x 3000
// and along y from -500 to 8500. A dormer whose footprint leaves it is
// refused with a word, before anything is built; the preview is not
// judged.
TEST_F(DormerTest, AFootprintOffTheSlopeIsRefused)
{
    // The point of the outer face over (x, y).
    auto At = [](double x, double y) { return CPoint3d(x, y, (1470 + std::sin(kPi / 3) * x) / 0.5); };
    struct Case {
        const char* name;
        int type;
        CPoint3d at;
        bool fits;
    };
    const Case cases[] = {
        {"well inside", 0, At(1500, 4000), true},
        {"well inside, walled gable", 1, At(1500, 4000), true},
        {"well inside, shed", 2, At(1500, 4000), true},
        {"back end past the ridge", 0, At(2700, 4000), false},
        {"walled gable past the ridge", 1, At(2200, 4000), false},
        {"a side past the roof's end", 0, At(1500, 300), false},
        {"a side past the other end", 1, At(1500, 7800), false},
        {"hanging over the eaves", 0, At(-900, 4000), false},
    };
    for (const Case& c : cases) {
        CDormerValues v;
        v.m_Type = c.type;
        sink.texts.clear();
        const int figures = Figures();
        bool ok = false;
        Make(v, &ok, c.at, true);
        EXPECT_EQ(ok, c.fits) << c.name;
        EXPECT_EQ(sink.Saw("Люкарна выходит за пределы ската крыши"), !c.fits) << c.name;
        EXPECT_EQ(Figures(), figures) << c.name;
        if (!c.fits) {
            // The preview follows the cursor anywhere over the face.
            auto d = std::make_unique<CSmartDormer>();
            d->m_pDoc = &doc;
            sink.texts.clear();
            EXPECT_TRUE(d->Init(c.at, ref, 0x10002, v, false)) << c.name;
            EXPECT_TRUE(sink.texts.empty()) << c.name;
        }
    }
}

TEST_F(DormerTest, ABuildAndARebuildWithTheSameValues)
{
    for (int type : {0, 1, 2}) {
        CDormerValues v;
        v.m_Type = type;
        auto owned = Make(v);
        CSmartDormer* d = owned.get();
        ASSERT_EQ(doc.AddFigure(owned.release(), 0), 0);
        ASSERT_TRUE(d->Build(false)) << type;
        CSolid* roofSolid = d->GetRoofSolid();
        CSolid* wallSolid = d->GetWallSolid();
        ASSERT_NE(roofSolid, nullptr) << type;
        ASSERT_NE(wallSolid, nullptr) << type;
        EXPECT_EQ(roofSolid->m_Name, "Lucarna Roof");
        EXPECT_EQ(wallSolid->m_Name, "Lucarna Wall");
        const int figures = Figures();
        const double roofVolume = roofSolid->GetVolume(0.5), wallVolume = wallSolid->GetVolume(0.5);
        const CBoundBox roofBox = Box(roofSolid);
        EXPECT_GT(roofVolume, 0) << type;
        EXPECT_GT(wallVolume, 0) << type;
        ASSERT_TRUE(d->Build(true)) << type;
        EXPECT_EQ(Figures(), figures) << type;
        EXPECT_NEAR(d->GetRoofSolid()->GetVolume(0.5), roofVolume, roofVolume * 1e-9) << type;
        EXPECT_NEAR(d->GetWallSolid()->GetVolume(0.5), wallVolume, wallVolume * 1e-9) << type;
        const CBoundBox again = Box(d->GetRoofSolid());
        EXPECT_NEAR(again.YMin, roofBox.YMin, 1e-6) << type;
        EXPECT_NEAR(again.YMax, roofBox.YMax, 1e-6) << type;
        // The second kind keeps its side overhang after the rebuild: its
        // slopes run on by E1 = 200 at 40 degrees past both walls, and the
        // slab of 50 centred on them reaches 25 sin 40 further out.
        if (type == 1) {
            const double a = 40 * kPi / 180;
            EXPECT_NEAR(again.YMax - again.YMin, 2500 + 2 * (200 * std::cos(a) + 25 * std::sin(a)), 1e-3) << type;
        }
        doc.DeleteGroup(d);
    }
}

TEST_F(DormerTest, TheGableRoofSitsOnItsWallsAndRunsBackIntoTheSlope)
{
    // The profile stands across the dormer (along Y) and the slab of 50,
    // centred on it, runs level up the slope (+X) from E2 = 200 in front of
    // P0 until the trim 1 off the outer face, -0.866 x + 0.5 z = 1471 (the
    // outer face itself at 1470, the anchor on it). w 2500,
    // slopes 40: the apex rises 1048.86 over the eaves; the top face's
    // ridge is 25 / cos 40 above the apex; a slope end drops 25 cos 40 and
    // runs 25 sin 40 further out.
    const double a = 40 * kPi / 180, hw = 1250, rise = std::tan(a) * hw, half = 25, e1 = 200;
    const double ridgeTop = half / std::cos(a);
    struct Case {
        int type;
        double apex;   // P4 above P0
        double eaves;  // the profile's ends above P0
        double run;    // the slope's run past the walls (E1 for the second kind)
    };
    const Case cases[] = {
        {0, rise, 0, 0},
        {1, rise + 1000, 1000, e1},
    };
    for (const Case& c : cases) {
        CDormerValues v;
        v.m_Type = c.type;
        auto owned = Make(v);
        CSmartDormer* d = owned.get();
        ASSERT_EQ(doc.AddFigure(owned.release(), 0), 0);
        ASSERT_TRUE(d->Build(false)) << c.type;
        EXPECT_FALSE(sink.Saw("No Crossing Solid & Plane")) << c.type;
        const CPoint3d p0 = Anchor();
        const CBoundBox b = Box(d->GetRoofSolid());
        const double top = p0.z + c.apex + ridgeTop;
        const double low = p0.z + c.eaves - c.run * std::sin(a) - half * std::cos(a);
        const double side = hw + c.run * std::cos(a) + half * std::sin(a);
        const std::string what = "type " + std::to_string(c.type);
        EXPECT_NEAR(b.XMin, p0.x - 200, 1e-3) << what;
        EXPECT_NEAR(b.XMax, p0.x + (c.apex + ridgeTop) / kT60 - 1 / std::sin(kPi / 3), 1e-3) << what;
        EXPECT_NEAR(b.YMin, p0.y - side, 1e-3) << what;
        EXPECT_NEAR(b.YMax, p0.y + side, 1e-3) << what;
        EXPECT_NEAR(b.ZMin, low, 1e-3) << what;
        EXPECT_NEAR(b.ZMax, top, 1e-3) << what;
        // The back of the ridge lies on the trimming plane, 1 off the main
        // roof's outer face.
        EXPECT_NEAR(-std::sin(kPi / 3) * b.XMax + 0.5 * b.ZMax, 1471, 1e-3) << what;
        // Its ridge stands over the walls' top.
        if (c.type == 1) {
            EXPECT_GT(b.ZMax, Box(d->GetWallSolid()).ZMax) << what;
        }
        doc.DeleteGroup(d);
    }
}

TEST_F(DormerTest, TheShedRoofLiesOnItsSlopeAndEveryKindsWallsStandUnderTheRoof)
{
    // The shed roof's top runs from the front wall's top (h = 1000 above
    // P0) back at 10 degrees, z = h + x tan 10 (x up the main slope from
    // P0), to the main roof's outer face z = x tan 60; its outline reaches
    // E1 = 200 past the sides and E2 = 200 down its slope in front, and its
    // 50 lie below that plane. Trimmed 1 off the main roof's outer face
    // (z = 2 + x tan 60 from P0), the top's back edge ends where
    // x (sin 60 - tan 10 / 2) = h / 2 - 1.
    const double a = 40 * kPi / 180, s = 10 * kPi / 180, h = 1000, t10 = std::tan(s);
    const double xTop = (h / 2 - 1) / (std::sin(kPi / 3) - t10 / 2);
    {
        CDormerValues v;
        v.m_Type = 2;
        auto owned = Make(v);
        CSmartDormer* d = owned.get();
        ASSERT_EQ(doc.AddFigure(owned.release(), 0), 0);
        ASSERT_TRUE(d->Build(false));
        const CPoint3d p0 = Anchor();
        const CBoundBox b = Box(d->GetRoofSolid());
        EXPECT_NEAR(b.XMin - p0.x, -200 * std::cos(s), 1e-3);
        EXPECT_NEAR(b.XMax - p0.x, xTop, 1e-3);
        EXPECT_NEAR(b.YMin - p0.y, -1450, 1e-3);
        EXPECT_NEAR(b.YMax - p0.y, 1450, 1e-3);
        EXPECT_NEAR(b.ZMin - p0.z, h - 200 * std::sin(s) - 50 * std::cos(s), 1e-3);
        EXPECT_NEAR(b.ZMax - p0.z, h + xTop * t10, 1e-3);
        doc.DeleteGroup(d);
    }
    // The walls: their feet 1 above the main roof (z 2 at the front wall,
    // P0's foot). The first kind's gable is cut along the roof profile (the
    // roof's middle), its apex up to the profile's and 2 / tan 40 in at its
    // feet; the second kind's walls end 1 under the slopes' undersides,
    // highest 26 / cos 40 below the profile's apex; the shed kind's where
    // its underside, h - 51 / cos 10 + x tan 10, meets the main roof's trim
    // plane at the back.
    const double rise = std::tan(a) * 1250, under = 26 / std::cos(a);
    const double xBack = (h - 51 / std::cos(s) - 2) / (kT60 - t10);
    struct Case {
        int type;
        double top;    // above P0
        double width;  // across at the widest
    };
    const Case cases[] = {
        {0, rise, 2 * (1250 - 2 / std::tan(a))},
        {1, rise + h - under, 2500},
        {2, 2 + xBack * kT60, 2500},
    };
    for (const Case& c : cases) {
        CDormerValues v;
        v.m_Type = c.type;
        auto owned = Make(v);
        CSmartDormer* d = owned.get();
        ASSERT_EQ(doc.AddFigure(owned.release(), 0), 0);
        ASSERT_TRUE(d->Build(false)) << c.type;
        const CPoint3d p0 = Anchor();
        const CBoundBox b = Box(d->GetWallSolid());
        const std::string what = "type " + std::to_string(c.type);
        EXPECT_NEAR(b.ZMin - p0.z, 2, 1e-3) << what;
        EXPECT_NEAR(b.ZMax - p0.z, c.top, 0.5) << what;
        EXPECT_NEAR(b.YMax - b.YMin, c.width, 5) << what;
        EXPECT_LT(b.ZMax, Box(d->GetRoofSolid()).ZMax) << what;
        doc.DeleteGroup(d);
    }
}

TEST_F(DormerTest, TheOpeningIsAHoleStepThatFollowsTheDormer)
{
    // The first kind's opening is the triangle P1 P2 P3 on the slope: w
    // 2500 across, its apex rise / sin 60 up the slope (rise = 1250 tan 40);
    // cut square through the slab of 120 it takes area x 120 away. The
    // dormer stands on the slope's outer face at x 1500 (z 5538.1).
    const double rise = std::tan(40 * kPi / 180) * 1250;
    const double area = 0.5 * 2500 * rise / std::sin(kPi / 3);
    CSolid* slab = gable.m_LastSlab;
    const double whole = slab->GetVolume(0.5);
    CDormerValues v;
    v.m_Type = 0;
    auto owned = Make(v, nullptr, OnTheSlope());
    CSmartDormer* d = owned.get();
    ASSERT_EQ(doc.AddFigure(owned.release(), 0), 0);
    ASSERT_TRUE(d->Build(false));
    EXPECT_NEAR(whole - slab->GetVolume(0.5), area * 120, area * 120 * 1e-6);
    auto* step = static_cast<CParamFunction*>(slab->GetFunction(slab->GetNumFunctions() - 1));
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->m_Code, static_cast<int>(kStepHoleByContour));
    CFigure* line = step->GetParamData()->GetFirstSourceFigure(&doc);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->m_Name, "Dormer Trimming Line");
    // Moved along the eaves and rebuilt, the hole goes with the dormer: the
    // slab loses the same volume and the line stands 700 further on.
    const CBoundBox before = Box(line);
    d->Move(CPoint3d(0, 1, 0), 700);
    ASSERT_TRUE(d->Build(true));
    EXPECT_NEAR(whole - slab->GetVolume(0.5), area * 120, area * 120 * 1e-6);
    EXPECT_NEAR(Box(line).YMin - before.YMin, 700, 1e-6);
    // A dormer deleted, its hole closes at the slab's next rebuild.
    doc.DeleteGroup(d);
    EXPECT_EQ(slab->Rebuild(1), 0);
    EXPECT_NEAR(slab->GetVolume(0.5), whole, whole * 1e-9);
}

TEST_F(DormerTest, AWindowInTheFrontWallWhenTheSizesAreGivenAndBoardsOnTheGableKinds)
{
    // The program's window dialog stands in: the first kind's window 500
    // wide and 300 high on a sill of 300 (its gable is the whole wall, its
    // foot rises 120 tan 60 across the wall on this slope), the others' 600
    // by 700 on 200; or declined.
    static bool give = true;
    CSmartDormer::SetWindowAsker([](CSmartDormer& dormer, CParamDataWindow& rec, CSolid& wall) {
        if (!give) return false;
        const bool small = dormer.m_Type == 0;
        rec.m_IdWidth = wall.GetDocument()->AddParam("WD", small ? "500" : "600", &wall, 0)->m_Id;
        rec.m_IdHeight = wall.GetDocument()->AddParam("HD", small ? "300" : "700", &wall, 0)->m_Id;
        rec.m_SillLevel = small ? 300 : 200;
        return true;
    });
    struct Case {
        int type;
        bool given;
        double distance;  // the window's distance along the front: (2500 - 500 or 600) / 2
        bool boards;
    };
    const Case cases[] = {
        {0, true, 1000, true},
        {1, true, 950, true},
        {2, true, 950, false},
        {1, false, 950, true},
    };
    for (const Case& c : cases) {
        give = c.given;
        CDormerValues v;
        v.m_Type = c.type;
        v.m_Height = "1200";
        auto owned = Make(v, nullptr, OnTheSlope());
        CSmartDormer* d = owned.get();
        ASSERT_EQ(doc.AddFigure(owned.release(), 0), 0);
        const std::string what = "type " + std::to_string(c.type) + (c.given ? "" : " declined");
        ASSERT_TRUE(d->Build(false)) << what;
        EXPECT_TRUE(sink.texts.empty()) << what << ": " << (sink.texts.empty() ? std::string() : std::string(sink.texts[0]));
        CSolid* wall = d->GetWallSolid();
        auto* last = static_cast<CParamFunction*>(wall->GetFunction(wall->GetNumFunctions() - 1));
        EXPECT_EQ(last->m_Code == static_cast<int>(kStepWindowInWall), c.given) << what;
        if (c.given) {
            auto* rec = dynamic_cast<CParamDataWindow*>(last->GetParamData());
            ASSERT_NE(rec, nullptr) << what;
            EXPECT_EQ(rec->m_Flip, 1u) << what;
            EXPECT_NEAR(wall->GetParametr(rec->m_IdDist)->m_Value, c.distance, 0.01) << what;
            CSelectPrim ref = rec->m_WindowFigure;
            EXPECT_NE(doc.GetFigureOfPrim(&ref), nullptr) << what;
        }
        auto* fascia = dynamic_cast<CProfileConstruction*>(doc.GetFigureOfPrim(&d->m_FasciaRef));
        EXPECT_EQ(fascia != nullptr, c.boards) << what;
        if (fascia) {
            // Its boards run along the roof's front edges, in front of the
            // roof's front face.
            EXPECT_LT(Box(fascia).XMin, Box(d->GetRoofSolid()).XMin) << what;
            const int figures = Figures();
            ASSERT_TRUE(d->Build(true)) << what;
            EXPECT_EQ(Figures(), figures) << what;
        }
        doc.DeleteGroup(d);
    }
    CSmartDormer::SetWindowAsker(nullptr);
}

TEST_F(DormerTest, ReplacingSlidesItOnTheFacetAndOneUndoTakesItBack)
{
    // Dragged 600 along X (up the slope in plan), the anchor leaves the
    // facet; Replace takes it back square onto the facet, so the dormer
    // slides along the slope: by 600 minus the normal's share, i.e. 600
    // cos^2 60 = 150 in X and 600 sin 60 cos 60 up. The hole goes along:
    // the outline P1 P2 P8 P3 P7 on the slope, 2500 wide, its back corners
    // h / sin 60 and its apex (rise + h) / sin 60 up the slope, cut through
    // the slab of 120 and not into the far slope under the ridge.
    CSolid* slab = gable.m_LastSlab;
    const double whole = slab->GetVolume(0.5);
    CDormerValues v;
    v.m_Type = 1;
    auto owned = Make(v, nullptr, OnTheSlope());
    CSmartDormer* d = owned.get();
    doc.BeginUndoGroup();
    ASSERT_EQ(doc.AddFigure(owned.release(), 0), 0);
    ASSERT_TRUE(d->Build(false));
    doc.EndUndoGroup();
    const double cut = whole - slab->GetVolume(0.5);
    const double rise = std::tan(40 * kPi / 180) * 1250, up = 1000 / std::sin(kPi / 3);
    const double area = 2500 * up + 0.5 * 2500 * ((rise + 1000) / std::sin(kPi / 3) - up);
    EXPECT_NEAR(cut, area * 120, area * 120 * 1e-6);
    const DWORD id = d->m_ID;
    const CPoint3d p0 = d->m_P[0], p7 = d->m_P[7];
    const CBoundBox roofBox = Box(d->GetRoofSolid());
    auto* line = doc.GetFigureOfPrim(&d->m_TrimRef);
    const CBoundBox lineBox = Box(line);
    const int figures = Figures();

    // Picked for the move: the undo's copy comes back unmarked.
    d->Highlight();
    doc.BeginUndoGroup();
    d->CollectUndo();
    d->Move(CPoint3d(1, 0, 0), 600);
    d->Replace();
    doc.EndUndoGroup();
    const CPoint3d slide(150, 0, 600 * std::sin(kPi / 3) * 0.5);
    ExpectNear(d->m_P[0], p0 + slide, "P0");
    ExpectNear(d->m_P[7], p7 + slide, "P7 follows");
    EXPECT_NEAR(Box(d->GetRoofSolid()).XMin - roofBox.XMin, 150, 1e-6);
    EXPECT_NEAR(Box(line).ZMin - lineBox.ZMin, slide.z, 1e-6);
    EXPECT_NEAR(whole - slab->GetVolume(0.5), cut, cut * 1e-6);
    EXPECT_EQ(Figures(), figures);

    doc.GetUndo()->Undo();
    auto* back = dynamic_cast<CSmartDormer*>(doc.GetFigure(CPartID(), id));
    ASSERT_NE(back, nullptr);
    ExpectNear(back->m_P[0], p0, "P0 after undo");
    ASSERT_NE(back->GetRoofSolid(), nullptr);
    EXPECT_EQ(back->m_Flags & FIG_HIGHLIGHTED, 0u);
    EXPECT_EQ(back->GetRoofSolid()->m_Flags & FIG_HIGHLIGHTED, 0u);
    EXPECT_NEAR(Box(back->GetRoofSolid()).XMin, roofBox.XMin, 1e-6);
    EXPECT_NEAR(Box(doc.GetFigureOfPrim(&back->m_TrimRef)).ZMin, lineBox.ZMin, 1e-6);
    CSolid* slabBack = back->FindRoofSlab(false);
    ASSERT_NE(slabBack, nullptr);
    EXPECT_NEAR(whole - slabBack->GetVolume(0.5), cut, cut * 1e-6);
    EXPECT_EQ(Figures(), figures);
    // The slab that came back still rebuilds with the hole where it was.
    EXPECT_EQ(slabBack->Rebuild(1), 0);
    EXPECT_NEAR(whole - slabBack->GetVolume(0.5), cut, cut * 1e-6);
}

// The opening is cut square to the slope through the whole slab: under the
// ridge the slab's underside ends 120 sin 60 = 104 (in plan) short of the
// outer face's ridge, and a footprint reaching past it would cut the far
// slope. The walled gable's apex lies 1183 in plan above its anchor.
TEST_F(DormerTest, AFootprintMustLieOverTheSlabsUndersideToo)
{
    auto At = [](double x, double y) { return CPoint3d(x, y, (1470 + std::sin(kPi / 3) * x) / 0.5); };
    struct Case {
        const char* name;
        double x;  // the anchor in plan; its apex at x + 1183
        bool fits;
    };
    const Case cases[] = {
        {"apex 167 below the ridge", 1650, true},
        {"apex 17 below the ridge, past the underside", 1800, false},
    };
    for (const Case& c : cases) {
        CDormerValues v;
        v.m_Type = 1;
        sink.texts.clear();
        bool ok = false;
        auto d = Make(v, &ok, At(c.x, 4000), true);
        EXPECT_EQ(ok, c.fits) << c.name;
        EXPECT_EQ(sink.Saw("Люкарна выходит за пределы ската крыши"), !c.fits) << c.name;
        if (!ok) continue;
        CSmartDormer* dormer = d.get();
        ASSERT_EQ(doc.AddFigure(d.release(), 0), 0);
        EXPECT_TRUE(dormer->Build(false)) << c.name;
        EXPECT_TRUE(sink.texts.empty()) << c.name;
        doc.DeleteGroup(dormer);
    }
}

// Each user step on the roof is one undo step (none when refused), and its
// undo gives back the exact figure list and volume.
TEST_F(DormerTest, EveryRoofStepIsUndoneToTheExactFiguresAndVolume)
{
    CDormerValues v;
    // A dormer placed on the slope, as the palette's command does.
    auto place = [&](const CDormerValues& values) -> CSmartDormer* {
        auto d = Make(values, nullptr, OnTheSlope(), true);
        CSmartDormer* made = d.get();
        doc.BeginUndoGroup();
        if (!made->Build(false) || doc.AddFigure(d.release(), 0) != 0) made = nullptr;
        doc.EndUndoGroup();
        return made;
    };
    // The dialog's OK on a placed dormer: the dormer kept as it was, then
    // the values and the rebuild, in one group.
    auto edit = [&](CSmartDormer* d, const CDormerValues& values) {
        std::unique_ptr<CFigure> before(d->Clone(TRUE));
        if (!d->ChangeValues(values)) return;
        doc.BeginUndoGroup();
        doc.UndoCollectChanged(before.release());
        d->Build(true);
        doc.EndUndoGroup();
    };
    struct Case {
        const char* name;
        bool placedFirst;  // the step is taken on a dormer already placed
        int steps;         // undo steps the step adds
        std::function<void(CSmartDormer*)> step;
    };
    const std::vector<Case> cases = {
        {"a walled gable dormer placed", false, 1, [&](CSmartDormer*) { ASSERT_NE(place(v), nullptr); }},
        {"a shed dormer placed", false, 1,
         [&](CSmartDormer*) {
             CDormerValues shed = v;
             shed.m_Type = 2;
             ASSERT_NE(place(shed), nullptr);
         }},
        {"made wider", true, 1,
         [&](CSmartDormer* d) {
             CDormerValues wider = v;
             wider.m_Width = "3000";
             edit(d, wider);
         }},
        {"made too high for the slope (refused)", true, 0,
         [&](CSmartDormer* d) {
             CDormerValues high = v;
             high.m_Height = "4000";
             edit(d, high);
         }},
        {"moved along the eaves", true, 1,
         [&](CSmartDormer* d) {
             doc.BeginUndoGroup();
             d->CollectUndo();
             d->Move(CPoint3d(0, 1, 0), 1500);
             EXPECT_TRUE(d->Replace());
             doc.EndUndoGroup();
         }},
        {"deleted", true, 1, [&](CSmartDormer* d) { doc.DeleteFiguresUndoable({d}); }},
    };
    for (const Case& c : cases) {
        CSmartDormer* d = c.placedFirst ? place(v) : nullptr;
        if (c.placedFirst) {
            ASSERT_NE(d, nullptr) << c.name;
        }
        const HouseState before = StateOf(doc);
        const int steps = doc.GetUndo()->GetNumSteps();
        c.step(d);
        EXPECT_EQ(doc.GetUndo()->GetNumSteps(), steps + c.steps) << c.name;
        if (c.steps > 0) doc.GetUndo()->Undo();
        const HouseState after = StateOf(doc);
        EXPECT_EQ(after.figures, before.figures) << c.name;
        EXPECT_NEAR(after.volume, before.volume, before.volume * 1e-9) << c.name;
        // The placed dormer goes again, the roof is whole.
        if (c.placedFirst) doc.GetUndo()->Undo();
    }
}

// A built dormer's slope has its opening cut: new values and a move are
// judged against the slope with that opening counted as slope, so the same
// values pass and a footprint past the roof's end is refused with the
// message, the dormer keeping its values, place and opening.
TEST_F(DormerTest, AnEditOrAMoveOffTheSlopeIsRefusedAndChangesNothing)
{
    CSolid* slab = gable.m_LastSlab;
    CDormerValues v;
    auto owned = Make(v, nullptr, OnTheSlope(), true);
    CSmartDormer* d = owned.get();
    ASSERT_EQ(doc.AddFigure(owned.release(), 0), 0);
    ASSERT_TRUE(d->Build(false));
    const double volume = slab->GetVolume(0.5);
    const CPoint3d p0 = d->m_P[0], p7 = d->m_P[7];

    // The slope runs along y from -500 to 8500; the dormer stands at 4000.
    struct Edit {
        const char* name;
        const char* width;
        const char* height;
        bool fits;
    };
    const Edit edits[] = {
        {"the same values", "2500", "1000", true},
        {"wider, still on the slope", "3000", "1000", true},
        {"wider than the slope", "9500", "1000", false},
        {"higher, its back past the ridge", "2500", "4000", false},
    };
    for (const Edit& e : edits) {
        CDormerValues w = v;
        w.m_Width = e.width;
        w.m_Height = e.height;
        const double width = d->m_Width;
        sink.texts.clear();
        EXPECT_EQ(d->ChangeValues(w), e.fits) << e.name;
        EXPECT_EQ(sink.Saw("Люкарна выходит за пределы ската крыши"), !e.fits) << e.name;
        if (!e.fits) {
            EXPECT_EQ(d->m_Width, width) << e.name;
            ExpectNear(d->m_P[7], p7, e.name);
        }
        ASSERT_TRUE(d->ChangeValues(v)) << e.name;
    }
    // A refused value is put back as well, not left half read.
    CDormerValues bad = v;
    bad.m_Width = "3000";
    bad.m_ThickWall = "0";
    EXPECT_FALSE(d->ChangeValues(bad));
    EXPECT_EQ(d->m_Width, 2500);

    struct Move {
        const char* name;
        CPoint3d dir;
        double by;
        bool fits;
    };
    const Move moves[] = {
        {"along the eaves, on the slope", CPoint3d(0, 1, 0), 1500, true},
        {"past the roof's end", CPoint3d(0, 1, 0), 4500, false},
        {"back past the other end", CPoint3d(0, -1, 0), 9000, false},
    };
    for (const Move& m : moves) {
        const CPoint3d from = d->m_P[0];
        sink.texts.clear();
        d->Move(m.dir, m.by);
        EXPECT_EQ(d->Replace(), m.fits) << m.name;
        EXPECT_EQ(sink.Saw("Люкарна выходит за пределы ската крыши"), !m.fits) << m.name;
        ExpectNear(d->m_P[0], m.fits ? from + m.dir * m.by : from, m.name);
        EXPECT_NEAR(slab->GetVolume(0.5), volume, volume * 1e-6) << m.name;
    }
    ExpectNear(d->m_P[0], p0 + CPoint3d(0, 1500, 0), "after the moves");
}

TEST_F(DormerTest, MovingTakesTheMembersAndTheAnchorOnly)
{
    CDormerValues v;
    auto owned = Make(v);
    CSmartDormer* d = owned.get();
    ASSERT_EQ(doc.AddFigure(owned.release(), 0), 0);
    ASSERT_TRUE(d->Build(false));
    const CPoint3d p0 = d->m_P[0], p1 = d->m_P[1];
    const CBoundBox before = Box(d->GetWallSolid());
    d->Move(CPoint3d(0, 1, 0), 500);
    ExpectNear(d->m_P[0], p0 + CPoint3d(0, 500, 0), "P0");
    ExpectNear(d->m_P[1], p1, "P1 waits for the next computation");
    const CBoundBox after = Box(d->GetWallSolid());
    EXPECT_NEAR(after.YMin - before.YMin, 500, 1e-6);
    ASSERT_TRUE(d->BuildMainPoints());
    ExpectNear(d->m_P[1], p1 + CPoint3d(0, 500, 0), "P1 after");
}

TEST_F(DormerTest, TheRecordMatchesHandMadeBytes)
{
    CSmartDormer d;
    d.m_ID = 40;
    d.m_Type = 2;
    d.m_Width = 2500;
    d.m_Height = 1000;
    d.m_SlopeAngle = 40;
    d.m_ShedAngle = 10;
    d.m_RoofRef.ID = 4;
    d.m_RoofRef.SubIndex = 1;
    d.m_FacetPlane = CPlane(0.5, 0, -0.25, 1470);
    for (int i = 0; i < 9; ++i) d.m_P[i] = CPoint3d(i, 10 * i, 100 * i);
    d.m_FaceId = 0x10003;
    d.m_E1 = 150;
    d.m_E2 = 250;
    d.m_ThickWall = 120;
    d.m_ThickRoof = 50;
    d.m_TrimRef.ID = 41;
    d.m_RoofGenRef.ID = 42;
    d.m_RoofSolidRef.ID = 43;
    d.m_WallGenRef.ID = 44;
    d.m_WallSolidRef.ID = 45;
    d.m_FasciaRef.ID = 46;
    // The group part and the technology record go by their own rules.
    const Bytes head = fixtures::Store([&](CArchive& ar) {
        ar.WriteClass(RUNTIME_CLASS(CSmartDormer));
        ar.MapObject(&d);
        d.CGroup::Serialize(ar);
        d.m_Objects.Serialize(ar);
        d.m_Technology->Serialize(ar);
    });
    auto prim = [](Writer& w, DWORD id, DWORD subIndex) {
        w.append(Bytes(21, 0));  // the root part
        w.dw(id).dw(0).dw(0).dw(0).dw(subIndex).dw(0).w(0).b(0);
    };
    Writer w;
    w.append(head);
    w.dw(2).dw(0);
    w.d(2500).d(1000).d(40).d(10);
    prim(w, 4, 1);
    w.d(0.5).d(0).d(-0.25).d(1470);
    for (int i = 0; i < 5; ++i) w.d(i).d(10 * i).d(100 * i);
    w.dw(0x10003);
    w.d(150).d(250).d(120).d(50);
    for (DWORD id : {41u, 42u, 43u, 44u, 45u, 46u}) prim(w, id, 0);
    const Bytes stored = fixtures::Store([&](CArchive& ar) { ar.WriteObject(&d); });
    ASSERT_EQ(stored.size(), w.bytes().size());
    for (size_t i = 0; i < stored.size(); ++i) ASSERT_EQ(stored[i], w.bytes()[i]) << "byte " << i;

    std::unique_ptr<CSmartDormer> back;
    fixtures::Load(w.bytes(), [&](CArchive& ar) {
        back.reset(static_cast<CSmartDormer*>(ar.ReadObject(RUNTIME_CLASS(CSmartDormer))));
    });
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->m_Type, 2);
    EXPECT_DOUBLE_EQ(back->m_ShedAngle, 10);
    EXPECT_EQ(back->m_RoofRef.SubIndex, 1);
    EXPECT_EQ(back->m_FaceId, 0x10003);
    ExpectNear(back->m_P[4], CPoint3d(4, 40, 400), "P4");
    ExpectNear(back->m_P[5], CPoint3d(), "P5 is not stored");
    EXPECT_EQ(back->m_FasciaRef.ID, 46u);
    EXPECT_DOUBLE_EQ(back->m_ThickRoof, 50);
    // Cut short anywhere: an archive error, never a half dormer.
    for (size_t cut : {head.size() + 3, w.bytes().size() / 2, w.bytes().size() - 1}) {
        Bytes part(w.bytes().begin(), w.bytes().begin() + static_cast<long>(cut));
        EXPECT_ANY_THROW(fixtures::Load(part, [](CArchive& ar) { delete ar.ReadObject(RUNTIME_CLASS(CSmartDormer)); }))
            << cut;
    }
}

// Its points and outline come back at once; a built dormer's outline stays
// hidden, as placing it left it, while one never built shows where it stands.
TEST_F(DormerTest, ALoadedDormerIsDrawnAtOnce)
{
    CDormerValues v;
    auto owned = Make(v);
    CSmartDormer* d = owned.get();
    ASSERT_EQ(doc.AddFigure(owned.release(), 0), 0);
    auto bare = Make(v);
    CSmartDormer* unbuilt = bare.get();
    ASSERT_EQ(doc.AddFigure(bare.release(), 0), 0);
    const DWORD unbuiltId = unbuilt->m_ID;
    ASSERT_TRUE(d->Build(false));
    d->m_Shown = 0;
    const DWORD id = d->m_ID;
    const CPoint3d p1 = d->m_P[1];
    const Bytes bytes = doctest::StoreBytes(doc);
    doctest::LoadBytes(doc, bytes);
    auto* back = dynamic_cast<CSmartDormer*>(doc.GetFigure(CPartID(), id));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->m_Outline.size(), 12u);
    ExpectNear(back->m_P[1], p1, "P1 after loading");
    EXPECT_NE(back->GetWallSolid(), nullptr);
    EXPECT_EQ(back->m_Shown, 0);
    auto* plain = dynamic_cast<CSmartDormer*>(doc.GetFigure(CPartID(), unbuiltId));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->m_Shown, 1);
}

}  // namespace
