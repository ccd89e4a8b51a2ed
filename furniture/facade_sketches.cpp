// The facades' profile sketches: frame profiles, raised-panel profiles and
// the shapes of the milling tools, each a smart line built from fixed
// points in the plane z = 0. The frame and panel profiles are shared by
// name in the facade's document: the first facade that needs one adds it,
// the next ones use that sketch, so a user who edits it changes every
// facade built afterwards.
//
// In a frame profile x runs across the frame member from its outer edge
// inward and y through the front's thickness from its back.
#include "furniture/facade.h"

#include "architecture/smartline.h"
#include "curves/segments/arc.h"
#include "curves/segments/bezier.h"
#include "curves/segments/linkline.h"
#include "document/vexodoc.h"
#include "platform/messages.h"

#include <cmath>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace {

// The mask Shared hands to FindFigureByName, bit 6 or 64. Shared still checks the type of what
// comes back with a dynamic_cast.
constexpr DWORD kSketchMask = 1u << 6;

// One segment from the current end: a straight one to p, a cubic Bezier
// through c1 and c2 to p, or an arc about c to p (clockwise unless ccw).
struct Seg {
    // L and LineTo both give a straight segment. BuildWith makes an L as a separate link from the
    // tracked end point, but passes a LineTo to the smart line's own AddLineTo.
    enum Kind { L, B, A, LineTo } kind;
    // p is the end point for every kind. A Bezier uses c1 and c2 as control points, an arc keeps
    // its centre in c1 and leaves c2 unused, and straight segments leave both at their defaults.
    CPoint3d c1, c2, p;
    bool ccw = false;
};

Seg L(double x, double y) { return {Seg::L, {}, {}, {x, y, 0}}; }
Seg To(double x, double y) { return {Seg::LineTo, {}, {}, {x, y, 0}}; }
Seg B(double x1, double y1, double x2, double y2, double x, double y)
{
    return {Seg::B, {x1, y1, 0}, {x2, y2, 0}, {x, y, 0}};
}
Seg A(double cx, double cy, double x, double y, bool ccw = false) { return {Seg::A, {cx, cy, 0}, {}, {x, y, 0}, ccw}; }

// The vertex is named by its coordinates, not by a segment number. Round compares them with the
// segment ends, so moving a point in a profile means changing the fillet's x and y as well.
struct Fillet {
    double radius, x, y;
};

struct Profile {
    Profile(const char* n, CPoint3d s, std::vector<Seg> segs, bool close = false, std::vector<Fillet> f = {},
            bool before = false)
        : name(n), start(s), segments(std::move(segs)), closing(close), fillets(std::move(f)),
          filletsBeforeClosing(before)
    {
    }
    // Only the pointer is kept, so the text must outlive the profile; the tables below use string
    // literals. For the shared sketches the name is also the key Shared searches by.
    const char* name;  // null: the smart line's own default name
    CPoint3d start;
    std::vector<Seg> segments;
    // True makes BuildWith call Close. It stays false for open lines and for outlines whose last
    // segment already returns to the start, such as Mill SL with its final L(0, 0).
    bool closing;
    std::vector<Fillet> fillets;
    bool filletsBeforeClosing;
};

// Compares x and y within 1e-6 and ignores z, as the sketches lie in z = 0.
bool Near(const CPoint3d& a, double x, double y) { return std::fabs(a.x - x) < 1e-6 && std::fabs(a.y - y) < 1e-6; }

// Finds the vertex at the fillet's coordinates and asks the smart line to round it. The first
// match wins, and if no vertex matches, the line is left as it is.
void Round(CSmartLine* line, const Fillet& f)
{
    const CString radius = FormatString("%g", f.radius);
    CSelectPrim vertex;
    vertex.SetFigure(static_cast<const CFigure*>(line));
    const int n = line->GetLinkCount();
    // The start of a closed line is the junction of its last and first
    // segments.
    if (n && line->IsClosed()) {
        // Here the vertex is addressed as point 0 of the first segment. In AGT-1032 the fillet at
        // (60, 0) takes this way, once the line counts as closed, because the outline starts
        // there.
        CLinkLine* first = line->GetLink(0, 0);
        if (first && Near(first->GetLinkStart(), f.x, f.y)) {
            vertex.SubIndex = first->m_id;
            vertex.Index = 0;
            line->MakeFillet(radius, &vertex);
            return;
        }
    }
    for (int i = 0; i < n; ++i) {
        CLinkLine* link = line->GetLink(i, 0);
        if (!link || !Near(link->GetLinkEnd(), f.x, f.y)) continue;
        vertex.SubIndex = link->m_id;
        // Other vertices are addressed as the last point of the segment that ends there. For Mill
        // SL the fillet at (38, 18) matches the fourth segment, i = 3.
        vertex.Index = link->m_num - 1;
        line->MakeFillet(radius, &vertex);
        return;
    }
}

// Counts the messages of the operations it watches instead of showing
// them.
class CountingSink : public CMessageSink {
public:
    // Installs itself as the current sink and keeps the one it replaced for the destructor. Nested
    // sinks must therefore be destroyed in reverse order of creation, which scoped objects do.
    CountingSink() : m_Previous(SetMessageSink(this)) {}
    ~CountingSink() override { SetMessageSink(m_Previous); }
    // A copy would put the previous sink back when it was destroyed, while the original was still
    // meant to be counting.
    CountingSink(const CountingSink&) = delete;
    CountingSink& operator=(const CountingSink&) = delete;
    int ShowMessage(const char*, const char*, UINT flags) override
    {
        ++m_Count;
        // The watched operation gets the default answer for its flags, so it can go on without a
        // user replying.
        return DefaultAnswer(flags);
    }
    void ShowStatus(const char*) override {}
    int m_Count = 0;

private:
    CMessageSink* m_Previous;
};

// Builds a new smart line from the profile's segments with exactly the fillets given, not those
// listed in the profile, so Build can try them one at a time. The caller owns the result.
CSmartLine* BuildWith(const Profile& p, const std::vector<Fillet>& fillets)
{
    auto line = std::make_unique<CSmartLine>();
    // The end of the previous segment. Links and arcs need their start point explicitly, while a
    // Seg stores only where it ends.
    CPoint3d at = p.start;
    for (const Seg& s : p.segments) {
        if (s.kind == Seg::LineTo) {
            line->AddLineTo(s.p);
            at = s.p;
            continue;
        }
        CLinkLine* link = nullptr;
        if (s.kind == Seg::L) link = CSmartLine::MakeStraight(at, s.p);
        else if (s.kind == Seg::B) link = new CBezierSpline(at, s.c1, s.c2, s.p);
        else {
            auto* arc = new CArc(s.c1, at, s.p);
            // A CArc runs clockwise from start to end until toggled. In GenerTool 1 the arc about
            // (12, 0) from (12, 7) to (5, 0) is a quarter turn counterclockwise; untoggled it
            // would go three quarters round the other way.
            if (s.ccw) arc->ToggleDirection();
            link = arc;
        }
        // A nonzero result means the line did not take the link, so it still belongs to this
        // function and must be deleted here.
        if (link && line->AddLink(link) != 0) delete link;
        at = s.p;
    }
    // At this point no closing segment exists yet, so this order suits fillets at the ends of
    // listed segments, not one at the start point. Milano_4, which uses it, has none at (0, 0).
    if (p.filletsBeforeClosing)
        for (const Fillet& f : fillets) Round(line.get(), f);
    // AGT-1004 stops at (51, 0) and relies on Close to get back to (0, 0). The other lines only
    // have their closed state brought up to date, which must happen before Round asks IsClosed for
    // a fillet at the start.
    if (p.closing) line->Close(1);
    else line->RefreshClosed();
    if (!p.filletsBeforeClosing)
        for (const Fillet& f : fillets) Round(line.get(), f);
    if (p.name) line->m_Name = p.name;
    line->Recalc();
    return line.release();
}

// A fillet the sketch cannot make leaves its vertex sharp. The sketch
// would complain again at every recalculation (and every copy), so each
// fillet is tried on its own first, in a copy too, and only those that fit
// are made.
CSmartLine* Build(const Profile& p)
{
    std::vector<Fillet> fitting;
    {
        // The sink lives only in this block. The final build below runs after the earlier sink is
        // back, so its messages are shown as usual.
        CountingSink quiet;
        for (const Fillet& f : p.fillets) {
            // The counter runs on over all trials, so each fillet is judged by the difference. One
            // message from building, recalculating or copying is enough to drop it.
            const int before = quiet.m_Count;
            std::unique_ptr<CSmartLine> trial(BuildWith(p, {f}));
            trial->Recalc();
            // Copies (undo keeps them) make their fillets again.
            std::unique_ptr<CFigure> copy(trial->Clone(TRUE));
            if (copy) copy->Recalc();
            if (quiet.m_Count == before) fitting.push_back(f);
        }
    }
    return BuildWith(p, fitting);
}

// Returns the profile for an index, or null for 8 and anything above 13. The tables are static, so
// they are built on first use and the pointers stay valid. Indexes 0 and 10 share one profile,
// hence also one sketch per document.
const Profile* FrameProfile(unsigned index)
{
    static const Profile kMillSL{"Mill SL",
                                 {0, 0, 0},
                                 {L(0, 12), B(0.16, 17.5, 4.5, 16.2, 8, 16.5), L(8.8, 18), L(38, 18), L(38, 11),
                                  B(41, 11, 43, 11, 43, 8), L(38, 8), L(38, 4), L(44, 4), L(44, 0), L(0, 0)},
                                 false,
                                 {{2, 38, 18}}};
    // The Bezier's control points lie at y = 17, but the curve does not reach them: its top is
    // halfway, at (19, 15.5), from (11 + 3 * 17 + 3 * 17 + 11) / 8.
    static const Profile kAgt1004{"AGT-1004",
                                  {0, 0, 0},
                                  {L(0, 11), B(12, 17, 26, 17, 38, 11), L(38, 5), L(51, 5), L(51, 0)},
                                  true,
                                  {{2, 0, 11}, {2, 38, 11}}};
    static const Profile kAgt1005{"AGT-1005",
                                  {0, 0, 0},
                                  {L(0, 18), B(12, 24, 36, 24, 48, 18), L(48, 14), L(40, 14), L(40, 4), L(50, 4),
                                   L(50, 0)},
                                  true,
                                  {{2, 0, 18}, {2, 48, 18}}};
    static const Profile kAgt1032{
        "AGT-1032",
        {60, 0, 0},
        {L(0, 0), L(0, 22.1937), L(24.3643, 22.1937), L(27.0404, 19.033), L(30.4273, 22.6693),
         B(37.5903, 17.2115, 45.8187, 14.1726, 56.1011, 17.1073), L(60.0901, 11.6196), L(55.4078, 11.6196),
         L(55.4078, 3.5923), L(60, 3.5923), L(60, 0)},
        false,
        {{3, 60, 0}, {3, 0, 0}, {3, 0, 22.1937}, {2, 24.3643, 22.1937}, {2, 30.4273, 22.6693}, {2, 56.1011, 17.1073}}};
    static const Profile kMilano4{"Milano_4",
                                  {0, 0, 0},
                                  {L(0, 5), L(2, 5), L(4, 8), B(13.9, 13.2226, 41.881, 13.2226, 51.3, 8),
                                   B(53, 10, 55, 10, 57, 8), L(60, 8), L(60, 0)},
                                  true,
                                  {{1, 0, 5}, {2, 4, 8}, {1, 60, 8}},
                                  true};
    static const Profile kMilano{"Milano",
                                 {0, 0, 0},
                                 {L(0, 12), L(2, 12), L(4, 15), B(13.9, 20.2226, 41.881, 20.2226, 51.3, 15),
                                  B(53, 17, 55, 17, 57, 15), L(60, 15), L(60, 0)},
                                 true};
    static const Profile kScreen{
        "Screen", {0, 0, 0}, {L(0, 18), L(50, 18), L(50, 14), L(40, 14), L(40, 4), L(50, 4), L(50, 0), L(0, 0)}};
    static const Profile kAgt1035{"AGT-1035",
                                  {70.0006, 15.6865, 0},
                                  {L(70.0006, 11.4987), L(61.9033, 11.4987), L(61.9033, 3.5004), L(70.0006, 3.5004),
                                   L(70.0006, 0), L(0, 0), L(0, 13.7413), B(0, 16.0282, 3.5256, 17.5977, 5.5905, 14.6937),
                                   B(21.0766, 23.0754, 36.926, 22.8724, 51.2296, 15.8851), A(57.922, 14.12, 64.6637, 15.6865),
                                   L(70.0006, 15.6865)},
                                  false,
                                  {{3, 70.0006, 15.6865}}};
    static const Profile kMilano3{"Milano_3",
                                  {0, 0, 0},
                                  {L(0, 19), L(4.5, 19), L(4.5, 15.5), L(8.5, 15.5), L(8.5, 19),
                                   B(21, 20.5, 37, 20.5, 48.5, 19), L(48.5, 18), L(51.5, 18), L(60, 14), L(60, 0),
                                   L(0, 0)},
                                  false,
                                  {{2, 0, 19}, {2, 4.5, 19}, {2, 51.5, 18}, {1, 8.5, 19}}};
    static const Profile kProfile116{"Profile_116",
                                     {0, 0, 0},
                                     {L(0, 17.868), L(3.7129, 17.868), L(3.7129, 21.8272), L(61.5958, 21.8272),
                                      L(61.5958, 18.0782), L(79.7651, 13.1519), L(79.7651, -0.0004)},
                                     true};
    // The arc's centre lies below the profile at y = -20.9324 and its radius is about 46.07, so
    // the clockwise arc bulges up to about y = 25.1 between its ends.
    static const Profile kProfile108{"Profile_108",
                                     {0, 0, 0},
                                     {L(0, 10.3012), L(3.7151, 10.3012), L(3.7151, 11.933),
                                      A(35.9981, -20.9324, 65.9952, 14.0319), L(80, 14.0319), L(80, 0)},
                                     true};
    static const Profile kProfile102{
        "Profile_102",
        {0, 0, 0},
        {L(0, 16.7655), To(4.6022, 16.8321), To(4.5554, 20.0684), To(9.8525, 20.1451), To(9.9017, 16.7429),
         To(17.589, 16.8542), To(18.8654, 18.8482), B(42.013, 6.7501, 52.7992, 36.7854, 65.3995, 11.6681),
         To(66.1858, 11.6794), To(66.1675, 12.9441), To(67.3172, 12.9608), To(67.3012, 14.0684), To(74.1996, 14.1683),
         To(74.2195, 12.7899), To(75.1968, 12.804), To(75.2118, 11.7702), To(79.9246, 11.8384), To(79.9246, 0)},
        true,
        {{2, 0, 16.7655}}};
    switch (index) {
    case 0:
    case 10: return &kMillSL;
    case 1: return &kAgt1004;
    case 2: return &kAgt1005;
    case 3: return &kAgt1032;
    case 4: return &kMilano4;
    case 5: return &kMilano;
    case 6: return &kScreen;
    case 7: return &kAgt1035;
    case 9: return &kMilano3;
    case 11: return &kProfile116;
    case 12: return &kProfile108;
    case 13: return &kProfile102;
    default: return nullptr;
    }
}

// Panel profiles are open lines without fillets. They continue in the x range of the frame
// profiles: kind 11 starts at x = 79.7651, the inner edge of Profile_116, which has index 11. The
// space at the end of each name is part of the name used for the lookup.
const Profile* PanelProfile(int kind)
{
    static const Profile k11{"GenerFilenka Ventsel-215 ",
                             {79.7651, 3, 0},
                             {L(79.7651, 10), L(112.6362, 18.0782), L(113.7779, 21)}};
    static const Profile k12{"GenerFilenka Ventsel-211 ",
                             {80, 3.6776, 0},
                             {L(80, 9.2425), B(97.2066, 9.9737, 110.9497, 16.6099, 124.5113, 25.1363)}};
    static const Profile k13{"GenerFilenka Ventsel-205 ",
                             {80, 4.995, 0},
                             {L(80, 9.2425), B(110.5761, 8.6064, 106.8079, 18.8345, 121.7858, 18.5816),
                              To(121.7662, 19.5515), A(120.733, 24.4772, 125.7644, 24.5995, true)}};
    switch (kind) {
    case 11: return &k11;
    case 12: return &k12;
    case 13: return &k13;
    default: return nullptr;
    }
}

// The document's sketch of the profile's name, or the new one added there
// on the layer "Sketch".
CSmartLine* Shared(CSmartLine* made, CVexoDoc* doc)
{
    if (!made) return nullptr;
    if (!doc) {
        delete made;
        return nullptr;
    }
    // A figure of the same name that is not a smart line does not count as found, and the new
    // sketch is then added beside it. A found sketch is returned with whatever edits it has.
    if (auto* found = dynamic_cast<CSmartLine*>(doc->FindFigureByName(made->m_Name, kSketchMask))) {
        delete made;
        return found;
    }
    // Nonzero means the document did not take the sketch, so it is deleted here. The layer is set
    // only after the sketch is in the document.
    if (doc->AddFigure(made, 1) != 0) {
        delete made;
        return nullptr;
    }
    doc->PutOnSketchLayer(made);
    return made;
}

}  // namespace

// Gives a fresh sketch that is in no document and belongs to the caller, or null for an index
// without a profile.
CSmartLine* CFacadeFurniture::MakeProfileSketch(unsigned index)
{
    const Profile* p = FrameProfile(index);
    return p ? Build(*p) : nullptr;
}

// The sketch is built even if the document already has one, because its name is what the search
// needs; Shared then discards the new one. A null from an unknown index passes through.
CSmartLine* CFacadeFurniture::GetProfileSketch(unsigned index, CVexoDoc* doc)
{
    return Shared(MakeProfileSketch(index), doc);
}

CSmartLine* CFacadeFurniture::GetPanelSketch(int kind, CVexoDoc* doc)
{
    const Profile* p = PanelProfile(kind);
    return p ? Shared(Build(*p), doc) : nullptr;
}

// Tool sketches are not shared: each call builds a new line that the caller owns, even for those
// with a name. All of them are open lines.
CSmartLine* CFacadeFurniture::MakeToolSketch(ToolSketch which)
{
    static const Profile kMouldingLine{"Milano_2",
                                   {60, 2.9, 0},
                                   {L(60, 13), B(65.6513, 13.7171, 66.4914, 16.1744, 74.2793, 17.6496),
                                    B(85.0308, 19.686, 90.1203, 18.0553, 91.352, 20.9092)}};
    // These are the same start and first three segments as in Mill SL. The points are written out
    // twice, so a change to one does not reach the other.
    static const Profile kMillingLine{nullptr, {0, 0, 0}, {L(0, 12), B(0.16, 17.5, 4.5, 16.2, 8, 16.5), L(8.8, 18)}};
    static const Profile kGrooveLine{"GenerTool 1", {15, 9, 0}, {L(13, 7), L(12, 7), A(12, 0, 5, 0, true), L(0, 0)}};
    static const Profile kSmallGrooveLine{nullptr, {5, 5, 0}, {A(0, 5, 0, 0)}};
    // The arc about (7, 9) is a clockwise quarter turn of radius 7 from (0, 9) to (7, 16).
    static const Profile kEdgeLine{nullptr, {0, 0, 0}, {L(0, 9), A(7, 9, 7, 16), L(8, 16), L(10, 18)}};
    static const Profile kInnerLine{nullptr, {0, 18, 0}, {L(2, 16), L(3, 16), A(3, 9, 10, 9), L(10, 0)}};
    switch (which) {
    case kMoulding: return Build(kMouldingLine);
    case kMillingTool: return Build(kMillingLine);
    case kGrooveTool: return Build(kGrooveLine);
    case kSmallGrooveTool: return Build(kSmallGrooveLine);
    case kEdgeProfile: return Build(kEdgeLine);
    case kInnerFrame: return Build(kInnerLine);
    }
    return nullptr;
}
