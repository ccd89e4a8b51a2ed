// The lattice panels of "Металл 1": a welded rectangular frame filled with
// cells of one of four patterns, also as a two-leaf gate.
#include "architecture/fence.h"

#include "architecture/fence_parts.h"
#include "architecture/smartline.h"
#include "curves/segments/arc.h"
#include "document/group.h"
#include "document/vexodoc.h"
#include "history/parametr.h"
#include "platform/cstring.h"
#include "solids/profile_construction.h"
#include "solids/solid.h"

#include <cmath>
#include <memory>

namespace {

// A rectangle section shared by its name.
CSmartLine* SharedRect(double w, double h)
{
    // The name rounds both sides to whole units, so 20 by 20 becomes "Rect   20 X  20" and sizes
    // differing by a fraction get one name. The pointer to use is the one AddShared returns.
    auto* rect = new CSmartLine(w, h);
    rect->m_Name.Format("Rect %4.0f X%4.0f", w, h);
    return dynamic_cast<CSmartLine*>(CFurnitureFabric::AddShared(rect));
}

}  // namespace

CSmartLine* FenceSharedRect(double w, double h) { return SharedRect(w, h); }

CGroup* CFence::CreateLatticePanel(CVexoDoc* doc, double a, double b, double c)
{
    CSmartLine* section = SharedRect(m_T1, m_T2);
    if (!section) return nullptr;
    auto frame = std::make_unique<CSolid>();
    // A frame that comes out without surfaces counts as refused too; the unique_ptr then frees it
    // before a group has been made.
    if (frame->CreateFrame(section, doc->AddParamValue(a), doc->AddParamValue(b), 0) != 0 ||
        frame->GetSurfaceCount() == 0)
        return nullptr;
    CGroup* panel = NewFenceGroup(doc);
    if (!panel) return nullptr;
    // The frame is released only after the document has taken it, so a refused one is still freed
    // here.
    if (AddFencePart(doc, frame.get(), panel)) ApplyMaterial(frame.release(), "Steel");

    const double unit = m_Pattern == kType2 ? 400 : m_Pattern == kType4 ? 500 : 1000;
    const int n = static_cast<int>(std::ceil(a / unit));
    // Each cell takes cw plus one m_T1. With a = 1840, m_T1 = 30 and the 1000 unit, n = 2 and cw =
    // 870: the cells start at 30 and 930, and the last ends at 1800, 40 short of the panel's end.
    const double cw = (a - 40) / n - m_T1, ch = b - 2 * m_T2;
    m_LastCells = n;
    m_LastCellWidth = cw;
    for (int i = 0; i < n; ++i) {
        CGroup* cell = AddCellPattern(doc, cw, ch);
        if (!cell) continue;
        // Every cell after the first is parted from its neighbour by a bar.
        if (i > 0) AddFencePart(doc, CreateBar(doc, m_BarSize, CPoint3d(-25, 0, 0), CPoint3d(-25, ch, 0)), cell);
        // The parting bar must be in the group before these moves, because its x of -25 is
        // relative to the cell. In the example above it lands at 905, inside the gap from 900 to
        // 930.
        cell->Move(CPoint3d(1, 0, 0), (i + 1) * m_T1 + i * cw);
        cell->Move(CPoint3d(0, 1, 0), m_T2);
        panel->AddFigure(cell);
    }
    // With m_Gate set the ends stay free here; CreateLatticeGate adds hinge stubs once both leaves
    // stand in place.
    if (!m_Gate) AddEndStubs(doc, a, b, c, panel);
    return panel;
}

CGroup* CFence::CreateLatticeGate(CVexoDoc* doc, double a, double b, double c)
{
    // The leaves leave 20 between them: for a = 1000 each is 490 wide and the second starts at
    // 510. m_LastCells and m_LastCellWidth then describe one leaf, not the whole gate.
    const double leaf = a / 2 - 10;
    CGroup* first = CreateLatticePanel(doc, leaf, b, c);
    CGroup* second = first ? CreateLatticePanel(doc, leaf, b, c) : nullptr;
    if (!second) return first;
    second->Move(CPoint3d(1, 0, 0), leaf + 20);
    CGroup* gate = NewFenceGroup(doc);
    if (!gate) return first;
    gate->AddFigure(first);
    gate->AddFigure(second);
    // The hinge bars belong to the leaves they hold.
    AddHingeStubs(doc, a, b, c, first, second);
    return gate;
}

CGroup* CFence::AddCellPattern(CVexoDoc* doc, double cw, double ch)
{
    CGroup* cell = NewFenceGroup(doc);
    if (!cell) return nullptr;
    // CreateBar has already put the bar in the document, so AddFencePart only joins it to the
    // cell. A refused bar is null and is skipped, leaving the rest of the pattern.
    auto bar = [&](double x1, double y1, double x2, double y2) {
        AddFencePart(doc, CreateBar(doc, m_BarSize, CPoint3d(x1, y1, 0), CPoint3d(x2, y2, 0)), cell);
    };
    switch (m_Pattern) {
    case kType1:
        bar(0, 0, cw, ch);
        bar(cw, 0, 0, ch);
        break;
    case kType2: {
        // A small frame in the middle of the cell, tied to its top and bottom.
        const double fw = cw / 2.5, fh = ch - 2 * cw / 2.5;
        CSmartLine* section = SharedRect(20, 20);
        auto frame = std::make_unique<CSolid>();
        // For cw = 350 and ch = 1000 the frame is 140 by 720 and moves to (105, 140). A low, wide
        // cell makes fh zero or less: the frame is then left out, but the two ties are still
        // tried.
        if (section && fh > 0 &&
            frame->CreateFrame(section, doc->AddParamValue(fw), doc->AddParamValue(fh), 0) == 0 &&
            frame->GetSurfaceCount() > 0 && AddFencePart(doc, frame.get(), cell)) {
            CSolid* added = frame.release();
            ApplyMaterial(added, "Steel");
            added->Move(CPoint3d(1, 0, 0), (cw - fw) / 2);
            added->Move(CPoint3d(0, 1, 0), cw / 2.5);
        }
        bar(cw / 2, 0, cw / 2, cw / 2.5);
        bar(cw / 2, ch, cw / 2, ch - cw / 2.5);
        break;
    }
    case kType3:
        // The four bars join the midpoints of the cell's sides into a rhombus.
        bar(cw / 2, 0, cw, ch / 2);
        bar(cw, ch / 2, cw / 2, ch);
        bar(cw / 2, ch, 0, ch / 2);
        bar(0, ch / 2, cw / 2, 0);
        break;
    case kType4: {
        CSmartLine* section = SharedRect(20, 20);
        // The two arcs start from opposite sides and both pass through the cell's middle, where
        // they touch. A missing guide drops only its own arc.
        for (int which = 1; which <= 2 && section; ++which) {
            CSmartLine* guide = CellArcGuide(cw, ch, which);
            if (!guide) continue;
            std::unique_ptr<CProfileConstruction> arc(CreateProfileAlong(guide, section, 0, 0));
            if (arc && AddFencePart(doc, arc.get(), cell)) ApplyMaterial(arc.release(), "Steel");
        }
        break;
    }
    default: break;
    }
    return cell;
}

CSmartLine* CFence::CellArcGuide(double cw, double ch, int which)
{
    // Both sizes name the guide: cells of one width but another height
    // must not share it.
    CString name;
    name.Format("Arc-%d %5.0f X%5.0f", which, cw, ch);
    CVexoDoc* doc = GetActiveDocumentForFigures();
    if (!doc) return nullptr;
    if (auto* found = dynamic_cast<CSmartLine*>(doc->FindFigureByName(name, 64))) return found;
    const CPoint3d mid(cw / 2, ch / 2, 0);
    CArc* arc = which == 1 ? MakeArcBy3Points(CPoint3d(0, ch, 0), mid, CPoint3d(0, 0, 0))
                           : MakeArcBy3Points(CPoint3d(cw, 0, 0), mid, CPoint3d(cw, ch, 0));
    if (!arc) return nullptr;
    auto* guide = new CSmartLine;
    // A link the line did not accept is still owned here, so both objects are deleted.
    if (guide->AddLink(arc) != 0) {
        delete arc;
        delete guide;
        return nullptr;
    }
    guide->m_Name = name;
    return dynamic_cast<CSmartLine*>(AddShared(guide));
}
