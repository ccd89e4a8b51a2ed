// Loads hostile bytes as a driving dimension record (any of the kinds by
// its class name) and runs the dimension's own operations on whatever
// loads: its value and text, its dimension line, the drags and transforms,
// a copy, the checks, storing it again; then the same inside a smart line
// of a document, where its references can resolve. Nothing may crash,
// leak, read outside a record or loop without end.
#include "architecture/smartline.h"
#include "curves/segments/linkline.h"
#include "document/vexodoc.h"
#include "geometry/line2p.h"
#include "platform/archive.h"
#include "platform/exceptions.h"
#include "platform/file.h"
#include "platform/messages.h"
#include "sketch/dimens.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace {

class QuietSink : public CMessageSink {
public:
    int ShowMessage(const char*, const char*, UINT) override { return IDOK; }
    void ShowStatus(const char*) override {}
};

CVexoDoc* g_Doc = nullptr;

void StoreAgain(const CObject* obj)
{
    try {
        CMemFile out;
        CArchive ar(&out, CArchive::store);
        ar.WriteObject(obj);
        ar.Close();
    } catch (CException&) {
    }
}

void Exercise(CDimens& d)
{
    StoreAgain(&d);
    d.GetValue();
    d.FormatValue(d.m_Value, 1);
    CPoint3d e1, e2;
    d.GetDimensionLine(e1, e2, 2.0);
    d.DragTo(CPoint3d(0, 0, 0), CPoint3d(3, -4, 1));
    d.Move(CPoint3d(1, 0, 0), 2.5);
    d.ScalePoints(CPoint3d(1, 1, 1), 2, 0.5, 1);
    d.RotatePoints(CPoint3d(0, 0, 0), CPoint3d(0, 0, 10), 0.3);
    d.Check(nullptr);
    double v = 0.0;
    d.GetTargetValue(v);
    LINE_2P locus;
    d.GetLocusLine(locus, nullptr);
    std::unique_ptr<CConstraint> copy(d.Clone());
    if (auto* other = dynamic_cast<CDimens*>(copy.get())) other->CopyDimens(d);
    CString name, value;
    d.GetDialogTexts(name, value);
    if (auto* angle = dynamic_cast<CDimensAngle*>(&d)) {
        CPoint3d t1, t2;
        std::vector<CPoint3d> arc;
        angle->BuildArc(0.1, 2.0, t1, t2, arc);
    }
    StoreAgain(&d);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QuietSink sink;
    static bool ready = [] {
        SetMessageSink(&sink);
        g_Doc = new CVexoDoc;
        g_Doc->OnNewDocument();
        SetActiveDocumentProvider([] { return g_Doc; });
        return true;
    }();
    (void)ready;
    std::unique_ptr<CObject> obj;
    try {
        CMemFile file(data, static_cast<UINT>(size));
        CArchive ar(&file, CArchive::load);
        obj.reset(ar.ReadObject(RUNTIME_CLASS(CConstraint)));
        ar.Close();
    } catch (CException&) {
        return 0;
    } catch (std::exception&) {
        return 0;
    }
    auto* d = dynamic_cast<CDimens*>(obj.get());
    if (!d) return 0;
    Exercise(*d);
    // In a sketch of the document: the references name its segments.
    auto* line = new CSmartLine(100, 50);
    if (g_Doc->AddFigure(line) != 0) {
        delete line;
        return 0;
    }
    d->SetFigure(line);
    d->m_BasePrim.ID = line->m_ID;
    d->m_BasePrim.PartID = line->m_PartID;
    line->AddDimension(static_cast<CDimens*>(obj.release()));
    Exercise(*d);
    line->UpdateByParams();
    d->Reverse();
    d->ReverseIfAxisSegment();
    d->CheckMirrorSymmetry();
    g_Doc->DeleteFigure(line);
    return 0;
}
