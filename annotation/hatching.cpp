/*
 * Fills a region with hatch segments in three stages, which CreateHatching runs in a fixed order.
 * Analyzing cuts the boundaries where they cross and filters the pieces down to those around the
 * reference point; CheckParams reads the step, measures these pieces and lays uncut lines over
 * their box; MakeLines cuts the lines at the pieces and keeps the inner parts. Both the filter and
 * the final choice rest on one parity test, OnSideOf. Raw owning pointers pass between the stages
 * through m_Contours and m_Lines, so whoever takes a pointer over must also clear it there.
 */
#include "annotation/hatching.h"

#include "geometry/geomfunc.h"
#include "geometry/line2p.h"
#include "platform/archive.h"
#include "platform/messages.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

constexpr UINT IDS_NO_MEMORY = 323;
constexpr UINT IDS_NO_CONTOUR = 430;  // "Не построен контур штриховки!"

// A C-heap array of n line pointers that exists even for n = 0.
CLine** NewLineArray(size_t n) { return static_cast<CLine**>(std::calloc(n > 0 ? n : 1, sizeof(CLine*))); }

void DeleteAll(std::vector<CLine*>& lines)
{
    // Null entries are allowed, and MakeLines relies on that: it nulls the pointers it has passed
    // on, so only the rejected lines are deleted here.
    for (CLine* l : lines) delete l;
    lines.clear();
}

}  // namespace

const char* const CHatchingEngine::kKindNames[5] = {"Горизонтально", "Вертикально", "Под углом 45",
                                                   "Под углом -45", "Крест"};

CHatchingEngine::~CHatchingEngine()
{
    FreeLines();
    FreeContours();
}

// ---------------------------------------------------------------- engine

void CHatchingEngine::FreeLines()
{
    // Slots can be null, since MakeLines empties them as it takes the lines over. The array comes
    // from realloc and its lines from new, hence free for the one and delete for the others.
    if (m_Lines)
        for (int i = 0; i < m_Count; ++i) delete m_Lines[i];
    std::free(m_Lines);
    m_Lines = nullptr;
    m_Count = 0;
    m_Capacity = 0;
}

void CHatchingEngine::FreeContours()
{
    for (INT_PTR i = 0; i < m_Contours.GetSize(); ++i) delete static_cast<CLine*>(m_Contours[i]);
    m_Contours.RemoveAll();
}

bool CHatchingEngine::OnSideOf(const CLine* line, const CPoint3d& refPoint, CLine* const* lines, int count)
{
    if (!line) return false;
    LINE_2P probe;
    // Passing from one side of a closed boundary to the other costs one crossing, so an even
    // number means the same side as the reference point. A piece behind a single wall gives 1 and
    // is out; one beyond a hole that the probe enters and leaves gives 2 and is in.
    probe.p1 = refPoint;
    probe.p2 = line->GetMidPoint();
    return IsEven(line->CountCrossingsAll(probe, lines, count)) != 0;
}

CLine** CHatchingEngine::CreateHatching(CLine* const* contours, int n, const CPoint3d& refPoint, int& count)
{
    count = 0;
    FreeLines();
    FreeContours();
    if (Analyzing(contours, n, refPoint)) return nullptr;
    std::vector<CLine*> fragments;
    fragments.reserve(static_cast<size_t>(m_Contours.GetSize()));
    for (INT_PTR i = 0; i < m_Contours.GetSize(); ++i) fragments.push_back(static_cast<CLine*>(m_Contours[i]));
    // The local vector owns the fragments from here on. RemoveAll drops the pointers without
    // deleting them, so a later FreeContours cannot delete them a second time.
    m_Contours.RemoveAll();
    CLine** result = nullptr;
    if (CheckParams(fragments.data(), static_cast<int>(fragments.size())) == 0)
        result = MakeLines(fragments.data(), static_cast<int>(fragments.size()), refPoint, count);
    DeleteAll(fragments);
    // Clears the lines of a CheckParams that stopped halfway; after MakeLines the list is already
    // empty.
    FreeLines();
    return result;
}

int CHatchingEngine::Analyzing(CLine* const* contours, int n, const CPoint3d& refPoint)
{
    FreeContours();
    for (int j = 0; contours && j < n; ++j) {
        const CLine* boundary = contours[j];
        if (!boundary || boundary->np() < 2) continue;
        // SplitByLines changes the line it is called on: that line keeps one stretch and the
        // others come back as new polylines. The copy shields the caller's boundary from this.
        auto* copy = new CLine(*boundary);
        std::vector<CLine*> others;
        for (int k = 0; k < n; ++k)
            if (k != j && contours[k] && contours[k]->np() >= 2) others.push_back(contours[k]);
        int pieces = 0;
        CLine** parts = others.empty() ? nullptr
                                       : copy->SplitByLines(others.data(), static_cast<int>(others.size()), pieces);
        // A null result gives an empty range. Only the array is freed below; the pieces it pointed
        // to live on in the vector.
        std::vector<CLine*> returned(parts, parts + (parts ? pieces : 0));
        std::free(parts);
        if (boundary->IsClosed() && !returned.empty()) {
            // The copy and the part that ends where the copy starts are one
            // stretch of the boundary: its start is no crossing.
            const std::vector<CLine*> before = returned;
            // The return value is the number of parts still separate, which sit at the front of
            // the array. A closed boundary cut at two crossings first falls into three pieces,
            // because its start point also ends one; after the join two are left.
            const int left = copy->JoinAll(returned.data(), static_cast<int>(returned.size()));
            returned.resize(static_cast<size_t>(left));
            // The part joined into the copy is no longer in the list.
            for (CLine* p : before)
                if (std::find(returned.begin(), returned.end(), p) == returned.end()) delete p;
        }
        m_Contours.Add(copy);
        for (CLine* p : returned) m_Contours.Add(p);
    }
    if (m_Contours.GetSize() > 0) {
        INT_PTR before;
        // One pass is not enough, because a dropped fragment no longer counts as a crossing for
        // the others and their parity can change. Another pass runs only if the last one shrank
        // the list, so the loop must end.
        do {
            before = m_Contours.GetSize();
            FilterContours(refPoint);
        } while (m_Contours.GetSize() > 0 && m_Contours.GetSize() != before);
    }
    if (m_Contours.GetSize() == 0) {
        ErrorBox("Not found internal contour");
        return 1;
    }
    return 0;
}

void CHatchingEngine::FilterContours(const CPoint3d& refPoint)
{
    std::vector<CLine*> all;
    for (INT_PTR i = 0; i < m_Contours.GetSize(); ++i) all.push_back(static_cast<CLine*>(m_Contours[i]));
    std::vector<CLine*> kept;
    std::vector<CLine*> others;
    for (size_t i = 0; i < all.size(); ++i) {
        others.clear();
        // The fragment under test is left out of its own crossing lines, as the probe ends on its
        // midpoint and could count it.
        for (size_t k = 0; k < all.size(); ++k)
            if (k != i) others.push_back(all[k]);
        if (OnSideOf(all[i], refPoint, others.data(), static_cast<int>(others.size()))) kept.push_back(all[i]);
    }
    // Dropped fragments go only once every fragment has been tested.
    for (CLine* l : all) {
        bool stays = false;
        for (CLine* k : kept) stays = stays || k == l;
        if (!stays) delete l;
    }
    m_Contours.RemoveAll();
    // The kept fragments go back in reverse, so their order turns round with each pass and an
    // index is good for one pass only.
    for (auto it = kept.rbegin(); it != kept.rend(); ++it) m_Contours.Add(*it);
}

int CHatchingEngine::CheckParams(CLine* const* fragments, int n)
{
    FreeLines();
    if (!fragments || n <= 0) {
        ErrorBoxId(IDS_NO_CONTOUR);
        return 1;
    }
    char* end = nullptr;
    const char* text = m_StepText.GetString();
    // Reading stops at the first character that does not belong to the number, so "2.5 mm" gives
    // 2.5. Without any number end stays at the start of the text. The negated comparison below
    // also refuses NaN.
    m_Step = std::strtod(text, &end);
    if (end == text || !(m_Step > 0) || !std::isfinite(m_Step)) {
        ErrorBox("Step of Hatching=0!");
        return 1;
    }
    m_MinX = m_MinY = 1e20;
    m_MaxX = m_MaxY = -1e20;
    for (int i = 0; i < n; ++i) {
        if (!fragments[i]) continue;
        CBoundBox box;
        fragments[i]->GetBoundBoxCS(CPoint3d(1, 0, 0), CPoint3d(0, 1, 0), CPoint3d(0, 0, 1), box);
        if (box.XMin > box.XMax) continue;
        m_MinX = std::min(m_MinX, box.XMin);
        m_MaxX = std::max(m_MaxX, box.XMax);
        m_MinY = std::min(m_MinY, box.YMin);
        m_MaxY = std::max(m_MaxY, box.YMax);
    }
    m_SizeX = m_MaxX - m_MinX;
    m_SizeY = m_MaxY - m_MinY;
    if (!(m_SizeX > 0) || !(m_SizeY > 0)) {
        ErrorBox("Area of Hatching=0!");
        return 1;
    }
    // A step so small against the region that the lines could not be held
    // is refused like any memory shortage (no line is made).
    const double most = std::max(m_SizeX, m_SizeY) / std::sin(M_PI / 4) / m_Step;
    // The value estimates the line count of one diagonal set: a 100 by 50 region with step 3 gives
    // 100 / 0.7071 / 3, about 47. The limit also keeps the conversions to int in the Make methods
    // within range.
    if (!(most < 1e6)) return 1;
    switch (m_Kind) {
    case kHorizontal: return MakeHorizontal();
    case kVertical: return MakeVertical();
    case kDiagonal: return MakeDiagonal();
    case kAntiDiagonal: return MakeAntiDiagonal();
    case kCross: return MakeCross();
    default: return 1;
    }
}

int CHatchingEngine::AddLine(const CPoint3d& a, const CPoint3d& b)
{
    if (m_Count == m_Capacity) {
        const int grown = m_Capacity ? m_Capacity * 2 : 16;
        // The result goes into a separate pointer because a failed realloc leaves the old block
        // valid, and m_Lines must still hold it for FreeLines.
        auto* block = static_cast<CLine**>(std::realloc(m_Lines, static_cast<size_t>(grown) * sizeof(CLine*)));
        if (!block) return 1;
        m_Lines = block;
        m_Capacity = grown;
    }
    m_Lines[m_Count++] = new CLine(CPoint3d(a.x, a.y, 0), CPoint3d(b.x, b.y, 0));
    return 0;
}

int CHatchingEngine::MakeHorizontal()
{
    // Rounding up and taking one off keeps lines off the box edges: height 10 with step 3 gives
    // lines at 3, 6 and 9, height 9 gives just 3 and 6. A step as large as the box makes no line,
    // which is still a success.
    const int n = static_cast<int>(std::ceil(m_SizeY / m_Step)) - 1;
    for (int i = 1; i <= n; ++i) {
        const double y = m_MinY + i * m_Step;
        if (AddLine(CPoint3d(m_MinX, y, 0), CPoint3d(m_MaxX, y, 0))) return 1;
    }
    return 0;
}

int CHatchingEngine::MakeVertical()
{
    const int n = static_cast<int>(std::ceil(m_SizeX / m_Step)) - 1;
    for (int i = 1; i <= n; ++i) {
        const double x = m_MinX + i * m_Step;
        if (AddLine(CPoint3d(x, m_MinY, 0), CPoint3d(x, m_MaxY, 0))) return 1;
    }
    return 0;
}

int CHatchingEngine::MakeDiagonal()
{
    // The lines cover a square on the longer side d, set at the box's lower left corner, so a
    // narrow region gets lines reaching beyond it that MakeLines cuts away.
    const double d = std::max(m_SizeX, m_SizeY);
    const double c = std::sin(M_PI / 4);
    const int n = static_cast<int>(std::ceil(d / c / m_Step)) - 1;
    for (int i = 1; i <= n; ++i) {
        // Moving a 45 degree line along x by step / sin 45 sets it off by exactly one step at
        // right angles. The shifts stay below d / c², which is 2·d, so the starts run from the
        // right corner to one width left of the box and the whole square is covered.
        const double shift = i * m_Step / c;
        if (AddLine(CPoint3d(m_MinX + d - shift, m_MinY, 0), CPoint3d(m_MinX + 2 * d - shift, m_MinY + d, 0)))
            return 1;
    }
    return 0;
}

int CHatchingEngine::MakeAntiDiagonal()
{
    const double d = std::max(m_SizeX, m_SizeY);
    const double c = std::sin(M_PI / 4);
    const int n = static_cast<int>(std::ceil(d / c / m_Step)) - 1;
    for (int i = 1; i <= n; ++i) {
        const double shift = i * m_Step / c;
        // The mirror image of MakeDiagonal: starts move right from the left corner and each line
        // climbs to the left by d.
        if (AddLine(CPoint3d(m_MinX + shift, m_MinY, 0), CPoint3d(m_MinX - d + shift, m_MinY + d, 0))) return 1;
    }
    return 0;
}

int CHatchingEngine::MakeCross()
{
    // Both sets are appended to the same m_Lines, the rising lines first.
    if (MakeDiagonal()) return 1;
    return MakeAntiDiagonal();
}

CLine** CHatchingEngine::MakeLines(CLine* const* fragments, int n, const CPoint3d& refPoint, int& count)
{
    count = 0;
    std::vector<CLine*> firsts;
    std::vector<CLine*> extras;
    for (int i = 0; i < m_Count; ++i) {
        CLine* line = m_Lines[i];
        // Ownership leaves m_Lines before the cut, so the FreeLines below releases just the array.
        m_Lines[i] = nullptr;
        int pieces = 0;
        CLine** parts = line->SplitByLines(fragments, n, pieces);
        for (int k = 0; parts && k < pieces; ++k) extras.push_back(parts[k]);
        std::free(parts);
        firsts.push_back(line);
    }
    FreeLines();
    std::vector<CLine*> result;
    for (std::vector<CLine*>* list : {&firsts, &extras})
        for (CLine*& l : *list) {
            // A line that meets no fragment stays whole and is tested like any part, which removes
            // the ones lying wholly outside.
            if (OnSideOf(l, refPoint, fragments, n)) {
                result.push_back(l);
                l = nullptr;
            }
        }
    DeleteAll(firsts);
    DeleteAll(extras);
    CLine** out = NewLineArray(result.size());
    if (!out) {
        DeleteAll(result);
        ErrorBoxId(IDS_NO_MEMORY);
        return nullptr;
    }
    for (size_t i = 0; i < result.size(); ++i) {
        // Odd places are counted in the result array, where the first stretches of all lines come
        // before the further ones, so the alternation follows that order and not the position in
        // the plan.
        if (m_Row && i % 2 == 1) result[i]->Reverse();
        out[i] = result[i];
    }
    count = static_cast<int>(result.size());
    return out;
}

// ---------------------------------------------------------------- figure

IMPLEMENT_SERIAL(CHatchingLines, CFigure, VERSIONABLE_SCHEMA | 1)

// Made bare: the record stores no identity, so a figure read from a file
// claims no id of the active document (the document gives it one when it
// is added).
CHatchingLines::CHatchingLines()
{
    m_Type = FIG_TYPE_HATCHING;
    m_Color = 0;
}

CHatchingLines::~CHatchingLines() = default;

// The record is empty: not even the common figure part is stored.
void CHatchingLines::Serialize(CArchive&) {}

CFigure* CHatchingLines::Clone(BOOL keepId)
{
    auto* copy = new CHatchingLines;
    // The qualified call copies the common figure part; the identity is settled afterwards,
    // according to keepId.
    copy->CFigure::CopyFrom(this);
    copy->TakeCloneIdentity(*this, keepId);
    return copy;
}

double CHatchingLines::DistanceInView(const CPoint3d&, CView3d*) { return NO_HIT; }

void CHatchingLines::Move(const CPoint3d&, double) {}
