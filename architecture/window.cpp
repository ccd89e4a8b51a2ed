// CWindow1: construction, presets, the record, copies, and Create with the
// order in which it builds its members.
#include "architecture/window.h"

#include "architecture/opening_build.h"
#include "architecture/paramdata.h"
#include "architecture/smartwall.h"
#include "curves/pointlist/line.h"
#include "document/paramfunc.h"
#include "document/vexodoc.h"
#include "geometry/systemcoord.h"
#include "history/parametr.h"
#include "materials/material.h"
#include "platform/archive.h"
#include "platform/messages.h"
#include "sketch/dimens.h"
#include "solids/solid.h"

#include <numbers>

// Builds a parametric window from its record and keeps the two together. Create runs body, sill,
// slope and glazing bars in that order, turns the result if the record asks for it, and on a first
// build hands the record to a step on the window itself. Record later finds it through that step,
// and rebuilds and size edits come back to Create with a nonzero rebuild, unless a wall's step
// does the work. Builds share m_DerivedParams and the cursor m_NextDerived, so derived sizes must
// be asked for in a steady order.
IMPLEMENT_SERIAL(CWindow1, CGroup, VERSIONABLE_SCHEMA | 1)

namespace {

CMaterial* MakePreset(const char* name, const float a[4], const float d[4], const float e[4], const float s[4],
                      float shininess)
{
    // The constructor takes the shininess before s, while this helper takes it last; keep the swap
    // when adding a preset.
    auto* m = new CMaterial(a, d, e, shininess, s);
    m->m_Name = name;
    return m;
}

struct Presets {
    CMaterial* window;
    CMaterial* glass;
    CMaterial* steel;
    CMaterial* rubber;
};

const Presets& ThePresets()
{
    // The lambda runs once, on the first call, and the four materials stay allocated for the life
    // of the program, so the pointers handed out stay valid and are shared by all windows.
    static const Presets presets = [] {
        const float zero[4] = {0, 0, 0, 1};
        const float wa[4] = {0.302f, 0.302f, 0.302f, 1}, wd[4] = {0.3176f, 0.3176f, 0.3176f, 1};
        const float ga[4] = {0.0627f, 0.1361f, 0.1361f, 0.105f}, gd[4] = {0.4f, 0.4431f, 0.6667f, 0.105f},
                    ge[4] = {0, 0, 0, 0.105f}, gs[4] = {0.4471f, 0.498f, 0.7412f, 0.105f};
        const float ss[4] = {0.7806f, 0.774f, 0.7523f, 1}, rs[4] = {0.2932f, 0.2974f, 0.2904f, 1};
        // Steel and Rubber pass the zero array for a, d and e, so what sets them apart is s and
        // the shininess.
        return Presets{MakePreset("Window", wa, wd, zero, zero, 0.0f), MakePreset("Glass", ga, gd, ge, gs, 4.21f),
                       MakePreset("Steel", zero, zero, zero, ss, 2.551f),
                       MakePreset("Rubber", zero, zero, zero, rs, 2.0408f)};
    }();
    return presets;
}

}  // namespace

const CMaterial* CWindow1::WindowPreset() { return ThePresets().window; }
const CMaterial* CWindow1::GlassPreset() { return ThePresets().glass; }
const CMaterial* CWindow1::SteelPreset() { return ThePresets().steel; }
const CMaterial* CWindow1::RubberPreset() { return ThePresets().rubber; }

CWindow1::CWindow1() { InitDefaults(); }

int CWindow1::InitDefaults()
{
    // The result is dropped on purpose: the call makes sure the presets exist as soon as the first
    // window does.
    ThePresets();
    m_SplitRatio = 0.6f;
    m_Variant = 0;
    m_HasBars = 0;
    m_OpeningOutline = nullptr;
    m_DistDimension = nullptr;
    m_ShowDimensions = 0;
    m_Revision = 1;
    // The base constructor has already run here, so the name can be made from m_ID.
    m_Name = FormatString("Smart Window-%d", static_cast<int>(m_ID));
    return 0;
}

CWindow1::~CWindow1()
{
    delete m_OpeningOutline;
    delete m_DistDimension;
}

// ---- The record -------------------------------------------------------------------------------------

void CWindow1::Serialize(CArchive& ar)
{
    CGroup::Serialize(ar);
    if (ar.IsStoring()) {
        // The loading branch reads these fields in this same order, with the version first because
        // it decides what follows. A new field needs a higher kVersion and a version test on
        // loading.
        ar << kVersion << m_Variant << m_SplitRatio << m_BarsRef << m_HasBars << m_Revision;
        SerializeDerivedParams(ar, m_DerivedParams);
        return;
    }
    DWORD version = 0;
    ar >> version >> m_Variant >> m_SplitRatio >> m_BarsRef >> m_HasBars;
    // A version 0 record holds no revision, so 1 stands unless the next line reads another value.
    m_Revision = 1;
    if (version != 0) ar >> m_Revision;
    // Version 2 keeps the ids of the parameters the builds generated.
    m_DerivedParams.clear();
    if (version >= 2) SerializeDerivedParams(ar, m_DerivedParams);
}

int CWindow1::CopyFrom(const CFigure* src)
{
    if (!src) return 1;
    // The type is tested before anything is copied, so a refused source leaves this window as it
    // was.
    const auto* w = dynamic_cast<const CWindow1*>(src);
    if (!w) {
        ErrorBox("Bad src to Copy!");
        return 1;
    }
    // The members' copy comes from the group; below it only plain values follow. The outline and
    // the dimension are left out because each window deletes its own, and the derived parameter
    // ids are left to Clone.
    CGroup::CopyFrom(src);
    m_Variant = w->m_Variant;
    m_SplitRatio = w->m_SplitRatio;
    m_BarsRef = w->m_BarsRef;
    m_HasBars = w->m_HasBars;
    m_Revision = w->m_Revision;
    return 0;
}

CFigure* CWindow1::Clone(BOOL keepId)
{
    CFigure* copy = CGroup::Clone(keepId);
    // An undo copy (it keeps the id) finds the parameters its members use;
    // a new window makes its own.
    if (auto* w = dynamic_cast<CWindow1*>(copy); w && keepId) w->m_DerivedParams = m_DerivedParams;
    return copy;
}

void CWindow1::DrawName(CWnd* window)
{
    // The window's own document comes first and the active one stands in while m_pDoc is null; the
    // look-ups below choose in the same way.
    CVexoDoc* doc = m_pDoc ? m_pDoc : GetActiveDocumentForFigures();
    if (m_ShowDimensions && m_DistDimension) m_DistDimension->DrawLabel(window, m_Color, doc, m_PartID);
}

int CWindow1::GetPoint(const CSelectPrim*, CPoint3d& out)
{
    out = m_Position;
    return 0;
}

CGroup* CWindow1::CreateNew() { return new CWindow1; }

int CWindow1::Relink()
{
    const int n = GetNumElements();
    // This relies on the bars group being the last member, which holds because BuildGlazingBars
    // adds it after the body, sill and slope. Without bars the reference is left alone.
    if (n > 0 && m_HasBars) {
        CElementGroup last = GetElementRecord(n - 1);
        m_BarsRef = CSelectPrim();
        m_BarsRef.SetFigure(last.ID, last.PartID);
    }
    return 0;
}

namespace {
CWindow1::SizeEditor g_SizeEditor = nullptr;
}

void CWindow1::SetSizeEditor(SizeEditor editor) { g_SizeEditor = editor; }

// Answers 1 when the window was built again and 0 otherwise, which covers a missing record, no
// installed editor, a dialog that applied nothing and a failed build.
int CWindow1::EditParams()
{
    CParamDataWindow* data = Record();
    if (!data || !g_SizeEditor) return 0;
    if (g_SizeEditor(*data, *this) != 0) return 0;
    // In a wall the wall's step builds the window again and maps it.
    CSmartWall* wall = data->m_WinWord ? nullptr : Wall(data);
    // Rebuild answers 0 for success, so the result is turned round to fit this method's 1 for
    // built.
    if (wall && wall->GetSolid()) return wall->GetSolid()->Rebuild(1) == 0 ? 1 : 0;
    return Create(data, 1) ? 1 : 0;
}

int CWindow1::GetBuildSystem(CSystemCoord* cs)
{
    if (!cs) return 1;
    return cs->SetFrom3Points(CPoint3d(0, 0, 0), CPoint3d(100, 0, 0), CPoint3d(0, 100, 0));
}

// ---- Look-ups -----------------------------------------------------------------------------------------

CParamDataWindow* CWindow1::Record()
{
    // The count is tested before the first step is fetched. A window whose first build has not yet
    // recorded its step has no record here, and callers must expect null.
    auto* step = GetNumFunctions() ? dynamic_cast<CParamFunction*>(GetFunction(0)) : nullptr;
    return step ? dynamic_cast<CParamDataWindow*>(step->GetParamData()) : nullptr;
}

CParametr* CWindow1::WidthParam(const CParamDataWindow* data)
{
    CVexoDoc* doc = m_pDoc ? m_pDoc : GetActiveDocumentForFigures();
    return doc && data ? doc->GetParamById(m_PartID, data->m_IdWidth) : nullptr;
}

CParametr* CWindow1::HeightParam(const CParamDataWindow* data)
{
    CVexoDoc* doc = m_pDoc ? m_pDoc : GetActiveDocumentForFigures();
    return doc && data ? doc->GetParamById(m_PartID, data->m_IdHeight) : nullptr;
}

CSmartWall* CWindow1::Wall(const CParamDataWindow* data)
{
    CVexoDoc* doc = m_pDoc ? m_pDoc : GetActiveDocumentForFigures();
    if (!doc || !data) return nullptr;
    // The look-up takes a pointer to a reference it may change, and data is const, so it gets a
    // copy.
    CSelectPrim ref = data->m_Wall;
    return dynamic_cast<CSmartWall*>(doc->GetFigureOfPrim(&ref));
}

// A derived size is known by its place in the build, not by a name. In layout 1 the impost length
// is place 0, its "0" is place 1 and the pane height place 2; a call slipped in between would
// shift the later ones onto other sizes' parameters.
CParametr* CWindow1::AutoParam(const char* expression)
{
    CVexoDoc* doc = m_pDoc ? m_pDoc : GetActiveDocumentForFigures();
    if (!doc) return nullptr;
    return ReuseDerivedParam(doc, this, m_DerivedParams, m_NextDerived, expression);
}

// The thickness belongs to the glass solid and takes no place in the derived order.
CParametr* CWindow1::GlassThick(CFigure* glass)
{
    CVexoDoc* doc = m_pDoc ? m_pDoc : GetActiveDocumentForFigures();
    return doc ? doc->AddParam("Glass Thick", "4", glass, 0) : nullptr;
}

CSolid* CWindow1::NewSolid(CGroup* group, const char* name)
{
    auto* solid = new CSolid;
    if (name) solid->m_Name = name;
    // The part is asked first: if it refuses, the solid is in no group yet and can simply be
    // deleted.
    if (AddFigureToOwnerPart(this, solid) != 0) {
        delete solid;
        return nullptr;
    }
    if (group) group->AddFigure(solid);
    return solid;
}

// ---- Create -----------------------------------------------------------------------------------------------

bool CWindow1::Create(CParamDataWindow* data, int rebuild)
{
    // Nothing to build from is a failure, not a window built.
    if (!data) return false;
    // Each build starts again at the first derived parameter, which is how a rebuild meets the
    // ones made before.
    m_NextDerived = 0;
    if (!WidthParam(data)) return ErrorBox("Width==NULL"), false;
    // The body must come first, as BuildBody looks for it at element 0 on a rebuild, and the bars
    // last, as Relink expects.
    if (!BuildBody(data, rebuild)) return false;
    if (!BuildSill(data, rebuild)) return false;
    if (!BuildSlope(data, rebuild)) return false;
    if (BuildGlazingBars(data) != 0) return false;
    // The half turn about the Y axis sends x 0..W to -W..0, and the move by W brings it back. With
    // W 1200, a point at x 300 goes to -300 and then to 900. It follows the bars so that they turn
    // with the rest.
    if (data->m_Flip) {
        Rotate(CPoint3d(0, 0, 0), CPoint3d(0, 100, 0), std::numbers::pi);
        if (CParametr* w = WidthParam(data)) Move(CPoint3d(1, 0, 0), w->m_Value);
    }
    // On a rebuild the step already exists and the record stays the caller's, so a second step
    // must not be added.
    if (rebuild) return true;
    auto* step = new CParamFunction(kStepWindow);
    step->SetParamData(data);
    // The window keeps its step itself (a group hands steps to its members).
    if (CFigure::AddParamFunction(step) != 0) {
        // The step was not taken: the record goes back to the caller.
        step->m_Data = nullptr;
        delete step;
        return false;
    }
    return true;
}

bool CWindow1::BuildBody(CParamDataWindow* data, int rebuild)
{
    if (!data) return ErrorBox("CParamDataWindow==NULL"), false;
    CGroup* body = nullptr;
    // A rebuild of a window without members falls through to the other branch and makes a new
    // body.
    if (rebuild && GetNumElements() > 0) {
        body = dynamic_cast<CGroup*>(GetElement(0));
        if (!body) {
            ErrorBox("Sorry, Enable to Edit Old Constructions\nYou need to remove Window and make new");
            return false;
        }
        // Only the contents go; the group itself stays at element 0 and keeps its identity.
        body->DeleteMembers();
    } else {
        body = new CGroup;
        body->m_Name = "EuroWindow = 1";
        if (AddFigureToOwnerPart(this, body) != 0) {
            delete body;
            return false;
        }
        AddFigure(body);
    }
    // These four layouts make their own frame, casement and glass, so they return from here. The
    // others share the section, frame and glass steps below.
    switch (data->m_WindowType) {
    case 1:
    case 2:
    case 4:
    case 5: return BuildByType(data, body);
    default: break;
    }
    // The frame-section path.
    CSolid* frame = NewSolid(body, "Frame");
    if (!frame) return false;
    CLine section;
    if (MakeFrameSection(&section, data->m_WinValues[kWinFrameWidth], data->m_WinValues[kWinFrameThick],
                         data->m_WinValues[kWinChamfer]) != 0)
        return false;
    CParametr* width = WidthParam(data);
    CParametr* height = HeightParam(data);
    if (!width) return ErrorBox("Width==NULL"), false;
    if (!height) return ErrorBox("Height==NULL"), false;
    // The frame below is made from these plain numbers, so a changed width or height reaches it
    // through a new build.
    const double W = width->m_Value, H = height->m_Value;
    if (H <= 0.0) return ErrorBox("Window1_H<=0"), false;
    if (W <= 0.0) return ErrorBox("Window1_B<=0"), false;
    int failed = 0;
    switch (data->m_WindowType) {
    case 3: failed = BuildMullionFrame(H, W, &section, frame); break;
    case 6: failed = BuildArchedFrame(H, W, &section, frame, rebuild); break;
    case 7: failed = BuildArchedFrameWithBar(H, W, &section, frame, rebuild); break;
    // An unknown type gets past this point with an empty frame; BuildGlass then refuses it, so the
    // build still fails.
    default: break;
    }
    if (failed) return false;
    ApplyNamedMaterial(frame, WindowPreset());
    return BuildGlass(data, body);
}

// Type 1 gets the parameters directly because type 5 calls the same builder with the two swapped;
// the other layouts look them up themselves.
bool CWindow1::BuildByType(CParamDataWindow* data, CGroup* body)
{
    if (!data) return ErrorBox("data==NULL"), false;
    CParametr* width = WidthParam(data);
    CParametr* height = HeightParam(data);
    if (!width) return ErrorBox("Width==NULL"), false;
    if (!height) return ErrorBox("Height==NULL"), false;
    switch (data->m_WindowType) {
    case 1: return BuildTwoPart(width, height, data->m_WinValues[kWinCoef], body);
    case 2: return BuildThreePart(data, body);
    case 4: return BuildSingleCasement(data, body);
    case 5: return BuildTwoPartTurned(data, body);
    default: return ErrorBox("Unknow type of Windows"), false;
    }
}

// ---- The "Window" step ------------------------------------------------------------------------------------

namespace {

// Step 21: the window built again from its record; 0 when it was built.
int RebuildWindowStep(CFigure* figure, CParamFunction* step)
{
    if (!CheckRebuildArguments(figure, step)) return 1;
    auto* window = dynamic_cast<CWindow1*>(figure);
    auto* rec = dynamic_cast<CParamDataWindow*>(step->GetParamData());
    if (!window || !rec) return 1;
    // A window in a wall is built again by the wall's step, which also
    // maps it into the opening.
    if (!rec->m_WinWord && window->Wall(rec)) return 0;
    // An m_IdPf of 0 becomes 1, since Create takes 0 as a first build and would add another step.
    // The bool is turned into the 0 for success that steps answer.
    return window->Create(rec, step->m_IdPf ? step->m_IdPf : 1) ? 0 : 1;
}

// The figure here is the wall's solid, not the window. As above, 0 is replaced by 1, because 0
// would make InsertWindowInWall record the step anew.
int RebuildWindowInWallStep(CFigure* figure, CParamFunction* step)
{
    if (!CheckRebuildArguments(figure, step)) return 1;
    auto* solid = dynamic_cast<CSolid*>(figure);
    auto* rec = dynamic_cast<CParamDataWindow*>(step->GetParamData());
    if (!solid || !rec) return 1;
    return InsertWindowInWall(solid, rec, step->m_IdPf ? step->m_IdPf : 1);
}

}  // namespace

void CWindow1::InstallServices()
{
    RegisterParamRebuild(kStepWindow, &RebuildWindowStep);
    RegisterParamRebuild(kStepWindowInWall, &RebuildWindowInWallStep);
    InstallWindowWallHooks();
}

namespace {
// The comma expression runs InstallServices while the program's statics are set up; the value true
// is there just to give the constant something to hold.
const bool g_WindowServices = (CWindow1::InstallServices(), true);
}
