// The document commands as an area of the program: layers, transforms,
// arrays, groups, parameters, measuring, names and display, the project
// manager and the tool boxes.
#pragma once

#include "app/shell/AppArea.h"

extern const AppArea kDocumentArea;
