// The 2D point box CPoint2DBox (dialog 209): the point request of the 2D
// modelling and sketch commands. Points lie in the plane z = 0 and come
// typed, from a click by one of seven pick modes, or at a distance along a
// picked line.
//
// Unlike the 3D point box it does not end the document's input after a
// taken click: the command receives point after point from successive
// clicks until it asks again, is cancelled or another command starts. Each
// taken point is marked in the view, and a caller may keep the box hidden
// while its clicks still arrive.
#pragma once

#include "document/command_protocol.h"
#include "platform/dialog.h"

class CPoint2DBox : public CDialog {
public:
    static constexpr UINT IDD = 209;
    static constexpr UINT IDC_POINT_TEXT = 1144;
    static constexpr UINT IDC_MODE_AUTO = 1293;
    static constexpr UINT IDC_MODE_CURSOR = 1000;
    static constexpr UINT IDC_MODE_SCAN = 1002;
    static constexpr UINT IDC_MODE_CROSSING = 1143;
    static constexpr UINT IDC_MODE_CENTRE = 1003;
    static constexpr UINT IDC_MODE_DISTANCE = 1005;
    static constexpr UINT IDC_MODE_POINTS = 1145;
    static constexpr int kMaxText = 50;
    // Pick modes of a plain click, in the order of the radio buttons.
    enum {
        MODE_AUTO = 0,
        MODE_CURSOR = 1,
        MODE_SCAN = 2,
        MODE_CROSSING = 3,
        MODE_CENTRE = 4,
        MODE_DISTANCE = 5,
        MODE_POINTS = 6,
    };

    CPoint2DBox();
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    void OnCancel() override;
    void OnButton(UINT id) override;

    // onCancel: called (flag 0, the document, its view) when the user
    // cancels this request with Esc or the box's Cancel button.
    void Begin(CPoint3d* point, CVexoDoc* doc, WorkFunction caller, BYTE show, WorkFunction onCancel = nullptr);
    // A click in a 3D view. altDown: whether Alt is held now (the keys of
    // the press come from the view).
    void TakeClick(CView3d* view, bool altDown);
    // Hides the box and forgets the document (another command starts).
    void Cancel();

    CString m_Text = "0  0";
    int m_Mode = MODE_AUTO;
    CVexoDoc* m_pDoc = nullptr;
    CPoint3d* m_pPoint = nullptr;
    WorkFunction m_Caller = nullptr;
    WorkFunction m_OnCancel = nullptr;
};

void ShowPoint2DBox(CPoint3d* point, CVexoDoc* doc, WorkFunction caller, BYTE show, WorkFunction onCancel = nullptr);
void Point2DBoxWork(int flag, CVexoDoc* doc, void* argument);
// The second step of the distance mode: the click on the line.
void Point2DDistanceWork(int flag, CVexoDoc* doc, void* argument);
CPoint2DBox* GetPoint2DBox();
// CPoint2DBox::Cancel on the box when it exists.
void CancelPoint2DBox();
