#include "furniture/desk.h"

#include "document/vexodoc.h"
#include "furniture/assembled.h"
#include "history/parametr.h"
#include "sketch/dimens.h"
#include "solids/solid.h"

#include <memory>

namespace {

// Box faces of a board as CreatePanel makes it: bottom, top, the X ends,
// the Y edges.
constexpr DWORD kBottom = 0x10000;
constexpr DWORD kTop = 0x10001;
constexpr DWORD kEnd0 = 0x10002;
constexpr DWORD kEnd1 = 0x10003;
constexpr DWORD kEdge0 = 0x10004;
constexpr DWORD kEdge1 = 0x10005;

// How far the sides stand in from the ends of the top, and the back
// panel's height and its setback from the sides' back edges.
constexpr double kSideInset = 50.0;
constexpr const char* kBackHeight = "500";
constexpr float kBackSetback = -5.0f;

}  // namespace

CAssembled* CDesk::Generate(CVexoDoc* doc, bool* accepted)
{
    if (accepted) *accepted = false;
    if (!doc) return nullptr;
    // The set only adds what this document lacks.
    CreateDefaultMaterials();
    m_ParamWidth = doc->AddParam(m_WidthName, m_WidthValue, nullptr, 0);
    m_ParamHeight = doc->AddParam(m_HeightName, m_HeightValue, nullptr, 0);
    m_ParamDepth = doc->AddParam(m_DepthName, m_DepthValue, nullptr, 0);
    m_ParamThick = doc->AddParamAutoName("18", nullptr);
    if (!m_ParamWidth || !m_ParamHeight || !m_ParamDepth || !m_ParamThick) return nullptr;
    const double W = m_ParamWidth->m_Value;
    const double H = m_ParamHeight->m_Value;

    auto made = std::make_unique<CAssembled>();
    if (doc->AddFigure(made.get(), 0) != 0) return nullptr;
    CAssembled* group = made.release();
    group->AddDimension(new CDimens3D(m_Origin, CPoint3d(W, 0, 0), m_ParamWidth, 0));

    CSolid* top = CreatePanel(CPoint3d(0, 0, H), m_ParamWidth, m_ParamDepth, m_ParamThick, "Лицевая", "Верх",
                              m_BoardOutlines);
    if (!top) return group;
    group->AddFigure(top);

    // Each side stands under the top, its far end on the top's underside,
    // set in from one end of the top.
    auto side = [&](const char* name, DWORD topEnd, DWORD sideFace) -> CSolid* {
        CSolid* board = CreatePanel(m_Origin, m_ParamHeight, m_ParamDepth, m_ParamThick, "Боковина", name,
                                    m_BoardOutlines);
        if (!board) return nullptr;
        group->AddFigure(board);
        CAssemblyItem item(top, board, kBottom, kEdge0, topEnd, kEnd1, kEdge0, sideFace);
        item.m_Offset3 = static_cast<float>(-kSideInset);
        return group->AddItem(item, 1) == 0 ? board : nullptr;
    };
    CSolid* side1 = side("Боковина", kEnd0, kTop);
    if (!side1) return group;
    if (!side("Боковина 2", kEnd1, kBottom)) return group;

    // The back panel spans the sides: the width less two boards and both
    // insets, through an expression so that it follows the width.
    const CString backWidthExpr = FormatString("%s-(2*%s) -2*%4.1f", m_ParamWidth->GetName().GetString(),
                                               m_ParamThick->GetName().GetString(), kSideInset);
    CParametr* backWidth = doc->AddParamAutoName(backWidthExpr, nullptr);
    CParametr* backHeight = doc->AddParamAutoName(kBackHeight, nullptr);
    if (!backWidth || !backHeight) return group;
    CSolid* back = CreatePanel(m_Origin, backWidth, backHeight, m_ParamThick, "Боковина", "Задняя стенка",
                               m_BoardOutlines);
    if (!back) return group;
    group->AddFigure(back);
    CAssemblyItem item(top, kBottom, back, kEdge0, side1, kBottom, kEnd0, side1, kEdge1, kTop);
    item.m_Offset3 = kBackSetback;
    item.m_Turn2 = 1;
    if (group->AddItem(item, 1) != 0) return group;
    if (accepted) *accepted = true;
    return group;
}
