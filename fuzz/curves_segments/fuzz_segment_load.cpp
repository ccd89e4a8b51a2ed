// Loads hostile bytes as one composite-curve segment (class tag and record)
// and runs the segment's own operations on whatever loads: arcs, Bezier and
// spline segments are sampled, measured, split, edited, copied and stored
// again. The first byte chooses the record format the owning sketch would
// have announced. Nothing may crash, hang or leak.
#include "curves/pointlist/line.h"
#include "curves/segments/arc.h"
#include "curves/segments/bezier.h"
#include "curves/segments/spline.h"
#include "sketch/linksketch.h"
#include "platform/archive.h"
#include "platform/exceptions.h"
#include "platform/file.h"
#include "platform/messages.h"

#include <cstdint>
#include <memory>

namespace {

class QuietSink : public CMessageSink {
public:
    int ShowMessage(const char*, const char*, UINT) override { return IDOK; }
    void ShowStatus(const char*) override {}
};

void StoreAgain(CLinkLine& link)
{
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    ar << static_cast<CObject*>(&link);
    ar.Close();
}

void Exercise(CLinkLine& link)
{
    const CPoint3d probe(1, 2, 0);
    std::unique_ptr<CLine> approx(link.Approximate(0.05));
    link.GetLength();
    link.ParamOfPoint(probe);
    CPoint3d p;
    link.PointAtFraction(0.3, p);
    std::unique_ptr<CLinkLine> copy(link.Clone());
    if (auto* spline = dynamic_cast<CSpline*>(&link)) {
        if (spline->m_n7 > 64) return;
        spline->Rebuild();
        spline->InsertPointAt(0.5);
        spline->Offset(0.5);
        std::unique_ptr<CLinkLine> tail(spline->SplitAt(probe));
        spline->RemoveClosePoints(0.01);
    } else if (auto* arc = dynamic_cast<CArc*>(&link)) {
        arc->SetRadius(arc->m_Radius + 1);
        arc->Offset(0.25);
        for (int i = 0; i < 8; ++i) arc->CopyPoint(i, p);
        arc->ReshapeThroughPoint(0, probe);
    } else if (auto* bezier = dynamic_cast<CBezierSpline*>(&link)) {
        std::unique_ptr<CLine> whole(bezier->ApproximateWhole(0.001));
        std::unique_ptr<CLinkLine> tail(bezier->SplitAt(probe));
        std::unique_ptr<CLinkLine> spline(bezier->ToSpline());
    }
    link.Reverse();
    StoreAgain(link);

    // Inside a sketch, between two straight segments: points between the
    // trimmed ends, tangency, fillets, joins and conversions.
    if (link.GetPointCount() > 64) return;
    CLinkSketch sketch;
    CLinkLine* own = link.Clone();
    if (!own) return;
    const CPoint3d s = own->PointXYZ(0), e = own->PointXYZ(own->GetPointCount() - 1);
    sketch.AddLink(new CLinkLine(s - CPoint3d(5, 1, 0), s));
    sketch.AddLink(own);
    sketch.AddLink(new CLinkLine(e, e + CPoint3d(4, -3, 0)));
    own->GetLength();
    std::unique_ptr<CLine> inside(own->Approximate(0.05));
    own->ParamOfPoint(probe);
    own->CheckTangency(0);
    own->CheckTangency(2);
    own->CheckDoubleTangency();
    std::unique_ptr<CLinkLine> bez(own->ToBezier());
    std::unique_ptr<CLinkLine> spl(own->ToSpline());
    sketch.MakeFillet(1, 0.5);
    sketch.MakeFillet(0, 0.5);
    own->GetLength();
    own->MakeTangentToPrev(0, 0);
    own->SetPoint(0, probe, 1);
    own->BeforeOwnerTransform();
    own->AfterOwnerTransform();
    sketch.JoinAllLinks();
    sketch.Solve(nullptr);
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
    SetLinkRecordFormat(static_cast<short>(data[0] % 3));
    CMemFile file(data + 1, static_cast<UINT>(size - 1));
    CObject* obj = nullptr;
    try {
        CArchive ar(&file, CArchive::load);
        obj = ar.ReadObject(RUNTIME_CLASS(CLinkLine));
        ar.Close();
    } catch (CException&) {
        delete obj;
        return 0;
    }
    std::unique_ptr<CObject> owned(obj);
    if (auto* link = dynamic_cast<CLinkLine*>(obj)) {
        try {
            Exercise(*link);
        } catch (CException&) {
        }
    }
    return 0;
}
