// CHPGL: plotter files (HPGL) read as polylines. A pen-up move starts a new
// polyline figure, a pen-down move extends it. Plotter units become
// millimetres at 0.0254015 each. There is no HPGL export.
#pragma once

#include <cstddef>

class CLineFig;
class CVexoDoc;

class CHPGL {
public:
    virtual ~CHPGL() = default;
    // 0 after the file was read; 1 without a document or when the file
    // cannot be opened.
    int Read(const char* path, CVexoDoc* doc);
    int ReadBytes(const char* data, size_t size, CVexoDoc* doc);
    // One line: the command is its run of leading letters (case kept), the
    // arguments the rest. Only "PU" and "PD" act.
    int DoCommand(const char* command, const char* arguments);

    static constexpr double kScale = 0.0254015;

private:
    CVexoDoc* m_pDoc = nullptr;
    CLineFig* m_Current = nullptr;
};
