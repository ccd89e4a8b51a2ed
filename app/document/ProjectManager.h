// The project manager (dialog 318 "Управление проектом", command 33000): the
// active document as a tree of parts, layers, the parameter table, colour
// schemes, light sources and figures, from which the user renames, hides,
// shows and edits objects, makes and deletes parts. And the part list
// (dialog 798, command 33245) that moves chosen figures into a chosen part.
// Each document has one manager and one part list, made on first use and
// kept until the document closes; both are modeless.
#pragma once

#include "document/command_protocol.h"
#include "platform/dialog.h"
#include "platform/treectrl.h"

#include <vector>

class CFigure;
class CParamFunction;
class CPart;
class CPartManager;
class CVexoDoc;

namespace cmd {
inline constexpr UINT kProjectManager = 33000;
inline constexpr UINT kPartList = 33245;
// The tree's context menu (menu 110).
inline constexpr UINT kTreeSetInvisible = 33219;
inline constexpr UINT kTreeSetVisible = 33222;
inline constexpr UINT kTreeSetMaterial = 33246;
inline constexpr UINT kTreeEdit = 33265;
}  // namespace cmd

// The tree of the manager, passing the user's actions on.
class CPartTree : public CTreeCtrl {
public:
    CPartManager* m_pManager = nullptr;
    void OnSelChanged(HTREEITEM item) override;
    void OnItemClick(HTREEITEM item) override;
    void OnItemDblClk(HTREEITEM item) override;
    void OnEndLabelEdit(HTREEITEM item, const char* text) override;
    void OnItemContextMenu(HTREEITEM item, CPoint screen) override;
};

class CPartManager : public CDialog {
public:
    static constexpr UINT IDD = 318;
    static constexpr UINT IDC_TREE = 1279;
    static constexpr UINT IDC_NEW_PART = 1280;
    static constexpr UINT IDC_DELETE = 1281;
    static constexpr UINT IDC_SHOW_PARTS = 1282;
    static constexpr UINT IDC_SHOW_LAYERS = 1283;
    static constexpr UINT IDC_SHOW_FIGURES = 1284;
    static constexpr UINT IDR_CONTEXT = 110;

    CPartManager() : CDialog(IDD, nullptr) { m_Tree.m_pManager = this; }
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnButton(UINT id) override;
    void OnCancel() override;

    void Open(CVexoDoc* doc);
    void Hide();
    // Rebuilds the tree from the active document; nothing while hidden.
    void RefillTree();

    // What the tree's notifications do.
    void OnTreeSelChanged(HTREEITEM item);
    void OnTreeClick();
    void OnTreeDblClk();
    void OnTreeEndLabelEdit(HTREEITEM item, const char* text);
    // The context menu's commands on the selected item.
    void SetSelectedVisible(bool visible);
    void EditSelected();
    // "Set Material": the selected figure takes the material of the face
    // the user clicks next.
    void TakeMaterialForSelected();
    // What the selected item's object is (none, figure, part, layer).
    CObject* GetSelectedObject() const { return m_pSelected; }

    void NewPart();
    void DeleteSelectedPart();

    CPartTree m_Tree;
    BOOL m_ShowFigures = 0;
    BOOL m_ShowLayers = 0;
    BOOL m_ShowParts = 1;
    CVexoDoc* m_pDoc = nullptr;
    BOOL m_bShown = 0;
    BYTE m_bTreeFilled = 0;
    CObject* m_pSelected = nullptr;

private:
    HTREEITEM AddItem(const char* text, CObject* data, HTREEITEM parent, HTREEITEM after = TVI_LAST);
    void InsertPart(CPart* part, HTREEITEM parent);
    void InsertFigure(CFigure* figure, HTREEITEM parent);
    void InsertSteps(CFigure* figure, HTREEITEM item);
    // A double-clicked construction step: its record's dialog; when new
    // values were applied the owner (and its top group) re-applies its
    // parameters.
    void EditStep(CVexoDoc* doc, CParamFunction* step);
    void RedrawActive();
};

class CPartListBox : public CDialog {
public:
    static constexpr UINT IDD = 798;
    static constexpr UINT IDC_LIST = 1838;
    CPartListBox() : CDialog(IDD, nullptr) {}
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    void OnCancel() override;

    // 0, or 1 when the list could not be filled.
    int Open(CVexoDoc* doc);
    int FillList();
    void AddFigure(CFigure* figure);
    // Unhighlights and forgets the listed figures.
    void ClearList();
    void MoveToPart(CPart* part);

    CVexoDoc* m_pDoc = nullptr;
    std::vector<CFigure*> m_Figures;
    int m_nChosen = -1;
};

// The document's manager and part list, made on first use (null without a
// document).
CPartManager* GetPartManager(CVexoDoc* doc, bool make = true);
CPartListBox* GetPartListBox(CVexoDoc* doc, bool make = true);
// Destroys both boxes of a closing document.
void ProjectBoxesDocumentClosing(CVexoDoc* doc);
// The document's hook: refills the tree of the document's open manager.
void RefillProjectTreeOf(CVexoDoc* doc);

// The clicks of the tree's material commands: the figure chosen in the tree
// takes the clicked face's material; the material chosen in the tree and
// the clicked face's material share their references and look.
void WorkTakeMaterialFromFace(int flag, CVexoDoc* doc, void* view);
void WorkAssignMaterialToFace(int flag, CVexoDoc* doc, void* view);

// The part list's rubber band and single picks.
void WorkPartListTake(int flag, CVexoDoc* doc, void* view);
void WorkPartListPick(int flag, CVexoDoc* doc, void* view);

int CmdProjectManager(CVexoDoc* doc);
int CmdPartList(CVexoDoc* doc);
void RegisterProjectCommands(CVexoDoc* doc);
