/*
 * Turns the cushion dialog's sizes into a pillow-shaped free surface. Generate makes a quarter
 * from conics: a long profile gives the heights, and one cross section is raised at each of its
 * points. Each section is completed by reflection across the width, then the row of sections is
 * reflected along the length and ruled into a surface. CmdSurfacePillow runs the kept box, calls
 * Generate and adds the result to the document.
 */
#include "app/surfaces/CushionBox.h"

#include "app/boxes/ValueBoxes.h"
#include "app/surfaces/SurfaceCommands.h"
#include "curves/figures/conic.h"
#include "curves/segments/spline.h"
#include "document/vexodoc.h"
#include "geometry/systemcoord.h"
#include "platform/messages.h"
#include "surfaces/freesurf.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <vector>

namespace {

// Text that does not start with a number reads as 0, so an empty size is caught by Generate's zero
// checks.
double Number(const CString& text) { return std::atof(text.GetString()); }

// A conic from a with its end tangents meeting at b, ending at c, as a spline.
std::unique_ptr<CSpline> ConicSpline(const CPoint3d& a, const CPoint3d& b, const CPoint3d& c, double f)
{
    CConic conic(a, b, c, f);
    return std::unique_ptr<CSpline>(conic.ToSpline());
}

std::unique_ptr<CSpline> CopyOf(const CSpline& s)
{
    return std::unique_ptr<CSpline>(static_cast<CSpline*>(s.Clone()));
}

// The spline reflected in the plane through the point with the normal.
void Reflect(CSpline& s, const CPoint3d& on, const CPoint3d& normal)
{
    // The system has its origin on the plane and its Z along the normal, so reflecting is just a
    // sign change of local Z between the two conversions.
    const CSystemCoord plane(on, normal);
    s.ToCS(plane);
    s.MirrorLocalZ();
    s.FromCS(plane);
}

}  // namespace

void CCushionBox::DoDataExchange(CDataExchange* dx)
{
    DDX_Text(dx, IDC_DISCRIMINANT, m_Discriminant);
    DDX_Text(dx, IDC_THICKNESS, m_Thickness);
    DDX_Text(dx, IDC_LENGTH, m_Length);
    DDX_Text(dx, IDC_STRAIGHT_X, m_StraightX);
    DDX_Text(dx, IDC_STRAIGHT_Y, m_StraightY);
    DDX_Text(dx, IDC_WIDTH, m_Width);
}

int CCushionBox::Generate(CSurface* surface)
{
    if (!surface) return 1;
    const double f = Number(m_Discriminant), H = Number(m_Thickness), L = Number(m_Length), W = Number(m_Width);
    const double px = Number(m_StraightX), py = Number(m_StraightY);
    if (H == 0) return ErrorBox("Height==0"), 1;
    if (L == 0) return ErrorBox("Length==0"), 1;
    if (W == 0) return ErrorBox("Width==0"), 1;
    if (px < 0 || px > 100) return ErrorBox("1<Straight_X<100 "), 1;
    // Percentages become fractions of the full size. With length 500 and StraightX 20, sx is 0.2:
    // the curved profile ends at x = 250 * 0.8 = 200, leaving 200 to 300 flat.
    const double sx = px / 100.0, sy = py / 100.0;

    // The long profile in the plane y = 0, its height turned onto Z, and its
    // copy at the start of the flat part across.
    std::unique_ptr<CSpline> profile = ConicSpline(CPoint3d(0, 0, 0), CPoint3d(0, H, 0), CPoint3d(L / 2 * (1 - sx), H, 0), f);
    if (!profile) return 1;
    RotateAboutAxis(*profile, CPoint3d(0, 0, 0), CPoint3d(100, 0, 0), std::numbers::pi / 2);
    std::unique_ptr<CSpline> across = CopyOf(*profile);
    if (!across) return 1;
    across->Move(CPoint3d(0, 1, 0), W / 2 * (1 - sy));

    std::vector<std::unique_ptr<CSpline>> sections;
    for (int i = 0; i < profile->m_n7 && i < across->m_n7; ++i) {
        const CPoint3d top = profile->m_p7[i].Point();
        std::unique_ptr<CSpline> section = ConicSpline(CPoint3d(top.x, 0, 0), top, across->m_p7[i].Point(), f);
        if (!section) return 1;
        if (sy != 0) section->Extend(sy * W / 3, 1, 1);
        // Over the top to the other long edge.
        std::unique_ptr<CSpline> other = CopyOf(*section);
        if (!other) return 1;
        // Reflecting in y = W / 2 gives a half that runs from the far edge inwards. It is reversed
        // so that it starts at the middle, where Append joins it to the first half.
        Reflect(*other, CPoint3d(0, W / 2, 0), CPoint3d(0, 1, 0));
        other->Reverse();
        if (section->Append(other.get())) return 1;
        sections.push_back(std::move(section));
    }
    if (sections.empty()) return 1;
    if (sx != 0) {
        std::unique_ptr<CSpline> middle = CopyOf(*sections.back());
        if (!middle) return 1;
        // Carries the last section from the end of the curve to the middle of the length: in the
        // example above, from x = 200 by 250 * 0.2 = 50 to x = 250.
        middle->Move(CPoint3d(1, 0, 0), L / 2 * sx);
        sections.push_back(std::move(middle));
    }
    // The far half mirrors the near one about the middle section.
    for (int k = static_cast<int>(sections.size()) - 2; k >= 0; --k) {
        std::unique_ptr<CSpline> far = CopyOf(*sections[static_cast<size_t>(k)]);
        if (!far) return 1;
        Reflect(*far, CPoint3d(L / 2, 0, 0), CPoint3d(1, 0, 0));
        sections.push_back(std::move(far));
    }
    std::vector<CSpline*> raw;
    for (auto& s : sections) raw.push_back(s.get());
    const int result = surface->MakeRuled(raw, 1);
    surface->FlipNormals();
    surface->ResetMapRectangle();
    return result;
}

CCushionBox& PillowBox()
{
    static CCushionBox box;
    return box;
}

int CmdSurfacePillow(CVexoDoc* doc)
{
    if (!doc) return 1;
    doc->SetLastCommand(&CmdSurfacePillow);
    CCushionBox& box = PillowBox();
    if (RunModalBox(box) != IDOK) return 1;
    auto surface = std::make_unique<CFreeSurface>();
    if (box.Generate(surface.get()) != 0 || surface->IsEmpty()) return 1;
    // release gives up ownership as the surface is handed to AddSurfaceFigure, so nothing here may
    // use or delete it afterwards.
    return AddSurfaceFigure(doc, surface.release()) ? 0 : 1;
}

void RegisterPillowCommand(CVexoDoc* doc)
{
    const UINT id = cmd::SurfacePageCommand(1743);
    if (!doc || doc->HasCommand(id)) return;
    doc->OnCommand(id, [doc] { CmdSurfacePillow(doc); });
}
