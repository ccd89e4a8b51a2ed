// The assembly group and its matings.
#include "furniture/assembled.h"

#include "document/paramfunc.h"
#include "furniture/facade.h"
#include "history/parametr.h"
#include "document/vexodoc.h"
#include "geometry/plane.h"
#include "geometry/quadcell.h"
#include "materials/technology.h"
#include "platform/archive.h"
#include "platform/messages.h"
#include "sketch/dimens.h"
#include "solids/solid.h"
#include "surfaces/face.h"

#include <algorithm>
#include <cmath>
#include <set>

IMPLEMENT_SERIAL(CAssembled, CGroup, VERSIONABLE_SCHEMA | 1)

namespace {

constexpr double kPi = 3.14159265358979323846;

// A face of a solid with the plane of its largest cell, the normal of the
// first vertex of its first cell, its centre and that vertex.
struct FaceFrame {
    CSolid* solid = nullptr;
    CPlane plane;
    CPoint3d normal;
    CPoint3d centre;
    CPoint3d vertex;
};

// 0 when the reference names a solid's face that has cells. The message is
// given only when the figure itself is missing.
int ResolveFace(CVexoDoc* doc, const CSelectPrim& ref, const char* missing, FaceFrame& out)
{
    CFigure* figure = doc ? doc->GetFigureOfPrim(&ref) : nullptr;
    if (!figure) {
        ErrorBox(missing);
        return 1;
    }
    auto* solid = dynamic_cast<CSolid*>(figure);
    if (!solid) return 1;
    CFace* face = solid->GetFaceOfPrim(ref);
    if (!face || face->GetCellCount() == 0) return 1;
    if (face->GetMainPlane(out.plane) != 0) return 1;
    const CQuadCell* cell = face->GetCell(0);
    if (!cell) return 1;
    out.solid = solid;
    out.normal = cell->V0.D;
    out.vertex = cell->V0.P;
    CPoint3d sum;
    const int n = face->GetCellCount();
    for (int i = 0; i < n; ++i) sum = sum + face->GetCell(i)->m_Center;
    out.centre = sum * (1.0 / n);
    return 0;
}

// One face mating: the moved face is turned to the master's normal (and a
// half turn more when asked), laid on the master's plane and moved off it
// by the offset. When the two normals are parallel the turn axis is not
// fixed by them; a hint axis square to the moved normal then takes its
// place, so that a second mating turns the part about the first master's
// normal and does not tip it off the plane of the first mating.
int MateFaces(CVexoDoc* doc, const CSelectPrim& masterRef, const CSelectPrim& movedRef, const char* noMaster,
              const char* noMoved, bool halfTurn, double offset, const CPoint3d* hint)
{
    FaceFrame master, moved;
    if (ResolveFace(doc, masterRef, noMaster, master) != 0) return 1;
    if (ResolveFace(doc, movedRef, noMoved, moved) != 0) return 1;
    CPoint3d axis(1, 0, 0);
    double angle = axis.SignedAngle(moved.normal, master.normal);
    const bool parallel = std::fabs(moved.normal.Dot(master.normal)) > 0.9999;
    if (parallel && hint && std::fabs(hint->Dot(moved.normal)) < 1e-4 && hint->Length() > 0.5) axis = *hint;
    CPoint3d tip = moved.centre + axis * 100.0;
    moved.solid->Rotate(moved.centre, tip, angle);
    if (halfTurn) moved.solid->Rotate(moved.centre, tip, kPi);
    // The plane is met where the turned face's first vertex projects.
    FaceFrame turned;
    if (ResolveFace(doc, movedRef, noMoved, turned) != 0) return 1;
    CPoint3d onPlane;
    if (master.plane.Project(turned.vertex, onPlane) != 0) return 1;
    moved.solid->MoveTo(turned.vertex, onPlane);
    if (offset != 0.0) moved.solid->Move(master.normal, offset);
    return 0;
}

// A turn of the whole group kept in a board's history. One right after a
// turn about the same line adds its angle to that one: a turn dragged with
// the mouse comes in many small steps and must not lengthen the history by
// one step each.
void RecordTurn(CSolid* solid, const CPoint3d& a, const CPoint3d& axis, double angle)
{
    const int n = solid->GetNumFunctions();
    auto* last = n > 0 ? dynamic_cast<CParamFunction*>(solid->m_ParamFunctions[n - 1]) : nullptr;
    if (last && last->m_Code == kStepRotate && last->m_Data) {
        const CPoint3d d = last->m_Data->m_Direction;
        const CPoint3d o = last->m_Data->m_Origin;
        if (d.Cross(axis).Length() < 1e-9 && (a - o).Cross(d).Length() < 1e-6) {
            last->m_Data->m_Distance += d.Dot(axis) > 0 ? angle : -angle;
            return;
        }
    }
    solid->AddRotateFunction(a, axis, angle);
}

// ---- Keeping members in step with a size change ---------------------------

// Where a box board's bottom, first end and first edge meet, with their
// normals: the corner a new size never moves (a board grows from it).
struct Corner {
    bool ok = false;
    CPoint3d o;
    CPoint3d n[3];
};

Corner CornerOf(CSolid* solid)
{
    Corner c;
    // Only a board made as a box grows from that corner; the side faces of
    // an extruded outline move with the outline.
    auto* first = solid->GetNumFunctions() > 0 ? dynamic_cast<CParamFunction*>(solid->m_ParamFunctions[0]) : nullptr;
    if (!first || first->m_Code != kStepBlock) return c;
    const DWORD ids[3] = {0x10000, 0x10002, 0x10004};
    CPlane planes[3];
    for (int i = 0; i < 3; ++i) {
        CFace* face = solid->GetFaceOfPrim(FaceRef(solid, ids[i]));
        if (!face || face->GetCellCount() == 0 || face->GetMainPlane(planes[i]) != 0) return c;
        c.n[i] = planes[i].Normal();
        if (c.n[i].Length() < 1e-9) return c;
        c.n[i].Normalize();
    }
    if (IntersectPlanes3(planes[0], planes[1], planes[2], c.o) != 0) return c;
    c.ok = true;
    return c;
}

bool SameDir(const CPoint3d& a, const CPoint3d& b) { return a.Dot(b) > 1.0 - 1e-9; }

// Turns the solid about the line through p so that its corner normal k
// (read anew) becomes want; the turn is written into its history.
void TurnNormal(CSolid* solid, const CPoint3d& p, int k, const CPoint3d& want, const CPoint3d& fallbackAxis)
{
    const Corner now = CornerOf(solid);
    if (!now.ok || SameDir(now.n[k], want)) return;
    CPoint3d axis = now.n[k].Cross(want);
    const double angle = std::atan2(axis.Length(), now.n[k].Dot(want));
    if (axis.Length() < 1e-9) axis = fallbackAxis;  // half a turn
    axis.Normalize();
    // The sense of a turn is checked rather than assumed.
    solid->Rotate(p, p + axis * 100.0, angle);
    double done = angle;
    if (const Corner after = CornerOf(solid); after.ok && !SameDir(after.n[k], want)) {
        solid->Rotate(p, p + axis * 100.0, -2 * angle);
        done = -angle;
    }
    solid->AddRotateFunction(p, axis, done);
}

// A board re-made from a history that lacks where the board was put (a
// file saved before group moves were written into the boards' histories,
// a placement made by hand) falls back to where it was first made. It is
// put back so that its fixed corner is where it was, and the placement is
// written into its history. A mirrored board cannot be turned back: it is
// left where its history puts it.
void KeepCorner(CSolid* solid, const Corner& before)
{
    if (!before.ok) return;
    Corner now = CornerOf(solid);
    if (!now.ok) return;
    const double handedBefore = before.n[0].Dot(before.n[1].Cross(before.n[2]));
    const double handedNow = now.n[0].Dot(now.n[1].Cross(now.n[2]));
    if (handedBefore * handedNow < 0) return;
    TurnNormal(solid, now.o, 0, before.n[0], now.n[1]);
    now = CornerOf(solid);
    if (!now.ok) return;
    TurnNormal(solid, now.o, 1, before.n[1], before.n[0]);
    now = CornerOf(solid);
    if (!now.ok) return;
    CPoint3d d;
    const double t = d.SetUnitDirectionLen(now.o, before.o);
    if (t > 1e-7) {
        solid->Move(d, t);
        solid->AddMoveFunction(d, t);
    }
}

void RecordMove(CFigure* figure, const CPoint3d& dir, double t, std::set<CFigure*>& seen)
{
    if (!figure || !seen.insert(figure).second) return;
    if (auto* solid = dynamic_cast<CSolid*>(figure)) {
        if (solid->GetNumFunctions() > 0) solid->AddMoveFunction(dir, t);
        return;
    }
    // A facade puts its parts by its own frame; an assembly writes its own.
    if (dynamic_cast<CFacadeFurniture*>(figure) || dynamic_cast<CAssembled*>(figure)) return;
    if (auto* group = dynamic_cast<CGroup*>(figure))
        for (int i = 0; i < group->GetNumElements(); ++i) RecordMove(group->GetElement(i), dir, t, seen);
}

// The extent of a figure along a unit axis.
struct Span {
    double lo = 1e300;
    double hi = -1e300;
    bool Empty() const { return lo > hi; }
    double Mid() const { return (lo + hi) / 2; }
    double Length() const { return hi - lo; }
    void Add(const Span& s)
    {
        lo = std::min(lo, s.lo);
        hi = std::max(hi, s.hi);
    }
};

Span SpanOf(CFigure* figure, const CPoint3d& axis)
{
    Span s;
    if (!figure) return s;
    CPoint3d y = std::fabs(axis.z) < 0.9 ? CPoint3d(0, 0, 1).Cross(axis) : CPoint3d(0, 1, 0).Cross(axis);
    y.Normalize();
    const CPoint3d z = axis.Cross(y);
    // The extent is taken of x X + y Y + z Z: the frame's rows go in as
    // the columns, so that the first coordinate is the one along the axis.
    CBoundBox box;
    figure->GetBoundBoxCS(CPoint3d(axis.x, y.x, z.x), CPoint3d(axis.y, y.y, z.y), CPoint3d(axis.z, y.z, z.z), box);
    if (box.XMin > box.XMax) return s;
    s.lo = box.XMin;
    s.hi = box.XMax;
    return s;
}

bool SameLength(const Span& a, const Span& b) { return std::fabs(a.Length() - b.Length()) < 1e-6; }

// The shift that keeps a part of unchanged length at its distance from the
// end of the reference it is nearer to (or from its middle).
double FollowShift(const Span& part, const Span& refBefore, const Span& refAfter, bool middle)
{
    if (middle) return refAfter.Mid() - refBefore.Mid();
    const bool nearLow = part.Mid() - refBefore.lo <= refBefore.hi - part.Mid();
    return nearLow ? refAfter.lo - refBefore.lo : refAfter.hi - refBefore.hi;
}

bool ParamChanged(CVexoDoc* doc, const CPartID& part, DWORD id)
{
    const CParametr* p = doc && id ? doc->GetParamById(part, id) : nullptr;
    return p && p->m_Changed;
}

void RemakeFacade(CVexoDoc* doc, CFacadeFurniture* facade)
{
    if (ParamChanged(doc, facade->m_PartID, facade->m_WidthId) ||
        ParamChanged(doc, facade->m_PartID, facade->m_HeightId))
        facade->Rebuild();
}

// Re-makes the solids, facades and nested assemblies of a group that is
// no assembly (a drawer, a door, a pair of doors).
void RemakeGroup(CVexoDoc* doc, CGroup* group, std::set<CFigure*>& seen)
{
    if (!group || !seen.insert(group).second) return;
    for (int i = 0; i < group->GetNumElements(); ++i) {
        CFigure* f = group->GetElement(i);
        if (!f) continue;
        if (auto* nested = dynamic_cast<CAssembled*>(f)) {
            if (seen.insert(nested).second) nested->UpdateByParams();
        } else if (auto* facade = dynamic_cast<CFacadeFurniture*>(f)) {
            RemakeFacade(doc, facade);
        } else if (auto* solid = dynamic_cast<CSolid*>(f)) {
            const Corner before = CornerOf(solid);
            solid->Rebuild(0);
            KeepCorner(solid, before);
        } else if (auto* inner = dynamic_cast<CGroup*>(f)) {
            RemakeGroup(doc, inner, seen);
        }
    }
}

// A door or a drawer of a group: the dynamic group, its front, and its
// other members with their extents before the change.
struct Front {
    CGroupDynamic* group = nullptr;
    CFacadeFurniture* facade = nullptr;
    Span facadeBefore;
    std::vector<std::pair<CFigure*, Span>> parts;
    std::vector<bool> driven;
    // Across the width (depth) and upwards, taken before the change too.
    Span facadeUp;
    std::vector<Span> partsAcross, partsUp;
};

// Keeps the parts of a door or drawer in step with the other two sizes: a
// part of unchanged depth (a drawer's back, a handle) keeps its distance to
// the front or the back of the boards, a part of unchanged height (a
// handle) its distance to the nearer edge of its front, or to the middle of
// a drawer's front.
void FollowAcrossAndUp(Front& door, const CPoint3d& across, const Span& beforeAcross, const Span& afterAcross,
                       const CPoint3d& up)
{
    const Span upNow = SpanOf(door.facade, up);
    const bool slides = door.group->m_MotionKind == 1;
    for (size_t k = 0; k < door.parts.size(); ++k) {
        CFigure* part = door.parts[k].first;
        const Span& wasAcross = door.partsAcross[k];
        const Span isAcross = SpanOf(part, across);
        if (!beforeAcross.Empty() && !afterAcross.Empty() && !wasAcross.Empty() && !isAcross.Empty() &&
            SameLength(wasAcross, isAcross)) {
            const double wanted = wasAcross.lo + FollowShift(wasAcross, beforeAcross, afterAcross, false);
            MoveKeepingHistory(part, across, wanted - isAcross.lo);
        }
        const Span& wasUp = door.partsUp[k];
        const Span isUp = SpanOf(part, up);
        if (!door.facadeUp.Empty() && !upNow.Empty() && !wasUp.Empty() && !isUp.Empty() && SameLength(wasUp, isUp)) {
            const double wanted = wasUp.lo + FollowShift(wasUp, door.facadeUp, upNow, slides && door.driven[k]);
            MoveKeepingHistory(part, up, wanted - isUp.lo);
        }
    }
}

bool HoldsFigure(CFigure* figure, CFigure* wanted)
{
    return figure && wanted && (figure == wanted || CGroup::Contains(figure, wanted));
}

bool MeasureFront(CGroupDynamic* group, const CPoint3d& axis, Front& out)
{
    out.group = group;
    for (int i = 0; i < group->GetNumElements(); ++i)
        if (auto* facade = dynamic_cast<CFacadeFurniture*>(group->GetElement(i))) {
            out.facade = facade;
            break;
        }
    if (!out.facade) return false;
    out.facadeBefore = SpanOf(out.facade, axis);
    if (out.facadeBefore.Empty()) return false;
    CFigure* driven = group->GetDrivenFigure();
    for (int i = 0; i < group->GetNumElements(); ++i) {
        CFigure* f = group->GetElement(i);
        if (!f || f == out.facade) continue;
        out.parts.emplace_back(f, SpanOf(f, axis));
        out.driven.push_back(HoldsFigure(f, driven));
    }
    return true;
}
// A shelf hanging below the top from a side, and the side's length.
struct HungShelf {
    CAssemblyItem* item;
    CFigure* side;
    double length;
};

// The length of the side a shelf hangs from, along the normal of the end
// face it is measured from; 0 when the face is not found.
double SideLength(CVexoDoc* doc, const CAssemblyItem& item, CFigure* side)
{
    FaceFrame end;
    if (ResolveFace(doc, item.m_ThirdFace, "Not Found Third Master Face!", end) != 0) return 0.0;
    return SpanOf(side, end.normal).Length();
}

// The shelves of the matings: boards named as the top, hung below the end
// of a side by an offset.
std::vector<HungShelf> HungShelves(CVexoDoc* doc, std::vector<CAssemblyItem>& items)
{
    std::vector<HungShelf> out;
    if (!doc) return out;
    for (CAssemblyItem& item : items) {
        if (item.m_Kind != 3 || !(item.m_Offset3 < 0.0f)) continue;
        CFigure* shelf = doc->GetFigureOfPrim(&item.m_BaseFace2);
        CFigure* side = doc->GetFigureOfPrim(&item.m_ThirdFace);
        if (!shelf || !side || shelf->m_Name != "Верх" || !dynamic_cast<CSolid*>(side)) continue;
        const double length = SideLength(doc, item, side);
        if (length > 0) out.push_back({&item, side, length});
    }
    return out;
}

// Shelves keep their share of the side's length below the top when the
// height changes, so evenly spaced ones stay evenly spaced over the new
// height, as a new carcass has them.
void RespaceShelves(CVexoDoc* doc, const std::vector<HungShelf>& shelves)
{
    for (const HungShelf& s : shelves) {
        const double now = SideLength(doc, *s.item, s.side);
        if (!(now > 0) || std::fabs(now - s.length) < 1e-6) continue;
        s.item->m_Offset3 = static_cast<float>(static_cast<double>(s.item->m_Offset3) * now / s.length);
    }
}
}  // namespace

void MoveKeepingHistory(CFigure* figure, const CPoint3d& dir, double t)
{
    if (!figure || t == 0.0) return;
    figure->Move(dir, t);
    std::set<CFigure*> seen;
    RecordMove(figure, dir, t, seen);
}

CSelectPrim FaceRef(const CFigure* solid, DWORD faceId)
{
    CSelectPrim ref(solid);
    ref.SubKind = static_cast<int>(faceId);
    return ref;
}

// ---- The mating record --------------------------------------------------------------------------------

CAssemblyItem::CAssemblyItem(const CFigure* master, const CFigure* moved, DWORD baseFace, DWORD secondFace,
                             DWORD thirdFace, DWORD baseFace2, DWORD secondFace2, DWORD basePoint2)
    : m_Kind(3),
      m_BaseFace(FaceRef(master, baseFace)),
      m_SecondFace(FaceRef(master, secondFace)),
      m_ThirdFace(FaceRef(master, thirdFace)),
      m_BaseFace2(FaceRef(moved, baseFace2)),
      m_SecondFace2(FaceRef(moved, secondFace2)),
      m_BasePoint2(FaceRef(moved, basePoint2))
{
}

CAssemblyItem::CAssemblyItem(const CFigure* master1, DWORD baseFace, const CFigure* moved, DWORD baseFace2,
                             const CFigure* master2, DWORD secondFace, DWORD secondFace2, const CFigure* master3,
                             DWORD thirdFace, DWORD basePoint2)
    : m_Kind(3),
      m_BaseFace(FaceRef(master1, baseFace)),
      m_SecondFace(FaceRef(master2, secondFace)),
      m_ThirdFace(FaceRef(master3, thirdFace)),
      m_BaseFace2(FaceRef(moved, baseFace2)),
      m_SecondFace2(FaceRef(moved, secondFace2)),
      m_BasePoint2(FaceRef(moved, basePoint2))
{
}

int CAssemblyItem::Check() const
{
    if (m_BaseFace == m_SecondFace) {
        ErrorBox("m_BaseFace==m_SecondFace!");
        return 1;
    }
    if (m_Kind != 1) {
        if (m_SecondFace == m_SecondFace2) {
            ErrorBox("m_SecondFace==m_SecondFace2!");
            return 1;
        }
        if (m_BaseFace2 == m_SecondFace2) {
            ErrorBox("m_BaseFace2==m_SecondFace2!");
            return 1;
        }
    }
    return 0;
}

int CAssemblyItem::ApplyFirst(CVexoDoc* doc) const
{
    if (Check() != 0) return 1;
    return MateFaces(doc, m_BaseFace, m_BaseFace2, "Not Found Master Face!", "Not Found Base Face!", m_Turn1 == 0,
                     m_Offset1, nullptr);
}

int CAssemblyItem::ApplySecond(CVexoDoc* doc) const
{
    // Opposite second normals turn about the first master's normal.
    FaceFrame first;
    CFigure* master = doc ? doc->GetFigureOfPrim(&m_BaseFace) : nullptr;
    const bool hasHint = master && dynamic_cast<CSolid*>(master) &&
                         ResolveFace(doc, m_BaseFace, "Not Found Master Face!", first) == 0;
    return MateFaces(doc, m_SecondFace, m_SecondFace2, "Not Found Second Master Face!", "Not Found Second Face!",
                     m_Turn2 != 0, m_Offset2, hasHint ? &first.normal : nullptr);
}

int CAssemblyItem::ApplyThird(CVexoDoc* doc) const
{
    FaceFrame master;
    if (ResolveFace(doc, m_ThirdFace, "Not Found Third Master Face!", master) != 0) return 1;
    CFigure* figure = doc ? doc->GetFigureOfPrim(&m_BasePoint2) : nullptr;
    if (!figure) {
        ErrorBox("Not Found BasePoint2!");
        return 1;
    }
    auto* solid = dynamic_cast<CSolid*>(figure);
    if (!solid) return 1;
    CPoint3d b, onPlane;
    if (solid->GetPoint(&m_BasePoint2, b) != 0) return 1;
    if (master.plane.Project(b, onPlane) != 0) return 1;
    solid->MoveTo(b, onPlane);
    if (m_Offset3 != 0.0f) solid->Move(master.normal, m_Offset3);
    return 0;
}

int CAssemblyItem::Apply(CVexoDoc* doc) const
{
    if (m_Kind == 0) return 0;
    if (ApplyFirst(doc) != 0) return 1;
    if (m_Kind == 1) return 0;
    if (ApplySecond(doc) != 0) return 1;
    return ApplyThird(doc);
}

void CAssemblyItem::Store(CArchive& ar) const
{
    ar << m_Reserved << m_Kind << m_BaseFace << m_SecondFace << m_ThirdFace << m_BaseFace2 << m_SecondFace2
       << m_BasePoint2 << m_Offset1 << m_Offset2 << m_Offset3 << m_Turn1 << m_Turn2;
}

void CAssemblyItem::Load(CArchive& ar)
{
    ar >> m_Reserved >> m_Kind >> m_BaseFace >> m_SecondFace >> m_ThirdFace >> m_BaseFace2 >> m_SecondFace2 >>
        m_BasePoint2 >> m_Offset1 >> m_Offset2 >> m_Offset3 >> m_Turn1 >> m_Turn2;
}

// ---- The group -----------------------------------------------------------------------------------------

CAssembled::CAssembled() : m_Technology(new CTechnology) {}

CAssembled::~CAssembled()
{
    delete m_Technology;
    ClearDimensions();
}

void CAssembled::ClearDimensions()
{
    for (CDimens3D* d : m_Dimensions) delete d;
    m_Dimensions.clear();
}

CVexoDoc* CAssembled::Doc() const { return m_pDoc ? m_pDoc : GetActiveDocumentForFigures(); }

void CAssembled::Serialize(CArchive& ar)
{
    CGroup::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteCount(m_Dimensions.size());
        for (const CDimens3D* d : m_Dimensions) ar.WriteObject(d);
        m_Technology->Serialize(ar);
        ar << m_NextDimension;
        ar << static_cast<DWORD>(m_Items.size());
        for (const CAssemblyItem& item : m_Items) item.Store(ar);
        return;
    }
    ClearDimensions();
    m_Items.clear();
    {
        // The group destroys what it loads: nothing may be shared.
        CRejectSharedObjects owner(ar);
        const ULONGLONG n = ar.ReadCount();
        ar.CheckAvailable(n, 2);
        for (ULONGLONG i = 0; i < n; ++i)
            if (CObject* o = ar.ReadObject(RUNTIME_CLASS(CDimens3D))) m_Dimensions.push_back(static_cast<CDimens3D*>(o));
    }
    m_Technology->Serialize(ar);
    ar >> m_NextDimension;
    DWORD count = 0;
    ar >> count;
    ar.CheckAvailable(count, kAssemblyItemBytes);
    m_Items.reserve(count);
    for (DWORD i = 0; i < count; ++i) {
        CAssemblyItem item;
        item.Load(ar);
        m_Items.push_back(item);
    }
}

void CAssembled::Draw3D(CView3d* view)
{
    // The members are document figures drawn by the document.
    if (!m_ShowDimensions || !m_pDoc) return;
    const COLORREF colour = (m_Flags & FIG_HIGHLIGHTED) ? g_HighlightColor : m_Color;
    for (CDimens3D* d : m_Dimensions) d->DrawLines3D(view, colour, m_pDoc, m_PartID);
}

int CAssembled::CopyFrom(const CFigure* src)
{
    auto* s = DynamicDowncast<CAssembled>(src);
    if (!s) {
        ErrorBox("Bad src to Copy!");
        return 1;
    }
    CGroup::CopyFrom(src);
    m_Technology->Copy(*s->m_Technology);
    ClearDimensions();
    for (const CDimens3D* d : s->m_Dimensions)
        if (auto* c = static_cast<CDimens3D*>(d->Clone())) AddDimension(c);
    m_NextDimension = s->m_NextDimension;
    for (const CAssemblyItem& item : s->m_Items) m_Items.push_back(item);
    return 0;
}

void CAssembled::MarkInView(CView3d*) { m_ShowDimensions = 1; }
void CAssembled::Unmark() { m_ShowDimensions = 0; }
int CAssembled::EditParams()
{
    m_ShowDimensions = 1;
    return 0;
}

void CAssembled::GeometryToCS(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z)
{
    CGroup::GeometryToCS(o, X, Y, Z);
    for (CDimens3D* d : m_Dimensions) d->ToLocalAxes(o, X, Y, Z);
}

void CAssembled::GeometryFromCS(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z)
{
    CGroup::GeometryFromCS(o, X, Y, Z);
    for (CDimens3D* d : m_Dimensions) d->ToWorldAxes(o, X, Y, Z);
}

void CAssembled::Move(const CPoint3d& dir, double t)
{
    CGroup::Move(dir, t);
    for (CDimens3D* d : m_Dimensions) d->Move(dir, t);
    for (CSolid* s : FreeSolids()) s->AddMoveFunction(dir, t);
}

void CAssembled::MoveTo(const CPoint3d& from, const CPoint3d& to)
{
    CPoint3d d;
    const double t = d.SetUnitDirectionLen(from, to);
    Move(d, t);
}

void CAssembled::Rotate(const CPoint3d& a, const CPoint3d& b, double angle)
{
    if (angle == 0.0 || Distance3d(a, b) < 1e-6) return;
    CGroup::Rotate(a, b, angle);
    for (CDimens3D* d : m_Dimensions) d->RotatePoints(a, b, angle);
    CPoint3d axis = b - a;
    axis.Normalize();
    for (CSolid* s : FreeSolids()) RecordTurn(s, a, axis, angle);
}

bool CAssembled::IsMated(const CFigure* solid) const
{
    CVexoDoc* doc = Doc();
    for (const CAssemblyItem& item : m_Items)
        if (item.m_Kind != 0 && doc && doc->GetFigureOfPrim(&item.m_BaseFace2) == solid) return true;
    return false;
}

std::vector<CSolid*> CAssembled::FreeSolids()
{
    // A board re-made from its history after a size change stands where
    // the history puts it. The mated ones are put back by their matings;
    // the others (the bottom every other board is mated to, above all,
    // and the boards of drawers) would fall back to where they were first
    // made, so a move or turn of the whole group goes into their histories
    // too.
    std::vector<CSolid*> free;
    std::set<CFigure*> seen{this};
    auto visit = [&](auto& self, CGroup* group) -> void {
        for (int i = 0; i < group->GetNumElements(); ++i) {
            CFigure* f = group->GetElement(i);
            if (!f || !seen.insert(f).second) continue;
            if (auto* solid = dynamic_cast<CSolid*>(f)) {
                // Without a history there is nothing to re-make it from.
                if (solid->GetNumFunctions() > 0 && !(group == this && IsMated(solid))) free.push_back(solid);
            } else if (auto* inner = dynamic_cast<CGroup*>(f)) {
                if (!dynamic_cast<CFacadeFurniture*>(inner) && !dynamic_cast<CAssembled*>(inner)) self(self, inner);
            }
        }
    };
    visit(visit, this);
    return free;
}

void CAssembled::Mirror(const CPlane& plane)
{
    CGroup::Mirror(plane);
    // Like a move: a board re-made from its history must come out
    // mirrored too, the mated ones as well (the matings turn and move a
    // board but cannot mirror it). The boards mirrored now keep their
    // faces pointing out, as those re-made from the mirrored histories
    // will, so the matings read the same normals either way.
    std::vector<CSolid*> boards = FreeSolids();
    for (int i = 0; i < GetNumElements(); ++i)
        if (auto* solid = dynamic_cast<CSolid*>(GetElement(i)); solid && solid->GetNumFunctions() > 0 && IsMated(solid))
            boards.push_back(solid);
    for (CSolid* s : boards) s->AddMirrorFunction(plane);
}

int CAssembled::UpdateByParams()
{
    CVexoDoc* doc = Doc();
    // Extents are taken along the group's own width direction, which
    // follows every move, turn and mirror of the group.
    CPoint3d axis = m_AxisX;
    if (axis.Length() < 1e-9) axis = CPoint3d(1, 0, 0);
    axis.Normalize();

    // The boards: the solids the matings name and the nested assemblies.
    std::set<CFigure*> boards;
    for (const CAssemblyItem& item : m_Items) {
        if (item.m_Kind == 0 || !doc) continue;
        for (const CSelectPrim* ref : {&item.m_BaseFace, &item.m_SecondFace, &item.m_ThirdFace, &item.m_BaseFace2})
            if (CFigure* f = doc->GetFigureOfPrim(ref); f && HasFigure(f)) boards.insert(f);
    }
    std::vector<std::pair<CFigure*, Span>> fittings;
    std::vector<std::vector<Front>> fronts;  // sets of doors, each in order
    for (int i = 0; i < GetNumElements(); ++i) {
        CFigure* f = GetElement(i);
        if (!f || boards.count(f)) continue;
        if (dynamic_cast<CAssembled*>(f)) {
            boards.insert(f);
        } else if (auto* door = dynamic_cast<CGroupDynamic*>(f)) {
            Front front;
            if (MeasureFront(door, axis, front)) fronts.push_back({front});
        } else if (dynamic_cast<CFacadeFurniture*>(f)) {
            continue;
        } else if (auto* set = dynamic_cast<CGroup*>(f)) {
            std::vector<Front> doors;
            for (int k = 0; k < set->GetNumElements(); ++k)
                if (auto* d = dynamic_cast<CGroupDynamic*>(set->GetElement(k))) {
                    Front front;
                    if (MeasureFront(d, axis, front)) doors.push_back(front);
                }
            std::sort(doors.begin(), doors.end(),
                      [](const Front& a, const Front& b) { return a.facadeBefore.lo < b.facadeBefore.lo; });
            if (!doors.empty()) fronts.push_back(doors);
        } else {
            fittings.emplace_back(f, SpanOf(f, axis));
        }
    }
    Span before;
    for (CFigure* f : boards) before.Add(SpanOf(f, axis));
    // Across the width too: legs keep their distance to the front or the
    // back of the boards when the depth changes.
    CPoint3d across = m_AxisY;
    if (across.Length() < 1e-9) across = CPoint3d(0, 1, 0);
    across.Normalize();
    Span beforeAcross;
    for (CFigure* f : boards) beforeAcross.Add(SpanOf(f, across));
    std::vector<Span> fittingsAcross;
    for (auto& fitting : fittings) fittingsAcross.push_back(SpanOf(fitting.first, across));
    CPoint3d up = m_AxisZ;
    if (up.Length() < 1e-9) up = CPoint3d(0, 0, 1);
    up.Normalize();
    for (std::vector<Front>& doors : fronts)
        for (Front& door : doors) {
            door.facadeUp = SpanOf(door.facade, up);
            for (auto& part : door.parts) {
                door.partsAcross.push_back(SpanOf(part.first, across));
                door.partsUp.push_back(SpanOf(part.first, up));
            }
        }

    const std::vector<HungShelf> shelves = HungShelves(doc, m_Items);

    // The new sizes: a solid re-runs its history only when asked, and only
    // when one of its parameters changed.
    std::set<CFigure*> seen{this};
    for (int i = 0; i < GetNumElements(); ++i) {
        CFigure* f = GetElement(i);
        if (!f) continue;
        if (auto* solid = dynamic_cast<CSolid*>(f)) {
            const Corner corner = IsMated(solid) ? Corner() : CornerOf(solid);
            solid->Rebuild(0);
            KeepCorner(solid, corner);
        } else if (auto* nested = dynamic_cast<CAssembled*>(f)) {
            if (seen.insert(nested).second) nested->UpdateByParams();
        } else if (auto* facade = dynamic_cast<CFacadeFurniture*>(f)) {
            RemakeFacade(doc, facade);
        } else if (auto* group = dynamic_cast<CGroup*>(f)) {
            RemakeGroup(doc, group, seen);
        }
    }
    RespaceShelves(doc, shelves);
    for (const CAssemblyItem& item : m_Items)
        if (item.Apply(doc) != 0) return 1;

    Span afterAcross;
    for (CFigure* f : boards) afterAcross.Add(SpanOf(f, across));
    if (!beforeAcross.Empty() && !afterAcross.Empty())
        for (size_t k = 0; k < fittings.size(); ++k) {
            CFigure* f = fittings[k].first;
            const Span& was = fittingsAcross[k];
            if (!was.Empty() && SameLength(was, SpanOf(f, across)))
                MoveKeepingHistory(f, across, FollowShift(was, beforeAcross, afterAcross, false));
        }

    Span after;
    for (CFigure* f : boards) after.Add(SpanOf(f, axis));
    if (before.Empty() || after.Empty()) return 0;
    for (auto& [f, span] : fittings)
        if (!span.Empty() && SameLength(span, SpanOf(f, axis)))
            MoveKeepingHistory(f, axis, FollowShift(span, before, after, false));
    for (std::vector<Front>& doors : fronts) {
        const Front* previous = nullptr;
        Span previousNow;
        for (Front& door : doors) {
            // The first front keeps its place at its end of the boards, each
            // next one its gap to the one before it; the front itself was
            // re-made in its own frame.
            Span now = SpanOf(door.facade, axis);
            if (now.Empty()) continue;
            const double target = previous ? previousNow.hi + (door.facadeBefore.lo - previous->facadeBefore.hi)
                                           : door.facadeBefore.lo + (after.lo - before.lo);
            const double shift = target - now.lo;
            MoveKeepingHistory(door.group, axis, shift);
            now.lo += shift;
            now.hi += shift;
            // A handle keeps its distance to the free edge of a door (the
            // one it is nearer to) and to the middle of a drawer's front;
            // a drawer's side to the end of the front it stands at.
            const bool slides = door.group->m_MotionKind == 1;
            for (size_t k = 0; k < door.parts.size(); ++k) {
                CFigure* part = door.parts[k].first;
                const Span& was = door.parts[k].second;
                const Span is = SpanOf(part, axis);
                if (was.Empty() || is.Empty() || !SameLength(was, is)) continue;
                const double wanted = was.lo + FollowShift(was, door.facadeBefore, now, slides && door.driven[k]);
                MoveKeepingHistory(part, axis, wanted - is.lo);
            }
            previous = &door;
            previousNow = now;
        }
    }
    for (std::vector<Front>& doors : fronts)
        for (Front& door : doors) FollowAcrossAndUp(door, across, beforeAcross, afterAcross, up);
    return 0;
}


CGroup* CAssembled::CreateNew() { return new CAssembled; }

int CAssembled::Relink()
{
    CVexoDoc* doc = Doc();
    if (!doc) return 0;
    for (CAssemblyItem& item : m_Items)
        for (CSelectPrim* ref : {&item.m_BaseFace, &item.m_SecondFace, &item.m_ThirdFace, &item.m_BaseFace2,
                                 &item.m_SecondFace2, &item.m_BasePoint2}) {
            CFigure* f = doc->GetFigureOfPrim(ref);
            if (f && f->m_LastCopy) {
                ref->ID = f->m_LastCopy->m_ID;
                ref->PartID = f->m_LastCopy->m_PartID;
            }
        }
    return 0;
}

int CAssembled::AddItem(const CAssemblyItem& item, BYTE update)
{
    if (item.Check() != 0) return 1;
    m_Items.push_back(item);
    return update == 1 ? UpdateByParams() : 0;
}

int CAssembled::AddMate(const CSelectPrim& masterFace, const CSelectPrim& movedFace)
{
    CVexoDoc* doc = Doc();
    CFigure* master = doc ? doc->GetFigureOfPrim(&masterFace) : nullptr;
    CFigure* moved = doc ? doc->GetFigureOfPrim(&movedFace) : nullptr;
    if (!master || !moved) return 1;
    if (!HasFigure(master) && AddFigure(master) != 0) return 1;
    if (!HasFigure(moved) && AddFigure(moved) != 0) return 1;
    CAssemblyItem item;
    item.m_BaseFace = masterFace;
    item.m_BaseFace2 = movedFace;
    item.m_Kind = 1;
    item.Apply(doc);
    m_Items.push_back(item);
    return 0;
}

int CAssembled::SetSecondMate(const CSelectPrim& masterFace, const CSelectPrim& movedFace)
{
    CVexoDoc* doc = Doc();
    if (!doc || !doc->GetFigureOfPrim(&masterFace)) {
        ErrorBox("Figure1 Not Found!");
        return 1;
    }
    if (!doc->GetFigureOfPrim(&movedFace)) {
        ErrorBox("Figure2 Not Found!");
        return 1;
    }
    if (m_Items.empty()) return 1;
    CAssemblyItem& item = m_Items[0];
    item.m_SecondFace = masterFace;
    item.m_SecondFace2 = movedFace;
    item.m_Kind = 2;
    item.ApplySecond(doc);
    return 0;
}

int CAssembled::SetThirdMate(const CSelectPrim& masterFace, const CSelectPrim& movedPoint)
{
    CVexoDoc* doc = Doc();
    if (!doc || !doc->GetFigureOfPrim(&masterFace)) {
        ErrorBox("Figure1 Not Found!");
        return 1;
    }
    if (!doc->GetFigureOfPrim(&movedPoint)) {
        ErrorBox("Figure2 Not Found!");
        return 1;
    }
    if (m_Items.empty()) return 1;
    CAssemblyItem& item = m_Items[0];
    item.m_ThirdFace = masterFace;
    item.m_BasePoint2 = movedPoint;
    item.m_Kind = 3;
    item.ApplyThird(doc);
    return 0;
}

int CAssembled::AddDimension(CDimens3D* dimension)
{
    if (!dimension) {
        ErrorBox("dim==NULL");
        return 1;
    }
    m_Dimensions.push_back(dimension);
    dimension->SetFigure(this);
    dimension->m_Number = m_NextDimension++;
    return 0;
}

CDimens3D* CAssembled::GetMemberDimension(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_Dimensions.size())) return nullptr;
    return m_Dimensions[static_cast<size_t>(index)];
}

double CAssembled::FindDimensionInView(const CPoint3d& cursor, CView3d* view, int& index) const
{
    index = -1;
    double best = 1e15;
    if (!m_ShowDimensions) return best;
    for (size_t i = 0; i < m_Dimensions.size(); ++i) {
        const double d = m_Dimensions[i]->DistanceInView(cursor, view);
        if (d < best) {
            best = d;
            index = static_cast<int>(i);
        }
    }
    return best;
}
