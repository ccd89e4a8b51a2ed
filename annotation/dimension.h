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
    virtual void SetTextMode(int mode);
    // The divisor from the sheet and view of the first reference: a
    // dimension on a drawing view writes the model's size (1 elsewhere).
    void UpdateScale();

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
};

// The divisor for a dimension whose first reference names a drawing view:
// the view's scale over its sheet's. Installed by the drawing views' owner;
// without it the divisor is 1.
using DimensionScaleLookup = double (*)(CVexoDoc* doc, DWORD sheetId, DWORD viewId);
void SetDimensionScaleLookup(DimensionScaleLookup lookup);
