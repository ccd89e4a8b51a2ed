/*
 * Places lights, edits them in a dialog, and gives the light and grid figures the functions they
 * call back into the program. Registration sets those hooks first and then binds the commands to a
 * document. Adding a light runs in two steps: the command opens the point box, and LightPlaced
 * makes the figure from the shared point. The dialog keeps its own copy of a light's values
 * between LoadFrom and SaveTo, so a light changes only after OK. Editing a selection runs that
 * dialog on a scratch light and then spreads the result within one undo group.
 */
#include "app/appearance/LightCommands.h"

#include "app/boxes/ColorBoxes.h"
#include "app/boxes/PointBox.h"
#include "app/boxes/ValueBoxes.h"
#include "app/shell/OptionSystem.h"
#include "app/shell/VexoApp.h"
#include "document/lightsrc.h"
#include "document/undo.h"
#include "document/vexodoc.h"
#include "platform/messages.h"
#include "view3d/core/grid3d.h"
#include "view3d/window/View3d.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr UINT kPromptAnchorPoint = 178;

// The clamp comes before the cast to BYTE: a channel of 1.5 gives 382 and is held at 255, where a
// bare cast would wrap it to 126. Truncation turns 0.5 into 127, which FromColorRef reads back as
// about 0.498.
COLORREF ToColorRef(const float* rgba)
{
    // Truncated, as the dialog has always shown them.
    const auto channel = [](float v) { return static_cast<BYTE>(std::clamp(static_cast<int>(v * 255), 0, 255)); };
    return RGB(channel(rgba[0]), channel(rgba[1]), channel(rgba[2]));
}

// The colour's channels into R, G and B; the alpha keeps its value.
void FromColorRef(COLORREF c, float* rgba)
{
    rgba[0] = GetRValue(c) / 255.0f;
    rgba[1] = GetGValue(c) / 255.0f;
    rgba[2] = GetBValue(c) / 255.0f;
}

// The width in the format pads on the left: 5 under "%8.1f" becomes "5.0" behind five blanks.
// SaveTo can still read it, because atof skips leading blanks.
CString Format(const char* format, double v)
{
    char text[64];
    std::snprintf(text, sizeof text, format, v);
    return text;
}

CString ColourText(const char* name, COLORREF c)
{
    char text[64];
    std::snprintf(text, sizeof text, "%s  %d %d %d", name, GetRValue(c), GetGValue(c), GetBValue(c));
    return text;
}

// The place of the new light, kept for the program's life like every
// command's inputs.
CPoint3d& LightPoint()
{
    // Static storage keeps the address given to the point box valid after the command has
    // returned, and offers the last point again next time.
    static CPoint3d point;
    return point;
}

void LightPlaced(int flag, CVexoDoc* doc, void*)
{
    // Only a zero flag makes a light; with any other value the document stays as it was.
    if (flag != 0 || !doc) return;
    auto* light = new CLightSrc(LightPoint());
    light->EditProperties();
    // A nonzero result means the document did not take the light, so it is still owned here and
    // must be deleted before any undo step is written for it.
    if (doc->AddFigure(light, 1) != 0) {
        delete light;
        return;
    }
    doc->WriteUndo(light, 2);
    // The call is a toggle, so it is made only while the lights are hidden; otherwise it would
    // switch them off.
    if (CView3d* view = FindView3d(doc); view && !view->m_ShowLights) view->ToggleLightDisplay();
    doc->RedrawActiveView();
}

// The grid's step lives as text in the drafting options, so the grid and the options page share
// one value.
CString GridStepText() { return g_OptionSystem.m_DraftPage.m_strStepGrid; }

void SetGridStepText(const CString& text) { g_OptionSystem.m_DraftPage.m_strStepGrid = text; }

// The caller's text is replaced only on OK; after Cancel it still holds the old step.
bool AskGridStep(CString& text)
{
    CValueBox box(text);
    if (RunModalBox(box) != IDOK) return false;
    text = box.m_Text;
    return true;
}

void InstallHooks()
{
    // The current light hooks are read first and one member is replaced, so that the others stay
    // as set. The grid hooks are filled from a new structure instead.
    CLightSrcHooks lights = GetLightSrcHooks();
    lights.editProperties = &EditLightSrc;
    SetLightSrcHooks(lights);
    CGridHooks grid;
    grid.stepText = &GridStepText;
    grid.setStepText = &SetGridStepText;
    grid.askStep = &AskGridStep;
    SetGridHooks(grid);
}

}  // namespace

void CLightSrcBox::LoadFrom(const CLightSrc& light)
{
    m_Specular = ToColorRef(light.m_Specular);
    m_Diffuse = ToColorRef(light.m_Diffuse);
    m_Ambient = ToColorRef(light.m_Ambient);
    m_ConeAngle = light.m_ConeAngle;
    m_FalloffAngle = light.m_FalloffAngle;
    m_SpotExponent = light.m_SpotExponent;
    // The spot bit is tested first, so a light with both bits shows as a spot; one with neither
    // shows as omni.
    m_Kind = (light.m_Kind & CLightSrc::kSpot) ? 1 : (light.m_Kind & CLightSrc::kDirectional) ? 2 : 0;
    m_Range = Format("%8.1f", light.m_Range);
    m_Constant = Format("%8.3f", light.m_ConstantAttenuation);
    m_Linear = Format("%8.6f", light.m_LinearAttenuation);
    m_Quadratic = Format("%8.6f", light.m_QuadraticAttenuation);
    m_Size = Format("%6.1f", light.m_Size);
    // The dialog shows the density in hundredths: 0.25 appears as 25, and SaveTo divides by 100
    // again.
    m_Shadow = static_cast<int>(light.m_ShadowDensity * 100);
}

void CLightSrcBox::SaveTo(CLightSrc& light) const
{
    // The order must match m_Kind and the radio buttons. An index outside 0 to 2, such as -1 for
    // no button chosen, falls back to omni.
    static constexpr DWORD kKinds[] = {CLightSrc::kOmni, CLightSrc::kSpot, CLightSrc::kDirectional};
    light.m_Kind = kKinds[m_Kind >= 0 && m_Kind < 3 ? m_Kind : 0];
    light.m_ConeAngle = m_ConeAngle;
    light.m_FalloffAngle = m_FalloffAngle;
    light.m_SpotExponent = m_SpotExponent;
    FromColorRef(m_Specular, light.m_Specular);
    FromColorRef(m_Diffuse, light.m_Diffuse);
    FromColorRef(m_Ambient, light.m_Ambient);
    // Text that is no number reads as 0.
    light.m_Range = static_cast<float>(std::atof(m_Range));
    light.m_ConstantAttenuation = static_cast<float>(std::atof(m_Constant));
    light.m_LinearAttenuation = static_cast<float>(std::atof(m_Linear));
    light.m_QuadraticAttenuation = static_cast<float>(std::atof(m_Quadratic));
    light.m_Size = static_cast<float>(std::atof(m_Size));
    light.m_ShadowDensity = m_Shadow / 100.0f;
}

bool CLightSrcBox::OnInitDialog()
{
    CDialog::OnInitDialog();
    ShowColours();
    return true;
}

void CLightSrcBox::ShowColours()
{
    SetDlgItemText(IDC_SPECULAR, ColourText("Specular", m_Specular));
    SetDlgItemText(IDC_DIFFUSE, ColourText("Diffuse", m_Diffuse));
    SetDlgItemText(IDC_AMBIENT, ColourText("Ambient", m_Ambient));
}

void CLightSrcBox::DoDataExchange(CDataExchange* dx)
{
    // The exchange names the first button of the group; m_Kind is the position of the checked one
    // counted from it.
    DDX_Radio(dx, IDC_OMNI, m_Kind);
    DDX_Text(dx, IDC_CONE, m_ConeAngle);
    DDX_Text(dx, IDC_FALLOFF, m_FalloffAngle);
    DDX_Text(dx, IDC_EXPONENT, m_SpotExponent);
    DDX_Text(dx, IDC_RANGE, m_Range);
    DDX_Text(dx, IDC_CONSTANT, m_Constant);
    DDX_Text(dx, IDC_LINEAR, m_Linear);
    DDX_Text(dx, IDC_QUADRATIC, m_Quadratic);
    DDX_Text(dx, IDC_SIZE, m_Size);
    DDX_Text(dx, IDC_SHADOW, m_Shadow);
}

void CLightSrcBox::OnButton(UINT id)
{
    // An id that is no colour button, such as OK, goes on to the base class. A chosen colour
    // changes only the dialog's field, so Cancel still drops it.
    COLORREF* colour = id == IDC_SPECULAR ? &m_Specular
                       : id == IDC_DIFFUSE ? &m_Diffuse
                       : id == IDC_AMBIENT ? &m_Ambient
                                           : nullptr;
    if (!colour) {
        CDialog::OnButton(id);
        return;
    }
    CColorBox box(*colour, 0, this);
    if (box.DoModal() != IDOK) return;
    *colour = box.GetColor();
    ShowColours();
}

bool EditLightSrc(CLightSrc& light)
{
    CLightSrcBox box;
    box.LoadFrom(light);
    if (RunModalBox(box) != IDOK) return false;
    box.SaveTo(light);
    return true;
}

int CmdAddLight(CVexoDoc* doc)
{
    if (!doc) return 1;
    doc->SetLastCommand(&CmdAddLight);
    // The command ends without a light of its own making; LightPlaced does the rest when the box
    // calls it.
    ShowPoint3dBox(&LightPoint(), doc, &LightPlaced);
    SetStatusTextId(kPromptAnchorPoint);
    return 0;
}

int CmdEditLights(CVexoDoc* doc)
{
    if (!doc) return 0;
    std::vector<CFigure*> figures;
    doc->GetSelectedFigures(figures);
    std::vector<CLightSrc*> lights;
    for (CFigure* f : figures)
        if (auto* light = DynamicDowncast<CLightSrc>(f)) lights.push_back(light);
    if (lights.empty()) return 0;
    // The first light's dialog is edited on a copy, so that Cancel leaves
    // every light as it was and writes no undo step.
    CLightSrc* first = lights.front();
    CLightSrc edited;
    edited.CopySettings(*first);
    edited.m_SpotExponent = first->m_SpotExponent;
    edited.m_ShadowDensity = first->m_ShadowDensity;
    if (!EditLightSrc(edited)) return 0;
    doc->BeginUndoGroup();
    for (CLightSrc* light : lights) {
        // The clone is taken before CopySettings, so that undo receives the light's old state.
        if (CFigure* copy = light->Clone(TRUE)) doc->UndoCollectChanged(copy);
        light->CopySettings(edited);
    }
    // The first light takes all of its dialog; the others its shared settings.
    first->m_SpotExponent = edited.m_SpotExponent;
    first->m_ShadowDensity = edited.m_ShadowDensity;
    doc->EndUndoGroup();
    doc->FreeSelected();
    doc->RedrawActiveView();
    return static_cast<int>(lights.size());
}

void RegisterLightCommands(CVexoDoc* doc)
{
    // The hooks serve the whole program, so they are set even when there is no document or its
    // commands are already bound.
    InstallHooks();
    // One command stands for the whole set: if it is present, all were bound earlier and must not
    // be bound twice.
    if (!doc || doc->HasCommand(cmd::kAddLight)) return;
    doc->OnCommand(cmd::kAddLight, [doc] { CmdAddLight(doc); });
    doc->OnCommand(cmd::kShowGrid, [doc] { ToggleDocumentGrid(doc); });
    doc->OnCommand(cmd::kEditLights, [doc] { CmdEditLights(doc); });
    doc->OnUpdateCommand(cmd::kEditLights, [doc](CCmdUI* ui) {
        // The selection is read afresh at each update; one light among other figures is enough to
        // enable the command.
        std::vector<CFigure*> figures;
        doc->GetSelectedFigures(figures);
        ui->Enable(std::any_of(figures.begin(), figures.end(),
                               [](CFigure* f) { return DynamicDowncast<CLightSrc>(f) != nullptr; }));
    });
    // The grid lies in the plane the view looks straight down on, so it is
    // offered only in work-plane mode.
    doc->OnUpdateCommand(cmd::kShowGrid, [doc](CCmdUI* ui) {
        CView3d* view = FindView3d(doc);
        ui->Enable(view && view->m_PlaneMode != 0);
        CGrid3D* grid = GetDocumentGrid(doc);
        ui->SetCheck(grid && grid->IsVisible() ? 1 : 0);
    });
}
