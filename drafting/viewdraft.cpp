/*
 * Turns document figures into a flat drawing view on a sheet and draws, picks, moves, copies and
 * stores that view. Project turns the shown figures into the view's axes, collects their faces and
 * polylines and keeps the visible lines; without faces the view becomes live and shows the figures
 * directly. A detail view holds cut copies of its own instead. The view owns its reference objects
 * but not the document figures they name. Drawing and picking both place points by m_Position and
 * the scales, so their formulas must change together.
 */
#include "drafting/viewdraft.h"

#include "drafting/sheet_draw.h"

#include "curves/figures/contour.h"
#include "curves/figures/curveview.h"
#include "curves/figures/linefig.h"
#include "curves/pointlist/line.h"
#include "curves/pointlist/draftprojection.h"
#include "curves/pointlist/line2d.h"
#include "document/vexodoc.h"
#include "document/draft.h"
#include "platform/resources.h"
#include "document/reports.h"
#include "drafting/hlr.h"
#include "geometry/selectprim.h"
#include "geometry/geomfunc.h"
#include "platform/archive.h"
#include "platform/exceptions.h"
#include "platform/file.h"
#include "platform/messages.h"
#include "solids/solid.h"
#include "surfaces/freesurf.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <numbers>

IMPLEMENT_SERIAL(CViewDraft, CFigure, 1)

namespace {

constexpr double kProjectionStep = 0.1;

std::function<void(int, int)>& ProgressHook()
{
    static std::function<void(int, int)> hook;
    return hook;
}

std::function<bool(CVexoDoc*, CPoint3d&, CPoint3d&, CPoint3d&)>& AxesHook()
{
    static std::function<bool(CVexoDoc*, CPoint3d&, CPoint3d&, CPoint3d&)> hook;
    return hook;
}

// The sheet with the id, without the document's message for a missing one.
CDraft* QuietSheet(CVexoDoc* doc, DWORD id) { return doc ? doc->FindDraft(id) : nullptr; }

// The figure a reference names, looked up in the document at each use: the
// user may have deleted it, or undone its making, since the view took it
// (the same id comes back with a redo or a further undo). Without a
// document the figure the reference was given.
CFigure* Named(CVexoDoc* doc, CDraftFigure* ref)
{
    if (!ref) return nullptr;
    if (doc) ref->m_Figure = doc->GetFigure(ref->m_PartID, ref->m_FigureID);
    return ref->m_Figure;
}

void StoreCS(CArchive& ar, const CSystemCoord& cs)
{
    for (const CPoint3d* p : {&cs.m_Origin, &cs.m_AxisX, &cs.m_AxisY, &cs.m_AxisZ}) ar << p->x << p->y << p->z;
}

void LoadCS(CArchive& ar, CSystemCoord& cs)
{
    for (CPoint3d* p : {&cs.m_Origin, &cs.m_AxisX, &cs.m_AxisY, &cs.m_AxisZ}) ar >> p->x >> p->y >> p->z;
}

// The class library's DWORD array: its count, then the raw values (an empty
// array writes its count alone).
void StoreIds(CArchive& ar, const CDWordArray& ids)
{
    ar.WriteCount(static_cast<ULONGLONG>(ids.GetSize()));
    if (ids.GetSize() > 0) ar.Write(ids.Vector().data(), static_cast<UINT>(ids.GetSize() * sizeof(DWORD)));
}

void LoadIds(CArchive& ar, CDWordArray& ids)
{
    const ULONGLONG n = ar.ReadCount();
    // The count comes from the file, so it is checked against four bytes for each id before the
    // array is sized by it.
    ar.CheckAvailable(n, sizeof(DWORD));
    ids.Vector().assign(static_cast<size_t>(n), 0);
    if (n > 0) ar.EnsureRead(ids.Vector().data(), static_cast<UINT>(n * sizeof(DWORD)));
}

template <class List>
void DropNulls(List& list)
{
    for (INT_PTR i = list.GetSize() - 1; i >= 0; --i)
        if (!list.GetAt(i)) list.RemoveAt(i);
}

// ext holds xmin, xmax, ymin, ymax and starts reversed, such as 1e20 and -1e20, so the first real
// box replaces both limits. A box that is itself reversed or has a NaN limit fails the negated
// tests and changes nothing.
void Widen(double ext[4], const CBoundBox& box)
{
    if (!(box.XMin <= box.XMax) || !(box.YMin <= box.YMax)) return;
    ext[0] = std::min(ext[0], box.XMin);
    ext[1] = std::max(ext[1], box.XMax);
    ext[2] = std::min(ext[2], box.YMin);
    ext[3] = std::max(ext[3], box.YMax);
}

const CPoint3d kX(1, 0, 0), kY(0, 1, 0), kZ(0, 0, 1);

// What a view shows of the document: shown figures, but not the light
// sources and coordinate-system marks of the 3D scene, nor other views.
bool ShownInViews(const CFigure* f, const CFigure* self)
{
    if (!f || f == self) return false;
    if (f->m_Type == FIG_TYPE_VIEW_DRAFT || f->m_Type == FIG_TYPE_LIGHT || f->m_Type == FIG_TYPE_SYSTEM_COORD)
        return false;
    return !const_cast<CFigure*>(f)->IsHidden();
}

std::function<bool(const char*, double&)>& ScaleQuestion()
{
    static std::function<bool(const char*, double&)> ask;
    return ask;
}

}  // namespace

void SetViewScaleQuestion(std::function<bool(const char*, double&)> ask) { ScaleQuestion() = std::move(ask); }

void SetViewProgressHook(std::function<void(int, int)> hook) { ProgressHook() = std::move(hook); }

void SetViewAxesHook(std::function<bool(CVexoDoc*, CPoint3d&, CPoint3d&, CPoint3d&)> hook)
{
    AxesHook() = std::move(hook);
}

// ---------------------------------------------------------------------------
// Construction

CViewDraft::CViewDraft() : CFigure(FIG_TYPE_VIEW_DRAFT, 0) { m_Name = "View"; }

// Place applies m_ViewCS with ToWorld, so each axis is the view direction that a model axis lands
// on. With X left at (1, 0, 0), kFront turns model point (x, y, z) into (x, z, -y): z goes up the
// page and -y becomes depth. Kinds without a case keep the default axes, and so do the two hooked
// kinds when the hook is not set or returns false.
CViewDraft::CViewDraft(int kind, CVexoDoc* doc) : CViewDraft()
{
    m_pDoc = doc;
    CSystemCoord& cs = m_ViewCS;
    switch (kind) {
    case kFront:
        cs.m_AxisY = CPoint3d(0, 0, -1);
        cs.m_AxisZ = CPoint3d(0, 1, 0);
        break;
    case kLeft:
        cs.m_AxisX = CPoint3d(0, 0, -1);
        cs.m_AxisZ = CPoint3d(1, 0, 0);
        break;
    case kAuxiliary:
    case kAxonometric: {
        CPoint3d X, Y, Z;
        if (AxesHook() && AxesHook()(doc, X, Y, Z)) {
            cs.m_AxisX = X;
            cs.m_AxisY = Y;
            cs.m_AxisZ = Z;
        }
        break;
    }
    default:
        break;
    }
}

// Makes a view folded out from the side of the parent that was clicked. A parent rectangle of 100
// by 50 and a click 120 right of and 20 above its lower left corner give side 4, hence a quarter
// turn about the Y direction; a click inside gives side 0 and no turn. A null parent leaves a
// plain view.
CViewDraft::CViewDraft(CViewDraft* parent, const CPoint3d& click) : CViewDraft()
{
    if (!parent) return;
    m_pDoc = parent->m_pDoc;
    CPoint3d c[4];
    parent->GetScaledRect(c);
    const CSystemCoord corner(c[0], kX, kY, kZ);
    CPoint3d p = click;
    p.ToLocal(corner);
    const double w = c[2].x - c[0].x, h = c[2].y - c[0].y;
    // Later tests win: a click below and to the left lies on side 3.
    m_Side = 0;
    if (p.y <= 0) m_Side = 1;
    if (p.y >= h) m_Side = 2;
    if (p.x <= 0) m_Side = 3;
    if (p.x >= w) m_Side = 4;
    const double quarter = std::numbers::pi / 2;
    CPoint3d b;
    double angle = 0.0;
    switch (m_Side) {
    case 1: b = CPoint3d(100, 0, 0), angle = -quarter; break;
    case 2: b = CPoint3d(100, 0, 0), angle = quarter; break;
    case 3: b = CPoint3d(0, 100, 0), angle = -quarter; break;
    case 4: b = CPoint3d(0, 100, 0), angle = quarter; break;
    default: break;
    }
    if (m_Side != 0)
        for (CPoint3d* axis : {&m_ViewCS.m_AxisX, &m_ViewCS.m_AxisY, &m_ViewCS.m_AxisZ})
            axis->RotateDirAboutLine(CPoint3d(0, 0, 0), b, angle);
    // Starting at the parent's position keeps the two views in line: MoveTo later locks the
    // coordinate they share, x for sides 1 and 2, y for sides 3 and 4.
    m_Position = parent->m_Position;
}

CViewDraft::~CViewDraft()
{
    ClearCollected();
    ClearLines();
    ClearRefs(m_Sources);
    ClearRefs(m_LiveFigures);
    ClearOwn();
}

void CViewDraft::ClearCollected()
{
    m_ScreenRects.clear();
    m_ScreenRects.shrink_to_fit();
    for (CLine* l : m_Polylines) delete l;
    m_Polylines.clear();
}

void CViewDraft::ClearLines()
{
    for (CLine2D* l : m_Lines) delete l;
    m_Lines.clear();
    m_ExtentsValid = 0;
}

void CViewDraft::ClearRefs(CTypedPtrArray<CObArray, CDraftFigure*>& list)
{
    for (INT_PTR i = 0; i < list.GetSize(); ++i) delete list.GetAt(i);
    list.RemoveAll();
}

void CViewDraft::ClearOwn()
{
    for (INT_PTR i = 0; i < m_OwnFigures.GetSize(); ++i) delete m_OwnFigures.GetAt(i);
    m_OwnFigures.RemoveAll();
    m_ExtentsValid = 0;
}

// ---------------------------------------------------------------------------
// Projection

int CViewDraft::Collect(CFigure* figure, double ext[4])
{
    // Expects the figure already turned into view axes and returns 0 on success, 1 on failure.
    // Solids and surfaces are tessellated while turned, before their rectangles are asked for. On
    // failure the lists may hold part of the model, so the caller has to run ClearCollected.
    if (auto* solid = dynamic_cast<CSolid*>(figure)) {
        if (solid->Tessellate(kProjectionStep, 0)) return 1;
    } else if (auto* surface = dynamic_cast<CFreeSurface*>(figure)) {
        if (surface->BuildOutline(kProjectionStep, 0)) return 1;
    }
    CPtrArray rects;
    const int failed = figure->AddScreenRects(&rects);
    try {
        for (INT_PTR i = 0; i < rects.GetSize(); ++i) {
            auto* r = static_cast<CFaceRect*>(rects.GetAt(i));
            if (!failed) m_ScreenRects.push_back(*r);
            delete r;
            // The emptied slot keeps the catch block from deleting the same rectangle a second
            // time.
            rects.SetAt(i, nullptr);
        }
    } catch (const std::bad_alloc&) {
        for (INT_PTR i = 0; i < rects.GetSize(); ++i) delete static_cast<CFaceRect*>(rects.GetAt(i));
        ErrorBoxId(323);
        return 1;
    }
    if (failed) return 1;
    CPtrArray lines;
    figure->AppendApproximation(&lines, kProjectionStep);
    for (INT_PTR i = 0; i < lines.GetSize(); ++i)
        if (auto* l = static_cast<CLine*>(lines.GetAt(i))) m_Polylines.push_back(l);
    CBoundBox box;
    figure->GetBoundBoxCS(kX, kY, kZ, box);
    Widen(ext, box);
    return 0;
}

// Returns 0 when the view has a picture. New references are gathered in a local list and replace
// m_Sources only after hidden line removal succeeds, so a failed run keeps the old ones. A
// document that yields no face rectangles has nothing that could hide a line and gives a live
// view.
int CViewDraft::Project(CVexoDoc* doc)
{
    SetStatusText("Wait, please");
    if (!doc) return 1;
    if (!m_pDoc) m_pDoc = doc;
    doc->GetSystemCoord(m_DocCS);
    ClearCollected();
    double ext[4] = {1e20, -1e20, 1e20, -1e20};
    std::vector<std::unique_ptr<CDraftFigure>> sources;
    const int n = doc->GetNumFigure(0);
    for (int i = 0; i < n; ++i) {
        CFigure* f = doc->Get_Figure_by_index(i);
        if (!ShownInViews(f, this)) continue;
        f->FromCS(m_ViewCS);
        // The figure itself is turned, not a copy, so ToCS has to follow before the failure is
        // looked at; returning between the two calls would leave the document's figure in view
        // axes.
        const int failed = Collect(f, ext);
        f->ToCS(m_ViewCS);
        if (failed) {
            ClearCollected();
            return 1;
        }
        sources.push_back(std::make_unique<CDraftFigure>(f->m_ID, f->m_PartID));
        sources.back()->m_Figure = f;
    }
    if (!m_ScreenRects.empty()) {
        const int r = RemoveHiddenLines(ext[0], ext[1], ext[2], ext[3]);
        if (r == 0) {
            ClearRefs(m_Sources);
            for (auto& s : sources) m_Sources.Add(s.release());
            m_Live = 0;
        }
        return r;
    }
    BuildLiveView(doc);
    return 0;
}

// Projects the figures in m_Sources again, leaving m_ViewCS and m_DocCS as they are. A figure that
// is gone is skipped but its reference stays, so an undone delete brings it back at the next run.
// When no faces are found at all, the references are dropped, the old lines stay and 1 is
// returned.
int CViewDraft::Reproject()
{
    SetStatusText("Wait, please");
    CVexoDoc* doc = m_pDoc;
    if (!doc) return 1;
    ClearCollected();
    // The view system follows a change of the document's local system made
    // after the first projection.
    CSystemCoord now;
    doc->GetSystemCoord(now);
    CSystemCoord cs = m_ViewCS;
    // If the document's system has not changed, the conversions out of now and into m_DocCS cancel
    // and cs equals m_ViewCS. The axes go through the Dir calls because they are directions, which
    // an origin must not shift.
    cs.m_Origin.ToWorld(now);
    cs.m_Origin.ToLocal(m_DocCS);
    for (CPoint3d* axis : {&cs.m_AxisX, &cs.m_AxisY, &cs.m_AxisZ}) {
        axis->DirToWorld(now);
        axis->DirToLocal(m_DocCS);
    }
    double ext[4] = {1e20, -1e20, 1e20, -1e20};
    for (INT_PTR i = 0; i < m_Sources.GetSize(); ++i) {
        CDraftFigure* ref = m_Sources.GetAt(i);
        CFigure* f = ref ? doc->GetFigure(ref->m_PartID, ref->m_FigureID) : nullptr;
        if (!f) continue;
        f->FromCS(cs);
        const int failed = Collect(f, ext);
        f->ToCS(cs);
        if (failed) {
            ClearCollected();
            return 1;
        }
    }
    if (m_ScreenRects.empty()) {
        ClearCollected();
        ClearRefs(m_Sources);
        return 1;
    }
    return RemoveHiddenLines(ext[0], ext[1], ext[2], ext[3]);
}

// Fills the view with references to the shown figures instead of lines, so later edits of a figure
// show without a new projection. Old sources are dropped, as the picture no longer comes from
// them.
void CViewDraft::BuildLiveView(CVexoDoc* doc)
{
    ClearCollected();
    ClearRefs(m_Sources);
    m_Live = 1;
    if (!doc) return;
    m_pDoc = doc;
    doc->GetSystemCoord(m_DocCS);
    ClearRefs(m_LiveFigures);
    const int n = doc->GetNumFigure(0);
    for (int i = 0; i < n; ++i) {
        CFigure* f = doc->Get_Figure_by_index(i);
        if (!ShownInViews(f, this)) continue;
        auto* ref = new CDraftFigure(f->m_ID, f->m_PartID);
        ref->m_Figure = f;
        m_LiveFigures.Add(ref);
    }
    m_ExtentsValid = 0;
}

int CViewDraft::AddSource(CFigure* figure)
{
    if (!figure) return 1;
    auto* ref = new CDraftFigure(figure->m_ID, figure->m_PartID);
    ref->m_Figure = figure;
    m_Sources.Add(ref);
    return 0;
}

// The view takes the line over and deletes it in ClearLines, so it must come from new and have no
// other owner.
int CViewDraft::AddLine(CLine2D* line)
{
    if (!line) {
        ErrorBox("Bad Line To Add!");
        return 1;
    }
    ++m_NextLineID;
    m_Lines.push_back(line);
    m_ExtentsValid = 0;
    return 0;
}

int CViewDraft::RemoveHiddenLines(double xmin, double xmax, double ymin, double ymax)
{
    std::vector<const CLine*> polylines(m_Polylines.begin(), m_Polylines.end());
    CHlrInput input;
    input.faces = &m_ScreenRects;
    input.polylines = &polylines;
    input.xmin = xmin;
    input.xmax = xmax;
    input.ymin = ymin;
    input.ymax = ymax;
    input.progress = ProgressHook();
    std::vector<CLine2D*> fresh;
    const int failed = RemoveHiddenSegments(input, fresh);
    // input points into the collected lists, so they can be released only after the removal has
    // run.
    ClearCollected();
    if (failed) return 1;  // reported; the previous lines stay
    SetStatusText("Join Lines");
    const int joined = JoinVisibleLines(fresh);
    // The old lines go only now that new ones exist. They are replaced even when joining returns a
    // nonzero value, which is passed on to the caller.
    ClearLines();
    for (CLine2D* l : fresh) AddLine(l);
    SetStatusText("OK");
    return joined;
}

// ---------------------------------------------------------------------------
// Sheet placement

CDraft* CViewDraft::FindSheet() const { return m_pDoc ? m_pDoc->GetDraft(m_SheetID) : nullptr; }

// Turns view lengths into sheet model units: a view at 0.2 on a sheet at 0.1 gives 2, so it stands
// twice as large as the sheet's figures. Without a sheet, or with a sheet scale of 0, the factor
// is 1, which avoids a division by zero.
double CViewDraft::SheetFactor() const
{
    const CDraft* sheet = QuietSheet(m_pDoc, m_SheetID);
    if (!sheet || sheet->m_Scale == 0.0) return 1.0;
    return m_Scale / sheet->m_Scale;
}

void CViewDraft::SetScale(double scale, bool keepCentre)
{
    if (scale == 0.0) {
        ErrorBox("Scale==0");
        return;
    }
    if (!FindSheet()) return;
    if (keepCentre) {
        CBoundBox box;
        GetExtents(box);
        if (box.XMin <= box.XMax && box.YMin <= box.YMax) {
            const double cx = (box.XMin + box.XMax) / 2, cy = (box.YMin + box.YMax) / 2;
            // Solves scale·(c + new) = m_Scale·(c + old) so that the centre keeps its paper
            // position. With scales 1 and 2, centre 10 and position 30 the new position is 40 / 2
            // - 10 = 10, and 2·(10 + 10) is again 40. It needs the old m_Scale, so it comes before
            // the assignment.
            m_Position.x = static_cast<float>(m_Scale * (cx + m_Position.x) / scale - cx);
            m_Position.y = static_cast<float>(m_Scale * (cy + m_Position.y) / scale - cy);
        }
    }
    m_Scale = scale;
    // The dimensions measured through the view read by the new scale.
    if (CDraft* sheet = FindSheet()) sheet->UpdateDimensions();
}

// Gives the limits in the view's own coordinates, before position and scale. They are cached, so
// code that changes the lines, live figures or own figures has to clear m_ExtentsValid. A view
// with nothing in it gives reversed limits, 1e15 to -1e15, which SetScale and DrawOn test for
// before using them.
void CViewDraft::GetExtents(CBoundBox& box)
{
    if (!m_ExtentsValid) {
        double ext[4] = {1e15, -1e15, 1e15, -1e15};
        for (CLine2D* l : m_Lines) {
            CBoundBox b;
            l->GetBoundBox(b);
            Widen(ext, b);
        }
        auto widenBy = [&](CFigure* f) {
            if (!f) return;
            CBoundBox b;
            f->GetBoundBoxCS(kX, kY, kZ, b);
            Widen(ext, b);
        };
        for (INT_PTR i = 0; i < m_LiveFigures.GetSize(); ++i)
            if (CFigure* f = Named(m_pDoc, m_LiveFigures.GetAt(i))) widenBy(f);
        for (INT_PTR i = 0; i < m_OwnFigures.GetSize(); ++i) widenBy(m_OwnFigures.GetAt(i));
        std::copy(ext, ext + 4, m_Extents);
        m_ExtentsValid = 1;
    }
    box.XMin = m_Extents[0];
    box.XMax = m_Extents[1];
    box.YMin = m_Extents[2];
    box.YMax = m_Extents[3];
    box.ZMin = box.ZMax = 0.0;
}

// Corners run counterclockwise from the lower left, so 0 and 2 are opposite; the constructor,
// DistanceXY and AddAuxiliaryView rely on that.
void CViewDraft::GetSheetRect(CPoint3d corners[4])
{
    CBoundBox b;
    GetExtents(b);
    const double px = m_Position.x, py = m_Position.y;
    corners[0] = CPoint3d(b.XMin + px, b.YMin + py, 0);
    corners[1] = CPoint3d(b.XMax + px, b.YMin + py, 0);
    corners[2] = CPoint3d(b.XMax + px, b.YMax + py, 0);
    corners[3] = CPoint3d(b.XMin + px, b.YMax + py, 0);
}

void CViewDraft::GetScaledRect(CPoint3d corners[4])
{
    GetSheetRect(corners);
    const double k = SheetFactor();
    for (int i = 0; i < 4; ++i) corners[i] = corners[i] * k;
}

CFigure* CViewDraft::FindOwnFigure(DWORD id) const
{
    for (INT_PTR i = 0; i < m_OwnFigures.GetSize(); ++i)
        if (CFigure* f = m_OwnFigures.GetAt(i); f && f->m_ID == id) return f;
    ErrorBox("Figure Not Found in CViewDraft!");
    return nullptr;
}

void CViewDraft::ToDocument(CVexoDoc* doc)
{
    if (!doc) return;
    for (CLine2D* l : m_Lines) {
        auto* fig = new (std::nothrow) CLineFig(l);
        if (!fig) {
            ErrorBoxId(323);
            return;
        }
        doc->AddFigure(fig);
    }
}

namespace {

// A projected view's lines are the picture of its source figures: once none
// of them is in the document (the user deleted the model, or the file was
// saved after that) the picture shows nothing that exists and is not drawn.
// The lines are kept, so an undo of the delete shows them again. A view
// without a document, or one that shows figures directly, keeps them shown.
bool ProjectionStands(const CViewDraft& view, CVexoDoc* doc)
{
    if (view.m_Lines.empty()) return false;
    if (view.m_Live || !doc) return true;
    for (INT_PTR i = 0; i < view.m_Sources.GetSize(); ++i)
        if (const CDraftFigure* r = view.m_Sources.GetAt(i); r && doc->GetFigure(r->m_PartID, r->m_FigureID))
            return true;
    return false;
}

}  // namespace

void CViewDraft::DrawOn(CDrawDC* dc, double x0, double y0, double kx, double ky, bool outline)
{
    if (!dc) return;
    // Rewrites (m_Scale·(x + position) + x0)·kx as (x + ox)·f, the form Draw2D takes. With m_Scale
    // 0.5, position 20, x0 10, kx 4 and x 100, ox is 40 and f is 2, giving 280 both ways.
    const double ox = x0 / m_Scale + m_Position.x, oy = y0 / m_Scale + m_Position.y;
    const double f = m_Scale * kx;
    // Remembered for FindNearestFigure, where a view with a visible outline is picked as a whole.
    m_OutlineShown = outline ? 1 : 0;
    if (outline) {
        CBoundBox b;
        GetExtents(b);
        if (b.XMin <= b.XMax) {
            const int token = dc->SelectPen(0xF0F0, 1, RGB(255, 0, 0));
            const int x1 = static_cast<int>((b.XMin + ox) * f), y1 = static_cast<int>((b.YMin + oy) * f);
            const int x2 = static_cast<int>((b.XMax + ox) * f), y2 = static_cast<int>((b.YMax + oy) * f);
            dc->MoveTo(x1, y1);
            dc->LineTo(x2, y1);
            dc->LineTo(x2, y2);
            dc->LineTo(x1, y2);
            dc->LineTo(x1, y1);
            dc->RestorePen(token);
        }
    }
    // Tested after the outline, so a view whose sources are gone can still be seen and picked by
    // its rectangle.
    if (!ProjectionStands(*this, m_pDoc)) return;
    for (CLine2D* l : m_Lines) l->Draw2D(dc, ox, oy, f, static_cast<int>(ky), 0);
}

void CViewDraft::Draw(CView2d* view, CDC* dc, double x0, double y0, double kx, double ky, bool outline)
{
    if (!dc) return;
    // plan lives only as long as this if statement, so the context is closed before the figures
    // below draw on the same dc.
    if (auto plan = CurveOpenDC(dc)) DrawOn(plan.get(), x0, y0, kx, ky, outline);
    const double ox = x0 / m_Scale + m_Position.x, oy = y0 / m_Scale + m_Position.y;
    const double f = m_Scale * kx;
    for (INT_PTR i = 0; i < m_LiveFigures.GetSize(); ++i)
        if (CFigure* shown = Named(m_pDoc, m_LiveFigures.GetAt(i))) shown->Draw2D(view, dc, ox, oy, f, ky);
    for (INT_PTR i = 0; i < m_OwnFigures.GetSize(); ++i)
        if (CFigure* fig = m_OwnFigures.GetAt(i)) fig->Draw2D(view, dc, ox, oy, f, ky);
}

// ---------------------------------------------------------------------------
// Picking

CSystemCoord CViewDraft::PickSystem() const
{
    // Expresses m_DocCS in the document's present local system, in which the figures' coordinates
    // are read. If the system has not changed since the projection, the result is the plain system
    // and converting into it alters nothing.
    CSystemCoord now;
    if (m_pDoc) m_pDoc->GetSystemCoord(now);
    CSystemCoord cs = m_DocCS;
    cs.m_Origin.ToLocal(now);
    for (CPoint3d* axis : {&cs.m_AxisX, &cs.m_AxisY, &cs.m_AxisZ}) axis->DirToLocal(now);
    return cs;
}

// Takes a model point to sheet model units by the steps that the drawing goes through; direct
// points skip the turn because live and own figures are not projected. In a front view at position
// (20, 30) with factor 2 and an unchanged document system, (10, 0, 5) turns to (10, 5, 0) and
// lands at (60, 70, 0).
CPoint3d CViewDraft::Place(const CPoint3d& p, bool direct) const
{
    CPoint3d q = p;
    if (!direct) {
        q.ToLocal(PickSystem());
        q.ToWorld(m_ViewCS);
    }
    return (q + CPoint3d(m_Position.x, m_Position.y, 0)) * SheetFactor();
}

CFigure* CViewDraft::FindNearestFigure(const CPoint3d& p, DWORD mask, double& dist)
{
    dist = NO_HIT;
    // When the mask admits views, a visible outline wins over the figures inside: the view itself
    // is returned, with distance 0 anywhere in its rectangle.
    if (mask != 0x4000000 && m_OutlineShown && IsFigureTypeInMask(FIG_TYPE_VIEW_DRAFT, mask)) {
        dist = DistanceXY(p);
        return this;
    }
    const CPoint3d offset(m_Position.x, m_Position.y, 0);
    const CDraftProjection frame(PickSystem(), m_ViewCS, offset, SheetFactor());
    CFigure* best = nullptr;
    auto consider = [&](CFigure* f, double d) {
        if (f && d < dist) {
            dist = d;
            best = f;
        }
    };
    for (INT_PTR i = 0; i < m_Sources.GetSize(); ++i)
        if (CFigure* f = Named(m_pDoc, m_Sources.GetAt(i)); f && f->IsInMask(mask))
            consider(f, f->DistanceInDraftView(p, &frame));
    for (INT_PTR i = 0; i < m_LiveFigures.GetSize(); ++i)
        if (CFigure* f = Named(m_pDoc, m_LiveFigures.GetAt(i)); f && f->IsInMask(mask))
            consider(f, f->DistanceXYAt(p, offset));
    return best;
}

// Common search of PickPoint, PickLine and PickRadius, which differ only in the figure method they
// pass. Sources are measured through the projection, live and own figures through shift and scale
// alone. On a miss the result is NO_HIT and the caller's record is untouched.
template <class Pick>
double CViewDraft::PickNearest(const CPoint3d& p, CSelectPrim* prim, Pick inDraftView)
{
    if (!prim) return NO_HIT;
    const CDraftProjection projected(PickSystem(), m_ViewCS, CPoint3d(m_Position.x, m_Position.y, 0), SheetFactor());
    // Live and own figures are drawn as they are: only moved and scaled.
    const CDraftProjection direct(CSystemCoord(), CSystemCoord(), CPoint3d(m_Position.x, m_Position.y, 0),
                                  SheetFactor());
    double best = NO_HIT;
    CSelectPrim found;
    auto consider = [&](CFigure* f, const CDraftProjection& frame, bool own) {
        if (!f) return;
        CSelectPrim rec;
        const double d = inDraftView(f, p, &frame, &rec);
        if (d < best) {
            best = d;
            found = rec;
            // Marks whether the id belongs to m_OwnFigures or to the document, since the same
            // number may occur in both; PickedFigure chooses its list by this flag.
            found.IsSubFigure = own ? 1 : 0;
            if (own) found.ID = f->m_ID;
        }
    };
    for (INT_PTR i = 0; i < m_Sources.GetSize(); ++i)
        if (CFigure* f = Named(m_pDoc, m_Sources.GetAt(i))) consider(f, projected, false);
    for (INT_PTR i = 0; i < m_LiveFigures.GetSize(); ++i)
        if (CFigure* f = Named(m_pDoc, m_LiveFigures.GetAt(i))) consider(f, direct, false);
    for (INT_PTR i = 0; i < m_OwnFigures.GetSize(); ++i) consider(m_OwnFigures.GetAt(i), direct, true);
    if (best < NO_HIT) {
        *prim = found;
        prim->ViaView = m_ID;
    }
    return best;
}

double CViewDraft::PickPoint(const CPoint3d& p, CSelectPrim* prim)
{
    return PickNearest(
        p, prim,
        [](CFigure* f, const CPoint3d& q, const CDraftProjection* fr, CSelectPrim* r) {
            return f->PickPointInDraftView(q, fr, r);
        });
}

double CViewDraft::PickLine(const CPoint3d& p, CSelectPrim* prim)
{
    return PickNearest(
        p, prim,
        [](CFigure* f, const CPoint3d& q, const CDraftProjection* fr, CSelectPrim* r) {
            return f->PickLineInDraftView(q, fr, r);
        });
}

double CViewDraft::PickRadius(const CPoint3d& p, CSelectPrim* prim)
{
    return PickNearest(
        p, prim,
        [](CFigure* f, const CPoint3d& q, const CDraftProjection* fr, CSelectPrim* r) {
            return f->PickRadiusInDraftView(q, fr, r);
        });
}

// Finds the figure a pick record names and sets direct for Place: true for own figures, otherwise
// true only for a live view, since projected ones need the turn first.
CFigure* CViewDraft::PickedFigure(const CSelectPrim* prim, bool& direct) const
{
    direct = true;
    if (!prim) return nullptr;
    if (prim->IsSubFigure) {
        for (INT_PTR i = 0; i < m_OwnFigures.GetSize(); ++i)
            if (CFigure* f = m_OwnFigures.GetAt(i); f && f->m_ID == prim->ID) return f;
        ErrorBox("Figure Not Found in CViewDraft!");
        return nullptr;
    }
    direct = m_Live != 0;
    return m_pDoc ? m_pDoc->GetFigure(prim->PartID, prim->ID) : nullptr;
}

int CViewDraft::GetPoint(const CSelectPrim* prim, CPoint3d& out)
{
    bool direct = true;
    CFigure* f = PickedFigure(prim, direct);
    if (!f) return 1;
    // The flag was this view's mark for an own figure, so the figure is asked with a copy that has
    // it cleared and the caller's record stays as it was.
    CSelectPrim own = *prim;
    own.IsSubFigure = 0;
    const int r = f->GetPoint(&own, out);
    if (r == 0) out = Place(out, direct);
    return r;
}

int CViewDraft::GetLine(const CSelectPrim* prim, CPoint3d& a, CPoint3d& b)
{
    bool direct = true;
    CFigure* f = PickedFigure(prim, direct);
    if (!f) return 1;
    CSelectPrim own = *prim;
    own.IsSubFigure = 0;
    const int r = f->GetLine(&own, a, b);
    if (r == 0) {
        a = Place(a, direct);
        b = Place(b, direct);
    }
    return r;
}

// Matches by id and part, because an edit can put a new object in place of the old one. Only live
// references are searched; returns 0 when one was found and 1 otherwise.
int CViewDraft::ReplaceFigure(CFigure* figure)
{
    if (!figure) return 1;
    for (INT_PTR i = 0; i < m_LiveFigures.GetSize(); ++i)
        if (CDraftFigure* r = m_LiveFigures.GetAt(i);
            r && r->m_FigureID == figure->m_ID && CPartID::IsEqual(r->m_PartID, figure->m_PartID)) {
            r->m_Figure = figure;
            m_ExtentsValid = 0;
            return 0;
        }
    return 1;
}

int CViewDraft::RemoveFigure(CFigure* figure)
{
    if (!figure) return 1;
    for (INT_PTR i = 0; i < m_LiveFigures.GetSize(); ++i)
        if (CDraftFigure* r = m_LiveFigures.GetAt(i);
            r && r->m_FigureID == figure->m_ID && CPartID::IsEqual(r->m_PartID, figure->m_PartID)) {
            // Deletes the reference, not the figure. Returning right after RemoveAt means the
            // shifted indexes are not used.
            delete r;
            m_LiveFigures.RemoveAt(i);
            m_ExtentsValid = 0;
            return 0;
        }
    return 1;
}

// ---------------------------------------------------------------------------
// Figure operations

double CViewDraft::DistanceXY(const CPoint3d& p)
{
    CPoint3d c[4];
    GetScaledRect(c);
    if (p.x >= c[0].x && p.x <= c[2].x && p.y >= c[0].y && p.y <= c[2].y) return 0.0;
    double best = NO_HIT;
    // Outside, the nearest of the four sides counts: for a rectangle from (0, 0) to (10, 5) and p
    // = (13, 9) that is the corner (10, 5) at distance 5. The modulo joins the last corner to the
    // first.
    for (int k = 0; k < 4; ++k) {
        const CPoint3d& a = c[k];
        const CPoint3d& b = c[(k + 1) % 4];
        best = std::min(best, DistPointSegment2d(p.x, p.y, a.x, a.y, b.x, b.y));
    }
    return best;
}

BOOL CViewDraft::IntersectsBox(const CPoint3d& a, const CPoint3d& b)
{
    // The rectangle the view takes on the sheet, as it is drawn and picked.
    CPoint3d c[4];
    GetScaledRect(c);
    const double x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x);
    const double y0 = std::min(a.y, b.y), y1 = std::max(a.y, b.y);
    for (const CPoint3d& p : c)
        if (p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1) return TRUE;
    return FALSE;
}

// dir·t is a shift in sheet units, but m_Position is stored before the factor is applied, so it is
// divided out: with factor 2 a move by 10 adds 5.
void CViewDraft::Move(const CPoint3d& dir, double t)
{
    const double k = SheetFactor();
    m_Position.x = static_cast<float>(m_Position.x + dir.x * t / k);
    m_Position.y = static_cast<float>(m_Position.y + dir.y * t / k);
}

void CViewDraft::MoveTo(const CPoint3d& from, const CPoint3d& to)
{
    // An auxiliary view stays on its parent's axis.
    CPoint3d target = to;
    if (m_Side == 1 || m_Side == 2) target.x = from.x;
    if (m_Side == 3 || m_Side == 4) target.y = from.y;
    CPoint3d dir;
    const double dist = dir.SetUnitDirectionLen(from, target);
    if (!(dist > 0.0)) return;
    Move(dir, dist);
    CDraft* sheet = QuietSheet(m_pDoc, m_SheetID);
    if (!sheet) return;
    // Dependents shift by the same sheet distance through Move, not MoveTo, so their own axis lock
    // and their own dependents play no part.
    for (DWORD id : m_Dependents)
        if (auto* v = dynamic_cast<CViewDraft*>(sheet->FindView(id)); v && v != this) v->Move(dir, dist);
}

void CViewDraft::WriteHeader(std::FILE* file)
{
    if (!file) return;
    std::fprintf(file, "%s=%s=======\n", "Имя", m_Name.GetString());
    const CPoint3d* axes[3] = {&m_ViewCS.m_AxisX, &m_ViewCS.m_AxisY, &m_ViewCS.m_AxisZ};
    const char* names[3] = {"Cx", "Cy", "Cz"};
    for (int i = 0; i < 3; ++i)
        std::fprintf(file, "%s= %6.5f  %6.5f %6.5f \n", names[i], axes[i]->x, axes[i]->y, axes[i]->z);
}

// Copies by storing the view in memory and loading it into a new one, so a field that Serialize
// leaves out has to be carried over here. A load that throws gives nullptr and the unfinished copy
// is freed.
CFigure* CViewDraft::Clone(BOOL keepId)
{
    CMemFile stored;
    {
        CArchive ar(&stored, CArchive::store);
        Serialize(ar);
        ar.Close();
    }
    const std::vector<BYTE>& bytes = stored.Data();
    auto copy = std::make_unique<CViewDraft>();
    try {
        CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
        CArchive ar(&file, CArchive::load);
        copy->Serialize(ar);
        ar.Close();
    } catch (...) {
        return nullptr;
    }
    // The record names the figures; the copy finds them where this view does.
    const auto sameFigures = [](const CTypedPtrArray<CObArray, CDraftFigure*>& from,
                                CTypedPtrArray<CObArray, CDraftFigure*>& to) {
        if (from.GetSize() != to.GetSize()) return;
        for (INT_PTR i = 0; i < from.GetSize(); ++i)
            if (from.GetAt(i) && to.GetAt(i)) to.GetAt(i)->m_Figure = from.GetAt(i)->m_Figure;
    };
    sameFigures(m_Sources, copy->m_Sources);
    sameFigures(m_LiveFigures, copy->m_LiveFigures);
    // Comes after the pointers are set: with a document it looks the references up again and drops
    // those it cannot find, without one the copied pointers are what remains.
    copy->SetDocument(GetDocument());
    copy->TakeCloneIdentity(*this, keepId);
    return copy.release();
}

void CViewDraft::EditProperties()
{
    SetStatusText("Input Please Scale.");
    double scale = m_Scale;
    if (!ScaleQuestion() || !ScaleQuestion()(FormatString("%7.4f", m_Scale).GetString(), scale)) return;
    SetScale(scale, true);
    // The result is not used: a live view without sources gets 1 here and needs no projection, as
    // its figures are drawn directly.
    Reproject();
    m_ExtentsValid = 0;
}

void CViewDraft::GetBoundBoxCS(const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z, CBoundBox& box)
{
    if (IsEmpty() && m_Lines.empty()) return;
    CPoint3d c[4];
    GetScaledRect(c);
    for (const CPoint3d& p : c) box.AddPoint(CPoint3d(p.Dot(X), p.Dot(Y), p.Dot(Z)));
}

BOOL CViewDraft::IsEmpty()
{
    return m_Sources.GetSize() == 0 && m_LiveFigures.GetSize() == 0 && m_OwnFigures.GetSize() == 0;
}

// Binds the references to the document by id. Those it cannot find are deleted, so a later undo
// does not bring them back into this view; with a null document they are kept with the pointers
// they had.
void CViewDraft::SetDocument(CVexoDoc* doc)
{
    CFigure::SetDocument(doc);
    m_pDoc = doc;
    for (auto* list : {&m_Sources, &m_LiveFigures})
        for (INT_PTR i = list->GetSize() - 1; i >= 0; --i) {
            CDraftFigure* ref = list->GetAt(i);
            CFigure* f = (ref && doc) ? doc->GetFigure(ref->m_PartID, ref->m_FigureID) : nullptr;
            if (f) {
                ref->m_Figure = f;
            } else if (doc) {
                delete ref;
                list->RemoveAt(i);
            }
        }
    for (INT_PTR i = 0; i < m_OwnFigures.GetSize(); ++i)
        if (CFigure* f = m_OwnFigures.GetAt(i)) f->SetDocument(doc);
    m_ExtentsValid = 0;
}

// The order of writing and reading is the file format, so a field added to one branch must be
// added at the same place in the other. Loading empties the view first, as it may hold objects
// already.
void CViewDraft::Serialize(CArchive& ar)
{
    CFigure::Serialize(ar);
    if (ar.IsStoring()) {
        m_Sources.Serialize(ar);
        m_LiveFigures.Serialize(ar);
        m_OwnFigures.Serialize(ar);
        StoreIds(ar, m_Dependents);
        ar << m_SheetID << m_Position.x << m_Position.y << m_Scale;
        StoreCS(ar, m_ViewCS);
        StoreCS(ar, m_DocCS);
        ar << m_NextLineID << static_cast<DWORD>(m_Lines.size());
        for (CLine2D* l : m_Lines) l->Serialize(ar);
        ar << m_Live << m_Side;
        return;
    }
    ClearRefs(m_Sources);
    ClearRefs(m_LiveFigures);
    ClearOwn();
    ClearLines();
    {
        // The view deletes what it reads: one object stored twice is refused.
        const CRejectSharedObjects owning(ar);
        m_Sources.Serialize(ar);
        m_LiveFigures.Serialize(ar);
        m_OwnFigures.Serialize(ar);
    }
    DropNulls(m_Sources);
    DropNulls(m_LiveFigures);
    DropNulls(m_OwnFigures);
    LoadIds(ar, m_Dependents);
    ar >> m_SheetID >> m_Position.x >> m_Position.y >> m_Scale;
    // Placement divides by the scale: a damaged one must not make every
    // coordinate infinite.
    if (m_Scale == 0.0 || !std::isfinite(m_Scale)) m_Scale = 1.0;
    LoadCS(ar, m_ViewCS);
    LoadCS(ar, m_DocCS);
    DWORD n = 0;
    ar >> m_NextLineID >> n;
    // A line record takes at least its kind, count, style, width and colour.
    ar.CheckAvailable(n, 16);
    m_Lines.reserve(n);
    for (DWORD i = 0; i < n; ++i) {
        // The unique_ptr frees the line if reading it throws. Room was reserved above, so
        // push_back cannot throw after release.
        auto line = std::make_unique<CLine2D>();
        line->Serialize(ar);
        m_Lines.push_back(line.release());
    }
    ar >> m_Live >> m_Side;
    m_ExtentsValid = 0;
    m_OutlineShown = 0;
}

// ---------------------------------------------------------------------------
// Sheets

namespace {

// A view that joins a sheet takes the sheet's id and scale.
void JoinSheet(CDraft& sheet, CFigure& figure)
{
    auto* view = dynamic_cast<CViewDraft*>(&figure);
    if (!view) return;
    view->m_SheetID = sheet.m_ID;
    view->m_Scale = sheet.m_Scale;
}

// A sheet draws its drawing views with their lines, live and own figures;
// the offsets are paper millimetres, as for the frame.
void DrawOnSheet(CObject* object, CView2d* view2d, CDC* dc, double x0, double y0, double kx, double ky,
                 int showOutline, double)
{
    if (auto* view = dynamic_cast<CViewDraft*>(object)) view->Draw(view2d, dc, x0, y0, kx, ky, showOutline != 0);
}

// Linked with the views, a sheet completes and draws them.
const bool g_SheetHooksInstalled = (CDraft::SetViewJoiner(&JoinSheet), SetSheetViewDrawer(&DrawOnSheet), true);

}  // namespace

// The order matters. Projecting first gives the view its extents and leaves the sheet untouched on
// failure; AddView then supplies the id and, through JoinSheet, the scale; only after that can the
// parent note the id and the rectangle be measured for the move to the click.
CViewDraft* AddAuxiliaryView(CDraft* sheet, CViewDraft* parent, const CPoint3d& click, CVexoDoc* doc)
{
    if (!sheet || !parent) return nullptr;
    auto view = std::make_unique<CViewDraft>(parent, click);
    view->m_pDoc = doc;
    if (view->Project(doc)) return nullptr;
    CViewDraft* v = view.release();
    sheet->AddView(v);
    // The parent follows its dependents by the id the sheet gave them.
    parent->m_Dependents.Add(v->m_ID);
    CPoint3d c[4];
    v->GetScaledRect(c);
    const CPoint3d centre = (c[0] + c[2]) * 0.5;
    v->MoveTo(centre, click);
    return v;
}

// ---------------------------------------------------------------------------
// Detail views

int CViewDraft::BuildDetailView(CViewDraft* parent, CContour* contour)
{
    // Fills this view with copies of the parent's contours and lines, cut at the given contour. On
    // success the view owns the contour and shows it as the border. On failure the caller still
    // owns it, but it may already have been moved into the parent's coordinates. Live figures that
    // are not contours are left out.
    if (!parent) {
        ErrorBox("view==NULL!");
        return 1;
    }
    if (!contour) {
        ErrorBox("cont==NULL!");
        return 1;
    }
    if (parent->m_LiveFigures.GetSize() == 0 && parent->m_Lines.empty()) {
        ErrorBox("view Empty!");
        return 1;
    }
    m_Live = 1;
    m_DocCS = parent->m_DocCS;
    m_Position = parent->m_Position;
    m_pDoc = parent->m_pDoc;
    ClearOwn();
    std::vector<CContour*> own;
    auto dropAll = [&own] {
        for (CContour* f : own) delete f;
        own.clear();
    };
    for (INT_PTR i = 0; i < parent->m_LiveFigures.GetSize(); ++i) {
        CDraftFigure* ref = parent->m_LiveFigures.GetAt(i);
        auto* c = dynamic_cast<CContour*>(Named(parent->m_pDoc, ref));
        if (!c) continue;
        auto* copy = dynamic_cast<CContour*>(c->Clone(FALSE));
        if (!copy) {
            ErrorBoxId(323);
            dropAll();
            return 1;
        }
        own.push_back(copy);
    }
    for (CLine2D* l : parent->m_Lines) own.push_back(new CLineFig(l));
    if (own.empty()) {
        ErrorBox("view Empty!");
        return 1;
    }
    // The contour into the parent's drawing coordinates.
    const double k = parent->SheetFactor();
    // Undoes the placement in reverse order, first the factor and then the position. With k = 2
    // and position 20, x = 100 becomes 50 and then 30, and (30 + 20)·2 is 100 again; shifting
    // first would give 40.
    if (k != 1.0 && k != 0.0) contour->Scale(CPoint3d(), 1 / k, 1 / k, 1);
    contour->MoveTo(CPoint3d(m_Position.x, m_Position.y, 0), CPoint3d());
    CContour* const cut[1] = {contour};
    std::vector<CFigure*> parts;
    for (CContour* f : own) {
        int n = 0;
        CFigure** pieces = f->SplitByContours(cut, 1, n);
        for (int i = 0; i < n; ++i) parts.push_back(pieces[i]);
        std::free(pieces);
    }
    // The middle of the contour's bounding box serves as the point taken to lie inside, so the
    // test below needs a contour that contains it.
    CPoint3d inside;
    {
        CBoundBox box;
        contour->GetBoundBoxCS(kX, kY, kZ, box);
        inside = CPoint3d((box.XMin + box.XMax) / 2, (box.YMin + box.YMax) / 2, 0);
    }
    auto outside = [&](CFigure* f) {
        auto* c = dynamic_cast<CContour*>(f);
        // An even number of crossings counted from that point means the figure is on its side of
        // the contour: 0 or 2 keep it, 1 drops it.
        return !c || f->IsEmpty() || c->CountCrossingsFrom(inside, cut, 1) % 2 != 0;
    };
    for (size_t i = own.size(); i-- > 0;)
        if (outside(own[i])) {
            delete own[i];
            own.erase(own.begin() + static_cast<std::ptrdiff_t>(i));
        }
    for (CContour* f : own) m_OwnFigures.Add(f);
    for (CFigure* f : parts) {
        if (outside(f)) delete f;
        else m_OwnFigures.Add(f);
    }
    m_OwnFigures.Add(contour);
    m_ExtentsValid = 0;
    // The contour itself counts as one, so more than one means something was found inside it.
    if (m_OwnFigures.GetSize() > 1) return 0;
    m_OwnFigures.RemoveAll();  // the contour is still the caller's
    ErrorBox("view Empty!");
    return 1;
}

// Builds a detail of the view nearest to the middle of the contour. A null result means the
// contour still belongs to the caller; otherwise the new view owns it. A scale that is not
// positive and finite is ignored and the sheet's scale stays.
CViewDraft* AddDetailView(CDraft* sheet, CContour* contour, double scale)
{
    if (!sheet || !contour) return nullptr;
    CPoint3d label;
    {
        CBoundBox box;
        contour->GetBoundBoxCS(kX, kY, kZ, box);
        label = CPoint3d((box.XMin + box.XMax) / 2, (box.YMin + box.YMax) / 2, 0);
    }
    CViewDraft* parent = dynamic_cast<CViewDraft*>(sheet->FindNearestView(label));
    if (!parent) {
        ErrorBox("View Not found!");
        return nullptr;
    }
    auto view = std::make_unique<CViewDraft>();
    if (view->BuildDetailView(parent, contour)) return nullptr;
    CViewDraft* v = view.release();
    // AddView precedes the scale, because joining writes the sheet's scale into the view and
    // SetScale needs the sheet. Without a document SetScale could not find one, so the field is
    // then written directly.
    sheet->AddView(v);
    if (scale > 0.0 && std::isfinite(scale) && v->m_pDoc) v->SetScale(scale, true);
    else if (scale > 0.0 && std::isfinite(scale)) v->m_Scale = scale;
    return v;
}

// Entries that are not CViewDraft objects add no lines but still count in m_Views.
CString SheetReportText(const CDraft& sheet)
{
    size_t lines = 0;
    for (CObject* o : sheet.m_Views)
        if (auto* v = DynamicDowncast<CViewDraft>(o)) lines += v->m_Lines.size();
    CString text = ReportHeader();
    text.AppendFormat("\t%s %d %s", LoadResString(1133).GetString(), static_cast<int>(sheet.m_Figures.GetSize()),
                      "\r\n");
    text.AppendFormat("\tm_Views= %d %s", static_cast<int>(sheet.m_Views.GetSize()), "\r\n");
    text.AppendFormat("\tNumLines= %d %s", static_cast<int>(lines), "\r\n");
    return text;
}
