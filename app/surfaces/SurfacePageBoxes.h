// The surface parameter dialog CSurfaceBox (dialog 517): for one free
// surface, the window of grid coordinates a later computation searches in,
// an offset distance, the extrapolation beyond the grid and whether the
// normals count reversed. While it is open the check box redraws an arrow
// in the 3D view along the normal in effect.
#pragma once

#include "platform/dialog.h"
#include "surfaces/surfrecords.h"

class CSurface;
class CView3d;

class CSurfaceBox : public CDialog {
public:
    static constexpr UINT IDD = 517;
    enum : UINT {
        IDC_S_FROM = 1546,
        IDC_S_TO = 1549,
        IDC_T_FROM = 1547,
        IDC_T_TO = 1550,
        IDC_OFFSET = 1109,
        IDC_EXTRAPOLATION = 1548,  // first of the three radios
        IDC_FLIP = 1612,
    };
    // The surface is borrowed; it gives the defaults and the arrow.
    explicit CSurfaceBox(CSurface* surface, CWnd* parent = nullptr);
    void DoDataExchange(CDataExchange* dx) override;
    void OnButton(UINT id) override;

    // The record from the texts (a text that is no number gives 0): s from,
    // t from, s to, t to, offset, flip, and the extrapolation code (the
    // radio index plus 1).
    void GetParams(SParamRange& out) const;
    // The check box was clicked: the arrow of the normal in effect.
    void OnFlipNormals();

    int m_Extrapolation = 2;  // 0 none, 1 linear, 2 parabolic
    CString m_Offset = "0";
    CString m_SFrom = "1";
    CString m_STo;
    CString m_TFrom = "1";
    CString m_TTo;
    BOOL m_Flip = 0;
    CSurface* m_Surface;
    // The view the arrow goes into (the main frame's active one when null).
    CView3d* m_View = nullptr;
};
