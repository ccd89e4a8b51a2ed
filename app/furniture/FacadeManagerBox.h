// The facade manager's modeless dialog 862 "Менеджер фасадов" (command
// "Менеджер фасадов..."): choosing a kind gives every facade that kind at
// once, "Apply" rebuilds them all and keeps the dialog open, "OK" rebuilds
// and hides it, "Cancel" hides it and gives back the kinds the facades had
// when the dialog was shown. Its list shows every facade's size and kind
// and, under it, their total area in square metres.
#pragma once

#include "platform/dialog.h"

#include <utility>
#include <vector>

class CFacadeFurniture;
class CFacadeManager;
class CVexoDoc;

class CFacadeManagerBox : public CDialog {
public:
    static constexpr UINT IDD = 862;
    static constexpr UINT IDC_KIND = 1897;
    static constexpr UINT IDC_APPLY = 1030;
    static constexpr UINT IDC_LIST = 1898;
    static constexpr UINT IDC_AREA = 1899;

    CFacadeManagerBox() : CDialog(IDD, nullptr) {}
    void DoDataExchange(CDataExchange* dx) override;
    bool OnInitDialog() override;
    void OnControlChange(UINT id) override;
    void OnButton(UINT id) override;
    void OnOK() override;
    void OnCancel() override;

    // Shows the box for the manager (nothing for none).
    void ShowFor(CFacadeManager* manager);

    CFacadeManager* m_Manager = nullptr;
    int m_Kind = 0;
    int m_Selected = -1;  // the list's selected line

    // Fills the list and the area line from the manager's facades.
    void Refresh();
    // One line of the list: size and kind.
    static CString FacadeLine(CFacadeFurniture* facade);
    // The area line for a total in square millimetres.
    static CString AreaText(double squareMillimetres);

private:
    // The kinds as they were before the combo changed them.
    std::vector<std::pair<CFacadeFurniture*, int>> m_KindsBefore;
    void Remember();
};

CFacadeManagerBox* GetFacadeManagerBox();
void DropFacadeManagerBox();

// Command 33292.
int CmdFacadeManager(CVexoDoc* doc);
