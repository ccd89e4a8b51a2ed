// Drawing views: the view systems, projection of solids with hidden edges
// removed, live views of curves, the stored record, auxiliary and detail
// views and callouts.
#include "../document/doc_fixture.h"
#include "../solids/solid_shapes.h"

#include "curves/figures/circle3d.h"
#include "curves/figures/linefig.h"
#include "curves/pointlist/line2d.h"
#include "drafting/callout.h"
#include "drafting/viewdraft.h"
#include "platform/archive.h"
#include "platform/file.h"
#include "surfaces/freesurf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace {

using Bytes = std::vector<BYTE>;

struct Writer {
    Bytes out;
    template <class T>
    Writer& Raw(T v)
    {
        BYTE b[sizeof(T)];
        std::memcpy(b, &v, sizeof(T));
        out.insert(out.end(), b, b + sizeof(T));
        return *this;
    }
    Writer& B(BYTE v) { return Raw(v); }
    Writer& W(WORD v) { return Raw(v); }
    Writer& D(DWORD v) { return Raw(v); }
    Writer& F(float v) { return Raw(v); }
    Writer& Dbl(double v) { return Raw(v); }
    Writer& P(double x, double y, double z) { return Dbl(x).Dbl(y).Dbl(z); }
    Writer& S(const std::string& s)
    {
        B(static_cast<BYTE>(s.size()));
        out.insert(out.end(), s.begin(), s.end());
        return *this;
    }
};

Bytes StoreRecord(CObject& o)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        o.Serialize(ar);
        ar.Close();
    }
    return file.Data();
}

void LoadRecord(CObject& o, const Bytes& bytes)
{
    CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
    CArchive ar(&file, CArchive::load);
    o.Serialize(ar);
    ar.Close();
}

// Plan bounds of the visible lines.
struct Bounds {
    double xmin = 1e300, xmax = -1e300, ymin = 1e300, ymax = -1e300;
};
Bounds LinesBounds(const CViewDraft& v)
{
    Bounds b;
    for (const CLine2D* l : v.m_Lines)
        for (int k = 0; k < l->np(); ++k) {
            b.xmin = std::min(b.xmin, double(l->m_Points[k].x));
            b.xmax = std::max(b.xmax, double(l->m_Points[k].x));
            b.ymin = std::min(b.ymin, double(l->m_Points[k].y));
            b.ymax = std::max(b.ymax, double(l->m_Points[k].y));
        }
    return b;
}

class Views : public doctest::ActiveDocTest {
protected:
    // A front block 100 x 20 x 50 and, behind it, a smaller block 40 x 20 x 30
    // at x 30-70, y 40-60: seen from the front the small one is hidden whole.
    void AddTwoBlocks()
    {
        auto front = Block(100, 20, 50);
        auto back = Block(40, 20, 30, CPoint3d(30, 40, 0));
        ASSERT_TRUE(front && back);
        frontBlock = front.get();
        ASSERT_EQ(doc.AddFigure(front.release()), 0);
        ASSERT_EQ(doc.AddFigure(back.release()), 0);
    }
    CFigure* frontBlock = nullptr;
    CDraft* NewSheet()
    {
        auto* sheet = new CDraft("Sheet", 0, 1, 1.0);
        EXPECT_EQ(doc.AddDraft(sheet), 0);
        return sheet;
    }
};

}  // namespace

TEST(ViewSystems, KindsMapAModelPoint)
{
    struct Case {
        int kind;
        CPoint3d expected;
    } cases[] = {
        {CViewDraft::kTop, {10, 20, 30}},
        {CViewDraft::kFront, {10, 30, -20}},
        {CViewDraft::kLeft, {30, 20, -10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        CViewDraft v(c.kind);
        CPoint3d p(10, 20, 30);
        p.ToWorld(v.m_ViewCS);
        EXPECT_NEAR(p.x, c.expected.x, 1e-12);
        EXPECT_NEAR(p.y, c.expected.y, 1e-12);
        EXPECT_NEAR(p.z, c.expected.z, 1e-12);
        // A figure taken into the view lands there too.
        CLineFig line(CPoint3d(10, 20, 30), CPoint3d(0, 0, 0));
        line.FromCS(v.m_ViewCS);
        EXPECT_NEAR(line.CLinePoints::GetPoint(0)->DistanceTo(c.expected), 0.0, 1e-12);
    }
}

TEST_F(Views, ProjectedSolidsLoseTheirHiddenEdges)
{
    AddTwoBlocks();
    struct Case {
        int kind;
        Bounds expected;
        // A plan point that only a hidden edge would pass through (none when
        // x is NaN), and one on a visible edge.
        CPoint3d hiddenAt, visibleAt;
    } cases[] = {
        // From the front only the big block's outline: the small block's top
        // edge at height 30 is behind it.
        {CViewDraft::kFront, {0, 100, 0, 50}, {50, 30, 0}, {50, 50, 0}},
        // From the top both blocks show.
        {CViewDraft::kTop, {0, 100, 0, 60}, {NAN, 0, 0}, {50, 60, 0}},
        // From the left (looking along +x, drawing x the height, y the
        // model's y) both show side by side.
        {CViewDraft::kLeft, {0, 50, 0, 60}, {NAN, 0, 0}, {15, 40, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        CViewDraft v(c.kind, &doc);
        ASSERT_EQ(v.Project(&doc), 0) << (sink.messages.empty() ? "" : sink.messages.back().text);
        EXPECT_EQ(v.m_Live, 0);
        EXPECT_EQ(v.m_Sources.GetSize(), 2);
        EXPECT_TRUE(v.m_ScreenRects.empty());
        EXPECT_TRUE(v.m_Polylines.empty());
        ASSERT_FALSE(v.m_Lines.empty());
        const Bounds b = LinesBounds(v);
        EXPECT_NEAR(b.xmin, c.expected.xmin, 1e-3);
        EXPECT_NEAR(b.xmax, c.expected.xmax, 1e-3);
        EXPECT_NEAR(b.ymin, c.expected.ymin, 1e-3);
        EXPECT_NEAR(b.ymax, c.expected.ymax, 1e-3);
        auto passesThrough = [&](const CPoint3d& p) {
            for (const CLine2D* l : v.m_Lines) {
                int seg = 0;
                if (l->PickSegment(p.x, p.y, seg) < 1e-3) return true;
            }
            return false;
        };
        if (!std::isnan(c.hiddenAt.x)) {
            EXPECT_FALSE(passesThrough(c.hiddenAt));
        }
        EXPECT_TRUE(passesThrough(c.visibleAt));
        // The model is back where it was.
        CBoundBox box;
        frontBlock->GetBoundBox(box);
        EXPECT_NEAR(box.YMax, 20, 1e-9);
    }
}

TEST_F(Views, CurvesAloneGiveALiveView)
{
    ASSERT_EQ(doc.AddFigure(new CLineFig(CPoint3d(0, 0, 0), CPoint3d(10, 0, 0))), 0);
    ASSERT_EQ(doc.AddFigure(new CCircle3D(CPoint3d(0, 0, 0), 5)), 0);
    CViewDraft v(CViewDraft::kTop, &doc);
    ASSERT_EQ(v.Project(&doc), 0);
    EXPECT_EQ(v.m_Live, 1);
    EXPECT_TRUE(v.m_Lines.empty());
    EXPECT_EQ(v.m_Sources.GetSize(), 0);
    EXPECT_EQ(v.m_LiveFigures.GetSize(), 2);
    EXPECT_FALSE(v.IsEmpty());
}

// A live view shows the document's figures as they are now: one the user
// deletes (or whose making is undone) is gone from its extents, picks and
// drawing, and comes back with its id.
TEST_F(Views, ALiveViewForgetsADeletedFigure)
{
    auto* line = new CLineFig(CPoint3d(0, 0, 0), CPoint3d(10, 0, 0));
    ASSERT_EQ(doc.AddFigure(line), 0);
    ASSERT_EQ(doc.AddFigure(new CCircle3D(CPoint3d(100, 0, 0), 5)), 0);
    CViewDraft v;
    v.BuildLiveView(&doc);
    ASSERT_EQ(v.m_LiveFigures.GetSize(), 2);
    CBoundBox box;
    v.GetExtents(box);
    EXPECT_NEAR(box.XMin, 0, 1e-9);
    const DWORD id = line->m_ID;
    ASSERT_EQ(doc.RemoveFigure(line), 0);
    delete line;
    v.m_ExtentsValid = 0;
    CBoundBox after;
    v.GetExtents(after);
    EXPECT_NEAR(after.XMin, 95, 1e-9);
    CSelectPrim prim;
    EXPECT_GE(v.PickPoint(CPoint3d(0, 0, 0), &prim), NO_HIT);
    // The same figure made again with its id.
    auto* again = new CLineFig(CPoint3d(0, 0, 0), CPoint3d(10, 0, 0));
    ASSERT_EQ(doc.AddFigure(again), 0);
    again->m_ID = id;
    TouchFigureLists();
    v.m_ExtentsValid = 0;
    v.GetExtents(after);
    EXPECT_NEAR(after.XMin, 0, 1e-9);
}

// A free surface hides what lies under it: a plate 20 x 20 at height 10
// over a line at height 0 leaves the line's two ends in the plan.
TEST_F(Views, FreeSurfacesHideWhatIsBehindThem)
{
    auto* plate = new CFreeSurface;
    plate->Create(2, 2);
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i) plate->GetNodeAt(i, j)->SetPoint(CPoint3d(20.0 * i, 20.0 * j, 10));
    plate->Rebuild(1);
    ASSERT_EQ(doc.AddFigure(plate), 0);
    ASSERT_EQ(doc.AddFigure(new CLineFig(CPoint3d(-10, 10, 0), CPoint3d(30, 10, 0))), 0);
    CViewDraft v(CViewDraft::kTop, &doc);
    ASSERT_EQ(v.Project(&doc), 0);
    EXPECT_EQ(v.m_Live, 0);
    auto covered = [&](double x, double y) {
        for (const CLine2D* l : v.m_Lines) {
            int seg = 0;
            if (l->PickSegment(x, y, seg) < 1e-3) return true;
        }
        return false;
    };
    EXPECT_TRUE(covered(-5, 10));
    EXPECT_TRUE(covered(25, 10));
    EXPECT_FALSE(covered(10, 10));
}

// Picking on the sheet reaches the figures the view shows, placed where the
// view puts them, and names the view in the record.
TEST_F(Views, PicksReachTheFiguresWhereTheViewShowsThem)
{
    auto* line = new CLineFig(CPoint3d(0, 0, 0), CPoint3d(10, 0, 0));
    ASSERT_EQ(doc.AddFigure(line), 0);
    CDraft* sheet = NewSheet();
    auto* v = new CViewDraft(CViewDraft::kTop, &doc);
    ASSERT_EQ(v->Project(&doc), 0);
    sheet->AddView(v);
    v->m_Position = CPoint2f(5, 5);
    CSelectPrim prim;
    EXPECT_LT(v->PickPoint(CPoint3d(15.2, 5.1, 0), &prim), 0.5);
    EXPECT_EQ(prim.ViaView, v->m_ID);
    EXPECT_EQ(prim.ID, line->m_ID);
    CPoint3d at;
    ASSERT_EQ(v->GetPoint(&prim, at), 0);
    EXPECT_NEAR(at.x, 15, 1e-9);
    EXPECT_NEAR(at.y, 5, 1e-9);
    double dist = 0;
    v->m_OutlineShown = 0;
    EXPECT_EQ(v->FindNearestFigure(CPoint3d(10, 5.5, 0), MASK_PICK, dist), line);
    EXPECT_NEAR(dist, 0.5, 1e-9);
    v->m_OutlineShown = 1;
    EXPECT_EQ(v->FindNearestFigure(CPoint3d(10, 5, 0), MASK_PICK, dist), v);
    // A replaced figure is followed; a removed one is no longer shown.
    EXPECT_EQ(v->RemoveFigure(line), 0);
    EXPECT_EQ(v->m_LiveFigures.GetSize(), 0);
    EXPECT_EQ(v->RemoveFigure(line), 1);
}

namespace {
// Counts the strokes a drawing makes.
class StrokeCount : public CDrawDC {
public:
    void MoveTo(int, int) override {}
    void LineTo(int, int) override { ++strokes; }
    int strokes = 0;
};
int Strokes(CViewDraft& v)
{
    StrokeCount dc;
    v.DrawOn(&dc, 0, 0, 1, 1, false);
    return dc.strokes;
}
}  // namespace

// The picture of a projected view is of its model: with the model deleted it
// shows nothing, the undo of the delete shows it again, and a file saved
// after the delete opens without it (and unchanged).
TEST_F(Views, AProjectionOfADeletedModelIsNotDrawn)
{
    AddTwoBlocks();
    CDraft* sheet = NewSheet();
    auto* v = new CViewDraft(CViewDraft::kFront, &doc);
    ASSERT_EQ(v->Project(&doc), 0);
    sheet->AddView(v);
    const int drawn = Strokes(*v);
    ASSERT_GT(drawn, 0);

    std::vector<CFigure*> model;
    for (int i = 0; i < doc.GetNumFigure(0); ++i) model.push_back(doc.Get_Figure_by_index(i));
    for (CFigure* f : model) ASSERT_EQ(doc.RemoveFigure(f), 0);
    EXPECT_EQ(Strokes(*v), 0);
    for (CFigure* f : model) ASSERT_EQ(doc.RestoreFigure(f), 0);
    EXPECT_EQ(Strokes(*v), drawn);

    for (CFigure* f : model) {
        ASSERT_EQ(doc.RemoveFigure(f), 0);
        delete f;
    }
    const std::string path = PathOf("deleted.wrk");
    ASSERT_TRUE(doc.OnSaveDocument(path.c_str()));
    CVexoDoc back;
    ASSERT_TRUE(back.OnOpenDocument(path.c_str()));
    EXPECT_FALSE(back.IsModified());
    ASSERT_EQ(back.m_Drafts.GetSize(), 1);
    auto* backSheet = static_cast<CDraft*>(back.m_Drafts.GetAt(0));
    ASSERT_EQ(backSheet->m_Views.GetSize(), 1);
    auto* backView = DynamicDowncast<CViewDraft>(backSheet->m_Views.GetAt(0));
    ASSERT_NE(backView, nullptr);
    EXPECT_EQ(Strokes(*backView), 0);
}

TEST_F(Views, ReprojectingKeepsTheOldLinesWhenNothingIsLeft)
{
    AddTwoBlocks();
    CViewDraft v(CViewDraft::kFront, &doc);
    ASSERT_EQ(v.Project(&doc), 0);
    const size_t before = v.m_Lines.size();
    // The sources are gone from the document: nothing with faces remains.
    doc.DeleteContents();
    EXPECT_EQ(v.Reproject(), 1);
    EXPECT_EQ(v.m_Lines.size(), before);
}

TEST(ViewRecord, StoresItsFieldsAfterTheFigurePart)
{
    CViewDraft v(CViewDraft::kFront);
    v.m_ID = 6;
    v.m_Sources.Add(new CDraftFigure(5, CPartID()));
    v.m_Dependents.Add(7);
    v.m_Dependents.Add(9);
    v.m_SheetID = 3;
    v.m_Position = CPoint2f(1.5f, -2.0f);
    v.m_Scale = 0.5;
    v.m_DocCS.m_Origin = CPoint3d(1, 2, 3);
    v.m_NextLineID = 4;
    const double a[2] = {0, 0}, b[2] = {10, 5};
    v.m_Lines.push_back(new CLine2D(a, b));
    v.m_Side = 2;

    Writer w;
    // The figure part: type 24, id 6, layer 0, flags 0, colour 0, name
    // "View", label point 0, empty part path, identity frame, version and
    // reserved 0, no steps.
    w.W(24).D(6).D(0).D(0).D(0).S("View").P(0, 0, 0).B(0);
    for (int i = 0; i < 10; ++i) w.W(0);
    w.P(0, 0, 0).P(1, 0, 0).P(0, 1, 0).P(0, 0, 1).B(0).W(0).W(0);
    // Sources: one reference as a new class; live and own lists empty.
    w.W(1).W(0xFFFF).W(1).W(12);
    for (char ch : std::string("CDraftFigure")) w.B(static_cast<BYTE>(ch));
    w.D(5).B(0);
    for (int i = 0; i < 10; ++i) w.W(0);
    w.W(0).W(0);
    w.W(2).D(7).D(9);                                        // dependents
    w.D(3).F(1.5f).F(-2.0f).Dbl(0.5);                        // sheet, position, scale
    w.P(0, 0, 0).P(1, 0, 0).P(0, 0, -1).P(0, 1, 0);          // view system
    w.P(1, 2, 3).P(1, 0, 0).P(0, 1, 0).P(0, 0, 1);           // document system
    w.D(4).D(1);                                             // next line id, lines
    w.D(0).D(2).D(0).F(0).F(0).D(0).F(10).F(5).W(0xFFFF).W(0).D(0x808080);
    w.B(0).B(2);                                             // live, side
    ASSERT_EQ(StoreRecord(v), w.out);

    CViewDraft back;
    LoadRecord(back, w.out);
    EXPECT_EQ(back.m_Type, FIG_TYPE_VIEW_DRAFT);
    ASSERT_EQ(back.m_Sources.GetSize(), 1);
    EXPECT_EQ(back.m_Sources.GetAt(0)->m_FigureID, 5u);
    ASSERT_EQ(back.m_Dependents.GetSize(), 2);
    EXPECT_EQ(back.m_Dependents[1], 9u);
    EXPECT_EQ(back.m_SheetID, 3u);
    EXPECT_EQ(back.m_Scale, 0.5);
    EXPECT_EQ(back.m_ViewCS.m_AxisY, CPoint3d(0, 0, -1));
    ASSERT_EQ(back.m_Lines.size(), 1u);
    EXPECT_EQ(back.m_Lines[0]->m_Points[1].x, 10.0f);
    EXPECT_EQ(back.m_Side, 2);
    EXPECT_EQ(StoreRecord(back), w.out);
}

// Rescaling keeps the centre of the view's extents where it is on the sheet;
// a zero scale is refused and changes nothing.
TEST_F(Views, RescalingKeepsTheCentreOnTheSheet)
{
    AddTwoBlocks();
    CDraft* sheet = NewSheet();
    sheet->m_Scale = 0.5;
    auto* v = new CViewDraft(CViewDraft::kFront, &doc);
    ASSERT_EQ(v->Project(&doc), 0);
    sheet->AddView(v);
    v->m_Position = CPoint2f(30, 40);
    auto centre = [&] {
        CPoint3d c[4];
        v->GetScaledRect(c);
        return (c[0] + c[2]) * 0.5;
    };
    // Front view extents: x 0-100, y 0-50, centre (50, 25), k = 1 at first.
    EXPECT_NEAR(centre().DistanceTo(CPoint3d(80, 65, 0)), 0, 1e-4);
    for (double s : {0.25, 2.0, 0.1}) {
        v->SetScale(s, true);
        EXPECT_EQ(v->m_Scale, s);
        EXPECT_NEAR(centre().DistanceTo(CPoint3d(80, 65, 0)), 0, 1e-3) << s;
    }
    v->SetScale(0, true);
    EXPECT_TRUE(sink.Saw("Scale==0"));
    EXPECT_EQ(v->m_Scale, 0.1);

    // Through the properties: the scale asked with its text, the view
    // projected again, the centre still in place.
    std::string asked;
    SetViewScaleQuestion([&](const char* text, double& value) {
        asked = text;
        value = 1.0;
        return true;
    });
    const size_t lines = v->m_Lines.size();
    v->EditProperties();
    SetViewScaleQuestion(nullptr);
    EXPECT_EQ(asked, " 0.1000");
    EXPECT_EQ(v->m_Scale, 1.0);
    EXPECT_EQ(v->m_Lines.size(), lines);
    EXPECT_NEAR(centre().DistanceTo(CPoint3d(80, 65, 0)), 0, 1e-3);
}

TEST(ViewRecord, AViewWithoutReferencesIsEmptyEvenWithLines)
{
    CViewDraft v;
    EXPECT_TRUE(v.IsEmpty());
    const double a[2] = {0, 0}, b[2] = {1, 1};
    v.AddLine(new CLine2D(a, b));
    EXPECT_TRUE(v.IsEmpty());
    EXPECT_EQ(v.m_NextLineID, 2u);
    MessageCapture sink;
    EXPECT_EQ(v.AddLine(nullptr), 1);
    EXPECT_TRUE(sink.Saw("Bad Line To Add!"));
}

TEST(ViewRecord, RefusesLyingCounts)
{
    CViewDraft v;
    const Bytes good = StoreRecord(v);
    // The line count sits 6 bytes from the end (count, live, side): make it lie.
    Bytes lying = good;
    const DWORD huge = 0x7FFFFFFF;
    std::memcpy(lying.data() + lying.size() - 6, &huge, 4);
    CViewDraft back;
    EXPECT_ANY_THROW(LoadRecord(back, lying));
    Bytes cut(good.begin(), good.end() - 3);
    CViewDraft back2;
    EXPECT_ANY_THROW(LoadRecord(back2, cut));
}

TEST_F(Views, AuxiliaryViewsTakeTheirSideAndFollowTheirParentById)
{
    AddTwoBlocks();
    CDraft* sheet = NewSheet();
    auto* parent = new CViewDraft(CViewDraft::kFront, &doc);
    ASSERT_EQ(parent->Project(&doc), 0);
    ASSERT_EQ(sheet->AddView(parent), parent->m_ID);
    EXPECT_EQ(parent->m_SheetID, sheet->m_ID);
    EXPECT_EQ(parent->m_Scale, sheet->m_Scale);
    // Another view first, so that the sheet's ids and list places differ.
    auto* other = new CViewDraft(CViewDraft::kTop, &doc);
    ASSERT_EQ(other->Project(&doc), 0);
    sheet->AddView(other);
    other->Move(CPoint3d(1, 0, 0), 300);

    struct Case {
        CPoint3d click;
        int side;
    } cases[] = {
        {{50, -40, 0}, 1}, {{50, 90, 0}, 2}, {{-40, 25, 0}, 3}, {{140, 25, 0}, 4}, {{-40, -40, 0}, 3}, {{50, 25, 0}, 0},
    };
    for (const Case& c : cases) {
        CViewDraft probe(parent, c.click);
        EXPECT_EQ(probe.m_Side, c.side) << c.click.x << " " << c.click.y;
    }
    // Side 1 below a front view: the plan turned a quarter about X, which
    // is the front view's system, not the front view turned again.
    CViewDraft below(parent, CPoint3d(50, -40, 0));
    EXPECT_NEAR(below.m_ViewCS.m_AxisY.DistanceTo(CPoint3d(0, 0, -1)), 0, 1e-9);

    CViewDraft* aux = AddAuxiliaryView(sheet, parent, CPoint3d(-40, -40, 0), &doc);
    ASSERT_NE(aux, nullptr);
    EXPECT_EQ(aux->m_Side, 3);
    ASSERT_EQ(parent->m_Dependents.GetSize(), 1);
    EXPECT_EQ(parent->m_Dependents[0], aux->m_ID);
    EXPECT_EQ(sheet->FindView(aux->m_ID), aux);
    // Moved to the click along x only.
    EXPECT_NEAR(aux->m_Position.y, parent->m_Position.y, 1e-5);
    // Dragging it off its axis keeps it there.
    const CPoint2f was = aux->m_Position;
    aux->MoveTo(CPoint3d(0, 0, 0), CPoint3d(0, 35, 0));
    EXPECT_EQ(aux->m_Position.x, was.x);
    EXPECT_EQ(aux->m_Position.y, was.y);
    // Moving the parent carries the auxiliary view, not the other one.
    const CPoint2f otherWas = other->m_Position;
    parent->MoveTo(CPoint3d(0, 0, 0), CPoint3d(10, 20, 0));
    EXPECT_NEAR(aux->m_Position.x, was.x + 10, 1e-5);
    EXPECT_NEAR(aux->m_Position.y, was.y + 20, 1e-5);
    EXPECT_EQ(other->m_Position.x, otherWas.x);
}

TEST_F(Views, DetailViewsCutTheParentsDrawing)
{
    AddTwoBlocks();
    CDraft* sheet = NewSheet();
    auto* parent = new CViewDraft(CViewDraft::kFront, &doc);
    ASSERT_EQ(parent->Project(&doc), 0);
    sheet->AddView(parent);

    // A circle far from every line: nothing to show.
    auto* empty = new CCircle3D(CPoint3d(50, 25, 0), 5);
    EXPECT_EQ(AddDetailView(sheet, empty, 2.0), nullptr);
    EXPECT_TRUE(sink.Saw("view Empty!"));
    EXPECT_EQ(sheet->m_Views.GetSize(), 1);
    delete empty;

    // A circle round the top-left corner (0, 50): the two edges inside it.
    auto* circle = new CCircle3D(CPoint3d(0, 50, 0), 10);
    CViewDraft* detail = AddDetailView(sheet, circle, 2.0);
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(sheet->m_Views.GetSize(), 2);
    EXPECT_EQ(detail->m_Live, 1);
    EXPECT_EQ(detail->m_Scale, 2.0);
    ASSERT_GT(detail->m_OwnFigures.GetSize(), 1);
    EXPECT_EQ(detail->m_OwnFigures.GetAt(detail->m_OwnFigures.GetSize() - 1), circle);
    for (INT_PTR i = 0; i + 1 < detail->m_OwnFigures.GetSize(); ++i) {
        CBoundBox b;
        detail->m_OwnFigures.GetAt(i)->GetBoundBoxCS(CPoint3d(1, 0, 0), CPoint3d(0, 1, 0), CPoint3d(0, 0, 1), b);
        EXPECT_GE(b.XMin, -10 - 1e-3);
        EXPECT_LE(b.XMax, 10 + 1e-3);
        EXPECT_GE(b.YMin, 40 - 1e-3);
    }
}

TEST(Callouts, LeaderAndShelf)
{
    struct Case {
        CPoint3d label;
        double shelfX;
    } cases[] = {{{30, 40, 0}, 40}, {{-30, 40, 0}, -40}};
    for (const Case& c : cases) {
        CLeadView callout;
        ASSERT_EQ(callout.Build(CPoint3d(0, 0, 0), 10, c.label, "A"), 0);
        CLineFig* leader = callout.GetLeader();
        ASSERT_NE(leader, nullptr);
        ASSERT_EQ(leader->np(), 3);
        EXPECT_NEAR(leader->CLinePoints::GetPoint(0)->Length(), 10, 1e-9);
        EXPECT_NEAR(leader->CLinePoints::GetPoint(2)->x, c.shelfX, 1e-9);
        // Dragging the label keeps the leader's foot on the circle, facing it.
        callout.MoveLabel(c.label, CPoint3d(0, 50, 0));
        EXPECT_NEAR(leader->CLinePoints::GetPoint(0)->DistanceTo(CPoint3d(0, 10, 0)), 0, 1e-9);
        EXPECT_NEAR(leader->CLinePoints::GetPoint(1)->DistanceTo(CPoint3d(c.label.x, c.label.y, 0) +
                                                                 CPoint3d(-c.label.x, 10, 0)),
                    0, 1e-9);
    }
}

// The sheet numbers its views as they join, finds them by that id and by
// nearness, counts their rectangles in its extents and drops an empty one
// when stored.
TEST_F(Views, SheetsOwnTheirViews)
{
    AddTwoBlocks();
    CDraft* sheet = NewSheet();
    auto* front = new CViewDraft(CViewDraft::kFront, &doc);
    ASSERT_EQ(front->Project(&doc), 0);
    const DWORD next = sheet->m_NextID;
    EXPECT_EQ(sheet->AddView(front), next);
    EXPECT_EQ(sheet->AddView(front), 0u) << "a view joins once";
    EXPECT_EQ(sheet->AddView(nullptr), 0u);
    EXPECT_EQ(sheet->FindView(next), front);
    EXPECT_EQ(sheet->FindView(next + 1), nullptr);
    // The front view of the blocks spans x 0..100, y 0..50 of the drawing;
    // moved 400 to the right it lies past the landscape A4 sheet.
    front->Move(CPoint3d(1, 0, 0), 400);
    EXPECT_EQ(sheet->FindNearestView(CPoint3d(450, 25, 0)), front);
    double xmin, xmax, ymin, ymax;
    sheet->GetExtents(xmin, xmax, ymin, ymax);
    EXPECT_NEAR(xmin, 0, 1e-4);
    EXPECT_NEAR(xmax, 500, 1e-4);
    EXPECT_NEAR(ymin, 0, 1e-4);
    EXPECT_NEAR(ymax, 210, 1e-4);

    auto* empty = new CViewDraft;
    EXPECT_EQ(sheet->AddView(empty), next + 1);
    sheet->GetExtents(xmin, xmax, ymin, ymax);
    EXPECT_NEAR(xmax, 500, 1e-4) << "an empty view has no rectangle";
    StoreRecord(*sheet);
    ASSERT_EQ(sheet->m_Views.GetSize(), 1);
    EXPECT_EQ(sheet->m_Views.GetAt(0), front);
}
// Drawing views are orthographic: every edge of a block, seen along the 3D
// view's axes (an auxiliary view) or turned a quarter from the plan (a
// projected view), runs along the projection of one of the model's axes,
// so parallel edges stay parallel and none converge.
TEST_F(Views, AuxiliaryViewsAreOrthographic)
{
    ASSERT_EQ(doc.AddFigure(Block(100, 60, 30).release()), 0);
    // A view from above, in front and to the right.
    CPoint3d X(1, 1, 0), Y(-1, 1, 2), Z;
    X.Normalize();
    Y.Normalize();
    Z = X.Cross(Y);
    SetViewAxesHook([&](CVexoDoc*, CPoint3d& x, CPoint3d& y, CPoint3d& z) {
        x = X, y = Y, z = Z;
        return true;
    });
    CViewDraft aux(CViewDraft::kAuxiliary, &doc);
    SetViewAxesHook(nullptr);
    ASSERT_EQ(aux.Project(&doc), 0);
    CViewDraft front(CViewDraft::kFront, &doc);
    ASSERT_EQ(front.Project(&doc), 0);
    CViewDraft below(&front, CPoint3d(50, -40, 0));  // the projected view under the front one
    ASSERT_EQ(below.Project(&doc), 0);
    struct Case {
        const char* what;
        CViewDraft* view;
        CSystemCoord axes;
    } cases[] = {
        {"auxiliary", &aux, CSystemCoord(CPoint3d(), X, Y, Z)},
        {"projected", &below, below.m_ViewCS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.view->m_Lines.empty());
        // The model's axes as the view draws them: the model's x goes along
        // the view system's X axis (as the 3D view shows it), and so on.
        std::vector<CPoint3d> dirs;
        for (const CPoint3d& a : {c.axes.m_AxisX, c.axes.m_AxisY, c.axes.m_AxisZ}) {
            CPoint3d d(a.x, a.y, 0);
            if (d.Length() > 1e-9) dirs.push_back(d * (1.0 / d.Length()));
        }
        for (const CLine2D* l : c.view->m_Lines)
            for (int k = 0; k + 1 < l->np(); ++k) {
                CPoint3d d(l->m_Points[k + 1].x - l->m_Points[k].x, l->m_Points[k + 1].y - l->m_Points[k].y, 0);
                if (d.Length() < 0.5) continue;
                d = d * (1.0 / d.Length());
                double best = 1;
                for (const CPoint3d& a : dirs) best = std::min(best, std::fabs(d.x * a.y - d.y * a.x));
                EXPECT_LT(best, 1e-4) << "a line along (" << d.x << ", " << d.y << ")";
            }
    }
}
