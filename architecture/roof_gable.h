// The gable and mansard roof over a rectangular plan: a slab swept along the
// roof profile, two gable walls trimmed to it, two fascia boards along the
// gable edges and one facet record per outer slope, all in one roof group.
//
// The generator holds the values its dialog shows, as typed; the slab's
// length, the thickness and the wall height become named parameters of the
// slab's part, so an expression typed into a field stays an expression.
#pragma once

#include "platform/cstring.h"
#include "platform/types.h"

#include <cstddef>

class CParametr;
class CProfileConstruction;
class CSmartLine;
class CSmartRoof;
class CSmartWall;
class CSolid;
class CVexoDoc;

// The longest leading decimal number of the text ("12.5mm" gives 12.5), 0
// when it has none.
double LeadingNumber(const char* text);
// The same, with the count of characters the number took (0 for none).
double LeadingNumber(const char* text, size_t* used);
// A field's value: its number, or, when more than a number was typed, the
// value of the whole text as an expression of the document's parameters
// (the parameters made from the fields hold the whole text, and the parts
// built beside them must agree with those).
double TextValue(CVexoDoc* doc, const char* text);

class CRoofGable {
public:
    enum Type { kGable = 0, kMansard = 1 };

    // 0 built; 1 refused before anything was made (message shown); 2 a step
    // failed part-way: what was made stays, in one closed undo step.
    int Generate(CVexoDoc* doc);

    // The ridge height above the eaves for the current values (either type).
    double RidgeHeight(CVexoDoc* doc = nullptr) const;

    int m_Type = kGable;
    CString m_Width = "6000";
    CString m_Length = "8000";
    CString m_Angle = "60";
    CString m_Angle2 = "30";
    CString m_Height = "2500";
    CString m_Thick = "120";
    CString m_Extend = "500";
    CString m_Extend2 = "400";
    CString m_T2 = "100";
    CString m_Z = "2700";
    BOOL m_AlongX = FALSE;

    // What the last build made (null where it stopped before).
    CSmartRoof* m_LastRoof = nullptr;
    CSmartLine* m_LastProfile = nullptr;
    CSolid* m_LastSlab = nullptr;
    CParametr* m_LastSlabLength = nullptr;
    CParametr* m_LastThick = nullptr;
    CParametr* m_LastWallHeight = nullptr;
    CSmartLine* m_LastBaseLines[2] = {nullptr, nullptr};
    CSmartWall* m_LastWalls[2] = {nullptr, nullptr};
    CProfileConstruction* m_LastFascias[2] = {nullptr, nullptr};
    double m_LastFasciaShift = 0.0;

private:
    void Forget();
    int BuildParts(CVexoDoc* doc);
    CSmartWall* AddGableWall(CVexoDoc* doc, CSmartLine* base, double z);
};
