// Feeds untrusted text and archive bytes to the geometry readers: point,
// plane, angle and part-id texts (typed or read from macro and exchange
// files) and the stored forms of pick records and cells.
#include "geometry/partid.h"
#include "geometry/plane.h"
#include "geometry/quadcell.h"
#include "geometry/report.h"
#include "geometry/selectprim.h"
#include "geometry/textfunc.h"
#include "platform/archive.h"
#include "platform/file.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {
void Quiet(const char*) {}

void Check(bool ok)
{
    if (!ok) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetGeoMessageHandler(Quiet);
    if (size == 0) return 0;
    const uint8_t mode = data[0] % 4;
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (mode) {
    case 0: {
        CPoint3d p;
        if (p.Parse(text.data()) == 0) Check(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
        CPoint3d q;
        q.ParseParametric(text.c_str());
        break;
    }
    case 1: {
        CPlane pl;
        if (pl.Parse(text.data()) == 0) Check(std::isfinite(pl.a) && std::isfinite(pl.d));
        int err = 0;
        double r = DmsTextToRadians(text.c_str(), &err);
        Check(std::isfinite(r));
        short d, m, s;
        RadiansToDms(r, d, m, s);
        Check(m >= 0 && m < 60 && s >= 0 && s < 60);
        break;
    }
    case 2: {
        CPartID id;
        id.SetFromText(text.c_str());
        char* tokens[64];
        int n = SplitTokens(text.c_str(), tokens, " ,\t", 64);
        Check(n >= 0 && n <= 64);
        break;
    }
    default: {
        CMemFile file(data + 1, static_cast<UINT>(size - 1));
        try {
            CArchive ar(&file, CArchive::load);
            CSelectPrim prim;
            ar >> prim;
            Check(prim.PartID.m_Depth <= CPartID::kMaxDepth);
            prim.PartID.PushLevel(1);
            CQuadCell cell;
            cell.ReadVertices(ar);
            cell.Update(1);
        } catch (const CException&) {
            // Short input ends the read; that is the expected failure.
        }
        break;
    }
    }
    return 0;
}
