// The plan scaling box CZoom2DBox (dialog 384 "Zoom 2D"): the selected
// figures scaled about a centre in X and Y, either to typed sizes ("dX",
// "dY", or both at once; proportionally when "p" is on) or by typed factors
// ("Kx Ky", OK). It scales the selection itself, as one undo step, and
// empties it.
#pragma once

#include "geometry/point3d.h"
#include "platform/dialog.h"

class CVexoDoc;

class CZoom2DBox : public CDialog {
public:
    static constexpr UINT IDD = 384;
    static constexpr UINT IDC_PROPORTIONAL = 1353;
    static constexpr UINT IDC_SIZE_X = 1063;
    static constexpr UINT IDC_SIZE_Y = 1062;
    static constexpr UINT IDC_FACTORS = 1349;
    static constexpr UINT IDC_BY_X = 1350;
    static constexpr UINT IDC_BY_Y = 1351;
    static constexpr UINT IDC_BY_XY = 1358;

    CZoom2DBox() : CDialog(IDD, nullptr) {}
    void DoDataExchange(CDataExchange* dx) override;
    bool OnInitDialog() override;
    void OnOK() override;
    void OnButton(UINT id) override;

    // Binds the document's selection and the centre; the selection's plan
    // sizes become the size texts (raster images and dimensions left out).
    void Attach(CVexoDoc* doc, const CPoint3d& centre);
    // The scaling of the selection by the factors (one undo step); nothing
    // without a document or a selection.
    void Apply();

    BOOL m_Proportional = 1;
    CString m_TextX;
    CString m_TextY;
    CString m_TextK = "2";
    double m_SizeX = 0, m_SizeY = 0, m_SizeZ = 0;
    CPoint3d m_Centre;
    double m_Kx = 1.0, m_Ky = 1.0, m_Kz = 1.0;
    CVexoDoc* m_pDoc = nullptr;

private:
    void ShowSizeButtons();
    // Factors from the size texts; which: 0 dX, 1 dY, 2 both.
    void BySizes(int which);
};
