// Redrawing a document through the 3D view's renderer in an offscreen
// context: 1 000 000 polyline vertices in 100 polylines, one full frame
// (clear, lights, projection, the document's passes) per iteration, waited
// for with glFinish. A first frame, not timed, lets the driver compile its
// shaders and set up its buffers; the figure's label names the renderer, the
// threads the process runs while drawing (Mesa's software rasterizer draws
// with worker threads) and the machine's load, so a busy machine shows.
#include "curves/figures/curveview.h"
#include "curves/figures/linefig.h"
#include "document/vexodoc.h"
#include "view3d/core/offscreen_gl.h"
#include "view3d/core/picker.h"
#include "view3d/core/render.h"

#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <dirent.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

CView3dPicker* g_Camera = nullptr;

// Threads of this process, from /proc (0 where that is not available).
int ThreadCount()
{
    DIR* d = opendir("/proc/self/task");
    if (!d) return 0;
    int n = 0;
    while (dirent* e = readdir(d))
        if (e->d_name[0] != '.') ++n;
    closedir(d);
    return n;
}

// The one-minute load average, or an empty string.
std::string LoadAverage()
{
    std::string s;
    if (FILE* f = std::fopen("/proc/loadavg", "r")) {
        char buf[64] = {0};
        if (std::fscanf(f, "%63s", buf) == 1) s = buf;
        std::fclose(f);
    }
    return s;
}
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
    RenderDocumentFrame(camera, reinterpret_cast<CView3d*>(&camera), &doc);
    glFinish();
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    // The drawing threads besides this one (the benchmark itself runs none).
    const int threads = ThreadCount() - 1;
    state.SetLabel(std::string(renderer ? renderer : "?") + ", " + std::to_string(threads) +
                   " renderer threads, load " + LoadAverage());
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
