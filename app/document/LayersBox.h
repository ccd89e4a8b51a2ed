// The layers box (switch layers and parts on and off) with its drawn list,
// and the layer edit box (rename a layer and switch its figures).
#pragma once

#include "app/document/FigureListBox.h"
#include "platform/dialog.h"

#include <set>
#include <vector>

class CVexoDoc;
class CLayer;
class CPart;

// The drawn list of the layers box: per entry a frame, the visibility
// picture (x 0-20), for layers the selectability picture (x 21-40), and
// the text.
class CLayerListBox : public CWnd {
public:
    struct Entry {
        CLayer* layer = nullptr;
        CPart* part = nullptr;
    };
    static constexpr int kItemHeight = 20;
    std::vector<Entry> m_Entries;
    std::set<int> m_Selected;
    CVexoDoc* m_pDoc = nullptr;

    void OnPaint(CDC* dc) override;
    void OnLButtonDown(UINT flags, CPoint p) override;
    void OnLButtonDblClk(UINT flags, CPoint p) override;
    // A click at x on entry index: the switches of the visible and selectable columns.
    void ClickEntry(int index, int x);
    int HitIndex(CPoint p) const;
};

class CLayersBox : public CDialog {
public:
    CLayersBox() : CDialog(134) {}
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnButton(UINT id) override;
    // Shows the box for a document and fills the list.
    void ShowFor(CVexoDoc* doc);
    void Refill();
    void EditLayer(CLayer* layer);

    CVexoDoc* m_pDoc = nullptr;
    int m_nVisible = -1;
    int m_nSelectable = -1;
    CLayerListBox m_List;
};

class CLayerEditBox : public CDialog {
public:
    CLayerEditBox(CVexoDoc* doc, CLayer* layer);
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    void OnButton(UINT id) override;
    void Refill();

    CVexoDoc* m_pDoc;
    CLayer* m_pLayer;
    CString m_strName;
    int m_nVisible = -1;
    int m_nSelectable = -1;
    std::vector<CObject*> m_Figures;
    // The layer's figures with their visible and lock switches.
    CFigureListBox m_List;
};

// Registers the layer commands with the main frame.
void InstallLayerCommands();
