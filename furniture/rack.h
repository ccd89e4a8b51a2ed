// The steel-tube rack: a bolted frame of rectangular tubes, two uprights
// with a row of fixing holes, two base runners under them with foot pads,
// and two tie bars, each between a pair of drilled brackets, one at the
// foot and one at the uprights' bolt holes. Every size is a named document
// parameter and every part a solid with its construction history.
#pragma once

#include "platform/cstring.h"

#include <vector>

class CGroup;
class CMaterialSort;
class CSolid;
class CVexoDoc;

// The numbers of a section text split at every blank, "x" or "X" ("40x25",
// "40 X 25" and "40 25" all give 40 and 25); a piece that is no number
// counts as 0.
std::vector<double> SplitSection(const char* text);

class CRack {
public:
    // Builds the rack in the document: 0, or 1 when a section text has
    // fewer than two numbers (said, nothing more is built) or a hole or
    // part is refused (what was made stays).
    int Generate(CVexoDoc* doc);
    // Takes a construction-material grade for the uprights and runners
    // (posts) or for the ties: its name, its price per running metre
    // ("%6.4f") and, from its size text ("40x25x2"), the section "40 x 25"
    // and the wall "2". 0; 1 when the size holds fewer than three numbers
    // (said; nothing changes).
    int TakeMaterial(const CMaterialSort& grade, bool posts);

    CString m_BaseLength = "500";
    CString m_Height = "500";
    CString m_Width = "525";
    CString m_BackOffset = "100";
    CString m_HoleStep = "50";
    CString m_PostSection = "40 25";
    CString m_PostWall = "2";
    CString m_PostPrice;
    CString m_TiePrice;
    CString m_PostMaterial = "Труба квадратная";
    CString m_TieMaterial = "Труба квадратная";
    CString m_TieSection = "25 25";
    CString m_TieWall = " 2";

    // What the last build made (for whoever shows or checks it).
    std::vector<CSolid*> m_Uprights, m_Runners, m_Ties, m_Brackets, m_Pads;
    std::vector<CGroup*> m_TieGroups;
    int m_FixingHoles = 0;
};
