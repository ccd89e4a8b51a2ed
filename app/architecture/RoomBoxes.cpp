/*
 * Runs two modal dialogs and builds from their values: a room of walls with a window in one of
 * them, or a single column. Each command returns 0 once something is built and 1 on a null
 * document, a cancelled dialog or a failed build. Only the room command is registered with the
 * document here.
 */
#include "app/architecture/RoomBoxes.h"

#include "app/boxes/ValueBoxes.h"
#include "architecture/column.h"
#include "architecture/room.h"
#include "document/vexodoc.h"
#include "solids/solid.h"
#include "view3d/window/View3d.h"

#include <cstdlib>
#include <memory>

namespace {

constexpr UINT kCmdCreateRoom = 33250;

// Text that does not begin with a number gives 0, and anything after the number is dropped: "12x"
// reads as 12.
double Number(const CString& text) { return std::atof(text.GetString()); }

}  // namespace

// ---- CRoomBox -------------------------------------------------------------------------------

CRoomBox::CRoomBox(CWnd* parent) : CDialog(IDD, parent) {}

void CRoomBox::DoDataExchange(CDataExchange* dx)
{
    DDX_Text(dx, IDC_LENGTH, m_Length);
    DDX_Text(dx, IDC_WIDTH, m_Width);
    DDX_Text(dx, IDC_HEIGHT, m_Height);
}

int CRoomBox::BuildRoom(CVexoDoc* doc)
{
    if (!doc) return 1;
    RoomWalls walls;
    // The global BuildRoom needs its "::", as this method hides it. A nonzero result stops here
    // only when walls[3], which takes the window, is null.
    if (::BuildRoom(doc, Number(m_Length), Number(m_Width), Number(m_Height), &walls) != 0 && !walls.walls[3]) {
        doc->RedrawActiveView();
        return 1;
    }
    if (CView3d* view = doc->GetView3d()) view->LeavePlaneMode();
    doc->RedrawActiveView();
    AddWindowToWall(doc, walls.walls[3]);
    doc->RedrawActiveView();
    return 0;
}

// ---- CColumnBox -----------------------------------------------------------------------------

CColumnBox::CColumnBox(CWnd* parent) : CDialog(IDD, parent) {}

void CColumnBox::DoDataExchange(CDataExchange* dx)
{
    DDX_Text(dx, IDC_HEIGHT, m_Height);
    DDX_Text(dx, IDC_THICKNESS, m_Thickness);
    DDX_CBIndex(dx, IDC_SECTION, m_Section);
}

bool CColumnBox::OnInitDialog()
{
    // Filled before the base call, whose data exchange selects the entry at m_Section: 0 is the
    // square, 1 the circle.
    if (auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(IDC_SECTION))) {
        combo->ResetContent();
        for (const char* item : {"Квадрат", "Круг"}) combo->AddString(item);
    }
    CDialog::OnInitDialog();
    return true;
}

CColumnBox& ProgramColumnBox()
{
    // Lives across calls, so the column dialog reopens with its last values.
    static CColumnBox box;
    return box;
}

// ---- Commands -------------------------------------------------------------------------------

int CmdCreateRoom(CVexoDoc* doc)
{
    if (!doc) return 1;
    CRoomBox box;
    if (RunModalBox(box) != IDOK) return 1;
    return box.BuildRoom(doc);
}

int CmdArchitectColumn(CVexoDoc* doc)
{
    if (!doc) return 1;
    CColumnBox& box = ProgramColumnBox();
    if (RunModalBox(box) != IDOK) return 1;
    CSolid* column = BuildColumn(doc, box.m_Thickness.GetString(), box.m_Height.GetString(), box.m_Section);
    if (!column) return 1;
    if (CView3d* view = doc->GetView3d()) column->RefreshForView(view);
    doc->RedrawActiveView();
    return 0;
}

void RegisterRoomCommands(CVexoDoc* doc)
{
    if (!doc || doc->HasCommand(kCmdCreateRoom)) return;
    doc->OnCommand(kCmdCreateRoom, [doc] { CmdCreateRoom(doc); });
}
