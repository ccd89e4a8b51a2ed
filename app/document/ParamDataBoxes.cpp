/*
 * Edits the data records behind construction steps of a model: moves, conics and fillets.
 * RegisterParamDataEditors ties each record class to one function, which shows the record's values
 * as text in a modal box and writes the confirmed text back. The move box has a second path: its
 * two-point button copies the step's identity into one shared PendingMove, closes the box and
 * starts MovePointsWork. That function asks for one point after the other, passing itself as the
 * callback, then finds the step again and adds the shift between the points to its motion.
 */
#include "app/document/ParamDataBoxes.h"

#include "app/boxes/BoxInput.h"
#include "app/boxes/DirectionBox.h"
#include "app/boxes/PointBox.h"
#include "app/boxes/ValueBoxes.h"
#include "document/figure.h"
#include "document/paramfunc.h"
#include "document/vexodoc.h"
#include "history/expression.h"
#include "history/parametr.h"
#include "platform/messages.h"
#include "solids/paramdata.h"

#include <string>

namespace {

// The move that "Ввести 2 Точки" adds to, named by its figure and its place
// in the history: the two points come after the dialog has closed, and by
// then the figure or the step may be gone.
struct PendingMove {
    CVexoDoc* doc = nullptr;
    CPartID part;
    DWORD figureId = 0;
    // Stays -1 when no step of the owner holds the record; ResolvePendingMove then finds no step.
    int stepIndex = -1;
    CPoint3d points[2];
    // 0 when idle, 1 while the first point is awaited, 2 while the second is; points[step - 1] is
    // the one being entered.
    int step = 0;
};

PendingMove& Pending()
{
    // One instance serves the whole program, so starting a new two-point entry replaces one still
    // in progress.
    static PendingMove pending;
    return pending;
}

// The recorded move if it still exists.
CParamFunction* ResolvePendingMove(const PendingMove& p)
{
    // The document pointer is checked against the open documents before it is used, since the
    // document may have been closed between two points.
    if (!p.doc || !IsOpenDocument(p.doc)) return nullptr;
    CFigure* figure = p.doc->GetFigure(p.part, p.figureId);
    if (!figure || p.stepIndex < 0 || p.stepIndex >= figure->GetNumFunctions()) return nullptr;
    auto* step = DynamicDowncast<CParamFunction>(figure->m_ParamFunctions[p.stepIndex]);
    return step && step->m_Code == kStepMove && step->m_Data ? step : nullptr;
}

// A nonzero low word of flag starts the entry; a zero one means the point asked for has arrived.
// The calls run: flag 1 gives step 1 and asks for points[0], flag 0 gives step 2 and asks for
// points[1], flag 0 again gives step 0 and applies the shift.
void MovePointsWork(int flag, CVexoDoc* doc, void*)
{
    PendingMove& p = Pending();
    if (flag & 0xFFFF) {
        p.step = 1;
    } else if (p.step == 1) {
        p.step = 2;
    } else {
        p.step = 0;
        CParamFunction* step = ResolvePendingMove(p);
        if (!step) {
            ErrorBox("Шаг перемещения больше не существует");
            return;
        }
        // The points are in the current local system; the step keeps its
        // motion in world coordinates.
        CSystemCoord cs;
        p.doc->GetSystemCoord(cs);
        CPoint3d a = p.points[0], b = p.points[1];
        a.ToWorld(cs);
        b.ToWorld(cs);
        const CPoint3d shift = b - a;
        CParamData& record = *step->m_Data;
        // Direction times distance is the old motion as a vector, so the shift can be added to it
        // before the sum is split again. Direction (1, 0, 0) with distance 10 and a shift of (0,
        // 10, 0) give (10, 10, 0): distance 14.14, direction (0.707, 0.707, 0).
        const CPoint3d motion = record.m_Direction * record.m_Distance + shift;
        record.m_Distance = UnitAndLength(motion, record.m_Direction);
        if (CFigure* owner = step->m_Owner) owner->UpdateByParams();
        p.doc->SetModifiedFlag(true);
        p.doc->RedrawActiveView();
        return;
    }
    ShowPoint3dBox(&p.points[p.step - 1], doc, &MovePointsWork);
    SetStatusTextId(p.step == 1 ? 167 : 168);
}

// The direction-and-distance box of a recorded move; its two-point button
// adds the shift between two points to the move after the box has closed.
class CStepMoveBox : public CDirDistBox {
public:
    void OnButton(UINT id) override
    {
        if (id != IDC_TWO_POINTS) return CDirDistBox::OnButton(id);
        if (!m_Move.doc) return;
        // Copied before the box closes, because m_Move belongs to a box that is a local of
        // EditMoveRecord. Ending with IDCANCEL makes that function return without writing the
        // box's texts to the record.
        Pending() = m_Move;
        EndDialog(IDCANCEL);
        MovePointsWork(1, m_Move.doc, nullptr);
    }
    PendingMove m_Move;
};

}  // namespace

int EditMoveRecord(CParamData& record, CFigure* owner)
{
    CStepMoveBox box;
    box.m_Direction = FormatString("%7.6f %7.6f %7.6f", record.m_Direction.x, record.m_Direction.y,
                                   record.m_Direction.z);
    box.m_Distance = FormatString("%7.2f", record.m_Distance);
    if (owner && owner->GetDocument()) {
        box.m_Move.doc = owner->GetDocument();
        box.m_Move.part = owner->GetPartID();
        box.m_Move.figureId = owner->m_ID;
        // The step is recognised by the address of its record, and its position in the history is
        // what gets remembered.
        for (int i = 0; i < owner->GetNumFunctions(); ++i)
            if (auto* s = DynamicDowncast<CParamFunction>(owner->m_ParamFunctions[i]); s && s->m_Data == &record)
                box.m_Move.stepIndex = i;
    }
    SetStatusText("Будем редактировать движение");
    if (RunModalBox(box) != IDOK) return 0;
    std::string distance = box.m_Distance.GetString();
    // A decimal comma is accepted: "12,5" is read as "12.5".
    for (char& c : distance)
        if (c == ',') c = '.';
    record.m_Distance = CExpressionParser::ParseNumberPrefix(distance.c_str());
    std::string direction = box.m_Direction.GetString();
    // Parsed into a copy, so a text that Parse refuses leaves the recorded direction as it was.
    CPoint3d dir = record.m_Direction;
    if (dir.Parse(direction.data()) == 0) record.m_Direction = dir;
    return 0;
}

int EditConicRecord(CParamData& record, CFigure* owner)
{
    auto* conic = DynamicDowncast<CParamDataConic>(&record);
    if (!conic) return 1;
    if (!owner) {
        ErrorBox("fig==NULL");
        return 1;
    }
    CDistBox box(conic->ShapeText());
    if (box.DoModal() == IDOK) conic->ApplyShapeText(box.m_Text);
    return 0;
}

int EditFilletRecord(CParamData& record, CFigure* owner)
{
    auto* fillet = DynamicDowncast<CParamDataFillet>(&record);
    if (!fillet) return 1;
    if (!owner) {
        ErrorBox("fig==NULL");
        return 1;
    }
    CVexoDoc* doc = owner->GetDocument();
    // The record holds only the id of its radius parameter; the value is looked up in the owner's
    // part. An owner without a document ends in the same message as a missing parameter.
    CParametr* radius = doc ? doc->GetParamById(owner->GetPartID(), fillet->m_IdRadius) : nullptr;
    if (!radius) {
        ErrorBox("Параметр радиуса скругления не найден");
        return 1;
    }
    CDistBox box(FormatString("%5.1f", radius->m_Value));
    if (box.DoModal() != IDOK) return 0;
    const double old = radius->m_Value;
    radius->SetExpression(box.m_Text, doc->GetParamOwner(radius));
    // The new value must reach the solid's rebuild, which looks at the flag.
    if (radius->m_Value != old) radius->m_Changed = 1;
    return 0;
}

void RegisterParamDataEditors()
{
    RegisterParamDataEditor(RUNTIME_CLASS(CParamData), &EditMoveRecord);
    RegisterParamDataEditor(RUNTIME_CLASS(CParamDataConic), &EditConicRecord);
    RegisterParamDataEditor(RUNTIME_CLASS(CParamDataFillet), &EditFilletRecord);
}
