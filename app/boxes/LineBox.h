// The line box CLineBox (dialog 164): how a command asks for a line. The
// line is typed as two points, picked as a line of any figure in the 3D
// view, or given as two points through the point box; the box writes the
// line's first point and its unit direction (first to second point) into
// the caller's buffers, ends the input and calls the caller's work function
// with flag 0 (no view). One box serves the whole program and keeps the
// texts of its last line.
#pragma once

#include "document/command_protocol.h"
#include "geometry/point3d.h"
#include "platform/dialog.h"

class CLineBox : public CDialog {
public:
    static constexpr UINT IDD = 164;
    static constexpr UINT IDC_POINT1 = 1060;
    static constexpr UINT IDC_POINT2 = 1072;
    static constexpr UINT IDC_TWO_POINTS = 1030;

    CLineBox() : CDialog(IDD, nullptr) {}
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    void OnCancel() override;
    void OnButton(UINT id) override;

    void ShowFor(CPoint3d* point, CPoint3d* direction, CVexoDoc* doc, WorkFunction caller);
    // Hands the line to the caller; a null argument leaves its buffer alone.
    void Deliver(const CPoint3d* point, const CPoint3d* direction);

    CString m_Text1 = "0  0  0";
    CString m_Text2 = "100 0 0";
    CVexoDoc* m_pDoc = nullptr;
    CPoint3d* m_pPoint = nullptr;
    CPoint3d* m_pDir = nullptr;
    WorkFunction m_Caller = nullptr;
};

void ShowLineBox(CPoint3d* point, CPoint3d* direction, CVexoDoc* doc, WorkFunction caller);
// The box (null before its first request).
CLineBox* GetLineBox();
// The box's work functions: a click picks a line; the two-point input.
void LineBoxPickLine(int flag, CVexoDoc* doc, void* view);
void LineBoxTwoPoints(int flag, CVexoDoc* doc, void* view);
