// Skirting boards: the two profile sketches and the sweep along a contour.
#include "architecture/skirting.h"

#include "architecture/smartline.h"
#include "curves/figures/cubspline.h"
#include "curves/figures/linefig.h"
#include "curves/segments/arc.h"
#include "curves/segments/bezier.h"
#include "curves/segments/spline.h"
#include "document/vexodoc.h"
#include "platform/messages.h"
#include "solids/paramdata.h"
#include "solids/profile_construction.h"

#include <memory>
#include <new>

namespace {

constexpr DWORD kMaskSketch = 64;

struct Pt {
    double x, y;
};

CPoint3d P(Pt p) { return CPoint3d(p.x, p.y, 0); }

// Appends the segment; a segment the line refuses is dropped.
void Append(CSmartLine& line, CLinkLine* link)
{
    // AddLink takes ownership only when it returns 0; a refused segment is still ours and is
    // deleted here. A null link, from a failed allocation, is passed over.
    if (link && line.AddLink(link) != 0) delete link;
}

void Straight(CSmartLine& line, Pt a, Pt b) { Append(line, CSmartLine::MakeStraight(P(a), P(b))); }

void Bezier(CSmartLine& line, Pt a, Pt b, Pt c, Pt d)
{
    Append(line, new (std::nothrow) CBezierSpline(P(a), P(b), P(c), P(d)));
}

// An arc from its start about its centre, ending towards the point.
CArc* Arc(CSmartLine& line, Pt start, Pt centre, Pt towards)
{
    auto* arc = new (std::nothrow) CArc(start.x, start.y, centre.x, centre.y, towards.x, towards.y);
    if (!arc || line.AddLink(arc) != 0) {
        delete arc;
        return nullptr;
    }
    return arc;
}

// Section "Type1": 48 high, 19 deep, an ogee face of two Bezier curves.
void ProfileType1(CSmartLine& line)
{
    // Nothing joins gaps afterwards: each segment starts at the exact point where the one before
    // ended, and the last returns to {19, 0}, which makes the outline closed.
    Straight(line, {19, 0}, {0, 0});
    Straight(line, {0, 0}, {0, 48});
    Bezier(line, {0, 48}, {9.5, 48}, {11.3, 37.7}, {11.2, 27});
    Bezier(line, {11.2, 27}, {11.1, 16}, {10.6, 3.5}, {19, 1.4});
    Straight(line, {19, 1.4}, {19, 0});
}

// Section "Type2": 48 high, 47.8 deep, a moulded face of three arcs on a
// back cut at 45 degrees, four of its corners rounded.
void ProfileType2(CSmartLine& line)
{
    // Ids follow the order of these calls, 0 to 11, and the fillet loop below names segments by
    // them. Inserting or reordering a segment means changing that list too.
    Straight(line, {0, 48}, {5.5, 48});
    Straight(line, {5.5, 48}, {5.5, 43.5});
    Arc(line, {5.5, 43.5}, {7.2, 37.1}, {13.6, 35.6});
    Straight(line, {13.6, 35.6}, {18.3, 35.6});
    // Seen from its centre, the short way from start to end runs anticlockwise here, from about
    // 188 to 262 degrees, while for the other two arcs it runs clockwise. So only this arc has its
    // direction switched.
    if (CArc* hollow = Arc(line, {18.3, 35.6}, {38.4, 38.3}, {35.5, 18.3})) hollow->ToggleDirection();
    Straight(line, {35.5, 18.3}, {35.5, 13.7});
    Arc(line, {35.5, 13.7}, {36.7, 6.9}, {43.5, 5.5});
    Straight(line, {43.5, 5.5}, {47.8, 5.5});
    Straight(line, {47.8, 5.5}, {47.8, 0});
    Straight(line, {47.8, 0}, {38, 0});
    Straight(line, {38, 0}, {0, 38});
    Straight(line, {0, 38}, {0, 48});
    // The corners at the ends of segments 0, 3, 4 and 7.
    for (int id : {0, 3, 4, 7}) {
        // The end node is point 1 on a straight segment but point 2 on the arc, id 4.
        const int end = id == 4 ? 2 : 1;
        line.AddFilletByRadius(1.5, id, end);
    }
}

}  // namespace

// The name is the key by which CreateProfile finds a profile again, so changing a string makes it
// miss the sketches already stored under the old one.
const char* CSkirtingBoard::ProfileName(int section)
{
    switch (section) {
    case kType1: return "Skirting Board Profile 0";
    case kType2: return "Skirting Board Profile 1";
    default: return nullptr;
    }
}

CSmartLine* CSkirtingBoard::MakeProfile(int section)
{
    const char* name = ProfileName(section);
    if (!name) return nullptr;
    auto line = std::make_unique<CSmartLine>();
    // ProfileName has already turned unknown sections away, so the else branch can only mean
    // kType2; a further section needs its own branch as well as a name.
    if (section == kType1) ProfileType1(*line);
    else ProfileType2(*line);
    line->m_Name = name;
    return line.release();
}

CSmartLine* CSkirtingBoard::CreateProfile(CVexoDoc* doc)
{
    const char* name = ProfileName(m_Section);
    if (!name) {
        ErrorBox("Unknown Type Skirting Board Profile");
        return nullptr;
    }
    if (!doc) return nullptr;
    if (auto* found = dynamic_cast<CSmartLine*>(doc->FindFigureByName(name, kMaskSketch))) return found;
    CSmartLine* line = MakeProfile(m_Section);
    if (!line) return nullptr;
    if (doc->AddFigure(line, 1) != 0) {
        delete line;
        return nullptr;
    }
    doc->PutOnSketchLayer(line);
    return line;
}

CSmartLine* CSkirtingBoard::GuideSketch(CVexoDoc* doc, CFigure* picked)
{
    if (!doc || !picked) return nullptr;
    if (auto* line = dynamic_cast<CSmartLine*>(picked)) return line;
    std::unique_ptr<CSmartLine> line;
    if (auto* polyline = dynamic_cast<CLineFig*>(picked)) {
        line = std::make_unique<CSmartLine>(static_cast<CLine*>(polyline));
    } else if (auto* spline = dynamic_cast<CCubSpline*>(picked)) {
        line = std::make_unique<CSmartLine>();
        auto* segment = new (std::nothrow) CSpline(*spline);
        if (!segment || line->AddLink(segment) != 0) delete segment;
    } else {
        return nullptr;
    }
    // The unique_ptr keeps the sketch until AddFigure has accepted it, and the count is tested
    // first so that an empty sketch never reaches the document.
    if (line->GetNumLines() == 0 || doc->AddFigure(line.get(), 1) != 0) {
        ErrorBox("Bad Line to Create Sketch");
        return nullptr;
    }
    CSmartLine* added = line.release();
    added->SetLayer(picked->m_Layer);
    picked->Unhighlight();
    // Recorded for undo while the document still holds it, then removed; callers go on with the
    // returned sketch.
    doc->UndoCollectDeleted(picked);
    doc->RemoveFigure(picked);
    return added;
}

CProfileConstruction* CSkirtingBoard::Build(CVexoDoc* doc, CFigure* guide)
{
    if (!doc || !guide) return nullptr;
    // The profile joins the document before the sweep is tried and stays there if the sweep fails,
    // ready for the next call to find.
    CSmartLine* profile = CreateProfile(doc);
    if (!profile) return nullptr;
    CParamDataProfileConstruction rec;
    if (rec.AddFigure(guide) != 0 || rec.AddFigure(profile) != 0) return nullptr;
    auto construction = std::make_unique<CProfileConstruction>();
    if (construction->Build(&rec, 0) != 0) return nullptr;
    if (doc->AddFigure(construction.get(), 0) != 0) return nullptr;
    return construction.release();
}
