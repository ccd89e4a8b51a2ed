// The straight-stair generator: validation, the concrete flight and the
// metal stair. The modular stair is in stair_modular.cpp.
#include "architecture/stairs.h"

#include "architecture/smartline.h"
#include "curves/pointlist/line.h"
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
const CPoint3d kO(0, 0, 0), kX(1, 0, 0), kY(0, 1, 0), kZ(0, 0, 1);

double Number(const CString& text) { return std::atof(text.GetString()); }

// Adds the figure to the document and, when given, to the group; a figure
// the document refuses is destroyed. False when refused.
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

}  // namespace

CSmartLine* MakeRailSection(double width, double height, double radius)
{
    auto section = std::make_unique<CSmartLine>(width, height);
    if (section->GetNumLines() != 4) return nullptr;
    // The rectangle is walked up the side x = 0 first: the ends of its first
    // two sides are the corners (0, h) and (w, h), the top of the rail.
    section->AddFilletByRadius(radius, 0, 1);
    section->AddFilletByRadius(radius, 1, 1);
    return section.release();
}

CStairs::CStairs() { CreateBuildingMaterials(); }

double CStairs::StepThickness(double width)
{
    double t = 30;
    if (width > 1500) t += 10;
    if (width > 2500) t += 10;
    if (width > 3500) t += 10;
    return t;
}

bool CStairs::Validate()
{
    m_H = Number(m_StepHeight);
    if (m_H < kDelta) return ErrorBox("Imposible geometry\n HSteps<0"), false;
    m_B = Number(m_StepWidth);
    if (m_B < kDelta) return ErrorBox("Imposible geometry\n Length<0"), false;
    m_W = Number(m_Width);
    if (m_W < kDelta) return ErrorBox("Imposible geometry\n Width<0"), false;
    if (m_Type == kModular && m_H < 170) return ErrorBox("For this Stair\n HSteps>170"), false;
    if (m_Type == kModular && m_H > 220) return ErrorBox("For this Stair\n HSteps<220"), false;
    return true;
}

char CStairs::Generate(CVexoDoc* doc)
{
    m_LastFlight = nullptr;
    m_LastGroup = nullptr;
    if (!doc || !Validate()) return 0;
    // The dialog made the materials for the document active at its first
    // use; a document opened since needs them too.
    CreateBuildingMaterials();
    switch (m_Type) {
    case kConcrete: return BuildConcreteFlight(doc) == 0;
    case kMetal: return BuildMetalStair(doc) == 0;
    case kModular: return BuildModularStair(doc) == 0;
    default: return 0;
    }
}

void CStairs::FlightProfile(int count, double going, double rise, std::vector<CPoint3d>& out)
{
    out.clear();
    for (int i = 0; i < count; ++i) {
        out.emplace_back(i * going, i * rise, 0);
        out.emplace_back(i * going, (i + 1) * rise, 0);
    }
    // Over the last tread, down one riser, back along the soffit (parallel
    // to the pitch) to the foot of the first riser's tread, and home.
    out.emplace_back(count * going, count * rise, 0);
    out.emplace_back(count * going, (count - 1) * rise, 0);
    out.emplace_back(going, 0, 0);
    out.emplace_back(0, 0, 0);
}

int CStairs::BuildConcreteFlight(CVexoDoc* doc)
{
    std::vector<CPoint3d> pts;
    FlightProfile(m_Count, m_B, m_H, pts);
    CLine polyline(pts.data(), static_cast<int>(pts.size()));
    auto* sketch = new CSmartLine(&polyline);
    sketch->m_Name.Format("Gener Stair NumSteps=%d HSteps=%6.1f LengthSteps=%6.1f", m_Count, m_H, m_B);
    auto* shared = dynamic_cast<CSmartLine*>(AddShared(sketch));
    if (!shared) return 1;
    CParametr* d1 = doc->AddParam("d1", "0", nullptr, 1);
    CParametr* d2 = doc->AddParam("d2", m_Width, nullptr, 1);
    if (!d1 || !d2) return 1;
    auto solid = std::make_unique<CSolid>();
    if (solid->ExtrudeContour(shared, 0, d1, d2, 0) != 0) return 1;
    if (doc->AddFigure(solid.get(), 1) != 0) return 1;
    CSolid* flight = solid.release();
    // The rise runs along +Z and the width lies between y = 0 and y = -W.
    flight->RotateAndRecord(kO, kX, kPi / 2);
    m_LastFlight = flight;
    doc->RedrawActiveView();
    return 0;
}

int CStairs::BuildMetalStair(CVexoDoc* doc)
{
    auto* group = new CGroup;
    if (doc->AddFigure(group, 0) != 0) {
        delete group;
        return 1;
    }
    m_LastGroup = group;
    m_Thickness = StepThickness(m_W);

    // Steps: copies of a template that is itself never placed.
    std::unique_ptr<CSolid> step(CreateBlock(m_B, m_W, m_Thickness, "Wood", "Ступенька"));
    if (!step) return 1;
    SetTextureAngle(step.get(), 90);
    SetTextureSize(step.get(), 1200);
    for (int i = 1; i <= m_Count; ++i) {
        CFigure* copy = step->Clone(FALSE);
        if (!copy) continue;
        copy->Move(kX, i * m_B);
        copy->Move(kZ, i * m_H);
        AddTo(doc, copy, group);
    }

    m_Pitch = std::atan(m_H / m_B);
    const double length = m_Count * m_B / std::cos(m_Pitch);

    // Stringers: steel channels along the pitch at both edges.
    double a = 100, b = 30;
    if (length > 2000) a = 140, b = 50;
    if (length > 3000) a += 40, b += 20;
    CSolid* stringer = CreateRolledProfile(2, a, b, 5, length, "Steel", "Balka");
    if (stringer && AddTo(doc, stringer, nullptr)) {
        stringer->RotateAndRecord(CPoint3d(a, 0, 0), kY, kPi / 2 - m_Pitch);
        stringer->Move(kX, m_B - a);
        CFigure* near = stringer->Clone(FALSE);
        const bool nearAdded = near && AddTo(doc, near, nullptr);
        if (nearAdded) near->Mirror(CPlane(0, 1, 0, 0));
        stringer->Move(kY, m_W);
        group->AddFigure(stringer);
        if (nearAdded) group->AddFigure(near);
    }

    AddPosts(doc, group);
    AddHandrails(doc, group, length);
    return 0;
}

int CStairs::AddPosts(CVexoDoc* doc, CGroup* group)
{
    CParametr* a = doc->AddParamAutoName("20", nullptr);
    CParametr* b = doc->AddParamAutoName("20", nullptr);
    CParametr* t = doc->AddParamAutoName("2", nullptr);
    CParametr* len = doc->AddParamValue(m_RailingHeight);
    auto post = std::make_unique<CSolid>();
    if (post->CreateProfile(1, a, b, t, len, 0) != 0) return 1;
    post->m_Name = "Стойка";
    for (int i = 0; i < m_Count; ++i) {
        CFigure* near = post->Clone(FALSE);
        if (!near) continue;
        near->Move(kX, m_B - 20 + i * m_B);
        near->Move(kZ, 20 + i * m_H);
        CFigure* far = near->Clone(FALSE);
        AddTo(doc, near, group);
        if (far) {
            far->Move(kY, m_W - 20);
            AddTo(doc, far, group);
        }
    }
    return 0;
}

void CStairs::AddHandrails(CVexoDoc* doc, CGroup* group, double length)
{
    CSmartLine* section = MakeRailSection(70, 40, 20);
    if (!section || !AddTo(doc, section, nullptr)) return;
    section->Hide();
    CSolid* rail = ExtrudeContour(section, length, "Wood", "Railing");
    if (!rail) return;
    rail->RotateAndRecord(kO, kX, kPi / 2);
    rail->RotateAndRecord(kO, kZ, kPi / 2);
    rail->RotateAndRecord(kO, kY, -m_Pitch);
    rail->MoveAndRecord(kZ, m_RailingHeight + 20);
    rail->MoveAndRecord(kX, m_B - 20);
    SetTextureSize(rail, 600);
    if (!AddTo(doc, rail, nullptr)) return;
    CFigure* far = rail->Clone(FALSE);
    if (far && AddTo(doc, far, group)) far->Move(kY, m_W - 40);
    rail->Move(kY, -(70 * 0.5 - 10));
    group->AddFigure(rail);
}
