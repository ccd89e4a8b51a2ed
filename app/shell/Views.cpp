#include "app/shell/Views.h"


IMPLEMENT_DYNCREATE(CView2d, CView)

void CView2d::OnDraw(CDC* dc)
{
    CRect r = GetClientRect();
    dc->FillSolidRect(r, RGB(255, 255, 255));
}
