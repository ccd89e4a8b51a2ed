// Loads hostile bytes as a composite-curve segment or a sketch constraint
// (class tag and record) and runs the segment's own operations on whatever
// loads: measures, crossings, cuts, joins with a copy, fillets, tangency,
// storing it again. The first byte chooses the point format of the records
// (bit 0: old three-double points) and the record kind (bit 1: constraint).
// Nothing may crash, leak or compute with NaN where a count is expected.
#include "curves/figures/fillet.h"
#include "curves/segments/linkline.h"
#include "geometry/line2p.h"
#include "platform/archive.h"
#include "platform/exceptions.h"
#include "platform/file.h"
#include "platform/messages.h"
#include "sketch/constraint.h"
#include "sketch/linksketch.h"

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

class QuietSink : public CMessageSink {
public:
    int ShowMessage(const char*, const char*, UINT) override { return IDOK; }
    void ShowStatus(const char*) override {}
};

void StoreAgain(const CObject* obj)
{
    CMemFile out;
    CArchive ar(&out, CArchive::store);
    ar.WriteObject(obj);
    ar.Close();
}

void Exercise(CLinkLine& link)
{
    if (link.m_num > 64) return;
    link.GetLength();
    CBoundBox box;
    link.GetBoundBox(box);
    CPoint3d p, dir;
    link.GetStartDirection(dir);
    link.GetMidPoint(p);
    link.ParamOfPoint(CPoint3d(1, 2, 0));
    int index = 0;
    link.NearestPoint(CPoint3d(1, 1, 1), index);
    link.DistanceXY(CPoint3d(3, 4, 0));
    link.DistanceToXY(3, 4);
    CPoint3d* pts = nullptr;
    LINE_2P line;
    line.Set(CPoint3d(-10, -10, 0), CPoint3d(10, 10, 0));
    link.CrossLine2D(line, &pts);
    link.CrossLineRecord(line, &pts);
    link.CrossCircle(CPoint3d(0, 0, 0), 5, &pts);
    std::free(pts);
    StoreAgain(&link);
    if (link.m_num < 2) return;

    // In a sketch with a copy of itself after it, reversed.
    CLinkSketch sketch;
    CLinkLine* own = link.Clone();
    if (!own) return;
    sketch.AddLink(own);
    CLinkLine* next = own->Clone();
    if (!next) return;
    next->Reverse();
    next->Move(CPoint3d(1, 0.5, 0), 3);
    sketch.AddLink(next);
    CFillet fillet;
    own->MakeFillet(next, fillet, 1.0);
    own->JoinTo(next);
    own->CheckTangency(1);
    own->CheckDoubleTangency();
    sketch.MakeFillet(0, 0.5);
    own->GetLength();
    std::unique_ptr<CLinkLine> part(own->SplitAt(CPoint3d(0.5, 0.5, 0)));
    sketch.SplitLinkAt(1, CPoint3d(2, 2, 0));
    sketch.JoinAllLinks();
    own->Offset(0.25);
    own->ExtendBy(1, 1);
    own->CutByCircle(CPoint3d(0, 0, 0), 2);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QuietSink sink;
    static bool ready = [] {
        SetMessageSink(&sink);
        return true;
    }();
    (void)ready;
    if (size < 1) return 0;
    const uint8_t mode = data[0];
    SetLinkRecordFormat((mode & 1) ? 0 : 2);
    const bool constraint = (mode & 2) != 0;
    CMemFile file(data + 1, static_cast<UINT>(size - 1));
    CObject* obj = nullptr;
    try {
        CArchive ar(&file, CArchive::load);
        ar.SetRejectSharedObjects(true);
        obj = ar.ReadObject(constraint ? RUNTIME_CLASS(CConstraint) : RUNTIME_CLASS(CLinkLine));
        ar.Close();
    } catch (CException&) {
        delete obj;
        return 0;
    }
    std::unique_ptr<CObject> owned(obj);
    if (auto* link = dynamic_cast<CLinkLine*>(obj)) Exercise(*link);
    if (auto* c = dynamic_cast<CConstraint*>(obj)) {
        StoreAgain(c);
        std::unique_ptr<CConstraint> copy(c->Clone());
        c->Check(nullptr);
        c->Enforce(nullptr);
        c->GetBasePrim();
    }
    return 0;
}
