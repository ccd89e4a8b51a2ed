// A dimension scaled with what it measures: its offset follows the x
// factor and the text returns to the middle; a zero factor changes nothing.
// Its description starts with its kind.
#include "annotation/dim_linear.h"
#include "annotation/dim_radial.h"
#include "curves/figures/circle3d.h"
#include "curves/figures/linefig.h"
#include "../document/doc_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

class ScaledDimension : public doctest::ActiveDocTest {
protected:
    CLineFig* Points(std::vector<CPoint3d> pts)
    {
        auto* f = new CLineFig(pts.data(), static_cast<int>(pts.size()));
        EXPECT_EQ(doc.AddFigure(f, 1), 0);
        return f;
    }
    // The index chooses which point of the line is measured, so picks 0 and 1 of a two-point line
    // span its whole length.
    static CSelectPrim Pick(CFigure* f, int index)
    {
        CSelectPrim p(f);
        p.Index = index;
        return p;
    }
};

}  // namespace

TEST_F(ScaledDimension, OffsetAndTextFollowTheScale)
{
    CLineFig* f = Points({{0, 0, 0}, {30, 40, 0}});
    CDimensionPar d(Pick(f, 0), Pick(f, 1));
    d.m_Offset = 5.0;
    ASSERT_EQ(d.Rebuild(2.0), 0);
    // The layout above has to come first, since the move starts from the text point P6 it has set.
    // Moving the text off its place gives mode 1, which the later checks need in order to see it
    // reset.
    d.MoveText(d.m_P[6], d.m_P[6] + CPoint3d(7, 7, 0));
    ASSERT_EQ(d.m_TextMode, 1);

    // A zero factor in any axis leaves everything as it was.
    for (const CPoint3d k : {CPoint3d(0, 2, 1), CPoint3d(2, 0, 1), CPoint3d(2, 2, 0)}) {
        d.Scale(CPoint3d(0, 0, 0), k.x, k.y, k.z);
        EXPECT_EQ(d.m_Offset, 5.0);
        EXPECT_EQ(d.m_TextMode, 1);
    }

    // The line is scaled before the dimension, which then measures the new length: 50 becomes 100,
    // and the offset 5 x 2 = 10.
    f->Scale(CPoint3d(0, 0, 0), 2, 2, 1);
    d.Scale(CPoint3d(0, 0, 0), 2, 2, 1);
    EXPECT_EQ(d.m_Offset, 10.0);
    EXPECT_NEAR(d.GetValue(), 100.0, 1e-9);
    EXPECT_EQ(d.m_TextMode, 0);
    EXPECT_NEAR(d.m_P[6].DistanceTo((d.m_P[0] + d.m_P[1]) * 0.5), 0.0, 1e-9);
}

TEST_F(ScaledDimension, RadiusKeepsItsFreeText)
{
    auto* circle = new CCircle3D(CPoint3d(0, 0, 0), 25.0);
    ASSERT_EQ(doc.AddFigure(circle, 1), 0);
    CSelectPrim pick(circle);
    CDimensionRad r(pick, CPoint3d(40, 0, 0));
    ASSERT_EQ(r.m_TextMode, 1);
    circle->Scale(CPoint3d(0, 0, 0), 2, 2, 2);
    r.Scale(CPoint3d(0, 0, 0), 2, 2, 2);
    // Unlike the linear dimension above, the radius stays in mode 1, and its text point is scaled
    // with the circle, from x = 40 to 80.
    EXPECT_EQ(r.m_TextMode, 1);
    EXPECT_NEAR(r.GetValue(), 50.0, 1e-9);
    EXPECT_NEAR(r.m_P[6].x, 80.0, 1e-9);
}

TEST_F(ScaledDimension, DescriptionNamesTheKind)
{
    CLineFig* f = Points({{0, 0, 0}, {30, 40, 0}});
    CDimensionHor d(Pick(f, 0), Pick(f, 1));
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    d.WriteInfo("ignored", file);
    // A stream that was written must be repositioned before it is read. Only the first line is
    // then compared.
    std::rewind(file);
    char line[64] = {};
    ASSERT_NE(std::fgets(line, sizeof line, file), nullptr);
    std::fclose(file);
    EXPECT_EQ(std::string(line), "Dimension\n");
}
