// The frame-section layouts (types 3, 6 and 7): a simple chamfered section
// swept into a mesh frame, their glass, and the glazing bars every layout
// may have.
#include "architecture/window.h"

#include "architecture/opening_build.h"
#include "architecture/paramdata.h"
#include "architecture/smartline.h"
#include "curves/pointlist/line.h"
#include "document/vexodoc.h"
#include "history/parametr.h"
#include "platform/messages.h"
#include "solids/solid.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace {

// Makes the layouts whose frame is a set of straight strips of one closed section. BuildBody has
// MakeFrameSection draw the section, hands it to the mullion or the arched frame, and then calls
// BuildGlass for the pane. BuildGlazingBars runs later, from Create, and serves the profile
// layouts too; it keeps its group between builds through m_HasBars and m_BarsRef. The int methods
// answer 0 for success, while the two glass methods answer true.
const CPoint3d kX(1, 0, 0), kY(0, 1, 0), kZ(0, 0, 1), kO(0, 0, 0);

// Chords of the arch: the half circle of radius r over the centre, from its
// right end to its left end.
constexpr int kArchChords = 24;

// Gives 25 points, 7.5 degrees apart. For centre (500, 700) and r 500 they run from (1000, 700)
// over (500, 1200) to (0, 700), which fits a guide that comes up the right side.
std::vector<CPoint3d> ArchPoints(const CPoint3d& centre, double r)
{
    std::vector<CPoint3d> pts;
    for (int i = 0; i <= kArchChords; ++i) {
        const double a = std::numbers::pi * i / kArchChords;
        pts.emplace_back(centre.x + r * std::cos(a), centre.y + r * std::sin(a), 0.0);
    }
    return pts;
}

// The ends are taken by value so that their addresses can be passed on, even when the caller has
// temporaries.
int Strip(CSolid* frame, CLine* section, CPoint3d a, CPoint3d b) { return frame->AddCellStrip(section, &a, &b); }

}  // namespace

// The section is a closed rectangle, its first point repeated at the end, with the width along Y
// and the thickness towards -X. Width 50 and thick 40 give (-40, 0), (-40, 50), (0, 50), (0, 0),
// (-40, 0).
int CWindow1::MakeFrameSection(CLine* section, double width, double thick, double chamfer)
{
    if (!section) return 1;
    const CPoint3d pts[] = {CPoint3d(-thick, 0, 0), CPoint3d(-thick, width, 0), CPoint3d(0, width, 0),
                            CPoint3d(0, 0, 0), CPoint3d(-thick, 0, 0)};
    // A line that already has points is emptied first; the count is tested because an empty line
    // would give the range 0 to -1.
    if (section->np() > 0 && section->DeletePoints(0, section->np() - 1) != 0) return 1;
    for (const CPoint3d& p : pts)
        if (section->AddPoint(p) != 0) return 1;
    if (chamfer > 0.0) {
        // The higher index is cut first: points added at a corner shift those after it, so index 1
        // still means the same corner afterwards.
        if (section->MakeChamfer(chamfer, 2) != 0) return 1;
        if (section->MakeChamfer(chamfer, 1) != 0) return 1;
    }
    return 0;
}

int CWindow1::BuildMullionFrame(double H, double W, CLine* section, CSolid* frame)
{
    // With W 1700 and H 1500 the mullion stands at x 1000 and the transom at y 990, reaching from
    // the mullion to the right side.
    const double xm = W / 1.7, yt = 0.66 * H;
    const CPoint3d path[][2] = {
        {{0, 0, 0}, {W, 0, 0}},   {{W, 0, 0}, {W, H, 0}},   {{W, H, 0}, {0, H, 0}},    {{0, H, 0}, {0, 0, 0}},
        {{xm, 0, 0}, {xm, H, 0}}, {{xm, H, 0}, {xm, 0, 0}}, {{W, yt, 0}, {xm, yt, 0}}, {{xm, yt, 0}, {W, yt, 0}},
    };
    // The outer sides run counter-clockwise, which lays the section inwards. The mullion and the
    // transom are run once each way, so that the section lies on both sides of their line.
    for (const auto& s : path)
        if (Strip(frame, section, s[0], s[1]) != 0) return 1;
    return 0;
}

int CWindow1::BuildArchedFrame(double H, double W, CLine* section, CSolid* frame, int, bool withBar)
{
    // Counter-clockwise: the section's width then lies inside the frame.
    const double spring = H - W / 2.0;
    // The arch is a half circle over the full width, so the height must be at least W / 2. W 1000
    // and H 1200 put the springing line at 700.
    if (spring < 0.0) return ErrorBox("Window1_H<=0"), 1;
    std::vector<CPoint3d> guide = {CPoint3d(0, 0, 0), CPoint3d(W, 0, 0)};
    for (const CPoint3d& p : ArchPoints(CPoint3d(W / 2.0, spring, 0), W / 2.0)) guide.push_back(p);
    guide.emplace_back(0, 0, 0);
    // Pieces of no length are skipped. They occur when H is exactly W / 2: the arch then starts on
    // the bottom right corner and ends on the origin, both already in the guide.
    for (size_t i = 0; i + 1 < guide.size(); ++i)
        if (guide[i].DistanceTo(guide[i + 1]) > 1e-6 && Strip(frame, section, guide[i], guide[i + 1]) != 0)
            return 1;
    // The bar at the springing line.
    if (withBar && Strip(frame, section, CPoint3d(W, spring, 0), CPoint3d(0, spring, 0)) != 0) return 1;
    return 0;
}

bool CWindow1::BuildGlass(CParamDataWindow* data, CGroup* body)
{
    if (!data) return ErrorBox("CParamDataWindow==NULL"), false;
    CSolid* glass = NewSolid(body, "Glass");
    if (!glass) return false;
    CParametr* width = WidthParam(data);
    CParametr* height = HeightParam(data);
    if (!width) return ErrorBox("Width==NULL"), false;
    if (!height) return ErrorBox("Height==NULL"), false;
    CParametr* gt = GlassThick(glass);
    if (!gt) return false;
    switch (data->m_WindowType) {
    case 6:
    case 7:
        if (!BuildArchedGlass(data, glass)) return false;
        break;
    case 3: {
        // The pane spans the full width and height, so its edges run into the frame, and it sits
        // half the frame's thickness back: z -30 for a thickness of 60.
        CPoint3d corner(0, 0, -data->m_WinValues[kWinFrameThick] / 2.0);
        if (glass->CreateBlock(&corner, width, height, gt, 1) != 0) return false;
        break;
    }
    default:
        // A type outside the seven layouts has no glass: the window is not built.
        ErrorBox("Unknow type of Windows");
        return false;
    }
    ApplyNamedMaterial(glass, GlassPreset());
    return true;
}

bool CWindow1::BuildArchedGlass(CParamDataWindow* data, CSolid* glass)
{
    if (!data) return ErrorBox("CParamDataWindow==NULL"), false;
    CParametr* width = WidthParam(data);
    CParametr* height = HeightParam(data);
    if (!width) return ErrorBox("Width==NULL"), false;
    if (!height) return ErrorBox("Height==NULL"), false;
    const double W = width->m_Value, H = height->m_Value, spring = H - W / 2.0;
    if (spring < 0.0) return ErrorBox("Window1_H<=0"), false;
    const CPoint3d pts[] = {CPoint3d(0, 0, 0), CPoint3d(W, 0, 0), CPoint3d(W, spring, 0), CPoint3d(0, spring, 0),
                            CPoint3d(0, 0, 0)};
    CSmartLine sketch(pts, 5);
    sketch.RefreshClosed();
    // Counted from 0, link 2 is the top side, from (W, spring) to (0, spring). It is bent into an
    // arc through (W / 2, H), the crown. The index means this side only while the sketch has its
    // four links, hence the count.
    if (sketch.GetLinkCount() != 4 || sketch.LinkToArc(2, CPoint3d(W / 2.0, H, 0)) != 0) return false;
    // Moved after the bending, so that the arc's middle point could be given at z 0.
    sketch.Move(kZ, -data->m_WinValues[kWinFrameThick] / 2.0);
    CVexoDoc* doc = m_pDoc ? m_pDoc : GetActiveDocumentForFigures();
    CParametr* zero = doc ? doc->AddParam("Zerro", "0", nullptr, 0) : nullptr;
    CParametr* gt = GlassThick(glass);
    if (!zero || !gt) return false;
    return glass->ExtrudeContour(&sketch, 0, zero, gt, 1) == 0;
}

int CWindow1::BuildGlazingBars(CParamDataWindow* data)
{
    if (!data) return ErrorBox("CParamDataWindow==NULL"), 1;
    CVexoDoc* doc = m_pDoc ? m_pDoc : GetActiveDocumentForFigures();
    CGroup* bars = nullptr;
    // The group of an earlier build is found through the stored reference and emptied at once, so
    // both outcomes below start from a group without old bars.
    if (m_HasBars && doc) {
        CSelectPrim ref = m_BarsRef;
        bars = dynamic_cast<CGroup*>(doc->GetFigureOfPrim(&ref));
        if (bars) bars->DeleteMembers();
    }
    const int nh = data->m_WinCounts[kWinHorBars], nv = data->m_WinCounts[kWinVertBars];
    if (nh == 0 && nv == 0) {
        m_HasBars = 0;
        if (bars) {
            // The window lets go of the group before the document deletes it, so no member is left
            // pointing at a deleted figure.
            RemoveElement(bars);
            if (doc) doc->DeleteGroup(bars);
        }
        return 0;
    }
    CParametr* width = WidthParam(data);
    CParametr* height = HeightParam(data);
    if (!width) return ErrorBox("Width==NULL"), 1;
    if (!height) return ErrorBox("Height==NULL"), 1;
    const double W = width->m_Value, H = height->m_Value;
    if (H <= 0.0) return ErrorBox("Window1_H<=0"), 1;
    if (W <= 0.0) return ErrorBox("Window1_B<=0"), 1;
    const double s = data->m_WinValues[kWinFrameWidth], d = data->m_WinValues[kWinFrameThick];
    const double bw = data->m_WinValues[kWinBarWidth], bd = data->m_WinValues[kWinBarDepth];
    const bool arched = data->m_WindowType == 7;
    // In layout 7 the bars stop at the springing line, where that layout has its cross bar: W 1000
    // and H 1200 give h 700.
    const double h = arched ? H - W / 2.0 : H;
    // Reached with a null group on a first build or when the bars were switched on later;
    // otherwise the old group is refilled.
    if (!bars) {
        bars = new CGroup;
        bars->m_Name = "Glazing Bars";
        if (AddFigureToOwnerPart(this, bars) != 0) {
            delete bars;
            return 1;
        }
        AddFigure(bars);
    }
    m_HasBars = 1;
    // Stored before the bars are made, so the next build finds this group even if one of them
    // fails.
    m_BarsRef = CSelectPrim();
    m_BarsRef.SetFigure(static_cast<const CFigure*>(bars));
    // Each bar a mesh box from the origin, moved into place.
    auto add = [&](double dx, double dy, const CPoint3d& at) {
        auto* bar = new CSolid;
        bar->MakeCellBox(dx, dy, bd);
        bar->Move(kX, at.x);
        bar->Move(kY, at.y);
        bar->Move(kZ, at.z);
        // A bar the part refuses is not in the group yet, so it is deleted here.
        if (AddFigureToOwnerPart(this, bar) != 0) return delete bar, false;
        bars->AddFigure(bar);
        ApplyNamedMaterial(bar, WindowPreset());
        return true;
    };
    // Puts the bars 5 in front of the middle of the frame's thickness: z -25 for a thickness of
    // 60.
    const double z = -(d / 2.0 - 5.0);
    // The height is split into nh + 1 equal parts and each bar's lower edge lies on a division: h
    // 1200 with two bars gives y 400 and 800. The length leaves out the frame on both sides, so W
    // 1000 and s 50 give 900.
    for (int i = 1; i <= nh; ++i)
        if (!add(W - 2.0 * s, bw, CPoint3d(s, i * h / (nh + 1), z))) return 1;
    // An upright bar starts above the bottom frame. Under an arch it runs up to the springing
    // line, 650 for h 700 and s 50; otherwise the top frame is left out as well.
    for (int j = 1; j <= nv; ++j)
        if (!add(bw, arched ? h - s : h - 2.0 * s, CPoint3d(j * W / (nv + 1), s, z))) return 1;
    return 0;
}
