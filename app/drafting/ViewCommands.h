// The 2D view's drawing-view commands: a new view of a kind at a click
// ("Новый Вид"), a view projected from a main view towards a click, and the
// auxiliary (detail) view of a circle with its callout; the two dialogs
// they ask ("Добавить Вид", "Дополнительный вид"); and the hooks through
// which hidden-line removal reports progress and the axonometric kinds find
// the 3D view's axes.
#pragma once

#include "geometry/point3d.h"
#include "platform/dialog.h"

class CCircle3D;
class CDraft;
class CLeadView;
class CView2d;
class CViewDraft;
class CVexoDoc;

// "Добавить Вид": the kind of a new view.
class CViewAddBox : public CDialog {
public:
    static constexpr UINT IDD = 528;
    static constexpr UINT IDC_KIND = 1286;
    CViewAddBox() : CDialog(IDD, nullptr) {}
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    int m_Kind = 0;
};

// "Дополнительный вид": name and scale of a detail view. The name is not
// applied to the view.
class CAuxViewBox : public CDialog {
public:
    static constexpr UINT IDD = 469;
    static constexpr UINT IDC_NAME = 1289;
    static constexpr UINT IDC_SCALE_LIST = 1450;
    static constexpr UINT IDC_SCALE = 1476;
    CAuxViewBox() : CDialog(IDD, nullptr) {}
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    // Choosing a list item writes its value into the scale text.
    void OnScaleChosen();
    // The scale text as a number (1 when it is none).
    double Scale() const;
    CString m_Name = "Вид А";
    int m_Item = 17;
    CString m_ScaleText = "1:1";
};

// The sheet the commands work on: the one the 2D view shows. The sheets'
// side installs the answer; without it the first sheet shown in a 2D view.
void SetActiveSheetProvider(CDraft* (*provider)(CVexoDoc* doc, CView2d* view));
CDraft* ActiveSheet(CVexoDoc* doc, CView2d* view);

// ---- The work behind the commands (no window needed) ------------------------
// A view of the kind projected and taken by the sheet, its centre at the
// click (the axonometric view, which takes no click: at the first free
// place inside the sheet's frame); null (nothing kept, nothing said) when
// it cannot be projected.
CViewDraft* PlaceNewView(CVexoDoc* doc, CDraft* sheet, int kind, const CPoint3d& click);
// The callout of a detail circle with its label at the click.
CLeadView* PlaceCallout(CDraft* sheet, const CCircle3D& circle, const CPoint3d& click);

// "Новый Вид" after its dialog: clicks place a view of the kind (the main
// view first for a projected view; an axonometric view at once).
int StartNewView(CVexoDoc* doc, int kind);
// "Добавить дополнительный вид": a click at the centre, one on the circle;
// then the callout, the scale question and the detail view.
int CmdDetailView(CVexoDoc* doc);
// Who answers the detail view's scale question (null: its dialog); false
// for Cancel.
void SetDetailScaleQuestion(bool (*ask)(double& scale));

// Registers the commands in the document's command map.
void RegisterViewCommands(CVexoDoc* doc);
// Installs the progress and axes hooks of the drawing views.
void InstallViewHooks();
