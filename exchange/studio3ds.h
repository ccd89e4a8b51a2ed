// 3D Studio files through lib3ds: the document's cell faces, materials,
// lights and camera out; meshes in as cell solids, one per material group.
#pragma once

#include <cstddef>
#include <string>

class CVexoDoc;

// 0 on success, 1 after the message. A textured material's image goes into
// two side files in the target's folder, T_nnnn.IFL naming T_nnnn.BMP (the
// first free number); the material's map names the list file. viewRect is
// the 3D view's window (x, y, width, height) for the file's viewport; null
// gives 640 x 480. Without a texture folder no side files are written.
int Export3ds(const char* path, CVexoDoc* doc, const int* viewRect = nullptr);
int Export3dsBytes(CVexoDoc* doc, std::string& out, const std::string& textureFolder = {},
                   const int* viewRect = nullptr);
// A file whose chunk lengths do not nest is refused before it is read.
int Import3ds(const char* path, CVexoDoc* doc);
int Import3dsBytes(const char* data, size_t size, CVexoDoc* doc);
