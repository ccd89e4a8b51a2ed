#include "app/surfaces/SurfaceSweepCommands.h"

#include "app/boxes/ValueBoxes.h"
#include "curves/figures/contour.h"
#include "curves/figures/cubspline.h"
#include "document/undo.h"
#include "document/vexodoc.h"
#include "geometry/textfunc.h"
#include "platform/messages.h"
#include "solids/solid.h"
#include "surfaces/freesurf.h"
#include "view3d/window/View3d.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <utility>

namespace {

constexpr UINT IDS_PICK_FIRST_GENERATOR = 250;   // "Укажите 1-ю образующую линию, пожалуйста."
constexpr UINT IDS_PICK_SECOND_GENERATOR = 249;  // "Укажите 2-ю образующую линию, please."
constexpr UINT IDS_PICK_GENERATOR = 251;         // "Укажите образующую линию, пожалуйста."
constexpr UINT IDS_PICK_PROFILE = 282;           // "Укажите образующую линию, пожалуйста."
constexpr UINT IDS_PICK_FIRST_GUIDE = 443;       // "Укажите 1-ю Направляющую"
constexpr UINT IDS_PICK_SECOND_GUIDE = 444;      // "Укажите 2-ю Направляющую"
constexpr UINT IDS_PICK_CURVE_A = 450;           // "Укажите Линию точек А"
constexpr UINT IDS_PICK_CURVE_B = 451;           // "Укажите Линию точек B"
constexpr UINT IDS_PICK_CURVE_C = 452;           // "Укажите Линию точек C"
constexpr UINT IDS_PICK_SPINE = 448;             // "Введите, пожалуйста  Спин."

constexpr int kMaxPicks = 4;

SurfaceSweepValues g_Values;

// A figure remembered between clicks by its identity.
struct PickRef {
    CPartID part;
    DWORD id = 0;
    void Take(const CFigure* f)
    {
        part = f->m_PartID;
        id = f->m_ID;
    }
    CFigure* Get(CVexoDoc* doc) const { return doc ? doc->GetFigure(part, id) : nullptr; }
    bool Is(const CFigure* f) const { return f && f->m_PartID == part && f->m_ID == id; }
};

using Picks = std::array<CFigure*, kMaxPicks>;
// Runs once every curve is picked: asks what else it needs and builds.
using Finish = void (*)(CVexoDoc* doc, const Picks& picks);

// One command: the curves it picks in order and what it makes of them.
struct SweepCommand {
    UINT command;
    UINT startPrompt;
    DWORD mask;
    int picks;
    UINT promptAfter[kMaxPicks - 1];  // the prompt after each pick but the last
    Finish finish;
};

struct SweepState {
    int count = 0;  // curves picked so far
    std::array<PickRef, kMaxPicks> picks;
};

// Passes every message on and counts them, so that a builder's failure
// that said nothing can still be explained to the user.
class CountingSink : public CMessageSink {
public:
    CountingSink() : m_Next(SetMessageSink(this)) {}
    ~CountingSink() override { SetMessageSink(m_Next); }
    CountingSink(const CountingSink&) = delete;
    CountingSink& operator=(const CountingSink&) = delete;
    int ShowMessage(const char* text, const char* caption, UINT flags) override
    {
        ++m_Count;
        return m_Next->ShowMessage(text, caption, flags);
    }
    void ShowStatus(const char* text) override { m_Next->ShowStatus(text); }
    int Count() const { return m_Count; }

private:
    CMessageSink* m_Next;
    int m_Count = 0;
};

// A new free surface filled by the builder, added with its undo step; a
// failed build adds nothing and reports why.
void BuildAndAdd(CVexoDoc* doc, const std::function<int(CFreeSurface&)>& build)
{
    auto surface = std::make_unique<CFreeSurface>();
    int result = 1;
    int shown = 0;
    {
        CountingSink sink;
        result = build(*surface);
        shown = sink.Count();
    }
    if (result != 0 || surface->IsEmpty()) {
        if (!shown) ErrorBox(kSurfaceNotBuilt);
        return;
    }
    AddSurfaceFigure(doc, surface.release());
}

CContour* Curve(CFigure* f) { return DynamicDowncast<CContour>(f); }
CCubSpline* Spline(CFigure* f) { return DynamicDowncast<CCubSpline>(f); }

void FinishSwept2(CVexoDoc* doc, const Picks& p)
{
    BuildAndAdd(doc, [&](CFreeSurface& s) {
        return s.SweepTwoGuidesBlend(Curve(p[0]), Curve(p[1]), Curve(p[2]), Curve(p[3]));
    });
}

void FinishSwept3(CVexoDoc* doc, const Picks& p)
{
    // Mode 2: the blended sections are moved along the guide, never turned.
    BuildAndAdd(doc, [&](CFreeSurface& s) { return s.SweepBlend(Curve(p[0]), Curve(p[1]), Curve(p[2]), 2); });
}

void FinishSwept1(CVexoDoc* doc, const Picks& p)
{
    BuildAndAdd(doc, [&](CFreeSurface& s) { return s.SweepTwoGuides(Spline(p[0]), Spline(p[1]), Spline(p[2])); });
}

void FinishSweptProfile(CVexoDoc* doc, const Picks& p)
{
    BuildAndAdd(doc, [&](CFreeSurface& s) { return s.SweepProfile(Curve(p[0]), Spline(p[1])); });
}

void FinishPipe(CVexoDoc* doc, const Picks& p)
{
    CValueBox box(g_Values.pipeRadius.GetString());
    if (RunModalBox(box) != IDOK) return;
    g_Values.pipeRadius = box.m_Text;
    const double radius = doc->EvalExpression(g_Values.pipeRadius.GetString());
    // A circle of no radius is no pipe; a negative one would only turn the
    // normals inside out.
    if (!(radius > 0) || !std::isfinite(radius)) {
        ErrorBox("rad<=0!");
        return;
    }
    BuildAndAdd(doc, [&](CFreeSurface& s) { return s.MakePipe(Spline(p[0]), radius); });
}

void FinishConic(CVexoDoc* doc, const Picks& p)
{
    CValueBox box(g_Values.conicShapes.GetString());
    if (RunModalBox(box) != IDOK) return;
    g_Values.conicShapes = box.m_Text;
    double f1 = 0.5, f2 = 0.5;
    if (!ParseConicShapes(g_Values.conicShapes.GetString(), f1, f2)) {
        ErrorBox("Неверное число!");
        return;
    }
    BuildAndAdd(doc, [&](CFreeSurface& s) { return s.MakeConic(p[0], p[1], p[2], f1, f2, 0); });
}

// The conic solid: the three curves as "Conic" takes them, then its spine;
// the solid is added (one undo step) only when it was built.
void FinishConicSolid(CVexoDoc* doc, const Picks& p)
{
    CValueBox box(g_Values.conicSolidShapes.GetString());
    if (RunModalBox(box) != IDOK) return;
    g_Values.conicSolidShapes = box.m_Text;
    double f1 = 0.5, f2 = 0.5;
    if (!ParseConicShapes(g_Values.conicSolidShapes.GetString(), f1, f2)) {
        ErrorBox("Неверное число!");
        return;
    }
    auto solid = std::make_unique<CSolid>();
    if (solid->CreateConic(p[0], p[1], p[2], p[3], f1, f2, 0) || solid->IsEmpty()) return;
    CSolid* added = solid.release();
    if (doc->AddFigure(added, 1) != 0) {
        delete added;
        return;
    }
    doc->WriteUndo(added, UNDO_ADDED);
    doc->RedrawActiveView();
}

const SweepCommand kCommands[] = {
    {cmd::kSurfaceSwept2,
     IDS_PICK_FIRST_GENERATOR,
     kMaskSurfaceCurves,
     4,
     {IDS_PICK_SECOND_GENERATOR, IDS_PICK_FIRST_GUIDE, IDS_PICK_SECOND_GUIDE},
     &FinishSwept2},
    {cmd::kSurfaceSwept3,
     IDS_PICK_FIRST_GENERATOR,
     kMaskSurfaceCurves,
     3,
     {IDS_PICK_SECOND_GENERATOR, IDS_PICK_FIRST_GUIDE},
     &FinishSwept3},
    {cmd::kSurfaceSwept1,
     IDS_PICK_GENERATOR,
     kMaskCubicSplines,
     3,
     {IDS_PICK_FIRST_GUIDE, IDS_PICK_SECOND_GUIDE},
     &FinishSwept1},
    {cmd::kSurfaceSweptProfile, IDS_PICK_GENERATOR, kMaskCubicSplines, 2, {IDS_PICK_FIRST_GUIDE}, &FinishSweptProfile},
    {cmd::kSurfacePipe, IDS_PICK_PROFILE, kMaskCubicSplines, 1, {}, &FinishPipe},
    {cmd::kSurfaceConic, IDS_PICK_CURVE_A, kMaskSurfaceCurves, 3, {IDS_PICK_CURVE_B, IDS_PICK_CURVE_C}, &FinishConic},
    {cmd::kSurfaceConic2,
     IDS_PICK_CURVE_A,
     kMaskSurfaceCurves,
     4,
     {IDS_PICK_CURVE_B, IDS_PICK_CURVE_C, IDS_PICK_SPINE},
     &FinishConicSolid},
};
constexpr int kCommandCount = static_cast<int>(std::size(kCommands));

std::array<SweepState, kCommandCount> g_States;

// The curve under the cursor that is none of those picked before. A click
// where a picked curve lies nearest takes the nearest other one, so that a
// guide can be picked where it meets its generator.
CFigure* PickNew(CVexoDoc* doc, CView3d* view, const SweepCommand& c, const SweepState& s)
{
    auto picked = [&](const CFigure* f) {
        for (int i = 0; i < s.count; ++i)
            if (s.picks[static_cast<size_t>(i)].Is(f)) return true;
        return false;
    };
    CFigure* f = doc->PickFigure(view, c.mask);
    if (f && picked(f)) f = doc->FindFigure2(f, view, c.mask);
    return f && !picked(f) ? f : nullptr;
}

void RunStep(int k, WorkFunction self, int flag, CVexoDoc* doc, void* argument)
{
    if (!doc) return;
    const SweepCommand& c = kCommands[k];
    SweepState& s = g_States[static_cast<size_t>(k)];
    if (flag & 0xFFFF) {
        s.count = 0;
        return;
    }
    auto* view = static_cast<CView3d*>(argument);
    const bool last = s.count == c.picks - 1;
    // The last pick ends the input whether it finds a curve or not.
    if (last) doc->end_scan();
    CFigure* f = PickNew(doc, view, c, s);
    if (!f) {
        if (last) s.count = 0;
        return;  // earlier picks wait for the next click
    }
    s.picks[static_cast<size_t>(s.count)].Take(f);
    if (!last) {
        doc->SetMouseInputById(self, c.promptAfter[s.count]);
        ++s.count;
        return;
    }
    s.count = 0;
    Picks picks{};
    for (int i = 0; i < c.picks; ++i) {
        // A curve an undo took away meanwhile ends the run without a result.
        picks[static_cast<size_t>(i)] = s.picks[static_cast<size_t>(i)].Get(doc);
        if (!picks[static_cast<size_t>(i)]) return;
    }
    c.finish(doc, picks);
}

template <int K>
void WorkSweep(int flag, CVexoDoc* doc, void* argument)
{
    RunStep(K, &WorkSweep<K>, flag, doc, argument);
}

template <int K>
int StartSweep(CVexoDoc* doc)
{
    if (!doc) return 1;
    doc->SetLastCommand(&StartSweep<K>);
    return doc->MouseInputById(&WorkSweep<K>, kCommands[K].startPrompt, nullptr);
}

template <int... K>
constexpr std::array<DocCommandFn, sizeof...(K)> MakeStarts(std::integer_sequence<int, K...>)
{
    return {&StartSweep<K>...};
}
constexpr auto kStarts = MakeStarts(std::make_integer_sequence<int, kCommandCount>());

int Start(UINT command, CVexoDoc* doc)
{
    for (int k = 0; k < kCommandCount; ++k)
        if (kCommands[k].command == command) return kStarts[static_cast<size_t>(k)](doc);
    return 1;
}

}  // namespace

bool ParseConicShapes(const char* text, double& f1, double& f2)
{
    char* tokens[3] = {};
    const int n = SplitTokens(text ? text : "", tokens, " \t", 2);
    double values[2] = {0.5, 0.5};
    for (int i = 0; i < n; ++i) {
        char* end = nullptr;
        values[i] = std::strtod(tokens[i], &end);
        if (end == tokens[i] || *end || !std::isfinite(values[i])) return false;
    }
    f1 = values[0];
    f2 = n >= 2 ? values[1] : f1;
    return true;
}

int CmdSurfaceSwept2(CVexoDoc* doc) { return Start(cmd::kSurfaceSwept2, doc); }
int CmdSurfaceSwept3(CVexoDoc* doc) { return Start(cmd::kSurfaceSwept3, doc); }
int CmdSurfaceSwept1(CVexoDoc* doc) { return Start(cmd::kSurfaceSwept1, doc); }
int CmdSurfaceSweptProfile(CVexoDoc* doc) { return Start(cmd::kSurfaceSweptProfile, doc); }
int CmdSurfacePipe(CVexoDoc* doc) { return Start(cmd::kSurfacePipe, doc); }
int CmdSurfaceConic(CVexoDoc* doc) { return Start(cmd::kSurfaceConic, doc); }
int CmdSurfaceConic2(CVexoDoc* doc) { return Start(cmd::kSurfaceConic2, doc); }

SurfaceSweepValues& GetSurfaceSweepValues() { return g_Values; }

int GetSweepPickCount(UINT command)
{
    for (int k = 0; k < kCommandCount; ++k)
        if (kCommands[k].command == command) return g_States[static_cast<size_t>(k)].count;
    return 0;
}

void RegisterSurfaceSweepCommands(CVexoDoc* doc)
{
    if (!doc || doc->HasCommand(cmd::kSurfaceSwept2)) return;
    for (const SweepCommand& c : kCommands) {
        const UINT id = c.command;
        doc->OnCommand(id, [doc, id] { Start(id, doc); });
    }
}
