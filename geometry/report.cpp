#include "geometry/report.h"

#include <cstdio>

namespace {
void DefaultHandler(const char* text) { std::fprintf(stderr, "%s\n", text ? text : ""); }
GeoMessageHandler g_Handler = DefaultHandler;
}  // namespace

GeoMessageHandler SetGeoMessageHandler(GeoMessageHandler handler)
{
    GeoMessageHandler old = g_Handler;
    g_Handler = handler ? handler : DefaultHandler;
    return old;
}

void GeoError(const char* text) { g_Handler(text); }
