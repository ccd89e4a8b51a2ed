// The blank of a part cut from sheet material: its label ("Материал ...
// S= ...мм.") and its line in the material order log, a text file that
// collects one line for each blank ordered.
#pragma once

#include "platform/cstring.h"

#include <string>

class CFigure;

// "Материал <material> S= <thickness>мм."
CString MaterialPartText(const CString& material, const CString& thickness);

// One order line: the date, the order's name, the material, the thickness
// text, the blank's width and height (mm) and its area in square metres.
std::string MaterialOrderLine(int day, int month, int year, const CString& name, const CString& material,
                              const CString& thickness, double width, double height);

// The line for a blank outline ordered today: its width and height are the
// outline's extents along X and Y. Empty for no figure.
std::string MaterialOrderLineFor(const CFigure* outline, const CString& name, const CString& material,
                                 const CString& thickness);

// Appends the line to the log (Windows-1251 on disk). The log is rewritten
// whole in one atomic write, so a failed write leaves the old log as it
// was. 0 written; 1 when the log cannot be read or written, *error then
// holding the reason.
int AppendMaterialOrder(const char* path, const std::string& line, std::string* error = nullptr);
