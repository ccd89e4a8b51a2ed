// Feeds hostile bytes to the solid's record (its figure part with the
// construction steps, contours, dimensions, tools, cell face and faces) and
// exercises whatever loads: volume, area, the inside test, boxes, edge
// picks, copies, transforms and storing again. Nothing may crash, leak or
// read outside what was loaded.
#include "platform/archive.h"
#include "platform/exceptions.h"
#include "platform/file.h"
#include "platform/messages.h"
#include "solids/solid.h"

#include <cstdint>
#include <memory>
#include <numbers>

namespace {

class QuietSink : public CMessageSink {
public:
    int ShowMessage(const char*, const char*, UINT) override { return IDOK; }
    void ShowStatus(const char*) override {}
};

// Keeps each input quick: the measures tessellate every face.
bool Small(CSolid& s)
{
    long long nodes = s.m_CellFace.GetCellCount();
    for (const CSurface* f : s.m_Surface) nodes += static_cast<long long>(f->m_np) * f->m_nl;
    return s.GetSurfaceCount() <= 16 && nodes <= 4096;
}

void Exercise(CSolid& s)
{
    CBoundBox box;
    s.GetBoundBox(box);
    s.GetVolume(1.0);
    s.GetArea2D();
    s.IsPointInside(CPoint3d(1, 2, 3));
    CSelectPrim prim;
    if (s.PickLine(CPoint3d(0, 0, 0), &prim) < 1e15) {
        CPoint3d a, b;
        s.GetLine(&prim, a, b);
    }
    CPoint3d near;
    s.NearestPoint(CPoint3d(5, 5, 5), near);
    std::unique_ptr<CFigure> copy(s.Clone(FALSE));
    if (auto* c = dynamic_cast<CSolid*>(copy.get())) {
        c->Move(CPoint3d(0, 0, 1), 3);
        c->Rotate(CPoint3d(0, 0, 0), CPoint3d(0, 0, 1), std::numbers::pi / 3);
        c->Scale(CPoint3d(0, 0, 0), 2, 1, 0.5);
        c->ClearGeometry();
    }
    CMemFile out;
    CArchive ar(&out, CArchive::store);
    s.Serialize(ar);
    ar.Close();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QuietSink sink;
    SetMessageSink(&sink);
    try {
        CMemFile f(data, static_cast<UINT>(size));
        CArchive ar(&f, CArchive::load);
        CSolid s;
        s.Serialize(ar);
        if (Small(s)) Exercise(s);
    } catch (const CException&) {
    }
    return 0;
}
