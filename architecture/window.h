// CWindow1: the parametric window.
//
// A window is a group generated from one CParamDataWindow record and the
// named width, height and (in a wall) distance parameters the record names.
// Its members, in order: the body group "EuroWindow = 1" (frame, imposts,
// fixed panes, casements and glass of one of seven layouts), for a window
// in a wall the "Sill" and "Slope" solids, and last, when asked for, the
// group of glazing bars. Every build goes through Create, which is also the
// rebuild function of the window's own "Window" step.
//
// Builders work in the window's own frame: X along the width (0..W), Y up
// (0..H), Z through the window (the frame reaches from z 0 down to -60). A
// wall's "Window in Wall" step maps the built window into the wall.
//
// A rebuild adds nothing to the document: the body group is emptied and
// refilled, the sill and slope keep their identity (only their geometry is
// made again) and the bars group is refilled or removed.
#pragma once

#include "document/group.h"
#include "geometry/point3d.h"
#include "geometry/selectprim.h"

#include <vector>

class CContour;
class CDimens3D;
class CLine;
class CMaterial;
class CParamDataWindow;
class CParametr;
class CSmartLine;
class CSmartWall;
class CSolid;
class CSystemCoord;
class CView3d;

// Where the record keeps the window's values (its value and count arrays).
enum WindowValue : int {
    kWinCoef = 0,
    kWinFrameWidth = 2,
    kWinFrameThick = 3,
    kWinChamfer = 4,
    kWinBarDepth = 5,
    kWinBarWidth = 6,
};
enum WindowCount : int {
    kWinHorBars = 3,
    kWinVertBars = 4,
};

class CWindow1 : public CGroup {
    DECLARE_SERIAL(CWindow1)
public:
    static constexpr DWORD kVersion = 2;
    // Profile sizes the layouts rely on: the frame profile's face width and
    // the impost profile's half width.
    static constexpr double kFrameFace = 48.0;
    static constexpr double kImpostHalf = 20.5;

    CWindow1();
    CWindow1(const CWindow1&) = delete;
    CWindow1& operator=(const CWindow1&) = delete;
    ~CWindow1() override;

    // The class-wide presets "Window", "Glass", "Steel" and "Rubber".
    static const CMaterial* WindowPreset();
    static const CMaterial* GlassPreset();
    static const CMaterial* SteelPreset();
    static const CMaterial* RubberPreset();

    int InitDefaults();

    // ---- Figure and group interface -------------------------------------------
    void Serialize(CArchive& ar) override;
    int CopyFrom(const CFigure* src) override;
    // A copy keeping the id (an undo copy) keeps the generated parameters'
    // ids too.
    CFigure* Clone(BOOL keepId) override;
    void DrawName(CWnd* window) override;
    int GetPoint(const CSelectPrim* prim, CPoint3d& out) override;
    CGroup* CreateNew() override;
    int EditParams() override;
    int Relink() override;
    // A window in a wall opens its step's dialog and the wall's solid is
    // built again; a free-standing one edits its width and height.
    void EditProperties() override;
    bool EditsForMembers() const override { return true; }
    // The frame the window is built in: the world frame.
    virtual int GetBuildSystem(CSystemCoord* cs);

    // ---- Building -----------------------------------------------------------------
    // 1 built, 0 failed (reported). rebuild 0 is a first build, which records
    // the window's "Window" step owning data; otherwise data stays the caller's.
    // A null record builds nothing and answers 0.
    bool Create(CParamDataWindow* data, int rebuild);
    bool BuildBody(CParamDataWindow* data, int rebuild);
    bool BuildByType(CParamDataWindow* data, CGroup* body);
    CSolid* BuildFrameAndImpost(CParametr* width, CParametr* height, double x, CGroup* body);
    bool BuildTwoPart(CParametr* width, CParametr* height, double coef, CGroup* body);
    bool BuildThreePart(CParamDataWindow* data, CGroup* body);
    bool BuildSingleCasement(CParamDataWindow* data, CGroup* body);
    bool BuildTwoPartTurned(CParamDataWindow* data, CGroup* body);
    CGroup* BuildCasement(CParametr* width, CParametr* height);
    // The frame-section layouts (3, 6, 7): 0 built, 1 failed.
    static int MakeFrameSection(CLine* section, double width, double thick, double chamfer);
    int BuildMullionFrame(double H, double W, CLine* section, CSolid* frame);
    int BuildArchedFrame(double H, double W, CLine* section, CSolid* frame, int rebuild, bool withBar = false);
    int BuildArchedFrameWithBar(double H, double W, CLine* section, CSolid* frame, int rebuild)
    {
        return BuildArchedFrame(H, W, section, frame, rebuild, true);
    }
    bool BuildGlass(CParamDataWindow* data, CGroup* body);
    bool BuildArchedGlass(CParamDataWindow* data, CSolid* glass);
    // 0 done (also without bars), 1 failed.
    int BuildGlazingBars(CParamDataWindow* data);
    bool BuildSill(CParamDataWindow* data, int rebuild);
    bool BuildSlope(CParamDataWindow* data, int rebuild);

    // ---- Profile sketches (found by name, made once) --------------------------------
    CFigure* GetFrameProfile();
    CFigure* GetSashProfile();
    CFigure* GetBeadProfile();
    CFigure* GetReinforcementProfile();
    CFigure* GetRubberProfile1();
    CFigure* GetRubberProfile2();
    CFigure* GetImpostProfile();
    CFigure* GetFixedBeadProfile();
    CFigure* GetFixedRubberProfile();
    CFigure* GetFixedReinforcementProfile();
    CFigure* GetSillProfile(double a, double b);
    CFigure* GetSlopeProfile(double a, double b);

    // ---- In a wall ---------------------------------------------------------------------
    bool PlaceInWall();
    bool UpdateDistanceDimension();
    CLine* GetOpeningOutline();
    // Slides the window along its wall by the move's component along the
    // wall: the distance parameter gets the new value as its expression.
    void MoveAlongWall(const CPoint3d& direction, double distance);
    static bool OnWindowGripMoved(const CSelectPrim* ref, const CPoint3d& direction, double distance);
    void AddGrip();
    // The window's marks in its wall's plan drawing: the opening outline
    // and the distance dimension's lines.
    void DrawInWall(CView3d* view);
    void SetGripShown() { m_ShowDimensions = 1; }
    void ClearGripShown() { m_ShowDimensions = 0; }

    // The record of the window's first step, or null.
    CParamDataWindow* Record();
    CParametr* WidthParam(const CParamDataWindow* data);
    CParametr* HeightParam(const CParamDataWindow* data);
    CSmartWall* Wall(const CParamDataWindow* data);

    // Installs the "Window" step's rebuild and what the wall asks of its
    // windows (done at start-up; harmless again).
    static void InstallServices();

    // ---- Data (declaration order of the record) ---------------------------------------
    CSelectPrim m_BarsRef;
    float m_SplitRatio = 0.6f;
    WORD m_Variant = 0;
    BYTE m_HasBars = 0;
    CLine* m_OpeningOutline = nullptr;  // owned
    CPoint3d m_Position;
    CPoint3d m_Direction{1.0, 0.0, 0.0};
    DWORD m_Revision = 1;
    CDimens3D* m_DistDimension = nullptr;  // owned
    BYTE m_ShowDimensions = 0;

    // The dialog that edits the width and height parameters (installed by
    // the program's shell): 0 when new values were applied.
    using SizeEditor = int (*)(CParamDataWindow& data, CWindow1& window);
    static void SetSizeEditor(SizeEditor editor);

    // The sizes a build derived from the window's own (impost length, pane
    // and casement sizes, sill length...), in the order the build made
    // them: a rebuild gives them their new expressions in that order
    // instead of adding parameters.
    std::vector<DWORD> m_DerivedParams;

private:
    // A new solid added to the window's part and to the group.
    CSolid* NewSolid(CGroup* group, const char* name);
    // The next derived size: the one an earlier build made at this place,
    // given the expression, or a new parameter of the window's part.
    CParametr* AutoParam(const char* expression);
    size_t m_NextDerived = 0;
    CSolid* ReusedMember(int index, const char* name, int rebuild, int& op, bool& fresh);
    CParametr* GlassThick(CFigure* glass);
    CFigure* FindOrMakeProfile(const char* name, const double (*pts)[2], int n, const double (*fillets)[2],
                               int nFillets);
};

// The wall's "Window in Wall" step: cuts the opening in the wall solid,
// builds (first time: creates) the window and maps it into the opening. A
// first build (op 0) records the step with a copy of the record, which stays
// the caller's. 0 built, 1 failed (reported).
int InsertWindowInWall(CSolid* solid, CParamDataWindow* data, int op);

// Lets the walls place their windows and cut the windows' plan outlines
// (what was installed for other openings stays in force for them).
void InstallWindowWallHooks();
