// 3D Studio files through lib3ds: the document's cell faces, materials,
// lights and camera out; meshes in as cell solids, one per material group.
#pragma once

#include <cstddef>
#include <string>

class CVexoDoc;

// 0 on success, 1 after the message.
int Export3ds(const char* path, CVexoDoc* doc);
int Export3dsBytes(CVexoDoc* doc, std::string& out);
// A file whose chunk lengths do not nest is refused before it is read.
int Import3ds(const char* path, CVexoDoc* doc);
int Import3dsBytes(const char* data, size_t size, CVexoDoc* doc);
