// The room figure's record against hand-made bytes: the figure part, a
// DWORD written as 0 whatever was read, then reference B and reference A.
#include "../record_fixtures/bytes.h"

#include "architecture/room.h"
#include "platform/archive.h"

#include <gtest/gtest.h>

#include <memory>

using fixtures::Bytes;
using fixtures::Writer;

namespace {

// A reference record: part path, id, draft id, view, index, sub-index,
// sub-kind, kind, sub-figure flag.
Writer& Prim(Writer& w, DWORD id, int index, int subIndex, int subKind, WORD kind, BYTE sub)
{
    w.emptyPartId().dw(id).dw(0).dw(0).i32(index).i32(subIndex).i32(subKind).w(kind).b(sub);
    return w;
}

CSelectPrim Ref(DWORD id, int index, int subIndex, int subKind, WORD kind, BYTE sub)
{
    CSelectPrim p;
    p.ID = id;
    p.Index = index;
    p.SubIndex = subIndex;
    p.SubKind = subKind;
    p.Kind = kind;
    p.IsSubFigure = sub;
    return p;
}

bool Same(const CSelectPrim& a, const CSelectPrim& b)
{
    return a.ID == b.ID && a.Index == b.Index && a.SubIndex == b.SubIndex && a.SubKind == b.SubKind &&
           a.Kind == b.Kind && a.IsSubFigure == b.IsSubFigure;
}

}  // namespace

TEST(RoomRecord, VersionsZeroAndOneLoadAndStoreBackWithZero)
{
    CRoom room;
    room.m_ID = 31;
    room.m_Name = "Room 31";
    room.m_RefA = Ref(7, 1, 2, 0, 10, 0);
    room.m_RefB = Ref(9, 0, 4, 3, 11, 1);
    EXPECT_EQ(room.m_Version, 1);
    EXPECT_EQ(room.m_RoomFlag, 0);

    // The figure part goes by its own rule (it has fixtures of its own); it
    // is stored here after the room's class and object, as the room's record
    // stores it.
    const Bytes head = fixtures::Store([&](CArchive& ar) {
        ar.WriteClass(RUNTIME_CLASS(CRoom));
        ar.MapObject(&room);
        room.CFigure::Serialize(ar);
    });
    auto record = [&](DWORD version) {
        Writer w;
        w.append(head).dw(version);
        Prim(w, 9, 0, 4, 3, 11, 1);  // B first
        Prim(w, 7, 1, 2, 0, 10, 0);  // then A
        return w.bytes();
    };
    const Bytes stored = fixtures::Store([&](CArchive& ar) { ar.WriteObject(&room); });
    ASSERT_EQ(stored, record(0));

    for (DWORD version : {0u, 1u}) {
        SCOPED_TRACE(version);
        std::unique_ptr<CRoom> back;
        fixtures::Load(record(version), [&](CArchive& ar) {
            back.reset(static_cast<CRoom*>(ar.ReadObject(RUNTIME_CLASS(CRoom))));
        });
        ASSERT_NE(back, nullptr);
        EXPECT_TRUE(Same(back->m_RefA, room.m_RefA));
        EXPECT_TRUE(Same(back->m_RefB, room.m_RefB));
        EXPECT_EQ(back->m_RoomFlag, 0);
        EXPECT_TRUE(back->m_Walls.empty());
        EXPECT_EQ(back->m_ID, 31u);
        // Written back with a 0 in place of the version, the references in
        // the order read.
        back->m_RoomFlag = 5;
        const Bytes again = fixtures::Store([&](CArchive& ar) { ar.WriteObject(back.get()); });
        EXPECT_EQ(again, record(0));
    }
}

TEST(RoomRecord, DamagedRecordsAreArchiveErrorsAndTheClassIsKnownByName)
{
    EXPECT_NE(CRuntimeClass::FromName("CRoom"), nullptr);
    CRoom room;
    const Bytes bytes = fixtures::Store([&](CArchive& ar) { ar.WriteObject(&room); });
    for (size_t cut : {bytes.size() / 3, bytes.size() - 20, bytes.size() - 1}) {
        Bytes part(bytes.begin(), bytes.begin() + static_cast<long>(cut));
        EXPECT_ANY_THROW(fixtures::Load(part, [](CArchive& ar) { delete ar.ReadObject(RUNTIME_CLASS(CRoom)); }))
            << cut;
    }
}
