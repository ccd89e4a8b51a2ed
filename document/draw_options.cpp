/*
 * Keeps one program-wide copy of the print options, the draft options and the preview flag.
 * Setters replace the whole value; the option getters return references that show later changes.
 */
#include "document/draw_options.h"

namespace {
CPrintOptions g_PrintOptions;
CDraftOptions g_DraftOptions;
bool g_PrintingPreview = false;
}  // namespace

const CPrintOptions& GetPrintOptions() { return g_PrintOptions; }
void SetPrintOptions(const CPrintOptions& options) { g_PrintOptions = options; }
const CDraftOptions& GetDraftOptions() { return g_DraftOptions; }
void SetDraftOptions(const CDraftOptions& options) { g_DraftOptions = options; }
void SetPrintingPreview(bool preview) { g_PrintingPreview = preview; }
bool IsPrintingPreview() { return g_PrintingPreview; }
