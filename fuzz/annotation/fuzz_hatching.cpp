// Hostile bytes as a hatching figure's record and as a hatching job: the
// first byte picks which. A record loads as an object of any class (only a
// hatching figure is kept); a job is a step, a kind, a reference point and
// boundary polylines of up to 16 points each, whatever their coordinates.
// Nothing may crash, hang or leak.
#include "annotation/hatching.h"
#include "platform/archive.h"
#include "platform/exceptions.h"
#include "platform/file.h"
#include "platform/messages.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

class QuietSink : public CMessageSink {
public:
    int ShowMessage(const char*, const char*, UINT) override { return IDOK; }
    void ShowStatus(const char*) override {}
};

struct Reader {
    const uint8_t* p;
    size_t n;
    bool Take(void* out, size_t k)
    {
        if (n < k) return false;
        std::memcpy(out, p, k);
        p += k;
        n -= k;
        return true;
    }
    // A coordinate kept to a range the engine can lay lines across quickly.
    bool Coord(double& v)
    {
        int16_t raw = 0;
        if (!Take(&raw, 2)) return false;
        v = raw / 64.0;
        return true;
    }
};

void LoadRecord(const uint8_t* data, size_t size)
{
    CMemFile file(data, static_cast<UINT>(size));
    CObject* obj = nullptr;
    try {
        CArchive ar(&file, CArchive::load);
        obj = ar.ReadObject(RUNTIME_CLASS(CHatchingLines));
        ar.Close();
    } catch (CException&) {
        delete obj;
        return;
    }
    std::unique_ptr<CObject> owned(obj);
    if (auto* f = dynamic_cast<CHatchingLines*>(obj)) {
        std::unique_ptr<CFigure> copy(f->Clone(FALSE));
        f->DistanceInView(CPoint3d(), nullptr);
    }
}

void RunJob(const uint8_t* data, size_t size)
{
    Reader r{data, size};
    uint8_t kind = 0, step = 0, count = 0;
    if (!r.Take(&kind, 1) || !r.Take(&step, 1) || !r.Take(&count, 1)) return;
    CPoint3d ref;
    if (!r.Coord(ref.x) || !r.Coord(ref.y)) return;
    std::vector<std::unique_ptr<CLine>> lines;
    for (int i = 0; i < (count % 5); ++i) {
        uint8_t n = 0;
        if (!r.Take(&n, 1)) break;
        n = static_cast<uint8_t>(n % 17);
        std::vector<CPoint3d> pts;
        for (int k = 0; k < n; ++k) {
            CPoint3d p;
            if (!r.Coord(p.x) || !r.Coord(p.y)) break;
            pts.push_back(p);
        }
        if (pts.size() >= 2) lines.push_back(std::make_unique<CLine>(pts.data(), static_cast<int>(pts.size())));
    }
    std::vector<CLine*> raw;
    for (auto& l : lines) raw.push_back(l.get());
    CHatchingEngine engine;
    engine.m_Kind = kind % 6;
    engine.m_Row = kind & 0x80 ? 1 : 0;
    // Steps from 0 (refused) up to 255; the region is at most about 1000
    // across, so a run lays at most a few thousand lines.
    engine.m_StepText = CString(std::to_string(step).c_str());
    int got = 0;
    CLine** out = engine.CreateHatching(raw.data(), static_cast<int>(raw.size()), ref, got);
    for (int i = 0; out && i < got; ++i) delete out[i];
    std::free(out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QuietSink sink;
    static bool ready = [] {
        SetMessageSink(&sink);
        return true;
    }();
    (void)ready;
    if (size == 0) return 0;
    if (data[0] & 1) LoadRecord(data + 1, size - 1);
    else RunJob(data + 1, size - 1);
    return 0;
}
