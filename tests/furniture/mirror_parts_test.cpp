// Furniture parts mirrored: a board, a round tube and every kind of facade,
// mirrored as they stand and then re-made in their mirrored frames, keep
// their faces pointing out of the material, so each part measures the
// positive volume it had before the mirror.
#include "fabric_fixture.h"

#include "furniture/facade.h"
#include "geometry/plane.h"
#include "history/parametr.h"
#include "surfaces/surface.h"
#include "surfaces/trimline_curves.h"

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

using fabric_fixture::FabricTest;

namespace {

class MirroredParts : public FabricTest {
protected:
    void SetUp() override
    {
        FabricTest::SetUp();
        fabric.CreateDefaultMaterials();
        InstallSurfaceCurveHooks();
    }
    static std::vector<double> Volumes(CGroup* g)
    {
        std::vector<double> out;
        for (CSolid* s : fabric_fixture::SolidsOf(g)) out.push_back(s->GetVolume(0.1));
        return out;
    }
};

// Every face's first cell: a point just outside it along its normal lies
// outside the solid, a point just inside lies inside.
void ExpectOutward(CSolid& s, const std::string& what)
{
    ASSERT_EQ(s.Tessellate(0.5, 1), 0) << what;
    int cells = 0;
    for (int i = 0; i < s.GetSurfaceCount(); ++i) {
        CSurface* f = s.GetSurface(i);
        if (f->m_Face.m_Cells.empty()) continue;
        const CQuadCell& c = f->m_Face.m_Cells.front();
        CPoint3d n;
        c.GetMeanNormal(n);
        if (n.Length() < 1e-9) continue;
        n.Normalize();
        ++cells;
        EXPECT_EQ(s.IsPointInside(c.m_Center + n * 0.1), 0) << what << ", face " << i;
        EXPECT_EQ(s.IsPointInside(c.m_Center - n * 0.1), 1) << what << ", face " << i;
    }
    EXPECT_GT(cells, 0) << what;
}

const CPlane kMirror(1, 0, 0, -1500);

}  // namespace

// A board 600 x 400 x 18 and a tube 40 across with a 2 mm wall, 500 long,
// each mirrored by x = 1500 and then re-made from its history: the volume
// is the hand-computed one and every face points out.
TEST_F(MirroredParts, ABoardAndATubeMirroredPointOutAndKeepTheirVolume)
{
    struct Case {
        const char* what;
        CSolid* solid;
        double volume;
        double tolerance;  // relative; a round tube measures its facets
    };
    CSolid* board = CFurnitureFabric::CreatePanel(CPoint3d(100, 50, 0), doc.AddParamValue(600),
                                                  doc.AddParamValue(400), doc.AddParamValue(18), "ЛДСП", "Board", 0);
    std::unique_ptr<CSolid> tube(fabric.CreateTube(doc.AddParamValue(40), doc.AddParamValue(500), doc.AddParamValue(2)));
    const Case cases[] = {
        {"board", board, 600.0 * 400 * 18, 1e-6},
        {"tube", tube.get(), std::numbers::pi / 4 * (40.0 * 40 - 36.0 * 36) * 500, 1e-2},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.solid, nullptr) << c.what;
        const double measured = c.solid->GetVolume(0.1);
        ASSERT_NEAR(measured, c.volume, c.tolerance * c.volume) << c.what;
        // As the mirror command does: the solid, then its history.
        c.solid->Mirror(kMirror);
        c.solid->AddMirrorFunction(kMirror);
        EXPECT_NEAR(c.solid->GetVolume(0.1), measured, 1e-6 * measured) << c.what << ", mirrored";
        ExpectOutward(*c.solid, std::string(c.what) + ", mirrored");
        CBoundBox box;
        c.solid->GetBoundBox(box);
        EXPECT_GT(box.XMin, 1500.0 - 1e-6) << c.what;
        ASSERT_EQ(c.solid->Rebuild(1), 0) << c.what;
        EXPECT_NEAR(c.solid->GetVolume(0.1), measured, 1e-6 * measured) << c.what << ", re-made";
        ExpectOutward(*c.solid, std::string(c.what) + ", re-made");
    }
    EXPECT_TRUE(sink.texts.empty()) << (sink.texts.empty() ? "" : sink.texts[0]);
}

// Every kind of facade, 600 x 800, mirrored by x = 1500 and then rebuilt
// (as a size change re-makes it): each part measures what it measured
// before the mirror, a positive volume, and stands beyond the plane.
TEST_F(MirroredParts, EveryFacadeKindMirroredAndRebuiltKeepsPositiveVolumes)
{
    for (unsigned kind = 0; kind < CFacadeFurniture::kKindCount; ++kind) {
        const std::string what = "kind " + std::to_string(kind) + " (" + CFacadeFurniture::kKindNames[kind] + ")";
        auto* f = new CFacadeFurniture;
        ASSERT_EQ(f->Generate(doc.AddParamValue(600), doc.AddParamValue(800), kind, 0), 0) << what;
        ASSERT_EQ(doc.AddFigure(f, 1), 0) << what;
        const std::vector<double> before = Volumes(f);
        ASSERT_FALSE(before.empty()) << what;
        f->Mirror(kMirror);
        for (const char* stage : {"mirrored", "rebuilt"}) {
            if (std::string(stage) == "rebuilt") {
                ASSERT_EQ(f->Rebuild(), 0) << what;
            }
            const std::vector<double> after = Volumes(f);
            ASSERT_EQ(after.size(), before.size()) << what << ", " << stage;
            for (size_t i = 0; i < after.size(); ++i) {
                EXPECT_GT(before[i], 0.0) << what << ", part " << i;
                EXPECT_NEAR(after[i], before[i], 1e-4 * before[i]) << what << ", " << stage << ", part " << i;
            }
            for (CSolid* s : fabric_fixture::SolidsOf(f)) {
                CBoundBox box;
                s->GetBoundBox(box);
                EXPECT_GT(box.XMin, 1500.0 - 1e-6) << what << ", " << stage;
            }
        }
    }
    EXPECT_TRUE(sink.texts.empty()) << (sink.texts.empty() ? "" : sink.texts[0]);
}
