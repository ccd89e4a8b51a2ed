// The window step of the room builder, kept apart from the room dialog: it
// needs the window-in-wall dialog.
#include "app/architecture/RoomBoxes.h"

#include "app/architecture/WindowBoxes.h"
#include "app/boxes/ValueBoxes.h"
#include "architecture/paramdata.h"
#include "architecture/smartline.h"
#include "architecture/smartwall.h"
#include "document/vexodoc.h"
#include "curves/segments/linkline.h"
#include "history/parametr.h"
#include "solids/solid.h"

#include <memory>

// A new room offers one window in the given wall, centred on its first axis
// segment; Cancel leaves the room without one.
void CRoomBox::AddWindowToWall(CVexoDoc* doc, CSmartWall* wall)
{
    if (!doc || !wall) return;
    CSmartLine* axis = wall->GetGener();
    CSolid* solid = wall->GetSolid();
    if (!axis || !solid) return;
    CLinkLine* segment = axis->GetLink(0, 0);
    if (!segment) return;
    CWindowWallBox box;
    auto data = std::make_unique<CParamDataWindow>(wall, wall->GetThickness(), 0, 0, static_cast<WORD>(box.m_Type + 1));
    data->m_SillLevel = 900.0;
    CCommandParams params(doc);
    CParametr* dist = doc->AddParamAutoName(FormatString("%6.2f", segment->GetLength() / 2.0), solid);
    if (!dist) return;
    data->m_IdDist = dist->m_Id;
    box.ReadParamSizes(data.get(), solid);
    if (RunModalBox(box) != IDOK) {
        params.PutBack();
        return;
    }
    box.WriteParam(data.get(), solid);
    data->m_AxisSegment.SetFigure(static_cast<const CFigure*>(wall));
    data->m_AxisSegment.SubIndex = segment->m_id;
    SetWindowIntoWall(doc, wall, solid, data.get(), &params);
}
