// References between the objects of a document that point nowhere after a
// damaged file is read: each is told in the load log, the document opens
// marked as changed, and the figure that depends on the reference is still
// there after the next save and load.
#include "doc_fixture.h"

#include "architecture/smartline.h"
#include "curves/segments/linkline.h"
#include "curves/figures/apoint3d.h"
#include "curves/figures/circle3d.h"
#include "curves/figures/conic.h"
#include "document/group.h"
#include "history/parametr.h"
#include "materials/material.h"
#include "sketch/constraint.h"
#include "solids/clone.h"
#include "surfaces/mesh.h"
#include "../solids/solid_shapes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <string>

using namespace doctest;

namespace {

// Ids no other number of a small document has, so that their bytes find
// the places that hold them.
constexpr DWORD kMarkedId = 0x5EED0001;
constexpr DWORD kNowhere = 0x5EED0F0F;

using Census = std::map<std::string, int>;

Census CensusOf(CVexoDoc& doc)
{
    Census census;
    for (int i = 0; i < doc.GetNumFigure(0); ++i)
        if (CFigure* f = doc.Get_Figure_by_index(i)) ++census[f->GetRuntimeClass()->m_lpszClassName];
    return census;
}

// Where the DWORD stands in the bytes, in file order.
std::vector<size_t> PlacesOf(const Bytes& bytes, DWORD value)
{
    BYTE pattern[4];
    std::memcpy(pattern, &value, 4);
    std::vector<size_t> places;
    for (auto at = bytes.begin(); (at = std::search(at, bytes.end(), pattern, pattern + 4)) != bytes.end(); ++at)
        places.push_back(static_cast<size_t>(at - bytes.begin()));
    return places;
}

// The marked id at its place number `which` (negative: from the end) made
// to point nowhere.
void Redirect(Bytes& bytes, int which)
{
    const std::vector<size_t> places = PlacesOf(bytes, kMarkedId);
    ASSERT_FALSE(places.empty());
    const size_t index = which >= 0 ? static_cast<size_t>(which) : places.size() - static_cast<size_t>(-which);
    ASSERT_LT(index, places.size());
    std::memcpy(bytes.data() + places[index], &kNowhere, 4);
}

class DamagedReferences : public DocTest {
protected:
    void SetUp() override
    {
        DocTest::SetUp();
        SetActiveDocumentProvider([] { return active; });
    }
    void TearDown() override
    {
        SetActiveDocumentProvider(nullptr);
        active = nullptr;
        DocTest::TearDown();
    }
    bool Open(CVexoDoc& doc, const Bytes& bytes)
    {
        const std::string path = PathOf("damaged.wrk");
        WriteFile(path, bytes);
        sink.texts.clear();
        hooks.loadLogs.clear();
        active = &doc;
        return doc.OnOpenDocument(path.c_str());
    }
    static inline CVexoDoc* active = nullptr;
};

CSolid* AddBlock(CVexoDoc& d)
{
    CSolid* solid = Block(10, 20, 30).release();
    EXPECT_NE(solid, nullptr);
    if (solid && d.AddFigure(solid, 1) != 0) ADD_FAILURE() << "block refused";
    return solid;
}

}  // namespace

TEST_F(DamagedReferences, EachKindIsReportedAndItsFigureKept)
{
    struct Case {
        const char* kind;
        std::function<void(CVexoDoc&)> make;
        std::function<void(Bytes&)> damage;
        const char* told;       // in the load log
        bool marksChanged;      // damage inside the file (not a file beside it)
        // The reference was cleared, so the saved file is whole; a kept one
        // (a clone's source, a bound parameter) is told again at each load.
        bool cleared;
        std::function<void(CVexoDoc&)> check;  // after the load, before the next save
    } cases[] = {
        {"group member",
         [](CVexoDoc& d) {
             d.m_NextFigureId = kMarkedId;
             auto* point = new CAPoint3d(CPoint3d(1, 2, 3));
             ASSERT_EQ(d.AddFigure(point, 1), 0);
             auto* circle = new CCircle3D(CPoint3d(0, 0, 0), 5.0);
             ASSERT_EQ(d.AddFigure(circle, 1), 0);
             auto* group = new CGroup;
             group->AddFigure(point);
             group->AddFigure(circle);
             ASSERT_EQ(d.AddFigure(group, 1), 0);
         },
         // The point's own record, then the group's reference to it.
         [](Bytes& b) { Redirect(b, -1); }, "member 1592594191 is not in the document",
         true, true,
         [](CVexoDoc& d) {
             auto* point = DynamicDowncast<CAPoint3d>(d.GetFigure(CPartID(), kMarkedId));
             ASSERT_NE(point, nullptr);
             EXPECT_EQ(point->GetGroup(), nullptr) << "a figure of its own again";
             EXPECT_FALSE(point->Grouped());
         }},
        {"clone source",
         [](CVexoDoc& d) {
             d.m_NextFigureId = kMarkedId;
             CSolid* source = AddBlock(d);
             ASSERT_NE(source, nullptr);
             ASSERT_EQ(d.AddFigure(new CClone(*source), 1), 0);
         },
         [](Bytes& b) { Redirect(b, -1); }, "its source solid 1592594191 is not in the document", true, false, nullptr},
        {"sketch owner of a condition",
         [](CVexoDoc& d) {
             d.m_NextFigureId = kMarkedId;
             const CPoint3d corners[] = {CPoint3d(0, 0, 0), CPoint3d(100, 0, 0), CPoint3d(100, 50, 0),
                                         CPoint3d(0, 50, 0), CPoint3d(0, 0, 0)};
             auto* sketch = new CSmartLine(corners, 5);
             ASSERT_EQ(d.AddFigure(sketch, 1), 0);
             auto* condition = new CConstraint;
             condition->SetFigure(sketch);
             condition->m_Prim.SubIndex = sketch->GetLink(0, 0)->m_id;
             ASSERT_EQ(sketch->AddConstraint(condition), 0);
         },
         // The sketch's own record, then its condition's reference.
         [](Bytes& b) { Redirect(b, -1); }, "condition 1 names sketch 1592594191, which is not in the document",
         true, true,
         [](CVexoDoc& d) {
             auto* sketch = DynamicDowncast<CSmartLine>(d.GetFigure(CPartID(), kMarkedId));
             ASSERT_NE(sketch, nullptr);
             ASSERT_EQ(sketch->m_Constraints.size(), 1u);
             EXPECT_EQ(sketch->m_Constraints[0]->GetFigure(), sketch) << "the condition's owner again";
         }},
        {"material of a face",
         [](CVexoDoc& d) {
             auto* material = new CMaterial;
             d.AddMaterial(material);
             material->m_ID = kMarkedId;
             CSolid* solid = AddBlock(d);
             ASSERT_NE(solid, nullptr);
             solid->SetMaterial(material);
         },
         // The first face's reference (the materials follow the figures).
         [](Bytes& b) { Redirect(b, 0); }, "has material 1592594191, which is not in the document", true, true,
         [](CVexoDoc& d) {
             ASSERT_EQ(d.CountSolids(), 1);
             // The other faces still name the material.
             auto* material = d.GetMaterialById(CPartID(), kMarkedId);
             ASSERT_NE(material, nullptr);
         }},
        {"material of a mesh",
         [](CVexoDoc& d) {
             auto* material = new CMaterial;
             d.AddMaterial(material);
             material->m_ID = kMarkedId;
             auto* mesh = new CMesh3D;
             ASSERT_TRUE(mesh->BuildExtrudedSegment(CPoint3d(0, 0, 0), CPoint3d(10, 0, 0), CPoint3d(0, 0, 1), 5));
             mesh->SetMaterial(material);
             ASSERT_EQ(d.AddFigure(mesh, 1), 0);
         },
         // The mesh's reference (the materials follow the figures).
         [](Bytes& b) { Redirect(b, 0); }, "the mesh has material 1592594191, which is not in the document", true,
         true,
         [](CVexoDoc& d) {
             CMesh3D* mesh = nullptr;
             for (int i = 0; i < d.GetNumFigure(0) && !mesh; ++i)
                 mesh = DynamicDowncast<CMesh3D>(d.Get_Figure_by_index(i));
             ASSERT_NE(mesh, nullptr);
             EXPECT_EQ(mesh->m_MaterialId, 0) << "the reference is cleared";
             EXPECT_EQ(mesh->m_Faces.size(), 2u) << "the figure is whole";
             EXPECT_EQ(mesh->GetMaterial(1), nullptr);
             EXPECT_NE(mesh->GetMaterial(0), nullptr) << "it draws with the default material";
             EXPECT_NE(d.GetMaterialById(CPartID(), kMarkedId), nullptr) << "the material itself stays";
         }},
        {"bound parameter",
         [](CVexoDoc& d) {
             d.m_ParamTable->m_NextId = kMarkedId;
             CParametr* dx = d.AddParam("dx", "10", nullptr, 0);
             CParametr* dy = d.AddParam("dy", "20", nullptr, 0);
             CParametr* dz = d.AddParam("dz", "30", nullptr, 0);
             ASSERT_TRUE(dx && dy && dz);
             ASSERT_EQ(dx->m_Id, kMarkedId);
             auto* solid = new CSolid;
             CPoint3d corner;
             ASSERT_EQ(solid->CreateBlock(&corner, dx, dy, dz, 0), 0);
             ASSERT_EQ(d.AddFigure(solid, 1), 0);
         },
         // The block step's record, before the parameter table.
         [](Bytes& b) { Redirect(b, 0); }, "is bound to parameter 1592594191, which is not in the document", true, false,
         nullptr},
        {"texture file",
         [](CVexoDoc& d) {
             auto* material = new CMaterial;
             material->m_Texture.SetFileName("/nonexistent/vexo/bricks.bmp", 0);
             d.AddMaterial(material);
             CSolid* solid = AddBlock(d);
             ASSERT_NE(solid, nullptr);
             solid->SetMaterial(material);
         },
         nullptr, "Not Founded file texture", false, false,
         [](CVexoDoc& d) {
             bool named = false;
             for (int i = 0; i < d.GetNumMaterial(0); ++i)
                 if (CMaterial* m = d.GetMaterialByIndex(i, 0))
                     named = named || m->m_Texture.GetFileName() == "/nonexistent/vexo/bricks.bmp";
             EXPECT_TRUE(named) << "the texture keeps its file name";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        CVexoDoc made;
        ASSERT_TRUE(made.OnNewDocument());
        active = &made;
        c.make(made);
        const Census whole = CensusOf(made);
        Bytes bytes = StoreBytes(made);
        if (c.damage) c.damage(bytes);

        CVexoDoc back;
        ASSERT_TRUE(Open(back, bytes));
        EXPECT_FALSE(sink.Saw("Problem to read file!"));
        EXPECT_TRUE(hooks.LogSaid(c.told)) << (hooks.loadLogs.empty() ? CString("(no log)") : hooks.loadLogs[0]);
        EXPECT_EQ(back.IsModified(), c.marksChanged);
        EXPECT_EQ(CensusOf(back), whole);
        if (c.check) c.check(back);

        // The next save keeps what the load kept, and says nothing more.
        const Bytes saved = StoreBytes(back);
        CVexoDoc again;
        ASSERT_TRUE(Open(again, saved));
        EXPECT_EQ(CensusOf(again), whole);
        if (c.cleared) {
            EXPECT_FALSE(again.IsModified());
            EXPECT_TRUE(hooks.loadLogs.empty()) << hooks.loadLogs[0];
        } else {
            EXPECT_TRUE(hooks.LogSaid(c.told));
        }
        active = nullptr;
    }
}

// A conic whose stored point is no number cannot be drawn or measured: it
// is told in the load log and the document opens as changed.
TEST_F(DamagedReferences, ConicWithPointsThatAreNoNumbersIsTold)
{
    constexpr double kMarkedX = 12345.678;
    CVexoDoc made;
    ASSERT_TRUE(made.OnNewDocument());
    active = &made;
    ASSERT_EQ(made.AddFigure(new CConic(CPoint3d(kMarkedX, 0, 0), CPoint3d(50, 100, 0), CPoint3d(100, 0, 0), 0.5), 1), 0);
    Bytes bytes = StoreBytes(made);
    BYTE marked[8];
    std::memcpy(marked, &kMarkedX, 8);
    auto at = std::search(bytes.begin(), bytes.end(), marked, marked + 8);
    ASSERT_NE(at, bytes.end());
    const double nan = std::nan("");
    std::memcpy(&*at, &nan, 8);

    CVexoDoc back;
    ASSERT_TRUE(Open(back, bytes));
    EXPECT_TRUE(hooks.LogSaid("A conic whose points are not numbers is dropped"));
    EXPECT_TRUE(back.IsModified());
    EXPECT_FALSE(sink.Saw("Problem to read file!"));
}
