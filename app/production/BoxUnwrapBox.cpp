/*
 * Asks for a folding box's sizes and draws its flat pattern. CmdBoxUnwrap loads the profile into
 * the kept dialog, shows it, and on OK draws the pattern and then saves the values. The sizes stay
 * text in the dialog and the profile, and GetInput turns them into numbers for the drawing.
 */
#include "app/production/BoxUnwrapBox.h"

#include "app/boxes/ValueBoxes.h"
#include "document/vexodoc.h"
#include "platform/profile.h"
#include "production/unwrap_drawing.h"
#include "view3d/window/View3d.h"

#include <cstdlib>
#include <memory>

namespace {

const char* const kSection = "Box Unwrap";
std::unique_ptr<CBoxUnwrap> g_Box;

}  // namespace

void CBoxUnwrap::DoDataExchange(CDataExchange* dx)
{
    DDX_Text(dx, IDC_LENGTH, m_Length);
    DDX_Text(dx, IDC_WIDTH, m_Width);
    DDX_Text(dx, IDC_HEIGHT, m_Height);
    DDX_Text(dx, IDC_THICK, m_Thick);
    DDX_Text(dx, IDC_STRIP, m_Strip);
    DDX_Check(dx, IDC_HALF, m_Half);
}

// Each member is its own default, so a value the profile lacks stays as it is: on a first run the
// length remains 380.
void CBoxUnwrap::LoadSettings()
{
    CProfile& p = AfxGetProfile();
    m_Length = p.GetProfileString(kSection, "Length", m_Length);
    m_Width = p.GetProfileString(kSection, "Width", m_Width);
    m_Height = p.GetProfileString(kSection, "Height", m_Height);
    m_Thick = p.GetProfileString(kSection, "Thick", m_Thick);
    // The key must match the one in SaveSettings, or a saved strip width is no longer found.
    m_Strip = p.GetProfileString(kSection, "WidthPolosa", m_Strip);
}

void CBoxUnwrap::SaveSettings()
{
    CProfile& p = AfxGetProfile();
    p.WriteProfileString(kSection, "Length", m_Length);
    p.WriteProfileString(kSection, "Width", m_Width);
    p.WriteProfileString(kSection, "Height", m_Height);
    p.WriteProfileString(kSection, "Thick", m_Thick);
    p.WriteProfileString(kSection, "WidthPolosa", m_Strip);
}

// Text that does not start with a number becomes 0, and no range is checked here: "2.5" gives 2.5,
// "abc" gives 0.
CBoxUnwrapInput CBoxUnwrap::GetInput() const
{
    CBoxUnwrapInput in;
    in.length = std::atof(m_Length.GetString());
    in.width = std::atof(m_Width.GetString());
    in.height = std::atof(m_Height.GetString());
    in.thickness = std::atof(m_Thick.GetString());
    in.jointStrip = std::atof(m_Strip.GetString());
    in.half = m_Half != FALSE;
    return in;
}

int CBoxUnwrap::CreateUnwrap(CVexoDoc* doc)
{
    if (!doc) return 1;
    const int rc = DrawBoxUnwrap(doc, GetInput());
    // The view is fitted and redrawn whatever the drawing returned; the result is only passed on.
    if (CView3d* view = doc->GetView3d()) view->FitToScene();
    doc->RedrawActiveView();
    return rc;
}

CBoxUnwrap& BoxUnwrapBox()
{
    if (!g_Box) g_Box = std::make_unique<CBoxUnwrap>();
    return *g_Box;
}

void DropBoxUnwrapBox() { g_Box.reset(); }

int CmdBoxUnwrap(CVexoDoc* doc)
{
    if (!doc) return 1;
    CBoxUnwrap& box = BoxUnwrapBox();
    box.LoadSettings();
    // Cancel leaves both the document and the profile untouched.
    if (RunModalBox(box) != IDOK) return 1;
    box.CreateUnwrap(doc);
    box.SaveSettings();
    return 0;
}
