// Loads hostile bytes as a polyline object (class tag and record) and runs the
// figure's own operations on whatever loads: fillets are rebuilt, the curve
// is approximated, measured, written as DXF, reversed, edited and copied.
// Nothing may crash or leak.
#include "curves/figures/linefig.h"
#include "platform/archive.h"
#include "platform/exceptions.h"
#include "platform/file.h"
#include "platform/messages.h"

#include <cstdint>
#include <memory>
#include <string>

namespace {

class QuietSink : public CMessageSink {
public:
    int ShowMessage(const char*, const char*, UINT) override { return IDOK; }
    void ShowStatus(const char*) override {}
};

void Exercise(CLineFig& f)
{
    // Keep each input quick.
    if (f.np() > 64 || f.GetFilletCount() > 16) return;
    std::unique_ptr<CLine> approx(f.Approximate(0.1));
    f.GetLength();
    std::string dxf;
    f.WriteDXFText(dxf);
    CSelectPrim prim;
    f.PickPoint(CPoint3d(1, 1, 0), &prim);
    CPoint3d p;
    f.GetPoint(&prim, p);
    f.PickLine(CPoint3d(1, 1, 0), &prim);
    f.PickRadius(CPoint3d(1, 1, 0), &prim);
    f.NearestPoint(CPoint3d(1, 2, 3), p);
    std::unique_ptr<CFigure> copy(f.Clone(FALSE));
    f.UpdateFillets();
    f.Reverse();
    f.Scale(CPoint3d(), 2, 2, 2);
    if (f.np() > 2) f.DeletePoint(1, 1);
    f.InsertPointShiftFillets(0, CPoint3d(0.5, 0.5, 0));
    f.FlattenFillets(0.1);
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
        obj = ar.ReadObject(RUNTIME_CLASS(CLineFig));
        ar.Close();
    } catch (CException&) {
        delete obj;
        return 0;
    }
    std::unique_ptr<CObject> owned(obj);
    if (auto* f = dynamic_cast<CLineFig*>(obj)) Exercise(*f);
    return 0;
}
