// The spiral stair: sector steps turning about the vertical axis through
// the origin, a steel central column on a base plate when the inner radius
// is small, square-tube posts and a helical handrail along the outer edge
// (and, on request, the inner one).
#include "architecture/stairs.h"

#include "architecture/smartline.h"
#include "document/group.h"
#include "document/vexodoc.h"
#include "history/parametr.h"
#include "platform/messages.h"
#include "solids/solid.h"

#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDelta = 0.0003;
const CPoint3d kO(0, 0, 0), kX(1, 0, 0), kY(0, 1, 0), kZ(0, 0, 1), kUp(0, 0, 100);

// Text that does not begin with a number gives 0, which CheckValues then turns away for the angle
// and the railing height.
double Number(const CString& text) { return std::atof(text.GetString()); }

// Takes over the figure: if the document refuses it, it is deleted here, so a caller must not use
// the pointer after false. A null figure just gives false, which lets creation results be passed
// straight in.
bool AddTo(CVexoDoc* doc, CFigure* figure, CGroup* group)
{
    if (!figure) return false;
    if (doc->AddFigure(figure, 1) != 0) {
        delete figure;
        return false;
    }
    if (group) group->AddFigure(figure);
    return true;
}

CPoint3d Turned(double radius, double angle) { return CPoint3d(radius * std::cos(angle), radius * std::sin(angle), 0); }

}  // namespace

// Section parameters made once in Generate and passed to each CreateProfile call, for the outer
// and the inner posts alike.
struct CSpiralStairs::PostParams {
    CParametr* a;
    CParametr* b;
    CParametr* t;
};

CSpiralStairs::CSpiralStairs() { CreateBuildingMaterials(); }

// Turns the dialog texts into the numbers that Generate and its helpers work with, so it has to
// succeed before Generate runs. It stops at the first bad value, with the members before it
// already overwritten.
bool CSpiralStairs::CheckValues()
{
    m_R1 = Number(m_Radius1);
    m_R2 = Number(m_Radius2);
    if (m_R2 > m_R1) return ErrorBox("Imposible geometry\n Radius2>Radius1"), false;
    if (m_QuantityStep < 2) return ErrorBox("Imposible geometry\n m_QuantityStep<2"), false;
    m_Angle = Number(m_AngleText) * kPi / 180.0;
    // The sign is free, but a turn near zero would stack the steps on one another. The limit is in
    // radians, about 0.017 degrees.
    if (std::fabs(m_Angle) < kDelta) return ErrorBox("Imposible geometry\n m_Angle<DELTA"), false;
    m_RailingHeight = Number(m_RailingHeightText);
    if (m_RailingHeight < 10) return ErrorBox(" HeightRailing<10"), false;
    return true;
}

// An early return after the group is added leaves it in the document with whatever was built so
// far, and m_LastGroup still points to it.
void CSpiralStairs::Generate(CVexoDoc* doc)
{
    m_LastGroup = nullptr;
    if (!doc) return;
    // For a document opened since the dialog was made.
    CreateBuildingMaterials();
    // The turn of each step; the next check computes it afresh from the text.
    if (m_Clockwise) m_Angle = -m_Angle;
    // Must be set before AddPosts and BuildHandrail, which read the member.
    m_H = Number(m_StepHeight);
    const int n = m_QuantityStep;

    // The step outline: straight edges, the outer one the chord.
    std::vector<CPoint3d> outline = {CPoint3d(m_R2, 0, 0), CPoint3d(m_R1, 0, 0), Turned(m_R1, m_Angle)};
    // With an inner radius of zero this point would coincide with the second one, so the outline
    // becomes a closed triangle.
    if (m_R2 > kDelta) outline.push_back(Turned(m_R2, m_Angle));
    outline.emplace_back(m_R2, 0, 0);

    auto* group = new CGroup;
    if (doc->AddFigure(group, 0) != 0) {
        delete group;
        return;
    }
    m_LastGroup = group;
    auto* sketch = new CSmartLine(outline.data(), static_cast<int>(outline.size()));
    if (!AddTo(doc, sketch, group)) return;
    sketch->Hide();

    // The template never enters the document; only its clones do, and the pointer frees it on
    // return.
    std::unique_ptr<CSolid> step(ExtrudeContour(sketch, 30, "Wood", "Stair"));
    if (!step) return;
    SetTextureAngle(step.get(), 90);
    SetTextureSize(step.get(), 600);
    for (int i = 0; i < n; ++i) {
        CFigure* copy = step->Clone(FALSE);
        if (!copy) continue;
        copy->Rotate(kO, kUp, i * m_Angle);
        copy->Move(kZ, (i + 1) * m_H);
        AddTo(doc, copy, group);
    }

    const PostParams section{doc->AddParamAutoName("20", nullptr), doc->AddParamAutoName("20", nullptr),
                             doc->AddParamAutoName("2", nullptr)};
    AddPosts(doc, section, CPoint3d(m_R1, 0, 0), Turned(m_R1, m_Angle), m_R1, group);
    // The limit of 200 also decides on the column below, so a stair never gets both an inner
    // railing and a column.
    const bool inner = m_BothSides && m_R2 > 200;
    if (inner) AddPosts(doc, section, CPoint3d(m_R2, 0, 0), Turned(m_R2, m_Angle), m_R2, group);

    if (m_R2 <= 200) {
        CParametr* diameter = doc->AddParamAutoName(FormatString("%6.1f", 2 * m_R2), nullptr);
        CParametr* length = doc->AddParamValue(n * m_H);
        CParametr* wall = doc->AddParamAutoName("5", nullptr);
        if (CSolid* column = CreateTube(diameter, length, wall)) {
            // Lifts the column by the plate's thickness so that it stands on top of it.
            column->Move(kZ, 10);
            ApplyMaterial(column, "Steel");
            AddTo(doc, column, group);
        }
        auto plate = std::make_unique<CSolid>();
        CPoint3d base = kO;
        if (plate->CreateCylinder(&base, doc->AddParamValue(4 * m_R2), doc->AddParamValue(10), 0) == 0) {
            ApplyMaterial(plate.get(), "Steel");
            AddTo(doc, plate.release(), group);
        }
    }

    AddTo(doc, BuildHandrail(doc, 60, 40, 20, m_R1, m_RailingHeight), group);
    if (inner) AddTo(doc, BuildHandrail(doc, 60, 40, 20, m_R2, m_RailingHeight), group);
}

// Builds the posts of the first step along the chord p1 to p2, then repeats them up the stair. The
// post that reaches the floor is not repeated.
void CSpiralStairs::AddPosts(CVexoDoc* doc, const PostParams& section, const CPoint3d& p1, const CPoint3d& p2,
                             double radius, CGroup* group)
{
    CParametr* length = doc->AddParamAutoName(m_RailingHeightText, nullptr);
    auto first = std::make_unique<CSolid>();
    if (first->CreateProfile(1, section.a, section.b, section.t, length, 0) != 0) return;
    CSolid* start = first.release();
    if (!AddTo(doc, start, group)) return;
    ApplyMaterial(start, "Steel");

    CPoint3d d;
    d.SetUnitDirection(p1, p2);
    // Unsigned: a clockwise stair's posts lie on the other side of their corner.
    const double theta = CPoint3d(0, 1, 0).AngleTo(d);
    // Turned while still at the origin, so the post spins in place; after the move it would swing
    // round the stair axis. For a step of 30 degrees the chord points at 105 degrees, so theta is
    // 15.
    start->Rotate(kO, kUp, theta);
    start->Move(kX, radius);

    const double chord = (p2 - p1).Length();
    CFigure* middle = nullptr;
    if (chord > 300) {
        // From the floor to the handrail over the middle of the first step.
        CParametr* floorLength =
            doc->AddParamAutoName(FormatString("%6.2f+%s/2.0", m_RailingHeight, m_StepHeight.GetString()), nullptr);
        auto floorPost = std::make_unique<CSolid>();
        if (floorPost->CreateProfile(1, section.a, section.b, section.t, floorLength, 0) != 0) return;
        CSolid* fp = floorPost.release();
        if (!AddTo(doc, fp, group)) return;
        ApplyMaterial(fp, "Steel");
        fp->Rotate(kO, kUp, theta);
        fp->Move(kX, radius);
        fp->Move(d, chord / 2);

        auto midPost = std::make_unique<CSolid>();
        // Ends level with the floor post: with a railing of 900 and a rise of 200 it is 800 long
        // and starts at 200, while the floor post is 1000 long.
        if (midPost->CreateProfile(1, section.a, section.b, section.t, doc->AddParamValue(m_RailingHeight - m_H / 2),
                                   0) != 0)
            return;
        CSolid* mp = midPost.release();
        if (!AddTo(doc, mp, group)) return;
        mp->Rotate(kO, kUp, theta);
        mp->Move(kX, radius);
        mp->Move(d, chord / 2);
        mp->Move(kZ, m_H);
        ApplyMaterial(mp, "Steel");
        middle = mp;
    }

    // Starts at 1 because the originals serve the first step; middle stays null when the chord is
    // 300 or less.
    for (int i = 1; i < m_QuantityStep; ++i) {
        for (CFigure* source : {static_cast<CFigure*>(start), middle}) {
            if (!source) continue;
            CFigure* copy = source->Clone(FALSE);
            if (!copy) continue;
            copy->Rotate(kO, kUp, i * m_Angle);
            copy->Move(kZ, i * m_H);
            AddTo(doc, copy, group);
        }
    }
}

CSolid* CSpiralStairs::BuildHandrail(CVexoDoc*, double width, double height, double corner, double radius,
                                     double railingHeight)
{
    std::unique_ptr<CSmartLine> section(MakeRailSection(width, height, corner));
    if (!section) return nullptr;
    // Stands the flat section upright in the XZ plane, so that the sweep about the vertical axis
    // carries it along the helix.
    section->Rotate(kO, CPoint3d(100, 0, 0), kPi / 2);
    section->Move(kX, radius - width / 2);
    section->Move(kZ, railingHeight);
    section->Hide();
    auto rail = std::make_unique<CSolid>();
    // A solid without surfaces counts as a failure too; the null result is then ignored by AddTo.
    if (rail->CreateSteps(section.get(), m_QuantityStep, m_Angle, m_H, 0) != 0 || rail->GetSurfaceCount() == 0)
        return nullptr;
    ApplyMaterial(rail.get(), "Wood");
    SetTextureSize(rail.get(), 600);
    return rail.release();
}
