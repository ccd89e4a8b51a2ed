#include "sketch/linksketch.h"

#include "curves/segments/linkline.h"
#include "curves/segments/linkline_hv.h"
#include "platform/messages.h"
#include "sketch/constraint.h"
#include "sketch/constraint_kinds.h"
#include "sketch/dimens.h"
#include "sketch/sketch_system.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>

CLinkSketch::~CLinkSketch()
{
    for (CLinkLine* l : m_Links) delete l;
    for (CConstraint* c : m_Constraints) delete c;
    for (CConstraint* d : m_Dimens) delete d;
}

// ---- The chain ----------------------------------------------------------------------

int CLinkSketch::NewLinkId() const
{
    int id = 0;
    for (const CLinkLine* l : m_Links) id = std::max(id, l->m_id + 1);
    return id;
}

int CLinkSketch::AddLink(CLinkLine* link) { return InsertLink(GetLinkCount(), link); }

int CLinkSketch::InsertLink(int index, CLinkLine* link)
{
    if (!link) return -1;
    index = std::clamp(index, 0, GetLinkCount());
    link->m_id = NewLinkId();
    link->m_owner = this;
    m_Links.insert(m_Links.begin() + index, link);
    return index;
}

void CLinkSketch::AddConstraint(CConstraint* c)
{
    if (c) m_Constraints.push_back(c);
}

void CLinkSketch::AddDimension(CConstraint* d)
{
    if (d) m_Dimens.push_back(d);
}

bool CLinkSketch::TakeConstraint(CConstraint* c)
{
    for (auto* list : {&m_Constraints, &m_Dimens}) {
        auto it = std::find(list->begin(), list->end(), c);
        if (it != list->end()) {
            list->erase(it);
            if (m_Unmet == c) m_Unmet = nullptr;
            return true;
        }
    }
    return false;
}

CFillet* CLinkSketch::FindFillet(const CLinkLine* before)
{
    if (!before) return nullptr;
    // The key is a 16-bit value, compared after sign extension.
    for (CFillet& f : m_Fillets)
        if (static_cast<int>(f.m_Segment) == before->m_id) return &f;
    return nullptr;
}

int CLinkSketch::MakeFillet(int index, double r)
{
    CLinkLine* link = GetLink(index);
    CLinkLine* next = link ? GetNextLink(link) : nullptr;
    if (!next || next == link) return 1;
    CFillet f(FormatString("%g", r));
    if (link->MakeFillet(next, f, r) != 0) return 1;
    f.m_Segment = static_cast<short>(link->m_id);
    if (CFillet* old = FindFillet(link))
        *old = f;
    else
        m_Fillets.push_back(f);
    return 0;
}

void CLinkSketch::RemoveAllFillets()
{
    m_Fillets.clear();
    for (CLinkLine* l : m_Links) l->m_fillet1 = l->m_fillet2 = 0;
}

// ---- CLinkOwner --------------------------------------------------------------------------

CLinkLine* CLinkSketch::GetLink(int index) const
{
    return (index >= 0 && index < GetLinkCount()) ? m_Links[static_cast<size_t>(index)] : nullptr;
}

void CLinkSketch::ReindexLinks() const
{
    m_IndexOf.clear();
    m_IndexOfId.clear();
    // The first place of a segment (of an id) counts, as for a search from
    // the front.
    for (size_t i = 0; i < m_Links.size(); ++i) {
        m_IndexOf.emplace(m_Links[i], static_cast<int>(i));
        m_IndexOfId.emplace(m_Links[i]->m_id, static_cast<int>(i));
    }
}

int CLinkSketch::GetLinkIndex(const CLinkLine* link) const
{
    // Segments ask for their place at every step of a solve; a search from
    // the front made a solve grow with the square of the chain's length.
    const auto hint = m_IndexOf.find(link);
    if (hint != m_IndexOf.end()) {
        const size_t i = static_cast<size_t>(hint->second);
        if (i < m_Links.size() && m_Links[i] == link) return hint->second;
    }
    auto it = std::find(m_Links.begin(), m_Links.end(), link);
    if (it == m_Links.end()) return -1;
    ReindexLinks();
    return static_cast<int>(it - m_Links.begin());
}

CLinkLine* CLinkSketch::GetLinkById(int id) const
{
    // Every constraint finds its segment by id on every use. The remembered
    // place is taken when the segment there still carries the id (ids are
    // unique: InsertLink gives fresh ones, ReplaceLink hands its own on);
    // otherwise the chain is searched from the front and reindexed.
    const auto hint = m_IndexOfId.find(id);
    if (hint != m_IndexOfId.end()) {
        const size_t i = static_cast<size_t>(hint->second);
        if (i < m_Links.size() && m_Links[i]->m_id == id) return m_Links[i];
    }
    for (size_t i = 0; i < m_Links.size(); ++i)
        if (m_Links[i]->m_id == id) {
            ReindexLinks();
            return m_Links[i];
        }
    return nullptr;
}

CLinkLine* CLinkSketch::GetPrevLink(const CLinkLine* link) const
{
    const int i = GetLinkIndex(link);
    if (i < 0) return nullptr;
    if (i > 0) return GetLink(i - 1);
    return m_Closed && GetLinkCount() > 1 ? GetLastLink() : nullptr;
}

CLinkLine* CLinkSketch::GetNextLink(const CLinkLine* link) const
{
    const int i = GetLinkIndex(link);
    if (i < 0) return nullptr;
    if (i + 1 < GetLinkCount()) return GetLink(i + 1);
    return m_Closed && GetLinkCount() > 1 ? GetLink(0) : nullptr;
}

CLinkLine* CLinkSketch::GetLastLink() const { return m_Links.empty() ? nullptr : m_Links.back(); }

CPoint3d CLinkSketch::GetLinkStartPoint(const CLinkLine* link) const
{
    if (!link) return CPoint3d();
    if (link->m_fillet1) {
        const CFillet* f = const_cast<CLinkSketch*>(this)->FindFillet(GetPrevLink(link));
        if (f) return f->m_End;
    }
    return link->PointXYZ(0);
}

CPoint3d CLinkSketch::GetLinkEndPoint(const CLinkLine* link) const
{
    if (!link) return CPoint3d();
    if (link->m_fillet2) {
        const CFillet* f = const_cast<CLinkSketch*>(this)->FindFillet(link);
        if (f) return f->m_Start;
    }
    return link->PointXYZ(link->m_num - 1);
}

CFillet* CLinkSketch::GetFillet(int index) const
{
    if (index < 0 || index >= GetFilletCount()) return nullptr;
    return const_cast<CFillet*>(&m_Fillets[static_cast<size_t>(index)]);
}

namespace {

// A constraint of this sketch binds a segment when its first reference names
// the segment's id.
bool Binds(CConstraint* c, const CLinkLine* link) { return c->m_Prim.SubIndex == link->m_id; }

}  // namespace

void CLinkSketch::GetLinkConstraints(const CLinkLine* link, std::vector<CLinkConstraint*>& out)
{
    out.clear();
    if (!link) return;
    if (const SolvingLists* lists = CurrentSolvingLists()) {
        size_t begin = 0, end = 0;
        lists->Range(link->m_id, begin, end);
        for (size_t k = begin; k < end; ++k)
            if (lists->entries[k].listed) out.push_back(lists->entries[k].c);
        return;
    }
    for (CConstraint* c : m_Constraints)
        if (Binds(c, link)) out.push_back(c);
    for (CConstraint* d : m_Dimens)
        if (Binds(d, link) && d->GetKind() != 0) out.push_back(d);
}

int CLinkSketch::CountPointConstraints(const CLinkLine* link, int point)
{
    if (!link) return 0;
    int n = 0;
    for (auto* list : {&m_Constraints, &m_Dimens})
        for (CConstraint* c : *list)
            if (Binds(c, link) && c->m_Prim.Index == point && c->GetKind() != 0) n += c->IsValid();
    return n;
}

CLinkLine* CLinkSketch::GetConstrainedLink(const CLinkLine* link)
{
    const int a = GetLinkIndex(link);
    if (a <= 0) return nullptr;
    const CLinkLine* before = GetLink(a - 1);
    // The vertex before the segment, by the id of the segment that ends there.
    for (auto* list : {&m_Constraints, &m_Dimens})
        for (CConstraint* c : *list) {
            const CSelectPrim base = c->GetBasePrim();
            if (base.SubIndex != before->m_id || base.Index != before->m_num - 1) continue;
            CLinkLine* element = GetLinkById(c->m_Prim.SubIndex);
            if (element && element != link) return element;
        }
    return nullptr;
}

const CLinkSketch::SolvingLists* CLinkSketch::CurrentSolvingLists() const
{
    if (m_Solving && m_Solving->constraints == m_Constraints.size() && m_Solving->dimens == m_Dimens.size())
        return m_Solving;
    return nullptr;
}

bool CLinkSketch::IsNodeWaiting(const CSelectPrim& prim, const CLinkConstraint* except)
{
    // Every settling constraint asks this while the sketch solves: only the
    // constraints on the same segment can refer to the node.
    if (const SolvingLists* lists = CurrentSolvingLists()) {
        size_t begin = 0, end = 0;
        lists->Range(prim.SubIndex, begin, end);
        for (size_t k = begin; k < end; ++k) {
            CConstraint* c = lists->entries[k].c;
            if (c != except && !c->IsUpdated() && c->RefersTo(prim)) return true;
        }
        return false;
    }
    for (auto* list : {&m_Constraints, &m_Dimens})
        for (CConstraint* c : *list)
            if (c != except && !c->IsUpdated() && c->RefersTo(prim)) return true;
    return false;
}

int CLinkSketch::RelinkLink(CLinkLine* link, const CSystemCoord* frame)
{
    return link ? link->LinkToNext(frame) : 1;
}

void CLinkSketch::PointTo2D(const CPoint3d& p, double& s, double& t) const
{
    CPoint3d q = p;
    q.ToWorld(m_DocFrame);
    q.ToLocal(m_Frame);
    s = q.x;
    t = q.y;
}

int CLinkSketch::GetPointOfRef(const CSelectPrim& prim, CPoint3d& out) const
{
    const CLinkLine* link = GetLinkById(prim.SubIndex);
    if (!link || prim.Index < 0 || prim.Index >= link->m_num) return 1;
    out = link->PointXYZ(prim.Index);
    return 0;
}

// ---- Solving -------------------------------------------------------------------------------

void CLinkSketch::ReportUnmet(CConstraint* c)
{
    if (m_Unmet) return;  // the first one counts
    m_Unmet = c;
    m_UnmetText = FormatString("%s segment %d node %d", CConstraint::KindName(c->m_Kind), c->m_Prim.SubIndex,
                               c->m_Prim.Index);
}

int CLinkSketch::EnforceAll(const CSystemCoord* frame)
{
    // A constraint that can no longer be met (a tangency whose arc became
    // a straight segment, a touch whose figure is gone) would stop every
    // later solve of the sketch, and with it every dimension. It goes, and
    // the status bar says which one went, so the loss is not silent.
    int dropped = 0;
    for (size_t k = m_Constraints.size(); k-- > 0;) {
        if (k >= m_Constraints.size()) continue;  // an enforce may take others with it
        CConstraint* c = m_Constraints[k];
        if (c->Enforce(frame) == 0) continue;
        m_DroppedText = DescribeConstraint(*c);
        TakeConstraint(c);
        delete c;
        SetStatusText(m_DroppedText.GetString());
        ++dropped;
    }
    return dropped;
}

CString CLinkSketch::DescribeConstraint(const CConstraint& c) const
{
    // Segments are counted from 1 along the chain, nodes from 1 along the
    // segment, as the user sees them.
    const CLinkLine* link = GetLinkById(c.m_Prim.SubIndex);
    const int segment = link ? GetLinkIndex(link) + 1 : c.m_Prim.SubIndex + 1;
    return FormatString("Условие \"%s\" (звено %d, узел %d) выполнить нельзя, оно удалено.",
                        CConstraint::KindTitle(c.m_Kind), segment, c.m_Prim.Index + 1);
}

void CLinkSketch::ClearSolveFlags()
{
    for (CLinkLine* l : m_Links) {
        l->m_solved = 0;
        l->m_highlight = 0;
    }
    for (auto* list : {&m_Constraints, &m_Dimens})
        for (CConstraint* c : *list) c->Updated = 0;
}

int CLinkSketch::IsLinkReady(int index)
{
    CLinkLine* link = GetLink(index);
    if (!link) return 1;
    for (auto* list : {&m_Constraints, &m_Dimens})
        for (CConstraint* c : *list)
            if (Binds(c, link) && c->GetKind() != 0 && !c->IsUpdated()) return 0;
    return 1;
}

void CLinkSketch::SolvingLists::Gather(const std::vector<CConstraint*>& cs, const std::vector<CConstraint*>& ds)
{
    entries.clear();
    entries.reserve(cs.size() + ds.size());
    // In GetLinkConstraints' order: constraints, then active dimensions;
    // the stable sort keeps that order within a segment.
    for (CConstraint* c : cs) entries.push_back({c->m_Prim.SubIndex, c, true, c->GetKind() != 0});
    for (CConstraint* d : ds) {
        const bool active = d->GetKind() != 0;
        entries.push_back({d->m_Prim.SubIndex, d, active, active});
    }
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.id < b.id; });
    constraints = cs.size();
    dimens = ds.size();
}

void CLinkSketch::SolvingLists::Range(int id, size_t& begin, size_t& end) const
{
    const auto less = [](const Entry& e, int v) { return e.id < v; };
    const auto first = std::lower_bound(entries.begin(), entries.end(), id, less);
    auto last = first;
    while (last != entries.end() && last->id == id) ++last;
    begin = static_cast<size_t>(first - entries.begin());
    end = static_cast<size_t>(last - entries.begin());
}

int CLinkSketch::Rebuild(const CSystemCoord* frame)
{
    ClearSolveFlags();
    size_t budget = m_Links.size() * (m_Constraints.size() + m_Dimens.size() + 1) * 2;
    // The constraints and dimensions that bind each segment, gathered once:
    // the loop asks every pending segment after every step whether it is
    // ready, and a scan of both lists for each question made a solve grow
    // with the cube of the chain's length. Linking moves nodes and marks
    // constraints updated but does not change which segment one binds;
    // should a list change size all the same, the table is gathered again.
    // The segments' own lists (GetLinkConstraints) are answered from it too.
    SolvingLists lists;
    struct Pending {
        CLinkLine* link;
        size_t begin, end;  // its part of lists.entries
    };
    std::vector<Pending> pending;
    pending.reserve(m_Links.size());
    for (CLinkLine* l : m_Links) pending.push_back({l, 0, 0});
    auto gather = [&] {
        lists.Gather(m_Constraints, m_Dimens);
        for (Pending& p : pending) lists.Range(p.link->m_id, p.begin, p.end);
    };
    gather();
    struct Using {
        CLinkSketch* sketch;
        ~Using() { sketch->m_Solving = nullptr; }
    } using_{this};
    m_Solving = &lists;
    auto ready = [&](const Pending& p) {
        if (lists.constraints != m_Constraints.size() || lists.dimens != m_Dimens.size()) gather();
        for (size_t k = p.begin; k < p.end; ++k)
            if (lists.entries[k].counts && !lists.entries[k].c->IsUpdated()) return false;
        return true;
    };
    while (!pending.empty()) {
        if (RelinkLink(pending.front().link, frame) != 0) return 1;
        bool anyReady = false;
        for (const Pending& p : pending) {
            if (!ready(p)) continue;
            anyReady = true;
            if (RelinkLink(p.link, frame) != 0) return 1;
        }
        if (!anyReady) {
            for (const Pending& p : pending) p.link->m_highlight = 1;
            ErrorBoxId(423);
            return 1;
        }
        pending.erase(std::remove_if(pending.begin(), pending.end(),
                                     [](const Pending& p) { return p.link->m_solved != 0; }),
                      pending.end());
        if (budget > 0) --budget;
        if (!pending.empty() && budget == 0) {
            ErrorBoxId(422);
            return 1;
        }
    }
    return 0;
}

int CLinkSketch::CheckAll(const CSystemCoord* frame)
{
    for (CLinkLine* l : m_Links)
        if (const int r = l->CheckDirection()) return r;
    for (auto* list : {&m_Constraints, &m_Dimens})
        for (CConstraint* c : *list)
            if (const int r = c->Check(frame)) return r;
    return 0;
}

namespace {

// Every point record of every segment, to put a sketch back as it was.
using Snapshot = std::vector<std::vector<CPoint5d>>;

Snapshot TakeSnapshot(const std::vector<CLinkLine*>& links)
{
    Snapshot out;
    out.reserve(links.size());
    for (const CLinkLine* l : links) out.emplace_back(l->m_points, l->m_points + l->m_num);
    return out;
}

void PutBack(const std::vector<CLinkLine*>& links, const Snapshot& snap)
{
    for (size_t i = 0; i < links.size() && i < snap.size(); ++i)
        if (static_cast<size_t>(links[i]->m_num) == snap[i].size())
            std::copy(snap[i].begin(), snap[i].end(), links[i]->m_points);
}

// Holds the messages of the passes while another way may still solve the
// sketch: the user sees them only when it does not.
class HeldMessages : public CMessageSink {
public:
    HeldMessages() : m_Previous(SetMessageSink(this)) {}
    ~HeldMessages() override { Release(); }
    HeldMessages(const HeldMessages&) = delete;
    HeldMessages& operator=(const HeldMessages&) = delete;

    int ShowMessage(const char* text, const char* caption, UINT flags) override
    {
        m_Held.push_back({true, text ? text : "", caption ? caption : "", flags});
        return DefaultAnswer(flags);
    }
    void ShowStatus(const char* text) override { m_Held.push_back({false, text ? text : "", "", 0}); }

    // Passes on what was held.
    void Release()
    {
        if (!Restore()) return;
        for (const Held& h : m_Held) {
            if (h.box)
                m_Previous->ShowMessage(h.text.c_str(), h.caption.c_str(), h.flags);
            else
                m_Previous->ShowStatus(h.text.c_str());
        }
        m_Held.clear();
    }
    // Whether a message box is among what was held.
    bool HoldsABox() const
    {
        for (const Held& h : m_Held)
            if (h.box) return true;
        return false;
    }
    // Forgets it: the sketch was solved after all.
    void Drop()
    {
        Restore();
        m_Held.clear();
    }

private:
    struct Held {
        bool box;
        std::string text, caption;
        UINT flags;
    };
    CMessageSink* m_Previous;
    std::vector<Held> m_Held;
    bool m_Done = false;

    bool Restore()
    {
        if (m_Done) return false;
        SetMessageSink(m_Previous);
        m_Done = true;
        return true;
    }
};

// A straight segment of two points, of the plain, horizontal or vertical
// kind: the only segments the equations know.
bool IsPlainStraight(const CLinkLine* l)
{
    if (l->m_num != 2) return false;
    return typeid(*l) == typeid(CLinkLine) || typeid(*l) == typeid(CLinkLineHor) || typeid(*l) == typeid(CLinkLineVert);
}

}  // namespace

bool CLinkSketch::BuildSystem(CSketchSystem& system)
{
    const size_t n = m_Links.size();
    if (n == 0) return false;
    for (const CLinkLine* l : m_Links) {
        if (!IsPlainStraight(l)) return false;
        // The conditions read the nodes in the sketch's plane; the equations
        // use the segments' own coordinates, which must be the same.
        double s = 0.0, t = 0.0;
        const CPoint3d p = l->PointXYZ(0);
        PointTo2D(p, s, t);
        if (std::fabs(s - p.x) > 1e-9 * (1.0 + std::fabs(p.x)) || std::fabs(t - p.y) > 1e-9 * (1.0 + std::fabs(p.y)))
            return false;
    }
    system.m_Owner = this;
    // Node k is the start of segment k; an open chain has one more, the
    // last segment's end. A closed chain's last segment ends at node 0.
    const bool closed = m_Closed && n > 1;
    const size_t nodes = closed ? n : n + 1;
    for (size_t k = 0; k < n; ++k) {
        const CPoint3d p = m_Links[k]->PointXYZ(0);
        system.AddNode(p.x, p.y);
    }
    if (!closed) {
        const CPoint3d p = m_Links.back()->PointXYZ(1);
        system.AddNode(p.x, p.y);
    }
    for (size_t k = 0; k < n; ++k) {
        const int a = static_cast<int>(k), b = static_cast<int>((k + 1) % nodes);
        system.SetSegmentNodes(m_Links[k]->m_id, a, b);
        const auto& link = *m_Links[k];
        if (typeid(link) == typeid(CLinkLineHor))
            system.AddOffset(1, SketchPoint::Node(a), SketchPoint::Node(b), 0.0);
        else if (typeid(link) == typeid(CLinkLineVert))
            system.AddOffset(0, SketchPoint::Node(a), SketchPoint::Node(b), 0.0);
    }
    for (auto* list : {&m_Constraints, &m_Dimens})
        for (CConstraint* c : *list)
            if (c->AddEquations(system) != 0) return false;
    return true;
}

void CLinkSketch::ReadNodes(CSketchSystem& system) const
{
    const size_t n = m_Links.size();
    for (size_t k = 0; k < n && static_cast<int>(k) < system.NodeCount(); ++k) {
        const CPoint3d p = m_Links[k]->PointXYZ(0);
        system.SetNode(static_cast<int>(k), p.x, p.y);
    }
    if (static_cast<size_t>(system.NodeCount()) > n) {
        const CPoint3d p = m_Links.back()->PointXYZ(1);
        system.SetNode(static_cast<int>(n), p.x, p.y);
    }
}

void CLinkSketch::WriteNodes(const CSketchSystem& system)
{
    const int nodes = system.NodeCount();
    for (size_t k = 0; k < m_Links.size(); ++k) {
        CLinkLine* l = m_Links[k];
        for (int i = 0; i < 2; ++i) {
            const int node = (static_cast<int>(k) + i) % nodes;
            CPoint3d p = l->PointXYZ(i);
            p.x = system.NodeX(node);
            p.y = system.NodeY(node);
            l->AssignPoint(i, p);
        }
    }
}

int CLinkSketch::SolveAtOnce(const CSystemCoord* frame)
{
    CSketchSystem system;
    if (!BuildSystem(system)) return 1;
    // The tolerance follows the sketch's size: about a millionth of the
    // modelling tolerance on a sketch a thousand units across.
    double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
    for (int i = 0; i < system.NodeCount(); ++i) {
        lo[0] = std::min(lo[0], system.NodeX(i));
        hi[0] = std::max(hi[0], system.NodeX(i));
        lo[1] = std::min(lo[1], system.NodeY(i));
        hi[1] = std::max(hi[1], system.NodeY(i));
    }
    const double extent = std::max(hi[0] - lo[0], hi[1] - lo[1]);
    if (system.Solve(1e-10 * std::max(1.0, extent)) != 0) return 1;
    // A segment never becomes shorter than the modelling tolerance: an
    // answer that folds one up (a length of 0) is no answer.
    for (size_t k = 0; k < m_Links.size(); ++k) {
        const int a = static_cast<int>(k), b = static_cast<int>((k + 1) % static_cast<size_t>(system.NodeCount()));
        if (std::hypot(system.NodeX(b) - system.NodeX(a), system.NodeY(b) - system.NodeY(a)) < kLinkMinLength)
            return 1;
    }
    WriteNodes(system);
    ClearSolveFlags();
    return CheckAll(frame) == 0 ? 0 : 1;
}

int CLinkSketch::SolveInTurn(const CSystemCoord* frame, CSketchSystem* system)
{
    int check = 2;
    double before[2] = {-1.0, -1.0};  // the errors after the two passes before
    for (size_t pass = 0; pass < 2 * m_Links.size() && check == 2; ++pass) {
        if (Rebuild(frame) != 0) return 1;
        check = CheckAll(frame);
        if (check == 1) return 1;
        if (check == 0 || !system) continue;
        // The passes gain on a sketch whose conditions follow one from
        // another; on one whose nodes several conditions fix together they
        // creep, and at once is quicker and exact.
        ReadNodes(*system);
        const double error = system->Residual();
        if (before[0] >= 0.0 && error > 0.5 * before[0]) return 1;
        before[0] = before[1];
        before[1] = error;
    }
    return check != 0 ? 1 : 0;
}

int CLinkSketch::Solve(const CSystemCoord* frame)
{
    m_Unmet = nullptr;
    m_UnmetText.Empty();
    m_DroppedText.Empty();
    if (m_Links.empty()) return 1;
    const Snapshot start = TakeSnapshot(m_Links);
    EnforceAll(frame);
    CSketchSystem system;
    if (!BuildSystem(system)) {
        if (SolveInTurn(frame, nullptr) != 0) {
            PutBack(m_Links, start);
            return 1;
        }
        return JoinAllLinks();
    }
    // What the dimensions remember of their drawing: an angle measures on
    // the side its arc was drawn, and a pass over a corner that turns the
    // other way for a while moves the arc across; the answer found at once
    // is judged by the arcs the sketch had.
    std::vector<std::unique_ptr<CConstraint>> drawn;
    drawn.reserve(m_Dimens.size());
    for (CConstraint* d : m_Dimens) drawn.emplace_back(d->Clone());
    auto redraw = [&] {
        for (size_t i = 0; i < m_Dimens.size() && i < drawn.size(); ++i) {
            auto* now = dynamic_cast<CDimens*>(m_Dimens[i]);
            const auto* then = dynamic_cast<const CDimens*>(drawn[i].get());
            if (now && then) now->CopyDimens(*then);
        }
    };
    HeldMessages held;
    if (SolveInTurn(frame, &system) == 0) {
        held.Release();
        return JoinAllLinks();
    }
    // The least move from where the sketch stood; failing that, from where
    // the passes left it.
    const Snapshot turned = TakeSnapshot(m_Links);
    PutBack(m_Links, start);
    redraw();
    if (SolveAtOnce(frame) != 0) {
        PutBack(m_Links, turned);
        redraw();
        if (SolveAtOnce(frame) != 0) {
            PutBack(m_Links, start);
            redraw();
            const bool told = held.HoldsABox();
            held.Release();
            // Neither way found an answer and nothing said why: the sketch
            // stays as it was, and the user is told that it did not follow.
            if (!told) SetStatusTextId(422);
            return 1;
        }
    }
    held.Drop();
    return JoinAllLinks();
}

int CLinkSketch::JoinAllLinks()
{
    for (int i = 0; i + 1 < GetLinkCount(); ++i)
        if (m_Links[static_cast<size_t>(i)]->JoinTo(m_Links[static_cast<size_t>(i + 1)]) != 0) return 1;
    if (!m_Closed || m_Links.size() < 2) return 0;
    CLinkLine* first = m_Links.front();
    const CLinkLine* last = m_Links.back();
    if (first->PointXYZ(0).DistanceTo(last->PointXYZ(last->m_num - 1)) < 0.01) return 0;
    return first->JoinToLast();
}

// ---- Edits that keep the constraints ------------------------------------------------------------

namespace {

// The node of the sketch nearest to p: segment id and point index.
bool NearestNode(const CLinkSketch& sketch, const CPoint3d& p, int& id, int& index)
{
    double best = 1e300;
    for (const CLinkLine* l : sketch.m_Links)
        for (int i = 0; i < l->m_num; ++i) {
            const double d = l->PointXYZ(i).DistanceTo(p);
            if (d < best) {
                best = d;
                id = l->m_id;
                index = i;
            }
        }
    return best < 1e300;
}

}  // namespace

int CLinkSketch::SplitLinkAt(int index, const CPoint3d& p)
{
    CLinkLine* link = GetLink(index);
    if (!link) return 1;
    m_Unmet = nullptr;
    m_UnmetText.Empty();

    // Smooth nodes are set aside with their points, fillets with their
    // vertices, as the split renumbers nodes and moves ends.
    struct KeptNode {
        CConstraint* c;
        CPoint3d at;
    };
    std::vector<KeptNode> smooth;
    for (CConstraint* c : std::vector<CConstraint*>(m_Constraints)) {
        if (c->GetKind() != CONSTR_SMOOTH) continue;
        CPoint3d at;
        if (GetPointOfRef(c->m_Prim, at) != 0) continue;
        smooth.push_back({c, at});
        TakeConstraint(c);
    }
    struct KeptFillet {
        CFillet f;
        CPoint3d vertex;
        double r;
    };
    std::vector<KeptFillet> fillets;
    std::vector<std::pair<int, int>> marks;
    for (const CLinkLine* l : m_Links) marks.emplace_back(l->m_fillet1, l->m_fillet2);
    for (const CFillet& f : m_Fillets) {
        const CLinkLine* before = GetLinkById(f.m_Segment);
        if (!before) continue;
        double r = std::atof(f.m_RadiusText.GetString());
        if (!(r > 0.0)) r = f.GetRadius();
        fillets.push_back({f, before->PointXYZ(before->m_num - 1), r});
    }
    const std::vector<CFillet> oldFillets = m_Fillets;
    RemoveAllFillets();

    CLinkLine* part = link->SplitAt(p);
    if (!part) {
        // Refused: everything set aside goes back as it was.
        m_Fillets = oldFillets;
        for (size_t i = 0; i < m_Links.size() && i < marks.size(); ++i) {
            m_Links[i]->m_fillet1 = marks[i].first;
            m_Links[i]->m_fillet2 = marks[i].second;
        }
        for (const KeptNode& k : smooth) m_Constraints.push_back(k.c);
        return 1;
    }
    const int oldId = link->m_id;
    InsertLink(index + 1, part);
    // The old end node now belongs to the new part.
    for (auto* list : {&m_Constraints, &m_Dimens})
        for (CConstraint* c : *list)
            if (c->m_Prim.SubIndex == oldId && c->m_Prim.Index == link->m_num - 1) c->m_Prim.SubIndex = part->m_id;
    link->To2D();
    part->To2D();

    for (const KeptFillet& k : fillets) {
        int id = 0, node = 0;
        if (!NearestNode(*this, k.vertex, id, node)) continue;
        const CLinkLine* at = GetLinkById(id);
        // The vertex is the end of the segment before it.
        int before = GetLinkIndex(at);
        if (node == 0) before = before > 0 ? before - 1 : (m_Closed ? GetLinkCount() - 1 : -1);
        if (before >= 0) MakeFillet(before, k.r);
    }
    for (const KeptNode& k : smooth) {
        int id = 0, node = 0;
        CPoint3d still;
        const bool unchanged = GetPointOfRef(k.c->m_Prim, still) == 0 && still.DistanceTo(k.at) < 1e-6;
        if (!unchanged && NearestNode(*this, k.at, id, node)) {
            k.c->m_Prim.SubIndex = id;
            k.c->m_Prim.Index = node;
        }
        m_Constraints.push_back(k.c);
    }
    for (CLinkLine* l : m_Links) l->To2D();
    // The smooth nodes are made smooth again; one that cannot be stays and
    // is reported, the split itself stands.
    for (const KeptNode& k : smooth)
        if (k.c->Enforce(nullptr) != 0) ReportUnmet(k.c);
    return 0;
}

int CLinkSketch::ReplaceLink(int index, CLinkLine* replacement, const CSystemCoord* frame)
{
    CLinkLine* old = GetLink(index);
    if (!old || !replacement) return 1;
    replacement->m_id = old->m_id;
    replacement->m_owner = this;
    replacement->m_fillet1 = old->m_fillet1;
    replacement->m_fillet2 = old->m_fillet2;
    m_Links[static_cast<size_t>(index)] = replacement;
    delete old;
    m_Unmet = nullptr;
    m_UnmetText.Empty();
    // The constraints of the segment hold on to it by id; they are met again
    // on the new shape, and one that cannot be is kept and reported.
    int r = 0;
    for (CConstraint* c : std::vector<CConstraint*>(m_Constraints))
        if (Binds(c, replacement) && c->Enforce(frame) != 0) {
            ReportUnmet(c);
            r = 1;
        }
    return r;
}
