// TextureParams: how one face of a solid wears its texture, kept while the
// solid is rebuilt from its history so that a face coming back with the
// same id gets its placement back. Never stored in a file.
#pragma once

#include "geometry/partid.h"
#include "platform/types.h"

#include <string>

struct TextureParams {
    DWORD FaceId = 0;
    // The texture placement of the face's cells: offsets, scales, angle.
    float OffsetX = 0.0f;
    float OffsetY = 0.0f;
    float ScaleX = 1.0f;
    float ScaleY = 1.0f;
    float Angle = 0.0f;
    std::string Name;
    // The solid's colour; only the first record of a solid carries it.
    DWORD Colour = 0;
    DWORD MaterialId = 0;
    CPartID MaterialPart;
    DWORD MapMode = 0;
    float MapSize = 0.0f;
};
