// The smart line's whole-chain operations: segments taken over, geometry
// replaced, rounded corners and smooth joints merged into splines, trim
// lines, conditions by index, the segment report and the drawing-view
// distance. Lengths and points are checked against the plane geometry.
#include "smartline_fixture.h"

#include "architecture/smartline.h"
#include "curves/figures/fillet.h"
#include "curves/pointlist/line.h"
#include "curves/pointlist/draftprojection.h"
#include "curves/segments/linkline.h"
#include "curves/segments/linkline_surface.h"
#include "platform/messages.h"
#include "sketch/constraint_kinds.h"
#include "sketch/dimens.h"
#include "surfaces/trimline.h"

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {

using namespace smartline_fixture;

constexpr double kPi = std::numbers::pi;

// Plan point: z is fixed at 0, so these lines lie in the plane z = 0.
CPoint3d P(double x, double y) { return CPoint3d(x, y, 0.0); }

// Compares x and y only; a wrong z would pass unnoticed here.
void ExpectAt(const CPoint3d& p, double x, double y, double tol, const std::string& what)
{
    EXPECT_NEAR(p.x, x, tol) << what;
    EXPECT_NEAR(p.y, y, tol) << what;
}

// The plan distance from p to the line, sampled finely along its segments.
double SampledDistance(CSmartLine* line, const CPoint3d& p)
{
    // The polyline comes back as a new object that the caller frees, hence the unique_ptr.
    std::unique_ptr<CLine> poly(line->Approximate(0.001));
    // A line that cannot be approximated gives a huge distance, so an EXPECT_LT on the result
    // fails instead of passing by accident.
    if (!poly) return 1e15;
    double best = 1e15;
    // Measures to the polyline's vertices and not to the edges between them, so the result can
    // overstate the distance to the polyline but not understate it.
    for (int i = 0; i < poly->np(); ++i) best = std::min(best, std::hypot(poly->GetPoint(i)->x - p.x, poly->GetPoint(i)->y - p.y));
    return best;
}

using SmartLineOps = SmartLineDocTest;

}  // namespace

// Hands over three segments of which the second points the wrong way, and checks that the chain is
// made continuous by swapping that segment's ends.
TEST_F(SmartLineOps, SetFromLinksTurnsASegmentGivenBackwards)
{
    auto owned = std::make_unique<CSmartLine>();
    CSmartLine* line = owned.get();
    std::vector<CLinkLine*> none;
    // An empty list is refused with 1.
    EXPECT_EQ(line->SetFromLinks(none), 1);

    // The middle segment runs from (100, 50) back to (100, 0).
    std::vector<CLinkLine*> links = {new CLinkLine(P(0, 0), P(100, 0)), new CLinkLine(P(100, 50), P(100, 0)),
                                     new CLinkLine(P(100, 50), P(0, 50))};
    // The test keeps no claim on the three segments after this call; the line takes them over.
    ASSERT_EQ(line->SetFromLinks(links), 0);
    ASSERT_EQ(line->GetNumLines(), 3);
    // Ids follow the position in the list, starting from 0.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(line->GetLink(i)->m_id, i);
    ExpectAt(line->GetLink(1)->PointXYZ(0), 100, 0, 1e-12, "turned start");
    ExpectAt(line->GetLink(1)->PointXYZ(1), 100, 50, 1e-12, "turned end");
    ExpectAt(line->GetLink(2)->PointXYZ(0), 100, 50, 1e-12, "next start");
    // 100 + 50 + 100 = 250: turning a segment leaves its length alone.
    EXPECT_NEAR(line->GetLength(), 250.0, 1e-9);
    // The chain ends at (0, 50), 50 away from its start (0, 0).
    EXPECT_FALSE(line->IsClosedGeometry());
}

// The target takes the segments of another line while the source's fillet stays behind, and the
// source itself is left as it was.
TEST_F(SmartLineOps, ReplaceGeometryCopiesTheSegmentsOnly)
{
    CSmartLine* line = AddRectangle(10, 10);
    EXPECT_EQ(line->ReplaceGeometry(nullptr), 1);
    EXPECT_TRUE(sink.Saw("line==NULL\n CSmartLine::ReplaceGeometry"));
    EXPECT_EQ(line->GetNumLines(), 4) << "a refusal leaves the line as it was";

    CSmartLine* source = AddRectangle(100, 50);
    // Rounds the end of segment 1. With this fillet the source measures 300 - 10 + 7.85 = 297.85,
    // which tells it apart from the sharp 300 expected of the target.
    ASSERT_EQ(source->AddFilletByRadius(5, 1, 1), 0);
    ASSERT_EQ(line->ReplaceGeometry(source), 0);
    EXPECT_EQ(line->GetNumLines(), 4);
    EXPECT_EQ(line->GetFilletCount(), 0);
    EXPECT_NEAR(line->GetLength(), 300.0, 1e-9) << "the corner is sharp again";
    EXPECT_TRUE(line->IsClosedGeometry());
    EXPECT_NE(line->GetLink(0), source->GetLink(0)) << "copies, not the source's segments";
    EXPECT_EQ(source->GetFilletCount(), 1);
}

// One dimension and no constraint are in place, so index 1 is the first one past the dimensions
// and index 0 is already outside the constraints.
TEST_F(SmartLineOps, ConditionsByIndexRefuseIndexesOutsideTheirLists)
{
    CSmartLine* line = AddRectangle(100, 50);
    CSelectPrim knot;
    knot.SetFigure(static_cast<const CFigure*>(line));
    knot.SubIndex = 1;
    knot.Index = 1;
    knot.Kind = 10;
    // The text matches the present length of segment 1, which runs from (0, 50) to (100, 50).
    CDimens* d = CDimens::MakeLinear(CONSTR_LENGTH_CONST, knot, "100");
    ASSERT_EQ(line->AddDimension(d), 0);
    // The same pointer comes back: the line holds the object it was given, not a copy.
    EXPECT_EQ(line->GetDimension(0), d);

    // The lambdas around GetDimension turn a null result into 1, so that all the rows can be
    // compared with the same refusal code.
    const struct {
        const char* what;
        std::function<int()> call;
        const char* message;
    } cases[] = {
        {"dimension -1", [&] { return line->GetDimension(-1) ? 0 : 1; }, "BAD Index of Dimens!"},
        {"dimension 1", [&] { return line->GetDimension(1) ? 0 : 1; }, "BAD Index of Dimens!"},
        {"delete dimension 1", [&] { return line->DeleteDimension(1); }, "BAD Index of Dimens!"},
        {"delete constraint 0", [&] { return line->DeleteConstraint(0); }, "BAD Index of Constraint!"},
    };
    for (const auto& c : cases) {
        // Cleared for each row because several rows expect the same text; an older message would
        // otherwise satisfy the check.
        sink.texts.clear();
        EXPECT_EQ(c.call(), 1) << c.what;
        EXPECT_TRUE(sink.Saw(c.message)) << c.what;
    }
    // The cast picks the overload that takes a constraint pointer. The refusal must leave the
    // dimension in its list, since the next check deletes it by index.
    EXPECT_EQ(line->DeleteConstraint(static_cast<CConstraint*>(d)), 1) << "a dimension is no constraint";
    EXPECT_EQ(line->DeleteDimension(0), 0);
    EXPECT_EQ(line->m_Dimens.size(), 0u);
}

// A 100 x 50 rectangle walked clockwise from the origin; every fillet of
// radius r at a right angle shortens it by 2r and adds a quarter circle.
TEST_F(SmartLineOps, MergeFilletsKeepsTheLineItsLengthAndItsEnds)
{
    // At r = 5 a rounded right angle takes 2 * 5 = 10 off the straights and gives back 5 * pi / 2
    // = 7.854, a net loss of 2.146.
    const double r = 5.0;
    const struct {
        const char* what;
        std::vector<int> rounded;  // segment ids whose end is rounded
        int segmentsAfter;
    } cases[] = {
        {"one corner", {1}, 3},
        {"two corners in a row", {1, 2}, 2},
        {"no corner", {}, 4},
    };
    for (const auto& c : cases) {
        CSmartLine* line = AddRectangle(100, 50);
        for (int id : c.rounded) ASSERT_EQ(line->AddFilletByRadius(r, id, 1), 0) << c.what;
        // Gives 297.854 for one rounded corner, 295.708 for two and 300 for none.
        const double expected = 300.0 - static_cast<double>(c.rounded.size()) * (2 * r - kPi * r / 2);
        // The arc's own measure is a fine polyline's.
        ASSERT_NEAR(line->GetLength(), expected, 0.01) << c.what;
        // Both ends are copied by value before the merge, because the pointers lead into geometry
        // that the merge is about to change.
        const CPoint3d start = *line->GetPoints();
        const CPoint3d end = *line->GetEndPoint();

        // A line without fillets is no error: the call returns 0 and the four segments remain.
        EXPECT_EQ(line->MergeFillets(), 0) << c.what;
        EXPECT_EQ(line->GetFilletCount(), 0) << c.what;
        // A fillet and the two segments it joins become one, so one corner leaves 4 - 1 = 3.
        // Corners 1 and 2 share segment 2, so segments 1 to 3 collapse into one and 2 remain.
        EXPECT_EQ(line->GetNumLines(), c.segmentsAfter) << c.what;
        EXPECT_NEAR(line->GetLength(), expected, 0.01) << c.what;
        ExpectAt(*line->GetPoints(), start.x, start.y, 1e-9, c.what);
        ExpectAt(*line->GetEndPoint(), end.x, end.y, 1e-9, c.what);
        EXPECT_TRUE(line->IsClosedGeometry()) << c.what;
        // The merged spline runs through the middle of the arc it replaced:
        // the corner (100, 50) rounded about (95, 45).
        if (!c.rounded.empty()) {
            // The middle of the arc lies at 45 degrees from its centre: 5 * sqrt(0.5) = 3.536,
            // which gives (98.536, 48.536). Both rounded cases include this corner, so one point
            // serves them both.
            const CPoint3d mid(95 + r * std::sqrt(0.5), 45 + r * std::sqrt(0.5), 0);
            EXPECT_LT(SampledDistance(line, mid), 0.01) << c.what;
        }
    }
}

// Segments that continue in the same direction are merged into one, while a joint with a real turn
// is kept.
TEST_F(SmartLineOps, MergeSmoothLinksJoinsStraightsThatRunOn)
{
    // (0,0)-(50,0)-(100,0) run on; (100,0)-(100,40) turns.
    CSmartLine* line = AddLine({P(0, 0), P(50, 0), P(100, 0), P(100, 40)});
    ASSERT_EQ(line->GetNumLines(), 3);
    // Remembered before the merge: the joined segment has to keep the id of the first one it
    // replaces.
    const int firstId = line->GetLink(0)->m_id;
    EXPECT_EQ(line->MergeSmoothLinks(), 0);
    ASSERT_EQ(line->GetNumLines(), 2);
    CLinkLine* merged = line->GetLink(0);
    // The result is a spline even though both of its parts were straight.
    EXPECT_EQ(merged->GetType(), LINK_SPLINE);
    EXPECT_EQ(merged->m_id, firstId);
    EXPECT_NEAR(merged->GetLength(), 100.0, 1e-6);
    ExpectAt(merged->PointXYZ(0), 0, 0, 1e-9, "start");
    // The last point is addressed through m_num because a spline need not have just two points.
    ExpectAt(merged->PointXYZ(merged->m_num - 1), 100, 0, 1e-9, "end");
    // x = 75 falls in the half that came from the second segment, so this fails if the merge kept
    // the first segment alone.
    EXPECT_LT(SampledDistance(line, P(75, 0)), 1e-3) << "still on the x axis";
    // The merged 100 plus the untouched 40.
    EXPECT_NEAR(line->GetLength(), 140.0, 1e-6);

    // A rectangle has no smooth joint: nothing changes.
    CSmartLine* box = AddRectangle(100, 50);
    // Having nothing to merge counts as success.
    EXPECT_EQ(box->MergeSmoothLinks(), 0);
    EXPECT_EQ(box->GetNumLines(), 4);
}

// Swaps the projection hook for a recorder and checks which stretch of the line is passed on for
// each segment and for the fillet.
TEST_F(SmartLineOps, TrimLinesForEverySegmentAndFillet)
{
    CSmartLine* line = AddRectangle(100, 50);
    ASSERT_EQ(line->AddFilletByRadius(5, 1, 1), 0);
    // Starts at -1 so that the 0 expected below has to be written by the call.
    int count = -1;
    EXPECT_TRUE(line->MakeTrimLines(nullptr, count).empty());
    EXPECT_EQ(count, 0);

    // The projection onto a surface is the surfaces' own; a stand-in makes
    // one trim line per call and keeps the ends it was given.
    static std::vector<std::pair<CPoint3d, CPoint3d>> ends;
    // The list is static because the hook is a lambda without captures, so it has to be emptied
    // before use.
    ends.clear();
    const SegmentTrimLineFn before = GetSegmentTrimLineHook();
    // Records just the first and last point of each stretch, which is enough to see where it was
    // cut at the fillet.
    SetSegmentTrimLineHook([](CSurface*, const CPoint7d* points, int n) -> CTrimLine* {
        ends.emplace_back(points[0], points[n - 1]);
        return new CTrimLine;
    });
    // The recording hook does not read its surface argument. What counts is that the pointer is
    // not null, since null gives an empty list.
    auto* anySurface = reinterpret_cast<CSurface*>(line);
    std::vector<CTrimLine*> lines = line->MakeTrimLines(anySurface, count);
    // The former hook goes back before the first ASSERT after the call, so a failure there cannot
    // leave the recorder installed for later tests.
    SetSegmentTrimLineHook(before);
    // Four segments and one fillet.
    EXPECT_EQ(count, 5);
    ASSERT_EQ(lines.size(), 5u);
    // The trim lines belong to the caller.
    for (CTrimLine* t : lines) delete t;
    // Segment 1 ends where the arc begins, and the arc ends where segment 2
    // begins: (95, 50) and (100, 45).
    ASSERT_EQ(ends.size(), 5u);
    ExpectAt(ends[1].second, 95, 50, 1e-9, "segment 1 end");
    ExpectAt(ends[2].first, 100, 45, 1e-9, "segment 2 start");
    // The arc comes after the four segments, at index 4. Its direction is left open, so either
    // order of its ends is accepted.
    const bool arcEnds = (ends[4].first.DistanceTo(P(95, 50)) < 1e-6 && ends[4].second.DistanceTo(P(100, 45)) < 1e-6) ||
                         (ends[4].first.DistanceTo(P(100, 45)) < 1e-6 && ends[4].second.DistanceTo(P(95, 50)) < 1e-6);
    EXPECT_TRUE(arcEnds);
}

// The same probe is measured through a projection with an offset and a scale; the offset shifts
// the line, while the scale must not change the distance.
TEST_F(SmartLineOps, DistanceToLinksOnASheetIgnoresTheViewScale)
{
    CSmartLine* line = AddRectangle(100, 50);
    ASSERT_EQ(line->AddFilletByRadius(5, 1, 1), 0);
    // Used for both systems of the projection, so that the offset and the scale are all that
    // differs between the rows.
    const CSystemCoord same;
    // With offset (10, 0) the probe (60, 10) stands where (50, 10) does without one: 10 above the
    // bottom side. In the last row the arc's centre is 21.213 away, less the radius 5 gives
    // 16.213.
    const struct {
        CPoint3d offset;
        double scale;
        CPoint3d probe;
        double distance;
    } cases[] = {
        {P(0, 0), 1.0, P(50, 10), 10.0},
        {P(10, 0), 1.0, P(60, 10), 10.0},
        {P(10, 0), 3.0, P(60, 10), 10.0},
        // Towards the rounded corner: the arc about (95, 45) of radius 5.
        {P(0, 0), 1.0, P(110, 60), std::hypot(15, 15) - 5},
    };
    for (const auto& c : cases) {
        const CDraftProjection place(same, same, c.offset, c.scale);
        EXPECT_NEAR(line->DistanceXYToLinks(place, c.probe), c.distance, 0.05);
        // The second entry point takes the projection by pointer and has to agree with the first.
        EXPECT_NEAR(line->DistanceInDraftView(c.probe, &place), c.distance, 0.05);
    }
    const CSmartLine empty;
    // 1e15 is the answer when there is no segment to measure to.
    EXPECT_EQ(empty.DistanceXYToLinks(CDraftProjection(), P(0, 0)), 1e15);
}

// A pick on a segment is turned into two node picks, which GetPoint must then be able to resolve
// to coordinates.
TEST_F(SmartLineOps, NextPrimGivesBothEndsOfTheSegment)
{
    CSmartLine* line = AddRectangle(100, 50);
    CSelectPrim picked;
    picked.SetFigure(static_cast<const CFigure*>(line));
    picked.SubIndex = 2;
    picked.Index = 0;
    picked.Kind = 30;
    CSelectPrim first, second;
    // Only the outputs are filled in; both carry kind 10, the kind used for node picks throughout
    // these tests.
    EXPECT_EQ(line->NextPrim(&picked, &first, &second), 0);
    EXPECT_EQ(first.Kind, 10);
    EXPECT_EQ(second.Kind, 10);
    EXPECT_EQ(first.Index, 0);
    EXPECT_EQ(second.Index, 1);
    CPoint3d a, b;
    ASSERT_EQ(line->GetPoint(&first, a), 0);
    ASSERT_EQ(line->GetPoint(&second, b), 0);
    // The rectangle runs up, right, down and left, so segment 2 is its right side walked
    // downwards.
    ExpectAt(a, 100, 50, 1e-12, "segment 2 start");
    ExpectAt(b, 100, 0, 1e-12, "segment 2 end");
}

// A hook stands in for the message box and reads the segment's mark while the box would be on
// screen.
TEST_F(SmartLineOps, ShowLinkInfoMarksTheSegmentWhileTheReportIsOpen)
{
    CSmartLine* line = AddRectangle(100, 50);
    // The state is static because the hook lambda captures nothing and can reach only variables of
    // static duration.
    static std::vector<std::string> shown;
    static int highlighted = -1;
    static CSmartLine* current = nullptr;
    static int answer = IDOK;
    shown.clear();
    current = line;
    SetLinkInfoBoxHook([](const CString& text) {
        shown.push_back(text.GetString());
        // Read inside the hook, since the mark is set only for the time of the report and is gone
        // once ShowLinkInfo returns.
        highlighted = current->GetLink(1)->m_highlight;
        return answer;
    });
    // The result follows the answer in the box: IDOK gives true, IDCANCEL false.
    EXPECT_TRUE(line->ShowLinkInfo(1));
    answer = IDCANCEL;
    EXPECT_FALSE(line->ShowLinkInfo(1));
    // Indexes run from 0 to 3. Index 4 gives false without opening a box, which is why just two
    // texts are expected below.
    EXPECT_FALSE(line->ShowLinkInfo(4));
    SetLinkInfoBoxHook(nullptr);
    ASSERT_EQ(shown.size(), 2u);
    // rfind with position 0 tests whether the text starts with this heading.
    EXPECT_EQ(shown[0].rfind("======== Отчет =======\r\n  Информация на указанный объект\r\n", 0), 0u) << shown[0];
    EXPECT_GT(shown[0].size(), 80u) << "the segment's own lines follow";
    EXPECT_EQ(highlighted, 1);
    // The mark is taken off again even though the last report was cancelled.
    EXPECT_EQ(line->GetLink(1)->m_highlight, 0);
}
