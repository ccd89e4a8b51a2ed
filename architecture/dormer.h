// CSmartDormer: a dormer standing on one facet of a roof group. It keeps its
// values, an anchor P0 on the facet, the main points derived from the
// facet's plane (P1/P2 front corners, P3 back end of the ridge, P4 front
// apex, P5/P6 tops of the front wall, P7/P8 back corners), an outline drawn
// and picked in their stead, and references to the parts it builds: the
// dormer roof and wall, the trimming line of the opening in the main roof.
// Kinds: 0 a gable front starting at the roof, 1 a gable front on walls of
// a height, 2 a shed dormer rising at its own angle back to the roof.
#pragma once

#include "document/group.h"
#include "geometry/plane.h"
#include "geometry/selectprim.h"
#include "platform/cstring.h"

#include <string>
#include <vector>

class CContour;
class CLine;
class CParamDataWindow;
class CSmartLine;
class CSmartRoof;
class CSolid;
class CTechnology;
class CVexoDoc;
struct RoofFacet;

// The values of the dormer dialog, as typed (numbers read leniently).
class CDormerValues {
public:
    int m_Type = 1;
    CString m_Width = "2500";
    CString m_Height = "1000";
    CString m_Angle = "40";
    CString m_ShedAngle = "10";
    CString m_E1 = "200";
    CString m_E2 = "200";
    CString m_ThickWall = "120";
    CString m_ThickRoof = "50";
};

class CSmartDormer : public CGroup {
    DECLARE_SERIAL(CSmartDormer)
public:
    static constexpr double kDelta = 0.0003;
    static constexpr COLORREF kOutlineColour = 0xFF4392;

    CSmartDormer();
    ~CSmartDormer() override;
    CSmartDormer(const CSmartDormer&) = delete;
    CSmartDormer& operator=(const CSmartDormer&) = delete;

    // ---- Figure interface ------------------------------------------------------
    void Serialize(CArchive& ar) override;
    void Draw3D(CView3d* view) override;
    double DistanceInView(const CPoint3d& p, CView3d* view) override;
    void GetBoundBoxCS(const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z, CBoundBox& box) override;
    // The members and the anchor; the other points follow at the next
    // point computation.
    void Move(const CPoint3d& dir, double t) override;
    BOOL IsEmpty() override { return FALSE; }
    // A dormer with its values, points, outline and copies of its members
    // (the undo's record of a change); a group copy stays a plain group.
    CFigure* Clone(BOOL keepId) override;
    // The dormer's dialog: modal (Properties) or modeless (the group's
    // parameters); both go through the editor the program installs.
    void EditProperties() override;
    int EditParams() override;
    // The dormer is one thing to the user: a double click on its roof or
    // wall opens the dormer's dialog, not that solid's history.
    bool EditsForMembers() const override { return true; }
    using Editor = void (*)(CSmartDormer& dormer, bool modal);
    static void SetEditor(Editor editor);
    // The window of a first build: the program asks for its sizes (the
    // record holds its distance along the front wall and takes the sizes);
    // false when the user declined, and the dormer is left without one.
    using WindowAsker = bool (*)(CSmartDormer& dormer, CParamDataWindow& record, CSolid& wallSolid);
    static void SetWindowAsker(WindowAsker asker);
    // After loading: the points and the outline are worked out at once, so
    // a loaded dormer is drawn and picked before its next edit.
    void CheckReferences(CVexoDoc* doc, std::vector<std::string>& told) override;

    // ---- Values and points --------------------------------------------------------
    // The anchor, the roof reference (its SubIndex the facet number), the
    // values and the face id; then the main points, and the footprint must
    // lie on the face. False on a refusal (reported).
    bool Init(const CPoint3d& anchor, const CSelectPrim& roofRef, int faceId, const CDormerValues& values,
              bool checkFit = true);
    // The values (each refusal reported with its message), then the points.
    bool ReadParams(const CDormerValues& values);
    bool BuildMainPoints();
    // Whether every corner of the dormer's footprint (its trimming outline)
    // lies on the picked face of the roof: a dormer past the ridge, the
    // eaves or the roof's end would poke through or hang in the air. True
    // when the face is not found (nothing to judge by). The opening, when
    // given, is the dormer's own opening as the face has it cut now (an
    // edit or a move): a corner inside it is on the slope too.
    bool FitsFacet(const CLine* opening = nullptr);
    // New values from the dialog, judged as a placing is: a refused value
    // or a footprint off the slope is reported and leaves the values and
    // points as they were.
    bool ChangeValues(const CDormerValues& values);
    // P0 to P4 from the facet; false (reported) when the roof is gone or
    // the geometry has no answer.
    bool UpdateMainPoints();
    void ProjectAnchor();
    // Drags the preview: P0 moves by to - from onto the facet, the outline
    // follows.
    void DragAnchor(const CPoint3d& from, const CPoint3d& to);
    // After the dormer was moved: the anchor back onto the facet plane, the
    // whole dormer moved to it, and the roof slab rebuilt, so the opening
    // follows. A footprint that would leave the slope is refused with a
    // message and the dormer goes back where it stood (false). Stops
    // silently at anything it cannot find (false).
    bool Replace();
    // Records the dormer (with its members) and its roof slab as changed
    // in the document's open undo group, before a change of either.
    void CollectUndo();
    void ClearOutline();
    CSmartRoof* FindRoof(bool report);
    RoofFacet* FindFacet(bool report);
    CSolid* FindRoofSlab(bool report);
    CSolid* GetWallSolid();
    CSolid* GetRoofSolid();

    // ---- Parts --------------------------------------------------------------------------------
    // Builds the parts, or (rebuild) updates the generator lines in place
    // and lets the solids replay their histories. False when a step failed.
    bool Build(bool rebuild);

    int m_Type = 0;
    BYTE m_Shown = 1;
    BYTE m_ListShown = 0;
    double m_Width = 500.0;
    double m_Height = 2500.0;
    double m_SlopeAngle = 1.0471975511965976;
    double m_ShedAngle = 0.3141592653589793;
    CSelectPrim m_RoofRef;
    CPlane m_FacetPlane{1, 0, 0, 0};
    double m_E1 = 200.0;
    double m_E2 = 200.0;
    double m_ThickWall = 200.0;
    double m_ThickRoof = 50.0;
    CPoint3d m_P[9];
    std::vector<CLine*> m_Outline;
    CObArray m_Objects;
    CTechnology* m_Technology = nullptr;
    CSelectPrim m_TrimRef;
    CLine* m_TrimOutline = nullptr;
    int m_FaceId = 0;
    CSelectPrim m_RoofGenRef;
    CFigure* m_RoofGen = nullptr;
    CSelectPrim m_RoofSolidRef;
    CSelectPrim m_WallGenRef;
    CSelectPrim m_WallSolidRef;
    CFigure* m_WallGen = nullptr;
    CSelectPrim m_FasciaRef;

private:
    void AddOutline(int a, int b);
    void SetTrimOutline(std::initializer_list<int> corners);
    // The generator line named by ref takes the polyline's segments (the
    // line keeps its identity), or a new hidden member line is made. With a
    // sweep direction the line's frame is the plane across it (Z the sweep,
    // X from the first point to the last, or across when given), so a wall
    // built on the line runs along the sweep and an extrusion goes square
    // to the line's plane.
    CSmartLine* UpdateGenerator(CSelectPrim& ref, const std::vector<CPoint3d>& points, const char* name,
                                const CPoint3d* sweep = nullptr, const CPoint3d* across = nullptr);
    bool BuildRoof(bool rebuild);
    bool BuildWall(bool rebuild);
    bool BuildOpening(bool rebuild);
    // Always succeed: a window the user declined or a board that could not
    // be laid leaves the dormer built.
    bool BuildWindow(bool rebuild);
    void BuildFascia(bool rebuild);
};

// The "Hole SL" step: the closed line (in its plane, square to it) cut
// through the solid; op 0 records the step (the line its source, the face
// id its kind), a rebuild passes the step's number. 0 / 1.
int MakeHoleByContour(CSolid& solid, CContour& line, int faceId, int op);
