/*
 * Resets a 3D view's stored state to fixed values and moves it through an archive. Storing and
 * loading walk the same field order, so a change to one branch needs its match in the other.
 */
#include "document/view3d_state.h"

#include "platform/archive.h"

void CView3dState::ResetView()
{
    for (short& c : m_Background) c = 0;
    // Indices 0, 5, 10 and 15 are the diagonal.
    for (int i = 0; i < 16; ++i) m_ViewMatrix[i] = (i % 5 == 0) ? 1.0 : 0.0;
    m_ViewBox[0] = -6000.0;
    m_ViewBox[1] = 6000.0;
    m_ViewBox[2] = -6000.0;
    m_ViewBox[3] = 6000.0;
    m_RenderMode = 0;
}

void CView3dState::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        for (short c : m_Background) ar << static_cast<WORD>(c);
        for (double v : m_ViewMatrix) ar << v;
        for (double v : m_ViewBox) ar << v;
        ar << static_cast<short>(1) << m_RenderMode << m_Perspective;
        // m_Up is not in the record, so a load leaves it unchanged.
        ar << m_Eye.x << m_Eye.y << m_Eye.z << m_Target.x << m_Target.y << m_Target.z;
        ar << static_cast<DWORD>(m_CameraAngle) << static_cast<DWORD>(m_CameraPlaced);
        return;
    }
    ResetView();
    for (short& c : m_Background) ar >> c;
    for (double& v : m_ViewMatrix) ar >> v;
    for (double& v : m_ViewBox) ar >> v;
    short version;
    ar >> version >> m_RenderMode;
    // Reading on here would consume bytes that belong to whatever follows the shorter record.
    if (version <= 0) return;
    DWORD angle, placed;
    ar >> m_Perspective >> m_Eye.x >> m_Eye.y >> m_Eye.z >> m_Target.x >> m_Target.y >> m_Target.z >> angle >> placed;
    m_CameraAngle = static_cast<int>(angle);
    m_CameraPlaced = static_cast<int>(placed);
}
