#!/usr/bin/env bash
# Draws the program's pictures with ImageMagick: toolbar icons named by
# command id (icons/) and images named by resource id (images/). The PNGs
# are kept in the repository; run this again after changing a drawing.
set -euo pipefail
cd "$(dirname "$0")"
mkdir -p icons images
F=DejaVu-Sans-Bold

icon() {  # id, then -draw primitives
    local id=$1; shift
    convert -size 24x24 xc:none -strokewidth 1.5 "$@" "icons/$id.png"
}
page='-fill white -stroke #3a4a66 -draw "polygon 5,2 15,2 20,7 20,22 5,22" -draw "polyline 15,2 15,7 20,7"'

icon 57600 -fill white -stroke '#3a4a66' -draw 'polygon 5,2 15,2 20,7 20,22 5,22' -draw 'polyline 15,2 15,7 20,7' -fill '#f2c12e' -stroke '#b8860b' -draw 'circle 18,18 22,18'
icon 57601 -fill '#f2c12e' -stroke '#a0760b' -draw 'polygon 2,6 9,6 11,8 21,8 21,20 2,20' -fill '#f8dc72' -draw 'polygon 5,11 23,11 20,20 2,20'
icon 57603 -fill '#3d68b5' -stroke '#213d70' -draw 'rectangle 3,3 21,21' -fill white -stroke none -draw 'rectangle 7,4 17,10' -fill '#cfd8e6' -draw 'rectangle 7,14 17,21' -fill '#213d70' -draw 'rectangle 13,5 15,9'
icon 57643 -fill none -stroke '#2a7a2a' -strokewidth 2.5 -draw 'path "M 7,9 C 12,3 22,6 19,15 C 17,20 11,20 9,18"' -fill '#2a7a2a' -stroke none -draw 'polygon 2,9 10,4 10,13'
icon 32814 -stroke '#30506e' -fill '#9cc3e6' -draw 'polygon 12,13 22,17 12,21 2,17' -fill '#c6def2' -draw 'polygon 12,8 22,12 12,16 2,12' -fill '#eef6fc' -draw 'polygon 12,3 22,7 12,11 2,7'
icon 57607 -fill white -stroke '#444' -draw 'rectangle 7,2 17,9' -fill '#9aa3ad' -draw 'roundrectangle 2,9 22,18 2,2' -fill white -draw 'rectangle 7,15 17,22' -stroke '#888' -draw 'line 9,18 15,18' -draw 'line 9,20 15,20'
icon 57609 -fill white -stroke '#3a4a66' -draw 'polygon 3,2 13,2 17,6 17,22 3,22' -fill '#d9ecff' -stroke '#224' -strokewidth 2 -draw 'circle 14,14 19,14' -draw 'line 18,18 22,22'
icon 32785 -fill none -stroke '#2b5d9b' -strokewidth 2 -draw 'rectangle 6,6 18,18' -draw 'line 2,2 6,6' -draw 'line 22,2 18,6' -draw 'line 2,22 6,18' -draw 'line 22,22 18,18'
icon 33014 -fill '#b9d3ef' -stroke '#2b5d9b' -draw 'rectangle 7,7 17,17' -fill none -strokewidth 1 -draw 'rectangle 2,2 22,22'
icon 32791 -fill '#e4f0fb' -stroke '#223' -strokewidth 2 -draw 'circle 10,10 17,10' -draw 'line 15,15 22,22' -strokewidth 1.8 -draw 'line 6,10 14,10' -draw 'line 10,6 10,14'
icon 32815 -fill '#e4f0fb' -stroke '#223' -strokewidth 2 -draw 'circle 10,10 17,10' -draw 'line 15,15 22,22' -fill '#223' -stroke none -draw 'circle 10,10 12,10'
icon 32816 -fill '#e4f0fb' -stroke '#223' -strokewidth 2 -draw 'circle 10,10 17,10' -draw 'line 15,15 22,22' -strokewidth 1.8 -draw 'line 6,10 14,10'
icon 32999 -fill none -stroke '#2a7a2a' -strokewidth 2.2 -draw 'arc 4,4 20,20 200 520' -fill '#2a7a2a' -stroke none -draw 'polygon 2,4 8,4 4,10'
icon 32907 -strokewidth 2 -stroke '#d02020' -draw 'line 6,18 21,18' -stroke '#209020' -draw 'line 6,18 16,9' -stroke '#2040d0' -draw 'line 6,18 6,2'
icon 32905 -fill none -stroke '#555' -draw 'polyline 2,20 8,8 15,16 22,4' -fill '#d02020' -stroke none -draw 'rectangle 0,18 4,22' -draw 'rectangle 6,6 10,10' -draw 'rectangle 13,14 17,18' -draw 'rectangle 20,2 24,6'
icon 33062 -fill none -stroke '#6a7d96' -strokewidth 1 -draw 'line 2,6 22,6' -draw 'line 2,12 22,12' -draw 'line 2,18 22,18' -draw 'line 6,2 6,22' -draw 'line 12,2 12,22' -draw 'line 18,2 18,22'
icon 32841 -stroke '#c01818' -strokewidth 3.5 -draw 'line 5,5 19,19' -draw 'line 19,5 5,19'
icon 32865 -fill '#f3d27a' -stroke '#7a5a10' -draw 'polygon 2,16 16,2 22,8 8,22' -stroke '#7a5a10' -draw 'line 6,12 9,15' -draw 'line 10,8 13,11' -draw 'line 14,4 17,7'
icon 32934 -fill none -stroke '#333' -strokewidth 2 -draw 'line 2,20 22,20' -draw 'line 4,20 20,4' -stroke '#d02020' -strokewidth 1.5 -draw 'arc 4,8 28,32 270 315'
icon 32913 -fill '#2b64c0' -stroke none -draw 'circle 12,12 12,1' -fill white -draw 'rectangle 10,10 14,19' -draw 'circle 12,6 12,4'
icon 32937 -fill '#d8dce2' -stroke '#444' -draw 'roundrectangle 4,1 20,23 2,2' -fill '#9fd39f' -draw 'rectangle 7,4 17,8' -fill '#444' -stroke none -draw 'rectangle 7,11 9,13' -draw 'rectangle 11,11 13,13' -draw 'rectangle 15,11 17,13' -draw 'rectangle 7,15 9,17' -draw 'rectangle 11,15 13,17' -draw 'rectangle 15,15 17,17' -draw 'rectangle 7,19 9,21' -draw 'rectangle 11,19 13,21' -draw 'rectangle 15,19 17,21'
icon 32891 -fill '#f1e3c8' -stroke '#8a6a3a' -draw 'ellipse 12,12 10,9 0,360' -stroke none -fill '#d02020' -draw 'circle 8,9 10,9' -fill '#20a020' -draw 'circle 13,7 15,7' -fill '#2040d0' -draw 'circle 17,11 19,11' -fill white -draw 'circle 10,16 12,16'
icon 32911 -stroke '#222' -strokewidth 1 -draw 'line 3,5 21,5' -strokewidth 2.5 -draw 'line 3,11 21,11' -strokewidth 4.5 -draw 'line 3,18 21,18'
icon 32955 -stroke '#222' -strokewidth 2 -draw 'line 3,5 21,5' -draw 'line 3,12 7,12' -draw 'line 10,12 14,12' -draw 'line 17,12 21,12' -draw 'line 3,19 4,19' -draw 'line 7,19 8,19' -draw 'line 11,19 12,19' -draw 'line 15,19 16,19' -draw 'line 19,19 20,19'
icon 57664 -fill '#2b64c0' -stroke none -draw 'circle 12,12 12,1' -fill white -font $F -pointsize 16 -gravity center -annotate +0+1 '?'
icon 32817 -fill white -stroke '#222' -draw 'polygon 6,2 6,20 10,16 13,22 16,21 13,15 19,15'
icon 32818 -stroke '#30506e' -fill '#c6def2' -draw 'polygon 12,11 22,15 12,19 2,15' -fill '#eef6fc' -draw 'polygon 12,5 22,9 12,13 2,9' -stroke '#d02020' -strokewidth 2 -draw 'line 19,2 19,8' -draw 'line 16,5 19,8' -draw 'line 22,5 19,8'
icon 32820 -fill '#d02020' -stroke '#801010' -draw 'polygon 8,2 16,2 22,8 22,16 16,22 8,22 2,16 2,8' -fill white -stroke none -draw 'rectangle 6,10 18,14'
icon 32825 -fill '#ffd64a' -stroke '#8a6a0a' -draw 'circle 12,12 12,2' -fill '#333' -stroke none -font $F -pointsize 15 -gravity center -annotate +0+1 '?'
icon 32903 -fill '#e9f2e0' -stroke '#4a7a2a' -draw 'rectangle 2,4 22,20' -fill '#4a7a2a' -stroke none -font $F -pointsize 10 -gravity center -annotate +0+0 '2D'
icon 32774 -fill '#e0ecf7' -stroke '#2b5d9b' -draw 'rectangle 2,4 22,20' -fill '#2b5d9b' -stroke none -font $F -pointsize 10 -gravity center -annotate +0+0 '3D'
icon 32837 -stroke '#2b5d9b' -strokewidth 2 -fill none -draw 'rectangle 2,12 10,20' -stroke '#d02020' -draw 'line 8,14 20,4' -fill '#d02020' -stroke none -draw 'polygon 22,2 14,4 20,10'
icon 32859 -fill '#2b5d9b' -stroke none -draw 'polygon 12,1 16,6 13,6 13,11 18,11 18,8 23,12 18,16 18,13 13,13 13,18 16,18 12,23 8,18 11,18 11,13 6,13 6,16 1,12 6,8 6,11 11,11 11,6 8,6'
icon 32870 -fill none -stroke '#2b5d9b' -strokewidth 2.2 -draw 'arc 3,3 21,21 30 330' -fill '#2b5d9b' -stroke none -draw 'polygon 16,1 22,8 14,9' -fill '#d02020' -draw 'circle 12,12 14,12'
icon 32894 -fill none -stroke '#8a3ab0' -strokewidth 2.2 -draw 'arc 3,3 21,21 30 330' -fill '#8a3ab0' -stroke none -draw 'polygon 16,1 22,8 14,9'
icon 32895 -fill '#9cc3e6' -stroke '#2b5d9b' -draw 'polygon 2,20 10,20 10,6' -fill '#e0ecf7' -draw 'polygon 22,20 14,20 14,6' -stroke '#d02020' -strokewidth 1 -draw 'line 12,2 12,22'
icon 32885 -fill none -stroke '#888' -draw 'rectangle 2,10 12,20' -fill '#9cc3e6' -stroke '#2b5d9b' -draw 'rectangle 2,2 22,20' -fill none -stroke '#d02020' -strokewidth 2 -draw 'line 12,12 20,4'
icon 32919 -fill '#9cc3e6' -stroke '#2b5d9b' -draw 'rectangle 1,8 6,15' -draw 'rectangle 9,8 14,15' -draw 'rectangle 17,8 22,15'
icon 32866 -fill '#9cc3e6' -stroke '#2b5d9b' -draw 'rectangle 4,4 11,11' -draw 'circle 16,16 20,16' -fill none -stroke '#333' -strokewidth 1 -draw 'rectangle 1,1 22,22'
icon 32783 -fill '#9cc3e6' -stroke '#2b5d9b' -draw 'rectangle 2,2 9,9' -draw 'circle 17,17 21,17' -fill none -stroke '#d02020' -strokewidth 1 -draw 'line 2,22 22,2'
icon 32863 -stroke '#333' -strokewidth 1 -draw 'line 12,2 12,22' -draw 'line 2,12 22,12' -fill '#d02020' -stroke none -draw 'circle 12,12 15,12'
icon 32792 -fill '#e0ecf7' -stroke '#2b5d9b' -draw 'rectangle 3,3 21,21' -fill '#2b5d9b' -stroke none -font $F -pointsize 11 -gravity center -annotate +0+0 'XY'
# The other standard views: a wire cube with the face looked at filled (the
# hidden faces of the back, left and bottom views show through the wires).
cube=(-fill none -stroke '#2b5d9b' -strokewidth 1 -draw 'rectangle 3,8 15,20' -draw 'rectangle 9,2 21,14'
      -draw 'line 3,8 9,2' -draw 'line 15,8 21,2' -draw 'line 15,20 21,14' -draw 'line 3,20 9,14')
view() {  # id, the filled face as a polygon
    icon "$1" -fill '#7aa7dc' -stroke none -draw "polygon $2" "${cube[@]}"
}
view 32823 '3,8 15,8 15,20 3,20'
view 32846 '9,2 21,2 21,14 9,14'
view 32830 '15,8 21,2 21,14 15,20'
view 32848 '3,8 9,2 9,14 3,20'
view 32845 '3,20 9,14 21,14 15,20'
# Views of the 2D toolbar: the same wire cube, the face looked at in amber.
view2() { icon "$1" -fill '#e0a040' -stroke none -draw "polygon $2" "${cube[@]}"; }
view2 33085 '3,8 9,2 21,2 15,8'
view2 33086 '15,8 21,2 21,14 15,20'
icon 32843 -fill none -stroke '#2b5d9b' -strokewidth 1.2 -draw 'polygon 12,2 22,8 22,18 12,22 2,18 2,8' -draw 'line 12,12 12,22' -draw 'line 12,12 2,8' -draw 'line 12,12 22,8'
icon 32842 -stroke '#2b5d9b' -strokewidth 1 -fill '#6f9fd6' -draw 'polygon 12,12 12,22 2,18 2,8' -fill '#a8c8ec' -draw 'polygon 12,12 22,8 22,18 12,22' -fill '#dcebfa' -draw 'polygon 12,2 22,8 12,12 2,8'
icon 32857 -stroke '#6a4a1a' -strokewidth 1 -fill '#c79a5a' -draw 'polygon 12,12 12,22 2,18 2,8' -fill '#e0b878' -draw 'polygon 12,12 22,8 22,18 12,22' -fill '#f1d7a8' -draw 'polygon 12,2 22,8 12,12 2,8' -stroke '#8a6a3a' -draw 'line 4,12 10,15' -draw 'line 14,15 20,12'
icon 33213 -fill '#ffe066' -stroke '#a08000' -draw 'circle 12,10 18,10' -fill '#888' -stroke '#444' -draw 'rectangle 9,16 15,21'
icon 33214 -fill '#fff2a8' -stroke '#a08000' -draw 'circle 12,12 17,12' -stroke '#e0a000' -strokewidth 1.5 -draw 'line 12,1 12,4' -draw 'line 12,20 12,23' -draw 'line 1,12 4,12' -draw 'line 20,12 23,12'
icon 33218 -fill '#c0392b' -stroke none -draw 'circle 8,8 13,8' -fill '#27ae60' -draw 'circle 16,8 21,8' -fill '#2980b9' -draw 'circle 12,16 17,16'
icon 33205 -fill '#223' -stroke none -draw 'rectangle 2,6 22,20' -fill '#88b8f0' -draw 'circle 12,13 17,13' -fill '#223' -draw 'rectangle 7,3 12,6'
icon 33000 -fill none -stroke '#333' -strokewidth 1.2 -draw 'line 5,4 5,20' -draw 'line 5,9 11,9' -draw 'line 5,15 11,15' -draw 'line 5,20 11,20' -fill '#9cc3e6' -stroke '#2b5d9b' -draw 'rectangle 2,1 8,5' -draw 'rectangle 12,7 20,11' -draw 'rectangle 12,13 20,17' -draw 'rectangle 12,18 20,22'
icon 33163 -stroke '#333' -strokewidth 1.2 -draw 'line 3,18 21,18' -draw 'line 3,14 3,22' -draw 'line 21,14 21,22' -fill '#333' -stroke none -draw 'polygon 3,18 8,16 8,20' -draw 'polygon 21,18 16,16 16,20' -font $F -pointsize 9 -gravity north -annotate +0+1 '3D'
icon 33024 -fill none -stroke '#2b5d9b' -strokewidth 2 -draw 'circle 12,12 21,12' -fill '#d02020' -stroke none -draw 'circle 12,12 13.5,12'
icon 33173 -fill '#d02020' -stroke '#801010' -draw 'circle 12,12 16,12'
icon 32950 -fill none -stroke '#2b5d9b' -strokewidth 2 -draw 'rectangle 3,6 21,18'
icon 32941 -fill '#222' -stroke none -font DejaVu-Serif-Bold -pointsize 18 -gravity center -annotate +0+1 'T'
icon 32939 -stroke '#333' -strokewidth 1.2 -draw 'line 3,14 21,14' -draw 'line 3,8 3,20' -draw 'line 21,8 21,20' -fill '#333' -stroke none -draw 'polygon 3,14 8,12 8,16' -draw 'polygon 21,14 16,12 16,16'
icon 32940 -stroke '#333' -strokewidth 1.2 -draw 'line 10,3 10,21' -draw 'line 4,3 16,3' -draw 'line 4,21 16,21' -fill '#333' -stroke none -draw 'polygon 10,3 8,8 12,8' -draw 'polygon 10,21 8,16 12,16'
icon 33041 -stroke '#2b5d9b' -strokewidth 2 -draw 'line 2,12 22,12' -draw 'line 12,2 12,22' -stroke '#d02020' -strokewidth 2.5 -draw 'line 15,9 21,15' -draw 'line 21,9 15,15'

# Commands whose abbreviated tips read alike on one bar get pictures of what
# they do.
# A quarter turn: the arrow runs against the clock, or with it.
icon 33233 -fill '#9cc3e6' -stroke '#2b5d9b' -strokewidth 1 -draw 'rectangle 8,10 16,18' -fill none -stroke '#d02020' -strokewidth 2 -draw 'arc 4,3 20,19 200 340' -fill '#d02020' -stroke none -draw 'polygon 1,10 8,8 3,15'
icon 33234 -fill '#9cc3e6' -stroke '#2b5d9b' -strokewidth 1 -draw 'rectangle 8,10 16,18' -fill none -stroke '#d02020' -strokewidth 2 -draw 'arc 4,3 20,19 200 340' -fill '#d02020' -stroke none -draw 'polygon 23,10 16,8 21,15'
# Texture from a file: a brick pattern; text: a letter with a caret.
icon 32860 -fill '#c8643c' -stroke '#7a3418' -strokewidth 1 -draw 'rectangle 2,3 22,21' -draw 'line 2,9 22,9' -draw 'line 2,15 22,15' -draw 'line 9,3 9,9' -draw 'line 17,3 17,9' -draw 'line 5,9 5,15' -draw 'line 13,9 13,15' -draw 'line 20,9 20,15' -draw 'line 9,15 9,21' -draw 'line 17,15 17,21'
icon 33211 -fill '#222' -stroke none -font DejaVu-Sans-Bold -pointsize 15 -gravity center -annotate -3+0 'Аб' -stroke '#d02020' -strokewidth 1.5 -draw 'line 21,4 21,20'
# Dimensions: along a slanted edge, at right angles to an edge, across a
# circle, and a dimension being moved.
icon 32944 -stroke '#555' -strokewidth 1.5 -draw 'line 3,21 15,9' -stroke '#2b5d9b' -strokewidth 1.2 -draw 'line 8,12 18,2' -fill '#2b5d9b' -stroke none -draw 'polygon 8,12 9,7 13,11' -draw 'polygon 18,2 13,3 17,7'
icon 33003 -stroke '#555' -strokewidth 1.5 -draw 'line 2,20 22,20' -draw 'line 12,20 12,6' -stroke '#2b5d9b' -strokewidth 1.2 -draw 'line 17,3 17,20' -fill '#2b5d9b' -stroke none -draw 'polygon 17,3 15,8 19,8' -draw 'polygon 17,20 15,15 19,15'
icon 33087 -fill none -stroke '#555' -strokewidth 1.5 -draw 'circle 12,12 21,12' -stroke '#2b5d9b' -strokewidth 1.2 -draw 'line 6,18 18,6' -fill '#2b5d9b' -stroke none -draw 'polygon 5,19 6,13 11,18' -draw 'polygon 19,5 13,6 18,11'
icon 32961 -stroke '#333' -strokewidth 1.2 -draw 'line 3,18 21,18' -draw 'line 3,14 3,22' -draw 'line 21,14 21,22' -fill '#333' -stroke none -draw 'polygon 3,18 8,16 8,20' -draw 'polygon 21,18 16,16 16,20' -stroke '#d02020' -strokewidth 2 -draw 'line 12,14 12,4' -fill '#d02020' -stroke none -draw 'polygon 12,1 8,6 16,6'
# Rectangle and straight line of the 2D toolbar.
icon 33090 -fill '#e9f2e0' -stroke '#2a7a2a' -strokewidth 2 -draw 'rectangle 3,6 21,18' -fill '#d02020' -stroke none -draw 'rectangle 1,4 5,8' -draw 'rectangle 19,16 23,20'
icon 33091 -stroke '#2a7a2a' -strokewidth 2 -draw 'line 3,20 21,4' -fill '#d02020' -stroke none -draw 'circle 3,20 5,20' -draw 'circle 21,4 23,4'
# Scaling along two axes (one arrow each way) and with the mouse (a
# diagonal drag from a corner).
icon 33039 -fill '#9cc3e6' -stroke '#2b5d9b' -strokewidth 1 -draw 'rectangle 2,10 12,20' -stroke '#d02020' -strokewidth 1.8 -draw 'line 12,15 20,15' -draw 'line 7,10 7,3' -fill '#d02020' -stroke none -draw 'polygon 23,15 18,12 18,18' -draw 'polygon 7,0 4,5 10,5'
icon 32987 -fill '#9cc3e6' -stroke '#2b5d9b' -strokewidth 1 -draw 'rectangle 2,10 12,20' -fill none -stroke '#888' -draw 'rectangle 2,4 18,20' -fill white -stroke '#222' -draw 'polygon 14,6 14,17 17,14 19,19 21,18 19,13 23,13'
# Parallel lines: through a point, and at a distance.
icon 33180 -stroke '#555' -strokewidth 1.5 -draw 'line 2,20 16,6' -stroke '#2a7a2a' -strokewidth 2 -draw 'line 8,22 22,8' -fill '#d02020' -stroke none -draw 'circle 15,15 17.5,15'
icon 33176 -stroke '#555' -strokewidth 1.5 -draw 'line 2,14 14,2' -stroke '#2a7a2a' -strokewidth 2 -draw 'line 10,22 22,10' -stroke '#d02020' -strokewidth 1.2 -draw 'line 8,8 16,16' -fill '#d02020' -stroke none -draw 'polygon 7,7 8,12 12,8' -draw 'polygon 17,17 12,16 16,12'
# Circles tangent to two circles and to two lines.
icon 33189 -fill none -stroke '#555' -strokewidth 1.2 -draw 'circle 5,17 9,17' -draw 'circle 19,17 23,17' -stroke '#2a7a2a' -strokewidth 2 -draw 'circle 12,9 19,9'
icon 33194 -stroke '#555' -strokewidth 1.5 -draw 'line 2,22 22,22' -draw 'line 2,22 2,2' -fill none -stroke '#2a7a2a' -strokewidth 2 -draw 'circle 10,14 17,14'

# Pictures of the 2D modelling panel's buttons (images named by resource id):
# the source curve in blue, what the command makes or changes in red.
pic() {  # id, then -draw primitives
    local id=$1; shift
    convert -size 24x24 xc:none -fill none -strokewidth 1.5 "$@" "images/$id.png"
}
B=(-stroke '#2b5d9b'); R=(-stroke '#d02020'); K=(-fill '#d02020' -stroke none)
pic 697 "${B[@]}" -draw 'path "M 3,20 C 6,2 18,2 21,20"' -strokewidth 1 -stroke '#888' -draw 'polyline 3,20 6,4 18,4 21,20' "${K[@]}" -draw 'rectangle 5,3 7,5' -draw 'rectangle 17,3 19,5'
pic 291 "${B[@]}" -draw 'path "M 2,18 C 7,2 12,22 22,6"' "${K[@]}" -draw 'circle 2,18 3,18' -draw 'circle 9,11 10,11' -draw 'circle 15,14 16,14' -draw 'circle 22,6 23,6'
pic 193 "${B[@]}" -draw 'polyline 2,20 8,6 14,16 22,4' "${K[@]}" -draw 'rectangle 1,19 3,21' -draw 'rectangle 7,5 9,7' -draw 'rectangle 13,15 15,17' -draw 'rectangle 21,3 23,5'
pic 243 "${B[@]}" -draw 'ellipse 12,12 10,6 0,360' "${K[@]}" -draw 'circle 12,12 13,12'
pic 699 "${B[@]}" -draw 'arc 3,3 21,21 200 340' "${K[@]}" -draw 'circle 12,12 13,12' -draw 'circle 4,15 5,15' -draw 'circle 20,15 21,15'
pic 661 "${B[@]}" -draw 'arc 3,3 21,21 190 350' "${K[@]}" -draw 'circle 3,13 4,13' -draw 'circle 12,3 13,3' -draw 'circle 21,13 22,13'
pic 416 "${B[@]}" -draw 'path "M 2,12 C 6,2 10,2 12,12"' "${R[@]}" -draw 'polyline 12,12 15,20 19,20 22,12' -stroke '#555' -strokewidth 1 -draw 'line 10,18 14,14'
pic 698 "${B[@]}" -draw 'path "M 2,16 C 5,6 8,20 11,10 C 14,2 17,22 22,8"' -fill '#555' -stroke none -draw 'polygon 18,2 22,2 22,6'
pic 180 "${B[@]}" -draw 'polyline 2,20 8,8 22,8' "${R[@]}" -draw 'polyline 6,22 11,12 22,12'
pic 237 "${B[@]}" -draw 'line 2,6 22,6' "${R[@]}" -draw 'line 2,9 22,18'
pic 314 -stroke '#2b5d9b' -draw 'rectangle 3,3 21,21' -stroke '#d02020' -strokewidth 1 -draw 'line 3,9 9,3' -draw 'line 3,15 15,3' -draw 'line 3,21 21,3' -draw 'line 9,21 21,9' -draw 'line 15,21 21,15'
pic 353 "${B[@]}" -draw 'polyline 2,12 12,6 22,12' "${R[@]}" -draw 'polyline 2,7 12,1 22,7' -draw 'polyline 2,17 12,11 22,17' -draw 'line 22,7 22,17'
pic 188 "${B[@]}" -draw 'line 2,16 11,8' "${R[@]}" -draw 'line 13,8 22,16' "${K[@]}" -draw 'circle 12,8 14,8'
pic 187 "${B[@]}" -draw 'line 3,12 21,12' -fill '#d02020' -stroke none -draw 'polygon 2,12 8,8 8,16' -fill none -stroke '#999' -strokewidth 1 -draw 'polygon 22,12 16,8 16,16'
pic 186 "${B[@]}" -draw 'polyline 2,20 10,10 22,18' -stroke '#999' -strokewidth 1 -draw 'polyline 2,20 10,16 22,18' "${K[@]}" -draw 'rectangle 8,8 12,12' -fill '#555' -draw 'polygon 10,2 7,6 13,6'
pic 195 "${B[@]}" -draw 'polyline 2,20 12,8 22,18' "${K[@]}" -draw 'rectangle 10,6 14,10' -fill '#555' -font $F -pointsize 9 -annotate +14+22 'E'
pic 344 "${B[@]}" -draw 'polyline 2,20 8,12 14,16 22,8' "${K[@]}" -draw 'rectangle 6,10 10,14' -draw 'rectangle 12,14 16,18' "${R[@]}" -strokewidth 1 -draw 'line 8,6 18,2' -fill '#d02020' -draw 'polygon 18,2 14,1 15,5'
pic 183 "${B[@]}" -draw 'line 2,18 22,8' "${K[@]}" -draw 'rectangle 10,11 14,15' -fill '#d02020' -font $F -pointsize 10 -annotate +14+9 '+'
pic 204 "${B[@]}" -draw 'line 2,20 22,4' "${K[@]}" -draw 'rectangle 10,10 14,14' "${R[@]}" -strokewidth 1 -draw 'line 16,6 20,3' -draw 'line 8,18 4,21'
pic 182 "${B[@]}" -draw 'polyline 2,18 12,8 22,18' -stroke '#c01818' -strokewidth 2.5 -draw 'line 8,4 16,12' -draw 'line 16,4 8,12'
pic 231 "${B[@]}" -draw 'line 2,12 12,12' -stroke '#333' -draw 'line 20,2 20,22' "${R[@]}" -draw 'line 12,12 14,12' -draw 'line 16,12 18,12'
pic 203 "${B[@]}" -draw 'line 2,12 13,12' "${R[@]}" -draw 'line 13,12 22,12' -fill '#d02020' -stroke none -draw 'polygon 22,12 17,9 17,15'
pic 206 "${B[@]}" -draw 'line 4,22 4,12' -draw 'line 12,4 22,4' "${R[@]}" -draw 'arc 4,4 20,20 180 270'
pic 207 "${B[@]}" -draw 'line 4,22 4,12' -draw 'line 12,4 22,4' "${R[@]}" -draw 'line 4,12 12,4'
pic 254 "${B[@]}" -draw 'line 4,22 4,12' -draw 'line 12,4 22,4' "${R[@]}" -draw 'arc 4,4 20,20 180 270' -stroke '#555' -strokewidth 1 -draw 'line 12,12 6,6' -fill '#555' -font $F -pointsize 8 -annotate +13+20 'R'
pic 255 "${B[@]}" -draw 'line 4,22 4,12' -draw 'line 12,4 22,4' -stroke '#999' -strokewidth 1 -draw 'arc 4,4 20,20 180 270' -stroke '#c01818' -strokewidth 2 -draw 'line 14,14 22,22' -draw 'line 22,14 14,22'
pic 230 "${B[@]}" -draw 'rectangle 4,4 20,20' "${K[@]}" -draw 'circle 20,12 22,12' -fill '#555' -draw 'polygon 20,4 16,1 16,7'
pic 315 "${B[@]}" -draw 'arc 3,5 21,23 180 360' -fill '#d02020' -stroke none -draw 'polygon 21,14 18,8 24,9'
pic 701 -stroke '#8a6a3a' -fill '#f1d7a8' -draw 'rectangle 8,2 16,8' -draw 'rectangle 2,8 22,16' -draw 'rectangle 8,16 16,22'
pic 702 -stroke '#8a6a3a' -fill '#f1d7a8' -draw 'rectangle 2,2 22,22' -fill '#c79a5a' -draw 'rectangle 4,4 11,11' -draw 'rectangle 13,4 20,11' -draw 'rectangle 4,13 11,20'
pic 225 "${B[@]}" -draw 'line 2,20 22,4' "${R[@]}" -strokewidth 1 -draw 'circle 5,18 7,18' -draw 'circle 12,12 14,12' -draw 'circle 19,6 21,6'
pic 706 -stroke '#555' -strokewidth 1 -draw 'rectangle 2,2 22,22' "${B[@]}" -draw 'ellipse 12,12 6,5 0,360'
pic 703 -fill '#b9d3ef' -stroke '#2b5d9b' -draw 'rectangle 2,6 14,18' -draw 'rectangle 10,2 22,14' -fill none -stroke '#d02020' -draw 'polyline 2,6 10,6 10,2 22,2 22,14 14,14 14,18 2,18 2,6'
pic 704 -fill '#b9d3ef' -stroke '#2b5d9b' -draw 'polygon 2,6 10,6 10,14 14,14 14,18 2,18' -fill none -stroke '#999' -strokewidth 1 -draw 'rectangle 10,2 22,14'
pic 201 "${B[@]}" -draw 'polyline 2,16 10,8' "${R[@]}" -draw 'polyline 14,8 22,16' -stroke '#555' -strokewidth 1 -draw 'line 12,2 12,22'

# Pictures of the surfaces page's buttons: the surface made in violet, the
# curves it is made of in blue, what changes in red.
S=(-fill '#d9bfe6' -stroke '#7a4a8a' -strokewidth 1)
pic 285 "${S[@]}" -draw 'polygon 3,18 9,6 21,6 15,18' "${B[@]}" -draw 'line 3,18 15,18' -draw 'line 9,6 21,6'
pic 286 "${S[@]}" -draw 'path "M 3,16 C 6,10 10,10 13,16 L 21,8 C 18,2 14,2 11,8 Z"' "${B[@]}" -draw 'path "M 3,16 C 6,10 10,10 13,16"' "${R[@]}" -strokewidth 1 -draw 'line 13,16 21,8'
pic 287 "${S[@]}" -draw 'path "M 2,20 C 8,14 16,14 22,20"' -fill none -stroke '#d02020' -strokewidth 1.5 -draw 'path "M 2,12 C 8,6 16,6 22,12"'
pic 288 "${S[@]}" -draw 'rectangle 2,14 12,22' -draw 'rectangle 14,2 22,12' -fill none "${R[@]}" -draw 'path "M 12,14 C 12,12 14,12 14,12"' -draw 'arc 8,4 22,18 90 180'
pic 289 "${S[@]}" -draw 'polygon 2,18 8,6 12,6 12,18' -fill '#b9d3ef' -stroke '#2b5d9b' -draw 'polygon 12,18 12,6 16,6 22,18'
pic 290 "${S[@]}" -draw 'ellipse 12,6 8,3 0,360' -draw 'polygon 4,6 20,6 20,18 4,18' -draw 'ellipse 12,18 8,3 0,180' "${R[@]}" -strokewidth 1 -draw 'line 12,1 12,23'
pic 295 "${S[@]}" -draw 'path "M 2,20 C 4,4 20,4 22,20 Z"' -stroke '#7a4a8a' -draw 'line 2,20 22,20'
# The punch dialog's sketch: the dome over its base with its three sizes.
convert -size 96x72 xc:none -fill '#d9bfe6' -stroke '#7a4a8a' -strokewidth 1.5 -draw 'path "M 8,56 C 14,14 70,14 76,56 Z"' -draw 'line 8,56 76,56' -fill none -stroke '#2b5d9b' -strokewidth 1 -draw 'line 8,64 76,64' -draw 'line 84,56 84,25' -draw 'line 76,56 92,44' -fill '#2b5d9b' -stroke none -font DejaVu-Sans -pointsize 10 -annotate +38+72 'L' -annotate +86+40 'H' -annotate +88+58 'B' images/294.png
pic 333 "${S[@]}" -draw 'path "M 3,20 C 6,14 10,14 13,20 L 21,4 C 18,-2 14,-2 11,4 Z"' "${B[@]}" -draw 'path "M 3,20 C 6,14 10,14 13,20"' -draw 'path "M 7,12 C 10,6 14,6 17,12"' -draw 'path "M 11,4 C 14,-2 18,-2 21,4"'
pic 334 "${S[@]}" -draw 'polygon 2,16 8,8 22,8 16,16' "${R[@]}" -draw 'line 12,12 12,2' -draw 'polyline 9,5 12,2 15,5'
pic 484 "${S[@]}" -draw 'polygon 2,20 8,4 22,4 16,20' "${R[@]}" -draw 'line 1,12 23,12'
pic 486 "${S[@]}" -draw 'polygon 2,20 8,4 22,4 16,20' -fill white "${R[@]}" -strokewidth 1 -draw 'ellipse 12,12 4,3 0,360'
pic 490 "${S[@]}" -draw 'path "M 2,10 C 8,4 14,16 22,8 L 22,14 C 14,22 8,10 2,16 Z"' "${B[@]}" -strokewidth 1 -draw 'path "M 2,13 C 8,7 14,19 22,11"'
pic 508 "${S[@]}" -draw 'path "M 2,20 C 6,4 18,4 22,20 Z"' "${B[@]}" -fill none -draw 'line 2,20 22,20' -draw 'path "M 2,20 C 6,4 18,4 22,20"'
pic 510 "${S[@]}" -draw 'polygon 3,20 9,8 21,8 15,20' "${R[@]}" -draw 'line 9,8 13,2' -draw 'line 21,8 23,2'
pic 511 "${S[@]}" -draw 'polygon 2,20 2,8 12,8 12,20' -fill '#f2c8c8' -stroke '#d02020' -draw 'polygon 12,20 12,8 22,8 22,20'
pic 512 "${S[@]}" -draw 'polygon 4,20 2,4 22,4 20,20' "${B[@]}" -draw 'line 2,4 4,20' -draw 'line 22,4 20,20' "${R[@]}" -strokewidth 1 -draw 'line 2,4 22,4' -draw 'line 4,20 20,20'
pic 513 "${S[@]}" -draw 'polygon 2,20 6,12 22,12 18,20' -fill '#f2c8c8' -stroke '#d02020' -draw 'polygon 8,16 8,4 18,4 18,16'
pic 516 "${S[@]}" -draw 'polygon 4,20 2,4 22,4 20,20' "${B[@]}" -draw 'line 2,4 22,4' -draw 'line 4,20 20,20' "${R[@]}" -strokewidth 1 -draw 'line 12,4 12,20'
pic 519 -fill '#b9d3ef' -stroke '#2b5d9b' -strokewidth 1 -draw 'polygon 2,10 10,4 22,4 22,16 14,22 2,22' "${S[@]}" -fill '#d9bfe6' -draw 'polygon 2,10 14,10 14,22 2,22'
pic 555 -fill '#b9d3ef' -stroke '#2b5d9b' -strokewidth 1 -draw 'path "M 2,20 C 6,4 18,4 22,20 Z"' "${R[@]}" -draw 'line 12,20 12,6'
pic 577 "${S[@]}" -draw 'polygon 2,20 8,4 22,4 16,20' "${R[@]}" -draw 'path "M 5,12 C 10,6 14,18 19,12"'
pic 579 "${S[@]}" -draw 'polygon 2,20 8,4 22,4 16,20' "${B[@]}" -strokewidth 1 -draw 'line 5,12 19,12' -draw 'line 5,20 12,4' -draw 'line 12,20 19,4'
pic 799 "${S[@]}" -draw 'path "M 2,18 C 8,10 16,10 22,4 L 22,10 C 16,16 8,16 2,22 Z"' "${B[@]}" -draw 'path "M 2,20 C 8,12 16,12 22,7"'
# Pictures of the 3D-lines page's buttons: lines and points in space, the
# source in blue, what the command makes in red; planes in grey.
P=(-fill '#e4e8ee' -stroke '#8a96a8' -strokewidth 1)
pic 223 "${B[@]}" -strokewidth 1 -draw 'line 12,2 12,8' -draw 'line 12,16 12,22' -draw 'line 2,12 8,12' -draw 'line 16,12 22,12' "${K[@]}" -draw 'circle 12,12 14,12'
pic 657 "${P[@]}" -draw 'polygon 4,8 16,2 20,16 8,22' "${B[@]}" -draw 'line 2,20 22,4' "${K[@]}" -draw 'circle 12,12 14,12'
pic 658 "${B[@]}" -draw 'path "M 2,20 C 8,2 14,2 22,10"' -draw 'path "M 2,6 C 8,22 16,22 22,14"' "${K[@]}" -draw 'circle 12,12 14,12'
pic 659 "${P[@]}" -draw 'path "M 2,18 C 8,12 16,12 22,18 L 22,22 L 2,22 Z"' "${R[@]}" -draw 'line 12,14 12,2' "${K[@]}" -draw 'circle 12,14 14,14'
pic 660 "${P[@]}" -draw 'path "M 2,18 C 8,12 16,12 22,18 L 22,22 L 2,22 Z"' "${B[@]}" -draw 'path "M 4,2 C 8,8 10,14 14,22"' "${K[@]}" -draw 'circle 11,15 13,15'
pic 395 "${R[@]}" -draw 'line 4,20 20,4' "${K[@]}" -draw 'rectangle 2,18 6,22' -draw 'rectangle 18,2 22,6'
pic 387 "${P[@]}" -draw 'polygon 2,6 14,2 14,18 2,22' -draw 'polygon 10,8 22,4 22,20 10,22' "${R[@]}" -draw 'line 12,2 12,22'
pic 328 "${P[@]}" -draw 'polygon 2,12 12,8 22,12 12,16' "${B[@]}" -draw 'path "M 2,6 C 8,2 16,2 22,6"' -draw 'path "M 2,18 C 8,22 16,22 22,18"' "${R[@]}" -draw 'ellipse 12,12 9,3 0,360'
pic 329 "${B[@]}" -draw 'path "M 2,8 C 8,4 16,4 22,8"' -stroke '#6a7d96' -draw 'path "M 8,2 C 4,8 4,16 8,22"' "${R[@]}" -draw 'path "M 5,5 C 8,10 12,14 18,18"'
pic 573 -fill '#c6d6ea' -stroke '#2b5d9b' -strokewidth 1 -draw 'polygon 4,8 14,8 14,20 4,20' -draw 'polygon 4,8 10,3 20,3 14,8' -draw 'polygon 14,8 20,3 20,15 14,20' "${R[@]}" -draw 'path "M 2,14 C 8,10 14,16 22,10"'
pic 662 -fill '#c6d6ea' -stroke '#2b5d9b' -strokewidth 1 -draw 'rectangle 6,4 18,20' "${R[@]}" -draw 'line 3,8 21,8' -draw 'line 3,12 21,12' -draw 'line 3,16 21,16'
pic 331 "${P[@]}" -draw 'polygon 2,4 22,4 22,20 2,20' "${R[@]}" -draw 'path "M 8,4 C 6,10 10,14 8,20"' -draw 'path "M 15,4 C 13,10 17,14 15,20"'
pic 330 "${P[@]}" -draw 'polygon 2,16 14,12 22,16 10,21' "${B[@]}" -draw 'path "M 4,4 C 8,2 14,6 18,3"' -stroke '#999' -strokewidth 1 -draw 'line 6,4 6,16' -draw 'line 16,4 16,15' "${R[@]}" -draw 'path "M 4,16 C 8,14 14,18 18,15"'
pic 571 "${B[@]}" -draw 'line 2,20 10,20' -draw 'arc 6,12 18,28 270 360' "${R[@]}" -draw 'line 10,20 22,20' -stroke '#999' -strokewidth 1 -draw 'line 12,12 22,4'
pic 572 "${B[@]}" -draw 'path "M 2,20 C 6,6 16,6 22,14"' "${R[@]}" -draw 'line 3,4 21,14' "${K[@]}" -draw 'circle 12,9 14,9'
pic 569 "${P[@]}" -draw 'polygon 2,16 12,12 22,16 12,20' "${R[@]}" -draw 'line 12,16 12,2' "${K[@]}" -draw 'circle 12,16 13.5,16'
pic 332 -fill '#c6d6ea' -stroke '#6a7d96' -strokewidth 1 -draw 'path "M 2,18 C 6,10 16,10 22,18 L 22,8 C 16,2 6,2 2,8 Z"' "${R[@]}" -strokewidth 2 -draw 'path "M 2,18 C 6,10 16,10 22,18"'
pic 679 -fill '#c6d6ea' -stroke '#6a7d96' -strokewidth 1 -draw 'arc 2,2 14,22 90 270' "${B[@]}" -draw 'arc 4,4 12,20 100 260' "${R[@]}" -draw 'line 12,4 22,4' -draw 'line 12,20 22,20' -draw 'line 22,4 22,20'
pic 680 "${B[@]}" -strokewidth 1 -draw 'line 4,20 22,20' -draw 'line 4,20 4,2' "${R[@]}" -draw 'line 4,20 18,6' -stroke '#555' -strokewidth 1 -draw 'arc -6,10 14,30 300 360'
pic 184 "${B[@]}" -draw 'line 2,18 12,12' -stroke '#999' -strokewidth 1 -draw 'line 12,12 22,6' "${P[@]}" -draw 'polygon 10,2 14,2 14,22 10,22' "${K[@]}" -draw 'circle 12,12 13.5,12'

# Images: the program icon, the splash picture, the About picture and the
# icons of the option pages.
convert -size 64x64 xc:none -fill '#2b5d9b' -draw 'roundrectangle 2,2 61,61 10,10' \
    -fill '#dcebfa' -draw 'polygon 32,8 54,20 32,32 10,20' -fill '#9cc3e6' -draw 'polygon 10,20 32,32 32,56 10,44' \
    -fill '#6f9fd6' -draw 'polygon 54,20 54,44 32,56 32,32' images/128.png
convert -size 560x300 gradient:'#1d3d6b-#4f86c6' \
    -fill '#dcebfa' -stroke '#0e2445' -strokewidth 2 -draw 'polygon 460,60 540,105 460,150 380,105' \
    -fill '#9cc3e6' -draw 'polygon 380,105 460,150 460,240 380,195' -fill '#6f9fd6' -draw 'polygon 540,105 540,195 460,240 460,150' \
    -stroke none -fill white -font $F -pointsize 64 -annotate +40+130 'Vexo' \
    -font DejaVu-Sans -pointsize 17 -annotate +44+170 'САПР для дома, мебели и производства' \
    -pointsize 14 -fill '#dcebfa' -annotate +44+270 'Version 3.0.1' images/105.png
convert images/105.png -resize 320x200 images/349.png
convert -size 16x16 xc:none -fill white -stroke '#444' -draw 'rectangle 4,1 12,6' -fill '#9aa3ad' -draw 'rectangle 1,6 15,12' -fill white -draw 'rectangle 4,10 12,15' images/301.png
convert -size 16x16 xc:none -stroke '#2b5d9b' -strokewidth 1 -fill '#6f9fd6' -draw 'polygon 8,8 8,15 1,12 1,5' -fill '#a8c8ec' -draw 'polygon 8,8 15,5 15,12 8,15' -fill '#dcebfa' -draw 'polygon 8,1 15,5 8,8 1,5' images/303.png
convert -size 16x16 xc:none -fill white -stroke '#444' -draw 'rectangle 1,1 14,14' -draw 'rectangle 8,10 14,14' -draw 'line 3,4 11,4' images/305.png
convert -size 16x16 xc:none -fill '#e0ecf7' -stroke '#2b5d9b' -draw 'rectangle 1,2 14,13' -stroke '#d02020' -draw 'line 4,10 11,10' -stroke '#209020' -draw 'line 4,10 4,4' images/307.png
# The layer list's switches: shown, hidden, selectable, not selectable.
convert -size 16x16 xc:none -fill white -stroke '#333' -draw 'ellipse 8,8 7,4 0,360' -fill '#2b5d9b' -stroke none -draw 'circle 8,8 10,8' images/170.png
convert -size 16x16 xc:none -fill none -stroke '#999' -draw 'ellipse 8,8 7,4 0,360' -stroke '#c01818' -strokewidth 1.5 -draw 'line 2,14 14,2' images/171.png
convert -size 16x16 xc:none -fill white -stroke '#222' -draw 'polygon 4,1 4,14 7,11 9,15 11,14 9,10 13,10' images/172.png
convert -size 16x16 xc:none -fill none -stroke '#555' -strokewidth 1.5 -draw 'arc 4,1 12,11 180 360' -fill '#d4a017' -stroke '#6a5000' -strokewidth 1 -draw 'rectangle 3,7 13,15' images/174.png

# Pictures of the solid page's buttons: the block and the cylinder.
pic 491 -stroke '#3a4a66' -fill '#b08faf' -draw 'polygon 3,9 14,9 14,21 3,21' -fill '#d3bcd2' -draw 'polygon 3,9 9,3 20,3 14,9' -fill '#8f6f8e' -draw 'polygon 14,9 20,3 20,15 14,21'
pic 284 -stroke '#3a4a66' -fill '#b08faf' -draw 'rectangle 5,6 19,19' -fill '#8f6f8e' -draw 'ellipse 12,19 7,3 0,180' -fill '#d3bcd2' -draw 'ellipse 12,6 7,3 0,360'

# Pictures of the solid page's buttons: extrusion of a sketch, revolution
# of a contour, a solid stitched of surfaces.
pic 492 -stroke '#3a4a66' -fill '#b08faf' -draw 'polygon 3,12 13,12 13,21 3,21' -fill '#d3bcd2' -draw 'polygon 3,12 9,6 19,6 13,12' -fill '#8f6f8e' -draw 'polygon 13,12 19,6 19,15 13,21' -fill none -stroke '#d02020' -strokewidth 1.5 -draw 'line 20,13 20,2' -draw 'line 18,5 20,2' -draw 'line 22,5 20,2'
pic 499 -stroke '#3a4a66' -fill '#b08faf' -draw 'ellipse 12,17 9,4 0,360' -fill '#d3bcd2' -draw 'rectangle 3,8 21,17' -fill '#e4d4e3' -draw 'ellipse 12,8 9,4 0,360' -fill none -stroke '#d02020' -draw 'line 12,1 12,23'
pic 682 -stroke '#3a4a66' -fill '#9cc3e6' -draw 'polygon 3,9 12,9 12,21 3,21' -fill '#c6def2' -draw 'polygon 13,8 21,3 21,15 13,20' -fill '#eef6fc' -draw 'polygon 3,7 9,2 20,2 13,7'
# The rest of the solid page: two-section solid, sheet, sweep, profile
# construction, cladding, plane, frame, rolled profile, profile along a line,
# union, subtraction, trims by a plane, a surface and a sketch, hole, update,
# move and clone.
SB=(-stroke '#3a4a66' -fill '#b08faf'); SL=(-fill '#d3bcd2'); SD=(-fill '#8f6f8e')
pic 497 "${SB[@]}" -draw 'polygon 2,15 12,20 22,15 12,10' "${SL[@]}" -draw 'polygon 7,5 12,7 17,5 12,3' -fill none -draw 'line 2,15 7,5' -draw 'line 22,15 17,5' -draw 'line 12,20 12,7'
pic 496 "${SB[@]}" -draw 'polygon 2,14 14,20 22,12 10,6' "${SD[@]}" -draw 'polygon 2,14 14,20 14,22 2,16' -draw 'polygon 14,20 22,12 22,14 14,22'
pic 498 "${SB[@]}" -draw 'rectangle 2,14 8,20' -fill none -stroke '#d02020' -strokewidth 1.5 -draw 'path "M 5,14 C 5,4 14,2 21,4"' -stroke '#3a4a66' -strokewidth 1 -draw 'path "M 8,14 C 8,7 15,6 21,8"'
pic 683 "${SB[@]}" -draw 'polygon 3,3 8,3 8,16 21,16 21,21 3,21' "${SL[@]}" -draw 'polygon 3,3 8,3 10,1 5,1' -fill none -stroke '#d02020' -draw 'line 3,21 8,16'
pic 495 "${SB[@]}" -draw 'path "M 2,16 C 8,8 16,8 22,16 L 22,20 C 16,12 8,12 2,20 Z"' "${SL[@]}" -draw 'path "M 2,16 C 8,8 16,8 22,16 L 22,13 C 16,5 8,5 2,13 Z"'
pic 681 -stroke '#30506e' -fill '#c6def2' -draw 'polygon 2,16 8,6 22,6 16,16' -fill none -stroke '#d02020' -draw 'line 12,11 12,2'
pic 736 "${SB[@]}" -draw 'rectangle 3,2 21,22' -fill none -draw 'rectangle 7,6 17,18' -draw 'line 3,2 7,6' -draw 'line 21,2 17,6' -draw 'line 3,22 7,18' -draw 'line 21,22 17,18'
pic 775 "${SB[@]}" -draw 'polygon 3,21 3,8 7,8 7,17 16,17 16,21' "${SL[@]}" -draw 'polygon 3,8 9,3 13,3 7,8' -draw 'polygon 16,17 22,12 22,16 16,21' -fill none -draw 'line 7,17 13,12'
pic 776 "${SB[@]}" -draw 'polygon 2,22 2,17 5,17 5,19 8,19 8,22' "${SL[@]}" -draw 'polygon 2,17 17,2 20,2 5,17' -draw 'polygon 8,19 22,5 22,8 8,22' -fill none -stroke '#d02020' -strokewidth 1 -draw 'line 3,23 23,3'
pic 489 "${SB[@]}" -draw 'polygon 2,9 11,9 11,21 2,21' "${SL[@]}" -draw 'polygon 2,9 7,4 16,4 11,9' -fill '#b08faf' -draw 'polygon 9,13 18,13 18,22 9,22' "${SD[@]}" -draw 'polygon 18,13 22,9 22,18 18,22' -fill none -stroke '#2a7a2a' -strokewidth 2 -draw 'line 16,2 22,2' -draw 'line 19,0 19,5'
pic 488 "${SB[@]}" -draw 'polygon 2,9 14,9 14,21 2,21' "${SL[@]}" -draw 'polygon 2,9 8,3 20,3 14,9' "${SD[@]}" -draw 'polygon 14,9 20,3 20,15 14,21' -fill '#3a4a66' -draw 'ellipse 11,6 3,1.5 0,360' -fill none -stroke '#d02020' -strokewidth 2 -draw 'line 1,1 6,1'
pic 494 "${SB[@]}" -draw 'polygon 2,9 14,9 14,21 2,21' "${SL[@]}" -draw 'polygon 2,9 8,3 20,3 14,9' "${SD[@]}" -draw 'polygon 14,9 20,3 20,15 14,21' -fill none -stroke '#d02020' -strokewidth 2 -draw 'line 1,23 23,1'
pic 570 "${SB[@]}" -draw 'polygon 2,9 14,9 14,21 2,21' "${SL[@]}" -draw 'polygon 2,9 8,3 20,3 14,9' "${SD[@]}" -draw 'polygon 14,9 20,3 20,15 14,21' -fill none -stroke '#d02020' -strokewidth 2 -draw 'path "M 1,18 C 6,10 12,22 23,4"'
pic 748 "${SB[@]}" -draw 'polygon 2,11 14,11 14,22 2,22' "${SL[@]}" -draw 'polygon 2,11 8,5 20,5 14,11' "${SD[@]}" -draw 'polygon 14,11 20,5 20,16 14,22' -fill none -stroke '#d02020' -strokewidth 1.5 -draw 'polygon 7,9 10,6 15,6 12,9' -draw 'line 11,8 11,1'
pic 503 "${SB[@]}" -draw 'polygon 2,11 14,11 14,22 2,22' "${SL[@]}" -draw 'polygon 2,11 8,5 20,5 14,11' "${SD[@]}" -draw 'polygon 14,11 20,5 20,16 14,22' -fill '#2a2a3a' -stroke none -draw 'ellipse 11,8 3.5,1.8 0,360' -fill none -stroke '#d02020' -strokewidth 1 -draw 'line 11,8 11,20'
pic 688 -fill none -stroke '#2a7a2a' -strokewidth 2.2 -draw 'arc 4,4 20,20 200 350' -draw 'arc 4,4 20,20 20 170' -fill '#2a7a2a' -stroke none -draw 'polygon 20,4 22,11 15,9' -draw 'polygon 4,20 2,13 9,15'
pic 684 "${SB[@]}" -draw 'polygon 2,12 10,12 10,21 2,21' "${SL[@]}" -draw 'polygon 2,12 6,8 14,8 10,12' "${SD[@]}" -draw 'polygon 10,12 14,8 14,17 10,21' -fill none -stroke '#d02020' -strokewidth 2 -draw 'line 12,5 22,5' -draw 'line 18,2 22,5' -draw 'line 18,8 22,5'
pic 692 -stroke '#3a4a66' -fill '#d3bcd2' -strokewidth 1 -draw 'polygon 11,7 19,7 19,15 11,15' -draw 'polygon 19,7 22,4 22,12 19,15' -fill '#eee0ee' -draw 'polygon 11,7 14,4 22,4 19,7' "${SB[@]}" -draw 'polygon 2,13 10,13 10,21 2,21' "${SL[@]}" -draw 'polygon 2,13 5,10 13,10 10,13' "${SD[@]}" -draw 'polygon 10,13 13,10 13,18 10,21'

# The architecture palette: walls in plan and in section, openings, stairs,
# roofs, furniture and the rest of the house.
W=(-fill '#e8d8c0' -stroke '#7a5a3a' -strokewidth 1)
G=(-fill '#9cc3e6' -stroke '#2b5d9b' -strokewidth 1)
D=(-fill '#c89a5a' -stroke '#6a4a20' -strokewidth 1)
T=(-fill '#c04a3a' -stroke '#702a20' -strokewidth 1)
pic 584 "${W[@]}" -draw 'polygon 2,4 22,4 22,8 6,8 6,20 2,20' -fill none -stroke '#d02020' -strokewidth 1 -draw 'line 4,6 20,6' -draw 'line 4,6 4,18'
pic 585 "${W[@]}" -draw 'rectangle 2,3 22,21' -fill white -draw 'rectangle 8,8 16,21'
pic 610 "${W[@]}" -draw 'rectangle 2,3 22,21' "${G[@]}" -draw 'rectangle 7,7 17,15' -stroke '#2b5d9b' -draw 'line 12,7 12,15'
pic 615 "${D[@]}" -draw 'polygon 2,21 2,17 7,17 7,13 12,13 12,9 17,9 17,5 22,5 22,21'
pic 586 -fill white -stroke '#3a4a66' -strokewidth 1 -draw 'rectangle 2,2 22,22' -fill '#e8d8c0' -stroke '#7a5a3a' -draw 'polygon 5,5 19,5 19,19 5,19 5,5 7,7 7,17 17,17 17,7 7,7'
pic 630 "${W[@]}" -draw 'rectangle 2,3 22,21' -fill white -draw 'path "M 8,21 L 8,12 A 4,4 0 0 1 16,12 L 16,21 Z"'
pic 629 "${W[@]}" -draw 'rectangle 2,3 22,21' -fill white -stroke '#d02020' -draw 'polygon 6,8 14,6 18,12 12,18 7,15'
pic 744 "${W[@]}" -draw 'rectangle 2,3 22,21' "${D[@]}" -draw 'rectangle 8,7 16,21' -fill '#333' -stroke none -draw 'circle 14,14 15,14'
pic 822 "${D[@]}" -draw 'rectangle 3,4 21,21' -draw 'line 12,4 12,21' -fill '#eee' -draw 'rectangle 2,2 22,4'
pic 823 "${D[@]}" -draw 'rectangle 3,2 21,12' -draw 'line 12,2 12,12' -stroke '#888' -draw 'line 2,22 22,22'
pic 824 "${D[@]}" -draw 'rectangle 2,7 22,10' -draw 'rectangle 4,10 6,21' -draw 'rectangle 18,10 20,21'
pic 864 "${D[@]}" -draw 'rectangle 3,3 21,21' -draw 'line 3,9 21,9' -draw 'line 3,15 21,15' -fill '#333' -stroke none -draw 'rectangle 10,5 14,7' -draw 'rectangle 10,11 14,13' -draw 'rectangle 10,17 14,19'
pic 616 "${D[@]}" -draw 'rectangle 6,2 18,22' -fill '#333' -stroke none -draw 'circle 15,12 16,12'
pic 745 "${G[@]}" -draw 'rectangle 4,4 20,20' -draw 'line 12,4 12,20' -draw 'line 4,12 20,12'
pic 810 -fill '#dfe8ef' -stroke '#6a7d96' -strokewidth 1 -draw 'rectangle 2,2 11,11' -draw 'rectangle 13,2 22,11' -draw 'rectangle 2,13 11,22' -draw 'rectangle 13,13 22,22'
pic 763 "${T[@]}" -draw 'polygon 2,14 12,4 22,14' "${W[@]}" -draw 'rectangle 5,14 19,22'
pic 764 "${T[@]}" -draw 'polygon 2,14 8,5 16,5 22,14' "${W[@]}" -draw 'rectangle 5,14 19,22'
pic 786 "${T[@]}" -draw 'polygon 2,20 12,4 22,20' "${W[@]}" -draw 'rectangle 9,11 15,17' "${T[@]}" -draw 'polygon 8,11 12,7 16,11'
pic 825 "${D[@]}" -draw 'polygon 2,15 16,5 22,9 8,19'
pic 843 "${D[@]}" -draw 'polygon 3,21 3,6 5,3 7,6 7,21' -draw 'polygon 10,21 10,6 12,3 14,6 14,21' -draw 'polygon 17,21 17,6 19,3 21,6 21,21' -draw 'line 2,10 22,10' -draw 'line 2,17 22,17'
pic 2 -fill '#dcdcdc' -stroke '#555' -strokewidth 1 -draw 'rectangle 8,5 16,19' -draw 'rectangle 5,2 19,5' -draw 'rectangle 5,19 19,22'
pic 817 "${W[@]}" -draw 'rectangle 2,2 8,22' "${D[@]}" -draw 'polygon 8,22 8,16 11,16 14,19 14,22'
pic 818 -fill '#c8b89a' -stroke '#6a5a3a' -strokewidth 1 -draw 'polygon 2,14 12,9 22,14 12,19' -fill '#a8987a' -draw 'polygon 2,14 12,19 12,22 2,17' -fill '#8a7a5a' -draw 'polygon 12,19 22,14 22,17 12,22'
pic 813 "${T[@]}" -draw 'polygon 2,16 7,7 12,12 17,5 22,16'
pic 821 "${T[@]}" -draw 'polygon 2,18 8,6 16,6 22,18' -fill none -stroke '#d02020' -draw 'polygon 2,18 22,18 22,21 2,21'
pic 842 "${D[@]}" -draw 'circle 12,12 12,3' -fill '#f3e3c3' -draw 'polygon 12,12 12,3 19,6' -draw 'polygon 12,12 19,6 21,13' -draw 'polygon 12,12 21,13 18,19'
pic 858 "${D[@]}" -draw 'rectangle 2,5 22,7' -draw 'line 5,7 5,21' -draw 'line 10,7 10,21' -draw 'line 15,7 15,21' -draw 'line 20,7 20,21'
pic 589 "${W[@]}" -draw 'rectangle 2,3 22,21' -fill white -draw 'rectangle 8,8 16,21' -fill none -stroke '#d02020' -draw 'line 2,22 8,22' -draw 'line 8,5 16,5'
# The material chooser's "..." button: two sheets of stock (board and
# metal) over the three dots of a button that opens a list.
pic 527 -fill '#e8c98f' -stroke '#8a6a3a' -strokewidth 1 -draw 'polygon 2,9 14,3 22,7 10,13' \
    -fill '#b8c4d4' -stroke '#3a4a66' -draw 'polygon 2,13 14,7 22,11 10,17' \
    -fill '#3a4a66' -stroke none -draw 'circle 6,21 7.4,21' -draw 'circle 12,21 13.4,21' -draw 'circle 18,21 19.4,21'

# Pictures of the stair and board dialogs (larger, for the dialog itself).
dlgpic() {  # id, then -draw primitives
    local id=$1; shift
    convert -size 160x120 xc:white -fill none -strokewidth 1.5 "$@" "images/$id.png"
}
DS=(-fill '#e8d8c0' -stroke '#7a5a3a')
# The straight stair: treads on a stringer, posts and the handrail, with W, B and H.
dlgpic 614 "${DS[@]}" -draw 'polygon 10,105 10,95 35,95 35,80 60,80 60,65 85,65 85,50 110,50 110,35 135,35 135,50 35,105' \
    -fill none -stroke '#555' -draw 'line 30,93 30,50' -draw 'line 55,78 55,35' -draw 'line 80,63 80,20' -draw 'line 105,48 105,10' \
    -stroke '#7a5a3a' -strokewidth 3 -draw 'line 25,55 115,8' \
    -stroke '#d02020' -strokewidth 1 -draw 'line 35,112 60,112' -draw 'line 145,65 145,80' -fill '#d02020' -stroke none \
    -font "$F" -pointsize 11 -annotate +44+110 'B' -annotate +148+76 'H'
# The spiral stair from above: sector steps round the column.
dlgpic 838 -fill '#e8d8c0' -stroke '#7a5a3a' -draw 'circle 80,60 80,8' \
    -draw 'line 80,60 132,60' -draw 'line 80,60 125,34' -draw 'line 80,60 106,15' -draw 'line 80,60 80,8' \
    -draw 'line 80,60 54,15' -draw 'line 80,60 35,34' -draw 'line 80,60 28,60' -draw 'line 80,60 35,86' \
    -draw 'line 80,60 54,105' -draw 'line 80,60 80,112' -draw 'line 80,60 106,105' -draw 'line 80,60 125,86' \
    -fill '#9aa3ad' -stroke '#444' -draw 'circle 80,60 80,52' \
    -fill none -stroke '#d02020' -draw 'line 80,60 132,60' -fill '#d02020' -stroke none -font "$F" -pointsize 11 -annotate +100+56 'R1'
# The board: a panel with its length, width and thickness.
dlgpic 795 -fill '#e8d8c0' -stroke '#7a5a3a' -draw 'polygon 20,80 100,80 140,50 60,50' -draw 'polygon 20,80 100,80 100,88 20,88' \
    -draw 'polygon 100,80 140,50 140,58 100,88' -fill '#d02020' -stroke none -font "$F" -pointsize 11 \
    -annotate +55+102 'Длина' -annotate +104+44 'Ширина'
# The skirting board: the two sections side by side, on the wall and the floor.
dlgpic 807 -stroke '#999' -draw 'line 10,100 150,100' -draw 'line 20,10 20,100' -draw 'line 90,10 90,100' \
    "${DS[@]}" -draw 'path "M 20,100 L 20,40 C 36,40 39,58 39,75 C 39,90 40,96 52,97 L 52,100 Z"' \
    -draw 'path "M 90,100 L 90,40 L 99,40 L 99,47 A 11,11 0 0 0 112,58 L 120,58 A 34,34 0 0 1 148,83 L 148,92 A 11,11 0 0 0 160,100 Z"' \
    -fill '#d02020' -stroke none -font "$F" -pointsize 11 -annotate +22+116 'Type1' -annotate +96+116 'Type2'
# The tiles: a chessboard of two glazes with the joints, the sizes marked.
dlgpic 755 -fill '#c87838' -stroke '#702a10' -draw 'rectangle 20,20 50,50' -draw 'rectangle 84,20 114,50' \
    -draw 'rectangle 52,52 82,82' -draw 'rectangle 116,52 146,82' -draw 'rectangle 20,84 50,114' -draw 'rectangle 84,84 114,114' \
    -fill '#f0c070' -draw 'rectangle 52,20 82,50' -draw 'rectangle 116,20 146,50' -draw 'rectangle 20,52 50,82' \
    -draw 'rectangle 84,52 114,82' -draw 'rectangle 52,84 82,114' -draw 'rectangle 116,84 146,114' \
    -fill '#d02020' -stroke none -font "$F" -pointsize 11 -annotate +26+14 'X' -annotate +4+40 'Y'
# The fence dialog's pictures: one per fence type (posts and a panel), one
# per top style (a piece of the panel under its top), and the railing's.
FP=(-fill '#c04a3a' -stroke '#702a20' -strokewidth 1)
FS=(-fill none -stroke '#505860' -strokewidth 2)
fencepic() {  # id, then -draw primitives between two brick posts
    local id=$1; shift
    dlgpic "$id" "${FP[@]}" -draw 'rectangle 8,30 22,110' -draw 'rectangle 138,30 152,110' \
        -fill '#bbbbbb' -stroke '#666' -draw 'polygon 6,30 15,20 24,30' -draw 'polygon 136,30 145,20 154,30' "$@"
}
fencepic 848 "${D[@]}" -draw 'rectangle 30,45 40,105' -draw 'rectangle 46,45 56,105' -draw 'rectangle 62,45 72,105' \
    -draw 'rectangle 78,45 88,105' -draw 'rectangle 94,45 104,105' -draw 'rectangle 110,45 120,105' \
    -fill none -stroke '#d02020' -strokewidth 2 -draw 'line 40,60 120,95' -draw 'line 40,95 120,60'
fencepic 844 "${FS[@]}" -draw 'rectangle 28,45 132,105' -draw 'line 62,45 62,105' -draw 'line 98,45 98,105' \
    -strokewidth 1 -draw 'line 28,45 62,105' -draw 'line 62,45 28,105' -draw 'line 62,45 98,105' \
    -draw 'line 98,45 62,105' -draw 'line 98,45 132,105' -draw 'line 132,45 98,105'
bars='line 40,40 40,105 line 52,40 52,105 line 64,40 64,105 line 76,40 76,105 line 88,40 88,105 line 100,40 100,105 line 112,40 112,105 line 124,40 124,105'
fencepic 845 "${FS[@]}" -draw 'rectangle 28,40 132,105' -strokewidth 1 -draw "$bars"
fencepic 846 "${FS[@]}" -draw 'path "M 28,105 L 28,45 Q 80,15 132,45 L 132,105 Z"' -strokewidth 1 \
    -draw 'line 45,39 45,105' -draw 'line 62,34 62,105' -draw 'line 80,32 80,105' -draw 'line 98,34 98,105' -draw 'line 115,39 115,105'
fencepic 847 "${FS[@]}" -draw 'path "M 28,105 L 28,50 L 55,50 Q 80,20 105,50 L 132,50 L 132,105 Z"' -strokewidth 1 \
    -draw 'line 42,50 42,105' -draw 'line 68,38 68,105' -draw 'line 80,35 80,105' -draw 'line 92,38 92,105' -draw 'line 118,50 118,105'
toppic() {  # id, then -draw primitives of a piece of panel
    local id=$1; shift
    dlgpic "$id" "${FS[@]}" "$@"
}
toppic 851 -fill '#b9c2cc' -stroke '#505860' -strokewidth 1 \
    -draw 'rectangle 20,20 36,110' -draw 'rectangle 42,20 58,110' -draw 'rectangle 64,20 80,110' \
    -draw 'rectangle 86,20 102,110' -draw 'rectangle 108,20 124,110' -draw 'rectangle 130,20 146,110' \
    -fill none -stroke '#505860' -strokewidth 3 -draw 'line 10,45 155,45' -draw 'line 10,90 155,90'
toppic 852 -draw 'rectangle 15,20 145,110' -strokewidth 1.5 -draw 'line 37,20 37,110' -draw 'line 59,20 59,110' \
    -draw 'line 81,20 81,110' -draw 'line 103,20 103,110' -draw 'line 125,20 125,110'
toppic 853 -draw 'rectangle 15,20 145,110' -draw 'line 15,42 145,42' -strokewidth 1.5 -draw 'line 37,20 37,110' \
    -draw 'line 59,20 59,110' -draw 'line 81,20 81,110' -draw 'line 103,20 103,110' -draw 'line 125,20 125,110'
toppic 854 -draw 'rectangle 15,42 145,110' -strokewidth 1.5 -draw 'line 37,15 37,110' -draw 'line 59,15 59,110' \
    -draw 'line 81,15 81,110' -draw 'line 103,15 103,110' -draw 'line 125,15 125,110' \
    -fill '#505860' -draw 'polygon 33,18 37,8 41,18' -draw 'polygon 55,18 59,8 63,18' -draw 'polygon 77,18 81,8 85,18' \
    -draw 'polygon 99,18 103,8 107,18' -draw 'polygon 121,18 125,8 129,18'
toppic 855 -draw 'rectangle 15,20 145,110' -draw 'line 15,42 145,42' -strokewidth 1.5 -draw 'line 37,42 37,110' \
    -draw 'line 59,20 59,110' -draw 'line 81,42 81,110' -draw 'line 103,20 103,110' -draw 'line 125,42 125,110'
toppic 856 -draw 'rectangle 15,20 145,110' -draw 'line 15,42 145,42' -strokewidth 1.5 -draw 'line 37,20 37,110' \
    -draw 'line 59,20 59,110' -draw 'line 81,20 81,110' -draw 'line 103,20 103,110' -draw 'line 125,20 125,110' \
    -strokewidth 1 -draw 'line 15,20 37,42' -draw 'line 15,42 37,20' -draw 'line 37,20 59,42' -draw 'line 37,42 59,20' \
    -draw 'line 59,20 81,42' -draw 'line 59,42 81,20' -draw 'line 81,20 103,42' -draw 'line 81,42 103,20' \
    -draw 'line 103,20 125,42' -draw 'line 103,42 125,20' -draw 'line 125,20 145,42' -draw 'line 125,42 145,20'
toppic 857 -draw 'rectangle 15,20 145,110' -draw 'line 15,42 145,42' -strokewidth 1.5 -draw 'line 37,20 37,110' \
    -draw 'line 59,20 59,110' -draw 'line 81,20 81,110' -draw 'line 103,20 103,110' -draw 'line 125,20 125,110' \
    -strokewidth 1 -draw 'circle 26,31 26,23' -draw 'circle 48,31 48,23' -draw 'circle 70,31 70,23' \
    -draw 'circle 92,31 92,23' -draw 'circle 114,31 114,23' -draw 'circle 135,31 135,23'
# The railing: turned balusters under a handrail, with the height and step.
dlgpic 850 "${D[@]}" -draw 'roundrectangle 10,18 150,30 5,5' \
    -draw 'path "M 28,30 L 34,30 L 33,40 Q 38,70 33,95 L 36,105 L 26,105 L 29,95 Q 24,70 29,40 Z"' \
    -draw 'path "M 68,30 L 74,30 L 73,40 Q 78,70 73,95 L 76,105 L 66,105 L 69,95 Q 64,70 69,40 Z"' \
    -draw 'path "M 108,30 L 114,30 L 113,40 Q 118,70 113,95 L 116,105 L 106,105 L 109,95 Q 104,70 109,40 Z"' \
    -fill none -stroke '#d02020' -strokewidth 1 -draw 'line 31,112 71,112' -draw 'line 150,30 150,105' \
    -fill '#d02020' -stroke none -font "$F" -pointsize 11 -annotate +42+111 'Шаг' -annotate +126+70 'H'
# The window layouts shown by the window dialog, one picture per type.
preview() {  # id, then -draw primitives over a frame
    local id=$1; shift
    convert -size 125x85 xc:white -fill '#e8e8e8' -stroke '#505860' -strokewidth 1.5 "$@" "images/$id.png"
}
P=(-fill '#cfe3f5' -stroke '#2b5d9b' -strokewidth 1)
preview 597 -draw 'rectangle 37,5 87,80' "${P[@]}" -draw 'rectangle 41,9 60,76' -draw 'rectangle 64,9 83,76' -stroke '#a03020' -draw 'polyline 64,9 83,42 64,76'
preview 593 -draw 'rectangle 22,5 102,80' "${P[@]}" -draw 'rectangle 26,9 47,76' -draw 'rectangle 52,9 73,76' -draw 'rectangle 77,9 98,76' -stroke '#a03020' -draw 'polyline 52,9 73,42 52,76'
preview 608 -draw 'rectangle 37,5 87,80' "${P[@]}" -draw 'rectangle 41,9 64,76' -draw 'rectangle 68,9 83,28' -draw 'rectangle 68,32 83,76'
preview 609 -draw 'rectangle 42,10 82,75' "${P[@]}" -draw 'rectangle 46,14 78,71' -stroke '#a03020' -draw 'polyline 46,14 78,42 46,71'
preview 611 -draw 'rectangle 27,10 97,75' "${P[@]}" -draw 'rectangle 31,14 93,40' -draw 'rectangle 31,45 93,71' -stroke '#a03020' -draw 'polyline 31,71 62,45 93,71'
preview 612 -draw 'path "M 37,80 L 37,30 A 25,25 0 0 1 87,30 L 87,80 Z"' "${P[@]}" -draw 'path "M 41,76 L 41,30 A 21,21 0 0 1 83,30 L 83,76 Z"'
preview 628 -draw 'path "M 37,80 L 37,30 A 25,25 0 0 1 87,30 L 87,80 Z"' "${P[@]}" -draw 'path "M 41,26 A 21,21 0 0 1 83,26 Z"' -draw 'rectangle 41,34 83,76'
# The door types shown by the door dialog, one picture per type: the leaf
# in wood, its raised panels, the glass (with bars where the type has them)
# and the knob; the PVC door in white with its impost and bar handle.
door() {  # id, then -draw primitives over the leaf
    local id=$1; shift
    convert -size 125x85 xc:white -fill '#c8a070' -stroke '#6a4a2a' -strokewidth 1.5 -draw 'rectangle 40,3 85,82' "$@" \
        -fill '#505860' -stroke none -draw 'circle 80,45 82,45' "images/$id.png"
}
PANEL=(-fill '#b58a58' -stroke '#6a4a2a' -strokewidth 1)
GL=(-fill '#cfe3f5' -stroke '#2b5d9b' -strokewidth 1)
BARS=(-stroke '#6a4a2a' -strokewidth 1.5)
lower=(-draw 'rectangle 50,56 75,76' -draw 'rectangle 53,59 72,73')
door 620 "${PANEL[@]}" -draw 'rectangle 50,10 75,46' -draw 'rectangle 53,13 72,43' "${lower[@]}"
door 621 "${GL[@]}" -draw 'rectangle 50,10 75,76'
door 622 "${GL[@]}" -draw 'rectangle 50,10 75,76' "${BARS[@]}" -draw 'line 50,32 75,32' -draw 'line 50,54 75,54' -draw 'line 62.5,10 62.5,76'
door 623 "${PANEL[@]}" "${lower[@]}" "${GL[@]}" -draw 'rectangle 50,10 75,50'
door 624 "${PANEL[@]}" "${lower[@]}" "${GL[@]}" -draw 'rectangle 50,10 75,50' "${BARS[@]}" -draw 'line 50,23 75,23' -draw 'line 50,37 75,37' -draw 'line 62.5,10 62.5,50'
arch='path "M 50,50 L 50,24 A 12.5,12.5 0 0 1 75,24 L 75,50 Z"'
door 625 "${PANEL[@]}" "${lower[@]}" "${GL[@]}" -draw "$arch"
door 626 "${PANEL[@]}" "${lower[@]}" "${GL[@]}" -draw "$arch" "${BARS[@]}" -draw 'line 50,30 75,30' -draw 'line 50,40 75,40' -draw 'line 62.5,11.5 62.5,50'
# The PVC door: frame, sash, two panes over and under the impost, and the
# bar handle.
convert -size 125x85 xc:white -fill '#f4f4f4' -stroke '#505860' -strokewidth 1.5 -draw 'rectangle 38,2 87,83' \
    -draw 'rectangle 43,6 82,79' -fill '#e8e8e8' -draw 'rectangle 43,46 82,51' \
    -fill '#cfe3f5' -stroke '#2b5d9b' -strokewidth 1 -draw 'rectangle 48,11 77,43' -draw 'rectangle 48,54 77,74' \
    -fill '#9aa3ad' -stroke '#444' -draw 'roundrectangle 78,30 81,62 1,1' images/805.png

# Pictures of the roof dialogs: the gable and the mansard section with the
# span W, the slope angle and the mansard's knee height.
RS=(-fill '#d8c8b0' -stroke '#7a3a2a')
dlgpic 761 "${RS[@]}" -draw 'polygon 10,90 80,15 150,90 140,90 80,27 20,90' \
    -fill '#eeeeee' -stroke '#555' -draw 'polygon 25,90 80,31 135,90' \
    -fill none -stroke '#d02020' -strokewidth 1 -draw 'line 25,108 135,108' -draw 'arc 5,70 45,110 300,360' \
    -fill '#d02020' -stroke none -font "$F" -pointsize 11 -annotate +76+104 'W' -annotate +42+86 'A'
dlgpic 829 "${RS[@]}" -draw 'polygon 10,95 40,45 80,25 120,45 150,95 140,95 116,54 80,36 44,54 20,95' \
    -fill '#eeeeee' -stroke '#555' -draw 'polygon 25,95 48,57 80,41 112,57 135,95' \
    -fill none -stroke '#d02020' -strokewidth 1 -draw 'line 25,110 135,110' -draw 'line 150,57 150,95' \
    -fill '#d02020' -stroke none -font "$F" -pointsize 11 -annotate +76+106 'W' -annotate +138+80 'H'
# The portal roof: the slopes, the tilted end portal and the ridge, with A.
dlgpic 765 "${RS[@]}" -draw 'polygon 10,95 45,30 115,30 150,95' \
    -fill '#eeeeee' -stroke '#555' -draw 'polygon 10,95 45,30 80,95' \
    -fill none -stroke '#7a3a2a' -strokewidth 3 -draw 'line 45,30 115,30' \
    -stroke '#d02020' -strokewidth 1 -draw 'line 10,110 150,110' -draw 'arc -10,75 30,115 300,360' \
    -fill '#d02020' -stroke none -font "$F" -pointsize 11 -annotate +76+106 'L' -annotate +24+90 'A'
# The roof by points in plan: the top A and the eave corners B, C.
dlgpic 833 -fill '#d8c8b0' -stroke '#7a3a2a' -draw 'polygon 20,100 140,100 80,40' -fill '#c8b8a0' -draw 'polygon 140,100 140,20 80,40' \
    -fill '#d02020' -stroke none -font "$F" -pointsize 11 -annotate +76+36 'A' -annotate +10+112 'B' -annotate +142+112 'C'
# Pictures of the dormer dialog, one per kind, the main roof's slope behind
# the dormer's front: the gable from the roof, the gable on walls of height
# H, the shed rising back to the roof; W the front's width.
DR=(-fill '#d8c8b0' -stroke '#7a3a2a')
DW=(-fill '#eeeeee' -stroke '#555')
DG=(-fill '#cfe3f5' -stroke '#2b5d9b')
dlgpic 835 "${DR[@]}" -draw 'polygon 5,110 155,110 155,20' "${DW[@]}" -draw 'polygon 45,95 115,95 80,55' \
    "${DR[@]}" -draw 'polygon 38,99 80,50 122,99 114,99 80,60 46,99' "${DG[@]}" -draw 'rectangle 72,78 88,93' \
    -fill none -stroke '#d02020' -strokewidth 1 -draw 'line 45,114 115,114' \
    -fill '#d02020' -stroke none -font "$F" -pointsize 11 -annotate +76+112 'W'
dlgpic 834 "${DR[@]}" -draw 'polygon 5,110 155,110 155,20' "${DW[@]}" -draw 'polygon 45,100 115,100 115,65 80,35 45,65' \
    "${DR[@]}" -draw 'polygon 36,72 80,30 124,72 116,72 80,40 44,72' "${DG[@]}" -draw 'rectangle 68,62 92,92' \
    -fill none -stroke '#d02020' -strokewidth 1 -draw 'line 45,114 115,114' -draw 'line 130,100 130,65' \
    -fill '#d02020' -stroke none -font "$F" -pointsize 11 -annotate +76+112 'W' -annotate +134+86 'H'
dlgpic 836 "${DR[@]}" -draw 'polygon 5,110 155,110 155,20' "${DW[@]}" -draw 'polygon 30,100 90,100 90,62 30,62' \
    "${DR[@]}" -draw 'polygon 22,66 122,44 124,50 24,72' "${DG[@]}" -draw 'rectangle 45,70 75,92' \
    -fill none -stroke '#d02020' -strokewidth 1 -draw 'line 100,100 100,62' \
    -fill '#d02020' -stroke none -font "$F" -pointsize 11 -annotate +104+86 'H'

# Pictures of the assembly page's generator buttons (images named by
# resource id): the product in outline, wood in tan, steel in grey-blue.
asm() {  # id, then -draw primitives
    local id=$1; shift
    convert -size 72x40 xc:none -strokewidth 1.5 "$@" "images/$id.png"
}
ST=(-fill '#b8c4d4' -stroke '#3a4a66'); WD=(-fill '#e8c98f' -stroke '#8a6a3a'); LN=(-fill none -stroke '#3a4a66')
# The frame with posts: two rails and evenly pitched posts.
asm 769 "${ST[@]}" -draw 'rectangle 4,4 68,8' -draw 'rectangle 4,32 68,36' -draw 'rectangle 4,8 8,32' \
    -draw 'rectangle 25,8 29,32' -draw 'rectangle 43,8 47,32' -draw 'rectangle 64,8 68,32'
# The cassette's flat pattern: the blank with cut corners and its dashed folds.
asm 771 "${LN[@]}" -draw 'polygon 14,2 58,2 58,10 70,10 70,30 58,30 58,38 14,38 14,30 2,30 2,10 14,10' \
    -stroke '#d02020' -strokewidth 1 -draw 'stroke-dasharray 3 2 line 14,10 58,10' -draw 'stroke-dasharray 3 2 line 14,30 58,30' \
    -draw 'stroke-dasharray 3 2 line 14,10 14,30' -draw 'stroke-dasharray 3 2 line 58,10 58,30'
# Columns: three round posts on a base.
asm 772 "${ST[@]}" -draw 'rectangle 4,33 68,37' -draw 'rectangle 12,6 20,33' -draw 'rectangle 32,6 40,33' \
    -draw 'rectangle 52,6 60,33' -draw 'rectangle 10,3 22,6' -draw 'rectangle 30,3 42,6' -draw 'rectangle 50,3 62,6'
# The window reveal in plan: the wall cut by the splayed opening.
asm 773 -fill '#d9d0c4' -stroke '#6a5a48' -draw 'polygon 2,6 22,6 30,26 42,26 50,6 70,6 70,36 2,36' \
    -fill '#9cc3e6' -stroke '#2b5d9b' -draw 'rectangle 30,24 42,28'
# The steel-tube rack: two uprights with their fixing holes on runners,
# a tie between them.
asm 774 "${ST[@]}" -draw 'rectangle 16,4 22,32' -draw 'rectangle 50,4 56,32' -draw 'rectangle 6,32 32,36' \
    -draw 'rectangle 40,32 66,36' -draw 'rectangle 22,20 50,23' -fill '#3a4a66' -stroke none \
    -draw 'circle 19,8 20,8' -draw 'circle 19,13 20,13' -draw 'circle 53,8 54,8' -draw 'circle 53,13 54,13'
# The wire basket: the side frame and the mesh of rods.
asm 777 "${LN[@]}" -strokewidth 1 -draw 'line 10,8 10,34' -draw 'line 18,8 18,34' -draw 'line 26,8 26,34' \
    -draw 'line 34,8 34,34' -draw 'line 42,8 42,34' -draw 'line 50,8 50,34' -draw 'line 58,8 58,34' \
    -draw 'line 4,20 66,20' -strokewidth 2 -draw 'roundrectangle 4,6 66,34 4,4' -stroke '#8a8a8a' -draw 'line 66,6 70,2'
# The assembly of two parts: a board brought face to face onto another.
asm 778 "${WD[@]}" -draw 'rectangle 4,24 44,34' -fill '#f3e0b8' -draw 'rectangle 44,6 52,34' \
    -fill none -stroke '#d02020' -strokewidth 1.5 -draw 'line 60,20 54,20' -draw 'polyline 57,17 54,20 57,23'
# Adding a figure to a group: the group's outline and a plus.
asm 792 -fill none -stroke '#3a4a66' -strokewidth 1 -draw 'stroke-dasharray 3 2 rectangle 3,3 48,37' \
    "${WD[@]}" -draw 'rectangle 8,8 24,20' -draw 'rectangle 20,24 42,32' \
    -fill none -stroke '#2a7a2a' -strokewidth 3 -draw 'line 60,12 60,28' -draw 'line 52,20 68,20'
# The welded frame dialog: two rails joined by end members and posts seen
# from above, the tube section beside them, with the length L, the width,
# the post pitch and the section's A and B.
TB=(-fill '#b9c2cc' -stroke '#505860' -strokewidth 1)
dlgpic 782 "${TB[@]}" -draw 'rectangle 8,30 122,38' -draw 'rectangle 8,82 122,90' \
    -draw 'rectangle 8,38 16,82' -draw 'rectangle 114,38 122,82' -draw 'rectangle 46,38 52,82' -draw 'rectangle 78,38 84,82' \
    -draw 'rectangle 134,48 146,72' -fill white -draw 'rectangle 137,51 143,69' \
    -fill none -stroke '#d02020' -draw 'line 8,104 122,104' -draw 'line 128,30 128,90' -draw 'line 49,20 81,20' \
    -draw 'line 134,78 146,78' -draw 'line 152,48 152,72' \
    -fill '#d02020' -stroke none -font "$F" -pointsize 11 -annotate +60+117 'L' -annotate +22+64 'W' \
    -annotate +55+16 'Шаг' -annotate +136+91 'A' -annotate +150+44 'B'
# The wire basket: its side frame (lower at the front), the mesh rods
# across the bottom and up the back, and a front sheet, with the depth A,
# the width L and the two heights B and B2.
dlgpic 472 -fill none -stroke '#505860' -strokewidth 2 -draw 'polyline 30,95 120,95 120,35 30,70 30,95' \
    -draw 'polyline 52,80 142,80 142,20 52,55' -strokewidth 1 \
    -draw 'line 30,95 52,80' -draw 'line 120,95 142,80' -draw 'line 120,35 142,20' -draw 'line 30,70 52,55' \
    -draw 'line 45,95 67,80' -draw 'line 60,95 82,80' -draw 'line 75,95 97,80' -draw 'line 90,95 112,80' \
    -draw 'line 105,95 127,80' -draw 'line 120,80 142,65' -draw 'line 120,65 142,50' -draw 'line 120,50 142,35' \
    -fill '#b9c2cc' -stroke '#505860' -draw 'polygon 30,70 52,55 52,60 30,75' \
    -fill none -stroke '#d02020' -draw 'line 30,105 120,105' -draw 'line 126,100 148,85' -draw 'line 14,70 14,95' \
    -draw 'line 150,20 150,80' \
    -fill '#d02020' -stroke none -font "$F" -pointsize 11 -annotate +72+117 'A' -annotate +140+104 'L' \
    -annotate +2+86 'B2' -annotate +153+54 'B'
