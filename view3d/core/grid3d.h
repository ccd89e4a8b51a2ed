// CGrid3D: the document's construction grid (figure type 22, "Grid"): grey
// lines on the multiples of the step over twice the area the 3D view shows,
// a node at every crossing. The document holds at most one, first in its
// own list; command 33062 shows and hides it, point input snaps to its
// nodes. Its lines are in the coordinates of the view rectangle that built
// it and are not stored; a loaded grid builds them when it is first drawn.
#pragma once

#include "document/figure.h"
#include "platform/collections.h"

class CLine2D;
class CVexoDoc;

// What the grid asks of the program: the step as the options hold it
// ("Step Grid" of the drawing page), and the value box in which the user
// types a new one (true on OK, the text changed). Without them the step
// text is "100" and nothing is asked.
struct CGridHooks {
    CString (*stepText)() = nullptr;
    void (*setStepText)(const CString& text) = nullptr;
    bool (*askStep)(CString& text) = nullptr;
};
void SetGridHooks(const CGridHooks& hooks);
const CGridHooks& GetGridHooks();

class CGrid3D : public CFigure {
    DECLARE_SERIAL(CGrid3D)
public:
    // More lines than this across the view ask for a larger step.
    static constexpr int kMaxLines = 200;
    // More lines than this are never built.
    static constexpr int kHardLimit = 1000;
    static constexpr COLORREF kNodeColour = 0x68CCCA;

    CGrid3D();
    CGrid3D(const CGrid3D& other);
    CGrid3D& operator=(const CGrid3D&) = delete;
    ~CGrid3D() override;

    void Serialize(CArchive& ar) override;
    CFigure* Clone(BOOL keepId) override;
    void Draw3D(CView3d* view) override;
    BOOL IsHidden() override { return m_Visible == 0; }
    double DistanceInView(const CPoint3d& p, CView3d* view) override;
    double PickLineInView(const CPoint3d& p, CView3d* view, CSelectPrim* prim) override;
    int GetLine(const CSelectPrim* prim, CPoint3d& a, CPoint3d& b) override;
    double PickPointInView(const CPoint3d& p, CView3d* view, CSelectPrim* prim) override;
    int GetPoint(const CSelectPrim* prim, CPoint3d& out) override;
    BOOL IsEmpty() override { return FALSE; }
    void EditProperties() override;

    // A step not above 0 is refused with a message; otherwise it is kept
    // and the lines are built anew at the next drawing.
    void SetStep(float step);
    float GetStep() const { return m_Step; }
    // 0 hides (and drops the lines), anything else shows.
    void SetVisible(short visible);
    bool IsVisible() const { return m_Visible != 0; }
    bool IsBuilt() const { return m_Built != 0; }
    // Drops every line.
    void Reset();
    // Builds the lines over the view rectangle with the step of the options
    // (asking for a larger one when there would be too many lines; without
    // mayAsk such a build does not happen): 0 when built or hidden, 1 when
    // nothing was built.
    int FitToViewBox(double xmin, double xmax, double ymax, double ymin, bool mayAsk = true);
    // Distance from the point (x, y) to the nearest node, written to out;
    // 1e15 when there are no nodes.
    double NearestNode(const CPoint3d& p, CPoint3d& out) const;
    // The crossings of the grid lines with a plane segment or an unbounded
    // line, into the caller's realloc'd array; the count.
    int CrossPointsXY(const LINE_2P& segment, CPoint3d** points) override;
    int CrossPointsLine(const LINE_2P& line, CPoint3d** points) override;
    // Foot of the perpendicular from the point on the nearest grid line (the
    // point itself when the grid has no lines).
    void NearestPoint(const CPoint3d& p, CPoint3d& out) override;

    INT_PTR HorizontalCount() const { return m_Horizontal.GetSize(); }
    INT_PTR VerticalCount() const { return m_Vertical.GetSize(); }
    // x of vertical line i, y of horizontal line i.
    double VerticalX(INT_PTR i) const;
    double HorizontalY(INT_PTR i) const;

private:
    CLine2D* LineOf(int set, INT_PTR index) const;
    // The step the options give (0 when it reads as none).
    static double OptionStep();

    DWORD m_Built = 0;
    float m_Step = 1000.0f;
    WORD m_Visible = 0;
    BYTE m_Reserved = 0;
    CObArray m_Horizontal;  // CLine2D*, owned: lines of constant y
    CObArray m_Vertical;    // CLine2D*, owned: lines of constant x
};

// The document's grid (null when it has none).
CGrid3D* GetDocumentGrid(CVexoDoc* doc);
// Command 33062: the document's grid is made on first use (the next figure
// id, first in the document's list) and shown or hidden. Returns the grid.
CGrid3D* ToggleDocumentGrid(CVexoDoc* doc);
// Hides the document's grid when it has one.
void HideDocumentGrid(CVexoDoc* doc);
// Distance from the point (view coordinates) to the nearest node of the
// document's shown grid, the node written to out; 1e15 without one.
double NearestGridNode(CVexoDoc* doc, const CPoint3d& p, CPoint3d& out);
