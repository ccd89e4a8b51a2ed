// The figure base class, layers, parts and groups.
#include "doc_fixture.h"

#include "document/floor.h"
#include "document/group.h"
#include "document/layer.h"
#include "document/lightsrc.h"
#include "document/part.h"
#include "materials/material.h"
#include "curves/figures/systemcoordf.h"
#include "geometry/bits.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include "geometry/line2p.h"
#include <numbers>

using namespace doctest;

namespace {

CVexoDoc* g_Active = nullptr;
CVexoDoc* ActiveDoc() { return g_Active; }

// A figure with a point of geometry (the label point stands in for it).
CSystemCoordF* Axes(CVexoDoc& doc, double x = 0)
{
    auto* f = new CSystemCoordF;
    f->m_pDoc = &doc;
    f->SetSystem(CSystemCoord(CPoint3d(x, 0, 0), CPoint3d(1, 0, 0), CPoint3d(0, 1, 0), CPoint3d(0, 0, 1)));
    return f;
}

void ExpectNear(const CPoint3d& a, const CPoint3d& b)
{
    EXPECT_NEAR(a.x, b.x, 1e-9);
    EXPECT_NEAR(a.y, b.y, 1e-9);
    EXPECT_NEAR(a.z, b.z, 1e-9);
}

class Model : public DocTest {
protected:
    void SetUp() override
    {
        DocTest::SetUp();
        ASSERT_TRUE(doc.OnNewDocument());
    }
    void TearDown() override
    {
        SetActiveDocumentProvider(nullptr);
        g_Active = nullptr;
        DocTest::TearDown();
    }
    CVexoDoc doc;
};

}  // namespace

TEST_F(Model, FigureWithoutDocumentIsUnboundHiddenAndUnselectable)
{
    CFigure f(FIG_TYPE_POINT, 0x123456);
    EXPECT_EQ(f.m_ID, 0u);
    EXPECT_EQ(f.m_Layer, 0u);
    EXPECT_EQ(f.m_pDoc, nullptr);
    EXPECT_EQ(f.m_Color, 0x123456u);
    EXPECT_TRUE(f.IsHidden());
    EXPECT_TRUE(f.IsUnselectable());
    // The base class has no geometry: always empty, never hit, no clone.
    EXPECT_TRUE(f.IsEmpty());
    EXPECT_EQ(f.Clone(TRUE), nullptr);
    CSelectPrim prim;
    EXPECT_EQ(f.PickLine(CPoint3d(), &prim), 1e15);
    EXPECT_EQ(f.DistanceInView(CPoint3d(), nullptr), 1e20);
    CPoint3d p(1, 2, 3), out;
    f.NearestPoint(p, out);
    EXPECT_EQ(out, p);
    CFigure empty(FIG_TYPE_POINT, 0);
    EXPECT_EQ(doc.AddFigure(&empty, 1), 1);  // the document never keeps an empty figure
    EXPECT_EQ(doc.GetNumFigure(1), 3);
}

TEST_F(Model, TypedConstructorBindsToTheActiveDocumentWithAProvisionalId)
{
    g_Active = &doc;
    SetActiveDocumentProvider(ActiveDoc);
    doc.m_CurrentLayer = 2;
    doc.SetSystemCoord(CPoint3d(5, 0, 0), CPoint3d(0, 1, 0), CPoint3d(-1, 0, 0), CPoint3d(0, 0, 1));
    auto* a = new CSystemCoordF;
    auto* b = new CSystemCoordF;
    EXPECT_EQ(a->m_ID, doc.m_NextFigureId);
    EXPECT_EQ(b->m_ID, a->m_ID);  // both provisional until added
    EXPECT_EQ(a->m_Layer, 2u);
    EXPECT_EQ(a->CFigure::m_Origin, CPoint3d(5, 0, 0));
    ExpectNear(a->CFigure::m_AxisX, CPoint3d(0, 1, 0));
    ASSERT_EQ(doc.AddFigure(a, 1), 0);
    ASSERT_EQ(doc.AddFigure(b, 1), 0);
    EXPECT_EQ(b->m_ID, a->m_ID + 1);
}

TEST_F(Model, AddFigureRefusesDuplicatesWithoutTouchingTheFigure)
{
    auto* a = Axes(doc);
    ASSERT_EQ(doc.AddFigure(a, 1), 0);
    const DWORD id = a->m_ID, next = doc.m_NextFigureId;
    EXPECT_EQ(doc.AddFigure(a, 1), 1);
    EXPECT_TRUE(sink.Saw("Already there is such figure!"));
    EXPECT_EQ(a->m_ID, id);
    EXPECT_EQ(doc.m_NextFigureId, next);

    // The counter points at an id already taken (a load that stored a small
    // counter): the newcomer keeps its own id.
    auto* b = Axes(doc);
    b->m_ID = 77;
    doc.m_NextFigureId = id;
    EXPECT_EQ(doc.AddFigure(b, 1), 1);
    EXPECT_TRUE(sink.Saw("Already there is such ID figure!"));
    EXPECT_EQ(b->m_ID, 77u);
    doc.RecountIds();
    EXPECT_EQ(doc.m_NextFigureId, id + 1);
    EXPECT_EQ(doc.AddFigure(b, 1), 0);
}

TEST_F(Model, FigureRecordRoundTripsAndCopyKeepsTheId)
{
    auto* f = Axes(doc, 3);
    f->m_Name = "Имя";
    f->m_Flags = FIG_SHOW_NAME | FIG_LOCKED;
    f->m_LabelPoint = CPoint3d(1, 2, 3);
    f->m_PartID.m_Level[0] = 4;
    f->m_Reserved = 0xBEEF;
    f->m_Version = 7;
    ASSERT_EQ(doc.AddFigure(f, 1), 0);
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        ar << static_cast<CObject*>(f);
        ar.Close();
    }
    CMemFile in(file.Data().data(), static_cast<UINT>(file.Data().size()));
    CArchive ar(&in, CArchive::load);
    CObject* o = nullptr;
    ar >> o;
    std::unique_ptr<CObject> owned(o);
    auto* back = DynamicDowncast<CSystemCoordF>(o);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->m_ID, f->m_ID);
    EXPECT_EQ(back->m_Name, "Имя");
    EXPECT_EQ(back->m_Flags, f->m_Flags);
    EXPECT_EQ(back->m_LabelPoint, f->m_LabelPoint);
    EXPECT_TRUE(back->m_PartID.IsIdentical(f->m_PartID));
    EXPECT_EQ(back->m_Reserved, 0xBEEF);
    EXPECT_EQ(back->m_Version, 7);
    EXPECT_EQ(back->CSystemCoord::m_Origin, CPoint3d(3, 0, 0));
    EXPECT_EQ(back->m_pDoc, nullptr);

    CSystemCoordF target;
    target.m_ID = 99;
    target.CFigure::CopyFrom(f);
    EXPECT_EQ(target.m_ID, 99u);
    EXPECT_EQ(target.m_Name, "Имя");
}

TEST_F(Model, TransformsOfTheBasePart)
{
    CFigure f;
    f.m_pDoc = &doc;
    f.m_LabelPoint = CPoint3d(1, 0, 0);
    f.Move(CPoint3d(0, 0, 1), 0.0);
    EXPECT_EQ(f.m_LabelPoint, CPoint3d(1, 0, 0));
    f.Move(CPoint3d(0, 0, 1), 2.0);
    EXPECT_EQ(f.m_LabelPoint, CPoint3d(1, 0, 2));
    EXPECT_EQ(f.m_Origin, CPoint3d(0, 0, 2));

    // A quarter turn about +Z through the origin takes X to Y.
    f.m_LabelPoint = CPoint3d(1, 0, 0);
    f.m_Origin = CPoint3d(1, 0, 0);
    f.Rotate(CPoint3d(0, 0, 0), CPoint3d(0, 0, 1), std::numbers::pi / 2);
    ExpectNear(f.m_LabelPoint, CPoint3d(0, 1, 0));
    ExpectNear(f.m_Origin, CPoint3d(0, 1, 0));
    ExpectNear(f.m_AxisX, CPoint3d(0, 1, 0));
    const CPoint3d before = f.m_LabelPoint;
    f.Rotate(CPoint3d(0, 0, 0), CPoint3d(0, 0, 1), 1e-7);
    EXPECT_EQ(f.m_LabelPoint, before);

    // Mirroring twice in the same plane restores frame and label point.
    f.m_LabelPoint = CPoint3d(3, 4, 5);
    f.m_Origin = CPoint3d(1, 2, 3);
    const CPlane plane(CPoint3d(0, 0, 1), CPoint3d(1, 1, 0));
    f.Mirror(plane);
    ExpectNear(f.m_LabelPoint, CPoint3d(-4, -3, 5));
    f.Mirror(plane);
    ExpectNear(f.m_LabelPoint, CPoint3d(3, 4, 5));
    ExpectNear(f.m_Origin, CPoint3d(1, 2, 3));
    ExpectNear(f.m_AxisZ, CPoint3d(0, 0, 1));
    sink.texts.clear();
    f.Mirror(CPlane(0, 0, 0, 1));
    EXPECT_TRUE(sink.Saw("BAD Plane!"));

    f.Scale(CPoint3d(1, 1, 1), 2, 3, 4);
    ExpectNear(f.m_LabelPoint, CPoint3d(5, 10, 17));
}

TEST_F(Model, VisibilityFollowsLayersAndParts)
{
    auto* f = Axes(doc);
    ASSERT_EQ(doc.AddFigure(f, 1), 0);
    EXPECT_FALSE(f->IsHidden());
    f->m_Flags |= FIG_LOCKED;
    EXPECT_FALSE(f->IsHidden());
    EXPECT_TRUE(f->IsUnselectable());  // locked: drawn but not picked
    f->m_Flags &= ~FIG_LOCKED;
    doc.LayerAt(0)->m_Selectable = 0;
    EXPECT_TRUE(f->IsUnselectable());
    doc.LayerAt(0)->m_Selectable = 1;
    f->SetLayer(3);  // "Sketch" is invisible
    EXPECT_TRUE(f->IsHidden());
    f->m_Layer = 999;  // a deleted layer
    EXPECT_TRUE(f->IsHidden());
    EXPECT_TRUE(f->IsUnselectable());

    CPart* floor = doc.GetPartByIndex(0);
    auto* g = Axes(doc);
    g->SetPartID(floor->m_PartID);
    ASSERT_EQ(doc.AddFigure(g, 1), 0);
    EXPECT_EQ(floor->GetNumFigure(1), 1);
    EXPECT_FALSE(g->IsHidden());
    floor->Hide();
    EXPECT_TRUE(g->IsHidden());
    EXPECT_TRUE(g->IsUnselectable());
    floor->Show();
    sink.texts.clear();
    g->SetLayer(77);
    EXPECT_TRUE(sink.Saw("Not founded layer in part!"));
}

TEST_F(Model, PartsIndexCountAndAssignIds)
{
    CPart part("P", 1);
    auto* a = Axes(doc);
    a->m_ID = 7;
    a->m_Layer = 42;
    ASSERT_EQ(part.AddFigure(a, 0), 0);
    // The first figure makes the layer "Tmp" (number 1) and lands on it.
    ASSERT_EQ(part.GetNumLayer(1), 1);
    EXPECT_EQ(part.LayerAt(0)->m_Name, "Tmp");
    EXPECT_EQ(part.LayerAt(0)->m_Number, 1u);
    EXPECT_EQ(a->m_Layer, 1u);
    auto* b = Axes(doc);
    b->m_ID = 3;
    ASSERT_EQ(part.AddFigure(b, 0), 0);
    EXPECT_EQ(part.m_NextFigureID, 8u);
    auto* sub = new CPart("S", 2);
    for (int i = 0; i < 3; ++i) sub->AddFigure(Axes(doc), 1);
    part.AddSubPart(sub);
    EXPECT_EQ(part.GetNumFigure(1), 2);
    EXPECT_EQ(part.GetNumFigure(0), 5);
    EXPECT_EQ(part.Get_Figure_by_index(4), sub->FigureAt(2));
    EXPECT_EQ(part.Get_Figure_by_index(5), nullptr);
    EXPECT_TRUE(sink.Saw("Large Index of Figure!"));
    EXPECT_EQ(part.Get_Figure_by_index(-1), nullptr);
    EXPECT_TRUE(sink.Saw("BAD Index <0!"));

    // Replacing keeps the list position.
    auto* c = Axes(doc, 9);
    c->m_ID = 3;
    c->m_PartID = part.m_PartID;
    EXPECT_EQ(part.ReplaceFigure(c), 0);
    EXPECT_EQ(part.FigureAt(1), c);

    // A part record round-trips; version 0 has no colour-scheme list.
    part.m_Text2 = "second";
    part.m_Value = 5;
    part.m_PartFlags = 0x80;
    const Bytes bytes = [&] {
        CMemFile file;
        CArchive ar(&file, CArchive::store);
        part.Serialize(ar);
        ar.Close();
        return file.Data();
    }();
    CPart back;
    {
        CMemFile in(bytes.data(), static_cast<UINT>(bytes.size()));
        CArchive ar(&in, CArchive::load);
        back.Serialize(ar);
        EXPECT_EQ(ar.BytesRemaining(), 0u);
    }
    EXPECT_EQ(back.m_Name, "P");
    EXPECT_EQ(back.m_Text2, "second");
    EXPECT_EQ(back.m_PartFlags, 0x80u);
    EXPECT_EQ(back.m_NextFigureID, 8u);
    EXPECT_EQ(back.GetNumFigure(0), 5);
    Bytes v0 = bytes;
    const size_t versionAt = 21 + 4 + 4 + 2 + 4 * 24;
    v0[versionAt] = 0;
    v0.erase(v0.begin() + static_cast<long>(versionAt + 2 + 7 + 4 + 4), v0.begin() + static_cast<long>(versionAt + 2 + 7 + 4 + 4 + 2));
    CPart old;
    CMemFile in(v0.data(), static_cast<UINT>(v0.size()));
    CArchive ar(&in, CArchive::load);
    old.Serialize(ar);
    EXPECT_EQ(old.GetNumFigure(0), 5);
}

TEST_F(Model, LayerRecordRoundTrips)
{
    CLayer layer("Walls", 6);
    layer.m_Visible = 0;
    layer.m_Selectable = 0;
    layer.m_Extra = 0x11223344;
    layer.m_PartID.m_Level[0] = 2;
    layer.m_PartID.m_Depth = 1;
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        layer.Serialize(ar);
        ar.Close();
    }
    // name, four DWORDs, part path.
    EXPECT_EQ(file.Data().size(), 1u + 5u + 16u + 21u);
    CLayer back;
    CMemFile in(file.Data().data(), static_cast<UINT>(file.Data().size()));
    CArchive ar(&in, CArchive::load);
    back.Serialize(ar);
    EXPECT_EQ(back.m_Name, "Walls");
    EXPECT_EQ(back.m_Visible, 0u);
    EXPECT_EQ(back.m_Extra, 0x11223344u);
    EXPECT_EQ(back.m_Number, 6u);
    EXPECT_TRUE(back.m_PartID.IsIdentical(layer.m_PartID));
}

TEST_F(Model, DeleteEmptyLayersKeepsTheCurrentLayer)
{
    auto* f = Axes(doc);
    ASSERT_EQ(doc.AddFigure(f, 1), 0);
    f->m_Layer = 2;
    doc.m_CurrentLayer = 4;
    doc.DeleteEmptyLayers();
    ASSERT_EQ(doc.GetNumLayer(1), 3);  // Light Src and TK hold figures; Dimension is current
    EXPECT_EQ(doc.LayerAt(0)->m_Name, "Light Src");
    EXPECT_EQ(doc.LayerAt(1)->m_Name, "TK");
    EXPECT_EQ(doc.LayerAt(2)->m_Name, "Dimension");
}

TEST_F(Model, GroupsHoldReferencesAndNest)
{
    auto* a = Axes(doc, 1);
    auto* b = Axes(doc, 2);
    auto* c = Axes(doc, 3);
    for (CFigure* f : {static_cast<CFigure*>(a), static_cast<CFigure*>(b), static_cast<CFigure*>(c)})
        ASSERT_EQ(doc.AddFigure(f, 1), 0);
    a->m_Layer = 2;
    auto* inner = new CGroup;
    inner->m_pDoc = &doc;
    ASSERT_EQ(inner->AddFigure(a), 0);
    ASSERT_EQ(inner->AddFigure(a), 0);  // once only
    ASSERT_EQ(inner->AddFigure(b), 0);
    EXPECT_EQ(inner->GetNumElements(), 2);
    EXPECT_EQ(inner->m_Layer, 2u);  // the first member's layer
    ASSERT_EQ(doc.AddFigure(inner, 0), 0);

    auto* outer = new CGroup;
    outer->m_pDoc = &doc;
    ASSERT_EQ(outer->AddFigure(b), 0);  // b's top group comes instead
    EXPECT_TRUE(outer->HasFigure(inner));
    EXPECT_FALSE(outer->HasFigure(b));
    ASSERT_EQ(outer->AddFigure(c), 0);
    ASSERT_EQ(doc.AddFigure(outer, 0), 0);
    EXPECT_EQ(a->GetTopGroup(), outer);
    EXPECT_EQ(a->GetGroup(), inner);
    CElementGroup member{a->m_PartID, a->m_ID};
    EXPECT_EQ(outer->AddElement(member, 1), 1);  // a's top group is outer itself
    EXPECT_EQ(outer->GetNumElements(), 2);
    CElementGroup outerRef{outer->m_PartID, outer->m_ID};
    EXPECT_EQ(inner->AddElement(outerRef, 0), 1);  // groups never contain each other

    outer->Hide();
    EXPECT_TRUE(a->IsHiddenFlag() && b->IsHiddenFlag() && c->IsHiddenFlag());
    outer->Show();
    EXPECT_FALSE(a->IsHiddenFlag());

    // Moving the outer group moves every figure once.
    outer->Move(CPoint3d(1, 0, 0), 10);
    EXPECT_EQ(a->CFigure::m_Origin, CPoint3d(10, 0, 0));
    EXPECT_EQ(c->CFigure::m_Origin, CPoint3d(10, 0, 0));

    // A group record keeps its references in order.
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        outer->Serialize(ar);
        ar.Close();
    }
    CGroup back;
    {
        CMemFile in(file.Data().data(), static_cast<UINT>(file.Data().size()));
        CArchive ar(&in, CArchive::load);
        back.Serialize(ar);
    }
    ASSERT_EQ(back.GetNumElements(), 2);
    EXPECT_EQ(back.GetElementRecord(0).ID, inner->m_ID);
    EXPECT_EQ(back.GetElementRecord(1).ID, c->m_ID);

    // Deleting the members empties the group, which then reports empty.
    EXPECT_EQ(doc.DeleteFigure(c), 0);
    EXPECT_EQ(doc.DeleteGroup(inner), 0);
    EXPECT_EQ(doc.GetNumFigure(1), 4);  // three lights and the outer group
    EXPECT_TRUE(outer->IsEmpty());
    EXPECT_EQ(outer->GetNumElements(), 0);
    doc.DeleteEmptyGroups();
    EXPECT_EQ(doc.GetNumFigure(1), 3);
}

TEST_F(Model, DynamicGroupOpensAndClosesBackToItsStart)
{
    auto* axis = Axes(doc);
    auto* leaf = Axes(doc);
    leaf->CFigure::m_Origin = CPoint3d(5, 0, 0);
    ASSERT_EQ(doc.AddFigure(axis, 1), 0);
    ASSERT_EQ(doc.AddFigure(leaf, 1), 0);
    auto* base = new CGroup;
    base->m_pDoc = &doc;
    ASSERT_EQ(base->AddFigure(leaf), 0);
    CGroupDynamic dyn(base);
    delete base;
    CSelectPrim line;
    line.SetFigure(axis);
    line.Kind = CSystemCoordF::kKindAxisZ;  // the axis figure's Z axis: (0,0,0)-(0,0,100)
    ASSERT_EQ(dyn.SetMotion(line, std::numbers::pi / 2, leaf, 0), 0);
    const CPoint3d start = leaf->CFigure::m_Origin;
    ASSERT_EQ(dyn.Animate(), 0);
    EXPECT_EQ(dyn.m_Open, 1);
    ExpectNear(leaf->CFigure::m_Origin, CPoint3d(0, 5, 0));
    ASSERT_EQ(dyn.Animate(), 0);
    EXPECT_EQ(dyn.m_Open, 0);
    ExpectNear(leaf->CFigure::m_Origin, start);

    // Reversed, the group opens the other way; mirrored, its angle flips.
    dyn.Reverse();
    dyn.Animate();
    ExpectNear(leaf->CFigure::m_Origin, CPoint3d(0, -5, 0));
    dyn.Animate();
    dyn.Mirror(CPlane(CPoint3d(0, 0, 0), CPoint3d(1, 0, 0)));
    EXPECT_NEAR(dyn.m_Value, -std::numbers::pi / 2, 1e-12);

    // Moving along the axis uses its length.
    CGroupDynamic slide;
    slide.m_pDoc = &doc;
    CElementGroup member{leaf->m_PartID, leaf->m_ID};
    slide.AddElement(member, 0);
    ASSERT_EQ(slide.SetMotion(line, 0, leaf, 1), 0);
    EXPECT_EQ(slide.m_Length, 100.0);
    const CPoint3d at = leaf->CFigure::m_Origin;
    slide.Animate();
    ExpectNear(leaf->CFigure::m_Origin, at + CPoint3d(0, 0, 100));
    leaf->m_ID = 999;  // the axis still resolves, the driven figure does not
    EXPECT_EQ(slide.GetDrivenFigure(), nullptr);
}

TEST_F(Model, SceneExtentSkipsOversizedFiguresAndKeepsThem)
{
    auto* normal = Axes(doc, 0);
    auto* huge = Axes(doc, 0);
    huge->m_LengthX = 1e12;
    ASSERT_EQ(doc.AddFigure(normal, 1), 0);
    ASSERT_EQ(doc.AddFigure(huge, 1), 0);
    g_bLightDisplayOff = true;
    double x0, x1, y0, y1;
    ASSERT_EQ(doc.GetSizeScene(CPoint3d(1, 0, 0), CPoint3d(0, 1, 0), CPoint3d(0, 0, 1), MASK_ALL_BUT_21, &x0, &x1, &y0, &y1), 0);
    g_bLightDisplayOff = false;
    EXPECT_EQ(x1, 100.0);
    EXPECT_EQ(y1, 100.0);
    EXPECT_EQ(doc.GetNumFigure(1), 5);  // nothing deleted
}

TEST_F(Model, MaterialsRegisteredByNameNeverTakeTheBareFacesId)
{
    // A new document's own materials (registered by name, as a storey does)
    // are not what a face without a material (id 0) finds.
    EXPECT_EQ(doc.GetMaterialById(CPartID(), 0), nullptr);
    CMaterial* added = doc.AddMaterialIfNew("Plaster", new CMaterial);
    ASSERT_NE(added, nullptr);
    EXPECT_NE(added->m_ID, 0u);
    EXPECT_EQ(doc.GetMaterialById(CPartID(), added->m_ID), added);
    EXPECT_EQ(doc.GetMaterialById(CPartID(), 0), nullptr);
    // A second registration of the name returns the first; a given id stays.
    EXPECT_EQ(doc.AddMaterialIfNew("Plaster", nullptr), added);
    auto* numbered = new CMaterial;
    numbered->m_ID = 4000;
    EXPECT_EQ(doc.AddMaterialIfNew("Numbered", numbered)->m_ID, 4000u);
}

TEST(FigureMask, BitTests)
{
    EXPECT_TRUE(IsFigureTypeInMask(FIG_TYPE_POINT, 1));
    EXPECT_FALSE(IsFigureTypeInMask(FIG_TYPE_SYSTEM_COORD, MASK_PICK));
    EXPECT_TRUE(IsFigureTypeInMask(FIG_TYPE_SYSTEM_COORD, MASK_ALL_BUT_21));
    EXPECT_FALSE(IsFigureTypeInMask(21, MASK_ALL_BUT_21));
    EXPECT_FALSE(IsFigureTypeInMask(0, 0xFFFFFFFF));  // a room (type 0) passes no mask
}

// A file can make groups contain each other and list a member many times;
// every group operation still reaches each figure once and ends.
TEST_F(Model, CrossedGroupsFromAFileStayFinite)
{
    auto* leaf = Axes(doc);
    ASSERT_EQ(doc.AddFigure(leaf, 1), 0);
    CGroup* groups[3];
    for (auto& g : groups) {
        g = new CGroup;
        ASSERT_EQ(doc.AddFigure(g, 0), 0);
    }
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 50; ++k) {
            groups[i]->AddElementRecord({CPartID(), groups[(i + 1) % 3]->m_ID});
            groups[i]->AddElementRecord({CPartID(), groups[(i + 2) % 3]->m_ID});
            groups[i]->AddElementRecord({CPartID(), leaf->m_ID});
        }
    groups[0]->Move(CPoint3d(1, 0, 0), 1);
    EXPECT_EQ(leaf->CFigure::m_Origin, CPoint3d(1, 0, 0));
    groups[0]->Hide();
    EXPECT_TRUE(leaf->IsHiddenFlag());
    EXPECT_NE(leaf->GetTopGroup(), nullptr);
    CBoundBox box;
    groups[1]->GetBoundBox(box);
    EXPECT_EQ(box.XMax, 100.0);
}

TEST_F(Model, UngroupLeavesTheMembersAsFreeFigures)
{
    auto* a = Axes(doc);
    auto* b = Axes(doc);
    ASSERT_EQ(doc.AddFigure(a, 1), 0);
    ASSERT_EQ(doc.AddFigure(b, 1), 0);
    auto* g = new CGroup;
    g->m_pDoc = &doc;
    g->AddFigure(a);
    g->AddFigure(b);
    ASSERT_EQ(doc.AddFigure(g, 0), 0);
    EXPECT_EQ(doc.CountGroups(), 1);
    EXPECT_EQ(doc.Ungroup(a), 0);
    EXPECT_EQ(doc.CountGroups(), 0);
    EXPECT_EQ(doc.GetNumFigure(1), 5);
    EXPECT_EQ(a->m_Flags & FIG_GROUPED, 0u);
    EXPECT_EQ(doc.Ungroup(a), 1);

    // Moving a group into a part keeps the ids of the group and its members.
    auto* g2 = new CGroup;
    g2->m_pDoc = &doc;
    g2->AddFigure(a);
    ASSERT_EQ(doc.AddFigure(g2, 0), 0);
    const DWORD gid = g2->m_ID, aid = a->m_ID;
    CPart* floor = doc.GetPartByIndex(1);
    MoveFigureToPart(g2, floor);
    EXPECT_EQ(doc.GetFigure(floor->m_PartID, gid), g2);
    EXPECT_EQ(doc.GetFigure(floor->m_PartID, aid), a);
    EXPECT_EQ(g2->GetElement(0), a);
}

TEST(SystemCoordFigure, PointsLinesAndCrossings)
{
    CSystemCoordF cs;
    CSelectPrim prim;
    CPoint3d p;
    prim.Kind = CSystemCoordF::kKindAxisX;
    EXPECT_EQ(cs.GetPoint(&prim, p), 0);
    EXPECT_EQ(p, CPoint3d(100, 0, 0));
    prim.Kind = 10;
    EXPECT_EQ(cs.GetPoint(&prim, p), 1);
    EXPECT_EQ(cs.PickPoint(CPoint3d(0, 0, 50), &prim), 0.0);
    EXPECT_EQ(prim.Kind, CSystemCoordF::kKindOrigin);
    EXPECT_EQ(prim.Index, 0);
    CPoint3d* points = nullptr;
    EXPECT_EQ(cs.CrossPointsXY(LINE_2P(CPoint3d(50, -10, 0), CPoint3d(50, 10, 0)), &points), 1);
    ASSERT_NE(points, nullptr);
    EXPECT_EQ(points[0], CPoint3d(50, 0, 0));
    std::free(points);
    EXPECT_EQ(cs.CopyFrom(&cs), 0);
    EXPECT_FALSE(cs.IsEmpty());
}

// The look-up by (part, id) as the index grows one figure at a time, over
// the document's own figures and a storey's, and after an identity changed
// behind the index's back (a figure renumbered in place).
TEST_F(Model, FiguresAreFoundByPartAndIdAsTheIndexGrowsAndIdsChange)
{
    CPart* floor = doc.GetPartByIndex(1);
    ASSERT_NE(floor, nullptr);
    std::vector<CSystemCoordF*> own, inFloor;
    // Enough figures for the index to grow many times over.
    for (int i = 0; i < 3000; ++i) {
        CSystemCoordF* f = Axes(doc, i);
        const bool toFloor = i % 3 == 2;
        if (toFloor) f->SetPartID(floor->m_PartID);
        ASSERT_EQ(doc.AddFigure(f, 1), 0);
        (toFloor ? inFloor : own).push_back(f);
        // Looked up at once, as the next add does.
        ASSERT_EQ(doc.GetFigure(f->m_PartID, f->m_ID), f) << i;
    }
    for (CSystemCoordF* f : own) EXPECT_EQ(doc.GetFigure(CPartID(), f->m_ID), f);
    for (CSystemCoordF* f : inFloor) EXPECT_EQ(doc.GetFigure(floor->m_PartID, f->m_ID), f);
    // An own figure's id is not a storey figure's, and ids nobody has find nothing.
    const struct {
        bool floorPart;
        DWORD id;
    } absent[] = {{false, 0x7FFFFFF0u}, {true, 0x7FFFFFF0u}, {true, own.front()->m_ID}, {false, inFloor.back()->m_ID}};
    for (const auto& c : absent) {
        const DWORD id = c.id;
        const bool taken = std::any_of(c.floorPart ? inFloor.begin() : own.begin(), c.floorPart ? inFloor.end() : own.end(),
                                       [id](const CSystemCoordF* f) { return f->m_ID == id; });
        if (!taken) {
            EXPECT_EQ(doc.GetFigure(c.floorPart ? floor->m_PartID : CPartID(), id), nullptr) << id;
        }
    }
    // Renumbered in place: found under the new id only, the others unchanged.
    CSystemCoordF* moved = own[own.size() / 2];
    const DWORD oldId = moved->m_ID;
    moved->m_ID = 0x7FFFFF00u;
    EXPECT_EQ(doc.GetFigure(CPartID(), oldId), nullptr);
    EXPECT_EQ(doc.GetFigure(CPartID(), 0x7FFFFF00u), moved);
    for (CSystemCoordF* f : own) EXPECT_EQ(doc.GetFigure(CPartID(), f->m_ID), f);
}

// The counts the window reads on every idle pass are kept between changes:
// they must follow every add and delete, in the document's own list and in
// nested parts, and never answer for another class.
TEST_F(Model, CountsOfAClassFollowAddsAndDeletesInPartsAndSubParts)
{
    const int axesAtStart = doc.CountOfClass("CSystemCoordF");
    // A new document has its lights.
    const int lights = doc.CountOfClass("CLightSrc");
    auto* own = Axes(doc);
    ASSERT_EQ(doc.AddFigure(own, 1), 0);
    EXPECT_EQ(doc.CountOfClass("CSystemCoordF"), axesAtStart + 1);
    ASSERT_EQ(doc.AddPart("P"), 0);
    CPart* part = doc.PartAt(doc.m_Parts.GetSize() - 1);
    ASSERT_NE(part, nullptr);
    auto* sub = new CPart("S", 2);
    part->AddSubPart(sub);
    for (int i = 0; i < 3; ++i) ASSERT_EQ(sub->AddFigure(Axes(doc), 1), 0);
    ASSERT_EQ(part->AddFigure(Axes(doc), 1), 0);
    EXPECT_EQ(doc.CountOfClass("CSystemCoordF"), axesAtStart + 5);
    EXPECT_EQ(doc.CountOfClass("CLightSrc"), lights);
    EXPECT_EQ(doc.CountOfClass("NoSuchClass"), 0);
    EXPECT_EQ(doc.DeleteFigure(own), 0);
    EXPECT_EQ(doc.CountOfClass("CSystemCoordF"), axesAtStart + 4);
}
