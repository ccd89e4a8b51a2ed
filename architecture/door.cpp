/*
 * Builds a parametric door as a group of generated members, rebuilds it when its sizes or record
 * change, and runs its edit dialog. Create reads a record and the width and height parameters it
 * names, then makes the leaf, the lining, the fittings and the placement, in that order.
 * CreateLeaf leaves the type, leaf sizes and swing axis in the door's fields, where the later
 * steps read them. A free-standing door is rebuilt from its own record, a door in a wall through
 * the wall's step. EditProperties adds one undo step round an edit.
 */
#include "architecture/door.h"

#include "architecture/opening_build.h"
#include "architecture/paramdata.h"
#include "architecture/smartwall.h"
#include "curves/pointlist/line.h"
#include "document/paramfunc.h"
#include "document/part.h"
#include "document/undo.h"
#include "document/vexodoc.h"
#include "geometry/plane.h"
#include "geometry/systemcoord.h"
#include "history/parametr.h"
#include "materials/material.h"
#include "platform/archive.h"
#include "platform/messages.h"
#include "sketch/dimens.h"
#include "solids/profile_construction.h"
#include "solids/solid.h"

#include <memory>
#include <numbers>
#include <set>

IMPLEMENT_SERIAL(CDoor, CGroup, VERSIONABLE_SCHEMA | 1)

namespace {

// Null until a runner is installed; RunEdit then does nothing and reports 0.
DoorDialogRunner g_DoorDialog = nullptr;

CMaterial MakePreset(const char* name, std::initializer_list<float> ambient, std::initializer_list<float> diffuse,
                     std::initializer_list<float> emission, std::initializer_list<float> specular, float shininess)
{
    // Each list must hold exactly four values: std::copy does not check the array's size, and a
    // shorter list would leave the rest unset.
    float a[4], d[4], e[4], s[4];
    std::copy(ambient.begin(), ambient.end(), a);
    std::copy(diffuse.begin(), diffuse.end(), d);
    std::copy(emission.begin(), emission.end(), e);
    std::copy(specular.begin(), specular.end(), s);
    CMaterial m(a, d, e, shininess, s);
    m.m_Name = name;
    return m;
}

}  // namespace

void SetDoorDialogRunner(DoorDialogRunner runner) { g_DoorDialog = runner; }
DoorDialogRunner GetDoorDialogRunner() { return g_DoorDialog; }

// ---- Presets ------------------------------------------------------------------------------------------------

const CMaterial& CDoor::DoorMaterialPreset(int kind)
{
    // Built once, on the first call, so the references handed out stay valid and point at the same
    // five objects.
    static const CMaterial presets[kMaterialCount] = {
        MakePreset("Door_material0", {0.1405f, 0.1405f, 0.1405f, 1}, {0.6108f, 0.6108f, 0.6108f, 1}, {0, 0, 0, 1},
                   {0.7676f, 0.7568f, 0.765f, 1}, 22.4324f),
        MakePreset("Door_material1", {0.2196f, 0.1333f, 0.0471f, 1}, {0, 0, 0, 1}, {0, 0, 0, 1},
                   {0.2745f, 0.2196f, 0.1373f, 1}, 6.0f),
        MakePreset("Door_material2", {0.0792f, 0.0385f, 0.0202f, 1}, {0.2745f, 0.1804f, 0.102f, 1}, {0, 0, 0, 1},
                   {0.0941f, 0.0235f, 0.0101f, 1}, 0.7979f),
        MakePreset("Door_material3", {0.0941f, 0.0588f, 0.0353f, 1}, {0.2902f, 0.2262f, 0.1529f, 1}, {0, 0, 0, 1},
                   {0.5255f, 0.4644f, 0.4549f, 1}, 14.0f),
        MakePreset("Door_material4", {0.0544f, 0.0286f, 0.0176f, 1}, {0.2f, 0.0431f, 0.0314f, 1}, {0, 0, 0, 1},
                   {0.2541f, 0.118f, 0.1208f, 1}, 3.3784f),
    };
    // A kind outside 0 to 4 gives preset 0 here, whereas ApplyDoorMaterial tests the range first
    // and uses a plain material instead.
    if (kind < 0 || kind >= kMaterialCount) kind = 0;
    return presets[kind];
}

const CMaterial& CDoor::GlassPreset()
{
    static const CMaterial glass =
        MakePreset("", {0.0627f, 0.1361f, 0.1361f, 0.105f}, {0.4f, 0.4431f, 0.6667f, 0.105f}, {0, 0, 0, 0.105f},
                   {0.4471f, 0.498f, 0.7412f, 0.105f}, 4.21f);
    return glass;
}

const CMaterial& CDoor::SteelPreset()
{
    static const CMaterial steel =
        MakePreset("Steel", {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, {0.7806f, 0.774f, 0.7523f, 1}, 2.551f);
    return steel;
}

// ---- Life ---------------------------------------------------------------------------------------------------

CDoor::CDoor() { InitDefaults(); }

CDoor::~CDoor()
{
    delete m_OpeningOutline;
    delete m_DistDimension;
}

// Sets the two owned pointers to null without deleting what they held, so it is meant for a door
// that owns neither object yet. The name is formed from m_ID as it stands at this moment.
void CDoor::InitDefaults()
{
    m_Door_H = 1900.0;
    m_Door_W = 900.0;
    m_Thickness = 60.0;
    m_KnobHeight = 1000.0;
    m_FloorGap = 10.0;
    m_OptionWord = 1;
    m_DoorType = 0;
    m_HasGlass = 0;
    m_DistDimension = nullptr;
    m_OpeningOutline = nullptr;
    m_ShowDimensions = 0;
    m_Name = FormatString("Door-%d", static_cast<int>(m_ID));
}

CGroup* CDoor::CreateNew() { return new CDoor; }

void CDoor::Serialize(CArchive& ar)
{
    CGroup::Serialize(ar);
    if (ar.IsStoring()) {
        // The order must match the reads below. A new field goes at the end under a higher
        // kVersion, with a version test on loading.
        ar << kVersion << m_DoorType << m_HasGlass << m_Door_H << m_Door_W << m_Thickness << m_OptionWord;
        SerializeDerivedParams(ar, m_DerivedParams);
        return;
    }
    DWORD version = 0;
    ar >> version >> m_DoorType >> m_HasGlass >> m_Door_H >> m_Door_W >> m_Thickness;
    // A version 0 record ends after the thickness, so the option word keeps its earlier value,
    // which is 1 in a newly constructed door.
    if (version != 0) ar >> m_OptionWord;
    // Cleared for every version, since a record older than version 2 brings no ids and stale ones
    // must not stay.
    m_DerivedParams.clear();
    if (version >= 2) SerializeDerivedParams(ar, m_DerivedParams);
}

int CDoor::CopyFrom(const CFigure* src)
{
    if (!src) return 1;
    const auto* door = dynamic_cast<const CDoor*>(src);
    if (!door) {
        ErrorBox("Bad src to Copy!");
        return 1;
    }
    // The type test comes before the base copy, so a source that is not a door leaves this one
    // untouched.
    if (CGroup::CopyFrom(src) != 0) return 1;
    m_DoorType = door->m_DoorType;
    m_HasGlass = door->m_HasGlass;
    m_OptionWord = door->m_OptionWord;
    return 0;
}

CFigure* CDoor::Clone(BOOL keepId)
{
    CFigure* copy = CGroup::Clone(keepId);
    // A copy that stands for this door (an undo copy keeps its id) finds the
    // parameters its members use; a new door makes its own at its first
    // build, so that its sizes never drive this door's members.
    if (auto* door = dynamic_cast<CDoor*>(copy); door && keepId) door->m_DerivedParams = m_DerivedParams;
    return copy;
}

int CDoor::GetPoint(const CSelectPrim*, CPoint3d& out)
{
    out = m_BasePoint;
    return 0;
}

void CDoor::DrawName(CWnd* view)
{
    if (!m_ShowDimensions || !m_DistDimension || !m_pDoc) return;
    m_DistDimension->DrawLabel(view, m_Color, m_pDoc, m_PartID);
}

// Looks only at the first step and gives null when there is none or it carries another kind of
// record. The result is the step's own record, not a copy, so the dialog's changes land in the
// history.
CParamDataDoor* CDoor::GetRecord()
{
    if (GetNumFunctions() == 0) return nullptr;
    auto* step = dynamic_cast<CParamFunction*>(GetFunction(0));
    return step ? dynamic_cast<CParamDataDoor*>(step->GetParamData()) : nullptr;
}

// Edits without collecting undo data; EditProperties is the path that does.
int CDoor::EditParams()
{
    bool applied = false;
    return RunEdit(applied);
}

void CDoor::EditProperties()
{
    CParamDataDoor* rec = GetRecord();
    CVexoDoc* doc = m_pDoc ? m_pDoc : GetActiveDocumentForFigures();
    if (!rec || rec->m_OpeningOnly || !doc) return;
    // What the edit can change, kept as it stands: the parameters of the
    // door's table, every figure a rebuild may touch (the lining's sketches
    // lie outside the door), and the group the door is rebuilt in with all
    // its members (the wall for a door in a wall: its solid's step holds
    // the record the dialog edits).
    CSmartWall* wall = rec->m_DoorFlag ? nullptr : FindWall(rec);
    CGroup* top = wall ? static_cast<CGroup*>(wall) : this;
    // The parameter table is that of the wall's solid when there is one, otherwise that of the
    // door's own part.
    const CPartID table = wall && wall->GetSolid() ? wall->GetSolid()->m_PartID : m_PartID;
    CParamsRecord params = RecordParams(doc, table);
    // The group's copy brings its members back with it; a copy of a member
    // of its own would come back beside them (the rebuild gives the door
    // new members, so there is no old one for it to replace).
    std::set<const CFigure*> inTop;
    // No chain of nested groups can be longer than the number of figures, so this bounds the
    // recursion; the set's insert also stops a group that is reached twice.
    const int limit = doc->GetNumFigure(0) + 1;
    // A lambda cannot name itself, so it is handed to itself as the first argument.
    auto collect = [&](const auto& self, CGroup* g, int depth) -> void {
        if (!g || depth > limit) return;
        for (int i = 0; i < g->GetNumElements(); ++i) {
            CFigure* m = g->GetElement(i);
            if (!m || !inTop.insert(m).second) continue;
            self(self, DynamicDowncast<CGroup>(m), depth + 1);
        }
    };
    collect(collect, top, 0);
    std::vector<std::unique_ptr<CFigure>> copies;
    for (int i = 0; i < doc->GetNumFigure(0); ++i) {
        CFigure* f = doc->Get_Figure_by_index(i);
        if (!f || DynamicDowncast<CGroup>(f) || inTop.count(f)) continue;
        if (CFigure* copy = f->Clone(TRUE)) copies.emplace_back(copy);
    }
    if (CFigure* copy = top->Clone(TRUE)) copies.emplace_back(copy);
    // Taken before the edit, so that afterwards whatever is missing from this set is known to be
    // new.
    const std::set<CFigure*> before = AllFigures(doc);
    bool applied = false;
    // The result is not used: applied turns true as soon as the dialog is accepted, so a rebuild
    // that fails after removing old members still gets its undo step.
    RunEdit(applied);
    if (!applied) return;  // Cancel: the copies go, nothing to undo
    doc->BeginUndoGroup();
    for (CFigure* f : AllFigures(doc))
        if (!before.count(f)) doc->UndoCollectAdded(f);
    // release() ends the local ownership, so the copies outlive this method; on Cancel they are
    // freed by the unique_ptrs instead.
    for (auto& copy : copies) doc->UndoCollectChanged(copy.release());
    doc->GetUndo()->UndoCollectParams(std::move(params));
    doc->EndUndoGroup();
    doc->SetModifiedFlag(true);
    doc->RedrawActiveView();
}

// A return of 0 can mean nothing was done or the rebuild succeeded; applied tells these apart.
int CDoor::RunEdit(bool& applied)
{
    applied = false;
    CParamDataDoor* rec = GetRecord();
    if (!rec || !g_DoorDialog || rec->m_OpeningOnly) return 0;
    if (rec->m_DoorFlag) {
        if (!g_DoorDialog(*rec, this)) return 0;
        applied = true;
        return Create(rec, nullptr, true);
    }
    // A door in a wall is edited on the wall's step, which cuts the opening
    // again and builds the door in it (rebuilt here in place it would lose
    // its frame in the wall).
    CSmartWall* wall = FindWall(rec);
    CSolid* solid = wall ? wall->GetSolid() : nullptr;
    if (!solid) return 0;
    // A wall's solid may carry several door steps, so the search goes on until the record's
    // m_DoorFigure resolves to this very door. If none does, the dialog is not shown and the
    // result is 0.
    for (int i = 0; i < solid->GetNumFunctions(); ++i) {
        auto* step = dynamic_cast<CParamFunction*>(solid->GetFunction(i));
        auto* wallRec = step && step->m_Code == kStepDoorInWall ? dynamic_cast<CParamDataDoor*>(step->GetParamData())
                                                                : nullptr;
        if (!wallRec || !m_pDoc || m_pDoc->GetFigureOfPrim(&wallRec->m_DoorFigure) != this) continue;
        if (!g_DoorDialog(*wallRec, solid)) return 0;
        applied = true;
        // Type, sides and options change no parameter: the whole history
        // runs again.
        return solid->Rebuild(1);
    }
    return 0;
}

// Either parameter being marked as changed is enough. One that cannot be found counts as
// unchanged, so the door then stays as it is.
int CDoor::UpdateByParams()
{
    CParamDataDoor* rec = GetRecord();
    if (!rec || rec->m_OpeningOnly || !rec->m_DoorFlag) return 0;
    CParametr* width = FindParam(rec->m_IdWidth);
    CParametr* height = FindParam(rec->m_IdHeight);
    if (!(width && width->m_Changed) && !(height && height->m_Changed)) return 0;
    return Create(rec, nullptr, true);
}

// ---- Building ---------------------------------------------------------------------------------------------

CFigure* CDoor::AddGenerated(CFigure* figure)
{
    if (!figure) return nullptr;
    if (AddFigureToOwnerPart(this, figure) != 0) {
        delete figure;
        return nullptr;
    }
    return figure;
}

CParametr* CDoor::FindParam(DWORD id)
{
    CVexoDoc* doc = m_pDoc ? m_pDoc : GetActiveDocumentForFigures();
    return doc ? doc->GetParamById(m_PartID, id) : nullptr;
}

int CDoor::RecordDoorStep(CParamDataDoor* rec, bool rebuilding)
{
    if (!rec) {
        ErrorBox("CParamDataDoor==NULL");
        return 1;
    }
    if (rebuilding) return 0;
    // The step gets a clone, so the caller keeps its own record, unlike Create, which hands its
    // record over.
    CParamData* copy = rec->Clone();
    if (!copy) return 1;
    return AddStepWithRecord(*this, kStepDoor, copy);
}

int CDoor::Create(CParamDataDoor* rec, const CSystemCoord* sc, bool removeOld)
{
    if (!rec) {
        ErrorBox("CParamDataDoor==NULL");
        return 1;
    }
    if (!m_pDoc) m_pDoc = GetActiveDocumentForFigures();
    // The lining has to leave the members before DeleteMembers runs, or it would be deleted with
    // them.
    if (removeOld) {
        // The lining is kept aside and updated in place by CreateKorob.
        for (int i = 0; i < GetNumElements(); ++i) {
            auto* korob = dynamic_cast<CProfileConstruction*>(GetElement(i));
            if (korob && !m_KeptKorob) {
                m_KeptKorob = korob;
                RemoveElement(korob);
                break;
            }
        }
        DeleteMembers();
    }
    // The door's motion, outline and sizes belong to this build.
    m_SwingAxis = CSelectPrim();

    // Must be the first member added, because Orientation takes element 0 as the leaf group to
    // mirror.
    auto* group = static_cast<CGroupDynamic*>(AddGenerated(new CGroupDynamic));
    if (!group) return 1;
    group->m_Name = "Door Group";
    AddFigure(group);

    if (!CreateLeaf(rec, group)) {
        // The lining was taken out above, so it is put back when the leaf fails; otherwise it
        // would no longer belong to the door.
        if (m_KeptKorob) AddFigure(m_KeptKorob);
        m_KeptKorob = nullptr;
        return 1;
    }
    CreateKorob(rec);
    // Type 7 has its handles, panes and motion from CreateEuroSash by now, so this block serves
    // types 0 to 6. Of those only type 0 has no pane.
    if (m_DoorType < kEuro) {
        CSolid* knobs = CreateDoorKnobs(rec, group);
        if (knobs) group->AddFigure(knobs);
        if (m_DoorType >= kGlass)
            if (CSolid* glass = CreateGlassPane(group)) group->AddFigure(glass);
        // The swing is 60 degrees about the edge CreateLeaf stored, so this cannot come before the
        // leaf.
        group->SetMotion(m_SwingAxis, -std::numbers::pi / 3.0, knobs, 0);
    }
    // Comes after the fittings, so that the mirrored copy includes the knobs and pane and the turn
    // and placement carry every member.
    Orientation(rec, sc);
    // On a rebuild the record already sits in a step, and adding another would repeat the door in
    // its history.
    if (!removeOld) {
        if (AddStepWithRecord(*this, kStepDoor, rec) != 0) return 1;
    }
    return 0;
}

bool CDoor::CreateLeaf(CParamDataDoor* rec, CGroupDynamic* group)
{
    if (!rec || !group) return false;
    CParametr* width = FindParam(rec->m_IdWidth);
    CParametr* height = FindParam(rec->m_IdHeight);
    if (!width) return ErrorBox("Width==NULL"), false;
    if (!height) return ErrorBox("Height==NULL"), false;
    const int type = static_cast<int>(rec->m_DoorType);
    const bool standalone = rec->m_DoorFlag != 0;
    const bool framed = rec->m_WithFrame != 0;
    const bool twin = rec->m_DoubleDoor != 0;

    // The height limit is tested before the floor gap is taken off: a parameter of 500 passes even
    // where the leaf then becomes 490.
    m_Door_H = height->m_Value;
    if (m_Door_H < 500.0) return ErrorBox("m_Door_H<500"), false;
    m_Door_W = width->m_Value;
    // Example for a framed double door in a wall, types 0 to 6, opening 1500 by 2000: 1500 / 2 +
    // 20 - 40 gives a leaf 730 wide, and 2000 - 10 one 1990 high. The width limit below applies to
    // this final figure, so such an opening needs at least 840.
    if (twin) {
        m_Door_W /= 2.0;
        if (type < kEuro) m_Door_W += 20.0;
    }
    if (!standalone && type < kEuro && framed) {
        m_Door_H -= m_FloorGap;
        m_Door_W -= 40.0;
    }
    // Leaves narrower than 400 are refused (the message keeps its old text).
    if (m_Door_W < 400.0) return ErrorBox("m_Door_W<500"), false;
    // Set only once the sizes have passed; Create and Orientation branch on this field, not on the
    // record.
    m_DoorType = static_cast<WORD>(type);
    if (type == kEuro) return CreateEuroSash(m_Door_W, m_Door_H, group, rec);

    CSolid* leaf = nullptr;
    {
        auto* made = new CSolid;
        made->m_Name = "Door Frame";
        leaf = static_cast<CSolid*>(AddGenerated(made));
        if (!leaf) return false;
    }
    int failed = 0;
    switch (type) {
    case kWooden: failed = BuildWoodenLeaf(rec, leaf); break;
    case kGlass:
    case kGlassBars: failed = BuildGlassLeaf(rec, leaf); break;
    case kPanelGlass:
    case kPanelGlassBars: failed = BuildPanelGlassLeaf(rec, leaf); break;
    case kArched:
    case kArchedBars: failed = BuildArchedGlassLeaf(rec, leaf); break;
    default: break;
    }
    if (failed) return false;
    leaf->Recalc();
    group->AddFigure(leaf);
    ApplyDoorMaterial(static_cast<int>(rec->m_Material), leaf);

    // The hinge: the outer face of the stile away from the handle (cells 3
    // and 7 are the two stiles' outer faces), its vertical front edge.
    m_SwingAxis.SetFigure(static_cast<const CFigure*>(leaf));
    m_SwingAxis.Kind = 1;
    // The second leaf of a double door is a mirrored copy of this one, so the handle side is not
    // asked and cell 3 is used.
    m_SwingAxis.Index = (rec->m_HandleSide == 0 || twin) ? 3 : 7;
    m_SwingAxis.SubIndex = 2;

    // In a wall the lift by m_FloorGap below, 10 by default, cancels this drop. A framed leaf
    // skips the drop, and being 10 shorter it ends level with the opening's top: 1990 + 10 = 2000.
    if (!framed) leaf->Move(CPoint3d(0, 1, 0), -10.0);
    if (standalone) return true;
    // Half of the 40 taken off the width, so a single leaf has 20 free on each side.
    if (framed) leaf->Move(CPoint3d(1, 0, 0), 20.0);
    leaf->Move(CPoint3d(0, 1, 0), m_FloorGap);
    return true;
}

void CDoor::Orientation(CParamDataDoor* rec, const CSystemCoord* sc)
{
    if (!rec) {
        ErrorBox("data==NULL\nCDoor::Orientation");
        return;
    }
    auto* group = GetNumElements() > 0 ? dynamic_cast<CGroup*>(GetElement(0)) : nullptr;
    if (!group) return;
    if (rec->m_DoubleDoor && m_pDoc) {
        // Done in the door's own frame, before any turn. For the framed 1500 opening the leaf
        // spans 20 to 750 and the plane lies at 730 + 20 = 750, so the copy spans 750 to 1480 and
        // the two meet in the middle.
        if (CGroup* copy = m_pDoc->CopyGroup(group)) {
            const double x = m_DoorType == kEuro ? m_Door_W : m_Door_W + 20.0;
            copy->Mirror(CPlane(CPoint3d(x, 0, 0), CPoint3d(1, 0, 0)));
            AddFigure(copy);
        }
    }
    if (rec->m_DoorFlag) return;
    if (!sc) {
        ErrorBox("sc==NULL");
        return;
    }
    CParametr* width = FindParam(rec->m_IdWidth);
    if (!width) {
        ErrorBox("Width==NULL");
        return;
    }
    // The half turn about the Y axis sends x to -x, and the shift by the full opening width brings
    // the door back over the opening: with a width of 900, x = 200 becomes -200, then 700.
    if (rec->m_Flip) {
        Rotate(CPoint3d(0, 0, 0), CPoint3d(0, 100, 0), std::numbers::pi);
        Move(CPoint3d(1, 0, 0), width->m_Value);
    }
    // Last, because the mirror plane and the half turn are given in the door's own coordinates.
    FromCS(*sc);
}

void CDoor::ApplyDoorMaterial(int kind, CFigure* figure)
{
    if (!figure) return;
    if (kind >= 0 && kind < kMaterialCount) {
        ApplyNamedMaterial(figure, &DoorMaterialPreset(kind));
        return;
    }
    CVexoDoc* doc = figure->m_pDoc ? figure->m_pDoc : GetActiveDocumentForFigures();
    if (!doc) return;
    // Each call with a kind outside the presets adds one more material to the document, and it
    // must be there before the figure refers to it.
    auto* plain = new CMaterial;
    doc->AddMaterial(plain);
    figure->SetMaterial(plain);
}

// ---- The history step ------------------------------------------------------------------------------------

namespace {

int RebuildDoorStep(CFigure* figure, CParamFunction* step)
{
    if (!CheckRebuildArguments(figure, step)) return 1;
    auto* door = dynamic_cast<CDoor*>(figure);
    auto* rec = dynamic_cast<CParamDataDoor*>(step->GetParamData());
    if (!door || !rec) return 1;
    // A door standing for a bare opening has nothing to build, and one in
    // a wall is built by the wall's step in the frame of its opening (an
    // identity frame here would put it at the origin).
    if (rec->m_OpeningOnly || !rec->m_DoorFlag) return 0;
    CSystemCoord identity;
    // m_IdPf decides the mode: nonzero removes the old members and records nothing, zero builds as
    // for the first time.
    return door->Create(rec, rec->m_DoorFlag ? nullptr : &identity, step->m_IdPf != 0);
}

}  // namespace

// Has to run before a document's door steps are rebuilt, since it is what ties the step code to
// RebuildDoorStep.
void InstallDoorServices() { RegisterParamRebuild(kStepDoor, &RebuildDoorStep); }
