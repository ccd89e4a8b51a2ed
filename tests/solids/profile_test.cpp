// Sections moved along something: the tapered extrusion, sweeps along
// guides, rolled profiles along polylines and profile constructions with
// their mitre joints; each step replayed after a change with the same face
// ids, and stored and loaded with the document.
#include "../document/doc_fixture.h"

#include "architecture/smartline.h"
#include "curves/figures/circle3d.h"
#include "curves/figures/linefig.h"
#include "curves/segments/arc.h"
#include "curves/segments/linkline.h"
#include "document/paramfunc.h"
#include "geometry/plane.h"
#include "history/parametr.h"
#include "platform/collections.h"
#include "solids/paramdata.h"
#include "solids/profile_common.h"
#include "solids/profile_construction.h"
#include "solids/solid.h"
#include "support/message_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;

// The document stands for the active one, as it does in the program.
class ProfileDoc : public doctest::ActiveDocTest {
protected:
    // Hands back the pointer with its own type, so a figure can be made, added and kept in one
    // expression. The check is an EXPECT because a gtest ASSERT returns without a value and so
    // needs a void function; a failed add is reported and the test runs on.
    template <class F>
    F* Add(F* figure)
    {
        EXPECT_EQ(doc.AddFigure(figure, 0), 0);
        return figure;
    }
    // The points come by value because closing appends a copy of the first one: a square goes in
    // as 4 corners and becomes 5 points with 4 segments, while the caller's list keeps its 4.
    // RefreshClosed is called only after the line has all its points.
    CSmartLine* Polygon(std::vector<CPoint3d> pts, bool close)
    {
        if (close) pts.push_back(pts.front());
        auto* line = new CSmartLine(pts.data(), static_cast<int>(pts.size()));
        if (close) line->RefreshClosed();
        return Add(line);
    }
    // A square of the side about the origin in the XY plane.
    CSmartLine* Square(double side)
    {
        const double h = side / 2;
        return Polygon({{-h, -h, 0}, {h, -h, 0}, {h, h, 0}, {-h, h, 0}}, true);
    }
    CParametr* Param(const char* name, const char* expression)
    {
        return doc.AddParam(name, expression, nullptr, 0);
    }
    // The ids come in the order of m_Surface, so comparing two of these lists checks the number
    // and order of the faces as well as the ids themselves.
    std::vector<DWORD> Ids(const CSolid& s)
    {
        std::vector<DWORD> ids;
        for (CSurface* f : s.m_Surface) ids.push_back(f->ID);
        return ids;
    }
    CParamFunction* Step(CFigure& f, int i) { return DynamicDowncast<CParamFunction>(f.GetFunction(i)); }
};

// Volume of a square frustum with sides a and b and height h. For 10, 6 and 10 it is 10 / 3 * (100
// + 36 + 60) = 653.3; with a equal to b it comes down to the prism a * a * h.
double Frustum(double a, double b, double h) { return h / 3 * (a * a + b * b + a * b); }

}  // namespace

TEST(ProfileAngles, SlopeTextReadsDegreesMinutesSeconds)
{
    // The minus sign covers the whole angle, minutes included: 5 degrees and 30 minutes make -5.5,
    // not -4.5.
    EXPECT_DOUBLE_EQ(SlopeAngleOfText("-5 30"), -5.5 * kPi / 180);
    EXPECT_DOUBLE_EQ(SlopeAngleOfText("10 30 36"), (10 + 30 / 60.0 + 36 / 3600.0) * kPi / 180);
    // The sign has to survive a zero in the degrees: -0 read as a whole number would lose it and
    // give +0.5.
    EXPECT_DOUBLE_EQ(SlopeAngleOfText("-0 30"), -0.5 * kPi / 180);
    // Exactly zero, not merely close to it. Text that holds no number, and empty text, give the
    // same zero instead of an error.
    EXPECT_EQ(SlopeAngleOfText("0 0 0"), 0.0);
    EXPECT_EQ(SlopeAngleOfText("abc"), 0.0);
    EXPECT_EQ(SlopeAngleOfText(""), 0.0);
}

TEST_F(ProfileDoc, TaperedSquareIsAFrustumAndPlainAnglesExtrudeStraight)
{
    MessageCapture capture;
    CSmartLine* square = Square(10);
    CParametr* d1 = Param("pd1", "0");
    CParametr* d2 = Param("pd2", "10");
    CParametr* angle = Param("Angle", "11 18 36");
    // The record holds the ids of the parameters, not their values. That is why the same record
    // gives other solids further down, once the expressions of the angle and of d2 have been
    // changed.
    CParamDataExtrude rec(CSelectPrim(square), d1->m_Id, d2->m_Id, angle->m_Id, 0);
    auto* solid = Add(new CSolid);
    ASSERT_EQ(solid->Extrude(&rec, 0), 0);
    // Both sides lean in, hence the factor 2. The angle is 11 + 18/60 + 36/3600 = 11.31 degrees
    // with a tangent of 0.2, so over a height of 10 the side shrinks from 10 to 10 - 2 * 10 * 0.2
    // = 6.
    const double top = 10 - 2 * 10 * std::tan(SlopeAngleOfText("11 18 36"));
    EXPECT_NEAR(top, 6.0, 1e-3);
    EXPECT_NEAR(solid->GetVolume(0.05), Frustum(10, top, 10), 0.5);
    EXPECT_EQ(solid->GetSurfaceCount(), 6);
    ASSERT_EQ(solid->GetNumFunctions(), 1);
    EXPECT_EQ(Step(*solid, 0)->m_Code, static_cast<DWORD>(kStepExtrude));
    CBoundBox box;
    solid->GetBoundBox(box);
    EXPECT_NEAR(box.ZMax, 10, 1e-6);
    EXPECT_NEAR(box.ZMin, 0, 1e-6);

    // Reversed, the frustum grows the other way.
    CParamDataExtrude back(CSelectPrim(square), d1->m_Id, d2->m_Id, angle->m_Id, 1);
    // The shape and volume stay the same, so only the box tells the two apart: this one reaches
    // down to z = -10 instead of up to 10.
    auto* reversed = Add(new CSolid);
    ASSERT_EQ(reversed->Extrude(&back, 0), 0);
    EXPECT_NEAR(reversed->GetVolume(0.05), Frustum(10, top, 10), 0.5);
    reversed->GetBoundBox(box);
    EXPECT_NEAR(box.ZMin, -10, 1e-6);

    // No angle at all: the plain extrusion and its own step.
    for (const char* text : {"0", "0 0 0"}) {
        angle->SetExpression(text, doc.GetParamOwner(angle));
        auto* plain = Add(new CSolid);
        ASSERT_EQ(plain->Extrude(&rec, 0), 0) << text;
        EXPECT_NEAR(plain->GetVolume(0.05), 1000, 0.01) << text;
        ASSERT_EQ(plain->GetNumFunctions(), 1);
        // A zero angle is recorded under another step code than the tapered extrusion, though the
        // call and the record are the same. Code that looks for extrusions by their step must
        // expect both.
        EXPECT_EQ(Step(*plain, 0)->m_Code, static_cast<DWORD>(kStepExtrudeContour)) << text;
    }

    // Equal distances with an angle are impossible.
    angle->SetExpression("5", doc.GetParamOwner(angle));
    // Both distances are now 0, so the solid would have no height for the slope to act over. The
    // call has to fail, report it and leave the solid without a step.
    d2->SetExpression("0", doc.GetParamOwner(d2));
    CSolid refused;
    EXPECT_EQ(refused.Extrude(&rec, 0), 1);
    EXPECT_TRUE(capture.Saw("Невозможная геометрия"));
    EXPECT_EQ(refused.GetNumFunctions(), 0);
    // A record naming no sketch.
    CParamDataExtrude none(CSelectPrim(), d1->m_Id, d2->m_Id, angle->m_Id, 0);
    EXPECT_EQ(refused.Extrude(&none, 0), 1);
    EXPECT_TRUE(capture.Saw("gener==NULL"));
    EXPECT_EQ(refused.Extrude(nullptr, 0), 1);
    EXPECT_TRUE(capture.Saw("CParamDataExtrude==NULL"));
}

TEST_F(ProfileDoc, SweepsAlongAStraightGuideArePrismsAndCylinders)
{
    auto* guide = Add(new CLineFig(CPoint3d(0, 0, 0), CPoint3d(0, 0, 100)));
    struct Row {
        const char* name;
        CFigure* section;
        double volume;
        double tolerance;
    };
    // The square gives 10 * 10 * 100. The circle has radius 10, so its area is pi * 100 and the
    // length supplies the other 100; its tolerance is 1 percent because the volume is taken from
    // flat cells that only approximate the round wall.
    const Row rows[] = {
        {"square", Square(10), 10000, 1},
        {"circle", Add(new CCircle3D(CPoint3d(0, 0, 0), 10.0)), kPi * 100 * 100, 0.01 * kPi * 100 * 100},
    };
    for (const Row& row : rows) {
        CObArray sections;
        sections.Add(row.section);
        auto* solid = Add(new CSolid);
        ASSERT_EQ(solid->CreateSwept(&sections, guide, 1, 0), 0) << row.name;
        EXPECT_NEAR(solid->GetVolume(0.05), row.volume, row.tolerance) << row.name;
        ASSERT_EQ(solid->GetNumFunctions(), 1);
        CParamFunction* step = Step(*solid, 0);
        EXPECT_EQ(step->m_Code, static_cast<DWORD>(kStepSwept));
        // The sources are the guide and the one section. The guide is the first of them, although
        // the call takes the sections first, and m_Kind keeps the 1 passed as the third argument.
        ASSERT_EQ(step->GetParamData()->GetNumSources(), 2);
        EXPECT_EQ(step->GetParamData()->GetFirstSourceFigure(&doc), guide);
        EXPECT_EQ(step->GetParamData()->m_Kind, 1u);
    }
    MessageCapture capture;
    CSolid refused;
    CObArray none;
    EXPECT_EQ(refused.CreateSwept(&none, nullptr, 1, 0), 1);
    EXPECT_TRUE(capture.Saw("guide ==NULL"));
}

TEST_F(ProfileDoc, ProfilesAlongLinesTakeTheLinesLengthAndDirection)
{
    // The line stands off the origin at x = 10 and runs along Y, so a profile that ignored the
    // line's place, direction or length would show in the boxes below.
    auto* line = Add(new CLineFig(CPoint3d(10, 0, 0), CPoint3d(10, 100, 0)));
    CParametr* a = Param("a", "20");
    CParametr* b = Param("b", "20");
    CParametr* t = Param("t", "2");
    auto* angle = Add(new CSolid);
    ASSERT_EQ(angle->CreateProfileByLine(line, 0, a, b, t, 0), 0);
    // The two legs share the corner, which counts once: one leg is 20 by 2, the other 20 - 2 = 18
    // by 2, together 76 over a length of 100.
    EXPECT_NEAR(angle->GetVolume(0.05), (20 * 2 + 18 * 2) * 100.0, 1);
    CBoundBox box;
    angle->GetBoundBox(box);
    EXPECT_NEAR(box.YMin, 0, 1e-6);
    EXPECT_NEAR(box.YMax, 100, 1e-6);
    ASSERT_EQ(angle->GetNumFunctions(), 1);
    EXPECT_EQ(Step(*angle, 0)->m_Code, static_cast<DWORD>(kStepProfileByLine));
    auto* record = dynamic_cast<CParamDataProfileLine*>(Step(*angle, 0)->GetParamData());
    ASSERT_NE(record, nullptr);
    // The step refers to the parameters by id, which lets a later replay pick up their new values.
    EXPECT_EQ(record->m_IdSize1, a->m_Id);
    EXPECT_EQ(record->m_IdSize3, t->m_Id);

    // The centred square tube lies about the line; its placement is stored
    // as 0 or 1 whatever was passed.
    auto* tube = Add(new CSolid);
    ASSERT_EQ(tube->CreateProfileByLineEx(line, 1, a, b, t, 7, 0), 0);
    // The outside is 20 by 20 and the wall of 2 on both sides leaves 16 by 16 inside: 400 - 256 =
    // 144 over a length of 100.
    EXPECT_NEAR(tube->GetVolume(0.05), (400 - 256) * 100.0, 1);
    tube->GetBoundBox(box);
    // The sum of the two limits is twice the centre, so 20 means centred on the line's x = 10 and
    // 0 means centred on its z = 0.
    EXPECT_NEAR(box.XMin + box.XMax, 20, 1e-6);
    EXPECT_NEAR(box.ZMin + box.ZMax, 0, 1e-6);
    auto* ex = dynamic_cast<CParamDataProfileLineEx*>(Step(*tube, 0)->GetParamData());
    ASSERT_NE(ex, nullptr);
    EXPECT_EQ(ex->m_Placement, 1u);

    // A round tube has its length, diameter and wall dimensions (the
    // diameter once) and no a, b, t of its own.
    CParametr* len = Param("len", "50");
    auto* round = Add(new CSolid);
    ASSERT_EQ(round->CreateProfileEx(3, a, b, t, len, 0, 0), 0);
    EXPECT_EQ(round->GetDimCount(), 3);
    // The diameter of 20 gives an outer radius of 10, and the wall of 2 an inner radius of 8: pi *
    // (100 - 64) * 50. The finer setting of 0.01 and the tolerance of 1 percent allow for the flat
    // cells on the round walls.
    EXPECT_NEAR(round->GetVolume(0.01), kPi * (100 - 64) * 50, 0.01 * kPi * 36 * 50);

    MessageCapture capture;
    CSolid refused;
    EXPECT_EQ(refused.CreateProfileByLine(nullptr, 0, a, b, t, 0), 1);
    EXPECT_TRUE(capture.Saw("line==NULL!"));
    EXPECT_EQ(refused.CreateProfileEx(0, a, nullptr, t, len, 0, 0), 1);
    EXPECT_TRUE(capture.Saw("Parameter b==NULL"));
    // Here no parameter is missing: it is the kind, 4, that is refused.
    EXPECT_EQ(refused.CreateProfileEx(4, a, b, t, len, 0, 0), 1);
}

TEST(ProfileMitre, SetbackAndPlaneOfAJoint)
{
    MessageCapture capture;
    CPoint3d corner(100, 0, 0), east(1, 0, 0), north(0, 1, 0), west(-1, 0, 0);
    CPlane plane(0, 0, 0, 0);
    // For a right angle the setback equals the half width: 5 * tan(45 degrees) = 5.
    EXPECT_NEAR(CProfileConstruction::MitrePlane(5, &corner, &plane, &east, &north), 5, 1e-12);
    // The plane halves the right angle and passes through the corner.
    EXPECT_NEAR(std::fabs(plane.a), std::sqrt(0.5), 1e-12);
    // Absolute values, because the plane's normal may point either way.
    EXPECT_NEAR(std::fabs(plane.b), std::sqrt(0.5), 1e-12);
    // The corner is (100, 0, 0), so the b and c terms of the plane equation drop out and a * 100 +
    // d must be zero.
    EXPECT_NEAR(plane.a * 100 + plane.d, 0, 1e-9);
    // The coefficients 1, 2, 3, 4 are there to show any write. Going straight on and turning
    // exactly back both return 0 without a message and leave the plane alone, so a caller cannot
    // tell these cases from the return value.
    CPlane untouched(1, 2, 3, 4);
    EXPECT_EQ(CProfileConstruction::MitrePlane(5, &corner, &untouched, &east, &east), 0);
    EXPECT_EQ(CProfileConstruction::MitrePlane(5, &corner, &untouched, &east, &west), 0);
    EXPECT_EQ(untouched.a, 1);
    EXPECT_TRUE(capture.texts.empty());
    // This turn is 0.0001 radian short of straight back. The setback would be about 5 /
    // tan(0.00005) = 100000, far longer than the members, so it is refused, this time with a
    // message. It comes after the check for no messages, which it would otherwise spoil.
    CPoint3d almostBack(-1, 1e-4, 0);
    EXPECT_EQ(CProfileConstruction::MitrePlane(5, &corner, &untouched, &east, &almostBack), 0);
    EXPECT_TRUE(capture.Saw("Imposible geometry!\nrevers direction 180 degree"));
}

TEST_F(ProfileDoc, ConstructionGivesOneMitredMemberPerGuideSegment)
{
    struct Row {
        const char* name;
        std::vector<CPoint3d> guide;
        bool closed;
        double length;
    };
    const Row rows[] = {
        {"three right angles", {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {200, 100, 0}}, false, 300},
        {"closed rectangle", {{0, 0, 0}, {200, 0, 0}, {200, 100, 0}, {0, 100, 0}}, true, 600},
    };
    for (const Row& row : rows) {
        CSmartLine* guide = Polygon(row.guide, row.closed);
        CSmartLine* section = Square(10);
        auto* construction = new CProfileConstruction;
        CParamDataProfileConstruction rec;
        // AddFigure takes no role, only the figure, so the order is all these calls tell about
        // which is which: the guide first, then the section.
        rec.AddFigure(guide);
        rec.AddFigure(section);
        ASSERT_EQ(construction->Build(&rec, 0), 0) << row.name;
        Add(construction);
        // The row lists each corner once, so 4 points make 3 segments when open and 4 when closed,
        // the last running back to the first point.
        const int members = static_cast<int>(row.guide.size()) - (row.closed ? 0 : 1);
        ASSERT_EQ(construction->GetNumElements(), members) << row.name;
        ASSERT_EQ(construction->GetNumFunctions(), 1);
        EXPECT_EQ(Step(*construction, 0)->m_Code, static_cast<DWORD>(kStepFrame));
        double volume = 0;
        for (int i = 0; i < members; ++i) {
            auto* m = dynamic_cast<CSolid*>(construction->GetElement(i));
            ASSERT_NE(m, nullptr);
            const double v = m->GetVolume(0.05);
            volume += v;
            // Mitred at both ends or square at an open end, each member
            // holds the section times its axis length.
            const CPoint3d a = row.guide[static_cast<size_t>(i)];
            // The remainder matters only for the closed guide: its last member, i = 3, ends at
            // point 0. For the open one i stops at 2 and the index does not wrap.
            const CPoint3d b = row.guide[static_cast<size_t>((i + 1) % row.guide.size())];
            // The section of 10 by 10 is centred on the guide, so what a slanted end takes off on
            // one side of the axis it adds on the other. That keeps the volume at 100 times the
            // axis length, as for square ends.
            EXPECT_NEAR(v, 100 * a.DistanceTo(b), 0.5) << row.name << " member " << i;
            // Four walls and two ends: a mitre tilts an end but adds no face.
            EXPECT_EQ(m->GetSurfaceCount(), 6) << row.name << " member " << i;
        }
        EXPECT_NEAR(volume, 100 * row.length, 2) << row.name;
    }
}

TEST_F(ProfileDoc, ConstructionRebuildsInPlaceSavesAndLoads)
{
    CSmartLine* guide = Polygon({{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {200, 100, 0}}, false);
    CSmartLine* section = Square(10);
    auto* construction = new CProfileConstruction;
    CParamDataProfileConstruction rec;
    rec.AddFigure(guide);
    rec.AddFigure(section);
    ASSERT_EQ(construction->Build(&rec, 0), 0);
    Add(construction);
    // Find returns a position, so 0 means that the name begins with this text, whatever follows
    // it.
    EXPECT_EQ(CString(construction->m_Name).Find("Profile Construction "), 0);
    // Taken before anything changes and compared twice: after the rebuild in place and again after
    // loading.
    std::vector<std::vector<DWORD>> ids;
    std::vector<DWORD> memberIds;
    for (int i = 0; i < 3; ++i) {
        auto* m = dynamic_cast<CSolid*>(construction->GetElement(i));
        ids.push_back(Ids(*m));
        memberIds.push_back(m->m_ID);
    }

    // A larger section, then the document's update after a parameter
    // change: the same members rebuilt in place with the same face ids,
    // four times the volume.
    section->Scale(CPoint3d(0, 0, 0), 2, 2, 1);
    CParametr* p = Param("w", "10");
    // Nothing in this test is built from w. It is there to carry the changed flag into the
    // document's update, since the section itself was scaled directly.
    p->m_Changed = 1;
    ASSERT_EQ(doc.UpdateByParams(), 0);
    ASSERT_EQ(construction->GetNumElements(), 3);
    for (int i = 0; i < 3; ++i) {
        auto* m = dynamic_cast<CSolid*>(construction->GetElement(i));
        EXPECT_EQ(m->m_ID, memberIds[static_cast<size_t>(i)]);
        EXPECT_EQ(Ids(*m), ids[static_cast<size_t>(i)]) << i;
        EXPECT_NEAR(m->GetVolume(0.05), 400 * 100, 2) << i;
    }

    const std::string path = PathOf("construction.wrk");
    ASSERT_TRUE(doc.OnSaveDocument(path.c_str()));
    CVexoDoc loaded;
    ASSERT_TRUE(loaded.OnOpenDocument(path.c_str()));
    auto* back = dynamic_cast<CProfileConstruction*>(loaded.GetFigure(CPartID(), construction->m_ID));
    ASSERT_NE(back, nullptr);
    ASSERT_NE(back->GetRecord(), nullptr);
    // The record keeps one entry for each member, which is how members are found again by their
    // guide segment.
    EXPECT_EQ(back->GetRecord()->m_Prims.size(), 3u);
    EXPECT_EQ(back->GetNumElements(), 3);
    EXPECT_EQ(back->Relink(), 0);
    // Rebuilt in the loaded document: the loaded members, not new ones.
    const int before = loaded.GetNumFigure(0);
    ASSERT_EQ(back->UpdateByParams(), 0);
    // The same number of figures as before shows that the update reused the loaded members;
    // building new ones beside them would raise it.
    EXPECT_EQ(loaded.GetNumFigure(0), before);
    for (int i = 0; i < 3; ++i) {
        auto* m = dynamic_cast<CSolid*>(back->GetElement(i));
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(Ids(*m), ids[static_cast<size_t>(i)]) << i;
        EXPECT_NEAR(m->GetVolume(0.05), 400 * 100, 2) << i;
    }

    MessageCapture capture;
    CSolid other;
    // A plain solid is not an acceptable source for a construction, and null is refused in the
    // same way with a return of 1.
    EXPECT_EQ(construction->CopyFrom(&other), 1);
    EXPECT_TRUE(capture.Saw("Bad src to Copy!"));
    EXPECT_EQ(construction->CopyFrom(nullptr), 1);
    EXPECT_TRUE(construction->IsAssemblyKind());
}

// Each operation's step replays after a change with the same face ids, and
// the solid with its step stores, loads and replays again.
TEST_F(ProfileDoc, StepsReplayWithTheSameFaceIdsAndSurviveTheFile)
{
    CSmartLine* square = Square(10);
    auto* guide = Add(new CLineFig(CPoint3d(0, 0, 0), CPoint3d(0, 0, 100)));
    auto* line = Add(new CLineFig(CPoint3d(0, 0, 0), CPoint3d(0, 100, 0)));
    CParametr* d1 = Param("e1", "0");
    CParametr* d2 = Param("e2", "10");
    CParametr* angle = Param("slope", "5");
    CParametr* a = Param("a", "20");
    CParametr* b = Param("b", "30");
    CParametr* t = Param("t", "2");
    CParametr* len = Param("len", "40");
    CParamDataExtrude extrude(CSelectPrim(square), d1->m_Id, d2->m_Id, angle->m_Id, 0);
    CParamDataProfileConstruction sweep;
    sweep.AddFigure(guide);
    sweep.AddFigure(square);
    struct Row {
        const char* name;
        DWORD code;
        std::function<int(CSolid&)> build;
        std::function<void()> change;
    };
    // Both parts belong together: the new expression and the flag that marks the parameter as
    // changed. The rows hold this helper by reference, so it has to outlive them.
    auto set = [&](CParametr* p, const char* text) {
        p->SetExpression(text, doc.GetParamOwner(p));
        p->m_Changed = 1;
    };
    // The order of the rows matters because they share the guide and the parameters. The first
    // sweep leaves the guide at 150, so the next one is built at 150 and must go on to 200 to
    // grow. Each change has to add more than 5 percent to the volume: the taper, for one, goes
    // from about 835 to 1382 when its height doubles.
    const Row rows[] = {
        {"tapered extrusion", kStepExtrude, [&](CSolid& s) { return s.Extrude(&extrude, 0); },
         [&] { set(d2, "20"); }},
        {"sweep", kStepSwept,
         [&](CSolid& s) {
             CObArray sections;
             sections.Add(square);
             return s.CreateSwept(&sections, guide, 1, 0);
         },
         [&] { guide->GetLastPoint()->z = 150; }},
        {"sweep of a placed profile", kStepSweptEx, [&](CSolid& s) { return s.CreateSweptEx(&sweep, 0); },
         [&] { guide->GetLastPoint()->z = 200; }},
        {"profile along a line", kStepProfileByLine,
         [&](CSolid& s) { return s.CreateProfileByLine(line, 2, a, b, t, 0); }, [&] { set(a, "25"); }},
        {"centred profile", kStepProfileEx, [&](CSolid& s) { return s.CreateProfileEx(1, a, b, t, len, 1, 0); },
         [&] { set(len, "60"); }},
        {"centred profile along a line", kStepProfileByLineEx,
         [&](CSolid& s) { return s.CreateProfileByLineEx(line, 0, a, b, t, 1, 0); }, [&] { set(b, "35"); }},
    };
    // Each solid's id with its face ids, in the order of the rows. The loop after loading uses one
    // index for rows, built and volumes, so the three must stay in step.
    std::vector<std::pair<DWORD, std::vector<DWORD>>> built;
    for (const Row& row : rows) {
        auto* solid = Add(new CSolid);
        ASSERT_EQ(row.build(*solid), 0) << row.name;
        ASSERT_EQ(solid->GetNumFunctions(), 1) << row.name;
        EXPECT_EQ(Step(*solid, 0)->m_Code, row.code) << row.name;
        const std::vector<DWORD> ids = Ids(*solid);
        ASSERT_FALSE(ids.empty());
        // The upper 16 bits of a face id hold the number of the operation that made the face. With
        // a single step that is 1 for each face; the check for an empty list above keeps this loop
        // from passing without testing anything.
        for (DWORD id : ids) EXPECT_EQ(id >> 16, 1u) << row.name;
        const double volume = solid->GetVolume(0.05);
        EXPECT_GT(volume, 0) << row.name;
        row.change();
        ASSERT_EQ(solid->Rebuild(1), 0) << row.name;
        EXPECT_EQ(Ids(*solid), ids) << row.name;
        EXPECT_GT(solid->GetVolume(0.05), volume * 1.05) << row.name;
        // The replay works through the existing step and must not append a second one.
        EXPECT_EQ(solid->GetNumFunctions(), 1) << row.name;
        built.emplace_back(solid->m_ID, ids);
    }
    // Later rows changed parameters earlier ones use: every solid catches up
    // before the file is written.
    std::vector<double> volumes;
    // For example, the first sweep was last replayed with the guide at 150, and the guide now ends
    // at 200. Without this pass its stored volume of 15000 would turn into 20000 at the first
    // replay after loading, and the comparison below would fail.
    for (const auto& [id, ids] : built) {
        auto* solid = dynamic_cast<CSolid*>(doc.GetFigure(CPartID(), id));
        ASSERT_EQ(solid->Rebuild(1), 0);
        volumes.push_back(solid->GetVolume(0.05));
    }

    const std::string path = PathOf("profile_steps.wrk");
    ASSERT_TRUE(doc.OnSaveDocument(path.c_str()));
    CVexoDoc loaded;
    ASSERT_TRUE(loaded.OnOpenDocument(path.c_str()));
    for (size_t i = 0; i < built.size(); ++i) {
        auto* back = dynamic_cast<CSolid*>(loaded.GetFigure(CPartID(), built[i].first));
        ASSERT_NE(back, nullptr) << rows[i].name;
        ASSERT_EQ(back->GetNumFunctions(), 1) << rows[i].name;
        EXPECT_EQ(Step(*back, 0)->m_Code, rows[i].code) << rows[i].name;
        // Compared before the replay, this tests the shape as stored; compared again after it, it
        // tests that the step, its figures and its parameters came back well enough to build the
        // same shape.
        EXPECT_NEAR(back->GetVolume(0.05), volumes[i], 1e-6 * volumes[i]) << rows[i].name;
        ASSERT_EQ(back->Rebuild(1), 0) << rows[i].name;
        EXPECT_EQ(Ids(*back), built[i].second) << rows[i].name;
        EXPECT_NEAR(back->GetVolume(0.05), volumes[i], 1e-6 * volumes[i]) << rows[i].name;
    }
}

TEST_F(ProfileDoc, ARoundedCornerJoinsItsSegmentsIntoOneMember)
{
    CSmartLine* guide = Polygon({{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {200, 100, 0}}, false);
    // Corner 0 lies between the first and second segments. At a right angle a radius of 20 takes
    // 20 off each of them, leaving 80 of the first.
    ASSERT_EQ(guide->CLinkSketch::MakeFillet(0, 20.0), 0);
    ASSERT_EQ(guide->GetFilletCount(), 1);
    CSmartLine* section = Square(10);
    auto* construction = new CProfileConstruction;
    CParamDataProfileConstruction rec;
    rec.AddFigure(guide);
    rec.AddFigure(section);
    ASSERT_EQ(construction->Build(&rec, 0), 0);
    Add(construction);
    // The first segment, its arc and the second segment are one member
    // (bound to the first segment's id), mitred against the third.
    ASSERT_EQ(construction->GetNumElements(), 2);
    // The construction's own record is asked, not the local rec, because the links from guide
    // segments to members have to be kept with the construction.
    CParamDataProfileConstruction* kept = construction->GetRecord();
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->FindPrimFigure(&doc, static_cast<DWORD>(guide->GetLink(0)->m_id), 0),
              construction->GetElement(0));
    // Link 2 is the third straight segment: the fillet is counted apart from the links and does
    // not shift their numbers.
    EXPECT_EQ(kept->FindPrimFigure(&doc, static_cast<DWORD>(guide->GetLink(2)->m_id), 0),
              construction->GetElement(1));
    auto* first = dynamic_cast<CSolid*>(construction->GetElement(0));
    ASSERT_NE(first, nullptr);
    // Two straight runs of 80 (the second to the corner, where the mitre
    // crosses the axis) and a quarter circle of radius 20 between them.
    const double axis = 80 + 80 + 20 * kPi / 2;
    EXPECT_NEAR(first->GetVolume(0.05), 100 * axis, 0.02 * 100 * axis);
}

TEST_F(ProfileDoc, ArcsOfTheSectionStandAcrossTheGuideWithTheirLine)
{
    // A disc sector of radius 10 about the origin: out along X, round the
    // arc to the Y axis, back to the centre. Clockwise the arc takes three
    // quarters of the disc, turned round the one quarter.
    struct Row {
        const char* name;
        bool toggled;
        double quarters;
    };
    const Row rows[] = {{"three quarters", false, 3}, {"one quarter", true, 1}};
    for (const Row& row : rows) {
        auto* section = new CSmartLine;
        ASSERT_EQ(section->AddLink(CSmartLine::MakeStraight({0, 0, 0}, {10, 0, 0})), 0);
        auto* arc = new CArc(10, 0, 0, 0, 0, 10);
        // Turning the arc changes which way round it goes but not its ends, so the next link still
        // starts where the arc stops, at (0, 10).
        if (row.toggled) arc->ToggleDirection();
        ASSERT_EQ(section->AddLink(arc), 0);
        ASSERT_EQ(section->AddLink(CSmartLine::MakeStraight({0, 10, 0}, {0, 0, 0})), 0);
        Add(section);
        CSmartLine* guide = Polygon({{0, 0, 0}, {200, 0, 0}}, false);
        auto* construction = new CProfileConstruction;
        CParamDataProfileConstruction rec;
        rec.AddFigure(guide);
        rec.AddFigure(section);
        ASSERT_EQ(construction->Build(&rec, 0), 0) << row.name;
        Add(construction);
        ASSERT_EQ(construction->GetNumElements(), 1);
        auto* member = dynamic_cast<CSolid*>(construction->GetElement(0));
        ASSERT_NE(member, nullptr);
        // The sector swept square to it: its area times the length, and no
        // wider than the disc in any direction across the guide.
        const double area = row.quarters * kPi * 100 / 4;
        EXPECT_NEAR(member->GetVolume(0.05), area * 200, area * 200 * 0.01) << row.name;
        CBoundBox box;
        member->GetBoundBox(box);
        EXPECT_NEAR(box.XMin, 0, 0.01) << row.name;
        EXPECT_NEAR(box.XMax, 200, 0.01) << row.name;
        // The guide runs along X, so Y and Z are the directions across it. Three quarters of the
        // disc reach from -10 to 10 both ways, 20 in all, while one quarter only spans its radius
        // of 10.
        for (double extent : {box.YMax - box.YMin, box.ZMax - box.ZMin})
            EXPECT_NEAR(extent, row.quarters > 1 ? 20 : 10, 0.05) << row.name;
    }
}
