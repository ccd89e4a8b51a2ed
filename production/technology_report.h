// What the parts of a document cost to make: the sums of the technology
// records of its visible solids and assemblies as a text report.
#pragma once

#include <string>

class CVexoDoc;

// The unit price of a material by the record's kind: wire (size: the
// diameter in mm) per metre, a bent sheet profile (size: its thickness in
// mm), anything else the common price.
double TechnologyUnitPrice(int kind, double size);

// The report's lines, each ending in CR LF (empty for no document).
std::string TechnologyReportText(CVexoDoc* doc);
