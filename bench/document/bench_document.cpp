// Saving and loading a document of 100 000 figures: coordinate-system
// figures and groups of three of them, the document's own and a storey's.
#include "document/group.h"
#include "document/part.h"
#include "curves/figures/systemcoordf.h"
#include "document/vexodoc.h"
#include "platform/archive.h"
#include "platform/file.h"
#include "platform/messages.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

class QuietSink : public CMessageSink {
public:
    int ShowMessage(const char*, const char*, UINT flags) override { return DefaultAnswer(flags); }
    void ShowStatus(const char*) override {}
};

constexpr int kFigures = 100000;

std::unique_ptr<CVexoDoc> MakeDocument()
{
    static QuietSink sink;
    SetMessageSink(&sink);
    auto doc = std::make_unique<CVexoDoc>();
    doc->OnNewDocument();
    CPart* floor = doc->GetPartByIndex(0);
    int made = doc->GetNumFigure(0);
    for (int i = 0; made < kFigures; ++i) {
        const bool inFloor = (i % 4) == 3;
        CFigure* members[3];
        for (auto& m : members) {
            auto* f = new CSystemCoordF;
            f->m_pDoc = doc.get();
            f->CFigure::m_Origin = CPoint3d(i, 2.0 * i, 0);
            if (inFloor) f->SetPartID(floor->m_PartID);
            doc->AddFigure(f, 1);
            m = f;
            ++made;
        }
        auto* g = new CGroup;
        g->m_pDoc = doc.get();
        for (CFigure* m : members) g->AddFigure(m);
        if (inFloor) g->SetPartID(floor->m_PartID);
        doc->AddFigure(g, 0);
        ++made;
    }
    return doc;
}

std::vector<BYTE> Store(CVexoDoc& doc)
{
    CMemFile file(1 << 20);
    CArchive ar(&file, CArchive::store);
    ar.m_pDocument = &doc;
    doc.Serialize(ar);
    ar.Close();
    return file.Detach();
}

void bench_document_save(benchmark::State& state)
{
    auto doc = MakeDocument();
    size_t bytes = 0;
    for (auto _ : state) {
        auto data = Store(*doc);
        bytes = data.size();
        benchmark::DoNotOptimize(data.data());
    }
    state.counters["figures"] = doc->GetNumFigure(0);
    state.counters["file_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(bench_document_save)->Unit(benchmark::kMillisecond);

void bench_document_load(benchmark::State& state)
{
    std::vector<BYTE> data;
    {
        auto doc = MakeDocument();
        data = Store(*doc);
    }
    int figures = 0;
    for (auto _ : state) {
        CVexoDoc doc;
        CMemFile file(data.data(), static_cast<UINT>(data.size()));
        CArchive ar(&file, CArchive::load);
        ar.m_pDocument = &doc;
        doc.Serialize(ar);
        ar.Close();
        figures = doc.GetNumFigure(0);
        state.PauseTiming();
        doc.DeleteContents();
        state.ResumeTiming();
    }
    state.counters["figures"] = figures;
}
BENCHMARK(bench_document_load)->Unit(benchmark::kMillisecond);

void bench_document_save_to_disk(benchmark::State& state)
{
    auto doc = MakeDocument();
    const std::string path = "/tmp/vexo_bench_document.wrk";
    for (auto _ : state) benchmark::DoNotOptimize(doc->OnSaveDocument(path.c_str()));
    CFile::Remove(path.c_str());
}
BENCHMARK(bench_document_save_to_disk)->Unit(benchmark::kMillisecond);

}  // namespace
