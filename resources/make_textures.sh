#!/bin/sh
# Remakes the default textures of data/texture (ImageMagick). The
# pictures are generated, so they are ours; seeds keep them reproducible.
set -e
cd "$(dirname "$0")/../data/texture"
mkdir -p wood stone brick fabric
wood() { convert -seed "$1" -size 256x256 plasma:fractal -colorspace gray -motion-blur "0x$2+90" -auto-level \
    -colorspace sRGB -type TrueColor +level-colors "$3","$4" -quality 85 "$5"; }
wood 7 50 '#5a3310' '#c8904a' wood/oak.jpg
wood 11 70 '#a0703a' '#f0d09a' wood/pine.jpg
convert -seed 3 -size 256x256 plasma:fractal -colorspace gray -auto-level -colorspace sRGB -type TrueColor \
    +level-colors '#403530','#c0b0a0' -quality 85 stone/granite.jpg
convert -seed 5 -size 256x256 plasma:fractal -colorspace gray -blur 0x3 -auto-level -colorspace sRGB -type TrueColor \
    +level-colors '#9a9aa8','#ffffff' -quality 85 stone/marble.jpg
convert -size 256x256 pattern:bricks -scale 400% -crop 256x256+0+0 +repage -type TrueColor \
    +level-colors '#d8d0c0','#a03020' -quality 85 brick/red.jpg
convert -size 256x256 pattern:bricks -scale 400% -crop 256x256+0+0 +repage -type TrueColor \
    +level-colors '#606060','#d8c080' -quality 85 brick/sand.jpg
convert -size 256x256 pattern:checkerboard -scale 200% -crop 256x256+0+0 +repage \
    +level-colors '#203a70','#c0d0f0' -quality 85 fabric/check.jpg
convert -size 256x256 pattern:hs_diagcross -scale 200% -crop 256x256+0+0 +repage \
    +level-colors '#204020','#a0c090' fabric/canvas.png

# The pictures the building materials of the parts factory name: oak for
# stairs and rails, weathered brick, flaking white paint for concrete and
# roof tiles.
mkdir -p surfaces natura
wood 17 60 '#b06a3c' '#ffd8a8' "wood/Oak Red FC.jpg"
convert -size 256x256 pattern:bricks -scale 400% -crop 256x256+0+0 +repage -type TrueColor \
    +level-colors '#c8c0b0','#8a4a30' \( -seed 21 -size 256x256 plasma:fractal -colorspace gray -blur 0x1 \) \
    -compose multiply -composite -quality 80 surfaces/BRKWEA_B_4.jpg
convert -seed 23 -size 256x256 plasma:fractal -colorspace gray -blur 0x2 -auto-level -threshold 55% \
    -colorspace sRGB -type TrueColor +level-colors '#a8a49c','#f4f2ee' -quality 80 \
    surfaces/Finishes.Painting.Paint.White.Flaking.jpg
convert -size 64x32 xc:'#a04028' -fill '#702818' -draw 'rectangle 0,28 63,31' -draw 'line 31,0 31,31' \
    -fill '#c05a38' -draw 'ellipse 15,14 12,10 180,360' -draw 'ellipse 47,14 12,10 180,360' \
    -write mpr:tile +delete -size 256x256 tile:mpr:tile -quality 80 "natura/Roof Tiles.jpg"

# The glazes of the tile generator's two colours: a crackled glaze with a
# flower in one corner, so that a tile turned by a quarter shows it.
mkdir -p tiles
glaze() {  # seed, dark, light, name
    convert -seed "$1" -size 256x256 plasma:fractal -colorspace gray -blur 0x4 -auto-level -colorspace sRGB \
        -type TrueColor +level-colors "$2","$3" -fill none -stroke "$2" -strokewidth 6 -draw 'rectangle 3,3 252,252' \
        -fill "$2" -stroke none -draw 'circle 48,48 48,30' -draw 'circle 24,48 24,40' -draw 'circle 48,24 56,24' \
        -fill "$3" -draw 'circle 48,48 48,40' -quality 85 "$4"
}
glaze 31 '#8a3a10' '#e8a070' tiles/Tile1.jpg
glaze 37 '#a07020' '#f8e0a8' tiles/Tile2.jpg
