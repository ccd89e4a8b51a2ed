// The smart line's whole-chain operations: taking segments over, replacing
// the geometry, merging rounded corners and smooth joints into splines, trim
// lines on a surface, the knot collection of the knot-moving box, the
// condition lists by index, and the segment report.
#include "architecture/smartline.h"

#include "curves/figures/curveview.h"
#include "curves/figures/fillet.h"
#include "curves/pointlist/draftprojection.h"
#include "curves/segments/linkline.h"
#include "curves/segments/spline.h"
#include "document/reports.h"
#include "document/vexodoc.h"
#include "platform/cstring.h"
#include "platform/file.h"
#include "platform/messages.h"
#include "sketch/constraint.h"

#include <memory>
#include <new>

namespace {

LinkInfoBoxHook g_LinkInfoBox = nullptr;

// The segment as a spline, a straight one with a middle node so that the
// joined spline keeps it straight up to the joint.
std::unique_ptr<CSpline> SplineForm(const CLinkLine* link)
{
    std::unique_ptr<CLinkLine> form(link ? link->ToSpline() : nullptr);
    auto* spline = dynamic_cast<CSpline*>(form.get());
    if (!spline) return nullptr;
    form.release();
    std::unique_ptr<CSpline> owned(spline);
    if (owned->m_n7 == 2) owned->InsertPointAt(0.5);
    return owned;
}

// Appends `next` to `s`, turning it round first when it was made the other
// way (a fillet's spline runs from its end to its start).
int AppendAlong(CSpline& s, CSpline& next)
{
    if (s.m_n7 > 0 && next.m_n7 > 1) {
        const CPoint3d end = s.m_p7[s.m_n7 - 1].Point();
        if (end.DistanceTo(next.m_p7[next.m_n7 - 1].Point()) < end.DistanceTo(next.m_p7[0].Point())) {
            std::unique_ptr<CLinkLine> turned(next.Clone());
            auto* t = dynamic_cast<CSpline*>(turned.get());
            if (!t) return 1;
            t->Reverse();
            if (t->Rebuild() != 0) return 1;
            return s.Append(t);
        }
    }
    return s.Append(&next);
}

// The spline that takes the place of two consecutive segments of the line:
// it belongs to the line, carries the id given, starts as the first one
// (its rounded-start mark and colour) and ends as the second (its
// rounded-end mark).
CSpline* JoinedSegment(std::unique_ptr<CSpline> joined, CLinkOwner* owner, const CLinkLine& first,
                       const CLinkLine& second, int id)
{
    CSpline* merged = joined.release();
    merged->m_owner = owner;
    merged->m_id = id;
    merged->m_fillet1 = first.m_fillet1;
    merged->m_fillet2 = second.m_fillet2;
    merged->m_color = first.m_color;
    return merged;
}

}  // namespace

void SetLinkInfoBoxHook(LinkInfoBoxHook hook) { g_LinkInfoBox = hook; }

// ---- Taking segments over ------------------------------------------------------------------

int CSmartLine::SetFromLinks(std::vector<CLinkLine*>& links)
{
    ClearAll();
    if (links.empty()) return 1;
    const CLinkLine* previous = nullptr;
    for (CLinkLine* link : links) {
        if (!link || link->m_num < 1) continue;
        // A segment given backwards is turned so the chain runs on.
        if (previous && link->PointXYZ(0).DistanceTo(previous->PointXYZ(previous->m_num - 1)) > kTolerance)
            link->Reverse();
        if (AddLink(link) == 0) previous = link;
    }
    return 0;
}

int CSmartLine::ReplaceGeometry(const CSmartLine* other)
{
    if (!other) {
        ErrorBox("line==NULL\n CSmartLine::ReplaceGeometry");
        return 1;
    }
    if (other == this) return 0;
    ClearAll();
    for (const CLinkLine* link : other->m_Links) {
        CLinkLine* copy = link->Clone();
        if (!copy) continue;
        // The fillets stay behind, so no end is rounded.
        copy->m_fillet1 = copy->m_fillet2 = 0;
        if (AddLink(copy) != 0) delete copy;
    }
    return 0;
}

// ---- Conditions by index ----------------------------------------------------------------------

CConstraint* CSmartLine::GetDimension(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_Dimens.size())) {
        ErrorBox("BAD Index of Dimens!");
        return nullptr;
    }
    return m_Dimens[static_cast<size_t>(index)];
}

int CSmartLine::DeleteDimension(int index)
{
    CConstraint* d = GetDimension(index);
    return d ? DeleteDimension(d) : 1;
}

int CSmartLine::DeleteConstraint(int index)
{
    if (index < 0 || index >= static_cast<int>(m_Constraints.size())) {
        ErrorBox("BAD Index of Constraint!");
        return 1;
    }
    return DeleteConstraint(m_Constraints[static_cast<size_t>(index)]);
}

int CSmartLine::DeleteConstraint(CConstraint* c)
{
    if (!c) return 1;
    for (size_t k = m_Constraints.size(); k-- > 0;)
        if (m_Constraints[k] == c) {
            m_Constraints.erase(m_Constraints.begin() + static_cast<long>(k));
            if (m_Unmet == c) m_Unmet = nullptr;
            delete c;
            return 0;
        }
    return 1;
}

// ---- Merging into splines -----------------------------------------------------------------------

int CSmartLine::MergeFillets()
{
    for (size_t i = 0; i < m_Links.size();) {
        CLinkLine* link = m_Links[i];
        CFillet* rounded = link->m_fillet2 ? FindFillet(link) : nullptr;
        const long filletIndex = rounded ? rounded - m_Fillets.data() : -1;
        // The corner after the last segment is rounded into the first one,
        // which is not the segment after it in the list: that corner stays.
        if (filletIndex < 0 || i + 1 >= m_Links.size()) {
            ++i;
            continue;
        }
        CLinkLine* next = m_Links[i + 1];
        // Every spline is taken while the corner is still rounded, so each
        // part ends where the arc begins.
        std::unique_ptr<CSpline> s = SplineForm(link);
        std::unique_ptr<CLinkLine> arcForm(m_Fillets[static_cast<size_t>(filletIndex)].MakeSpline());
        auto* arc = dynamic_cast<CSpline*>(arcForm.get());
        std::unique_ptr<CSpline> tail = SplineForm(next);
        if (!s || !arc || !tail || AppendAlong(*s, *arc) != 0 || AppendAlong(*s, *tail) != 0) {
            ++i;
            continue;
        }
        m_Fillets.erase(m_Fillets.begin() + filletIndex);
        m_Links[i] = JoinedSegment(std::move(s), this, *link, *next, next->m_id);
        m_Links.erase(m_Links.begin() + static_cast<long>(i) + 1);
        delete link;
        delete next;
        // The merged spline may end in a rounded corner of its own: index i
        // is looked at again.
    }
    DropDanglingReferences();
    AfterTransform();
    return 0;
}

int CSmartLine::MergeSmoothLinks()
{
    for (size_t i = 0; i + 1 < m_Links.size();) {
        CLinkLine* p = m_Links[i];
        CLinkLine* q = m_Links[i + 1];
        CPoint3d endDir, startDir;
        const bool smooth = p->GetEndDirection(endDir) == 0 && q->GetStartDirection(startDir) == 0 &&
                            endDir.IsParallel(startDir, kTolerance) && !p->m_fillet2;
        std::unique_ptr<CSpline> s = smooth ? SplineForm(p) : nullptr;
        std::unique_ptr<CSpline> tail = s ? SplineForm(q) : nullptr;
        if (!s || !tail || AppendAlong(*s, *tail) != 0) {
            ++i;
            continue;
        }
        // The rounded corner after q now follows the merged segment.
        if (q->m_fillet2)
            if (CFillet* f = FindFillet(q)) f->m_Segment = static_cast<short>(p->m_id);
        m_Links[i] = JoinedSegment(std::move(s), this, *p, *q, p->m_id);
        m_Links.erase(m_Links.begin() + static_cast<long>(i) + 1);
        delete p;
        delete q;
    }
    DropDanglingReferences();
    AfterTransform();
    return 0;
}

std::vector<CTrimLine*> CSmartLine::MakeTrimLines(CSurface* surface, int& count) const
{
    std::vector<CTrimLine*> lines;
    lines.reserve(m_Links.size() + m_Fillets.size());
    for (const CLinkLine* link : m_Links)
        if (CTrimLine* t = link->MakeTrimLine(surface)) lines.push_back(t);
    for (const CFillet& f : m_Fillets) {
        std::unique_ptr<CLinkLine> arc(f.MakeSpline());
        if (!arc) continue;
        if (CTrimLine* t = arc->MakeTrimLine(surface)) lines.push_back(t);
    }
    count = static_cast<int>(lines.size());
    return lines;
}

// ---- Knots, distances, reports --------------------------------------------------------------------

void CSmartLine::CollectKnots(const CPoint3d& a, const CPoint3d& b, CView3d* view, CLinkKnotSink* sink)
{
    if (!sink) return;
    for (const CLinkLine* l : m_Links) l->CollectKnotsInRect(this, a, b, view, sink);
}

int CSmartLine::NextPrim(const CSelectPrim* prim, CSelectPrim* first, CSelectPrim* second)
{
    if (!prim) return 0;
    if (first) {
        *first = *prim;
        first->Kind = 10;
    }
    if (second) {
        *second = *prim;
        second->Kind = 10;
        second->Index = prim->Index + 1;
    }
    return 0;
}

double CSmartLine::DistanceXYToLinks(const CDraftProjection& place, const CPoint3d& p) const
{
    double best = 1e15;
    const CDraftProjection unscaled(place.m_Model, place.m_Sheet, place.m_Offset, 1.0);
    for (const CLinkLine* l : m_Links)
        best = std::min(best, l->DistanceProbe(p, place.m_Model, place.m_Sheet, place.m_Offset, 1.0));
    for (const CFillet& f : m_Fillets) best = std::min(best, f.DistancePlaced(p, unscaled));
    return best;
}

CString CSmartLine::LinkInfoText(int index) const
{
    CLinkLine* link = index >= 0 && index < GetLinkCount() ? m_Links[static_cast<size_t>(index)] : nullptr;
    if (!link) return CString();
    CMemFile info(1024);
    link->AppendInfo(&info);
    const std::vector<BYTE>& data = info.Data();
    return FigureInfoText(nullptr) + CString(std::string(data.begin(), data.end()).c_str());
}

bool CSmartLine::ShowLinkInfo(int index)
{
    CLinkLine* link = index >= 0 && index < GetLinkCount() ? m_Links[static_cast<size_t>(index)] : nullptr;
    if (!link) return false;
    const CString text = LinkInfoText(index);
    CVexoDoc* doc = GetDocument() ? GetDocument() : GetActiveVexoDoc(false);
    const int was = link->m_highlight;
    link->m_highlight = 1;
    if (doc) doc->RedrawActiveView();
    const int answer = g_LinkInfoBox ? g_LinkInfoBox(text) : InfoBox(text.GetString(), MB_OKCANCEL);
    link->m_highlight = was;
    if (doc) doc->RedrawActiveView();
    return answer == IDOK;
}
