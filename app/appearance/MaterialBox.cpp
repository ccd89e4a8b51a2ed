/*
 * Shows a palette of materials as a grid of drawn balls and gives the clicked one to the box's
 * figures. The constructor lays out the swatches, loads their materials and then draws, in that
 * order, because the drawing reads both. Later a new palette or a click redraws the bitmap, and
 * the child image window copies it to the screen. A click also sets the material and colour of the
 * figures in m_Figures.
 */
#include "app/appearance/MaterialBox.h"

#include "document/figure.h"
#include "document/vexodoc.h"
#include "platform/profile.h"
#include "platform/winapp.h"

#include <algorithm>
#include <string>

namespace {

// The position here is also the combo box index and the row in m_Table, so the three must stay in
// step. The second name serves as both the folder and the file's base name.
constexpr PaletteName kPalettes[kPaletteCount] = {
    {"Artdeco", "artdeco"}, {"Autumn", "autumn"}, {"Glass", "glass"},       {"Metall", "metal"},
    {"Neon", "neon"},       {"Rococo", "rococo"}, {"Santafe", "santafe"},   {"Sheen", "sheen"},
    {"Silky", "silky"},     {"Spring", "spring"}, {"Summer", "summer"},     {"Tropical", "tropical"},
    {"Winter", "winter"},
};
// A step of 50 with balls 44 across leaves 6 pixels between neighbours.
constexpr int kSwatchStep = 50;
constexpr int kSwatchRadius = 22;

COLORREF ToColorRef(const float* c, float scale = 1.0f)
{
    // The scale darkens before the clamp: 0.5 at scale 0.6 gives 76.
    auto byte = [&](float v) { return std::clamp(static_cast<int>(v * scale * 255.0f), 0, 255); };
    return RGB(byte(c[0]), byte(c[1]), byte(c[2]));
}

}  // namespace

// The picture of the current palette; a click chooses a swatch.
class CPaletteImage : public CWnd {
public:
    explicit CPaletteImage(CMaterialBox* box) : m_pBox(box) {}
    void OnPaint(CDC* dc) override
    {
        dc->FillSolidRect(GetClientRect(), RGB(40, 40, 40));
        dc->BitBlt(0, 0, m_pBox->Picture());
    }
    void OnLButtonDown(UINT, CPoint p) override
    {
        // ChooseAt redraws the bitmap first, so the repaint asked for next shows the new frame.
        m_pBox->ChooseAt(p.x, p.y);
        Invalidate();
    }

private:
    // Not owned: the box deletes this window in its destructor.
    CMaterialBox* m_pBox;
};

const PaletteName* GetPaletteNames() { return kPalettes; }

CString GetPaletteFolder()
{
    std::string folder = GetInstallFolder().GetString();
    if (folder.size() > 250) folder.resize(250);
    // The slash is added only where it is lacking; an empty folder stays empty and gives the
    // relative path "materials/".
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return CString(folder + "materials/");
}

int PaletteFileSuffix(int swatch)
{
    // The suffixes are sorted as text, once, on first use. With eleven or more swatches the order
    // begins 0, 1, 10, so swatch 2 reads the file ending in .10.
    static const std::array<int, kPaletteSwatches> order = [] {
        std::array<int, kPaletteSwatches> o{};
        for (int i = 0; i < kPaletteSwatches; ++i) o[i] = i;
        std::sort(o.begin(), o.end(), [](int a, int b) { return std::to_string(a) < std::to_string(b); });
        return o;
    }();
    return swatch >= 0 && swatch < kPaletteSwatches ? order[swatch] : 0;
}

CMaterialBox::CMaterialBox(CWnd* parent) : CDialog(IDD, parent)
{
    LayoutSwatches();
    LoadAllPalettes();
    DrawPicture();
}

CMaterialBox::~CMaterialBox() { delete m_pImage; }

void CMaterialBox::LayoutSwatches()
{
    for (auto& palette : m_Table)
        for (int k = 0; k < kPaletteSwatches; ++k) {
            // Six swatches to a row, placed by their centres: swatch 8 is in column 2 of row 1, at
            // x 125 and y 75.
            palette[k].x = kSwatchStep / 2 + kSwatchStep * (k % 6);
            palette[k].y = kSwatchStep / 2 + kSwatchStep * (k / 6);
            palette[k].z = 0;
        }
}

bool CMaterialBox::LoadPalette(int palette)
{
    const CString folder = GetPaletteFolder();
    const char* base = kPalettes[palette].folder;
    for (int k = 0; k < kPaletteSwatches; ++k) {
        const CString path = folder + base + "/" + base + "." + std::to_string(PaletteFileSuffix(k)).c_str();
        // The first file that fails ends the palette; swatches read before it keep their
        // materials.
        if (m_Table[palette][k].material.ReadInventor(path.GetString()) != 0) return false;
    }
    return true;
}

void CMaterialBox::LoadAllPalettes()
{
    if (m_Loaded) return;
    // Set before the reading starts, so a failed load is not tried again. The loop stops at the
    // first palette that fails, and those after it are not read.
    m_Loaded = true;
    for (int i = 0; i < kPaletteCount; ++i)
        if (!LoadPalette(i)) break;
}

void CMaterialBox::DrawPicture()
{
    // Each swatch as a lit ball: its diffuse colour with a darker rim of its
    // ambient-lit side and a highlight of its specular colour.
    m_Picture.CreateBitmap(kPalettePicture, kPalettePicture, RGB(40, 40, 40));
    CDC dc(m_Picture);
    for (int k = 0; k < kPaletteSwatches; ++k) {
        const PaletteSwatch& s = m_Table[m_Palette][k];
        const int x = static_cast<int>(s.x), y = static_cast<int>(s.y);
        const float* d = s.material.m_Diffuse;
        dc.SelectPen(CPen(PS_SOLID, 1, ToColorRef(d, 0.5f)));
        dc.SelectBrush(ToColorRef(d, 0.6f));
        dc.Ellipse(CRect(x - kSwatchRadius, y - kSwatchRadius, x + kSwatchRadius, y + kSwatchRadius));
        dc.SelectPen(CPen(PS_SOLID, 1, ToColorRef(d)));
        dc.SelectBrush(ToColorRef(d));
        // The brighter ball is smaller and set towards the upper left, so the dark one beneath
        // shows mostly at the right and bottom.
        dc.Ellipse(CRect(x - kSwatchRadius + 3, y - kSwatchRadius + 2, x + kSwatchRadius - 5, y + kSwatchRadius - 6));
        float spot[3];
        // Diffuse 0.4 with specular 0.9 gives 0.2 + 0.54 = 0.74; the minimum holds bright sums at
        // 1.
        for (int c = 0; c < 3; ++c) spot[c] = std::min(1.0f, 0.5f * d[c] + 0.6f * s.material.m_Specular[c]);
        dc.SelectPen(CPen(PS_SOLID, 1, ToColorRef(spot)));
        dc.SelectBrush(ToColorRef(spot));
        dc.Ellipse(CRect(x - 11, y - 13, x - 3, y - 5));
        if (k == m_Chosen) {
            // The chosen swatch is framed so the user sees what OK takes.
            dc.SelectNullBrush();
            dc.SelectPen(CPen(PS_SOLID, 2, RGB(255, 255, 255)));
            dc.Rectangle(CRect(x - kSwatchStep / 2 + 1, y - kSwatchStep / 2 + 1, x + kSwatchStep / 2 - 1,
                               y + kSwatchStep / 2 - 1));
        }
    }
}

bool CMaterialBox::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(IDC_PALETTE))) {
        combo->ResetContent();
        for (const PaletteName& p : kPalettes) combo->AddString(p.title);
        combo->SetCurSel(m_Palette);
    }
    // The image window is made once; if the dialog is set up again, the existing one is kept.
    if (!m_pImage)
        if (CWnd* pane = GetDlgItem(IDC_PICTURE)) {
            m_pImage = new CPaletteImage(this);
            m_pImage->CreateChild(pane, IDC_PICTURE, CRect(0, 0, kPalettePicture, kPalettePicture));
        }
    return true;
}

void CMaterialBox::OnControlChange(UINT id)
{
    if (id != IDC_PALETTE) return;
    auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(IDC_PALETTE));
    // A negative index means nothing is selected, and the palette then stays.
    if (combo && combo->GetCurSel() >= 0) SelectPalette(combo->GetCurSel());
}

void CMaterialBox::SelectPalette(int palette)
{
    if (palette < 0 || palette >= kPaletteCount) return;
    // m_Chosen is kept, so the frame stays at the same place in the new palette. The figures
    // change only at the next click.
    m_Palette = palette;
    DrawPicture();
    if (m_pImage) m_pImage->Invalidate();
}

int CMaterialBox::ChooseAt(double x, double y)
{
    // The nearest centre wins, so a click in a gap or past the last ball still chooses one.
    // Squared distances are enough for comparing, and a tie keeps the lower index: a click at (50,
    // 25) takes swatch 0, not 1.
    int best = 0;
    double bestDistance = 0;
    for (int k = 0; k < kPaletteSwatches; ++k) {
        const PaletteSwatch& s = m_Table[m_Palette][k];
        const double d = (s.x - x) * (s.x - x) + (s.y - y) * (s.y - y);
        if (k == 0 || d < bestDistance) {
            best = k;
            bestDistance = d;
        }
    }
    m_Chosen = best;
    DrawPicture();
    ApplyToFigures();
    return best;
}

void CMaterialBox::ApplyToFigures()
{
    if (m_Figures.empty()) return;
    // The pointer leads into the box's own table, whose entries last as long as the box.
    CMaterial* chosen = &m_Table[m_Palette][m_Chosen].material;
    for (CFigure* f : m_Figures) {
        f->SetMaterial(chosen);
        // The figure's plain colour is set along with the material, so that it matches the diffuse
        // colour.
        f->SetColor(chosen->GetDiffuseColorRef());
    }
    if (CVexoDoc* doc = GetActiveDocumentForFigures()) doc->RedrawActiveView();
}
