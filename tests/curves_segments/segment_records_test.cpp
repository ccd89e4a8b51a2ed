// Curved segments stored polymorphically, as a sketch stores its segment
// list: each comes back as its own class by name, and the fuzz seeds (byte
// streams written from the record layout by hand) load as what they claim.
#include "curves/segments/arc.h"
#include "curves/segments/bezier.h"
#include "curves/segments/spline.h"
#include "geometry/archive_helpers.h"
#include "platform/exceptions.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace {

// Each segment goes out through a base pointer and is read back asking only for a CLinkLine, so
// the class stored with the record alone decides what gets built; the type and the point count
// must then match the original.
TEST(SegmentRecords, EachKindComesBackAsItsOwnClass)
{
    // The format is set outside the archive, so the store and the load below both depend on this
    // one call.
    SetLinkRecordFormat(2);
    CArc arc(CPoint3d(0, 0, 0), CPoint3d(3, 0, 0), CPoint3d(0, 3, 0));
    CBezierSpline bezier(CPoint3d(0, 0, 0), CPoint3d(1, 2, 0), CPoint3d(3, 2, 0), CPoint3d(4, 0, 0));
    const CPoint3d pts[3] = {{0, 0, 0}, {2, 1, 0}, {4, 0, 0}};
    CSpline spline(pts, 3);
    CLinkLine* links[3] = {&arc, &bezier, &spline};
    const std::vector<BYTE> bytes = StoreBytes([&](CArchive& ar) {
        for (CLinkLine* l : links) ar << static_cast<CObject*>(l);
    });
    const int types[3] = {LINK_ARC, LINK_BEZIER, LINK_SPLINE};
    LoadBytes(bytes, [&](CArchive& ar) {
        for (int i = 0; i < 3; ++i) {
            // The archive hands over a new object; the smart pointer frees it even when an ASSERT
            // leaves the lambda early.
            std::unique_ptr<CObject> obj(ar.ReadObject(RUNTIME_CLASS(CLinkLine)));
            auto* link = dynamic_cast<CLinkLine*>(obj.get());
            ASSERT_NE(link, nullptr);
            EXPECT_EQ(link->GetType(), types[i]);
            EXPECT_TRUE(link->IsKindOf(RUNTIME_CLASS(CLinkLine)));
            EXPECT_EQ(link->GetPointCount(), links[i]->GetPointCount());
        }
    });
}

// A file that cannot be opened gives an empty vector, which the size checks in the callers turn
// into a failure naming the seed.
std::vector<BYTE> ReadSeed(const std::string& name)
{
    std::ifstream in(std::string(VEXO_SOURCE_DIR) + "/fuzz/curves_segments/segment_load_corpus/" + name,
                     std::ios::binary);
    return std::vector<BYTE>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(SegmentRecords, FuzzSeedsLoadAsTheirClasses)
{
    struct Case {
        const char* file;
        int type, count;
    } cases[] = {{"arc", LINK_ARC, 3}, {"bezier", LINK_BEZIER, 4}, {"spline", LINK_SPLINE, 4},
                 {"spline_old", LINK_SPLINE, 4}, {"straight", LINK_STRAIGHT, 2}};
    for (const Case& c : cases) {
        std::vector<BYTE> bytes = ReadSeed(c.file);
        ASSERT_GT(bytes.size(), 1u) << c.file;
        // The leading byte of a seed picks the record format, reduced to 0 to 2, so a byte of 5
        // selects format 2. It has to be removed before loading because the archive expects the
        // object at the first byte.
        SetLinkRecordFormat(bytes[0] % 3);
        bytes.erase(bytes.begin());
        LoadBytes(bytes, [&](CArchive& ar) {
            std::unique_ptr<CObject> obj(ar.ReadObject(RUNTIME_CLASS(CLinkLine)));
            auto* link = dynamic_cast<CLinkLine*>(obj.get());
            ASSERT_NE(link, nullptr) << c.file;
            EXPECT_EQ(link->GetType(), c.type) << c.file;
            EXPECT_EQ(link->GetPointCount(), c.count) << c.file;
        });
    }
    // The last seed may have chosen another format, so 2 is put back for the tests that follow.
    SetLinkRecordFormat(2);
}

}  // namespace

namespace {

TEST(SegmentRecords, ArcsAndBezierSegmentsNeedTheirPointCounts)
{
    struct Case {
        const char* file;
    } cases[] = {{"arc_no_points"}, {"bezier_three_points"}};
    for (const Case& c : cases) {
        std::vector<BYTE> bytes = ReadSeed(c.file);
        ASSERT_GT(bytes.size(), 1u) << c.file;
        // The format is fixed here; the seed's leading byte is dropped without being used.
        SetLinkRecordFormat(2);
        bytes.erase(bytes.begin());
        bool refused = false;
        try {
            // If the load wrongly succeeds, the object is deleted and the flag stays false,
            // failing the check below. Only an archive exception counts as a refusal.
            LoadBytes(bytes, [&](CArchive& ar) { delete ar.ReadObject(RUNTIME_CLASS(CLinkLine)); });
        } catch (CArchiveException&) {
            refused = true;
        }
        EXPECT_TRUE(refused) << c.file;
    }
}

}  // namespace
