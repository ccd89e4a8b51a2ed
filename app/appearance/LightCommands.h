// Light sources and the construction grid in the shell: the light's
// property dialog, the command that places a new light (33213), the command
// that shows and hides the construction grid (33062), and what the light and
// grid figures ask of the program (their dialogs and the grid's step).
#pragma once

#include "platform/dialog.h"

class CLightSrc;
class CVexoDoc;

namespace cmd {
inline constexpr UINT kAddLight = 33213;
inline constexpr UINT kShowGrid = 33062;
inline constexpr UINT kEditLights = 33220;
}  // namespace cmd

// The light's dialog: colours, kind, cone angles, spot exponent, range,
// attenuation, size and shadow density. Made anew for each use.
class CLightSrcBox : public CDialog {
public:
    enum : UINT {
        IDD = 743,
        IDC_SPECULAR = 1718,
        IDC_OMNI = 1719,
        IDC_SPOT = 1720,
        IDC_DIR = 1721,
        IDC_CONE = 1722,
        IDC_DIFFUSE = 1725,
        IDC_AMBIENT = 1726,
        IDC_FALLOFF = 1727,
        IDC_EXPONENT = 1729,
        IDC_RANGE = 1732,
        IDC_CONSTANT = 1733,
        IDC_LINEAR = 1734,
        IDC_QUADRATIC = 1735,
        IDC_SIZE = 1742,
        IDC_SHADOW = 1752,
    };
    explicit CLightSrcBox(CWnd* parent = nullptr) : CDialog(IDD, parent) {}

    // The light's values into the dialog's fields.
    void LoadFrom(const CLightSrc& light);
    // The fields into the light (what OK does).
    void SaveTo(CLightSrc& light) const;
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    // A colour button opens the colour dialog for its colour.
    void OnButton(UINT id) override;

    COLORREF m_Specular = 0, m_Diffuse = 0, m_Ambient = 0;
    int m_Kind = 0;  // 0 omni, 1 spot, 2 directional
    int m_ConeAngle = 0, m_FalloffAngle = 0, m_SpotExponent = 0, m_Shadow = 0;
    CString m_Range, m_Constant, m_Linear, m_Quadratic, m_Size;

private:
    void ShowColours();
};

// The light's dialog over the light: true on OK, the light changed.
bool EditLightSrc(CLightSrc& light);

// Command 33213: asks for a point, makes a light there, opens its dialog,
// adds it (one undo step) and switches the view's light display on.
int CmdAddLight(CVexoDoc* doc);

// Command 33220: the selected lights edited together. The first one's
// dialog opens; on OK the others take its settings too, all in one undo
// step, and the selection is freed. The number of lights changed.
int CmdEditLights(CVexoDoc* doc);

// Registers 33213, 33220 and 33062 with the document and installs the light's and
// the grid's hooks into the program.
void RegisterLightCommands(CVexoDoc* doc);
