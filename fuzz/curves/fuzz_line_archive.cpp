// Feeds hostile bytes to the point-list records (CLine, then CLine2D) and
// runs the plan operations on whatever loads: nothing may crash, leak or
// produce a non-finite result from finite points.
#include "curves/pointlist/line.h"
#include "curves/pointlist/line2d.h"
#include "platform/archive.h"
#include "platform/exceptions.h"
#include "platform/file.h"
#include "platform/messages.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

class QuietSink : public CMessageSink {
public:
    int ShowMessage(const char*, const char*, UINT) override { return IDOK; }
    void ShowStatus(const char*) override {}
};

bool Finite(const CLine& l)
{
    for (int i = 0; i < l.np(); ++i) {
        const CPoint3d& p = *l.GetPoint(i);
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return false;
    }
    return true;
}

void Exercise(CLine& line)
{
    if (line.np() > 64) return;  // keep each input quick
    if (!Finite(line)) {
        // Points from a damaged file: answers may be meaningless, but every
        // operation must end and stay within its memory.
        CLine other(line);
        CPoint3d* hits = nullptr;
        line.Intersect(&other, hits);
        std::free(hits);
        std::unique_ptr<CLine> off(other.MakeOffset(1, 1, 1));
        other.RemoveLoops();
        line.GetArea();
        return;
    }
    CLine copy(line);
    CPoint3d* pts = nullptr;
    line.Intersect(&copy, pts);
    std::free(pts);
    int count = 0;
    CLine** pieces = copy.SplitAtSelfCrossings(count, &line);
    for (int i = 0; pieces && i < count; ++i) delete pieces[i];
    std::free(pieces);
    std::unique_ptr<CLine> off(line.MakeOffset(0.5, 1, 1));
    if (off && !Finite(*off)) std::abort();
    CLine loops(line);
    loops.RemoveLoops();
    if (line.np() >= 3) line.Triangulate();
    std::string dxf;
    line.WriteDXF(dxf, 0, nullptr, 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QuietSink sink;
    SetMessageSink(&sink);
    try {
        CMemFile f(data, static_cast<UINT>(size));
        CArchive ar(&f, CArchive::load);
        CLine line;
        line.Serialize(ar);
        Exercise(line);
        CLine2D flat;
        flat.Serialize(ar);
        flat.RemoveCollinearPoints();
    } catch (const CException&) {
    }
    return 0;
}
