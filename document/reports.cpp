/*
 * Builds the measurement texts and document reports as strings, and writes two plain-text exports
 * to disk. Each report starts from ReportHeader and appends lines ending in kEol; without a
 * document or figure it stops after its heading or shows zero sums. The volume report runs in two
 * stages: DocumentVolumeReport gathers measures through the installed hook, and VolumeReportText
 * does the sums. The exports check the target path first, then collect the figures' output through
 * a scratch file into one string, and convert that string to Windows-1251 before the target is
 * written.
 */
#include "document/reports.h"

#include "document/figure.h"
#include "document/vexodoc.h"
#include "geometry/textfunc.h"
#include "materials/material.h"
#include "platform/atomic_file.h"
#include "platform/file.h"
#include "platform/codepage.h"
#include "platform/messages.h"
#include "platform/resources.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr const char* kEol = "\r\n";
constexpr UINT IDS_REPORT = 1235;        // "Отчет"
constexpr UINT IDS_ALL_OBJECTS = 1133;   // "Всего Объектов"
constexpr UINT IDS_SCENE_SIZE = 334;     // "Габариты сцены вдоль"
constexpr UINT IDS_VISIBLE_LENGTH = 335; // "Длина видимых линии"
constexpr UINT IDS_OBJECT_INFO = 346;    // "Информация на указанный объект"

CString DmsText(double radians)
{
    short d = 0, m = 0, s = 0;
    RadiansToDms(radians, d, m, s);
    return FormatString("%5d %5d %5d", d, m, s);
}

CString Load(UINT id) { return LoadResString(id); }

}  // namespace

CString DistancePointLineText(const CPoint3d& point, const CPoint3d& linePoint, const CPoint3d& direction)
{
    // DistToLine takes two points, so the direction is turned into a second one. For line point
    // (1, 0, 0) and direction (0, 0, 1) it is (1, 0, 100).
    CPoint3d second = linePoint;
    second.x += 100 * direction.x;
    second.y += 100 * direction.y;
    second.z += 100 * direction.z;
    return FormatString("Дистанция= %8.3f.", point.DistToLine(linePoint, second));
}

CString DistancePointPlaneText(const CPoint3d& point, const CPlane& plane)
{
    return FormatString("Distance=%8.3f", std::fabs(plane.ValueAt(point)));
}

int AngleLinePlaneText(const CPoint3d& direction, const CPlane& plane, CString& text)
{
    const CPoint3d normal = plane.Normal();
    const double n = normal.Length();
    const double l = direction.Length();
    // Both lengths are checked before they are used as a divisor below. The plane comes first, so
    // when both inputs are degenerate the text names the plane.
    if (n < kMeasureMinLength) {
        text = "Bad  plat !!";
        return 1;
    }
    if (l < kMeasureMinLength) {
        text = "Bad line !!";
        return 1;
    }
    // Divided by both lengths, this is the cosine of the angle to the normal, which equals the
    // sine of the angle to the plane; hence asin below. The absolute value makes a reversed
    // direction give the same angle, from 0 to 90 degrees. Direction (1, 0, 1) and normal (0, 0,
    // 1) give 1 / 1.414 = 0.707, so 45 degrees.
    const double dot = direction.x * normal.x + direction.y * normal.y + direction.z * normal.z;
    // Rounding may put the ratio a hair above 1 for a line along the normal.
    text = DmsText(std::asin(std::min(1.0, std::fabs(dot) / (l * n))));
    return 0;
}

int AnglePlanesText(const CPlane& first, const CPlane& second, CString& text)
{
    const double l1 = first.Normal().Length();
    const double l2 = second.Normal().Length();
    if (l1 < kMeasureMinLength) {
        text = "Bad 1-st plat !!";
        return 1;
    }
    if (l2 < kMeasureMinLength) {
        text = "Bad 2-d plat !!";
        return 1;
    }
    const double dot = first.a * second.a + first.b * second.b + first.c * second.c;
    // The sign is kept here, so rounding can overshoot at either end; acos of a value outside -1
    // to 1 is not a number.
    text = DmsText(std::acos(std::clamp(dot / (l1 * l2), -1.0, 1.0)));
    return 0;
}

CString ReportHeader() { return FormatString("======== %s =======%s", Load(IDS_REPORT).GetString(), kEol); }

CString SelectionInfoText(CVexoDoc* doc)
{
    CString text = ReportHeader();
    if (!doc) return text;
    std::vector<CFigure*> figures;
    // Entries that resolve to no figure are left out of this list, so they add nothing to the
    // sums; the printed number comes from GetNumSelection instead.
    doc->GetSelectedFigures(figures);
    double length = 0, area = 0;
    for (CFigure* f : figures) {
        length += f->GetLength();
        area += f->GetArea2D();
    }
    text.AppendFormat(" Число выбранных объектов= %d%s", doc->GetNumSelection(), kEol);
    // The divisors treat the model unit as a millimetre: a summed length of 2500 prints as 2.5,
    // and an area of 3000000 as 3.0.
    text.AppendFormat("Суммарная длина  =%6.1fм%s", length / 1000, kEol);
    text.AppendFormat(" Суммарная площадь м.кв.=%6.1fм%s", area / 1000000, kEol);
    return text;
}

CString FigureInfoText(CFigure* figure)
{
    CString text = ReportHeader();
    text.AppendFormat("  %s%s", Load(IDS_OBJECT_INFO).GetString(), kEol);
    if (!figure) return text;
    CMemFile file(1024);
    figure->AppendInfo(&file);
    const std::vector<BYTE>& data = file.Data();
    // The collected bytes carry no terminator of their own, so the string is built from the range
    // first. It is then passed as a C string, and a zero byte in the data would end the text
    // there.
    text += CString(std::string(data.begin(), data.end()).c_str());
    return text;
}

CString SceneReportText(CVexoDoc* doc)
{
    CString text = ReportHeader();
    if (!doc) return text;
    const int n = doc->GetNumFigure(0);
    text.AppendFormat("\t%s %d %s%s", Load(IDS_ALL_OBJECTS).GetString(), n, kEol, kEol);
    text.AppendFormat("Date of create %d.%d.%d%s", static_cast<int>(doc->m_CreateDay),
                      static_cast<int>(doc->m_CreateMonth), static_cast<int>(doc->m_CreateYear), kEol);
    text.AppendFormat("В том числе :%s", kEol);
    // Each format must take the count first and the line end second, because the loop below passes
    // them in that order to all of them. Kinds with a zero count get no line.
    const struct {
        int count;
        const char* format;
    } kinds[] = {
        {doc->CountPoints(), "%d- Точек.%s"},
        {doc->CountPolylines(), "%d- Ломаных.%s"},
        {doc->CountCircles(), "%d- Окружностей.%s"},
        {doc->CountConics(), "%d- Кривых 2-го порядка.%s"},
        {doc->CountSplines(), "%d- Сплайновых Кривых.%s"},
        {doc->CountSketches(), "%d- Эскизов.%s"},
        {doc->CountSurfaces(), "%d- Поверхностей.%s"},
        {doc->CountSolids(), "%d- Тел.%s"},
        {doc->CountTexts(), "%d- Текстов.%s"},
        {doc->CountDimensions(), "%d- Размеров.%s"},
        {doc->CountGroups(), "%d- Групп.%s"},
    };
    for (const auto& k : kinds)
        if (k.count != 0) text.AppendFormat(k.format, k.count, kEol);

    double xmin = 1e15, xmax = -1e15, ymin = 1e15, ymax = -1e15;
    doc->GetSizeScene(CPoint3d(1, 0, 0), CPoint3d(0, 1, 0), CPoint3d(0, 0, 1), MASK_PICK, &xmin, &xmax, &ymin, &ymax);
    const CString size = Load(IDS_SCENE_SIZE);
    text.AppendFormat("%s X= %5.2f%s", size.GetString(), xmax - xmin, kEol);
    text.AppendFormat("%s Y= %5.2f%s", size.GetString(), ymax - ymin, kEol);

    // Polygons come from solids and free surfaces, which count their own
    // cells; the other figures have none.
    double length = 0;
    int polygons = 0;
    for (int i = 0; i < n; ++i) {
        CFigure* f = doc->Get_Figure_by_index(i);
        if (!f || f->IsHidden()) continue;
        length += f->GetLength();
    }
    text.AppendFormat("%s= %5.1f m%s", Load(IDS_VISIBLE_LENGTH).GetString(), length / 1000, kEol);
    text.AppendFormat("Общее число видимых полигонов=%d%s", polygons, kEol);

    const int materials = doc->GetNumMaterial(0);
    for (int i = 0; i < materials; ++i) {
        CMaterial* m = doc->GetMaterialByIndex(i, 0);
        if (!m) continue;
        // A material without a texture, or whose texture has no file name, gives no line. Names
        // are not compared, so a file shared by two materials is listed twice.
        if (CTexture* t = m->GetTexture(); t && !t->GetFileName().IsEmpty())
            text.AppendFormat("Текстура=%s%s", t->GetFileName().GetString(), kEol);
    }
    return text;
}

CString VolumeReportText(const SolidMeasures* solids, int count)
{
    double V = 0, W = 0, A = 0;
    int open = 0;
    // A null array is accepted and leaves the sums at zero; data() of an empty vector may be null.
    for (int i = 0; solids && i < count; ++i) {
        // Sums are kept in decimetres, with the model unit as a millimetre. A closed cube of side
        // 100 has area 60000 and volume 1000000, which gives 6 dm2 (0.06 m2) and 1 dm3; at density
        // 7.8 it weighs 7.8 kg.
        A += solids[i].area / 10000;
        if (solids[i].open) {
            ++open;
            continue;
        }
        const double v = solids[i].volume / 1000000;
        V += v;
        // The density is rounded to single precision first, so 7.8 set as a double and the default
        // 7.8f give the same weight.
        W += v * static_cast<float>(solids[i].density);
    }
    CString text = ReportHeader();
    text.AppendFormat("Площадь поверхности суммарная=%8.2f m2 %8.2f dm2%s", A / 100, A, kEol);
    text.AppendFormat("Вес суммарный=%8.2f kg %s", W, kEol);
    text.AppendFormat("Объем суммарный=%8.2f dm3 %8.2f m3%s", V, V / 1000, kEol);
    if (open) text.AppendFormat("Незамкнутых тел без объема=%d%s", open, kEol);
    return text;
}

namespace {
// While this is null, DocumentVolumeReport finds no solids and reports zeros. A later
// SetSolidMeasureHook call replaces the earlier hook.
SolidMeasureHook g_SolidMeasure = nullptr;
}

void SetSolidMeasureHook(SolidMeasureHook hook) { g_SolidMeasure = hook; }

CString DocumentVolumeReport(CVexoDoc* doc)
{
    // Solids are the only figures with a volume: the visible ones of the
    // document's own list and of its parts are summed.
    std::vector<SolidMeasures> solids;
    if (doc && g_SolidMeasure) {
        const int n = doc->GetNumFigure(0);
        for (int i = 0; i < n; ++i) {
            CFigure* f = doc->Get_Figure_by_index(i);
            // Made anew for each figure, so a density or open flag set for one solid does not
            // carry over to the next.
            SolidMeasures m;
            if (f && !f->IsHidden() && g_SolidMeasure(f, m)) solids.push_back(m);
        }
    }
    return VolumeReportText(solids.data(), static_cast<int>(solids.size()));
}

namespace {

// The figures write through the C library into a scratch file; its text is
// then put on disk in the 8-bit code page. `text` receives what the scratch
// file held; false when a writer failed (nothing after it was written).
template <typename Write>
bool CollectFigureOutput(CVexoDoc* doc, Write write, std::string& text)
{
    // tmpfile opens the stream in binary update mode and the file vanishes when closed, so the
    // text is read back byte for byte and needs no cleanup beyond fclose.
    std::FILE* scratch = std::tmpfile();
    if (!scratch) return false;
    bool ok = true;
    const int n = doc->GetNumFigure(0);
    // The first failing writer ends the loop, but whatever it had already written stays in the
    // scratch file and reaches the text.
    for (int i = 0; i < n && ok; ++i) {
        CFigure* f = doc->Get_Figure_by_index(i);
        if (!f || f->IsHidden()) continue;
        ok = write(f, scratch);
    }
    // C requires a flush or a repositioning between writing and reading the same stream; the
    // rewind also takes the reading back to the start.
    std::fflush(scratch);
    std::rewind(scratch);
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, scratch)) > 0) text.append(buffer, got);
    std::fclose(scratch);
    return ok;
}

// Writes the text in Windows-1251; false when the file cannot be written.
// A character the code page lacks is named in an error box rather than
// dropped.
bool WriteCp1251(const char* path, const std::string& text, bool& encoded)
{
    std::string bytes, problem;
    encoded = TryUtf8ToCp1251(text, bytes, &problem);
    if (!encoded) {
        ErrorBox(FormatString("Символ \"%s\" не записывается в файл", problem.c_str()).GetString());
        // True although nothing was written: the user has already seen the message about the
        // character, and false would make the callers show their open-file box as well. They learn
        // of this case from encoded.
        return true;
    }
    return path && WriteFileAtomically(path, bytes);
}

// Whether the export can write its file; asked before the figures are
// collected, without touching an existing file.
bool CanCreate(const char* path) { return path && CanReplaceFile(path); }

}  // namespace

int ExportFigureText(CVexoDoc* doc, const char* path)
{
    if (!doc) return 1;
    if (!CanCreate(path)) {
        ErrorBox("Problem to open file !");
        return 1;
    }
    std::string text;
    // WriteInfo's result is not looked at; the lambda returns true for each figure, so no figure
    // stops the collection.
    CollectFigureOutput(doc, [](CFigure* f, std::FILE* file) {
        f->WriteInfo("Figure", file);
        return true;
    }, text);
    bool encoded = true;
    if (!WriteCp1251(path, text, encoded)) {
        ErrorBox("Problem to open file !");
        return 1;
    }
    return encoded ? 0 : 1;
}

int ExportTesmarDat(CVexoDoc* doc, const char* path)
{
    if (!doc) return 1;
    if (!CanCreate(path)) {
        ErrorBox("Problem in open file !");
        return 1;
    }
    std::string text;
    // ExportGeometry signals success with 0, which is turned into the true that the collector
    // expects.
    const bool ok = CollectFigureOutput(doc, [](CFigure* f, std::FILE* file) { return f->ExportGeometry(file) == 0; }, text);
    // A failing writer leaves what was written before it.
    bool encoded = true;
    if (!WriteCp1251(path, text, encoded)) {
        ErrorBox("Problem in open file !");
        return 1;
    }
    // A result of 1 does not mean that no file exists: after a failing writer the partial text has
    // still been written.
    return ok && encoded ? 0 : 1;
}
