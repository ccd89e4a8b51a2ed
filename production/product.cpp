/*
 * Keeps one article's production tree and turns it into costs, material counts and text reports.
 * The product owns its nodes, details, purchased products and own work steps, while the material
 * sets in m_Families only borrow detail pointers from that tree. BuildMaterialSets sorts the
 * details by group and grade, then CutLamels and CollectWires append portions to those sets, so
 * the build has to come first. Reports are assembled as one string and reach the disk through
 * StoreReport, with the appending ones reading the old file in beforehand. Clone goes through
 * Serialize, so whatever the record omits is absent from the copy.
 */
#include "production/product.h"

#include "geometry/textfunc.h"
#include "platform/archive.h"
#include "platform/atomic_file.h"
#include "platform/codepage.h"
#include "platform/file.h"
#include "platform/messages.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <set>

IMPLEMENT_SERIAL(CPurchasedProduct, CObject, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CProduct, CGrid2D, VERSIONABLE_SCHEMA | 1)

namespace {

// Every stored length in a report is allowed this much for the cut.
constexpr double kCutAllowance = 5.0;

// A report reaches its file in one atomic write, so a full disk or a folder
// the user may not write leaves the old file whole and says so instead of
// leaving it cut short behind a report of success.
bool StoreReport(const char* path, const std::string& bytes)
{
    std::string why;
    if (path && WriteFileAtomically(path, bytes, &why)) return true;
    // A null path has no name to print and gets the bare message. The formatted temporary lives
    // until the end of the full expression, so the pointer passed to ErrorBox stays valid during
    // the call.
    ErrorBox(path ? FormatString("Error to Open File\n%s\n%s", path, why.c_str()).GetString() : "Error to Open File");
    return false;
}

// The report written so far, for a report that appends to its file: empty
// when there is no file yet; false (and said) when there is something there
// that cannot be read, which is then left alone.
bool ReadReportSoFar(const char* path, std::string& bytes)
{
    bytes.clear();
    if (!path) {
        ErrorBox("Error to Open File");
        return false;
    }
    std::error_code ec;
    const std::filesystem::file_status st = std::filesystem::status(path, ec);
    // No file yet is a normal first report: bytes stays empty and the caller goes on to create the
    // file.
    if (st.type() == std::filesystem::file_type::not_found) return true;
    std::ifstream in;
    // Only a regular file is opened. For a directory, or when status itself failed, the stream
    // stays closed and the is_open test below turns that into the error.
    if (st.type() == std::filesystem::file_type::regular) in.open(path, std::ios::binary);
    if (in) bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!in.is_open() || in.bad()) {
        ErrorBox(FormatString("Error to Open File\n%s", path).GetString());
        return false;
    }
    return true;
}

// Appends a report's new text to its file atomically.
bool AppendReport(const char* path, const std::string& text)
{
    std::string bytes;
    // Stopping here on a failed read matters: the store below replaces the whole file, so going on
    // with empty bytes would lose the old reports.
    if (!ReadReportSoFar(path, bytes)) return false;
    return StoreReport(path, bytes + text);
}

template <typename T>
void FreeAll(std::vector<T*>& list)
{
    // Each pointer may be in the owning lists only once, otherwise it would be deleted twice.
    // Clearing afterwards lets the list be refilled or freed again.
    for (T* o : list) delete o;
    list.clear();
}

template <typename T>
void StoreList(CArchive& ar, const std::vector<T*>& list)
{
    // The count goes first because LoadList reads it to know how many objects follow; the two
    // functions must change together.
    ar.WriteCount(list.size());
    for (const T* o : list) ar.WriteObject(o);
}

// The objects read go to the list, which owns them from then on.
template <typename T>
void LoadList(CArchive& ar, std::vector<T*>& list)
{
    FreeAll(list);
    // The list will delete each object it receives, so one object appearing twice would be freed
    // twice. The guard has to stay in scope for the whole read loop.
    CRejectSharedObjects owner(ar);
    const ULONGLONG n = ar.ReadCount();
    // The count comes from the file, so it is checked before any object is read.
    ar.CheckAvailable(n, 2);
    // Null references are skipped, so a loaded list holds no null pointers and may be shorter than
    // the stored count.
    for (ULONGLONG i = 0; i < n; ++i)
        if (CObject* o = ar.ReadObject(RUNTIME_CLASS(T))) list.push_back(static_cast<T*>(o));
}

void Trace(const char* format, ...)
{
    char buf[1024];
    va_list args;
    va_start(args, format);
    // Longer messages are cut to 1023 characters plus the terminator.
    std::vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    DebugLog(buf);
}

// A typed length; anything that is not a finite number reads as 0.
double Number(const CString& s)
{
    // atof takes the leading number and ignores what follows, so "95 mm" gives 95 and text without
    // a leading number gives 0.
    const double v = std::atof(s.GetString());
    return std::isfinite(v) ? v : 0.0;
}

// A count held to the int range (products of counts from documents may
// not fit).
int ClampCount(double v)
{
    // The negated comparison also catches NaN, which would fail a plain "v <= limit" test and
    // reach the cast, where it is undefined. A product such as 3000000 * 1000 comes back as
    // 2147483647.
    if (!(v > -2147483647.0)) return -2147483647;
    if (!(v < 2147483647.0)) return 2147483647;
    return static_cast<int>(v);
}

}  // namespace

// ---------------------------------------------------------------- purchased

void CPurchasedProduct::Serialize(CArchive& ar)
{
    // Fields are written and read in the same order, and the ints travel as LONG to keep their
    // width in the record fixed. The leading DWORD is a version that loading reads past without
    // acting on it.
    if (ar.IsStoring()) {
        ar << DWORD{0} << static_cast<LONG>(m_Spare) << m_Name << m_Designation << static_cast<LONG>(m_Count)
           << m_Ref;
        return;
    }
    DWORD version = 0;
    LONG spare = 0, count = 0;
    ar >> version >> spare >> m_Name >> m_Designation >> count >> m_Ref;
    m_Spare = spare;
    m_Count = count;
}

// ---------------------------------------------------------------- product

CProduct::CProduct() : CGrid2D(2, 1, CPoint3d(0, 0, 0), 200, 100)
{
    // The base class is already constructed here, so m_ID is available for the default name, and
    // m_Designation already holds its default from the class definition.
    m_Name = FormatString("Изделие - %d", static_cast<int>(m_ID));
    SetCellText(0, 0, m_Name);
    SetCellText(1, 0, m_Designation);
    SetHorzAlign(0, 1, 0, 0, 1);
    SetVertAlign(0, 1, 0, 0, 1);
    SetTextHeight(10.0f);
}

CProduct::~CProduct() { FreeTree(); }

void CProduct::FreeTree()
{
    // The families are cleared along with the tree because their detail pointers refer to objects
    // deleted here.
    FreeAll(m_Nodes);
    FreeAll(m_Details);
    FreeAll(m_Purchased);
    FreeAll(m_Operations);
    m_Families.clear();
}

void CProduct::Serialize(CArchive& ar)
{
    // The table's part of the record comes first in both directions; the lists and then the plain
    // fields follow in one fixed order.
    CGrid2D::Serialize(ar);
    if (ar.IsStoring()) {
        StoreList(ar, m_Nodes);
        StoreList(ar, m_Details);
        StoreList(ar, m_Purchased);
        ar << DWORD{0} << static_cast<LONG>(m_Spare) << m_Designation << m_Text2 << m_Text3 << m_ProductWidth
           << m_ProductHeight << m_ProductDepth << m_Extra << m_LabourCost;
        return;
    }
    // The record holds no own work steps, so those of the previous contents are freed rather than
    // left on the loaded product. The families go before LoadList frees the details they point to.
    FreeAll(m_Operations);
    m_Families.clear();
    LoadList(ar, m_Nodes);
    LoadList(ar, m_Details);
    LoadList(ar, m_Purchased);
    DWORD version = 0;
    LONG spare = 0;
    ar >> version >> spare >> m_Designation >> m_Text2 >> m_Text3 >> m_ProductWidth >> m_ProductHeight >>
        m_ProductDepth >> m_Extra >> m_LabourCost;
    m_Spare = spare;
}

namespace {
// Null until SetProductEditor is called; until then EditProperties does nothing.
void (*g_EditProduct)(CProduct* product) = nullptr;
}  // namespace

void SetProductEditor(void (*edit)(CProduct* product)) { g_EditProduct = edit; }

void CProduct::EditProperties()
{
    if (g_EditProduct) g_EditProduct(this);
}

CFigure* CProduct::Clone(BOOL keepId)
{
    // Only a failed allocation of the product itself is reported with a box; a failure while
    // storing or loading returns null silently.
    auto* copy = new (std::nothrow) CProduct;
    if (!copy) {
        ErrorBoxId(323);
        return nullptr;
    }
    try {
        CMemFile file;
        {
            CArchive out(&file, CArchive::store);
            Serialize(out);
            // Closing flushes the archive's buffer into the memory file, so it has to happen
            // before the bytes are taken.
            out.Close();
        }
        const auto bytes = file.Data();
        CMemFile in(bytes.data(), static_cast<UINT>(bytes.size()));
        CArchive ar(&in, CArchive::load);
        copy->Serialize(ar);
    } catch (...) {
        // A half-loaded copy is still a valid owner of what it has read, so deleting it frees that
        // part of the tree too.
        delete copy;
        return nullptr;
    }
    // Identity is settled after loading, since Serialize overwrites the copy's fields with those
    // of the source.
    copy->TakeCloneIdentity(*this, keepId);
    return copy;
}

void CProduct::SetName(const CString& name)
{
    // The field and its table cell are separate copies of the text. Assigning m_Name directly
    // would leave the old name on the drawing; SetDesignation keeps the same pairing for row 1.
    m_Name = name;
    SetCellText(0, 0, name);
}

void CProduct::SetDesignation(const CString& designation)
{
    m_Designation = designation;
    SetCellText(1, 0, designation);
}

CNode* CProduct::GetNode(int i) const
{
    // An index outside the list gives null without a message, unlike GetOperation, which also
    // reports it. The lower bound is tested before the cast, which would turn -1 into a huge
    // index.
    return i >= 0 && i < static_cast<int>(m_Nodes.size()) ? m_Nodes[static_cast<size_t>(i)] : nullptr;
}

CDetail* CProduct::GetDetail(int i) const
{
    return i >= 0 && i < static_cast<int>(m_Details.size()) ? m_Details[static_cast<size_t>(i)] : nullptr;
}

COperation* CProduct::GetOperation(int i) const
{
    if (i < 0 || i >= static_cast<int>(m_Operations.size())) {
        ErrorBox("Bad Index of COperation");
        return nullptr;
    }
    return m_Operations[static_cast<size_t>(i)];
}

bool CProduct::RemoveNode(CNode* node)
{
    // Only the product's top-level nodes are searched, so a node nested in another one is not
    // found. On false nothing has been freed.
    auto it = std::find(m_Nodes.begin(), m_Nodes.end(), node);
    if (it == m_Nodes.end()) return false;
    m_Nodes.erase(it);
    delete node;
    return true;
}

bool CProduct::RemoveDetail(CDetail* detail)
{
    auto it = std::find(m_Details.begin(), m_Details.end(), detail);
    if (it == m_Details.end()) return false;
    m_Details.erase(it);
    delete detail;
    return true;
}

namespace {

bool RemoveFrom(std::vector<COperation*>& list, COperation* op)
{
    // The match is by address, so another step with the same name and cost is left alone. The
    // pointer is dangling for the caller after a true result.
    auto it = std::find(list.begin(), list.end(), op);
    if (it == list.end()) return false;
    list.erase(it);
    delete op;
    return true;
}

bool RemoveFromDetail(CDetail* d, COperation* op) { return RemoveFrom(d->m_Operations, op); }

bool RemoveFromNode(CNode* n, COperation* op)
{
    // Searches depth first: the node's own steps, then its subnodes, then its details. It stops at
    // the first hit, because op has been freed by then.
    if (RemoveFrom(n->m_Operations, op)) return true;
    for (CNode* s : n->m_Nodes)
        if (RemoveFromNode(s, op)) return true;
    for (CDetail* d : n->m_Details)
        if (RemoveFromDetail(d, op)) return true;
    return false;
}

}  // namespace

bool CProduct::RemoveOperation(COperation* op)
{
    if (!op) return false;
    // The product's own steps are tried before the tree. Both RemoveFrom and the node search free
    // the step themselves, so nothing is deleted here.
    if (RemoveFrom(m_Operations, op)) return true;
    for (CNode* n : m_Nodes)
        if (RemoveFromNode(n, op)) return true;
    for (CDetail* d : m_Details)
        if (RemoveFromDetail(d, op)) return true;
    return false;
}

bool CProduct::DeleteOperation(int i)
{
    // The index counts only the product's own steps, not the combined order that CollectOperations
    // yields.
    if (i < 0 || i >= static_cast<int>(m_Operations.size())) {
        ErrorBox("Bad Index of COperation\nCNode::DeleteOperation");
        return false;
    }
    delete m_Operations[static_cast<size_t>(i)];
    m_Operations.erase(m_Operations.begin() + i);
    return true;
}

double CProduct::ComputeCost(int batch, double rate)
{
    // Starting from zero keeps repeated calls from adding up. The result is also what Serialize
    // stores and WriteTextReport prints, so call this before the report when the batch, rate or
    // tree has changed.
    m_LabourCost = 0.0;
    for (CNode* n : m_Nodes) m_LabourCost += n->ComputeCost(batch, rate);
    for (CDetail* d : m_Details) m_LabourCost += d->ComputeCost(batch, rate);
    return m_LabourCost;
}

void CProduct::CollectOperations(std::vector<COperation*>& out) const
{
    // Steps are appended and out is not cleared, so a caller reusing a vector has to empty it
    // first.
    for (const CNode* n : m_Nodes) n->CollectOperations(out);
    for (const CDetail* d : m_Details) d->CollectOperations(out);
    out.insert(out.end(), m_Operations.begin(), m_Operations.end());
}

// ---------------------------------------------------------------- materials

void CProduct::BuildMaterialSets()
{
    // Dropping the old families also drops their lamel and wire portions, which CutLamels and
    // CollectWires would otherwise add to a second time. Since the new sets borrow detail
    // pointers, build them again after the tree changes.
    m_Families.clear();
    std::vector<CDetail*> all;
    for (const CNode* n : m_Nodes) n->CollectDetails(all);
    all.insert(all.end(), m_Details.begin(), m_Details.end());
    // A detail has a grade when the grade has a name.
    std::set<std::string> families;
    // The set removes duplicate group names and orders them, so families come out sorted by name.
    // Details with a named grade but an empty group form a family with an empty name; details
    // without a grade name are left out.
    for (const CDetail* d : all)
        if (!d->m_Sort.m_Name.IsEmpty()) families.insert(d->m_Sort.m_Group.str());
    for (const std::string& name : families) {
        SMaterialFamily family;
        family.m_Name = CString(name);
        for (CDetail* d : all)
            if (!d->m_Sort.m_Name.IsEmpty() && d->m_Sort.m_Group.str() == name) family.m_Details.push_back(d);
        // Grades are gathered within one family, so the same grade name under two groups gives two
        // separate sets.
        std::set<std::string> grades;
        for (const CDetail* d : family.m_Details) grades.insert(d->m_Sort.m_Name.str());
        for (const std::string& grade : grades) {
            SMaterialSet set;
            set.m_Name = CString(grade);
            for (CDetail* d : family.m_Details)
                if (d->m_Sort.m_Name.str() == grade) set.m_Details.push_back(d);
            family.m_Sets.push_back(std::move(set));
        }
        m_Families.push_back(std::move(family));
    }
}

bool CProduct::CutLamels(SMaterialSet& set, int batch)
{
    for (const CDetail* d : set.m_Details) {
        // Portions are made only for details with code 0, and the first detail with another code
        // ends the loop. A set that starts with such a detail gets no lamels here.
        if (d->m_Sort.m_Code != 0) break;
        const double length = Number(d->m_BlankSize);
        // The allowance is added to every blank: a typed length of 95 takes 100 of the bar.
        const double cut = length + kCutAllowance;
        const int quantity = ClampCount(static_cast<double>(d->m_Total) * batch);
        Trace("%s %s  Длина = %6.2f %s Кол. на заказ = %6.0f", d->m_Name.GetString(), d->m_Designation.GetString(),
              cut, d->m_BlankSize.GetString(), static_cast<double>(quantity));
        const double bar = Number(d->m_Sort.m_BlankSize);
        // A bar shorter than one cut (or a cut of no length) yields no
        // blanks: the blanks are then counted as bars of their own, one each,
        // rather than dividing by zero.
        const int perBar = cut > 0.0 && bar >= cut ? ClampCount(std::floor(bar / cut)) : 0;
        // With a cut of 100 and a bar of 1050, perBar is 10. A detail with m_Total 4 in a batch of
        // 6 needs 24 blanks, and 24 / 10 rounds up to 3 bars.
        const int bars =
            perBar > 0 ? ClampCount(std::ceil(static_cast<float>(quantity) / static_cast<float>(perBar))) : quantity;
        Trace("LengLamel=%6.2f Кол-во из прутка =  %d Число прутков = %d", bar, perBar, bars);
        SLamelPortion p;
        p.m_QtyDetail = quantity;
        p.m_LengthDetail = length;
        p.m_QtyLamel = bars;
        // This is the waste of a fully used bar: 1050 - 10 * 100 leaves 50. The emptier last bar
        // is not counted separately.
        p.m_LengthOstatok = perBar > 0 ? bar - perBar * cut : 0.0;
        set.m_Lamels.push_back(p);
    }
    // Sorting by length, longest first, puts equal lengths side by side, which the merge below
    // depends on.
    std::stable_sort(set.m_Lamels.begin(), set.m_Lamels.end(),
                     [](const SLamelPortion& a, const SLamelPortion& b) { return a.m_LengthDetail > b.m_LengthDetail; });
    for (const SLamelPortion& p : set.m_Lamels)
        Trace("m_LengthDetail=%6.2f m_QtyDetail=%d m_QtyLamel=%d m_LengthOstatok=%6.2f", p.m_LengthDetail,
              p.m_QtyDetail, p.m_QtyLamel, p.m_LengthOstatok);
    // Neighbours of equal length fold into the first one. The index stays put after an erase, so a
    // run of three or more collapses too. Bars are added as already rounded for each detail: 24
    // and 6 blanks at 10 to a bar give 3 + 1 = 4 bars.
    for (size_t i = 0; i < set.m_Lamels.size(); ++i)
        while (i + 1 < set.m_Lamels.size() && set.m_Lamels[i + 1].m_LengthDetail == set.m_Lamels[i].m_LengthDetail) {
            set.m_Lamels[i].m_QtyLamel =
                ClampCount(static_cast<double>(set.m_Lamels[i].m_QtyLamel) + set.m_Lamels[i + 1].m_QtyLamel);
            set.m_Lamels[i].m_QtyDetail =
                ClampCount(static_cast<double>(set.m_Lamels[i].m_QtyDetail) + set.m_Lamels[i + 1].m_QtyDetail);
            set.m_Lamels.erase(set.m_Lamels.begin() + static_cast<std::ptrdiff_t>(i + 1));
        }
    for (const SLamelPortion& p : set.m_Lamels)
        Trace("Len=%6.2f Число заготовок=%d Число ламелей =%d Длина отхода=%6.2f", p.m_LengthDetail, p.m_QtyDetail,
              p.m_QtyLamel, p.m_LengthOstatok);
    return true;
}

bool CProduct::CollectWires(SMaterialSet& set, int batch)
{
    for (const CDetail* d : set.m_Details) {
        // The counterpart of the lamel test: only code 2 yields wire portions. Lengths are taken
        // as typed, without the cut allowance, and equal lengths are not merged.
        if (d->m_Sort.m_Code != 2) break;
        set.m_Wires.push_back({ClampCount(static_cast<double>(d->m_Total) * batch), Number(d->m_BlankSize)});
    }
    return true;
}

int CProduct::ComputeMaterials(int batch)
{
    // The rebuild gives each set empty portion lists. Both collectors then run on every set, and
    // the material code decides which of them adds anything. The results stay in m_Families; the
    // return value is always 0.
    BuildMaterialSets();
    for (SMaterialFamily& f : m_Families)
        for (SMaterialSet& s : f.m_Sets) {
            CutLamels(s, batch);
            CollectWires(s, batch);
        }
    return 0;
}

int CProduct::WriteTextReport(const char* path)
{
    std::string text;
    WriteReportLine(text, "==========%s %s=========\n", m_Name.GetString(), m_Designation.GetString());
    WriteReportLine(text, "Габариты %6.2f %6.2f %6.2f\n\n", m_ProductWidth, m_ProductHeight, m_ProductDepth);
    // This prints the last computed or loaded labour cost; nothing is recalculated here.
    WriteReportLine(text, "Стоимость ЗП = %6.2f \n\n", m_LabourCost);
    WriteReportLine(text, "\n");
    for (const COperation* op : m_Operations) WriteReportLine(text, "%s,    %6.2f\n", op->m_Name.GetString(), op->m_Cost);
    if (!m_Nodes.empty()) {
        WriteReportLine(text, "==========Узлы==========\n");
        for (const CNode* n : m_Nodes) n->WriteReport(text);
    }
    if (!m_Details.empty()) {
        WriteReportLine(text, "\n==========Детали==========\n");
        for (const CDetail* d : m_Details) d->WriteReport(text);
    }
    const bool written = AppendReport(path, text);
    // Called whether or not the write succeeded, which is why the outcome is kept in a variable
    // first.
    TellReplacedCharacters();
    return written ? 0 : 1;
}

int CProduct::WriteMaterialsReport(const char* path, int batch)
{
    std::string text;
    WriteReportLine(text, "\t\tИзделие  %s %s \n", m_Name.GetString(), m_Designation.GetString());
    // Built once for both passes: the first lists the details with their counts for one product,
    // the second adds the portions for the batch.
    BuildMaterialSets();
    WriteReportLine(text, "================ Отчет по материалам ===============\n\n");
    for (const SMaterialFamily& fam : m_Families) {
        WriteReportLine(text, "\n====  %s  ===\n", fam.m_Name.GetString());
        for (const SMaterialSet& s : fam.m_Sets) {
            WriteReportLine(text, "\n-----   %s    -----\n", s.m_Name.GetString());
            for (const CDetail* d : s.m_Details)
                WriteReportLine(text, "%s %s %s Кол. = %d\n", d->m_Name.GetString(), d->m_Designation.GetString(),
                     d->m_BlankSize.GetString(), d->m_Total);
        }
    }
    WriteReportLine(text, "\n================ Расчет количества материалов на партию = %d ===============\n\n", batch);
    for (SMaterialFamily& fam : m_Families)
        for (SMaterialSet& s : fam.m_Sets) {
            CutLamels(s, batch);
            CollectWires(s, batch);
            WriteReportLine(text, "\n-----   %s    -----\n", s.m_Name.GetString());
            // Summed as a double because each portion can already be at the int limit; the total
            // is clamped only when printed.
            double bars = 0;
            for (const SLamelPortion& p : s.m_Lamels) {
                WriteReportLine(text, "Длина=%6.2f Число заготовок=%d Число ламелей =%d Длина отхода=%6.2f\n", p.m_LengthDetail,
                     p.m_QtyDetail, p.m_QtyLamel, p.m_LengthOstatok);
                bars += p.m_QtyLamel;
            }
            // Sets without bars, such as wire, get no total line.
            if (bars >= 1) WriteReportLine(text, "Суммарное Число ламелей=%d  \n", ClampCount(bars));
            double wire = 0.0;
            for (const SWirePortion& w : s.m_Wires) {
                WriteReportLine(text, "Длина=%6.2f Число заготовок=%d  \n", w.m_Length, w.m_Qty);
                wire += w.m_Qty * w.m_Length;
            }
            // Lengths are summed in millimetres and printed in metres: 40 pieces of 250 make
            // 10000, shown as 10.0. The threshold drops the line for sets with no wire length.
            if (wire > 0.1) WriteReportLine(text, "Суммарное Длина проволоки =%6.1f м. п. \n", wire / 1000.0);
        }
    // This report replaces the file's contents, whereas the labour report and the work order are
    // added after what is already there.
    const bool written = StoreReport(path, text);
    TellReplacedCharacters();
    return written ? 0 : 1;
}

int WriteWorkOrder(const char* path, const std::vector<COperation*>& operations)
{
    std::string text;
    // The empty line separates this order from whatever the file already holds. The steps are only
    // read, and each pointer in the list must be non-null.
    WriteReportLine(text, "\n");
    for (const COperation* op : operations) WriteReportLine(text, "%s    %6.2f\n", op->m_Name.GetString(), op->m_Cost);
    const bool written = AppendReport(path, text);
    TellReplacedCharacters();
    return written ? 0 : 1;
}
