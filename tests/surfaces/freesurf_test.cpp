// The free surface figure: its record in a document (with cut-outs), names
// and copies, the empty figure the document refuses, offsets, picked edges
// found again by identifier, node moves and transforms.
#include "../document/doc_fixture.h"
#include "surface_test_util.h"

#include "curves/figures/cubspline.h"
#include "document/undo.h"
#include "surfaces/freesurf.h"

#include <cstring>
#include <memory>

using namespace doctest;

namespace {

// Fixture for figures that live in an open document. AddCurved hands the new surface to the
// document and returns it as a plain pointer that the test must not delete; it returns null when
// the document refuses it, so each caller asserts on that first.
class FreeSurfaceDocument : public ActiveDocTest {
protected:
    // A 4 x 3 curved grid of 30 x 20 as a new figure of the document.
    CFreeSurface* AddCurved()
    {
        auto* s = new CFreeSurface;
        // Heights depend on i alone and are symmetric about x = 15: 2.25, 0.25, 0.25, 2.25 for i =
        // 0 to 3.
        MakeGrid(*s, 4, 3, [](int i, int j) { return CPoint3d(i * 10.0, j * 10.0, (i - 1.5) * (i - 1.5)); });
        // A nonzero result means the document did not take the figure, so it is still ours to
        // delete.
        if (doc.AddFigure(s)) {
            delete s;
            return nullptr;
        }
        return s;
    }
};

// Serializes one figure into memory, so that two figures can be compared by every byte they write.
// The archive is closed and gone before the data is read, because it may still hold buffered bytes
// until then.
std::vector<BYTE> FigureRecord(CFreeSurface& s)
{
    CMemFile f;
    {
        CArchive ar(&f, CArchive::store);
        s.Serialize(ar);
        ar.Close();
    }
    return f.Data();
}

}  // namespace

TEST_F(FreeSurfaceDocument, SurfaceWithCutoutsSavesAndReloadsToTheSameRecord)
{
    CFreeSurface* s = AddCurved();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->m_Type, FIG_TYPE_FREE_SURFACE);
    EXPECT_EQ(s->GetFigureColor(), 0xAF8FB0u);
    EXPECT_EQ(s->m_Name, CString(FormatString("Surface %d", static_cast<int>(s->m_ID))));
    // Two holes: two cut-out groups, each with its edges.
    ASSERT_EQ(s->CutHole(CPoint3d(8, 8, 0), CPoint3d(0, 0, 1), 3.0), 0);
    // The holes must stay apart to give two groups: the centres are about 14.6 from each other,
    // the radii add up to 5.
    ASSERT_EQ(s->CutHole(CPoint3d(22, 12, 0), CPoint3d(0, 0, 1), 2.0), 0);
    ASSERT_EQ(s->m_Cutout.size(), 2u);
    s->SetColor(0x123456);
    s->m_Flip = 1;
    s->m_MapSize = 250.0f;
    // Taken after the last change to the figure; the reloaded one is compared with these bytes
    // further down.
    const std::vector<BYTE> record = FigureRecord(*s);

    const std::string path = PathOf("surface.wrk");
    ASSERT_TRUE(doc.OnSaveDocument(path.c_str()));
    const Bytes saved = ReadFile(path);
    CVexoDoc loaded;
    ASSERT_TRUE(loaded.OnOpenDocument(path.c_str()));
    auto* back = dynamic_cast<CFreeSurface*>(loaded.GetFigure(CPartID(), s->m_ID));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->m_Name, s->m_Name);
    EXPECT_EQ(back->GetFigureColor(), 0x123456u);
    // The qualified name reads the surface base's own colour, so the check does not rest on what
    // GetFigureColor reports.
    EXPECT_EQ(back->CSurface::m_Color, 0x123456u);
    ASSERT_EQ(back->m_np, 4);
    ASSERT_EQ(back->m_nl, 3);
    // Bitwise over all 4 x 3 nodes, so even a rounding difference fails. The grid sizes are
    // asserted first, since a smaller grid would be read past its end.
    EXPECT_EQ(std::memcmp(back->m_Nodes, s->m_Nodes, sizeof(SSurfaceNode) * 12), 0);
    ASSERT_EQ(back->m_Cutout.size(), 2u);
    EXPECT_EQ(back->m_Cutout[1]->GetCount(), s->m_Cutout[1]->GetCount());
    EXPECT_EQ(back->m_Edge.size(), s->m_Edge.size());
    EXPECT_EQ(FigureRecord(*back), record);
    // Kept area shows the holes came back as holes.
    EXPECT_NEAR(back->GetKeptArea(120), s->GetKeptArea(120), 1e-9);
    const std::string again = PathOf("again.wrk");
    ASSERT_TRUE(loaded.OnSaveDocument(again.c_str()));
    EXPECT_EQ(ReadFile(again), saved);
}

TEST_F(FreeSurfaceDocument, EmptySurfacesAreRefused)
{
    struct Case {
        int np, nl;
    };
    const int figures = doc.GetNumFigure(0);
    // 0 x 0 never gets a grid at all; the other two have nodes, but only a single row of them in
    // one direction, which spans no surface. 2 x 2 below is accepted.
    for (Case c : {Case{0, 0}, Case{1, 3}, Case{3, 1}}) {
        auto* s = new CFreeSurface;
        if (c.np && c.nl) {
            ASSERT_EQ(s->Create(c.np, c.nl), 0);
            // The nodes are distinct, (0, 0, 0), (10, 5, 0), (20, 10, 0), so it is not coinciding
            // points that make the figure empty.
            for (int k = 0; k < c.np * c.nl; ++k) s->GetNode(k)->SetPoint(CPoint3d(k * 10.0, k * 5.0, 0));
        }
        EXPECT_TRUE(s->IsEmpty()) << c.np << " x " << c.nl;
        EXPECT_NE(doc.AddFigure(s), 0) << c.np << " x " << c.nl;
        // A refused figure stays with the caller. The accepted one below belongs to the document
        // and is not deleted here.
        delete s;
    }
    EXPECT_EQ(doc.GetNumFigure(0), figures);
    auto* two = new CFreeSurface;
    MakeFlatGrid(*two, 2, 2);
    EXPECT_FALSE(two->IsEmpty());
    EXPECT_EQ(doc.AddFigure(two), 0);
    EXPECT_EQ(doc.GetNumFigure(0), figures + 1);
}

TEST_F(FreeSurfaceDocument, CopiesKeepNameAndColourAndOwnTheirLines)
{
    CFreeSurface* s = AddCurved();
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->CutHole(CPoint3d(15, 10, 0), CPoint3d(0, 0, 1), 3.0), 0);
    s->SetColor(0x00FF00);
    s->m_Name = "Крыло";
    // TRUE keeps the source's id. The FALSE copy is made second, and m_LastCopy must name that
    // one. Neither copy is added to the document, so the test owns both.
    std::unique_ptr<CFigure> kept(s->Clone(TRUE));
    std::unique_ptr<CFigure> fresh(s->Clone(FALSE));
    auto* k = dynamic_cast<CFreeSurface*>(kept.get());
    auto* f = dynamic_cast<CFreeSurface*>(fresh.get());
    ASSERT_NE(k, nullptr);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(k->m_ID, s->m_ID);
    EXPECT_EQ(s->m_LastCopy, f);
    for (CFreeSurface* c : {k, f}) {
        EXPECT_EQ(c->m_Name, CString("Крыло"));
        EXPECT_EQ(c->GetFigureColor(), 0x00FF00u);
        EXPECT_EQ(c->m_Type, FIG_TYPE_FREE_SURFACE);
        ASSERT_EQ(c->m_Cutout.size(), 1u);
        // The pointers must differ: with shared cut-outs or nodes, moving or destroying a copy
        // would reach into the source.
        EXPECT_NE(c->m_Cutout[0], s->m_Cutout[0]);
        EXPECT_NE(c->m_Nodes, s->m_Nodes);
    }
    // Moving the copy leaves the source where it was.
    f->Move(CPoint3d(0, 0, 1), 7.0);
    // Node (2, 1) starts at z = 0.25, so the copy's is at 7.25 while the source's stays. MoveTo
    // then shifts by the difference of its two points, here 3 along x.
    EXPECT_NEAR(f->GetNodeAt(2, 1)->z, s->GetNodeAt(2, 1)->z + 7.0, 1e-12);
    f->MoveTo(CPoint3d(0, 0, 0), CPoint3d(3, 0, 0));
    EXPECT_NEAR(f->GetNodeAt(2, 1)->x, s->GetNodeAt(2, 1)->x + 3.0, 1e-12);
    // A new surface gets its own name after its id.
    auto* other = new CFreeSurface(static_cast<const CSurface&>(*s));
    EXPECT_EQ(other->m_Name, CString(FormatString("Surface %d", static_cast<int>(other->m_ID))));
    EXPECT_EQ(other->GetFigureColor(), 0xAF8FB0u);
    delete other;
}

TEST_F(FreeSurfaceDocument, OffsetFigure)
{
    // A flat surface: the offset lies the distance above along the normal.
    auto* s = new CFreeSurface;
    MakeFlatGrid(*s, 3, 3);
    ASSERT_EQ(doc.AddFigure(s), 0);
    SSurfacePoint p;
    // Parameters count from 1, so (2, 2) is the middle node of the 3 x 3 grid. On a flat surface
    // its normal holds for all nine nodes, and taking it from the surface keeps the check
    // independent of which way the sheet faces.
    ASSERT_EQ(s->EvaluateFull(2, 2, p, 3), 0);
    std::unique_ptr<CFreeSurface> off(s->MakeOffset(5.0));
    ASSERT_NE(off, nullptr);
    EXPECT_EQ(off->m_Name, CString("Offset  5.00"));
    EXPECT_EQ(off->CSurface::m_Color, 0xAF8FB0u);
    for (int k = 0; k < 9; ++k)
        EXPECT_TRUE(NearPoint(off->GetNode(k)->Point(), s->GetNode(k)->Point() + p.N * 5.0, 1e-9)) << k;
    // Too large a distance gives null in either direction, so there is nothing to free.
    EXPECT_EQ(s->MakeOffset(100001.0), nullptr);
    EXPECT_EQ(s->MakeOffset(-200000.0), nullptr);
}

TEST_F(FreeSurfaceDocument, PickedEdgeIsFoundByItsIdentifier)
{
    auto* s = new CFreeSurface;
    MakeFlatGrid(*s, 2, 2);
    ASSERT_EQ(doc.AddFigure(s), 0);
    ASSERT_EQ(s->BuildEdges(), 0);
    ASSERT_GE(s->GetEdgeCount(), 4);
    // The last edge is picked because removing the first one shifts its position: with four edges
    // it goes from 3 to 2, while its ID stays.
    CTrimLine* last = s->GetEdge(s->GetEdgeCount() - 1);
    CSelectPrim prim;
    prim.SetFigure(static_cast<CFigure*>(s));
    // Index carries the edge's ID here, not its position in the list.
    prim.Index = last->ID;
    CPoint3d a, b;
    ASSERT_EQ(s->GetLine(&prim, a, b), 0);
    // Copied because the next GetLine writes into a and b again.
    const CPoint3d wantA = a, wantB = b;
    // The first edge goes; the picked one is still found by its id.
    ASSERT_EQ(s->RemoveEdge(0), 0);
    ASSERT_EQ(s->GetLine(&prim, a, b), 0);
    EXPECT_EQ(a, wantA);
    EXPECT_EQ(b, wantB);
    // No edge has this ID, so the lookup fails instead of falling back on a position.
    prim.Index = 9999;
    EXPECT_EQ(s->GetLine(&prim, a, b), 1);
    // A record of another figure is refused with its message.
    prim.Index = last->ID;
    // The edge ID is valid again, which leaves the wrong figure ID as the only reason for the
    // refusal.
    prim.ID = s->m_ID + 1;
    EXPECT_EQ(s->GetLine(&prim, a, b), 1);
    EXPECT_TRUE(sink.Saw("line->ID!=m_ID!"));
}

TEST_F(FreeSurfaceDocument, MovingANodeRebuildsAndRefusesIndicesPastTheGrid)
{
    CFreeSurface* s = AddCurved();
    ASSERT_NE(s, nullptr);
    // Edges have to exist before the move; otherwise finding none afterwards would prove nothing.
    s->BuildEdges();
    ASSERT_FALSE(s->m_Edge.empty());
    CSelectPrim prim;
    prim.SetFigure(static_cast<CFigure*>(s));
    prim.SubIndex = 5;  // node (1, 1)
    // SubIndex counts along i first: 1 * 4 + 1 = 5. The node goes from z = 0.25 to 12 with x and y
    // unchanged.
    ASSERT_EQ(s->MoveKnot(&prim, CPoint3d(10, 10, 12), nullptr), 0);
    CPoint3d p;
    ASSERT_EQ(s->GetPoint(&prim, p), 0);
    EXPECT_EQ(p, CPoint3d(10, 10, 12));
    SSurfacePoint at;
    // Node (1, 1) lies at parameters (2, 2). Evaluating there shows that the surface itself passes
    // through the new point, not just that the stored node changed.
    ASSERT_EQ(s->EvaluateFull(2.0, 2.0, at, 3), 0);
    EXPECT_TRUE(NearPoint(at.P, CPoint3d(10, 10, 12), 1e-9));
    // Edges and tessellation describe the old shape, so the move has to discard both.
    EXPECT_TRUE(s->m_Edge.empty());
    EXPECT_EQ(s->m_Tessellated, 0u);
    // The 4 x 3 grid has indices 0 to 11, so 12 is the first one past it; moving and reading must
    // both refuse it.
    prim.SubIndex = 12;
    EXPECT_EQ(s->MoveKnot(&prim, CPoint3d(), nullptr), 1);
    EXPECT_EQ(s->GetPoint(&prim, p), 1);
}

TEST_F(FreeSurfaceDocument, UndoOfAnAddedSurfaceTakesItOut)
{
    CFreeSurface* s = AddCurved();
    ASSERT_NE(s, nullptr);
    // Steps are counted relative to this value, so whatever adding the figure recorded does not
    // matter.
    const int steps = doc.GetUndo()->GetNumSteps();
    doc.WriteUndo(s, 2);
    EXPECT_EQ(doc.GetUndo()->GetNumSteps(), steps + 1);
    // The id is copied first, since s must not be used once the undo has taken the figure out.
    const DWORD id = s->m_ID;
    doc.GetUndo()->Undo();
    EXPECT_EQ(doc.GetFigure(CPartID(), id), nullptr);
    // Undo uses up the step it reverses, so the count is back where it was before WriteUndo.
    EXPECT_EQ(doc.GetUndo()->GetNumSteps(), steps);
}
