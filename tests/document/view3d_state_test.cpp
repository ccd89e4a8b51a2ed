/*
 * Checks the stored form of a 3D view's state in both directions. A record is built by hand and
 * compared byte for byte with what Serialize stores, then loaded into another object. An older
 * record without perspective and camera values must still load, and a truncated one must throw.
 */
#include "document/view3d_state.h"
#include "record_fixtures/bytes.h"

#include <gtest/gtest.h>

using fixtures::Writer;

namespace {

// Appends sixteen values, with 1.0 at indexes 0, 5, 10 and 15, the diagonal of a 4 x 4 matrix.
// Returning the writer lets the caller chain further fields.
Writer& Identity(Writer& w)
{
    for (int i = 0; i < 16; ++i) w.d(i % 5 == 0 ? 1.0 : 0.0);
    return w;
}

}  // namespace

TEST(View3dState, NewViewMatchesTheHandWrittenBytes)
{
    CView3dState s;
    s.m_Background[0] = 255;
    s.m_Background[3] = 1;
    s.m_RenderMode = 5;
    Writer expected;
    expected.w(255).w(0).w(0).w(1);
    Identity(expected);
    expected.d(-6000).d(6000).d(-6000).d(6000);
    expected.w(1).w(5).w(0);
    expected.d(-10000).d(-34000).d(5000).d(13000).d(15000).d(4000);
    expected.dw(50).dw(0);
    auto bytes = fixtures::Store([&](CArchive& ar) { s.Serialize(ar); });
    EXPECT_EQ(bytes, expected.bytes());
    EXPECT_EQ(bytes.size(), static_cast<size_t>(CView3dState::kRecordSize));

    CView3dState back;
    // Spoils an element that the record holds as 0.0, so the check below fails if loading leaves
    // the matrix as it was.
    back.m_ViewMatrix[1] = 3.0;
    fixtures::Load(bytes, [&](CArchive& ar) { back.Serialize(ar); });
    EXPECT_EQ(back.m_RenderMode, 5);
    EXPECT_EQ(back.m_ViewMatrix[1], 0.0);
    EXPECT_EQ(fixtures::Store([&](CArchive& ar) { back.Serialize(ar); }), bytes);
}

TEST(View3dState, CameraRoundTripsAndVersionZeroStopsEarly)
{
    CView3dState s;
    s.m_Perspective = 1;
    s.m_Eye = CPoint3d(1, 2, 3);
    s.m_Target = CPoint3d(4, 5, 6);
    s.m_CameraAngle = 40;
    s.m_CameraPlaced = 1;
    s.m_ViewMatrix[12] = 77;
    auto bytes = fixtures::Store([&](CArchive& ar) { s.Serialize(ar); });
    CView3dState back;
    fixtures::Load(bytes, [&](CArchive& ar) { back.Serialize(ar); });
    EXPECT_EQ(back.m_Perspective, 1);
    EXPECT_EQ(back.m_Target, CPoint3d(4, 5, 6));
    EXPECT_EQ(back.m_CameraAngle, 40);
    EXPECT_EQ(back.m_ViewMatrix[12], 77);

    // Version 0: perspective off and the camera at its defaults.
    Writer old;
    old.w(0).w(0).w(0).w(0);
    Identity(old).d(-1).d(1).d(-1).d(1).w(0).w(3);
    CView3dState v0;
    fixtures::Load(old, [&](CArchive& ar) { v0.Serialize(ar); });
    EXPECT_EQ(v0.m_RenderMode, 3);
    EXPECT_EQ(v0.m_Perspective, 0);
    EXPECT_EQ(v0.m_Eye, CPoint3d(-10000, -34000, 5000));
    EXPECT_EQ(v0.m_CameraAngle, 50);
    EXPECT_EQ(v0.m_ViewBox[1], 1.0);

    // An empty record, one cut at 100 bytes and one lacking just its last byte: even the final
    // field must be read whole.
    for (size_t cut : {size_t(0), size_t(100), bytes.size() - 1}) {
        fixtures::Bytes part(bytes.begin(), bytes.begin() + static_cast<long>(cut));
        CView3dState t;
        EXPECT_THROW(fixtures::Load(part, [&](CArchive& ar) { t.Serialize(ar); }), CException);
    }
}
