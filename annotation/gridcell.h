// CGridCell: one cell of a table figure (CGrid2D). A cell keeps its own box
// (four floats in model units, y up), its text with font, alignments and
// colours, its four border switches and the mark of a cell hidden under a
// merged block. It stores itself in documents and draws itself on the plan
// canvas.
//
// CELL_ITEM reads a cell's attributes by mask; CCellEditor is the key logic
// of the editor that a click on a cell opens in a 2D view (the window around
// it lives in the application), kept apart from any window so that every
// key's effect can be checked.
#pragma once

#include "geometry/point3d.h"
#include "platform/cstring.h"
#include "platform/object.h"
#include "platform/types.h"
#include "platform/wnd.h"

#include <functional>

class CArchive;
class CPlanCanvas;

// The text format bits the cells use (the DrawText flags of the same values).
enum : DWORD {
    CELL_ALIGN_LEFT = 0x00,
    CELL_ALIGN_CENTER = 0x01,
    CELL_ALIGN_RIGHT = 0x02,
    CELL_WORDBREAK = 0x10,
    CELL_SINGLELINE = 0x20,
    CELL_EXPANDTABS = 0x40,
};

// The cell state bit of a cell in the selected range.
constexpr DWORD CELL_SELECTED = 0x02;
// The "Automatic" text colour: black on paper.
constexpr COLORREF CELL_AUTO_COLOUR = 0xFF000000;
// Fonts outside this range of logical units are not drawn.
constexpr int kCellFontMin = 1;
constexpr int kCellFontMax = 1800;

class CGridCell : public CObject {
    DECLARE_SERIAL(CGridCell)
public:
    CGridCell();
    ~CGridCell() override;
    CGridCell(const CGridCell&) = delete;
    CGridCell& operator=(const CGridCell&) = delete;

    void Serialize(CArchive& ar) override;
    // The same attributes (and a copy of the embedded object when its class
    // can be made again); the state is not copied.
    void CopyFrom(const CGridCell& src);

    // The whole cell: fill, borders and text. A model point p is drawn at
    // ((p.x + x0)·k, (p.y + y0)·k); the font is 2·height·k2 logical units.
    void Draw(CPlanCanvas* canvas, COLORREF pen, double x0, double y0, double k, double k2);
    // Fill and border lines only.
    void DrawBox(CPlanCanvas* canvas, COLORREF pen, double x0, double y0, double k);
    // The height of the text in model units when laid out at scale a with
    // text scale b; the cell's own height when there is nothing to measure.
    double MeasureTextHeight(CPlanCanvas* canvas, double a, double b);

    // 0 inside the box, else the smallest plan distance to its edges.
    double Distance(const CPoint3d& p) const;
    double DistanceToBottomEdge(const CPoint3d& p, double& y) const;
    double DistanceToRightEdge(const CPoint3d& p, double& x) const;
    // The edges lying on a dragged inner line move with it.
    void MoveRowEdges(double lineY, double tolerance, double dy);
    void MoveColumnEdges(double lineX, double tolerance, double dx);
    void Offset(float dx, float dy);

    int GetHorzAlign() const { return static_cast<int>(m_Format & 0x0F); }
    bool IsSelected() const { return (m_State & CELL_SELECTED) != 0; }
    void SetSelected(bool on) { m_State = on ? (m_State | CELL_SELECTED) : (m_State & ~CELL_SELECTED); }

    DWORD m_State = 0;  // not stored
    DWORD m_Format = CELL_WORDBREAK | CELL_EXPANDTABS;
    CString m_Text;
    int m_Image = -1;
    COLORREF m_FillColour = 0xFFFFFF;
    COLORREF m_TextColour = CELL_AUTO_COLOUR;
    DWORD m_ItemData = 0;  // not stored
    BYTE m_Covered = 0;
    CString m_FontName;
    float m_TextHeight = 3.0f;
    BYTE m_VertAlign = 0;
    float m_Bottom = 0.0f, m_Top = 10.0f, m_Left = 0.0f, m_Right = 10.0f;
    int m_DeviceWidth = 0, m_DeviceHeight = 0;  // of the last drawing; not stored
    WORD m_BorderBottom = 1, m_BorderTop = 1, m_BorderLeft = 1, m_BorderRight = 1;
    BYTE m_HasObject = 0;
    CObject* m_Object = nullptr;  // owned
    BYTE m_Flag = 0;
};

// The text lines of a cell as they are drawn: the text broken at its line
// ends and, with word breaking, between words so that each line fits the
// width (a single word wider than the width stays whole). measure gives a
// line's width in the same units.
std::vector<CString> BreakCellText(const CString& text, DWORD format, int width,
                                   const std::function<int(const CString&)>& measure);
// How far the text rectangle's top and bottom move inwards for a vertical
// alignment with slack (the cell's height less the text's): centre moves
// each by the truncated half, bottom moves the top by all of it, top moves
// nothing.
void CellTextShift(int vertAlign, int slack, int& topShift, int& bottomShift);

// The masked read of a cell (CGrid2D::GetCellInfo).
enum : UINT {
    CELL_MASK_TEXT = 0x01,
    CELL_MASK_IMAGE = 0x02,
    CELL_MASK_DATA = 0x04,
    CELL_MASK_STATE = 0x08,
    CELL_MASK_FILL = 0x10,
    CELL_MASK_TEXTCOLOUR = 0x20,
    CELL_MASK_FORMAT = 0x40,
    CELL_MASK_FONT = 0x80,
};

struct CELL_ITEM {
    int row = 0;
    int column = 0;
    UINT mask = 0;
    UINT state = 0;
    UINT format = 0;
    CString text;
    int image = 0;
    COLORREF fillColour = 0;
    COLORREF textColour = 0;
    DWORD itemData = 0;
    CString fontName;
};

// The key logic of the in-place cell editor. The text is UTF-8; the caret
// and the selection count characters. Ending the editing is reported once
// through onEnd with the text to store and the key that ended it (9 Tab,
// 13 Enter, 27 Esc, 33/34 page keys, 37-40 arrows, 0 any other loss of
// focus).
class CCellEditor {
public:
    // firstChar: 1 when a click opened the editor, else the key typed on the
    // cell (a letter replaces the text, Enter keeps it with the caret at the
    // end, Backspace deletes its last character, navigation keys select it).
    CCellEditor(int row, int column, const CString& text, UINT firstChar, const CRect& rect);

    // A key pressed (virtual key code); Ctrl held or not.
    void KeyDown(UINT key, bool ctrl);
    // A character typed.
    void Char(UINT ch);
    // The focus went elsewhere: the editing ends (once).
    void LoseFocus();
    // Cancelled: the end reports the first text.
    void Cancel();

    // The width of a text in the window's units, for the widening of the
    // editor; the right limit is the parent's client area.
    std::function<int(const CString&)> measure;
    int parentRight = 1 << 30;
    // Called once when the editing ends.
    std::function<void(int row, int column, const CString& text, UINT key)> onEnd;
    // The focus is to leave the editor (the window moves it to its parent,
    // which ends the editing through LoseFocus).
    std::function<void()> onLeave;

    const CString& Text() const { return m_Text; }
    int Caret() const { return m_Caret; }
    int SelStart() const { return m_SelStart; }
    int SelEnd() const { return m_SelEnd; }
    bool Ended() const { return m_Ended; }
    UINT LastChar() const { return m_LastChar; }
    bool ExitOnArrows() const { return m_ExitOnArrows; }
    const CRect& Rect() const { return m_Rect; }
    int Row() const { return m_Row; }
    int Column() const { return m_Column; }

private:
    void Leave(UINT key);
    void Insert(const CString& s);
    void DeleteSelection();
    int Length() const;
    void Widen();

    int m_Row, m_Column;
    CString m_Initial;
    CString m_Text;
    UINT m_LastChar = 0;
    bool m_ExitOnArrows = true;
    CRect m_Rect;
    bool m_Cancelled = false;
    bool m_Ended = false;
    int m_Caret = 0;             // characters
    int m_SelStart = 0, m_SelEnd = 0;
};
