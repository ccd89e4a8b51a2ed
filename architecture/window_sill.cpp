// The sill and the slope of a window in a wall, sized from the wall's
// thickness and the window's width. A rebuild keeps both solids (identity,
// name, material, texture placement) and their construction steps: only
// their geometry is made again.
#include "architecture/window.h"

#include "architecture/opening_build.h"
#include "architecture/paramdata.h"
#include "architecture/smartwall.h"
#include "curves/figures/contour.h"
#include "document/paramfunc.h"
#include "document/vexodoc.h"
#include "history/parametr.h"
#include "platform/messages.h"
#include "solids/solid.h"

#include <numbers>

namespace {

const CPoint3d kX(1, 0, 0), kY(0, 1, 0), kZ(0, 0, 1), kO(0, 0, 0);

}  // namespace

// The member solid at the index made again (rebuild) or a new one; the
// operation number its construction runs under: the step it already has,
// or 0 to record one.
CSolid* CWindow1::ReusedMember(int index, const char* name, int rebuild, int& op, bool& fresh)
{
    op = 0;
    fresh = false;
    if (rebuild && GetNumElements() > index) {
        auto* solid = dynamic_cast<CSolid*>(GetElement(index));
        if (!solid) return nullptr;
        solid->SaveTextureParams();
        solid->ClearGeometry();
        if (solid->GetNumFunctions() > 0)
            if (auto* step = dynamic_cast<CParamFunction*>(solid->GetFunction(0))) op = step->m_IdPf;
        // The members after it were built in the window's frame with it;
        // the solid's own frame starts over from the world frame.
        solid->m_Origin = CPoint3d(0, 0, 0);
        solid->m_AxisX = kX;
        solid->m_AxisY = kY;
        solid->m_AxisZ = kZ;
        return solid;
    }
    auto* solid = new CSolid;
    solid->m_Name = name;
    if (AddFigureToOwnerPart(this, solid) != 0) {
        delete solid;
        return nullptr;
    }
    AddFigure(solid);
    fresh = true;
    return solid;
}

bool CWindow1::BuildSill(CParamDataWindow* data, int rebuild)
{
    if (!data) return false;
    if (data->m_WinWord) return true;
    CSmartWall* wall = Wall(data);
    if (!wall) return false;
    const double t = wall->GetThickness();
    CParametr* width = WidthParam(data);
    if (!width) return ErrorBox("Width==NULL"), false;
    const double a = t * 0.5 + 50.0;
    auto* sketch = DynamicDowncast<CContour>(GetSillProfile(a, 50.0));
    if (!sketch) return false;
    int op = 0;
    bool fresh = false;
    CSolid* sill = ReusedMember(1, "Sill", rebuild, op, fresh);
    if (!sill) return ErrorBox("Sill==NULL"), false;
    CParametr* length = AutoParam(FormatString("%s+%5.1f", width->GetExpression().GetString(), 50.0));
    CParametr* start = AutoParam("0");
    if (!length || !start || sill->ExtrudeContour(sketch, 0, start, length, op) != 0) return false;
    sill->Rotate(kO, CPoint3d(0, 100, 0), std::numbers::pi / 2.0);
    sill->Move(kZ, a);
    sill->Move(kX, -25.0);
    sill->Move(kY, -45.0);
    if (fresh) ApplyNamedMaterial(sill, WindowPreset());
    else sill->ApplyTextureParams();
    return true;
}

bool CWindow1::BuildSlope(CParamDataWindow* data, int rebuild)
{
    if (!data) return false;
    if (data->m_WinWord) return true;
    CSmartWall* wall = Wall(data);
    if (!wall) return false;
    const double t = wall->GetThickness();
    CParametr* width = WidthParam(data);
    if (!width) return ErrorBox("Width==NULL"), false;
    auto* sketch = DynamicDowncast<CContour>(GetSlopeProfile(data->m_WinValues[kWinFrameThick], t * 0.5));
    if (!sketch) return false;
    int op = 0;
    bool fresh = false;
    CSolid* slope = ReusedMember(2, "Slope", rebuild, op, fresh);
    if (!slope) return false;
    CParametr* thick = AutoParam("1");
    CParametr* depth = AutoParam(width->GetExpression());
    if (!thick || !depth || slope->CreateSheet(sketch, thick, depth, 0, op) != 0) return false;
    slope->Rotate(kO, CPoint3d(0, 100, 0), -std::numbers::pi / 2.0);
    slope->Move(kX, width->m_Value);
    if (fresh) ApplyNamedMaterial(slope, SteelPreset());
    else slope->ApplyTextureParams();
    return true;
}
