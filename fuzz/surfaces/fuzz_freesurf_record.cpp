// Feeds hostile bytes to the free surface figure's record (the figure part,
// then the surface part with its cut-outs and edges) and exercises what
// loads: the figure's copies, its extent and text, its picks by record,
// node moves, the offset figure and storing again. Nothing may crash, leak
// or read outside the node grid.
#include "platform/archive.h"
#include "platform/exceptions.h"
#include "platform/file.h"
#include "platform/messages.h"
#include "surfaces/freesurf.h"

#include <cstdint>
#include <cstdio>
#include <memory>

namespace {

class QuietSink : public CMessageSink {
public:
    int ShowMessage(const char*, const char*, UINT) override { return IDOK; }
    void ShowStatus(const char*) override {}
};

void Exercise(CFreeSurface& s)
{
    s.IsEmpty();
    CSelectPrim prim;
    prim.SetFigure(static_cast<CFigure*>(&s));
    CPoint3d a, b;
    for (int index : {-1, 0, 3, s.m_np * s.m_nl - 1, s.m_np * s.m_nl}) {
        prim.SubIndex = index;
        prim.Kind = 0;
        s.GetPoint(&prim, a);
        prim.Index = index;
        prim.Kind = 2;
        s.GetPoint(&prim, a);
        s.GetLine(&prim, a, b);
    }
    // Large or damaged grids only go through the cheap checks.
    if (static_cast<long long>(s.m_np) * s.m_nl > 1024 || s.m_Cutout.size() > 8 || s.m_Edge.size() > 64) return;
    for (const CTrimLine* line : s.m_Cutout)
        if (line->GetCount() > 64) return;
    for (const CTrimLine* line : s.m_Edge)
        if (line->GetCount() > 64) return;
    std::unique_ptr<CFigure> copy(s.Clone(FALSE));
    if (auto* c = dynamic_cast<CFreeSurface*>(copy.get())) {
        c->Move(CPoint3d(0, 0, 1), 2.5);
        c->MirrorLocalZ();
        prim.SubIndex = 0;
        prim.Kind = 0;
        c->MoveKnot(&prim, CPoint3d(1, 2, 3), nullptr);
        if (c->m_np <= 16 && c->m_nl <= 16) {
            CBoundBox box;
            c->GetBoundBox(box);
            std::unique_ptr<CFreeSurface> off(c->MakeOffset(1.5));
            CMemFile text;
            c->AppendInfo(&text);
        }
    }
    if (std::FILE* out = std::fopen("/dev/null", "w")) {
        s.ExportGeometry(out);
        std::fclose(out);
    }
    CMemFile again;
    CArchive ar(&again, CArchive::store);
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
        CFreeSurface s;
        s.Serialize(ar);
        Exercise(s);
    } catch (const CException&) {
    }
    return 0;
}
