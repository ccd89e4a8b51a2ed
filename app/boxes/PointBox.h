// The modelling input boxes: CModellBox, the dialog base, and the point box
// CPoint3dBox (dialog 219) through which point-driven commands take a typed
// point or a click in a 3D view.
//
// A command asks for a point with ShowPoint3dBox(buffer, document, itself).
// The box installs its own work function in the document, writes the point
// it gets into the caller's buffer, ends its input (CVexoDoc::end_scan) and
// calls the caller's work function with flag 0. Exactly one box exists; it
// is made on the first request and kept for the program's life.
#pragma once

#include "document/command_protocol.h"
#include "platform/dialog.h"

class CModellBox : public CDialog {
public:
    CModellBox(UINT templateId, CWnd* parent) : CDialog(templateId, parent) {}
};

// Moves a shown box to the top-right corner of the document's 3D view, off
// the view's middle where clicks on the model go; false (box left where it
// is) without a view or when the view is too small to keep its middle free.
bool PlaceBoxInViewCorner(CDialog* box, CVexoDoc* doc);

class CPoint3dBox : public CModellBox {
public:
    static constexpr UINT IDD = 219;
    static constexpr UINT IDC_POINT_TEXT = 1007;
    static constexpr UINT IDC_MODE_CURSOR = 1000;
    static constexpr UINT IDC_MODE_SCAN = 1002;
    static constexpr UINT IDC_MODE_CENTRE = 1003;
    static constexpr UINT IDC_MODE_POINTS = 1004;
    static constexpr int kMaxText = 60;
    // Pick modes of a plain click.
    enum { MODE_CURSOR = 0, MODE_SCAN = 1, MODE_CENTRE = 2, MODE_POINTS = 3 };

    CPoint3dBox();
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    void OnCancel() override;
    void OnButton(UINT id) override;

    // Binds the request and shows the box.
    void Begin(CPoint3d* point, CVexoDoc* doc, WorkFunction caller);
    // A click in a 3D view (the view's handle): the point by the keys held.
    void TakeClick(CView3d* view);

    int m_Mode = MODE_SCAN;
    CString m_Text = "0  0  0";
    CVexoDoc* m_pDoc = nullptr;
    CPoint3d* m_pPoint = nullptr;
    WorkFunction m_Caller = nullptr;

private:
    // Ends the box's input on the active document; null when there is none.
    CVexoDoc* EndInput();
};

// The point request.
void ShowPoint3dBox(CPoint3d* point, CVexoDoc* doc, WorkFunction caller);
// The box's own work function.
void Point3dBoxWork(int flag, CVexoDoc* doc, void* argument);
// The box (null before the first request).
CPoint3dBox* GetPoint3dBox();
// Hides the box without ending anything (a new command starts).
void HidePoint3dBox();
