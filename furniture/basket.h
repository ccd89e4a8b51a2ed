// The wire basket: a welded drawer basket of round wire, two side frames,
// a mesh of cross rods along the width, posts, longitudinal rods and a
// bent front sheet, all members of one assembly group. Its sizes are
// document parameters with fixed names ("A", "B", "B2", "L", "D1", "D2",
// "D3", "S"), so editing one re-runs the wires' construction history.
#pragma once

#include "document/group.h"
#include "furniture/assembled.h"
#include "platform/cstring.h"

#include <vector>

class CVexoDoc;

// What the basket's report shows.
struct BasketReport {
    double materialCost = 0.0;
    double area = 0.0;
    int parts = 0;
    int bends = 0;
    int welds = 0;
};

// Shows the report (the program's technology report dialog); null leaves
// the report unseen.
using BasketReportHook = void (*)(const BasketReport& report);
void SetBasketReportHook(BasketReportHook hook);

class CBasket1 : public CAssembled {
    DECLARE_SERIAL(CBasket1)
public:
    CBasket1() = default;

    // The assembly's record only: the rod lists are not stored. A loaded
    // basket finds its rods again among its members by their names.
    void Serialize(CArchive& ar) override;
    // The report of the basket's solids; 0.
    int UpdateByParams() override;
    CGroup* CreateNew() override;
    int EditParams() override;

    // A reference to the figure joins the list (nothing for null).
    void AddMeshRod(CFigure* figure);
    void AddPost(CFigure* figure);
    void AddLongRod(CFigure* figure);
    // How many references of the list still name a figure of the document.
    int CountMeshRods();
    int CountPosts();
    int CountLongRods();
    // With R, P and G the three counts: 2 (P + G) + 6, plus R (G + 2) when
    // there are mesh rods.
    int CountWelds();
    // Over the member solids: their count and summed costs, areas and bends.
    BasketReport MakeReport();

    std::vector<CElementGroup> m_MeshRods;
    std::vector<CElementGroup> m_Posts;
    std::vector<CElementGroup> m_LongRods;

private:
    int Count(const std::vector<CElementGroup>& list);
    // The lists made again from the members' names when all are empty.
    void RecountFromMembers();
};

// The names the rods carry, by which a loaded basket finds them.
inline constexpr const char* kBasketMeshRodName = "Прут сетки";
inline constexpr const char* kBasketPostName = "Стойка";
inline constexpr const char* kBasketLongRodName = "Продольный прут";

// The counts and margins of a row of equal steps over a length: n =
// ceil(length / step) and margin = (length - (n - 1) step) / 2, with one
// fewer when that margin falls below half a step. False for a step of 0 or
// less.
bool BasketRow(double length, double step, int& count, double& margin);

class CBasketBuilder {
public:
    // Builds the basket in the document. Stops at the first refusal
    // ("StepZ==0", "StepX==0", a refused rounding or wire), leaving what
    // was made. The basket (null when none could be added); complete
    // (when given) tells whether the build ran to its end.
    CBasket1* Generate(CVexoDoc* doc, bool* complete = nullptr);

    CString m_A = "250";   // depth
    CString m_B = "120";   // back height
    CString m_B2 = "50";   // front height
    CString m_L = "500";   // width
    CString m_StepZ = "25";
    CString m_StepX = "100";
    CString m_D1 = "4";    // side-frame wire
    CString m_D2 = "3";    // mesh and post wire
    CString m_S = "1";     // front sheet
    CString m_D3 = "4";    // longitudinal rods
};
