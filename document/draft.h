// Drawing sheets: one sheet of paper of a standard format with its frame and
// title block, the sheet's own 2D figures and its drawing views.
//
// Units: the frame and the sheet size are paper millimetres from the lower
// left corner, y upwards. Sheet figures and view placements are in model
// units of the sheet: paper millimetres = m_Scale x model units.
//
// The sheet's figure and view lists hold objects of the figure family
// (CFigure subclasses and CViewDraft). Drawing a sheet is the drafting
// folder's (drafting/sheet_draw.h); the sheet itself only keeps its lists.
#pragma once

#include "geometry/partid.h"
#include "platform/collections.h"
#include "platform/cstring.h"
#include "platform/object.h"
#include "platform/types.h"

#include <string>
#include <vector>

class CArchive;
class CPoint3d;
class CFigure;
class CView2d;
class CVexoDoc;

// One polyline of the frame: points in paper millimetres, a colour and a
// line-type name of the line-type table (empty: solid).
struct CDraftFrameLine {
    std::vector<std::pair<double, double>> m_Points;
    COLORREF m_Color = RGB(128, 128, 128);
    std::string m_LineType;
};

// Frame and title block of a sheet, generated from the sheet size alone.
class CDraftFrame : public CObject {
    DECLARE_DYNAMIC(CDraftFrame)
public:
    CDraftFrame(int width, int height, WORD kind = 0);

    // Smallest distance from (x, y) to the frame lines; which = 0 when the
    // sheet edge (line 0) is nearest, 1 for another line. 1e15 and which
    // untouched without lines.
    double HitTest(double x, double y, int& which) const;

    // The frame record is the WORD kind alone.
    void Serialize(CArchive& ar) override;

    int m_Width;
    int m_Height;
    WORD m_Kind;
    std::vector<CDraftFrameLine> m_Lines;
};

// A drawing view's reference to a document figure by (part, figure id).
class CDraftFigure : public CObject {
    DECLARE_SERIAL(CDraftFigure)
public:
    CDraftFigure() = default;
    CDraftFigure(DWORD figureId, const CPartID& partId) : m_PartID(partId), m_FigureID(figureId) {}

    // DWORD figure id, then the CPartID (BYTE depth, 10 WORD levels).
    void Serialize(CArchive& ar) override;

    CPartID m_PartID;
    DWORD m_FigureID = 0;
    // Resolved by the document after loading (CVexoDoc::GetFigure); borrowed.
    CFigure* m_Figure = nullptr;
};

class CDraft : public CObject {
    DECLARE_SERIAL(CDraft)
public:
    // Paper sizes of the formats A4 .. A0, portrait.
    static constexpr int kFormatCount = 5;
    static const int kFormatSize[kFormatCount][2];

    // The sheet made for loading: A4 portrait, scale 1, no frame yet.
    CDraft();
    // A new sheet: SetFormat builds its frame.
    CDraft(const char* name, WORD format, WORD orientation, double scale);
    CDraft(const CDraft&) = delete;
    CDraft& operator=(const CDraft&) = delete;
    ~CDraft() override;

    // Width and height from the format and the orientation (a code outside
    // 0-4 keeps the current size), then a new frame for that size. 0.
    int SetFormat();
    void ToggleOutlines() { m_ShowOutlines = m_ShowOutlines ? 0 : 1; }
    // Views plus sheet figures.
    int GetObjectCount() const { return static_cast<int>(m_Figures.GetSize() + m_Views.GetSize()); }
    // The paper rectangle 0..width x 0..height. The document widens it by
    // the views' sheet rectangles and the sheet figures' boxes.
    void GetPaperExtents(double& xmin, double& xmax, double& ymin, double& ymax) const;
    // For the 2D view's double click: the frame's HitTest; 1e15 when the
    // sheet has no frame.
    double HitFrame(double x, double y, int& which) const;

    // Before storing: null views are dropped, and views that report
    // themselves empty (CFigure::IsEmpty) are destroyed.
    void PurgeViews();

    // A drawing view joins the sheet: it gets the sheet's next id (the id its
    // dependents record), then the view joiner tells it its sheet. Returns
    // the id; 0 for null or for a figure already on the sheet.
    DWORD AddView(CFigure* view);
    // The view with the id; null when none.
    CFigure* FindView(DWORD id) const;
    // The view nearest to the point by its own distance; null for none.
    CFigure* FindNearestView(const CPoint3d& p) const;
    // Who completes a view that joins a sheet (its sheet id and scale): the
    // views' own folder installs it; null does nothing more.
    static void SetViewJoiner(void (*joiner)(CDraft& sheet, CFigure& view));
    // After a view's or the sheet's scale changes: every sheet figure is
    // offered to the dimension updater (installed by the dimensions' own
    // folder), so a dimension measured through a view reads model lengths.
    void UpdateDimensions();
    static void SetDimensionUpdater(void (*updater)(CFigure& figure));

    // A sheet figure: appended with the id m_NextID. Null: "fig==NULL" and
    // 1; a drawing view is not a sheet figure and is ignored (0). The figure
    // and a joining view belong to the sheet's document from then on.
    int AddFigure(CFigure* fig);
    // The document the sheet belongs to, for itself, its figures and its
    // views: what they measure and show is looked up there (a dimension's
    // measured line, a view's sheet).
    void SetDocument(CVexoDoc* doc);
    CVexoDoc* GetDocument() const { return m_pDoc; }
    // Destroys a sheet figure; "Bad fig to Remove" and 1 when it is not one.
    int DeleteFigure(CFigure* fig);
    // Takes a sheet figure or a view out of its list without destroying it
    // (undo keeps it); false when it is not there.
    bool DetachFigure(CFigure* fig);
    // The list a figure of the sheet belongs in: the views' for a drawing
    // view, else the sheet figures'.
    CObArray& ListFor(const CFigure* fig);
    // The paper rectangle widened by every sheet figure's and every drawing
    // view's box in world axes times the sheet scale (paper millimetres).
    void GetExtents(double& xmin, double& xmax, double& ymin, double& ymax) const;
    // The number of sheet figures whose class is the named one or derives
    // from it.
    int CountFiguresOfClass(const char* className) const;

    // The classes the figure and view lists accept when loading (null: the
    // default). By default the figure list takes the registered class
    // "CFigure" and its subclasses, the view list "CViewDraft" (else the
    // figure class); while no figure base is linked only figure references
    // load, so a crafted file cannot put arbitrary objects (containers that
    // own nothing, sheets) into a sheet.
    static void SetListClasses(const CRuntimeClass* figure, const CRuntimeClass* view);

    // DWORD id, WORD reserved, WORD format, double scale, int32 width and
    // height, name, WORD orientation, DWORD next id, the frame's WORD, the
    // sheet figures and the views as object arrays.
    void Serialize(CArchive& ar) override;

    DWORD m_ID = 0;
    WORD m_Reserved = 0;
    WORD m_ShowOutlines = 1;  // not stored
    WORD m_Format = 0;
    double m_Scale = 1.0;
    int m_Width = 210;
    int m_Height = 297;
    CDraftFrame* m_Frame = nullptr;  // owned
    CObArray m_Figures;              // owned CFigure objects
    CObArray m_Views;                // owned CViewDraft objects
    WORD m_Orientation = 0;          // 0 portrait, 1 landscape
    CView2d* m_View2d = nullptr;     // borrowed, not stored
    BYTE m_ShowStamp = 1;            // not stored
    DWORD m_NextID = 1;
    CString m_Name;

private:
    CVexoDoc* m_pDoc = nullptr;  // borrowed, not stored
    void DeleteObjects(CObArray& list);
};
