// The stored state of a 2D view: what a document file keeps of it right
// after the 3D view's state. The 2D view window embeds one and copies it in
// and out; the document uses a bare one when it has no 2D view open.
#pragma once

#include "platform/types.h"

class CArchive;

struct CView2dState {
    // Background colour (COLORREF, red in the low byte).
    COLORREF m_BackColor = 0xFFFFFF;
    // View origin in model millimetres.
    double m_OriginX = 0.0;
    double m_OriginY = 40.0;
    // View scale, screen millimetres per model millimetre; conversions use
    // the x scale, drawing the y scale, and every operation sets both.
    double m_ScaleX = 1.0;
    double m_ScaleY = 1.0;

    // WORD version (0 when stored, ignored when loaded), DWORD background,
    // doubles origin x, origin y, scale x, scale y: 38 bytes.
    void Serialize(CArchive& ar);

    static constexpr int kRecordSize = 38;
};
