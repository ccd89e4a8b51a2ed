// CFacadeFurniture: a cabinet front (door or drawer front) as one group of
// solids, built by one of fifteen construction kinds from two document
// parameters, its width and its height. The parts are ordinary document
// figures named as members; a rebuild deletes them and builds the kind
// again from the parameters' current values. The facade also keeps two
// edges of its own parts as hinge axes and the door groups that swing on
// them, whose axes it refreshes after every rebuild.
//
// Every kind builds its parts lying in the XY plane (width along X, height
// along Y, thickness along Z) from the world origin and then stands them up
// by a quarter turn about X, so that the front ends in the XZ plane with
// its thickness towards -Y.
//
// CFacadeManager lists every facade that exists, so that all of them can
// be given another kind and rebuilt at once and their area summed.
#pragma once

#include "document/group.h"
#include "geometry/selectprim.h"
#include "platform/collections.h"

#include <vector>

class CParametr;
class CSmartLine;
class CSurface;
class CSolid;
class CTechnology;
class CVexoDoc;

class CFacadeFurniture : public CGroup {
    DECLARE_SERIAL(CFacadeFurniture)
public:
    // The construction kinds, in the order of their names.
    static constexpr int kKindCount = 15;
    static const char* const kKindNames[kKindCount];

    CFacadeFurniture();
    ~CFacadeFurniture() override;
    CFacadeFurniture(const CFacadeFurniture&) = delete;
    CFacadeFurniture& operator=(const CFacadeFurniture&) = delete;

    void Serialize(CArchive& ar) override;
    int CopyFrom(const CFigure* src) override;
    // The frame is mirrored as a whole, its third axis too: a rebuild puts
    // the parts by the frame, and a frame turned right-handed again would
    // stand a mirrored front upside down.
    void Mirror(const CPlane& plane) override;
    // Width times height (square millimetres); 0 (reported) when either
    // parameter is missing.
    double GetArea2D() override;
    // The width and height parameters' values; false (nothing reported)
    // when either parameter is missing.
    bool GetSize(double& width, double& height);
    CGroup* CreateNew() override;

    // Stores the kind, the infill and the two parameters' ids and builds
    // the kind. 0 when every step succeeded; 1 for a kind past the list or
    // a step that failed (what was built stays).
    int Generate(CParametr* width, CParametr* height, unsigned kind, int infill);
    // Deletes the parts and builds the stored kind again: 0 rebuilt, 1 a
    // parameter missing (reported; nothing changed), 2 the kind's build
    // failed part-way (what was built stays).
    int Rebuild();
    // 0, or 1 for a kind past the list (the kind is kept).
    int SetKind(int kind);
    int GetKind() const { return static_cast<int>(m_Kind); }
    int GetInfill() const { return static_cast<int>(m_Infill); }
    void SetFirstDoorGroup(const CSelectPrim& ref) { m_DoorGroup1 = ref; }
    void SetSecondDoorGroup(const CSelectPrim& ref) { m_DoorGroup2 = ref; }

    // The shared frame profile of the index (1 to 5, 7, 9 to 13; 0, 6 and
    // 10 answered too), found by name in the document or added to it; null
    // for any other index or without a document.
    static CSmartLine* GetProfileSketch(unsigned index, CVexoDoc* doc);
    // The shared raised-panel profile of kinds 11 to 13; null otherwise.
    static CSmartLine* GetPanelSketch(int kind, CVexoDoc* doc);
    // The profile's sketch built anew and owned by the caller (not
    // shared, in no document); null for an index without one.
    static CSmartLine* MakeProfileSketch(unsigned index);
    // The sketches made for one sweep: the moulding "Milano_2", the
    // contour-milling tool, the groove tools and the milled facade's edge
    // and inner frame profiles; owned by the caller.
    enum ToolSketch { kMoulding, kMillingTool, kGrooveTool, kSmallGrooveTool, kEdgeProfile, kInnerFrame };
    static CSmartLine* MakeToolSketch(ToolSketch which);

    // The groove of a milled front lies this far inside its edges: 95, or
    // 65 (with the small tool) on a front of 250 or less either way.
    static double MilledGrooveInset(double w, double h);

    CTechnology* m_Technology = nullptr;  // owned
    CObArray m_Objects;                   // owned; nothing puts anything here
    DWORD m_Reserved = 0;
    DWORD m_WidthId = 0;
    DWORD m_HeightId = 0;
    DWORD m_Kind = 0;
    DWORD m_Infill = 0;  // 0 panel, 1 glass, 2 lattice
    CSelectPrim m_Edge1;  // hinge axes: face edges of the facade's parts
    CSelectPrim m_Edge2;
    CSelectPrim m_DoorGroup1;
    CSelectPrim m_DoorGroup2;

private:
    CVexoDoc* Doc() const;
    void ClearObjects();
    CParametr* Param(DWORD id);
    // A parameter of the expression (in the owner's part table, or the
    // document's); a rebuild takes again one the last build made.
    CParametr* MakeParam(const CString& expression, CFigure* owner);
    CParametr* ValueParam(double value);
    static CString Expr(const char* format, const CParametr* a, const CParametr* b = nullptr);
    // Adds a part to the document (when not there yet) and to the facade;
    // false (the part destroyed) when the document refuses it.
    bool Keep(CFigure* part);
    void SetEdges(CFigure* part, DWORD face1, int edge1, DWORD face2, int edge2);
    bool EdgeResolves(const CSelectPrim& ref);
    void FindHingeEdges();
    void RotateMembers(const CPoint3d& a, const CPoint3d& b, double angle);
    void MoveMembers(const CPoint3d& dir, double t);

    // The kinds (0 success, 1 a step failed).
    int BuildPlainPanel(CParametr* W, CParametr* H);
    int BuildProfileOnPanel(CParametr* W, CParametr* H);
    int BuildPanelInProfile(CParametr* W, CParametr* H);
    int BuildInfillAndFrame(CParametr* W, CParametr* H);
    int BuildFacadeBoard(CParametr* W, CParametr* H);
    int BuildMouldedFrame(CParametr* W, CParametr* H);
    int BuildScreen(CParametr* W, CParametr* H);
    int BuildScreenWithMoulding(CParametr* W, CParametr* H);
    int BuildContourMilling(CParametr* W, CParametr* H);
    int BuildFrameAndPanel(CParametr* W, CParametr* H);
    int BuildLargeFrame(CParametr* W, CParametr* H, bool raisedField);
    int BuildMilledFacade(CParametr* W, CParametr* H);
    int BuildMilledWithInfill(CParametr* W, CParametr* H);
    // Shared steps.
    CSolid* Panel(const CPoint3d& corner, CParametr* dx, CParametr* dy, CParametr* t, const char* material,
                  const char* name);
    CSolid* SurfacePanel(CParametr* a, CParametr* b, const char* material, const char* name);
    CSolid* ProfileFrame(CSmartLine* profile, CParametr* W, CParametr* H, int op);
    void StandUp(CFigure* part, bool record);
    void AddEndCaps(CSolid* frame);
    int AddMoulding(CParametr* W, CParametr* H);
    int ScreenBars(CParametr* W, CParametr* H, double bar, CParametr*& P, CParametr*& Wi);
    CGroup* CreateLattice(const CPoint3d& corner, double a, double b);
    // The milled front's board: its edge profile swept around the front,
    // closed by its back and by the field in front (both given out, in the
    // board).
    CSolid* MilledBoard(CParametr* W, CParametr* H, CSurface*& back, CSurface*& front);
    // Mills an a x b rectangular groove inset by d into the target: the
    // tool's shape, the groove's outer wall and the field inside the groove
    // become faces of the target. The inner field (owned by the target), or
    // null when it could not be milled.
    CSurface* MillGroove(double a, double b, double d, CSmartLine* tool, CSolid* target);
    // Opens the a x b rectangle at (x, y) in the flat face lying at height
    // z; 0, or 1 when the face cannot be cut.
    static int CutField(CSurface* face, double x, double y, double z, double a, double b);

    std::vector<DWORD> m_MadeParams;  // ids the last build made
    std::vector<DWORD> m_MadeNow;
};

// The facade's hinge edge: an edge (by index) of a face (by id) of a solid.
CSelectPrim FacadeEdgeRef(const CFigure* solid, DWORD faceId, int edge);

// Every facade that exists, in the order they were made. A facade enters
// at construction and leaves at destruction, so the list never names a
// destroyed one; the operations act on the listed facades that are in a
// document open in the program (a copy kept for undo is in none, and a
// document read only to be looked at is not open).
class CFacadeManager {
public:
    void Add(CFacadeFurniture* facade);
    void Remove(CFacadeFurniture* facade);
    // The facade of a document just read: listed once, after those listed
    // before it, so the list follows the document's order.
    void Register(CFacadeFurniture* facade);
    // The document closes: its facades leave the list at once.
    void ForgetDocument(const CVexoDoc* doc);
    // The listed facades that are in an open document.
    std::vector<CFacadeFurniture*> Facades() const;
    // Which documents are open (the program's windows); without it every
    // document counts as open.
    using OpenTest = bool (*)(const CVexoDoc* doc);
    void SetOpenTest(OpenTest test) { m_IsOpen = test; }
    // Every facade rebuilt in its own document; the number that failed.
    int RebuildAll();
    void SetKindAll(int kind);
    // Square millimetres.
    double GetTotalArea() const;
    // Square millimetres of the facades in one document.
    double GetTotalArea(const CVexoDoc* doc) const;

private:
    std::vector<CFacadeFurniture*> m_List;
    OpenTest m_IsOpen = nullptr;
};

// The application's one manager.
CFacadeManager* GetFacadeManager();
