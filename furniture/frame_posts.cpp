/*
 * Builds a welded tube frame in a document and, for the deeper types, a raised second frame on
 * vertical connectors. Generate turns the dimension texts into document parameters, adds the tubes
 * to the document and a group, and places the lower frame's tubes by mating faces, starting from
 * the first rail. The same texts, read as plain numbers, give the post offsets and the moves of
 * the connectors and braces. The frame is copied before its posts are made, so the order of those
 * steps decides what the raised copy holds.
 */
#include "furniture/frame_posts.h"

#include "document/group.h"
#include "document/vexodoc.h"
#include "furniture/assembled.h"
#include "geometry/plane.h"
#include "history/parametr.h"
#include "solids/solid.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <numbers>

namespace {

// atof reads just the leading number and gives 0 for text without one, while the document
// parameters receive the whole text.
double Number(const CString& text) { return std::atof(text.GetString()); }

constexpr int kSquareTube = 1;

// Faces of a square tube as CreateProfile makes it along +Z: the outer
// sides at y = 0, x = A, y = B and x = 0, then the inner ones, then the
// start and far ends.
constexpr DWORD kSideY0 = 0x10000;
constexpr DWORD kSideXA = 0x10001;
constexpr DWORD kSideYB = 0x10002;
constexpr DWORD kSideX0 = 0x10003;
constexpr DWORD kStart = 0x10008;
constexpr DWORD kFar = 0x10009;

// A cross member butts with its start against rail 1's inner side, one of
// its sides flush with the rail's start and its height level with the
// rail; the posts take the same faces, slid along the rail.
constexpr DWORD kRailFaces[3] = {kSideYB, kStart, kSideX0};
constexpr DWORD kMemberFaces[3] = {kStart, kSideY0, kSideXA};

}  // namespace

bool PostOffsets(double Lv, double s, bool keepStep, double B2, std::vector<double>& offsets)
{
    offsets.clear();
    // Written as a negation so that a NaN pitch is refused along with zero and negative ones.
    if (!(s > 0)) return false;
    const int n = static_cast<int>(std::floor(std::floor(Lv) / s));
    // No post fits on a rail shorter than the pitch (and the even pitch
    // would divide by zero).
    if (n < 2) return true;
    if (!keepStep) s = Lv / n;
    // The n - 1 posts span n - 2 pitches, centred on the rail; half the post width turns a centre
    // into a starting edge. For Lv 3000, s 800 and B2 20, n is 3 and the pitch becomes 1000, so
    // the offsets are 990 and 1990; with the pitch kept they are 1090 and 1890.
    const double x0 = (Lv - (n - 2) * s) / 2 - B2 / 2;
    for (int i = 0; i < n - 1; ++i) offsets.push_back(x0 + i * s);
    return true;
}

CGroup* CFramePosts::Generate(CVexoDoc* doc)
{
    m_Offsets.clear();
    if (!doc) return nullptr;
    auto made = std::make_unique<CAssembled>();
    if (doc->AddFigure(made.get(), 0) != 0) return nullptr;
    CAssembled* frame = made.release();

    CParametr* A = doc->AddParamAutoName(m_FrameA, nullptr);
    CParametr* B = doc->AddParamAutoName(m_FrameB, nullptr);
    CParametr* wall = doc->AddParamAutoName("2", nullptr);
    CParametr* length = doc->AddParamAutoName(m_Length, nullptr);
    // The clear distance between the rails: a width of 500 and rails of 40 give 420.
    CParametr* inner =
        doc->AddParamAutoName(FormatString("%s-2*%s", m_Width.GetString(), m_FrameB.GetString()), nullptr);
    if (!A || !B || !wall || !length || !inner) return frame;

    // A tube added to the document and made a member of the group.
    auto tube = [&](CGroup* group, CParametr* a, CParametr* b, CParametr* len) -> CSolid* {
        auto solid = std::make_unique<CSolid>();
        if (solid->CreateProfile(kSquareTube, a, b, wall, len, 0) != 0) return nullptr;
        if (doc->AddFigure(solid.get(), 1) != 0) return nullptr;
        group->AddFigure(solid.get());
        return solid.release();
    };
    // Takes over the figure: it is deleted if the document refuses it. Null passes through, so the
    // result of a Clone can be handed in unchecked.
    auto member = [&](CGroup* group, CFigure* f) -> CFigure* {
        if (!f) return nullptr;
        if (doc->AddFigure(f, 1) != 0) {
            delete f;
            return nullptr;
        }
        group->AddFigure(f);
        return f;
    };
    auto mate = [&](CAssembled* group, CSolid* master, CSolid* moved, const DWORD (&m)[3], const DWORD (&p)[3],
                    double offset2) {
        CAssemblyItem item(master, moved, m[0], m[1], m[2], p[0], p[1], p[2]);
        item.m_Offset2 = static_cast<float>(offset2);
        return group->AddItem(item, 1) == 0;
    };

    const CPoint3d O(0, 0, 0);
    CSolid* rail1 = tube(frame, A, B, length);
    if (!rail1) return frame;
    rail1->Rotate(O, m_AxisY, std::numbers::pi / 2);
    // Cloned after the turn but before the rotate function is added, so that call is made on the
    // first rail alone.
    auto* rail2 = dynamic_cast<CSolid*>(rail1->Clone(FALSE));
    rail1->AddRotateFunction(O, m_AxisY, std::numbers::pi / 2);
    if (!member(frame, rail2)) return frame;

    CSolid* end1 = tube(frame, A, B, inner);
    if (!end1 || !mate(frame, rail1, end1, kRailFaces, kMemberFaces, 0)) return frame;
    auto* end2 = dynamic_cast<CSolid*>(member(frame, end1->Clone(FALSE)));
    // Using the far end and the opposite side in the second face pair sets this member flush with
    // the rail's other end.
    if (!end2 || !mate(frame, rail1, end2, {kSideYB, kFar, kSideX0}, {kStart, kSideYB, kSideXA}, 0))
        return frame;
    if (!mate(frame, end1, rail2, {kFar, kSideY0, kSideXA}, {kSideYB, kStart, kSideXA}, 0)) return frame;

    CParametr* postA = doc->AddParamAutoName(m_PostA, nullptr);
    CParametr* postB = doc->AddParamAutoName(m_PostB, nullptr);
    if (!postA || !postB) return frame;
    const double Lv = Number(m_Length), B2 = Number(m_PostB), A2 = Number(m_PostA);
    if (!PostOffsets(Lv, Number(m_PostStep), m_ConstantStep != 0, B2, m_Offsets)) return frame;

    CAssembled* raised = nullptr;
    // Copied while the frame holds just rails and end members. The deep type adds posts to the
    // copy later; the banner's copy stays without them.
    if (m_Type != kFlat) raised = dynamic_cast<CAssembled*>(doc->CopyGroup(frame));

    // The posts of a frame, each mated to its first rail.
    auto posts = [&](CAssembled* group, CSolid* rail) {
        for (double x : m_Offsets) {
            CSolid* post = tube(group, postA, postB, inner);
            if (!post || !mate(group, rail, post, kRailFaces, kMemberFaces, -x)) return false;
        }
        return true;
    };
    if (!posts(frame, rail1)) return frame;
    if (m_Type == kFlat || !raised) return frame;

    auto outer = std::make_unique<CGroup>();
    if (doc->AddFigure(outer.get(), 0) != 0) return frame;
    CGroup* whole = outer.release();
    whole->AddFigure(frame);
    const double depth = Number(m_Depth);
    raised->Move(m_AxisZ, depth);
    // Element 0 is taken as the copy's first rail because rail1 was the first figure added to the
    // frame.
    if (m_Type == kDeep)
        if (auto* copyRail = dynamic_cast<CSolid*>(raised->GetElement(0)))
            if (!posts(raised, copyRail)) return whole;
    whole->AddFigure(raised);

    // The gap between the two frames: a depth of 200 less a tube height of 20 leaves connectors of
    // 180.
    CParametr* height = doc->AddParamAutoName(m_Depth + "-" + m_FrameA, nullptr);
    if (!height) return whole;
    // The post sides are swapped so that B2 lies along X and A2 along Y, which the corner moves L
    // - B2 and W - A2 rely on.
    CSolid* v1 = tube(whole, postB, postA, height);
    if (!v1) return whole;
    const double L = Lv, W = Number(m_Width);
    auto copyMoved = [&](CFigure* of, double x, double y) -> CFigure* {
        CFigure* c = of->Clone(FALSE);
        if (!c) return nullptr;
        if (x != 0) c->Move(m_AxisX, x);
        if (y != 0) c->Move(m_AxisY, y);
        return member(whole, c);
    };
    copyMoved(v1, L - B2, 0);
    CFigure* back = copyMoved(v1, 0, W - A2);
    copyMoved(v1, L - B2, W - A2);
    const double D = height->m_Value;
    const double r = std::sin(std::numbers::pi / 4);
    for (double x : m_Offsets) {
        CFigure* front = copyMoved(v1, x, 0);
        if (back) copyMoved(back, x, 0);
        if (m_Type != kBanner || !front) continue;
        CFigure* brace = front->Clone(FALSE);
        if (!brace) continue;
        // Turning about the X axis keeps the brace at its connector's place along the rail; the
        // two moves then set it in Y and Z. With D 180 and A2 20 they are about 133.1 and -14.1.
        brace->Rotate(O, m_AxisX, std::numbers::pi / 4);
        brace->Move(m_AxisY, A2 + (D - A2) * r);
        brace->Move(m_AxisZ, -A2 * r);
        if (!member(whole, brace)) continue;
        CFigure* mirrored = brace->Clone(FALSE);
        if (!mirrored) continue;
        mirrored->Mirror(CPlane(CPoint3d(0, W / 2, 0), m_AxisY));
        member(whole, mirrored);
    }
    return whole;
}
