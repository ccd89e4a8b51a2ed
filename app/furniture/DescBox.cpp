/*
 * Shows the shared board dialog and, on OK, builds the board from the values that the data
 * exchange put into the CBoard half of the same object.
 */
#include "app/furniture/DescBox.h"

#include "app/boxes/ValueBoxes.h"
#include "document/vexodoc.h"

#include <memory>

namespace {
std::unique_ptr<CDescBox> g_DescBox;
}

CDescBox::CDescBox(CWnd* parent) : CDialog(IDD, parent) {}

void CDescBox::DoDataExchange(CDataExchange* dx)
{
    DDX_Text(dx, IDC_LENGTH, m_Length);
    DDX_Text(dx, IDC_WIDTH, m_Width);
    DDX_Text(dx, IDC_THICKNESS, m_BoardThickness);
}

void CDescBox::OnOK()
{
    if (!UpdateData(true)) return;
    EndDialog(IDOK);
    // The board goes into the active document, not the one passed to CmdFurnitureBoard; without
    // one, nothing is built.
    if (CVexoDoc* doc = GetActiveVexoDoc(false)) Build(doc);
}

CDescBox* GetDescBox()
{
    if (!g_DescBox) g_DescBox = std::make_unique<CDescBox>();
    return g_DescBox.get();
}

void DropDescBox() { g_DescBox.reset(); }

int CmdFurnitureBoard(CVexoDoc* doc)
{
    if (!doc) return 1;
    return RunModalBox(*GetDescBox()) == IDOK ? 0 : 1;
}
