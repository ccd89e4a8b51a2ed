/*
 * Edits the parameter records of solids in modal boxes. Each editor is registered for one record
 * class, fills a box from the record and writes the text back only after OK. The conic and fillet
 * editors return 1 when they cannot open their box and 0 otherwise, also when the user cancels;
 * the move editor returns 0 either way.
 */
#include "app/ParamDataBoxes.h"

#include "app/DirectionBox.h"
#include "app/ValueBoxes.h"
#include "document/figure.h"
#include "document/paramfunc.h"
#include "document/vexodoc.h"
#include "history/expression.h"
#include "history/parametr.h"
#include "platform/messages.h"
#include "solids/paramdata.h"

#include <string>

int EditMoveRecord(CParamData& record, CFigure* owner)
{
    (void)owner;
    CDirDistBox box;
    box.m_Direction = FormatString("%7.6f %7.6f %7.6f", record.m_Direction.x, record.m_Direction.y,
                                   record.m_Direction.z);
    box.m_Distance = FormatString("%7.2f", record.m_Distance);
    // The two-point button hands its points over after the dialog has
    // closed; the record may be gone by then, so no pointer into it is
    // given out and the button adds nothing here.
    SetStatusText("Будем редактировать движение");
    if (RunModalBox(box) != IDOK) return 0;
    std::string distance = box.m_Distance.GetString();
    // A decimal comma becomes a point before parsing, so "12,5" is handed on as "12.5".
    for (char& c : distance)
        if (c == ',') c = '.';
    record.m_Distance = CExpressionParser::ParseNumberPrefix(distance.c_str());
    std::string direction = box.m_Direction.GetString();
    // Parsed into a copy, so text that Parse rejects leaves the record's direction as it was. The
    // distance has already been stored by then.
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
    // The record holds only the id of its radius; the value lives in a parameter of the owner's
    // part, which is why an owner with a document is needed.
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
