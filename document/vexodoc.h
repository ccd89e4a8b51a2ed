// CVexoDoc: the document. It owns its figures, layers, parts (storeys are
// parts), drawing sheets, materials, colour schemes, machining operations,
// parameter table, undo list and material families, gives figures, layers,
// sheets, parts, materials and colour schemes their ids, and stores itself
// as a "*.wrk" file.
//
// Identity: a figure is (CPartID, figure id); the document's own figures
// carry the empty path. The global index numbers the document's own figures
// first, then each top-level part's figures (own, then nested) in order;
// layers and materials are numbered the same way.
//
// Everything that needs a window (views, the main frame's layer box, the
// project tree, the password box, the thumbnail picture) goes through
// CDocumentHooks, which the shell installs; without it the document works
// as a plain model.
#pragma once

#include "document/command_protocol.h"
#include "document/figure.h"
#include "document/figure_index.h"
#include "document/selection.h"
#include "document/system_figure.h"
#include "document/view2d_state.h"
#include "document/view3d_state.h"
#include "materials/material_family.h"
#include "platform/collections.h"
#include "platform/cstring.h"
#include "platform/document.h"
#include "platform/types.h"

#include <memory>
#include <unordered_map>
#include <vector>

class CColorScheme;
class CDraft;
class CFigure;
class CGroup;
class CLayer;
class CMaterial;
class CMemFile;
class COperationMCN;
class CParametr;
class CPart;
class CFloor;
class CDragHandle;
class CTableParams;
class CUndoRedo;
class CView3d;
class CPickView;
class CVexoDoc;
class CLightSrc;
class CRadiusData;
class CFace;
class CView2d;

// A new hook also joins the start-up test of the installed hooks
// (tests/view3d_window/hooks_test.cpp).
// What the document asks of the windows. Every operation has an inert
// default, which is what a document without a main window gets.
class CDocumentHooks {
public:
    virtual ~CDocumentHooks() = default;
    // A main window exists (several steps of loading and new documents run
    // only then).
    virtual bool HasMainWindow() { return false; }
    virtual void UpdateLayerCombo(CVexoDoc*, int) {}
    virtual void ResetActiveView(CVexoDoc*) {}
    virtual void RefillProjectTree(CVexoDoc*) {}
    virtual void RedrawActiveView(CVexoDoc*) {}
    // Called once a load has read the drawing sheets (tabs for them).
    virtual void AfterLoad(CVexoDoc*) {}
    // The first 3D view's state, or null when the document has no 3D view
    // (the document then keeps a state of its own). Likewise for 2D.
    virtual CView3dState* GetView3dState(CVexoDoc*) { return nullptr; }
    virtual CView2dState* GetView2dState(CVexoDoc*) { return nullptr; }
    // The picture of the active view as a packed 24-bit DIB of the given
    // size (bottom-up rows, each padded to 4 bytes); false when no picture
    // can be made, and the document then writes a plain one.
    virtual bool MakeThumbnail(CVexoDoc*, int /*width*/, int /*height*/, std::vector<BYTE>& /*pixels*/) { return false; }
    // Shows the load log (long-text box).
    virtual void ShowLoadLog(CVexoDoc*, const CString&) {}
    // Asks for a file's open password; false when the user cancels.
    virtual bool AskPassword(CVexoDoc*, CString& out)
    {
        out.Empty();
        return false;
    }
    // The merge dialog: offset point, three scale texts and the part name;
    // false on Cancel. The defaults are what the dialog shows.
    struct MergeOptions {
        CString offset = "0,0  0,0  0,0";
        CString scaleX = "1,0";
        CString scaleY = "1,0";
        CString scaleZ = "1,0";
        CString partName;
    };
    virtual bool AskMergeOptions(CVexoDoc*, MergeOptions&) { return true; }
    // One line of the macro being recorded (nothing while no macro is
    // recorded).
    virtual void RecordMacroLine(CVexoDoc*, const char* /*line*/) {}
};

void SetDocumentHooks(CDocumentHooks* hooks);
CDocumentHooks& GetDocumentHooks();

// The maker's web site, named in the message that refuses files of a newer
// version: the setting "Settings"/"Maker Site", else a built-in default.
CString GetMakerSiteAddress();

class CVexoDoc : public CDocument {
    DECLARE_DYNCREATE(CVexoDoc)
public:
    static constexpr WORD kFileVersion = 5;
    static constexpr int kThumbWidth = 180;
    static constexpr int kThumbHeight = 150;

    CVexoDoc();
    ~CVexoDoc() override;

    // ---- Document/file (class-library overrides) --------------------------
    bool OnNewDocument() override;
    bool OnOpenDocument(const char* path) override;
    bool OnSaveDocument(const char* path) override;
    void DeleteContents() override;
    void Serialize(CArchive& ar) override;
    void SetModifiedFlag(bool modified = true) override;

    void PurgeEmptyFigures();
    void RemoveNullFigures();
    int MergeFile(CArchive& ar);
    int OpenAndMerge(const char* path);
    // Appends a line to the load log while a file is read.
    void AddLoadMessage(const char* text);
    // Damage found by a load that still reads through: logged as above, and
    // the document opens marked as changed.
    void ReportLoadDamage(const char* text);

    // ---- Figures ------------------------------------------------------------
    int GetNumFigure(int ownOnly);
    CFigure* Get_Figure_by_index(int index);
    CFigure* GetFigure(const CPartID& part, DWORD id);
    CFigure* GetFigureOfPrim(const CSelectPrim* prim);
    // The sketch being edited: while there is one the views draw it alone.
    // Kept by identity, so a sketch deleted meanwhile is simply no longer
    // found (null).
    void SetActiveSketch(CFigure* sketch);
    void ClearActiveSketch() { SetActiveSketch(nullptr); }
    CFigure* GetActiveSketch();
    int GetLine(const CSelectPrim* prim, CPoint3d& a, CPoint3d& b);
    int AddFigure(CFigure* figure, int newFigure = 1);
    int RestoreFigure(CFigure* figure);
    int RemoveFigureAt(int index);
    int DeleteFigure(CFigure* figure, int unused = 0);
    int RemoveFigure(CFigure* figure);
    int DeleteGroup(CGroup* group);
    int RemoveGroup(CGroup* group);
    // What both share: destroy frees the group and its members, otherwise
    // they are only unlinked.
    int TakeOutGroup(CGroup* group, bool destroy);
    CGroup* CopyGroup(CGroup* group);
    CFigure* CopyFigure(CFigure* figure, bool add);
    int ReplaceFigure(CFigure* figure);
    int ReplaceGroup(CGroup* group);
    void DeleteEmptyGroups();
    void RecountIds();
    CFigure* GetLastFigure();
    CFigure* FindFigureByName(const char* name, DWORD mask);
    CGroup* FindGroupByName(const char* name);
    void GetLightSources(CArray<CFigure*>& out);
    int CountOfClass(const char* className);
    int CountSolids() { return CountOfClass("CSolid"); }
    int CountPolylines() { return CountOfClass("CLineFig"); }
    int CountGroups() { return CountOfClass("CGroup"); }
    int CountSplines() { return CountOfClass("CCubSpline"); }
    int CountSurfaces() { return CountOfClass("CFreeSurface"); }
    int CountCircles() { return CountOfClass("CCircle3D"); }
    int CountPoints() { return CountOfClass("CAPoint3d"); }
    int CountDimensions() { return CountOfClass("CDimension"); }
    int CountTexts() { return CountOfClass("CText"); }
    int CountConics() { return CountOfClass("CConic"); }
    int CountSketches() { return CountOfClass("CSmartLine"); }
    CFigure* GetGrid3D();
    // True when some visible figure rebuilt itself for the view.
    bool AnyFigureTest(CView3d* view);
    // Name labels over the view: the world coordinate-system figure's while
    // the document shows it, then every visible figure's (CFigure::DrawName).
    void DrawAllNames(CWnd* view);
    int GetZMinMax(const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z, double* zmin, double* zmax);
    // Takes the figures out with one undo step that puts them back (the
    // Delete command on a selection).
    void DeleteFiguresUndoable(const std::vector<CFigure*>& figures);
    // The picked figure's top group lets its members go and is deleted (the
    // Ungroup command); 1 when the figure has no group.
    int Ungroup(CFigure* picked);
    void PutOnSketchLayer(CFigure* figure);
    // Scene extent in the given axes over visible figures of the mask; 0 with
    // the extent, 1 when nothing has one. Oversized figures are skipped and
    // reported, never deleted.
    int GetSizeScene(const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z, DWORD mask, double* xmin, double* xmax,
                     double* ymin, double* ymax);
    int GetSceneCentre(CPoint3d* out);

    // ---- Layers -------------------------------------------------------------
    int AddLayer(CLayer* layer);
    CLayer* AddLayerByName(const char* name);
    CLayer* Get_Layer_by_ID(DWORD number);
    int GetNumLayer(int ownOnly);
    CLayer* GetLayerByIndex(int index);
    CLayer* GetLayerOfPart(const CPartID& part, DWORD number);
    int FindLayer(const char* name, DWORD& number);
    int RemoveLayerAt(int index);
    void DeleteEmptyLayers();

    // ---- Parts --------------------------------------------------------------
    int GetNumPart(int topOnly);
    CPart* GetPartByIndex(int index);
    CPart* GetPartById(const CPartID& id);
    int AddPart(const char* name);
    CFloor* AddFloor(const char* name);
    bool DeletePart(const CPartID& id);
    void GetFloors(CArray<CFloor*>& out);

    // ---- Sheets, materials, colour schemes ----------------------------------
    int AddDraft(CDraft* draft);
    // The sheet with the id; "BAD ID of Draft!" and null when there is none.
    CDraft* GetDraft(DWORD id);
    // The same without a message: for records that may name a sheet the
    // user deleted or a damaged file lost.
    CDraft* FindDraft(DWORD id) const;
    // The sheet whose own figures hold this figure; null for the
    // document's figures. A reference to a sheet figure must name its sheet:
    // sheet and document number their figures apart.
    CDraft* SheetHolding(const CFigure* figure) const;
    void AddMaterial(CMaterial* material);
    int GetNumMaterial(int ownOnly);
    CMaterial* GetMaterialByIndex(int index, BYTE report);
    CMaterial* GetMaterialById(const CPartID& part, DWORD id);
    CMaterial* FindMaterial(const char* name, int ownOnly);
    CMaterial* AddMaterialIfNew(const char* name, CMaterial* material);
    int RemoveMaterialAt(int index);
    int RemoveMaterial(CMaterial* material);
    int CollectMaterialsByRef(CArray<CMaterial*>& out, const CPartID& part, DWORD number);
    void AddColorScheme(CColorScheme* scheme);
    // Colour schemes and material families reaching the document's materials
    // and figures (material_links.cpp).
    // The materials of the document and its parts linked to one slot of one
    // scheme: scheme part id, scheme id and slot index all equal. 0.
    int FindSchemeMaterials(CArray<CMaterial*>& out, const CPartID& schemePart, DWORD schemeId, int slot);
    // Every material linked to the scheme takes the look of its slot.
    void ApplyColorScheme(const CColorScheme* scheme);
    // The family takes the material; its members take it as a material of
    // the document named after the family (made, or updated, here when a
    // member is found; null when none is).
    CMaterial* SetFamilyMaterial(CMaterial material, CMaterialFamily* family);
    // The family takes the texture name; each member figure is told.
    void SetFamilyTexture(CMaterialFamily* family, const char* name);

    // ---- Parameters ---------------------------------------------------------
    CTableParams* GetParamTable(const CPartID& part);
    CParametr* GetParamById(const CPartID& part, DWORD id);
    CParametr* GetParamByName(const CPartID& part, const char* name);
    CTableParams* GetParamOwner(const CParametr* param);
    double GetValueParam(const CPartID& part, const char* text);
    double EvalExpression(const char* text);
    int GetNumParam(CFigure* figure);
    CParametr* AddParam(const char* name, const char* expression, CFigure* figure, int ask);
    CParametr* AddParamAutoName(const char* expression, CFigure* figure);
    CParametr* AddParamValue(double value);
    CParametr* AddParamValue(const char* name, double value);
    int UpdateByParams();
    // Every other figure hears that the figure changed (a sketch whose end
    // touches it re-solves). A figure whose change is already being
    // answered further up the chain is not announced again, so sketches
    // that touch each other come to rest.
    void NotifySketches(CFigure* changed);
    // Every sketch stops showing its dimensions (and offering them to be
    // picked), but the one being edited.
    void HideSketchDimensions();
    // After a load: every facade of the document is listed by the facade
    // manager, in document order, each once. Furniture installs the lister;
    // without one nothing happens.
    void RegisterFacades();
    using FacadeLister = void (*)(CFigure* facade);
    static void SetFacadeLister(FacadeLister lister);
    // The figures a command recorded for undo before changing them are
    // announced once the change is shown: when a view is redrawn and when
    // the command ends. While a drag runs they stay announced at every
    // redraw, so what touches them follows the drag.
    void NoteFigureChanging(CFigure* figure);
    void FlushFigureChanges();

    // ---- Coordinate systems -------------------------------------------------
    void GetSystemCoord(CSystemCoord& cs) const;
    void GetSystemCoordAxes(CPoint3d& o, CPoint3d& X, CPoint3d& Y, CPoint3d& Z) const;
    // Replaces the local system: every figure but groups is taken out of the
    // old system and expressed in the new one, so it keeps its place in the
    // world; the 3D view's rotation centre goes back to the origin and, with
    // refit, the view is fitted to the scene.
    void SetSystemCoord(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z, int refit = 0);
    // The figure's own frame becomes the local system (with an undo step of
    // the old one and the camera), and the view is refitted.
    void SetCSFromFigure(CFigure* figure);
    void SetAxisLength(double length);

    // ---- Undo forwarders ----------------------------------------------------
    void WriteUndoCommand(const char* name);
    void WriteUndo(CFigure* figure, int mode);
    void WriteUndoPair(CFigure* a, int modeA, CFigure* b, int modeB);
    void WriteUndoFigureLine(CFigure* a, int modeA, CFigure* b, int modeB, CFigure* line);
    void WriteUndoView(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z);
    void WriteUndoCollected();
    void DropLastUndo();
    int UndoCollectAdded(CFigure* figure);
    int UndoCollectDeleted(CFigure* figure);
    int UndoCollectChanged(CFigure* copy);
    void BeginUndoGroup() { m_UndoCollecting = 1; }
    void EndUndoGroup();
    CUndoRedo* GetUndo() { return m_UndoRedo; }
    // Steps over the current selection: a move or rotation (the frame of
    // the first selected figure before it), a scaling, figures the command
    // made.
    void WriteUndoTransform(const CSelection* selection, const CSystemCoord& frame);
    void WriteUndoScale(const CSelection* selection, const CPoint3d& centre, double kx, double ky, double kz);
    void WriteUndoSelection(const CSelection* selection);

    // ---- Selection (selection.h) ------------------------------------------
    // Empties the selection (highlights cleared, the selection box hidden).
    void FreeSelected();
    int GetNumSelection() const { return m_Selection.GetCount(); }
    // The figure of a selection entry; null when it is gone.
    CFigure* GetSelectedFigure(int index);
    // Every figure of the selection still there, in selection order.
    void GetSelectedFigures(std::vector<CFigure*>& out);

    // ---- Views --------------------------------------------------------------
    void RedrawActiveView();
    // Appends a line to the macro being recorded; nothing while recording
    // is off.
    void RecordMacroLine(const char* text);
    // The macro listing dialog the shell made for this document on first
    // use; not part of the file, kept across New and Open.
    std::unique_ptr<CObject> m_MacroListing;
    // The document's first 3D view, null when it has none.
    CView3d* GetView3d();

    // ---- Grips (grips.cpp) --------------------------------------------------
    // Drag handles that a figure's editing mode places on its points. The
    // list owns them; ClearGrips deletes them when the editing ends.
    void AddGrip(CDragHandle* grip);
    void ClearGrips();
    INT_PTR GetGripCount() const { return static_cast<INT_PTR>(m_Grips.size()); }
    CDragHandle* GripAt(INT_PTR i) const { return m_Grips[static_cast<size_t>(i)]; }
    // A button press offered to the grips in list order: the first one under
    // the cursor is dragged; true when one took the press.
    bool TryGrips(CView3d* view, int keyFlags, int x, int y);
    // True when any grip is under the cursor.
    bool HitGrip(CView3d* view, int keyFlags, int x, int y);
    // Every grip, drawn at the end of the scene.
    void DrawGrips(const CPickView* view);
    // Every grip jumps to its primitive's current point; the active view is
    // redrawn when there are grips.
    void UpdateGrips();

    // ---- Interactive commands (command_protocol.cpp) --------------------
    // The installers answer 0, or 1 when they refused a null work function.
    void SetMouseInput(WorkFunction fn, const char* prompt);
    void SetMouseInputById(WorkFunction fn, UINT promptId);
    int mouse_input(WorkFunction fn, const char* prompt, void* argument);
    int MouseInputById(WorkFunction fn, UINT promptId, void* argument);
    int SelectRect(WorkFunction fn, const char* prompt, void* argument);
    int SelectRectById(WorkFunction fn, UINT promptId, void* argument);
    void SetMouseMove(WorkFunction fn, const char* prompt);
    void SetMouseMoveById(WorkFunction fn, UINT promptId);
    int mouse_move(WorkFunction fn, const char* prompt, void* argument);
    int MouseMoveById(WorkFunction fn, UINT promptId, void* argument);
    int SelectThenRun(WorkFunction fn, void* argument, DWORD mask);
    void end_scan();
    void CloseModelessBoxes();
    void ClearViewTemporaries();
    // Repeat: the last document command, else the palette's action.
    void SetLastCommand(DocCommandFn command) { m_LastCommand = command; }
    int RunRepeat();
    bool CanRepeat() const { return m_LastCommand || m_RepeatCallback; }
    void SetRepeatCallback(CCommandLast* callback);
    // What a 3D view does with the left button and the mouse (client pixels,
    // y down; the mouse key flags). A press goes to the rubber band (input
    // mode 4) or stores the model point under the cursor in m_PickPoint and
    // calls the work function with (0, document, view); input mode 3 then
    // becomes the view's drag mode, in which every move calls the work
    // function again and the release ends the command. Each answers true
    // when the command took the event; false leaves it to the view (grips,
    // dynamic groups, camera).
    bool DeliverButtonDown(CView3d* view, int x, int y, int keyFlags);
    bool DeliverMouseMove(CView3d* view, int x, int y, int keyFlags);
    bool DeliverButtonUp(CView3d* view, int x, int y, int keyFlags);
    // A press and release at one place.
    bool DeliverClick(CView3d* view, int x, int y, int keyFlags = 0);

    // ---- Picking (picking.cpp) ----------------------------------------------
    // Nearest figure to the cursor of the view's last press; filled figures
    // hit under the cursor win by depth. Null (status "Объект не найден")
    // when there is none.
    CFigure* GetDistMinFigure(CView3d* view, double* distance, DWORD mask, int flash);
    CFigure* PickFigure(CView3d* view, DWORD mask);
    CFigure* PickFigureNoFlash(CView3d* view, DWORD mask);
    // Nearest solid whose wall flag equals the given one.
    CFigure* PickSolid(CView3d* view, WORD wallFlag);
    CFigure* FindFigure2(CFigure* excluded, CView3d* view, DWORD mask);
    CFigure* PickFigureAtPoint(CView3d* view, const CPoint3d* viewPoint, double* distance, DWORD mask, int flash);
    // Primitive picks: 0 found (the record and the distance written), 1 none.
    int GetDistMinLine(CView3d* view, CSelectPrim* prim, DWORD mask, double* distance);
    int GetDistMinPointLine(CView3d* view, double x, double y, CSelectPrim* prim, DWORD mask, double* distance);
    int GetDistMinPointLine3d(const CPoint3d* point, CSelectPrim* prim, DWORD mask, double* distance);
    int GetDistMinPoint(const CPoint3d* point, CSelectPrim* prim, DWORD mask, double* distance);
    int GetDistMinPointView(CView3d* view, CSelectPrim* prim, DWORD mask, double* distance);
    int GetDistMinRadius(const CPoint3d* point, CSelectPrim* prim, DWORD mask);
    CFigure* PickFillet(CView3d* view, int* filletIndex, DWORD mask);
    CFigure* PickDynamicGroup(CView3d* view);
    int PickIntersectionPoint(CView3d* view, CPoint3d* result);
    void GetVisibleFigures(CArray<CFigure*>& out);
    // Picks in a 2D view, at its cursor in model coordinates.
    CFigure* PickFigure2d(CView2d* view, double* distance, DWORD mask, int flash);
    CFigure* PickFigure2dFlash(CView2d* view, DWORD mask);
    int GetDistMinPoint2d(CView2d* view, CSelectPrim* prim, DWORD mask);
    int SelectFigure2d(CView2d* view, DWORD mask);

    // ---- Snapping and picked primitives (snapping.cpp) -------------------
    int SnapPoint(CView3d* view, CPoint3d* point, CFigure** figure = nullptr);
    int SnapPoint2(CView3d* view, CPoint3d* point);
    int GetPointOfPrim(const CSelectPrim* prim, CPoint3d* out);
    int GetRadiusOfPrim(const CSelectPrim* prim, CRadiusData* out);
    CFace* GetFaceOfPrim(CSelectPrim prim);
    int PickPoint(CView3d* view, CSelectPrim* prim, DWORD mask);
    // As PickPoint, but a point farther from the cursor than the view's pick
    // tolerance counts as none ("Точка не найдена!").
    int PickPointNear(CView3d* view, CSelectPrim* prim, DWORD mask);
    // PickPoint with a limit: only a distance strictly below it is found.
    int PickPointWithin(CView3d* view, CSelectPrim* prim, DWORD mask, double tolerance);
    int PickLine(CView3d* view, CSelectPrim* prim, DWORD mask);
    int PickRadius(CView3d* view, CSelectPrim* prim, DWORD mask);
    int SelectFigure(CView3d* view, DWORD mask);

    // Forgets the figure look-up index (call after changing lists or ids by
    // hand; the document's own operations do it themselves).
    void InvalidateFigureIndex() { m_FigureIndexValid = false; }

    // Typed access to the owned lists.
    CFigure* FigureAt(INT_PTR i) const;
    CLayer* LayerAt(INT_PTR i) const;
    CPart* PartAt(INT_PTR i) const;

    // The global indices of figures, layers and materials number the
    // document's own `ownCount` entries first, then each top-level part's
    // `count(part)` entries in list order. Returns the part that holds
    // `index` and sets `local` to the index inside it; null for an index
    // of the document's own list or past the end.
    template <typename Count>
    CPart* LocatePartEntry(int index, int ownCount, Count count, int& local) const
    {
        if (index < ownCount) return nullptr;
        int i = index - ownCount;
        for (INT_PTR k = 0; k < m_Parts.GetSize(); ++k) {
            CPart* p = PartAt(k);
            if (!p) continue;
            const int n = count(*p);
            if (i < n) {
                local = i;
                return p;
            }
            i -= n;
        }
        return nullptr;
    }

    // ---- Data ---------------------------------------------------------------
    CString m_OpenedPath;
    CPoint3d m_PickPoint;
    DWORD m_CurrentLayer = 0;
    DWORD m_ShowLocalCS = 1;
    CPartID m_ActiveSketchPart;
    DWORD m_ActiveSketch = 0;  // figure id of the sketch being edited; 0 for none
    DWORD m_ImportInches = 0;
    CUndoRedo* m_UndoRedo = nullptr;
    DWORD m_CreateYear = 0;
    WORD m_CreateMonth = 0;
    WORD m_CreateDay = 0;
    DWORD m_NextFigureId = 1;
    DWORD m_NextLayerNumber = 0;
    DWORD m_NextDraftId = 1;
    double m_RotateStep = 0.0;
    DWORD m_FileVersion = 4;
    BYTE m_UndoCollecting = 0;
    WORD m_InputMode = 0;
    CObArray m_Figures;      // CFigure*, owned
    CObArray m_Layers;       // CLayer*, owned
    CTableParams* m_ParamTable = nullptr;
    CObArray m_Parts;        // CPart*, owned
    WORD m_PartCounter = 0;
    CObArray m_Operations;   // COperationMCN*, owned
    CObArray m_Drafts;       // CDraft*, owned
    CObArray m_Materials;    // CMaterial*, owned
    WORD m_MaterialCounter = 0;
    CObArray m_ColorSchemes; // CColorScheme*, owned
    WORD m_ColorSchemeCounter = 0;
    // The coordinate-system figures (CSystemCoordF): the local system and
    // the world system shown as axes.
    CSystemFigureSlot m_LocalCS{100.0};
    CSystemFigureSlot m_WorldCS{2000.0};
    // Open and export passwords. The file format keeps them as plain text:
    // they deter casual use and are not encryption.
    CString m_Password;
    BYTE m_Loaded = 0;
    CMaterialManager m_MaterialManager;
    DWORD m_Reserved = 0;
    CMemFile* m_LoadLog = nullptr;
    WORD m_PickWallFlag = 0;
    // The interactive command (command_protocol.h). They hold no figure:
    // commands remember figures as CFigureRef.
    std::vector<CDragHandle*> m_Grips;  // owned
    WorkFunction work_function = nullptr;
    WorkFunction m_DragEndCallback = nullptr;
    DocCommandFn m_LastCommand = nullptr;
    CCommandLast* m_RepeatCallback = nullptr;  // borrowed (a palette's)
    CString m_ExportPassword;
    // View states kept for a document that has no view open.
    CView3dState m_HiddenView3d;
    CView2dState m_HiddenView2d;
    // The current selection (its dialog is the shell's).
    CSelection m_Selection{this};

private:
    // Takes the entry at a global index out of the document's own list or
    // out of the part that holds it (nothing is deleted); past the end the
    // message and 1.
    int RemoveEntryAt(CObArray& own, int index, int (CPart::*count)(int), int (CPart::*remove)(int),
                      const char* message);

    void StoreDocument(CArchive& ar);
    void LoadDocument(CArchive& ar);
    // Consistency after a failed load.
    void RepairAfterFailedLoad();
    // After a load: references between the objects of the document that
    // point nowhere go to the load log (as damage) and are repaired so that
    // no figure is lost at the next save.
    void CheckLoadedReferences();
    void CommonEnd();
    void BuildFigureIndex();
    bool IndexIsCurrent();
    void IndexAdded(CFigure* figure, bool indexWasCurrent);
    void AddDefaultLights();

    // Set when Serialize caught an exception; OnSaveDocument/OnOpenDocument
    // turn it into a failure.
    bool m_SerializeFailed = false;
    // Set when a load that ran through found damage (ReportLoadDamage);
    // the document then opens marked as changed, as after a failed load.
    bool m_LoadDamaged = false;
    // The open was refused (wrong or cancelled password, newer version).
    bool m_OpenRefused = false;
    // Undo steps removed since the last save that were written before it.
    int m_CopyDepth = 0;
    // File name of the file being merged (the default part name).
    CString m_MergeSourceName;
    friend class CUndoRedo;

    struct FigureKey {
        CPartID part;
        DWORD id;
    };
    struct FigureKeyEq {
        bool operator()(const FigureKey& a, const FigureKey& b) const;
    };
    CFigureIndex m_FigureIndex;
    // Figures being changed by the running command, and the chain of
    // figures whose change is being announced.
    std::vector<FigureKey> m_ChangingFigures;
    std::vector<const CFigure*> m_Notifying;
    bool m_Flushing = false;
    bool m_FigureIndexValid = false;
    unsigned m_FigureIndexEpoch = 0;
    // Figures of each class, counted at a figure-list epoch.
    std::unordered_map<const CRuntimeClass*, std::pair<unsigned, int>> m_ClassCounts;
};

// Moves a figure (a group with its members) into a part, keeping ids.
void MoveFigureToPart(CFigure* figure, CPart* part);
void MoveGroupToPart(CGroup* group, CPart* part);

// The document of the main frame's active child frame; null without a main
// window. The shell installs the provider (figures use the same one).
CVexoDoc* GetActiveVexoDoc(bool warn = false);
