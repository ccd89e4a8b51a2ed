// The constraint model inside a document: references resolve to the sketch
// and its segments by id, records store byte for byte, the kinds delegate to
// their segments.
#include "../curves_segments/segment_fixture.h"
#include "../document/doc_fixture.h"

#include "document/figure.h"
#include "platform/archive.h"
#include "platform/file.h"
#include "sketch/constraint_kinds.h"

#include <string>

using namespace segtest;

namespace {

// A sketch that is a document figure.
class SketchFigure : public CFigure, public CLinkSketch {
public:
    // The sketch and the figure are one object, so the owner that a constraint reference has to
    // name is this figure itself.
    CFigure* GetOwnerFigure() override { return this; }
    // Answers 1 for a null reference, in line with the failure code of the other figure lookups.
    int GetPoint(const CSelectPrim* prim, CPoint3d& out) override { return prim ? GetPointOfRef(*prim, out) : 1; }
    BOOL IsEmpty() override { return m_Links.empty(); }
};

// Constraints hold references and not pointers, so a sketch has to be in the document before they
// can resolve. AddSketch does both steps; tests that need arcs build the sketch by hand and call
// AddFigure themselves.
class InDocument : public doctest::ActiveDocTest {
protected:
    // A sketch figure through the points, added to the document.
    SketchFigure* AddSketch(std::initializer_list<CPoint3d> pts)
    {
        auto* f = new SketchFigure;
        std::vector<CPoint3d> v(pts);
        // N points make N - 1 segments, each starting where the one before ended. Writing i + 1 <
        // size instead of i < size - 1 keeps an empty list from wrapping the unsigned size; fewer
        // than two points give a sketch without segments.
        for (size_t i = 0; i + 1 < v.size(); ++i) f->AddLink(new CLinkLine(v[i], v[i + 1]));
        EXPECT_EQ(doc.AddFigure(f), 0);
        return f;
    }
    // Index 0 is the start of the segment and 1 its end. SubIndex takes the id of the segment and
    // not its position, so the reference stays right when segments are inserted before it.
    static CSelectPrim Node(const SketchFigure* f, const CLinkLine* link, int index)
    {
        CSelectPrim prim;
        prim.SetFigure(static_cast<const CFigure*>(f));
        prim.SubIndex = link->m_id;
        prim.Index = index;
        prim.Kind = 10;
        return prim;
    }
};

using Bytes = std::vector<BYTE>;

// The archive is closed and destroyed before the bytes are read, because it buffers its output and
// the file is complete only after the flush.
Bytes Store(const CObject* obj)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        ar.WriteObject(obj);
        ar.Close();
    }
    return file.Data();
}

// The caller owns the returned object. ReadObject is asked for the base class, so any constraint
// kind derived from it can be read and the caller finds out the real kind afterwards.
CObject* Load(const Bytes& bytes)
{
    CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
    CArchive ar(&file, CArchive::load);
    CObject* obj = ar.ReadObject(RUNTIME_CLASS(CConstraint));
    ar.Close();
    return obj;
}

}  // namespace

TEST_F(InDocument, ReferencesFindTheSketchAndTheSegmentById)
{
    SketchFigure* f = AddSketch({P(0, 0), P(10, 0), P(10, 10)});
    f->InsertLink(0, new CLinkLine(P(-5, 0), P(0, 0)));  // ids no longer positions
    // After the insertion position 2 holds (10, 0)-(10, 10), which was at position 1 when it got
    // its id. A lookup that took the id for a position would find another segment and fail here.
    CLinkLine* target = f->GetLink(2);
    CConstraint c;
    c.m_Prim = Node(f, target, 1);
    // SketchFigure has two bases, whose addresses inside the object may differ. The casts make
    // each comparison use the base that the lookup returns.
    EXPECT_EQ(c.GetFigure(), static_cast<CFigure*>(f));
    EXPECT_EQ(c.GetSketch(), static_cast<CLinkOwner*>(f));
    EXPECT_EQ(c.GetElement(), target);
    EXPECT_EQ(c.GetPointIndex(), 1);

    // A constraint whose sketch left the document resolves nothing and
    // answers failure.
    CConstraintTouch orphan(c.m_Prim, CSelectPrim());
    // No figure in this document has this ID, so the reference is dangling. Check then answers 1,
    // which is distinct from the 2 it gives for a constraint that resolves but is not met.
    orphan.m_Prim.ID = 9999;
    EXPECT_EQ(orphan.GetElement(), nullptr);
    EXPECT_EQ(orphan.Check(nullptr), 1);
    EXPECT_EQ(orphan.Enforce(nullptr), 1);
    EXPECT_EQ(orphan.IsUpdated(), 0);
}

TEST_F(InDocument, SettlingWaitsForAnotherConstraintOnTheSameNode)
{
    SketchFigure* f = AddSketch({P(0, 0), P(10, 0), P(10, 10)});
    auto* first = new CConstraint;
    first->m_Kind = CONSTR_X_CONST;
    first->m_Prim = Node(f, f->GetLink(1), 0);
    auto* second = new CConstraint;
    second->m_Kind = CONSTR_Y_CONST;
    // Copying the reference puts both constraints on the same node, the start of the second
    // segment at (10, 0).
    second->m_Prim = first->m_Prim;
    f->AddConstraint(first);
    f->AddConstraint(second);
    EXPECT_EQ(first->IsSettled(), 0);
    // The flag is set by hand, without solving, so the change in the answer of first can come only
    // from the state of second.
    second->Updated = 1;
    EXPECT_EQ(first->IsSettled(), 1);
    // Outside any sketch a constraint is always settled.
    CConstraint loose;
    EXPECT_EQ(loose.IsSettled(), 1);
}

TEST_F(InDocument, TangencyBaseNamesTheNeighbouringArcById)
{
    auto* f = new SketchFigure;
    f->AddLink(new CLinkLine(P(-20, 5), P(-10, 5)));
    f->AddLink(new TestArc(P(-5, 0), P(0, 0), P(0, 5)));
    f->AddLink(new CLinkLine(P(0, 5), P(20, 5)));
    ASSERT_EQ(doc.AddFigure(f), 0);
    // Shifts the arc to position 2 and the line to position 3 while both keep their ids. The
    // assertion below makes sure that the id and the position of the arc really differ; otherwise
    // the test could not tell them apart.
    f->InsertLink(0, new CLinkLine(P(-30, 5), P(-20, 5)));
    CLinkLine* arc = f->GetLink(2);
    CLinkLine* line = f->GetLink(3);
    ASSERT_NE(arc->m_id, 2);
    CConstraintTantoCr t(Node(f, line, 0));
    const CSelectPrim base = t.GetBasePrim();
    EXPECT_EQ(base.SubIndex, arc->m_id);
    // The line starts at (0, 5), where the arc ends, so the base is node 1 of the arc.
    EXPECT_EQ(base.Index, 1);
    EXPECT_EQ(t.Check(nullptr), 0);  // (0, 5) to (20, 5) touches the circle
    LINE_2P locus;
    EXPECT_EQ(t.GetLocusLine(locus, nullptr), 0);
    // Putting the arc centre (0, 0) into the line equation leaves |c|, which is the distance from
    // the centre when (a, b) has unit length. It must equal the radius 5.
    EXPECT_NEAR(std::fabs(locus.a * 0 + locus.b * 0 + locus.c), 5.0, 1e-9);  // tangent to the arc's circle
    // The line now runs from (1, 7) to (20, 5) and passes about 7.07 from the centre instead of 5,
    // so Check answers 2 until Enforce has moved it back.
    line->SetPoint(0, P(1, 7), 1);
    EXPECT_EQ(t.Check(nullptr), 2);
    EXPECT_EQ(t.Enforce(nullptr), 0);
    EXPECT_EQ(t.IsUpdated(), 1);
    EXPECT_EQ(t.Check(nullptr), 0);
}

TEST_F(InDocument, Tanto2CheckJudgesAnInnerTangentAsInner)
{
    auto* f = new SketchFigure;
    f->AddLink(new TestArc(P(-5, 0), P(0, 0), P(0, 5)));
    // Both arcs have radius 5, with centres (0, 0) and (20, 0). The line crosses the line of
    // centres at (10, 0), leaving the centres on opposite sides, which is what makes the tangent
    // an inner one.
    f->AddLink(new CLinkLine(P(1, 6), P(19, -6)));
    f->AddLink(new TestArc(P(20, -5), P(20, 0), P(25, 0)));
    ASSERT_EQ(doc.AddFigure(f), 0);
    // This constraint is never added to the sketch, so the test owns it and must delete it.
    std::unique_ptr<CLinkConstraint> made(f->GetLink(1)->AddTangentConstraint());
    auto* c = dynamic_cast<CConstraintTanto2*>(made.get());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->m_Prim.ID, f->m_ID);
    EXPECT_EQ(c->m_Side, 1);
    EXPECT_EQ(c->m_Option1, 0);
    EXPECT_EQ(c->Check(nullptr), 0);
    // Enforcing a constraint that is already met must succeed and leave it met.
    EXPECT_EQ(c->Enforce(nullptr), 0);
    EXPECT_EQ(c->Check(nullptr), 0);
}

TEST_F(InDocument, NodeLinkedMovesTheOtherSketchsNode)
{
    SketchFigure* a = AddSketch({P(0, 0), P(10, 0)});
    SketchFigure* b = AddSketch({P(0, 5), P(7, 5)});
    CConstraintNodeLinked c;
    c.m_Prim = Node(a, a->GetLink(0), 1);
    c.m_Prim2 = Node(b, b->GetLink(0), 1);
    EXPECT_EQ(c.Check(nullptr), 2);
    // The node of m_Prim is the fixed one and the node of m_Prim2 moves: the end of b goes from
    // (7, 5) to (10, 0).
    EXPECT_EQ(c.Enforce(nullptr), 0);
    ExpectNear(b->GetLink(0)->PointXYZ(1), P(10, 0));
    EXPECT_EQ(c.Check(nullptr), 0);
    // Writes the coordinate directly, past the constraint, to bracket the tolerance: a gap of
    // 0.0002 still counts as linked and 0.00031 does not.
    b->GetLink(0)->GetPoint(1)->x = 10.0002;
    EXPECT_EQ(c.Check(nullptr), 0);
    b->GetLink(0)->GetPoint(1)->x = 10.00031;
    EXPECT_EQ(c.Check(nullptr), 2);
}

TEST_F(InDocument, TheSketchSolvesThroughItsConstraintsInTheDocument)
{
    SketchFigure* f = AddSketch({P(0, 0), P(10, 0), P(10, 10), P(0, 10)});
    // Asks for y = 15 at the end of the second segment, which starts out at (10, 10). The third
    // segment begins at the same node, so its start has to follow or the outline would break open.
    f->AddConstraint(LocusConstraint::Y(f->GetLink(1), 1, 15));
    EXPECT_EQ(f->Solve(nullptr), 0);
    ExpectNear(f->GetLink(1)->PointXYZ(1), P(10, 15));
    ExpectNear(f->GetLink(2)->PointXYZ(0), P(10, 15));
}

TEST_F(InDocument, ASplitMakesItsSmoothNodesSmoothAgain)
{
    auto* f = new SketchFigure;
    f->AddLink(new TestArc(P(-5, 0), P(0, 0), P(0, 5)));
    f->AddLink(new CLinkLine(P(0, 5), P(20, 5)));
    ASSERT_EQ(doc.AddFigure(f), 0);
    auto* smooth = new CConstraintNodeSmooth(Node(f, f->GetLink(1), 0));
    smooth->m_Side = 1;  // the tangent point at the top of the arc
    f->AddConstraint(smooth);
    // The split point lies 3 above the line on purpose. The first half would run from (0, 5) to
    // (10, 8) and leave the arc at an angle; the smooth node makes it horizontal again, which
    // brings the new node down to (10, 5).
    EXPECT_EQ(f->SplitLinkAt(1, P(10, 8)), 0);
    ASSERT_EQ(f->GetLinkCount(), 3);
    EXPECT_EQ(f->m_Unmet, nullptr);
    EXPECT_EQ(smooth->IsUpdated(), 1);
    // The constraint must refer to the first half, since that is the piece which still meets the
    // arc at (0, 5).
    EXPECT_EQ(smooth->m_Prim.SubIndex, f->GetLink(1)->m_id);
    EXPECT_EQ(smooth->Check(nullptr), 0);
    ExpectNear(f->GetLink(1)->PointXYZ(0), P(0, 5), 1e-9);
    ExpectNear(f->GetLink(1)->PointXYZ(1), P(10, 5), 1e-9);
}

TEST_F(InDocument, SegmentGripsGoToTheActiveDocumentAndChainTheirDrags)
{
    SketchFigure* f = AddSketch({P(0, 0), P(10, 0)});
    static int chained = 0;
    // The initialiser of a static runs only once per process, so the count is reset for repeated
    // runs. It is static because the lambda captures nothing and could not reach an ordinary local
    // variable.
    chained = 0;
    CLinkGripRequest request;
    request.prim.SetFigure(static_cast<const CFigure*>(f));
    request.chained = [](CSelectPrim&, const CPoint3d&, double) -> BYTE {
        ++chained;
        return 1;
    };
    // The number returned must agree with the grips that arrived in the document, although the
    // segment is not handed the document here.
    EXPECT_EQ(f->GetLink(0)->AddGrips(request), 2);
    EXPECT_EQ(doc.GetGripCount(), 2);
    CSelectPrim prim = Node(f, f->GetLink(0), 1);
    // The move is made through a reference alone; the callback given with the grips must run
    // exactly once for it.
    EXPECT_EQ(LinkGripMoved(prim, P(1, 0, 0), 2.0), 1);
    EXPECT_EQ(chained, 1);
    doc.ClearGrips();
}

// ---- Records and text ------------------------------------------------------------------------------

TEST(ConstraintRecords, Tanto2StoresItsOptionsAfterTheReference)
{
    CConstraintTanto2 c;
    c.m_Side = 3;
    c.m_Prim.ID = 0x01020304;
    c.m_Prim.SubIndex = 5;
    c.m_Prim.Index = 1;
    c.m_Prim.Kind = 10;
    c.m_Option1 = 1;
    c.m_Option2 = 2;
    c.Updated = 1;  // never stored
    const Bytes bytes = Store(&c);
    const std::string name = "CConstraintTanto2";
    // Six bytes come before the class name: the new-class tag, the schema and the name length, two
    // bytes each. With the 17 letters of this name head is 23, and the whole record is 23 + 2 + 1
    // + 48 + 2 = 76 bytes.
    const size_t head = 6 + name.size();
    ASSERT_EQ(bytes.size(), head + 2 + 1 + 48 + 2);
    EXPECT_EQ(std::string(bytes.begin() + 6, bytes.begin() + static_cast<long>(head)), name);
    // A two-byte value, low byte first, followed by m_Side in a single byte. The options are the
    // last two bytes, so they are checked from the end of the record.
    EXPECT_EQ(bytes[head], 8);
    EXPECT_EQ(bytes[head + 1], 0);
    EXPECT_EQ(bytes[head + 2], 3);
    EXPECT_EQ(bytes[bytes.size() - 2], 1);
    EXPECT_EQ(bytes[bytes.size() - 1], 2);
    std::unique_ptr<CObject> back(Load(bytes));
    auto* t = dynamic_cast<CConstraintTanto2*>(back.get());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->m_Option1, 1);
    EXPECT_EQ(t->m_Option2, 2);
    // The flag was 1 when the record was written, so 0 here shows that it does not travel with the
    // record.
    EXPECT_EQ(t->IsUpdated(), 0);
    EXPECT_EQ(Store(t), bytes);
}

TEST(ConstraintRecords, EveryKindRoundTripsByteForByte)
{
    CSelectPrim a, b;
    a.ID = 3;
    a.SubIndex = 2;
    a.Index = 1;
    a.PartID.PushLevel(4);
    b.ID = 8;
    b.Kind = 2;
    CConstraintMirror mirror;
    mirror.m_Prim = a;
    mirror.m_Prim2 = b;
    CConstraintTouch touch(a, b);
    CConstraintNodeLinked linked;
    linked.m_Prim = a;
    linked.m_Prim2 = b;
    CConstraintTantoCr tanto(a);
    CConstraintNodeSmooth smooth(a);
    CConstraint base;
    base.m_Prim = a;
    // The references differ in ID, segment, node, kind and part path, so a field that was dropped
    // or swapped in storing would show up. The plain base class is included as a kind of its own.
    const CConstraint* all[] = {&mirror, &touch, &linked, &tanto, &smooth, &base};
    for (const CConstraint* c : all) {
        const Bytes bytes = Store(c);
        std::unique_ptr<CObject> back(Load(bytes));
        ASSERT_NE(back, nullptr);
        // The bytes alone are not enough: the object read back must also have the same runtime
        // class, or it would behave as another constraint.
        EXPECT_EQ(back->GetRuntimeClass(), c->GetRuntimeClass());
        EXPECT_EQ(Store(back.get()), bytes) << c->GetRuntimeClass()->m_lpszClassName;
        // A clone is the same constraint, never updated.
        std::unique_ptr<CConstraint> clone(c->Clone());
        EXPECT_EQ(Store(clone.get()), bytes);
        EXPECT_EQ(clone->IsUpdated(), 0);
    }
}

TEST(ConstraintRecords, TextLinesAndReferenceEquality)
{
    CConstraintTouch touch;
    touch.m_Prim.Index = 1;
    CMemFile out;
    touch.WriteText(&out);
    const Bytes bytes = out.Data();
    // The text is compared exactly, with its double spaces, the blank before the line end and the
    // CR LF pair. A touch constraint prints no kind name, while the tangency below does.
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "  Updated=0  Mv_pnt=1 \r\n");
    // Nothing is expected of the result; the call only has to return when there is no file to
    // write to.
    touch.WriteText(nullptr);

    CConstraintTantoCr t;
    t.Updated = 1;
    CMemFile out2;
    t.WriteText(&out2);
    const Bytes b2 = out2.Data();
    EXPECT_EQ(std::string(b2.begin(), b2.end()), " CONSTR_TANTO_CR Updated=1  Mv_pnt=0 \r\n");

    CSelectPrim p;
    p.SubIndex = 4;
    CConstraint c;
    c.m_Prim = p;
    EXPECT_EQ(c.RefersTo(p), 1);
    p.Kind = 10;
    EXPECT_EQ(c.RefersTo(p), 0);  // differs only in type
    p.Kind = 0;
    p.PartID.m_Depth = 3;         // the depth is not compared
    EXPECT_EQ(c.RefersTo(p), 1);
}

TEST(ConstraintRecords, ANegativeSegmentIdIsReportedButKept)
{
    // Has to exist before the constraint is built, because the message is raised inside the
    // constructor.
    MessageCapture sink;
    CSelectPrim p;
    p.SubIndex = -1;
    CConstraintNodeSmooth s(p);
    EXPECT_TRUE(sink.Saw("m_ip2.num_line<0"));
    EXPECT_EQ(s.GetKind(), CONSTR_SMOOTH);
}
