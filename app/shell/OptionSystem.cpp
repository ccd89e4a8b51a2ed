/*
 * Keeps the program's options in the members of four dialog pages and moves them between the
 * profile, the controls and the code that uses them. Load fills the members from the profile; the
 * print, modelling and draft pages then hand values on through globals or option structures, while
 * the 3D views read the members through ViewOptions. Show copies members to controls, and OK or
 * Apply copies controls back through TakeValues. Neither of them writes the profile: that happens
 * only in Save.
 */
#include "app/shell/OptionSystem.h"

#include "app/shell/DocBinding.h"
#include "app/shell/SettingsText.h"
#include "app/shell/VexoApp.h"
#include "app/shell/resource.h"
#include "document/draw_options.h"
#include "document/figure.h"
#include "document/vexodoc.h"
#include "platform/messages.h"
#include "platform/profile.h"
#include "platform/shell.h"
#include "view3d/core/grid3d.h"
#include "view3d/window/view_shell.h"

#include <charconv>
#include <cstdlib>

COptionSystem g_OptionSystem;

namespace {

// The 3D views read their options here, at every use.
class ViewOptions : public CView3dOptions {
public:
    int CatchDist() const override { return g_OptionSystem.m_ModellPage.m_nCatchDist; }
    double AngleAlignment() const override { return g_OptionSystem.m_ModellPage.m_nAngleAlignment; }
    bool AxesLengthVariable() const override { return g_OptionSystem.m_DrawingPage.m_bAxesLengthVariable != 0; }
    int RotateViewSpeed() const override { return g_OptionSystem.m_DrawingPage.m_nRotateViewSpeed; }
    int WheelSpeed() const override { return static_cast<int>(g_OptionSystem.m_DrawingPage.GetWheelSpeed()); }
    bool WheelReverse() const override { return g_OptionSystem.m_DrawingPage.m_bWheelReverse != 0; }
    bool FixedTextHeight() const override { return g_OptionSystem.m_DrawingPage.m_bAutoTextHeight == 1; }
    bool ShowNames() const override { return g_OptionSystem.m_DrawingPage.m_bShowNames != 0; }
};

const ViewOptions g_ViewOptions;
// The bool exists only for its initialiser: the comma expression installs g_ViewOptions during
// static initialisation and then yields true. It stands after g_ViewOptions because objects of one
// file are initialised in the order they are declared.
const bool g_ViewOptionsInstalled = (SetView3dOptions(&g_ViewOptions), true);

CProfile& Profile() { return AfxGetProfile(); }

// An integer option held to the range the options dialog allows.
int StoredInt(const char* section, const char* entry, int low, int high, int fallback)
{
    // Read as text rather than with GetProfileInt, so that CheckedInt sees what the profile really
    // holds, together with the range and the fallback.
    return settings::CheckedInt(section, entry, Profile().GetProfileString(section, entry, ""), low, high, fallback);
}

CString IntText(int value) { return FormatString("%d", value); }

// A number option that keeps its text: the stored text, or the default text
// when the number it begins with is outside low..high.
CString StoredNumberText(const char* section, const char* entry, double low, double high, const char* fallback)
{
    const CString text = Profile().GetProfileString(section, entry, "");
    return settings::CheckedNumberText(section, entry, text, low, high, fallback);
}

// The leading integer of a text, as C's atoi reads it (0 when none).
// The new step text of the options for the active document's grid.
void ApplyGridStepOption(const CString& text)
{
    CVexoApp* app = GetVexoApp();
    auto* doc = app ? DynamicDowncast<CVexoDoc>(app->GetActiveDocument()) : nullptr;
    // The downcast gives null for a document of another class, and without a grid nothing is
    // changed. atof takes the leading number, so "25 mm" sets a step of 25.
    if (CGrid3D* grid = GetDocumentGrid(doc)) grid->SetStep(static_cast<float>(std::atof(text)));
}

}  // namespace

// ---------------------------------------------------------------- print page

void CPrintPage::DoDataExchange(CDataExchange* dx)
{
    DDX_Radio(dx, 1256, m_nColorVar);
    DDX_Radio(dx, 1258, m_nThicknessVar);
    DDX_Text(dx, 1260, m_strThickness);
    DDX_Check(dx, 1304, m_bRotateText);
    // The same exchange also fills the controls from the members; only values coming out of the
    // controls are news to publish.
    if (dx->m_bSaveAndValidate) Publish();
}

void CPrintPage::LoadSettings()
{
    const char* s = "Print Page";
    m_nColorVar = StoredInt(s, "ColorVar", 0, 1, 0);
    m_bRotateText = static_cast<BOOL>(StoredInt(s, "RotateText", 0, 1, 0));
    m_nThicknessVar = StoredInt(s, "ThicknessVar", 0, 2, 0);
    m_strThickness = Profile().GetProfileString(s, "Thickness", "60");
    // Comes last because Publish reads all four members set above.
    Publish();
}

void CPrintPage::SaveSettings()
{
    Profile().WriteProfileInt("Print Page", "ColorVar", m_nColorVar);
    Profile().WriteProfileInt("Print Page", "RotateText", m_bRotateText);
    Profile().WriteProfileInt("Print Page", "ThicknessVar", m_nThicknessVar);
    Profile().WriteProfileString("Print Page", "Thickness", m_strThickness);
}

void CPrintPage::Publish()
{
    // The number is derived here, so both loading and a dialog exchange refresh it before the
    // options are handed over in one piece.
    m_nThickness = settings::LeadingInt(m_strThickness);
    CPrintOptions o;
    o.colorVar = m_nColorVar;
    o.thicknessVar = m_nThicknessVar;
    o.thickness = m_nThickness;
    o.rotateText = m_bRotateText ? 1 : 0;
    SetPrintOptions(o);
}

// ---------------------------------------------------------------- modelling page

float CModellPage::ToleranceFromText(const char* text) { return settings::ToleranceFromText(text); }

void CModellPage::UpdateDerived(bool report)
{
    g_ModellTolerance = ToleranceFromText(m_strTolerance);
    // Figures ask the switch whether an operation on a group member acts
    // on the member's outermost group.
    g_bChangeGroup = m_bChangeGroup != 0;
    m_nCatchDist = settings::LeadingInt(m_strCatchDist);
    m_nAngleAlignment = settings::LeadingInt(m_strAngleAlignment);
    if (!report) return;
    // The checks only report. The values were stored above, so a catch distance typed as "0"
    // brings the message and is still in m_nCatchDist afterwards.
    if (m_nCatchDist <= 0) ErrorBox("CatchDist<1");
    if (m_nAngleAlignment < 0) ErrorBox("AngleAlignment<0");
}

void CModellPage::DoDataExchange(CDataExchange* dx)
{
    DDX_Text(dx, 1261, m_strTolerance);
    DDX_Check(dx, 1150, m_bDeleteLoops);
    DDX_Radio(dx, 1266, m_nCornerMode);
    DDX_Check(dx, 1310, m_bChangeGroup);
    DDX_Text(dx, 1314, m_strAngleAlignment);
    DDX_Text(dx, 1315, m_strCatchDist);
    DDX_Radio(dx, 1355, m_nParametrisation);
    DDX_Check(dx, 1831, m_bCheckIntersections);
    // Unlike the print and draft pages, this one does not ask for the direction: filling the
    // controls in Show also recomputes the derived values and can bring up the messages. Only a
    // probing exchange leaves them alone.
    if (!dx->m_bProbe) UpdateDerived(true);
}

void CModellPage::LoadSettings()
{
    // A file edited by hand may hold anything: values the views and the
    // modelling cannot work with are replaced by the defaults, and logged.
    const char* s = "Modell Page";
    m_strTolerance = StoredNumberText(s, "Dopusk Modelling", settings::kMinTolerance, settings::kMaxTolerance, "0.02");
    m_strAngleAlignment = IntText(StoredInt(s, "Angle Alignment", 0, 90, 7));
    // The checked number goes back into text because the dialog edits text and UpdateDerived reads
    // the integer from it again. A stored 250 lies outside 1..100, so the text becomes "6" and
    // m_nCatchDist ends as 6.
    m_strCatchDist = IntText(StoredInt(s, "Catch Dist", 1, 100, 6));
    // No report while loading: the ranges have just been enforced, and message boxes belong to the
    // dialog.
    UpdateDerived(false);
}

void CModellPage::SaveSettings()
{
    // The texts are the master values and the numbers are derived from them, so it is the texts
    // that are stored.
    Profile().WriteProfileString("Modell Page", "Dopusk Modelling", m_strTolerance);
    Profile().WriteProfileString("Modell Page", "Angle Alignment", m_strAngleAlignment);
    Profile().WriteProfileString("Modell Page", "Catch Dist", m_strCatchDist);
}

// ---------------------------------------------------------------- drawing-sheet page

void CDraftPage::DoDataExchange(CDataExchange* dx)
{
    DDX_Text(dx, 1263, m_strArrowLength);
    DDX_Text(dx, 1331, m_strFontName);
    DDX_Check(dx, 1360, m_bLayerDimension);
    DDX_Text(dx, 1435, m_strStepGrid);
    // A height out of its range is refused and the page keeps the old one.
    UINT textSize = m_nSizeTextDefault, dimensionSize = m_nSizeDimensText;
    // The exchange fills copies, and the members are assigned only after both checks. A dimension
    // height of 150 is refused by its limit of 100, and a valid text height typed along with it is
    // then not taken either, nor is Publish reached.
    DDX_Text(dx, 1437, textSize);
    DDV_MinMaxUInt(dx, textSize, 2, 200);
    DDX_Text(dx, 1262, dimensionSize);
    DDV_MinMaxUInt(dx, dimensionSize, 2, 100);
    m_nSizeTextDefault = textSize;
    m_nSizeDimensText = dimensionSize;
    DDX_Check(dx, 1495, m_bHeightTextDimensAuto);
    if (dx->m_bSaveAndValidate) Publish();
}

void CDraftPage::OnButton(UINT id)
{
    if (id != 1329) return CDialog::OnButton(id);
    CString face = m_strFontName;
    // The font dialog needs a size and a weight to start from; only the face is used afterwards.
    int size = 10;
    bool bold = false;
    if (ChooseFontDialog(face, size, bold, this) != IDOK) return;
    m_strFontName = FormatString("%s", face.GetString());
    // The edit control must follow the member, or the next TakeValues would read the old name back
    // from it. Since Publish comes straight after, the new font counts without OK or Apply, and
    // Cancel does not undo it.
    SetDlgItemText(1331, m_strFontName);
    Publish();
}

void CDraftPage::OnControlChange(UINT id)
{
    if (id != 1435) return CDialog::OnControlChange(id);
    // Storing the text here means a later TakeValues finds no difference and does not set the step
    // a second time. The published draft options keep the previous step until the next Publish.
    m_strStepGrid = GetDlgItemText(1435);
    ApplyGridStepOption(m_strStepGrid);
}

void CDraftPage::Publish()
{
    CDraftOptions o;
    o.arrowLength = m_strArrowLength;
    o.fontName = m_strFontName;
    o.layerDimension = m_bLayerDimension ? 1 : 0;
    o.stepGrid = m_strStepGrid;
    o.sizeTextDefault = m_nSizeTextDefault;
    o.sizeDimensText = m_nSizeDimensText;
    // A BOOL may hold any nonzero value, so the switches are reduced to 0 or 1.
    o.heightTextDimensAuto = m_bHeightTextDimensAuto ? 1 : 0;
    SetDraftOptions(o);
}

void CDraftPage::LoadSettings()
{
    m_strArrowLength = Profile().GetProfileString("Draft Page", "Arrow Length", "4");
    m_strFontName = Profile().GetProfileString("Draft Page", "Font Name", "isocpeur");
    m_bLayerDimension = static_cast<BOOL>(Profile().GetProfileInt("Draft Page", "LayerDimension", 1));
    // A grid step of 0 or less would draw a grid without end.
    m_strStepGrid = StoredNumberText("Draft Page", "Step Grid", 0.001, 1e6, "100");
    m_nSizeTextDefault = static_cast<UINT>(StoredInt("Draft Page", "SizeTextDefaut", 1, 100, 5));
    m_nSizeDimensText = static_cast<UINT>(StoredInt("Draft Page", "Size Dimens Text", 1, 100, 5));
    m_bHeightTextDimensAuto = static_cast<BOOL>(Profile().GetProfileInt("Draft Page", "Height Text Dimens Auto", 1));
    Publish();
}

void CDraftPage::SaveSettings()
{
    Profile().WriteProfileString("Draft Page", "Arrow Length", m_strArrowLength);
    Profile().WriteProfileString("Draft Page", "Font Name", m_strFontName);
    Profile().WriteProfileInt("Draft Page", "LayerDimension", m_bLayerDimension);
    Profile().WriteProfileString("Draft Page", "Step Grid", m_strStepGrid);
    Profile().WriteProfileInt("Draft Page", "SizeTextDefaut", static_cast<int>(m_nSizeTextDefault));
    Profile().WriteProfileInt("Draft Page", "Size Dimens Text", static_cast<int>(m_nSizeDimensText));
    Profile().WriteProfileInt("Draft Page", "Height Text Dimens Auto", m_bHeightTextDimensAuto);
}

// ---------------------------------------------------------------- view page

void CDrawingPage::DoDataExchange(CDataExchange* dx)
{
    // Nothing is published from this page: the members offered by ViewOptions take effect the next
    // time a view asks for them.
    DDX_Check(dx, 1080, m_bShowNames);
    DDX_Check(dx, 1264, m_bAutoTextHeight);
    DDX_Check(dx, 1269, m_bShowDimensions);
    DDX_Text(dx, 1275, m_strTextSize);
    DDX_Check(dx, 1307, m_bWheelReverse);
    DDX_Check(dx, 1352, m_bAxesLengthVariable);
    DDX_Check(dx, 1369, m_bShowTrajectory);
    DDX_Check(dx, 1370, m_bShowIdleTravel);
    DDX_Check(dx, 1436, m_bHideText);
    DDX_Check(dx, 1528, m_bMarkBackFaces);
    DDX_Check(dx, 1061, m_bDrawNormals);
    DDX_Text(dx, 1277, m_nWheelSpeed);
    // Each range check directly follows the exchange of its own field, as MFC's convention
    // requires; keep new fields out of the gap.
    DDV_MinMaxUInt(dx, m_nWheelSpeed, 7, 500);
    DDX_Text(dx, 1623, m_nRotateViewSpeed);
    DDV_MinMaxInt(dx, m_nRotateViewSpeed, 1, 1000);
}

bool CDrawingPage::OnInitDialog()
{
    auto* textSpin = DynamicDowncast<CSpinButtonCtrl>(GetDlgItem(1276));
    auto* wheelSpin = DynamicDowncast<CSpinButtonCtrl>(GetDlgItem(1278));
    // Both spin controls must be present and of the right class, or the page gives up before any
    // is set up.
    if (!textSpin || !wheelSpin) return false;
    textSpin->SetRange(1, 80);
    textSpin->SetPos(20);
    // The starting positions, 20 for the text and 50 for the wheel, match the defaults in
    // LoadSettings.
    wheelSpin->SetRange(1, 500);
    wheelSpin->SetPos(50);
    return CDialog::OnInitDialog();
}

void CDrawingPage::LoadSettings()
{
    const char* s = "Drawing Page";
    m_bShowNames = static_cast<BOOL>(Profile().GetProfileInt(s, "Name", 0));
    // Two entries have nearly the same name: "Text Size" holds the automatic height switch, while
    // "Size Text" holds the height itself, limited to 1..80.
    m_bAutoTextHeight = static_cast<BOOL>(Profile().GetProfileInt(s, "Text Size", 1));
    m_strTextSize = IntText(StoredInt(s, "Size Text", 1, 80, 20));
    m_bWheelReverse = static_cast<BOOL>(Profile().GetProfileInt(s, "Whell Revers", 0));
    // The limits are those DoDataExchange checks, so a speed the dialog accepted comes back
    // unchanged. A stored 3 is below 7 and becomes 50.
    m_nWheelSpeed = static_cast<UINT>(StoredInt(s, "Wheel Speed", 7, 500, 50));
    m_bAxesLengthVariable = static_cast<BOOL>(Profile().GetProfileInt(s, "Length Axis Var", 0));
    m_nRotateViewSpeed = StoredInt(s, "Rotate View Speed", 1, 1000, 50);
}

void CDrawingPage::SaveSettings()
{
    const char* s = "Drawing Page";
    Profile().WriteProfileInt(s, "Name", m_bShowNames);
    Profile().WriteProfileInt(s, "Text Size", m_bAutoTextHeight);
    Profile().WriteProfileString(s, "Size Text", m_strTextSize);
    // The entry name must match the one in LoadSettings letter for letter; changed on one side
    // only, the next load would find the default instead.
    Profile().WriteProfileInt(s, "Whell Revers", m_bWheelReverse);
    Profile().WriteProfileInt(s, "Wheel Speed", static_cast<int>(m_nWheelSpeed));
    Profile().WriteProfileInt(s, "Length Axis Var", m_bAxesLengthVariable);
    Profile().WriteProfileInt(s, "Rotate View Speed", m_nRotateViewSpeed);
}

// ---------------------------------------------------------------- the dialog

COptionSystem::COptionSystem() : CDialog(IDD_OPTIONS, nullptr) {}
COptionSystem::~COptionSystem() = default;

void COptionSystem::Load()
{
    // Works on the members alone, so the options are in force before the dialog has a window.
    m_PrintPage.LoadSettings();
    m_ModellPage.LoadSettings();
    m_DraftPage.LoadSettings();
    m_DrawingPage.LoadSettings();
}

void COptionSystem::Save()
{
    // Writes what the members hold; text typed but not yet taken by OK or Apply is not stored.
    m_PrintPage.SaveSettings();
    m_ModellPage.SaveSettings();
    m_DraftPage.SaveSettings();
    m_DrawingPage.SaveSettings();
}

bool COptionSystem::OnInitDialog()
{
    // The window may be made again after it was destroyed with the program's
    // main window; the pages are then made again too.
    if (m_wndTabs.GetSafeHwnd()) return true;
    m_bInitialised = true;
    CWnd* pane = GetDlgItem(ID_TAB_WINDOW);
    if (!pane) return false;
    m_wndTabs.Create(pane, ID_TAB_WINDOW, true);
    struct Page { CDialog* page; const char* label; UINT icon; };
    // The order of this list is the order of the tabs, so ActivateTab(0) below opens the print
    // page. The entries point at member pages and own nothing.
    for (const Page& p : {Page{&m_PrintPage, "Print", IDI_PRINT_PAGE}, Page{&m_ModellPage, "Modell", IDI_MODELL_PAGE},
                          Page{&m_DraftPage, "Draft", IDI_DRAFT_PAGE}, Page{&m_DrawingPage, "Picture", IDI_DRAWING_PAGE}}) {
        // The page becomes a child of the tab window before it is added, which is why m_wndTabs is
        // created first.
        p.page->CreateAsChild(&m_wndTabs);
        int index = m_wndTabs.AddTab(p.page, p.label);
        m_wndTabs.SetTabIcon(index, p.icon);
    }
    m_wndTabs.ActivateTab(0);
    return true;
}

void COptionSystem::Show()
{
    // An existing window is reused; a new one is made only on the first call or after the old one
    // was destroyed.
    if (!m_hWnd) {
        Create(nullptr);
    }
    // The controls show the members, not what was typed and cancelled.
    m_PrintPage.UpdateData(false);
    m_ModellPage.UpdateData(false);
    m_DraftPage.UpdateData(false);
    m_DrawingPage.UpdateData(false);
    ShowWindow(SW_SHOW);
    BringWindowToTop();
}

void COptionSystem::TakeValues()
{
    // A failed range check has been reported; the remaining pages still
    // take their values.
    m_PrintPage.UpdateData(true);
    m_ModellPage.UpdateData(true);
    // The old text is saved because UpdateData overwrites it. Only a changed text resets the grid,
    // so applying some other option leaves the step of the active document alone.
    const CString gridStep = m_DraftPage.m_strStepGrid;
    m_DraftPage.UpdateData(true);
    if (m_DraftPage.m_strStepGrid != gridStep) ApplyGridStepOption(m_DraftPage.m_strStepGrid);
    m_DrawingPage.UpdateData(true);
}

void COptionSystem::OnOK()
{
    TakeValues();
    EndDialog(IDOK);
}

// The members are left untouched, and the next Show puts them back into the controls. A chosen
// font or a typed grid step has already taken effect by then.
void COptionSystem::OnCancel() { EndDialog(IDCANCEL); }

void COptionSystem::OnApply()
{
    TakeValues();
    // Other documents are not redrawn here; just the active one shows the new values at once.
    if (CVexoApp* app = GetVexoApp())
        if (CDocument* doc = app->GetActiveDocument()) docbinding::RedrawActiveView(doc);
}

void COptionSystem::OnButton(UINT id)
{
    if (id == ID_APPLY) OnApply();
}
