// The plane line box CLine2DBox (dialog 363 "Line 2D"): how a command asks
// for a line in the plan: typed as two points, picked as a line of any
// figure in the 3D view, or entered as two points through the polyline box.
// The box writes the line's first point and unit direction into the
// caller's buffers, ends the input and calls the caller with flag 0 (no
// view). One box serves the program and keeps the texts of its last line.
#pragma once

#include "document/command_protocol.h"
#include "geometry/point3d.h"
#include "platform/dialog.h"

class CLine2DBox : public CDialog {
public:
    static constexpr UINT IDD = 363;
    static constexpr UINT IDC_POINT1 = 1060;
    static constexpr UINT IDC_POINT2 = 1072;
    static constexpr UINT IDC_TWO_POINTS = 1030;

    CLine2DBox() : CDialog(IDD, nullptr) {}
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    void OnCancel() override;
    void OnButton(UINT id) override;

    void Show(CPoint3d* point, CPoint3d* direction, CVexoDoc* doc, WorkFunction caller);
    // Ends the input, hides, hands the line to the caller and keeps it as
    // the texts offered next time.
    void SetResult(const CPoint3d& point, const CPoint3d& direction);
    // The polyline box delivered the two points.
    void TakeTwoPoints();
    // Hides the box and lets go of the document and the caller.
    void Release();

    CString m_Text1 = "0  0  0";
    CString m_Text2 = "100  0  0";
    CVexoDoc* m_pDoc = nullptr;
    CPoint3d* m_pPoint = nullptr;
    CPoint3d m_Second;
    CPoint3d* m_pDir = nullptr;
    WorkFunction m_Caller = nullptr;
};

void ShowLine2DBox(CPoint3d* point, CPoint3d* direction, CVexoDoc* doc, WorkFunction caller);
// The box (null before its first request).
CLine2DBox* GetLine2DBox();
// Hides the box when it serves the document (or any, for null).
void CancelLine2DBox(CVexoDoc* doc);
// The box's work functions: a click picks a line; the polyline box's
// two points arrive.
void Line2DPickBaseLine(int flag, CVexoDoc* doc, void* view);
void Line2DTwoPointsDone(int flag, CVexoDoc* doc, void* view);
