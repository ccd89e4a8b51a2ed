/*
 * Exchanges a group motion's kind and angle with its dialog and converts the angle to radians.
 */
#include "app/boxes/GroupDynamicBox.h"

#include "geometry/textfunc.h"

void CGroupDynamicBox::DoDataExchange(CDataExchange* dx)
{
    DDX_Radio(dx, IDC_ROTATE, m_MotionType);
    DDV_MinMaxInt(dx, m_MotionType, 0, 2);
    DDX_Text(dx, IDC_ANGLE, m_AngleText);
}

double CGroupDynamicBox::AngleRadians() const { return DmsTextToRadians(m_AngleText.GetString()); }
