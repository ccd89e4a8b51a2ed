// CViewDraft: a drawing view on a sheet (figure type 24): the document's
// figures seen along one direction with hidden lines removed, kept as float
// plan polylines in the view's own drawing coordinates so that a loaded
// sheet shows its views without projecting again.
//
// The view system (m_ViewCS) takes a model point p to
// q = O + p.x X + p.y Y + p.z Z: q.x, q.y are drawing coordinates and q.z
// the depth, larger nearer the viewer. On its sheet a drawing point (x, y)
// lies at k (m_Position + (x, y)) in the sheet's model units, where
// k = m_Scale / sheet scale (1 when the sheet is not found).
#pragma once

#include "document/draft.h"
#include "document/figure.h"
#include "geometry/face_rect.h"
#include "geometry/pointrecords.h"
#include "geometry/systemcoord.h"

#include <functional>
#include <vector>

class CBoundBox;
class CContour;
class CDC;
class CDrawDC;
class CLine;
class CLine2D;
class CView2d;

class CViewDraft : public CFigure {
    DECLARE_SERIAL(CViewDraft)
public:
    // The kinds a new view can be made of; the first three are the plain
    // projections, the last two take the axes of the document's 3D view.
    enum Kind { kTop = 0, kFront = 1, kLeft = 2, kProjected = 3, kAuxiliary = 4, kAxonometric = 5 };

    // The empty view: identity systems, scale 1, position (0, 0), name
    // "View", next line id 1, nothing in its lists.
    CViewDraft();
    explicit CViewDraft(int kind, CVexoDoc* doc = nullptr);
    // The auxiliary view beside a parent, clicked at a point of the sheet
    // (sheet model units): the side it lies on, its system turned from the
    // plan by a quarter turn towards that side, the parent's position. The
    // parent does not learn of it here: AddAuxiliaryView records it by the
    // id the sheet gives it.
    CViewDraft(CViewDraft* parent, const CPoint3d& click);
    ~CViewDraft() override;

    // ---- Projection ---------------------------------------------------------
    // From every shown figure of the document; 0 on success, 1 on failure
    // (reported; figures already processed are back in place and the
    // view's old lines are kept).
    int Project(CVexoDoc* doc);
    // Again from the figures it was made from, following the document's
    // local system; 1 on failure or when nothing with faces remains (the
    // previous lines stay).
    int Reproject();
    // The view shows the document's shown figures directly.
    void BuildLiveView(CVexoDoc* doc);
    // 1 for a null figure.
    int AddSource(CFigure* figure);
    // Gives the line the next id and takes it; "Bad Line To Add!" and 1 for
    // null.
    int AddLine(CLine2D* line);
    // Replaces the visible lines by those of the collected faces and
    // polylines over the extents; the collected data are released. The old
    // lines are kept until the new ones are complete; 0, or 1 (reported).
    int RemoveHiddenLines(double xmin, double xmax, double ymin, double ymax);

    // ---- Sheet placement ----------------------------------------------------
    CDraft* FindSheet() const;
    // m_Scale / sheet scale; 1 without a sheet.
    double SheetFactor() const;
    // "Scale==0" for 0. Without a sheet nothing. Keeping the centre, the
    // centre of the extents stays where it is on the sheet.
    void SetScale(double scale, bool keepCentre);
    // Extents of lines, live and own figures; from +-1e15 when empty.
    void GetExtents(CBoundBox& box);
    void GetSheetRect(CPoint3d corners[4]);
    void GetScaledRect(CPoint3d corners[4]);
    CFigure* FindOwnFigure(DWORD id) const;
    // Every visible line becomes a polyline figure of the document.
    void ToDocument(CVexoDoc* doc);
    // Lines, live figures and own figures on a plan device context at
    // ((x + ox) f, (y + oy) f), ox = x0 / m_Scale + position.x, f = m_Scale kx.
    void DrawOn(CDrawDC* dc, double x0, double y0, double kx, double ky, bool outline);
    // The same on a 2D view's device context, then every live figure and
    // every own figure with its own 2D drawing at the same offsets and
    // factor.
    void Draw(CView2d* view, CDC* dc, double x0, double y0, double kx, double ky, bool outline);

    // The view's part of a detail view: the parent's drawing inside the
    // closed contour (sheet model units); the view owns the contour after
    // success. 0, or 1 (reported; nothing kept).
    int BuildDetailView(CViewDraft* parent, CContour* contour);

    // ---- Picking on the sheet -------------------------------------------------
    // The view as a whole while it shows its outline (unless only
    // dimensions are wanted, mask 0x4000000), else the nearest source or
    // live figure of the mask as the view shows it; null for none.
    CFigure* FindNearestFigure(const CPoint3d& p, DWORD mask, double& dist);
    // The nearest point, line or radius over the source, live and own
    // figures as placed on the sheet; the record names this view (ViaView)
    // and, for an own figure, is a sub-figure record. 1e15 for nothing.
    double PickPoint(const CPoint3d& p, CSelectPrim* prim) override;
    double PickLine(const CPoint3d& p, CSelectPrim* prim) override;
    double PickRadius(const CPoint3d& p, CSelectPrim* prim) override;
    // The picked figure's answer placed on the sheet; 1 when there is none.
    int GetPoint(const CSelectPrim* prim, CPoint3d& out) override;
    int GetLine(const CSelectPrim* prim, CPoint3d& a, CPoint3d& b) override;
    // A live reference to a document figure (same id and part) follows the
    // new object, or is dropped; 1 when none matches.
    int ReplaceFigure(CFigure* figure);
    int RemoveFigure(CFigure* figure);

    // ---- Figure operations ----------------------------------------------------
    void Serialize(CArchive& ar) override;
    double DistanceXY(const CPoint3d& p) override;
    // The view's rectangle on its sheet (sheet model units) in the axes;
    // nothing for an empty view.
    void GetBoundBoxCS(const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z, CBoundBox& box) override;
    BOOL IntersectsBox(const CPoint3d& a, const CPoint3d& b) override;
    void Move(const CPoint3d& dir, double t) override;
    void MoveTo(const CPoint3d& from, const CPoint3d& to) override;
    void WriteHeader(std::FILE* file) override;
    BOOL IsEmpty() override;
    // Asks the scale ("Input Please Scale."); on an answer rescales keeping
    // the centre and projects again.
    void EditProperties() override;
    void SetDocument(CVexoDoc* doc) override;
    // A copy through the view's own record (the sheet's undo keeps views
    // as it keeps sheet figures); its references name the same figures.
    // Null when the record cannot be read back.
    CFigure* Clone(BOOL keepId) override;

    DWORD m_SheetID = 0;
    CPoint2f m_Position;
    double m_Scale = 1.0;
    CSystemCoord m_ViewCS;
    CSystemCoord m_DocCS;
    // Collected during a projection only; owned while there.
    std::vector<CFaceRect> m_ScreenRects;
    std::vector<CLine*> m_Polylines;
    CTypedPtrArray<CObArray, CDraftFigure*> m_Sources;
    DWORD m_NextLineID = 1;
    std::vector<CLine2D*> m_Lines;
    BYTE m_OutlineShown = 0;
    BYTE m_Live = 0;
    CTypedPtrArray<CObArray, CDraftFigure*> m_LiveFigures;
    CTypedPtrArray<CObArray, CFigure*> m_OwnFigures;
    BYTE m_ExtentsValid = 0;
    BYTE m_Side = 0;
    CDWordArray m_Dependents;

private:
    // Collects one figure already in view coordinates; 1 on failure.
    int Collect(CFigure* figure, double ext[4]);
    void ClearCollected();
    void ClearLines();
    void ClearRefs(CTypedPtrArray<CObArray, CDraftFigure*>& list);
    void ClearOwn();
    // The document's system at projection, in the current local system.
    CSystemCoord PickSystem() const;
    // The figure a record names (own figure or document figure) and whether
    // it is drawn directly (live or own) rather than projected.
    CFigure* PickedFigure(const CSelectPrim* prim, bool& direct) const;
    // A point of the model or a live figure placed on the sheet.
    CPoint3d Place(const CPoint3d& p, bool direct) const;
    template <class Pick>
    double PickNearest(const CPoint3d& p, CSelectPrim* prim, Pick inDraftView);
    double m_Extents[4] = {1e15, -1e15, 1e15, -1e15};
};

// The auxiliary view of a parent for a click: projected, added to the sheet,
// recorded among the parent's dependents by its sheet id and moved from its
// centre to the click along its side's axis. Null when it cannot be projected.
CViewDraft* AddAuxiliaryView(CDraft* sheet, CViewDraft* parent, const CPoint3d& click, CVexoDoc* doc);
// The detail view of the view nearest to the contour's label point, at the
// scale: "View Not found!" and null without a view; null when it cannot be
// built. On success the sheet holds the view and the view the contour.
CViewDraft* AddDetailView(CDraft* sheet, CContour* contour, double scale);

// Progress of hidden-line removal (done, total); the shell shows it in the
// status bar. Without one the removal runs all the same.
void SetViewProgressHook(std::function<void(int done, int total)> hook);
// Asks a number, shown first as the text; false when cancelled. The shell
// answers with its number box; without it the properties change nothing.
// The report of a sheet ("Отчет" on a drawing tab): the header, the number
// of sheet figures, of views and of the views' visible lines, a line each.
CString SheetReportText(const CDraft& sheet);

void SetViewScaleQuestion(std::function<bool(const char* text, double& value)> ask);
// The axes of the document's 3D view for the axonometric kinds; false keeps
// the identity.
void SetViewAxesHook(std::function<bool(CVexoDoc* doc, CPoint3d& X, CPoint3d& Y, CPoint3d& Z)> hook);
