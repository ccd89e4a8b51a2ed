// The floor panel CFloorBox (dialog 757): the modeless window in which the
// storeys of a house are edited in plan. It picks the current storey and a
// second one shown for reference, makes new storeys and edits their
// properties, draws walls point by point (typed into the point box or
// clicked), makes walls from lines, bends a wall's axis segment into an arc
// and shows the wall parameter box. While it is open the frame is in the
// floor module, the view looks straight down and only the current storey's
// walls show; closing it regenerates every storey's walls and slabs and
// gives each its visibility from before.
//
// CFloorEditBox (dialog 811) edits one storey's name, Z level, height and
// whether its ceiling is shown.
#pragma once

#include "geometry/point3d.h"
#include "geometry/selectprim.h"
#include "platform/dialog.h"

#include <memory>

class CFigure;
class CFloor;
class CRestoreData;
class CVexoDoc;
class CView3d;
class CWallBox;

class CFloorEditBox : public CDialog {
public:
    static constexpr UINT IDD = 811;
    static constexpr UINT IDC_NAME = 1080;
    static constexpr UINT IDC_LEVEL = 1847;
    static constexpr UINT IDC_HEIGHT = 1238;
    static constexpr UINT IDC_CEILING_HIDDEN = 1860;

    explicit CFloorEditBox(CFloor* floor, CWnd* parent = nullptr);
    void DoDataExchange(CDataExchange* dx) override;
    // The check box shows or hides the ceiling at once.
    void OnButton(UINT id) override;

    CString m_Name;
    CString m_Level = "0";
    CString m_Height = "2700";
    BOOL m_CeilingHidden = 0;
    CFloor* m_Floor = nullptr;
};

// The storey's properties in dialog 811; on OK the name, level and height
// are taken and the ceiling's visibility kept. True on OK.
bool EditFloorProperties(CFloor* floor);

class CFloorBox : public CDialog {
public:
    static constexpr UINT IDD = 757;
    static constexpr UINT IDC_CURRENT = 1777;
    static constexpr UINT IDC_VISIBLE = 1871;
    static constexpr UINT IDC_NEW_FLOOR = 1778;
    static constexpr UINT IDC_PROPERTIES = 1779;
    static constexpr UINT IDC_DIMENSIONS = 1861;
    static constexpr UINT IDC_NEW_WALL = 1032;
    static constexpr UINT IDC_WALL_FROM_LINE = 1781;
    static constexpr UINT IDC_WALL_PARAMS = 1851;
    static constexpr UINT IDC_TO_ARC = 1790;
    static constexpr UINT IDC_TO_BEZIER = 1036;

    explicit CFloorBox(CVexoDoc* doc);
    ~CFloorBox() override;

    void DoDataExchange(CDataExchange* dx) override;
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnButton(UINT id) override;
    void OnControlChange(UINT id) override;

    void Open();
    void FillCombos();
    // The storey at the index in the document's storeys; with none,
    // "No Active floor!" and null.
    CFloor* GetCurrentFloor();
    CFloor* GetVisibleFloor();
    // Makes the wall parameter box on first use, writes the height and
    // shows it when asked.
    void ShowWallBox(double height, bool show);
    CWallBox* GetWallBox() { return m_WallBox.get(); }

    // The commands of the panel's buttons.
    void NewFloor();
    void NewWall();
    void WallFromLine();
    void SegmentToArc();
    void SegmentToBezier();
    // A point of the wall chain arrived (typed or clicked).
    void AddWallPoint(CView3d* view);
    // The first point of a chain arrived.
    void StartChain(CView3d* view);
    // A wall being drawn is finished and forgotten; the parameter box hides.
    void FinishWallInput();
    // The chain's point request was cancelled (Esc): the walls drawn so far
    // stay, the last one is finished and the storey's walls get their solids.
    void EndChain();
    // A command of the document ended. A chain whose point request is still
    // bound to the point box goes on (a typed point ends the input before it
    // arrives; Esc ends the chain itself); any other chain is finished. The
    // panel closed, the walls' grips go.
    void CommandEnded();

    CVexoDoc* m_pDoc = nullptr;
    int m_CurrentFloor = 0;
    int m_VisibleFloor = 0;
    CPoint3d m_PrevPoint;
    CPoint3d m_Point;
    double m_WallHeight = 2700.0;
    // The previous wall of the chain; an undo may take it away, so it is
    // used only while the storey still holds it (ChainWall).
    CFigure* m_Previous = nullptr;
    BYTE m_Active = 0;
    BOOL m_AddDimensions = 1;
    // The wall and point picked by the first click of "Прямая->Дуга".
    CFigure* m_ArcWall = nullptr;
    // The newest undo step when the panel opened: a newer one at its close
    // is the panel's own.
    const CRestoreData* m_StepAtOpen = nullptr;
    CPoint3d m_ArcPick;

private:
    void Close();
    // m_Previous while it is still a wall of the document; null (and the
    // chain forgotten) once an undo took it away.
    CFigure* ChainWall();
    void SetChainWall(CFigure* wall);
    // True while the 2D point box asks this document for a chain's point.
    bool ChainAsksPoint() const;
    void AskNextPoint(CView3d* view);
    std::unique_ptr<CWallBox> m_WallBox;
    CPartID m_PreviousPart;
    DWORD m_PreviousId = 0;
};

// The document's floor panel, made on first use and kept while the document
// lives; opening shows it.
CFloorBox* GetFloorBox(CVexoDoc* doc);
CFloorBox* OpenFloorBox(CVexoDoc* doc);
// Before the document is saved: an open panel ends its editing as its OK
// does, so the file gets the storeys regenerated and every figure shown as
// before the editing (the panel hides all but the walls).
void CommitFloorBox(CVexoDoc* doc);
// The document closes: its panel goes.
void DropFloorBox(CVexoDoc* doc);
// A command of the document ended: its panel, when it has one, hears of it
// (CFloorBox::CommandEnded); a document without a panel is left alone.
void FloorBoxCommandEnded(CVexoDoc* doc);
