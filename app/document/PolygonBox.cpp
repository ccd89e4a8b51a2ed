/*
 * Reads a side count and a length from a dialog and builds a regular polygon from them as line
 * figures. DoDataExchange moves the values between controls and members, OnOK checks the side
 * count, and BuildPolygon then works from the members alone. It computes the vertices about the
 * origin, moves them to the centre and appends new figures to the caller's list.
 */
#include "app/document/PolygonBox.h"

#include "app/boxes/ValueBoxes.h"
#include "curves/figures/linefig.h"
#include "platform/messages.h"

#include <cmath>
#include <cstdlib>

namespace {

constexpr UINT IDS_TOO_FEW_SIDES = 380;  // "Число граней должно быть больше 2-х!"
constexpr COLORREF kAxisColor = 0xFF3E40;

void Limit(CDataExchange* dx, CString& text, int limit)
{
    // Cuts only on the way from the control to the member; text going to the screen is left whole.
    if (dx->m_bSaveAndValidate && text.GetLength() > limit) text = text.Left(limit);
}

}  // namespace

void CManyCornerBox::DoDataExchange(CDataExchange* dx)
{
    DDX_Check(dx, IDC_AXES, m_Axes);
    DDX_Text(dx, IDC_LENGTH, m_Length);
    Limit(dx, m_Length, kMaxText);
    DDX_Text(dx, IDC_SIDES, m_Sides);
    Limit(dx, m_Sides, kMaxText);
    DDX_Radio(dx, IDC_EDGE, m_Mode);
}

bool CManyCornerBox::OnInitDialog()
{
    CDialog::OnInitDialog();
    CenterOnCursor();
    FocusAndSelect(this, IDC_SIDES);
    return false;
}

void CManyCornerBox::OnOK()
{
    // Reads the control itself, since the members are not updated until CDialog::OnOK. Text
    // without a leading number gives 0 and is refused too.
    if (std::atoi(GetDlgItemText(IDC_SIDES).GetString()) < 3) {
        ErrorBoxId(IDS_TOO_FEW_SIDES);
        FocusAndSelect(this, IDC_SIDES);
        return;
    }
    CDialog::OnOK();
}

bool CManyCornerBox::BuildPolygon(const CPoint3d& centre, std::vector<CLineFig*>& out) const
{
    const int n = std::atoi(m_Sides.GetString());
    if (n < 3) {
        ErrorBox("Number<3");
        return false;
    }
    // Not an expression: a text that is no number reads as 0.
    const double length = std::atof(m_Length.GetString());
    // Half the angle one side spans. With n = 4 and length 30 it is 45 degrees: as an edge the
    // first vertex is (-15, -15), as a radius (-21.21, -21.21).
    const double a = M_PI / n;
    const CPoint3d first = m_Mode == LENGTH_RADIUS ? CPoint3d(-length * std::sin(a), -length * std::cos(a), 0)
                                                   : CPoint3d(-length / 2, -(length / 2) / std::tan(a), 0);
    std::vector<CPoint3d> vertices{first};
    for (int k = 1; k <= n; ++k) {
        // Vertex k is the first one turned by k steps of 2a about Z; the last
        // is the first again, exactly.
        const double t = k == n ? 0.0 : 2 * a * k;
        vertices.emplace_back(first.x * std::cos(t) - first.y * std::sin(t), first.x * std::sin(t) + first.y * std::cos(t),
                              first.z);
    }
    // Moved only now, because the rotation above turns about the origin.
    for (CPoint3d& v : vertices) v = v + centre;
    out.push_back(new CLineFig(vertices.data(), static_cast<int>(vertices.size())));
    if (m_Axes) {
        const WORD style = LineTypeByName("CENTER");
        // Index n repeats vertex 0, so running from 1 to n gives every corner one axis.
        for (int k = 1; k <= n; ++k) {
            auto* axis = new CLineFig(centre, vertices[static_cast<size_t>(k)]);
            axis->SetLineStyle(style);
            axis->SetColor(kAxisColor);
            out.push_back(axis);
        }
    }
    return true;
}
