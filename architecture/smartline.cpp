/*
 * Builds, copies, edits and stores an owned, ordered chain of sketch segments. The constructors
 * and edits hand segments to AddLink, which takes ownership, settles the id and recomputes whether
 * the chain closes; reading a record fills the list directly and then repairs ids and fillets
 * itself. Fillets, constraints and dimensions name their segment by id, not by index, so ids have
 * to stay unique and survive copying. Edits that depend on the sketch's own axes run between
 * EnterPlaneMode and LeavePlaneMode, which swap the points' x, y between the document's system and
 * the sketch's frame.
 */
#include "architecture/smartline.h"

#include "curves/figures/fillet.h"
#include "curves/pointlist/line.h"
#include "curves/segments/arc.h"
#include "curves/segments/linkline.h"
#include "curves/segments/linkline_hv.h"
#include "document/vexodoc.h"
#include "geometry/systemcoord.h"
#include "platform/archive.h"
#include "platform/cstring.h"
#include "platform/messages.h"
#include "sketch/constraint.h"
#include "sketch/constraint_kinds.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <new>

IMPLEMENT_SERIAL(CSmartLine, CContour, VERSIONABLE_SCHEMA | 1)

namespace {

// The record format of every line in memory: 40-byte point records.
constexpr BYTE kRecordFormat = 2;

// The stored size of a fillet record without its text: WORD link id, DWORD
// vertex, three points of three doubles.
constexpr ULONGLONG kMinFilletBytes = 2 + 4 + 9 * 8;

}  // namespace

// ---- Construction ----------------------------------------------------------------------

CSmartLine::CSmartLine() : CContour(kFigureType, kColor) { Reset(); }

CSmartLine::CSmartLine(double width, double height) : CSmartLine()
{
    if (width < 0.001 || height < 0.001) {
        ErrorBox("Rect Zerro Length!");
        return;
    }
    const CPoint3d corners[5] = {CPoint3d(0, 0, 0), CPoint3d(0, height, 0), CPoint3d(width, height, 0),
                                 CPoint3d(width, 0, 0), CPoint3d(0, 0, 0)};
    for (int i = 0; i < 4; ++i) {
        CLinkLine* side = MakeStraight(corners[i], corners[i + 1]);
        if (side && AddLink(side) != 0) delete side;
    }
}

CSmartLine::CSmartLine(const CPoint3d* points, int n) : CSmartLine()
{
    if (!points) return;
    for (int i = 0; i + 1 < n; ++i) {
        auto* link = new (std::nothrow) CLinkLine(points[i], points[i + 1]);
        if (!link) return;
        // Stops at the first refused segment, so the chain never has a gap: points at x = 0, 1, 1,
        // 2 give only the segment from 0 to 1.
        if (AddLink(link) != 0) {
            delete link;
            return;
        }
    }
}

CSmartLine::CSmartLine(CLine* polyline) : CSmartLine()
{
    if (!polyline) {
        ErrorBox("Bad Line!");
        return;
    }
    if (polyline->np() < 2) return;
    // This works on the caller's polyline itself, not a copy, and runs first so that the length
    // test sees what will be converted.
    polyline->RemoveShortSegments(0.001);
    if (polyline->GetLength() < 0.01) {
        ErrorBox("Line Zerro Length!");
        return;
    }
    CSystemCoord plane;
    // Two points do not fix a plane, so such a polyline is converted as it lies. A longer one
    // outside XY is moved into its own plane first, because MakeStraight compares x and y.
    const bool inPlane = polyline->np() > 2 && !polyline->IsInXYPlane();
    if (inPlane) {
        if (!polyline->GetPlane(plane)) return;
        polyline->ToCS(plane);
    }
    for (int i = 0; i + 1 < polyline->np(); ++i) {
        CLinkLine* link = MakeStraight(*polyline->GetPoint(i), *polyline->GetPoint(i + 1));
        if (link && AddLink(link) != 0) delete link;
    }
    if (inPlane) {
        const CPoint3d o = plane.m_Origin, X = plane.m_AxisX, Y = plane.m_AxisY, Z = plane.m_AxisZ;
        GeometryFromCS(o, X, Y, Z);
        FrameFromCS(o, X, Y, Z);
        polyline->FromCS(plane);
        AfterTransform();
    }
}

CSmartLine::CSmartLine(const CSmartLine& other) : CContour(kFigureType, other.CFigure::m_Color)
{
    // Reset empties the lists without freeing anything, so it has to come before the copying.
    Reset();
    CopyContour(&other);
    CopyFromLine(other);
}

void CSmartLine::CopyFromLine(const CSmartLine& other)
{
    m_NextLinkId = other.m_NextLinkId;
    for (const CLinkLine* l : other.m_Links) {
        CLinkLine* copy = l->Clone();
        if (!copy) break;
        copy->m_fillet1 = l->m_fillet1;
        copy->m_fillet2 = l->m_fillet2;
        // giveId is 0 so that the copy keeps its id: the fillets and conditions copied below refer
        // to segments by it.
        if (AddLink(copy, 0) != 0) {
            delete copy;
            break;
        }
    }
    m_Fillets = other.m_Fillets;
    for (CConstraint* d : other.m_Dimens) {
        CConstraint* copy = d->Clone();
        if (!copy) break;
        CLinkSketch::AddDimension(copy);
    }
    for (CConstraint* c : other.m_Constraints) {
        CConstraint* copy = c->Clone();
        if (!copy || AddConstraint(copy) != 0) {
            delete copy;
            break;
        }
    }
    m_Closed = other.m_Closed;
    m_Marked = other.m_Marked;
    m_Extra = other.m_Extra;
}

CSmartLine::~CSmartLine()
{
    ClearAll();
    for (CObject* o : m_Lines2D) delete o;
    m_Lines2D.clear();
}

// Drops the pointers without deleting what they point to, so it suits only a line that owns
// nothing yet; ClearAll is the one that frees.
void CSmartLine::Reset()
{
    m_Links.clear();
    m_Dimens.clear();
    m_Constraints.clear();
    m_Lines2D.clear();
    m_Fillets.clear();
    m_Name = FormatString("Sketch %d", static_cast<int>(m_ID));
    m_Closed = false;
    m_NextLinkId = 0;
    m_Marked = 0;
    m_dir = 0;
    m_PlaneMode = 0;
    m_Extra = 0;
    m_Mirror = nullptr;
    m_Version = kRecordFormat;
}

// Frees the segments, conditions and mirror copy; m_Lines2D, the name and m_Closed are left alone,
// so the destructor and Serialize free m_Lines2D themselves.
void CSmartLine::ClearAll()
{
    DeleteLinksAndFillets();
    ClearDimensions();
    ClearConstraints();
    delete m_Mirror;
    m_Mirror = nullptr;
    m_NextLinkId = 0;
    m_Unmet = nullptr;
}

void CSmartLine::ClearDimensions()
{
    while (!m_Dimens.empty()) {
        delete m_Dimens.back();
        m_Dimens.pop_back();
    }
    m_Unmet = nullptr;
}

void CSmartLine::ClearConstraints()
{
    while (!m_Constraints.empty()) {
        delete m_Constraints.back();
        m_Constraints.pop_back();
    }
    m_Unmet = nullptr;
}

void CSmartLine::DeleteLinksAndFillets()
{
    while (!m_Links.empty()) {
        delete m_Links.back();
        m_Links.pop_back();
    }
    m_Fillets.clear();
}

CFigure* CSmartLine::Clone(BOOL keepId)
{
    auto* copy = new (std::nothrow) CSmartLine(*this);
    if (!copy) {
        ErrorBoxId(323);
        return nullptr;
    }
    if (keepId) {
        copy->m_ID = m_ID;
        return copy;
    }
    copy->m_Flags &= ~FIG_GROUPED;
    // Conditions that name this sketch are pointed at the copy, which has an id of its own. With
    // keepId the ids agree and nothing needs changing.
    for (auto* list : {&copy->m_Dimens, &copy->m_Constraints})
        for (CConstraint* c : *list) c->ReplaceFigure(m_ID, m_PartID, copy);
    return copy;
}

// ---- Segments ------------------------------------------------------------------------------

CLinkLine* CSmartLine::MakeStraight(const CPoint3d& a, const CPoint3d& b)
{
    // The same tolerance every builder of the line uses: nearly equal ends
    // make an axis-parallel segment, so a hand-drawn rectangle is one.
    if (std::fabs(a.x - b.x) < kTolerance) return new (std::nothrow) CLinkLineVert(a, b);
    // x was tested first, so coinciding ends give a vertical segment of no length, which AddLink
    // then refuses. Ends (0, 0) and (5, 0.0002) differ in y by less than 0.0003 and become
    // horizontal.
    if (std::fabs(a.y - b.y) < kTolerance) return new (std::nothrow) CLinkLineHor(a, b);
    return new (std::nothrow) CLinkLine(a, b);
}

// Whether the segment starts where the last one ends is not checked; callers add in order. A
// refused segment stays the caller's to delete, though its m_owner already points here.
int CSmartLine::AddLink(CLinkLine* link, int giveId)
{
    if (!link) {
        ErrorBox("Bad line to Add!\nline==NULL");
        return 1;
    }
    link->m_owner = this;
    if (link->GetLength() < kTolerance) return 1;
    m_Links.push_back(link);
    if (giveId) link->m_id = TakeNextId();
    else KeepNextIdPast(link->m_id);
    RefreshClosed();
    return 0;
}

int CSmartLine::TakeNextId()
{
    if (m_NextLinkId < INT_MAX) return m_NextLinkId++;
    // The ids ran out at the top (a file can say so): the lowest free one.
    int id = 0;
    while (GetLinkById(id)) ++id;
    return id;
}

void CSmartLine::KeepNextIdPast(int id)
{
    // The counter only rises: with 3 next, id 7 makes it 8, and id 2 then leaves it at 8. At
    // INT_MAX it stops instead of overflowing, and TakeNextId goes over to searching.
    if (id >= m_NextLinkId) m_NextLinkId = id < INT_MAX ? id + 1 : INT_MAX;
}

// An empty line has no end to continue from, hence 1. The segment is a general one even when it
// lies along an axis.
int CSmartLine::AddLineTo(const CPoint3d& p)
{
    if (m_Links.empty()) return 1;
    auto* link = new (std::nothrow) CLinkLine(GetLinkEndPoint(GetLastLink()), p);
    if (!link) return 1;
    const int r = AddLink(link);
    if (r != 0) delete link;
    return r;
}

bool CSmartLine::IsClosedGeometry() const
{
    if (m_Links.empty()) return false;
    const CLinkLine* first = m_Links.front();
    const CLinkLine* last = m_Links.back();
    if (first->m_num < 1 || last->m_num < 1) return false;
    // Only the outer ends are compared: gaps inside the chain go unnoticed, and a single segment
    // whose ends meet counts as closed.
    return last->PointXYZ(last->m_num - 1).DistanceTo(first->PointXYZ(0)) < kTolerance;
}

int CSmartLine::Close(int withSegment)
{
    if (m_Links.empty()) return 1;
    if (IsClosedGeometry()) {
        m_Closed = true;
        return 0;
    }
    AfterTransform();
    // Upright and level are the line's own axes: the ends are compared in
    // its plane.
    const bool wasPlane = m_PlaneMode != 0;
    CSystemCoord frame;
    EnterPlaneMode(frame);
    const CPoint3d s = m_Links.front()->PointXYZ(0);
    CLinkLine* last = m_Links.back();
    const CPoint3d e = last->PointXYZ(last->m_num - 1);
    int r = 0;
    if (withSegment) {
        // The closing segment is upright or level only when its ends agree
        // exactly: a near miss is what the user drew, and turning it into
        // an axis segment would move a corner the user placed.
        CLinkLine* closing = nullptr;
        // The order matters: equal x gives a vertical segment, then different y a general one, and
        // what remains has equal y and is horizontal. An end at (4, 0.0001) with the start at (0,
        // 0) gets a general one.
        if (s.x == e.x) closing = new (std::nothrow) CLinkLineVert(e, s);
        else if (s.y != e.y) closing = new (std::nothrow) CLinkLine(e, s);
        else closing = new (std::nothrow) CLinkLineHor(e, s);
        r = closing ? AddLink(closing) : 1;
        if (r != 0) delete closing;
    } else {
        r = last->SetEndPoint(s) != 0 ? 1 : 0;
    }
    RefreshClosed();
    // Plane mode does not nest, so it is left only if it was entered here; a caller already in it
    // stays in it.
    if (!wasPlane) LeavePlaneMode();
    return r;
}

int CSmartLine::DeleteLink(int index)
{
    CLinkLine* link = CLinkSketch::GetLink(index);
    if (!link) return 1;
    // A fillet rounds the corner between its segment and the next, so deleting segment 1 of 0, 1,
    // 2 takes the fillets of both 0 and 1. This runs while the segment is still in the chain, as
    // GetPrevLink needs it; going backwards, erasing does not shift what is still to be visited.
    for (size_t k = m_Fillets.size(); k-- > 0;) {
        const int id = m_Fillets[k].m_Segment;
        const CLinkLine* prev = GetPrevLink(link);
        if (id == link->m_id || (prev && id == prev->m_id)) {
            if (CLinkLine* rounded = GetLinkById(id)) rounded->RemoveEndFillet(this);
            m_Fillets.erase(m_Fillets.begin() + static_cast<long>(k));
        }
    }
    for (auto* list : {&m_Constraints, &m_Dimens})
        for (size_t k = list->size(); k-- > 0;)
            if ((*list)[k]->m_Prim.SubIndex == link->m_id) {
                if (m_Unmet == (*list)[k]) m_Unmet = nullptr;
                delete (*list)[k];
                list->erase(list->begin() + static_cast<long>(k));
            }
    m_Links.erase(m_Links.begin() + index);
    delete link;
    RefreshClosed();
    return 0;
}

CLinkLine* CSmartLine::GetLink(int index, BYTE warn) const
{
    if (index < 0) {
        ErrorBox("Index of CLinkLine <0!");
        return nullptr;
    }
    if (index >= GetLinkCount()) {
        if (warn) ErrorBox(FormatString("Large Index of CLinkLine!\n Num Link=%d index=%d", GetLinkCount(), index));
        return nullptr;
    }
    return m_Links[static_cast<size_t>(index)];
}

CPoint3d* CSmartLine::GetEndPoint()
{
    if (m_Links.empty()) return nullptr;
    // The answer lives in a member buffer that the next call overwrites, so callers copy what they
    // want to keep.
    m_EndBuffer = GetLinkEndPoint(GetLastLink());
    return &m_EndBuffer;
}

// ---- Constraints ----------------------------------------------------------------------------

int CSmartLine::AddConstraint(CConstraint* c)
{
    if (!c) {
        ErrorBox("con to Add==NULL");
        return 1;
    }
    if (c->GetKind() == CONSTR_MIRROR) {
        // One mirror condition is allowed per line. On a refusal the condition stays the caller's,
        // and CopyFromLine deletes its copy for that reason.
        for (CConstraint* held : m_Constraints)
            if (held->GetKind() == CONSTR_MIRROR) {
                ErrorBoxId(427);
                return 1;
            }
    }
    CLinkSketch::AddConstraint(c);
    return 0;
}

int CSmartLine::AddDimension(CConstraint* d)
{
    if (!d) {
        ErrorBox("dim to Add==NULL");
        return 1;
    }
    CLinkSketch::AddDimension(d);
    return 0;
}

bool CSmartLine::CanAddConstraint(CConstraint* c)
{
    // The same answer the segments get while they settle their constraints.
    return c && c->IsSettled() != 0;
}

CConstraint* CSmartLine::FindConstraint(const CLinkLine* link, int point, short kind)
{
    if (!link) return nullptr;
    for (auto* list : {&m_Constraints, &m_Dimens})
        for (CConstraint* c : *list)
            if (c->m_Prim.SubIndex == link->m_id && c->GetKind() == kind && c->m_Prim.Index == point) return c;
    return nullptr;
}

// ---- Frames ----------------------------------------------------------------------------------

void CSmartLine::GetOwnerFrame(CSystemCoord& cs) const { GetSystemCoord(cs); }

void CSmartLine::GetDocumentFrame(CSystemCoord& cs) const
{
    if (CVexoDoc* doc = GetDocument()) doc->GetSystemCoord(cs);
    else cs = CSystemCoord();
}

void CSmartLine::PointTo2D(const CPoint3d& p, double& s, double& t) const
{
    // In plane mode x, y already are the frame's coordinates. Otherwise the point goes from the
    // document's system through world into the frame, and the distance from the plane is dropped.
    if (m_PlaneMode) {
        s = p.x;
        t = p.y;
        return;
    }
    CSystemCoord frame, doc;
    GetOwnerFrame(frame);
    GetDocumentFrame(doc);
    CPoint3d q = p;
    q.ToWorld(doc);
    q.ToLocal(frame);
    s = q.x;
    t = q.y;
}

void CSmartLine::EnterPlaneMode(CSystemCoord& frame)
{
    GetOwnerFrame(frame);
    if (m_PlaneMode) return;
    CSystemCoord doc;
    GetDocumentFrame(doc);
    m_PlaneMode = 1;
    for (CLinkLine* l : m_Links) l->From2D();
    for (CFillet& f : m_Fillets) {
        f.ToWorldCS(doc);
        f.ToLocalCS(frame);
    }
}

void CSmartLine::LeavePlaneMode()
{
    if (!m_PlaneMode) return;
    CSystemCoord frame, doc;
    // The frame is worked out afresh, so it must not change between entering and leaving, or the
    // points come back in another place.
    GetOwnerFrame(frame);
    GetDocumentFrame(doc);
    m_PlaneMode = 0;
    for (CLinkLine* l : m_Links) {
        // The edits of plane mode moved x and y: they are the plane
        // coordinates to take back.
        for (int i = 0; i < l->m_num; ++i) {
            l->m_points[i].s = l->m_points[i].x;
            l->m_points[i].t = l->m_points[i].y;
        }
        l->ToOwnerCS();
    }
    for (CFillet& f : m_Fillets) {
        f.ToWorldCS(frame);
        f.ToLocalCS(doc);
    }
}

// ---- The record -------------------------------------------------------------------------------

void CSmartLine::Serialize(CArchive& ar)
{
    CContour::Serialize(ar);
    SetLinkRecordFormat(m_Version);
    // The record format for segments is set outside this object, so this guard puts it back on
    // every way out, an exception from the archive included.
    struct RestoreFormat {
        CSmartLine* line;
        ~RestoreFormat()
        {
            line->m_Version = kRecordFormat;
            SetLinkRecordFormat(kRecordFormat);
        }
    } restore{this};

    if (ar.IsStoring()) {
        ar.WriteCount(m_Links.size());
        for (CLinkLine* l : m_Links) ar.WriteObject(l);
        ar.WriteCount(m_Dimens.size());
        for (CConstraint* d : m_Dimens) ar.WriteObject(d);
        ar.WriteCount(m_Constraints.size());
        for (CConstraint* c : m_Constraints) ar.WriteObject(c);
        ar.WriteCount(m_Lines2D.size());
        for (CObject* o : m_Lines2D) ar.WriteObject(o);
        ar << static_cast<DWORD>(m_NextLinkId) << static_cast<DWORD>(m_Fillets.size())
           << static_cast<WORD>(m_Closed ? 1 : 0);
        for (const CFillet& f : m_Fillets) ar << f;
        ar << static_cast<WORD>(m_Extra);
        return;
    }

    ClearAll();
    for (CObject* o : m_Lines2D) delete o;
    m_Lines2D.clear();
    ULONGLONG n = ar.ReadCount();
    // A count too large for the remaining data is caught before the loop: an object takes two
    // bytes at least, and a fillet below kMinFilletBytes, 78.
    ar.CheckAvailable(n, 2);
    for (ULONGLONG i = 0; i < n; ++i) {
        CLinkLine* l = static_cast<CLinkLine*>(ar.ReadObject(RUNTIME_CLASS(CLinkLine)));
        if (!l) continue;
        l->m_owner = this;
        // A segment without two points has no ends to join: it is dropped.
        if (l->m_num < 2) {
            delete l;
            continue;
        }
        // Not through AddLink: the segment keeps its stored id, and its length is not tested.
        m_Links.push_back(l);
    }
    n = ar.ReadCount();
    ar.CheckAvailable(n, 2);
    for (ULONGLONG i = 0; i < n; ++i)
        if (auto* d = static_cast<CConstraint*>(ar.ReadObject(RUNTIME_CLASS(CConstraint)))) m_Dimens.push_back(d);
    n = ar.ReadCount();
    ar.CheckAvailable(n, 2);
    for (ULONGLONG i = 0; i < n; ++i)
        if (auto* c = static_cast<CConstraint*>(ar.ReadObject(RUNTIME_CLASS(CConstraint))))
            m_Constraints.push_back(c);
    n = ar.ReadCount();
    ar.CheckAvailable(n, 2);
    for (ULONGLONG i = 0; i < n; ++i)
        if (CObject* o = ar.ReadObject(nullptr)) m_Lines2D.push_back(o);
    DWORD next = 0, fillets = 0;
    WORD closed = 0, extra = 0;
    ar >> next >> fillets >> closed;
    ar.CheckAvailable(fillets, kMinFilletBytes);
    for (DWORD i = 0; i < fillets; ++i) {
        CFillet f;
        ar >> f;
        f.m_NormalColor = 1;
        m_Fillets.push_back(f);
    }
    ar >> extra;
    m_Extra = static_cast<short>(extra);
    m_Closed = closed != 0;
    // Ids must stay unique: the next id is past every id read.
    m_NextLinkId = static_cast<int>(std::min<DWORD>(next, INT_MAX));
    for (const CLinkLine* l : m_Links) KeepNextIdPast(l->m_id);
    // A fillet must round a segment that is there and marked rounded, with a
    // segment after it; a record naming anything else is dropped.
    for (size_t k = m_Fillets.size(); k-- > 0;) {
        const CLinkLine* link = GetLinkById(m_Fillets[k].m_Segment);
        const CLinkLine* next = link ? GetNextLink(link) : nullptr;
        if (!link || !next || !link->m_fillet2) m_Fillets.erase(m_Fillets.begin() + static_cast<long>(k));
    }
    // The rounded marks follow the fillets that survived: when segment 0's fillet was dropped, its
    // m_fillet2 and the m_fillet1 of the segment after it are cleared. This has to run after the
    // loop above.
    for (CLinkLine* l : m_Links) {
        if (l->m_fillet2 && !FindFillet(l)) l->m_fillet2 = 0;
        const CLinkLine* prev = GetPrevLink(l);
        if (l->m_fillet1 && (!prev || !FindFillet(prev))) l->m_fillet1 = 0;
    }
}

// ---- Curve access -------------------------------------------------------------------------------

BOOL CSmartLine::IsEmpty()
{
    // Null entries are removed before GetLength walks the chain, so this query can change m_Links.
    m_Links.erase(std::remove(m_Links.begin(), m_Links.end(), nullptr), m_Links.end());
    return GetLength() < 0.0001;
}

// Counts the points of the first segment alone, and GetPoint indexes the same ones; GetLastPoint
// goes to the last segment instead.
int CSmartLine::GetPointCount() { return m_Links.empty() ? 0 : m_Links.front()->m_num; }

CPoint3d* CSmartLine::GetPoint(int index)
{
    if (m_Links.empty()) return nullptr;
    const CLinkLine* first = m_Links.front();
    if (index < 0 || index >= first->m_num) return nullptr;
    m_PointBuffer = first->PointXYZ(index);
    return &m_PointBuffer;
}

CPoint3d* CSmartLine::GetLastPoint()
{
    if (m_Links.empty()) return nullptr;
    const CLinkLine* last = m_Links.back();
    m_PointBuffer = last->PointXYZ(last->m_num - 1);
    return &m_PointBuffer;
}

CPoint3d* CSmartLine::GetPoints()
{
    if (m_Links.empty()) return nullptr;
    // The result points at a single start point, not at an array; only index 0 may be read.
    m_StartBuffer = GetLinkStartPoint(m_Links.front());
    return &m_StartBuffer;
}

int CSmartLine::GetStart(CPoint3d& point, CPoint3d& dir)
{
    if (m_Links.empty()) return 1;
    point = GetLinkStartPoint(m_Links.front());
    m_Links.front()->GetStartDirection(dir);
    return 0;
}
