// CDimension: the annotation dimension (type 27), the base of every
// dimension kind. It measures between primitives of other figures named by
// two pick records and keeps the laid-out points P0..P8: P0-P1 the
// dimension line, P2-P4 and P3-P5 the extension lines, P6 the text point,
// P7-P8 the leader or shelf (set while drawing). The kinds lay it out and
// draw it; this base keeps the record, the value text and the text modes.
//
// Record after the figure record: user text, prefix, suffix and the text
// under the line (strings), text mode (BYTE), the two pick records, P0..P6
// (three doubles each), text width (float), a spare byte, the two arrow
// kinds (BYTE), text height (DWORD), offset and two spare doubles, value
// kind and two spare bytes (BYTE), the scale divisor (double).
#pragma once

#include "document/figure.h"
#include "geometry/selectprim.h"
#include "platform/cstring.h"

#include <string>
#include <utility>
#include <vector>

class CPlanCanvas;

// 0 when a dimension may copy from src (a T); 1 for no source, and with
// "Bad src to Copy!" for a figure of another kind.
int DimensionCopySourceFault(const CFigure* src, bool ofKind);
template <class T>
int DimensionCopyCheck(const CFigure* src)
{
    return DimensionCopySourceFault(src, dynamic_cast<const T*>(src) != nullptr);
}

// What the dimension dialogs show and give back: the texts, the text
// position, the arrow and value kinds, and for the radial kind the centre
// line and tail choices.
struct DimensionEditValues {
    CString text;
    CString prefix;
    CString under;
    CString suffix;
    int textPosition = 0;
    int arrow1 = 1;
    int arrow2 = 1;
    int valueKind = 0;
    int centre = 0;
    int arrowChoice = 0;
};

class CDimension : public CFigure {
    DECLARE_SERIAL(CDimension)
public:
    static constexpr COLORREF kDimensionColor = RGB(64, 158, 158);

    CDimension();
    CDimension(const CDimension& src);
    CDimension& operator=(const CDimension&) = delete;
    ~CDimension() override = default;

    void Serialize(CArchive& ar) override;
    void GeometryToCS(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z) override;
    void GeometryFromCS(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z) override;
    double DistanceXY(const CPoint3d& p) override;
    void GetBoundBoxCS(const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z, CBoundBox& box) override;
    void Move(const CPoint3d& dir, double t) override;
    void MoveTo(const CPoint3d& from, const CPoint3d& to) override;
    int GetPoint(const CSelectPrim* prim, CPoint3d& out) override;
    BOOL PushPartLevel(WORD level) override;
    // ---- In the 3D view (dim_pick3d.cpp) -------------------------------------
    // The distance in the view's plane from the cursor to the lines the
    // dimension draws there, or to its text point.
    double DistanceInView(const CPoint3d& p, CView3d* view) override;
    // Caught by a rubber band when any measured point or extension end is in it.
    BOOL IsInsideRect(const CPoint3d& a, const CPoint3d& b, CView3d* view) override;
    // The nearest of the measured points and the extension ends (index 0-3).
    double PickPointInView(const CPoint3d& p, CView3d* view, CSelectPrim* prim) override;
    // Nothing for a zero factor; otherwise the points and the offset scale
    // and the text goes back to the middle of the line.
    void Scale(const CPoint3d& c, double kx, double ky, double kz) override;
    void WriteInfo(CString title, std::FILE* file) override;
    // Its lines, arrow heads and value text as DXF entities.
    int WriteDXF(CDxfFile* file) override;
    // With the drawing option "LayerDimension" on: when both measured figures
    // lie on one layer of the dimension's own part, the dimension moves to it.
    virtual void Update();
    // The dimension dialog (status text 183 first); OK applies it.
    void EditProperties() override;
    // What the kind measures is gone (MeasuresNothing); a dimension that
    // lost its link in the file it was read from is never empty: it stays
    // as it was stored.
    BOOL IsEmpty() final { return m_LostLink ? FALSE : MeasuresNothing(); }
    // After a file is read: a dimension that measures nothing the document
    // holds (its figure is missing from a damaged file) is reported and
    // kept where it stands, with the value its layout shows. It then no
    // longer follows anything; its references stay as stored, so a save
    // writes it back unchanged.
    void CheckReferences(CVexoDoc* doc, std::vector<std::string>& told) override;
    bool HasLostLink() const { return m_LostLink; }
    // A name still the one made from the id it was created with follows the
    // id its sheet or document gives it: a sheet numbers its own figures, so
    // two dimensions made on one sheet would otherwise share one name.
    void Renumbered(DWORD before) override;

    double GetValue() const { return m_Value; }
    // The value as the dimension writes it (divided by the scale divisor;
    // the user text in place of the number; the kind's symbol with the
    // flag), without surrounding blanks.
    virtual CString FormatValue(double value, bool withSymbol) const;
    // Prefix, value with its symbol, suffix; with underToo the text under
    // the line when it is the longer one.
    CString GetFullText(bool underToo) const;
    // The symbol of the value kind alone.
    CString GetKindSymbol() const;
    // The colour of the text over the 3D view: the highlight colour when
    // highlighted; for a user text that reads as an expression of the
    // part's parameters, green while it agrees with the measured value
    // within the modelling tolerance and red once it does not; otherwise
    // the figure's colour (a plain note is no claim about the size).
    COLORREF NameColour() const;
    // Whether the text under the line is written over the 3D view, under
    // the value: when it has more than one character (a single one stands
    // on 2D views only).
    bool ShowsTextUnderIn3D() const;
    virtual void SetTextMode(int mode);
    // The divisor from the sheet and view of the first reference: a
    // dimension on a drawing view writes the model's size (1 elsewhere).
    void UpdateScale();

    // What the dialog opens with: the user text, or the value as written
    // (without its symbol) when there is none; the texts, the text mode and
    // the kinds.
    virtual DimensionEditValues GetEditValues() const;
    // The dialog's values applied. The text: a text the dialog offered and
    // left alone, or one whose value (as an expression of the part's
    // parameters) equals the measured value, keeps the dimension live (no
    // user text); any other becomes the user text.
    virtual void ApplyEditValues(const DimensionEditValues& v);

    // ---- Layout: the kinds replace these ------------------------------------
    // Recomputes P0..P5 and the value from the references (the kind's
    // Layout), with extension lines running overshoot beyond the dimension
    // line; 0, or 1 when a reference does not resolve or the geometry is
    // degenerate. A dimension that lost its link keeps its stored layout.
    int Rebuild(double overshoot) { return m_LostLink ? 0 : Layout(overshoot); }
    // The user's drag of a placed dimension (slide: move the text along).
    virtual void Drag(const CPoint3d& from, const CPoint3d& to, int slide);
    // Moves the text freely (text mode 1).
    virtual void MoveText(const CPoint3d& from, const CPoint3d& to);
    // Slides the text along the dimension line (text mode 2).
    void DragText(const CPoint3d& from, const CPoint3d& to);
    // Mode 1 remembers where the text stands against the line, mode 0 puts
    // it back there against the line as it is now.
    void KeepTextPosition(int mode);
    // Which linear kind fits two measured points and a cursor: 1 vertical,
    // 2 horizontal, 0 either (keep the current one).
    static int GetLinearKind(CVexoDoc* doc, const CSelectPrim& r1, const CSelectPrim& r2, const CPoint3d& c);

    // ---- Drawing on 2D views and sheets (device point ((x0 + x)k, (y0 + y)k))
    // The arrow length in model units at scale k.
    static double GetArrowLength2D(double k);
    // One head with its tip at `to`, pointing from -> to; outside: a pair too
    // close for two heads turns them outside with a tail.
    virtual void DrawArrow2D(CPlanCanvas& c, CView2d* view, double x0, double y0, double k, const CPoint3d& from,
                             const CPoint3d& to, int kind, bool outside);
    // The text along the direction, then the leader or shelf.
    virtual void DrawText2D(CPlanCanvas& c, CView2d* view, double x0, double y0, double k, double k2,
                            const CPoint3d& dir, COLORREF colour);
    // The horizontal text of text mode 1, then the leader.
    void DrawFreeText2D(CPlanCanvas& c, CView2d* view, double x0, double y0, double k, double k2, COLORREF colour);
    virtual void DrawLeader2D(CPlanCanvas& c, CView2d* view, double x0, double y0, double k);
    virtual void DrawShelf2D(CPlanCanvas& c, CView2d* view, double x0, double y0, double k);

    // ---- Drawing over the 3D view ------------------------------------------
    // A kind's lines and arrow heads in model space, laid out for arrows of
    // length L; false when it cannot be laid out (nothing is drawn).
    struct Arrow3D {
        CPoint3d from, to;
        int kind;
    };
    virtual bool Lines3D(double L, std::vector<std::pair<CPoint3d, CPoint3d>>& lines, std::vector<Arrow3D>& arrows);
    // The lines and heads in OpenGL, the value as screen text after the scene.
    void Draw3D(CView3d* view) override;
    void DrawName(CWnd* window) override;

    double m_Value = 0.0;  // not stored
    CString m_UserText;
    CString m_Prefix;
    CString m_Suffix;
    CString m_TextUnder;
    BYTE m_TextMode = 0;
    CSelectPrim m_Ref1;
    CSelectPrim m_Ref2;
    CPoint3d m_P[9];  // P7 and P8 are not stored
    float m_TextWidth = 10.0f;
    BYTE m_Spare = 0;
    BYTE m_Arrow1 = 1;
    BYTE m_Arrow2 = 1;
    DWORD m_TextHeight = 5;
    double m_Offset = 0.0;
    double m_Spare1 = 0.1;
    double m_Spare2 = 0.1;
    BYTE m_ValueKind = 0;
    BYTE m_Spare3 = 0;
    BYTE m_Spare4 = 0;
    int m_ExtentX = 0;  // not stored
    int m_ExtentY = 0;
    double m_ScaleDivisor = 1.0;

protected:
    // The kind's own layout from the references (what Rebuild runs).
    virtual int Layout(double overshoot);
    // 1 when a measured point no longer resolves or both coincide (with the
    // reason on the status bar); the document refuses such a dimension.
    virtual BOOL MeasuresNothing();
    // The value the stored layout shows: the dimension line's length (the
    // kinds that measure otherwise replace it).
    virtual double LayoutValue() const;
    // Set by CheckReferences (not stored): the kinds' layouts keep the
    // stored points instead of reading the references.
    bool m_LostLink = false;
    // Bit of the stored spare byte: the dimension measured nothing when it
    // was saved (its figures had been deleted), so it was not drawn then.
    // Read back measuring nothing it is the same, not damage: it stays
    // undrawn and unreported. Files without the bit read as before.
    static constexpr BYTE kSavedMeasuringNothing = 0x01;
    // The reason a kind measures nothing goes to the status bar unless the
    // question is asked quietly (saving, reading).
    void TellWhyNothing(int textId) const;
    BOOL MeasuresNothingQuietly();
    bool m_Quiet = false;  // not stored
};

// How a dimension's dialog is shown: the shell's dialogs, installed at
// start-up; true on OK with the values changed in place.
using DimensionEditor = bool (*)(CDimension* dimension, DimensionEditValues& values);
void SetDimensionEditor(DimensionEditor editor);
DimensionEditor GetDimensionEditor();

// The divisor for a dimension whose first reference names a drawing view:
// the view's scale over its sheet's. Installed by the drawing views' owner;
// without it the divisor is 1.
using DimensionScaleLookup = double (*)(CVexoDoc* doc, DWORD sheetId, DWORD viewId);
void SetDimensionScaleLookup(DimensionScaleLookup lookup);
