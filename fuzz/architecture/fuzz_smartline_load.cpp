// Loads hostile bytes as a smart line record (class tag and record: the
// contour part, segments, dimensions, constraints, the free list, the next
// id, the fillets) and runs the line's own operations on whatever loads:
// measures, offsets, the solve, a knot move, closing, copying, crossing a
// copy of itself, storing it again. Nothing may crash, leak, read outside a
// list or loop without end.
#include "architecture/smartline.h"
#include "curves/pointlist/line.h"
#include "curves/segments/linkline.h"
#include "fuzz/record_harness.h"

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

void Exercise(CSmartLine& line)
{
    if (line.GetNumLines() > 64) return;
    for (int i = 0; i < line.GetNumLines(); ++i)
        if (line.GetLink(i)->m_num > 64) return;
    fuzzing::StoreAgain(&line);
    line.GetLength();
    line.GetArea2D();
    std::unique_ptr<CLine> approx(line.Approximate(0.5));
    std::unique_ptr<CFigure> copy(line.Clone(FALSE));
    std::unique_ptr<CSmartLine> offset(line.MakeOffset(2.5, 0));
    std::unique_ptr<CSmartLine> arcs(line.MakeOffset(-1.0, 1));
    if (auto* twin = dynamic_cast<CSmartLine*>(copy.get())) {
        twin->Move(CPoint3d(1, 0.5, 0), 3);
        CPoint3d* pts = nullptr;
        line.Crossing(twin, pts);
        std::free(pts);
    }
    line.UpdateByParams();
    if (line.GetNumLines() > 0) {
        CSelectPrim knot;
        knot.SubIndex = line.GetLink(0)->m_id;
        knot.Index = line.GetLink(0)->m_num - 1;
        knot.Kind = 10;
        line.MoveKnot(&knot, CPoint3d(3, 4, 0), nullptr);
    }
    line.ApplyAllFillets();
    line.Close(1);
    line.AddFilletByRadius(0.5, 0, 1);
    fuzzing::StoreAgain(&line);
    if (line.GetNumLines() > 0) line.DeleteLink(0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzing::QuietMessages();
    const std::unique_ptr<CObject> owned = fuzzing::ReadStoredObject(data, size, RUNTIME_CLASS(CSmartLine));
    CObject* obj = owned.get();
    if (auto* line = dynamic_cast<CSmartLine*>(obj)) Exercise(*line);
    return 0;
}
