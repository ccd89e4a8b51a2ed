// The fence generator: one straight run of fence between two picked
// points, posts at a fixed spacing and panels between them.
//
// Everything is drawn in the run's own frame (x along the fence from the
// first point, y up, z across) and put into the world at the end of the
// run with the frame through the two points. The parts are ordinary
// document figures (solids, groups, shared sketches); there is no fence
// object. The caller makes one undo group per run.
//
// Panels: "Металл 1" is a welded frame filled with lattice cells
// (fence_panels.cpp); "Металл 2" to "Металл 4" have a straight, arched or
// arch-and-shoulders top line with bars or pickets under it
// (fence_tops.cpp). "Деревянный" has no panel builder: it is refused with
// a message instead of leaving a lone post.
#pragma once

#include "furniture/fabric.h"
#include "geometry/systemcoord.h"
#include "platform/cstring.h"

#include <vector>

class CContour;
class CFigure;
class CGroup;
class CLineFig;
class CParametr;
class CSmartLine;
class CSolid;
class CVexoDoc;

// Where the posts and panels of one run stand, by the run's length L,
// the spacing s and the post width.
struct FenceLayout {
    // 1: full spans and a shorter last one; 2: the remainder merged into
    // the last span; 3: one panel between two posts (short run or gate).
    int state = 1;
    int spans = 0;          // D = floor(L / s)
    double remainder = 0;   // G = L - D s
    double panel = 0;       // the first panel's length
    // The posts after the starting one, as distances from the first point.
    std::vector<double> posts;
    // Each panel: the distance of its span's start from the first point
    // and its length. The first one is the template of the full spans.
    struct Span {
        double at;
        double length;
    };
    std::vector<Span> panels;
};

// 0 and the layout, or 1 when the spacing leaves no room for a panel
// (s or L not above post width + 120).
int LayoutFenceRun(double length, double spacing, double postWidth, bool gate, FenceLayout& out);

// The frame tube section of a panel w long: T1 = max(floor(0.013 w), 20),
// T2 = floor(T1 / 2).
void FenceFrameSection(double panelLength, double& t1, double& t2);

class CFence : public CFurnitureFabric {
public:
    enum Type { kWood = 0, kMetal1 = 1, kMetal2 = 2, kMetal3 = 3, kMetal4 = 4 };
    enum Post { kBrick = 0, kSteel = 1 };
    enum Pattern { kType1 = 0, kType2 = 1, kType3 = 2, kType4 = 3 };
    enum Top {
        kProfile = 0,
        kFlatTop = 1,
        kGothic = 2,
        kRodTop = 3,
        kGothicPlain = 4,
        kGothicCross = 5,
        kGothicRing = 6,
    };

    CFence();

    // The dialog's values (texts as typed).
    CString m_Spacing = "3000";
    CString m_PostHeightText = "1300";
    CString m_FenceHeightText = "1200";
    int m_Type = kMetal2;
    int m_PostType = kBrick;
    int m_Pattern = kType1;
    int m_Gate = 0;
    int m_Top = kFlatTop;

    // The checks of OK, in order, with their messages; reads the numbers.
    // The spacing must leave room for a panel beside a post.
    bool CheckValues();
    // The first check OK cannot make: a fence type with no panel builder,
    // or pickets asked for as a gate. False (reported) when nothing would
    // be built.
    bool CanBuild();

    // One run from p1 to p2; the starting post only on the first run.
    // 0 built, 1 when nothing was built (reported).
    int BuildSegment(CVexoDoc* doc, const CPoint3d& p1, const CPoint3d& p2, bool first);

    // ---- Parts, in the run's frame (public for the tests) ----------------------
    // The post of the post type, standing on the origin along y, centred
    // on it in x and z; added to the document. Null when refused.
    CGroup* CreatePost(CVexoDoc* doc);
    // The panel of the fence type, w long, h high, tied across the gap c
    // to the posts; its corner at the origin. Null when refused.
    CGroup* CreateFragment(CVexoDoc* doc, double w, double h, double c);
    CGroup* CreateLatticePanel(CVexoDoc* doc, double a, double b, double c);
    CGroup* CreateLatticeGate(CVexoDoc* doc, double a, double b, double c);
    CGroup* CreateShapedPanel(CVexoDoc* doc, double a, double b, double c);
    CGroup* CreatePicketPanel(CVexoDoc* doc, double a, double b, double c);
    CGroup* CreateShapedGate(CVexoDoc* doc, double a, double b, double c);
    // A square steel tube of the size along the segment, added to the
    // document; null when refused.
    CSolid* CreateBar(CVexoDoc* doc, CParametr* size, const CPoint3d& a, const CPoint3d& b);

    // The top line's height at x (0 <= x <= a) for the fence type: a
    // straight top, one arc, or an arch between straight shoulders.
    double TopY(double x) const;
    // The line's highest point.
    double TopHeight() const { return m_TopApex; }

    // Working values of the run being built.
    double m_S = 0, m_PostHeight = 0, m_FenceHeight = 0;
    double m_PostWidth = 300;
    double m_T1 = 30, m_T2 = 20;
    double m_Band = 0;
    CParametr* m_Wall = nullptr;
    CParametr* m_BarSize = nullptr;
    CParametr* m_SmallBar = nullptr;
    CParametr* m_WireSize = nullptr;

    // What the last panel builders worked out (for the tests and the
    // dialog's caller).
    int m_LastCells = 0;
    double m_LastCellWidth = 0;
    int m_LastSteps = 0;
    double m_LastStep = 0;
    int m_LastBars = 0;
    int m_LastPickets = 0;
    std::vector<double> m_LastRails;  // heights of the picket rails
    FenceLayout m_LastLayout;
    std::vector<CFigure*> m_LastPosts;   // the run's posts, in order
    std::vector<CFigure*> m_LastPanels;  // the run's panels, in order

private:
    CGroup* CreateBrickPost(CVexoDoc* doc);
    CGroup* CreateSteelPost(CVexoDoc* doc);
    // The cell of the pattern, cw by ch from the origin.
    CGroup* AddCellPattern(CVexoDoc* doc, double cw, double ch);
    void AddEndStubs(CVexoDoc* doc, double a, double h, double c, CGroup* group);
    void AddHingeStubs(CVexoDoc* doc, double a, double h, double c, CGroup* first, CGroup* second);
    // The arc guide of a "Тип-4" cell, found by its name or made once.
    CSmartLine* CellArcGuide(double cw, double ch, int which);
    // Sets the top line's shape of the fence type for a panel a long and
    // b high, over [0, a], or its left half when leaf is set; false for a
    // type without a top line.
    bool CreateTopLine(double a, double b, double step, bool leaf);
    // Splits the panel's width between its frame sides into steps of about
    // band (at least one), remembers them and sets the top line; false when
    // no step fits or the type has no top line.
    bool LayTopSteps(double a, double b, double band, bool leaf, double& step);
    // The top line's pieces, and the sampled line band below it, from x0
    // to x1 (either way), appended to the line.
    bool AppendTop(CSmartLine& line, double x0, double x1) const;
    bool AppendOffset(CSmartLine& line, double x0, double x1) const;
    // The frame that follows the top line (and the rail under it for the
    // gothic styles); false when refused.
    bool CreateTopFrame(CVexoDoc* doc, CGroup* group);
    bool CreateTopBars(CVexoDoc* doc, CGroup* group, double step, double length, double height);
    bool CreatePickets(CVexoDoc* doc, CGroup* group, double step, double length);
    void AddLongRails(CVexoDoc* doc, double a, double h, double c, CGroup* group);
    double OffsetY(double x) const;
    CString m_TopName;
    double m_TopWidth = 0, m_TopEnd = 0, m_TopStart = 0;
    bool m_ArcFull = false;

    // The top line's shape: straight at m_TopBase, or an arc of the centre
    // (m_ArcX, m_ArcY) and radius m_ArcR between m_ArcFrom and m_ArcTo,
    // straight at m_TopBase outside.
    double m_TopBase = 0, m_TopApex = 0;
    double m_ArcX = 0, m_ArcY = 0, m_ArcR = 0, m_ArcFrom = 0, m_ArcTo = 0;
    bool m_HasArc = false;
};
