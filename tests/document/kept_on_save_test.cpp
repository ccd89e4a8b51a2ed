// Saving never drops a figure the user made: a document holding one figure
// of each class that stands on its own goes through store and load and
// comes back with the same figures of the same classes, and a second save
// gives the same bytes.
#include "doc_fixture.h"

#include "annotation/hatching.h"
#include "architecture/smartline.h"
#include "curves/figures/apoint3d.h"
#include "curves/figures/circle3d.h"
#include "curves/figures/conic.h"
#include "curves/figures/cubspline.h"
#include "curves/figures/linefig.h"
#include "curves/figures/linerect.h"
#include "curves/figures/systemcoordf.h"
#include "document/group.h"
#include "document/lightsrc.h"
#include "solids/clone.h"
#include "solids/complexfigure.h"
#include "solids/sketch_figure.h"
#include "surfaces/freesurf.h"
#include "surfaces/net.h"
#include "view3d/core/grid3d.h"
#include "../solids/solid_shapes.h"

#include <functional>
#include <map>
#include <string>

using namespace doctest;

namespace {

using Census = std::map<std::string, int>;

// The run-time class names of the document's own figures, counted.
Census CensusOf(CVexoDoc& doc)
{
    Census census;
    // Argument 0 takes in the figures of the parts as well as the document's own list. Null
    // entries are skipped, so the sum of the counts can be below the number of indices walked.
    for (int i = 0; i < doc.GetNumFigure(0); ++i)
        if (CFigure* f = doc.Get_Figure_by_index(i)) ++census[f->GetRuntimeClass()->m_lpszClassName];
    return census;
}

// Corners in order around the square in the plane z = 0, with the first one not repeated: side 10
// gives (0,0), (10,0), (10,10), (0,10).
std::vector<CPoint3d> Square(double side)
{
    return {CPoint3d(0, 0, 0), CPoint3d(side, 0, 0), CPoint3d(side, side, 0), CPoint3d(0, side, 0)};
}

// Adds the figure to the document; fails the test when it is refused.
template <typename T>
T* Add(CVexoDoc& doc, T* figure)
{
    // EXPECT and not ASSERT, because a fatal assertion can only be used in a function returning
    // void and this one hands the figure back.
    EXPECT_EQ(doc.AddFigure(figure, 1), 0) << figure->GetRuntimeClass()->m_lpszClassName;
    return figure;
}

class KeptOnSave : public ActiveDocTest {};

}  // namespace

// One document per row, so that a row that loses its figure names itself.
TEST_F(KeptOnSave, EveryFigureClassComesBackFromTheFile)
{
    // Each make runs on a new document that is already active, and may add more than one figure.
    struct Row {
        const char* what;
        std::function<void(CVexoDoc&)> make;
    } rows[] = {
        {"point", [](CVexoDoc& d) { Add(d, new CAPoint3d(CPoint3d(1, 2, 3))); }},
        {"polyline",
         [](CVexoDoc& d) {
             const auto pts = Square(10);
             Add(d, new CLineFig(pts.data(), static_cast<int>(pts.size())));
         }},
        {"rectangle", [](CVexoDoc& d) { Add(d, new CLineRect(CPoint3d(0, 0, 0), CPoint3d(20, 10, 0))); }},
        {"circle", [](CVexoDoc& d) { Add(d, new CCircle3D(CPoint3d(5, 5, 0), 7.0)); }},
        {"conic", [](CVexoDoc& d) { Add(d, new CConic(CPoint3d(0, 0, 0), CPoint3d(50, 100, 0), CPoint3d(100, 0, 0), 0.5)); }},
        {"spline", [](CVexoDoc& d) { Add(d, new CCubSpline(CPoint3d(0, 0, 0), 10.0, 0.01)); }},
        {"coordinate system", [](CVexoDoc& d) { Add(d, new CSystemCoordF); }},
        {"grid", [](CVexoDoc& d) { Add(d, new CGrid3D); }},
        {"light", [](CVexoDoc& d) {
             auto* light = new CLightSrc(CPoint3d(10, 20, 30));
             light->SetDefaults();
             Add(d, light);
         }},
        {"smart line (sketch)",
         [](CVexoDoc& d) {
             const auto pts = Square(40);
             Add(d, new CSmartLine(pts.data(), static_cast<int>(pts.size())));
         }},
        {"sketch container",
         [](CVexoDoc& d) {
             auto* sketch = new CSketh;
             const auto pts = Square(30);
             // Only the sketch goes to Add; the contour reaches the document through it.
             sketch->AddContour(new CSmartLine(pts.data(), static_cast<int>(pts.size())));
             Add(d, sketch);
         }},
        {"free surface",
         [](CVexoDoc& d) {
             auto* s = new CFreeSurface;
             s->Create(2, 2);
             // The division is an integer one, so k % 2 picks x and k / 2 picks y: k = 2 gives (0,
             // 100, 0) and k = 3 gives (100, 100, 0).
             for (int k = 0; k < 4; ++k) s->GetNode(k)->SetPoint(CPoint3d(k % 2 * 100.0, k / 2 * 100.0, 0));
             s->Rebuild(1);
             Add(d, s);
         }},
        {"net",
         [](CVexoDoc& d) {
             auto* net = new CNet(3, 3);
             for (int i = 0; i < 3; ++i)
                 for (int j = 0; j < 3; ++j) net->P(j, i)->P = CPoint3d(100 + 100 * j, 100 + 100 * i, 0);
             // Normals depend on the points, so this follows the loop that places them.
             net->RecomputeNormals();
             Add(d, net);
         }},
        {"hatching", [](CVexoDoc& d) { Add(d, new CHatchingLines); }},
        {"solid", [](CVexoDoc& d) { Add(d, Block(10, 20, 30).release()); }},
        {"solid and its clone",
         [](CVexoDoc& d) {
             // The source joins the document before the clone is built from it, and release()
             // gives up the smart pointer's ownership.
             CSolid* source = Add(d, Block(10, 20, 30).release());
             Add(d, new CClone(*source));
         }},
        {"group of two",
         [](CVexoDoc& d) {
             auto* group = new CGroup;
             // Members join the document first: a group refers to them by part and id, and an id
             // is provisional until AddFigure has accepted the figure.
             group->AddFigure(Add(d, new CAPoint3d(CPoint3d(1, 0, 0))));
             group->AddFigure(Add(d, new CCircle3D(CPoint3d(0, 0, 0), 3.0)));
             Add(d, group);
         }},
    };
    for (const Row& row : rows) {
        CVexoDoc made;
        ASSERT_TRUE(made.OnNewDocument()) << row.what;
        // Figure constructors bind to the active document, so this must come before make.
        MakeActive(&made);
        row.make(made);
        const Census before = CensusOf(made);
        const Bytes stored = StoreBytes(made);
        // Counting again here tells a loss during the save from a loss during the load.
        EXPECT_EQ(CensusOf(made), before) << row.what << ": the save itself dropped a figure";

        // OnNewDocument is not called here, so the default figures counted in before must also
        // come from the file.
        CVexoDoc back;
        MakeActive(&back);
        LoadBytes(back, stored);
        EXPECT_FALSE(sink.Saw("Problem to read file!")) << row.what;
        EXPECT_EQ(CensusOf(back), before) << row.what;
        // Catches changes in stored values that a count by class cannot see.
        EXPECT_EQ(StoreBytes(back), stored) << row.what << ": the second save differs";
        // Both documents of this row are destroyed at the closing brace, so the fixture's own
        // becomes active again first.
        MakeActive(&doc);
    }
}
