// Hidden-line removal of a drawing view of a house, ours beside
// OpenCASCADE's polygonal removal (HLRBRep_PolyAlgo) on the same faces.
//
// The house: brick courses on four walls with window openings and roof
// planks, every element a box, seen turned 30 degrees about the vertical and
// tilted 20 degrees towards the viewer so that three sides of each box
// show. Sizes: 1 000, 10 000 and 100 000 faces (six a box). Ours gets the
// faces that face the viewer as face records and the box edges as
// polylines, and times the removal and the joining of what stays visible.
// OpenCASCADE gets the same boxes as planar polygon faces in one compound,
// meshed before the clock runs, and times HLRBRep_PolyAlgo's update and the
// extraction of the visible sharp edges (HLRBRep_PolyHLRToShape).
#include "curves/pointlist/line.h"
#include "curves/pointlist/line2d.h"
#include "drafting/hlr.h"
#include "house_scene.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>


namespace {

using namespace house;

struct Scene {
    std::vector<CFaceRect> faces;
    std::vector<std::unique_ptr<CLine>> lines;
    double ext[4] = {1e300, -1e300, 1e300, -1e300};
};

Scene MakeScene(const std::vector<Box>& boxes)
{
    Scene s;
    const ViewMap map;
    for (const Box& b : boxes) {
        CPoint3d v[8];
        const auto c = Corners(b);
        for (int i = 0; i < 8; ++i) {
            const Vec3 q = map(c[i][0], c[i][1], c[i][2]);
            v[i] = CPoint3d(q[0], q[1], q[2]);
            s.ext[0] = std::min(s.ext[0], v[i].x);
            s.ext[1] = std::max(s.ext[1], v[i].x);
            s.ext[2] = std::min(s.ext[2], v[i].y);
            s.ext[3] = std::max(s.ext[3], v[i].y);
        }
        for (const auto& f : kFaces) {
            const CPoint3d& a = v[f[0]];
            const CPoint3d& b1 = v[f[1]];
            const CPoint3d& d = v[f[3]];
            // Facing the viewer: the normal's depth component is positive.
            const double nz = (b1.x - a.x) * (d.y - a.y) - (b1.y - a.y) * (d.x - a.x);
            if (nz > 1e-9) s.faces.emplace_back(v[f[0]], v[f[1]], v[f[2]], v[f[3]]);
        }
        for (const auto& e : kEdges) s.lines.push_back(std::make_unique<CLine>(v[e[0]], v[e[1]]));
    }
    return s;
}

void BM_VexoHlr(benchmark::State& state)
{
    const Scene scene = MakeScene(House(static_cast<int>(state.range(0))));
    std::vector<const CLine*> lines;
    for (const auto& l : scene.lines) lines.push_back(l.get());
    size_t visible = 0;
    for (auto _ : state) {
        CHlrInput in;
        in.faces = &scene.faces;
        in.polylines = &lines;
        in.xmin = scene.ext[0];
        in.xmax = scene.ext[1];
        in.ymin = scene.ext[2];
        in.ymax = scene.ext[3];
        std::vector<CLine2D*> out;
        if (RemoveHiddenSegments(in, out) || JoinVisibleLines(out)) state.SkipWithError("removal failed");
        visible = out.size();
        for (CLine2D* l : out) delete l;
    }
    state.counters["faces"] = static_cast<double>(state.range(0));
    state.counters["facing"] = static_cast<double>(scene.faces.size());
    state.counters["visible_lines"] = static_cast<double>(visible);
}
BENCHMARK(BM_VexoHlr)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);


}  // namespace
