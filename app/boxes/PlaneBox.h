// The plane box CPlaneBox (dialog 158): how a command asks for a plane.
//
// ShowPlaneBox(plane buffer, document, caller, reference buffer) binds the
// box, which takes the plane typed as the coefficients of
// a*x + b*y + c*z + d = 0, from a click on a figure (a solid's face under
// the cursor, or the figure's own plane), as a coordinate plane, or from one
// of its constructions out of points, a line and a second plane. The plane
// goes into the caller's buffer (and a reference to a clicked figure into
// the reference buffer), the input ends and the caller's work function is
// called with flag 0 (no view).
//
// A second box of the same kind serves the constructions that need a second
// plane while the first box waits (ShowPlaneBox2).
#pragma once

#include "document/command_protocol.h"
#include "geometry/plane.h"
#include "platform/dialog.h"

class CPlaneBox : public CDialog {
public:
    static constexpr UINT IDD = 158;
    static constexpr UINT IDC_COEFFICIENTS = 1029;
    static constexpr UINT IDC_THREE_POINTS = 1030;
    static constexpr UINT IDC_POINT_NORMAL_LINE = 1156;
    static constexpr UINT IDC_LINE_UPRIGHT = 1157;
    static constexpr UINT IDC_POINT_PARALLEL = 1158;
    static constexpr UINT IDC_PARALLEL = 1159;
    static constexpr UINT IDC_PLANE_XY = 1154;
    static constexpr UINT IDC_PLANE_XZ = 1032;
    static constexpr UINT IDC_PLANE_YZ = 1155;

    CPlaneBox();
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    void OnCancel() override;
    void OnButton(UINT id) override;

    void Begin(CPlane* plane, CVexoDoc* doc, WorkFunction caller, CSelectPrim* prim);
    // Hands a defined plane (and a picked figure's reference) to the caller.
    void Deliver(const CPlane* plane, const CSelectPrim* prim);

    CString m_Text = "  1.0   0.0  0.0  0.0";
    CVexoDoc* m_pDoc = nullptr;
    CPlane* m_pPlane = nullptr;
    CSelectPrim* m_pPrim = nullptr;
    WorkFunction m_Caller = nullptr;
};

void ShowPlaneBox(CPlane* plane, CVexoDoc* doc, WorkFunction caller, CSelectPrim* prim = nullptr);
// The second box, for a construction's second plane.
void ShowPlaneBox2(CPlane* plane, CVexoDoc* doc, WorkFunction caller);
// The boxes' work function for clicks.
void PlanePickWork(int flag, CVexoDoc* doc, void* argument);
// The two boxes (null before their first request).
CPlaneBox* GetPlaneBox();
CPlaneBox* GetPlaneBox2();
