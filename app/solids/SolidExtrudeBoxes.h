// The extrusion dialog: the two distances and the slope angle as named
// parameters (a name field and an expression field each), the reverse and
// single-solid flags and the kind of the first bottom. The dialog holds
// only texts; SetParams / ApplyParams exchange them with parameters the
// caller made or looked up. The extrusion steps' Edit opens it on the
// step's parameters (registered when the program starts).
#pragma once

#include "document/figure.h"
#include "geometry/plane.h"
#include "platform/dialog.h"

class CParametr;
class CSmartLine;
class CVexoDoc;

// Dialog 429 "Extrude Box".
class CExtrudeBox : public CDialog {
public:
    static constexpr UINT IDD = 429;
    static constexpr UINT IDC_DIST1 = 1421;
    static constexpr UINT IDC_NAME_DIST1 = 1475;
    static constexpr UINT IDC_DIST2 = 1422;
    static constexpr UINT IDC_NAME_DIST2 = 1476;
    static constexpr UINT IDC_ANGLE = 1079;
    static constexpr UINT IDC_NAME_ANGLE = 1477;
    static constexpr UINT IDC_REVERSE = 1107;
    static constexpr UINT IDC_SINGLE = 1588;
    static constexpr UINT IDC_BOTTOM_DISTANCE = 1619;
    static constexpr UINT IDC_BOTTOM_PLANE = 1620;
    static constexpr UINT IDC_PLANE_TEXT = 1617;
    static constexpr UINT IDC_PLANE_BUTTON = 1618;

    explicit CExtrudeBox(CWnd* parent = nullptr) : CDialog(IDD, parent) {}
    void DoDataExchange(CDataExchange* dx) override;
    bool OnInitDialog() override;
    void OnButton(UINT id) override;

    // Remembers the parameters; each given one's name and expression go
    // into its fields, the flag into "Revers".
    void SetParams(CParametr* first, CParametr* second, CParametr* angle, int reverse);
    // Remembers the parameters; each given one takes its fields back.
    void ApplyParams(CVexoDoc* doc, CParametr* first, CParametr* second, CParametr* angle);
    // The arrow of the extrusion direction from the remembered sketch, drawn
    // anew in the document's 3D view.
    void ShowDirection();

    CString m_Dist1 = "0";
    CString m_NameDist1;
    CString m_Dist2 = "0";
    CString m_NameDist2;
    CString m_Angle;
    CString m_NameAngle;
    BOOL m_Reverse = FALSE;
    BOOL m_Single = TRUE;
    int m_BottomKind = 0;
    CString m_PlaneText = "0 0 -1 10";

    CParametr* m_First = nullptr;
    CParametr* m_Second = nullptr;
    CParametr* m_AngleParam = nullptr;
    CSmartLine* m_Sketch = nullptr;  // borrowed, while the dialog runs
    CVexoDoc* m_pDoc = nullptr;
    // The plane the "Pl" button asks for.
    CPlane m_AskedPlane{1.0, 0.0, 0.0, 0.0};

private:
    void ShowBottomControls();
};

// The extrusion direction of the sketch as the page shows it: its own Z
// axis (negated when reversed) in the document's current system.
CPoint3d ExtrusionArrowDirection(CSmartLine& sketch, int reverse);
// Draws the arrow from the sketch's representative point in the view.
void ShowExtrusionArrow(CVexoDoc* doc, CSmartLine& sketch, int reverse);
