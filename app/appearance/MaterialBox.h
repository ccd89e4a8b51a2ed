// The material palettes (dialog 137 "  Замена Материала"): 13 palettes of
// 36 ready-made materials read from Inventor material files in the install
// folder's "materials" folder. The user chooses a palette in the combo box
// and clicks a swatch of its picture; the caller takes the chosen material
// after OK. The material editor and the material manager each keep one box,
// made on first use; the palettes are read once per box.
#pragma once

#include "materials/material.h"
#include "platform/dialog.h"

#include <array>
#include <vector>

class CFigure;

struct PaletteSwatch {
    double x = 0, y = 0, z = 0;  // centre in the 300 x 300 picture
    CMaterial material;
};

constexpr int kPaletteCount = 13;
constexpr int kPaletteSwatches = 36;
constexpr int kPalettePicture = 300;

// Combo-box text and folder (and file base) name of each palette.
struct PaletteName {
    const char* title;
    const char* folder;
};
const PaletteName* GetPaletteNames();

// The folder of the palettes: the install folder (cut to 250 characters)
// and "materials/".
CString GetPaletteFolder();
// The suffix of the file that fills swatch k: the alphabetical order of the
// suffixes 0..35 (0, 1, 10, 11, ..., 19, 2, 20, ...).
int PaletteFileSuffix(int swatch);

class CPaletteImage;

class CMaterialBox : public CDialog {
public:
    static constexpr UINT IDD = 137;
    static constexpr UINT IDC_PALETTE = 1018;
    static constexpr UINT IDC_PICTURE = 1019;

    explicit CMaterialBox(CWnd* parent = nullptr);
    ~CMaterialBox() override;

    bool OnInitDialog() override;
    void OnControlChange(UINT id) override;

    // Reads every palette; the first file that cannot be read stops the
    // loading (its message is shown once) and later swatches keep the
    // default material. Runs at most once per box.
    void LoadAllPalettes();
    // Reads one palette; false at the first file that cannot be read.
    bool LoadPalette(int palette);

    // Palette and swatch choice.
    void SelectPalette(int palette);
    // The swatch of the current palette nearest to a picture point (the
    // first of equally near ones); it becomes the chosen one.
    int ChooseAt(double x, double y);
    int GetPalette() const { return m_Palette; }
    int GetChosen() const { return m_Chosen; }
    // The chosen swatch's material of the current palette (the caller
    // copies it).
    const CMaterial* GetChosenMaterial() const { return &m_Table[m_Palette][m_Chosen].material; }
    const PaletteSwatch& Swatch(int palette, int swatch) const { return m_Table[palette][swatch]; }

    // Figures a click gives the chosen material and its diffuse colour to.
    std::vector<CFigure*> m_Figures;
    void ApplyToFigures();

    // The picture of the current palette, drawn from its materials.
    const CBitmap& Picture() const { return m_Picture; }

private:
    void LayoutSwatches();
    void DrawPicture();

    std::array<std::array<PaletteSwatch, kPaletteSwatches>, kPaletteCount> m_Table;
    int m_Palette = 0;
    int m_Chosen = 0;
    bool m_Loaded = false;
    CBitmap m_Picture;
    CPaletteImage* m_pImage = nullptr;
};
