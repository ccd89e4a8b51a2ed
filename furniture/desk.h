// The desk: a top board on two side boards standing 50 in from its ends,
// with a back panel between them, all placed by matings of one assembly
// group, so that a new width moves the sides and re-sizes the back.
#pragma once

#include "furniture/fabric.h"
#include "platform/cstring.h"

class CAssembled;
class CParametr;
class CVexoDoc;

class CDesk : public CFurnitureFabric {
public:
    // The width, height and depth become document parameters under their
    // names (a name in use takes the new expression), the board thickness
    // one with a generated name. The group, or null when nothing could be
    // made; a refused mating ends the build with the boards made so far
    // left in the group. accepted (when given) tells whether every board
    // was placed.
    CAssembled* Generate(CVexoDoc* doc, bool* accepted = nullptr);

    // The desk types and materials offered; every type builds the same
    // desk, and the boards wear the furniture set's materials.
    int m_Type = 0;
    CString m_DepthValue = "500";
    CString m_DepthName = "Depth";
    CString m_HeightValue = "700";
    CString m_HeightName = "Height";
    CString m_WidthValue = "1100";
    CString m_WidthName = "Width";
    int m_Material = 0;
    int m_BoardOutlines = 0;

    // The parameters of the last generation.
    CParametr* m_ParamWidth = nullptr;
    CParametr* m_ParamHeight = nullptr;
    CParametr* m_ParamDepth = nullptr;
    CParametr* m_ParamThick = nullptr;
};
