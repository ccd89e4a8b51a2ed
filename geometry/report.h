// Messages of the geometry code. The geometry layer has no windows: the
// application installs a handler that shows the text in an error box; until
// then messages go to the standard error stream.
#pragma once

using GeoMessageHandler = void (*)(const char* text);

// Installs the handler; null restores the default. Returns the previous one.
GeoMessageHandler SetGeoMessageHandler(GeoMessageHandler handler);
// Reports an error text through the handler.
void GeoError(const char* text);

// Texts of the string table that geometry reports.
inline constexpr const char* kGeoTextNoMemory = "Проблемма с памятью!";            // 323
inline constexpr const char* kGeoTextMaxDepth = "Максимально допустимый уровень вложенности =10";  // 391
