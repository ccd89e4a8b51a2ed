/*
 * Asks for the settings of a photorealistic picture, writes them with the 3D view's camera as a
 * render job and starts the monitor program on that job. The fields are filled from the current
 * viewport when the dialog opens, the size follows the zoom list, and OK checks the numbers, reads
 * the camera afresh and writes. The base name picked at opening is the one the job is written
 * under; the typed title travels separately in the settings.
 */
#include "app/exchange/RayTracingBox.h"

#include "app/boxes/ValueBoxes.h"
#include "document/vexodoc.h"
#include "platform/messages.h"
#include "platform/profile.h"
#include "platform/shell.h"
#include "platform/wnd.h"
#include "view3d/window/View3d.h"

#include <filesystem>

namespace {

// The position in these lists, not the text, is what goes on: the zoom index to RenderZoomSize,
// the shadow index into the job's settings.
const char* const kZoomItems[] = {"300%", "200%", "150%", "100%", "50%", "30%"};
const char* const kShadowItems[] = {"None", "2 (4x4)", "3 (8x8)", "4 (16x16)"};

CComboBox* Combo(CDialog* box, UINT id) { return dynamic_cast<CComboBox*>(box->GetDlgItem(id)); }

UINT FieldControl(RenderField field)
{
    switch (field) {
    case RenderField::Width: return CRayTracingBox::IDC_WIDTH;
    case RenderField::Height: return CRayTracingBox::IDC_HEIGHT;
    case RenderField::Depth: return CRayTracingBox::IDC_DEPTH;
    case RenderField::Passes: return CRayTracingBox::IDC_PASSES;
    case RenderField::AntiAlias: return CRayTracingBox::IDC_ANTIALIAS;
    case RenderField::None: break;
    }
    // None has no control of its own; OnOK asks only after a bad field was found.
    return 0;
}

// The field's label in the dialog, to name it in a message.
const char* FieldLabel(RenderField field)
{
    switch (field) {
    case RenderField::Width: return "Width";
    case RenderField::Height: return "Height";
    case RenderField::Depth: return "Tracing Depth";
    case RenderField::Passes: return "Number of Passes";
    case RenderField::AntiAlias: return "Anti-alias Level";
    case RenderField::None: break;
    }
    return "";
}

}  // namespace

CRayTracingBox::CRayTracingBox(CVexoDoc* doc, CWnd* parent) : CDialog(IDD, parent), m_pDoc(doc) {}

bool CRayTracingBox::Camera(RenderCamera& camera) const
{
    // Fails without a document or a 3D view, and camera is then left as it was.
    CView3d* view = m_pDoc ? m_pDoc->GetView3d() : nullptr;
    if (!view) return false;
    for (int i = 0; i < 4; ++i) camera.viewport[i] = view->m_Viewport.viewport[i];
    for (int i = 0; i < 16; ++i) {
        camera.modelView[i] = view->m_Viewport.modelView[i];
        camera.projection[i] = view->m_Viewport.projection[i];
    }
    for (int i = 0; i < 3; ++i) camera.background[i] = view->m_Background[i];
    camera.lightsShown = view->m_ShowLights != 0;
    return true;
}

bool CRayTracingBox::OnInitDialog()
{
    if (CComboBox* zoom = Combo(this, IDC_ZOOM)) {
        for (const char* item : kZoomItems) zoom->AddString(item);
        zoom->SetCurSel(m_Zoom);
    }
    if (CComboBox* shadow = Combo(this, IDC_SHADOW)) {
        for (const char* item : kShadowItems) shadow->AddString(item);
        shadow->SetCurSel(m_Shadow);
    }
    CDialog::OnInitDialog();
    if (!m_pDoc) return true;
    const std::string folder = RenderJobsFolder();
    m_BaseName = FreeRenderBaseName(folder, RenderBaseName(m_pDoc->GetPathName(), m_pDoc->GetTitle()));
    SetDlgItemText(IDC_TITLE, m_BaseName.c_str());
    RenderCamera camera;
    if (Camera(camera)) {
        // Half the viewport matches the initial zoom item, index 4 or "50%": a 1200 by 800 view
        // starts as 600 by 400.
        SetDlgItemInt(IDC_WIDTH, camera.viewport[2] / 2);
        SetDlgItemInt(IDC_HEIGHT, camera.viewport[3] / 2);
    }
    SetDlgItemInt(IDC_DEPTH, 4);
    SetDlgItemInt(IDC_PASSES, 3);
    SetDlgItemInt(IDC_ANTIALIAS, 1);
    return true;
}

void CRayTracingBox::OnControlChange(UINT id)
{
    if (id == IDC_SHADOW) {
        if (CComboBox* shadow = Combo(this, IDC_SHADOW)) m_Shadow = shadow->GetCurSel();
        return;
    }
    if (id != IDC_ZOOM) return;
    CComboBox* zoom = Combo(this, IDC_ZOOM);
    RenderCamera camera;
    if (!zoom || !Camera(camera)) return;
    m_Zoom = zoom->GetCurSel();
    int width = 0, height = 0;
    // The index must fit the six zoom items, 0 to 5; with no selection the size fields keep their
    // values.
    if (m_Zoom < 0 || m_Zoom > 5) return;
    RenderZoomSize(m_Zoom, camera.viewport[2], camera.viewport[3], width, height);
    SetDlgItemInt(IDC_WIDTH, width);
    SetDlgItemInt(IDC_HEIGHT, height);
}

void CRayTracingBox::OnOK()
{
    if (!m_pDoc) {
        InfoBoxId(296);
        return;
    }
    RenderSettings settings;
    settings.title = GetDlgItemText(IDC_TITLE);
    settings.width = GetDlgItemText(IDC_WIDTH);
    settings.height = GetDlgItemText(IDC_HEIGHT);
    settings.comment = GetDlgItemText(IDC_COMMENT);
    settings.depth = GetDlgItemText(IDC_DEPTH);
    settings.passes = GetDlgItemText(IDC_PASSES);
    settings.antiAlias = GetDlgItemText(IDC_ANTIALIAS);
    // A size or level the ray tracer cannot take is said here, with the
    // dialog left open on the field, before anything is built or written.
    int lo = 0, hi = 0;
    const RenderField bad = FirstBadRenderNumber(settings, &lo, &hi);
    if (bad != RenderField::None) {
        const UINT id = FieldControl(bad);
        ErrorBox(FormatString("%s\n%s", FieldLabel(bad), RangeMessageInt(lo, hi).GetString()).GetString());
        FocusAndSelect(this, id);
        return;
    }
    CWaitCursor wait;
    RenderCamera camera;
    if (!Camera(camera)) {
        // The dialog closes with IDOK although nothing was written; m_Result tells the outcome,
        // not the dialog's return value.
        m_Result = RenderJobResult::NoContext;
        EndDialog(IDOK);
        return;
    }
    // GetCurSel gives -1 with nothing selected, which is raised to 0, "None".
    if (CComboBox* shadow = Combo(this, IDC_SHADOW)) m_Shadow = std::max(0, shadow->GetCurSel());
    settings.shadowIndex = m_Shadow;
    m_Result = WriteRenderJob(m_pDoc, camera, settings, RenderJobsFolder(), m_BaseName, &m_JobPath);
    // The monitor is started only on a job reported as written; if it fails to start, m_Result
    // still says Written.
    if (m_Result == RenderJobResult::Written && !StartRenderMonitor(m_JobPath))
        ErrorBox(FormatString("Не удалось запустить %s", RenderMonitorPath().c_str()));
    EndDialog(IDOK);
}

std::string RenderMonitorPath()
{
    return (std::filesystem::path(GetInstallFolder().GetString()) / "lumisect" / "lumiview").string();
}

bool StartRenderMonitor(const std::string& jobPath)
{
    const std::string folder = std::filesystem::path(jobPath).parent_path().string();
    return StartProgram(RenderMonitorPath(), {jobPath}, folder.c_str());
}

int CmdPhotorealistic(CVexoDoc* doc)
{
    // The box lives for this call only, so zoom, shadow and sizes start from their defaults each
    // time. A null document is let through here and refused by OnOK.
    CRayTracingBox box(doc);
    RunModalBox(box);
    return 0;
}
