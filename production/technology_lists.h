// The Technology folder of the install folder: "Profession.txt" names the
// workshop's professions, one a line (the line number is the profession's
// index); "<profession>.txt" lists its typical steps, one a line, fields
// separated by "/":
//   name / p1 label or "*" / formula                        (no variants)
//   name / p1 label or "*" / variant,names / formula 1 / formula 2 ...
// The files are Windows-1251 text.
#pragma once

#include "platform/cstring.h"

#include <string>
#include <vector>

// The install folder's "Technology/".
CString GetTechnologyFolder();

// The lines of a text file, converted to UTF-8, line feeds removed; a line
// longer than 1023 bytes comes as several. False when it cannot be opened.
bool ReadTechnologyLines(const char* path, std::vector<std::string>& lines);

// Appends the professions of "<folder>Profession.txt" in file order (an
// empty line is a profession with an empty name); when the file cannot be
// opened, "Problem to open file !" and nothing appended.
bool GetProfessionList(const char* folder, std::vector<std::string>& out);
bool GetProfessionList(std::vector<std::string>& out);

// The fields of a step line: runs of "/" count as one and leading ones are
// skipped, so no field is empty; at most 256 fields.
std::vector<std::string> SplitTechnologyFields(const std::string& line, char separator = '/');

struct CTechnologyStep {
    std::string name;
    std::string p1Label;  // empty when the step has no p1 ("*")
    bool hasP1 = false;
    std::string formula;  // the only formula, or the chosen variant's
    std::vector<std::string> variantNames;
    std::vector<std::string> variantFormulas;
};

// One step line; `variant` picks a variant's formula when it names one.
// Fewer than three fields: "BAD Format file in folder Technology", false
// and the step untouched but for an empty formula.
bool ParseTechnologyStep(const std::string& line, int variant, CTechnologyStep& step);

// The kept lines of a profession's file (lines with at least one field):
// the step index is the index in this list. "Problem to open file !" and
// false when the file cannot be opened (the list then stays as it was).
bool LoadProfessionSteps(const char* folder, const std::string& profession, std::vector<std::string>& lines);
