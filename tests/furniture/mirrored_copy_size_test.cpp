// A mirrored copy of a kitchen cabinet, a cabinet with drawers and a bare
// carcass, as the mirror command makes it (a copy, mirrored, the mirror
// written into its history), follows a width, height or depth change of
// the sizes it shares with its source: the source then matches a fresh
// build at the new size and the copy the same build mirrored alike, part
// by part, every part of positive volume. The change is one undo step that
// gives back exactly the figures there were.
#include "fabric_fixture.h"

#include "document/group.h"
#include "document/undo.h"
#include "furniture/assembled.h"
#include "furniture/kitchen.h"
#include "furniture/tumba.h"
#include "geometry/plane.h"
#include "history/parametr.h"
#include "solids/solid.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using fabric_fixture::Box;
using fabric_fixture::FabricTest;
using fabric_fixture::Shown;
using fabric_fixture::ShownFigures;
using fabric_fixture::SolidsOf;
using fabric_fixture::Volume;

namespace {

enum Product { kKitchen, kDrawers, kCarcass };
const char* const kProductNames[] = {"kitchen cabinet, two doors", "cabinet with drawers", "carcass"};
const char* const kSizeNames[] = {"width", "height", "depth"};
// Sizes before and after; the first texts are unique, so the parameter
// holding one is found by its text.
const char* const kFrom[] = {"601", "801", "501"};
const char* const kTo[] = {"700", "1000", "400"};
const CPlane kMirror(1, 0, 0, -1500);

void ExpectSameBox(const CBoundBox& x, const CBoundBox& y, const std::string& what)
{
    const double p[6] = {x.XMin, x.YMin, x.ZMin, x.XMax, x.YMax, x.ZMax};
    const double q[6] = {y.XMin, y.YMin, y.ZMin, y.XMax, y.YMax, y.ZMax};
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(p[k], q[k], 0.01) << what << ", bound " << k;
}

struct Part {
    CBoundBox box;
    double volume;
};

class MirroredCopySizes : public FabricTest {
protected:
    CFigure* Build(Product p, const char* const whd[3], int size, CParametr** P)
    {
        const fabric_fixture::Sized kind = p == kDrawers   ? fabric_fixture::Sized::Drawers
                                           : p == kCarcass ? fabric_fixture::Sized::Carcass
                                                           : fabric_fixture::Sized::Kitchen;
        return BuildSized(kind, 2, whd, size, P);
    }
    void ExpectSameParts(const std::vector<Part>& got, CFigure* want, const std::string& what)
    {
        const std::vector<CSolid*> b = SolidsOf(want);
        ASSERT_EQ(got.size(), b.size()) << what;
        for (size_t i = 0; i < got.size(); ++i) {
            const std::string part = what + ", part " + std::to_string(i) + " (" + b[i]->m_Name.GetString() + ")";
            ExpectSameBox(got[i].box, Box(b[i]), part);
            const double v = Volume(b[i]);
            EXPECT_GT(v, 0.0) << part;
            EXPECT_NEAR(got[i].volume, v, 1e-4 * v) << part;
        }
    }
};

}  // namespace

TEST_F(MirroredCopySizes, TheSourceAndItsMirroredCopyFollowEverySizeInOneUndoStep)
{
    for (Product p : {kKitchen, kDrawers, kCarcass})
        for (int size = 0; size < 3; ++size) {
            const std::string what = std::string(kProductNames[p]) + ", " + kSizeNames[size] + " " + kTo[size];
            CParametr* P = nullptr;
            CFigure* source = Build(p, kFrom, size, &P);
            ASSERT_NE(source, nullptr) << what;
            ASSERT_NE(P, nullptr) << what;
            CFigure* copy = doc.CopyGroup(dynamic_cast<CGroup*>(source));
            ASSERT_NE(copy, nullptr) << what;
            // As the mirror command does it.
            copy->Mirror(kMirror);
            if (copy->GetNumFunctions() > 0) copy->AddMirrorFunction(kMirror);
            // Undo may put other objects in their places: found again by id.
            const DWORD ids[2] = {source->m_ID, copy->m_ID};

            const std::vector<Shown> before = ShownFigures(doc);
            const int steps = doc.GetUndo()->GetNumSteps();
            {
                CParamChangeUndo undo(&doc, CPartID());
                Resize(P, kTo[size]);
                undo.Write();
            }
            EXPECT_EQ(doc.GetUndo()->GetNumSteps(), steps + 1) << what;

            // The parts as they stand after the change.
            auto parts = [](CFigure* f) {
                std::vector<Part> out;
                for (CSolid* s : SolidsOf(f)) out.push_back({Box(s), Volume(s)});
                return out;
            };
            const std::vector<Part> sourceParts = parts(source), copyParts = parts(copy);

            // One undo: the figures there were, each as it was.
            doc.GetUndo()->Undo();
            EXPECT_EQ(doc.GetUndo()->GetNumSteps(), steps) << what;
            EXPECT_EQ(std::string(P->GetExpression().GetString()), kFrom[size]) << what;
            const std::vector<Shown> undone = ShownFigures(doc);
            ASSERT_EQ(undone.size(), before.size()) << what;
            for (size_t i = 0; i < undone.size(); ++i) {
                const std::string figure = what + ", undone, " + before[i].key;
                EXPECT_EQ(undone[i].key, before[i].key) << figure;
                ExpectSameBox(undone[i].box, before[i].box, figure);
                EXPECT_NEAR(undone[i].volume, before[i].volume, 1e-6 * std::fabs(before[i].volume) + 1e-6) << figure;
            }

            const char* wanted[3] = {kFrom[0], kFrom[1], kFrom[2]};
            wanted[size] = kTo[size];
            CFigure* plain = Build(p, wanted, size, nullptr);
            CFigure* mirrored = Build(p, wanted, size, nullptr);
            ASSERT_NE(plain, nullptr) << what;
            ASSERT_NE(mirrored, nullptr) << what;
            mirrored->Mirror(kMirror);
            ExpectSameParts(sourceParts, plain, what + ", the source");
            ExpectSameParts(copyParts, mirrored, what + ", the mirrored copy");
            for (CFigure* f : {plain, mirrored}) doc.DeleteGroup(dynamic_cast<CGroup*>(f));
            for (DWORD id : ids) doc.DeleteGroup(dynamic_cast<CGroup*>(doc.GetFigure(CPartID(), id)));
        }
    EXPECT_TRUE(sink.texts.empty()) << (sink.texts.empty() ? "" : sink.texts[0]);
}
