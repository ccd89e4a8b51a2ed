// The railing generator: posts at a regular step along a picked curve and
// a handrail swept along it at the railing height, gathered in one group
// "GrRailing <id>". Wooden railings stand on turned balusters, steel ones
// on square tubes; "Нержавейка" and "Античный" have no builder and are
// refused with a message. The caller makes the undo group.
#pragma once

#include "furniture/fabric.h"
#include "platform/cstring.h"

#include <vector>

class CFigure;
class CGroup;
class CSmartLine;
class CSolid;
class CVexoDoc;

// The posts' distances along a guide of the length L: every step from 0,
// or, with the step not kept, spread evenly from end to end. A guide
// shorter than one step gets posts at its two ends.
std::vector<double> RailingStations(double length, double step, bool keepStep);
// How many posts RailingStations gives, counted without making them.
double RailingPostCount(double length, double step);

class CRailing : public CFurnitureFabric {
public:
    enum Type { kWood = 0, kSteel = 1, kStainless = 2, kAntique = 3 };
    // Above this many posts the user is asked first; above the second bound
    // the railing is refused (a solid each: the memory would run out).
    static constexpr double kAskAbove = 10000;
    static constexpr double kMostPosts = 1000000;

    CRailing();

    int m_Type = kWood;
    CString m_HeightText = "700";
    CString m_StepText = "500";
    int m_KeepStep = 1;

    // The checks of OK with their messages; reads the numbers.
    bool CheckValues();
    // False (reported) for a type without posts or handrail.
    bool CanBuild();

    // The railing along the guide; its group, or null when nothing was built
    // (reported, or declined by the user when it takes more than kAskAbove
    // posts).
    CGroup* GenerateAlongGuide(CVexoDoc* doc, CFigure* guide);

    // The post template standing on the origin along Z (in no list); null
    // for a type without posts or when refused.
    CSolid* CreatePost(CVexoDoc* doc);
    CSolid* CreateBaluster(CVexoDoc* doc);
    CSolid* CreateSteelPost(CVexoDoc* doc);
    // The handrail's section of the type and its width; null when refused.
    CSmartLine* CreateRailSection(double& width);
    // The handrail along the guide at the railing height, added to the
    // document; null when refused.
    CFigure* BuildHandrail(CVexoDoc* doc, CFigure* guide);

    double m_Step = 500, m_Height = 700;
    CGroup* m_LastGroup = nullptr;
    std::vector<CFigure*> m_LastPosts;
    CFigure* m_LastHandrail = nullptr;
};
