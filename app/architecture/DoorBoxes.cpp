/*
 * Moves the settings of doors and bare openings between dialogs and their records, where width,
 * height and distance are parameters that the record refers to by id. For a door, ReadParam loads
 * the box, the dialog runs, and WriteParam stores the result after OK; a free-standing door has
 * FillNewRecord make its parameters first. Bare openings and embrasures go through
 * RunOpeningDialog and the wall hole box instead. InstallDoorBoxes registers the record editors,
 * which answer 0 when values were applied and 1 when not.
 */
#include "app/architecture/DoorBoxes.h"

#include "app/architecture/WallBoxes.h"
#include "app/boxes/ValueBoxes.h"
#include "architecture/door.h"
#include "architecture/paramdata.h"
#include "architecture/wall_openings.h"
#include "document/paramfunc.h"
#include "document/vexodoc.h"
#include "history/parametr.h"
#include "platform/messages.h"

#include <cstdlib>

namespace {

constexpr UINT IDS_NO_ACTIVE_DOCUMENT = 296;

}  // namespace

CDoorBox::CDoorBox(CWnd* parent) : CDialog(IDD, parent) {}

void CDoorBox::DoDataExchange(CDataExchange* dx)
{
    DDX_CBIndex(dx, IDC_TYPE, m_Type);
    DDX_Text(dx, IDC_WIDTH_NAME, m_WidthName);
    DDX_Text(dx, IDC_WIDTH, m_Width);
    DDX_Text(dx, IDC_HEIGHT_NAME, m_HeightName);
    DDX_Text(dx, IDC_HEIGHT, m_Height);
    DDX_Text(dx, IDC_DISTANCE, m_Distance);
    DDX_Check(dx, IDC_FLIP, m_Flip);
    DDX_Text(dx, IDC_LEVEL, m_Level);
    // The radio group is named by its first button, so m_HandleSide 0 means the right handle.
    DDX_Radio(dx, IDC_HANDLE_RIGHT, m_HandleSide);
    DDX_CBIndex(dx, IDC_HANDLE_KIND, m_HandleKind);
    DDX_Check(dx, IDC_DOUBLE, m_Double);
    DDX_Check(dx, IDC_FRAME, m_Frame);
    DDX_CBIndex(dx, IDC_MATERIAL, m_Material);
}

bool CDoorBox::OnInitDialog()
{
    // The lists must hold their items before the base OnInitDialog moves the fields into the
    // controls, because the combo boxes are set by index.
    auto fill = [this](UINT id, std::initializer_list<const char*> items) {
        if (auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(id))) {
            combo->ResetContent();
            for (const char* item : items) combo->AddString(item);
        }
    };
    // The position in this list is the number stored in the record as the door type, and it also
    // picks the picture. Reordering the items would change the meaning of existing records; a new
    // type belongs at the end, with its picture and CDoor::kTypeCount kept in step.
    fill(IDC_TYPE, {"Дереваная", "Стекляная", "Стекляная c плосками", "Стекляная  2", "Стекляная  2 c плосками",
                    "Стекляная  3", "Стекляная  3 c плосками", "Euro1"});
    fill(IDC_HANDLE_KIND, {"Круглая", " Тип2", " Тип3", "Тип4"});
    fill(IDC_MATERIAL, {"Белый", "Бук", "Ольха", "Дуб", "Красное дерево"});
    const bool result = CDialog::OnInitDialog();
    ShowTypePicture();
    return result;
}

void CDoorBox::OnControlChange(UINT id)
{
    if (id != IDC_TYPE) return;
    // Only the type is taken from the controls here; the other fields wait for the normal data
    // exchange.
    if (auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(IDC_TYPE))) m_Type = combo->GetCurSel();
    ShowTypePicture();
}

void CDoorBox::ShowTypePicture()
{
    // The picture controls have consecutive ids in type order: type 3 shows control 1970 + 3 =
    // 1973 and hides the others.
    for (int i = 0; i < CDoor::kTypeCount; ++i)
        if (CWnd* w = GetDlgItem(IDC_PICTURE_FIRST + static_cast<UINT>(i)))
            w->ShowWindow(i == m_Type ? SW_SHOW : SW_HIDE);
}

// Shared by both read methods, which check the active document and the record first. Without a
// figure there is no part to look the parameters up in, so the fields keep their values.
void CDoorBox::ReadSizes(CParamDataDoor* rec, CFigure* figure)
{
    CVexoDoc* doc = GetActiveVexoDoc(false);
    if (!figure) return;
    const CPartID part = figure->m_PartID;
    CString newWidth, newHeight;
    NewOpeningParamNames(figure, newWidth, newHeight);
    if (CParametr* width = doc->GetParamById(part, rec->m_IdWidth)) {
        m_WidthName = width->GetName();
        m_Width = width->GetExpression();
    } else {
        // Only the name is replaced; the size text stays as it was, so a box kept between commands
        // offers its last width for the next door.
        m_WidthName = newWidth;
    }
    if (CParametr* height = doc->GetParamById(part, rec->m_IdHeight)) {
        m_HeightName = height->GetName();
        m_Height = height->GetExpression();
    } else {
        m_HeightName = newHeight;
    }
    if (CParametr* dist = doc->GetParamById(part, rec->m_IdDist)) {
        // The value is rounded to one decimal and padded to six characters: an expression 1234.56
        // shows as "1234.6". The same text is remembered so that WriteParam can tell whether the
        // user edited it.
        m_Distance = FormatString("%6.1f", dist->m_Value);
        m_ShownDistance = m_Distance;
    }
}

void CDoorBox::ReadParam(CParamDataDoor* rec, CFigure* figure)
{
    if (!GetActiveVexoDoc(false)) {
        InfoBoxId(IDS_NO_ACTIVE_DOCUMENT);
        return;
    }
    if (!rec) {
        InfoBox("CParamDataDoor==NULL\nCDoorBox::ReadParam");
        return;
    }
    ReadSizes(rec, figure);
    m_Type = static_cast<int>(rec->m_DoorType);
    m_Material = static_cast<int>(rec->m_Material);
    m_Flip = rec->m_Flip ? TRUE : FALSE;
    m_HandleSide = static_cast<int>(rec->m_HandleSide);
    m_Double = rec->m_DoubleDoor ? TRUE : FALSE;
    m_HandleKind = static_cast<int>(rec->m_HandleType);
    m_Frame = rec->m_WithFrame ? TRUE : FALSE;
    m_Level = FormatString("%6.1f", rec->m_SillLevel);
}

// Used when a new door is placed in a wall: type, material, level, handle kind, double and frame
// are not read, so the box keeps the user's last choices instead of the new record's defaults.
void CDoorBox::ReadParamSizes(CParamDataDoor* rec, CFigure* figure)
{
    if (!GetActiveVexoDoc(false)) {
        InfoBoxId(IDS_NO_ACTIVE_DOCUMENT);
        return;
    }
    if (!rec) {
        InfoBox("CParamDataDoor==NULL\nCDoorBox::ReadParam");
        return;
    }
    ReadSizes(rec, figure);
    m_Flip = rec->m_Flip ? TRUE : FALSE;
    m_HandleSide = static_cast<int>(rec->m_HandleSide);
}

void CDoorBox::WriteParam(CParamDataDoor* rec, CFigure* figure)
{
    CVexoDoc* doc = GetActiveVexoDoc(false);
    if (!doc) {
        InfoBoxId(IDS_NO_ACTIVE_DOCUMENT);
        return;
    }
    if (!rec) {
        InfoBox("CParamDataDoor==NULL\nCDoorBox::WriteParam");
        return;
    }
    // Without a figure the ids in the record stay untouched, which lets a free-standing door keep
    // those FillNewRecord has just stored.
    if (figure) {
        ApplyOpeningParam(figure, rec->m_IdWidth, m_WidthName, m_Width);
        ApplyOpeningParam(figure, rec->m_IdHeight, m_HeightName, m_Height);
        // The distance field shows the value; only a text the user changed
        // replaces the parameter's expression (which may be a formula).
        if (CParametr* dist = doc->GetParamById(figure->m_PartID, rec->m_IdDist)) {
            // Copies are trimmed because the shown text may carry padding, as in " 850.0". Writing
            // an unedited text back would replace 1234.56 by the rounded 1234.6, or a formula by a
            // plain number.
            CString now = m_Distance, shown = m_ShownDistance;
            if (!(now.Trim() == shown.Trim()))
                ApplyOpeningParam(figure, rec->m_IdDist, dist->GetName(), m_Distance);
        }
    }
    rec->m_DoorType = static_cast<DWORD>(m_Type);
    rec->m_Material = static_cast<DWORD>(m_Material);
    rec->m_Flip = m_Flip ? 1 : 0;
    rec->m_HandleSide = static_cast<DWORD>(m_HandleSide);
    rec->m_DoubleDoor = m_Double ? 1 : 0;
    rec->m_HandleType = static_cast<DWORD>(m_HandleKind);
    rec->m_WithFrame = m_Frame ? 1 : 0;
    // The level is a plain number, not a parameter: atof takes the leading number and gives 0 for
    // a text without one.
    rec->m_SillLevel = std::atof(m_Level);
}

// Type, material and frame are left to the WriteParam call that follows in the free-standing door
// command.
void CDoorBox::FillNewRecord(CParamDataDoor* rec)
{
    CVexoDoc* doc = GetActiveVexoDoc(false);
    if (!doc || !rec) return;
    CParametr* width = doc->AddParam(m_WidthName, m_Width, nullptr, 1);
    CParametr* height = doc->AddParam(m_HeightName, m_Height, nullptr, 1);
    // The record takes the ids only when both parameters exist; otherwise none of its fields
    // change.
    if (!width || !height) return;
    rec->m_IdWidth = width->m_Id;
    rec->m_IdHeight = height->m_Id;
    rec->m_Flip = m_Flip ? 1 : 0;
    rec->m_HandleSide = static_cast<DWORD>(m_HandleSide);
    rec->m_DoubleDoor = m_Double ? 1 : 0;
    rec->m_HandleType = static_cast<DWORD>(m_HandleKind);
    rec->m_SillLevel = std::atof(m_Level);
}

// ---- Editors ------------------------------------------------------------------------------------------

bool RunDoorDialog(CParamDataDoor& rec, CFigure* owner)
{
    // One box must do both the reading and the writing, since it holds the distance text as shown.
    // Being local, it carries nothing over from an earlier edit, and a cancel leaves the record as
    // it was.
    CDoorBox box;
    box.ReadParam(&rec, owner);
    if (RunModalBox(box) != IDOK) return false;
    box.WriteParam(&rec, owner);
    return true;
}

namespace {

// The fields of an opening the opening dialog edits.
struct SOpeningFields {
    DWORD* idWidth;
    DWORD* idHeight;
    DWORD* idDist;
    double* sill;
    int shape;
};

// The opening dialog over an opening's parameters, looked up in the part of
// `holder`; on OK the width and height follow the dialog's names and texts,
// the distance takes its new text, the sill and the shape are taken. False
// when cancelled or when a new name gave no parameter (the ids then stay).
bool RunOpeningDialog(CFigure* holder, SOpeningFields& f)
{
    CVexoDoc* doc = holder ? holder->GetDocument() : nullptr;
    if (!doc) return false;
    const CPartID part = holder->GetPartID();
    CWallHoleBox box;
    box.ReadParam(doc->GetParamById(part, *f.idWidth), doc->GetParamById(part, *f.idHeight),
                  doc->GetParamById(part, *f.idDist), *f.sill, f.shape);
    if (RunModalBox(box) != IDOK) return false;
    // ApplyOpeningParam may change the id it is given, so it works on copies; the record gets both
    // ids only after both calls have answered 0.
    DWORD width = *f.idWidth, height = *f.idHeight;
    if (ApplyOpeningParam(holder, width, box.m_WidthName, box.m_Width) ||
        ApplyOpeningParam(holder, height, box.m_HeightName, box.m_Height))
        return false;
    *f.idWidth = width;
    *f.idHeight = height;
    // An opening without a distance parameter ignores the distance text; none is made for it here.
    if (CParametr* dist = doc->GetParamById(part, *f.idDist))
        ApplyOpeningParam(holder, *f.idDist, dist->GetName(), box.m_Distance);
    *f.sill = std::atof(box.m_Level);
    f.shape = box.m_Type;
    return true;
}

// A bare opening ("Hole", "HoleR"): its parameters live with the door figure
// that stands for it, and the shape goes into that figure's own record too.
int EditOpeningRecord(CParamDataDoor& rec, CFigure* owner)
{
    CVexoDoc* doc = owner ? owner->GetDocument() : nullptr;
    CSelectPrim ref = rec.m_DoorFigure;
    auto* door = doc ? dynamic_cast<CDoor*>(doc->GetFigureOfPrim(&ref)) : nullptr;
    // The holder decides in which part the parameter ids are looked up. If the reference leads to
    // no door figure, the owner's part is used.
    CFigure* holder = door ? static_cast<CFigure*>(door) : owner;
    SOpeningFields f{&rec.m_IdWidth, &rec.m_IdHeight, &rec.m_IdDist, &rec.m_SillLevel,
                     static_cast<int>(rec.m_OpeningShape)};
    if (!RunOpeningDialog(holder, f)) return 1;
    rec.m_OpeningShape = static_cast<DWORD>(f.shape);
    // The wall step's record and the door's own record describe the same opening, so the ids, sill
    // and shape are copied to keep them equal. When the edit started from the door's own record,
    // there is nothing to copy.
    if (CParamDataDoor* own = door ? door->GetRecord() : nullptr; own && own != &rec) {
        own->m_IdWidth = rec.m_IdWidth;
        own->m_IdHeight = rec.m_IdHeight;
        own->m_IdDist = rec.m_IdDist;
        own->m_SillLevel = rec.m_SillLevel;
        own->m_OpeningShape = rec.m_OpeningShape;
    }
    return 0;
}

int EditDoorRecord(CParamData& record, CFigure* owner)
{
    auto* rec = dynamic_cast<CParamDataDoor*>(&record);
    if (!rec) return 1;
    // A door record can also stand for a bare opening, which has no leaf, handle or material to
    // edit and so gets the simpler dialog.
    if (rec->m_OpeningOnly) return EditOpeningRecord(*rec, owner);
    return RunDoorDialog(*rec, owner) ? 0 : 1;
}

// An embrasure has no door figure to go through: its parameters are looked up in the owner's part,
// so an owner is required.
int EditEmbrasureRecord(CParamData& record, CFigure* owner)
{
    auto* rec = dynamic_cast<CParamEmbrasure*>(&record);
    if (!rec || !owner) return 1;
    SOpeningFields f{&rec->m_IdWidth, &rec->m_IdHeight, &rec->m_IdDist, &rec->m_SillLevel,
                     static_cast<int>(rec->m_OpeningShape)};
    if (!RunOpeningDialog(owner, f)) return 1;
    rec->m_OpeningShape = static_cast<WORD>(f.shape);
    return 0;
}

}  // namespace

void InstallDoorBoxes()
{
    InstallDoorServices();
    InstallDoorOpeningSteps();
    // Editors are registered by record class, and each casts the record back to that class before
    // using it.
    RegisterParamDataEditor(RUNTIME_CLASS(CParamDataDoor), &EditDoorRecord);
    RegisterParamDataEditor(RUNTIME_CLASS(CParamEmbrasure), &EditEmbrasureRecord);
    SetDoorDialogRunner(&RunDoorDialog);
}
