// The facade manager's modeless dialog 862 "Менеджер фасадов" (command
// "Менеджер фасадов..."): choosing a kind gives every facade that kind at
// once, "Apply" rebuilds them all and keeps the dialog open, "OK" rebuilds
// and hides it, "Cancel" hides it and gives back the kinds the facades had
// when the dialog was shown.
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

private:
    // The kinds as they were before the combo changed them.
    std::vector<std::pair<CFacadeFurniture*, int>> m_KindsBefore;
    void Remember();
};

CFacadeManagerBox* GetFacadeManagerBox();
void DropFacadeManagerBox();

// Command 33292.
int CmdFacadeManager(CVexoDoc* doc);
