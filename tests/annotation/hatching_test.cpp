// The hatching engine on hand-made regions (a square, a square with a hole,
// crossing boundaries) and the hatching figure's empty record.
#include "../document/doc_fixture.h"
#include "record_fixtures/bytes.h"

#include "annotation/hatching.h"
#include "curves/figures/linefig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// A closed square from its lower left corner, counter-clockwise.
CLine Square(double x, double y, double size)
{
    const CPoint3d pts[] = {{x, y, 0}, {x + size, y, 0}, {x + size, y + size, 0}, {x, y + size, 0}, {x, y, 0}};
    return CLine(pts, 5);
}

// The result of one run, owned.
struct Hatch {
    std::vector<std::unique_ptr<CLine>> lines;
    bool failed = false;
};

Hatch RunHatching(CHatchingEngine& engine, std::vector<CLine*> contours, const CPoint3d& ref)
{
    Hatch out;
    int count = -1;
    CLine** lines = engine.CreateHatching(contours.data(), static_cast<int>(contours.size()), ref, count);
    if (!lines) {
        out.failed = true;
        EXPECT_EQ(count, 0);
        return out;
    }
    for (int i = 0; i < count; ++i) out.lines.emplace_back(lines[i]);
    std::free(lines);
    return out;
}

CPoint3d First(const CLine& l) { return *l.GetPoint(0); }
CPoint3d Last(const CLine& l) { return *l.GetPoint(l.np() - 1); }

bool Inside(const CPoint3d& p, double x0, double y0, double x1, double y1, double eps = 1e-6)
{
    return p.x > x0 + eps && p.x < x1 - eps && p.y > y0 + eps && p.y < y1 - eps;
}

}  // namespace

// A 100 x 100 square hatched across at its centre: the count is
// ceil(size / step) - 1 lines, each running across the whole square.
TEST(Hatching, SquareGivesCeilOfSizeOverStepLessOneLines)
{
    struct Case {
        const char* step;
        int kind;
        int count;
    };
    const Case cases[] = {
        {"10", CHatchingEngine::kHorizontal, 9},
        {"10", CHatchingEngine::kVertical, 9},
        {"30", CHatchingEngine::kHorizontal, 3},
        {"33.4", CHatchingEngine::kVertical, 2},
        {"200", CHatchingEngine::kHorizontal, 0},
        {"200", CHatchingEngine::kCross, 0},
    };
    for (const Case& c : cases) {
        const std::string what = std::string("step ") + c.step + " kind " + std::to_string(c.kind);
        MessageCapture messages;
        CLine square = Square(0, 0, 100);
        CHatchingEngine engine;
        engine.m_StepText = c.step;
        engine.m_Kind = c.kind;
        Hatch h = RunHatching(engine, {&square}, CPoint3d(50, 50, 0));
        ASSERT_FALSE(h.failed) << what;
        ASSERT_EQ(static_cast<int>(h.lines.size()), c.count) << what;
        EXPECT_TRUE(messages.texts.empty()) << what;
        const double step = std::atof(c.step);
        for (int i = 0; i < c.count; ++i) {
            const CLine& l = *h.lines[i];
            const CPoint3d a = First(l), b = Last(l);
            if (c.kind == CHatchingEngine::kHorizontal) {
                EXPECT_NEAR(a.y, (i + 1) * step, 1e-9) << what;
                EXPECT_NEAR(b.y, a.y, 1e-9) << what;
                EXPECT_NEAR(std::fabs(b.x - a.x), 100, 1e-6) << what;
            } else {
                EXPECT_NEAR(a.x, (i + 1) * step, 1e-9) << what;
                EXPECT_NEAR(std::fabs(b.y - a.y), 100, 1e-6) << what;
            }
            EXPECT_EQ(a.z, 0.0);
        }
        // The engine's working state is gone after the run.
        EXPECT_EQ(engine.m_Lines, nullptr);
        EXPECT_EQ(engine.m_Contours.GetSize(), 0);
    }
}

// A hole: hatching between an outer and an inner square leaves the inner
// one empty, and along y = 50 covers exactly the 80 units outside it.
TEST(Hatching, HoleStaysEmpty)
{
    for (int kind : {CHatchingEngine::kHorizontal, CHatchingEngine::kVertical, CHatchingEngine::kCross}) {
        CLine outer = Square(0, 0, 100);
        CLine inner = Square(40, 40, 20);
        CHatchingEngine engine;
        engine.m_StepText = "10";
        engine.m_Kind = kind;
        Hatch h = RunHatching(engine, {&outer, &inner}, CPoint3d(10, 50, 0));
        ASSERT_FALSE(h.failed) << kind;
        ASSERT_FALSE(h.lines.empty()) << kind;
        double along50 = 0;
        for (const auto& l : h.lines) {
            EXPECT_FALSE(Inside(l->GetMidPoint(), 40, 40, 60, 60)) << kind;
            EXPECT_FALSE(Inside(l->GetMidPoint(), -1e9, -1e9, 0, 1e9)) << kind;
            for (int i = 0; i < l->np(); ++i) {
                const CPoint3d p = *l->GetPoint(i);
                EXPECT_GE(p.x, -1e-6);
                EXPECT_LE(p.x, 100 + 1e-6);
                EXPECT_GE(p.y, -1e-6);
                EXPECT_LE(p.y, 100 + 1e-6);
            }
            if (kind == CHatchingEngine::kHorizontal && std::fabs(First(*l).y - 50) < 1e-9) {
                along50 += std::fabs(Last(*l).x - First(*l).x);
            }
        }
        if (kind == CHatchingEngine::kHorizontal) {
            EXPECT_NEAR(along50, 80, 1e-6);
        }
    }
    // The reference point in the hole hatches the hole alone.
    CLine outer = Square(0, 0, 100);
    CLine inner = Square(40, 40, 20);
    CHatchingEngine engine;
    engine.m_StepText = "5";
    Hatch h = RunHatching(engine, {&outer, &inner}, CPoint3d(50, 50, 0));
    ASSERT_FALSE(h.failed);
    EXPECT_EQ(h.lines.size(), 3u);
    for (const auto& l : h.lines) EXPECT_TRUE(Inside(l->GetMidPoint(), 40, 40, 60, 60));
}

// Two crossing squares: the region of the reference point is the overlap
// only when the point lies in it.
TEST(Hatching, CrossingBoundariesBoundTheRegionOfThePoint)
{
    CLine a = Square(0, 0, 100);
    CLine b = Square(50, 50, 100);
    const std::vector<CPoint3d> copyA(a.GetPoint(0), a.GetPoint(0) + a.np());
    CHatchingEngine engine;
    engine.m_StepText = "10";
    Hatch h = RunHatching(engine, {&a, &b}, CPoint3d(75, 75, 0));
    ASSERT_FALSE(h.failed);
    ASSERT_EQ(h.lines.size(), 4u);  // y = 60, 70, 80, 90 across 50..100
    for (const auto& l : h.lines) {
        EXPECT_NEAR(std::min(First(*l).x, Last(*l).x), 50, 1e-6);
        EXPECT_NEAR(std::max(First(*l).x, Last(*l).x), 100, 1e-6);
    }
    // The boundaries handed in are not changed.
    ASSERT_EQ(a.np(), static_cast<int>(copyA.size()));
    for (int i = 0; i < a.np(); ++i) EXPECT_EQ(*a.GetPoint(i), copyA[static_cast<size_t>(i)]);
}

// "Строка": every second result runs the other way.
TEST(Hatching, RowReversesEverySecondLine)
{
    CLine square = Square(0, 0, 50);
    CHatchingEngine engine;
    engine.m_StepText = "10";
    engine.m_Row = 1;
    Hatch h = RunHatching(engine, {&square}, CPoint3d(25, 25, 0));
    ASSERT_EQ(h.lines.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        const double dx = Last(*h.lines[i]).x - First(*h.lines[i]).x;
        if (i % 2 == 0) {
            EXPECT_GT(dx, 0) << i;
        } else {
            EXPECT_LT(dx, 0) << i;
        }
    }
}

// Refusals say why and give nothing.
TEST(Hatching, RefusalsAreReported)
{
    struct Case {
        const char* what;
        const char* step;
        std::vector<CPoint3d> boundary;
        const char* message;
    };
    const Case cases[] = {
        {"step 0", "0", {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}}, "Step of Hatching=0!"},
        {"step not a number", "abc", {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}}, "Step of Hatching=0!"},
        {"negative step", "-3", {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}}, "Step of Hatching=0!"},
        {"flat region", "1", {{0, 0, 0}, {10, 0, 0}}, "Area of Hatching=0!"},
    };
    for (const Case& c : cases) {
        MessageCapture messages;
        CLine boundary(c.boundary.data(), static_cast<int>(c.boundary.size()));
        CHatchingEngine engine;
        engine.m_StepText = c.step;
        Hatch h = RunHatching(engine, {&boundary}, CPoint3d(5, 5, 0));
        EXPECT_TRUE(h.failed) << c.what;
        EXPECT_TRUE(messages.Saw(c.message)) << c.what;
    }
    MessageCapture messages;
    CHatchingEngine engine;
    Hatch none = RunHatching(engine, {}, CPoint3d(5, 5, 0));
    EXPECT_TRUE(none.failed);
    EXPECT_TRUE(messages.Saw("Not found internal contour"));
}

// The figure stores nothing at all: the object is its class tag alone.
TEST(HatchingRecord, StoresAnEmptyRecordAndReadsItBack)
{
    CHatchingLines f;
    EXPECT_EQ(f.m_Type, FIG_TYPE_HATCHING);
    const fixtures::Bytes stored = fixtures::Store([&](CArchive& ar) { ar << static_cast<const CObject*>(&f); });
    fixtures::Writer expected;
    expected.newClass("CHatchingLines");
    EXPECT_EQ(stored, expected.bytes());

    CObject* obj = nullptr;
    fixtures::Load(stored, [&](CArchive& ar) { obj = ar.ReadObject(nullptr); });
    std::unique_ptr<CObject> owned(obj);
    auto* back = dynamic_cast<CHatchingLines*>(obj);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->m_Type, FIG_TYPE_HATCHING);
    EXPECT_EQ(fixtures::Store([&](CArchive& ar) { ar << static_cast<const CObject*>(back); }), stored);
    // Never picked, never moved.
    EXPECT_GE(back->DistanceInView(CPoint3d(), nullptr), NO_HIT);
    back->Move(CPoint3d(1, 0, 0), 5);
    std::unique_ptr<CFigure> copy(back->Clone(TRUE));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->m_Type, FIG_TYPE_HATCHING);
}

namespace {
class HatchingDocument : public doctest::ActiveDocTest {};
}  // namespace

// A document holding a hatching figure beside a polyline saves, loads and
// saves again to the same bytes.
TEST_F(HatchingDocument, DocumentWithHatchingRoundTrips)
{
    const CPoint3d pts[] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}};
    ASSERT_EQ(doc.AddFigure(new CLineFig(pts, 3), 1), 0);
    auto* hatch = new CHatchingLines;
    ASSERT_EQ(doc.AddFigure(hatch, 0), 0);
    const std::string path = PathOf("hatch.wrk");
    ASSERT_TRUE(doc.OnSaveDocument(path.c_str()));
    const doctest::Bytes saved = doctest::ReadFile(path);
    CVexoDoc loaded;
    ASSERT_TRUE(loaded.OnOpenDocument(path.c_str()));
    EXPECT_EQ(loaded.CountPolylines(), 1);
    EXPECT_EQ(loaded.CountOfClass("CHatchingLines"), 1);
    const std::string again = PathOf("again.wrk");
    ASSERT_TRUE(loaded.OnSaveDocument(again.c_str()));
    const doctest::Bytes second = doctest::ReadFile(again);
    size_t at = 0;
    while (at < second.size() && at < saved.size() && second[at] == saved[at]) ++at;
    EXPECT_EQ(at, saved.size()) << "first difference at " << at << " of " << saved.size() << " and " << second.size();
}
