// The fence run: the layout of posts and panels along one segment, the
// checks of the dialog's values, the posts and the placing of the run.
#include "architecture/fence.h"

#include "architecture/fence_parts.h"
#include "curves/figures/linefig.h"
#include "document/group.h"
#include "document/vexodoc.h"
#include "history/parametr.h"
#include "platform/messages.h"
#include "solids/solid.h"

#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

// Turns one straight segment into posts and panels. The dialog's texts become numbers first, then
// a pure layout step decides where posts and panels go along the segment, and each piece is built
// near the origin in a local frame with x along the run and y up. Only at the end is every piece
// moved into the world by one shared frame. Spacing, post width and the bar sizes are members set
// while a segment is being built and read by the part builders, so those builders depend on that
// setup having run.
constexpr double kPi = 3.14159265358979323846;
constexpr double kDelta = 0.0003;
// The gap between a panel and a post on either side.
constexpr double kGap = 60;
// Panels stand this far above the ground.
constexpr double kLift = 50;

// Text that does not start with a number gives 0, which the checks against kDelta then refuse.
double Number(const CString& text) { return std::atof(text.GetString()); }

// The post builders repeat these widths as their own literals, so a change here must be made there
// too, or the gaps beside the posts will be off.
double PostWidthOf(int postType) { return postType == CFence::kSteel ? 75 : 300; }

void RefuseSpacing(double postWidth)
{
    ErrorBox(FormatString("Расстояние между столбами должно быть больше %g\n(ширина столба + 120)", postWidth + 2 * kGap)
                 .GetString());
}

}  // namespace

// Positions are measured from the centre of the starting post, which is not listed in the posts.
// Returns 1 with an empty layout when no panel would fit, otherwise 0.
int LayoutFenceRun(double length, double spacing, double postWidth, bool gate, FenceLayout& out)
{
    out = FenceLayout();
    // Length a post and its two gaps take from each span: 195 for steel, 420 for brick. The
    // negated comparisons below also refuse NaN.
    const double room = postWidth + 2 * kGap;
    // A panel needs some length between the gaps: a spacing (or a run) at
    // or below the post width and the gaps would give none or a negative one.
    if (!(spacing > room) || !(length > room)) return 1;
    const double s = spacing;
    out.spans = static_cast<int>(std::floor(length / s));
    out.remainder = length - out.spans * s;
    out.panel = s - room;
    // State 1 gives the remainder its own short panel. For length 7000, spacing 2000 and steel
    // posts there are 3 spans and a remainder of 1000, so two copies follow the first panel and
    // the last one is 1000 - 195 = 805 long.
    int copies = out.spans - 1;
    out.state = 1;
    // A remainder under 0.4 of the spacing stretches the last span instead. Length 6500 leaves
    // 500, below 800, so there is one copy and a last panel of 1805 + 500 = 2305.
    if (out.remainder < 0.4 * s) {
        copies = out.spans - 2;
        out.state = 2;
    }
    // Overrides either choice above: a short run, or a gate of whatever length, is a single panel
    // between two posts.
    if (length < 1.5 * s || gate) {
        out.state = 3;
        out.panel = length - room;
    }
    // A remainder too short for a panel of its own joins the last span
    // instead of leaving an empty gap between the last two posts.
    if (out.state == 1 && out.remainder - room <= 0) {
        copies = out.spans - 2;
        out.state = 2;
    }
    out.panels.push_back({0.0, out.panel});
    if (out.state == 3) {
        out.posts.push_back(length);
        return 0;
    }
    // In state 2 the last regular post moves out to the end of the run: 2000, 4000, 6500 in place
    // of 6000.
    for (int j = 1; j <= out.spans; ++j) out.posts.push_back(j == out.spans && out.state == 2 ? length : j * s);
    if (out.state == 1) out.posts.push_back(length);
    for (int k = 1; k <= copies; ++k) out.panels.push_back({k * s, out.panel});
    const double last = out.state == 1 ? out.remainder - room : out.panel + out.remainder;
    out.panels.push_back({(copies + 1) * s, last});
    return 0;
}

// The first size is 1.3% of the panel length rounded down, but at least 20; the second is half of
// it, rounded down. A panel of 1805 gives 23 and 11, one of 1000 gives 20 and 10.
void FenceFrameSection(double panelLength, double& t1, double& t2)
{
    t1 = std::max(std::floor(0.013 * panelLength), 20.0);
    t2 = std::floor(t1 * 0.5);
}

CFence::CFence() { CreateBuildingMaterials(); }

// Members are overwritten as each text is read, so a refusal can leave some of the new values in
// place. The spacing limit comes last because it depends on the post type.
bool CFence::CheckValues()
{
    m_S = Number(m_Spacing);
    if (m_S < kDelta) return ErrorBox("Шаг между стобами<=0"), false;
    m_PostHeight = Number(m_PostHeightText);
    if (m_PostHeight < kDelta) return ErrorBox("Высота столбов<=0"), false;
    m_FenceHeight = Number(m_FenceHeightText);
    if (m_FenceHeight < kDelta) return ErrorBox("Высота забора<=0"), false;
    const double width = PostWidthOf(m_PostType);
    if (m_S <= width + 2 * kGap) return RefuseSpacing(width), false;
    return CanBuild();
}

// Asked both when the values are checked and again for each segment. The second test relies on the
// order of the type constants: kMetal2 and whatever follows it.
bool CFence::CanBuild()
{
    if (m_Type == kWood) {
        ErrorBox("Для забора \"Деревянный\" построения нет:\nзабор не построен");
        return false;
    }
    if (m_Type >= kMetal2 && m_Top == kProfile && m_Gate) {
        ErrorBox("Ворота из штакетника (\"Profile\") не строятся:\nзабор не построен");
        return false;
    }
    return true;
}

// Returns 0 when the run was built and 1 on a refusal or when the first panel fails. The lists of
// last posts and panels are cleared first, so an early refusal leaves them empty.
int CFence::BuildSegment(CVexoDoc* doc, const CPoint3d& p1, const CPoint3d& p2, bool first)
{
    m_LastPosts.clear();
    m_LastPanels.clear();
    if (!doc) return 1;
    const double d = Distance3d(p1, p2);
    if (d < kDelta) return ErrorBox("p1->DistTo(p2)=0"), 1;
    if (!CanBuild()) return 1;
    // The run keeps a spacing lowered by a short segment: the dialog is not
    // shown again for the following ones.
    if (d < m_S) m_S = d;
    CreateBuildingMaterials();
    m_PostWidth = PostWidthOf(m_PostType);
    FenceLayout layout;
    if (LayoutFenceRun(d, m_S, m_PostWidth, m_Gate != 0, layout) != 0) return RefuseSpacing(m_PostWidth), 1;
    m_LastLayout = layout;

    CSystemCoord frame;
    // The third point lies straight above p1, which turns y upwards. A vertical segment puts all
    // three points on one line, and no plane can be found.
    if (frame.SetFrom3Points(p1, p2, p1 + CPoint3d(0, 0, 100)) != 0) {
        ErrorBox("Отрезок забора не может быть вертикальным");
        return 1;
    }
    m_Wall = doc->AddParamValue(2);
    m_BarSize = doc->AddParamValue(20);
    m_SmallBar = doc->AddParamValue(10);
    m_WireSize = doc->AddParamValue(10);

    std::vector<CFigure*> made;
    // Later segments skip the starting post, since the previous segment's end post already stands
    // there.
    if (first) {
        if (CGroup* post = CreatePost(doc)) {
            made.push_back(post);
            m_LastPosts.push_back(post);
        }
    }
    // Worked out once from the regular panel length, before the first panel is made; a longer or
    // shorter last panel does not change it here.
    FenceFrameSection(layout.panel, m_T1, m_T2);
    auto place = [&](CFigure* f) {
        f->ResetCS(frame);
    };
    // Also runs when the first panel fails, so that a starting post already made is still put in
    // its place.
    auto finish = [&]() {
        for (CFigure* f : made) place(f);
        doc->RedrawActiveView();
    };

    CGroup* firstPanel = CreateFragment(doc, layout.panel, m_FenceHeight, kGap);
    if (!firstPanel) {
        finish();
        return 1;
    }
    firstPanel->Move(CPoint3d(0, 1, 0), kLift);
    // Copies are made before the template goes into the world.
    std::vector<CGroup*> panels{firstPanel};
    for (size_t i = 1; i < layout.panels.size(); ++i) {
        const FenceLayout::Span& span = layout.panels[i];
        const bool last = i + 1 == layout.panels.size();
        CGroup* panel = nullptr;
        // Middle panels have the template's length and inherit its lift by copying. The last one
        // may differ in length, so it is built anew and lifted separately.
        if (!last) {
            panel = doc->CopyGroup(firstPanel);
        } else {
            panel = CreateFragment(doc, span.length, m_FenceHeight, kGap);
            if (panel) panel->Move(CPoint3d(0, 1, 0), kLift);
        }
        // A last panel that cannot be made is left out; the rest stays.
        if (!panel) continue;
        panel->Move(CPoint3d(1, 0, 0), span.at);
        panels.push_back(panel);
    }
    for (CGroup* panel : panels) {
        // Layout positions are post centres, so each panel is shifted past half a post and the
        // gap: 97.5 for steel. A panel of 1805 then ends at 1902.5, 60 short of the face of the
        // post centred at 2000.
        panel->Move(CPoint3d(1, 0, 0), m_PostWidth / 2 + kGap);
        made.push_back(panel);
        m_LastPanels.push_back(panel);
    }
    for (double at : layout.posts) {
        CGroup* post = CreatePost(doc);
        if (!post) continue;
        post->Move(CPoint3d(1, 0, 0), at);
        made.push_back(post);
        m_LastPosts.push_back(post);
    }
    finish();
    return 0;
}

// ---- Posts ------------------------------------------------------------------------------------

CGroup* CFence::CreatePost(CVexoDoc* doc)
{
    if (!doc) return nullptr;
    CGroup* post = m_PostType == kSteel ? CreateSteelPost(doc) : CreateBrickPost(doc);
    if (!post) return nullptr;
    // Built upright along z; the run's frame has y up.
    post->Rotate(m_Origin, m_PointX, -kPi / 2);
    return post;
}

// The parts are stacked along z: column, slab, pyramid. The cap is 348 wide, so slab and pyramid
// shift by -24 to overhang evenly, and the whole group then shifts by -150 to centre the post on
// its axis.
CGroup* CFence::CreateBrickPost(CVexoDoc* doc)
{
    const double w = 300, cap = 1.16 * w, slab = cap / 3;
    std::unique_ptr<CSolid> column(CreateBlock(w, w, m_PostHeight, "Brick", "Column"));
    std::unique_ptr<CSolid> top(CreateBlock(cap, cap, slab, "Concrete", "Column"));
    std::unique_ptr<CSolid> pyramid(CreateFrustum(cap, 1, slab / 2, "Concrete", "Pyramide"));
    if (!column || !top || !pyramid) return nullptr;
    SetTextureSize(column.get(), 1500);
    top->Move(m_AxisZ, m_PostHeight);
    pyramid->Move(m_AxisZ, m_PostHeight + slab);
    for (CSolid* s : {top.get(), pyramid.get()}) {
        s->Move(m_AxisX, -(cap - w) / 2);
        s->Move(m_AxisY, -(cap - w) / 2);
    }
    // Created only after all three solids exist, so a failed solid leaves no empty group behind.
    CGroup* group = NewFenceGroup(doc);
    if (!group) return nullptr;
    // Ownership is given up only for a part that was accepted; a rejected one is freed on return.
    for (auto* part : {&column, &top, &pyramid})
        if (AddFencePart(doc, part->get(), group)) part->release();
    group->Move(m_AxisX, -w / 2);
    group->Move(m_AxisY, -w / 2);
    return group;
}

CGroup* CFence::CreateSteelPost(CVexoDoc* doc)
{
    const double w = 75, cap = 1.2 * w;
    std::unique_ptr<CSolid> column(CreateRolledProfile(3, w, w, 5, m_PostHeight, "Steel", "Column"));
    std::unique_ptr<CSolid> plate(CreateBlock(cap, cap, 5, "Steel", "Column"));
    if (!column || !plate) return nullptr;
    plate->Move(m_AxisZ, m_PostHeight);
    // Only the plate is shifted, by half its side of 90; unlike the brick post, the group itself
    // stays put.
    plate->Move(m_AxisX, -cap / 2);
    plate->Move(m_AxisY, -cap / 2);
    CGroup* group = NewFenceGroup(doc);
    if (!group) return nullptr;
    for (auto* part : {&column, &plate})
        if (AddFencePart(doc, part->get(), group)) part->release();
    return group;
}

// ---- Panels by type ---------------------------------------------------------------------------

CGroup* CFence::CreateFragment(CVexoDoc* doc, double w, double h, double c)
{
    if (!doc || !(w > 0) || !(h > 0)) return nullptr;
    switch (m_Type) {
    case kMetal1: return m_Gate ? CreateLatticeGate(doc, w, h, c) : CreateLatticePanel(doc, w, h, c);
    case kMetal2:
    case kMetal3:
    case kMetal4: return CreateShapedPanel(doc, w, h, c);
    default: return nullptr;
    }
}

// Needs m_Wall, which is set for each segment. The solid stays owned here until the document
// accepts it, so a failed sweep or a refused add frees it and returns null.
CSolid* CFence::CreateBar(CVexoDoc* doc, CParametr* size, const CPoint3d& a, const CPoint3d& b)
{
    if (!doc || !size || Distance3d(a, b) < kDelta) return nullptr;
    CLineFig line(a, b);
    auto bar = std::make_unique<CSolid>();
    if (bar->CreateProfileByLineEx(&line, 1, size, size, m_Wall, 1, 0) != 0 || bar->GetSurfaceCount() == 0)
        return nullptr;
    if (doc->AddFigure(bar.get(), 1) != 0) return nullptr;
    CSolid* added = bar.release();
    ApplyMaterial(added, "Steel");
    return added;
}

// The stubs bridge the gap c on both sides of a panel of width a, at a quarter and three quarters
// of its height: 375 and 1125 for a height of 1500.
void CFence::AddEndStubs(CVexoDoc* doc, double a, double h, double c, CGroup* group)
{
    for (double y : {h / 4, 3 * h / 4}) {
        AddFencePart(doc, CreateBar(doc, m_BarSize, CPoint3d(0, y, 0), CPoint3d(-c, y, 0)), group);
        AddFencePart(doc, CreateBar(doc, m_BarSize, CPoint3d(a, y, 0), CPoint3d(a + c, y, 0)), group);
    }
}

// Same positions as the end stubs, but the left pair joins the first group and the right pair the
// second, so each group carries the stubs on its own side.
void CFence::AddHingeStubs(CVexoDoc* doc, double a, double h, double c, CGroup* first, CGroup* second)
{
    for (double y : {h / 4, 3 * h / 4}) {
        AddFencePart(doc, CreateBar(doc, m_BarSize, CPoint3d(0, y, 0), CPoint3d(-c, y, 0)), first);
        AddFencePart(doc, CreateBar(doc, m_BarSize, CPoint3d(a, y, 0), CPoint3d(a + c, y, 0)), second);
    }
}
