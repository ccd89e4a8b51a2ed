/*
 * Keeps a drawing sheet: derives paper size and frame from format and orientation, owns the
 * figures and views placed on it, and stores and loads the whole. Both lists draw ids from one
 * counter, so a figure and a view added to the same sheet get different ids. An object leaves by
 * detaching, which hands it to the caller, or by deletion. View completion, dimension updates and
 * the classes accepted on loading come from globals that serve every sheet, so they must be set
 * before the first view joins or the first sheet loads. Changing the format or orientation member
 * takes effect only after SetFormat.
 */
#include "document/draft.h"

#include "document/figure.h"
#include "geometry/file_version.h"
#include "geometry/selectprim.h"
#include "platform/archive.h"
#include "platform/messages.h"

#include <algorithm>
#include <cmath>

// The frame is dynamic but not serial: the sheet builds it itself and calls its Serialize
// directly, so the archive never has to create one by class name.
IMPLEMENT_DYNAMIC(CDraftFrame, CObject)
IMPLEMENT_SERIAL(CDraftFigure, CObject, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CDraft, CObject, VERSIONABLE_SCHEMA | 1)

const int CDraft::kFormatSize[kFormatCount][2] = {
    {210, 297}, {297, 420}, {420, 594}, {594, 841}, {841, 1189}};

namespace {

constexpr COLORREF kGrey = RGB(128, 128, 128);

CDraftFrameLine Polyline(std::vector<std::pair<double, double>> pts, COLORREF color = kGrey, const char* type = "")
{
    CDraftFrameLine line;
    line.m_Points = std::move(pts);
    line.m_Color = color;
    line.m_LineType = type;
    return line;
}

// Projects the point onto the segment and clamps the parameter to 0..1, so beyond an end the
// distance is to that end point. For (0,0)-(10,0) and the point (13,4), t = 1.3 becomes 1 and the
// result is 5. A zero-length segment keeps t = 0, which avoids dividing by zero and measures to
// its single point.
double SegmentDistance(double px, double py, double ax, double ay, double bx, double by)
{
    double dx = bx - ax, dy = by - ay;
    double len2 = dx * dx + dy * dy;
    double t = len2 > 0.0 ? ((px - ax) * dx + (py - ay) * dy) / len2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    double qx = ax + t * dx - px, qy = ay + t * dy - py;
    return std::sqrt(qx * qx + qy * qy);
}

// These four stay null until a setter runs. A null class makes ListClass look further; a null
// function pointer is skipped where it would be called.
const CRuntimeClass* g_FigureClass = nullptr;
const CRuntimeClass* g_ViewClass = nullptr;
void (*g_ViewJoiner)(CDraft&, CFigure&) = nullptr;
void (*g_DimensionUpdater)(CFigure&) = nullptr;

// The class a loaded list must hold: the one set, else the registered class
// of that name, else the fallback.
const CRuntimeClass* ListClass(const CRuntimeClass* set, const char* name, const CRuntimeClass* fallback)
{
    if (set) return set;
    const CRuntimeClass* cls = CRuntimeClass::FromName(name);
    return cls ? cls : fallback;
}

}  // namespace

CDraftFrame::CDraftFrame(int width, int height, WORD kind) : m_Width(width), m_Height(height), m_Kind(kind)
{
    // The title block is 185 x 55 mm, 5 mm from the right and bottom edges.
    const double w = width, h = height, W = w - 210.0;
    // The sheet edge must stay the first line pushed, because HitTest tells it from the others by
    // index 0.
    m_Lines.push_back(Polyline({{0, 0}, {0, h}, {w, h}, {w, 0}, {0, 0}}, RGB(0, 0, 0), "THINK"));
    m_Lines.push_back(Polyline({{20, 5}, {20, h - 5}, {w - 5, h - 5}, {w - 5, 5}, {20, 5}}, RGB(0, 255, 0)));
    m_Lines.push_back(
        Polyline({{W + 20, 5}, {W + 20, 60}, {W + 205, 60}, {W + 205, 5}, {W + 20, 5}}, RGB(255, 0, 0)));
    // Ten rows at the left of the title block, from y = 55 down to y = 10. W moves x values laid
    // out for a 210 wide sheet to the right edge: at width 420, W is 210 and the row runs from 230
    // to 295.
    for (int y = 55, index = 3; y >= 10; y -= 5, ++index) {
        COLORREF color = (y == 45 || y == 20) ? RGB(0, 0, 255) : kGrey;
        const char* type = (y == 40 || y == 35) ? "CONTINUOUS" : "THINK";
        m_Lines.push_back(Polyline({{W + 20, double(y)}, {W + 85, double(y)}}, color, type));
    }
    struct Seg {
        double x1, y1, x2, y2;
        COLORREF color;
        const char* type;
    };
    const Seg rest[] = {
        {155, 40, 205, 40, kGrey, ""},  {155, 25, 205, 25, kGrey, ""},  {27, 35, 27, 60, kGrey, ""},
        {37, 5, 37, 60, kGrey, ""},     {60, 5, 60, 60, kGrey, ""},     {75, 5, 75, 60, kGrey, ""},
        {85, 5, 85, 60, kGrey, ""},     {155, 5, 155, 45, kGrey, ""},   {170, 25, 170, 45, kGrey, ""},
        {187, 25, 187, 45, kGrey, ""},  {165, 25, 165, 40, RGB(255, 255, 0), "THINK"},
        {160, 25, 160, 40, kGrey, "THINK"}, {175, 20, 175, 25, kGrey, ""}, {85, 45, 205, 45, kGrey, ""},
        {85, 20, 205, 20, kGrey, ""},
    };
    for (const Seg& s : rest) m_Lines.push_back(Polyline({{W + s.x1, s.y1}, {W + s.x2, s.y2}}, s.color, s.type));
}

double CDraftFrame::HitTest(double x, double y, int& which) const
{
    double best = 1e15;
    for (size_t i = 0; i < m_Lines.size(); ++i) {
        const auto& pts = m_Lines[i].m_Points;
        for (size_t k = 1; k < pts.size(); ++k) {
            double d = SegmentDistance(x, y, pts[k - 1].first, pts[k - 1].second, pts[k].first, pts[k].second);
            // The strict comparison leaves a tie with the earlier line, so the sheet edge wins
            // over an inner line at equal distance.
            if (d < best) {
                best = d;
                which = i == 0 ? 0 : 1;
            }
        }
    }
    return best;
}

void CDraftFrame::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) ar << m_Kind;
    else ar >> m_Kind;
}

void CDraftFigure::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_FigureID << m_PartID;
    } else {
        ar >> m_FigureID >> m_PartID;
        // The pointer is not in the record; clearing it keeps a reused object from pointing at the
        // figure of its former ids.
        m_Figure = nullptr;
    }
}

void CDraft::SetViewJoiner(void (*joiner)(CDraft&, CFigure&)) { g_ViewJoiner = joiner; }

void CDraft::SetDimensionUpdater(void (*updater)(CFigure&)) { g_DimensionUpdater = updater; }

void CDraft::UpdateDimensions()
{
    if (!g_DimensionUpdater) return;
    for (CObject* o : m_Figures)
        if (auto* f = DynamicDowncast<CFigure>(o)) g_DimensionUpdater(*f);
}

DWORD CDraft::AddView(CFigure* view)
{
    if (!view) return 0;
    // A second add must be refused before an id is drawn: it would change the id that dependents
    // recorded, and the destructor would delete the view twice.
    for (CObject* o : m_Views)
        if (o == view) return 0;
    view->m_ID = m_NextID++;
    m_Views.Add(view);
    if (m_pDoc) view->SetDocument(m_pDoc);
    // The joiner runs last, so it finds the view already listed, numbered and tied to the
    // document.
    if (g_ViewJoiner) g_ViewJoiner(*this, *view);
    return view->m_ID;
}

CFigure* CDraft::FindView(DWORD id) const
{
    for (CObject* o : m_Views)
        if (auto* v = DynamicDowncast<CFigure>(o); v && v->m_ID == id) return v;
    return nullptr;
}

CFigure* CDraft::FindNearestView(const CPoint3d& p) const
{
    CFigure* best = nullptr;
    // Starting at NO_HIT_FAR with a strict comparison means a view at that distance or farther is
    // never returned; of equally near views the first in the list wins.
    double bestDist = NO_HIT_FAR;
    for (CObject* o : m_Views) {
        auto* v = DynamicDowncast<CFigure>(o);
        if (!v) continue;
        const double d = v->DistanceXY(p);
        if (d < bestDist) {
            bestDist = d;
            best = v;
        }
    }
    return best;
}

void CDraft::SetListClasses(const CRuntimeClass* figure, const CRuntimeClass* view)
{
    g_FigureClass = figure;
    g_ViewClass = view;
}

CDraft::CDraft() = default;

CDraft::CDraft(const char* name, WORD format, WORD orientation, double scale)
    : m_Format(format), m_Scale(scale), m_Orientation(orientation), m_Name(name)
{
    // Model positions are found by dividing by the scale, so zero, infinity and NaN are replaced
    // by 1 before anything uses it.
    if (m_Scale == 0.0 || !std::isfinite(m_Scale)) m_Scale = 1.0;
    SetFormat();
}

CDraft::~CDraft()
{
    delete m_Frame;
    DeleteObjects(m_Figures);
    DeleteObjects(m_Views);
}

void CDraft::DeleteObjects(CObArray& list)
{
    for (INT_PTR i = list.GetSize() - 1; i >= 0; --i) delete list.GetAt(i);
    list.RemoveAll();
}

int CDraft::SetFormat()
{
    // The code is unsigned, so one upper bound is enough. Format 1 with orientation 1 swaps 297 x
    // 420 into 420 x 297. The frame is rebuilt even when the size is kept, always with kind 0.
    if (m_Format < kFormatCount) {
        int w = kFormatSize[m_Format][0], h = kFormatSize[m_Format][1];
        if (m_Orientation == 1) std::swap(w, h);
        m_Width = w;
        m_Height = h;
    }
    delete m_Frame;
    m_Frame = new CDraftFrame(m_Width, m_Height, 0);
    return 0;
}

void CDraft::GetPaperExtents(double& xmin, double& xmax, double& ymin, double& ymax) const
{
    xmin = 0.0;
    xmax = m_Width;
    ymin = 0.0;
    ymax = m_Height;
}

double CDraft::HitFrame(double x, double y, int& which) const
{
    return m_Frame ? m_Frame->HitTest(x, y, which) : 1e15;
}

void CDraft::PurgeViews()
{
    // Running backwards keeps the indices still to visit valid after a removal. An object that is
    // not a CFigure cannot report itself empty and stays.
    for (INT_PTR i = m_Views.GetSize() - 1; i >= 0; --i) {
        CObject* o = m_Views.GetAt(i);
        auto* view = DynamicDowncast<CFigure>(o);
        if (o && !(view && view->IsEmpty())) continue;
        m_Views.RemoveAt(i);
        delete o;
    }
}

int CDraft::AddFigure(CFigure* fig)
{
    if (!fig) {
        ErrorBox("fig==NULL");
        return 1;
    }
    // The view is not taken over here, so despite the 0 it still belongs to the caller.
    if (fig->m_Type == FIG_TYPE_VIEW_DRAFT) return 0;
    m_Figures.Add(fig);
    const DWORD before = fig->m_ID;
    fig->m_ID = m_NextID++;
    // Called once the new id is in place, with the old one as argument, so the figure can carry
    // over whatever depends on its own id.
    fig->Renumbered(before);
    if (m_pDoc) fig->SetDocument(m_pDoc);
    return 0;
}

void CDraft::SetDocument(CVexoDoc* doc)
{
    m_pDoc = doc;
    for (CObArray* list : {&m_Figures, &m_Views})
        for (CObject* o : *list)
            if (auto* f = DynamicDowncast<CFigure>(o)) f->SetDocument(doc);
}

bool CDraft::DetachFigure(CFigure* fig)
{
    for (CObArray* list : {&m_Figures, &m_Views})
        for (INT_PTR i = 0; i < list->GetSize(); ++i)
            if (list->GetAt(i) == fig) {
                list->RemoveAt(i);
                return true;
            }
    return false;
}

CObArray& CDraft::ListFor(const CFigure* fig)
{
    return fig && fig->m_Type == FIG_TYPE_VIEW_DRAFT ? m_Views : m_Figures;
}

int CDraft::DeleteFigure(CFigure* fig)
{
    // Detaching first means the list never holds a dangling pointer. It searches both lists, so a
    // view is destroyed here as well.
    if (!fig || !DetachFigure(fig)) {
        ErrorBox("Bad fig to Remove");
        return 1;
    }
    delete fig;
    return 0;
}

void CDraft::GetExtents(double& xmin, double& xmax, double& ymin, double& ymax) const
{
    GetPaperExtents(xmin, xmax, ymin, ymax);
    const CPoint3d X(1, 0, 0), Y(0, 1, 0), Z(0, 0, 1);
    for (const CObArray* list : {&m_Figures, &m_Views})
    for (CObject* o : *list) {
        auto* fig = DynamicDowncast<CFigure>(o);
        if (!fig) continue;
        CBoundBox box;
        fig->GetBoundBoxCS(X, Y, Z, box);
        // Skips inverted boxes, and being written as a negated test it also skips NaN bounds,
        // which fail every comparison. A box reaching 100 units at scale 0.5 counts as 50 mm.
        if (!(box.XMin <= box.XMax && box.YMin <= box.YMax)) continue;
        xmin = std::min(xmin, box.XMin * m_Scale);
        xmax = std::max(xmax, box.XMax * m_Scale);
        ymin = std::min(ymin, box.YMin * m_Scale);
        ymax = std::max(ymax, box.YMax * m_Scale);
    }
}

int CDraft::CountFiguresOfClass(const char* className) const
{
    const CRuntimeClass* cls = CRuntimeClass::FromName(className);
    if (!cls) return 0;
    int n = 0;
    for (CObject* o : m_Figures)
        if (o && o->IsKindOf(cls)) ++n;
    return n;
}

void CDraft::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // Storing therefore changes the sheet: pointers to empty views are invalid afterwards.
        PurgeViews();
        ar << m_ID << m_Reserved << m_Format << m_Scale;
        LONG size[2] = {m_Width, m_Height};
        ar.Write(size, sizeof size);
        ar << m_Name << m_Orientation << m_NextID;
        // A default-constructed sheet has no frame, yet the record always holds the frame's kind,
        // so one is made before writing.
        if (!m_Frame) m_Frame = new CDraftFrame(m_Width, m_Height, 0);
        m_Frame->Serialize(ar);
        m_Figures.Serialize(ar);
        m_Views.Serialize(ar);
        return;
    }

    // Should the list classes ever admit sheets, a crafted file must still
    // not nest them until the stack ends.
    static thread_local int depth = 0;
    // Checked before counting, so four nested loads pass and the fifth throws. The guard counts
    // down again on every exit, including an exception from a damaged file.
    if (depth >= 4) throw CArchiveException(CArchiveException::badClass, "CDraft nested in a sheet");
    struct DepthGuard {
        DepthGuard() { ++depth; }
        ~DepthGuard() { --depth; }
    } guard;

    DeleteObjects(m_Figures);
    DeleteObjects(m_Views);
    ar >> m_ID >> m_Reserved >> m_Format >> m_Scale;
    LONG size[2];
    ar.EnsureRead(size, sizeof size);
    // The stored size is used as it is; SetFormat is not called, so format and orientation do not
    // override it.
    m_Width = size[0];
    m_Height = size[1];
    // Sheet figures are drawn at the sheet scale and placed by dividing by
    // it: a damaged scale must not make every coordinate infinite.
    if (m_Scale == 0.0 || !std::isfinite(m_Scale)) m_Scale = 1.0;
    ar >> m_Name >> m_Orientation >> m_NextID;
    delete m_Frame;
    // Cleared before the allocation so that, if it throws, the destructor does not delete the old
    // frame again.
    m_Frame = nullptr;
    m_Frame = new CDraftFrame(m_Width, m_Height, 0);
    m_Frame->Serialize(ar);
    // The sheet deletes what it reads: refuse one object stored twice.
    const CRejectSharedObjects owning(ar);
    const CRuntimeClass* figureClass = ListClass(g_FigureClass, "CFigure", RUNTIME_CLASS(CDraftFigure));
    m_Figures.SerializeAs(ar, figureClass);
    m_Views.SerializeAs(ar, ListClass(g_ViewClass, "CViewDraft", figureClass));
    DropNullEntries(ar, m_Figures, "sheet figures");
    DropNullEntries(ar, m_Views, "sheet views");
    m_ShowOutlines = 1;
    m_ShowStamp = 1;
}
