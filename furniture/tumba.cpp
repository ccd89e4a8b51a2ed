#include "furniture/tumba.h"

#include "document/group.h"
#include "document/vexodoc.h"
#include "furniture/assembled.h"
#include "history/parametr.h"

double CTumba::StackHeight() const
{
    double sum = 0.0;
    for (const DRAWER_ITEM& item : m_Drawers) sum += item.m_Height;
    return m_Drawers.empty() ? 0.0 : sum + static_cast<double>(m_Drawers.size() - 1);
}

CAssembled* CTumba::Generate(CVexoDoc* doc)
{
    if (!doc) return nullptr;
    CreateDefaultMaterials();
    CParametr* width = doc->AddParamAutoName(m_WidthText, nullptr);
    CParametr* depth = doc->AddParamAutoName(m_DepthText, nullptr);
    CParametr* height = doc->AddParamAutoName(m_HeightText, nullptr);
    CParametr* thickness = doc->AddParamAutoName("18", nullptr);
    if (!width || !depth || !height || !thickness) return nullptr;
    CAssembled* carcass = CreateCarcass(width, height, depth, thickness, 0, 0);
    if (!carcass) return nullptr;
    const double T = thickness->m_Value;
    double stacked = 0.0;
    for (const DRAWER_ITEM& item : m_Drawers) {
        CParametr* h = doc->AddParamValue(item.m_Height);
        CGroupDynamic* drawer = CreateDrawer(width, h, depth, thickness, m_FacadeKind, m_HandleKind, 0);
        if (!drawer) return carcass;
        MoveKeepingHistory(drawer, m_AxisZ, T + stacked);
        carcass->AddFigure(drawer);
        stacked += item.m_Height + 1;
    }
    if (m_MakeLegs) {
        carcass->Move(m_AxisZ, 100);
        CreateLegs(carcass, width->m_Value - 36, depth->m_Value - 18);
    }
    return carcass;
}
