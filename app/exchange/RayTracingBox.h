// The rendering dialog (729 "Фотореалистика", command 33205): the image's
// title, size, zoom, comment and the ray tracer's settings; OK writes the
// job and starts the render monitor on it.
#pragma once

#include "exchange/render_job.h"
#include "platform/dialog.h"

#include <string>

class CVexoDoc;

namespace cmd {
inline constexpr UINT kPhotorealistic = 33205;
}  // namespace cmd

class CRayTracingBox : public CDialog {
public:
    static constexpr UINT IDD = 729;
    enum : UINT { IDC_TITLE = 1711, IDC_WIDTH = 1127, IDC_HEIGHT = 1238, IDC_ZOOM = 1736, IDC_COMMENT = 1607,
                  IDC_DEPTH = 1427, IDC_PASSES = 1709, IDC_ANTIALIAS = 1710, IDC_SHADOW = 1740 };
    explicit CRayTracingBox(CVexoDoc* doc, CWnd* parent = nullptr);
    bool OnInitDialog() override;
    void OnControlChange(UINT id) override;
    void OnOK() override;

    std::string m_BaseName;
    int m_Zoom = 4;    // "50%"
    int m_Shadow = 0;  // "None"
    // What OK did, and the job it wrote.
    RenderJobResult m_Result = RenderJobResult::CannotCreate;
    std::string m_JobPath;

private:
    bool Camera(RenderCamera& camera) const;
    CVexoDoc* m_pDoc;
};

// The monitor the job is handed to: lumisect/lumiview of the install folder.
std::string RenderMonitorPath();
// Starts the monitor with the job file as its one argument; false when it
// could not be started.
bool StartRenderMonitor(const std::string& jobPath);

int CmdPhotorealistic(CVexoDoc* doc);
