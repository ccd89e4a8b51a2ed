// The line-style box CLineStyleBox (dialog 239 "Стиль линии"): the user
// picks lines (the selection first, then clicks) and chooses one of the
// line types; "Применить" sets it on every picked line as one undo step and
// keeps the lines, so another type can be tried; OK applies and lets them
// go, Cancel lets them go unchanged. Picked lines stay highlighted while the
// box holds them.
//
// Each document has its own box, made by its first line-style command
// (32955) and kept while the document is open. The selection box runs a
// box of its own without a document, modally, to ask for a line type.
#pragma once

#include "document/command_protocol.h"
#include "platform/dialog.h"

#include <vector>

class CFigure;
class CVexoDoc;

class CLineStyleBox : public CDialog {
public:
    static constexpr UINT IDD = 239;
    static constexpr UINT IDC_STYLE = 1182;
    static constexpr UINT IDC_APPLY = 1030;
    // The figure types whose line style the box sets: polylines, circles,
    // splines, conics and sketch lines.
    static constexpr DWORD kLineMask = 0x7C;

    explicit CLineStyleBox(CWnd* parent = nullptr);
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    void OnCancel() override;
    void OnButton(UINT id) override;

    // Adds a figure to the lines to change and highlights it; a null figure
    // is ignored. 0.
    int AddFigure(CFigure* figure);
    // Unhighlights every held figure still in the document (a grouped one's
    // group when groups act whole) and forgets them.
    void ReleaseFigures();
    int GetFigureCount() const { return static_cast<int>(m_Figures.size()); }
    // The code of the chosen line type.
    WORD GetStyleCode() const;
    // Sets the chosen type on the held lines (a group's curves for a
    // group) as one undo step and redraws; the lines stay held.
    void Apply();

    // Binds the document and takes its selection (emptied); the box is
    // shown only when that brought lines.
    void ShowModeless(CVexoDoc* doc);
    // The same, then the selection of further lines: a rectangle or clicks,
    // then single picks.
    void ShowForSelection(CVexoDoc* doc);

    // Highlights the held figures again (starting a selection or a pick
    // clears every highlight of the document).
    void HighlightHeld();

    int m_Row = 2;  // "CENTER"
    CVexoDoc* m_pDoc = nullptr;

private:
    std::vector<CFigureRef> m_Figures;
};

// The document's box; made (without its window) when asked to.
CLineStyleBox* GetLineStyleBox(CVexoDoc* doc, bool make);
// The document is closing: its box goes.
void ForgetLineStyleBox(CVexoDoc* doc);

// The work functions of the line selection: the end of the selection and
// the single picks that follow it.
void LineStyleSelectWork(int flag, CVexoDoc* doc, void* argument);
void LineStylePickWork(int flag, CVexoDoc* doc, void* argument);

namespace cmd {
inline constexpr UINT kLineStyle = 32955;
}  // namespace cmd

// Command 32955 "Изменить стиль линии" of the document.
int CmdLineStyle(CVexoDoc* doc);
void RegisterLineStyleCommand(CVexoDoc* doc);
