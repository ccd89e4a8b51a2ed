// The material editor (dialog 750 "Material Editor", command 33218): edits
// one material at a time (its ambient, diffuse and specular colours, its
// opacity, shininess and reflectivity, the black-is-transparent flag of its
// texture), makes document materials, reads and writes "*.mtl" files, takes
// materials from the palettes and the named colours, and gives the edited
// material to figures. Its upper part is the preview (CFrameMaterial with
// CViewMaterial) of the active document's materials; a click there chooses
// the material to edit.
//
// There is one editor for the whole program, made on first use and kept;
// it is modeless.
#pragma once

#include "document/command_protocol.h"
#include "geometry/partid.h"
#include "materials/material.h"
#include "platform/dialog.h"
#include "view3d/window/ViewMaterial.h"

#include <memory>
#include <vector>

class CColorMaterialBox;
class CFigure;
class CMaterialBox;
class CVexoDoc;

namespace cmd {
inline constexpr UINT kMaterialEditor = 33218;
}  // namespace cmd

class CMaterialEditor : public CDialog {
public:
    static constexpr UINT IDD = 750;
    static constexpr UINT IDC_PREVIEW = 1900;
    static constexpr UINT IDC_SPECULAR = 1718;
    static constexpr UINT IDC_DIFFUSE = 1725;
    static constexpr UINT IDC_AMBIENT = 1726;
    static constexpr UINT IDC_SHININESS = 1669;
    static constexpr UINT IDC_ALPHA = 1628;
    static constexpr UINT IDC_REFLECTORY = 1712;
    static constexpr UINT IDC_APPLY = 1757;
    static constexpr UINT IDC_NEW = 1758;
    static constexpr UINT IDC_OBJECT = 1759;
    static constexpr UINT IDC_TEXTURE = 1764;
    static constexpr UINT IDC_TRANSPARENT = 1766;
    static constexpr UINT IDC_BUMPING = 1767;
    static constexpr UINT IDC_FACE = 1768;
    static constexpr UINT IDC_LIBRARY = 1769;
    static constexpr UINT IDC_SCAN = 1822;
    static constexpr UINT IDC_EXPORT = 1834;
    static constexpr UINT IDC_IMPORT = 1835;
    static constexpr UINT IDC_COLOR = 1853;
    static constexpr int kPreviewSize = 260;

    CMaterialEditor();
    ~CMaterialEditor() override;

    bool OnInitDialog() override;
    void OnButton(UINT id) override;
    void OnControlChange(UINT id) override;
    void OnCancel() override;

    // The command: the selected figures become the ones "Apply" colours,
    // the selection empties, the editor shows and edits the material of
    // the preview's chosen cell (its own material for an empty cell).
    void ShowForSelection(CVexoDoc* doc);
    // Makes the material current (null: the editor's own) and shows it.
    void SetMaterial(CMaterial* material);
    CMaterial* GetCurrent() const { return m_Current; }
    // The current material takes the colours, shininess, reflectivity and
    // scheme fields of the given one but keeps its own id, part, name and
    // textures.
    void AssignKeepingIdentity(const CMaterial& source);

    // The buttons' work.
    void OnNew();
    void OnColor();
    void OnLibrary();
    void OnObject();
    void OnScan();
    void OnFace();
    void OnApply();
    void OnTransparent();
    void OnImport();
    void OnExport();
    // "...Texture" and "...Bumping": a file chosen in the texture box.
    void OnTextureFile(CTexture& texture);
    // The files behind Import and Export (0 on success, 1 on failure).
    int ImportFrom(const char* path);
    int ExportTo(const char* path);

    // The slider position that shows a value and the value a position
    // sets: the two are inverse, so a material is never changed by merely
    // showing it (an opaque material shows at the end of the alpha slider
    // and stays opaque).
    static int AlphaToSlider(float alpha);
    static float SliderToAlpha(int position);

    // A pick of the Object, Scan and Face commands: the figure under the
    // cursor of the document's view.
    void TakePickedFigure(CVexoDoc* doc, CFigure* figure, int kind);
    enum : int { kPickObject = 0, kPickScan = 1, kPickFace = 2 };

    // Figures that "Apply" gives the material to, by identity.
    struct FigureRef {
        CPartID part;
        DWORD id = 0;
    };
    const std::vector<FigureRef>& CollectedFigures() const { return m_Figures; }
    // A document closes: its figures and materials are no longer the
    // editor's to change.
    void DocumentClosing(CVexoDoc* doc);

    CMaterial m_Own;
    CFrameMaterial m_Frame;
    CViewMaterial& Preview() { return m_Frame.m_View; }

    // The one editor of the program; made when `make` and not yet there.
    static CMaterialEditor* Get(bool make = true);
    // Frees the editor (the program's end and tests).
    static void Destroy();

private:
    // Every change ends here: the preview and the active view redraw.
    void Changed();
    void ShowControls();
    // Gives the figures the current material and its diffuse colour, as
    // one undo step of their old attributes.
    void GiveToFigures(CVexoDoc* doc, const std::vector<CFigure*>& figures);
    void Remember(CFigure* figure);

    CMaterial* m_Current = &m_Own;
    std::vector<FigureRef> m_Figures;
    CVexoDoc* m_pFiguresDoc = nullptr;  // the document m_Figures belong to
    std::unique_ptr<CColorMaterialBox> m_ColorBox;
    std::unique_ptr<CMaterialBox> m_Library;
};

// Registers command 33218 on the document.
void RegisterMaterialCommands(CVexoDoc* doc);
// The active document the editor works on (null when there is none).
CVexoDoc* MaterialEditorDocument();
