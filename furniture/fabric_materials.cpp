// The named materials of the parts factory and the operations that dress
// figures and faces with them.
#include "furniture/fabric.h"

#include "document/figure.h"
#include "document/vexodoc.h"
#include "materials/material.h"
#include "platform/messages.h"
#include "solids/solid.h"
#include "surfaces/surface.h"

#include <memory>

namespace {

struct Rgba {
    float v[4];
};

struct MaterialRow {
    const char* name;
    Rgba ambient, diffuse, emission, specular;
    float shininess;
    float reflectivity;
    const char* texture;  // relative to the texture folder; null for none
};

constexpr Rgba kBlack{{0, 0, 0, 1}};
constexpr Rgba kBoardAmbient{{0.0990f, 0.0566f, 0.0321f, 1}};
constexpr Rgba kBoardDiffuse{{0.2510f, 0.2431f, 0.2157f, 1}};
constexpr Rgba kBoardSpecular{{0.5216f, 0.4644f, 0.4667f, 1}};
constexpr Rgba kStoneAmbient{{0.1405f, 0.1405f, 0.1405f, 1}};
constexpr Rgba kStoneDiffuse{{0.6108f, 0.6108f, 0.6108f, 1}};
constexpr Rgba kStoneSpecular{{0.7676f, 0.7568f, 0.7650f, 1}};

constexpr MaterialRow kSteel = {"Steel", kBlack, kBlack, kBlack, {{0.7806f, 0.7740f, 0.7523f, 1}}, 2.551f, 0, nullptr};

// The furniture set, in the order it is offered.
constexpr MaterialRow kFurnitureSet[] = {
    {"Боковина", kBoardAmbient, kBoardDiffuse, kBlack, kBoardSpecular, 12, 0, nullptr},
    {"Лицевая", kBoardAmbient, kBoardDiffuse, kBlack, kBoardSpecular, 12, 0, nullptr},
    {"Профиль", kBoardAmbient, kBoardDiffuse, kBlack, kBoardSpecular, 12, 0, nullptr},
    // The only see-through one: its specular alpha is below 1.
    {"Glass", {{0.0627f, 0.1361f, 0.1361f, 0.15f}}, {{0.4000f, 0.4431f, 0.6667f, 0.15f}}, {{0, 0, 0, 0.105f}},
     {{0.4471f, 0.4980f, 0.7412f, 0.15f}}, 4.21f, 0.1f, nullptr},
    {"ДВП", {{0.1059f, 0.0824f, 0.0784f, 1}}, {{0.2824f, 0.2431f, 0.2314f, 1}}, kBlack,
     {{0.4824f, 0.4644f, 0.4667f, 1}}, 12, 0, nullptr},
    {"Inside", {{0.3216f, 0.2549f, 0.1961f, 1}}, {{0.7490f, 0.6000f, 0.4588f, 1}}, kBlack,
     {{0.0784f, 0.0784f, 0.0471f, 1}}, 12, 0, nullptr},
    kSteel,
};

// The building set, in the order it is offered.
constexpr MaterialRow kBuildingSet[] = {
    {"Wood", {{0.2196f, 0.1333f, 0.0471f, 1}}, kBlack, kBlack, {{0.2745f, 0.2196f, 0.1373f, 1}}, 6, 0,
     "\\wood\\Oak Red FC.jpg"},
    kSteel,
    {"Brick", kStoneAmbient, kStoneDiffuse, kBlack, kStoneSpecular, 22.4324f, 0, "\\surfaces\\BRKWEA_B_4.jpg"},
    {"Concrete", kStoneAmbient, kStoneDiffuse, kBlack, kStoneSpecular, 22.4324f, 0,
     "\\surfaces\\Finishes.Painting.Paint.White.Flaking.jpg"},
};

// The name keeps its trailing blank: documents written elsewhere name it so.
constexpr MaterialRow kRoof = {"Roof", kStoneAmbient, kStoneDiffuse, kBlack, kStoneSpecular, 22.4324f, 0,
                               "\\natura\\Roof Tiles.jpg "};

constexpr MaterialRow kBronze = {"Bronze", {{0.0570f, 0.0396f, 0, 1}}, {{0.2223f, 0.1543f, 0, 1}}, kBlack,
                                 {{0.7143f, 0.6966f, 0.5566f, 1}}, 4.0816f, 0, nullptr};

// The document the parts go to; string 296 when there is none.
CVexoDoc* FabricDoc()
{
    CVexoDoc* doc = GetActiveDocumentForFigures();
    if (!doc) InfoBoxId(296);
    return doc;
}

// The row offered to the document: its own material of that name when it
// has one (left as it is), else the new one.
CMaterial* Offer(CVexoDoc* doc, const MaterialRow& row)
{
    auto material = std::make_unique<CMaterial>(row.ambient.v, row.diffuse.v, row.emission.v, row.shininess,
                                                row.specular.v);
    material->m_Reflectivity = row.reflectivity;
    if (row.texture) material->m_Texture.SetFileName(row.texture, 1);
    CMaterial* kept = doc->AddMaterialIfNew(row.name, material.get());
    if (kept == material.get()) material.release();
    return kept;
}

}  // namespace

void CFurnitureFabric::CreateDefaultMaterials()
{
    CVexoDoc* doc = FabricDoc();
    if (!doc) return;
    for (const MaterialRow& row : kFurnitureSet) Offer(doc, row);
}

void CFurnitureFabric::CreateBuildingMaterials()
{
    CVexoDoc* doc = FabricDoc();
    if (!doc) return;
    for (const MaterialRow& row : kBuildingSet) Offer(doc, row);
}

void CFurnitureFabric::CreateRoofMaterial()
{
    CVexoDoc* doc = FabricDoc();
    if (doc && !doc->FindMaterial(kRoof.name, 1)) Offer(doc, kRoof);
}

CMaterial* CFurnitureFabric::CreateBronzeMaterial()
{
    CVexoDoc* doc = FabricDoc();
    return doc ? Offer(doc, kBronze) : nullptr;
}

bool CFurnitureFabric::ApplyMaterial(CFigure* figure, const char* name)
{
    if (!figure || !name) return false;
    CVexoDoc* doc = FabricDoc();
    if (!doc) return false;
    CMaterial* material = doc->FindMaterial(name, 1);
    if (!material && CString(name) == kRoof.name) {
        CreateRoofMaterial();
        material = doc->FindMaterial(name, 1);
    }
    // A name no set holds applies nothing: the generator forgot its set.
    if (material) figure->SetMaterial(material);
    return true;
}

bool CFurnitureFabric::ApplyMaterialToFace(CSolid* solid, DWORD faceId, const char* name)
{
    if (!solid) return false;
    CVexoDoc* doc = FabricDoc();
    if (!doc) return false;
    CMaterial* material = doc->FindMaterial(name, 1);
    if (!material) {
        ErrorBox(FormatString("Not Found Material\n Name=%s", name ? name : ""));
        return false;
    }
    CSurface* face = solid->GetSurfaceById(faceId);
    if (!face) {
        ErrorBox("Surface by ID Not Foud!");
        return false;
    }
    face->SetMaterial(material);
    return true;
}

void CFurnitureFabric::SetTextureSize(CSolid* solid, double size)
{
    if (solid) solid->SetTextureMapping(static_cast<float>(size), 3);
}

void CFurnitureFabric::SetTextureAngle(CSolid* solid, double angle)
{
    if (!solid) return;
    for (int i = 0; i < solid->GetSurfaceCount(); ++i) SetFaceTextureAngle(solid->GetSurface(i), angle);
}

void SetFaceTextureAngle(CSurface* face, double angle)
{
    if (face) face->EditTextureMatrix(0.0, 0.0, 1.0, 1.0, angle);
}
