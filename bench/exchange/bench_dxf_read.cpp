// Reading DXF files into a document: the same generated files of about 1,
// 10 and 100 MB (lines, polylines of four vertices, circles, arcs and 3D
// faces on a few layers) read by the program's reader into a new document,
// by dxflib into a small in-memory list of what it reports (comparison
// build), and by ezdxf into its own document (Debian's python3-ezdxf, run
// as a separate process that times its readfile alone). Each figure is MB
// of file per second of the best of a few reads.
//
//   bench_dxf_read [max-MB] [--no-ezdxf] [--ours-only]
//   (default 100; 10 skips the largest file; --ours-only for a profiler)
//
// Prints a table and GOAL lines: at least as fast as each peer at each size,
// and the reader's speed on 100 MB at least 0.8 of its speed on 1 MB
// (linear growth).
#include "document/vexodoc.h"
#include "exchange/dxf.h"
#include "platform/messages.h"

#include "bench/goal_lines.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>
#include <unistd.h>

#ifdef VEXO_WITH_DXFLIB
#include <dxflib/dl_creationadapter.h>
#include <dxflib/dl_dxf.h>
#endif

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

class QuietSink : public CMessageSink {
public:
    int ShowMessage(const char*, const char*, UINT flags) override { return DefaultAnswer(flags); }
    void ShowStatus(const char*) override {}
};

void Pair(std::string& out, int code, const std::string& value)
{
    out += std::to_string(code);
    out += '\n';
    out += value;
    out += '\n';
}

std::string Num(double v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.4f", v);
    return buf;
}

// A file of about the given size: a header, a layer table and entities of
// five kinds in turn, laid out on a grid so that every figure is distinct.
std::string MakeDxf(size_t bytes)
{
    std::string s;
    s.reserve(bytes + 4096);
    Pair(s, 0, "SECTION");
    Pair(s, 2, "HEADER");
    Pair(s, 9, "$ACADVER");
    Pair(s, 1, "AC1009");
    Pair(s, 0, "ENDSEC");
    Pair(s, 0, "SECTION");
    Pair(s, 2, "TABLES");
    Pair(s, 0, "TABLE");
    Pair(s, 2, "LAYER");
    Pair(s, 70, "4");
    for (int l = 0; l < 4; ++l) {
        Pair(s, 0, "LAYER");
        std::string name = "L";
        name += std::to_string(l);
        Pair(s, 2, name);
        Pair(s, 70, "0");
        Pair(s, 62, std::to_string(l + 1));
        Pair(s, 6, "CONTINUOUS");
    }
    Pair(s, 0, "ENDTAB");
    Pair(s, 0, "ENDSEC");
    Pair(s, 0, "SECTION");
    Pair(s, 2, "ENTITIES");
    for (long i = 0; s.size() < bytes; ++i) {
        const double x = static_cast<double>(i % 1000) * 10.0, y = static_cast<double>(i / 1000) * 10.0;
        std::string layer = "L";
        layer += std::to_string(i % 4);
        switch (i % 5) {
        case 0:
            Pair(s, 0, "LINE");
            Pair(s, 8, layer);
            Pair(s, 10, Num(x));
            Pair(s, 20, Num(y));
            Pair(s, 30, Num(0));
            Pair(s, 11, Num(x + 7.5));
            Pair(s, 21, Num(y + 2.5));
            Pair(s, 31, Num(1));
            break;
        case 1:
            Pair(s, 0, "POLYLINE");
            Pair(s, 8, layer);
            Pair(s, 66, "1");
            Pair(s, 70, "1");
            for (int k = 0; k < 4; ++k) {
                Pair(s, 0, "VERTEX");
                Pair(s, 8, layer);
                Pair(s, 10, Num(x + (k == 1 || k == 2 ? 6 : 0)));
                Pair(s, 20, Num(y + (k >= 2 ? 4 : 0)));
                Pair(s, 30, Num(0));
            }
            Pair(s, 0, "SEQEND");
            Pair(s, 8, layer);
            break;
        case 2:
            Pair(s, 0, "CIRCLE");
            Pair(s, 8, layer);
            Pair(s, 10, Num(x + 3));
            Pair(s, 20, Num(y + 3));
            Pair(s, 30, Num(0));
            Pair(s, 40, Num(2.5));
            break;
        case 3:
            Pair(s, 0, "ARC");
            Pair(s, 8, layer);
            Pair(s, 10, Num(x + 3));
            Pair(s, 20, Num(y + 3));
            Pair(s, 30, Num(0));
            Pair(s, 40, Num(3.5));
            Pair(s, 50, Num(15));
            Pair(s, 51, Num(160));
            break;
        default:
            Pair(s, 0, "3DFACE");
            Pair(s, 8, layer);
            for (int k = 0; k < 4; ++k) {
                Pair(s, 10 + k, Num(x + (k == 1 || k == 2 ? 5 : 0)));
                Pair(s, 20 + k, Num(y + (k >= 2 ? 5 : 0)));
                Pair(s, 30 + k, Num(k * 0.5));
            }
            break;
        }
    }
    Pair(s, 0, "ENDSEC");
    Pair(s, 0, "EOF");
    return s;
}

double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

// The program's import: the file read from disk into a new document.
double OursSeconds(const std::string& path, int& figures)
{
    auto doc = std::make_unique<CVexoDoc>();
    doc->OnNewDocument();
    const int before = doc->GetNumFigure(0);
    CDxf dxf;
    const auto t = Clock::now();
    const int rc = dxf.Import(path.c_str(), doc.get());
    const double s = Seconds(t);
    figures = doc->GetNumFigure(0) - before;
    if (rc) std::fprintf(stderr, "the reader failed on %s\n", path.c_str());
    return s;
}

#ifdef VEXO_WITH_DXFLIB
// What dxflib reports, kept as plain records: the least a reader that
// builds anything must do.
struct Kept : DL_CreationAdapter {
    struct Seg {
        double x1, y1, z1, x2, y2, z2;
        std::string layer;
    };
    std::vector<Seg> segs;
    std::vector<std::vector<double>> polylines;
    std::vector<std::string> layers;
    std::string Layer() { return getAttributes().getLayer(); }
    void addLayer(const DL_LayerData& d) override { layers.push_back(d.name); }
    void addLine(const DL_LineData& d) override { segs.push_back({d.x1, d.y1, d.z1, d.x2, d.y2, d.z2, Layer()}); }
    void addCircle(const DL_CircleData& d) override
    {
        segs.push_back({d.cx, d.cy, d.cz, d.radius, 0, 0, Layer()});
    }
    void addArc(const DL_ArcData& d) override { segs.push_back({d.cx, d.cy, d.cz, d.radius, d.angle1, d.angle2, Layer()}); }
    void addPolyline(const DL_PolylineData&) override { polylines.emplace_back(); }
    void addVertex(const DL_VertexData& d) override
    {
        if (polylines.empty()) polylines.emplace_back();
        polylines.back().insert(polylines.back().end(), {d.x, d.y, d.z});
    }
    void add3dFace(const DL_3dFaceData& d) override
    {
        polylines.emplace_back();
        for (int k = 0; k < 4; ++k) polylines.back().insert(polylines.back().end(), {d.x[k], d.y[k], d.z[k]});
    }
    size_t Count() const { return segs.size() + polylines.size(); }
};

double DxflibSeconds(const std::string& path, size_t& count)
{
    Kept kept;
    DL_Dxf dxf;
    const auto t = Clock::now();
    const bool ok = dxf.in(path, &kept);
    const double s = Seconds(t);
    count = kept.Count();
    if (!ok) std::fprintf(stderr, "dxflib failed on %s\n", path.c_str());
    return s;
}
#endif

const char* kPython = "/usr/bin/python3";

bool HaveEzdxf()
{
    const std::string cmd = std::string(kPython) + " -c 'import ezdxf' >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

// ezdxf's readfile alone, timed inside its own process; -1 on a failure.
double EzdxfSeconds(const std::string& path, long& count)
{
    const std::string script = "import sys, time, ezdxf\n"
                               "t = time.perf_counter()\n"
                               "doc = ezdxf.readfile(sys.argv[1])\n"
                               "s = time.perf_counter() - t\n"
                               "print(s, len(doc.modelspace()))\n";
    const std::string cmd = std::string(kPython) + " -c '" + script + "' '" + path + "' 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return -1;
    double s = -1;
    count = 0;
    if (std::fscanf(p, "%lf %ld", &s, &count) != 2) s = -1;
    pclose(p);
    return s;
}

template <class F>
double Best(int runs, F&& once)
{
    double best = 1e30;
    for (int r = 0; r < runs; ++r) best = std::min(best, once());
    return best;
}

}  // namespace

int main(int argc, char** argv)
{
    static QuietSink sink;
    SetMessageSink(&sink);
    double maxMb = 100.0;
    bool skipEzdxf = false;
    bool oursOnly = false;  // for a profiler: the program's reader alone
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--no-ezdxf") skipEzdxf = true;
        else if (std::string(argv[i]) == "--ours-only") skipEzdxf = oursOnly = true;
        else maxMb = std::atof(argv[i]);
    }
    const fs::path dir = fs::temp_directory_path() / ("bench_dxf_read_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const bool ezdxf = !skipEzdxf && HaveEzdxf();
#ifdef VEXO_WITH_DXFLIB
    const bool dxflib = true;
#else
    const bool dxflib = false;
#endif
    if (!dxflib) std::printf("dxflib: not in this build (configure with -DVEXO_BENCH_COMPARE=ON)\n");
    if (!ezdxf) std::printf("ezdxf: %s\n", skipEzdxf ? "left out (--no-ezdxf)" : "not installed (python3-ezdxf)");
    double loadavg[1] = {0};
    if (getloadavg(loadavg, 1) == 1) std::printf("load average %.2f\n", loadavg[0]);

    struct Row {
        double mb, ours, lib, ez;
    };
    std::vector<Row> rows;
    std::printf("%8s %10s %12s %12s %12s %10s\n", "MB", "figures", "ours MB/s", "dxflib MB/s", "ezdxf MB/s",
                "ezdxf ents");
    for (const double target : {1.0, 10.0, 100.0}) {
        if (target > maxMb) break;
        const std::string text = MakeDxf(static_cast<size_t>(target * 1e6));
        const fs::path file = dir / ("read_" + std::to_string(static_cast<int>(target)) + "mb.dxf");
        std::ofstream(file, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
        const double mb = static_cast<double>(text.size()) / 1e6;
        const int runs = target >= 100 ? 2 : 5;
        int figures = 0;
        const double ours = mb / Best(runs, [&] { return OursSeconds(file.string(), figures); });
        double lib = -1;
#ifdef VEXO_WITH_DXFLIB
        size_t kept = 0;
        if (!oursOnly) lib = mb / Best(runs, [&] { return DxflibSeconds(file.string(), kept); });
#endif
        double ez = -1;
        long ezCount = 0;
        if (ezdxf) {
            const double s = Best(target >= 100 ? 1 : 2, [&] {
                const double r = EzdxfSeconds(file.string(), ezCount);
                return r > 0 ? r : 1e30;
            });
            ez = s < 1e29 ? mb / s : -1;
        }
        std::printf("%8.1f %10d %12.2f %12.2f %12.2f %10ld\n", mb, figures, ours, lib, ez, ezCount);
        std::fflush(stdout);
        rows.push_back({mb, ours, lib, ez});
        fs::remove(file);
    }
    for (const Row& r : rows) {
        char what[96];
        if (r.lib > 0) {
            std::snprintf(what, sizeof what, "DXF read %.0f MB, MB/s ours / dxflib", r.mb);
            PrintGoal(what, r.ours / r.lib, true, 1.0);
        }
        if (r.ez > 0) {
            std::snprintf(what, sizeof what, "DXF read %.0f MB, MB/s ours / ezdxf", r.mb);
            PrintGoal(what, r.ours / r.ez, true, 1.0);
        }
    }
    if (rows.size() == 3) PrintGoal("DXF read linear growth, MB/s at 100 MB / at 1 MB", rows[2].ours / rows[0].ours, true, 0.8);
    fs::remove_all(dir);
    return 0;
}
