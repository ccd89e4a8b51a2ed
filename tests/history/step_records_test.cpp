// Every step record against a hand-written fixture: the bytes a record
// stores, the values it loads, and the same bytes stored again.
#include "architecture/paramdata.h"
#include "document/figure.h"
#include "document/paramfunc.h"
#include "record_fixtures/bytes.h"
#include "solids/paramdata.h"
#include "support/message_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <string>

using fixtures::Bytes;
using fixtures::Writer;

namespace {

// Returns the writer it was given, so a call can stand as the last step of another helper, as in
// IdentityFrame.
Writer& Point(Writer& w, double x, double y, double z) { return w.d(x).d(y).d(z); }

// Writes one reference in its stored order: empty part id, figure id, two zero dwords, index, two
// zero ints, kind word and a flag byte. The defaults match those of Ref, so Ref(3) pairs with
// Reference(w, 3) and Ref(5, 2, 2) with Reference(w, 5, 2, 2). Change one signature and the other
// has to follow.
Writer& Reference(Writer& w, DWORD id, int index = 0, WORD kind = 0)
{
    w.emptyPartId();
    return w.dw(id).dw(0).dw(0).i32(index).i32(0).i32(0).w(kind).b(0);
}

// Origin first, then the X, Y and Z axes. Records whose frame is never set by their maker are
// expected to store exactly these twelve values, so this also pins the default frame.
Writer& IdentityFrame(Writer& w)
{
    Point(w, 0, 0, 0);
    Point(w, 1, 0, 0);
    Point(w, 0, 1, 0);
    return Point(w, 0, 0, 1);
}

// Sets three fields and leaves the rest as the CSelectPrim constructor made them. Reference writes
// zeros and an empty part id for that rest, so the byte comparisons hold only while those are the
// constructor's defaults.
CSelectPrim Ref(DWORD id, int index = 0, WORD kind = 0)
{
    CSelectPrim p;
    p.ID = id;
    p.Index = index;
    p.Kind = kind;
    return p;
}

// Goes through WriteObject, so the class tag comes before the fields. Expected bytes therefore
// have to start with newClass, not with the first field.
Bytes StoreObject(const CObject* o)
{
    return fixtures::Store([&](CArchive& ar) { ar.WriteObject(o); });
}

// The class tag in the bytes decides which class is created; CParamData is only the base that it
// must derive from. The caller owns the result. An exception from the reader passes straight
// through, which ACutRecordFailsCleanly relies on.
std::unique_ptr<CParamData> LoadRecord(const Bytes& bytes)
{
    CObject* read = nullptr;
    fixtures::Load(bytes, [&](CArchive& ar) { read = ar.ReadObject(RUNTIME_CLASS(CParamData)); });
    return std::unique_ptr<CParamData>(static_cast<CParamData*>(read));
}

// One row of the table. The name serves as the class tag in the expected bytes, as the expected
// runtime class name and as the trace label, so it must be the exact class name. A maker returns a
// new record that the caller must take over, and the check gets the record loaded from the bytes,
// not the one that was made.
struct RecordCase {
    const char* name;
    std::function<CParamData*()> make;
    std::function<void(Writer&)> bytes;  // after the class tag
    std::function<void(const CParamData&)> check;
};

// Throws on a wrong class instead of returning null, so a check never reads through a null
// pointer. An ASSERT macro would not compile here, since it needs a function returning void.
template <class T>
const T& As(const CParamData& d)
{
    const T* t = DynamicDowncast<T>(&d);
    if (!t) throw std::runtime_error("record of another class");
    return *t;
}

// Builds a fresh table on each call. Ids inside a record are mostly runs of different numbers,
// such as 21, 22, 23, so that two fields swapped in storage change the bytes. Fields that a maker
// leaves alone appear in the bytes with their constructor defaults, so changing a default breaks
// the fixture too.
std::vector<RecordCase> Cases()
{
    std::vector<RecordCase> cases;
    cases.push_back({"CParamDataConic",
                     [] {
                         auto* c = new CParamDataConic;
                         c->m_Shape1 = 0.25;
                         c->m_Shape2 = 0.75;
                         c->AddSource(Ref(3));
                         c->AddSource(Ref(4));
                         return c;
                     },
                     [](Writer& w) {
                         // The conic writes only its two shapes and the source list: a count of 2,
                         // then the references in the order they were added. None of the base
                         // record's point, direction or plane is stored.
                         w.d(0.25).d(0.75).dw(2);
                         Reference(w, 3);
                         Reference(w, 4);
                     },
                     [](const CParamData& d) {
                         EXPECT_EQ(As<CParamDataConic>(d).m_Shape2, 0.75);
                         EXPECT_EQ(d.GetNumSources(), 2);
                     }});
    cases.push_back({"CParamDataExtrude",
                     [] {
                         auto* e = new CParamDataExtrude(Ref(8, 1), 21, 22, 23, 1);
                         e->m_Plane = CPlane(0, 0, 1, -5);
                         return e;
                     },
                     [](Writer& w) {
                         Reference(w, 8, 1);
                         // The stored order is not the constructor's. The arguments end in 21, 22,
                         // 23, 1, but the reverse byte goes before the slope id, giving 21, 22, 1,
                         // 23. The plane follows as its four coefficients, with -5 last.
                         w.dw(21).dw(22).b(1).dw(23).d(0).d(0).d(1).d(-5);
                     },
                     [](const CParamData& d) {
                         const auto& e = As<CParamDataExtrude>(d);
                         EXPECT_EQ(e.m_Sketch.ID, 8u);
                         EXPECT_EQ(e.m_IdSlopeAngle, 23u);
                         EXPECT_EQ(e.m_Reverse, 1);
                         EXPECT_EQ(e.m_Plane.d, -5.0);
                     }});
    cases.push_back({"CParamDataExtrude2",
                     [] {
                         auto* e = new CParamDataExtrude2;
                         e->m_IdDist1 = 1;
                         e->m_IdDist2 = 2;
                         e->m_Reverse = 1;
                         e->m_IdSlopeAngle = 3;
                         e->AddSource(Ref(10));
                         return e;
                     },
                     [](Writer& w) {
                         // Same order of ids and reverse byte as the first extrude, then the
                         // untouched default plane 1, 0, 0, 0. The sketch is an entry in the
                         // counted source list here, not a single reference, hence the count of 1
                         // before it.
                         w.dw(1).dw(2).b(1).dw(3).d(1).d(0).d(0).d(0).dw(1);
                         Reference(w, 10);
                     },
                     [](const CParamData& d) { EXPECT_EQ(As<CParamDataExtrude2>(d).m_IdSlopeAngle, 3u); }});
    cases.push_back({"CParamDataFillet", [] { return new CParamDataFillet(Ref(5, 2, 2), 9); },
                     [](Writer& w) {
                         // The id is stored before the edge although the constructor takes the
                         // edge first. The wire record does the same, while frame, sheet and wall
                         // put their reference first.
                         w.dw(9);
                         Reference(w, 5, 2, 2);
                     },
                     [](const CParamData& d) { EXPECT_EQ(As<CParamDataFillet>(d).m_Edge.Index, 2); }});
    cases.push_back({"CParamDataWire", [] { return new CParamDataWire(Ref(6), 12); },
                     [](Writer& w) {
                         w.dw(12);
                         Reference(w, 6);
                     },
                     [](const CParamData& d) { EXPECT_EQ(As<CParamDataWire>(d).m_IdDiameter, 12u); }});
    cases.push_back({"CParamDataFrame", [] { return new CParamDataFrame(Ref(7), 31, 32, 3); },
                     [](Writer& w) {
                         Reference(w, 7);
                         w.dw(31).dw(32).dw(3);
                     },
                     [](const CParamData& d) { EXPECT_EQ(As<CParamDataFrame>(d).m_Material, 3u); }});
    cases.push_back({"CParamDataHole",
                     [] {
                         auto* h = new CParamDataHole;
                         h->m_HoleLead = 1;
                         h->m_FaceId = 0x60002;
                         h->m_Edge1 = Ref(1, 4, 2);
                         h->m_Edge2 = Ref(1, 5, 2);
                         // Numbers the eleven dword fields in stored order from 100, so the field
                         // at position n, counted from zero, holds 100 + n. The thread length is
                         // at position 6 and gives 106, the second step is at position 10 and
                         // gives 110. A new field has to go into this list at its stored place,
                         // and the loop bound 111 below has to grow with it.
                         DWORD v = 100;
                         for (DWORD* f : {&h->m_IdDist1, &h->m_IdDist2, &h->m_IdDiameter, &h->m_IdDepth, &h->m_HoleKind,
                                          &h->m_Threaded, &h->m_IdThreadLength, &h->m_Count1, &h->m_Count2,
                                          &h->m_IdStep1, &h->m_IdStep2})
                             *f = v++;
                         return h;
                     },
                     [](Writer& w) {
                         w.b(1).dw(0x60002);
                         // Both edges belong to figure 1 and differ only in their index, 4 and 5,
                         // so storing them in the wrong order is noticed.
                         Reference(w, 1, 4, 2);
                         Reference(w, 1, 5, 2);
                         for (DWORD v = 100; v < 111; ++v) w.dw(v);
                     },
                     [](const CParamData& d) {
                         const auto& h = As<CParamDataHole>(d);
                         EXPECT_EQ(h.m_IdThreadLength, 106u);
                         EXPECT_EQ(h.m_IdStep2, 110u);
                     }});
    cases.push_back({"CParamDataProfile", [] { return new CParamDataProfile(2, 41, 42, 43, 44); },
                     [](Writer& w) {
                         w.dw(2).dw(41).dw(42).dw(43).dw(44);
                         IdentityFrame(w);
                     },
                     [](const CParamData& d) { EXPECT_EQ(As<CParamDataProfile>(d).m_IdParamT, 44u); }});
    cases.push_back({"CParamDataProfileEx", [] { return new CParamDataProfileEx(3, 1, 2, 3, 4, 7); },
                     [](Writer& w) {
                         w.dw(3).dw(1).dw(2).dw(3).dw(4);
                         IdentityFrame(w);
                         // The extended profile appends four dwords to the plain profile's layout.
                         // The placement is the second of them; the other three keep their default
                         // of zero.
                         w.dw(0).dw(7).dw(0).dw(0);
                     },
                     [](const CParamData& d) { EXPECT_EQ(As<CParamDataProfileEx>(d).m_Placement, 7u); }});
    cases.push_back({"CParamDataProfileConstruction",
                     [] {
                         auto* p = new CParamDataProfileConstruction;
                         p->m_Distance = 2.5;
                         p->AddSource(Ref(11));
                         p->m_DeltaX = 1;
                         p->m_DeltaY = -2;
                         p->m_Angle = 0.5;
                         // The prim is filled on the stack and copied into the vector, so the
                         // record holds its own copy of the reference.
                         CParamDataProfileConstruction::SProfilePrim prim;
                         prim.m_Ref = Ref(12);
                         prim.m_Number = 3;
                         prim.m_PrimKind = 4;
                         p->m_Prims.push_back(prim);
                         return p;
                     },
                     [](Writer& w) {
                         // This record begins with the complete base record: a point, the
                         // direction, the distance 2.5, the plane 1, 0, 0, 0, a zero dword, and
                         // the source count with its one reference. Its own fields come only after
                         // that.
                         Point(w, 0, 0, 0);
                         Point(w, 1, 0, 0);
                         w.d(2.5).d(1).d(0).d(0).d(0).dw(0).dw(1);
                         Reference(w, 11);
                         // The record's own part: both deltas, the angle, and the number of prims.
                         // Each prim is then a reference, its number as a dword and its kind as a
                         // word, so the two small integers have different widths in the stream.
                         w.d(1).d(-2).d(0.5).dw(1);
                         Reference(w, 12);
                         w.dw(3).w(4);
                     },
                     [](const CParamData& d) {
                         const auto& p = As<CParamDataProfileConstruction>(d);
                         ASSERT_EQ(p.m_Prims.size(), 1u);
                         EXPECT_EQ(p.m_Prims[0].m_PrimKind, 4);
                         EXPECT_EQ(p.m_Distance, 2.5);
                     }});
    cases.push_back({"CParamDataProfileLine", [] { return new CParamDataProfileLine(Ref(13), 2, 5, 6, 7); },
                     [](Writer& w) {
                         Reference(w, 13);
                         // The kind is a word, the three size ids are dwords. The three closing
                         // doubles are not constructor arguments and stay zero.
                         w.w(2).dw(5).dw(6).dw(7).d(0).d(0).d(0);
                     },
                     [](const CParamData& d) { EXPECT_EQ(As<CParamDataProfileLine>(d).m_IdSize3, 7u); }});
    cases.push_back({"CParamDataProfileLineEx", [] { return new CParamDataProfileLineEx(Ref(13), 1, 5, 6, 7, 2); },
                     [](Writer& w) {
                         Reference(w, 13);
                         w.w(1).dw(5).dw(6).dw(7).d(0).d(0).d(0);
                         // As with the extended profile, four dwords follow the plain record's
                         // layout and the placement is the second one.
                         w.dw(0).dw(2).dw(0).dw(0);
                     },
                     [](const CParamData& d) { EXPECT_EQ(As<CParamDataProfileLineEx>(d).m_Placement, 2u); }});
    cases.push_back({"CParamDataSheet", [] { return new CParamDataSheet(Ref(14), 51, 52, 2); },
                     [](Writer& w) {
                         Reference(w, 14);
                         w.dw(51).dw(52).b(2);
                     },
                     [](const CParamData& d) { EXPECT_EQ(As<CParamDataSheet>(d).m_Side, 2); }});
    cases.push_back({"CParamDataWall", [] { return new CParamDataWall(Ref(15), 61, 62, 2, 3, -150.0); },
                     [](Writer& w) {
                         Reference(w, 15);
                         // The first closing 1 is the record version and the second is the
                         // smart-wall flag, which is present because the version is 1. In a wall
                         // the version sits behind the common fields, not at the start.
                         w.dw(61).dw(62).dw(2).dw(3).d(-150.0).dw(1).dw(1);
                     },
                     [](const CParamData& d) { EXPECT_EQ(As<CParamDataWall>(d).m_BaseLevel, -150.0); }});
    cases.push_back({"CParamDataWindow",
                     [] {
                         auto* w = new CParamDataWindow;
                         w->m_IdWidth = 71;
                         w->m_IdHeight = 72;
                         w->m_IdDist = 73;
                         w->m_WindowType = 6;
                         w->m_AxisSegment = Ref(16, 2);
                         w->m_Wall = Ref(17);
                         w->m_WindowFigure = Ref(18);
                         w->m_Flip = 1;
                         return w;
                     },
                     [](Writer& w) {
                         // Here the version leads the record. It announces the flip flag, which is
                         // the very last dword.
                         w.dw(1).dw(71).dw(72).w(6);
                         // Nine floats and five words that the maker never sets, so these are the
                         // constructor's window defaults.
                         for (float v : {0.5f, 0.66f, 60.0f, 60.0f, 15.0f, 10.0f, 20.0f, 4.0f, 1.5f}) w.f(v);
                         for (WORD c : {3, 0, 1, 0, 0}) w.w(c);
                         w.dw(73);
                         Reference(w, 16, 2);
                         Reference(w, 17);
                         Reference(w, 18);
                         // A zero word, the default sill level of 900, then the flip flag that
                         // only version 1 stores.
                         w.w(0).d(900.0).dw(1);
                     },
                     [](const CParamData& d) {
                         const auto& w = As<CParamDataWindow>(d);
                         EXPECT_EQ(w.m_Flip, 1u);
                         EXPECT_EQ(w.m_WindowFigure.ID, 18u);
                     }});
    cases.push_back({"CParamDataDoor",
                     [] {
                         auto* d = new CParamDataDoor;
                         d->m_DoorType = 7;
                         d->m_IdWidth = 81;
                         d->m_IdHeight = 82;
                         d->m_Material = 4;
                         d->m_IdDist = 83;
                         d->m_OpeningOnly = 1;
                         d->m_OpeningShape = 2;
                         d->m_WithFrame = 1;
                         d->m_DoorSizeB = 12.5;
                         return d;
                     },
                     [](Writer& w) {
                         // Version 1 comes first, then the type, width and height ids. The 60 and
                         // the 95 are defaults the maker leaves alone; the material 4 and the
                         // distance id 83 stand between them.
                         w.dw(1).dw(7).dw(81).dw(82).d(60.0).dw(4).dw(83).d(95.0);
                         // Unset references are still written in full with id 0. The layout has no
                         // way to leave them out, so a reader must always consume all three.
                         Reference(w, 0);
                         Reference(w, 0);
                         Reference(w, 0);
                         // The last dword on this line is the handle type, where a version 0 door
                         // ends. The next line is what version 1 adds: opening only 1, shape 2,
                         // two zeros, frame 1 and the size 12.5.
                         w.w(0).dw(0).dw(0).dw(0).d(0.4).dw(0);
                         w.dw(1).dw(2).dw(0).dw(0).dw(1).d(12.5);
                     },
                     [](const CParamData& d) {
                         const auto& door = As<CParamDataDoor>(d);
                         EXPECT_EQ(door.m_Material, 4u);
                         EXPECT_EQ(door.m_IdDist, 83u);
                         EXPECT_EQ(door.m_OpeningShape, 2u);
                     }});
    cases.push_back({"CParamEmbrasure",
                     [] {
                         auto* e = new CParamEmbrasure(Ref(19, 3), 91, 92, 93, 800.0);
                         e->m_OpeningShape = 1;
                         return e;
                     },
                     [](Writer& w) {
                         // The opening shape is stored first, as a word, although it is no
                         // constructor argument and is set afterwards.
                         w.w(1);
                         Reference(w, 19, 3);
                         w.dw(91).dw(92).dw(93).d(800.0);
                     },
                     [](const CParamData& d) { EXPECT_EQ(As<CParamEmbrasure>(d).m_SillLevel, 800.0); }});
    return cases;
}

}  // namespace

// Loads from the hand-written bytes, not from those just stored, so a writer and a reader that
// share the same mistake cannot hide it from each other. The same bytes are then expected three
// times: from the made record, from the loaded one and from its clone.
TEST(StepRecords, EveryRecordStoresItsFixtureAndLoadsItBack)
{
    for (const RecordCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CParamData> record(c.make());
        Writer w;
        w.newClass(c.name);
        c.bytes(w);
        EXPECT_EQ(StoreObject(record.get()), w.bytes());
        std::unique_ptr<CParamData> loaded = LoadRecord(w.bytes());
        // Has to be fatal because the next lines read through the pointer. It leaves the whole
        // test, so the remaining cases do not run after such a failure.
        ASSERT_TRUE(loaded);
        EXPECT_STREQ(loaded->GetRuntimeClass()->m_lpszClassName, c.name);
        c.check(*loaded);
        EXPECT_EQ(StoreObject(loaded.get()), w.bytes());
        // A clone is of the same class and stores the same record.
        std::unique_ptr<CParamData> clone(loaded->Clone());
        ASSERT_TRUE(clone);
        EXPECT_EQ(StoreObject(clone.get()), w.bytes());
    }
}

// Drops just the last byte, so each record breaks in its final field. For the sheet that is the
// whole side byte, for the wall one byte of the smart-wall flag. The reader must throw, not keep a
// default for the field it could not read; any exception type will do.
TEST(StepRecords, ACutRecordFailsCleanly)
{
    for (const RecordCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        Writer w;
        w.newClass(c.name);
        c.bytes(w);
        const Bytes& whole = w.bytes();
        const Bytes cut(whole.begin(), whole.end() - 1);
        EXPECT_ANY_THROW(LoadRecord(cut));
    }
}

TEST(StepRecords, VersionZeroRecordsLoadWithTheirDefaults)
{
    // A wall of version 0 has no smart-wall flag: it stands for a smart wall.
    Writer wall;
    wall.newClass("CParamDataWall");
    Reference(wall, 15);
    // The last zero is the version, and the record ends there.
    wall.dw(61).dw(62).dw(0).dw(0).d(0).dw(0);
    auto w = LoadRecord(wall.bytes());
    ASSERT_TRUE(w);
    EXPECT_EQ(As<CParamDataWall>(*w).m_SmartWall, 1u);
    // Stored again it is a version 1 record.
    Writer now;
    now.newClass("CParamDataWall");
    Reference(now, 15);
    // The same fields again, now with version 1 and the flag that loading filled in. Storing an
    // old wall thus makes it one dword longer.
    now.dw(61).dw(62).dw(0).dw(0).d(0).dw(1).dw(1);
    EXPECT_EQ(StoreObject(w.get()), now.bytes());

    // A door of version 0 stops after the handle type.
    Writer door;
    door.newClass("CParamDataDoor");
    door.dw(0).dw(1).dw(81).dw(82).d(60.0).dw(2).dw(83).d(95.0);
    Reference(door, 0);
    Reference(door, 0);
    Reference(door, 0);
    // The closing 3 is the handle type. The fields that version 1 adds are not in the stream, and
    // the checks below expect zero for those they look at.
    door.w(0).dw(1).dw(1).dw(0).d(0.4).dw(3);
    auto d = LoadRecord(door.bytes());
    ASSERT_TRUE(d);
    const auto& dd = As<CParamDataDoor>(*d);
    EXPECT_EQ(dd.m_HandleType, 3u);
    EXPECT_EQ(dd.m_OpeningOnly, 0u);
    EXPECT_EQ(dd.m_WithFrame, 0u);
    EXPECT_EQ(dd.m_DoorSizeB, 0.0);

    // A window of version 0 has no flip flag.
    Writer window;
    window.newClass("CParamDataWindow");
    // The leading zero is the version. The counts of nine floats and five words are the same as in
    // version 1.
    window.dw(0).dw(1).dw(2).w(1);
    for (int i = 0; i < 9; ++i) window.f(1.0f);
    for (int i = 0; i < 5; ++i) window.w(2);
    window.dw(3);
    Reference(window, 0);
    Reference(window, 0);
    Reference(window, 0);
    // The stream stops after the sill level, so reading a flip flag regardless of the version
    // would run past the end and throw.
    window.w(0).d(850.0);
    auto win = LoadRecord(window.bytes());
    ASSERT_TRUE(win);
    EXPECT_EQ(As<CParamDataWindow>(*win).m_Flip, 0u);
    EXPECT_EQ(As<CParamDataWindow>(*win).m_SillLevel, 850.0);
}

// ReplaceParamId answers 0 when it has replaced an id and 1 when no searched field holds it. One
// call changes a single field, so when fields share an id the search order decides which one moves
// on.
TEST(StepRecords, ReplaceParamIdFollowsEachRecordsOrder)
{
    auto door = [] {
        auto* d = new CParamDataDoor;
        d->m_IdWidth = 5;
        d->m_IdHeight = 5;
        d->m_IdDist = 5;
        return d;
    };
    // The door tests distance, height, width: with one id everywhere only
    // the distance changes.
    std::unique_ptr<CParamData> d(door());
    EXPECT_EQ(d->ReplaceParamId(5, 9), 0);
    EXPECT_EQ(As<CParamDataDoor>(*d).m_IdDist, 9u);
    EXPECT_EQ(As<CParamDataDoor>(*d).m_IdWidth, 5u);

    auto hole = std::make_unique<CParamDataHole>();
    // The thread length and the first step id take no part in the hole's search. Asking for 44 or
    // 45 answers 1 and leaves the fields as they were.
    hole->m_IdThreadLength = 44;
    hole->m_IdStep1 = 45;
    EXPECT_EQ(hole->ReplaceParamId(44, 1), 1);
    EXPECT_EQ(hole->ReplaceParamId(45, 1), 1);
    EXPECT_EQ(hole->m_IdThreadLength, 44u);

    // The embrasure searches the width before the distance, the reverse of the door. With 7 in all
    // three ids, the width becomes 8 and the distance stays 7.
    CParamEmbrasure emb(Ref(1), 7, 7, 7, 0);
    EXPECT_EQ(emb.ReplaceParamId(7, 8), 0);
    EXPECT_EQ(emb.m_IdWidth, 8u);
    EXPECT_EQ(emb.m_IdDist, 7u);

    CParamDataProfile profile(0, 1, 2, 3, 4);
    EXPECT_EQ(profile.ReplaceParamId(3, 30), 0);
    EXPECT_EQ(profile.m_IdParamLen, 30u);
    EXPECT_EQ(profile.ReplaceParamId(99, 1), 1);

    CParamDataConic conic;
    EXPECT_EQ(conic.ReplaceParamId(1, 2), 0);  // no ids: nothing to do
}

// The second argument is the wall thickness: 150 gives a value of 50, 250 gives 60. The limit lies
// somewhere between the two and is not pinned here.
TEST(StepRecords, WindowOnAThinWallGetsTheThinFrame)
{
    EXPECT_EQ(CParamDataWindow(nullptr, 150.0, 1, 2, 1).m_WinValues[3], 50.0f);
    EXPECT_EQ(CParamDataWindow(nullptr, 250.0, 1, 2, 1).m_WinValues[3], 60.0f);
}

TEST(StepRecords, PartLevelsArePushedOnTheRecordsOwnReference)
{
    // The extrude keeps its sketch in a member of its own, outside the base's source list, so it
    // has to push the level there itself. The depth goes from 0 to 1 and the level is written at
    // the new depth, so slot 1 receives the 6.
    CParamDataExtrude e(Ref(4), 1, 2, 3, 0);
    EXPECT_EQ(e.PushPartLevel(6), 0);
    EXPECT_EQ(e.m_Sketch.PartID.m_Depth, 1);
    EXPECT_EQ(e.m_Sketch.PartID.m_Level[1], 6);

    // At the deepest level the path stays and the limit is reported.
    MessageCapture messages;
    CParamData base;
    CSelectPrim deep = Ref(1);
    deep.PartID.m_Depth = CPartID::kMaxDepth;
    base.AddSource(deep);
    EXPECT_EQ(base.PushPartLevel(2), 1);
    CSelectPrim after;
    base.GetSource(after, 0);
    EXPECT_EQ(after, deep);
    EXPECT_TRUE(messages.Saw("10"));
}

// ShapeText shows three decimals. ApplyShapeText gives a single number to both shapes, accepts a
// comma as decimal sign and blanks or tabs as separators, and ignores a third number: "0,25", a
// tab and "0.75 9" set 0.25 and 0.75. Text holding only blanks changes nothing.
TEST(StepRecordEdits, ConicShapesFromTheTypedText)
{
    CParamDataConic c;
    c.m_Shape1 = 0.2;
    c.m_Shape2 = 0.3;
    EXPECT_EQ(std::string(c.ShapeText()), " 0.200  0.300");
    c.ApplyShapeText("0.5");
    EXPECT_EQ(c.m_Shape1, 0.5);
    EXPECT_EQ(c.m_Shape2, 0.5);
    c.ApplyShapeText("  0,25\t0.75 9");
    EXPECT_EQ(c.m_Shape1, 0.25);
    EXPECT_EQ(c.m_Shape2, 0.75);
    c.ApplyShapeText("   ");
    EXPECT_EQ(c.m_Shape1, 0.25);
}

TEST(StepRecordEdits, ProfileAngleAsDegreesMinutesSeconds)
{
    // Angles are kept in radians; this factor lets the table below be written in degrees.
    const double deg = std::numbers::pi / 180.0;
    // Text is rounded to whole seconds, and trailing parts that are zero are dropped, so 45
    // degrees shows no minutes. The carry works upwards: 59.9 seconds become 60 and so one minute,
    // which leaves no seconds to show.
    struct Case {
        double angle;
        const char* text;
    } cases[] = {
        {0.5 * deg, "0° 30'"},
        {45 * deg, "45°"},
        {(10 + 1.0 / 60 + 5.0 / 3600) * deg, "10° 1' 5\""},
        {(3 + 59.9 / 3600) * deg, "3° 1'"},  // 59.9 seconds round into the next minute
        {-0.5 * deg, "-0° 30'"},             // the sign survives below a degree
        {-(20 + 15.0 / 60) * deg, "-20° 15'"},
    };
    for (const Case& c : cases) {
        CParamDataProfileConstruction p;
        p.m_Angle = c.angle;
        EXPECT_EQ(std::string(p.AngleText()), c.text) << c.angle / deg;
        // Confirming the shown text gives the angle back to the second.
        p.ApplyAngleText(p.AngleText());
        // The tolerance is one second in radians. The 59.9 second case needs it, because its text
        // reads back as a full minute and is off by 0.1 second.
        EXPECT_NEAR(p.m_Angle, c.angle, deg / 3600) << c.text;
    }
    // Typing only degrees keeps the shown minutes.
    CParamDataProfileConstruction p;
    p.m_Angle = 0.5 * deg;
    // Parts that are not typed come from the angle shown at that moment. With 0° 30' shown, "45"
    // gives 45° 30', which is 45.5. Empty text then counts as zero degrees and again keeps the 30
    // minutes, giving 0.5.
    p.ApplyAngleText("45");
    EXPECT_NEAR(p.m_Angle / deg, 45.5, 1e-9);
    p.ApplyAngleText("");
    EXPECT_NEAR(p.m_Angle / deg, 0.5, 1e-9);
}

TEST(StepRecordEdits, RecordsWithoutTheirDialogSaySo)
{
    MessageCapture messages;
    CFigure owner;
    auto* step = new CParamFunction(kStepBlock);
    step->SetParamData(new CParamDataBlock);
    owner.AddParamFunction(step);
    // The editor registry outlives a single test, so this test depends on no other one having left
    // an editor for blocks. It clears its own entry near the end for the same reason.
    ASSERT_EQ(FindParamDataEditor(RUNTIME_CLASS(CParamDataBlock)), nullptr);
    EXPECT_EQ(step->EditData(), 1);
    EXPECT_TRUE(messages.Saw("Block"));

    // Without owner: the owner check.
    CParamDataBlock loose;
    EXPECT_EQ(loose.Edit(nullptr), 1);
    EXPECT_TRUE(messages.Saw("fig==NULL"));

    // A registered editor is what Edit runs.
    RegisterParamDataEditor(RUNTIME_CLASS(CParamDataBlock), [](CParamData& r, CFigure*) {
        // The cast holds because the editor is registered for this one class. Its return value
        // becomes the result of EditData.
        static_cast<CParamDataBlock&>(r).m_IdDx = 77;
        return 0;
    });
    EXPECT_EQ(step->EditData(), 0);
    EXPECT_EQ(static_cast<CParamDataBlock*>(step->m_Data)->m_IdDx, 77u);
    RegisterParamDataEditor(RUNTIME_CLASS(CParamDataBlock), nullptr);

    // The base record opens nothing for a step that is not a move.
    auto* copy = new CParamFunction(kStepCopy);
    owner.AddParamFunction(copy);
    EXPECT_EQ(copy->EditData(), 0);
}
