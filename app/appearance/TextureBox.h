// Textures on figures: the texture box (dialog 157, command 32860) chooses
// an image from the texture folder or from anywhere on disk and gives it,
// as the colour texture of a material, to picked solids, free surfaces and
// groups; the texture-edit box (dialog 632, command 33167) places it
// (offsets, scales, angle). Also the picture loader of the texture box's
// preview and the raster image command (32993).
#pragma once

#include "document/vexodoc.h"
#include "platform/dialog.h"
#include "platform/wnd.h"

#include <vector>

class CFace;
class CMaterial;
class CView3d;

// One face of a solid collected by a texture box, named by its solid and
// the pick record that found it (the face itself could be rebuilt between
// the click and Apply).
struct CollectedFace {
    CSelectPrim prim;
    CFace* Resolve(CVexoDoc* doc) const;
};

// A picture file loaded for painting (the texture box's preview).
class CIPicture {
public:
    CIPicture() = default;
    virtual ~CIPicture();
    // True when a picture was loaded; a file that cannot be opened is
    // reported in a "CIPicture Error" box, one that cannot be decoded is
    // not (there is simply no picture).
    bool LoadFromFile(const char* path);
    // 1 when the bytes were handed to the decoder (HasPicture says whether
    // a picture came of them), 0 otherwise.
    int LoadFromBuffer(const BYTE* data, size_t size);
    // 1 drawn into the rectangle, 0 without a context or a picture.
    int Render(CDC* dc, const CRect& r);
    void Free();
    bool HasPicture() const { return !m_Picture.IsNull(); }

    CBitmap m_Picture;
    int m_Width = 0;   // pixels
    ULONGLONG m_Size = 0;  // bytes of the loaded file
    int m_Height = 0;
};

// The preview area of the texture box.
class CTexturePreview : public CWnd {
public:
    void OnPaint(CDC* dc) override;
    CIPicture* m_Picture = nullptr;  // borrowed from the box
};

class CTextureBox : public CDialog {
public:
    static constexpr UINT IDD = 157;
    enum : UINT { IDC_FOLDER = 1678, IDC_FILES = 1582, IDC_PREVIEW_GROUP = 1443, IDC_PREVIEW = 1444,
                  IDC_BROWSE = 1583, IDC_REMOVE = 1584, IDC_APPLY = 1030 };
    CTextureBox();
    ~CTextureBox() override;

    bool OnInitDialog() override;
    void OnControlChange(UINT id) override;
    void OnButton(UINT id) override;
    void OnOK() override;
    void OnCancel() override;
    void OnTimer(UINT_PTR id) override;

    // The command's start: collects the selection's solids, free surfaces
    // and groups, starts picking, switches the view to textures and shows
    // the box.
    void ShowForSelection(CVexoDoc* doc);
    // Folder listing and choosing (also what the user's clicks run).
    void FillFolders();
    void OnFolderChange();
    void OnFileSelect(int index);
    // "Просмотр...": a file chosen anywhere, kept with its absolute path.
    void ChooseFile(const char* path);
    void OnRemove();
    // Gives the chosen file to the material of the collected figures (a new
    // document material when they have none) and that material to them.
    // The material changed or made, or null when the box was not started by
    // its command.
    CMaterial* Apply();
    void ClearLists();
    void AddFigure(CFigure* figure);
    // The face of a solid under the cursor of the view joins the faces.
    bool AddFace(CFigure* solid, CView3d* view);
    // The material Apply changes: that of the first collected figure that
    // has one, else of the first collected face that has one; null for none.
    CMaterial* FindMaterial();
    CString GetChosenFile() const { return m_Chosen; }
    int GetChosenRelative() const { return m_Relative; }
    // The work function of the pick.
    static void OnPick(int flag, CVexoDoc* doc, void* view);

    CVexoDoc* m_pDoc = nullptr;
    CString m_Chosen;
    int m_Relative = 0;
    CIPicture* m_pPicture = nullptr;
    std::vector<CString> m_FolderPaths;
    std::vector<CString> m_FileNames;  // relative names of the list's entries
    std::vector<CSelectPrim> m_Figures;  // collected, by identity
    std::vector<CollectedFace> m_Faces;  // single faces of solids
    BYTE m_StartedByCommand = 0;
    CTexturePreview m_Preview;
    CSelectPrim m_Flashed;  // the figure highlighted for a moment after a pick
};

class CTextureEditBox : public CDialog {
public:
    static constexpr UINT IDD = 632;
    enum : UINT { IDC_SCALE_U = 1681, IDC_SCALE_V = 1682, IDC_ANGLE = 1079, IDC_DU = 1684, IDC_DV = 1685,
                  IDC_SLIDER_U = 1679, IDC_SLIDER_V = 1680, IDC_APPLY = 1030, IDC_DEFAULT = 1686 };
    CTextureEditBox();

    bool OnInitDialog() override;
    void OnControlChange(UINT id) override;
    void OnButton(UINT id) override;
    void OnOK() override;
    void OnCancel() override;
    void OnTimer(UINT_PTR id) override;

    void ShowForSelection(CVexoDoc* doc);
    // Reads the fields; a zero scale is refused with its message. 0 applied
    // to every collected solid, free surface and face, 1 refused.
    int Apply();
    // The face's placement into the fields and sliders.
    void ShowFace(const CFace* face);
    void OnDefault();
    // A slider moved: its offset (position - 100) into its field, then Apply.
    void OnSlider(UINT id);
    void ClearLists();
    static void OnPick(int flag, CVexoDoc* doc, void* view);

    CVexoDoc* m_pDoc = nullptr;
    std::vector<CSelectPrim> m_Figures;
    std::vector<CollectedFace> m_Faces;
    CSelectPrim m_Flashed;  // the figure highlighted for a moment after a pick
    // The values Apply read last.
    double m_ScaleU = 1, m_ScaleV = 1, m_Angle = 0, m_OffsetU = 0, m_OffsetV = 0;
};

namespace cmd {
inline constexpr UINT kTextureBox = 32860;
inline constexpr UINT kTextureEdit = 33167;
inline constexpr UINT kRasterImage = 32993;
inline constexpr UINT kTestDib = 33001;
inline constexpr UINT kVolumeTexture = 32923;
}  // namespace cmd

// The program's single boxes (made on first use).
CTextureBox* GetTextureBox();
CTextureEditBox* GetTextureEditBox();
int CmdTextureBox(CVexoDoc* doc);
int CmdTextureEdit(CVexoDoc* doc);
int CmdRasterImage(CVexoDoc* doc);
// "Test DIB": every pixel of the last raster image becomes a point of its
// colour (one undo step); "Нетути DIB!" without an image. The points made.
int CmdTestDib(CVexoDoc* doc);
// "Создать Объемную текстуру": a picture is chosen, and the program says
// volumetric textures are not made yet; nothing is created.
int CmdVolumeTexture(CVexoDoc* doc);
void RegisterTextureCommands(CVexoDoc* doc);
// A document is closing: a box working on it lets go of it and hides.
void TextureBoxesDocumentClosing(CVexoDoc* doc);
