/*
 * Ties the solid page's buttons to command functions through a table of ids and function pointers,
 * and carries out the block, cylinder, update and sketch-editing commands. The table fills itself
 * on the first lookup, made when the page asks which buttons work or when one is pressed. Press
 * finds the function, records the press for Repeat and calls it with the active document. Block
 * and cylinder ask a dialog kept between runs; the others can hand a Work function to the
 * document's mouse input, which then gets the clicks.
 */
#include "app/solids/SolidPage.h"

#include "app/boxes/ValueBoxes.h"
#include "app/shell/CommandIds.h"
#include "app/shell/MainFrm.h"
#include "app/solids/SolidBooleanCommands.h"
#include "app/solids/SolidBoxes.h"
#include "app/solids/SolidCloneCommands.h"
#include "app/solids/SolidExtrudeCommands.h"
#include "app/solids/SolidHoleCommands.h"
#include "app/solids/SolidProfileBoxes.h"
#include "app/solids/SolidProfileCommands.h"
#include "app/solids/SolidSectionCommands.h"
#include "app/solids/SolidWireBoxes.h"
#include "app/solids/SolidWireCommands.h"
#include "architecture/house_queries.h"
#include "architecture/smartline.h"
#include "document/undo.h"
#include "document/vexodoc.h"
#include "history/parametr.h"
#include "platform/messages.h"
#include "platform/picture_button.h"
#include "platform/resources.h"
#include "solids/solid.h"
#include "view3d/window/View3d.h"

#include <iterator>
#include <memory>
#include <utility>

IMPLEMENT_DYNCREATE(CSolidPage, CDialog)

const CSolidPage::Button CSolidPage::kButtons[32] = {
    {1341, 502, nullptr, 491},  {1133, 518, nullptr, 284},  {1420, 500, nullptr, 492},  {1423, 501, nullptr, 490},
    {1519, 506, nullptr, 499},  {1376, 498, nullptr, 497},  {1426, 504, nullptr, 496},  {1511, 509, nullptr, 498},
    {1621, 515, nullptr, 682},  {1653, 552, nullptr, 683},  {1425, 503, nullptr, 495},  {1698, 553, nullptr, 681},
    {1567, 554, nullptr, 736},  {1795, 516, nullptr, 775},  {1033, 0, "Профиль вдоль прямой", 776},
    {1514, 511, nullptr, 489},  {1032, 510, nullptr, 488},  {1490, 507, nullptr, 494},  {1615, 514, nullptr, 570},
    {1748, 0, "Сделать зализ", 206}, {1716, 0, "Вырез с помощью эскиза", 748}, {1413, 499, nullptr, 195},
    {1522, 513, nullptr, 503},  {1491, 508, nullptr, 688},  {1030, 505, nullptr, 684},  {1228, 512, nullptr, 290},
    {1688, 517, nullptr, 692},  {1749, 0, nullptr, 0},      {1751, 0, nullptr, 0},      {1753, 0, nullptr, 0},
    {1761, 0, nullptr, 0},      {1821, 0, nullptr, 0},
};

CString CSolidPage::ToolTipText(UINT id)
{
    return PageButtonTip(kButtons, std::size(kButtons), id, "Solid Page");
}

// InitButtons hands this to InitPageButtons, so a button's state follows the command table and
// needs no flag of its own in kButtons.
bool CSolidPage::IsWorking(UINT id) { return FindSolidPageCommand(id) != nullptr; }

namespace {

std::vector<std::pair<UINT, SolidPageCommand>>& PageCommands()
{
    // A local static is built at the first call, so code that attaches a command during static
    // initialisation finds a ready table.
    static std::vector<std::pair<UINT, SolidPageCommand>> table;
    return table;
}

}  // namespace

void AttachSolidPageCommand(UINT id, SolidPageCommand command)
{
    // An id already in the table has its function replaced, which keeps one entry per id and lets
    // FindSolidPageCommand stop at its first match.
    for (auto& entry : PageCommands()) {
        if (entry.first == id) {
            entry.second = command;
            return;
        }
    }
    PageCommands().emplace_back(id, command);
}

SolidPageCommand FindSolidPageCommand(UINT id)
{
    // Filling the table here frees callers from any start-up order. AttachSolidPageCommand doesn't
    // do so, and an attachment made before the table is filled is replaced by the built-in one for
    // the same id.
    RegisterSolidPageCommands();
    for (const auto& entry : PageCommands())
        if (entry.first == id) return entry.second;
    return nullptr;
}

void RegisterSolidPageCommands()
{
    static bool done = false;
    if (done) return;
    // Set before the attachments; later calls return at once and can't overwrite a command that
    // was attached afterwards.
    done = true;
    AttachSolidPageCommand(CSolidPage::IDC_BLOCK, &CmdSolidBlock);
    AttachSolidPageCommand(CSolidPage::IDC_CYLINDER, &CmdSolidCylinder);
    AttachSolidPageCommand(CSolidPage::IDC_UPDATE, &CmdSolidUpdate);
    AttachSolidPageCommand(1761, &CmdSolidEditSketch);
    AttachSolidPageCommand(1420, &CmdSolidExtrude);
    AttachSolidPageCommand(1519, &CmdSolidRevolve);
    AttachSolidPageCommand(1621, &CmdSolidQuilts);
    AttachSolidPageCommand(1511, &CmdSolidSwept);
    AttachSolidPageCommand(1653, &CmdSolidProfileConstruction);
    AttachSolidPageCommand(1033, &CmdSolidProfileLine);
    AttachSolidPageCommand(1688, &CmdSolidClone);
    AttachSolidPageCommand(1748, &CmdSolidFillet);
    AttachSolidPageCommand(1030, &CmdSolidMove);
    AttachSolidPageCommand(1228, &CmdSolidRotate);
    AttachSolidPageCommand(1753, &CmdSolidInsert);
    AttachSolidPageCommand(1522, &CmdSolidHole);
    AttachSolidPageCommand(1821, &CmdSolidRift);
    AttachSolidPageCommand(1514, &CmdSolidUnite);
    AttachSolidPageCommand(1032, &CmdSolidSubtract);
    AttachSolidPageCommand(1490, &CmdSolidTrimPlane);
    AttachSolidPageCommand(1615, &CmdSolidTrimSurface);
    AttachSolidPageCommand(1716, &CmdSolidCutSketch);
    AttachSolidPageCommand(1423, &CmdSolidWire);
    AttachSolidPageCommand(1425, &CmdSolidCladding);
    AttachSolidPageCommand(1426, &CmdSolidSheet);
    AttachSolidPageCommand(1376, &CmdSolidTwoSections);
    AttachSolidPageCommand(1567, &CmdSolidFrame);
    AttachSolidPageCommand(1795, &CmdSolidRolledProfile);
    AttachSolidPageCommand(1413, &CmdSolidEditCellPoint);
    AttachSolidPageCommand(1749, &CmdSolidBend);
    AttachSolidPageCommand(1751, &CmdSolidBulge);
    AttachSolidPageCommand(1698, &CmdSolidPlane);
}

CSolidPage::CSolidPage() : CDialog(IDD, nullptr) { CreateAsChild(nullptr); }

CSolidPage::~CSolidPage() = default;

bool CSolidPage::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (!m_Initialised) InitButtons();
    return false;
}

void CSolidPage::InitButtons()
{
    m_Initialised = 1;
    InitPageButtons(this, kButtons, std::size(kButtons), &ToolTipText, &IsWorking);
}

void CSolidPage::OnCancel()
{
    // Sends the frame's stop command; the base OnCancel isn't called, so this doesn't close the
    // page.
    if (CMainFrame* frame = GetMainFrame()) frame->RunCommand(cmd::kStop);
}

void CSolidPage::OnButton(UINT id) { Press(id); }

void CSolidPage::Press(UINT id)
{
    const SolidPageCommand command = FindSolidPageCommand(id);
    // An id without a command leaves here, before m_LastButton changes, so Repeat keeps the
    // previous working button.
    if (!command) return;
    m_LastButton = id;
    // The lambda captures nothing: it gets the page as target and reads m_LastButton when Repeat
    // runs. It is set before the document test, so a press made with no document open can still be
    // repeated once there is one.
    SetRepeat(this, [](CObject* target) {
        if (auto* page = dynamic_cast<CSolidPage*>(target)) page->Press(page->m_LastButton);
    });
    CVexoDoc* doc = GetActiveVexoDoc(false);
    if (!doc) return;
    command(doc);
}

// ---- The commands ------------------------------------------------------------------------

namespace {

std::unique_ptr<CBlockBox> g_BlockBox;
std::unique_ptr<CCylinderBox> g_CylinderBox;

}  // namespace

CBlockBox& SolidBlockBox()
{
    // The sizes are set just when the box is made; later runs open with the texts left in it.
    if (!g_BlockBox) {
        g_BlockBox = std::make_unique<CBlockBox>();
        g_BlockBox->m_X = "250";
        g_BlockBox->m_Y = "120";
        g_BlockBox->m_Z = "65";
    }
    return *g_BlockBox;
}

CCylinderBox& SolidCylinderBox()
{
    if (!g_CylinderBox) {
        g_CylinderBox = std::make_unique<CCylinderBox>();
        g_CylinderBox->m_Diameter = "30";
        g_CylinderBox->m_Height = "100";
    }
    return *g_CylinderBox;
}

int CmdSolidBlock(CVexoDoc* doc)
{
    if (!doc) return 1;
    CBlockBox& box = SolidBlockBox();
    // The names are fetched anew on each run and replace those in the kept box, while the size
    // texts stay.
    const std::vector<CString> names = NextParamNames(doc, 3);
    box.m_NameX = names[0];
    box.m_NameY = names[1];
    box.m_NameZ = names[2];
    if (RunModalBox(box) != IDOK) return 1;
    // The parameters must exist before CreateBlock, since the block is built on the CParametr
    // objects and not on plain numbers.
    CParametr* dx = doc->AddParam(box.m_NameX.GetString(), box.m_X.GetString(), nullptr, 0);
    CParametr* dy = doc->AddParam(box.m_NameY.GetString(), box.m_Y.GetString(), nullptr, 0);
    CParametr* dz = doc->AddParam(box.m_NameZ.GetString(), box.m_Z.GetString(), nullptr, 0);
    box.ApplyParams(doc, dx, dy, dz);
    auto solid = std::make_unique<CSolid>();
    CPoint3d corner(0, 0, 0);
    if (solid->CreateBlock(&corner, dx, dy, dz, 0)) return 1;
    return AddSolidWithUndo(doc, std::move(solid));
}

// Takes the same path as CmdSolidBlock with two parameters: names[0] goes to the diameter,
// names[1] to the height.
int CmdSolidCylinder(CVexoDoc* doc)
{
    if (!doc) return 1;
    CCylinderBox& box = SolidCylinderBox();
    const std::vector<CString> names = NextParamNames(doc, 2);
    box.m_NameDiameter = names[0];
    box.m_NameHeight = names[1];
    if (RunModalBox(box) != IDOK) return 1;
    CParametr* d = doc->AddParam(box.m_NameDiameter.GetString(), box.m_Diameter.GetString(), nullptr, 0);
    CParametr* h = doc->AddParam(box.m_NameHeight.GetString(), box.m_Height.GetString(), nullptr, 0);
    box.ApplyParams(doc, d, h);
    auto solid = std::make_unique<CSolid>();
    CPoint3d base(0, 0, 0);
    if (solid->CreateCylinder(&base, d, h, 0)) return 1;
    return AddSolidWithUndo(doc, std::move(solid));
}

namespace {

constexpr UINT IDS_PICK_SOLID = 265;  // "Укажите, пожалуйста Тело."
// Narrows PickFigure to solids; the callers still test the dynamic_cast, which also covers a click
// that hit nothing.
constexpr DWORD kMaskSolid = 0x10000;

// Re-runs one solid's history; false when a step failed (it said why).
bool UpdateSolid(CVexoDoc* doc, CSolid* solid)
{
    int failing = 0;
    // A non-zero result is a failure, and the unmarking and view refresh below are skipped.
    if (solid->UpdateFunction(&failing)) return false;
    solid->Unmark();
    if (CView3d* view = doc->GetView3d()) solid->RefreshForView(view);
    return true;
}

}  // namespace

int CmdSolidUpdate(CVexoDoc* doc)
{
    if (!doc) return 1;
    // The value returned is that of installing the input, not of an update: solids are updated
    // later, click by click, in WorkSolidUpdate.
    if (doc->GetNumSelection() == 0) return doc->MouseInputById(&WorkSolidUpdate, IDS_PICK_SOLID, nullptr);
    std::vector<CFigure*> selected;
    doc->GetSelectedFigures(selected);
    // The first solid that fails ends the run with 1: with three solids selected and the second
    // failing, the first stays updated and the third isn't reached. Both ways out free the
    // selection.
    for (CFigure* f : selected) {
        auto* solid = dynamic_cast<CSolid*>(f);
        if (!solid) {
            // An edited line that walls stand on: the walls follow it.
            if (RebuildWallsOfSketch(doc, f) > 0) doc->RedrawActiveView();
            continue;
        }
        if (!UpdateSolid(doc, solid)) {
            doc->FreeSelected();
            doc->RedrawActiveView();
            return 1;
        }
        doc->RedrawActiveView();
    }
    doc->FreeSelected();
    doc->RedrawActiveView();
    return 0;
}

void WorkSolidUpdate(int flag, CVexoDoc* doc, void* argument)
{
    // The command stays installed: every click updates the solid under it.
    if ((flag & 0xFFFF) || !doc) return;
    // The argument is the view of the click; when it is null, the document's own 3D view is used.
    auto* view = static_cast<CView3d*>(argument);
    auto* solid = dynamic_cast<CSolid*>(doc->PickFigure(view ? view : doc->GetView3d(), kMaskSolid));
    if (!solid) return;
    UpdateSolid(doc, solid);
    doc->RedrawActiveView();
}

int CmdSolidEditSketch(CVexoDoc* doc)
{
    if (!doc) return 1;
    return doc->MouseInputById(&WorkSolidEditSketch, IDS_PICK_SOLID, nullptr);
}

void WorkSolidEditSketch(int flag, CVexoDoc* doc, void* argument)
{
    if ((flag & 0xFFFF) || !doc) return;
    // Input ends before the pick, so a miss finishes the command too, unlike WorkSolidUpdate,
    // which goes on waiting.
    doc->end_scan();
    auto* view = static_cast<CView3d*>(argument);
    if (!view) view = doc->GetView3d();
    auto* solid = dynamic_cast<CSolid*>(doc->PickFigure(view, kMaskSolid));
    if (!solid) return;
    // A null sketch skips the switch to wire frame, but the view is redrawn either way.
    CContour* sketch = solid->EditSketch();
    // A sketch that is no smart line has no editor: the wire frame shows it
    // through the solid.
    if (sketch && !dynamic_cast<CSmartLine*>(sketch) && view) view->SetRenderMode(0);
    doc->RedrawActiveView();
}

// The document is left unnamed because the registrations take none; the profile editors, for
// instance, are tied to record classes.
void RegisterSolidCommands(CVexoDoc*)
{
    RegisterSolidRecordEditors();
    RegisterSolidProfileRecordEditors();
    RegisterWireRecordEditors();
}
