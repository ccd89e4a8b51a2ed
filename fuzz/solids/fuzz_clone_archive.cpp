// Feeds hostile bytes to the clone's record and to the composite figure's
// (the first byte chooses which) and exercises whatever loads: the clone's
// rebuild without its source, boxes, copies and moves; the composite's
// distances, picks, member look-ups, copies and transforms; then both are
// stored again. Nothing may crash, leak or read outside what was loaded.
#include "platform/archive.h"
#include "platform/exceptions.h"
#include "platform/file.h"
#include "platform/messages.h"
#include "solids/clone.h"
#include "solids/complexfigure.h"

#include <cstdint>
#include <memory>

namespace {

class QuietSink : public CMessageSink {
public:
    int ShowMessage(const char*, const char*, UINT) override { return IDOK; }
    void ShowStatus(const char*) override {}
};

template <class T>
void StoreAgain(T& object)
{
    CMemFile out;
    CArchive ar(&out, CArchive::store);
    object.Serialize(ar);
    ar.Close();
}

void ExerciseClone(CClone& c)
{
    c.Rebuild();
    CBoundBox box;
    c.GetBoundBox(box);
    c.IsEmpty();
    c.Move(CPoint3d(1, 0, 0), 5);
    std::unique_ptr<CFigure> copy(c.Clone(FALSE));
    StoreAgain(c);
}

void ExerciseComposite(CComplexFigure& f)
{
    // Keeps each input quick.
    if (f.GetMemberCount() > 32) return;
    f.DistanceXY(CPoint3d(1, 2, 0));
    CBoundBox box;
    f.GetBoundBoxCS(CPoint3d(1, 0, 0), CPoint3d(0, 1, 0), CPoint3d(0, 0, 1), box);
    f.IntersectsBox(CPoint3d(-10, -10, -10), CPoint3d(10, 10, 10));
    CSelectPrim prim;
    f.PickPoint(CPoint3d(0, 0, 0), &prim);
    CPoint3d p;
    f.GetPoint(&prim, p);
    prim.Index = -1;
    f.GetPoint(&prim, p);
    f.IsEmpty();
    f.Move(CPoint3d(0, 0, 1), 2);
    f.Scale(CPoint3d(0, 0, 0), 2, 2, 2);
    std::unique_ptr<CFigure> copy(f.Clone(TRUE));
    StoreAgain(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QuietSink sink;
    SetMessageSink(&sink);
    if (size < 1) return 0;
    try {
        CMemFile f(data + 1, static_cast<UINT>(size - 1));
        CArchive ar(&f, CArchive::load);
        if (data[0] & 1) {
            CComplexFigure figure;
            figure.Serialize(ar);
            ExerciseComposite(figure);
        } else {
            CClone clone;
            clone.Serialize(ar);
            ExerciseClone(clone);
        }
    } catch (const CException&) {
    }
    return 0;
}
