// Replacing the document's local coordinate system: figures of the document
// and of its parts keep their world place, group members move once, and the
// system travels in the file.
#include "doc_fixture.h"

#include "curves/figures/linefig.h"
#include "document/group.h"
#include "document/part.h"
#include "document/undo.h"

#include <vector>

using namespace doctest;

namespace {

class LocalSystemDoc : public DocTest {
protected:
    void SetUp() override
    {
        DocTest::SetUp();
        ASSERT_TRUE(doc.OnNewDocument());
    }
    CLineFig* Line(std::initializer_list<CPoint3d> points)
    {
        std::vector<CPoint3d> pts(points);
        auto* line = new CLineFig(pts.data(), static_cast<int>(pts.size()));
        line->m_pDoc = &doc;
        return line;
    }
    CVexoDoc doc;
};

void ExpectNear(const CPoint3d& a, const CPoint3d& b)
{
    EXPECT_NEAR(a.x, b.x, 1e-9);
    EXPECT_NEAR(a.y, b.y, 1e-9);
    EXPECT_NEAR(a.z, b.z, 1e-9);
}

}  // namespace

TEST_F(LocalSystemDoc, FiguresKeepTheirWorldPlaceAndGroupMembersMoveOnce)
{
    CLineFig* own = Line({{0, 0, 0}, {100, 0, 0}});
    CLineFig* member = Line({{0, 50, 0}, {10, 50, 0}});
    CLineFig* inPart = Line({{0, 0, 10}, {0, 100, 10}});
    ASSERT_EQ(doc.AddFigure(own, 1), 0);
    ASSERT_EQ(doc.AddFigure(member, 1), 0);
    auto* group = new CGroup;
    group->m_pDoc = &doc;
    group->AddFigure(member);
    group->m_LabelPoint = CPoint3d(7, 7, 7);
    ASSERT_EQ(doc.AddFigure(group, 0), 0);
    CPart* part = doc.GetPartByIndex(0);
    ASSERT_NE(part, nullptr);
    ASSERT_EQ(part->AddFigure(inPart, 1), 0);
    doc.InvalidateFigureIndex();

    // Origin (10, 20, 0), X along world Y, Y along world -X.
    const CPoint3d o(10, 20, 0), X(0, 1, 0), Y(-1, 0, 0), Z(0, 0, 1);
    doc.SetSystemCoord(o, X, Y, Z);
    ExpectNear(*own->CLinePoints::GetPoint(0), CPoint3d(-20, 10, 0));
    ExpectNear(*own->CLinePoints::GetPoint(1), CPoint3d(-20, -90, 0));
    ExpectNear(*member->CLinePoints::GetPoint(0), CPoint3d(30, 10, 0));
    ExpectNear(*inPart->CLinePoints::GetPoint(1), CPoint3d(80, 10, 10));
    EXPECT_EQ(group->m_LabelPoint, CPoint3d(7, 7, 7));

    // From one local system to another: each point goes through the world.
    doc.SetSystemCoord(CPoint3d(0, 0, 5), CPoint3d(1, 0, 0), CPoint3d(0, 1, 0), CPoint3d(0, 0, 1));
    ExpectNear(*own->CLinePoints::GetPoint(1), CPoint3d(100, 0, -5));
    ExpectNear(*member->CLinePoints::GetPoint(0), CPoint3d(0, 50, -5));
    ExpectNear(*inPart->CLinePoints::GetPoint(0), CPoint3d(0, 0, 5));
}

// Without a 3D view the view step is not recorded (there is no camera to
// put back), and a change of the system is then not undoable.
TEST_F(LocalSystemDoc, ViewStepNeedsAView)
{
    const int steps = doc.GetUndo()->GetNumSteps();
    doc.WriteUndoView(CPoint3d(), CPoint3d(1, 0, 0), CPoint3d(0, 1, 0), CPoint3d(0, 0, 1));
    EXPECT_EQ(doc.GetUndo()->GetNumSteps(), steps);
}

TEST_F(LocalSystemDoc, SystemAndAxisLengthTravelInTheFile)
{
    doc.SetSystemCoord(CPoint3d(1, 2, 3), CPoint3d(0, 1, 0), CPoint3d(-1, 0, 0), CPoint3d(0, 0, 1));
    doc.SetAxisLength(70);
    const Bytes bytes = StoreBytes(doc);

    CVexoDoc back;
    LoadBytes(back, bytes);
    CPoint3d o, X, Y, Z;
    back.GetSystemCoordAxes(o, X, Y, Z);
    ExpectNear(o, CPoint3d(1, 2, 3));
    ExpectNear(X, CPoint3d(0, 1, 0));
    ExpectNear(Y, CPoint3d(-1, 0, 0));
    ExpectNear(Z, CPoint3d(0, 0, 1));
    EXPECT_EQ(back.m_LocalCS.Axes().m_LengthY, 70);
    // The shown world axes take the stored length.
    EXPECT_EQ(back.m_WorldCS.Axes().m_LengthX, 70);
    EXPECT_EQ(back.m_WorldCS.Axes().m_LengthZ, 70);
    EXPECT_EQ(back.m_LocalCS->m_pDoc, &back);
}
