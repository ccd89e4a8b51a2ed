// The small dialogs of the surfaces page that build surfaces of their own:
// the punch dialog CPuansonBox (dialog 293) with its dome, elliptic dome and
// flat rectangle, the rounding dialog CRoundBox (dialog 375) with the
// rolling-ball rounding between two free surfaces along a centre line, and
// the equal-parameter line dialog CLineST_Box (dialog 485), which turns
// iso-lines of a free surface into cubic splines. The "Zaliz" and "puanson"
// commands open the first two; "Params" (a curve command) the third.
#pragma once

#include "app/shell/CommandIds.h"
#include "app/surfaces/SurfaceCommands.h"
#include "geometry/point3d.h"
#include "platform/dialog.h"
#include "surfaces/surfrecords.h"

class CCubSpline;
class CFigure;
class CFreeSurface;
class CSurface;

namespace cmd {
inline constexpr UINT kSurfaceRounding = kSurfacePageBase + 1222;
inline constexpr UINT kSurfacePunch = kSurfacePageBase + 1235;
}  // namespace cmd

// The arc from start to end about the centre (the shorter way; the radius
// running from the start's to the end's) as a cubic spline of `nodes`
// nodes; null when the three points give no plane.
CCubSpline* ArcSplineAbout(const CPoint3d& centre, const CPoint3d& start, const CPoint3d& end, int nodes);

class CPuansonBox : public CDialog {
public:
    static constexpr UINT IDD = 293;
    enum : UINT { IDC_LENGTH = 1236, IDC_WIDTH = 1127, IDC_HEIGHT = 1238, IDC_SHAPE = 1408 };

    CPuansonBox() : CDialog(IDD, nullptr) {}
    void DoDataExchange(CDataExchange* dx) override;
    // Builds from the fields and adds the surface to the active document;
    // the dialog stays open when nothing could be built.
    void OnOK() override;

    // The surfaces themselves (null when they cannot be made; the caller
    // owns them). x runs along the length, y along the width, z up; the
    // base lies in z = 0.
    static CFreeSurface* BuildRectangularPunch(double L, double B, double H);
    static CFreeSurface* BuildEllipticPunch(double L, double B, double H);
    static CFreeSurface* BuildFlatRectangle(double L, double B);

    CString m_LText = "800";
    CString m_BText = "500";
    CString m_HText = "40";
    int m_Shape = 0;  // 0 rectangle, 1 ellipse
    double m_H = 40, m_L = 800, m_B = 500;
};

class CRoundBox : public CDialog {
public:
    static constexpr UINT IDD = 375;
    enum : UINT { IDC_RADIUS = 1169, IDC_LAW = 1298 };
    enum { LAW_CONST = 0, LAW_LINEAR = 1, LAW_SHAPE = 2 };
    static constexpr int kMaxRounds = 150;

    CRoundBox() : CDialog(IDD, nullptr) {}
    void DoDataExchange(CDataExchange* dx) override;

    // The rounding surface between the two surfaces along the centre line
    // (a polyline or a cubic spline figure), its normals towards the ball
    // centres; null (with a message where the user can act) otherwise.
    CFreeSurface* BuildRoundingSurface(const CSurface* s1, const SParamRange& r1, const CSurface* s2,
                                       const SParamRange& r2, CFigure* centreLine);

    CString m_RadiusText = "10";
    int m_Law = LAW_CONST;
};

class CLineST_Box : public CDialog {
public:
    static constexpr UINT IDD = 485;
    enum : UINT { IDC_S = 1507, IDC_T = 1515, IDC_S_OK = 1516, IDC_T_OK = 1517, IDC_ALL_S = 1738, IDC_ALL_T = 1739 };

    CLineST_Box(CSurface* surface, CVexoDoc* doc) : CDialog(IDD, nullptr), m_Surface(surface), m_pDoc(doc) {}
    void DoDataExchange(CDataExchange* dx) override;
    void OnButton(UINT id) override;

    // One line at the typed value; every line through the grid in one
    // direction as one undo step.
    void MakeLine(bool alongS);
    void MakeAllLines(bool alongS);

    CString m_SText = "1";
    CString m_TText = "1";
    CSurface* m_Surface;
    CVexoDoc* m_pDoc;
};

int CmdSurfaceRounding(CVexoDoc* doc);
int CmdSurfacePunch(CVexoDoc* doc);
int CmdEqualParamLines(CVexoDoc* doc);
// The punch dialog and the rounding dialog (made on first use, kept).
CPuansonBox& GetPuansonBox();
CRoundBox& GetRoundBox();
// The two parameter records "Zaliz" keeps between runs.
SParamRange& GetRoundingRange(int which);

void RegisterSurfaceBoxCommands(CVexoDoc* doc);
