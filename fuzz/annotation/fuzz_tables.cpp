// A stored table, product or plan chart (class tag and record) is read,
// then merged, hit, dragged, laid out and stored again; a product computes
// its costs and materials, a plan chart its schedule. Nothing may crash,
// leak or loop without end.
#include "fuzz/record_harness.h"
#include "production/plan_chart.h"
#include "production/product.h"

#include <cstdint>
#include <memory>

namespace {

void Exercise(CGrid2D& g)
{
    const int rows = g.m_Rows, columns = g.m_Columns;
    g.MergeCells(0, rows / 2, 0, columns / 2);
    g.MergeCells(rows - 1, rows / 3, columns - 1, columns / 3);
    int row = 0, column = 0;
    const CPoint3d centre(g.m_Origin3.x + g.m_Width / 2, g.m_Origin3.y - g.m_Height / 2, 0);
    g.FindCell(centre, row, column);
    if (g.HitTest(centre, 1.0, 0) != GRID_HIT_NONE) {
        g.MouseDown(centre);
        g.MouseMove(centre, CPoint3d(centre.x + 3, centre.y - 2, 0));
        g.MouseUp();
    }
    g.SetHorzAlign(0, rows - 1, 0, columns - 1, 2);
    g.MoveRowLine(rows / 2, 1.5);
    g.MoveColumnLine(columns / 2, -1.5);
    g.Select(0, 0, rows - 1, columns - 1);
    g.OnMergeCells();
    std::unique_ptr<CFigure> copy(g.Clone(FALSE));
    if (auto* product = dynamic_cast<CProduct*>(&g)) {
        product->ComputeCost(10, 30.0);
        product->ComputeMaterials(10);
    }
    if (auto* chart = dynamic_cast<CPlanGraphic*>(&g)) {
        chart->TotalDuration();
        chart->LongestDuration();
        chart->FillTable(chart->m_Products, chart->m_Start, chart->m_End);
    }
    fuzzing::StoreAgain(&g);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzing::QuietMessages();
    const std::unique_ptr<CObject> owned = fuzzing::ReadStoredObject(data, size, RUNTIME_CLASS(CGrid2D));
    if (auto* g = dynamic_cast<CGrid2D*>(owned.get())) Exercise(*g);
    return 0;
}
