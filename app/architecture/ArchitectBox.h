// The architecture palette CArchitectBox (dialog 580), the first page of the
// docked tab bar: a column of bitmap buttons from which every building
// command starts. Each button's command comes from the palette's table; a
// button without one stays disabled until its command is built.
#pragma once

#include "app/shell/ModellForm.h"
#include "platform/dialog.h"

#include <memory>

class CLineFig;
class CSmartLine;
class CVexoDoc;

class CArchitectBox : public CDialog, public CModellForm {
    DECLARE_DYNCREATE(CArchitectBox)
public:
    static constexpr UINT IDD = 580;
    static constexpr UINT IDC_WALL = 1631;
    static constexpr UINT IDC_SKETCH = 1651;
    static constexpr UINT IDC_UPDATE = 1491;
    static constexpr UINT IDC_FLOOR = 1848;
    static constexpr UINT IDC_HOLE_CONTOUR = 1677;
    static constexpr UINT IDC_STAIRS = 1647;
    static constexpr UINT IDC_SPIRAL_STAIRS = 1877;
    static constexpr UINT IDC_BOARD = 1830;
    static constexpr UINT IDC_TUMBA = 1896;
    static constexpr UINT IDC_TABLE = 1715;
    static constexpr UINT IDC_ASSEMBLY = 1714;
    static constexpr UINT IDC_CABINET = 1704;
    static constexpr UINT IDC_WALL_CABINET = 1786;
    static constexpr UINT IDC_HOLE = 1633;
    static constexpr UINT IDC_HOLE_ARCH = 1676;
    static constexpr UINT IDC_DOOR_WALL = 1723;
    static constexpr UINT IDC_DOOR = 1652;
    static constexpr UINT IDC_COLUMN = 1801;
    static constexpr UINT IDC_WINDOW_IN_WALL = 1634;
    static constexpr UINT IDC_WINDOW = 1724;
    static constexpr UINT IDC_SKIRTING = 1846;
    static constexpr UINT IDC_TILE = 1772;
    static constexpr UINT IDC_FENCE = 1833;
    static constexpr UINT IDC_RAILING = 1887;
    static constexpr UINT IDC_ROOF = 1773;
    static constexpr UINT IDC_PORTAL_ROOF = 1774;
    static constexpr UINT IDC_ROOF_BY_POINTS = 1849;
    static constexpr UINT IDC_DORMER = 1794;

    using Button = PageButton;
    static const Button kButtons[29];
    // The tool tip of a control ("Architector Page" for one without its own).
    static CString ToolTipText(UINT id);
    static bool IsWorking(UINT id);

    CArchitectBox();
    ~CArchitectBox() override;

    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override;
    void OnButton(UINT id) override;
    // Presses a button as the user would. Every command but "Эскиз" becomes
    // the document's Repeat action. The first press activates the palette.
    void Press(UINT id);
    // The palette's activation: the first one with a document lengthens the
    // document's axes to 1500 and shows the view from above over x and y
    // from -1000 to 9000, where a house is drawn; later ones change nothing.
    void Activate();

    short m_OpeningKind = 0;
    BYTE m_Initialised = 0;
    UINT m_LastButton = 0;
    bool m_ViewPrepared = false;

private:
    void InitButtons();
};

// The palette's commands on a document; 0 when started or done.
using ArchitectCommand = int (*)(CVexoDoc* doc);
ArchitectCommand FindArchitectCommand(UINT id);

// "Нар. Стена": the floor panel opens and wall drawing starts.
int CmdArchitectWall(CVexoDoc* doc);
// "Эскиз": the floor panel opens.
int CmdArchitectFloorPanel(CVexoDoc* doc);
// "Update": the selected solids re-run their history; without a selection
// the next click names the solid.
int CmdArchitectUpdate(CVexoDoc* doc);
void WorkArchitectUpdate(int flag, CVexoDoc* doc, void* view);
// "Пол": a slab extruded from a closed polyline or sketch.
int CmdArchitectFloorSlab(CVexoDoc* doc);
void WorkArchitectFloorSlab(int flag, CVexoDoc* doc, void* view);
// "Hole SL": a click on a solid's face, then one on a closed contour: the
// solid gets a hole through it along the contour.
int CmdArchitectHoleByContour(CVexoDoc* doc);
void WorkArchitectHoleByContour(int flag, CVexoDoc* doc, void* view);
// "Доска": the board dialog of the furniture area, through its command.
int CmdArchitectBoard(CVexoDoc* doc);
int CmdArchitectTumba(CVexoDoc* doc);
// The desk and the assembly of two details by base planes are the
// furniture area's commands.
int CmdArchitectTable(CVexoDoc* doc);
int CmdArchitectAssembly(CVexoDoc* doc);
// "Шкаф" and "Шкаф 2": the kitchen cabinet dialogs of the furniture area.
int CmdArchitectCabinet(CVexoDoc* doc);
int CmdArchitectWallCabinet(CVexoDoc* doc);
// A polyline as a smart line, not yet in the document; null (reported)
// when the polyline gives no segment.
std::unique_ptr<CSmartLine> SketchFromPolyline(CLineFig* polyline);
// The smart line takes the polyline's place and layer; both changes go to
// the open undo group. The line as added, or null (reported).
CSmartLine* ReplacePolylineBySketch(CVexoDoc* doc, CLineFig* polyline, std::unique_ptr<CSmartLine> line);
// The thickness "Пол" offers (the last one given, first "100").
CString& FloorSlabThickness();
