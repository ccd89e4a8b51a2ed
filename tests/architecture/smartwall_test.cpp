// The smart wall: its record against hand-made bytes, its construction,
// and the wall solids against analytic volumes.
#include "wall_fixture.h"

#include "architecture/paramdata.h"
#include "geometry/textfunc.h"
#include "materials/technology.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>

using namespace wall_fixture;
using fixtures::Bytes;
using fixtures::Writer;

namespace {

// A reference record: part path, id, draft id, view, index, sub-index,
// sub-kind, kind, sub-figure flag.
Writer& Prim(Writer& w, DWORD id, int index, int subIndex, int subKind, WORD kind, BYTE sub)
{
    // Arguments follow the stored order, index before sub-index, so an end join with Index 1,
    // SubIndex 2 and Kind 10 is written as Prim(v1, 13, 1, 2, 0, 10, 0). The two zero double words
    // between id and index are the draft id and the view.
    w.emptyPartId().dw(id).dw(0).dw(0).i32(index).i32(subIndex).i32(subKind).w(kind).b(sub);
    return w;
}

// The bytes a part of the record stores by its own rule (those have
// fixtures of their own).
Bytes OwnBytes(const std::function<void(CArchive&)>& body) { return fixtures::Store(body); }

class SmartWallRecord : public WallDocTest {};

// The expected record is put together from three pieces: a head and a tail stored by the parts'
// own Serialize, and the hand-made words between them. The wall is stored once and compared with
// that record, then both record versions are loaded back and the resulting walls checked.
TEST_F(SmartWallRecord, VersionOneAndZeroMatchHandMadeBytes)
{
    CSmartWall wall;
    wall.m_ID = 12;
    CPoint3d a = P(0, 0), b = P(5000, 0);
    ASSERT_EQ(wall.AddAxisSegment(&a, &b, false), 0);
    // The four values of the end reference (13, 10, 2, 1) all differ, so two fields swapped in the
    // record show up as a byte mismatch. The start join stays empty.
    wall.m_SourceRef.ID = 77;
    wall.m_JoinRefEnd.ID = 13;
    wall.m_JoinRefEnd.Kind = 10;
    wall.m_JoinRefEnd.SubIndex = 2;
    wall.m_JoinRefEnd.Index = 1;
    wall.m_JoinKindEnd = 2;
    wall.m_JoinKindBeg = 0;
    wall.m_Thickness = 300;
    // Has to come after the thickness is set, since the loaded faces are expected 300 apart, and
    // before anything is stored, since the lambda below goes through both offset pointers.
    ASSERT_EQ(wall.CreateOffsets(), 0);

    // The group part, the technology, the axis and the face lines go by
    // their own rules (they have fixtures of their own); they are stored
    // here as the wall's record stores them, after the wall's class and
    // object, so that their class references count the same.
    auto parts = [&](CArchive& ar, bool faces) {
        ar.WriteClass(RUNTIME_CLASS(CSmartWall));
        ar.MapObject(&wall);
        wall.CGroup::Serialize(ar);
        wall.m_Technology->Serialize(ar);
        wall.m_Gener->Serialize(ar);
        if (!faces) return;
        wall.m_OffsetRight->Serialize(ar);
        wall.m_OffsetLeft->Serialize(ar);
    };
    const Bytes head = OwnBytes([&](CArchive& ar) { parts(ar, false); });
    const Bytes all = OwnBytes([&](CArchive& ar) { parts(ar, true); });
    // The face lines cannot be stored alone, because their class references depend on what went
    // into the archive before them. So the parts are stored twice, without and with the faces, and
    // the common head is cut off the longer result.
    const Bytes faces(all.begin() + static_cast<long>(head.size()), all.end());

    Writer v1;
    v1.append(head);
    v1.w(0).w(0);  // no right spans, no left spans
    // The version. With 1 the source is followed by two join references and two join kinds; with
    // 0, as in v0 below, the face lines come straight after the source.
    v1.dw(1);
    Prim(v1, 77, 0, 0, 0, 0, 0);          // source
    Prim(v1, 13, 1, 2, 0, 10, 0);         // join at the end
    Prim(v1, 0, 0, 0, 0, 0, 0);           // no join at the start
    // The kinds go start first, the reverse of the references above, where the end join comes
    // first: 0 for the start, then 2 for the end.
    v1.dw(0).dw(2);                       // join kinds: start, end
    v1.append(faces);
    const Bytes stored = fixtures::Store([&](CArchive& ar) { ar.WriteObject(&wall); });
    // Bytes are compared before sizes so that a failure names the first offset that differs. The
    // shorter length bounds the loop, and a record that is merely cut short or too long is caught
    // by the size check after it.
    for (size_t i = 0; i < std::min(stored.size(), v1.bytes().size()); ++i) ASSERT_EQ(stored[i], v1.bytes()[i]) << "byte " << i;
    ASSERT_EQ(stored.size(), v1.bytes().size());

    // Only the end join's kind and id depend on the version; the other values checked after
    // loading are the same for both records.
    struct Case {
        const char* name;
        Bytes bytes;
        int kindEnd;
        DWORD joinedId;
    };
    Writer v0;
    v0.append(head);
    v0.w(0).w(0).dw(0);
    Prim(v0, 77, 0, 0, 0, 0, 0);
    v0.append(faces);
    const Case cases[] = {
        {"version 1", v1.bytes(), 2, 13},
        {"version 0: the source only, no joins", v0.bytes(), 0, 0},
    };
    for (const Case& c : cases) {
        // Takes over the wall that ReadObject makes, so each pass frees its own.
        std::unique_ptr<CSmartWall> back;
        fixtures::Load(c.bytes, [&](CArchive& ar) {
            back.reset(static_cast<CSmartWall*>(ar.ReadObject(RUNTIME_CLASS(CSmartWall))));
        });
        ASSERT_NE(back, nullptr) << c.name;
        EXPECT_EQ(back->m_SourceRef.ID, 77u) << c.name;
        EXPECT_EQ(back->m_JoinKindEnd, c.kindEnd) << c.name;
        EXPECT_EQ(back->m_JoinKindBeg, 0) << c.name;
        // A version 0 record says nothing of joins, so the loaded wall must come out with id 0 and
        // kind 0 rather than with leftovers.
        EXPECT_EQ(back->m_JoinRefEnd.ID, c.joinedId) << c.name;
        EXPECT_EQ(back->m_ShowAxis, 0) << c.name;
        ASSERT_EQ(back->m_Gener->GetLinkCount(), 1) << c.name;
        EXPECT_NEAR(back->m_Gener->GetLength(), 5000.0, 1e-9) << c.name;
        ASSERT_NE(back->m_OffsetRight, nullptr) << c.name;
        ASSERT_EQ(back->m_OffsetRight->GetLinkCount(), 1) << c.name;
        // A default wall has its axis on the left face.
        EXPECT_NEAR(Start(back->m_OffsetRight).y, -300.0, 1e-9) << c.name;
        // The axis runs along +x, so its right side is towards negative y: with the axis on the
        // left face, the left face starts at y 0 and the right one at y -300.
        EXPECT_NEAR(Start(back->m_OffsetLeft).y, 0.0, 1e-9) << c.name;
    }
}

TEST_F(SmartWallRecord, DamagedRecordsAreArchiveErrors)
{
    CSmartWall wall;
    CPoint3d a = P(0, 0), b = P(100, 0);
    wall.AddAxisSegment(&a, &b, false);
    const Bytes bytes = fixtures::Store([&](CArchive& ar) { ar.WriteObject(&wall); });
    // Cuts at a third, at half and one byte before the end. The last is the narrowest case: only
    // the final byte is missing, and the load must still throw.
    for (size_t cut : {bytes.size() / 3, bytes.size() / 2, bytes.size() - 1}) {
        Bytes part(bytes.begin(), bytes.begin() + static_cast<long>(cut));
        EXPECT_ANY_THROW(fixtures::Load(part, [](CArchive& ar) {
            // The result is deleted at once, so a load that fails to throw leaves no wall behind
            // while the test reports it.
            delete ar.ReadObject(RUNTIME_CLASS(CSmartWall));
        })) << cut;
    }
}

// Checks that the class is registered under exactly this name and that the object made from it
// really is a CSmartWall, not just some CObject.
TEST_F(SmartWallRecord, TheDocumentMakesWallsByName)
{
    const CRuntimeClass* cls = CRuntimeClass::FromName("CSmartWall");
    ASSERT_NE(cls, nullptr);
    std::unique_ptr<CObject> made(cls->CreateObject());
    EXPECT_NE(dynamic_cast<CSmartWall*>(made.get()), nullptr);
}

// ---- Construction --------------------------------------------------------------------------------------

class SmartWallBuild : public WallDocTest {};

TEST_F(SmartWallBuild, AxisSegmentsTakeTheirKindAndRefuseNearPoints)
{
    struct Case {
        const char* name;
        CPoint3d a, b;
        int added;
        int type;
    };
    // The tolerance works on each axis by itself: a shift of 0.0002 in x alone still counts as
    // vertical when y runs 1000, while a segment that short in both directions adds no link. The
    // type -1 is a filler and is not compared.
    const Case cases[] = {
        {"points 0.0002 apart add nothing", P(0, 0), P(0.0002, 0), 0, -1},
        {"x within 0.0002: vertical", P(0, 0), P(0.0002, 1000), 1, LINK_VERT},
        {"y equal: horizontal", P(0, 0), P(1000, 0), 1, LINK_HOR},
        {"slanted: general", P(0, 0), P(1000, 700), 1, LINK_STRAIGHT},
    };
    for (const Case& c : cases) {
        CSmartWall wall(2700, 300, 0, 2);
        CPoint3d a = c.a, b = c.b;
        // The answer is 0 even when the points are too near and nothing is added, so only the link
        // count tells the cases apart.
        EXPECT_EQ(wall.AddAxisSegment(&a, &b, false), 0) << c.name;
        ASSERT_EQ(wall.m_Gener->GetLinkCount(), c.added) << c.name;
        // Without a link there is nothing to ask for a type, so the first case stops at the count.
        if (c.added > 0) {
            EXPECT_EQ(wall.m_Gener->GetLink(0, 0)->GetType(), c.type) << c.name;
        }
    }
}

TEST_F(SmartWallBuild, CopyFromRefusesOtherFigures)
{
    CSmartWall wall;
    CSmartLine line;
    // A refusal answers 1, for a figure of another class as for a null source. The message is
    // checked for the wrong class only.
    EXPECT_EQ(wall.CopyFrom(&line), 1);
    EXPECT_TRUE(sink.Saw("Bad src to Copy!"));
    EXPECT_EQ(wall.CopyFrom(nullptr), 1);
}

TEST_F(SmartWallBuild, ReportLinesKeepLongNames)
{
    CSmartWall* wall = Draw({P(0, 0), P(3000, 0)});
    // The 400 characters must come back unbroken in one piece, so a report line may not be cut at
    // a shorter fixed length.
    const std::string longName(400, 'W');
    wall->m_Name = longName.c_str();
    const std::string lines = wall->InfoLines();
    EXPECT_NE(lines.find(longName), std::string::npos);
    EXPECT_NE(lines.find("\r\n"), std::string::npos);
}

// "О фигуре": the wall's report names it, its layer, id and joins; the wall
// solid's report gives the solid's volume (5000 x 300 x 2700 = 4050 dm3)
// and writes the wall's listing (its header, axis and face lines) to the
// debug log.
TEST_F(SmartWallBuild, ReportsOfTheWallAndOfItsSolid)
{
    CSmartWall* wall = Draw({P(0, 0), P(5000, 0)});
    CSmartWall* next = Draw({P(5000, 0), P(5000, 3000)});
    Regenerate();
    ASSERT_NE(wall->GetSolid(), nullptr);
    const std::string log = GetDebugDumpFile();
    // Removes what earlier tests or runs have logged; otherwise old listings could satisfy the
    // searches below.
    std::remove(log.c_str());
    auto text = [](CFigure* f) {
        CMemFile file;
        f->AppendInfo(&file);
        // The report is taken with its explicit length, since the memory file holds plain bytes
        // with no promise of a closing zero.
        return std::string(reinterpret_cast<const char*>(file.Data().data()), file.Data().size());
    };
    struct Line {
        const char* what;
        std::string text;
    };
    const std::string wallText = text(wall);
    // This call also writes the listing to the log, so it has to stay after the removal of the old
    // log and before the log is opened below.
    const std::string solidText = text(wall->GetSolid());
    // Ids and the name are given out while drawing, so the expected lines are formatted from the
    // figures themselves. The spaces count: each line is searched for as an exact piece of the
    // report.
    for (const Line& l : {Line{"name", "CSmartWall   Имя=" + std::string(wall->m_Name.GetString()) + "\r\n"},
                          Line{"id", FormatString("ID=%d\r\n", static_cast<int>(wall->m_ID)).GetString()},
                          Line{"join at the end", FormatString("  m_JoinedWallEnd ID = %d \r\n",
                                                               static_cast<int>(next->m_ID)).GetString()}})
        EXPECT_NE(wallText.find(l.text), std::string::npos) << l.what << "\n" << wallText;
    // The corner with the second wall does not change the volume: around an axis in the middle, a
    // mitre lengthens one face by as much as it shortens the other.
    EXPECT_NE(solidText.find("Volume= 4050.00 dm3\r\n"), std::string::npos) << solidText;
    std::ifstream in(log);
    const std::string logged((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const char* part : {"==============CSmartWall=====ID=", "-------------------m_Gener-------------------",
                             "==============m_OffsetLeft============", "==============m_OffsetRight============"})
        EXPECT_NE(logged.find(part), std::string::npos) << part;
    EXPECT_NE(logged.find(FormatString("=============m_JoinedWallEnd ID = %d", static_cast<int>(next->m_ID)).GetString()),
              std::string::npos);
}

// ---- Wall solids ---------------------------------------------------------------------------------------

class WallSolids : public WallDocTest {};

TEST_F(WallSolids, AlongALineHasTheVolumeOfItsBox)
{
    struct Case {
        const char* name;
        int side;
        double height;
        int result;
        double volume;
    };
    // The side says where the line lies in the wall: 2 in the middle, 0 on the right face, 1 on
    // the left. A negative height builds the same box below the line, and its volume is still
    // positive.
    const Case cases[] = {
        {"middle, up", 2, 2700, 0, 5000.0 * 300 * 2700},
        {"right face, up", 0, 2700, 0, 5000.0 * 300 * 2700},
        {"left face, up", 1, 2700, 0, 5000.0 * 300 * 2700},
        {"middle, downwards", 2, -2700, 0, 5000.0 * 300 * 2700},
        {"height 0 refused", 2, 0, 1, 0},
    };
    for (const Case& c : cases) {
        CPoint3d pts[2] = {P(0, 0), P(5000, 0)};
        auto* gener = new CSmartLine(pts, 2);
        ASSERT_EQ(doc.AddFigure(gener), 0);
        // The solid is not added to the document, so the test keeps it and frees it after each
        // case.
        auto owned = std::make_unique<CSolid>();
        CSolid* solid = owned.get();
        const int r = CreateWallByLine(solid, gener, 0.0, Param(300), Param(c.height), c.side, 0, 0);
        ASSERT_EQ(r, c.result) << c.name;
        // A refused wall has no shape to measure, so only the message is checked before going on.
        if (r != 0) {
            EXPECT_TRUE(sink.Saw("Height =0")) << c.name;
            continue;
        }
        EXPECT_NEAR(Volume(*solid), c.volume, c.volume * 1e-6) << c.name;
        EXPECT_TRUE(Closed(*solid)) << c.name;
        // Faces look out of the material: a point inside is inside.
        const double z = c.height / 2;
        // The middle of the material: a line on the right face has the wall on its +y side,
        // centred at 150, and a line on the left face has it at -150.
        const double y = c.side == 0 ? 150 : c.side == 1 ? -150 : 0;
        EXPECT_EQ(solid->IsPointInside(CPoint3d(2500, y, z)), 1) << c.name;
        // 400 sideways from the middle is 250 beyond the face, whichever side the line is on.
        EXPECT_EQ(solid->IsPointInside(CPoint3d(2500, y + 400, z)), 0) << c.name;
        EXPECT_EQ(solid->m_ElementKind, 1) << c.name;
    }
}

TEST_F(WallSolids, AStoreyWallMakesItsSolidWithAWallStep)
{
    CSmartWall* wall = Draw({P(0, 0), P(5000, 0)});
    Regenerate();
    CSolid* solid = wall->GetSolid();
    ASSERT_NE(solid, nullptr);
    EXPECT_NEAR(Volume(*solid), 4.05e9, 4.05e3);
    EXPECT_TRUE(Closed(*solid));
    auto* step = dynamic_cast<CParamFunction*>(solid->GetFunction(0));
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->m_Code, static_cast<DWORD>(kStepWall));
    // The step's record holds the ids of the wall's parameters; the thickness parameter is looked
    // up through it further down.
    auto* rec = dynamic_cast<CParamDataWall*>(step->GetParamData());
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->m_SmartWall, 1u);
    EXPECT_EQ(wall->GetGener(), wall->m_Gener);
    EXPECT_DOUBLE_EQ(wall->GetThickness(), 300.0);

    // A thicker wall after its parameter changed and the storey regenerated.
    CParametr* thick = solid->GetParametr(rec->m_IdThick);
    ASSERT_NE(thick, nullptr);
    thick->m_Value = 400.0;
    // The value is written straight into the parameter, so the test marks the wall for rebuilding
    // itself before it regenerates the storey.
    wall->m_NeedsRebuild = 1;
    Regenerate();
    // The solid is asked for again, so the check does not rest on the earlier pointer outliving
    // the rebuild.
    EXPECT_NEAR(Volume(*wall->GetSolid()), 5000.0 * 400 * 2700, 1e4);
}

}  // namespace
