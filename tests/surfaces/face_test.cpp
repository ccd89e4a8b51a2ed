// The cell face: builders, transforms, line crossings and its record.
#include "surface_test_util.h"
#include "support/message_capture.h"

#include "platform/exceptions.h"

TEST(Face, BoxCellsTransformsAndCrossings)
{
    CFace face;
    face.MakeBox(10, 20, 30);
    ASSERT_EQ(face.GetCellCount(), 6);
    EXPECT_NEAR(face.GetArea(), 2 * (10 * 20 + 10 * 30 + 20 * 30), 1e-9);
    EXPECT_TRUE(NearPoint(face.m_Center, CPoint3d(5, 10, 15)));
    // Bottom faces down, top faces up.
    EXPECT_TRUE(NearPoint(face.GetCell(4)->V0.D, CPoint3d(0, 0, -1)));
    EXPECT_TRUE(NearPoint(face.GetCell(5)->V0.D, CPoint3d(0, 0, 1)));

    std::vector<CPoint3d> hits;
    EXPECT_EQ(face.RayHits(CPoint3d(3, 4, -10), CPoint3d(3, 4, 50), hits), 2);
    face.Move(CPoint3d(1, 0, 0), 100);
    EXPECT_EQ(face.RayHits(CPoint3d(3, 4, -10), CPoint3d(3, 4, 50), hits), 0);
    EXPECT_EQ(face.RayHits(CPoint3d(103, 4, -10), CPoint3d(103, 4, 50), hits), 2);
    face.MoveTo(CPoint3d(100, 0, 0), CPoint3d(0, 0, 0));
    EXPECT_TRUE(NearPoint(face.m_Center, CPoint3d(5, 10, 15)));
    face.Scale(CPoint3d(0, 0, 0), 2, 1, 1);
    EXPECT_TRUE(NearPoint(face.m_Center, CPoint3d(10, 10, 15)));
    face.MirrorZ();
    EXPECT_TRUE(NearPoint(face.GetCell(5)->V0.D, CPoint3d(0, 0, -1)));
    face.FlipNormals();
    EXPECT_TRUE(NearPoint(face.GetCell(5)->V0.D, CPoint3d(0, 0, 1)));
    face.OffsetAlongNormals(2);
    EXPECT_NEAR(face.GetCell(5)->V0.P.z, -28, 1e-12);

    MessageCapture msg;
    EXPECT_EQ(face.DeleteCell(6), 1);
    EXPECT_TRUE(msg.Saw("Bad Number cell to delete!"));
    EXPECT_EQ(face.DeleteCell(0), 0);
    EXPECT_EQ(face.GetCellCount(), 5);
    EXPECT_EQ(face.AddCellCopy(face.GetCell(0)), 0);
    EXPECT_EQ(face.GetCell(5)->m_Index, 5);
    EXPECT_EQ(face.GetCell(6), nullptr);

    CFace one;
    one.AddCell(CPoint3d(0, 0, 0), CPoint3d(4, 0, 0), CPoint3d(0, 0, 1), 3);
    ASSERT_EQ(one.GetCellCount(), 1);
    EXPECT_TRUE(NearPoint(one.GetCell(0)->V2.P, CPoint3d(4, 0, 3)));
    CPlane plane;
    ASSERT_EQ(one.GetMainPlane(plane), 0);
    EXPECT_NEAR(std::fabs(plane.b), 1.0, 1e-12);
}

TEST(Face, RecordRoundTripAndOlderVersion)
{
    CFace face;
    face.MakeBox(1, 2, 3);
    face.m_Edges = 1;
    face.m_MaterialID = 9;
    face.m_MaterialPartID.PushLevel(2);
    face.SetTexturePlacement(1, 2, 2, 4, 90);
    CMemFile f;
    {
        CArchive ar(&f, CArchive::store);
        face.StoreArchive(ar);
        ar.Close();
    }
    const std::vector<BYTE> bytes = f.Data();
    ASSERT_EQ(bytes.size(), 4u + 4 + 6 * 256 + 2 + 21 + 4 + 5 * 4);
    {
        CMemFile in(bytes.data(), static_cast<UINT>(bytes.size()));
        CArchive ar(&in, CArchive::load);
        CFace r;
        ASSERT_EQ(r.LoadArchive(ar), 0);
        EXPECT_EQ(r.GetCellCount(), 6);
        EXPECT_EQ(r.GetCell(3)->V2.P, face.GetCell(3)->V2.P);
        EXPECT_EQ(r.m_Edges, 1);
        EXPECT_EQ(r.m_MaterialID, 9u);
        EXPECT_TRUE(r.m_MaterialPartID.IsIdentical(face.m_MaterialPartID));
        // The matrix is made again from the placement.
        for (int k = 0; k < 16; ++k) EXPECT_NEAR(r.m_TexMatrix.m[k], face.m_TexMatrix.m[k], 1e-12);
        EXPECT_NEAR(r.m_TexMatrix.At(0, 1), -4.0, 1e-12);
    }
    // Version 0 carries the matrix itself; a cell count beyond the record
    // is refused.
    std::vector<BYTE> v0(bytes.begin(), bytes.end() - 20);
    v0[0] = 0;
    for (int k = 0; k < 16; ++k) {
        const double v = k + 0.5;
        const BYTE* b = reinterpret_cast<const BYTE*>(&v);
        v0.insert(v0.end(), b, b + 8);
    }
    {
        CMemFile in(v0.data(), static_cast<UINT>(v0.size()));
        CArchive ar(&in, CArchive::load);
        CFace r;
        ASSERT_EQ(r.LoadArchive(ar), 0);
        EXPECT_EQ(r.m_TexMatrix.m[15], 15.5);
    }
    std::vector<BYTE> bad = bytes;
    bad[4] = 0xFF;
    bad[5] = 0xFF;
    bad[6] = 0xFF;
    CMemFile in(bad.data(), static_cast<UINT>(bad.size()));
    CArchive ar(&in, CArchive::load);
    CFace r;
    EXPECT_THROW(r.LoadArchive(ar), CArchiveException);
}

// Dropping cut cells and updating the rest in one pass: the cells left are
// the others in their order, those without parameter corners (or on a face
// without edge lines) have their measures worked out again, the others keep
// theirs, and the face's centre and radius are those of the cells left.
TEST(Face, DroppingCutCellsKeepsTheOthersInOrder)
{
    struct Case {
        const char* name;
        WORD edges;
        std::vector<int> drop;  // indices of the six box cells dropped
    };
    const Case cases[] = {
        {"none", 0, {}},
        {"all", 0, {0, 1, 2, 3, 4, 5}},
        {"first", 1, {0}},
        {"last", 1, {5}},
        {"every other", 0, {0, 2, 4}},
        {"a run in the middle", 1, {2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CFace face;
        face.MakeBox(10, 20, 30);
        face.m_Edges = c.edges;
        for (int i = 0; i < face.GetCellCount(); ++i) {
            CQuadCell& cell = *face.GetCell(i);
            cell.m_Tag = i;
            // Cells 1 and 4 lie on a surface's parameter plane; the others
            // carry a stale area that a plain update puts right.
            if (i == 1 || i == 4)
                for (int k = 0; k < 4; ++k) cell.m_Corner2d[k][0] = k + 1, cell.m_Corner2d[k][1] = 2 * k + 1;
            cell.m_Area1 = -1.0;
        }
        std::vector<CQuadCell> before(face.m_Cells);
        auto dropped = [&](const CQuadCell& cell) {
            return std::find(c.drop.begin(), c.drop.end(), cell.m_Tag) != c.drop.end();
        };
        face.DropCellsAfterCut(dropped);

        std::vector<const CQuadCell*> left;
        for (const CQuadCell& cell : before)
            if (!dropped(cell)) left.push_back(&cell);
        ASSERT_EQ(face.GetCellCount(), static_cast<int>(left.size()));
        CPoint3d sum;
        for (size_t k = 0; k < left.size(); ++k) {
            const CQuadCell& got = face.m_Cells[k];
            EXPECT_EQ(got.m_Tag, left[k]->m_Tag);
            EXPECT_EQ(got.V2.P.x, left[k]->V2.P.x);
            const bool keepsOwn = c.edges && (got.m_Tag == 1 || got.m_Tag == 4);
            // Every box side is a rectangle: half of it in each triangle.
            const double sides[6] = {10 * 30, 20 * 30, 10 * 30, 20 * 30, 10 * 20, 10 * 20};
            EXPECT_NEAR(got.m_Area1, keepsOwn ? -1.0 : sides[got.m_Tag] / 2, 1e-9);
            sum += (got.V0.P + got.V1.P + got.V2.P + got.V3.P) * 0.25;
        }
        if (left.empty()) continue;
        const CPoint3d centre = sum * (1.0 / static_cast<double>(left.size()));
        EXPECT_TRUE(NearPoint(face.m_Center, centre));
        double radius = 0.0;
        for (const CQuadCell* cell : left)
            for (int k = 0; k < 4; ++k) radius = std::max(radius, cell->GetVertex(k).P.DistanceTo(centre));
        EXPECT_NEAR(face.m_Radius, radius, 1e-9);
    }
}
