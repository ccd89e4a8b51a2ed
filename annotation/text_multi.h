// CTextMulti: a text laid out in lines inside a rectangle, with horizontal
// and vertical alignment and an optional frame. It is a text figure (type
// 26): m_Point is the rectangle's lower-left corner and m_PointEnd its
// upper-right one; m_nFlags keeps the layout flags (word break 0x10 and tab
// expansion 0x40 from the start) with the horizontal alignment in its low
// four bits (0 left, 1 centre, 2 right).
//
// Its record is the figure record, then the whole text record (which holds
// the figure record again), then the frame switch and the vertical
// alignment (BYTE each).
#pragma once

#include "annotation/text.h"

#include <string>
#include <vector>

class CTextMulti : public CText {
    DECLARE_SERIAL(CTextMulti)
public:
    static constexpr int kWordBreak = 0x10;
    static constexpr int kExpandTabs = 0x40;

    CTextMulti();
    // The corners in any order; the height in model units.
    CTextMulti(const CString& text, const CPoint3d& corner1, const CPoint3d& corner2, int height);
    CTextMulti(const CTextMulti& src);

    // What the text dialog gives: text, height, face, alignments, frame.
    void SetFrom(const CString& text, int height, const CString& face, int hAlign, int vAlign, bool frame);
    int GetHAlign() const { return m_nFlags & 0xF; }
    // The first line stands at the rectangle's top, one height down.
    CPoint3d FirstLineBase() const override { return {m_Point.x, m_PointEnd.y - m_fHeight, m_Point.z}; }

    void Serialize(CArchive& ar) override;
    CFigure* Clone(BOOL keepId) override;
    int CopyFrom(const CFigure* src) override;
    void Draw2D(CView2d* view, CDC* dc, double x0, double y0, double k, double k2) override;
    // Over the 3D view: the text's own lines from the rectangle's top-left
    // corner down, a line and a half of the height apart.
    void DrawName(CWnd* window) override;
    BOOL IntersectsBox(const CPoint3d& a, const CPoint3d& b) override;
    double DistanceXY(const CPoint3d& p) override;
    double PickPoint(const CPoint3d& p, CSelectPrim* prim) override;
    int GetPoint(const CSelectPrim* prim, CPoint3d& out) override;
    void EditProperties() override;
    int MoveKnot(const CSelectPrim* prim, const CPoint3d& p, CView3d* view) override;
    // In the 3D view the rectangle is the text: its corners are the knots
    // (red marks while the view shows knots, offered to point picks only
    // then) and a pick inside it takes the text.
    void Draw3D(CView3d* view) override;
    double PickPointInView(const CPoint3d& p, CView3d* view, CSelectPrim* prim) override;
    bool CornersInView(CView3d* view, CPoint3d corners[4]) override;

    // Corner i (0 lower-left, 1 lower-right, 2 upper-right, 3 upper-left)
    // dragged to p.
    int MoveCorner(int index, const CPoint3d& p);

    BYTE m_bFrame = 0;
    BYTE m_nVAlign = 0;
};

// The lines a text breaks into at a width (logical units), measured by
// `measure` (the width of a piece of text): the text's own line breaks
// first, then, with word break, words that would cross the width go on to
// the next line (a word wider than the whole width stands alone); tabs are
// expanded to the next multiple of eight blanks with tab expansion.
template <class Measure>
std::vector<std::string> BreakTextLines(const std::string& text, int flags, double width, Measure measure);

// How a multi-line text's editor is opened (the shell's dialog); without
// one the text is not edited.
using TextMultiEditor = bool (*)(CTextMulti* text);
void SetTextMultiEditor(TextMultiEditor editor);

// ---- Implementation of the template -----------------------------------------

template <class Measure>
std::vector<std::string> BreakTextLines(const std::string& text, int flags, double width, Measure measure)
{
    std::vector<std::string> out;
    std::string para;
    const auto flushPara = [&](const std::string& p) {
        std::string s;
        if (flags & CTextMulti::kExpandTabs) {
            for (char ch : p) {
                if (ch == '\t') {
                    do s += ' ';
                    while (s.size() % 8 != 0);
                } else {
                    s += ch;
                }
            }
        } else {
            s = p;
        }
        if (!(flags & CTextMulti::kWordBreak) || s.empty()) {
            out.push_back(s);
            return;
        }
        std::string line;
        size_t i = 0;
        while (i < s.size()) {
            size_t j = s.find(' ', i);
            if (j == std::string::npos) j = s.size();
            const std::string word = s.substr(i, j - i);
            const std::string tryLine = line.empty() ? word : line + " " + word;
            if (!line.empty() && measure(tryLine) > width) {
                out.push_back(line);
                line = word;
            } else {
                line = tryLine;
            }
            i = j + 1;
        }
        out.push_back(line);
    };
    for (char ch : text) {
        if (ch == '\r') continue;
        if (ch == '\n') {
            flushPara(para);
            para.clear();
        } else {
            para += ch;
        }
    }
    flushPara(para);
    return out;
}

// A multi-line text figure of the lines ('\n' between them) in the
// rectangle of the two corners; null without a text.
CFigure* MakeMultiTextFigure(const char* text, const CPoint3d& corner1, const CPoint3d& corner2, int height);
