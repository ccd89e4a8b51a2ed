// Hostile bytes as an annotation figure's record: the leader note, the
// dimension kinds and the multi-line text load as objects of any class;
// whatever loads is copied, measured, laid out and written back. Nothing
// may crash, hang or leak.
#include "annotation/dim_mark.h"
#include "annotation/dimension.h"
#include "annotation/text_multi.h"
#include "geometry/quadcell.h"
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

void Exercise(CFigure* f)
{
    std::unique_ptr<CFigure> copy(f->Clone(FALSE));
    f->DistanceXY(CPoint3d(1, 2, 0));
    CBoundBox box;
    f->GetBoundBox(box);
    f->IsEmpty();
    if (auto* d = dynamic_cast<CDimension*>(f)) {
        d->Rebuild(2.0);
        d->GetFullText(true);
        d->Drag(CPoint3d(0, 0, 0), CPoint3d(3, 4, 0), 0);
        d->MoveText(CPoint3d(0, 0, 0), CPoint3d(1, 1, 0));
    }
    if (auto* m = dynamic_cast<CDimensionMark*>(f)) m->LayShelf(m->m_TextWidth);
    if (auto* t = dynamic_cast<CTextMulti*>(f)) {
        CSelectPrim prim;
        t->PickPoint(CPoint3d(), &prim);
        t->MoveCorner(prim.Index, CPoint3d(5, 5, 0));
        BreakTextLines(t->m_Text.GetString(), t->m_nFlags, 100.0,
                       [](const std::string& s) { return 7.0 * static_cast<double>(s.size()); });
    }
    CMemFile out;
    CArchive ar(&out, CArchive::store);
    ar.WriteObject(f);
    ar.Close();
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
        obj = ar.ReadObject(RUNTIME_CLASS(CFigure));
        ar.Close();
    } catch (CException&) {
        delete obj;
        return 0;
    }
    std::unique_ptr<CObject> owned(obj);
    if (auto* f = dynamic_cast<CFigure*>(obj)) Exercise(f);
    return 0;
}
