// The layer-change box (dialog 155 "Список Слоев", command 32818 "Слой"):
// moves figures to another layer. The figures come from the selection, a
// rubber band and then single picks; the list names the layer; OK (or a
// double click) moves them all in one undo step; "Новый" first makes a
// layer, named in the name box, and moves them there.
#pragma once

#include "document/command_protocol.h"
#include "platform/dialog.h"

#include <vector>

class CFigure;
class CVexoDoc;

class CLayerChangeBox : public CDialog {
public:
    static constexpr UINT IDD = 155;
    static constexpr UINT IDC_LAYERS = 1009;
    static constexpr UINT IDC_NEW = 1030;
    // What the rubber band and the picks accept: every type but 20 and 21.
    static constexpr DWORD kMask = 0x1FE7FFFF;

    CLayerChangeBox() : CDialog(IDD, nullptr) {}
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    void OnCancel() override;
    void OnButton(UINT id) override;
    void OnListDblClk(UINT id) override;

    // Fills the list with every layer of the document (own, then the
    // parts'), text " name ", item data the layer number; 0, or 1 when the
    // list or a layer is missing.
    int Refill();
    // Takes the document's selection into the collection and empties it.
    void TakeSelection();
    // Adds one figure (highlighted; a grouped one through its top group).
    void Collect(CFigure* figure);
    // The list's current entry becomes the layer of the first figure.
    void ShowLayerOfFirst();
    // Moves the collection to the layer with one undo step and ends.
    void MoveTo(DWORD layer);
    // Highlights every collected figure again.
    void MarkCollection();
    // Clears the collection's highlights and empties it.
    void ClearCollection();
    // Forgets the collection without touching figures (its document may
    // be gone).
    void Forget() { m_Figures.clear(); }
    int GetCollectedCount() const { return static_cast<int>(m_Figures.size()); }
    // The figure a collected entry stands for now (null when it is gone).
    CFigure* CollectedFigure(int index) const;

    CVexoDoc* m_pDoc = nullptr;
    int m_nLayerIndex = -1;

private:
    // The collection by identity: an undo between two picks may delete a
    // figure, and its entry then simply resolves to nothing.
    std::vector<CFigureRef> m_Figures;
};

// The box (made on first use and kept), null before.
CLayerChangeBox* GetLayerChangeBox();
// The command: stored for Repeat; collects and shows the box.
int CmdLayerChange(CVexoDoc* doc);
void RegisterLayerChangeCommand(CVexoDoc* doc);
