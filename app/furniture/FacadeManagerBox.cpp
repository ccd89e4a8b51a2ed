#include "app/furniture/FacadeManagerBox.h"

#include "furniture/facade.h"

#include <algorithm>
#include <memory>

namespace {
std::unique_ptr<CFacadeManagerBox> g_Box;
}

void CFacadeManagerBox::DoDataExchange(CDataExchange* dx)
{
    DDX_CBIndex(dx, IDC_KIND, m_Kind);
    DDX_LBIndex(dx, IDC_LIST, m_Selected);
}

CString CFacadeManagerBox::FacadeLine(CFacadeFurniture* facade)
{
    const int kind = facade->GetKind();
    const char* name = kind >= 0 && kind < CFacadeFurniture::kKindCount ? CFacadeFurniture::kKindNames[kind] : "?";
    double w = 0, h = 0;
    if (!facade->GetSize(w, h)) return FormatString("%-16s %s", "?", name);
    return FormatString("%-16s %s", FormatString("%g x %g", w, h).GetString(), name);
}

CString CFacadeManagerBox::AreaText(double squareMillimetres)
{
    return FormatString("Площадь фасадов: %.2f м²", squareMillimetres / 1e6);
}

void CFacadeManagerBox::Refresh()
{
    if (!GetSafeHwnd()) return;
    auto* list = dynamic_cast<CListBox*>(GetDlgItem(IDC_LIST));
    if (list) list->ResetContent();
    // Summed here rather than by the manager, which reports a facade
    // whose size parameter is gone: the dialog shows it as "?" instead.
    double total = 0;
    if (m_Manager)
        for (CFacadeFurniture* f : m_Manager->Facades()) {
            if (list) list->AddString(FacadeLine(f));
            double w = 0, h = 0;
            if (f->GetSize(w, h)) total += w * h;
        }
    SetDlgItemText(IDC_AREA, AreaText(total));
}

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
    // The combo starts at the kind the facades have now, not at the last
    // choice, which Cancel may have given back.
    if (!m_KindsBefore.empty()) {
        m_Kind = m_KindsBefore.front().second;
        if (auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(IDC_KIND))) combo->SetCurSel(m_Kind);
    }
    Refresh();
    ShowWindow(SW_SHOW);
}

void CFacadeManagerBox::OnControlChange(UINT id)
{
    if (id == IDC_LIST) return;
    if (id != IDC_KIND) return CDialog::OnControlChange(id);
    UpdateData(true);
    if (m_Manager) m_Manager->SetKindAll(m_Kind);
    Refresh();
}

void CFacadeManagerBox::OnButton(UINT id)
{
    if (id != IDC_APPLY) return CDialog::OnButton(id);
    if (!m_Manager) return;
    m_Manager->RebuildAll();
    // What is built now is what Cancel keeps.
    Remember();
    Refresh();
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
    Refresh();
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
