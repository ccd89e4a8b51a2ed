// The stair generators: straight stairs (a concrete flight, or a metal
// stair of wooden steps on two steel channel stringers with posts and
// handrails), the modular quarter-turn stair and the spiral stair.
//
// Each generator holds the values its dialog shows (texts as typed, read
// as C numbers when it builds) and builds ordinary figures into the
// document: solids, sketches, parameters and one group. There is no stair
// object afterwards; one undo group around Generate removes the lot.
#pragma once

#include "furniture/fabric.h"
#include "platform/cstring.h"

#include <vector>

class CGroup;
class CSmartLine;
class CSolid;
class CVexoDoc;

class CStairs : public CFurnitureFabric {
public:
    enum Type { kConcrete = 0, kMetal = 1, kModular = 2 };

    // Makes the building materials in the active document (the dialog is
    // made once, at its first use).
    CStairs();

    // Validates, then builds the chosen type; 0 when nothing was built.
    char Generate(CVexoDoc* doc);
    // Reads the texts into the numbers; false (reported) for a size that
    // is not positive, or a step height the modular stair cannot take.
    bool Validate();

    // The side profile, 2N + 4 points in the XY plane (x along the run, y up).
    static void FlightProfile(int count, double going, double rise, std::vector<CPoint3d>& out);
    // 0 built; 1 when nothing was added.
    int BuildConcreteFlight(CVexoDoc* doc);
    int BuildMetalStair(CVexoDoc* doc);
    int BuildModularStair(CVexoDoc* doc);

    // Metal stair thickness of a step for the width (30 up to 1500, then
    // +10 past 1500, 2500 and 3500).
    static double StepThickness(double width);

    // The values the dialog shows.
    CString m_Width = "1500";
    CString m_StepWidth = "300";
    int m_Count = 9;
    CString m_StepHeight = "180";
    int m_Type = kMetal;

    double m_H = 0, m_B = 0, m_W = 0;
    double m_Thickness = 0;
    double m_RailingHeight = 700;
    double m_Pitch = 0;

    // What the last build made (for the caller and the tests).
    CSolid* m_LastFlight = nullptr;
    CGroup* m_LastGroup = nullptr;

private:
    // The posts of the metal stair; 1 when their profile cannot be made.
    int AddPosts(CVexoDoc* doc, CGroup* group);
    // The two handrails of a run of the length L.
    void AddHandrails(CVexoDoc* doc, CGroup* group, double length);
};

// The handrail section: a width by height rectangle with its two top
// corners rounded to the radius. Null when the rectangle cannot be made.
CSmartLine* MakeRailSection(double width, double height, double radius);

class CSpiralStairs : public CFurnitureFabric {
public:
    CSpiralStairs();

    // The checks of the dialog's OK, with their messages; true to close.
    bool CheckValues();
    // Builds the stair into the document (after CheckValues).
    void Generate(CVexoDoc* doc);

    CString m_Radius1 = "900";
    CString m_Radius2 = "70";
    CString m_AngleText = "30";
    CString m_StepHeight = "180";
    int m_QuantityStep = 12;
    int m_Clockwise = 0;
    CString m_RailingHeightText = "700";
    int m_BothSides = 0;

    double m_R1 = 0, m_R2 = 0;
    double m_Angle = 0;  // radians
    double m_H = 0;
    double m_RailingHeight = 0;

    CGroup* m_LastGroup = nullptr;

private:
    struct PostParams;
    void AddPosts(CVexoDoc* doc, const PostParams& section, const CPoint3d& p1, const CPoint3d& p2, double radius,
                  CGroup* group);
    CSolid* BuildHandrail(CVexoDoc* doc, double width, double height, double corner, double radius,
                          double railingHeight);
};
