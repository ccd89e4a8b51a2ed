#include "app/furniture/FacadeManagerBox.h"

#include "furniture/facade.h"

#include <algorithm>
#include <memory>

namespace {
std::unique_ptr<CFacadeManagerBox> g_Box;
}

void CFacadeManagerBox::DoDataExchange(CDataExchange* dx) { DDX_CBIndex(dx, IDC_KIND, m_Kind); }

bool CFacadeManagerBox::OnInitDialog()
{
    if (auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(IDC_KIND))) {
        combo->ResetContent();
        for (const char* name : CFacadeFurniture::kKindNames) combo->AddString(name);
    }
    return CDialog::OnInitDialog();
}

void CFacadeManagerBox::Remember()
{
    m_KindsBefore.clear();
    if (!m_Manager) return;
    for (CFacadeFurniture* f : m_Manager->Facades()) m_KindsBefore.emplace_back(f, f->GetKind());
}

void CFacadeManagerBox::ShowFor(CFacadeManager* manager)
{
    if (!manager) return;
    m_Manager = manager;
    if (!GetSafeHwnd()) Create(nullptr);
    Remember();
    ShowWindow(SW_SHOW);
}

void CFacadeManagerBox::OnControlChange(UINT id)
{
    if (id != IDC_KIND) return CDialog::OnControlChange(id);
    UpdateData(true);
    if (m_Manager) m_Manager->SetKindAll(m_Kind);
}

void CFacadeManagerBox::OnButton(UINT id)
{
    if (id != IDC_APPLY) return CDialog::OnButton(id);
    if (!m_Manager) return;
    m_Manager->RebuildAll();
    // What is built now is what Cancel keeps.
    Remember();
}

void CFacadeManagerBox::OnOK()
{
    UpdateData(true);
    ShowWindow(SW_HIDE);
    if (m_Manager) m_Manager->RebuildAll();
    Remember();
}

void CFacadeManagerBox::OnCancel()
{
    // A kind chosen but not built is given back, so the next rebuild does
    // not turn the facades into something the user cancelled.
    if (m_Manager) {
        const std::vector<CFacadeFurniture*> alive = m_Manager->Facades();
        for (const auto& [facade, kind] : m_KindsBefore)
            if (std::find(alive.begin(), alive.end(), facade) != alive.end()) facade->SetKind(kind);
    }
    ShowWindow(SW_HIDE);
}

CFacadeManagerBox* GetFacadeManagerBox()
{
    if (!g_Box) g_Box = std::make_unique<CFacadeManagerBox>();
    return g_Box.get();
}

void DropFacadeManagerBox() { g_Box.reset(); }

int CmdFacadeManager(CVexoDoc*)
{
    GetFacadeManagerBox()->ShowFor(GetFacadeManager());
    return 0;
}
