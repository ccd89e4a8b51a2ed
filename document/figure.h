// CFigure: the common base of every model object of a document.
//
// A figure carries its type code, its identity (m_ID within m_PartID), its
// layer, flags and colour, its name and label point, its local frame, its
// construction history and a borrowed pointer to its document. The 124
// virtual operations below (the five object operations first) are the fixed
// interface through which the document, the views, the picking code, the undo
// manager and every command treat figures without knowing their class; the
// order of the declarations is part of that contract and must not change.
#pragma once

#include "geometry/partid.h"
#include "geometry/plane.h"
#include "geometry/point3d.h"
#include "geometry/selectprim.h"
#include "geometry/systemcoord.h"
#include "platform/collections.h"
#include "platform/cstring.h"
#include "platform/object.h"
#include "platform/types.h"

#include <cstdio>
#include <string>
#include <vector>

class CArchive;
class CBoundBox;
class CContour;
class CDC;
class CDumpContext;
class CDxfFile;
class CFace;
class CFillet;
class CGroup;
class CLine;
class CMaterial;
class CMemFile;
class CParamFunction;
class CPartManager;
class CQuadCell;
class CRadiusData;
class CTreeCtrl;
class CUndoRedo;
class CVexoDoc;
class CView2d;
class CView3d;
class CWnd;
class CDraftProjection;
struct LINE_2P;

using HTREEITEM = void*;

// Figure flags (m_Flags).
enum : DWORD {
    FIG_THIN_LINE = 0x02,
    FIG_SHOW_NAME = 0x04,
    FIG_HISTORY_FROZEN = 0x08,
    FIG_LABEL_VALID = 0x10,
    FIG_HIGHLIGHTED = 0x20,
    FIG_LOCKED = 0x40,
    FIG_HIDDEN = 0x80,
    FIG_GROUPED = 0x100,
};

// Figure type codes (m_Type).
enum : WORD {
    FIG_TYPE_POINT = 1,
    FIG_TYPE_POLYLINE = 3,
    FIG_TYPE_CIRCLE = 4,
    FIG_TYPE_SPLINE = 5,
    FIG_TYPE_CONIC = 6,
    FIG_TYPE_SKETCH = 7,
    FIG_TYPE_HATCHING = 10,
    FIG_TYPE_FREE_SURFACE = 12,
    FIG_TYPE_NET = 15,
    FIG_TYPE_SOLID = 17,
    FIG_TYPE_LIGHT = 18,
    FIG_TYPE_SYSTEM_COORD = 20,
    FIG_TYPE_GRID3D = 22,
    FIG_TYPE_VIEW_DRAFT = 24,
    FIG_TYPE_GROUP = 25,
    FIG_TYPE_TEXT = 26,
    FIG_TYPE_DIMENSION = 27,
    FIG_TYPE_DIB = 28,
    FIG_TYPE_TABLE = 29,
};

// Figure-type masks.
constexpr DWORD MASK_ALL_BUT_21 = 0x1FEFFFFF;
constexpr DWORD MASK_PICK = 0x1FE7FFFF;

// True when bit n of the mask is set (n in 0..31; anything else is never set).
bool IsFigureTypeInMask(WORD type, DWORD mask);

// A counter that every change of a figure list advances (and every change
// of the identity of a figure that is in a list: the list operations that
// do so advance it themselves); look-up indexes built over the lists compare
// it to know they are still valid.
unsigned GetFigureListEpoch();
void TouchFigureLists();

// Distances that mean "nothing here".
constexpr double NO_HIT = 1e15;
constexpr double NO_HIT_FAR = 1e20;

// What the undo manager keeps of a figure's attributes.
struct CFigureAttributes {
    DWORD m_Layer = 0;
    DWORD m_Flags = 0;
    COLORREF m_Color = 0;
    // Curves add their line style and thickness (m_HasLine set).
    WORD m_LineStyle = 0xFFFF;
    WORD m_LineThickness = 0;
    bool m_HasLine = false;
};

// Which document new figures bind to: the shell installs a provider of the
// active document; without one (no main window) figures are made unbound.
using ActiveDocumentProvider = CVexoDoc* (*)();
void SetActiveDocumentProvider(ActiveDocumentProvider provider);
CVexoDoc* GetActiveDocumentForFigures();

class CFigure : public CObject {
    DECLARE_SERIAL(CFigure)
public:
    static constexpr COLORREF kDefaultColor = 0xFF4392;

    CFigure();
    CFigure(int type, COLORREF color);
    CFigure(const CFigure&) = delete;
    CFigure& operator=(const CFigure&) = delete;

    // ---- The fixed virtual interface, in its order ------------------------
    // 1-5: object operations (run-time class comes from DECLARE_SERIAL).
    ~CFigure() override;
    void Serialize(CArchive& ar) override;
    virtual void AssertValid() const;
    virtual void Dump(CDumpContext* dc) const;
    // 6-
    virtual CFigure* Clone(BOOL keepId);
    // For a Clone's copy of source: with keepId it is source's own figure
    // again (its id); otherwise a new figure that belongs to no group.
    void TakeCloneIdentity(const CFigure& source, BOOL keepId);
    // Plan drawing: a point (x, y) lands at ((x + x0) k, (y + y0) k); the
    // second factor equals k except in a 2D view's thumbnail (annotation
    // figures size their texts with it).
    virtual void Draw2D(CView2d* view, CDC* dc, double x0, double y0, double k, double k2);
    virtual void Draw3D(CView3d* view);
    virtual int CopyFrom(const CFigure* src);
    virtual BOOL IsHidden();
    virtual BOOL IsHiddenFlag();
    virtual void Show();
    virtual void Highlight();
    virtual void Hide();
    virtual void Unhighlight();
    virtual void SetLayer(DWORD layer);
    virtual void SetPartID(CPartID id);
    virtual void SetColor(COLORREF color);
    virtual BOOL IsShadedInView(CView3d* view);
    virtual void MarkInView(CView3d* view);
    virtual void DrawName(CWnd* window);
    virtual void Unmark();
    virtual void ToCS(const CSystemCoord& cs);
    virtual void GeometryToCS(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z);
    virtual void FromCS(const CSystemCoord& cs);
    virtual void GeometryFromCS(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z);
    virtual void FrameToCS(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z);
    virtual void FrameFromCS(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z);
    virtual void TransformToCS(const CSystemCoord& cs);
    virtual void TransformFromCS(const CSystemCoord& cs);
    virtual double DistanceXYAt(const CPoint3d& p, const CPoint3d& offset);
    virtual double DistanceInDraftView(const CPoint3d& p, const CDraftProjection* frame);
    virtual double DistanceXY(const CPoint3d& p);
    virtual double DistanceInView(const CPoint3d& p, CView3d* view);
    virtual double DistanceToSurface(const CPoint3d& p, CView3d* view);
    virtual void GetBoundBoxCS(const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z, CBoundBox& box);
    virtual void GetBoundBox(CBoundBox& box);
    virtual BOOL IntersectsBox(const CPoint3d& a, const CPoint3d& b);
    virtual BOOL IsInsideRect(const CPoint3d& a, const CPoint3d& b, CView3d* view);
    virtual void Move(const CPoint3d& dir, double t);
    virtual void MoveTo(const CPoint3d& from, const CPoint3d& to);
    virtual void Rotate(const CPoint3d& a, const CPoint3d& b, double angle);
    virtual void ReservedTransformHook(double, double, double);
    virtual void Scale(const CPoint3d& c, double kx, double ky, double kz);
    virtual void MirrorLocalZ();
    virtual void Mirror(const CPlane& plane);
    virtual void WriteInfo(CString title, std::FILE* file);
    virtual void WriteHeader(std::FILE* file);
    virtual void AppendDescription(const char* title, CMemFile* file);
    virtual void AppendInfo(CMemFile* file);
    virtual int RefreshForView(CView3d* view);
    virtual void SetMaterial(CMaterial* material);
    virtual CQuadCell* GetCell(int index);
    virtual CGroup* GetTopGroup();
    virtual CGroup* GetGroup();
    virtual int WriteDXF(CDxfFile* file);
    virtual void SetCS(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z);
    virtual double PickLineAt(const CPoint3d& p, const CPoint3d& offset, CSelectPrim* prim);
    virtual double PickLineInDraftView(const CPoint3d& p, const CDraftProjection* frame, CSelectPrim* prim);
    virtual double PickLine(const CPoint3d& p, CSelectPrim* prim);
    virtual double PickLineInView(const CPoint3d& p, CView3d* view, CSelectPrim* prim);
    virtual int GetLine(const CSelectPrim* prim, CPoint3d& a, CPoint3d& b);
    virtual double PickPointAt(const CPoint3d& p, const CPoint3d& offset, CSelectPrim* prim);
    virtual double PickPointInDraftView(const CPoint3d& p, const CDraftProjection* frame, CSelectPrim* prim);
    virtual double PickPoint(const CPoint3d& p, CSelectPrim* prim);
    virtual double PickPointInView(const CPoint3d& p, CView3d* view, CSelectPrim* prim);
    virtual int GetPoint(const CSelectPrim* prim, CPoint3d& out);
    virtual int GetSegmentKnots(const CSelectPrim* prim, CSelectPrim* first, CSelectPrim* second);
    virtual void Recalc();
    virtual BOOL IsEmpty();
    virtual CPoint3d GetLabelPoint(CPoint3d& out);
    virtual void GetPlane(CPlane& plane);
    virtual void EditProperties();
    virtual int MoveKnot(const CSelectPrim* prim, const CPoint3d& p, CView3d* view);
    virtual int MakeFillet(CString radius, const CSelectPrim* vertex);
    // The fillet nearest to the cursor's view point on the view's screen.
    virtual double FindFillet(const CPoint3d& p, CView3d* view, int& index);
    // A figure without fillets has none to delete or edit: 1.
    virtual int DeleteFillet(int index);
    virtual int EditFillet(int index, CString radius);
    virtual CFillet* GetFillet(int index);
    virtual double PickRadiusInDraftView(const CPoint3d& p, const CDraftProjection* frame, CSelectPrim* prim);
    virtual double PickRadius(const CPoint3d& p, CSelectPrim* prim);
    virtual double PickRadiusInView(const CPoint3d& p, CView3d* view, CSelectPrim* prim);
    virtual double PickFaceInView(const CPoint3d& p, CView3d* view, CSelectPrim* prim);
    virtual CFace* GetFaceOfPrim(CSelectPrim prim);
    virtual int GetRadius(const CSelectPrim* prim, CRadiusData* data);
    virtual int UpdateByParams();
    // Another figure of the document changed; a figure whose shape depends
    // on it (a sketch end touching it) follows. 0 when nothing failed.
    virtual int OnFigureChanged(CFigure* changed);
    virtual double GetLength();
    virtual int ExportGeometry(std::FILE* file);
    virtual void CollectKnotsInRect(const CPoint3d& a, const CPoint3d& b, CView3d* view, CArray<CSelectPrim>* out);
    virtual int CrossPointsXY(const LINE_2P& segment, CPoint3d** points);
    virtual int CrossPointsLine(const LINE_2P& line, CPoint3d** points);
    virtual void InsertIntoTree(CTreeCtrl* tree, HTREEITEM parent, CPartManager* manager);
    virtual BOOL PushPartLevel(WORD level);
    virtual CLine* Approximate(double tolerance);
    virtual int AddParamFunction(CObject* step);
    virtual int UpdateFunction(int* failingStep);
    virtual void AddMirrorFunction(const CPlane& plane);
    virtual int AddRotateFunction(const CPoint3d& p, const CPoint3d& dir, double angle);
    virtual void AddMoveFunction(const CPoint3d& dir, double t);
    virtual int AddCopyFunction(const CFigure* src);
    virtual int AddCopyFunctionEx(const CFigure* src, const CPoint3d& dir, double t);
    virtual int AddScreenRects(CPtrArray* rects);
    virtual int AppendApproximation(CPtrArray* lines, double tolerance);
    virtual void SetAttributes(const CFigureAttributes& attributes);
    virtual CFigureAttributes& GetAttributes(CFigureAttributes& out);
    virtual int Accept(CUndoRedo* undo);
    virtual void SetDocument(CVexoDoc* doc);
    // The holder (document or sheet) has just given the figure the id it
    // keeps in place of the one it was made with (before).
    virtual void Renumbered(DWORD before);
    virtual void GetPlaneAt(CView3d* view, CPlane& plane, CSelectPrim& prim);
    virtual int DeleteParamFunction(CObject* step);
    virtual int RefineForView(CView3d* view);
    virtual int ResetCS(const CSystemCoord& cs);
    virtual CContour* GetSourceSketch(void* argument);
    virtual void AfterTransform();
    virtual void BeforeTransform();
    virtual void EndTransform();
    virtual void CollectFaces(CPtrArray* faces);
    virtual void ReservedNameHook(CString, CSelectPrim);
    virtual void CollectFacePrims(CArray<CSelectPrim>* prims);
    virtual CFigure* GetSubFigure(const CSelectPrim* prim);
    virtual void NearestPoint(const CPoint3d& p, CPoint3d& out);
    virtual double GetArea2D();
    virtual void AppendBoundBox(CArray<CBoundBox*>* boxes);
    virtual void Draw3DEdges(CView3d* view);
    virtual void Draw3DDepth(CView3d* view);
    // ---- End of the fixed interface --------------------------------------

    // After a document is read: every reference of the figure to another
    // object of the document (a member, a source, a material, a bound
    // parameter) that points nowhere adds one line to `told`, and is cleared
    // where keeping it would cost the figure itself at the next save. The
    // base checks the parameters its construction steps are bound to and
    // the figures they name.
    virtual void CheckReferences(CVexoDoc* doc, std::vector<std::string>& told);

    // Non-virtual operations.
    CPartID GetPartID() const { return m_PartID; }
    void GetSystemCoord(CSystemCoord& cs) const;
    void GetFrame(CPoint3d& o, CPoint3d& X, CPoint3d& Y, CPoint3d& Z) const;
    bool Grouped();
    bool IsUnselectable();
    bool IsInMask(DWORD mask) const { return IsFigureTypeInMask(m_Type, mask); }
    // Construction steps (objects of the history's step class).
    int GetNumFunctions() const { return static_cast<int>(m_ParamFunctions.GetSize()); }
    CObject* GetFunction(int index);
    CObject* FindFunctionByData(const CObject* data);
    CObject* FindFunctionByOperation(WORD operation);
    CGroup* FindWindowGroup();
    CGroup* FindDoorGroup();
    CVexoDoc* GetDocument() const { return m_pDoc; }

    WORD m_Type = 0;
    DWORD m_ID = 0;
    DWORD m_Layer = 0;
    DWORD m_Flags = 0;
    COLORREF m_Color = kDefaultColor;
    CObArray m_ParamFunctions;  // owned steps
    CString m_Name;
    CPoint3d m_LabelPoint;
    CPartID m_PartID;
    CPoint3d m_Origin;
    CPoint3d m_AxisX{1.0, 0.0, 0.0};
    CPoint3d m_AxisY{0.0, 1.0, 0.0};
    CPoint3d m_AxisZ{0.0, 0.0, 1.0};
    BYTE m_Version = 0;
    WORD m_Reserved = 0;
    HTREEITEM m_TreeItem = nullptr;
    HTREEITEM m_ParentItem = nullptr;
    CFigure* m_LastCopy = nullptr;
    CVexoDoc* m_pDoc = nullptr;

protected:
    // The document's local system, the identity without a document.
    CSystemCoord DocSystem() const;
    // Turns the figure's own frame about the line a-b (document coordinates).
    void RotateFrame(const CPoint3d& a, const CPoint3d& b, double angle);
    CGroup* FindContainingGroup(const CRuntimeClass* wanted);
};

// Whether names are drawn for every figure (the drawing option "Name") and
// whether group members act as their group (the modelling option); the option
// pages set them.
extern bool g_bShowNames;
// The colour of highlighted figures and of their name labels (the
// background-colour command sets it to the background's complement).
extern COLORREF g_HighlightColor;
extern bool g_bChangeGroup;

// The construction-history services a figure needs of its steps. The history
// subsystem installs them; until then figures keep no steps (a file that holds
// steps cannot be read, since their class is unknown).
struct FigureHistoryServices {
    const CRuntimeClass* stepClass = nullptr;
    CObject* (*CopyStep)(const CObject* step) = nullptr;
    void (*SetOwner)(CObject* step, CFigure* owner) = nullptr;
    BOOL (*PushPartLevel)(CObject* step, WORD level) = nullptr;
    const CObject* (*GetData)(const CObject* step) = nullptr;
    WORD (*GetOperation)(const CObject* step) = nullptr;
    // Adds (t, dir) to the step when it is a Move step; false otherwise.
    bool (*ExtendMove)(CObject* step, const CPoint3d& dir, double t) = nullptr;
    CObject* (*MakeMove)(const CPoint3d& dir, double t) = nullptr;
    CObject* (*MakeRotate)(const CPoint3d& p, const CPoint3d& dir, double angle) = nullptr;
    CObject* (*MakeMirror)(const CPlane& plane) = nullptr;
    CObject* (*MakeCopy)(const CSelectPrim& source) = nullptr;
    int (*Run)(CFigure* figure, int* failingStep) = nullptr;
    CContour* (*GetReferencedFigure)(CObject* step, void* argument) = nullptr;
};
// The plane with a unit normal (the mirror's system needs one); false when
// the plane has no normal.
bool UnitPlane(const CPlane& plane, CPlane& out);

// "CSolid 12 "Solid 12"": how the load log names a figure.
CString DescribeFigureForLog(const CFigure& figure);

void SetFigureHistoryServices(const FigureHistoryServices& services);
const FigureHistoryServices& GetFigureHistoryServices();
