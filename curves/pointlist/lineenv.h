// What the point-list engine needs from the rest of the program, kept behind
// small replaceable hooks so that the engine builds and runs without the
// application, the document or a live OpenGL context:
//   - the modelling tolerance of the options page "Modell",
//   - the stop request of long operations (Esc),
//   - whether a document is active (the joined offset needs one),
//   - the 2D device context that plan drawing goes to,
//   - the projection of a 3D view used for picking.
// The application installs its own answers at start-up; the defaults suit
// tests and batch runs.
#pragma once

#include "geometry/point3d.h"
#include "platform/types.h"

#include <string>

class CView3d;
struct CPoint;

// ---- Program settings and services --------------------------------------

// The modelling tolerance (by default the program-wide g_ModellTolerance of
// the geometry layer, 0.1 at start; a value below 0.0003 becomes 0.02).
double CurveModelTolerance();
// Replaces the source of the modelling tolerance (null restores the default).
using CurveToleranceFn = double (*)();
void SetCurveToleranceSource(CurveToleranceFn fn);

// The stop request of long operations: PollStop lets the interface breathe
// and returns and clears the request (1 when the user asked to stop).
using CurvePollStopFn = int (*)();
using CurveClearStopFn = void (*)();
void SetCurveStopHooks(CurvePollStopFn poll, CurveClearStopFn clear);
int CurvePollStop();
void CurveClearStop();

// Whether the main window has an active document (default: yes).
using CurveHasDocumentFn = bool (*)();
void SetCurveHasDocument(CurveHasDocumentFn fn);
bool CurveHasActiveDocument();

// Shows a string-table message as an error (or information) box. The table
// text is used when the table has the id, the given text otherwise.
void CurveErrorId(UINT id, const char* text);
int CurveInfoId(UINT id, const char* text);

// ---- 2D device context ---------------------------------------------------

// The pen-and-line calls of a plan device context that polylines draw on.
// The drawing views and printing adapt their device context to it.
class CDrawDC {
public:
    virtual ~CDrawDC() = default;
    virtual void MoveTo(int x, int y) = 0;
    virtual void LineTo(int x, int y) = 0;
    // Selects a pen of a line style code, thickness code and colour; returns
    // a token that RestorePen takes back. The default ignores pens.
    virtual int SelectPen(int /*style*/, int /*width*/, COLORREF /*colour*/) { return 0; }
    virtual void RestorePen(int /*token*/) {}
    // Selects a solid brush of the colour for filled shapes; returns a token
    // that RestoreBrush takes back. The default ignores brushes.
    virtual int SelectBrush(COLORREF /*colour*/) { return 0; }
    // A hatched brush: lines of a hatch style (HS_... of the class library:
    // 0 horizontal, 1 vertical, 2 and 3 the diagonals, 4 and 5 crossed) in
    // the colour, the spaces between them left open. RestoreBrush takes it
    // back. The default fills nothing.
    virtual int SelectHatchBrush(int /*style*/, COLORREF /*colour*/) { return 0; }
    virtual void RestoreBrush(int /*token*/) {}
    // No outline for the shapes that follow; RestorePen takes it back.
    virtual int SelectNullPen() { return 0; }
    // An open polyline and a filled polygon (outlined with the pen, filled
    // with the brush) through the device points in one call. The defaults
    // draw the outline segment by segment (the polygon closed) and fill
    // nothing.
    virtual void Polyline(const CPoint* pts, int count);
    virtual void Polygon(const CPoint* pts, int count);
};

// ---- Projection of a 3D view ----------------------------------------------

// The plain matrices and viewport of a 3D view: model-view and projection as
// OpenGL stores them (column-major, 16 doubles each) and the viewport x, y,
// width, height. Window positions have y counted from the top of the window
// when flipY is set (as the view's picking uses them).
struct CViewProjection {
    // A live 3D view, when set, projects through the view hooks of the
    // geometry layer (geometry/viewbridge.h) instead of the matrices below.
    const CView3d* view = nullptr;
    double model[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    double proj[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    int viewport[4] = {0, 0, 1, 1};
    bool flipY = true;

    // Window position (x, y, depth) of a world point. False, with out left
    // unchanged, when the point projects to infinity (w near 0).
    bool Project(const CPoint3d& p, CPoint3d& out) const;
    // Turns a point into the view's axes (rotation part of the model-view).
    CPoint3d ToViewAxes(const CPoint3d& p) const;
    CPoint3d FromViewAxes(const CPoint3d& p) const;

    // The projection of a live 3D view (its model-view matrix is copied when
    // the view hooks give one).
    static CViewProjection OfView(const CView3d* view);
};

// The projection prepared for many points: the two matrices are composed
// once. Gives the same window positions as CViewProjection::Project.
class CViewProjector {
public:
    explicit CViewProjector(const CViewProjection& view);
    bool Project(const CPoint3d& p, CPoint3d& out) const;

private:
    const CViewProjection& m_View;
    double m_M[16];
};

// Saturating conversion of a device coordinate, truncated towards zero.
int TruncToDevice(double v);
