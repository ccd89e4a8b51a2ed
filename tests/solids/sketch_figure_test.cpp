// The sketch container: its record round-trips byte for byte with both
// member lists, copies keep everything, and picks and sub-figures reach the
// member named by the record's Index.
#include "architecture/smartline.h"
#include "curves/figures/linefig.h"
#include "platform/archive.h"
#include "platform/file.h"
#include "solids/sketch_figure.h"
#include "support/message_capture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

std::vector<BYTE> Store(CObject& object)
{
    CMemFile f;
    CArchive ar(&f, CArchive::store);
    ar.WriteObject(&object);
    ar.Close();
    return f.Data();
}

CSmartLine* Square(double x0, double size, DWORD id)
{
    std::vector<CPoint3d> p = {{x0, 0, 0}, {x0 + size, 0, 0}, {x0 + size, size, 0}, {x0, size, 0}, {x0, 0, 0}};
    auto* line = new CSmartLine(p.data(), static_cast<int>(p.size()));
    line->RefreshClosed();
    line->m_ID = id;
    return line;
}

TEST(SketchFigure, RecordRoundTripsWithBothListsAndItsValues)
{
    MessageCapture messages;
    CSketh empty;
    EXPECT_EQ(empty.m_Type, FIG_TYPE_SKETCH);
    EXPECT_EQ(empty.m_Color, CSketh::kDefaultColor);
    EXPECT_EQ(empty.DistanceInView(CPoint3d(0, 0, 0), nullptr), 1e15);
    CSelectPrim none;
    EXPECT_EQ(empty.PickLineInView(CPoint3d(0, 0, 0), nullptr, &none), 1e15);
    EXPECT_EQ(none.ID, empty.m_ID);

    CSketh sketch;
    sketch.m_SketchFlags = 0x1234;
    sketch.m_SketchValue = 77;
    sketch.m_References[2].SetFigure(9, CPartID());
    sketch.AddContour(Square(0, 10, 5));
    sketch.AddContour(Square(50, 20, 6));
    const CPoint3d pts[2] = {CPoint3d(0, 0, 0), CPoint3d(0, 0, 40)};
    auto* other = new CLineFig(pts, 2);
    other->m_ID = 8;
    sketch.AddOther(other);

    const std::vector<BYTE> bytes = Store(sketch);
    std::unique_ptr<CObject> read;
    {
        CMemFile f;
        f.Write(bytes.data(), static_cast<UINT>(bytes.size()));
        f.SeekToBegin();
        CArchive ar(&f, CArchive::load);
        read.reset(ar.ReadObject(RUNTIME_CLASS(CFigure)));
    }
    auto* back = dynamic_cast<CSketh*>(read.get());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetContourCount(), 2);
    EXPECT_EQ(back->GetOtherCount(), 1);
    EXPECT_EQ(back->m_SketchFlags, 0x1234u);
    EXPECT_EQ(back->m_SketchValue, 77u);
    EXPECT_EQ(back->m_References[2].ID, 9u);
    EXPECT_EQ(Store(*back), bytes);

    // A copy keeps both lists and the values; it is a record of its own.
    std::unique_ptr<CFigure> copy(back->Clone(TRUE));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Store(*copy), bytes);

    // Sub-figures and points are reached through the member's id in Index.
    CSelectPrim prim;
    prim.Index = 6;
    CFigure* second = back->GetSubFigure(&prim);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->m_ID, 6u);
    prim.Index = 8;
    EXPECT_EQ(back->GetSubFigure(&prim)->m_Type, other->m_Type);
    prim.Index = 99;
    EXPECT_EQ(back->GetSubFigure(&prim), nullptr);
    CPoint3d a, b;
    EXPECT_EQ(back->GetLine(&prim, a, b), 1);
}

}  // namespace
