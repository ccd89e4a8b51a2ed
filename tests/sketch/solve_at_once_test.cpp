// Sketches whose nodes several conditions fix together: a closed polygon
// given its lengths and angles, a four-bar linkage driven by one angle, a
// rectangle sized by its diagonal. Placing one segment after another cannot
// close them; the sketch solves them at once. Every answer is held against
// the geometry worked out by hand: a regular polygon's sides and angles, the
// crossing of the coupler's and the rocker's circles, the rectangle's side
// from Pythagoras.
#include "../document/doc_fixture.h"

#include "architecture/smartline.h"
#include "curves/segments/arc.h"
#include "curves/segments/linkline.h"
#include "curves/segments/linkline_hv.h"
#include "platform/archive.h"
#include "platform/file.h"
#include "sketch/dimens.h"
#include "sketch/sketch_system.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

CPoint3d P(double x, double y) { return CPoint3d(x, y, 0.0); }

std::string Number(double v)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

// The left turn from direction a to direction b, in (-pi, pi].
double Turn(const CPoint3d& a, const CPoint3d& b) { return std::atan2(a.x * b.y - a.y * b.x, a.x * b.x + a.y * b.y); }

class SolveAtOnce : public doctest::ActiveDocTest {
protected:
    // A sketch figure of the given segments, in the document.
    CSmartLine* AddSketch(const std::vector<CLinkLine*>& links)
    {
        auto* line = new CSmartLine;
        for (CLinkLine* l : links) EXPECT_EQ(line->AddLink(l), 0);
        EXPECT_EQ(doc.AddFigure(line), 0);
        return line;
    }
    // A closed sketch of plain segments through the nodes.
    CSmartLine* AddPolygon(const std::vector<CPoint3d>& nodes)
    {
        std::vector<CLinkLine*> links;
        for (size_t i = 0; i < nodes.size(); ++i) links.push_back(new CLinkLine(nodes[i], nodes[(i + 1) % nodes.size()]));
        CSmartLine* line = AddSketch(links);
        EXPECT_TRUE(line->IsClosed());
        return line;
    }
    static CSelectPrim Knot(const CSmartLine* line, int segment, int index)
    {
        CSelectPrim prim;
        prim.SetFigure(static_cast<const CFigure*>(line));
        prim.SubIndex = line->GetLink(segment)->m_id;
        prim.Index = index;
        prim.Kind = 10;
        return prim;
    }
    // A length from one node to another, bound to the text.
    static void Length(CSmartLine* line, const CSelectPrim& base, const CSelectPrim& node, const std::string& value)
    {
        auto* d = new CDimensPar(base, node);
        ASSERT_EQ(line->AddDimension(d), 0);
        d->m_Name = value.c_str();
    }
    // The angle at the node where segment `base` ends and segment `moved`
    // starts, in degrees, picked as the command picks it: a point on each.
    static void Angle(CSmartLine* line, int base, int moved, const std::string& degrees)
    {
        const CLinkLine* b = line->GetLink(base);
        const CLinkLine* m = line->GetLink(moved);
        auto* d = new CDimensAngle(Knot(line, base, 0), Knot(line, moved, 0), (b->PointXYZ(0) + b->PointXYZ(1)) * 0.5,
                                   (m->PointXYZ(0) + m->PointXYZ(1)) * 0.5);
        ASSERT_EQ(line->AddDimension(d), 0);
        d->m_Name = degrees.c_str();
    }
    static std::vector<CPoint3d> Nodes(const CSmartLine* line)
    {
        std::vector<CPoint3d> out;
        for (int i = 0; i < line->GetLinkCount(); ++i) out.push_back(line->GetLink(i)->PointXYZ(0));
        return out;
    }
    // Every segment's end is the next one's start (the last one's is the first's).
    static double LargestGap(const CSmartLine* line)
    {
        double worst = 0.0;
        const int n = line->GetLinkCount();
        for (int i = 0; i < n; ++i)
            worst = std::max(worst, line->GetLink(i)->PointXYZ(1).DistanceTo(line->GetLink((i + 1) % n)->PointXYZ(0)));
        return worst;
    }
};

// The regular N-gon of the side, node 0 at the origin, turning left, every
// node but the first moved by up to `jitter` along x and y.
std::vector<CPoint3d> RegularPolygon(int n, double side, double jitter)
{
    std::vector<CPoint3d> out;
    CPoint3d p(0, 0, 0);
    unsigned r = 7u;
    auto next = [&r] {
        r = r * 1103515245u + 12345u;
        return ((r >> 8) & 0xFFFF) / 65536.0 - 0.5;
    };
    for (int i = 0; i < n; ++i) {
        if (i == 0) {
            out.push_back(p);
        } else {
            // One draw per statement: the order in which a call's arguments
            // are evaluated is the compiler's own, and the start must not
            // follow it. y is drawn first, as the cases below were chosen on.
            const double dy = jitter * next();
            const double dx = jitter * next();
            out.push_back(p + P(dx, dy));
        }
        const double a = 2 * kPi * i / n;
        p = p + P(side * std::cos(a), side * std::sin(a));
    }
    return out;
}

}  // namespace

// A closed polygon with every length and the angles at nodes 1 .. N - 3:
// the last three corners only the closure fixes. The answer is the regular
// polygon of the required side, every interior angle pi - 2 pi / N (the
// three free ones too), and, the least move being asked for, no farther
// from the start than the regular polygon the start was made from.
TEST_F(SolveAtOnce, AClosedPolygonOfLengthsAndAnglesBecomesTheRegularPolygon)
{
    // Lengths and angles within `within`. Where the passes that place one
    // segment after another finish the sketch (the 1000-gon from its small
    // moves), they stop once every check holds, the angles within 1e-6 and
    // the lengths within the modelling tolerance, and keep that answer; at
    // once the answer is exact to the roundoff.
    struct Case {
        int n;
        double startSide;  // the polygon the start was moved off
        double jitter;
        double side;       // the required side
        double within;     // lengths, and angles in radians
    } cases[] = {
        {6, 10.0, 0.1, 10.0, 1e-9},
        {5, 10.0, 0.0, 11.0, 1e-9},
        {10, 10.0, 0.1, 10.0, 1e-9},
        {10, 10.0, 0.0, 12.5, 1e-9},  // a parameter edit: every side longer
        {100, 10.0, 0.1, 10.0, 1e-9},
        {100, 10.0, 0.0, 9.0, 1e-9},
        {1000, 10.0, 0.1, 10.0, 1e-4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("N = " + std::to_string(c.n) + ", side " + Number(c.side));
        // Dimensioned on the polygon as drawn, then every node moved: the
        // angles keep the sense of the drawn corners even where a moved
        // corner turns the other way (at 1000 segments the moves exceed the
        // turn per corner).
        CSmartLine* line = AddPolygon(RegularPolygon(c.n, c.startSide, 0.0));
        const double interior = kPi - 2 * kPi / c.n;
        for (int i = 0; i < c.n; ++i) Length(line, Knot(line, i, 0), Knot(line, i, 1), Number(c.side));
        for (int k = 1; k <= c.n - 3; ++k) Angle(line, k - 1, k, Number(interior * 180 / kPi));
        const std::vector<CPoint3d> start = RegularPolygon(c.n, c.startSide, c.jitter);
        for (int i = 0; i < c.n; ++i) {
            line->GetLink(i)->AssignPoint(0, start[static_cast<size_t>(i)]);
            line->GetLink(i)->AssignPoint(1, start[static_cast<size_t>((i + 1) % c.n)]);
        }
        ASSERT_EQ(line->UpdateByParams(), 0);
        const std::vector<CPoint3d> nodes = Nodes(line);
        EXPECT_LT(LargestGap(line), c.within);
        for (int i = 0; i < c.n; ++i) {
            const CPoint3d& a = nodes[static_cast<size_t>(i)];
            const CPoint3d& b = nodes[static_cast<size_t>((i + 1) % c.n)];
            const CPoint3d& d = nodes[static_cast<size_t>((i + 2) % c.n)];
            EXPECT_NEAR(a.DistanceTo(b), c.side, c.within) << "side " << i;
            // The three corners the closure fixes (nodes N - 2, N - 1, 0) sit
            // nearly straight in a large polygon, where a length's error
            // turns them most: a thousandth of the lengths' tolerance turns
            // them by a thousandth of a radian, so they are held only to an
            // exact answer, and there a little looser.
            const bool free = i + 1 >= c.n - 2;
            if (!free || c.within < 1e-6) {
                EXPECT_NEAR(kPi - Turn(b - a, d - b), interior, free ? 1e-8 : std::max(1e-9, c.within))
                    << "corner " << i + 1;
            }
        }
        if (c.startSide == c.side && c.within < 1e-6) {
            double moved = 0.0, known = 0.0;
            const std::vector<CPoint3d> regular = RegularPolygon(c.n, c.side, 0.0);
            for (size_t i = 0; i < start.size(); ++i) {
                moved += std::pow(nodes[i].DistanceTo(start[i]), 2);
                known += std::pow(regular[i].DistanceTo(start[i]), 2);
            }
            EXPECT_LE(std::sqrt(moved), std::sqrt(known) * 1.05);
        }
    }
}

// A four-bar linkage: the ground A-B horizontal with A on the origin, the
// crank D-A, the coupler C-D and the rocker B-C of fixed lengths, driven by
// the angle at A between the ground and the crank. D lies on the crank's
// circle at the angle; C is where the coupler's circle about D meets the
// rocker's about B, on the side the linkage started on.
TEST_F(SolveAtOnce, AFourBarLinkageFollowsItsDrivingAngle)
{
    const double ground = 40, crank = 15, coupler = 35, rocker = 25;
    const double startAngle = 70;
    auto place = [&](double degrees, CPoint3d& c, CPoint3d& d) {
        const double t = degrees * kPi / 180;
        d = P(crank * std::cos(t), crank * std::sin(t));
        const CPoint3d b = P(ground, 0);
        const double e = d.DistanceTo(b);
        // Along d -> b to the chord, then up across it (the upper crossing).
        const double along = (coupler * coupler - rocker * rocker + e * e) / (2 * e);
        const double across = std::sqrt(coupler * coupler - along * along);
        const CPoint3d u = (b - d) * (1.0 / e);
        c = d + u * along + P(-u.y, u.x) * across;
    };
    for (double drive : {70.0, 60.0, 85.0, 110.0, 45.0}) {
        SCOPED_TRACE("angle " + Number(drive));
        CPoint3d c0, d0;
        place(startAngle, c0, d0);
        const CPoint3d a = P(0, 0), b = P(ground, 0);
        CSmartLine* line =
            AddSketch({new CLinkLineHor(a, b), new CLinkLine(b, c0), new CLinkLine(c0, d0), new CLinkLine(d0, a)});
        ASSERT_TRUE(line->IsClosed());
        auto* x = new CDimensHor(CSelectPrim(), Knot(line, 0, 0));
        auto* y = new CDimensVert(CSelectPrim(), Knot(line, 0, 0));
        for (CDimens* d : {static_cast<CDimens*>(x), static_cast<CDimens*>(y)}) {
            ASSERT_EQ(line->AddDimension(d), 0);
            d->m_Name = "0";
        }
        Length(line, Knot(line, 0, 0), Knot(line, 0, 1), Number(ground));
        Length(line, Knot(line, 1, 0), Knot(line, 1, 1), Number(rocker));
        Length(line, Knot(line, 2, 1), Knot(line, 2, 0), Number(coupler));
        Length(line, Knot(line, 3, 1), Knot(line, 3, 0), Number(crank));
        Angle(line, 0, 3, Number(drive));
        sink.texts.clear();  // a dimension of 0 says so when it is made
        ASSERT_EQ(line->UpdateByParams(), 0);
        // What the passes said before the sketch was solved at once is not shown.
        EXPECT_TRUE(sink.texts.empty()) << sink.texts.front();
        CPoint3d c, d;
        place(drive, c, d);
        const std::vector<CPoint3d> nodes = Nodes(line);
        EXPECT_LT(nodes[0].DistanceTo(a), 1e-9);
        EXPECT_LT(nodes[1].DistanceTo(b), 1e-9);
        EXPECT_LT(nodes[2].DistanceTo(c), 1e-9);
        EXPECT_LT(nodes[3].DistanceTo(d), 1e-9);
        EXPECT_LT(LargestGap(line), 1e-9);
    }
}

// A rectangle of horizontal and vertical segments, its width and its
// diagonal given: the height is the square root of d^2 - w^2, and the
// corners stay square.
TEST_F(SolveAtOnce, ARectangleTakesItsHeightFromTheDiagonal)
{
    // `across`: both dimensions measured towards node 0 (base on the far
    // node), which leaves the passes no segment to place first.
    struct Case {
        double width, diagonal, height;
        bool across;
    } cases[] = {
        {30, 50, 40, false},
        {5, 13, 12, false},
        {24, 25, 7, false},
        {20, 20 * std::sqrt(2.0), 20, false},
        {30, 50, 40, true},
        {8, 17, 15, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("w " + Number(c.width) + ", d " + Number(c.diagonal));
        // The start: 30 by 20.
        CSmartLine* line = AddSketch({new CLinkLineHor(P(0, 0), P(30, 0)), new CLinkLineVert(P(30, 0), P(30, 20)),
                                      new CLinkLineHor(P(30, 20), P(0, 20)), new CLinkLineVert(P(0, 20), P(0, 0))});
        ASSERT_TRUE(line->IsClosed());
        if (c.across) {
            Length(line, Knot(line, 0, 1), Knot(line, 0, 0), Number(c.width));
            Length(line, Knot(line, 1, 1), Knot(line, 0, 0), Number(c.diagonal));
        } else {
            Length(line, Knot(line, 0, 0), Knot(line, 0, 1), Number(c.width));
            Length(line, Knot(line, 0, 0), Knot(line, 1, 1), Number(c.diagonal));
        }
        sink.texts.clear();
        ASSERT_EQ(line->UpdateByParams(), 0);
        EXPECT_TRUE(sink.texts.empty()) << sink.texts.front();
        const std::vector<CPoint3d> n = Nodes(line);
        EXPECT_NEAR(n[0].DistanceTo(n[1]), c.width, 1e-9);
        EXPECT_NEAR(n[1].DistanceTo(n[2]), c.height, 1e-9);
        EXPECT_NEAR(n[2].DistanceTo(n[3]), c.width, 1e-9);
        EXPECT_NEAR(n[3].DistanceTo(n[0]), c.height, 1e-9);
        EXPECT_NEAR(n[0].DistanceTo(n[2]), c.diagonal, 1e-9);
        EXPECT_NEAR(n[0].y, n[1].y, 1e-12);
        EXPECT_NEAR(n[1].x, n[2].x, 1e-12);
        EXPECT_NEAR(n[2].y, n[3].y, 1e-12);
        EXPECT_NEAR(n[3].x, n[0].x, 1e-12);
        EXPECT_LT(LargestGap(line), 1e-9);
    }
}

// What no placement can meet is reported, and the sketch stays as it was.
TEST_F(SolveAtOnce, AnImpossibleSystemFailsAndLeavesTheSketchAsItWas)
{
    struct Case {
        const char* what;
        double width, diagonal;
    } cases[] = {
        {"a diagonal shorter than the side", 30, 20},
        {"a flat rectangle: the diagonal equal to the side", 30, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CSmartLine* line = AddSketch({new CLinkLineHor(P(0, 0), P(30, 0)), new CLinkLineVert(P(30, 0), P(30, 20)),
                                      new CLinkLineHor(P(30, 20), P(0, 20)), new CLinkLineVert(P(0, 20), P(0, 0))});
        Length(line, Knot(line, 0, 0), Knot(line, 0, 1), Number(c.width));
        Length(line, Knot(line, 0, 0), Knot(line, 1, 1), Number(c.diagonal));
        const std::vector<CPoint3d> before = Nodes(line);
        EXPECT_EQ(line->UpdateByParams(), 1);
        const std::vector<CPoint3d> after = Nodes(line);
        for (size_t i = 0; i < before.size(); ++i) EXPECT_LT(after[i].DistanceTo(before[i]), 1e-12) << "node " << i;
    }
    // A triangle whose one side is longer than the other two together.
    CSmartLine* line = AddPolygon({P(0, 0), P(10, 0), P(5, 8)});
    Length(line, Knot(line, 0, 0), Knot(line, 0, 1), "10");
    Length(line, Knot(line, 1, 0), Knot(line, 1, 1), "3");
    Length(line, Knot(line, 2, 0), Knot(line, 2, 1), "4");
    const std::vector<CPoint3d> before = Nodes(line);
    EXPECT_EQ(line->UpdateByParams(), 1);
    const std::vector<CPoint3d> after = Nodes(line);
    for (size_t i = 0; i < before.size(); ++i) EXPECT_LT(after[i].DistanceTo(before[i]), 1e-12) << "node " << i;
}

namespace {

// A stored angle dimension whose text was damaged to "9e99 0": nine times
// ten to the 99th degrees and no minutes (233 bytes, as a file held it).
const char kHugeAngleRecord[] =
    "\xff\xff\x01\x00\x0c\x00\x43\x44\x69\x6d\x65\x6e\x73\x41\x6e\x67\x6c\x65\x04\x00\x00\x00\x00\x00"
    "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x01\x00\x00\x00\x00\x00"
    "\x00\x00\x00\x00\x00\x00\x01\x00\x00\x00\x01\x00\x00\x00\x00\x00\x00\x00\x0a\x00\x00\x00\x00\x00"
    "\x00\x00\x00\x29\x40\x06\x39\x65\x39\x39\x20\x30\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
    "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
    "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x0a\x00\x00\x00\x00\x00\x00\x00\x00\x00\x40\x00\x00\x00\x00"
    "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
    "\x00\x00\x00\x00\x00\x00\x00\x00\x66\x66\x66\x66\x66\x66\xe6\x3f\x66\x66\x66\x66\x66\x66\xe6\x3f"
    "\x00\x00\x00\x00\x00\x00\x00\x00\x66\x66\x66\x66\x66\x66\xe6\x3f\x66\x66\x66\x66\x66\x66\xe6\x3f"
    "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x34\x40\x01";

CDimensAngle* LoadAngle(const char* bytes, size_t size)
{
    CMemFile file(reinterpret_cast<const BYTE*>(bytes), static_cast<UINT>(size));
    CArchive ar(&file, CArchive::load);
    CObject* obj = ar.ReadObject(RUNTIME_CLASS(CConstraint));
    ar.Close();
    auto* angle = dynamic_cast<CDimensAngle*>(obj);
    if (!angle) delete obj;
    return angle;
}

}  // namespace

// Damaged or contradictory conditions on a sketch that is otherwise solved at
// once (the four-bar linkage above, driven by its angle): the solve ends,
// finds no answer, leaves every node where it was and tells the user. A
// hang here shows as the test's time running out.
TEST_F(SolveAtOnce, HostileConditionsEndWithNoAnswerAndTheSketchAsItWas)
{
    struct Case {
        const char* what;
        const char* angle;     // the driving angle's text; null: the stored record's
        const char* extra;     // what else is added: "self angle", "self length", "zero segment"
    } cases[] = {
        {"the damaged record: an angle of 9e99 degrees", nullptr, ""},
        {"9e99 degrees as text", "9e99 0", ""},
        {"1e300 degrees", "1e300", ""},
        {"degrees beyond every double", "1e308 1e308", ""},
        {"an angle from a segment to itself", "70", "self angle"},
        {"a length from a node to itself", "70", "self length"},
        {"a segment folded to nothing with a length", "70", "zero segment"},
    };
    const double ground = 40, crank = 15, coupler = 35, rocker = 25;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const double t = 70 * kPi / 180;
        const CPoint3d a = P(0, 0), b = P(ground, 0), d = P(crank * std::cos(t), crank * std::sin(t));
        // C where the coupler and the rocker meet, as placed above, give or take.
        const CPoint3d cc = P(30.0, 23.0);
        CSmartLine* line =
            AddSketch({new CLinkLineHor(a, b), new CLinkLine(b, cc), new CLinkLine(cc, d), new CLinkLine(d, a)});
        ASSERT_TRUE(line->IsClosed());
        Length(line, Knot(line, 0, 0), Knot(line, 0, 1), Number(ground));
        Length(line, Knot(line, 1, 0), Knot(line, 1, 1), Number(rocker));
        Length(line, Knot(line, 2, 1), Knot(line, 2, 0), Number(coupler));
        Length(line, Knot(line, 3, 1), Knot(line, 3, 0), Number(crank));
        if (c.angle) {
            Angle(line, 0, 3, c.angle);
        } else {
            CDimensAngle* stored = LoadAngle(kHugeAngleRecord, sizeof kHugeAngleRecord - 1);
            ASSERT_NE(stored, nullptr);
            EXPECT_EQ(stored->m_Name, CString("9e99 0"));
            // Its references name this sketch's ground and crank.
            stored->m_BasePrim = Knot(line, 0, 0);
            stored->m_Prim = Knot(line, 3, 0);
            ASSERT_EQ(line->AddDimension(stored), 0);
        }
        const std::string extra = c.extra;
        if (extra == "self angle") Angle(line, 1, 1, "90");
        if (extra == "self length") Length(line, Knot(line, 1, 1), Knot(line, 1, 1), "10");
        if (extra == "zero segment") {
            line->GetLink(2)->AssignPoint(1, cc);
            line->GetLink(3)->AssignPoint(0, cc);
            Length(line, Knot(line, 3, 1), Knot(line, 3, 0), "0");
        }
        const std::vector<CPoint3d> before = Nodes(line);
        sink.texts.clear();
        SetStatusText("");
        EXPECT_EQ(line->UpdateByParams(), 1);
        const std::vector<CPoint3d> after = Nodes(line);
        for (size_t i = 0; i < before.size(); ++i) EXPECT_LT(after[i].DistanceTo(before[i]), 1e-12) << "node " << i;
        // A box, or the status bar's line.
        EXPECT_TRUE(!sink.texts.empty() || LastStatusText() == "Невозможно перестроить Эскиз")
            << "the user was not told";
    }
    // A sketch with an arc is not written as equations: only the passes try
    // it, and what they moved goes back when they fail.
    CSmartLine* line = AddSketch({new CLinkLineHor(P(0, 0), P(40, 0)), new CLinkLine(P(40, 0), P(50, 20)),
                                  new CArc(P(40, 20), P(50, 20), P(40, 30))});
    Angle(line, 0, 1, "9e99 0");
    std::vector<CPoint3d> before = Nodes(line);
    before.push_back(line->GetLink(2)->PointXYZ(line->GetLink(2)->m_num - 1));
    EXPECT_EQ(line->UpdateByParams(), 1);
    std::vector<CPoint3d> after = Nodes(line);
    after.push_back(line->GetLink(2)->PointXYZ(line->GetLink(2)->m_num - 1));
    for (size_t i = 0; i < before.size(); ++i) EXPECT_LT(after[i].DistanceTo(before[i]), 1e-12) << "node " << i;
}

// The equations alone: values that are no numbers are refused before a step
// is taken; any other system ends within its steps, or at its time limit.
TEST(SketchSystem, HostileEquationsEndWithinTheirSteps)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        double angle, length, nodeX;
        int maxSteps;
        double timeLimit;
        int steps;  // exactly; -1: at most maxSteps
    } cases[] = {
        {"an angle that is no number", nan, 10, 10, 100, 5, 0},
        {"an infinite angle", inf, 10, 10, 100, 5, 0},
        {"a length that is no number", 1, nan, 10, 100, 5, 0},
        {"an infinite length", 1, -inf, 10, 100, 5, 0},
        {"a node that is no number", 1, 10, nan, 100, 5, 0},
        {"an angle of 1e300 radians", 1e300, 10, 10, 100, 5, -1},
        {"a length of 1e300", 1, 1e300, 10, 100, 5, -1},
        {"a node far out", 1, 10, 1e300, 100, 5, -1},
        {"no time to step on", 1, 25, 10, 100, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CSketchSystem s;
        const int o = s.AddNode(0, 0), x = s.AddNode(c.nodeX, 0), y = s.AddNode(0, 10);
        s.AddOffset(0, SketchPoint::Fixed(0, 0), SketchPoint::Node(o), 0);
        s.AddOffset(1, SketchPoint::Fixed(0, 0), SketchPoint::Node(o), 0);
        s.AddOffset(1, SketchPoint::Node(o), SketchPoint::Node(x), 0);
        s.AddDistance(SketchPoint::Node(o), SketchPoint::Node(x), c.length);
        s.AddDistance(SketchPoint::Node(o), SketchPoint::Node(y), 10);
        s.AddTurn(SketchPoint::Node(o), SketchPoint::Node(x), SketchPoint::Node(o), SketchPoint::Node(y), c.angle);
        s.SetTimeLimit(c.timeLimit);
        const double x0 = s.NodeX(x);
        // Far out, a system may still have an answer; it must end all the same.
        const int solved = s.Solve(1e-9, c.maxSteps);
        if (c.steps >= 0) {
            EXPECT_EQ(solved, 1);
            EXPECT_EQ(s.Steps(), c.steps);
        }
        EXPECT_LE(s.Steps(), c.maxSteps);
        if (c.steps == 0) {
            EXPECT_TRUE(s.NodeX(x) == x0 || (std::isnan(x0) && std::isnan(s.NodeX(x))));
        }
    }
}
