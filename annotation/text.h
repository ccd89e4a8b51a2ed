// CText: the single-line text figure (type 26). One line of text whose
// baseline starts at an anchor point, with a character height, an angle in
// tenths of a degree and a font face. It draws itself on 2D views and sheets
// through the plan canvas, writes itself as a DXF TEXT entity and turns into
// curves through the font's glyph outlines.
//
// Its record is the figure record, then the text, the anchor and the frame
// corner (three doubles each), the face, the height (float), the angle, the
// flags and a spare int (int32 each), two spare bytes and a spare float.
#pragma once

#include "document/figure.h"
#include "platform/collections.h"
#include "platform/cstring.h"

#include <vector>

class CPlanCanvas;

class CText : public CFigure {
    DECLARE_SERIAL(CText)
public:
    CText();
    // Height in model units, angle in tenths of a degree; both points at the
    // anchor, the face the drawing options' one.
    CText(const CString& text, const CPoint3d& point, int height, int angle);
    CText(const CText& src);
    CText& operator=(const CText&) = delete;
    ~CText() override = default;

    void SetFontName(const CString& name) { m_FontName = name; }

    void Serialize(CArchive& ar) override;
    CFigure* Clone(BOOL keepId) override;
    void Draw2D(CView2d* view, CDC* dc, double x0, double y0, double k, double k2) override;
    // The text over the 3D view at its anchor.
    void DrawName(CWnd* window) override;
    int CopyFrom(const CFigure* src) override;
    void GeometryToCS(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z) override;
    void GeometryFromCS(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z) override;
    double DistanceXY(const CPoint3d& p) override;
    void GetBoundBoxCS(const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z, CBoundBox& box) override;
    BOOL IntersectsBox(const CPoint3d& a, const CPoint3d& b) override;
    void Move(const CPoint3d& dir, double t) override;
    void MoveTo(const CPoint3d& from, const CPoint3d& to) override;
    void Scale(const CPoint3d& c, double kx, double ky, double kz) override;
    void MirrorLocalZ() override;
    void WriteInfo(CString title, std::FILE* file) override;
    int WriteDXF(CDxfFile* file) override;
    double PickPoint(const CPoint3d& p, CSelectPrim* prim) override;
    int GetPoint(const CSelectPrim* prim, CPoint3d& out) override;
    BOOL IsEmpty() override { return m_Text.IsEmpty() ? TRUE : FALSE; }
    // The text's dialog (status text 183 first); OK applies it.
    void EditProperties() override;

    // ---- In the 3D view (text3d.cpp) ------------------------------------------
    // The text is the label over the scene (DrawName); this keeps its size
    // for picking and, while the view shows knots, outlines it.
    void Draw3D(CView3d* view) override;
    // 0 on the text as it shows in the view, else the distance to it.
    double DistanceInView(const CPoint3d& p, CView3d* view) override;
    // Caught by a rubber band when its anchor is in it.
    BOOL IsInsideRect(const CPoint3d& a, const CPoint3d& b, CView3d* view) override;
    // The anchor (index 0).
    double PickPointInView(const CPoint3d& p, CView3d* view, CSelectPrim* prim) override;
    // The four corners of the text as it shows in the view, in the view's
    // plane (the units of the cursor the picks hand in); false when the view
    // cannot project it.
    virtual bool CornersInView(CView3d* view, CPoint3d corners[4]);

    // The DXF TEXT entity's lines (what WriteDXF writes); none for a hidden
    // text.
    std::vector<CString> DxfLines();
    // Where the first line of the text stands (its insertion point).
    virtual CPoint3d FirstLineBase() const { return m_Point; }
    // The four corners of the text's frame, turned by the angle about the
    // vertical through the anchor.
    void FrameCorners(CPoint3d corners[4]) const;
    // The text as closed curves (polylines) appended to result, each
    // character's glyph outlines placed after the one before; a blank moves
    // on by the height. 0, or 1 when a character has no outline.
    int ToCurves(CPlanCanvas* canvas, CObArray* result);

    CPoint3d m_Point;
    CPoint3d m_PointEnd;
    float m_fHeight = 11.0f;
    int m_nAngle = 0;
    int m_nFlags = 0;
    int m_nReserved = 0;
    BYTE m_bReserved1 = 0;
    BYTE m_bReserved2 = 0;
    float m_fReserved = 0.0f;
    int m_nExtentX = 0;  // device units of the last 2D drawing; not stored
    int m_nExtentY = 0;
    // The label's size in pixels at the last 3D drawing (not stored; 0
    // until then).
    int m_LabelWidth = 0;
    int m_LabelHeight = 0;
    CString m_Text;
    CString m_FontName;
};

// How a single-line text's dialog is opened (the shell's text dialog,
// filled with the text's values); true when OK changed the text. Without
// one the text is not edited.
using TextEditor = bool (*)(CText* text);
void SetTextEditor(TextEditor editor);

// A new text figure of the text (UTF-8) at the point, height in model units,
// angle in tenths of a degree: what the file readers and the callouts use.
// Null for a null text.
// 0 inside the convex quadrilateral (either turning), else the plan
// distance to its edges.
double DistanceToQuad(const CPoint3d& p, const CPoint3d c[4]);

CFigure* MakeTextFigure(const char* text, const CPoint3d& point, int height, int angleTenths);
