// The model side of materials as the user meets it: the material manager
// (dialog 737, command 33212) that gives a material or a texture to the
// document's material families, the colour-scheme box (dialog 797, command
// 33244 and the project tree) that edits, exports and imports one scheme,
// and the construction-material browser (dialog 475, command 33102).
#pragma once

#include "app/boxes/MaterialChooser.h"
#include "document/command_protocol.h"
#include "materials/material.h"
#include "materials/material_sort.h"
#include "platform/dialog.h"
#include "platform/listctrl.h"
#include "platform/treectrl.h"

#include <functional>
#include <memory>
#include <vector>

class CColorScheme;
class CObject;
class CMaterialManager;
class CVexoDoc;

namespace cmd {
inline constexpr UINT kMaterialManager = 33212;
inline constexpr UINT kNewColorScheme = 33244;
inline constexpr UINT kConstructionMaterials = 33102;
}  // namespace cmd

// The document of the main window's active child; null when there is no
// main window, and with string 296 shown when there is no active document.
CVexoDoc* GetActiveDoc();

// How the manager asks for a material and for a texture file name: by
// default the material palettes and, until the texture box installs itself
// here, a file dialog on the texture folder. Each answers true when the
// user chose; tests answer in the user's place.
using MaterialChooser = std::function<bool(CMaterial& chosen)>;
using TextureChooser = std::function<bool(CString& fileName)>;
void SetFamilyMaterialChooser(MaterialChooser chooser);
void SetFamilyTextureChooser(TextureChooser chooser);

// "*.mtl" material files for the material editor's "Import" and "Export":
// the Open or Save dialog, then the material read (into `material`) or
// written. 0 when done, 1 when cancelled or refused (a refusal has been
// reported, and an import refused leaves the material as it was).
int ImportMaterialFile(CMaterial& material, CWnd* parent = nullptr);
int ExportMaterialFile(const CMaterial& material, CWnd* parent = nullptr);

class CMaterialManagerBox : public CDialog {
public:
    static constexpr UINT IDD = 737;
    static constexpr UINT IDC_LIST = 1706;
    static constexpr UINT IDC_JOIN = 1226;
    static constexpr UINT IDC_SET_MATERIAL = 1713;
    static constexpr UINT IDC_SET_TEXTURE = 1032;

    CMaterialManagerBox() : CDialog(IDD, nullptr) {}
    bool OnInitDialog() override;
    void OnButton(UINT id) override;
    void OnListDblClk(UINT id) override;
    void OnCancel() override;

    // Shows the box for the document (made on first use, kept by the
    // document): the selection is emptied, the 3D view draws textured.
    static void ShowFor(CVexoDoc* doc);
    void FillList();
    void OnRename();
    void OnSetMaterial();
    void OnSetTexture();

    CVexoDoc* m_pDoc = nullptr;
    CMaterialManager* m_pManager = nullptr;

private:
    std::vector<int> SelectedRows() const;
};

class CColorSchemeBox : public CDialog {
public:
    static constexpr UINT IDD = 797;
    static constexpr UINT IDC_NAME = 1289;
    static constexpr UINT IDC_LIST = 1488;
    static constexpr UINT IDC_ADD_MATERIAL = 1811;
    static constexpr UINT IDC_EXPORT = 1834;
    static constexpr UINT IDC_IMPORT = 1835;

    CColorSchemeBox() : CDialog(IDD, nullptr) {}
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnButton(UINT id) override;

    void FillList();
    void AddMaterial();
    // The file parts of "Export" and "Import" after their file dialogs;
    // 0, or 1 with the reason shown.
    int WriteFile(const char* path);
    int ReadFile(const char* path);

    CColorScheme* m_ColorScheme = nullptr;
    CString m_Name;
};

// The construction-material browser: the folder tree on the left, the
// grades of the chosen list on the right; m_Chosen after OK (null when
// none).
class CMaterialConstrBox : public CDialog {
public:
    static constexpr UINT IDD = 475;
    static constexpr UINT IDC_TREE = 1486;
    static constexpr UINT IDC_LIST = 1488;

    CMaterialConstrBox();
    ~CMaterialConstrBox() override;
    bool OnInitDialog() override;

    // The folder's sub-folders (by name) and "*.txt" lists under the item.
    void FillFolder(const char* folder, HTREEITEM parent, int depth = 0);
    void OnTreeSelChanged(HTREEITEM item);
    void OnListClick(int row);
    void OnListRowDblClk(int row);

    class Tree : public CTreeCtrl {
    public:
        CMaterialConstrBox* m_pBox = nullptr;
        void OnSelChanged(HTREEITEM item) override { m_pBox->OnTreeSelChanged(item); }
    };
    class List : public CListCtrl {
    public:
        CMaterialConstrBox* m_pBox = nullptr;
        void OnItemClick(int row) override { m_pBox->OnListClick(row); }
        void OnItemDblClk(int row) override { m_pBox->OnListRowDblClk(row); }
    };

    Tree m_Tree;
    List m_List;
    CMaterialSort* m_Chosen = nullptr;
    // The grades of the tree's list files and of the list's rows.
    std::vector<std::unique_ptr<CMaterialSort>> m_FileItems;
    std::vector<std::unique_ptr<CMaterialSort>> m_Rows;
};

// The document's manager box, null before it was first shown.
CMaterialManagerBox* GetMaterialManagerBox(CVexoDoc* doc);
// The boxes of a closing document go with it.
void MaterialBoxesDocumentClosing(CVexoDoc* doc);

int CmdMaterialManager(CVexoDoc* doc);
int CmdNewColorScheme(CVexoDoc* doc);
// A colour scheme of the document in the colour-scheme box; true when the
// user confirmed (the scheme takes the box's name).
bool EditColorScheme(CVexoDoc* doc, CObject* object);
int CmdConstructionMaterials(CVexoDoc* doc);
// The browser shown modally for a dialog that needs a grade: what the
// user picked, copied into `chosen`.
MaterialPick ChooseInConstructionBrowser(CMaterialSort& chosen);
void RegisterMaterialBoxCommands(CVexoDoc* doc);
