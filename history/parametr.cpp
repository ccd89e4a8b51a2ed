#include "history/parametr.h"

#include "geometry/file_version.h"
#include "platform/archive.h"
#include "platform/messages.h"

#include <stdexcept>

IMPLEMENT_SERIAL(CParametr, CObject, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CTableParams, CObject, VERSIONABLE_SCHEMA | 1)

CParametr::CParametr(int id, CString name, double value, CString expression)
    : m_Name(std::move(name)), m_Expression(std::move(expression)), m_Id(static_cast<DWORD>(id)), m_Value(value)
{
}

void CParametr::SetExpression(const char* text, CTableParams* owner)
{
    m_Expression = text;
    if (owner) m_Value = owner->Evaluate(m_Expression);
}

void CParametr::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_Id << m_Name << m_Expression << m_Value;
    } else {
        ar >> m_Id >> m_Name >> m_Expression >> m_Value;
        m_Changed = 0;
    }
}

CParametr* CTableParams::GetParam(int index) const
{
    if (index < 0) throw std::invalid_argument("CTableParams::GetParam: negative index");
    if (index >= GetCount()) {
        ErrorBox("BAD  Index of Table param!");
        return nullptr;
    }
    return m_Params.GetAt(index);
}

int CTableParams::AddParam(CParametr* param)
{
    if (!param) {
        ErrorBox("BAD param to Add !\nptr==NULL");
        return 1;
    }
    if (FindParam(param->m_Name)) return 0;
    param->m_Id = m_NextId++;
    m_Params.Add(param);
    return 0;
}

int CTableParams::GetValue(const char* name, double& value) const
{
    const CParametr* p = FindParam(name);
    if (!p) return 1;
    value = p->m_Value;
    return 0;
}

CParametr* CTableParams::FindById(DWORD id) const
{
    for (CObject* o : m_Params) {
        auto* p = static_cast<CParametr*>(o);
        if (p->m_Id == id) return p;
    }
    return nullptr;
}

CParametr* CTableParams::FindParam(const char* name) const
{
    const char* wanted = name ? name : "";
    for (CObject* o : m_Params) {
        auto* p = static_cast<CParametr*>(o);
        if (p->m_Name == wanted) return p;
    }
    return nullptr;
}

bool CTableParams::Contains(const CParametr* param) const
{
    for (CObject* o : m_Params)
        if (o == param) return true;
    return false;
}

void CTableParams::ClearChanged()
{
    for (CObject* o : m_Params) static_cast<CParametr*>(o)->m_Changed = 0;
}

int CTableParams::Recalculate()
{
    const int n = GetCount();
    // Which parameters each expression uses (by index; the first of a name
    // wins, as in a lookup).
    std::vector<std::vector<int>> uses(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        for (const std::string& name : NamesUsedBy(m_Params.GetAt(i)->m_Expression)) {
            for (int j = 0; j < n; ++j) {
                if (m_Params.GetAt(j)->m_Name == name.c_str()) {
                    uses[static_cast<size_t>(i)].push_back(j);
                    break;
                }
            }
        }
    }
    auto evaluate = [this](CParametr* p) {
        const double old = p->m_Value;
        const double now = Evaluate(p->m_Expression);
        p->m_Value = now;
        // A NaN never equals itself; it counts as changed only when the
        // old value was a number.
        const bool same = (now == old) || (now != now && old != old);
        if (!same) p->m_Changed = 1;
    };
    // Each round takes the first parameter in list order whose used
    // parameters are all done.
    std::vector<char> done(static_cast<size_t>(n), 0);
    int left = n;
    for (bool progress = true; left > 0 && progress;) {
        progress = false;
        for (int i = 0; i < n; ++i) {
            if (done[static_cast<size_t>(i)]) continue;
            bool ready = true;
            for (int j : uses[static_cast<size_t>(i)])
                if (!done[static_cast<size_t>(j)]) ready = false;
            if (!ready) continue;
            evaluate(m_Params.GetAt(i));
            done[static_cast<size_t>(i)] = 1;
            --left;
            progress = true;
            break;
        }
    }
    if (left == 0) return 0;
    // What is left lies on a circle or uses one.
    CString names;
    for (int i = 0; i < n; ++i) {
        if (done[static_cast<size_t>(i)]) continue;
        evaluate(m_Params.GetAt(i));
        if (!names.IsEmpty()) names += ", ";
        names += m_Params.GetAt(i)->m_Name;
    }
    ErrorBox(FormatString("Параметры ссылаются друг на друга по кругу:\n%s", names.GetString()));
    return 1;
}

CString CTableParams::FreeGeneratedName(int first) const
{
    // A table of n parameters can take at most n of the names tried.
    for (int k = first < 1 ? 1 : first;; ++k) {
        CString name = FormatString("p%d", k);
        if (!FindParam(name)) return name;
    }
}

void CTableParams::RemoveAll()
{
    m_Params.RemoveAll();
    m_NextId = 1;
}

void CTableParams::DeleteAll()
{
    for (INT_PTR i = m_Params.GetSize() - 1; i >= 0; --i) delete m_Params.GetAt(i);
    m_Params.RemoveAll();
}

void CTableParams::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        m_Params.Serialize(ar);
        ar << m_NextId;
        return;
    }
    DeleteAll();
    // The table deletes what it reads: a stream must not hand it one object
    // twice through a back reference.
    const CRejectSharedObjects owning(ar);
    m_Params.Serialize(ar);
    // A stored null entry is no parameter; drop it rather than keep a hole.
    DropNullEntries(ar, m_Params, "CParametr");
    ar >> m_NextId;
    // Ids must stay unique: a damaged counter is moved past the largest id.
    for (CObject* o : m_Params) {
        DWORD id = static_cast<CParametr*>(o)->m_Id;
        if (id != 0xFFFFFFFFu && id >= m_NextId) m_NextId = id + 1;
    }
}
