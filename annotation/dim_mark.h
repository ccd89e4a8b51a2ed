// The leader note: an arrow at a place of the drawing, a leader line from it
// to a knee, and a shelf at the knee carrying the user's free text. It
// measures nothing. It adds no field: its record is the dimension's, with
// the name "Marker".
//
// Points: P0 and P1 the shelf's ends (the text starts at P0), P2 the arrow
// point, P3 the knee, P6 the text point (the knee after every layout); P4
// and P5 are not used.
#pragma once

#include "annotation/dimension.h"

class CDimensionMark : public CDimension {
    DECLARE_SERIAL(CDimensionMark)
public:
    static constexpr const char* kName = "Marker";

    // For loading: only the name.
    CDimensionMark();
    // The arrow point, the knee and the note's text.
    CDimensionMark(const CPoint3d& arrow, const CPoint3d& knee, const CString& text);
    CDimensionMark(const CDimensionMark&) = default;

    CFigure* Clone(BOOL keepId) override;
    void Draw2D(CView2d* view, CDC* dc, double x0, double y0, double k, double k2) override;
    // The 3D view: leader, head and shelf as lines, the text as a label
    // standing on the shelf's left end.
    void Draw3D(CView3d* view) override;
    void DrawName(CWnd* window) override;
    int CopyFrom(const CFigure* src) override;
    double DistanceXY(const CPoint3d& p) override;
    // In the 3D view: the shelf, the leader and the text's place; the arrow
    // point and the knee are its points.
    double DistanceInView(const CPoint3d& p, CView3d* view) override;
    BOOL IsInsideRect(const CPoint3d& a, const CPoint3d& b, CView3d* view) override;
    double PickPointInView(const CPoint3d& p, CView3d* view, CSelectPrim* prim) override;
    void GetBoundBoxCS(const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z, CBoundBox& box) override;
    void WriteHeader(std::FILE* file) override;
    // A note is never empty: with no text it still points.
    BOOL MeasuresNothing() override { return FALSE; }
    void EditProperties() override;

    void SetTextMode(int mode) override;
    int Layout(double overshoot) override;
    // The knee moves by to - from; the arrow point stays.
    void Drag(const CPoint3d& from, const CPoint3d& to, int slide) override;
    // The text stands at the knee: moving it moves the knee (text mode 1).
    void MoveText(const CPoint3d& from, const CPoint3d& to) override;
    // The text at P0 on the shelf; its width is measured and kept.
    void DrawText2D(CPlanCanvas& c, CView2d* view, double x0, double y0, double k, double k2, const CPoint3d& dir,
                    COLORREF colour) override;

    // The shelf from the knee away from the arrow, `length` model units
    // long; none (P0 = P1 = knee) for an empty text.
    void LayShelf(double length);
    // The font height of the 2D text in logical units; 0 when no text is
    // written at that size.
    int FontHeight2D(double k2) const;
};

// How a note's text is edited: the program's name box, installed by the
// shell; without it the text is not edited.
using MarkTextEditor = bool (*)(CString& text);
void SetMarkTextEditor(MarkTextEditor editor);
