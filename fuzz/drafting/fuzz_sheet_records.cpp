// Hostile bytes as the records of drawings: the first byte picks a sheet
// (with its figure and view lists), a text or a dimension (0x10 to 0x16 name a
// dimension's kind); the rest is the record. A loaded object is stored again,
// drawn through a canvas that draws nothing, and a sheet's extents are taken.
// Nothing may crash, hang or leak.
#include "annotation/dim_angle.h"
#include "annotation/dim_linear.h"
#include "annotation/dim_radial.h"
#include "annotation/dimension.h"
#include "annotation/text.h"
#include "document/draft.h"
#include "document/plan_canvas.h"
#include "drafting/sheet_draw.h"
#include "platform/archive.h"
#include "platform/exceptions.h"
#include "platform/file.h"
#include "platform/messages.h"

#include <cstdint>
#include <memory>

namespace {

class QuietSink : public CMessageSink {
public:
    int ShowMessage(const char*, const char*, UINT) override { return IDOK; }
    void ShowStatus(const char*) override {}
};

class NullCanvas : public CPlanCanvas {
public:
    void SelectPen(int, int, COLORREF, bool) override {}
    void SelectBrush(COLORREF, int) override {}
    void SelectNullBrush() override {}
    void Polyline(const CPoint*, int) override {}
    void Polygon(const CPoint*, int) override {}
    void SelectFont(const char*, int, int) override {}
    void SetTextColor(COLORREF) override {}
    CSize GetTextExtent(const char* text) override { return {static_cast<int>(std::char_traits<char>::length(text)), 10}; }
    void TextOutBaseline(int, int, const char*) override {}
    bool IsPrinting() const override { return false; }
    int GetDeviceCaps(int) const override { return 600; }
    bool GlyphOutline(const char*, int, const char*, std::vector<CGlyphContour>&) override { return false; }
};

template <class T>
std::unique_ptr<T> Load(const uint8_t* data, size_t size)
{
    CMemFile file(data, static_cast<UINT>(size));
    auto obj = std::make_unique<T>();
    try {
        CArchive ar(&file, CArchive::load);
        obj->Serialize(ar);
        ar.Close();
    } catch (CException&) {
        return nullptr;
    }
    return obj;
}

template <class T>
void StoreAgain(T& obj)
{
    CMemFile out;
    CArchive ar(&out, CArchive::store);
    obj.Serialize(ar);
    ar.Close();
}

// A dimension of one kind: its record read, its texts written, its pieces
// drawn from whatever points it holds, stored again.
template <class T>
void Dimension(const uint8_t* data, size_t size)
{
    auto dim = Load<T>(data, size);
    if (!dim) return;
    dim->GetFullText(true);
    dim->DistanceXY(CPoint3d());
    dim->Draw2D(nullptr, nullptr, 0, 0, 10, 10);
    NullCanvas canvas;
    CPoint3d dir = dim->m_P[1] - dim->m_P[0];
    if (dir.Normalize() != 0) dir = CPoint3d(1, 0, 0);
    dim->DrawText2D(canvas, nullptr, 0, 0, 10, 10, dir, 0);
    dim->DrawArrow2D(canvas, nullptr, 0, 0, 10, dim->m_P[0], dim->m_P[1], dim->m_Arrow1, true);
    dim->DrawArrow2D(canvas, nullptr, 0, 0, 10, dim->m_P[1], dim->m_P[0], dim->m_Arrow2, true);
    StoreAgain(*dim);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QuietSink sink;
    static bool ready = [] {
        SetMessageSink(&sink);
        SetPlanCanvasOpener([](CDC*) -> std::unique_ptr<CPlanCanvas> { return std::make_unique<NullCanvas>(); });
        return true;
    }();
    (void)ready;
    if (size == 0) return 0;
    const uint8_t* body = data + 1;
    const size_t n = size - 1;
    // 0x10 to 0x16: the kinds of dimension.
    switch (data[0]) {
    case 0x10: return Dimension<CDimensionHor>(body, n), 0;
    case 0x11: return Dimension<CDimensionVert>(body, n), 0;
    case 0x12: return Dimension<CDimensionPar>(body, n), 0;
    case 0x13: return Dimension<CDimensionOrth>(body, n), 0;
    case 0x14: return Dimension<CDimensionAngle>(body, n), 0;
    case 0x15: return Dimension<CDimensionRad>(body, n), 0;
    case 0x16: return Dimension<CDimensionDiam>(body, n), 0;
    default: break;
    }
    switch (data[0] % 3) {
    case 0:
        if (auto sheet = Load<CDraft>(body, n)) {
            double xmin, xmax, ymin, ymax;
            sheet->GetExtents(xmin, xmax, ymin, ymax);
            DrawSheet(*sheet, nullptr, nullptr, 0, 0, 10, 10, false, 0xFFFFFF);
            StoreAgain(*sheet);
        }
        break;
    case 1:
        if (auto text = Load<CText>(body, n)) {
            text->Draw2D(nullptr, nullptr, 0, 0, 10, 10);
            text->DxfLines();
            StoreAgain(*text);
        }
        break;
    default:
        if (auto dim = Load<CDimension>(body, n)) {
            dim->GetFullText(true);
            dim->DistanceXY(CPoint3d());
            StoreAgain(*dim);
        }
        break;
    }
    return 0;
}
