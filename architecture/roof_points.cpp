/*
 * Lays a hip roof plane by plane from points picked in plan. After Start, TakePoint takes the top
 * A, then the eave corner B, then a C on each further call. The first C, once it passes its check,
 * fixes the rise, which stays in m_A.z for the later planes. Each laid C then becomes the next B,
 * so consecutive planes share a hip.
 */
#include "architecture/roof_points.h"

#include "architecture/roof_portal.h"
#include "architecture/smartline.h"
#include "document/group.h"
#include "document/undo.h"
#include "document/vexodoc.h"
#include "furniture/fabric.h"
#include "platform/messages.h"
#include "solids/solid.h"
#include "surfaces/freesurf.h"

#include <cmath>
#include <memory>

namespace {
constexpr double kPi = 3.14159265358979323846;
}

void CRoofByPoints::Start(double slopeDegrees, double height)
{
    m_Slope = slopeDegrees;
    m_Height = height;
    m_Rise = 0.0;
    m_Planes = 0;
    m_FirstPlane = m_LastPlane = nullptr;
    // Only the pointers are dropped; the figures already laid stay in the document.
    m_Group = nullptr;
    m_RidgeProfile = nullptr;
    m_Tiles = 0;
    m_Step = 0;
    m_Checked = false;
}

CRoofByPoints::Result CRoofByPoints::TakePoint(CVexoDoc* doc, const CPoint3d& p)
{
    if (m_Step == 0) {
        m_A = CPoint3d(p.x, p.y, 0.0);
        m_Step = 1;
        return kTaken;
    }
    if (m_Step == 1) {
        m_B = CPoint3d(p.x, p.y, 0.0);
        m_Step = 2;
        return kTaken;
    }
    m_C = CPoint3d(p.x, p.y, 0.0);
    if (!m_Checked) {
        // Only the first plane's corner is checked, and only once.
        m_Checked = true;
        const CPoint3d top(m_A.x, m_A.y, 0.0);
        if (m_B.DistanceTo(m_C) < 0.001) {
            ErrorBox("Расстояние между точками равно 0|\n Ширина крыши=0");
            return kRefused;
        }
        // The foot Q of the top on the eave line.
        CPoint3d along = m_C - m_B;
        // The width check above keeps this divide from zero.
        along = along * (1.0 / along.Length());
        const CPoint3d q = m_B + along * (top - m_B).Dot(along);
        if (top.DistanceTo(q) < 0.001) {
            ErrorBox("Расстояние между точками равно 0|\n Длина крыши=0");
            return kRefused;
        }
        // The top rises at the slope over its distance from the first eave;
        // every plane shares it.
        m_Rise = std::tan(m_Slope * kPi / 180.0) * top.DistanceTo(q);
        m_A.z = m_Rise;
    }
    if (!doc) return kFailed;
    CCommandParams params(doc);
    doc->BeginUndoGroup();
    auto plane = std::make_unique<CSolid>();
    if (plane->CreateCladdingBox(m_A, m_B, m_C) != 0) {
        params.ToUndoGroup();
        doc->EndUndoGroup();
        return kFailed;
    }
    CSolid* s = plane.get();
    if (doc->AddFigure(plane.release(), 1) != 0) {
        params.ToUndoGroup();
        doc->EndUndoGroup();
        return kFailed;
    }
    // The plane was built with its eaves at z = 0, as m_A.z holds only the rise.
    s->Move(CPoint3d(0, 0, 1), m_Height);
    s->m_ElementKind = 2;
    CFurnitureFabric::ApplyMaterial(s, "Roof");
    ++m_Planes;
    if (m_Planes == 1) m_FirstPlane = s;
    if (m_Planes == 2) {
        m_Group = new CGroup;
        // If the group is not accepted, m_Group stays null and the planes are laid ungrouped.
        if (doc->AddFigure(m_Group, 0) != 0) {
            delete m_Group;
            m_Group = nullptr;
        } else {
            m_Group->AddFigure(m_FirstPlane);
            m_Group->AddFigure(s);
        }
        m_RidgeProfile = MakeRidgeTileProfile();
        // The arc's centre goes from (0, -60) to the origin, so the section is centred on the hip
        // and its ends sit at y = 20.
        m_RidgeProfile->Move(CPoint3d(0, 1, 0), 60.0);
        if (doc->AddFigure(m_RidgeProfile, 1) != 0) {
            delete m_RidgeProfile;
            m_RidgeProfile = nullptr;
        } else {
            doc->PutOnSketchLayer(m_RidgeProfile);
        }
    } else if (m_Planes > 2 && m_Group) {
        m_Group->AddFigure(s);
    }
    if (m_Planes >= 2 && m_RidgeProfile) {
        // The hip this plane shares with the one before.
        if (CFreeSurface* tile = AddRidgeTile(doc, m_Group, m_RidgeProfile, m_A, m_B)) {
            tile->Move(CPoint3d(0, 0, 1), m_Height);
            ++m_Tiles;
        }
    }
    m_LastPlane = s;
    params.ToUndoGroup();
    doc->EndUndoGroup();
    // B moves on only after a plane is laid: the tile above needs the old B, and after a failure
    // the next C starts from the same corner.
    m_B = m_C;
    return kPlaneLaid;
}
