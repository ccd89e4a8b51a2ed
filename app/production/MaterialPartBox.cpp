/*
 * Draws a rectangular blank around the selection or the whole model, with an optional label and
 * order log entry. CmdMaterialPart measures the extent, shows the kept dialog, rounds and widens
 * the rectangle, adds the figures and records their undo. The log entry comes last and is made
 * from the finished frame, so a failure there leaves the drawing in place.
 */
#include "app/production/MaterialPartBox.h"

#include "annotation/text.h"
#include "app/boxes/ValueBoxes.h"
#include "app/shell/VexoApp.h"
#include "curves/figures/linefig.h"
#include "document/draw_options.h"
#include "document/selection.h"
#include "document/vexodoc.h"
#include "platform/messages.h"
#include "production/material_order.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

// m_MaterialIndex is a position in this list, so the order must agree with the dialog's default
// index and name.
const char* const kMaterialPartMaterials[11] = {"Акрил",  "ПВХ",   "Полистирол", "Дюраль", "Сталь",    "Дерево",
                                                "Латунь", "ДСП",   "Текстолит",  "Dibond", "Пенопласт"};

namespace {

std::unique_ptr<CMaterialPartBox> g_Box;

}  // namespace

bool CMaterialPartBox::OnInitDialog()
{
    // Filling only an empty list avoids doubled lines, and doing it before the base call gives
    // DDX_CBIndex a line to select.
    if (auto* combo = static_cast<CComboBox*>(GetDlgItem(IDC_MATERIAL)); combo && combo->GetCount() == 0)
        for (const char* m : kMaterialPartMaterials) combo->AddString(m);
    return CDialog::OnInitDialog();
}

void CMaterialPartBox::DoDataExchange(CDataExchange* dx)
{
    DDX_CBIndex(dx, IDC_MATERIAL, m_MaterialIndex);
    DDX_Text(dx, IDC_THICK, m_Thick);
    DDX_Text(dx, IDC_OFFSET, m_Offset);
    DDX_Check(dx, IDC_LEFT, m_Left);
    DDX_Check(dx, IDC_RIGHT, m_Right);
    DDX_Check(dx, IDC_TOP, m_Top);
    DDX_Check(dx, IDC_BOTTOM, m_Bottom);
    DDX_Check(dx, IDC_TEXT, m_CreateText);
    DDX_Check(dx, IDC_SAVE, m_SaveToLog);
}

void CMaterialPartBox::OnOK()
{
    // The name is read while the list still exists, before the base call closes the dialog. With
    // nothing selected, the former name stays.
    if (auto* combo = static_cast<CComboBox*>(GetDlgItem(IDC_MATERIAL)); combo && combo->GetCurSel() >= 0)
        m_Material = combo->GetLBText(combo->GetCurSel());
    CDialog::OnOK();
}

CString CMaterialPartBox::GetMaterialText() const { return MaterialPartText(m_Material, m_Thick); }

int CMaterialPartBox::SaveOrderLine(const CFigure* outline, const CString& name, const CString& logPath) const
{
    // An empty line means there is nothing to write and counts as a failure; otherwise the result
    // of the append is returned.
    const std::string line = MaterialOrderLineFor(outline, name, m_Material, m_Thick);
    if (line.empty()) return 1;
    return AppendMaterialOrder(logPath.GetString(), line);
}

CMaterialPartBox& MaterialPartBox()
{
    if (!g_Box) g_Box = std::make_unique<CMaterialPartBox>();
    return *g_Box;
}

void DropMaterialPartBox() { g_Box.reset(); }

CFigure* CmdMaterialPart(CVexoDoc* doc)
{
    if (!doc) return nullptr;
    double x0, x1, y0, y1;
    // The extent is checked before the dialog opens, so the user is not asked for settings when
    // there is nothing to frame. The four bounds are set only if this succeeds.
    if (!PlanExtentOfSelectionOrScene(doc, x0, x1, y0, y1)) return nullptr;
    CMaterialPartBox& box = MaterialPartBox();
    if (RunModalBox(box) != IDOK) return nullptr;
    // The allowance is an expression evaluated by the document; a result that is not finite would
    // spoil the corners, so it ends the command before anything is drawn.
    const double allowance = doc->EvalExpression(box.m_Offset);
    if (!std::isfinite(allowance)) {
        ErrorBox(FormatString("Припуск: %s", box.m_Offset.GetString()).GetString());
        return nullptr;
    }
    // The blank is whole millimetres, rounded outwards, then widened by the
    // allowance on the sides that get it.
    x0 = std::floor(x0) - (box.m_Left ? allowance : 0.0);
    y0 = std::floor(y0) - (box.m_Bottom ? allowance : 0.0);
    x1 = std::ceil(x1) + (box.m_Right ? allowance : 0.0);
    y1 = std::ceil(y1) + (box.m_Top ? allowance : 0.0);
    // The fifth point repeats the first to close the rectangle. With x from 10.3 to 200.6 and an
    // allowance of 10 on both sides, the frame runs from 0 to 211; without the left side it starts
    // at 10.
    CPoint3d pts[5] = {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}, {x0, y0, 0}};
    auto* frame = new CLineFig(pts, 5);
    frame->m_Name = "Preform frame";
    // A refused figure still belongs to this function and must be deleted here.
    if (doc->AddFigure(frame) != 0) {
        delete frame;
        return nullptr;
    }
    CText* label = nullptr;
    if (box.m_CreateText) {
        label = new CText(box.GetMaterialText(), CPoint3d(0.5 * (x0 + x1), 0.5 * (y0 + y1), 0),
                          static_cast<int>(GetDraftOptions().sizeTextDefault), 0);
        // A refused label is dropped and the frame stays; the null pointer then selects the undo
        // record for the frame alone.
        if (doc->AddFigure(label) != 0) {
            delete label;
            label = nullptr;
        }
    }
    // Both figures go into one record, so a single undo takes back the frame together with its
    // label.
    if (label) doc->WriteUndoPair(frame, 2, label, 2);
    else doc->WriteUndo(frame, 2);
    doc->RedrawActiveView();
    // Cancelling the name or having no log path skips the entry without a message; the blank stays
    // drawn and is still returned.
    if (box.m_SaveToLog) {
        CNameBox name("");
        if (RunModalBox(name) == IDOK) {
            CVexoApp* app = GetVexoApp();
            const CString log = app ? app->GetMaterialLogFile() : CString();
            // A log the user was asked for but that cannot be written is
            // said, so the order is not lost unnoticed.
            if (!log.IsEmpty() && box.SaveOrderLine(frame, name.m_Text, log) != 0)
                ErrorBox(FormatString("Заказ не записан в файл\n%s", log.GetString()).GetString());
        }
    }
    return frame;
}
