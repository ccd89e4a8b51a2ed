// The picture of the material editor's preview, free of any window: the
// active document's own materials as a 3 x 3 grid of domes on a dark
// ground, one material per dome, the chosen cell's dome drawn 1.2 times
// larger. The window view (CViewMaterial) calls Render with its context
// current; tests call it inside an offscreen context.
//
// What a cell shows and what a click in it chooses come from one routine
// (MaterialOfCell), so the material picked is always the one drawn under
// the cursor.
#pragma once

#include "platform/types.h"

#include <vector>

class CMaterial;
class CVexoDoc;

class CMaterialPreview {
public:
    static constexpr int kColumns = 3;
    static constexpr int kRows = 3;
    static constexpr int kCells = kColumns * kRows;
    static constexpr double kSwatchRadius = 0.95;
    static constexpr double kSelectedScale = 1.2;

    CMaterialPreview();

    // The chosen cell (0..8, row-major) and the first material row shown.
    int m_Cell = 0;
    int m_FirstRow = 0;

    // The cell under a client point of a view width x height pixels (y
    // down); points on or past the last pixel stay in the last row and
    // column, so every point of the view answers a cell of the grid.
    static int CellAt(int x, int y, int width, int height);
    // The document-wide index of the material a cell shows.
    int IndexOfCell(int cell) const { return kColumns * (m_FirstRow + cell / kColumns) + cell % kColumns; }
    // The material drawn in the cell: one of the document's own materials,
    // or null for an empty cell (past the last one, or no document).
    CMaterial* MaterialOfCell(CVexoDoc* doc, int cell) const;
    // The wheel: a negative delta (toward the user) shows the next row,
    // a positive one the previous; never before the first row, never past
    // the row of the last material.
    void Scroll(CVexoDoc* doc, int delta);
    // Back to the first row with cell 0 chosen.
    void Reset()
    {
        m_Cell = 0;
        m_FirstRow = 0;
    }

    // One frame without swap into the current context's viewport of the
    // given size: clear, the grid lines, the document's lights, the swatches.
    void Render(CVexoDoc* doc, int width, int height) const;

    // Screen centre of a cell's dome in a view of the given size (pixels,
    // y down): where its picture is.
    static void CellCentre(int cell, int width, int height, int& x, int& y);

    // The dome: a band of arcs of radius kSwatchRadius from 170 to 10
    // degrees in the XY plane, turned about the X axis through half a turn,
    // as triangle strips of positions and outward normals.
    struct Mesh {
        int arcPoints = 0;  // points along one arc
        int turns = 0;      // arcs around the X axis
        std::vector<float> positions;  // xyz, arc by arc
        std::vector<float> normals;
        bool IsEmpty() const { return positions.empty(); }
    };
    const Mesh& Swatch() const { return m_Swatch; }
    const Mesh& SwatchSelected() const { return m_SwatchSelected; }

private:
    static Mesh BuildDome(double scale);
    Mesh m_Swatch;
    Mesh m_SwatchSelected;
};
