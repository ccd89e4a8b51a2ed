// Wall and floor tiles: separate thin solids laid in the world XY plane
// from the origin, one tile, a block of four or a whole surface in a
// chessboard of one or two colours, each tile's texture turned by quarter
// turns so that neighbouring tiles do not repeat the same picture.
//
// A tile is a mesh solid: an a by b base and a top smaller by the thickness
// (set in by half of it on every side) at the height of the thickness.
#pragma once

#include "platform/cstring.h"

#include <vector>

class CMaterial;
class CSolid;
class CVexoDoc;

class CTiles {
public:
    enum Count { kOne = 0, kFour = 1, kFill = 2 };
    // Above this many tiles the user is asked first; above the second
    // bound they are refused (a solid each: the memory would run out).
    static constexpr double kAskAbove = 10000;
    static constexpr double kMostTiles = 1000000;

    // "Tile1" and "Tile2" of the document (any of its lists), made when
    // missing; null without a document.
    static CMaterial* GetTileMaterial1(CVexoDoc* doc);
    static CMaterial* GetTileMaterial2(CVexoDoc* doc);

    // How many tiles of the length (X) and width (Y) the surface takes
    // along X and along Y: the whole part of the surface over the step,
    // plus one (the last tile may reach past the edge); 0 for a step or a
    // surface size that leaves no room.
    static double Columns(double surface, double size, double gap);

    // Reads the texts: false (reported) for a tile size that is not
    // positive or more than kMostTiles tiles, or when the user declines to
    // lay more than kAskAbove.
    bool Validate();
    // Builds what m_TileCount says from the values Validate read; the tiles
    // made. The caller holds the undo group.
    int Build(CVexoDoc* doc);
    // Validate, then Build; 0 when refused.
    int Generate(CVexoDoc* doc) { return Validate() ? Build(doc) : 0; }

    // The block of four: tile 1 at the origin, 2 one X step on (turned
    // -90), 3 one Y step on (turned 90), 4 on both (turned 180).
    int LayTiles(CVexoDoc* doc, double length, double width, double thickness);
    // Rows 0..ny, columns 0..nx, each tile turned 90 (i + j) degrees.
    int FillSurface(CVexoDoc* doc, double length, double width, double thickness);

    // The dialog's values (texts read as C numbers when it builds).
    CString m_TileWidth = "400";
    CString m_TileLength = "400";
    CString m_TileThickness = "6";
    CString m_Gap = "2";
    int m_TwoColours = 1;
    CString m_SurfaceWidth = "2000";
    CString m_SurfaceLength = "3000";
    int m_TileCount = kFill;

    // The tiles of the last build, in the order they were laid.
    std::vector<CSolid*> m_LastTiles;

    // The sizes Validate read.
    double m_Length = 0, m_Width = 0, m_Thickness = 0;

private:
    // One tile added to the document at (x, y), dressed; null when refused.
    CSolid* AddTile(CVexoDoc* doc, double length, double width, double thickness, double x, double y, double angle,
                    CMaterial* material);
};
