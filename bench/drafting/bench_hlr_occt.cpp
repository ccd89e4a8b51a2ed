// OpenCASCADE's side of the hidden-line benchmark (see bench_hlr.cpp): the
// same house as planar polygon faces in one compound, meshed before the
// clock runs; HLRBRep_PolyAlgo's update and the extraction of the visible
// sharp edges are timed. A file of its own: the packaged headers declare
// names that clash with ours.
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <HLRAlgo_Projector.hxx>
#include <HLRBRep_PolyAlgo.hxx>
#include <HLRBRep_PolyHLRToShape.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Builder.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Ax2.hxx>

#include "house_scene.h"

#include <benchmark/benchmark.h>

namespace {

using namespace house;

TopoDS_Compound OcctHouse(const std::vector<Box>& boxes)
{
    TopoDS_Builder builder;
    TopoDS_Compound all;
    builder.MakeCompound(all);
    for (const Box& b : boxes) {
        const auto c = Corners(b);
        for (const auto& f : kFaces) {
            BRepBuilderAPI_MakePolygon poly;
            for (int k = 0; k < 4; ++k) poly.Add(gp_Pnt(c[f[k]][0], c[f[k]][1], c[f[k]][2]));
            poly.Close();
            builder.Add(all, BRepBuilderAPI_MakeFace(poly.Wire(), Standard_True).Face());
        }
    }
    BRepMesh_IncrementalMesh mesh(all, 1.0);
    return all;
}

void BM_OcctPolyHlr(benchmark::State& state)
{
    const TopoDS_Compound shape = OcctHouse(House(static_cast<int>(state.range(0))));
    const ViewMap map;
    // Model axes of the view: drawing x, drawing y and towards the viewer.
    // The view map is linear: its columns are the images of the model axes,
    // its rows the view's axes in model terms.
    const Vec3 ex = map(1, 0, 0), ey = map(0, 1, 0), ez = map(0, 0, 1);
    const gp_Dir viewZ(ex[2], ey[2], ez[2]), viewX(ex[0], ey[0], ez[0]);
    size_t edges = 0;
    for (auto _ : state) {
        Handle(HLRBRep_PolyAlgo) algo = new HLRBRep_PolyAlgo();
        algo->Load(shape);
        algo->Projector(HLRAlgo_Projector(gp_Ax2(gp_Pnt(0, 0, 0), viewZ, viewX)));
        algo->Update();
        HLRBRep_PolyHLRToShape extract;
        extract.Update(algo);
        const TopoDS_Shape visible = extract.VCompound();
        edges = 0;
        for (TopExp_Explorer e(visible, TopAbs_EDGE); e.More(); e.Next()) ++edges;
    }
    state.counters["faces"] = static_cast<double>(state.range(0));
    state.counters["visible_edges"] = static_cast<double>(edges);
}
BENCHMARK(BM_OcctPolyHlr)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
