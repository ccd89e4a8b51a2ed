// The assembly page CAssemblyPage (dialog 480), the last page of the
// docked tab bar: buttons that start the furniture generators, the
// assembly of two details by base planes, and the commands that update,
// extend and reverse groups.
#pragma once

#include "app/shell/ModellForm.h"
#include "platform/dialog.h"

class CFigure;
class CGroup;
class CGroupDynamic;
class CSelectPrim;
class CVexoDoc;

class CAssemblyPage : public CDialog, public CModellForm {
    DECLARE_DYNCREATE(CAssemblyPage)
public:
    static constexpr UINT IDD = 480;
    static constexpr UINT IDC_ASSEMBLE = 1799;
    static constexpr UINT IDC_RACK = 1800;
    static constexpr UINT IDC_FRAME = 1796;
    static constexpr UINT IDC_BASKET = 1032;
    static constexpr UINT IDC_CASSETTE = 1033;
    static constexpr UINT IDC_REVEAL = 1034;
    static constexpr UINT IDC_COLUMNS = 1801;
    static constexpr UINT IDC_UPDATE = 1234;
    static constexpr UINT IDC_ADD_TO_GROUP = 1827;
    static constexpr UINT IDC_DYNAMIC = 1828;
    static constexpr UINT IDC_REVERSE = 1829;
    static constexpr UINT IDC_EDGE_PROBE = 1496;
    static constexpr UINT IDC_EDGE = 1497;
    static constexpr UINT IDC_LOCAL_CS = 1616;

    using Button = PageButton;
    static const Button kButtons[14];
    static CString ToolTipText(UINT id);
    // Whether the button's command works in this program.
    static bool IsWorking(UINT id);

    CAssemblyPage();
    ~CAssemblyPage() override;

    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override;
    void OnButton(UINT id) override;
    // Presses a button as the user would; the press becomes Repeat.
    void Press(UINT id);

    BYTE m_Initialised = 0;
    UINT m_LastButton = 0;
};

// The assembly of two details by base planes (the page's "Assamble1" and
// the palette's hidden "Assembly"): the master and the second detail, then
// a plane of each for the first mating (the assembly group is made then),
// a plane of each for the second, a plane of the master and a point of
// the second for the third. The whole assembly is one undo step.
int CmdFurnitureAssemble(CVexoDoc* doc);
void WorkAssembleDetails(int flag, CVexoDoc* doc, void* view);
// A picked grouped solid's group re-applies its matings.
void WorkUpdateGroup(int flag, CVexoDoc* doc, void* view);
// A picked grouped figure, then another figure that joins its top group.
void WorkAddToGroup(int flag, CVexoDoc* doc, void* view);
// Turns a plain group into a dynamic one: a grouped solid or surface (its
// top group), a line as the axis, the driven part, then the motion from
// the "Group Dynamic" box. One undo step.
void WorkMakeDynamicGroup(int flag, CVexoDoc* doc, void* view);
// The group's members under a dynamic group that turns about (kind 0) or
// slides along (kind 1) the axis line by value; the plain group leaves the
// document and is destroyed. Null, with nothing changed, when the axis is
// no line.
CGroupDynamic* MakeDynamicGroup(CVexoDoc* doc, CGroup* plain, const CSelectPrim& axis, double value,
                                CFigure* driven, DWORD kind);
// A picked figure's top dynamic group runs its motion the other way.
void WorkReverseDynamic(int flag, CVexoDoc* doc, void* view);
// A picked figure gets the coordinate system of three points typed or
// clicked in the point box: the origin, a point on X, a point in XY.
void WorkSetLocalCS(int flag, CVexoDoc* doc, void* view);
// Pick sequences that show what the picking finds and change nothing: a
// solid, its edge and vertex, then the same on a second solid ("Edge P");
// a solid and its edge ("Edge").
void WorkEdgeProbe(int flag, CVexoDoc* doc, void* view);
void WorkEdgePick(int flag, CVexoDoc* doc, void* view);
