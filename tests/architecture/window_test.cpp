// The parametric window: its record against hand-made bytes, the layouts
// against hand-computed member places and sizes, glazing bars, sill and
// slope, the window in a wall and what a rebuild leaves behind.
#include "wall_fixture.h"

#include "architecture/paramdata.h"
#include "architecture/wall_openings.h"
#include "architecture/window.h"
#include "curves/pointlist/line.h"
#include "document/paramfunc.h"
#include "materials/material.h"
#include "support/message_capture.h"

#include <gtest/gtest.h>

#include <string>

using namespace wall_fixture;
using fixtures::Bytes;
using fixtures::Writer;

namespace {

// A reference record: part path, id, draft id, view, index, sub-index,
// sub-kind, kind, sub-figure flag.
Writer& Prim(Writer& w, DWORD id, int index, int subIndex, int subKind, WORD kind, BYTE sub)
{
    // The draft id and the view are written as 0, so a caller varies just the other fields. The
    // result is compared byte for byte, so the width and order of each write matter.
    w.emptyPartId().dw(id).dw(0).dw(0).i32(index).i32(subIndex).i32(subKind).w(kind).b(sub);
    return w;
}

TEST(WindowRecord, VersionsTwoOneAndZeroMatchHandMadeBytes)
{
    // The revision is set to 7 because a version 0 record loads as 1: the two values tell a
    // revision that was read from one that was filled in.
    CWindow1 window;
    window.m_ID = 21;
    window.m_Variant = 3;
    window.m_SplitRatio = 0.25f;
    window.m_BarsRef.ID = 44;
    window.m_BarsRef.Index = 2;
    window.m_HasBars = 1;
    window.m_Revision = 7;
    window.m_DerivedParams = {31, 0x01020304};

    // The group part goes by its own rule (it has fixtures of its own).
    const Bytes head = fixtures::Store([&](CArchive& ar) {
        // WriteObject puts the class tag down and enters the object in the archive's map before it
        // calls Serialize. Doing both by hand gives the head the same leading bytes and keeps the
        // archive's object numbering in step.
        ar.WriteClass(RUNTIME_CLASS(CWindow1));
        ar.MapObject(&window);
        // The qualified call writes the base part alone, so the head ends exactly where the
        // window's own fields begin.
        window.CGroup::Serialize(ar);
    });
    // Version 2 adds the generated parameters' ids: a count, then the ids.
    Writer v2;
    v2.append(head);
    v2.dw(2).w(3).f(0.25f);
    Prim(v2, 44, 2, 0, 0, 0, 0);
    v2.b(1).dw(7).dw(2).dw(31).dw(0x01020304);
    // Writing is checked for version 2, the one the window stores now. The two older layouts below
    // are made by hand and only read back.
    const Bytes stored = fixtures::Store([&](CArchive& ar) { ar.WriteObject(&window); });
    ASSERT_EQ(stored, v2.bytes());

    Writer v1;
    v1.append(head);
    v1.dw(1).w(3).f(0.25f);
    Prim(v1, 44, 2, 0, 0, 0, 0);
    v1.b(1).dw(7);

    // A version 0 record ends right after the bars flag: no revision and no list of ids follow.
    Writer v0;
    v0.append(head);
    v0.dw(0).w(3).f(0.25f);
    Prim(v0, 44, 2, 0, 0, 0, 0);
    v0.b(1);
    struct Case {
        const char* name;
        Bytes bytes;
        DWORD revision;
        std::vector<DWORD> derived;
    };
    const Case cases[] = {
        {"version 2 keeps the generated parameters", v2.bytes(), 7, {31, 0x01020304}},
        {"version 1 keeps the revision", v1.bytes(), 7, {}},
        {"version 0 has none: 1", v0.bytes(), 1, {}},
    };
    for (const Case& c : cases) {
        // ReadObject hands over a new object, which the pointer frees at the end of each case. The
        // static cast holds because ReadObject was given the class to check against.
        std::unique_ptr<CWindow1> back;
        fixtures::Load(c.bytes, [&](CArchive& ar) {
            back.reset(static_cast<CWindow1*>(ar.ReadObject(RUNTIME_CLASS(CWindow1))));
        });
        ASSERT_NE(back, nullptr) << c.name;
        EXPECT_EQ(back->m_Variant, 3) << c.name;
        EXPECT_FLOAT_EQ(back->m_SplitRatio, 0.25f) << c.name;
        EXPECT_EQ(back->m_BarsRef.ID, 44u) << c.name;
        EXPECT_EQ(back->m_BarsRef.Index, 2) << c.name;
        EXPECT_EQ(back->m_HasBars, 1) << c.name;
        EXPECT_EQ(back->m_Revision, c.revision) << c.name;
        EXPECT_EQ(back->m_DerivedParams, c.derived) << c.name;
        // Placement is not stored.
        EXPECT_EQ(back->m_OpeningOutline, nullptr) << c.name;
    }
}

TEST(WindowRecord, DamagedRecordsAreArchiveErrors)
{
    CWindow1 window;
    const Bytes bytes = fixtures::Store([&](CArchive& ar) { ar.WriteObject(&window); });
    // The cuts fall in the middle, 5 bytes before the end and 1 byte before the end. The last one
    // leaves the final 4-byte value a byte short, so even the smallest loss has to be noticed.
    for (size_t cut : {bytes.size() / 2, bytes.size() - 5, bytes.size() - 1}) {
        Bytes part(bytes.begin(), bytes.begin() + static_cast<long>(cut));
        // On the expected throw the delete is never reached. It frees the window should a cut
        // record load after all.
        EXPECT_ANY_THROW(fixtures::Load(part, [](CArchive& ar) { delete ar.ReadObject(RUNTIME_CLASS(CWindow1)); }))
            << cut;
    }
}

TEST(WindowCopy, CopiesTheGroupPartAndItsOwnFieldsOnlyFromAWindow)
{
    CWindow1 source;
    source.m_Variant = 2;
    source.m_SplitRatio = 0.4f;
    source.m_HasBars = 1;
    source.m_Revision = 5;
    // A place other than the origin gives the check of x against 0 below its meaning.
    source.m_Position = CPoint3d(1, 2, 3);
    CWindow1 copy;
    EXPECT_EQ(copy.CopyFrom(&source), 0);
    EXPECT_EQ(copy.m_Variant, 2);
    EXPECT_FLOAT_EQ(copy.m_SplitRatio, 0.4f);
    EXPECT_EQ(copy.m_HasBars, 1);
    EXPECT_EQ(copy.m_Revision, 5u);
    EXPECT_EQ(copy.m_Position.x, 0.0);  // the place is the wall's to give

    MessageCapture messages;
    // A plain group is the window's base class, so it passes as an argument and has to be turned
    // down by its kind at run time. The refusal is the result 1, which a null source gives as
    // well.
    CGroup other;
    EXPECT_EQ(copy.CopyFrom(&other), 1);
    EXPECT_TRUE(messages.Saw("Bad src to Copy!"));
    EXPECT_EQ(copy.CopyFrom(nullptr), 1);
}

// ---- Building -------------------------------------------------------------------------------------------

class WindowBuild : public WallDocTest {
protected:
    // A record of a free-standing window of the type with named sizes.
    CParamDataWindow* NewRecord(int type, double W, double H, double coef = 0.5)
    {
        // The record holds parameter ids, not sizes: each size becomes a parameter of the document
        // with no owner. "%g" keeps six significant digits, so 1234.567 would arrive as 1234.57.
        // The caller owns the record until it passes it to Build.
        auto* r = new CParamDataWindow;
        r->m_WindowType = static_cast<WORD>(type);
        r->m_IdWidth = doc.AddParamAutoName(FormatString("%g", W), nullptr)->m_Id;
        r->m_IdHeight = doc.AddParamAutoName(FormatString("%g", H), nullptr)->m_Id;
        r->m_WinValues[kWinCoef] = static_cast<float>(coef);
        r->m_WinWord = 1;
        return r;
    }
    // A free-standing window built from the record (taken over when built).
    CWindow1* Build(CParamDataWindow* r, bool& built)
    {
        // The window joins the document before it is created, because the ids in the record name
        // parameters of that document.
        auto* w = new CWindow1;
        EXPECT_EQ(doc.AddFigure(w, 0), 0);
        w->InitDefaults();
        // The 0 marks a first build. The glazing bar test passes 1 to build the same window again
        // from its record.
        built = w->Create(r, 0);
        // After a failure the record is freed here unless the window still holds it, since the
        // window would then be left with a dangling pointer. A caller must not touch the record
        // after a failed build.
        if (!built && w->Record() != r) delete r;
        return w;
    }
    static CBoundBox Box(CFigure* f)
    {
        CBoundBox b;
        f->GetBoundBox(b);
        return b;
    }
    // The body is element 0. In a wall the sill and the slope follow as 1 and 2, and the glazing
    // bars, when there are any, come last. The result is null when element 0 is not a group.
    static CGroup* Body(CWindow1* w) { return dynamic_cast<CGroup*>(w->GetElement(0)); }
    // The body member named so (the storey may tag names), the n-th of them.
    static CFigure* Named(CGroup* g, const std::string& name, int n = 0)
    {
        // rfind from position 0 is a prefix test, so a tagged name still matches. The count n goes
        // down on matches alone, as && stops before it otherwise: with n = 1 the first match
        // lowers it to 0 and the second is returned.
        for (int i = 0; i < g->GetNumElements(); ++i) {
            CFigure* f = g->GetElement(i);
            if (f && std::string(f->m_Name.GetString()).rfind(name, 0) == 0 && n-- == 0) return f;
        }
        return nullptr;
    }
};

TEST_F(WindowBuild, TwoPartWindowHasItsImpostPaneAndCasementWhereHandComputed)
{
    bool built = false;
    CWindow1* w = Build(NewRecord(1, 950, 1200, 0.5), built);
    ASSERT_TRUE(built);
    // One "Window" step owning the record.
    ASSERT_EQ(w->GetNumFunctions(), 1);
    EXPECT_EQ(static_cast<CParamFunction*>(w->GetFunction(0))->m_Code, DWORD(kStepWindow));
    CGroup* body = Body(w);
    ASSERT_NE(body, nullptr);
    EXPECT_STREQ(body->m_Name.GetString(), "EuroWindow = 1");
    // Frame, impost, bead, seal, reinforcement, glass, its copy, casement.
    ASSERT_EQ(body->GetNumElements(), 8);

    // The frame starts at the window's lower left corner and reaches 60 back from z 0, so the
    // depths of the glass below are negative too.
    const CBoundBox frame = Box(body->GetElement(0));
    EXPECT_NEAR(frame.XMin, 0, 1e-6);
    EXPECT_NEAR(frame.XMax, 950, 1e-6);
    EXPECT_NEAR(frame.YMax, 1200, 1e-6);
    EXPECT_NEAR(frame.ZMin, -60, 1e-6);

    // The impost profile is 80 wide at its back, centred on x = W c.
    const CBoundBox impost = Box(body->GetElement(1));
    // The split ratio places the impost's axis: 950 * 0.5 = 475. It stops 48 short of the window
    // at both ends, 1200 - 48 = 1152.
    EXPECT_NEAR((impost.XMin + impost.XMax) / 2, 475, 1e-6);
    EXPECT_NEAR(impost.YMin, 48, 1e-6);
    EXPECT_NEAR(impost.YMax, 1152, 1e-6);

    // The search returns the first match, which is the front pane at element 5. Its copy at
    // element 6 has to be fetched by index.
    CFigure* glass = Named(body, "Glass");
    ASSERT_NE(glass, nullptr);
    const CBoundBox g = Box(glass);
    // The pane runs from 48 to 48 + 406.5 = 454.5, which is 20.5 short of the impost's axis at
    // 475.
    EXPECT_NEAR(g.XMin, 48, 1e-6);
    EXPECT_NEAR(g.XMax - g.XMin, 406.5, 1e-6);  // 475 - 48 - 20.5
    EXPECT_NEAR(g.YMin, 48, 1e-6);
    EXPECT_NEAR(g.YMax - g.YMin, 1104, 1e-6);  // 1200 - 96
    EXPECT_NEAR(g.ZMin, -22.5, 1e-6);
    EXPECT_NEAR(g.ZMax, -18.5, 1e-6);  // "Glass Thick" 4
    const CBoundBox g2 = Box(body->GetElement(6));
    EXPECT_NEAR(g2.ZMin, -42.5, 1e-6);  // the second pane 20 behind

    // The casement is a group of its own inside the body, so its sash and glass are looked up in
    // it and not in the body, whose first "Glass" is the fixed pane.
    auto* casement = dynamic_cast<CGroup*>(body->GetElement(7));
    ASSERT_NE(casement, nullptr);
    EXPECT_STREQ(casement->m_Name.GetString(), "Casement");
    CFigure* sash = Named(casement, "Sash");
    ASSERT_NE(sash, nullptr);
    const CBoundBox s = Box(sash);
    EXPECT_NEAR(s.XMin, 475, 1e-6);
    // The sash starts on the impost's axis and ends at 475 + 425 = 900, which leaves 50 to the
    // window's right edge.
    EXPECT_NEAR(s.XMax - s.XMin, 425, 1e-6);  // 950 * 0.5 - 50
    EXPECT_NEAR(s.YMin, 40, 1e-6);
    EXPECT_NEAR(s.YMax - s.YMin, 1120, 1e-6);  // 1200 - 80
    // The casement's glass: 130 less each way, 65 in from the sash.
    const CBoundBox cg = Box(Named(casement, "Glass"));
    EXPECT_NEAR(cg.XMin, 475 + 65, 1e-6);
    // The casement's pane is 295 wide and runs from 540 to 835, so the 65 is left free on both
    // sides of the sash.
    EXPECT_NEAR(cg.XMax - cg.XMin, 425 - 130, 1e-6);

    // Presets: one document material per name.
    ASSERT_NE(doc.FindMaterial("Glass", 1), nullptr);
    ASSERT_NE(doc.FindMaterial("Window", 1), nullptr);
    ASSERT_NE(doc.FindMaterial("Rubber", 1), nullptr);
    ASSERT_NE(doc.FindMaterial("Steel", 1), nullptr);
}

TEST_F(WindowBuild, RefusalsStopBeforeTheMembersTheyGuard)
{
    struct Case {
        const char* name;
        int type;
        double W, H, coef;
        const char* message;
        int bodyMembers;  // members made before the refusal
    };
    // The size limits are tried one unit below (499, 299), so a limit that slips down by one is
    // noticed. The member counts show how far the build got: 0 when the sizes are tested first,
    // more when the refusal comes from a later part.
    const Case cases[] = {
        {"type 2 at W 1000: the panes would be too narrow", 2, 1000, 1200, 0.5, " w2< 300\nprobably little coeff", 0},
        {"type 1 below 500 wide", 1, 499, 1200, 0.5, "Width->value()< 500", 0},
        {"type 1 below 300 high", 1, 950, 299, 0.5, "Height->value()< 300", 0},
        {"type 4 below 300 wide", 4, 299, 600, 0.5, "Width->value()< 300", 0},
        // The height is tested under the width's message: type 1 on its side.
        {"type 5 at H 450", 5, 1200, 450, 0.5, "Width->value()< 500", 0},
        // (1 - c) W - 50 = 150: frame, impost, pane, glass and its copy made.
        {"type 1 casement under 200", 1, 1000, 1200, 0.8, "Casement Width->value()< 200", 7},
        {"no layout 8", 8, 1000, 1200, 0.5, "Unknow type of Windows", 2},
    };
    for (const Case& c : cases) {
        // The capture is made anew for each case, so a message from an earlier refusal cannot
        // satisfy a later one.
        MessageCapture messages;
        bool built = true;
        CWindow1* w = Build(NewRecord(c.type, c.W, c.H, c.coef), built);
        EXPECT_FALSE(built) << c.name;
        EXPECT_TRUE(messages.Saw(c.message)) << c.name;
        // A failed first build records no step.
        EXPECT_EQ(w->GetNumFunctions(), 0) << c.name;
        // The body group is there even after a refusal that made no members, so it must exist
        // before its count can be read.
        ASSERT_NE(Body(w), nullptr) << c.name;
        EXPECT_EQ(Body(w)->GetNumElements(), c.bodyMembers) << c.name;
    }
}

TEST_F(WindowBuild, NarrowFixedPaneWarnsAndStillBuilds)
{
    MessageCapture messages;
    bool built = false;
    // The 68.5 is the 48 at the frame plus the 20.5 at the impost. The casement gets 0.82 * 1000 -
    // 50 = 770, far above its limit of 200, so the narrow pane is the one thing to report and it
    // does not stop the build.
    Build(NewRecord(1, 1000, 1200, 0.18), built);  // 180 - 68.5 = 111.5 < 120
    EXPECT_TRUE(built);
    EXPECT_TRUE(messages.Saw(" w2< 120\nProbably little coeff"));
}

TEST_F(WindowBuild, LayoutsPutTheirCasementsAndFramesWhereHandComputed)
{
    struct Case {
        const char* name;
        int type;
        double W, H;
        double sashX, sashY, sashW, sashH;  // the casement's sash box
    };
    // Type 4 gives 300 - 80 = 220 each way. Type 2 gives 1200 * 0.333 = 399.6 for both the place
    // and the width. Type 5 swaps the sides of type 1: the width is 1200 - 80 = 1120, the height
    // 1500 * 0.5 - 50 = 700, and the sash stands from y 50 up to the impost at 750.
    const Case cases[] = {
        {"type 4: one casement 80 less each way, at (40, 40)", 4, 300, 300, 40, 40, 220, 220},
        {"type 2: casement a third wide at W / 3", 2, 1200, 1500, 1200 * 0.333, 40, 1200 * 0.333, 1420},
        // Type 1 of (H, W) turned: the casement below the horizontal impost.
        {"type 5: turned on its side", 5, 1200, 1500, 40, 50, 1120, 750 - 50},
    };
    for (const Case& c : cases) {
        bool built = false;
        CWindow1* w = Build(NewRecord(c.type, c.W, c.H), built);
        ASSERT_TRUE(built) << c.name;
        CGroup* body = Body(w);
        auto* casement = dynamic_cast<CGroup*>(Named(body, "Casement"));
        ASSERT_NE(casement, nullptr) << c.name;
        const CBoundBox s = Box(Named(casement, "Sash"));
        EXPECT_NEAR(s.XMin, c.sashX, 1e-6) << c.name;
        EXPECT_NEAR(s.YMin, c.sashY, 1e-6) << c.name;
        EXPECT_NEAR(s.XMax - s.XMin, c.sashW, 1e-6) << c.name;
        EXPECT_NEAR(s.YMax - s.YMin, c.sashH, 1e-6) << c.name;
        // Every layout spans the window.
        const CBoundBox all = Box(body);
        EXPECT_NEAR(all.XMin, 0, 1e-6) << c.name;
        EXPECT_NEAR(all.XMax, c.W, 1e-6) << c.name;
        EXPECT_NEAR(all.YMin, 0, 1e-6) << c.name;
        EXPECT_NEAR(all.YMax, c.H, 1e-6) << c.name;
    }
}

TEST_F(WindowBuild, FrameSectionLayoutsHaveTheirMullionTransomAndArch)
{
    struct Case {
        const char* name;
        int type;
        double W, H;
        // The inside points lie in the middle of the 60 wide, 60 deep section, hence the -30 in
        // both directions. The transom fills y 930 to 990, so y 900 is already free. For type 7
        // the bar's top at 1000 fits a half round head: 1500 - 1000 / 2.
        CPoint3d inside;   // a point of the frame
        CPoint3d outside;  // a point of the opening left free
    };
    // Type 3: mullion at x = 1000 / 1.7 = 588.24, transom at y = 0.66 H = 990
    // right of it; the section 60 wide inward, 60 deep from z 0 to -60.
    const Case cases[] = {
        {"type 3 mullion", 3, 1000, 1500, CPoint3d(588.24 - 30, 500, -30), CPoint3d(300, 500, -30)},
        {"type 3 transom", 3, 1000, 1500, CPoint3d(800, 990 - 30, -30), CPoint3d(800, 900, -30)},
        {"type 7 bar at the springing line", 7, 1000, 1500, CPoint3d(500, 1000 - 30, -30),
         CPoint3d(500, 900, -30)},
    };
    for (const Case& c : cases) {
        bool built = false;
        CWindow1* w = Build(NewRecord(c.type, c.W, c.H), built);
        ASSERT_TRUE(built) << c.name;
        // The point tests need a solid, so a frame of another kind shows up as null here and ends
        // the test.
        auto* frame = dynamic_cast<CSolid*>(Named(Body(w), "Frame"));
        ASSERT_NE(frame, nullptr) << c.name;
        EXPECT_EQ(frame->IsPointInside(c.inside), 1) << c.name;
        EXPECT_EQ(frame->IsPointInside(c.outside), 0) << c.name;
        const CBoundBox b = Box(frame);
        EXPECT_NEAR(b.YMax, c.H, 1e-6) << c.name;  // an arch's top at H too
        EXPECT_NEAR(b.XMax, c.W, 1e-6) << c.name;
    }
}

TEST_F(WindowBuild, GlazingBarsFollowTheirCountsAndGoWithNone)
{
    // The window takes the record over when it is built, so this pointer stays usable and the
    // counts are changed through it further down.
    CParamDataWindow* r = NewRecord(1, 1200, 1500);
    r->m_WinCounts[kWinHorBars] = 2;
    r->m_WinCounts[kWinVertBars] = 3;
    bool built = false;
    CWindow1* w = Build(r, built);
    ASSERT_TRUE(built);
    ASSERT_EQ(w->m_HasBars, 1);
    // The bars are expected as the window's last element, which is why they are found from the end
    // and not by a fixed index.
    auto* bars = dynamic_cast<CGroup*>(w->GetElement(w->GetNumElements() - 1));
    ASSERT_NE(bars, nullptr);
    ASSERT_EQ(bars->GetNumElements(), 5);
    // Two bars cut the height into thirds, 1500 / 3 = 500. The value is the bar's lower edge and
    // not its axis.
    const double low[] = {500, 1000};
    for (int i = 0; i < 2; ++i) {
        const CBoundBox b = Box(bars->GetElement(i));
        EXPECT_NEAR(b.YMin, low[i], 1e-6) << i;
        EXPECT_NEAR(b.XMin, 60, 1e-6) << i;
        EXPECT_NEAR(b.XMax, 1140, 1e-6) << i;
        EXPECT_NEAR(b.ZMin, -25, 1e-6) << i;
    }
    // Three bars cut the width into quarters, 1200 / 4 = 300, again measured at the bar's edge.
    // They follow the two horizontal ones in the group, hence the index 2 + j.
    const double left[] = {300, 600, 900};
    for (int j = 0; j < 3; ++j) {
        const CBoundBox b = Box(bars->GetElement(2 + j));
        EXPECT_NEAR(b.XMin, left[j], 1e-6) << j;
        EXPECT_NEAR(b.YMin, 60, 1e-6) << j;
        EXPECT_NEAR(b.ZMin, -25, 1e-6) << j;
    }

    // The same counts again: the same group, refilled, still last.
    const DWORD barsId = bars->m_ID;
    ASSERT_TRUE(w->Create(r, 1));
    EXPECT_EQ(w->GetElement(w->GetNumElements() - 1)->m_ID, barsId);
    EXPECT_EQ(bars->GetNumElements(), 5);

    // None: the group leaves the window and the document.
    r->m_WinCounts[kWinHorBars] = 0;
    r->m_WinCounts[kWinVertBars] = 0;
    // Counted before the rebuild, so that the bars group is shown to be the single member that
    // goes.
    const int members = w->GetNumElements();
    ASSERT_TRUE(w->Create(r, 1));
    EXPECT_EQ(w->m_HasBars, 0);
    EXPECT_EQ(w->GetNumElements(), members - 1);
    EXPECT_EQ(doc.GetFigure(CPartID(), barsId), nullptr);
}

TEST_F(WindowBuild, FlippedWindowKeepsItsSpan)
{
    // The flip turns the depth round, from -60..0 to 0..60, but the window must still stand at x 0
    // to 600 and not swing over to -600..0.
    CParamDataWindow* r = NewRecord(4, 600, 800);
    r->m_Flip = 1;
    bool built = false;
    CWindow1* w = Build(r, built);
    ASSERT_TRUE(built);
    const CBoundBox b = Box(w);
    EXPECT_NEAR(b.XMin, 0, 1e-6);
    EXPECT_NEAR(b.XMax, 600, 1e-6);
    // Seen from the other side: the frame now reaches from z 0 to +60.
    EXPECT_NEAR(b.ZMax, 60, 1e-6);
}

TEST_F(WindowBuild, ANullRecordOrAMissingWidthIsAFailureThatBuildsNothing)
{
    CWindow1* w = new CWindow1;
    ASSERT_EQ(doc.AddFigure(w, 0), 0);
    EXPECT_FALSE(w->Create(nullptr, 0));
    EXPECT_EQ(w->GetNumElements(), 0);
    MessageCapture messages;
    CParamDataWindow r;
    // No parameter has the id 999, so the width cannot be found and the build ends with a message
    // and without a step.
    r.m_IdWidth = 999;
    EXPECT_FALSE(w->Create(&r, 0));
    EXPECT_TRUE(messages.Saw("Width==NULL"));
    EXPECT_EQ(w->GetNumFunctions(), 0);
}

// Two equal windows share one set of sketches: ten names must give ten figures in the document
// after both builds, where a second set would give more.
TEST_F(WindowBuild, ProfileSketchesAreMadeOnceAndFoundByName)
{
    bool built = false;
    Build(NewRecord(1, 950, 1200), built);
    ASSERT_TRUE(built);
    Build(NewRecord(1, 950, 1200), built);
    ASSERT_TRUE(built);
    const char* names[] = {"Salamander Profile Frame",  "Gener Salamander Profile2", "Gener Salamander Profile3",
                           "Gener Salamander Profile4", "Gener Ruber Profile 1",     "Gener Ruber Profile 2",
                           "Gener Impost Profile",      "Gener Salamander Profile5", "Gener Salamander Profile6",
                           "Gener Salamander Profile7"};
    int sketches = 0;
    for (int i = 0; i < doc.GetNumFigure(1); ++i) {
        CFigure* f = doc.FigureAt(i);
        for (const char* n : names)
            if (f && f->m_Name == n) ++sketches;
    }
    EXPECT_EQ(sketches, 10);
}

}  // namespace

// ---- In a wall ------------------------------------------------------------------------------------------------

namespace {

// Adds the way through a wall to the helpers of WindowBuild: the window is inserted as a step of
// the wall's solid, and the tests reach it through the record that step holds.
class WindowInWall : public WindowBuild {
protected:
    // A window of the type at the distance along the wall's first axis
    // segment, sill 900; the step's record (the solid keeps it).
    CParamDataWindow* Insert(CSmartWall* w, int type, double dist, double W, double H, int& result)
    {
        CSolid* s = w->GetSolid();
        // The sizes are parameters of the wall's solid here, not free ones of the document as in
        // NewRecord. This local record ends with the call, so callers work with the one that the
        // step returns.
        CParamDataWindow rec(w, w->GetThickness(), doc.AddParam("WW", FormatString("%g", W), s, 0)->m_Id,
                             doc.AddParam("HW", FormatString("%g", H), s, 0)->m_Id, static_cast<WORD>(type));
        rec.m_IdDist = doc.AddParamAutoName(FormatString("%g", dist), s)->m_Id;
        // The segment is named by the wall and the id of its first link, not by the link's index.
        rec.m_AxisSegment.SetFigure(static_cast<const CFigure*>(w));
        rec.m_AxisSegment.SubIndex = w->m_Gener->GetLink(0, 0)->m_id;
        result = InsertWindowInWall(s, &rec, 0);
        // The new step is the last one of the solid. After a refusal the last step is some other
        // one, so the result has to be checked before the returned record is used.
        auto* step = static_cast<CParamFunction*>(s->GetFunction(s->GetNumFunctions() - 1));
        return dynamic_cast<CParamDataWindow*>(step->GetParamData());
    }
    CWindow1* WindowOf(CParamDataWindow* rec)
    {
        // The lookup takes a pointer to a reference it could change, so it gets a copy and the
        // step's record stays as it is. The result is null when the reference leads to no window.
        CSelectPrim ref = rec->m_WindowFigure;
        return dynamic_cast<CWindow1*>(doc.GetFigureOfPrim(&ref));
    }
    int ParamCount()
    {
        // Adds the parameters without an owner to those of the storey's first figure, which suits
        // a test with a single wall.
        return doc.GetNumParam(nullptr) + doc.GetNumParam(floor->FigureAt(0));
    }
};

TEST_F(WindowInWall, SillAndSlopeFitTheWallAndFollowItsThickness)
{
    CSmartWall* w = Draw({P(0, 0), P(5000, 0)}, 400);
    Regenerate();
    int r = 1;
    CParamDataWindow* rec = Insert(w, 1, 1000, 950, 1200, r);
    ASSERT_EQ(r, 0);
    ASSERT_NE(rec, nullptr);
    CWindow1* win = WindowOf(rec);
    ASSERT_NE(win, nullptr);
    ASSERT_GE(win->GetNumElements(), 3);
    struct Case {
        const char* name;
        double thickness;
        double sillDepth;  // half the wall + 50
    };
    // The cases build on each other: 400 / 2 + 50 = 250 is checked as inserted, then the same wall
    // is made 300 thick and 300 / 2 + 50 = 200 must follow.
    const Case cases[] = {{"400 wall", 400, 250}, {"300 wall after a change", 300, 200}};
    for (const Case& c : cases) {
        if (c.thickness != w->GetThickness()) {
            // The window is not inserted again, so the new depth of its sill and slope can come
            // from the wall's rebuild alone.
            auto* wallRec =
                static_cast<CParamDataWall*>(static_cast<CParamFunction*>(w->GetSolid()->GetFunction(0))->GetParamData());
            w->GetSolid()->GetParametr(wallRec->m_IdThick)->m_Value = c.thickness;
            w->m_Thickness = c.thickness;
            w->m_NeedsRebuild = 1;
            Regenerate();
        }
        // Looked up after the rebuild in each round, so the checks do not depend on the member
        // objects outliving it.
        CFigure* sill = win->GetElement(1);
        CFigure* slope = win->GetElement(2);
        ASSERT_NE(sill, nullptr) << c.name;
        EXPECT_EQ(std::string(sill->m_Name.GetString()).rfind("Sill", 0), 0u) << c.name;
        EXPECT_EQ(std::string(slope->m_Name.GetString()).rfind("Slope", 0), 0u) << c.name;
        // The wall runs along +X from the origin, its axis in the middle:
        // the sill 1000 long from x 1000 - 25, a deep across the wall.
        const CBoundBox b = Box(sill);
        EXPECT_NEAR(b.XMin, 975, 1e-3) << c.name;
        EXPECT_NEAR(b.XMax, 1975, 1e-3) << c.name;
        EXPECT_NEAR(b.YMax - b.YMin, c.sillDepth, 1e-3) << c.name;
        EXPECT_NEAR(b.ZMax - b.ZMin, 50, 1e-3) << c.name;
        // 45 below the sill level to 5 above it.
        EXPECT_NEAR(b.ZMin, 900 - 45, 1e-3) << c.name;
        // The slope lines the reveal from the frame's back to the face.
        const CBoundBox sl = Box(slope);
        EXPECT_NEAR(sl.XMax - sl.XMin, 950, 1e-3) << c.name;
        // The larger of the two distances from the axis is taken, so it does not matter on which
        // side of the wall the slope lies: 210 for the 400 wall, 160 for the 300 one.
        EXPECT_NEAR(std::max(std::fabs(sl.YMin), std::fabs(sl.YMax)), c.thickness / 2 + 10, 1.0) << c.name;
    }
}

TEST_F(WindowInWall, TheOpeningOutlineIsDeepAsTheWallAndOnItsSide)
{
    struct Case {
        const char* name;
        int side;
        double centre;  // across the wall, on the left of the axis
    };
    // The wall runs along +X, so its left is +Y. With the axis on the right face the 400 thick
    // wall lies from 0 to 400 and its middle at 200.
    const Case cases[] = {{"axis on the right face", 0, 200}, {"on the left face", 1, -200}, {"middle", 2, 0}};
    for (const Case& c : cases) {
        floor = doc.AddFloor(c.name);
        CSmartWall* w = Draw({P(0, 0), P(5000, 0)}, 400, 2700, c.side);
        Regenerate();
        int r = 1;
        CParamDataWindow* rec = Insert(w, 4, 1000, 600, 1200, r);
        ASSERT_EQ(r, 0) << c.name;
        CWindow1* win = WindowOf(rec);
        CLine* o = win->GetOpeningOutline();
        ASSERT_NE(o, nullptr) << c.name;
        CBoundBox b;
        o->GetBoundBox(b);
        EXPECT_NEAR(b.XMin, 1000, 1e-6) << c.name;
        EXPECT_NEAR(b.XMax, 1600, 1e-6) << c.name;
        // The outline is 1.1 * 400 = 440 deep, so it reaches 20 past each face of the wall while
        // staying centred on it.
        EXPECT_NEAR(b.YMax - b.YMin, 440, 1e-6) << c.name;
        EXPECT_NEAR((b.YMax + b.YMin) / 2, c.centre, 1e-6) << c.name;
        // Raised once, to the sill.
        EXPECT_NEAR(b.ZMin, 900, 1e-6) << c.name;
        // The wall volume lost the opening: 600 x 1200 through 400.
        EXPECT_NEAR(Volume(*w->GetSolid()), 5000.0 * 400 * 2700 - 600.0 * 1200 * 400, 5000.0 * 400 * 2700 * 1e-4)
            << c.name;
    }
}

TEST_F(WindowInWall, TheOpeningOutlineIsDeeperInAnArchedSegment)
{
    struct Case {
        const char* name;
        bool arc;
        double depth;  // 1.1 t straight, 1.4 t in an arc, t = 400
    };
    const Case cases[] = {{"straight", false, 440}, {"arc", true, 560}};
    for (const Case& c : cases) {
        floor = doc.AddFloor(c.name);
        CSmartWall* w = Draw({P(0, 0), P(5000, 0)}, 400);
        if (c.arc) {
            ASSERT_EQ(w->m_Gener->LinkToArc(0, P(2500, 800)), 0) << c.name;
        }
        w->m_NeedsRebuild = 1;
        Regenerate();
        int r = 1;
        CParamDataWindow* rec = Insert(w, 4, 1000, 600, 1200, r);
        ASSERT_EQ(r, 0) << c.name;
        CLine* o = WindowOf(rec)->GetOpeningOutline();
        ASSERT_NE(o, nullptr) << c.name;
        ASSERT_GE(o->np(), 4) << c.name;
        // The sides are measured between corners because an outline in an arc is turned, and a
        // bounding box would then mix its width with its depth. This relies on the first side
        // running along the wall.
        EXPECT_NEAR(o->GetPoint(0)->DistanceTo(*o->GetPoint(1)), 600, 1e-6) << c.name;
        EXPECT_NEAR(o->GetPoint(1)->DistanceTo(*o->GetPoint(2)), c.depth, 1e-6) << c.name;
    }
}

TEST_F(WindowInWall, TheGripTurnsTheDistanceIntoTheMovedValue)
{
    struct Case {
        const char* name;
        CPoint3d direction;
        const char* expression;
    };
    // The window starts at 500 and is moved by 100, so the sign of the direction along the axis
    // decides between 400 and 600. The parameter's expression is rewritten as text with two
    // decimals.
    const Case cases[] = {{"against the axis", CPoint3d(-1, 0, 0), "400.00"},
                          {"along the axis", CPoint3d(1, 0, 0), "600.00"}};
    for (const Case& c : cases) {
        floor = doc.AddFloor(c.name);
        CSmartWall* w = Draw({P(0, 0), P(5000, 0)}, 300);
        Regenerate();
        int r = 1;
        CParamDataWindow* rec = Insert(w, 4, 500, 600, 1200, r);
        ASSERT_EQ(r, 0) << c.name;
        CWindow1* win = WindowOf(rec);
        win->PlaceInWall();
        // The handler is static and is given a reference, so it has to find the window, its wall
        // and the distance parameter from that alone.
        CSelectPrim ref(static_cast<const CFigure*>(win));
        EXPECT_TRUE(CWindow1::OnWindowGripMoved(&ref, c.direction, 100.0)) << c.name;
        CParametr* d = w->GetSolid()->GetParametr(rec->m_IdDist);
        EXPECT_STREQ(d->GetExpression().GetString(), c.expression) << c.name;
        // The grip marks the wall for rebuilding and leaves the rebuild itself to a later call.
        EXPECT_EQ(w->m_NeedsRebuild, 1) << c.name;
    }
}

TEST_F(WindowInWall, RebuildsAddNothingToTheDocument)
{
    CSmartWall* w = Draw({P(0, 0), P(5000, 0)}, 400);
    Regenerate();
    int r = 1;
    CParamDataWindow* rec = Insert(w, 1, 1000, 950, 1200, r);
    ASSERT_EQ(r, 0);
    // The counts are changed after the insertion, so the solid is rebuilt once to make the bars
    // before the figures, parameters and steps are counted. Otherwise the bars would look like
    // something a later rebuild had added.
    rec->m_WinCounts[kWinHorBars] = 1;
    rec->m_WinCounts[kWinVertBars] = 2;
    CSolid* s = w->GetSolid();
    ASSERT_EQ(s->Rebuild(1), 0);
    CWindow1* win = WindowOf(rec);
    // Adds up the steps of the wall's solid, of the window and of its members from element 1 on.
    // Element 0, the body, is not looked into.
    auto steps = [&] {
        int n = s->GetNumFunctions() + win->GetNumFunctions();
        for (int i = 1; i < win->GetNumElements(); ++i)
            if (CFigure* f = win->GetElement(i)) n += f->GetNumFunctions();
        return n;
    };
    // Counts the storey's figures and the document's own together, since profile sketches are kept
    // in the document and not on the storey.
    const int figures = floor->GetNumFigure(1) + doc.GetNumFigure(1);
    const int params = ParamCount();
    const int stepCount = steps();
    const double volume = Volume(*s);
    for (int i = 0; i < 10; ++i) {
        // Each round goes through both ways of rebuilding, the wall's and the solid's, so even one
        // figure, parameter or step left behind per round adds up to ten.
        w->m_NeedsRebuild = 1;
        Regenerate();
        ASSERT_EQ(s->Rebuild(1), 0) << i;
    }
    EXPECT_EQ(floor->GetNumFigure(1) + doc.GetNumFigure(1), figures);
    EXPECT_EQ(ParamCount(), params);
    EXPECT_EQ(steps(), stepCount);
    EXPECT_NEAR(Volume(*s), volume, volume * 1e-6);
    EXPECT_EQ(WindowOf(rec), win);
}

// Deleting the "Window in Wall" step takes the window out of the wall and
// the document; the wall closes again at its rebuild; one undo brings back
// the step, the window and the wall's hold on it.
TEST_F(WindowInWall, DeletingItsStepReleasesTheWindowAndUndoBringsItBack)
{
    CSmartWall* w = Draw({P(0, 0), P(5000, 0)}, 400);
    Regenerate();
    CSolid* s = w->GetSolid();
    // Measured before the window goes in: this is the volume the wall must have again once the
    // step is deleted.
    const double whole = Volume(*s);
    int r = 1;
    CParamDataWindow* rec = Insert(w, 1, 1000, 950, 1200, r);
    ASSERT_EQ(r, 0);
    CWindow1* win = WindowOf(rec);
    ASSERT_NE(win, nullptr);
    // The reference is copied now because the record and the window are not to be relied on after
    // the deletion. It is the means of asking for the window later.
    const CSelectPrim ref(static_cast<const CFigure*>(win));
    ASSERT_EQ(w->m_Windows.size(), 1u);
    auto* step = static_cast<CParamFunction*>(s->GetFunction(s->GetNumFunctions() - 1));
    ASSERT_EQ(step->m_Code, DWORD(kStepWindowInWall));
    // This count includes the window's step, so it is the one the wall must show again after the
    // undo.
    const int steps = s->GetNumFunctions();

    // Refusals: a step of another kind, a window no longer there.
    auto* wallStep = static_cast<CParamFunction*>(s->GetFunction(0));
    EXPECT_EQ(ReleaseOpeningFigure(wallStep, &doc), 1);
    // The true reference is put back after this refusal, as the release further down needs it to
    // find the window.
    const CSelectPrim real = rec->m_WindowFigure;
    rec->m_WindowFigure.ID = 999999;
    sink.texts.clear();
    EXPECT_EQ(ReleaseOpeningFigure(step, &doc), 1);
    EXPECT_TRUE(sink.Saw("CWindow1 not found!"));
    rec->m_WindowFigure = real;

    doc.BeginUndoGroup();
    // The clone is handed over before anything is changed, so it holds the solid with its step.
    // The group ties it to the release that follows, and one Undo brings back both.
    doc.UndoCollectChanged(s->Clone(TRUE));
    // The window is released while the step still exists, because the step's record is what leads
    // to it. Once the step is deleted, neither it nor its record may be used.
    ASSERT_EQ(ReleaseOpeningFigure(step, &doc), 0);
    s->DeleteParamFunction(step);
    doc.EndUndoGroup();
    ASSERT_EQ(s->Rebuild(1), 0);
    // A new copy of the reference is taken for each lookup, as the call may write to the one it is
    // given.
    CSelectPrim find = ref;
    EXPECT_EQ(doc.GetFigureOfPrim(&find), nullptr);
    EXPECT_TRUE(w->m_Windows.empty());
    for (int i = 0; i < w->GetNumElements(); ++i) EXPECT_NE(w->GetElement(i), win);
    EXPECT_NEAR(Volume(*w->GetSolid()), whole, whole * 1e-6) << "the opening is closed";

    doc.GetUndo()->Undo();
    CSmartWall* back = nullptr;
    // The wall is searched for on the storey after the undo, and the pointers from before it are
    // not used again, since the undo may bring back other objects than those.
    for (int i = 0; i < floor->GetNumFigure(1) && !back; ++i) back = dynamic_cast<CSmartWall*>(floor->FigureAt(i));
    ASSERT_NE(back, nullptr);
    find = ref;
    EXPECT_NE(doc.GetFigureOfPrim(&find), nullptr);
    ASSERT_NE(back->GetSolid(), nullptr);
    EXPECT_EQ(back->GetSolid()->GetNumFunctions(), steps);
    // The wall's list of windows is gathered anew before it is counted, so the check rests on what
    // the undo restored and not on the old list.
    back->CollectWindows();
    EXPECT_EQ(back->m_Windows.size(), 1u);
    bool member = false;
    find = ref;
    CFigure* again = doc.GetFigureOfPrim(&find);
    // The test for a found window comes first, because a missing one would otherwise match an
    // empty place among the wall's elements.
    for (int i = 0; i < back->GetNumElements(); ++i) member = member || (again && back->GetElement(i) == again);
    EXPECT_TRUE(member) << "the window is the wall's again";
}

}  // namespace
