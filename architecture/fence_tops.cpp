// The panels of "Металл 2" to "Металл 4": a top line (straight, one arc,
// or an arch between straight shoulders) and under it either a steel frame
// following the line with vertical bars (crosses or rings in a band under
// the top for some styles), or sheet pickets on two long rails.
#include "architecture/fence.h"

#include "architecture/fence_parts.h"
#include "architecture/smartline.h"
#include "curves/segments/arc.h"
#include "document/group.h"
#include "document/vexodoc.h"
#include "geometry/plane.h"
#include "history/parametr.h"
#include "platform/messages.h"
#include "solids/profile_construction.h"
#include "solids/solid.h"

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

namespace {

constexpr double kPi = 3.14159265358979323846;
// Number of straight chords that stand in for the offset line when the top has an arc.
constexpr int kOffsetSamples = 32;

// A sketch in the document shared by its name, made by the builder when
// the document has none of that name yet.
template <class Build>
CSmartLine* SharedLine(const CString& name, Build build)
{
    CVexoDoc* doc = GetActiveDocumentForFigures();
    if (!doc) return nullptr;
    // A sketch found by name is returned without running the builder, so the name has to carry
    // whatever the shape depends on.
    if (auto* found = dynamic_cast<CSmartLine*>(doc->FindFigureByName(name, 64))) return found;
    auto line = std::make_unique<CSmartLine>();
    // A builder that fails or adds nothing leaves no trace in the document: the unfinished sketch
    // is freed here.
    if (!build(*line) || line->GetNumLines() == 0) return nullptr;
    line->m_Name = name;
    return dynamic_cast<CSmartLine*>(CFurnitureFabric::AddShared(line.release()));
}

bool Straight(CSmartLine& line, const CPoint3d& a, const CPoint3d& b)
{
    // A piece shorter than the tolerance is dropped but reported as success, so outlines may
    // contain sides of zero length.
    if (Distance3d(a, b) < CSmartLine::kTolerance) return true;
    CLinkLine* link = CSmartLine::MakeStraight(a, b);
    if (!link) return false;
    if (line.AddLink(link) != 0) {
        delete link;
        return false;
    }
    return true;
}

bool ArcPiece(CSmartLine& line, const CPoint3d& a, const CPoint3d& m, const CPoint3d& e)
{
    CArc* arc = MakeArcBy3Points(a, m, e);
    // Three points on one line have no circle, so the piece becomes a straight from a to e.
    if (!arc) return Straight(line, a, e);
    if (line.AddLink(arc) != 0) {
        delete arc;
        return false;
    }
    return true;
}

}  // namespace

// ---- The top line --------------------------------------------------------------------------------

bool CFence::CreateTopLine(double a, double b, double step, bool leaf)
{
    // The shape is kept in members that outlive the panel, so it is reset to a flat line at b
    // first; arch() changes it only for a positive rise and width.
    m_TopBase = m_TopApex = b;
    m_HasArc = m_ArcFull = false;
    m_TopWidth = a;
    // A leaf stops at the middle, yet the arc below is still laid over the full width, so the leaf
    // gets the rising left half of it.
    m_TopEnd = leaf ? a / 2 : a;
    auto arch = [&](double x1, double x2, double top) {
        const double hw = (x2 - x1) / 2, rise = top - b;
        if (!(rise > 0) || !(hw > 0)) return;
        m_HasArc = true;
        m_ArcFrom = x1;
        m_ArcTo = x2;
        m_ArcX = (x1 + x2) / 2;
        // The circle passes through both ends at height b and through the crown. For a half width
        // of 1000 and a rise of 200 the centre lies 2400 below b and the radius is 2600.
        m_ArcY = b - (hw * hw - rise * rise) / (2 * rise);
        m_ArcR = top - m_ArcY;
        m_TopApex = top;
    };
    switch (m_Type) {
    // A straight top depends only on its drawn length, so a leaf can share its sketches with a
    // full panel of that length. The arched types add var to keep the two apart.
    case kMetal2: m_TopName.Format("Top2 Size %4.0f X%4.0f", m_TopEnd, b); break;
    case kMetal3:
        arch(0, a, b + a / 13.333);
        m_TopName.Format("Top3 Size %4.0f X%4.0f, var=%d", a, b, leaf ? 1 : 0);
        break;
    case kMetal4:
        // Under three steps there is no room for shoulders and the arc spans the whole width.
        if (a < 3 * step) {
            arch(0, a, b + a / 13.333);
        } else {
            // o is the arch's width: one step of shoulder stays on each side below six steps,
            // otherwise two. With a = 3060 and step = 300, o is 1860, and the arch runs from 600
            // to 2460 and rises about 207.
            const double o = 6 * step > a ? a - 2 * step : a - 4 * step;
            const double u = (a - o) / 2;
            arch(u, a - u, b + o / 9);
        }
        m_TopName.Format("Top4 Size %4.0f X%4.0f, var=%d", a, b, leaf ? 1 : 0);
        break;
    default: return false;
    }
    m_ArcFull = m_HasArc && m_ArcFrom <= 0 && m_ArcTo >= a;
    return true;
}

double CFence::TopY(double x) const
{
    if (!m_HasArc || x < m_ArcFrom || x > m_ArcTo) return m_TopBase;
    const double dx = x - m_ArcX;
    // Rounding at the arc's ends can push the difference just below zero; the clamp keeps the root
    // real.
    return m_ArcY + std::sqrt(std::max(m_ArcR * m_ArcR - dx * dx, 0.0));
}

double CFence::OffsetY(double x) const
{
    const double straight = m_TopBase - m_Band;
    if (!m_HasArc) return straight;
    // The lower arc shares the top arc's centre with a radius smaller by the band, which keeps the
    // band equally deep measured along the radius. Past that smaller circle the height is minus
    // infinity, so the straight line wins the comparison below.
    const double r = m_ArcR - m_Band, dx = x - m_ArcX;
    const double arc =
        r > 0 && std::fabs(dx) <= r ? m_ArcY + std::sqrt(r * r - dx * dx) : -std::numeric_limits<double>::infinity();
    // A full arc has no shoulders, so its offset is followed even where it dips below the straight
    // level. With shoulders, the higher of the two lines is taken.
    if (m_ArcFull) return std::isfinite(arc) ? arc : straight;
    return std::max(straight, arc);
}

// The top line's pieces from x0 to x1 (either way round) appended to line.
bool CFence::AppendTop(CSmartLine& line, double x0, double x1) const
{
    const bool forward = x1 > x0;
    // Cutting at arc ends that lie strictly inside the range makes each piece wholly straight or
    // wholly arc. From 3060 back to 0 with an arch from 600 to 2460 the cuts are 3060, 2460, 600,
    // 0.
    std::vector<double> cuts{x0};
    if (m_HasArc)
        for (double x : {m_ArcFrom, m_ArcTo})
            if ((x - x0) * (x1 - x) > 1e-6) cuts.push_back(x);
    cuts.push_back(x1);
    if (!forward) std::sort(cuts.begin(), cuts.end(), std::greater<double>());
    else std::sort(cuts.begin(), cuts.end());
    for (size_t i = 0; i + 1 < cuts.size(); ++i) {
        const double xa = cuts[i], xb = cuts[i + 1], xm = (xa + xb) / 2;
        const CPoint3d pa(xa, TopY(xa), 0), pb(xb, TopY(xb), 0);
        // The midpoint decides the kind of piece, since a cut point belongs to both its
        // neighbours.
        const bool onArc = m_HasArc && xm > m_ArcFrom && xm < m_ArcTo;
        if (!(onArc ? ArcPiece(line, pa, CPoint3d(xm, TopY(xm), 0), pb) : Straight(line, pa, pb))) return false;
    }
    return true;
}

// The offset line under the top, sampled, from x0 to x1.
bool CFence::AppendOffset(CSmartLine& line, double x0, double x1) const
{
    const int n = m_HasArc ? kOffsetSamples : 1;
    for (int i = 0; i < n; ++i) {
        // The signed difference lets the same formula walk from right to left, as the outline of
        // the rod style needs.
        const double xa = x0 + (x1 - x0) * i / n, xb = x0 + (x1 - x0) * (i + 1) / n;
        if (!Straight(line, CPoint3d(xa, OffsetY(xa), 0), CPoint3d(xb, OffsetY(xb), 0))) return false;
    }
    return true;
}

// ---- The frame under the top ------------------------------------------------------------------------

bool CFence::CreateTopFrame(CVexoDoc* doc, CGroup* group)
{
    CSmartLine* section = FenceSharedRect(m_T1, m_T2);
    if (!section) return ErrorBox("Не удалось создать сечение рамы"), false;
    const double e = m_TopEnd;
    const bool rod = m_Top == kRodTop;
    CString tag;
    // The offset line and the rod outline depend on the band as well as on the top line, so the
    // band is part of their names.
    tag.Format("%s band=%4.0f", m_TopName.GetString(), m_Band);

    // The second rail under the top.
    if (m_Top == kGothic || m_Top == kGothicPlain || m_Top == kGothicCross || m_Top == kGothicRing) {
        CSmartLine* offset = SharedLine("Offset " + tag, [&](CSmartLine& l) { return AppendOffset(l, 0, e); });
        // This rail is optional: without it the frame is still built, while a missing outline
        // below ends the method.
        if (offset) {
            std::unique_ptr<CProfileConstruction> rail(CreateProfileAlong(offset, section, 0, -10));
            if (rail && AddFencePart(doc, rail.get(), group)) ApplyMaterial(rail.release(), "Steel");
        }
    }
    // Sides, bottom and the closing member: the top line, or for "Rod Top"
    // the offset line (the bars then run up past it to the top line).
    const double y0 = rod ? OffsetY(0) : TopY(0), yE = rod ? OffsetY(e) : TopY(e);
    CSmartLine* outline = SharedLine((rod ? "Frame Rod " : "Frame ") + tag, [&](CSmartLine& l) {
        if (!Straight(l, CPoint3d(0, y0, 0), CPoint3d(0, 0, 0)) || !Straight(l, CPoint3d(0, 0, 0), CPoint3d(e, 0, 0)) ||
            !Straight(l, CPoint3d(e, 0, 0), CPoint3d(e, yE, 0)))
            return false;
        // The path goes down the left side, along the bottom and up the right side, so the closing
        // member must run from e back to 0 to end where the outline began.
        if (!(rod ? AppendOffset(l, e, 0) : AppendTop(l, e, 0))) return false;
        l.RefreshClosed();
        return true;
    });
    // Kept for the callers, which pass the height of the left end on to the end or hinge stubs.
    m_TopStart = y0;
    if (!outline) return false;
    // The outline runs anticlockwise: the section moved back by its width
    // keeps the frame inside the outline.
    std::unique_ptr<CProfileConstruction> frame(CreateProfileAlong(outline, section, -m_T1, -10));
    if (!frame || !AddFencePart(doc, frame.get(), group)) return false;
    ApplyMaterial(frame.release(), "Steel");
    return true;
}

bool CFence::CreateTopBars(CVexoDoc* doc, CGroup* group, double step, double length, double height)
{
    // For a full panel with a = 1260, m_T1 = 30 and step = 200, n is 7 and the loop visits x = 230
    // to 1230. The last of these is the frame side, so five bars are made.
    const int n = static_cast<int>(std::ceil(length / step));
    m_LastBars = 0;
    const bool crosses = m_Top == kGothicCross || m_Top == kGothicRing;
    // The first bay of the band starts at the inner face of the left side; each later bay starts
    // at the line before it.
    CPoint3d prevTop(m_T1, height - m_T1, 0), prevBottom(m_T1, height - m_Band, 0);
    auto band = [&](const CPoint3d& top, const CPoint3d& bottom) -> bool {
        // A bay without width is skipped. This happens when the closing call after the loop meets
        // a line the loop has already reached.
        if (std::fabs(top.x - prevTop.x) < 1) return true;
        if (m_Top == kGothicCross) {
            AddFencePart(doc, CreateBar(doc, m_SmallBar, prevBottom, top), group);
            AddFencePart(doc, CreateBar(doc, m_SmallBar, prevTop, bottom), group);
        } else {
            // A ring where the two diagonals cross.
            const CPoint3d d1 = top - prevBottom, d2 = bottom - prevTop;
            // Solves for the point where the diagonals prevBottom to top and prevTop to bottom
            // cross, with t the fraction along the first. Parallel diagonals give no ring, which
            // is not an error.
            const double det = d1.x * (-d2.y) + d1.y * d2.x;
            if (std::fabs(det) < 1e-9) return true;
            const CPoint3d w = prevTop - prevBottom;
            const double t = (w.x * (-d2.y) + w.y * d2.x) / det;
            const CPoint3d c = prevBottom + d1 * t;
            // The ring stays 15 clear of each side of a full step: a step of 200 gives a radius of
            // 85. A step of 30 or less has no ring.
            const double r = step / 2 - 15;
            if (r <= 0) return true;
            auto circle = std::make_unique<CSmartLine>();
            // Two half circles are needed, because MakeArcBy3Points gives null when the start and
            // end coincide.
            if (!ArcPiece(*circle, c + CPoint3d(-r, 0, 0), c + CPoint3d(0, r, 0), c + CPoint3d(r, 0, 0)) ||
                !ArcPiece(*circle, c + CPoint3d(r, 0, 0), c + CPoint3d(0, -r, 0), c + CPoint3d(-r, 0, 0)))
                return false;
            circle->RefreshClosed();
            auto ring = std::make_unique<CSolid>();
            if (ring->CreateWire(circle.get(), m_WireSize, 0) != 0 || ring->GetSurfaceCount() == 0) return false;
            if (AddFencePart(doc, ring.get(), group)) ApplyMaterial(ring.release(), "Steel");
        }
        return true;
    };
    for (int i = 0; i <= n - 2; ++i) {
        const double x = m_T1 + (i + 1) * step;
        // In a leaf the lines stop at the middle of the opening.
        if (x > m_TopEnd) break;
        double top = TopY(x) - m_T1;
        const double bottom = m_T1;
        // Alternate bars, beginning with the first, end one band lower, below the second rail.
        if (m_Top == kGothicPlain && i % 2 == 0) top -= m_Band;
        // The last line lies on the frame's right side and needs no bar.
        if (i < n - 2 && top > bottom) {
            if (AddFencePart(doc, CreateBar(doc, m_BarSize, CPoint3d(x, bottom, 0), CPoint3d(x, top, 0)), group))
                ++m_LastBars;
        }
        if (crosses) {
            const CPoint3d m(x, top, 0);
            const double off = OffsetY(x);
            // The fallback equals TopY(x) - m_Band, the plain band depth, for when the offset line
            // is not below the bar's top.
            const CPoint3d p(x, off < top ? off : top - m_Band + m_T1, 0);
            if (!band(m, p)) return false;
            prevTop = m;
            prevBottom = p;
        }
    }
    // Closes the band between the last line and the right side of the frame; in a leaf this bay
    // can be narrower than a step.
    if (crosses) {
        const double ex = m_TopEnd - m_T1;
        if (!band(CPoint3d(ex, TopY(m_TopEnd) - m_T1, 0), CPoint3d(ex, TopY(m_TopEnd) - m_Band, 0))) return false;
    }
    return true;
}

// ---- Pickets ------------------------------------------------------------------------------------

bool CFence::CreatePickets(CVexoDoc* doc, CGroup* group, double step, double length)
{
    // A ribbed sheet strip 115 wide, 15 high in the middle and 1 thick.
    CSmartLine* section = SharedLine("Picket 115x15", [](CSmartLine& l) {
        const CPoint3d p[] = {{0, 0, 0},   {23, 0, 0},  {35, 15, 0}, {80, 15, 0}, {92, 0, 0},  {115, 0, 0},
                              {115, 1, 0}, {92, 1, 0},  {80, 16, 0}, {35, 16, 0}, {23, 1, 0},  {0, 1, 0}};
        const int n = static_cast<int>(std::size(p));
        // The modulo joins the last point to the first, so the strip's section is closed.
        for (int i = 0; i < n; ++i)
            if (!Straight(l, p[i], p[(i + 1) % n])) return false;
        l.RefreshClosed();
        return true;
    });
    if (!section) return false;
    // In a panel with a = 2460, m_T1 = 30 and a step of 160, n is 16 and 15 pickets are made, one
    // per step.
    const int n = static_cast<int>(std::ceil(length / step));
    m_LastPickets = 0;
    for (int i = 0; i <= n - 2; ++i) {
        const double x = m_T1 + 115 + i * step;
        // The height is read at a single x, so a picket has a level top even under an arc. The
        // clamp keeps x within the top line.
        const double height = TopY(std::min(x, m_TopEnd));
        std::unique_ptr<CSolid> picket(ExtrudeContour(section, height, "Steel", "штакетник"));
        if (!picket) continue;
        // Half the strip's width of 115 is taken off to centre the picket in its step: with m_T1 =
        // 30 and a step of 160 the first is centred at 110. The quarter turn about the x axis then
        // stands it up without changing x.
        picket->Move(CPoint3d(1, 0, 0), step / 2 + i * step + m_T1 - 57.5);
        picket->RotateAndRecord(m_Origin, m_PointX, -kPi / 2);
        if (AddFencePart(doc, picket.get(), group)) {
            picket.release();
            ++m_LastPickets;
        }
    }
    return true;
}

void CFence::AddLongRails(CVexoDoc* doc, double a, double h, double c, CGroup* group)
{
    m_LastRails.clear();
    // The rails lie at a quarter and three quarters of the height, 300 and 900 for h = 1200.
    // Running c past both ends, they also tie the panel to the posts, so pickets get no end stubs.
    for (double y : {h / 4, 3 * h / 4}) {
        if (AddFencePart(doc, CreateBar(doc, m_BarSize, CPoint3d(-c, y, 10), CPoint3d(a + c, y, 10)), group))
            m_LastRails.push_back(y);
    }
}

// A copy of the leaf's solids mirrored in the plane, as a new group. A
// swept member would sweep itself again along its guide when mirrored, so
// the solids of such a construction are copied one by one.
static CGroup* MirroredLeaf(CVexoDoc* doc, CGroup* leaf, const CPlane& plane)
{
    CGroup* copy = NewFenceGroup(doc);
    if (!copy) return nullptr;
    // A std::function lets the lambda call itself for nested groups. Their members all land in the
    // one flat copy, whatever the nesting in the leaf.
    std::function<void(CGroup*)> take = [&](CGroup* group) {
        for (INT_PTR i = 0; i < group->m_Elements.GetSize(); ++i) {
            CFigure* f = doc->GetFigure(group->m_Elements[i].PartID, group->m_Elements[i].ID);
            if (auto* sub = dynamic_cast<CGroup*>(f)) {
                take(sub);
                continue;
            }
            CFigure* mirrored = f ? f->Clone(FALSE) : nullptr;
            if (!mirrored) continue;
            mirrored->Mirror(plane);
            // A copy the document refused still belongs to this function.
            if (!AddFencePart(doc, mirrored, copy)) delete mirrored;
        }
    };
    take(leaf);
    return copy;
}

// ---- Panels -------------------------------------------------------------------------------------

bool CFence::LayTopSteps(double a, double b, double band, bool leaf, double& step)
{
    m_Band = band;
    // Rounding up keeps the step no wider than the band: with m_T1 = 30, a = 2500 and a band of
    // 200, k is 13 and the step about 187.7. A panel no wider than its two sides gives k below 1
    // and is refused. m_T1 must be set beforehand.
    const int k = static_cast<int>(std::ceil((a - 2 * m_T1) / m_Band));
    if (k < 1) return false;
    step = (a - 2 * m_T1) / k;
    m_LastSteps = k;
    m_LastStep = step;
    return CreateTopLine(a, b, step, leaf);
}

CGroup* CFence::CreateShapedPanel(CVexoDoc* doc, double a, double b, double c)
{
    // Pickets are sorted out before the gate test, so a gate with this top ends in
    // CreatePicketPanel, which returns null for it.
    if (m_Top == kProfile) return CreatePicketPanel(doc, a, b, c);
    if (m_Gate) return CreateShapedGate(doc, a, b, c);
    double step = 0;
    if (!LayTopSteps(a, b, b / 6, false, step)) return nullptr;
    CGroup* panel = NewFenceGroup(doc);
    if (!panel) return nullptr;
    if (!CreateTopFrame(doc, panel)) return panel;
    CreateTopBars(doc, panel, step, a, b);
    // Must follow CreateTopFrame, which sets m_TopStart for this panel.
    AddEndStubs(doc, a, m_TopStart, c, panel);
    return panel;
}

CGroup* CFence::CreatePicketPanel(CVexoDoc* doc, double a, double b, double c)
{
    if (m_Gate) return nullptr;
    double step = 0;
    if (!LayTopSteps(a, b, 160, false, step)) return nullptr;
    CGroup* panel = NewFenceGroup(doc);
    if (!panel) return nullptr;
    CreatePickets(doc, panel, step, a);
    AddLongRails(doc, a, b, c, panel);
    return panel;
}

CGroup* CFence::CreateShapedGate(CVexoDoc* doc, double a, double b, double c)
{
    double step = 0;
    // The steps are laid over the whole opening; only the top line is limited to the left leaf.
    if (!LayTopSteps(a, b, b / 6, true, step)) return nullptr;
    CGroup* gate = NewFenceGroup(doc);
    CGroup* leaf = gate ? NewFenceGroup(doc) : nullptr;
    if (!leaf) return gate;
    gate->AddFigure(leaf);
    if (!CreateTopFrame(doc, leaf)) return gate;
    CreateTopBars(doc, leaf, step, a / 2 - 10, b);
    // The second leaf is the first one mirrored about the opening's middle.
    CGroup* other = MirroredLeaf(doc, leaf, CPlane(1, 0, 0, -a / 2));
    if (other) gate->AddFigure(other);
    // The stubs come after the mirroring, so the copy does not repeat those of the first leaf, and
    // before the moves, so they shift with the leaf that holds them. Without a second leaf both
    // sets go to the first.
    AddHingeStubs(doc, a, m_TopStart, c, leaf, other ? other : leaf);
    // Each leaf moves 10 outwards, which opens a gap of 20 in the middle.
    leaf->Move(CPoint3d(1, 0, 0), -10);
    if (other) other->Move(CPoint3d(1, 0, 0), 10);
    return gate;
}
