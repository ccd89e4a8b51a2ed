/*
 * Runs the interactive commands that turn picked curves and surfaces into new surface figures. A
 * command handler stores itself as the document's last command and arms a work function, which is
 * entered again for each click or box result. What must survive between two entries, the step and
 * the picks, sits in static records, so the order of entries decides what a click means. Picked
 * figures are kept by identity and looked up again when needed. A nonzero low word in the flag
 * abandons the run, and finished figures go through AddSurfaceFigure, which takes ownership of
 * them.
 */
#include "app/surfaces/SurfaceCommands.h"

#include "app/boxes/DirectionBox.h"
#include "app/boxes/LineBox.h"
#include "app/boxes/PointBox.h"
#include "app/boxes/ValueBoxes.h"
#include "curves/figures/contour.h"
#include "curves/figures/cubspline.h"
#include "curves/pointlist/line.h"
#include "curves/pointlist/lineenv.h"
#include "curves/segments/spline.h"
#include "document/vexodoc.h"
#include "geometry/geomfunc.h"
#include "platform/messages.h"
#include "surfaces/freesurf.h"
#include "surfaces/net.h"
#include "view3d/window/View3d.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace {

constexpr UINT IDS_PICK_FIRST_GENERATOR = 250;  // "Укажите 1-ю образующую линию, пожалуйста."
constexpr UINT IDS_PICK_GENERATOR = 251;        // "Укажите образующую линию, пожалуйста."
constexpr UINT IDS_PICK_FIRST_LINE = 213;       // "Укажите 1-ю линию, пожалуйста."
constexpr UINT IDS_PICK_SECOND_LINE = 211;      // "Укажите 2-ю линию, пожалуйста."
constexpr UINT IDS_PICK_NEXT_LINE = 212;        // "Укажите следующую линию, пожалуйста."
constexpr UINT IDS_PICK_SURFACE = 272;          // "Укажите  пожалуйста, Поверхность."
constexpr UINT IDS_PICK_PROFILE = 282;          // "Укажите образующую линию, пожалуйста."
constexpr UINT IDS_AXIS = 173;                  // "Введите Ось Вращения, пожалуйста"

CView3d* ViewOf(void* argument) { return static_cast<CView3d*>(argument); }

// A figure remembered between clicks by its identity: an undo meanwhile
// may have taken it out of the document.
struct FigureRef {
    // Part and id name the figure together; both are meaningless while set is false.
    CPartID part;
    DWORD id = 0;
    bool set = false;
    void Take(const CFigure* f)
    {
        // The figure is read without a test, so callers check the pick for null first.
        part = f->m_PartID;
        id = f->m_ID;
        set = true;
    }
    void Clear() { set = false; }
    // The lookup is made afresh on each call, so test the result every time and do not keep the
    // pointer from one click to the next.
    CFigure* Get(CVexoDoc* doc) const { return set && doc ? doc->GetFigure(part, id) : nullptr; }
    // Compares identities without asking the document; a null figure or an empty reference never
    // matches.
    bool Is(const CFigure* f) const { return set && f && f->m_PartID == part && f->m_ID == id; }
};

// The point and line boxes are given addresses inside this record and the work functions read the
// input from it in a later call, so it has to outlive any single call.
SurfaceCommandValues g_Values;

// ---------------------------------------------------------------- "Linear"

struct LinearState {
    // 1 waits for the curve, 2 for the first point, 3 for the second point.
    int step = 1;
    FigureRef curve;
} g_Linear;

// Goes through three entries: the click takes the curve and opens the first point box, the next
// entry opens the second box, and the last one builds the surface. Each box is handed this same
// function to carry on with.
void WorkLinear(int flag, CVexoDoc* doc, void* argument)
{
    if (!doc) return;
    // Only the step goes back; the points typed earlier stay for the next run.
    if (flag & 0xFFFF) {
        g_Linear.step = 1;
        return;
    }
    if (g_Linear.step == 1) {
        CFigure* f = doc->PickFigure(ViewOf(argument), kMaskSurfaceCurves);
        if (!f) {
            doc->end_scan();
            return;
        }
        g_Linear.curve.Take(f);
        g_Linear.step = 2;
        SetStatusText("Input 1-st Point, Pleace");
        ShowPoint3dBox(&g_Values.linearPoint1, doc, &WorkLinear);
        return;
    }
    if (g_Linear.step == 2) {
        // The step moves on before the box is shown, so an entry made from the box already finds
        // the new step.
        g_Linear.step = 3;
        SetStatusText("Input 2-d Point, Pleace");
        ShowPoint3dBox(&g_Values.linearPoint2, doc, &WorkLinear);
        return;
    }
    // Reset before anything can fail, so that each early return below leaves the command ready for
    // a new curve.
    g_Linear.step = 1;
    doc->end_scan();
    auto* curve = DynamicDowncast<CContour>(g_Linear.curve.Get(doc));
    if (!curve) return;
    // Two separate splines are needed because only the second is moved. With the points (0,0,0)
    // and (0,0,10) the first edge stays on the curve and the second lies 10 above it.
    std::unique_ptr<CSpline> first(curve->ToSpline());
    std::unique_ptr<CSpline> second(curve->ToSpline());
    if (!first || !second) return;
    second->MoveTo(g_Values.linearPoint1, g_Values.linearPoint2);
    auto* surface = new CFreeSurface;
    // A nonzero result means no surface was made; it has not reached the document yet, so it is
    // freed here.
    if (surface->MakeRuled({first.get(), second.get()}, 1) != 0) {
        delete surface;
        return;
    }
    AddSurfaceFigure(doc, surface);
}

// ---------------------------------------------------------------- "Swept"

struct TwoPicks {
    // Only the first pick has to be remembered, since the second is used in the same call that
    // makes it. Swept and Normal each have their own instance.
    int step = 1;
    FigureRef first;
};
TwoPicks g_Swept;

void WorkSwept(int flag, CVexoDoc* doc, void* argument)
{
    if (!doc) return;
    if (flag & 0xFFFF) {
        g_Swept.step = 1;
        return;
    }
    CView3d* view = ViewOf(argument);
    if (g_Swept.step == 1) {
        CFigure* f = doc->PickFigure(view, kMaskCubicSplines);
        if (!f) {
            doc->end_scan();
            return;
        }
        g_Swept.first.Take(f);
        g_Swept.step = 2;
        doc->SetMouseInputById(&WorkSwept, IDS_PICK_GENERATOR);
        return;
    }
    g_Swept.step = 1;
    doc->end_scan();
    CFigure* generator = g_Swept.first.Get(doc);
    if (!generator) return;
    CFigure* path = doc->FindFigure2(generator, view, kMaskCubicSplines);
    if (!path) return;
    // A null from the builder needs no test here: AddSurfaceFigure returns false for it before
    // touching the document.
    AddSurfaceFigure(doc, SweepByTranslation(generator, path));
}

// ---------------------------------------------------------------- "Сечения"

struct LoftState {
    // Kept in the order of the clicks, which is the order the sections take in the surface.
    std::vector<FigureRef> sections;
} g_Loft;

// Turns the gathered references into splines. Sections that can no longer be found are left out,
// so four picks with one undone since give a surface through three.
void BuildLoft(CVexoDoc* doc)
{
    std::vector<CCubSpline*> splines;
    for (const FigureRef& ref : g_Loft.sections)
        if (auto* s = DynamicDowncast<CCubSpline>(ref.Get(doc))) splines.push_back(s);
    // Emptied before the count is tested, so a run that yields nothing does not leave its picks to
    // the next one.
    g_Loft.sections.clear();
    if (splines.size() < 2) return;
    auto* surface = new CFreeSurface(splines.data(), static_cast<int>(splines.size()), 0);
    AddSurfaceFigure(doc, surface);
}

// The list itself serves as the step: empty means the first section is awaited. Each click adds a
// section, and clicking the last one again finishes: A, B, C, C builds from three, while A, A ends
// with one section and builds nothing.
void WorkSections(int flag, CVexoDoc* doc, void* argument)
{
    if (!doc) return;
    if (flag & 0xFFFF) {
        g_Loft.sections.clear();
        return;
    }
    CFigure* f = doc->PickFigure(ViewOf(argument), kMaskCubicSplines);
    if (!f) {
        // A blank spot ends the command without a surface.
        g_Loft.sections.clear();
        doc->end_scan();
        return;
    }
    if (g_Loft.sections.empty()) {
        FigureRef ref;
        ref.Take(f);
        g_Loft.sections.push_back(ref);
        doc->SetMouseInputById(&WorkSections, IDS_PICK_SECOND_LINE);
        return;
    }
    // Only the latest section is compared, so an earlier one may be taken again: A, B, A gathers
    // three sections.
    if (g_Loft.sections.back().Is(f)) {
        doc->end_scan();
        BuildLoft(doc);
        return;
    }
    // Tested after the finishing click, so a list of exactly 100 can still be built; one more
    // section drops the whole list.
    if (static_cast<int>(g_Loft.sections.size()) >= kMaxLoftSections) {
        g_Loft.sections.clear();
        doc->end_scan();
        InfoBox("MAX 100 line section");
        return;
    }
    FigureRef ref;
    ref.Take(f);
    g_Loft.sections.push_back(ref);
    doc->SetMouseInputById(&WorkSections, IDS_PICK_NEXT_LINE);
}

// ---------------------------------------------------------------- "Rotate"

struct RotateState {
    int step = 1;
    FigureRef curve;
} g_Rotate;

void WorkRotate(int flag, CVexoDoc* doc, void* argument)
{
    if (!doc) return;
    if (flag & 0xFFFF) {
        g_Rotate.step = 1;
        return;
    }
    if (g_Rotate.step == 1) {
        // This mask lets through more than cubic splines, because RevolveCurve handles other
        // curves through a polyline.
        CFigure* f = doc->PickFigure(ViewOf(argument), kMaskSurfaceBoundary);
        if (!f) {
            doc->end_scan();
            return;
        }
        g_Rotate.curve.Take(f);
        g_Rotate.step = 2;
        // The box gets the addresses of the remembered axis; the next entry reads the axis from
        // the same record.
        ShowLineBox(&g_Values.axisPoint, &g_Values.axisDir, doc, &WorkRotate);
        SetStatusTextId(IDS_AXIS);
        return;
    }
    // The line box has delivered the axis (and ended its input).
    CFigure* curve = g_Rotate.curve.Get(doc);
    if (!curve) return;
    AddSurfaceFigure(doc, RevolveCurve(curve, g_Values.axisPoint, g_Values.axisDir));
}

// ---------------------------------------------------------------- "Normal"

TwoPicks g_Normal;

// Takes the surface with the first click and the spline with the second, and asks for the height
// only when both are usable.
void WorkNormal(int flag, CVexoDoc* doc, void* argument)
{
    if (!doc) return;
    if (flag & 0xFFFF) {
        g_Normal.step = 1;
        return;
    }
    CView3d* view = ViewOf(argument);
    if (g_Normal.step == 1) {
        CFigure* f = doc->PickFigure(view, kMaskFreeSurfaces);
        if (!f) {
            doc->end_scan();
            return;
        }
        g_Normal.first.Take(f);
        g_Normal.step = 2;
        SetStatusText("Point Spline, Pleace");
        return;
    }
    g_Normal.step = 1;
    doc->end_scan();
    auto* base = DynamicDowncast<CFreeSurface>(g_Normal.first.Get(doc));
    auto* spline = DynamicDowncast<CCubSpline>(doc->PickFigure(view, kMaskCubicSplines));
    if (!base || !spline) return;
    CDistBox box(g_Values.normalText.GetString());
    if (box.DoModal() != IDOK) return;
    // The text is kept rather than its value, so an expression comes back as it was typed.
    g_Values.normalText = box.m_Text;
    const double h = doc->EvalExpression(g_Values.normalText.GetString());
    auto* strip = new CFreeSurface;
    if (strip->MakeStripOnSurface(base, spline, h) != 0) {
        delete strip;
        return;
    }
    AddSurfaceFigure(doc, strip);
}

// ---------------------------------------------------------------- "Offset"

void WorkOffset(int flag, CVexoDoc* doc, void* argument)
{
    // One click is the whole command, so there is no step to put back.
    if ((flag & 0xFFFF) || !doc) return;
    CView3d* view = ViewOf(argument);
    doc->end_scan();
    auto* surface = DynamicDowncast<CFreeSurface>(doc->PickFigure(view, kMaskFreeSurfaces));
    if (!surface) return;
    // The normal is drawn before the box opens, so it can be seen while the distance is typed. It
    // is a temporary and is cleared when the box closes, whatever the answer.
    if (view) {
        surface->ShowNormalAtCursor(view, 0);
        doc->RedrawActiveView();
    }
    COffsetBox box(nullptr, g_Values.offset);
    const INT_PTR result = RunModalBox(box);
    if (view) view->ClearTemporaries();
    if (result != IDOK) {
        // Cancel adds no figure, so the redraw AddSurfaceFigure would have made is made here.
        doc->RedrawActiveView();
        return;
    }
    g_Values.offset = doc->EvalExpression(box.m_Text.GetString());
    AddSurfaceFigure(doc, surface->MakeOffset(g_Values.offset));
}

}  // namespace

// ---------------------------------------------------------------- builders

CFreeSurface* SweepByTranslation(CFigure* generator, CFigure* path)
{
    auto* guide = DynamicDowncast<CCubSpline>(path);
    if (!generator || !guide) return nullptr;
    const int n = guide->NodeCount();
    if (n < 2) return nullptr;
    // The copies own the splines and sections only lists them for the constructor, so any early
    // return frees the copies made so far.
    std::vector<std::unique_ptr<CFigure>> copies;
    std::vector<CCubSpline*> sections;
    for (int i = 0; i < n; ++i) {
        std::unique_ptr<CFigure> copy(generator->Clone(FALSE));
        auto* spline = DynamicDowncast<CCubSpline>(copy.get());
        if (!spline) return nullptr;
        // Copy 0 stays where the generator is and copy i is shifted by node i minus node 0, so the
        // generator need not touch the path. Path nodes (2,0,0) and (7,0,0) shift copy 1 by
        // (5,0,0).
        if (i > 0) spline->MoveTo(guide->Nodes()[0], guide->Nodes()[i]);
        sections.push_back(spline);
        copies.push_back(std::move(copy));
    }
    auto* surface = new CFreeSurface(sections.data(), n, 1);
    // A constructor cannot return an error, so failure shows only as an empty surface.
    if (surface->IsEmpty()) {
        delete surface;
        return nullptr;
    }
    return surface;
}

// Works by two routes: a cubic spline is turned by the surface constructor itself, while any other
// curve becomes a polyline whose points are rotated step by step into a net. The caller owns the
// result.
CFigure* RevolveCurve(CFigure* curve, const CPoint3d& axisPoint, const CPoint3d& axisDir)
{
    if (!curve) return nullptr;
    // The constructor below takes pointers to these copies, so the caller's axis stays untouched.
    CPoint3d point = axisPoint, dir = axisDir;
    if (auto* spline = DynamicDowncast<CCubSpline>(curve)) {
        CSpline profile(*spline);
        auto* surface = new CFreeSurface(&profile, &point, &dir, 2 * std::numbers::pi);
        if (surface->IsEmpty()) {
            delete surface;
            return nullptr;
        }
        return surface;
    }
    const double tolerance = CurveModelTolerance();
    std::unique_ptr<CLine> line(curve->Approximate(tolerance));
    if (!line || line->np() < 2) return nullptr;
    CPoint3d unit = dir;
    if (unit.Normalize()) return nullptr;
    double R = 0;
    // The widest circle strays furthest from its chords, so the largest distance from the axis
    // decides how finely the turn is divided.
    for (int j = 0; j < line->np(); ++j) R = std::max(R, DistPointLine3d(*line->GetPoint(j), point, unit));
    if (!(R > 0)) {
        ErrorBox("rad<=0!");
        return nullptr;
    }
    // Capped at half the radius: with a tolerance above R the cosine below would otherwise become
    // negative.
    const double h = tolerance < R ? tolerance : R / 2;
    // A chord over the angle a departs from its circle by R(1 - cos(a/2)); solved for a departure
    // of h this gives the step. R = 100 and h = 0.1 give about 0.0895 rad, hence 71 lines. At
    // least 9 lines are made, 45 degrees apart.
    const double step = 2 * std::acos(1 - h / R);
    const int lines = std::max(9, static_cast<int>(std::ceil(2 * std::numbers::pi / step)));
    auto* net = new CNet(line->np(), lines);
    if (!net->HasGrid()) {
        delete net;
        return nullptr;
    }
    // RotateAboutLine is given the axis by two points; this second one only has to differ from the
    // first.
    const CPoint3d far = point + unit * 100.0;
    for (int i = 0; i < lines; ++i) {
        // Dividing by lines - 1 brings the last line to the full turn, on top of the first, which
        // closes the net.
        const double angle = i * 2 * std::numbers::pi / (lines - 1);
        for (int j = 0; j < line->np(); ++j) {
            CPoint3d p = *line->GetPoint(j);
            p.RotateAboutLine(point, far, angle);
            // The first index runs along the curve and the second round the axis, matching the
            // sizes given to the constructor.
            net->P(j, i)->P = p;
        }
    }
    // Has to wait until all points are in place.
    net->RecomputeNormals();
    return net;
}

// Takes ownership in every case: after a refusal the figure is gone, so a caller must not use its
// pointer once this returns false.
bool AddSurfaceFigure(CVexoDoc* doc, CFigure* figure)
{
    if (!doc || !figure) return false;
    if (doc->AddFigure(figure, 1) != 0) {
        delete figure;
        return false;
    }
    doc->WriteUndo(figure, 2);
    doc->RedrawActiveView();
    return true;
}

// ---------------------------------------------------------------- handlers

int CmdSurfaceLinear(CVexoDoc* doc)
{
    if (!doc) return 1;
    // Stored before the input starts, so a run that is abandoned can still be repeated.
    doc->SetLastCommand(&CmdSurfaceLinear);
    return doc->MouseInputById(&WorkLinear, IDS_PICK_FIRST_GENERATOR, nullptr);
}

int CmdSurfaceSwept(CVexoDoc* doc)
{
    if (!doc) return 1;
    doc->SetLastCommand(&CmdSurfaceSwept);
    return doc->MouseInputById(&WorkSwept, IDS_PICK_GENERATOR, nullptr);
}

int CmdSurfaceSections(CVexoDoc* doc)
{
    if (!doc) return 1;
    doc->SetLastCommand(&CmdSurfaceSections);
    return doc->MouseInputById(&WorkSections, IDS_PICK_FIRST_LINE, nullptr);
}

int CmdSurfaceRotate(CVexoDoc* doc)
{
    if (!doc) return 1;
    doc->SetLastCommand(&CmdSurfaceRotate);
    return doc->MouseInputById(&WorkRotate, IDS_PICK_PROFILE, nullptr);
}

int CmdSurfaceNormal(CVexoDoc* doc)
{
    if (!doc) return 1;
    doc->SetLastCommand(&CmdSurfaceNormal);
    return doc->MouseInputById(&WorkNormal, IDS_PICK_SURFACE, nullptr);
}

int CmdSurfaceOffset(CVexoDoc* doc)
{
    if (!doc) return 1;
    doc->SetLastCommand(&CmdSurfaceOffset);
    return doc->MouseInputById(&WorkOffset, IDS_PICK_SURFACE, nullptr);
}

SurfaceCommandValues& GetSurfaceCommandValues() { return g_Values; }
// Falls to zero when the surface is built, on a blank click and on a reset.
int GetLoftSectionCount() { return static_cast<int>(g_Loft.sections.size()); }

void RegisterSurfaceCommands(CVexoDoc* doc)
{
    // One id stands for all six, so a second call for the same document adds nothing.
    if (!doc || doc->HasCommand(cmd::kSurfaceLinear)) return;
    const std::pair<UINT, DocCommandFn> commands[] = {
        {cmd::kSurfaceLinear, &CmdSurfaceLinear},     {cmd::kSurfaceSwept, &CmdSurfaceSwept},
        {cmd::kSurfaceSections, &CmdSurfaceSections}, {cmd::kSurfaceRotate, &CmdSurfaceRotate},
        {cmd::kSurfaceNormal, &CmdSurfaceNormal},     {cmd::kSurfaceOffset, &CmdSurfaceOffset},
    };
    // The lambda holds the bare document pointer and must not be called after the document is
    // gone; the handler is copied into it because the loop variable does not last.
    for (const auto& [id, handler] : commands)
        doc->OnCommand(id, [doc, handler = handler] { handler(doc); });
    // Commands that work on a free surface wait for one.
    for (UINT id : {cmd::kSurfaceNormal, cmd::kSurfaceOffset})
        doc->OnUpdateCommand(id, [doc](CCmdUI* ui) { ui->Enable(doc->CountSurfaces() > 0); });
}
