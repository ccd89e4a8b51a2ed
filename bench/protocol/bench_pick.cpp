// One pick among 100 000 figures: the nearest figure, the nearest line and
// point primitives, and a full snap, with the figures' own measures (each
// projects its two points through the view's captured matrices).
#include "protocol/protocol_scene.h"

#include "document/layer.h"
#include "platform/messages.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>

using namespace protocoltest;

namespace {

// Times picking and snapping at one fixed position over a document full of short segments. Each
// benchmark builds its own Scene before the timed loop and then repeats a single query on it. A
// Scene installs its sink and hooks through free functions and clears them when destroyed, so it
// must outlive its queries, and two must not overlap.
class QuietSink : public CMessageSink {
public:
    int ShowMessage(const char*, const char*, UINT flags) override { return DefaultAnswer(flags); }
    void ShowStatus(const char*) override {}
};

constexpr int kFigures = 100000;

struct Scene {
    QuietSink sink;
    PickView view;
    RecordingInteraction hooks;
    std::unique_ptr<CVexoDoc> doc = std::make_unique<CVexoDoc>();

    explicit Scene(bool perspective)
    {
        SetMessageSink(&sink);
        InstallProjection();
        hooks.Attach(&view);
        SetInteractionHooks(&hooks);
        // The eye looks at (400, 300, 0), the middle of the figure area, and is set before the
        // matrices are captured.
        if (perspective) {
            view.m_Perspective = 1;
            view.m_Eye = CPoint3d(400, -2000, 1500);
            view.m_Target = CPoint3d(400, 300, 0);
            double n = -20000, f = 200000;
            view.GetDepthRange(n, f);
            view.CaptureMatrices(n, f);
        }
        doc->OnNewDocument();
        doc->AddLayerByName("0");
        // The fixed seed gives every Scene in a run the same figures, so flat and perspective
        // picks face equal work.
        std::mt19937 rng(3);
        std::uniform_real_distribution<double> pos(0, 800), len(-20, 20);
        for (int i = 0; i < kFigures; ++i) {
            // Scaling by 0.75 turns 0..800 into 0..600, so start points fill an 800 by 600 area
            // with the pick position at its centre.
            const double x = pos(rng), y = pos(rng) * 0.75;
            doc->AddFigure(new SegmentFigure(CPoint3d(x, y, 0), CPoint3d(x + len(rng), y + len(rng), 0)));
        }
        view.m_DownPos[0] = 400;
        view.m_DownPos[1] = 300;
    }
    ~Scene()
    {
        // The document goes first, while the sink and hooks are still installed; both are members
        // and die after this body.
        doc.reset();
        SetInteractionHooks(nullptr);
        SetMessageSink(nullptr);
    }
};

void BM_PickFigure(benchmark::State& state)
{
    Scene s(state.range(0) != 0);
    for (auto _ : state) benchmark::DoNotOptimize(s.doc->PickFigureNoFlash(AsView(&s.view), MASK_PICK));
    // Every pick counts as 100000 items, so the rate reads as figures per second.
    state.SetItemsProcessed(state.iterations() * kFigures);
}
// Argument 0 runs the flat view, 1 the perspective one.
BENCHMARK(BM_PickFigure)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_PickLine(benchmark::State& state)
{
    Scene s(false);
    CSelectPrim prim;
    double d = 0;
    for (auto _ : state) benchmark::DoNotOptimize(s.doc->GetDistMinLine(AsView(&s.view), &prim, MASK_PICK, &d));
}
BENCHMARK(BM_PickLine)->Unit(benchmark::kMillisecond);

void BM_PickPoint(benchmark::State& state)
{
    Scene s(false);
    CSelectPrim prim;
    double d = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(s.doc->GetDistMinPointView(AsView(&s.view), &prim, MASK_ALL_BUT_21, &d));
}
BENCHMARK(BM_PickPoint)->Unit(benchmark::kMillisecond);

void BM_SnapPoint(benchmark::State& state)
{
    Scene s(false);
    CPoint3d p;
    for (auto _ : state) benchmark::DoNotOptimize(s.doc->SnapPoint(AsView(&s.view), &p));
}
BENCHMARK(BM_SnapPoint)->Unit(benchmark::kMillisecond);

}  // namespace
