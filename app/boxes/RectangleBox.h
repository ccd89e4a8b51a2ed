// The rectangle size box: the sides of a rectangle as text. It resizes an
// existing rectangle or builds a new one at a picked corner (or centred on
// the picked point), optionally with its two centre lines.
#pragma once

#include "geometry/point3d.h"
#include "platform/dialog.h"

class CLineFig;
class CVexoDoc;

class CRectangleBox : public CDialog {
public:
    static constexpr UINT IDD = 233;
    static constexpr UINT IDC_SIDES = 1170;
    static constexpr UINT IDC_AXIS_X = 1076;
    static constexpr UINT IDC_AXIS_Y = 1077;
    static constexpr UINT IDC_ANCHOR = 1177;
    static constexpr int kMaxText = 60;
    enum { ANCHOR_CORNER = 0, ANCHOR_CENTRE = 1 };

    explicit CRectangleBox(const char* text = "10", int anchor = ANCHOR_CORNER, CWnd* parent = nullptr)
        : CDialog(IDD, parent), m_Text(text), m_Anchor(anchor)
    {
    }
    void DoDataExchange(CDataExchange* dx) override;
    bool OnInitDialog() override;

    // The sides typed: the width, and the height (the width again when only
    // one is given); false when the text holds no value. Each value is an
    // expression over the document's parameters.
    bool ReadSides(CVexoDoc* doc, const char* delimiters, double& width, double& height) const;
    // Gives a rectangle (five points, the last on the first) the typed sides
    // from its first point; an empty text changes nothing.
    void ApplyToRect(CLineFig* rect);
    // A new rectangle with the typed sides at the corner (or centred on it),
    // with the chosen centre lines, as one undo step. The rectangle, or null
    // when nothing was built.
    CLineFig* BuildRectangle(CVexoDoc* doc, const CPoint3d& corner);

    CString m_Text;
    int m_Anchor;
    BOOL m_AxisX = 0;
    BOOL m_AxisY = 0;
};

// Makes the rectangle's property edit open this box.
void InstallRectangleSizeEditor();
