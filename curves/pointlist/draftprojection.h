// CDraftProjection: how a projected drawing view places the model on its
// sheet. A model point is expressed in the view's model system, those
// coordinates are taken as coordinates of the sheet system (back to world),
// moved by the view's offset vector and scaled about the origin by the
// view's scale. The drawing views hand one to the figures' drawing-view
// picks, which then measure plan (x, y) distances to a cursor given in the
// same placed coordinates.
#pragma once

#include "geometry/point3d.h"
#include "geometry/systemcoord.h"

class CDraftProjection {
public:
    CSystemCoord m_Model;
    CSystemCoord m_Sheet;
    CPoint3d m_Offset;
    double m_Scale = 1.0;

    CDraftProjection() = default;
    CDraftProjection(const CSystemCoord& model, const CSystemCoord& sheet, const CPoint3d& offset, double scale)
        : m_Model(model), m_Sheet(sheet), m_Offset(offset), m_Scale(scale)
    {
    }

    CPoint3d Place(const CPoint3d& p) const
    {
        CPoint3d q = p;
        q.ToLocal(m_Model);
        q.ToWorld(m_Sheet);
        return (q + m_Offset) * m_Scale;
    }
};
