// Loads hostile bytes as a circle, conic or cubic spline object (class tag and record)
// and runs the figure's own operations on whatever loads: sampling,
// approximation, crossings, picking, DXF text, copies and transforms.
// Nothing may crash, hang or leak.
#include "curves/figures/circle3d.h"
#include "curves/figures/conic.h"
#include "curves/figures/cubspline.h"
#include "curves/pointlist/line.h"
#include "platform/archive.h"
#include "platform/exceptions.h"
#include "platform/file.h"
#include "platform/messages.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

class QuietSink : public CMessageSink {
public:
    int ShowMessage(const char*, const char*, UINT) override { return IDOK; }
    void ShowStatus(const char*) override {}
};

void ExerciseContour(CContour& f)
{
    std::unique_ptr<CLine> approx(f.Approximate(0.1));
    f.GetLength();
    CSelectPrim prim;
    f.PickPoint(CPoint3d(1, 1, 0), &prim);
    CPoint3d p;
    f.GetPoint(&prim, p);
    f.NearestPoint(CPoint3d(1, 2, 3), p);
    f.GetMidPoint(p);
    LINE_2P seg(CPoint3d(-5, 0, 0), CPoint3d(5, 1, 0));
    CPoint3d* pts = nullptr;
    f.CrossPointsXY(seg, &pts);
    std::free(pts);
    std::unique_ptr<CFigure> copy(f.Clone(FALSE));
    f.Scale(CPoint3d(), 2, 2, 2);
    f.Move(CPoint3d(1, 0, 0), 3);
}

void Exercise(CCircle3D& c)
{
    // Keep each input quick: the sampling is bounded, the approximation of a
    // huge circle at a small tolerance is not.
    if (!(c.Radius() < 1e6)) return;
    std::vector<CPoint3d> buf(CCircle3D::kMaxSamples);
    c.SamplePoints(0.01, buf.data());
    std::string dxf;
    c.WriteDXFText(dxf);
    CCircle3D other(CPoint3d(1, 1, 0), 3.0);
    CPoint3d* pts = nullptr;
    c.Crossing(&other, pts);
    std::free(pts);
    c.DistanceXY(CPoint3d(2, 2, 0));
    ExerciseContour(c);
}

void Exercise(CConic& k)
{
    std::string dxf;
    k.WriteDXFText(dxf);
    CPoint3d o1, o2;
    k.CrossLine(CPoint3d(0, 0, 0), CPoint3d(1, 1, 0), o1, o2);
    k.PointAt(0.5, o1);
    k.DistanceXY(CPoint3d(2, 2, 0));
    ExerciseContour(k);
}

void Exercise(CCubSpline& s)
{
    std::string dxf;
    s.WriteDXFText(dxf);
    CPoint3d p;
    s.EvaluateAt(0.5, p);
    s.DistanceXY(CPoint3d(2, 2, 0));
    s.Rebuild();
    ExerciseContour(s);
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
    CMemFile file(data, static_cast<UINT>(size));
    CObject* obj = nullptr;
    try {
        CArchive ar(&file, CArchive::load);
        obj = ar.ReadObject(RUNTIME_CLASS(CContour));
        ar.Close();
    } catch (CException&) {
        delete obj;
        return 0;
    }
    std::unique_ptr<CObject> owned(obj);
    if (auto* c = dynamic_cast<CCircle3D*>(obj)) Exercise(*c);
    else if (auto* k = dynamic_cast<CConic*>(obj)) Exercise(*k);
    else if (auto* sp = dynamic_cast<CCubSpline*>(obj)) Exercise(*sp);
    return 0;
}
