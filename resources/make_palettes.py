#!/usr/bin/env python3
"""Writes the default material palettes: 13 folders of 36 Inventor material
files each under data/materials, named <palette>/<palette>.<n>.

Each palette spreads its 36 swatches over a hue range (six columns) and a
lightness range (six rows) with the palette's own shininess, specular
strength, emission and transparency. Run it again after changing a palette
below; the output is deterministic."""
import colorsys
import os

# name: (hue from, hue to (degrees), saturation, lightness low, high,
#        shininess 0..1, specular 0..1, emission share 0..1, transparency)
PALETTES = {
    "artdeco": (30, 60, 0.55, 0.15, 0.80, 0.60, 0.70, 0.0, 0.0),
    "autumn": (5, 45, 0.75, 0.20, 0.65, 0.25, 0.30, 0.0, 0.0),
    "glass": (160, 260, 0.45, 0.40, 0.85, 0.90, 0.95, 0.0, 0.55),
    "metal": (20, 220, 0.20, 0.25, 0.85, 0.85, 0.95, 0.0, 0.0),
    "neon": (0, 330, 1.00, 0.45, 0.65, 0.70, 0.80, 0.45, 0.0),
    "rococo": (300, 380, 0.45, 0.55, 0.90, 0.50, 0.60, 0.0, 0.0),
    "santafe": (10, 190, 0.55, 0.30, 0.70, 0.15, 0.20, 0.0, 0.0),
    "sheen": (0, 300, 0.40, 0.30, 0.75, 0.75, 0.85, 0.0, 0.0),
    "silky": (200, 340, 0.30, 0.50, 0.88, 0.55, 0.50, 0.0, 0.0),
    "spring": (60, 150, 0.60, 0.40, 0.85, 0.35, 0.40, 0.0, 0.0),
    "summer": (40, 220, 0.85, 0.40, 0.75, 0.45, 0.55, 0.0, 0.0),
    "tropical": (90, 330, 0.90, 0.30, 0.60, 0.50, 0.60, 0.0, 0.0),
    "winter": (190, 250, 0.35, 0.45, 0.95, 0.65, 0.75, 0.0, 0.0),
}


def material(h, s, l, shine, specular, emit, transparency):
    r, g, b = colorsys.hls_to_rgb((h % 360) / 360.0, l, s)
    amb = [c * 0.25 for c in (r, g, b)]
    sp = [specular * (0.6 + 0.4 * c) for c in (r, g, b)]
    em = [c * emit for c in (r, g, b)]
    lines = ["#Inventor V1.0 ascii", "", "Material {"]
    for key, rgb in (("ambientColor", amb), ("diffuseColor", (r, g, b)), ("specularColor", sp),
                     ("emissiveColor", em)):
        lines.append("%s\t %9.8f %9.8f %9.8f " % (key, *rgb))
    lines.append("shininess\t %9.8f " % shine)
    lines.append("transparency\t %9.8f " % transparency)
    lines.append("}")
    return "\n".join(lines) + "\n"


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "materials")
    for name, (h0, h1, s, l0, l1, shine, specular, emit, tr) in PALETTES.items():
        folder = os.path.join(root, name)
        os.makedirs(folder, exist_ok=True)
        # The program fills swatch k from the k-th file in the alphabetical
        # order of the suffixes (0, 1, 10, 11, ..., 9): write each swatch's
        # colour into that file so the picture runs in hue and lightness.
        suffixes = sorted((str(n) for n in range(36)))
        for k in range(36):
            column, row = k % 6, k // 6
            h = h0 + (h1 - h0) * column / 5.0
            l = l0 + (l1 - l0) * row / 5.0
            with open(os.path.join(folder, "%s.%s" % (name, suffixes[k])), "w", newline="\n") as f:
                f.write(material(h, s, l, shine, specular, emit, tr))


if __name__ == "__main__":
    main()
