/*
 * Keeps one knot box per mode, created when first shown and reused afterwards; modes outside the
 * range are ignored.
 */
#include "app/curves/KnotMarkers.h"

#include "app/boxes/MoveKnotsBox.h"

#include <new>

namespace {

CMoveKnotsBox* g_Boxes[3] = {nullptr, nullptr, nullptr};

// Turns a mode into its index, so mode 1 uses slot 0; -1 means no box.
int Slot(int mode) { return mode >= CMoveKnotsBox::MODE_MOVE && mode <= CMoveKnotsBox::MODE_ROTATE ? mode - 1 : -1; }

}  // namespace

CMoveKnotsBox* GetSpaceKnotsBox(int mode)
{
    const int slot = Slot(mode);
    return slot < 0 ? nullptr : g_Boxes[slot];
}

void ShowSpaceKnotsBox(int mode, DWORD mask)
{
    const int slot = Slot(mode);
    if (slot < 0) return;
    CMoveKnotsBox*& box = g_Boxes[slot];
    if (!box) {
        box = new (std::nothrow) CMoveKnotsBox;
        if (!box) return;
        box->m_3D = 1;
        box->m_Mode = mode;
        KeepKnotsBox(box);
    }
    box->ShowForMode(mask);
}
