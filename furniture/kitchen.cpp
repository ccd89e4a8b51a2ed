// The kitchen cabinet generator: carcass, doors with their handles and
// hinge groups, legs, and the corner cabinet.
#include "furniture/kitchen.h"

#include "architecture/smartline.h"
#include "curves/pointlist/line.h"
#include "document/group.h"
#include "document/vexodoc.h"
#include "furniture/assembled.h"
#include "furniture/facade.h"
#include "geometry/pointrecords.h"
#include "geometry/plane.h"
#include "history/parametr.h"
#include "solids/solid.h"

#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Handle offsets by facade kind: the distance in front of the carcass and
// the lift above the door's lower edge.
constexpr double kHandleDepth[15] = {19, 28, 23, 35, 25, 20, 19, 22, 19, 21, 19, 19, 19, 19, 19};
constexpr double kHandleLift[15] = {25, 20, 25, 15, 25, 25, 29, 29, 29, 25, 25, 29, 29, 39, 25};

// The figure a handle moves as: its outermost group when it has one.
CFigure* Whole(CFigure* handle)
{
    if (handle && handle->Grouped())
        if (CGroup* top = handle->GetTopGroup()) return top;
    return handle;
}

// Hands the figure over once the document accepts it. On refusal the unique_ptr still owns it and
// the caller gets null; after success the unique_ptr is empty, so callers must go on with the
// returned pointer.
template <typename T>
T* AddTo(CVexoDoc* doc, std::unique_ptr<T>& made, int flag)
{
    if (doc->AddFigure(made.get(), flag) != 0) return nullptr;
    return made.release();
}

}  // namespace

// Indexed by m_Type, so the order must match the type numbers tested in Generate, CreateDoors and
// PlaceHandle.
const char* const CKitchen::kTypeNames[kTypeCount] = {
    "Без дверей",         "Одна дверка",   "Две дверки",
    "Ящик",               "Радиусный фасад", "Только фасад",
    "Радиусный ящик без фасада", " Угловой шкаф",
};
const char* const CKitchen::kHandleNames[3] = {"Фигурная", "Модерн", "Круглая:"};
const char* const CKitchen::kMaterialNames[5] = {"Белый", "Бук", "Ольха", "Дуб", "Красное дерево"};

// Text that does not start with a number gives 0, and anything after the number is ignored: "450
// mm" gives 450.
double KitchenNumber(const CString& text)
{
    const char* s = text.GetString();
    char* end = nullptr;
    const double v = std::strtod(s, &end);
    return end == s ? 0.0 : v;
}

void CKitchen::RenewNames(CVexoDoc* doc)
{
    if (!doc) return;
    // Numbered after the table's count; a number whose name is taken (a
    // parameter was deleted before) is passed over, for the generation
    // would set that parameter's expression and move the figures on it.
    int k = doc->GetNumParam(nullptr);
    // The counter runs on between calls, which keeps the three names distinct although no
    // parameter is created here. With four parameters in the table and p6 taken, the names are p5,
    // p7 and p8.
    auto next = [&] {
        CString name;
        do name.Format("p%d", ++k);
        while (doc->GetParamByName(CPartID(), name));
        return name;
    };
    m_DepthName = next();
    m_HeightName = next();
    m_WidthName = next();
}

// Sets the parameter members first, because the door, handle and corner functions read them. Types
// 3, 4, 6 and 7 go to their own builders; the others share the doors and carcass path, where type
// 0 gets no doors and type 5 returns the doors alone.
CFigure* CKitchen::Generate(CVexoDoc* doc)
{
    if (!doc) return nullptr;
    CreateDefaultMaterials();
    m_ParamWidth = doc->AddParam(m_WidthName, m_WidthValue, nullptr, 0);
    m_ParamHeight = doc->AddParam(m_HeightName, m_HeightValue, nullptr, 0);
    m_ParamDepth = doc->AddParam(m_DepthName, m_DepthValue, nullptr, 0);
    m_ParamThick = doc->AddParamAutoName("18", nullptr);
    if (!m_ParamWidth || !m_ParamHeight || !m_ParamDepth || !m_ParamThick) return nullptr;
    const double W = m_ParamWidth->m_Value, D = m_ParamDepth->m_Value;

    switch (m_Type) {
    case 3:
        return CreateDrawer(m_ParamWidth, m_ParamHeight, m_ParamDepth, m_ParamThick, m_FacadeKind, m_HandleKind,
                            m_BoardOutlines);
    case 4: return CreateRadiusCabinet(doc);
    case 6: return CreateRadiusCarcass(doc);
    case 7: return CreateCornerCabinet(doc);
    default: break;
    }
    CFigure* doors = CreateDoors(doc);
    if (m_Type == 5) return doors;
    CAssembled* carcass =
        CreateCarcass(m_ParamWidth, m_ParamHeight, m_ParamDepth, m_ParamThick, m_Shelves, m_BoardOutlines);
    if (!carcass) return nullptr;
    auto made = std::make_unique<CAssembled>();
    CAssembled* box = AddTo(doc, made, 0);
    if (!box) return carcass;
    box->m_Name.Format("Kitchen Box %d", static_cast<int>(box->m_ID));
    box->AddFigure(carcass);
    doc->RedrawActiveView();
    if (doors) {
        // One millimetre in front of the carcass.
        MoveKeepingHistory(doors, m_AxisY, -1.0);
        box->AddFigure(doors);
    }
    if (m_Hanging) {
        box->Move(m_AxisZ, KitchenNumber(m_HangZ));
    } else {
        box->Move(m_AxisZ, 100);
        // The legs are added after the box has been lifted by 100, so that move does not carry
        // them. The width passed is less two 18 boards: 600 gives 564.
        CreateLegs(box, W - 36, D - 18);
    }
    return box;
}

// Each successful call overwrites m_HingeA and m_HingeB, so a caller making two doors must use the
// first door's edge before asking for the second.
CFacadeFurniture* CKitchen::CreateDoorFacade(CVexoDoc* doc, CParametr* width)
{
    if (!doc || !width) return nullptr;
    auto facade = std::make_unique<CFacadeFurniture>();
    // A lattice takes precedence over the glass setting.
    const int infill = m_Lattice ? 2 : m_Glass;
    if (facade->Generate(width, m_ParamHeight, static_cast<unsigned>(m_FacadeKind), infill) != 0) {
        // A front that could not be finished is no door: its parts go.
        for (int i = facade->GetNumElements() - 1; i >= 0; --i)
            if (CFigure* part = facade->GetElement(i)) doc->DeleteFigure(part, 0);
        return nullptr;
    }
    m_HingeA = facade->m_Edge1;
    m_HingeB = facade->m_Edge2;
    return AddTo(doc, facade, 1);
}

// Moves the handle's outermost group but returns the handle itself, which CreateDoors needs for
// SetMotion. The parameter members must be set beforehand.
CFigure* CKitchen::PlaceHandle(CVexoDoc* doc)
{
    if (!doc) return nullptr;
    CFigure* handle = CreateHandle(m_HandleKind);
    if (!handle) return nullptr;
    CFigure* whole = Whole(handle);
    // These defaults hold for a facade kind outside the two tables.
    m_HandleDepth = 25.0;
    m_HandleLift = 25.0;
    if (m_FacadeKind >= 0 && m_FacadeKind < 15) {
        m_HandleDepth = kHandleDepth[m_FacadeKind];
        m_HandleLift = kHandleLift[m_FacadeKind];
    }
    CBoundBox extent;
    handle->GetBoundBox(extent);
    double b = (extent.XMax - extent.XMin) / 2 + 50;
    if (m_FacadeKind == 6 || m_FacadeKind == 8) b += 20;
    const double W = m_ParamWidth->m_Value, H = m_ParamHeight->m_Value;
    // X is the reference line near the door's free edge. For two doors on a width of 800 it is
    // 382; a handle 100 wide gives b = 100 and a move of 282, or 262 for kinds 6 and 8.
    const double X = (m_Type == 2 ? W / 2 : W) - 18;
    whole->Move(m_AxisX, X - b);
    whole->Move(m_AxisY, -m_HandleDepth);
    whole->Move(m_AxisZ, m_HandleLift);
    // A standing cabinet has its handle near the top of the door.
    if (!m_Hanging) whole->Mirror(CPlane(0, 0, -1, H / 2));
    if (m_HandleVertical) {
        const double s = m_Hanging ? 1.0 : -1.0;
        CPlane plane;
        // A plane at 45 degrees, parallel to Y, exchanges the X and Z directions and so stands the
        // handle upright. With X 382 in a hanging cabinet, the point x 282, z 25 goes to x 357, z
        // 100. In a standing one of height 720, x 282, z 695 goes to x 357, z 620.
        plane.SetFrom3Points(CPoint3d(X, 0, 0), CPoint3d(0, 0, s * X), CPoint3d(X, 10, 0));
        if (!m_Hanging) plane.Translate(m_AxisZ, H);
        whole->Mirror(plane);
    }
    return handle;
}

CFigure* CKitchen::CreateDoors(CVexoDoc* doc)
{
    if (!doc || m_Type == 0) return nullptr;
    CParametr* doorWidth = m_ParamWidth;
    if (m_Type == 2) {
        // Refers to the width parameter by name, so the door's width stays tied to it. The gap is
        // written with one decimal.
        const CString expression =
            FormatString("%s/2.0-%4.1f", m_ParamWidth->GetName().GetString(), m_DoorGap);
        doorWidth = doc->AddParamAutoName(expression, nullptr);
        if (!doorWidth) return nullptr;
    }
    CFacadeFurniture* first = CreateDoorFacade(doc, doorWidth);
    if (!first) return nullptr;
    CFigure* handle = PlaceHandle(doc);
    if (!handle) return nullptr;
    // Taken before the door group holds it.
    CFigure* handleWhole = Whole(handle);
    auto made = std::make_unique<CGroupDynamic>();
    made->AddFigure(handleWhole);
    made->AddFigure(first);
    // The first door turns a quarter about hinge edge A; the second uses edge B and the opposite
    // sign, so the pair opens in opposite directions.
    made->SetMotion(m_HingeA, -kPi / 2, handle, 0);
    CGroupDynamic* door = AddTo(doc, made, 1);
    if (!door) return nullptr;
    first->SetFirstDoorGroup(CSelectPrim(door));
    if (m_Type != 2) return door;

    CFacadeFurniture* second = CreateDoorFacade(doc, doorWidth);
    if (!second) return door;
    second->Move(m_AxisX, m_ParamWidth->m_Value / 2);
    auto made2 = std::make_unique<CGroupDynamic>();
    made2->AddFigure(second);
    CFigure* copy = handleWhole->Clone(FALSE);
    if (!copy) return door;
    const double w = KitchenNumber(m_WidthValue);
    // Mirrors across the same X that PlaceHandle uses for two doors: at a width of 800 the plane
    // is x = 382, and a point at 282 lands at 482. From the second facade on, a failure returns
    // the first door alone.
    copy->Mirror(CPlane(-1, 0, 0, w / 2 - 18));
    if (doc->AddFigure(copy, 1) != 0) {
        delete copy;
        return door;
    }
    made2->AddFigure(copy);
    made2->SetMotion(m_HingeB, kPi / 2, copy, 0);
    CGroupDynamic* door2 = AddTo(doc, made2, 1);
    if (!door2) return door;
    second->SetSecondDoorGroup(CSelectPrim(door2));
    auto pair = std::make_unique<CGroup>();
    pair->AddFigure(door);
    pair->AddFigure(door2);
    CGroup* both = AddTo(doc, pair, 1);
    return both ? static_cast<CFigure*>(both) : door;
}

CAssembled* CKitchen::CreateCornerCabinet(CVexoDoc* doc)
{
    if (!doc) return nullptr;
    auto made = std::make_unique<CAssembled>();
    CAssembled* box = AddTo(doc, made, 0);
    if (!box) return nullptr;
    box->m_Name = "Kitchen Box";
    const double W = m_ParamWidth->m_Value, H = m_ParamHeight->m_Value, D = m_ParamDepth->m_Value,
                 T = m_ParamThick->m_Value;
    // A square of side R whose corner opposite the origin is cut by a
    // diagonal as long as the door is wide.
    const double L = std::hypot(W / 2, W / 2), R = L + D;
    const CPoint3d pts[] = {{0, 0, 0}, {0, R, 0}, {D, R, 0}, {R, D, 0}, {R, 0, 0}, {0, 0, 0}};
    CLine plan(pts, 6);
    auto* outline = dynamic_cast<CContour*>(AddShared(new CSmartLine(&plan)));
    if (!outline) return box;
    // Takes over the solid, deleting it if the document refuses it. False ends the build, and the
    // caller returns the box with the parts made so far.
    auto keep = [&](CSolid* s) {
        if (!s) return false;
        if (doc->AddFigure(s, 1) != 0) {
            delete s;
            return false;
        }
        box->AddFigure(s);
        return true;
    };
    CSolid* bottom = ExtrudeContour(outline, 18.0, "Боковина", "Desc1");
    if (!keep(bottom)) return box;
    ApplyMaterialToFace(bottom, 0x10001, "Inside");
    auto* top = dynamic_cast<CSolid*>(bottom->Clone(FALSE));
    if (!keep(top)) return box;
    top->Move(m_AxisZ, H - T);
    ApplyMaterialToFace(top, 0x10000, "Inside");
    CSolid* shelf = ExtrudeContour(outline, 18.0, "Inside", "Desc1");
    if (!keep(shelf)) return box;
    shelf->Move(m_AxisZ, H / 2);

    CFigure* door = CreateDoors(doc);
    if (!door) return box;
    box->AddFigure(door);
    // The order matters: the door is turned 135 degrees while still at the origin, then carried to
    // (R, D), from where it runs along the diagonal towards (D, R). The last move slides it by T
    // along that diagonal, about 12.7 in each axis for 18.
    door->Rotate(m_Origin, m_PointZ, 3 * kPi / 4);
    door->MoveTo(m_Origin, CPoint3d(R, D, 0));
    door->Move(CPoint3d(-1, 1, 0) * (1 / std::sqrt(2.0)), T);

    CSolid* left = CreateBlock(T, D, H, "Боковина", "Боковина левая");
    if (!keep(left)) return box;
    left->Move(m_AxisX, R);
    CSolid* right = CreateBlock(D, T, H, "Боковина", "Боковина правая");
    if (!keep(right)) return box;
    right->Move(m_AxisY, R);
    // The side boards stand outside the square, from R to R + T, so the back panels are longer by
    // T to cover their edges too.
    const double R2 = R + T;
    CSolid* backLeft = CreateBlock(6, R2, H, "ДВП", "ДВП левая");
    if (!keep(backLeft)) return box;
    ApplyMaterialToFace(backLeft, 0x10003, "Inside");
    backLeft->Move(m_AxisX, -6);
    CSolid* backRight = CreateBlock(R2, 6, H, "ДВП", "ДВП правая");
    if (!keep(backRight)) return box;
    backRight->Move(m_AxisY, -6);
    ApplyMaterialToFace(backRight, 0x10005, "Inside");
    // Comes last so that the parts already in the box are raised together.
    if (m_Hanging) box->Move(m_AxisZ, KitchenNumber(m_HangZ));
    return box;
}
