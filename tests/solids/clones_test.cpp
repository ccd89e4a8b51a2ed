// Clones, composite figures and edge fillets: a clone follows its source
// through a parameter change, a move, a turn and a save; a composite's
// record comes back byte for byte; a rounded cube edge takes the right
// volume off and a fillet chain runs on across tangent edges.
#include "../document/doc_fixture.h"

#include "curves/figures/linefig.h"
#include "document/paramfunc.h"
#include "history/parametr.h"
#include "platform/archive.h"
#include "platform/file.h"
#include "solids/clone.h"
#include "solids/complexfigure.h"
#include "solids/paramdata.h"
#include "solids/solid.h"
#include "support/message_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;

std::string ReadAll(const std::string& path)
{
    std::string s;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    for (int ch; f && (ch = std::fgetc(f)) != EOF;) s.push_back(static_cast<char>(ch));
    if (f) std::fclose(f);
    return s;
}

template <class T>
std::vector<BYTE> Store(T& object)
{
    CMemFile f;
    CArchive ar(&f, CArchive::store);
    object.Serialize(ar);
    ar.Close();
    return f.Data();
}

CBoundBox Box(CSolid& s)
{
    CBoundBox b;
    s.GetBoundBox(b);
    return b;
}

// The face index and edge index of the block edge running between the two
// points (either way round).
bool FindEdge(CSolid& solid, const CPoint3d& a, const CPoint3d& b, CSelectPrim& prim)
{
    for (int i = 0; i < solid.GetSurfaceCount(); ++i) {
        CSurface* f = solid.GetSurface(i);
        for (int k = 0; k < f->GetEdgeCount(); ++k) {
            const CTrimLine* e = f->GetEdge(k);
            if (!e || e->GetCount() < 2) continue;
            const CTrimPoint* p = e->GetNode(0);
            const CTrimPoint* q = e->GetNode(e->GetCount() - 1);
            const CPoint3d P(p->x, p->y, p->z), Q(q->x, q->y, q->z);
            if ((P.DistanceTo(a) < 1e-3 && Q.DistanceTo(b) < 1e-3) || (P.DistanceTo(b) < 1e-3 && Q.DistanceTo(a) < 1e-3)) {
                prim.SetFigure(&solid);
                prim.SubKind = i;
                prim.Index = k;
                return true;
            }
        }
    }
    return false;
}

double FineVolume(CSolid& solid)
{
    for (CSurface* f : solid.m_Surface) f->BuildNet(0.01, 1);
    return solid.GetVolume(0.01);
}

class Clones : public doctest::DocTest {
protected:
    void SetUp() override
    {
        doctest::DocTest::SetUp();
        ASSERT_TRUE(doc.OnNewDocument());
        dx = doc.AddParam("dx", "100", nullptr, 0);
        dy = doc.AddParam("dy", "60", nullptr, 0);
        dz = doc.AddParam("dz", "40", nullptr, 0);
        block = new CSolid;
        CPoint3d corner(0, 0, 0);
        ASSERT_EQ(block->CreateBlock(&corner, dx, dy, dz, 0), 0);
        ASSERT_EQ(doc.AddFigure(block), 0);
    }
    CClone* AddClone(CSolid* source, const CPoint3d& dir, double t)
    {
        auto* clone = new CClone(*source);
        clone->SetDocument(&doc);
        EXPECT_EQ(doc.AddFigure(clone), 0);
        clone->Move(dir, t);
        EXPECT_EQ(clone->Rebuild(), 0);
        return clone;
    }

    CVexoDoc doc;
    CParametr* dx = nullptr;
    CParametr* dy = nullptr;
    CParametr* dz = nullptr;
    CSolid* block = nullptr;
};

}  // namespace

TEST_F(Clones, FollowsItsSourcesParameterChangeMoveAndItsOwnMove)
{
    CClone* clone = AddClone(block, CPoint3d(1, 0, 0), 200);
    EXPECT_EQ(clone->m_Name, CString("Clone"));
    EXPECT_EQ(clone->GetNumFunctions(), 0);
    EXPECT_EQ(clone->m_Frame.m_Origin, CPoint3d(200, 0, 0));
    EXPECT_NEAR(clone->GetVolume(0.1), 100.0 * 60 * 40, 1e-6);
    EXPECT_NEAR(Box(*clone).XMin, 200, 1e-9);
    // The same face ids as the source.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(clone->GetSurface(i)->ID, block->GetSurface(i)->ID);

    // The source's dx becomes 150 and its history runs: the clone follows.
    dx->SetExpression("150", doc.GetParamOwner(dx));
    ASSERT_EQ(block->Rebuild(1), 0);
    EXPECT_NEAR(Box(*clone).XMax, 350, 1e-9);
    EXPECT_NEAR(clone->GetVolume(0.1), 150.0 * 60 * 40, 1e-6);

    // Moving the source moves the clone's geometry, not its frame.
    block->Move(CPoint3d(0, 1, 0), 30);
    EXPECT_NEAR(Box(*clone).YMin, 30, 1e-9);
    EXPECT_EQ(clone->m_Frame.m_Origin, CPoint3d(200, 0, 0));
    // Moving the clone moves its frame, so a rebuild keeps it there.
    clone->Move(CPoint3d(0, 0, 1), 10);
    EXPECT_EQ(clone->m_Frame.m_Origin, CPoint3d(200, 0, 10));
    ASSERT_EQ(clone->Rebuild(), 0);
    EXPECT_NEAR(Box(*clone).ZMin, 10, 1e-9);
    EXPECT_NEAR(Box(*clone).YMin, 30, 1e-9);

    // A clone has no history of its own.
    int failing = -1;
    EXPECT_EQ(clone->UpdateFunction(&failing), 0);

    // Its source deleted, a clone is empty and draws nothing.
    EXPECT_FALSE(clone->IsEmpty());
    ASSERT_EQ(doc.DeleteFigure(block), 0);
    block = nullptr;
    EXPECT_TRUE(clone->IsEmpty());
    EXPECT_EQ(clone->Rebuild(), 1);
    EXPECT_EQ(clone->GetSurfaceCount(), 0);
}

TEST_F(Clones, TurningTheSourceTurnsTheCloneTheSameWay)
{
    CClone* clone = AddClone(block, CPoint3d(1, 0, 0), 200);
    // A quarter turn about the z axis through the origin, counter-clockwise.
    block->Rotate(CPoint3d(0, 0, 0), CPoint3d(0, 0, 100), kPi / 2);
    CBoundBox s = Box(*block), c = Box(*clone);
    ASSERT_NEAR(s.XMin, -60, 1e-6);
    ASSERT_NEAR(s.YMax, 100, 1e-6);
    // The clone turned as its source did, about its own copy of the axis
    // through (200, 0, 0): it is the turned source carried by its frame.
    EXPECT_NEAR(c.XMin, s.XMin + 200, 1e-6);
    EXPECT_NEAR(c.XMax, s.XMax + 200, 1e-6);
    EXPECT_NEAR(c.YMin, s.YMin, 1e-6);
    EXPECT_NEAR(c.YMax, s.YMax, 1e-6);
    // Its frame, the placement relative to the source, did not change, so a
    // later rebuild gives the same.
    EXPECT_EQ(clone->m_Frame.m_AxisX, CPoint3d(1, 0, 0));
    ASSERT_EQ(clone->Rebuild(), 0);
    EXPECT_NEAR(Box(*clone).XMin, s.XMin + 200, 1e-6);

    // Turning the clone itself turns its frame with its geometry, and a
    // rebuild keeps the turn.
    clone->Rotate(CPoint3d(200, 0, 0), CPoint3d(200, 0, 100), kPi / 2);
    const CBoundBox turned = Box(*clone);
    EXPECT_NEAR(clone->m_Frame.m_AxisX.y, 1.0, 1e-9);
    ASSERT_EQ(clone->Rebuild(), 0);
    const CBoundBox again = Box(*clone);
    EXPECT_NEAR(again.XMin, turned.XMin, 1e-6);
    EXPECT_NEAR(again.YMin, turned.YMin, 1e-6);
    EXPECT_NEAR(again.XMax, turned.XMax, 1e-6);
}

TEST_F(Clones, ReloadedCloneShowsItsSourceAsItIsNow)
{
    CClone* clone = AddClone(block, CPoint3d(1, 0, 0), 200);
    const DWORD sourceId = block->m_ID, cloneId = clone->m_ID;
    // The record holds no geometry: figure part, WORD, the reference, four
    // points and sixteen doubles.
    CClone bare;
    const size_t bareSize = Store(bare).size();
    EXPECT_EQ(Store(*clone).size(), bareSize + (clone->m_Name.GetLength() - bare.m_Name.GetLength()));

    const std::string path = PathOf("clones_reload.wrk"), again = PathOf("clones_reload_again.wrk");
    ASSERT_TRUE(doc.OnSaveDocument(path.c_str()));
    CVexoDoc loaded;
    ASSERT_TRUE(loaded.OnOpenDocument(path.c_str()));
    auto* source = dynamic_cast<CSolid*>(loaded.GetFigure(CPartID(), sourceId));
    auto* back = dynamic_cast<CClone*>(loaded.GetFigure(CPartID(), cloneId));
    ASSERT_TRUE(source && back);
    EXPECT_EQ(back->m_Built, 0);
    EXPECT_EQ(back->GetSurfaceCount(), 0);
    EXPECT_EQ(back->m_Frame.m_Origin, CPoint3d(200, 0, 0));
    // The source changes before the clone is first drawn: the clone shows
    // the source as it is now, not as it was saved.
    CParametr* p = loaded.GetParamByName(CPartID(), "dx");
    ASSERT_NE(p, nullptr);
    p->SetExpression("120", loaded.GetParamOwner(p));
    ASSERT_EQ(source->Rebuild(1), 0);
    ASSERT_EQ(back->Rebuild(), 0);
    EXPECT_NEAR(Box(*back).XMax, 320, 1e-9);
    EXPECT_NEAR(back->GetVolume(0.1), 120.0 * 60 * 40, 1e-6);
    // Saved again without a change it is the same file.
    CVexoDoc plain;
    ASSERT_TRUE(plain.OnOpenDocument(path.c_str()));
    ASSERT_TRUE(plain.OnSaveDocument(again.c_str()));
    EXPECT_TRUE(ReadAll(path) == ReadAll(again));
}

TEST_F(Clones, CopyOfACloneKeepsItsSource)
{
    CClone* clone = AddClone(block, CPoint3d(1, 0, 0), 200);
    std::unique_ptr<CFigure> copy(clone->Clone(FALSE));
    auto* second = dynamic_cast<CClone*>(copy.get());
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->IsCloneOf(block));
    EXPECT_EQ(second->m_Frame.m_Origin, clone->m_Frame.m_Origin);
    EXPECT_EQ(second->m_Built, 0);
    std::unique_ptr<CFigure> same(clone->Clone(TRUE));
    EXPECT_EQ(same->m_ID, clone->m_ID);
}

// ---- Composite figures --------------------------------------------------------------------

TEST(ComplexFigure, RecordRoundTripsByteForByteAndPicksThroughItsMembers)
{
    MessageCapture messages;
    CComplexFigure empty;
    EXPECT_EQ(empty.m_Type, 25);
    EXPECT_EQ(empty.m_Color, 0u);
    EXPECT_EQ(empty.DistanceXY(CPoint3d(0, 0, 0)), 1e15);
    CBoundBox box;
    empty.GetBoundBoxCS(CPoint3d(1, 0, 0), CPoint3d(0, 1, 0), CPoint3d(0, 0, 1), box);
    EXPECT_TRUE(box.IsEmpty());
    EXPECT_FALSE(empty.IntersectsBox(CPoint3d(-1e6, -1e6, -1e6), CPoint3d(1e6, 1e6, 1e6)));
    EXPECT_FALSE(empty.IsEmpty());

    CComplexFigure fig;
    const CPoint3d a[2] = {CPoint3d(0, 0, 0), CPoint3d(10, 0, 0)};
    const CPoint3d b[2] = {CPoint3d(0, 50, 0), CPoint3d(10, 50, 0)};
    fig.AddMember(new CLineFig(a, 2));
    fig.AddMember(new CLineFig(b, 2));
    fig.AddMember(nullptr);
    ASSERT_EQ(fig.GetMemberCount(), 2);
    EXPECT_EQ(fig.GetMember(0)->m_ID, 0u);
    EXPECT_EQ(fig.GetMember(1)->m_ID, 1u);
    EXPECT_EQ(fig.m_NextMemberId, 2u);
    fig.m_Name = "callout";

    const std::vector<BYTE> bytes = Store(fig);
    CComplexFigure back;
    {
        CMemFile f;
        f.Write(bytes.data(), static_cast<UINT>(bytes.size()));
        f.SeekToBegin();
        CArchive ar(&f, CArchive::load);
        back.Serialize(ar);
    }
    ASSERT_EQ(back.GetMemberCount(), 2);
    EXPECT_EQ(Store(back), bytes);

    // A pick names the composite with the nearer member's index; GetPoint
    // with that record reaches the member.
    CSelectPrim prim;
    const double d = back.PickPoint(CPoint3d(10, 49, 0), &prim);
    EXPECT_LT(d, 5.0);
    EXPECT_EQ(prim.ID, back.m_ID);
    EXPECT_EQ(prim.Index, 1);
    CPoint3d p;
    EXPECT_EQ(back.GetPoint(&prim, p), 0);
    EXPECT_NEAR(p.y, 50, 1e-9);
    prim.Index = 7;
    EXPECT_EQ(back.GetPoint(&prim, p), 1);
    EXPECT_TRUE(messages.Saw("Bad index Figure!"));

    // Moving moves every member; a copy is a new figure continuing the ids.
    back.Move(CPoint3d(0, 0, 1), 5);
    back.GetBoundBoxCS(CPoint3d(1, 0, 0), CPoint3d(0, 1, 0), CPoint3d(0, 0, 1), box);
    EXPECT_NEAR(box.ZMin, 5, 1e-9);
    EXPECT_NEAR(box.YMax, 50, 1e-9);
    std::unique_ptr<CFigure> copy(back.Clone(FALSE));
    auto* c = dynamic_cast<CComplexFigure*>(copy.get());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetMemberCount(), 2);
    EXPECT_EQ(c->m_NextMemberId, 2u);
    EXPECT_NE(c->m_Name, CString("callout"));
}

// ---- Edge fillets -----------------------------------------------------------------------------

TEST_F(Clones, CubeEdgeFilletTakesOffTheCornerOfTheBallsSweep)
{
    // The edge along x at y = 0, z = 40 is rounded with r = 10: the volume
    // loses (1 - pi/4) r^2 L with L = 100.
    CParametr* r = doc.AddParam("r", "10", nullptr, 0);
    CSelectPrim edge;
    ASSERT_TRUE(FindEdge(*block, CPoint3d(0, 0, 40), CPoint3d(100, 0, 40), edge));
    const double before = FineVolume(*block);
    ASSERT_NEAR(before, 100.0 * 60 * 40, 1e-6);
    ASSERT_EQ(block->FilletEdges(r, &edge, 0), 0);
    const double removed = before - FineVolume(*block);
    const double expected = (1 - kPi / 4) * 100 * 100;
    EXPECT_NEAR(removed, expected, 0.02 * expected);
    // One new face numbered by the new step, which is recorded.
    ASSERT_EQ(block->GetSurfaceCount(), 7);
    EXPECT_EQ(block->GetSurface(6)->ID, (2u << 16) | 0);
    ASSERT_EQ(block->GetNumFunctions(), 2);
    auto* step = DynamicDowncast<CParamFunction>(block->GetFunction(1));
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->m_Code, static_cast<DWORD>(kStepFillet));
    auto* record = dynamic_cast<CParamDataFillet*>(step->GetParamData());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->m_IdRadius, r->m_Id);
    EXPECT_EQ(record->m_Edge.SubKind, edge.SubKind);
    EXPECT_EQ(record->m_Edge.Index, edge.Index);
}

TEST_F(Clones, FilletRefusesAnEdgeWithoutANeighbour)
{
    CParametr* r = doc.AddParam("r", "5", nullptr, 0);
    CSelectPrim edge;
    ASSERT_TRUE(FindEdge(*block, CPoint3d(0, 0, 40), CPoint3d(100, 0, 40), edge));
    // Without the side y = 0 the top's edge there has no partner.
    const CSurface* top = block->GetSurface(edge.SubKind);
    for (int i = 0; i < block->GetSurfaceCount(); ++i) {
        CBoundBox b;
        block->GetSurface(i)->GetBoundBox(b);
        if (block->GetSurface(i) != top && b.YMax < 1e-6) {
            ASSERT_EQ(block->DeleteSurfaceAt(i), 0);
            break;
        }
    }
    const int faces = block->GetSurfaceCount();
    EXPECT_EQ(block->FilletEdges(r, &edge, 0), 1);
    EXPECT_TRUE(sink.Saw("Не найдена вторая кромка!!!"));
    EXPECT_EQ(block->GetSurfaceCount(), faces);
    EXPECT_EQ(block->GetNumFunctions(), 1);
}

TEST_F(Clones, FilletChainRunsOnAcrossTangentEdgesButNotRoundCorners)
{
    CParametr* r = doc.AddParam("r", "10", nullptr, 0);
    CParametr* r2 = doc.AddParam("r2", "4", nullptr, 0);
    // A plain top edge ends in right-angle corners: a chain of one.
    CSelectPrim top;
    ASSERT_TRUE(FindEdge(*block, CPoint3d(0, 0, 40), CPoint3d(100, 0, 40), top));
    std::vector<CSolid::BLENDED_EDGE> chain;
    ASSERT_EQ(block->FindBlendEdges(top.SubKind, top.Index, &chain), 0);
    EXPECT_EQ(chain.size(), 1u);

    // The vertical edge at x = 100, y = 0 rounded first: the top's edge
    // along x now runs on tangentially into the round's top arc and on into
    // the top edge of the side x = 100.
    CSelectPrim upright;
    ASSERT_TRUE(FindEdge(*block, CPoint3d(100, 0, 0), CPoint3d(100, 0, 40), upright));
    ASSERT_EQ(block->FilletEdges(r, &upright, 0), 0);
    const double rounded = FineVolume(*block);
    EXPECT_NEAR(100.0 * 60 * 40 - rounded, (1 - kPi / 4) * 100 * 40, 0.02 * (1 - kPi / 4) * 100 * 40);
    CSelectPrim along;
    ASSERT_TRUE(FindEdge(*block, CPoint3d(0, 0, 40), CPoint3d(90, 0, 40), along));
    ASSERT_EQ(block->FindBlendEdges(along.SubKind, along.Index, &chain), 0);
    EXPECT_EQ(chain.size(), 3u);
    ASSERT_EQ(block->FilletEdges(r2, &along, 0), 0);
    EXPECT_EQ(block->GetSurfaceCount(), 7 + 3);
    // The ball of 4 runs along 90 + 50 of straight edge and round the arc of
    // the first round, whose corner section's centre of area travels a
    // quarter circle of 10 - 0.894. The small removal is read off a large
    // body, so its measure is looser.
    const double section = (1 - kPi / 4) * 16;
    const double expected = section * (90 + 50 + kPi / 2 * (10 - 0.2234 * 4));
    EXPECT_NEAR(rounded - FineVolume(*block), expected, 0.1 * expected);
    // The chain's three blend faces are the third step's.
    for (int i = 7; i < 10; ++i) EXPECT_EQ(block->GetSurface(i)->GetIdPf(), 3) << i;
}

TEST_F(Clones, ClosedEdgeIsRefusedAndTheSolidStaysAsItWas)
{
    // The top circle of a cylinder is one closed edge; the disc it bounds
    // cannot be cut back to a closed contact, so the rounding is refused
    // before anything is made.
    CParametr* d = doc.AddParam("d", "60", nullptr, 0);
    CParametr* h = doc.AddParam("h", "50", nullptr, 0);
    CParametr* r = doc.AddParam("r", "5", nullptr, 0);
    auto* cylinder = new CSolid;
    CPoint3d base(0, 0, 0);
    ASSERT_EQ(cylinder->CreateCylinder(&base, d, h, 0), 0);
    ASSERT_EQ(doc.AddFigure(cylinder), 0);
    const double before = FineVolume(*cylinder);
    CSelectPrim edge;
    bool found = false;
    CSurface* mantle = cylinder->GetSurface(0);
    for (int k = 0; k < mantle->GetEdgeCount() && !found; ++k) {
        const CTrimLine* e = mantle->GetEdge(k);
        if (e->GetCount() > 2 && std::fabs(e->GetNode(0)->z - 50) < 1e-6 && std::fabs(e->GetNode(1)->z - 50) < 1e-6) {
            edge.SetFigure(cylinder);
            edge.SubKind = 0;
            edge.Index = k;
            found = true;
        }
    }
    ASSERT_TRUE(found);
    EXPECT_EQ(cylinder->FilletEdges(r, &edge, 0), 1);
    EXPECT_TRUE(sink.Saw("Невозможная геометрия"));
    EXPECT_EQ(cylinder->GetSurfaceCount(), 3);
    EXPECT_EQ(cylinder->GetNumFunctions(), 1);
    EXPECT_NEAR(FineVolume(*cylinder), before, 1e-6);
}

// Each operation of this file replays from its step record after a
// parameter change with the same face ids.
TEST_F(Clones, StepsReplayWithTheSameFaceIds)
{
    CParametr* r = doc.AddParam("r", "10", nullptr, 0);
    struct Row {
        const char* name;
        std::function<int()> build;
        std::function<void()> change;
    };
    const Row rows[] = {
        {"fillet, its radius changed",
         [&] {
             CSelectPrim edge;
             if (!FindEdge(*block, CPoint3d(0, 0, 40), CPoint3d(100, 0, 40), edge)) return 1;
             return block->FilletEdges(r, &edge, 0);
         },
         [&] { r->SetExpression("6", doc.GetParamOwner(r)); }},
        {"fillet, the solid under it changed", [] { return 0; },
         [&] { dy->SetExpression("70", doc.GetParamOwner(dy)); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_EQ(row.build(), 0);
        std::vector<DWORD> ids;
        for (CSurface* f : block->m_Surface) ids.push_back(f->ID);
        const double before = FineVolume(*block);
        row.change();
        ASSERT_EQ(block->Rebuild(1), 0);
        std::vector<DWORD> after;
        for (CSurface* f : block->m_Surface) after.push_back(f->ID);
        EXPECT_EQ(after, ids);
        EXPECT_NE(FineVolume(*block), before);
    }
    // A smaller radius takes less off a wider block.
    EXPECT_NEAR(100.0 * 70 * 40 - FineVolume(*block), (1 - kPi / 4) * 36 * 100, 0.03 * (1 - kPi / 4) * 36 * 100);

    // The rounded solid with its steps saves and loads to the same bytes and
    // the loaded one replays to the same faces.
    const std::string path = PathOf("fillet.wrk"), again = PathOf("fillet_again.wrk");
    ASSERT_TRUE(doc.OnSaveDocument(path.c_str()));
    CVexoDoc loaded;
    ASSERT_TRUE(loaded.OnOpenDocument(path.c_str()));
    ASSERT_TRUE(loaded.OnSaveDocument(again.c_str()));
    EXPECT_TRUE(ReadAll(path) == ReadAll(again));
    auto* back = dynamic_cast<CSolid*>(loaded.GetFigure(CPartID(), block->m_ID));
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->GetNumFunctions(), 2);
    auto* record = dynamic_cast<CParamDataFillet*>(DynamicDowncast<CParamFunction>(back->GetFunction(1))->GetParamData());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->m_IdRadius, r->m_Id);
    ASSERT_EQ(back->Rebuild(1), 0);
    ASSERT_EQ(back->GetSurfaceCount(), block->GetSurfaceCount());
    for (int i = 0; i < back->GetSurfaceCount(); ++i) EXPECT_EQ(back->GetSurface(i)->ID, block->GetSurface(i)->ID);
    EXPECT_NEAR(FineVolume(*back), FineVolume(*block), 1e-6);
}

// The seeds of the clone and composite records' fuzz corpus, written when
// asked (VEXO_WRITE_CLONE_SEEDS=<folder>): the first byte chooses the record
// (0 a clone, 1 a composite); damaged copies follow.
TEST_F(Clones, CorpusSeeds)
{
    const char* folder = std::getenv("VEXO_WRITE_CLONE_SEEDS");
    if (!folder) GTEST_SKIP() << "seeds are written only when asked";
    auto write = [&](const char* name, BYTE kind, const std::vector<BYTE>& bytes) {
        std::FILE* f = std::fopen((std::string(folder) + "/" + name).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputc(kind, f);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    };
    CClone* clone = AddClone(block, CPoint3d(1, 0, 0), 200);
    const std::vector<BYTE> c = Store(*clone);
    write("clone", 0, c);
    write("clone_cut", 0, std::vector<BYTE>(c.begin(), c.begin() + static_cast<long>(c.size() / 2)));
    CComplexFigure fig;
    const CPoint3d a[2] = {CPoint3d(0, 0, 0), CPoint3d(10, 0, 0)};
    fig.AddMember(new CLineFig(a, 2));
    fig.AddMember(new CLineFig(a, 2));
    const std::vector<BYTE> f = Store(fig);
    write("composite", 1, f);
    write("composite_cut", 1, std::vector<BYTE>(f.begin(), f.begin() + static_cast<long>(f.size() * 2 / 3)));
    CComplexFigure empty;
    write("composite_empty", 1, Store(empty));
}
