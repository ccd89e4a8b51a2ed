/*
 * Lets the document own a coordinate-system figure without knowing its class. The slot creates the
 * object by class name and keeps two pointers to it, one as a figure and one as axes; if that
 * fails, a plain figure is paired with the slot's own axes.
 */
#include "document/system_figure.h"

#include "document/figure.h"
#include "platform/object.h"

void CAxesSystem::SetSystem(const CSystemCoord& cs)
{
    m_Origin = cs.m_Origin;
    m_AxisX = cs.m_AxisX;
    m_AxisY = cs.m_AxisY;
    m_AxisZ = cs.m_AxisZ;
    if (auto* other = dynamic_cast<const CAxesSystem*>(&cs)) {
        m_LengthX = other->m_LengthX;
        m_LengthY = other->m_LengthY;
        m_LengthZ = other->m_LengthZ;
    }
}

CSystemFigureSlot::CSystemFigureSlot(double axisLength)
{
    if (const CRuntimeClass* cls = CRuntimeClass::FromName("CSystemCoordF")) {
        CObject* made = cls->CreateObject();
        m_Figure = dynamic_cast<CFigure*>(made);
        m_Axes = dynamic_cast<CAxesSystem*>(made);
        // Both views must exist on the same object; otherwise it is deleted and both pointers are
        // cleared, so that the fallback below builds a matching pair.
        if (!m_Figure || !m_Axes) {
            delete made;
            m_Figure = nullptr;
            m_Axes = nullptr;
        }
    }
    if (!m_Figure) {
        m_Figure = new CFigure(FIG_TYPE_SYSTEM_COORD, 255);
        m_Axes = &m_Fallback;
    }
    m_Axes->SetAxisLength(axisLength);
}

// m_Axes is not deleted: it points into the figure or at the m_Fallback member.
CSystemFigureSlot::~CSystemFigureSlot() { delete m_Figure; }
