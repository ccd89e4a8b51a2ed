/*
 * Builds a railing along a guide curve: posts at regular stations and a handrail above them,
 * gathered in one group. CheckValues turns the entered texts into the step and height that
 * GenerateAlongGuide then uses. That method measures the guide as a polyline, makes one template
 * post at the origin and places a clone of it at each station. Wooden posts and rail sections are
 * scaled from the height, and their profiles are found again in the document by name.
 */
#include "architecture/railing.h"

#include "architecture/fence_parts.h"
#include "architecture/smartline.h"
#include "architecture/stairs.h"
#include "curves/pointlist/line.h"
#include "curves/segments/arc.h"
#include "curves/segments/bezier.h"
#include "document/group.h"
#include "document/vexodoc.h"
#include "history/parametr.h"
#include "platform/messages.h"
#include "solids/paramdata.h"
#include "solids/profile_construction.h"
#include "solids/solid.h"

#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

constexpr double kPi = 3.14159265358979323846;
// Smaller sizes and distances count as zero: a step of 0.0002 is refused.
constexpr double kDelta = 0.0003;

// Text that does not start with a number gives 0, which CheckValues then refuses.
double Number(const CString& text) { return std::atof(text.GetString()); }

}  // namespace

// With length 1000 and step 300, n is 3. A kept step gives 0, 300, 600 and 900, leaving 100 at the
// end; otherwise the step becomes 333.33 and the last post stands at the end. A length of 200 is
// shorter than the step and gives just its two ends.
std::vector<double> RailingStations(double length, double step, bool keepStep)
{
    std::vector<double> out;
    if (!(length > 0) || !(step > 0)) return out;
    const int n = static_cast<int>(length / step);
    if (n == 0) return {0.0, length};
    if (!keepStep) step = length / n;
    for (int i = 0; i <= n; ++i) out.push_back(i * step);
    return out;
}

double RailingPostCount(double length, double step)
{
    if (!(length > 0) || !(step > 0)) return 0;
    // The count stays a double: length 1000000 with step 0.0003 gives over 3.3 billion, more than
    // an int holds. So the limits must be checked on this count before RailingStations casts to
    // int.
    const double n = std::floor(length / step);
    return n < 1 ? 2 : n + 1;
}

CRailing::CRailing() { CreateBuildingMaterials(); }

bool CRailing::CheckValues()
{
    m_Step = Number(m_StepText);
    if (m_Step < kDelta) return ErrorBox("Шаг между стойками<=0"), false;
    m_Height = Number(m_HeightText);
    if (m_Height < kDelta) return ErrorBox("Высота перил<=0"), false;
    return CanBuild();
}

bool CRailing::CanBuild()
{
    if (m_Type == kWood || m_Type == kSteel) return true;
    ErrorBox(m_Type == kStainless ? "Для перил \"Нержавейка\" построения нет:\nперила не построены"
                                  : "Для перил \"Античный\" построения нет:\nперила не построены");
    return false;
}

CGroup* CRailing::GenerateAlongGuide(CVexoDoc* doc, CFigure* guide)
{
    // Cleared before the first check, so a failed run does not leave the results of the previous
    // one.
    m_LastGroup = nullptr;
    m_LastPosts.clear();
    m_LastHandrail = nullptr;
    if (!guide) return ErrorBox("pGuide==NULL"), nullptr;
    if (!doc || !CanBuild()) return nullptr;
    CreateBuildingMaterials();
    std::unique_ptr<CLine> path(guide->Approximate(0.1));
    if (!path || path->np() < 2) return ErrorBox("Направляющая перил не аппроксимируется"), nullptr;
    // Every post is a solid of its own: very many of them take long to make
    // and make the document heavy, so the user decides; far too many would
    // not fit in memory at all.
    const double posts = RailingPostCount(path->GetLength(), m_Step);
    if (posts > kMostPosts) return ErrorBox(FormatString("Слишком много стоек: %.0f", posts).GetString()), nullptr;
    if (posts > kAskAbove) {
        const CString question = FormatString("Будет построено %.0f стоек.\nПродолжить?", posts);
        if (InfoBox(question.GetString(), MB_OKCANCEL | MB_ICONQUESTION) != IDOK) return nullptr;
    }
    // The template is owned here and goes when the method ends; only its clones enter the
    // document. It is made before the group, so a failed post leaves no empty group.
    std::unique_ptr<CSolid> post(CreatePost(doc));
    if (!post) return nullptr;
    const std::vector<double> stations = RailingStations(path->GetLength(), m_Step, m_KeepStep != 0);

    CGroup* group = NewFenceGroup(doc);
    if (!group) return nullptr;
    group->m_Name.Format("GrRailing %d", static_cast<int>(group->m_ID));
    m_LastGroup = group;
    for (double at : stations) {
        CPoint3d q;
        if (path->PointAtDistance(0, at, q) != 0) continue;
        CFigure* copy = post->Clone(FALSE);
        if (!copy) continue;
        // From the origin, where the template stands, to q.
        const double reach = q.Length();
        // Move takes a unit direction and a distance: for q (300, 400, 0) these are (0.6, 0.8, 0)
        // and 500. A station at the origin is skipped here, as it would divide by zero, and its
        // clone stays in place.
        if (reach > kDelta) copy->Move(q * (1 / reach), reach);
        // A clone that was not added still belongs to this loop, so it is deleted and the
        // remaining posts go on.
        if (!AddFencePart(doc, copy, group)) {
            delete copy;
            continue;
        }
        m_LastPosts.push_back(copy);
    }
    // A handrail that cannot be made leaves the posts.
    if (CFigure* rail = BuildHandrail(doc, guide)) {
        group->AddFigure(rail);
        m_LastHandrail = rail;
    }
    doc->RedrawActiveView();
    return group;
}

CSolid* CRailing::CreatePost(CVexoDoc* doc)
{
    switch (m_Type) {
    case kWood: return CreateBaluster(doc);
    case kSteel: return CreateSteelPost(doc);
    default: return nullptr;
    }
}

CSolid* CRailing::CreateBaluster(CVexoDoc* doc)
{
    if (!doc) return nullptr;
    // The turned profile of a baluster 85 high, scaled to the railing height.
    const double k = m_Height / 85;
    CString name;
    name.Format("WoodColumn kz=%6.2f", k);
    // The scale is part of the name, so posts of one height reuse a single profile: height 850
    // gives k = 10 and the name ends in 10.00.
    CSmartLine* profile = dynamic_cast<CSmartLine*>(doc->FindFigureByName(name, 64));
    if (!profile) {
        auto line = std::make_unique<CSmartLine>();
        auto P = [k](double x, double y) { return CPoint3d(x * k, y * k, 0); };
        auto add = [&](CLinkLine* link) {
            // A nonzero answer means the line did not take the link, so it is freed here.
            if (link && line->AddLink(link) != 0) delete link;
        };
        const CPoint3d straight[] = {P(0, 85.3035), P(13.0521, 85.3035), P(13.0521, 78.8759), P(7.8947, 78.8759),
                                     P(7.8947, 76.772)};
        for (size_t i = 0; i + 1 < std::size(straight); ++i)
            add(CSmartLine::MakeStraight(straight[i], straight[i + 1]));
        // A bead bulging outwards.
        auto* bead = new CArc(P(7.8947, 74.936), P(7.8947, 76.772), P(7.8947, 73.0993));
        // The bead's ends lie straight above and below its centre, so either half circle would
        // join them; the sense picks the half.
        bead->m_Sense = 1;
        add(bead);
        add(CSmartLine::MakeStraight(P(7.8947, 73.0993), P(6.0962, 73.0993)));
        // Each row holds four control points as x, y pairs and starts where the row before it
        // ended. The first starts at the end of the line above and the last ends where the base
        // line begins, which keeps the outline unbroken.
        const double bez[5][8] = {
            {6.0962, 73.0993, 6.2597, 45.8524, 12.9907, 44.3899, 13.4304, 27.6708},
            {13.4304, 27.6708, 13.6336, 19.942, 11.4533, 17.7511, 7.3861, 15.1951},
            {7.3861, 15.1951, 9.189, 14.3804, 8.5828, 10.933, 6.1568, 10.2705},
            {6.1568, 10.2705, 6.2706, 7.2062, 10.3251, 8.5988, 10.2079, 5.7504},
            {10.2079, 5.7504, 13.9152, 4.4077, 13.6512, 0.2698, 9.632, 0},
        };
        for (const auto& b : bez)
            add(new CBezierSpline(P(b[0], b[1]), P(b[2], b[3]), P(b[4], b[5]), P(b[6], b[7])));
        add(CSmartLine::MakeStraight(P(9.632, 0), P(0, 0)));
        line->m_Name = name;
        profile = dynamic_cast<CSmartLine*>(AddShared(line.release()));
        if (!profile) return nullptr;
    }
    CPoint3d axisPoint = m_Origin, axisDir = m_AxisY;
    auto solid = std::make_unique<CSolid>();
    if (solid->Revolve(profile, &axisPoint, &axisDir, 0) != 0 || solid->GetSurfaceCount() == 0) return nullptr;
    // The profile has its height along Y; the quarter turn stands it upright, in the direction the
    // handrail is raised.
    solid->Rotate(m_Origin, m_PointX, kPi / 2);
    ApplyMaterial(solid.get(), "Wood");
    return solid.release();
}

CSolid* CRailing::CreateSteelPost(CVexoDoc* doc)
{
    if (!doc) return nullptr;
    CParametr* len = doc->AddParamValue("Len_Stoika", m_Height);
    CParametr* side = doc->AddParamValue("p20_Stoika", 20);
    CParametr* wall = doc->AddParamValue("p2_Stoika", 2);
    auto solid = std::make_unique<CSolid>();
    if (!len || !side || !wall || solid->CreateProfile(1, side, side, wall, len, 0) != 0 ||
        solid->GetSurfaceCount() == 0)
        return nullptr;
    // Half of the side of 20, along both axes, to centre the section on the origin; a different
    // side needs a different shift.
    solid->MoveAndRecord(m_AxisX, -10);
    solid->MoveAndRecord(m_AxisY, -10);
    solid->m_Name = "Стойка";
    ApplyMaterial(solid.get(), "Steel");
    return solid.release();
}

CSmartLine* CRailing::CreateRailSection(double& width)
{
    // A wooden railing 850 high has k = 5, so the section measures 250, 125 and 75; a steel one
    // keeps 50, 25 and 15 at any height. The width goes back to the caller, which shifts the rail
    // by half of it.
    const double k = m_Type == kWood ? m_Height / 170 : 1;
    width = 50 * k;
    CString name;
    if (m_Type == kWood) name.Format("Gener Railing koeff=%6.2f", k);
    else name = "Gener Railing 1";
    CVexoDoc* doc = GetActiveDocumentForFigures();
    if (!doc) return nullptr;
    if (auto* found = dynamic_cast<CSmartLine*>(doc->FindFigureByName(name, 64))) return found;
    CSmartLine* section = MakeRailSection(50 * k, 25 * k, 15 * k);
    if (!section) return nullptr;
    section->m_Name = name;
    return dynamic_cast<CSmartLine*>(AddShared(section));
}

CFigure* CRailing::BuildHandrail(CVexoDoc* doc, CFigure* guide)
{
    if (!doc || !guide || (m_Type != kWood && m_Type != kSteel)) return nullptr;
    double w = 0;
    CSmartLine* section = CreateRailSection(w);
    if (!section) return nullptr;
    // A smart line guide gets a profile construction; any other guide gets a swept solid made from
    // a parameter record.
    if (dynamic_cast<CSmartLine*>(guide)) {
        std::unique_ptr<CProfileConstruction> rail(CreateProfileAlong(guide, section, -w / 2, 0));
        if (!rail || !AddFencePart(doc, rail.get(), nullptr)) return nullptr;
        ApplyMaterial(rail.get(), "Wood");
        rail->Move(m_AxisZ, m_Height);
        return rail.release();
    }
    CParamDataProfileConstruction rec;
    if (rec.AddFigure(guide) != 0 || rec.AddFigure(section) != 0) return nullptr;
    rec.m_DeltaX = -w / 2;
    auto solid = std::make_unique<CSolid>();
    if (solid->CreateSweptEx(&rec, 0) != 0 || solid->GetSurfaceCount() == 0) return nullptr;
    solid->MoveAndRecord(m_AxisZ, m_Height);
    ApplyMaterial(solid.get(), "Wood");
    SetTextureSize(solid.get(), 1000);
    // The solid is released only after it was added, so a failure up to here frees it.
    if (!AddFencePart(doc, solid.get(), nullptr)) return nullptr;
    return solid.release();
}
