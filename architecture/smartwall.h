// CSmartWall: the parametric wall of a storey.
//
// A wall is a group whose first member is its solid (built by a "Wall 2"
// step that refers back to the wall) and whose further members are the
// windows and doors set into it. The wall keeps its plan geometry itself:
// the axis m_Gener (a smart line it owns), the two face lines derived from
// the axis by thickness and axis side, the joins at both axis ends, and the
// display data the storey's regeneration derives from them: face spans cut
// where other walls butt into a face, butt-joint records, and closed plan
// outlines (one per axis segment) with the openings cut out.
//
// References that name a line of a wall (picks, grips, span dimensions)
// carry the wall's id and part, IsSubFigure 1 and the line selector in
// SubKind: 0 the axis, 1 the right face, 2 the left face, 3 a left face span,
// 4 a right face span. For the axis and faces SubIndex is the segment id and
// Index the point index within the segment, as the lines' own knot
// references have them; for spans SubIndex is the span number and Index
// says start (0) or end (other).
//
// Join references (m_JoinRefBeg, m_JoinRefEnd) name the joined wall's axis
// knot: its id and part, Kind 10, SubIndex the segment id, Index the point
// index (0 the first point, the point count minus 1 the last), IsSubFigure 0.
//
// The storey regenerates its walls pass by pass; every pass runs over all
// walls before the next one starts (RegenerateWalls below).
#pragma once

#include "document/group.h"
#include "geometry/point3d.h"
#include "geometry/selectprim.h"

#include <string>
#include <vector>

class CFloor;
class CDrawDC;
class CLine;
class CLinkLine;
class CMaterial;
class CParametr;
class CParamDataWall;
class CSmartLine;
class CSolid;
class CTechnology;

// Where the end cap of a wall A meets a face line of wall B, kept by B.
struct BUTT_JOINT {
    WORD valid = 0;  // 1 when both of A's face lines cross B's face line
    int reserved1 = 0;
    int reserved2 = 0;
    CPoint3d left;   // A's left face line on B's face
    CPoint3d right;  // A's right face line on B's face
    CPoint3d axis;   // A's axis on B's face
    double key = 0.0;  // position along B's face of the middle of A's cap
};

// One entry of the corner list a wall builds while mitring its faces.
struct CCornerParameter {
    int reserved[3] = {0, 0, 0};
    class CSmartWall* wall = nullptr;
    int kind = 0;  // 1-4, see m_JoinKindBeg / m_JoinKindEnd
};

// Line selectors of wall references (kept in CSelectPrim::SubKind).
enum WallLineSelector : int {
    kWallAxis = 0,
    kWallRightFace = 1,
    kWallLeftFace = 2,
    kWallLeftSpan = 3,
    kWallRightSpan = 4,
};

class CSmartWall : public CGroup {
    DECLARE_SERIAL(CSmartWall)
public:
    // Plan tolerances: coincident points and axis-parallel segments; the
    // shortest kept face-span segment; mitre ends and positions on a line.
    static constexpr double kPointTolerance = 0.0003;
    static constexpr double kShortSpanLink = 0.001;
    static constexpr double kMitreTolerance = 0.01;

    CSmartWall();
    // A wall around an existing wall solid (gables, dormers); null gives an
    // empty wall.
    explicit CSmartWall(CFigure* solid);
    // A wall of a storey.
    CSmartWall(double height, double thickness, double baseLevel, int axisSide);
    CSmartWall(const CSmartWall&) = delete;
    CSmartWall& operator=(const CSmartWall&) = delete;
    ~CSmartWall() override;

    // The class-wide wall material.
    static CMaterial* WallMaterial();

    // ---- Figure interface ----------------------------------------------------
    void Serialize(CArchive& ar) override;
    int CopyFrom(const CFigure* src) override;
    // A copy that keeps the id stands for this very wall (an undo copy): it
    // keeps the joins too, so that the storey relinks it as it was.
    CFigure* Clone(BOOL keepId) override;
    void Draw2D(CView2d* view, CDC* dc, double x0, double y0, double k, double k2) override;
    void Draw3D(CView3d* view) override;
    void DrawName(CWnd* window) override;
    double DistanceInView(const CPoint3d& p, CView3d* view) override;
    void GetBoundBoxCS(const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z, CBoundBox& box) override;
    void Move(const CPoint3d& dir, double t) override;
    void AppendInfo(CMemFile* file) override;
    double PickLineInView(const CPoint3d& p, CView3d* view, CSelectPrim* prim) override;
    int GetLine(const CSelectPrim* prim, CPoint3d& a, CPoint3d& b) override;
    double PickPoint(const CPoint3d& p, CSelectPrim* prim) override;
    double PickPointInView(const CPoint3d& p, CView3d* view, CSelectPrim* prim) override;
    int GetPoint(const CSelectPrim* prim, CPoint3d& out) override;
    BOOL IsEmpty() override;
    void EditProperties() override;
    int MoveKnot(const CSelectPrim* prim, const CPoint3d& p, CView3d* view) override;
    int CrossPointsXY(const LINE_2P& segment, CPoint3d** points) override;
    int CrossPointsLine(const LINE_2P& line, CPoint3d** points) override;
    int UpdateFunction(int* failingStep) override;
    // A thickness, height or axis side changed in the wall step's
    // parameters: the storey's walls join again and the solids, with
    // the openings and what hangs in them, are built anew.
    int UpdateByParams() override;
    CFigure* GetSubFigure(const CSelectPrim* prim) override;
    void NearestPoint(const CPoint3d& p, CPoint3d& out) override;

    // ---- Group interface -----------------------------------------------------
    CGroup* CreateNew() override;
    int EditParams() override;
    // Points the solid's opening steps at this wall's own windows and doors
    // (after a group copy): "Window in Wall" steps take the window members
    // in order, "Door in Wall" and "Hole" steps the door members. 1 when
    // there is no solid or more opening steps than members of their kind.
    int Relink() override;

    // After the document is loaded (the storey runs it for each wall): the
    // thickness, side and base level from the solid's wall record, the
    // solid told it belongs to this wall, the joined walls found by their
    // references, the openings collected, the axis re-solved and the plan
    // outline made.
    void RelinkAfterLoad();

    // ---- Accessors -------------------------------------------------------------
    CSmartLine* GetGener();
    CSolid* GetSolid();
    double GetThickness();
    double GetBaseLevel();
    CFloor* GetFloor();
    int GetAxisSide() const { return m_AxisSide; }
    bool IsJoinedBeg() const { return m_IsTouchBeg || m_JoinKindBeg != 0; }
    bool IsJoinedEnd() const { return m_IsTouchEnd || m_JoinKindEnd != 0; }
    bool IsAxisClosed();
    bool HasNoAxis() const;
    void ReplaceAxis(CSmartLine* axis);
    void SetAxisFromSegment(const CLinkLine* segment);
    void CenterAxis(bool withGrips);
    // One axis segment per click of the storey's wall drawing: 1 when the
    // axis closed or the new end joined or touched another wall (the
    // drawing then ends), else 0.
    int AddAxisSegment(const CPoint3d* from, const CPoint3d* to, bool addDimension);
    CSmartLine* GetOffsetRight() const { return m_OffsetRight; }
    CSmartLine* GetOffsetLeft() const { return m_OffsetLeft; }

    // ---- The solid ---------------------------------------------------------------
    // The solid made for a new wall of the storey (its "Wall 2" step
    // records thickness and height as document parameters).
    int CreateSolid(CFloor* floor);
    // Makes now, in the storey's table, the thickness and height parameters
    // the wall's solid is to be built with: a wall drawn in the floor panel
    // gets its solid when its chain ends, and its parameters belong to the
    // undo step that drew it, as the wall does.
    void ReserveSolidParams();
    int RebuildIfDirty(CFloor* floor);
    int RebuildIfMarked(CFloor* floor) { return RebuildIfDirty(floor); }
    // The solid's faces made afresh from the face lines (the body of the
    // "Wall 2" step): side faces along every face line segment, bottom and
    // top ruled between the face lines, end caps when the axis is open.
    // Opening steps are not run. 0, or 1 (reported).
    static int BuildWallBody(CSolid* solid, CSmartWall* wall, double level, CParametr* thick, CParametr* height,
                             int alignment, int material, int op);

    // ---- Joins and regeneration ----------------------------------------------------
    int FindJoins();
    bool JoinBeg(CSmartWall* other, bool strict);
    bool JoinEnd(CSmartWall* other, bool strict);
    void Unjoin(CSmartWall* other);
    // The wall `gone` left the storey: every join of this wall that names
    // it, by pointer or by reference, is dropped, and the solid is marked
    // for rebuilding when a join went or the two walls' plans meet (a free
    // end gets its cap again, a butting end its own face). True when a
    // join was dropped.
    bool ForgetWall(const CSmartWall* gone);
    // After an undo put this wall back with its joins as they were: each
    // joined wall that has let go of it takes the join back at its own end
    // (when that end is still free; otherwise this wall's join is dropped),
    // so that both walls name each other again.
    void RestoreJoinsBack();
    // Names again, from the join kinds, the end knots of the joined walls'
    // axes: a segment bent into an arc or a Bezier curve takes another id
    // or more points, and a reference kept from the join would then name no
    // knot, or one that is no end of that axis.
    void RefreshJoinRefs();
    bool TestTouchBeg(CSmartWall* other);
    bool TestTouchEnd(CSmartWall* other);
    bool ContinueFrom(CSmartWall* previous);
    void UpdateAxisAndOpenings();
    void RefreshAxis() { UpdateAxisAndOpenings(); }
    void ClearTouches();
    int CreateOffsets();
    void UpdateOffsets();
    void ClearDerived();
    void RebuildWithFloor();
    void JoinCorners();
    void FindCoincidentJoins();
    void JoinOffsetsAtCorner(const CCornerParameter& corner);
    int ExtendToTouchedWalls();
    void TrimByCrossingWalls();
    void TrimOffsetsTo(CSmartLine* face);

    // ---- Butt joints and face spans ------------------------------------------------
    void RecordButtJoints();
    void FindTouches() { RecordButtJoints(); }
    void SortButts();
    void SortCorners() { SortButts(); }
    int BuildFaceSpans();
    int BuildCornerPieces() { return BuildFaceSpans(); }
    void AddSpanDimensions();
    void ShowSpanDimensions();
    void HideSpanDimensions();

    // ---- Openings and plan outline ---------------------------------------------------
    bool CollectWindows();
    bool CollectDoors();
    void EditWindow(CFigure* window);
    void EditDoor(CFigure* door);
    bool UpdatePlanOutline();
    void DrawPlanOutline3D(CLine* outline);
    // One plan outline as a polygon hatched with diagonals (hatch style 2)
    // in the wall's colour (inverted while highlighted), without an outline
    // of its own: each point at ((x + x0) scale, (y + y0) scale).
    void DrawPlanOutline2D(CLine* outline, CDC* dc, double x0, double y0, double scale);
    void DrawPlanOutline2D(CLine* outline, CDrawDC* device, double x0, double y0, double scale);

    // ---- Grips and axis editing ------------------------------------------------------
    void AddGrips();
    void ShowAxisAndGrips();
    void HideAxisAndMarks();
    bool MoveAxisKnot(const CSelectPrim* knot, const CPoint3d& direction, double distance);
    static bool OnAxisGripMoved(const CSelectPrim* ref, const CPoint3d& direction, double distance);
    static void OnAxisGripReleased(const CSelectPrim* ref);
    static bool OnArcGripMoved(const CSelectPrim* ref);
    // The end snap of a released end grip (OnAxisGripReleased on this wall).
    void SnapEndAfterDrag(const CSelectPrim* ref);
    void StraightenLastSegment();
    void AddAxisLengthDimension();

    // ---- Reports ---------------------------------------------------------------------
    // The info report's lines, each ended by CR LF, of any length.
    std::string InfoLines();
    void DumpToLog();

    // ---- The storey's regeneration ------------------------------------------------------
    // The walls of the storey's own figure list, in list order.
    static std::vector<CSmartWall*> WallsOf(CFloor* floor);
    // Drops the storey's walls without axis segments.
    static void RemoveDeletedWalls(CFloor* floor);
    // Passes 0 to 7 over the storey's walls; 0.
    static int RegenerateWalls(CFloor* floor);
    // Passes 1 to 4, then 5 to 7 only with faceDetail; false at the first
    // wall whose face lines cannot be made.
    static bool RegenerateWallsShort(CFloor* floor, bool faceDetail);
    // The walls' solids: each marked wall rebuilt (created when it has none).
    static int RebuildMarkedWalls(CFloor* floor);
    // Called once at start-up (also harmless again): the "Wall 2" rebuild
    // function and the wall-axis resolver of the wall record.
    static void InstallServices();

    // ---- Data (declaration order of the record table) --------------------------------
    CSmartWall* m_JoinedWallBeg = nullptr;  // borrowed
    CSmartWall* m_JoinedWallEnd = nullptr;  // borrowed
    CSelectPrim m_JoinRefBeg;
    CSelectPrim m_JoinRefEnd;
    CSmartLine* m_Gener = nullptr;       // owned
    CTechnology* m_Technology = nullptr;  // owned
    CSelectPrim m_SourceRef;
    CSmartLine* m_OffsetRight = nullptr;  // owned, derived
    CSmartLine* m_OffsetLeft = nullptr;   // owned, derived
    std::vector<CSmartLine*> m_RightSpans;  // owned
    std::vector<CSmartLine*> m_LeftSpans;   // owned
    double m_Height = 0.0;
    double m_Thickness = 0.0;
    double m_BaseLevel = 0.0;
    BYTE m_NeedsRebuild = 0;
    // Set by the last regeneration when the wall's faces came to end
    // elsewhere (another wall's face came to meet an end, or left it); the
    // wall is then marked for rebuilding too. Not stored.
    BYTE m_FacesMoved = 0;
    BYTE m_ShowAxis = 1;
    std::vector<CFigure*> m_Doors;    // borrowed
    std::vector<CFigure*> m_Windows;  // borrowed
    BYTE m_PlanMode = 0;
    DWORD m_SolidParams[2] = {0, 0};  // reserved thickness and height ids, 0 for none
    int m_JoinKindBeg = 0;  // 0 none, 3 to the other's start, 4 to its end
    int m_JoinKindEnd = 0;  // 0 none, 1 to the other's start, 2 to its end
    std::vector<BUTT_JOINT> m_ButtsLeft;
    std::vector<BUTT_JOINT> m_ButtsRight;
    BYTE m_IsTouchBeg = 0;
    BYTE m_IsTouchEnd = 0;
    int m_AxisSide = 1;  // 0 axis on the right face, 1 on the left, 2 middle
    std::vector<CLine*> m_PlanOutlines;  // owned

    // Whether the two walls' plan boxes (each grown by its thickness) meet:
    // walls whose boxes stay apart cannot join, touch, cross or butt.
    bool MayMeet(const CSmartWall* other) const;

private:
    void Init();
    // A length dimension from the node `from` (point index 0) to the same
    // segment's point 1, measuring a to b and standing at twice the
    // thickness; added to the line (0) or dropped (1). It is made from the
    // two points the wall already knows: measured through its references
    // before it belongs to the line, it could read neither and said so.
    int AddLengthDimension(CSmartLine* line, const CSelectPrim& from, const CPoint3d& a, const CPoint3d& b);
    // BuildFaceSpans without the span dimensions (the storey's passes cut
    // every wall's spans first and dimension them afterwards: a dimension
    // looks its wall up, which after every cut span rebuilt the document's
    // index).
    void CutFaceSpans();
    void RefreshPlanBox();
    bool m_HasPlanBox = false;
    // While the storey's passes run, the solid found once (a look-up by id
    // costs a rebuild of the document's index after every face line the
    // passes delete).
    friend class WallPassScope;
    bool m_SolidCached = false;
    CSolid* m_CachedSolid = nullptr;
    double m_PlanBox[4] = {0, 0, 0, 0};  // x min, y min, x max, y max
    void DeleteSpans();
    void DeleteOutlines();
    // The solid's first step's wall record, or null (without messages).
    CParamDataWall* WallRecord();
    std::vector<CSmartWall*> OtherWalls();
};

// What the wall needs of the window and door figures, installed by them:
// placing the figure on the wall's axis and its plan opening outline (owned
// by the figure; null when it has none).
// Which members are windows and which doors: by default the figures of the
// classes "CWindow1" and "CDoor".
struct WallOpeningHooks {
    void (*placeInWall)(CFigure* opening, CSmartWall* wall) = nullptr;
    CLine* (*openingOutline)(CFigure* opening, CSmartWall* wall) = nullptr;
    bool (*isWindow)(CFigure* figure) = nullptr;
    bool (*isDoor)(CFigure* figure) = nullptr;
    // The grip with which an opening slides along the wall, offered while
    // the wall is edited, and taken back (its dimension hidden) after.
    void (*addGrip)(CFigure* opening) = nullptr;
    void (*clearGrip)(CFigure* opening) = nullptr;
    // The opening's marks in the wall's plan drawing: its outline through
    // the wall and its distance dimension.
    void (*drawInWall)(CFigure* opening, CView3d* view) = nullptr;
};
void SetWallOpeningHooks(const WallOpeningHooks& hooks);
const WallOpeningHooks& GetWallOpeningHooks();
