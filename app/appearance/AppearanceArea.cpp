/*
 * Ties the light, texture, material and display commands into the shell through one table of
 * callbacks. Install sets the handlers shared by the whole program, and the register step adds the
 * commands of one document. The closing step tells the boxes and the material editor that a
 * document is going, and the exit step destroys the editor.
 */
#include "app/appearance/AppearanceArea.h"

#include "app/appearance/DisplayCommands.h"
#include "app/appearance/LightCommands.h"
#include "app/appearance/MaterialBoxes.h"
#include "app/appearance/MaterialEditor.h"
#include "app/appearance/TextureBox.h"
#include "app/boxes/MaterialChooser.h"
#include "app/shell/ObjectEditors.h"
#include "materials/color_scheme.h"

namespace {

// The project tree edits a colour scheme in its box; other areas' dialogs
// choose construction materials in the browser.
void Install()
{
    SetObjectEditor(RUNTIME_CLASS(CColorScheme), &EditColorScheme);
    SetConstructionMaterialChooser(&ChooseInConstructionBrowser);
}

void RegisterAppearanceCommands(CVexoDoc* doc)
{
    RegisterLightCommands(doc);
    RegisterTextureCommands(doc);
    RegisterMaterialCommands(doc);
    RegisterMaterialBoxCommands(doc);
    RegisterDisplayCommands(doc);
}

void DocumentClosing(CVexoDoc* doc)
{
    MaterialBoxesDocumentClosing(doc);
    TextureBoxesDocumentClosing(doc);
    // There may be no editor at this point, so the result is tested before use.
    if (CMaterialEditor* editor = CMaterialEditor::Get(false)) editor->DocumentClosing(doc);
}

void Exit() { CMaterialEditor::Destroy(); }

}  // namespace

// The entries go by position: each nullptr holds the place of a callback this area does without.
const AppArea kAppearanceArea = {
    "appearance", &Install, nullptr, &RegisterAppearanceCommands, nullptr, &DocumentClosing, nullptr, &Exit,
};
