#include "app/document/GroupCommands.h"

#include "curves/figures/contour.h"
#include "document/figure.h"
#include "document/group.h"
#include "document/undo.h"
#include "document/vexodoc.h"
#include "geometry/selectprim.h"
#include "platform/messages.h"

#include <vector>

namespace {

constexpr UINT IDS_SECOND_OBJECT = 203;  // "Укажите 2-й объект, пожалуйста."
constexpr UINT IDS_THIRD_OBJECT = 204;   // "Укажите 3-й объект, пожалуйста."
constexpr UINT IDS_NEXT_OBJECT = 205;    // "Укажите следующий объект, пожалуйста."
constexpr UINT IDS_FIRST_OBJECT = 263;   // "Укажите 1-й объект, пожалуйста."
constexpr UINT IDS_GROUP_MEMBER = 264;   // "Укажите объект, входящий в группу, пожалуйста."

// A new group bound to the document, so that it can look its members up.
CGroup* NewGroup(CVexoDoc* doc)
{
    auto* group = new CGroup;
    group->SetDocument(doc);
    return group;
}

int AddMember(CGroup* group, CFigure* figure)
{
    CElementGroup ref;
    ref.PartID = figure->m_PartID;
    ref.ID = figure->m_ID;
    return group->AddElement(ref, 1);
}

// The group goes where its (first) member lives: into that part, else into
// the document's own list. 0, or 1 when it was refused.
int PlaceGroup(CVexoDoc* doc, CGroup* group, const CPartID& part)
{
    group->m_PartID = doc->GetPartById(part) ? part : CPartID();
    return doc->AddFigure(group, 1);
}

// The state of group by picking between clicks. Only references are kept:
// an undo or a closed document between two clicks leaves nothing dangling.
// The group itself is made at the second pick, when it can go into the
// document at once.
struct PickingState {
    int step = 1;
    CVexoDoc* doc = nullptr;
    CSelectPrim first;  // the first pick, until the second
    CSelectPrim group;  // the group once it is in the document
};

PickingState& Picking()
{
    static PickingState state;
    return state;
}

}  // namespace

void SetGroupMembersLineStyle(CGroup* group, short style)
{
    constexpr DWORD kCurveTypes = 0x7C;  // types 3 to 7
    if (!group) return;
    for (int i = 0; i < group->GetNumElements(); ++i) {
        CFigure* member = group->GetElementFigure(group->GetElementRecord(i));
        if (member && member->IsInMask(kCurveTypes))
            if (auto* curve = dynamic_cast<CContour*>(member)) curve->SetLineStyle(static_cast<WORD>(style));
    }
}

// -------------------------------------------------------------------- delete

void WorkDelete(int flag, CVexoDoc* doc, void* view)
{
    if ((flag & 0xFFFF) || !doc || !view) return;
    CFigure* figure = doc->PickFigure(static_cast<CView3d*>(view), MASK_PICK);
    if (!figure) return;
    if (figure->Grouped()) {
        figure = figure->GetTopGroup();
    } else if ((figure->m_Flags & FIG_GROUPED) && !figure->GetTopGroup()) {
        // A stale mark: the group that held it is gone.
        figure->m_Flags &= ~static_cast<DWORD>(FIG_GROUPED);
    }
    // The command stays for the next object.
    doc->DeleteFiguresUndoable({figure});
}

int CmdDelete(CVexoDoc* doc)
{
    if (!doc) return 1;
    doc->SetLastCommand(&CmdDelete);
    if (doc->GetNumSelection() > 0) {
        std::vector<CFigure*> figures;
        doc->GetSelectedFigures(figures);
        doc->DeleteFiguresUndoable(figures);
        doc->FreeSelected();
        doc->RedrawActiveView();
        return 0;
    }
    return doc->MouseInputById(&WorkDelete, IDS_PICK_OBJECT, nullptr);
}

// ------------------------------------------------------------------- ungroup

void WorkUngroup(int flag, CVexoDoc* doc, void* view)
{
    if ((flag & 0xFFFF) || !doc || !view) return;
    CFigure* figure = doc->PickFigure(static_cast<CView3d*>(view), MASK_PICK);
    if (!figure) return;
    if (doc->Ungroup(figure) != 0) return;
    doc->end_scan();
    doc->RedrawActiveView();
}

int CmdUngroup(CVexoDoc* doc)
{
    if (!doc) return 1;
    doc->SetLastCommand(&CmdUngroup);
    return doc->MouseInputById(&WorkUngroup, IDS_GROUP_MEMBER, nullptr);
}

// ---------------------------------------------------------------- make group

void WorkGroupByPicking(int flag, CVexoDoc* doc, void* view)
{
    PickingState& s = Picking();
    if (flag & 0xFFFF) {
        s = PickingState();
        s.doc = doc;
        return;
    }
    if (!doc || !view) return;
    CFigure* figure = doc->PickFigure(static_cast<CView3d*>(view), MASK_PICK);
    if (!figure || doc != s.doc) {
        s.step = 1;
        doc->end_scan();
        return;
    }
    if (s.step == 1) {
        s.first.SetFigure(figure);
        s.step = 2;
        SetStatusTextId(IDS_SECOND_OBJECT);
        return;
    }
    if (s.step == 2) {
        CFigure* first = doc->GetFigureOfPrim(&s.first);
        CGroup* group = NewGroup(doc);
        if (!first || AddMember(group, first) != 0) {
            delete group;
            s.step = 1;
            doc->end_scan();
            return;
        }
        const bool refused = AddMember(group, figure) != 0;
        if (refused) doc->end_scan();
        if (PlaceGroup(doc, group, figure->m_PartID) != 0) {
            group->RemoveAllElements();
            delete group;
            s.step = 1;
            doc->end_scan();
            return;
        }
        s.group.SetFigure(group);
        s.step = 3;
        doc->GetUndo()->WriteUndoGroup(group);
        doc->RedrawActiveView();
        if (!refused) SetStatusTextId(IDS_THIRD_OBJECT);
        return;
    }
    // The group may have been undone meanwhile.
    auto* group = DynamicDowncast<CGroup>(doc->GetFigureOfPrim(&s.group));
    if (!group || AddMember(group, figure) != 0) {
        s.step = 1;
        doc->end_scan();
        return;
    }
    doc->RedrawActiveView();
    SetStatusTextId(IDS_NEXT_OBJECT);
}

int CmdMakeGroup(CVexoDoc* doc)
{
    if (!doc) return 1;
    doc->SetLastCommand(&CmdMakeGroup);
    if (doc->GetNumSelection() < 2) return doc->MouseInputById(&WorkGroupByPicking, IDS_FIRST_OBJECT, nullptr);
    doc->end_scan();
    std::vector<CFigure*> figures;
    doc->GetSelectedFigures(figures);
    CGroup* group = NewGroup(doc);
    bool partKept = false;
    CPartID part;
    for (CFigure* f : figures) {
        if (!partKept && doc->GetPartById(f->m_PartID)) {
            part = f->m_PartID;
            partKept = true;
        }
        if (AddMember(group, f) != 0) {
            // The members so far lose their mark again; nothing is formed.
            group->RemoveAllElements();
            delete group;
            return 1;
        }
    }
    doc->FreeSelected();
    if (PlaceGroup(doc, group, part) != 0) {
        group->RemoveAllElements();
        delete group;
        return 1;
    }
    doc->RedrawActiveView();
    doc->GetUndo()->WriteUndoGroup(group);
    return 0;
}

void RegisterGroupCommands(CVexoDoc* doc)
{
    if (!doc || doc->HasCommand(cmd::kDelete)) return;
    doc->OnCommand(cmd::kDelete, [doc] { CmdDelete(doc); });
    doc->OnUpdateCommand(cmd::kDelete, [doc](CCmdUI* ui) { ui->Enable(doc->GetNumFigure(0) > 0); });
    doc->OnCommand(cmd::kUngroup, [doc] { CmdUngroup(doc); });
    doc->OnUpdateCommand(cmd::kUngroup, [doc](CCmdUI* ui) { ui->Enable(doc->CountGroups() > 0); });
    doc->OnCommand(cmd::kMakeGroup, [doc] { CmdMakeGroup(doc); });
    doc->OnUpdateCommand(cmd::kMakeGroup, [doc](CCmdUI* ui) { ui->Enable(doc->GetNumFigure(0) > 1); });
}
