/*
 * Implements a sketch container that owns its member figures through raw pointers, and forwards
 * drawing, picking and editing to them. A pick asks the contours in turn and returns the nearest
 * one's record, with the container's ids and the contour's id in Index. GetLine, GetPoint and
 * MoveKnot take such a record back, find the member by that Index and pass it on rewritten for
 * that member. Loading and copying both build a full set of members that the destructor later
 * deletes.
 */
#include "solids/sketch_figure.h"

#include "architecture/smartline.h"
#include "platform/archive.h"
#include "platform/messages.h"

#include <algorithm>
#include <new>

IMPLEMENT_SERIAL(CSketh, CFigure, VERSIONABLE_SCHEMA | 1)

namespace {

constexpr UINT kMemoryText = 323;  // "Проблемма с памятью!"
// Start value of the distance searches, and their result when no contour answers nearer than this.
constexpr double kNothing = 1e15;

// Reads an object array of the class library into owned figures of type T;
// what is not a T is dropped.
template <typename T>
void ReadOwned(CArchive& ar, std::vector<T*>& out)
{
    // The count comes from the archive, so it is checked before the loop relies on it.
    const ULONGLONG n = ar.ReadCount();
    ar.CheckAvailable(n, 2);
    for (ULONGLONG i = 0; i < n; ++i) {
        CObject* o = ar.ReadObject(RUNTIME_CLASS(CFigure));
        // A null entry fails the cast too and is dropped, since deleting null does nothing.
        if (auto* t = dynamic_cast<T*>(o)) out.push_back(t);
        else delete o;
    }
}

template <typename T>
void WriteOwned(CArchive& ar, const std::vector<T*>& figures)
{
    ar.WriteCount(figures.size());
    for (const T* f : figures) ar.WriteObject(f);
}

}  // namespace

CSketh::CSketh() : CFigure(FIG_TYPE_SKETCH, kDefaultColor) {}

CSketh::CSketh(const CSketh& other) : CFigure(FIG_TYPE_SKETCH, kDefaultColor)
{
    // Members are cloned with TRUE whatever keepId Clone was given; GetSubFigure finds them by
    // m_ID. A member whose clone is null is left out.
    CFigure::CopyFrom(&other);
    m_SketchFlags = other.m_SketchFlags;
    for (int i = 0; i < 4; ++i) m_References[i] = other.m_References[i];
    m_SketchValue = other.m_SketchValue;
    for (CSmartLine* c : other.m_Contours)
        if (CFigure* copy = c->Clone(TRUE)) m_Contours.push_back(static_cast<CSmartLine*>(copy));
    for (CFigure* f : other.m_Others)
        if (CFigure* copy = f->Clone(TRUE)) m_Others.push_back(copy);
}

CSketh::~CSketh() { DeleteMembers(); }

void CSketh::DeleteMembers()
{
    for (CSmartLine* c : m_Contours) delete c;
    for (CFigure* f : m_Others) delete f;
    // Emptying the lists matters: Serialize calls this on a live object, and the destructor would
    // otherwise delete the same figures again.
    m_Contours.clear();
    m_Others.clear();
}

void CSketh::AddContour(CSmartLine* contour)
{
    if (contour) m_Contours.push_back(contour);
}

void CSketh::AddOther(CFigure* figure)
{
    if (figure) m_Others.push_back(figure);
}

void CSketh::Serialize(CArchive& ar)
{
    CFigure::Serialize(ar);
    if (ar.IsStoring()) {
        ar << m_SketchFlags << WORD(0);
        for (const CSelectPrim& r : m_References) ar << r;
        ar << m_SketchValue;
        WriteOwned(ar, m_Contours);
        WriteOwned(ar, m_Others);
        return;
    }
    // Loading replaces the content, so members held before are freed first.
    DeleteMembers();
    // Takes up the WORD 0 written when storing, which keeps the following reads in step.
    WORD unused = 0;
    ar >> m_SketchFlags >> unused;
    for (CSelectPrim& r : m_References) ar >> r;
    ar >> m_SketchValue;
    // The container deletes what it loads: nothing may be shared.
    CRejectSharedObjects owner(ar);
    try {
        ReadOwned(ar, m_Contours);
        ReadOwned(ar, m_Others);
    } catch (...) {
        // Figures read before the failure already sit in the member lists, so this frees them and
        // leaves the container empty before the error goes on.
        DeleteMembers();
        throw;
    }
}

CFigure* CSketh::Clone(BOOL keepId)
{
    auto* copy = new (std::nothrow) CSketh(*this);
    if (!copy) {
        ErrorBoxId(kMemoryText);
        return nullptr;
    }
    copy->TakeCloneIdentity(*this, keepId);
    return copy;
}

void CSketh::Draw3D(CView3d* view)
{
    for (CSmartLine* c : m_Contours) c->Draw3D(view);
}

void CSketh::Highlight()
{
    CFigure::Highlight();
    for (CSmartLine* c : m_Contours) c->Highlight();
    for (CFigure* f : m_Others) f->Highlight();
}

void CSketh::Unhighlight()
{
    CFigure::Unhighlight();
    for (CSmartLine* c : m_Contours) c->Unhighlight();
    for (CFigure* f : m_Others) f->Unhighlight();
}

double CSketh::DistanceInView(const CPoint3d& p, CView3d* view)
{
    double best = kNothing;
    for (CSmartLine* c : m_Contours) best = std::min(best, c->DistanceInView(p, view));
    return best;
}

template <typename Pick>
double CSketh::PickContours(CSelectPrim* prim, Pick pick)
{
    double best = kNothing;
    CSelectPrim found;
    for (CSmartLine* c : m_Contours) {
        CSelectPrim own;
        const double d = pick(c, &own);
        // With contours 5 and 9 answering 2.0 and 0.5, the first sets best to 2.0 and Index to 5,
        // then the second replaces them with 0.5 and 9.
        if (d < best) {
            best = d;
            found = own;
            found.Index = static_cast<int>(c->m_ID);
        }
    }
    // The record is overwritten even when nothing was hit, so callers must judge a hit by the
    // returned distance.
    if (prim) {
        *prim = found;
        prim->ID = m_ID;
        prim->PartID = m_PartID;
    }
    return best;
}

double CSketh::PickLineInView(const CPoint3d& p, CView3d* view, CSelectPrim* prim)
{
    return PickContours(prim, [&](CSmartLine* c, CSelectPrim* s) { return c->PickLineInView(p, view, s); });
}

double CSketh::PickPointInView(const CPoint3d& p, CView3d* view, CSelectPrim* prim)
{
    return PickContours(prim, [&](CSmartLine* c, CSelectPrim* s) { return c->PickPointInView(p, view, s); });
}

CFigure* CSketh::GetSubFigure(const CSelectPrim* prim)
{
    if (!prim) return nullptr;
    for (CSmartLine* c : m_Contours)
        if (static_cast<int>(c->m_ID) == prim->Index) return c;
    for (CFigure* f : m_Others)
        if (static_cast<int>(f->m_ID) == prim->Index) return f;
    return nullptr;
}

int CSketh::GetLine(const CSelectPrim* prim, CPoint3d& a, CPoint3d& b)
{
    CFigure* member = GetSubFigure(prim);
    // A null record finds no member either, so prim is not null below.
    if (!member) return 1;
    // The member reads the record as its own.
    const CSelectPrim own = prim->ForFigure(member);
    return member->GetLine(&own, a, b);
}

int CSketh::GetPoint(const CSelectPrim* prim, CPoint3d& out)
{
    CFigure* member = GetSubFigure(prim);
    if (!member) return 1;
    const CSelectPrim own = prim->ForFigure(member);
    return member->GetPoint(&own, out);
}

int CSketh::MoveKnot(const CSelectPrim* prim, const CPoint3d& p, CView3d* view)
{
    // Tested here because the search below reads prim directly. Only contours are searched: the id
    // of another figure gives 1.
    if (!prim) return 1;
    for (CSmartLine* c : m_Contours) {
        if (static_cast<int>(c->m_ID) != prim->Index) continue;
        const CSelectPrim own = prim->ForFigure(c);
        return c->MoveKnot(&own, p, view);
    }
    return 1;
}

void CSketh::EditProperties()
{
    if (!m_Contours.empty()) m_Contours.front()->EditProperties();
}
