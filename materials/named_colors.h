// The named-colour table of the colour/material dialog: the 140 web colour
// names with their standard values, in alphabetical order, and the simple
// material the dialog makes from one of them.
#pragma once

#include "platform/types.h"

class CMaterial;

struct NamedColor {
    const char* Name;
    DWORD Rgb;  // 0xRRGGBB: red in the high byte
};

constexpr int kNamedColorCount = 140;
// The table, kNamedColorCount entries from "aliceblue" to "yellowgreen".
const NamedColor* GetNamedColors();
// The entry of that name, null when there is none.
const NamedColor* FindNamedColor(const char* name);

// The material takes the colour's name and its diffuse red, green and blue
// (bytes / 255); ambient becomes 30/255 and specular 40/255 grey. Alphas,
// emission and shininess stay as they were.
void ApplyNamedColor(CMaterial& material, const NamedColor& color);
