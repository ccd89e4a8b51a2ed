/*
 * Turns typed sizes or typed factors into scale factors and applies them to the selected figures.
 * Attach has to come before the box is shown: it stores the document and the centre, measures the
 * selection and fills the size texts. The size buttons go through BySizes, while OK parses the
 * factor text; both set m_Kx and m_Ky and finish in Apply.
 */
#include "app/boxes/Zoom2DBox.h"

#include "app/boxes/BoxInput.h"
#include "document/figure.h"
#include "document/vexodoc.h"
#include "geometry/selectprim.h"
#include "geometry/textfunc.h"
#include "platform/cstring.h"

#include <cstring>
#include <vector>

void CZoom2DBox::DoDataExchange(CDataExchange* dx)
{
    DDX_Check(dx, IDC_PROPORTIONAL, m_Proportional);
    DDX_Text(dx, IDC_SIZE_X, m_TextX);
    DDX_Text(dx, IDC_SIZE_Y, m_TextY);
    DDX_Text(dx, IDC_FACTORS, m_TextK);
}

bool CZoom2DBox::OnInitDialog()
{
    const bool result = CDialog::OnInitDialog();
    // Comes after the base call, since the buttons must exist and m_Proportional must be settled.
    ShowSizeButtons();
    return result;
}

// Proportional: a size in X or in Y; otherwise both sizes at once.
void CZoom2DBox::ShowSizeButtons()
{
    const bool p = m_Proportional != 0;
    if (CWnd* w = GetDlgItem(IDC_BY_X)) w->ShowWindow(p ? SW_SHOW : SW_HIDE);
    if (CWnd* w = GetDlgItem(IDC_BY_Y)) w->ShowWindow(p ? SW_SHOW : SW_HIDE);
    if (CWnd* w = GetDlgItem(IDC_BY_XY)) w->ShowWindow(p ? SW_HIDE : SW_SHOW);
}

void CZoom2DBox::Attach(CVexoDoc* doc, const CPoint3d& centre)
{
    m_pDoc = doc;
    m_Centre = centre;
    // The sizes stay zero when nothing measurable is selected, which BySizes turns into a factor
    // of 1.
    m_SizeX = m_SizeY = m_SizeZ = 0;
    if (doc) {
        CBoundBox box;
        std::vector<CFigure*> figures;
        doc->GetSelectedFigures(figures);
        for (CFigure* f : figures) {
            if (f->m_Type == FIG_TYPE_DIB || f->m_Type == FIG_TYPE_DIMENSION) continue;
            // Some figures start the box they are given afresh: each gets
            // its own, and the union is taken.
            CBoundBox one;
            f->GetBoundBoxCS(CPoint3d(1, 0, 0), CPoint3d(0, 1, 0), CPoint3d(0, 0, 1), one);
            if (one.IsEmpty()) continue;
            box.AddPoint(CPoint3d(one.XMin, one.YMin, one.ZMin));
            box.AddPoint(CPoint3d(one.XMax, one.YMax, one.ZMax));
        }
        if (!box.IsEmpty()) {
            // Figures spanning X from 2 to 5 and from 4 to 10 give a union of 2 to 10, so the size
            // is 8.
            m_SizeX = box.XMax - box.XMin;
            m_SizeY = box.YMax - box.YMin;
            m_SizeZ = box.ZMax - box.ZMin;
        }
    }
    m_TextX = FormatString("%10.3lf", m_SizeX);
    m_TextY = FormatString("%10.3lf", m_SizeY);
}

void CZoom2DBox::Apply()
{
    if (!m_pDoc || m_pDoc->GetNumSelection() == 0) return;
    // Scaling in plan leaves Z alone, whatever m_Kz held before.
    m_Kz = 1.0;
    // The undo record and the figure list are both taken from the selection, so it is emptied
    // last. Images and dimensions, left out of the measuring, are scaled as well.
    m_pDoc->WriteUndoScale(&m_pDoc->m_Selection, m_Centre, m_Kx, m_Ky, m_Kz);
    std::vector<CFigure*> figures;
    m_pDoc->GetSelectedFigures(figures);
    for (CFigure* f : figures) f->Scale(m_Centre, m_Kx, m_Ky, m_Kz);
    m_pDoc->FreeSelected();
}

void CZoom2DBox::BySizes(int which)
{
    if (!UpdateData(true)) return;
    EndDialog(IDOK);
    const double x = EvalTypedValue(m_pDoc, m_TextX.GetString());
    const double y = EvalTypedValue(m_pDoc, m_TextY.GetString());
    // New size over old: 12 typed for a width of 8 gives 1.5. A selection flat in one direction
    // keeps 1 there, which avoids a division by zero.
    m_Kx = m_SizeX != 0 ? x / m_SizeX : 1.0;
    m_Ky = m_SizeY != 0 ? y / m_SizeY : 1.0;
    // The pressed button's factor is used for both axes and the other text has no effect.
    if (m_Proportional && which == 0) m_Ky = m_Kx;
    if (m_Proportional && which == 1) m_Kx = m_Ky;
    Apply();
}

void CZoom2DBox::OnButton(UINT id)
{
    switch (id) {
    case IDC_PROPORTIONAL:
        m_Proportional = IsDlgButtonChecked(IDC_PROPORTIONAL) ? 1 : 0;
        ShowSizeButtons();
        return;
    case IDC_BY_X: BySizes(0); return;
    case IDC_BY_Y: BySizes(1); return;
    case IDC_BY_XY: BySizes(2); return;
    default: CDialog::OnButton(id);
    }
}

void CZoom2DBox::OnOK()
{
    if (!UpdateData(true)) return;
    EndDialog(IDOK);
    CString text = m_TextK;
    char* tokens[2] = {nullptr, nullptr};
    // strtok writes into the text it splits, so it gets a copy with the terminator. The tokens
    // point into this buffer, which must live until they are evaluated.
    std::vector<char> buffer(text.GetString(), text.GetString() + text.GetLength() + 1);
    int n = 0;
    for (char* t = std::strtok(buffer.data(), " \t"); t && n < 2; t = std::strtok(nullptr, " \t")) tokens[n++] = t;
    if (n == 0) return;
    m_Kx = EvalTypedValue(m_pDoc, tokens[0]);
    const double ky = n > 1 ? EvalTypedValue(m_pDoc, tokens[1]) : 0.0;
    // "2 0.5" gives 2 and 0.5; "2" alone, or "2 0", gives 2 for both. A third word is ignored.
    m_Ky = ky != 0 ? ky : m_Kx;
    Apply();
}
