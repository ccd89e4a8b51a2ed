// Messages of the geometry code. They go to the platform's error box
// (platform/messages.h) unless a handler is installed here.
#pragma once

#include "platform/types.h"

using GeoMessageHandler = void (*)(const char* text);

// Installs a handler that takes every geometry message instead of the error
// box; null restores the error box. Returns the previous handler (null for
// the error box).
GeoMessageHandler SetGeoMessageHandler(GeoMessageHandler handler);
// Reports an error text.
void GeoError(const char* text);
// Reports a string-table text by its id.
void GeoErrorId(UINT id);

// String-table ids that geometry reports.
inline constexpr UINT kGeoStrNoMemory = 323;   // "Проблемма с памятью!"
inline constexpr UINT kGeoStrMaxDepth = 391;   // "Максимально допустимый уровень вложенности =10"
