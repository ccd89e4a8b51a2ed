// Boolean subtraction and union of solids made of surface faces.
//
// Both work face by face: every face of the solid is crossed with every face
// of a working copy of the tool, the crossing curves become trims, the pieces
// on the wrong side of the other solid go, and what is left of the tool's
// faces is copied into the solid (turned inwards for a subtraction, where it
// now bounds the hole). The solid keeps the tool so that a replay of the step
// can cut again after an earlier step changed.
//
// A failure half way leaves crossing curves and trimmed faces behind; the
// operation therefore keeps a copy of the faces it started with and puts them
// back, so a failed Boolean never leaves a partly cut solid.
#include "solids/solid.h"

#include "platform/messages.h"
#include "solids/boolean_record.h"

#include <algorithm>
#include <memory>
#include <new>
#include <unordered_set>
#include <vector>

namespace {

constexpr double kBooleanTolerance = 0.5;
const char* const kFacesOnlyText = "Булевские операции только\n для тел образованных поверхностями!";

// The faces of a solid as they were, to be put back when an operation
// fails. Only the faces the operation changes are copied, each just before
// its first change; the faces it takes out are kept aside until the end.
// A solid with many holes then copies the few faces near a new tool, not
// all of them.
class CFaceSnapshot {
public:
    explicit CFaceSnapshot(const CSolid& solid)
        : m_Order(solid.m_Surface), m_Saved(solid.m_Surface.size(), nullptr), m_LastFaceID(solid.m_LastFaceID)
    {
    }
    ~CFaceSnapshot()
    {
        for (CSurface* f : m_Saved) delete f;
        for (CSurface* f : m_Removed) delete f;
    }
    CFaceSnapshot(const CFaceSnapshot&) = delete;
    CFaceSnapshot& operator=(const CFaceSnapshot&) = delete;

    // Copies the face at index i of the solid as it was, unless done already.
    bool Keep(size_t i)
    {
        if (i >= m_Order.size() || m_Saved[i]) return true;
        m_Saved[i] = m_Order[i]->Clone();
        return m_Saved[i] != nullptr;
    }

    // Takes the face at the index out of the solid; it goes for good when
    // the operation succeeds.
    void Remove(CSolid& solid, int index)
    {
        m_Removed.push_back(solid.m_Surface[static_cast<size_t>(index)]);
        solid.m_Surface.erase(solid.m_Surface.begin() + index);
    }

    // Gives the solid its old faces back (ids kept).
    void Restore(CSolid& solid)
    {
        std::vector<CSurface*> back(m_Order.size());
        for (size_t i = 0; i < m_Order.size(); ++i) back[i] = m_Saved[i] ? m_Saved[i] : m_Order[i];
        const std::unordered_set<CSurface*> returning(back.begin(), back.end());
        for (CSurface* f : solid.m_Surface)
            if (!returning.count(f)) delete f;
        for (CSurface* f : m_Removed)
            if (!returning.count(f)) delete f;
        m_Removed.clear();
        std::fill(m_Saved.begin(), m_Saved.end(), nullptr);
        solid.m_Surface = std::move(back);
        solid.m_LastFaceID = m_LastFaceID;
        solid.m_Tessellated = 0;
    }

private:
    std::vector<CSurface*> m_Order;    // the solid's faces as they were, borrowed
    std::vector<CSurface*> m_Saved;    // copies of those changed since, owned
    std::vector<CSurface*> m_Removed;  // faces taken out, owned
    DWORD m_LastFaceID;
};

bool HasCrossings(const CSurface* face) { return !face->m_TrimLine.empty(); }

// The boxes of the faces, so that pairs far apart are never crossed: a
// solid with many holes then crosses a new tool only with the faces near it.
std::vector<CBoundBox> FaceBoxes(const std::vector<CSurface*>& faces)
{
    std::vector<CBoundBox> boxes(faces.size());
    for (size_t i = 0; i < faces.size(); ++i) faces[i]->GetBoundBox(boxes[i]);
    return boxes;
}

bool BoxesMeet(const CBoundBox& a, const CBoundBox& b)
{
    constexpr double kGap = 0.01;
    if (a.IsEmpty() || b.IsEmpty()) return true;
    return a.XMin <= b.XMax + kGap && b.XMin <= a.XMax + kGap && a.YMin <= b.YMax + kGap &&
           b.YMin <= a.YMax + kGap && a.ZMin <= b.ZMax + kGap && b.ZMin <= a.ZMax + kGap;
}

}  // namespace

int CSolid::BooleanWith(CSolid* tool, int subtract, int op)
{
    if (!tool) {
        ErrorBox("Ptr==NULL!");
        return 1;
    }
    if (!subtract && HasNoFaces() && tool->HasNoFaces()) {
        // Two mesh solids: the cells are merged and nothing is recorded; a
        // new operation's tool is not kept.
        const int result = MergeCells(tool);
        if (result == 0 && op == 0) delete tool;
        return result;
    }
    if (HasNoFaces() || tool->HasNoFaces()) {
        ErrorBox(kFacesOnlyText);
        return 1;
    }
    std::unique_ptr<CSolid> work(static_cast<CSolid*>(tool->Clone(TRUE)));
    if (!work) return 1;
    CFaceSnapshot before(*this);
    auto fail = [&] {
        before.Restore(*this);
        return 1;
    };
    // Cells for the crossings and the inside tests; faces whose cells are
    // up to date keep them (a solid with many holes would otherwise cut its
    // big faces' cells again at every operation).
    auto cells = [](CSolid& s) {
        for (CSurface* f : s.m_Surface)
            if (f->EnsureTessellated(kBooleanTolerance)) return false;
        return true;
    };
    if (!cells(*this) || !cells(*work) || !cells(*tool)) return fail();
    // The step's number, taken before the step is recorded.
    const int number = op ? op : m_NextOperation;

    // Crossing curves on both sides: this solid's faces keep what lies outside
    // the tool; the tool's faces keep what lies inside this solid for a
    // subtraction and outside it for a union.
    // A face that comes with pending lines of its own is trimmed by them too.
    for (size_t i = 0; i < m_Surface.size(); ++i)
        if (HasCrossings(m_Surface[i]) && !before.Keep(i)) return fail();
    const std::vector<CBoundBox> ownBoxes = FaceBoxes(m_Surface), toolBoxes = FaceBoxes(work->m_Surface);
    for (size_t i = 0; i < m_Surface.size(); ++i)
        for (size_t j = 0; j < work->m_Surface.size(); ++j) {
            if (!BoxesMeet(ownBoxes[i], toolBoxes[j])) continue;
            if (!before.Keep(i)) return fail();
            short found = 0;
            if (m_Surface[i]->IntersectSurface(1, work->m_Surface[j], subtract ? 0 : 1, &found, 1, 1)) return fail();
        }
    std::vector<char> toolCut(work->m_Surface.size()), ownCut(m_Surface.size());
    for (size_t i = 0; i < work->m_Surface.size(); ++i) {
        toolCut[i] = HasCrossings(work->m_Surface[i]);
        if (work->m_Surface[i]->ApplyTrims()) return fail();
    }
    // An uncut tool face lies wholly on one side of this solid.
    for (int i = work->GetSurfaceCount() - 1; i >= 0; --i) {
        if (toolCut[static_cast<size_t>(i)]) continue;
        const int inside = IsFaceInside(work->m_Surface[static_cast<size_t>(i)], 1);
        if (subtract ? !inside : inside) work->DeleteSurfaceAt(i);
    }
    for (size_t i = 0; i < m_Surface.size(); ++i) {
        ownCut[i] = HasCrossings(m_Surface[i]);
        if (m_Surface[i]->ApplyTrims()) return fail();
    }
    // An uncut face of this solid inside the tool goes, for either operation.
    for (int i = GetSurfaceCount() - 1; i >= 0; --i) {
        if (ownCut[static_cast<size_t>(i)]) continue;
        if (tool->IsFaceInside(m_Surface[static_cast<size_t>(i)], 1)) before.Remove(*this, i);
    }
    for (CSurface* b : work->m_Surface) {
        b->DeleteTrimLines();
        CSurface* copy = b->Clone();
        if (!copy || AddSurface(copy, number)) {
            delete copy;
            return fail();
        }
        if (subtract) copy->FlipNormals();
    }
    for (CSurface* a : m_Surface) a->DeleteTrimLines();
    m_Tessellated = 0;
    if (op) return 0;
    // A new operation: the solid keeps the tool and records the step.
    m_Tools.push_back(tool);
    if (RecordBooleanStep(*this, subtract ? 1 : 0, *tool)) {
        m_Tools.pop_back();
        return fail();
    }
    return 0;
}

int CSolid::Subtract(CSolid* tool, int op) { return BooleanWith(tool, 1, op); }

int CSolid::Unite(CSolid* other, int op) { return BooleanWith(other, 0, op); }
