// Storeys of 50, 200 and 800 walls: rooms of four walls on a grid, every
// room's walls joined at its corners and a partition butting into each
// room's long side, so every pass finds corners, touches and butt joints.
//
// Rows:
// - grip step: one end grip moved by a small step, as each mouse step of a
//   drag runs it: the wall's knot and its joined neighbour move, the joins
//   are found again and the storey runs its short regeneration (passes 1 to
//   4, and the butt-joint passes because the storey's face detail is on);
// - corner step: a room's corner dragged across its upright wall, which
//   moves whole;
// - full regeneration: every pass over every wall, then every wall's solid
//   rebuilt (the storey's full update after an edit of a parameter).
// No peer program exists to compare with; the growth from 50 to 800 walls
// is printed, and the goal is a grip step under 16 ms (a frame) at 200 walls.
#include "architecture/smartline.h"
#include "architecture/smartwall.h"
#include "curves/segments/linkline.h"
#include "document/floor.h"
#include "document/vexodoc.h"
#include "platform/messages.h"

#include "bench/goal_lines.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

class QuietSink : public CMessageSink {
public:
    int ShowMessage(const char*, const char*, UINT flags) override { return DefaultAnswer(flags); }
    void ShowStatus(const char*) override {}
};

CVexoDoc* g_Active = nullptr;

struct Storey {
    std::unique_ptr<CVexoDoc> doc;
    CFloor* floor = nullptr;
    std::vector<CSmartWall*> walls;
};

CSmartWall* AddWall(Storey& s, std::vector<CPoint3d> pts)
{
    auto* w = new CSmartWall(2700, 300, 0, 2);
    w->m_PlanMode = 1;
    w->m_NeedsRebuild = 1;
    s.floor->AddFigure(w, 1);
    for (size_t i = 0; i + 1 < pts.size(); ++i) w->AddAxisSegment(&pts[i], &pts[i + 1], false);
    s.walls.push_back(w);
    return w;
}

// Rooms 6000 x 4000 on a grid 8000 apart (five walls each: four around,
// one partition from the middle of the bottom side), built and regenerated
// once with their solids.
std::unique_ptr<Storey> MakeStorey(int walls)
{
    static QuietSink sink;
    SetMessageSink(&sink);
    auto s = std::make_unique<Storey>();
    s->doc = std::make_unique<CVexoDoc>();
    g_Active = s->doc.get();
    SetActiveDocumentProvider([] { return g_Active; });
    s->doc->OnNewDocument();
    s->floor = s->doc->AddFloor("Floor-1");
    s->floor->m_JoinWalls = 1;
    const int rooms = walls / 5;
    const int columns = 10;
    for (int r = 0; r < rooms; ++r) {
        const double x = 8000.0 * (r % columns), y = 8000.0 * (r / columns);
        const CPoint3d c[4] = {CPoint3d(x, y, 0), CPoint3d(x + 6000, y, 0), CPoint3d(x + 6000, y + 4000, 0),
                               CPoint3d(x, y + 4000, 0)};
        for (int i = 0; i < 4; ++i) AddWall(*s, {c[i], c[(i + 1) % 4]});
        AddWall(*s, {CPoint3d(x + 3000, y + 4000 - 150, 0), CPoint3d(x + 3000, y + 2000, 0)});
    }
    CSmartWall::RegenerateWalls(s->floor);
    CSmartWall::RebuildMarkedWalls(s->floor);
    return s;
}

// The end knot of a wall's last segment.
CSelectPrim EndKnot(CSmartWall* w)
{
    CLinkLine* last = w->m_Gener->GetLink(w->m_Gener->GetLinkCount() - 1, 0);
    CSelectPrim knot;
    knot.SetFigure(static_cast<const CFigure*>(w));
    knot.Kind = 10;
    knot.IsSubFigure = 1;
    knot.SubIndex = last->m_id;
    knot.Index = last->m_num - 1;
    return knot;
}

void bench_walls_grip_step(benchmark::State& state)
{
    auto s = MakeStorey(static_cast<int>(state.range(0)));
    CSmartWall* wall = s->walls[4];
    const CSelectPrim knot = EndKnot(wall);
    double sign = 1.0;
    for (auto _ : state) {
        const bool ok = wall->MoveAxisKnot(&knot, CPoint3d(0, sign, 0), 10.0);
        if (!ok) state.SkipWithError("the short regeneration failed");
        sign = -sign;
    }
    SetActiveDocumentProvider(nullptr);
}
BENCHMARK(bench_walls_grip_step)->Arg(50)->Arg(200)->Arg(800)->Unit(benchmark::kMillisecond);

// A room's corner dragged across its upright wall (the end grip of the
// room's second wall moved along x): the upright wall moves across whole,
// its start first, so each step moves two knots before the regeneration.
void bench_walls_corner_step(benchmark::State& state)
{
    auto s = MakeStorey(static_cast<int>(state.range(0)));
    CSmartWall* wall = s->walls[1];
    const CSelectPrim knot = EndKnot(wall);
    double sign = 1.0;
    for (auto _ : state) {
        const bool ok = wall->MoveAxisKnot(&knot, CPoint3d(sign, 0, 0), 10.0);
        if (!ok) state.SkipWithError("the short regeneration failed");
        sign = -sign;
    }
    SetActiveDocumentProvider(nullptr);
}
BENCHMARK(bench_walls_corner_step)->Arg(50)->Arg(200)->Arg(800)->Unit(benchmark::kMillisecond);

void bench_walls_full_regeneration(benchmark::State& state)
{
    auto s = MakeStorey(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        CSmartWall::RegenerateWalls(s->floor);
        for (CSmartWall* w : s->walls) w->m_NeedsRebuild = 1;
        if (CSmartWall::RebuildMarkedWalls(s->floor) != 0) state.SkipWithError("a wall solid failed");
    }
    SetActiveDocumentProvider(nullptr);
}
BENCHMARK(bench_walls_full_regeneration)->Arg(50)->Arg(200)->Arg(800)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    GoalReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto find = [&](const std::string& name) { return reporter.Find(name); };
    for (const char* row : {"bench_walls_grip_step", "bench_walls_corner_step", "bench_walls_full_regeneration"}) {
        const double a = find(std::string(row) + "/50"), b = find(std::string(row) + "/200"),
                     c = find(std::string(row) + "/800");
        if (a > 0 && b > 0 && c > 0)
            std::printf("%s CPU ms: %.2f (50 walls), %.2f (200), %.2f (800); growth 50->200 x%.1f, 200->800 x%.1f\n",
                        row, a, b, c, b / a, c / b);
    }
    const double grip = find("bench_walls_grip_step/200");
    if (grip >= 0) PrintGoal("wall grip step, 200 walls, CPU ms", grip, false, 16.0);
    benchmark::Shutdown();
    return 0;
}
