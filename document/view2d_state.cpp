#include "document/view2d_state.h"

#include "platform/archive.h"

#include <cmath>

void CView2dState::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << static_cast<WORD>(0) << static_cast<DWORD>(m_BackColor) << m_OriginX << m_OriginY << m_ScaleX
           << m_ScaleY;
        return;
    }
    WORD version;
    DWORD back;
    double ox, oy, sx, sy;
    ar >> version >> back >> ox >> oy >> sx >> sy;
    m_BackColor = back;
    // Every conversion divides by the scale: a damaged file must not leave
    // a view that maps everything to infinity.
    m_OriginX = std::isfinite(ox) ? ox : 0.0;
    m_OriginY = std::isfinite(oy) ? oy : 40.0;
    m_ScaleX = (std::isfinite(sx) && sx > 0.0) ? sx : 1.0;
    m_ScaleY = (std::isfinite(sy) && sy > 0.0) ? sy : 1.0;
}
