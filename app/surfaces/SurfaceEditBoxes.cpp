/*
 * Builds surfaces whose shape comes from numbers typed in a box: punches, roundings between two
 * surfaces, and curves of equal parameter on a surface. The punch box starts from its command
 * directly, while the other two first collect picks through work functions armed by the command
 * handlers. Punches and roundings are made alike: a row of cubic-spline sections is gathered in
 * order, owned by Sections, and lofted into one surface. The rounding state and the punch and
 * rounding boxes are static and keep their values between runs. Results enter the document through
 * AddSurfaceFigure, except for the sets of parameter curves, which are collected into one undo
 * step.
 */
#include "app/surfaces/SurfaceEditBoxes.h"

#include "app/boxes/ValueBoxes.h"
#include "app/shell/MainFrm.h"
#include "app/surfaces/SurfacePageBoxes.h"
#include "curves/figures/contour.h"
#include "curves/figures/cubspline.h"
#include "curves/pointlist/lineenv.h"
#include "curves/segments/spline.h"
#include "document/command_protocol.h"
#include "document/undo.h"
#include "document/vexodoc.h"
#include "geometry/textfunc.h"
#include "platform/messages.h"
#include "surfaces/freesurf.h"
#include "view3d/window/View3d.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <vector>

namespace {

constexpr UINT IDS_PICK_SECOND = 252;   // "Укажите 2-ю Поверхность, please."
constexpr UINT IDS_PICK_FIRST = 253;    // "Укажите 1-ю Поверхность, пожалуйста"
constexpr UINT IDS_PICK_CENTRES = 254;  // "Укажите Линию Центров, пожалуйста."
constexpr UINT IDS_PICK_SURFACE = 272;  // "Укажите  пожалуйста, Поверхность."
constexpr UINT IDS_IMPOSSIBLE = 363;    // "Невозможная геометрия"
constexpr UINT IDS_NO_ROUNDING = 407;   // "Невозможно построить Зализ!!\nНет сходимости"
constexpr DWORD kMaskCentreLines = 20;  // polylines and cubic splines
// Nodes of each arc of a punch or a rounding.
constexpr int kArcNodes = 9;

// Owns the sections of a loft until the surface is made.
struct Sections {
    // The order of adding is the order of the sections across the surface.
    std::vector<std::unique_ptr<CCubSpline>> owned;
    // Takes ownership; false reports a null section, which lets a builder stop at an arc that
    // could not be made.
    bool Add(CCubSpline* s)
    {
        if (!s) return false;
        owned.emplace_back(s);
        return true;
    }
    // The sections stay owned here and are freed with the struct; the surface belongs to the
    // caller. Null for fewer than two sections or an empty result.
    CFreeSurface* Loft() const
    {
        std::vector<CCubSpline*> list;
        for (const auto& s : owned) list.push_back(s.get());
        if (list.size() < 2) return nullptr;
        auto* surface = new CFreeSurface(list.data(), static_cast<int>(list.size()), 1);
        if (surface->IsEmpty()) {
            delete surface;
            return nullptr;
        }
        return surface;
    }
};

CCubSpline* Segment(const CPoint3d& a, const CPoint3d& b)
{
    const CPoint3d pts[2] = {a, b};
    return new CCubSpline(pts, 2);
}

// The centre of the circle through three points; false when they lie on a line.
bool CircleCentre(const CPoint3d& a, const CPoint3d& b, const CPoint3d& c, CPoint3d& centre)
{
    // With u and v the edges from a and n their cross product, the centre is a + (|v|²(n×u) +
    // |u|²(v×n)) / (2|n|²). For (0,0,0), (2,0,0), (0,2,0): n = (0,0,4), the sum is (32,32,0),
    // divided by 32 this is (1,1,0).
    const CPoint3d u = b - a, v = c - a;
    const CPoint3d n = u.Cross(v);
    const double n2 = n.Dot(n);
    // The squared length of n vanishes for points in line and for coincident ones alike; the test
    // also protects the division below.
    if (n2 < 1e-18) return false;
    centre = a + (n.Cross(u) * v.Dot(v) + v.Cross(n) * u.Dot(u)) * (0.5 / n2);
    return true;
}

// The arc from start through middle to end as a cubic spline.
CCubSpline* ArcSplineBy3Points(const CPoint3d& start, const CPoint3d& middle, const CPoint3d& end)
{
    CPoint3d centre;
    if (!CircleCentre(start, middle, end, centre)) return nullptr;
    const CPoint3d u = start - centre, w = end - centre, m = middle - centre;
    // ArcSplineAbout turns only the shorter way, so the middle must lie between start and end on
    // that side. A half circle makes this product vanish and is refused, as is anything longer.
    const CPoint3d n = u.Cross(w);
    // Which way round the middle lies decides whether the arc is the longer one.
    if (n.Dot(n) < 1e-18 || u.Cross(m).Dot(n) < 0 || m.Cross(w).Dot(n) < 0) return nullptr;
    return ArcSplineAbout(centre, start, end, kArcNodes);
}

// Takes the surface over at once: it ends up in the active document or is freed. The pointer
// returned is only for looking at, since the document then owns the surface.
CFreeSurface* ActiveDocAdd(CFreeSurface* surface)
{
    CVexoDoc* doc = GetActiveVexoDoc();
    if (!doc || !surface) {
        delete surface;
        return nullptr;
    }
    return AddSurfaceFigure(doc, surface) ? surface : nullptr;
}

// ---------------------------------------------------------------- "Zaliz"

struct RoundingState {
    // 1 waits for the first surface, 2 for the second, 3 for the line of centres.
    int step = 1;
    CFigureRef first, second;
    // Not reset with the step, so each surface's range and flip carry over to the next run.
    SParamRange range[2];
} g_Rounding;

CFreeSurface* PickSurface(CVexoDoc* doc, CView3d* view, CFigure* skip)
{
    if (!view) return nullptr;
    CFigure* f = skip ? doc->FindFigure2(skip, view, kMaskFreeSurfaces) : doc->PickFigure(view, kMaskFreeSurfaces);
    return DynamicDowncast<CFreeSurface>(f);
}

// The parameter dialog for one surface of the rounding; true on OK.
bool AskRange(CFreeSurface* surface, CView3d* view, SParamRange& range)
{
    if (view) {
        surface->ShowNormalAtCursor(view, range.flip);
        view->Redraw();
    }
    CSurfaceBox box(surface);
    box.m_Flip = range.flip;
    box.m_View = view;
    // The range is written only on OK, so Cancel keeps what was set before.
    if (RunModalBox(box) != IDOK) return false;
    box.GetParams(range);
    return true;
}

// Each of the first two entries picks a surface and asks for its range at once; the third picks
// the line of centres, asks for the radius and builds.
void WorkRounding(int flag, CVexoDoc* doc, void* argument)
{
    if (!doc) return;
    RoundingState& s = g_Rounding;
    if (flag & 0xFFFF) {
        s.step = 1;
        return;
    }
    auto* view = static_cast<CView3d*>(argument);
    if (s.step == 1 || s.step == 2) {
        CFigure* first = s.step == 2 ? s.first.Get(doc) : nullptr;
        // The first surface may have been removed since its click. Without this test the null
        // would turn the second pick into an unrestricted one.
        if (s.step == 2 && !first) {
            s.step = 1;
            doc->end_scan();
            return;
        }
        CFreeSurface* surface = PickSurface(doc, view, first);
        if (!surface) {
            s.step = 1;
            doc->end_scan();
            return;
        }
        SParamRange& range = s.range[s.step - 1];
        // Cancel: the step waits for another surface.
        if (!AskRange(surface, view, range)) return;
        if (s.step == 1) {
            s.first.Set(surface);
            s.step = 2;
            doc->SetMouseInputById(&WorkRounding, IDS_PICK_SECOND);
        } else {
            s.second.Set(surface);
            s.step = 3;
            doc->SetMouseInputById(&WorkRounding, IDS_PICK_CENTRES);
        }
        return;
    }
    s.step = 1;
    doc->end_scan();
    // The normals drawn for the two surfaces have served their purpose once the ranges are set.
    if (view) view->ClearTemporaries();
    auto* a = DynamicDowncast<CFreeSurface>(s.first.Get(doc));
    auto* b = DynamicDowncast<CFreeSurface>(s.second.Get(doc));
    CFigure* centre = view ? doc->PickFigure(view, kMaskCentreLines) : nullptr;
    if (!a || !b || !centre) return;
    CRoundBox& box = GetRoundBox();
    if (RunModalBox(box) != IDOK) return;
    AddSurfaceFigure(doc, box.BuildRoundingSurface(a, s.range[0], b, s.range[1], centre));
}

// ---------------------------------------------------------------- "Params"

void WorkEqualParamLines(int flag, CVexoDoc* doc, void* argument)
{
    if ((flag & 0xFFFF) || !doc) return;
    doc->end_scan();
    auto* view = static_cast<CView3d*>(argument);
    auto* surface = view ? DynamicDowncast<CFreeSurface>(doc->PickFigure(view, kMaskFreeSurfaces)) : nullptr;
    if (!surface) return;
    CLineST_Box box(surface, doc);
    // The box adds its figures itself while it is open, so its result does not matter.
    RunModalBox(box);
}

}  // namespace

// ---------------------------------------------------------------- arcs

CCubSpline* ArcSplineAbout(const CPoint3d& centre, const CPoint3d& start, const CPoint3d& end, int nodes)
{
    // The radius runs evenly from the start's distance to the end's, so the two need not agree
    // exactly. Distances of 10 and 10.4 put the middle one of nine nodes at 10.2.
    if (nodes < 2) return nullptr;
    const CPoint3d u = start - centre, w = end - centre;
    const double r1 = u.Length(), r2 = w.Length();
    if (r1 < 1e-9 || r2 < 1e-9) return nullptr;
    const CPoint3d n = u.Cross(w);
    const double nl = n.Length();
    // The cross product's length is r1·r2 times the sine of the angle, so this is a test of the
    // angle whatever the size. It refuses both equal and opposite directions, where no single
    // plane is defined.
    if (nl < 1e-9 * r1 * r2) return nullptr;
    const CPoint3d x = u * (1.0 / r1);
    // n and u are perpendicular, so their cross product has the length nl·r1 and the division
    // leaves a unit vector.
    const CPoint3d y = n.Cross(u) * (1.0 / (nl * r1));
    // nl is not negative, so the angle lies between 0 and pi and the arc goes the shorter way.
    const double angle = std::atan2(nl, u.Dot(w));
    std::vector<CPoint3d> pts(static_cast<size_t>(nodes));
    for (int i = 0; i < nodes; ++i) {
        const double f = static_cast<double>(i) / (nodes - 1);
        const double r = r1 + (r2 - r1) * f;
        pts[static_cast<size_t>(i)] = centre + x * (r * std::cos(angle * f)) + y * (r * std::sin(angle * f));
    }
    // The computed ends carry rounding errors; the given points replace them so that the arc ends
    // exactly there.
    pts.front() = start;
    pts.back() = end;
    return new CCubSpline(pts.data(), nodes);
}

// ---------------------------------------------------------------- CPuansonBox

void CPuansonBox::DoDataExchange(CDataExchange* dx)
{
    DDX_Text(dx, IDC_LENGTH, m_LText);
    DDX_Text(dx, IDC_WIDTH, m_BText);
    DDX_Text(dx, IDC_HEIGHT, m_HText);
    DDX_Radio(dx, IDC_SHAPE, m_Shape);
}

// Reads the texts, builds the chosen shape and adds it. The dialog stays open when a punch cannot
// be made or added, so the values can be changed.
void CPuansonBox::OnOK()
{
    // Without a window the texts already in the members are used.
    if (GetSafeHwnd()) UpdateData(true);
    // Text that is no number reads as 0, which the builders refuse for length and width.
    m_H = std::atof(m_HText.GetString());
    m_L = std::atof(m_LText.GetString());
    m_B = std::atof(m_BText.GetString());
    if (!GetActiveVexoDoc()) return;
    // Height 0 is a shape of its own for the rectangular punch, since its profile formula divides
    // by H.
    if (m_Shape == 0 && m_H == 0) {
        EndDialog(IDOK);
        ActiveDocAdd(BuildFlatRectangle(m_L, m_B));
        return;
    }
    CFreeSurface* surface = m_Shape == 1 ? BuildEllipticPunch(m_L, m_B, m_H) : BuildRectangularPunch(m_L, m_B, m_H);
    if (!ActiveDocAdd(surface)) return;
    EndDialog(IDOK);
}

CFreeSurface* CPuansonBox::BuildRectangularPunch(double L, double B, double H)
{
    if (!(L > 0) || !(B > 0) || H == 0) return nullptr;
    // The profile: the arc over the length through the top at mid-length,
    // standing at mid-width; z(x) is its height.
    const double half = L / 2;
    // Centre height of the circle through (0,0), (L/2,H) and (L,0). L = 10 and H = 2 give zc =
    // -5.25 and R = 7.25, which reaches 2 at mid-length.
    const double zc = (H * H - half * half) / (2 * H);
    const double R = std::fabs(H - zc);
    auto profile = [&](double x) {
        const double d = R * R - (x - half) * (x - half);
        // The sign takes the upper part of the circle for a positive height and the lower for a
        // negative one. The clamp keeps rounding from putting a negative number under the root.
        return zc + (H > 0 ? 1 : -1) * std::sqrt(d > 0 ? d : 0.0);
    };
    Sections sections;
    // At both ends the profile is zero and three points would lie in line, so a straight segment
    // takes the place of the arc. All sections run from y = B to y = 0.
    sections.Add(Segment({0, B, 0}, {0, 0, 0}));
    // Eight arcs divide the length into nine equal parts. An arc as high as half the width or
    // higher is refused, and then the whole punch is: B = 4 needs every station below 2.
    for (int i = 1; i <= 8; ++i) {
        const double x = i * L / 9;
        if (!sections.Add(ArcSplineBy3Points({x, B, 0}, {x, B / 2, profile(x)}, {x, 0, 0}))) return nullptr;
    }
    sections.Add(Segment({L, B, 0}, {L, 0, 0}));
    return sections.Loft();
}

// Stacks ellipses from the base up to H, each as long as the chord of one circle at its height,
// with the proportion B to L kept throughout.
CFreeSurface* CPuansonBox::BuildEllipticPunch(double L, double B, double H)
{
    if (!(L > 0) || !(B > 0)) return nullptr;
    // The width circle through (-L/2, 0), (L/2, 0) and (0, H): its chord at
    // each height is the width of that section.
    if (H == 0) {
        ErrorBoxId(IDS_IMPOSSIBLE);
        return nullptr;
    }
    const double half = L / 2;
    const double yc = (H * H - half * half) / (2 * H);
    const double R = std::fabs(H - yc);
    const CPoint3d origin;
    auto section = [&](double scale, double lift) {
        // Starts from a round section of radius L/2; the extra factor B/L flattens it. L = 10 and
        // B = 6 give a base 10 by 6.
        auto* s = new CCubSpline(origin, half, 0.02);
        s->Scale(origin, scale, scale * B / L, 1.0);
        if (lift != 0) s->Move(CPoint3d(0, 0, 1), lift);
        return s;
    };
    Sections sections;
    sections.Add(section(1.0, 0.0));
    for (int i = 1; i <= 4; ++i) {
        const double y = i * H / 5;
        // Squared half chord at height y. With L = 10 and H = 2 the first step is y = 0.4: 52.56 -
        // 31.92 = 20.64, so w is about 9.09 and the scale about 0.91.
        const double d = R * R - (y - yc) * (y - yc);
        if (!(d > 0)) {
            ErrorBoxId(IDS_IMPOSSIBLE);
            return nullptr;
        }
        const double w = 2 * std::sqrt(d);
        sections.Add(section(w / L, y));
    }
    // The chord at the top is zero and would shrink the section to a point, so the top is an
    // ellipse of length 1 and width B/L.
    sections.Add(section(1.0 / L, H));
    return sections.Loft();
}

CFreeSurface* CPuansonBox::BuildFlatRectangle(double L, double B)
{
    if (!(L > 0) || !(B > 0)) return nullptr;
    // Two opposite edges along the length, both running the same way, so the ruling between them
    // does not cross.
    const CPoint3d a[2] = {{0, 0, 0}, {L, 0, 0}};
    const CPoint3d b[2] = {{0, B, 0}, {L, B, 0}};
    CSpline first(a, 2), second(b, 2);
    auto* surface = new CFreeSurface;
    if (surface->MakeRuled({&first, &second}, 1) != 0 || surface->IsEmpty()) {
        delete surface;
        return nullptr;
    }
    return surface;
}

// ---------------------------------------------------------------- CRoundBox

void CRoundBox::DoDataExchange(CDataExchange* dx)
{
    DDX_Text(dx, IDC_RADIUS, m_RadiusText);
    DDX_Radio(dx, IDC_LAW, m_Law);
}

// For each node of the centre line, looks for a ball of the law's radius touching both surfaces: a
// centre is offset from one surface, projected onto the other and offset again until the two
// centres meet. The contact points and the centre give one arc, and the arcs are lofted. The
// caller owns the result.
CFreeSurface* CRoundBox::BuildRoundingSurface(const CSurface* s1, const SParamRange& range1, const CSurface* s2,
                                              const SParamRange& range2, CFigure* centreLine)
{
    auto* contour = DynamicDowncast<CContour>(centreLine);
    if (!s1 || !s2 || !contour) return nullptr;
    std::unique_ptr<CSpline> centre(contour->ToSpline());
    if (!centre || centre->m_n7 < 2 || centre->m_n7 >= 1024) return nullptr;
    const int n = centre->m_n7;

    char* tokens[3] = {nullptr, nullptr, nullptr};
    const int count = SplitTokens(m_RadiusText.GetString(), tokens, " \t", 2);
    if (count < 1) {
        ErrorBox("Dad value Radius!");
        return nullptr;
    }
    const double rStart = std::atof(tokens[0]);
    // One number means a constant radius; "5 8" goes from 5 at the start to 8 at the end.
    const double rEnd = count > 1 ? std::atof(tokens[1]) : rStart;

    const double T = CurveModelTolerance();
    // Projection is held tighter than closure, so its own error does not keep the two centres
    // apart.
    const double projectTol = T / 10, closeTol = T / 2;
    const double U = centre->m_p7[n - 1].s;

    struct Station {
        CPoint3d p1, p2, ball;
    };
    std::vector<Station> stations;
    SSurfacePoint P1, P2;
    // Where the last closed station lay on each surface; the next node's projections start there.
    // They move only after a closure, so a skipped node leaves them alone.
    double s1From = 0, t1From = 0, s2From = 0, t2From = 0;
    for (int k = 0; k < n; ++k) {
        const CPoint7d& node = centre->m_p7[k];
        const double u = node.s;
        if (s1->ProjectPointFrom(node.Point(), range1, projectTol, s1From, t1From, P1)) continue;
        const double f = U > 0 ? u / U : 0.0;
        // Both laws run from rStart to rEnd, the shape law with a cosine that levels off at both
        // ends. From 5 to 8 a quarter of the way gives about 5.44 by the cosine and 5.75 by the
        // straight law; halfway both give 6.5.
        const double r = m_Law == LAW_SHAPE ? rEnd + (rStart - rEnd) * (1 + std::cos(std::numbers::pi * f)) / 2
                                            : rStart + (rEnd - rStart) * f;
        // A flipped surface gets its ball on the other side of its normal.
        const double d1 = range1.flip == 1 ? -r : r;
        const double d2 = range2.flip == 1 ? -r : r;
        CPoint3d A = P1.P + P1.N * d1;
        if (s2->ProjectPointFrom(A, range2, projectTol, s2From, t2From, P2)) continue;
        CPoint3d Bc = P2.P + P2.N * d2;
        bool failed = false;
        int rounds = 0;
        // A stands r away from the first surface and Bc from the second. Once they agree within
        // closeTol, one ball touches both; the round limit ends the search where they do not
        // approach.
        while (A.DistanceTo(Bc) > closeTol && rounds < kMaxRounds) {
            ++rounds;
            SSurfacePoint q1, q2;
            if (s1->ProjectPointFrom(Bc, range1, projectTol, P1.s, P1.t, q1)) {
                failed = true;
                break;
            }
            P1 = q1;
            A = P1.P + P1.N * d1;
            if (s2->ProjectPointFrom(A, range2, projectTol, P2.s, P2.t, q2)) {
                failed = true;
                break;
            }
            P2 = q2;
            Bc = P2.P + P2.N * d2;
        }
        // A lost projection drops this node only and the search goes on with the next.
        if (failed) continue;
        // No closure after every round: the stations so far are the rounding.
        if (A.DistanceTo(Bc) > closeTol) break;
        s1From = P1.s, t1From = P1.t, s2From = P2.s, t2From = P2.t;
        // Bc is exact for the second surface and up to closeTol off for the first; ArcSplineAbout
        // spreads that difference over the arc.
        stations.push_back({P1.P, P2.P, Bc});
    }
    if (stations.size() < 2) {
        ErrorBoxId(IDS_NO_ROUNDING);
        return nullptr;
    }
    Sections arcs;
    for (const Station& st : stations)
        if (!arcs.Add(ArcSplineAbout(st.ball, st.p1, st.p2, kArcNodes))) return nullptr;
    CFreeSurface* surface = arcs.Loft();
    if (!surface) return nullptr;
    SSurfacePoint w;
    // Compares a step of half the radius to either side of the surface at its first corner with
    // the ball's centre; when the back is nearer, the surface is reversed, so its normal faces the
    // centre.
    if (surface->EvaluateFull(1, 1, w, 3) == 0) {
        const CPoint3d& c = stations.front().ball;
        if (c.DistanceTo(w.P - w.N * (rStart / 2)) < c.DistanceTo(w.P + w.N * (rStart / 2))) surface->Reverse();
    }
    return surface;
}

// ---------------------------------------------------------------- CLineST_Box

void CLineST_Box::DoDataExchange(CDataExchange* dx)
{
    DDX_Text(dx, IDC_S, m_SText);
    DDX_Text(dx, IDC_T, m_TText);
}

void CLineST_Box::OnButton(UINT id)
{
    switch (id) {
    case IDC_S_OK: MakeLine(true); return;
    case IDC_T_OK: MakeLine(false); return;
    case IDC_ALL_S: MakeAllLines(true); return;
    case IDC_ALL_T: MakeAllLines(false); return;
    default: CDialog::OnButton(id);
    }
}

namespace {

// Null when the surface gives no curve at this value or one of fewer than two nodes; otherwise the
// caller owns the figure.
CCubSpline* IsoLineFigure(const CSurface& surface, bool alongS, double value)
{
    std::unique_ptr<CSpline> line(alongS ? surface.IsoLineS(value) : surface.IsoLineT(value));
    if (!line || line->m_n7 < 2) return nullptr;
    return new CCubSpline(line->m_p7, line->m_n7);
}

}  // namespace

void CLineST_Box::MakeLine(bool alongS)
{
    if (GetSafeHwnd()) UpdateData(true);
    const double value = std::atof((alongS ? m_SText : m_TText).GetString());
    if (!m_Surface || !m_pDoc) return;
    CCubSpline* figure = IsoLineFigure(*m_Surface, alongS, value);
    if (!figure) return;
    AddSurfaceFigure(m_pDoc, figure);
}

// Adds the curves at the whole values 1 to count, so a count of 4 gives the values 1, 2, 3 and 4.
void CLineST_Box::MakeAllLines(bool alongS)
{
    if (!m_Surface || !m_pDoc) return;
    const int count = alongS ? m_Surface->m_np : m_Surface->m_nl;
    int added = 0;
    for (int i = 1; i <= count; ++i) {
        CCubSpline* figure = IsoLineFigure(*m_Surface, alongS, i);
        // The first failure stops the row; curves already added stay and are still recorded below.
        if (!figure) break;
        if (m_pDoc->AddFigure(figure, 1) != 0) {
            delete figure;
            break;
        }
        // Collected one by one and written once after the loop, so a single undo removes the whole
        // set.
        m_pDoc->UndoCollectAdded(figure);
        ++added;
    }
    if (added) m_pDoc->WriteUndoCollected();
    m_pDoc->RedrawActiveView();
}

// ---------------------------------------------------------------- commands

CPuansonBox& GetPuansonBox()
{
    // Made at the first call and kept, so the typed sizes return when the command is repeated.
    static CPuansonBox box;
    return box;
}

CRoundBox& GetRoundBox()
{
    static CRoundBox box;
    return box;
}

// Any nonzero argument selects the second surface's range.
SParamRange& GetRoundingRange(int which) { return g_Rounding.range[which ? 1 : 0]; }

int CmdSurfaceRounding(CVexoDoc* doc)
{
    if (!doc) return 1;
    doc->SetLastCommand(&CmdSurfaceRounding);
    return doc->MouseInputById(&WorkRounding, IDS_PICK_FIRST, nullptr);
}

int CmdSurfacePunch(CVexoDoc* doc)
{
    if (!doc) return 1;
    doc->SetLastCommand(&CmdSurfacePunch);
    // Nothing is picked, and OnOK adds the surface, so Cancel also returns 0.
    RunModalBox(GetPuansonBox());
    return 0;
}

int CmdEqualParamLines(CVexoDoc* doc)
{
    if (!doc) return 1;
    doc->SetLastCommand(&CmdEqualParamLines);
    return doc->MouseInputById(&WorkEqualParamLines, IDS_PICK_SURFACE, nullptr);
}

void RegisterSurfaceBoxCommands(CVexoDoc* doc)
{
    // The punch id stands for all three, which keeps a repeated call from registering them twice.
    if (!doc || doc->HasCommand(cmd::kSurfacePunch)) return;
    doc->OnCommand(cmd::kSurfacePunch, [doc] { CmdSurfacePunch(doc); });
    doc->OnCommand(cmd::kSurfaceRounding, [doc] { CmdSurfaceRounding(doc); });
    doc->OnCommand(cmd::kEqualParamLines, [doc] { CmdEqualParamLines(doc); });
    // The rounding needs two surfaces; the lines one.
    doc->OnUpdateCommand(cmd::kSurfaceRounding, [doc](CCmdUI* ui) { ui->Enable(doc->CountSurfaces() > 1); });
    doc->OnUpdateCommand(cmd::kEqualParamLines, [doc](CCmdUI* ui) { ui->Enable(doc->CountSurfaces() > 0); });
}
