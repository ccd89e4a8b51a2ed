/*
 * Builds two sets of lines over the view rectangle and answers drawing, picking, snapping and
 * crossing queries from them. FitToViewBox is the one builder: it reads the step through the
 * hooks, replaces both sets and sets m_Built. A cleared m_Built makes the next Draw3D build again,
 * while queries never build and just find nothing when the sets are empty. Picks hand out
 * positions in the sets, which keep their meaning only until the next build.
 */
#include "view3d/core/grid3d.h"

#include "curves/pointlist/line2d.h"
#include "document/vexodoc.h"
#include "platform/archive.h"
#include "platform/messages.h"
#include "view3d/core/picker.h"
#include "view3d/core/render.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdlib>
#include <new>

IMPLEMENT_SERIAL(CGrid3D, CFigure, VERSIONABLE_SCHEMA | 1)

namespace {

// A function-local static is constructed on first use, so hooks can be set even during static
// initialisation of another source file.
CGridHooks& GridHooks()
{
    static CGridHooks hooks;
    return hooks;
}

constexpr UINT kStringSmallStep = 437;
constexpr UINT kStringNoMemory = 323;

CString StepText() { return GridHooks().stepText ? GridHooks().stepText() : CString("100"); }

// Grows the array by one and stores p at index count. The pointer must be null or come from malloc
// or realloc. If realloc fails, the old block stays valid and still belongs to the caller.
bool AppendPoint(CPoint3d*& points, int count, const CPoint3d& p)
{
    void* grown = std::realloc(points, sizeof(CPoint3d) * static_cast<size_t>(count + 1));
    if (!grown) {
        ErrorBoxId(kStringNoMemory);
        return false;
    }
    points = static_cast<CPoint3d*>(grown);
    points[count] = p;
    return true;
}

// The index of the value nearest to v in a set of lines (the first of
// equals); -1 when the set is empty.
template <class Value>
INT_PTR NearestIndex(INT_PTR n, double v, Value value)
{
    INT_PTR best = -1;
    double bestD = 0;
    for (INT_PTR i = 0; i < n; ++i) {
        const double d = std::fabs(value(i) - v);
        if (best < 0 || d < bestD) {
            best = i;
            bestD = d;
        }
    }
    return best;
}

}  // namespace

void SetGridHooks(const CGridHooks& hooks) { GridHooks() = hooks; }
const CGridHooks& GetGridHooks() { return GridHooks(); }

CGrid3D::CGrid3D() : CFigure(FIG_TYPE_GRID3D, 0) { m_Name = "Grid"; }

// Copies the settings but not the lines: m_Built stays 0, so the copy builds lines of its own when
// it is first drawn and the two grids never share a CLine2D.
CGrid3D::CGrid3D(const CGrid3D& other) : CGrid3D()
{
    m_Step = other.m_Step;
    m_Visible = other.m_Visible;
}

CGrid3D::~CGrid3D() { Reset(); }

// Reading must keep the order and the field types of writing. Lines left from before loading are
// dropped, since they may not match the step just read.
void CGrid3D::Serialize(CArchive& ar)
{
    CFigure::Serialize(ar);
    if (ar.IsStoring()) {
        ar << m_Step << m_Visible << m_Reserved;
        return;
    }
    ar >> m_Step >> m_Visible >> m_Reserved;
    Reset();
}

CFigure* CGrid3D::Clone(BOOL keepId)
{
    auto* copy = new (std::nothrow) CGrid3D(*this);
    if (!copy) {
        ErrorBoxId(kStringNoMemory);
        return nullptr;
    }
    copy->CFigure::CopyFrom(this);
    copy->TakeCloneIdentity(*this, keepId);
    return copy;
}

void CGrid3D::SetStep(float step)
{
    // Written as a negation so that NaN is refused too; step <= 0 would let it through.
    if (!(step > 0)) {
        ErrorBox("Bad Step of Grid");
        return;
    }
    m_Step = step;
    m_Built = 0;
}

// Hiding frees the lines and FitToViewBox builds none while hidden, so a hidden grid cannot be
// picked or crossed. Showing only sets the flag; the next Draw3D builds.
void CGrid3D::SetVisible(short visible)
{
    m_Visible = static_cast<WORD>(visible);
    if (visible == 0) Reset();
}

void CGrid3D::Reset()
{
    for (CObArray* set : {&m_Horizontal, &m_Vertical}) {
        // CObArray does not delete what its pointers refer to, so each line is freed before
        // RemoveAll.
        for (INT_PTR i = 0; i < set->GetSize(); ++i) delete static_cast<CLine2D*>(set->GetAt(i));
        set->RemoveAll();
    }
    m_Built = 0;
}

double CGrid3D::OptionStep() { return std::atof(StepText()); }

// The step is read from the options on every call and overwrites m_Step. Absolute values are used
// throughout, so the covered area always includes the origin: x from 100 to 300 gives lines
// between -200 and 600.
int CGrid3D::FitToViewBox(double xmin, double xmax, double ymax, double ymin, bool mayAsk)
{
    double step = OptionStep();
    // A negative or unreadable step builds nothing either: the lines would
    // never end.
    if (!(step > 0) || !std::isfinite(step)) return 1;
    m_Step = static_cast<float>(step);
    if (IsHidden()) return 0;
    const double ax0 = std::fabs(xmin), ax1 = std::fabs(xmax), ay0 = std::fabs(ymin), ay1 = std::fabs(ymax);
    // Only the count across x leads to the question: a view from -100 to 100 with step 1 needs 400
    // lines, above kMaxLines.
    if (std::ceil(2 * (ax0 + ax1) / step) > kMaxLines) {
        // The question is modal: frames drawn while it is open build nothing
        // and do not ask again.
        static bool asking = false;
        if (asking || !mayAsk) return 1;
        asking = true;
        // On Cancel in either box the small step stays and the build goes on, as long as the hard
        // limit allows it. A typed step is not held against kMaxLines again.
        const bool change = InfoBoxId(kStringSmallStep, MB_OKCANCEL | MB_ICONQUESTION) == IDOK;
        CString text = StepText();
        const bool typed = change && GridHooks().askStep && GridHooks().askStep(text);
        asking = false;
        if (typed) {
            if (GridHooks().setStepText) GridHooks().setStepText(text);
            step = std::atof(text);
            if (!(step > 0) || !std::isfinite(step)) return 1;
            m_Step = static_cast<float>(step);
        }
    }
    const double nx = std::ceil(2 * (ax0 + ax1) / step), ny = std::ceil(2 * (ay1 + ay0) / step);
    // Far too many lines to draw (millions of nodes): the user kept a tiny
    // step; nothing is built until a usable one is entered.
    if (nx > kHardLimit || ny > kHardLimit) {
        Reset();
        return 1;
    }
    Reset();
    // Lines at zero and above come first, then negative ones until the total is reached. With x
    // from -100 to 100 and step 50, nx is 8 and nxp is 4: 0, 50, 100, 150, then -50, -100, -150,
    // -200. The sets are therefore not sorted by coordinate. Multiplying k by the step avoids the
    // rounding drift of repeated addition.
    const double nxp = std::ceil(std::fabs(2 * xmax) / step), nyp = std::ceil(std::fabs(2 * ymax) / step);
    const auto vertical = [&](double x) {
        m_Vertical.Add(new CLine2D(CPoint2f(static_cast<float>(x), static_cast<float>(2 * ay1)),
                                   CPoint2f(static_cast<float>(x), static_cast<float>(-2 * ay0))));
    };
    const auto horizontal = [&](double y) {
        m_Horizontal.Add(new CLine2D(CPoint2f(static_cast<float>(-2 * ax0), static_cast<float>(y)),
                                     CPoint2f(static_cast<float>(2 * ax1), static_cast<float>(y))));
    };
    for (int k = 0; k < nxp; ++k) vertical(k * step);
    for (int k = 1; m_Vertical.GetSize() < nx; ++k) vertical(-k * step);
    for (int k = 0; k < nyp; ++k) horizontal(k * step);
    for (int k = 1; m_Horizontal.GetSize() < ny; ++k) horizontal(-k * step);
    m_Built = 1;
    return 0;
}

CLine2D* CGrid3D::LineOf(int set, INT_PTR index) const
{
    const CObArray& lines = set == 0 ? m_Horizontal : m_Vertical;
    if (index < 0 || index >= lines.GetSize()) return nullptr;
    return static_cast<CLine2D*>(lines.GetAt(index));
}

double CGrid3D::VerticalX(INT_PTR i) const
{
    const CLine2D* l = LineOf(1, i);
    return l && l->m_n > 0 ? l->m_Points[0].x : 0.0;
}

double CGrid3D::HorizontalY(INT_PTR i) const
{
    const CLine2D* l = LineOf(0, i);
    return l && l->m_n > 0 ? l->m_Points[0].y : 0.0;
}

// Skipped while g_TransparentPass is 1. Lighting is left enabled at the end, whatever it was
// before.
void CGrid3D::Draw3D(CView3d* view)
{
    if (g_TransparentPass == 1 || IsHidden()) return;
    if (!m_Built) {
        const CView3dPicker* camera = CameraOfHandle(view);
        if (!camera) return;
        const double* r = camera->m_ViewBox;
        // No modal question in the middle of a frame: the view asks before
        // it draws (CView3d::Redraw).
        if (FitToViewBox(r[0], r[1], r[3], r[2], false) != 0) return;
    }
    glDisable(GL_LIGHTING);
    for (const CObArray* set : {&m_Horizontal, &m_Vertical})
        for (INT_PTR i = 0; i < set->GetSize(); ++i) static_cast<const CLine2D*>(set->GetAt(i))->Draw3D();
    // Each line switches lighting back on when it ends.
    glDisable(GL_LIGHTING);
    glColor3ub(GetRValue(kNodeColour), GetGValue(kNodeColour), GetBValue(kNodeColour));
    glPointSize(2.0f);
    glBegin(GL_POINTS);
    for (INT_PTR i = 0; i < m_Horizontal.GetSize(); ++i) {
        const double y = HorizontalY(i);
        for (INT_PTR j = 0; j < m_Vertical.GetSize(); ++j) glVertex3d(VerticalX(j), y, 0.0);
    }
    glEnd();
    glPointSize(1.0f);
    glEnable(GL_LIGHTING);
}

double CGrid3D::DistanceInView(const CPoint3d& p, CView3d*)
{
    double best = NO_HIT;
    int index = 0;
    for (const CObArray* set : {&m_Horizontal, &m_Vertical})
        for (INT_PTR i = 0; i < set->GetSize(); ++i) {
            const double d = static_cast<const CLine2D*>(set->GetAt(i))->PickSegment(p.x, p.y, index);
            if (d < best) best = d;
        }
    return best;
}

// Kind receives the set (0 horizontal, 1 vertical) and Index the position in it, as GetLine
// expects. The comparison is strict, so on a tie the earlier line wins, and a horizontal one beats
// a vertical one. Without lines prim is left untouched.
double CGrid3D::PickLineInView(const CPoint3d& p, CView3d*, CSelectPrim* prim)
{
    double best = NO_HIT_FAR;
    int index = 0;
    for (int set = 0; set < 2; ++set) {
        const CObArray& lines = set == 0 ? m_Horizontal : m_Vertical;
        for (INT_PTR i = 0; i < lines.GetSize(); ++i) {
            const double d = static_cast<const CLine2D*>(lines.GetAt(i))->PickSegment(p.x, p.y, index);
            if (d < best) {
                best = d;
                if (prim) {
                    prim->SetFigure(this);
                    prim->Kind = static_cast<WORD>(set);
                    prim->Index = static_cast<int>(i);
                }
            }
        }
    }
    return best;
}

int CGrid3D::GetLine(const CSelectPrim* prim, CPoint3d& a, CPoint3d& b)
{
    if (!prim) return 1;
    if (prim->ID != m_ID) {
        ErrorBox("line->ID!=m_ID!");
        return 1;
    }
    const CLine2D* l = LineOf(prim->Kind, prim->Index);
    if (!l || l->m_n < 2) return 1;
    a = CPoint3d(l->m_Points[0].x, l->m_Points[0].y, 0);
    b = CPoint3d(l->m_Points[1].x, l->m_Points[1].y, 0);
    return 0;
}

// Two linear scans replace a search over all crossings, because x and y can be minimised
// separately. With step 50 the point (60, -20) finds x = 50 and y = 0, at distance hypot(10, 20),
// about 22.4. The z of p is ignored.
double CGrid3D::NearestNode(const CPoint3d& p, CPoint3d& out) const
{
    // The nearest node has the nearest x and the nearest y.
    const INT_PTR i = NearestIndex(m_Horizontal.GetSize(), p.y, [this](INT_PTR k) { return HorizontalY(k); });
    const INT_PTR j = NearestIndex(m_Vertical.GetSize(), p.x, [this](INT_PTR k) { return VerticalX(k); });
    if (i < 0 || j < 0) return NO_HIT;
    out = CPoint3d(VerticalX(j), HorizontalY(i), 0);
    return std::hypot(out.x - p.x, out.y - p.y);
}

double CGrid3D::PickPointInView(const CPoint3d& p, CView3d*, CSelectPrim* prim)
{
    const INT_PTR i = NearestIndex(m_Horizontal.GetSize(), p.y, [this](INT_PTR k) { return HorizontalY(k); });
    const INT_PTR j = NearestIndex(m_Vertical.GetSize(), p.x, [this](INT_PTR k) { return VerticalX(k); });
    if (i < 0 || j < 0) return NO_HIT;
    if (prim) {
        prim->SetFigure(this);
        // Index is the vertical line (x) and SubIndex the horizontal one (y); GetPoint reads them
        // the same way round. Kind is not set.
        prim->Index = static_cast<int>(j);
        prim->SubIndex = static_cast<int>(i);
    }
    return std::hypot(VerticalX(j) - p.x, HorizontalY(i) - p.y);
}

int CGrid3D::GetPoint(const CSelectPrim* prim, CPoint3d& out)
{
    if (!prim || prim->ID != m_ID) return 1;
    // The range checks matter because a rebuild may leave fewer lines than when the node was
    // picked.
    if (prim->Index < 0 || prim->Index >= m_Vertical.GetSize()) return 1;
    if (prim->SubIndex < 0 || prim->SubIndex >= m_Horizontal.GetSize()) return 1;
    out = CPoint3d(VerticalX(prim->Index), HorizontalY(prim->SubIndex), 0);
    return 0;
}

void CGrid3D::EditProperties()
{
    CString text = StepText();
    if (GridHooks().askStep && GridHooks().askStep(text)) {
        // The next build reads the step text again and overwrites this value, so the stored text
        // is what decides the spacing.
        m_Step = static_cast<float>(std::atof(text));
        if (GridHooks().setStepText) GridHooks().setStepText(text);
    }
    m_Built = 0;
}

// Points come in set order, horizontal lines first, not sorted along the segment, and a crossing
// at a node may appear twice. Storing starts at element 0, so earlier contents of the array are
// overwritten. When memory runs out the count is 0, but *points may still hold a block for the
// caller to free.
int CGrid3D::CrossPointsXY(const LINE_2P& segment, CPoint3d** points)
{
    if (!points) return 0;
    int count = 0;
    for (const CObArray* set : {&m_Horizontal, &m_Vertical})
        for (INT_PTR i = 0; i < set->GetSize(); ++i) {
            CPoint3d x;
            if (static_cast<const CLine2D*>(set->GetAt(i))->CrossLine2D(segment, x) != 1) continue;
            x.z = 0;
            if (!AppendPoint(*points, count, x)) return 0;
            ++count;
        }
    return count;
}

// Works like CrossPointsXY, including the order and the result on failure, but tests with
// CrossLineOnSegment.
int CGrid3D::CrossPointsLine(const LINE_2P& line, CPoint3d** points)
{
    if (!points) return 0;
    int count = 0;
    for (const CObArray* set : {&m_Horizontal, &m_Vertical})
        for (INT_PTR i = 0; i < set->GetSize(); ++i) {
            CPoint3d x;
            if (static_cast<const CLine2D*>(set->GetAt(i))->CrossLineOnSegment(line, x) != 1) continue;
            x.z = 0;
            if (!AppendPoint(*points, count, x)) return 0;
            ++count;
        }
    return count;
}

void CGrid3D::NearestPoint(const CPoint3d& p, CPoint3d& out)
{
    out = p;
    CSelectPrim prim;
    if (PickLineInView(p, nullptr, &prim) >= NO_HIT) return;
    CPoint3d a, b;
    if (GetLine(&prim, a, b) != 0) return;
    const CPoint3d d = b - a;
    const double len2 = d.x * d.x + d.y * d.y + d.z * d.z;
    if (len2 <= 0) return;
    const CPoint3d ap = p - a;
    // t is the foot's position along the line, 0 at a and 1 at b, and is not clamped. For a =
    // (-200, 50), b = (200, 50) and p = (60, 40), t = 260 * 400 / 160000 = 0.65, which gives (60,
    // 50).
    const double t = (ap.x * d.x + ap.y * d.y + ap.z * d.z) / len2;
    out = a + d * t;
}

// ---- The document's grid ------------------------------------------------------

CGrid3D* GetDocumentGrid(CVexoDoc* doc) { return doc ? DynamicDowncast<CGrid3D>(doc->GetGrid3D()) : nullptr; }

CGrid3D* ToggleDocumentGrid(CVexoDoc* doc)
{
    if (!doc) return nullptr;
    CGrid3D* grid = GetDocumentGrid(doc);
    if (!grid) {
        grid = new (std::nothrow) CGrid3D;
        if (!grid) {
            ErrorBoxId(kStringNoMemory);
            return nullptr;
        }
        // The grid belongs to the document, never to the current part.
        grid->m_PartID = CPartID();
        // A nonzero result means the document did not take the grid, so it is still owned here and
        // must be deleted.
        if (doc->AddFigure(grid, 0) != 0) {
            delete grid;
            return nullptr;
        }
        // First in the document's own list: drawn before everything else.
        const INT_PTR last = doc->m_Figures.GetSize() - 1;
        // The pointer is moved only if the grid really is the last entry of this list; RemoveAt
        // drops the pointer without deleting the grid.
        if (last > 0 && doc->m_Figures.GetAt(last) == grid) {
            doc->m_Figures.RemoveAt(last);
            doc->m_Figures.InsertAt(0, grid);
            TouchFigureLists();
        }
    }
    // A new grid starts hidden, so the first toggle shows it.
    grid->SetVisible(grid->IsVisible() ? 0 : 1);
    doc->RedrawActiveView();
    return grid;
}

void HideDocumentGrid(CVexoDoc* doc)
{
    if (CGrid3D* grid = GetDocumentGrid(doc)) grid->SetVisible(0);
}

// A grid that is shown but has no lines yet also gives NO_HIT, and out is then left unchanged.
double NearestGridNode(CVexoDoc* doc, const CPoint3d& p, CPoint3d& out)
{
    CGrid3D* grid = GetDocumentGrid(doc);
    if (!grid || grid->IsHidden()) return NO_HIT;
    return grid->NearestNode(p, out);
}
