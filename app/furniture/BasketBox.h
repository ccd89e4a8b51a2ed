// The wire basket's dialog 471 "Проектирование Корзины" and the technology
// report dialog 477 "Отчет по технологии" that the basket's report opens:
// the material cost, surface area and the counts of parts, bends and weld
// points, with a coating colour and a complexity coefficient from which
// the work and the total cost are worked out.
#pragma once

#include "furniture/basket.h"
#include "platform/dialog.h"

class CVexoDoc;

class CBasketBox : public CDialog, public CBasketBuilder {
public:
    static constexpr UINT IDD = 471;
    static constexpr UINT IDC_A = 1180;
    static constexpr UINT IDC_B = 1178;
    static constexpr UINT IDC_B2 = 1179;
    static constexpr UINT IDC_L = 1348;
    static constexpr UINT IDC_STEP_Z = 1478;
    static constexpr UINT IDC_STEP_X = 1479;
    static constexpr UINT IDC_D1 = 1480;
    static constexpr UINT IDC_D2 = 1481;
    static constexpr UINT IDC_S = 1507;
    static constexpr UINT IDC_D3 = 1508;

    explicit CBasketBox(CWnd* parent = nullptr) : CDialog(IDD, parent) {}
    void DoDataExchange(CDataExchange* dx) override;
};

class CTechnologyReportBox : public CDialog {
public:
    static constexpr UINT IDD = 477;
    static constexpr UINT IDC_COATING_PRICE = 1354;
    static constexpr UINT IDC_TOTAL = 1350;
    static constexpr UINT IDC_COMPLEXITY = 1501;
    static constexpr UINT IDC_MATERIAL_COST = 1505;
    static constexpr UINT IDC_AREA = 1161;
    static constexpr UINT IDC_WORK = 1349;
    static constexpr UINT IDC_COLOUR = 1504;
    static constexpr UINT IDC_PARTS = 1351;
    static constexpr UINT IDC_BENDS = 1352;
    static constexpr UINT IDC_WELDS = 1506;

    explicit CTechnologyReportBox(CWnd* parent = nullptr) : CDialog(IDD, parent) {}
    void DoDataExchange(CDataExchange* dx) override;
    bool OnInitDialog() override;
    void OnControlChange(UINT id) override;

    // (complexity + 1) x (parts x 0.004 + bends x 0.004 + welds x 0.006).
    double GetWorkCost() const;
    // The work total and the total cost (area + 0.156 x coating price x
    // area + work + material cost) from the current texts.
    void Recalculate();
    // The coating price of a colour (base value / 5.3; 5.0 for none).
    static double CoatingPrice(int colour);
    // The texts from the report (cost and area as "%5.3f").
    void SetReport(const BasketReport& report);

    CString m_CoatingPrice = "5.660";
    CString m_Total;
    CString m_Complexity = "0.2";
    CString m_MaterialCost;
    CString m_Area;
    CString m_Work;
    int m_Colour = 0;
    UINT m_Parts = 1;
    UINT m_Bends = 0;
    UINT m_Welds = 0;

private:
    bool m_Showing = false;  // the texts are being shown: their changes are ours
};

CBasketBox* GetBasketBox();
void DropBasketBox();

// The page's "Basket": the dialog, then the basket as one undo step, the
// view turned to look at it from above the front corner.
int CmdFurnitureBasket(CVexoDoc* doc);
// The basket's report shown in the report dialog, modally.
void ShowBasketReport(const BasketReport& report);
