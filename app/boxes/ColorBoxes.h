// The colour dialogs: CColorBox, the platform's colour dialog with which the
// user picks an object or background colour, and CColorMaterialBox, which
// makes a simple material from one of the named colours for the material
// editor.
#pragma once

#include "materials/material.h"
#include "platform/dialog.h"
#include "platform/shell.h"

#include <functional>

struct NamedColor;

class CColorBox : public CColorDialog {
    DECLARE_DYNAMIC(CColorBox)
public:
    explicit CColorBox(COLORREF initial = 0, DWORD flags = 0, CWnd* parent = nullptr)
        : CColorDialog(initial, flags, parent)
    {
    }
};

class CColorMaterialBox : public CDialog {
    DECLARE_DYNAMIC(CColorMaterialBox)
public:
    enum : UINT { IDD = 826, IDC_COLOR_LIST = 1009 };

    explicit CColorMaterialBox(CWnd* owner = nullptr);

    // Where a double-clicked colour goes at once (the material editor
    // assigning it while keeping its material's identity).
    std::function<void(const CMaterial&)> m_Deliver;

    bool OnInitDialog() override;
    void OnOK() override;
    void OnListDblClk(UINT id) override;

    // One list entry per named colour, in table order, with the entry as
    // its item data.
    void FillList();
    // Takes the chosen entry's name and colour into the material; with the
    // flag set the owner receives the material at once. False when no entry
    // is chosen.
    bool TakeColor(bool deliver);
    // The material once an entry has been chosen, else null.
    const CMaterial* GetMaterial() const { return m_Chosen ? &m_Material : nullptr; }

    CString m_ColorName;
    COLORREF m_ColorRef = 0;

private:
    CMaterial m_Material;  // kept between uses of the box
    bool m_Chosen = false;
};
