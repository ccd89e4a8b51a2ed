// The modular quarter-turn stair: one fixed design of thirteen wooden steps
// on steel support modules, two steps towards -X, three winders round a
// right angle and eight steps towards +Y. Only the step height comes from
// the dialog (170 to 220).
#include "architecture/stairs.h"

#include "architecture/smartline.h"
#include "document/group.h"
#include "document/vexodoc.h"
#include "geometry/textfunc.h"
#include "history/parametr.h"
#include "platform/messages.h"
#include "solids/solid.h"

#include <cmath>
#include <iterator>
#include <memory>

namespace {

constexpr double kPi = 3.14159265358979323846;
const CPoint3d kO(0, 0, 0), kX(1, 0, 0), kY(0, 1, 0), kZ(0, 0, 1);

constexpr double kGoing = 204;   // step width B
constexpr double kWidth = 850;   // stair width W
constexpr double kTread = 40;    // step thickness
constexpr double kModule = 163;  // a column of 160 and a plate of 3

bool AddTo(CVexoDoc* doc, CFigure* figure, CGroup* group)
{
    if (!figure) return false;
    if (doc->AddFigure(figure, 1) != 0) {
        delete figure;
        return false;
    }
    if (group) group->AddFigure(figure);
    return true;
}

// A winder outline, offered as a shared sketch of its name.
struct Winder {
    const char* sketch;
    const char* solid;
    int step;
    CPoint3d points[6];
    int count;
};

const Winder kWinders[] = {
    {"Step gener1", "Ступенька ", 4,
     {{0, 0, 0}, {0, 330.5556, 0}, {826.1418, 835.42, 0}, {835.42, 826.1418, 0}, {330.5556, 0, 0}, {0, 0, 0}}, 6},
    {"Step gener2", "Ступенька угл.", 5,
     {{0, 330.5556, 0}, {0, 850, 0}, {822.0395, 850, 0}, {826.1418, 835.42, 0}, {0, 330.5556, 0}}, 5},
    {"Step gener3", "Ступенька угл.", 3, {{330.5556, 0, 0}, {850, 850, 0}, {850, 0, 0}, {330.5556, 0, 0}}, 4},
};

// Where the copies of the support module stand, under steps 2 to 6, and
// how far each is turned (degrees, minutes, seconds).
struct ModulePlace {
    double x, y;
    int rises;
    const char* turn;
};

const ModulePlace kModulePlaces[] = {
    {947.86, kWidth * 0.5, 1, "11° 15' 3"},  {747.77, 464.8, 2, "33° 44' 58"}, {578.15, 578.15, 3, "56° 14' 58"},
    {464.81, 747.76, 4, "78° 44' 53"},       {425, 947.84, 5, nullptr},
};

CPoint3d BoxCentre(CFigure* figure)
{
    CBoundBox box;
    figure->GetBoundBox(box);
    return CPoint3d((box.XMin + box.XMax) / 2, (box.YMin + box.YMax) / 2, (box.ZMin + box.ZMax) / 2);
}

}  // namespace

int CStairs::BuildModularStair(CVexoDoc* doc)
{
    const double H = m_H;
    m_B = kGoing;
    m_W = kWidth;
    m_Thickness = kTread;
    m_Pitch = std::atan(H / kGoing);

    auto* group = new CGroup;
    if (doc->AddFigure(group, 0) != 0) {
        delete group;
        return 1;
    }
    m_LastGroup = group;

    // Steps 1 and 2 towards -X, at the foot.
    CSolid* step = CreateBlock(kGoing, kWidth, kTread, "Wood", "Ступенька");
    if (!step) return 1;
    SetTextureAngle(step, 90);
    SetTextureSize(step, 1200);
    CFigure* step2 = step->Clone(FALSE);
    if (!step2) {
        delete step;
        return 1;
    }
    step2->Move(kX, kWidth);
    CFigure* step1 = step2->Clone(FALSE);
    if (AddTo(doc, step2, group)) step2->Move(kZ, H + kModule);
    if (step1) {
        step1->Move(kX, kGoing);
        if (AddTo(doc, step1, group)) step1->Move(kZ, kModule);
    }

    // Steps 6 to 13 towards +Y; the template itself is step 6.
    step->Rotate(kO, kZ, kPi / 2);
    if (!AddTo(doc, step, nullptr)) return 1;
    step->Move(kX, kWidth);
    step->Move(kY, kWidth);
    step->Move(kZ, 5 * H + kModule);
    group->AddFigure(step);
    CPoint3d topCentre = BoxCentre(step);
    for (int i = 1; i <= 7; ++i) {
        CFigure* copy = step->Clone(FALSE);
        if (!copy) continue;
        copy->Move(kY, i * kGoing);
        copy->Move(kZ, i * H);
        if (AddTo(doc, copy, group)) topCentre = BoxCentre(copy);
    }

    // The winders 4, 5 and 3 from their shared outlines.
    for (const Winder& w : kWinders) {
        auto* outline = new CSmartLine(w.points, w.count);
        outline->m_Name = w.sketch;
        auto* shared = dynamic_cast<CSmartLine*>(AddShared(outline));
        if (!shared) continue;
        CSolid* winder = ExtrudeContour(shared, kTread, "Wood", w.solid);
        if (winder && AddTo(doc, winder, group)) winder->Move(kZ, (w.step - 1) * H + kModule);
    }

    // The support module at the origin: a column with its plate, a bracket
    // and a connecting rod, in a group of their own.
    const CPoint3d columnPoints[] = {{60, 163, 0}, {60, 160, 0}, {37.5, 160, 0}, {37.5, 0, 0}};
    auto* gener = new CSmartLine(columnPoints, static_cast<int>(std::size(columnPoints)));
    gener->m_Name = "Gener ModuleStairs1";
    auto* columnSketch = dynamic_cast<CSmartLine*>(AddShared(gener));
    if (!columnSketch) return 1;
    auto column = std::make_unique<CSolid>();
    CPoint3d axisPoint = m_Origin, axisDir = m_AxisY;
    if (column->Revolve(columnSketch, &axisPoint, &axisDir, 0) != 0) return 1;
    CSolid* col = column.release();
    if (!AddTo(doc, col, nullptr)) return 1;
    col->Rotate(kO, kX, kPi / 2);
    ApplyMaterial(col, "Steel");
    CFigure* topColumn = col->Clone(FALSE);
    if (topColumn && !AddTo(doc, topColumn, nullptr)) topColumn = nullptr;

    CSolid* bracket = CreateBlock(147, 68, 40, "steel", "block");
    if (bracket && AddTo(doc, bracket, nullptr)) {
        bracket->Move(kX, -178.5);
        bracket->Move(kY, 92);
        bracket->Move(kZ, -20);
        bracket->Rotate(kO, kX, kPi / 2);
        ApplyMaterial(bracket, "Steel");
    } else {
        bracket = nullptr;
    }

    CParametr* rodDiameter = doc->AddParamValue(65);
    CParametr* rodLength = doc->AddParamValue(185);
    auto rod = std::make_unique<CSolid>();
    CPoint3d rodBase(-204, 0, 70);
    if (rod->CreateCylinder(&rodBase, rodDiameter, rodLength, 0) != 0) return 1;
    CSolid* rodSolid = rod.release();
    if (!AddTo(doc, rodSolid, nullptr)) rodSolid = nullptr;
    else ApplyMaterial(rodSolid, "Steel");

    auto* module = new CGroup;
    if (doc->AddFigure(module, 0) != 0) {
        delete module;
        return 1;
    }
    module->AddFigure(col);
    if (bracket) module->AddFigure(bracket);
    if (rodSolid) module->AddFigure(rodSolid);
    group->AddFigure(module);

    // Copies under steps 2 to 6, turned with the winders, then up the
    // straight run under steps 7 to 12.
    CGroup* module6 = nullptr;
    for (const ModulePlace& place : kModulePlaces) {
        CGroup* copy = doc->CopyGroup(module);
        if (!copy) continue;
        copy->Move(kX, place.x);
        copy->Move(kY, place.y);
        copy->Move(kZ, place.rises * H);
        group->AddFigure(copy);
        const double turn = place.turn ? DmsTextToRadians(place.turn) : kPi / 2;
        copy->Rotate(CPoint3d(place.x, place.y, 0), CPoint3d(place.x, place.y, 90), -turn);
        module6 = copy;
    }
    if (module6)
        for (int i = 1; i <= 6; ++i) {
            CGroup* copy = doc->CopyGroup(module6);
            if (!copy) continue;
            copy->Move(kY, i * kGoing);
            copy->Move(kZ, i * H);
            group->AddFigure(copy);
        }
    // The module at the origin carries step 1.
    module->Move(kX, 1.5 * kGoing + kWidth - 4.14);
    module->Move(kY, kWidth * 0.5);

    // The top column carries step 13.
    if (topColumn) {
        topColumn->MoveTo(kO, topCentre);
        topColumn->Move(kZ, -183);
        group->AddFigure(topColumn);
    }

    // Posts on the inner side.
    if (CSolid* post = CreateRolledProfile(1, 20, 20, 2, m_RailingHeight, "Steel", "profile 2")) {
        if (AddTo(doc, post, group)) {
            post->Move(kX, kWidth + kGoing);
            post->Move(kY, kWidth - 20);
            CFigure* copy = post->Clone(FALSE);
            post->Move(kZ, H + kModule);
            if (copy && AddTo(doc, copy, group)) {
                copy->Move(kX, kGoing);
                copy->Move(kZ, kModule);
            }
        }
    }
    if (CSolid* post = CreateRolledProfile(1, 20, 20, 2, 3 * H + m_RailingHeight, "Steel", "profile 4")) {
        if (AddTo(doc, post, group)) {
            post->Move(kX, kWidth);
            post->Move(kY, kWidth - 20);
            post->Move(kZ, 2 * H + kModule);
        }
    }
    if (CSolid* post = CreateRolledProfile(1, 20, 20, 2, 700, "Steel", "profile 5")) {
        if (AddTo(doc, post, group)) {
            post->Move(kX, kWidth);
            post->Move(kY, kWidth + kGoing - 20);
            post->Move(kZ, 6 * H + kModule);
            for (int i = 1; i <= 6; ++i) {
                CFigure* copy = post->Clone(FALSE);
                if (!copy || !AddTo(doc, copy, group)) continue;
                copy->Move(kY, i * kGoing);
                copy->Move(kZ, i * H);
            }
        }
    }

    // Handrails: over the two foot steps, and up the straight run.
    CSmartLine* section = MakeRailSection(70, 40, 20);
    if (!section || !AddTo(doc, section, nullptr)) return 0;
    section->Hide();
    const double lower = std::hypot(2 * kGoing, 2 * H);
    if (CSolid* rail = ExtrudeContour(section, lower, "Wood", "Railing")) {
        rail->RotateAndRecord(kO, kX, kPi / 2);
        rail->RotateAndRecord(kO, kZ, -kPi / 2);
        rail->RotateAndRecord(kO, kY, m_Pitch);
        rail->MoveAndRecord(kZ, m_RailingHeight + kModule);
        rail->MoveAndRecord(kX, 2 * kGoing + kWidth + 20);
        rail->MoveAndRecord(kY, kWidth + 20);
        SetTextureSize(rail, 600);
        AddTo(doc, rail, group);
    }
    const double upper = std::hypot(7 * kGoing, 7 * H) + 30;
    if (CSolid* rail = ExtrudeContour(section, upper, "Wood", "Railing")) {
        rail->RotateAndRecord(kO, kX, kPi / 2);
        rail->MoveAndRecord(kY, upper);
        rail->RotateAndRecord(kO, kX, m_Pitch);
        rail->MoveAndRecord(kZ, 5 * H + m_RailingHeight + kModule);
        rail->MoveAndRecord(kX, kWidth - 25);
        SetTextureSize(rail, 600);
        rail->MoveAndRecord(kY, kWidth - 20);
        AddTo(doc, rail, group);
    }
    return 0;
}
