// The window's profile sketches: smart lines on the layer "Sketch", found
// by their fixed names so that a user who edits one changes every window
// built afterwards; made from the fixed geometry below when missing.
//
// The frame-member profiles are sections across a member: x from its outer
// edge (the impost's from its axis), y the depth, 0 at the window's face
// and negative into the window.
#include "architecture/window.h"

#include "architecture/smartline.h"
#include "curves/segments/linkline.h"
#include "document/vexodoc.h"
#include "platform/messages.h"

#include <iterator>

namespace {

// Smart lines: figure type 7, bit 6 of the type mask.
constexpr DWORD kSketchMask = 1u << 6;

using Pt = double[2];

CSmartLine* FindSketch(CVexoDoc* doc, const char* name)
{
    return doc ? dynamic_cast<CSmartLine*>(doc->FindFigureByName(name, kSketchMask)) : nullptr;
}

// Segments between the points in order; a closed outline returns to the
// first point. Segments too short for the sketch are left out.
CSmartLine* MakeSketch(const Pt* pts, int n, bool closed)
{
    auto* line = new CSmartLine;
    const int segments = closed ? n : n - 1;
    for (int i = 0; i < segments; ++i) {
        const Pt& a = pts[i];
        const Pt& b = pts[(i + 1) % n];
        auto* link = new CLinkLine(CPoint3d(a[0], a[1], 0), CPoint3d(b[0], b[1], 0));
        if (line->AddLink(link) != 0) delete link;
    }
    if (closed) line->RefreshClosed();
    return line;
}

CFigure* AddSketch(CVexoDoc* doc, CSmartLine* line, const char* name)
{
    line->m_Name = name;
    if (!doc || doc->AddFigure(line, 1) != 0) {
        delete line;
        return nullptr;
    }
    doc->PutOnSketchLayer(line);
    return line;
}

// Rounds the end of the segment (by its id) with the radius text.
void RoundEnd(CSmartLine* line, const char* radius, int linkId)
{
    CLinkLine* link = line->GetLinkById(linkId);
    if (!link) return;
    CSelectPrim vertex;
    vertex.SetFigure(static_cast<const CFigure*>(line));
    vertex.SubIndex = linkId;
    vertex.Index = link->m_num - 1;
    line->MakeFillet(radius, &vertex);
}

}  // namespace

CFigure* CWindow1::FindOrMakeProfile(const char* name, const double (*pts)[2], int n, const double (*fillets)[2],
                                     int nFillets)
{
    CVexoDoc* doc = m_pDoc ? m_pDoc : GetActiveDocumentForFigures();
    if (CSmartLine* found = FindSketch(doc, name)) return found;
    CSmartLine* line = MakeSketch(pts, n, true);
    // The segment ids were given in order from the first link's id.
    const int first = line->GetLinkCount() ? line->GetLink(0, 0)->m_id : 0;
    for (int i = 0; i < nFillets; ++i)
        line->AddFilletByRadius(fillets[i][0], first + static_cast<int>(fillets[i][1]), 1);
    return AddSketch(doc, line, name);
}

namespace {
const Pt kGetFrameProfile[] = {{0, 0},        {0, -60},       {64.2, -60},  {67.7, -45.7},
                               {57.5, -45.7}, {56, -50},      {47.5, -48.4}, {42.3, -42.3},
                               {44.2, -17.4}, {48, -18},      {48, 0}};
const Pt kFrameFillets[] = {{2, 1}};
const Pt kGetSashProfile[] = {{59.9, 17.6}, {0, 17.4},      {0, 3.4},      {9.9, 3.4},    {10.3, 5.7},
                              {19.6, 5.7},  {19.6, -4.8},   {25.9, -4.8},  {32.5, -7.6},  {32.5, -18.8},
                              {25.3, -21.3}, {19.5, -21.3}, {19.5, -30.7}, {24.6, -30.7}, {24.6, -39.8},
                              {21, -39.8},  {21, -42.4},    {76.2, -42.4}, {79.8, -28.2}, {69.3, -28.2},
                              {68, -32.7},  {59.1, -30.7},  {54, -25.2},   {55.5, -0.1},  {59.9, -0.3}};
const Pt kSashFillets[] = {{2, 16}, {1, 24}, {2, 0}};
const Pt kGetBeadProfile[] = {{59.9, 1.6}, {79.6, 1.6}, {75.9, 16}, {59.9, 16}};
const Pt kBeadFillets[] = {{2, 1}};
const Pt kGetReinforcementProfile[] = {{65, -5}, {74.1, -5}, {74.1, -21}, {65, -21}};
const Pt kGetRubberProfile1[] = {{83.3, -1}, {68.3, -1}, {66.8, 1.6}, {80, 1.6}};
const Pt kRubber1Fillets[] = {{0.5, 3}};
const Pt kGetRubberProfile2[] = {{70.5, -28.2}, {80.4, -28.2}, {80.4, -24.9}, {72.5, -24.9}, {70.5, -26.8}};
const Pt kRubber2Fillets[] = {{1, 1}};
const Pt kGetImpostProfile[] = {{-36.4, -60}, {-40, -45.7}, {-29.7, -45.7}, {-28.2, -50}, {-19.7, -48.4},
                                {-14.2, -42.9}, {-16.4, -17.4}, {-20.5, -18}, {-20.5, 0}, {20.5, 0},
                                {20.5, -18},  {16.4, -17.4},  {14.2, -42.9}, {19.7, -48.4}, {28.2, -50},
                                {29.7, -45.7}, {40, -45.7},   {36.4, -60}};
const Pt kGetFixedBeadProfile[] = {{0, -1.2}, {0, -15.6}, {19.7, -15.6}, {16, -1.2}};
const Pt kGetFixedRubberProfile[] = {{19.7, -15.6}, {23.4, -18.5}, {19.3, -18.5}, {17.6, -17.2},
                                     {10.6, -17.2}, {9.8, -18.5},  {8.3, -18.5},  {6.7, -15.6}};
const Pt kGetFixedReinforcementProfile[] = {{4, -22.5}, {14.7, -22.5}, {14.7, -38.5}, {4, -38.5}};
constexpr const Pt* kNone = nullptr;
}  // namespace

CFigure* CWindow1::GetFrameProfile()
{
    return FindOrMakeProfile("Salamander Profile Frame", kGetFrameProfile, std::size(kGetFrameProfile),
                             kFrameFillets, std::size(kFrameFillets));
}
CFigure* CWindow1::GetSashProfile()
{
    return FindOrMakeProfile("Gener Salamander Profile2", kGetSashProfile, std::size(kGetSashProfile), kSashFillets,
                             std::size(kSashFillets));
}
CFigure* CWindow1::GetBeadProfile()
{
    return FindOrMakeProfile("Gener Salamander Profile3", kGetBeadProfile, std::size(kGetBeadProfile), kBeadFillets,
                             std::size(kBeadFillets));
}
CFigure* CWindow1::GetReinforcementProfile()
{
    return FindOrMakeProfile("Gener Salamander Profile4", kGetReinforcementProfile,
                             std::size(kGetReinforcementProfile), kNone, 0);
}
CFigure* CWindow1::GetRubberProfile1()
{
    return FindOrMakeProfile("Gener Ruber Profile 1", kGetRubberProfile1, std::size(kGetRubberProfile1),
                             kRubber1Fillets, std::size(kRubber1Fillets));
}
CFigure* CWindow1::GetRubberProfile2()
{
    return FindOrMakeProfile("Gener Ruber Profile 2", kGetRubberProfile2, std::size(kGetRubberProfile2),
                             kRubber2Fillets, std::size(kRubber2Fillets));
}
CFigure* CWindow1::GetImpostProfile()
{
    return FindOrMakeProfile("Gener Impost Profile", kGetImpostProfile, std::size(kGetImpostProfile), kNone, 0);
}
CFigure* CWindow1::GetFixedBeadProfile()
{
    return FindOrMakeProfile("Gener Salamander Profile5", kGetFixedBeadProfile, std::size(kGetFixedBeadProfile),
                             kNone, 0);
}
CFigure* CWindow1::GetFixedRubberProfile()
{
    return FindOrMakeProfile("Gener Salamander Profile6", kGetFixedRubberProfile,
                             std::size(kGetFixedRubberProfile), kNone, 0);
}
CFigure* CWindow1::GetFixedReinforcementProfile()
{
    return FindOrMakeProfile("Gener Salamander Profile7", kGetFixedReinforcementProfile,
                             std::size(kGetFixedReinforcementProfile), kNone, 0);
}

CFigure* CWindow1::GetSillProfile(double a, double b)
{
    CVexoDoc* doc = m_pDoc ? m_pDoc : GetActiveDocumentForFigures();
    const CString name = FormatString("GenerSill_%4.1f_%4.1f", a, b);
    if (CSmartLine* found = FindSketch(doc, name)) return found;
    const Pt pts[] = {{0, 0}, {0, b}, {a, b}, {a, 0}};
    CSmartLine* line = MakeSketch(pts, 4, true);
    if (line->GetLinkCount()) RoundEnd(line, "15", line->GetLink(0, 0)->m_id);
    return AddSketch(doc, line, name);
}

CFigure* CWindow1::GetSlopeProfile(double a, double b)
{
    // Called as (frame depth, half the wall): the line runs from the back of
    // the frame out to the wall's face.
    CVexoDoc* doc = m_pDoc ? m_pDoc : GetActiveDocumentForFigures();
    const CString name = FormatString("GenerSlopes_%4.1f_%4.1f", b, a);
    if (CSmartLine* found = FindSketch(doc, name)) return found;
    const Pt pts[] = {{-a, 40}, {-a, 20}, {-(b + 9), 0}, {-(b + 10), -10}};
    CSmartLine* line = MakeSketch(pts, 4, false);
    if (line->GetLinkCount() >= 2) {
        const int first = line->GetLink(0, 0)->m_id;
        RoundEnd(line, "5", first);
        RoundEnd(line, "5", first + 1);
    }
    return AddSketch(doc, line, name);
}
