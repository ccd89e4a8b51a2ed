// Fillets, the offset copy and the measures of a smart line.
#include "architecture/smartline.h"

#include "curves/figures/fillet.h"
#include "curves/pointlist/line.h"
#include "curves/pointlist/lineenv.h"
#include "curves/segments/arc.h"
#include "curves/segments/linkline.h"
#include "document/vexodoc.h"
#include "platform/cstring.h"
#include "platform/messages.h"

#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

// A radius text: a number, a parameter name or an expression of the line's
// part; 0 when it means nothing (or no document can say what it means).
double EvalRadius(const CSmartLine& line, const CString& text)
{
    // With a document at hand, its GetValueParam evaluates the text for the line's part, so
    // parameter names work; without one, only a plain number can be read.
    CVexoDoc* doc = line.GetDocument();
    if (!doc) doc = GetActiveDocumentForFigures();
    if (doc) return doc->GetValueParam(line.m_PartID, text.GetString());
    char* end = nullptr;
    // The whole text must be a number: "12.5" gives 12.5, while "12.5+R" stops at the plus sign
    // and gives 0, which the callers refuse.
    const double v = std::strtod(text.GetString(), &end);
    return end && *end == '\0' ? v : 0.0;
}

}  // namespace

// ---- Fillets -----------------------------------------------------------------------------------

int CSmartLine::MakeFillet(CString radius, const CSelectPrim* vertex)
{
    if (!vertex) return 1;
    CLinkLine* link = GetLinkById(vertex->SubIndex);
    if (!link) return 1;
    const double r = EvalRadius(*this, radius);
    if (r == 0.0) {
        ErrorBox("Rad==0.");
        return 1;
    }
    CFillet f(radius);
    f.m_Segment = static_cast<short>(vertex->SubIndex);
    f.m_Point = vertex->Index;
    CLinkLine* rounded = link;
    CLinkLine* next = nullptr;
    // A nonzero Index rounds the corner between the named segment and its follower. Index 0 stands
    // for the corner where the last segment meets the first, so it needs a closed line.
    if (vertex->Index != 0) {
        next = GetNextLink(link);
    } else {
        if (!IsClosedGeometry()) {
            ErrorBoxId(313);
            return 1;
        }
        rounded = GetLastLink();
        // The record is re-aimed at the last segment's end. With m_num 2 it gets m_Point 1, so a
        // later ApplyFillet takes the nonzero branch and finds the neighbour through GetNextLink.
        f.m_Segment = static_cast<short>(rounded->m_id);
        f.m_Point = rounded->m_num - 1;
        next = m_Links.front();
    }
    if (!next || next == rounded || r < 0.0) return 1;
    if (rounded->m_fillet2) {
        InfoBox("Уже есть скругление!!");
        return 1;
    }
    // The record is stored only after the segment accepts it, so a refused radius leaves no entry
    // in m_Fillets.
    if (rounded->MakeFillet(next, f, r) != 0) return 1;
    m_Fillets.push_back(f);
    return 0;
}

// Passes the radius on as text with two decimals: 12.346 becomes 12.35, and 0.004 becomes 0.00,
// which MakeFillet refuses as a zero radius.
int CSmartLine::AddFilletByRadius(double radius, int linkId, int point)
{
    CSelectPrim vertex;
    vertex.SetFigure(static_cast<const CFigure*>(this));
    vertex.SubIndex = linkId;
    vertex.Index = point;
    return MakeFillet(FormatString("%6.2f", radius), &vertex);
}

// Solves a stored fillet again from its text, so a changed parameter reaches the arc. Returns 1
// when the segment, its neighbour or the radius does not serve.
int CSmartLine::ApplyFillet(CFillet& fillet)
{
    CLinkLine* link = GetLinkById(fillet.m_Segment);
    if (!link) return 1;
    const double r = EvalRadius(*this, fillet.m_RadiusText);
    if (r == 0.0) {
        ErrorBox("Rad==0.");
        return 1;
    }
    CLinkLine* rounded = link;
    CLinkLine* next = nullptr;
    if (fillet.m_Point != 0) {
        next = GetNextLink(link);
    } else {
        if (!IsClosedGeometry()) {
            ErrorBoxId(313);
            return 1;
        }
        rounded = GetLastLink();
        next = m_Links.front();
    }
    // A radius below zero (an offset that shrank the arc past its centre)
    // has no arc: the record keeps what it was last computed as.
    if (!next || next == rounded || r < 0.0) return 1;
    return rounded->MakeFillet(next, fillet, r) != 0 ? 1 : 0;
}

// One failed fillet does not stop the others; the result is 1 if at least one failed.
int CSmartLine::ApplyAllFillets()
{
    int r = 0;
    for (CFillet& f : m_Fillets)
        if (ApplyFillet(f) != 0) r = 1;
    return r;
}

int CSmartLine::DeleteFillet(int index)
{
    if (index < 0 || index >= static_cast<int>(m_Fillets.size())) return 1;
    const size_t k = static_cast<size_t>(index);
    // The segment lets go of its fillet while the record still exists, since the record's
    // m_Segment is what finds it. The erase then moves later fillets down by one index.
    if (CLinkLine* rounded = GetLinkById(m_Fillets[k].m_Segment)) rounded->RemoveEndFillet(this);
    m_Fillets.erase(m_Fillets.begin() + index);
    RebuildMirrorCopy();
    return 0;
}

int CSmartLine::EditFillet(int index, CString radius)
{
    if (index < 0 || index >= static_cast<int>(m_Fillets.size())) {
        ErrorBox("Bad index of Fillet.");
        return 1;
    }
    CFillet& f = m_Fillets[static_cast<size_t>(index)];
    // A radius the corner cannot take leaves the fillet as it was, its text
    // included: a refused text kept would fail every later re-solve.
    const CFillet before = f;
    // ApplyFillet reads the radius from the record, so the new text has to be in place before the
    // solve.
    f.m_RadiusText = radius;
    if (ApplyFillet(f) != 0) {
        m_Fillets[static_cast<size_t>(index)] = before;
        // Copying the old record back does not touch the segments; solving it again fits them to
        // the old radius.
        ApplyFillet(m_Fillets[static_cast<size_t>(index)]);
        return 1;
    }
    return RebuildMirrorCopy();
}

// Turns each fillet record into an arc segment of the line. Dimensions and constraints are dropped
// on the way and not put back.
int CSmartLine::FilletsToArcs()
{
    if (m_Fillets.empty()) return 0;
    CSystemCoord frame;
    EnterPlaneMode(frame);
    ClearDimensions();
    ClearConstraints();
    // RemoveAllFillets empties the list, and both loops below still need the records.
    const std::vector<CFillet> saved = m_Fillets;
    RemoveAllFillets();
    // Segment ends are pulled back to the arc ends before an arc is inserted; afterwards
    // GetNextLink would return the new arc instead of the original neighbour.
    for (const CFillet& f : saved) {
        CLinkLine* link = GetLinkById(f.m_Segment);
        if (!link) continue;
        link->SetEndPoint(f.m_Start);
        if (CLinkLine* next = GetNextLink(link)) next->SetStartPoint(f.m_End);
    }
    for (const CFillet& f : saved) {
        CLinkLine* arc = f.MakeArc();
        if (!arc) {
            LeavePlaneMode();
            return 1;
        }
        arc->m_owner = this;
        arc->m_id = TakeNextId();
        CPoint3d mid;
        // Two end points allow an arc either way round; if the fillet's middle is outside the
        // span, the direction is flipped.
        if (f.GetMidPoint(mid) == 0)
            if (auto* a = dynamic_cast<CArc*>(arc); a && !a->IsAngleInSpan(mid)) a->ToggleDirection();
        // The arc goes right after the segment it rounds: segment at position 1, arc at 2. If that
        // segment is not found, it goes to the end.
        const CLinkLine* before = GetLinkById(f.m_Segment);
        const int at = before ? GetLinkIndex(before) + 1 : GetLinkCount();
        m_Links.insert(m_Links.begin() + at, arc);
        arc->To2D();
    }
    for (CLinkLine* l : m_Links) l->m_color = CFigure::m_Color;
    LeavePlaneMode();
    return 0;
}

// ---- The offset copy -------------------------------------------------------------------------------

int CSmartLine::OffsetFilletRadius(const CFillet& source, CFillet& offset, double d)
{
    CPoint3d m;
    source.GetMidPoint(m);
    const double c = std::fabs(d);
    const CString distance =
        c == std::floor(c) ? FormatString("%d", static_cast<int>(c)) : FormatString("%-6.2f", c);
    // The source text stays inside the new one, so "R" offset by -5 is tried as "R+5" and still
    // follows the parameter.
    offset.m_RadiusText = source.m_RadiusText + "+" + distance;
    ApplyFillet(offset);
    // At a right angle with radius 10 offset inwards by 5, "10+5" moves the arc's middle about
    // 9.1, beyond the limit of 5.1, so "10-5" is chosen; its middle moves exactly 5. The minus
    // text is not solved here but by ApplyAllFillets at the end of MakeOffset.
    CPoint3d now;
    // The arc grew towards the wrong side: the radius shrinks instead.
    if (offset.GetMidPoint(now) == 0 && now.DistanceTo(m) > c + 0.1)
        offset.m_RadiusText = source.m_RadiusText + "-" + distance;
    return 0;
}

// Returns a new line owned by the caller, or null when there are no segments or a Bezier cannot be
// converted.
CSmartLine* CSmartLine::MakeOffset(double d, BYTE arcsForFillets)
{
    if (m_Links.empty()) return nullptr;
    std::unique_ptr<CSmartLine> copy(static_cast<CSmartLine*>(Clone(FALSE)));
    if (!copy) return nullptr;
    if (arcsForFillets) copy->FilletsToArcs();
    CSystemCoord frame;
    copy->EnterPlaneMode(frame);
    copy->ClearDimensions();
    copy->m_Name = FormatString("Экв %-5.2f", d);
    for (size_t i = 0; i < copy->m_Links.size(); ++i) {
        CLinkLine* link = copy->m_Links[i];
        if (link->GetType() == LINK_BEZIER) {
            CLinkLine* spline = link->ToSpline();
            if (!spline) {
                copy->LeavePlaneMode();
                return nullptr;
            }
            // The spline takes over the id and fillet marks, because fillet records find their
            // segment by id.
            spline->m_id = link->m_id;
            spline->m_owner = copy.get();
            spline->m_fillet1 = link->m_fillet1;
            spline->m_fillet2 = link->m_fillet2;
            copy->m_Links[i] = spline;
            delete link;
            link = spline;
        }
        link->Offset(d);
    }
    // Each segment was shifted on its own, so neighbours are joined only once all have moved.
    // Closedness is asked of the source, whose ends have not moved.
    for (size_t i = 0; i + 1 < copy->m_Links.size(); ++i) copy->m_Links[i]->JoinTo(copy->m_Links[i + 1]);
    if (IsClosedGeometry() && copy->m_Links.size() > 1) copy->m_Links.front()->JoinToLast();
    for (size_t k = 0; k < copy->m_Fillets.size() && k < m_Fillets.size(); ++k)
        copy->OffsetFilletRadius(m_Fillets[k], copy->m_Fillets[k], d);
    copy->SetColor(kColor);
    copy->m_LineStyle = -1;
    copy->LeavePlaneMode();
    copy->AfterTransform();
    copy->RefreshClosed();
    // Solves the texts chosen above. A fillet of radius 3 offset to "3-5" is negative and fails,
    // yet the copy is still returned.
    copy->ApplyAllFillets();
    return copy.release();
}

// ---- Measures ---------------------------------------------------------------------------------------

CLine* CSmartLine::Approximate(double tolerance)
{
    if (m_Links.empty()) {
        ErrorBox("CSmartLine::GetNumLines()==0");
        return nullptr;
    }
    const CPoint3d start = GetLinkStartPoint(m_Links.front());
    auto* line = new CLine(&start, 1);
    for (CLinkLine* l : m_Links) {
        std::unique_ptr<CLine> part(l->Approximate(tolerance));
        if (part && part->np() > 0) {
            // The segment's own approximation runs between its untrimmed
            // points: its ends are replaced by the trimmed ones.
            *part->GetPoint(0) = GetLinkStartPoint(l);
            *part->GetPoint(part->np() - 1) = GetLinkEndPoint(l);
            line->Concat(part.get());
        }
        // A fillet belongs to the end of its segment, so its arc is added before the next segment
        // to keep the points in path order.
        if (l->m_fillet2)
            if (const CFillet* f = FindFillet(l)) {
                std::unique_ptr<CLine> arc(f->ToPolyline(tolerance));
                if (arc) line->Concat(arc.get());
            }
    }
    return line;
}

double CSmartLine::GetLength()
{
    double total = 0.0;
    for (const CLinkLine* l : m_Links) total += l->GetLength();
    for (const CFillet& f : m_Fillets) total += f.GetLength();
    return total;
}

double CSmartLine::GetArea2D()
{
    if (m_Links.empty()) return 0.0;
    std::unique_ptr<CLine> line(Approximate(CurveModelTolerance()));
    if (!line) return 0.0;
    CSystemCoord frame;
    GetOwnerFrame(frame);
    // The points are brought into the owner's frame before the area is taken; curves count as
    // their polyline, so the result depends on the tolerance.
    line->ToCS(frame);
    return line->GetArea();
}

bool CSmartLine::IsPolygonal() const
{
    // A fillet is an arc even between straight segments. A line without segments or fillets counts
    // as polygonal.
    if (!m_Fillets.empty()) return false;
    for (const CLinkLine* l : m_Links)
        if (!l->IsStraight()) return false;
    return true;
}
