// The tile generator.
#include "architecture/tile.h"

#include "document/vexodoc.h"
#include "materials/material.h"
#include "platform/messages.h"
#include "solids/solid.h"

#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

// Lays thin tile solids on a grid and dresses them in one or two shared materials. Validate turns
// the dialog texts into the m_ sizes and bounds the tile count; Build then reads those sizes, so
// it has to come second. Build empties m_LastTiles and hands over to a single AddTile, to LayTiles
// or to FillSurface, and each tile passes through AddTile, which gives it to the document and
// appends it to m_LastTiles.
struct TileColours {
    const char* name;
    float ambient[4], diffuse[4], emission[4], specular[4];
    float shininess;
    const char* texture;  // relative to the texture folder
};

// The glazes the two colours wear; their pictures have a mark in one
// corner, so that a tile's turn shows.
constexpr TileColours kTile1 = {"Tile1",
                                {0.1091f, 0.0258f, 0, 1},
                                {0.4545f, 0.1076f, 0, 1},
                                {0, 0, 0, 1},
                                {0.9515f, 0.7297f, 0, 1},
                                23.1818f,
                                "\\tiles\\Tile1.jpg"};
constexpr TileColours kTile2 = {"Tile2",
                                {0.2041f, 0.1297f, 0.0239f, 1},
                                {0.7959f, 0.5059f, 0.0933f, 1},
                                {0, 0, 0, 1},
                                {0.9235f, 0.4289f, 0.0064f, 1},
                                9.949f,
                                "\\tiles\\Tile2.jpg"};

// A material already in the document under this name wins and keeps its own colours; the values in
// c shape only a newly made one.
CMaterial* TileMaterial(CVexoDoc* doc, const TileColours& c)
{
    if (!doc) return nullptr;
    if (CMaterial* found = doc->FindMaterial(c.name, 0)) return found;
    auto material = std::make_unique<CMaterial>(c.ambient, c.diffuse, c.emission, c.shininess, c.specular);
    material->m_Texture.SetFileName(c.texture, 1);
    CMaterial* kept = doc->AddMaterialIfNew(c.name, material.get());
    // Ownership passes to the document only if it kept this very object; if it answers with
    // another one, the unique_ptr frees ours on return.
    if (kept == material.get()) material.release();
    return kept;
}

// Text that does not start with a number reads as 0, so a bad tile size fails the positive test in
// Validate, while a bad gap simply means no gap.
double Number(const CString& text) { return std::atof(text.GetString()); }

}  // namespace

CMaterial* CTiles::GetTileMaterial1(CVexoDoc* doc) { return TileMaterial(doc, kTile1); }
CMaterial* CTiles::GetTileMaterial2(CVexoDoc* doc) { return TileMaterial(doc, kTile2); }

double CTiles::Columns(double surface, double size, double gap)
{
    const double step = gap + size;
    // A step of nothing would give no end of tiles; a negative surface, or
    // one the step leaves behind, none at all.
    if (!(step > 0) || !std::isfinite(surface)) return 0;
    // With size 400 and gap 2 the step is 402: a surface of 3000 gives floor(7.46) + 1 = 8 tiles,
    // one of 2000 gives 5. A surface of 0 still gets one tile, and a negative one floors to -1 or
    // less and gets none.
    const double whole = std::floor(surface / step);
    return whole < 0 ? 0 : whole + 1;
}

// Expects a non-null doc; the callers here check it.
CSolid* CTiles::AddTile(CVexoDoc* doc, double length, double width, double thickness, double x, double y,
                        double angle, CMaterial* material)
{
    auto tile = std::make_unique<CSolid>();
    tile->m_CellFace.MakeFrustum(length, width, thickness);
    // An empty mesh is never offered to the document, and on either failure the unique_ptr still
    // owns the tile and deletes it.
    if (tile->m_CellFace.GetCellCount() == 0 || doc->AddFigure(tile.get(), 1) != 0) return nullptr;
    CSolid* added = tile.release();
    if (x != 0) added->Move(CPoint3d(1, 0, 0), x);
    if (y != 0) added->Move(CPoint3d(0, 1, 0), y);
    if (angle != 0) added->EditTextureMatrix(0, 0, 1, 1, angle);
    if (material) added->SetMaterial(material);
    m_LastTiles.push_back(added);
    return added;
}

int CTiles::LayTiles(CVexoDoc* doc, double length, double width, double thickness)
{
    if (!doc) return 0;
    CMaterial* first = GetTileMaterial1(doc);
    CMaterial* second = m_TwoColours ? GetTileMaterial2(doc) : first;
    const double dx = Number(m_Gap) + length, dy = Number(m_Gap) + width;
    struct Place {
        double x, y, angle;
        CMaterial* material;
    };
    // Equal colours lie on the diagonals; with one colour, second is the same material as first
    // and only the turns differ.
    const Place places[] = {{0, 0, 0, first}, {dx, 0, -90, second}, {0, dy, 90, second}, {dx, dy, 180, first}};
    int made = 0;
    for (const Place& p : places)
        if (AddTile(doc, length, width, thickness, p.x, p.y, p.angle, p.material)) ++made;
    return made;
}

int CTiles::FillSurface(CVexoDoc* doc, double length, double width, double thickness)
{
    if (!doc) return 0;
    const double gap = Number(m_Gap);
    const double columns = Columns(Number(m_SurfaceLength), length, gap);
    const double rows = Columns(Number(m_SurfaceWidth), width, gap);
    CMaterial* first = GetTileMaterial1(doc);
    CMaterial* second = m_TwoColours ? GetTileMaterial2(doc) : first;
    int made = 0;
    for (long i = 0; i < static_cast<long>(rows); ++i)
        for (long j = 0; j < static_cast<long>(columns); ++j) {
            // Even rows start with the first colour, odd ones with the second.
            CMaterial* material = (i + j) % 2 == 0 ? first : second;
            // The turn and the colour both follow i + j, so first-colour tiles are turned by 0 or
            // 180 and second-colour ones by 90 or 270: row 2, column 3 gives 450, hence 90.
            const double angle = std::fmod(90.0 * static_cast<double>(i + j), 360.0);
            if (AddTile(doc, length, width, thickness, static_cast<double>(j) * (gap + length),
                        static_cast<double>(i) * (gap + width), angle, material))
                ++made;
        }
    return made;
}

bool CTiles::Validate()
{
    m_Length = Number(m_TileLength);
    m_Width = Number(m_TileWidth);
    m_Thickness = Number(m_TileThickness);
    // Written as negated comparisons so that a NaN is refused too.
    if (!(m_Length > 0) || !(m_Width > 0) || !(m_Thickness > 0)) {
        ErrorBox("Недопустимые размеры плитки!");
        return false;
    }
    // One tile or a block of four needs no count check, and the surface texts are not read for
    // them.
    if (m_TileCount != kFill) return true;
    const double gap = Number(m_Gap);
    const double count = Columns(Number(m_SurfaceLength), m_Length, gap) * Columns(Number(m_SurfaceWidth), m_Width, gap);
    // Every tile is a solid of its own: very many of them take long to lay
    // and make the document heavy, so the user decides; far too many would
    // not fit in memory at all.
    if (count > kMostTiles) {
        ErrorBox(FormatString("Слишком много плиток: %.0f", count).GetString());
        return false;
    }
    // Exactly kAskAbove tiles are still laid without a question.
    if (count > kAskAbove) {
        const CString question = FormatString("Будет уложено %.0f плиток.\nПродолжить?", count);
        if (InfoBox(question.GetString(), MB_OKCANCEL | MB_ICONQUESTION) != IDOK) return false;
    }
    return true;
}

int CTiles::Build(CVexoDoc* doc)
{
    // Cleared before the document check, so even a build that makes nothing leaves no pointers
    // from the previous one; the list does not own its tiles.
    m_LastTiles.clear();
    if (!doc) return 0;
    switch (m_TileCount) {
    case kOne:
        return AddTile(doc, m_Length, m_Width, m_Thickness, 0, 0, 0, GetTileMaterial1(doc)) ? 1 : 0;
    case kFour:
        return LayTiles(doc, m_Length, m_Width, m_Thickness);
    case kFill:
        return FillSurface(doc, m_Length, m_Width, m_Thickness);
    default:
        return 0;
    }
}
