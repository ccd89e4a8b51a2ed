// Redrawing a document through the 3D view's renderer in an offscreen
// context: 1 000 000 polyline vertices in 100 polylines, one full frame
// (clear, lights, projection, the document's passes) per iteration, waited
// for with glFinish.
#include "curves/figures/curveview.h"
#include "curves/figures/linefig.h"
#include "document/vexodoc.h"
#include "view3d/core/offscreen_gl.h"
#include "view3d/core/picker.h"
#include "view3d/core/render.h"

#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

CView3dPicker* g_Camera = nullptr;
CVexoDoc* g_Doc = nullptr;

void BM_RedrawMillionVertices(benchmark::State& state)
{
    constexpr int W = 1280, H = 800;
    COffscreenGL gl;
    if (!gl.Create(W, H)) {
        state.SkipWithError(("no offscreen OpenGL context: " + gl.GetError()).c_str());
        return;
    }
    CVexoDoc doc;
    doc.OnNewDocument();
    g_Doc = &doc;
    SetActiveDocumentProvider([] { return g_Doc; });
    const int lines = 100, perLine = static_cast<int>(state.range(0)) / lines;
    std::vector<CPoint3d> pts(static_cast<size_t>(perLine));
    for (int l = 0; l < lines; ++l) {
        for (int i = 0; i < perLine; ++i) {
            const double t = i * 0.001;
            pts[static_cast<size_t>(i)] = CPoint3d(1000 * std::cos(t + l), 1000 * std::sin(t * 1.3), l * 10.0 + t);
        }
        doc.AddFigure(new CLineFig(pts.data(), perLine), 0);
    }
    CView3dPicker camera;
    camera.SetClientSize(W, H);
    camera.ResetView();
    camera.SetInitialView();
    camera.FitViewBox(-1200, 1200, -1200, 1200, false);
    g_Camera = &camera;
    InstallRenderHooks([](const CView3d* v) { return v ? g_Camera : nullptr; }, nullptr);
    glViewport(0, 0, W, H);
    for (auto _ : state) {
        RenderDocumentFrame(camera, reinterpret_cast<CView3d*>(&camera), &doc);
        glFinish();
    }
    state.counters["vertices"] = static_cast<double>(lines) * perLine;
    SetCurveViewHooks(CurveViewHooks());
    SetActiveDocumentProvider(nullptr);
    g_Doc = nullptr;
}
BENCHMARK(BM_RedrawMillionVertices)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
