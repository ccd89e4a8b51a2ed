// A length met while its segment re-joins settles at once, whatever its
// base still waits for: the sketch must not stay undetermined on it.
#include "../curves_segments/segment_fixture.h"

using namespace segtest;

TEST(LengthSettling, AMetLengthOnALaterSegmentLetsTheSketchBuild)
{
    for (int segment = 1; segment < 3; ++segment) {
        MessageCapture sink;
        auto s = Chain({P(0, 0), P(10, 0), P(10, 10), P(0, 10)});
        CLinkLine* l = s->GetLink(segment);
        auto* length = new LengthConstraint(l, 6);
        length->settled = 0;  // its base node is still waited on
        s->AddDimension(length);
        EXPECT_EQ(s->Rebuild(nullptr), 0) << segment;
        EXPECT_FALSE(sink.Saw("Эскиз не определен!")) << segment;
        EXPECT_FALSE(sink.Saw("Невозможно перестроить Эскиз")) << segment;
        EXPECT_NEAR(l->GetLength(), 6.0, 1e-9) << segment;
        EXPECT_EQ(l->m_solved, 1) << segment;
    }
}
