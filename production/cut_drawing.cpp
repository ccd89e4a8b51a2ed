#include "production/cut_drawing.h"

#include "annotation/dim_linear.h"
#include "annotation/text_multi.h"
#include "curves/figures/linefig.h"
#include "document/layer.h"
#include "document/vexodoc.h"
#include "history/parametr.h"
#include "platform/messages.h"

#include <cmath>
#include <memory>

const char* const kCutLayerUpright = "Раскрой V1";
const char* const kCutLayerTurned = "Раскрой V2";

namespace {

// Adds a figure to the document and to the step being collected; null
// (the figure freed) when the document refuses it.
template <class F>
F* Add(CVexoDoc* doc, std::unique_ptr<F> figure, std::vector<CFigure*>& made)
{
    if (!figure || doc->AddFigure(figure.get(), 1) != 0) return nullptr;
    F* added = figure.release();
    doc->UndoCollectAdded(added);
    made.push_back(added);
    return added;
}

CSelectPrim Corner(const CFigure* rect, int index)
{
    CSelectPrim p(rect);
    p.Index = index;
    return p;
}

CLineFig* AddRect(CVexoDoc* doc, double x, double y, double w, double h, std::vector<CFigure*>& made)
{
    return Add(doc, std::make_unique<CLineFig>(CPoint3d(x, y, 0), w, h), made);
}

// Makes the named layer current and gives the old current layer back when
// it goes out of scope.
class LayerScope {
public:
    LayerScope(CVexoDoc* doc, const char* name) : m_Doc(doc), m_Previous(doc->m_CurrentLayer)
    {
        if (CLayer* layer = doc->AddLayerByName(name)) doc->m_CurrentLayer = layer->m_Number;
    }
    ~LayerScope() { m_Doc->m_CurrentLayer = m_Previous; }
    LayerScope(const LayerScope&) = delete;
    LayerScope& operator=(const LayerScope&) = delete;

private:
    CVexoDoc* m_Doc;
    DWORD m_Previous;
};

// One layout drawn `lift` above the origin; answers the report text (empty
// when no block of blanks was drawn).
std::string DrawLayout(CVexoDoc* doc, const CSheetCutJob& job, const CCutInput& in, const CCutLayout& lay,
                       bool turned, double lift, double& productCost, std::vector<CFigure*>& made)
{
    const double W = in.sheetWidth, H = in.sheetHeight;
    CLineFig* sheet = AddRect(doc, 0, lift, W, H, made);
    AddCornerDimension(doc, false, sheet, 0, sheet, 1, CPoint3d(0, turned ? H * -0.125 : H / -6.0, 0), 0, made);
    AddCornerDimension(doc, true, sheet, 1, sheet, 2, CPoint3d(W / 10.0, 0, 0), 0, made);
    if (!lay.drawn) return {};

    // The block's first blank carries the counts; the strips come first in
    // the layout's list, the block after them column by column.
    const size_t firstOfBlock = lay.blanks.size() - static_cast<size_t>(lay.columns) * lay.rows;
    CLineFig* first = nullptr;
    CLineFig* last = nullptr;
    for (size_t i = 0; i < lay.blanks.size(); ++i) {
        const CCutRect& r = lay.blanks[i];
        CLineFig* blank = AddRect(doc, r.x, r.y + lift, r.width, r.height, made);
        if (i == firstOfBlock) first = blank;
        if (blank) last = blank;
    }
    const CCutRect& b0 = lay.blanks[firstOfBlock];
    AddCornerDimension(doc, false, first, 0, first, 1, CPoint3d(0, b0.height / -7.0, 0), lay.columns, made);
    AddCornerDimension(doc, true, first, 3, first, 0, CPoint3d(b0.width / -10.0, 0, 0), lay.rows, made);
    // The used width: above the turned sheet; the upright one's goes below
    // its sheet, under the sheet's own width, since above it the value stood
    // in the gap between the layouts, on the turned sheet's width written
    // there. Measured to the sheet's corner, its line keeps its distance
    // from the sheet whatever row the last blank is in.
    if (turned) AddCornerDimension(doc, false, sheet, 0, last, 2, CPoint3d(0, H / 10.0, 0), 0, made);
    else AddCornerDimension(doc, false, last, 1, sheet, 0, CPoint3d(0, H / -3.0, 0), 0, made);

    std::string report = job.material + CutReportLines(in, lay, turned);
    // The material cost of one blank becomes the document's parameter M, in
    // which the product's cost formula is evaluated.
    doc->AddParam("M", FormatString("%7.4f", lay.materialCost), nullptr, 0);
    productCost = doc->EvalExpression(job.costFormula.c_str());
    report += FormatString("Стоимость Изделия=%s=%8.4f\n", job.costFormula.c_str(), productCost).GetString();
    Add(doc, std::make_unique<CTextMulti>(report.c_str(), CPoint3d(0.15 * W, 0.85 * H + lift, 0),
                                          CPoint3d(W, 0.2 * H + lift, 0), 20),
        made);
    return report;
}

}  // namespace

void AddCornerDimension(CVexoDoc* doc, bool vertical, const CFigure* a, int ia, const CFigure* b, int ib,
                        const CPoint3d& shift, int count, std::vector<CFigure*>& made)
{
    if (!doc || !a || !b) return;
    std::unique_ptr<CDimension> d;
    if (vertical) d = std::make_unique<CDimensionVert>(Corner(a, ia), Corner(b, ib));
    else d = std::make_unique<CDimensionHor>(Corner(a, ia), Corner(b, ib));
    if (d->GetValue() == 0.0) return;  // nothing measured
    d->Drag(CPoint3d(0, 0, 0), shift, 0);
    d->m_TextUnder = CutCountLabel(count).c_str();
    Add(doc, std::move(d), made);
}

int DrawSheetCutting(CVexoDoc* doc, const CSheetCutJob& job, CSheetCutOutcome* outcome)
{
    if (!doc) return 1;
    CCutInput in;
    if (!ParseSheetSize(job.sheetSize, in.sheetWidth, in.sheetHeight) || !(in.sheetWidth > 0) ||
        !(in.sheetHeight > 0)) {
        ErrorBox("Неправильный формат габаритов Листа!");
        return 1;
    }
    in.blankWidth = std::ceil(job.blankWidth);
    in.blankHeight = std::ceil(job.blankHeight);
    in.allowance = job.allowance;
    in.count = job.count;
    in.allowTurn = job.allowTurn;
    in.pricePerM2 = job.pricePerM2;
    const double w = in.blankWidth, h = in.blankHeight, W = in.sheetWidth, H = in.sheetHeight;
    // A flat figure (a straight line) has no blank to cut.
    if (!(w > 0) || !(h > 0)) {
        ErrorBox("Заготовка не имеет размеров!");
        return 1;
    }
    if (std::floor(H / h) * std::floor(W / w) == 0 && std::floor(H / w) * std::floor(W / h) == 0) {
        ErrorBox("Габариты заготовки больше листа!");
        return 1;
    }

    CSheetCutOutcome local;
    CSheetCutOutcome& out = outcome ? *outcome : local;
    out = CSheetCutOutcome();
    out.upright = ComputeCutLayout(in, false);
    {
        LayerScope layer(doc, kCutLayerUpright);
        out.reportUpright = DrawLayout(doc, job, in, out.upright, false, 0.0, out.productCost, out.made);
    }
    int result = 0;
    if (std::floor(H / w) * std::floor(W / h) == 0) {
        result = 2;
    } else {
        out.turned = ComputeCutLayout(in, true);
        LayerScope layer(doc, kCutLayerTurned);
        out.reportTurned = DrawLayout(doc, job, in, out.turned, true, 1.2 * H, out.productCost, out.made);
    }
    if (!out.made.empty()) doc->WriteUndoCollected();
    return result;
}
