/*
 * Routes geometry messages through one file-wide handler pointer, read anew at each report, so a
 * change of handler takes effect from the next message.
 */
#include "geometry/report.h"

#include "platform/messages.h"
#include "platform/resources.h"

namespace {
GeoMessageHandler g_Handler = nullptr;
}  // namespace

GeoMessageHandler SetGeoMessageHandler(GeoMessageHandler handler)
{
    GeoMessageHandler old = g_Handler;
    g_Handler = handler;
    return old;
}

void GeoError(const char* text)
{
    if (g_Handler)
        g_Handler(text);
    else
        ErrorBox(text);
}

void GeoErrorId(UINT id)
{
    if (g_Handler)
        g_Handler(LoadResString(id));
    else
        ErrorBoxId(id);
}
