// The single-line text dialog CTextBox (dialog 235 "Создание Текста"): the
// text, its angle in whole degrees, its size and its font; and the 2D
// view's command "Строка" that places a text at a click.
#pragma once

#include "platform/dialog.h"

class CText;
class CView2d;
class CVexoDoc;

class CTextBox : public CDialog {
public:
    static constexpr UINT IDD = 235;
    static constexpr UINT IDC_TEXT = 1172;
    static constexpr UINT IDC_ANGLE = 1079;
    static constexpr UINT IDC_SIZE = 1174;
    static constexpr UINT IDC_FONT = 1331;
    static constexpr UINT IDC_FONT_BUTTON = 1329;
    static constexpr UINT IDC_OK = 1008;

    explicit CTextBox(CWnd* parent = nullptr);
    void DoDataExchange(CDataExchange* dx) override;
    void OnButton(UINT id) override;

    CString m_Text;
    int m_nAngle = 0;
    UINT m_nSize = 5;
    CString m_FontName = "isocpeur";

    // "Текст" on the selection: the box opens empty (size 0, which it does
    // not accept); on OK every selected text, multi-line ones too, takes its
    // size as the height, all in one undo step. The number of texts changed;
    // 0 on Cancel.
    static int ApplyToSelectedTexts(CVexoDoc* doc);
};

// The kept dialog of the command, first shown with the drawing options'
// size and font.
CTextBox* GetTextCommandBox();
void DropTextCommandBox();

// A placed text's double click: the dialog with the text's own values; OK
// with a non-empty text applies text, angle, size and font. True when the
// text changed.
bool EditTextInBox(CText* text);

// "Строка": at the click the command ends and the dialog opens; OK places
// the text at the point (on the sheet shown, else in the document).
void CmdSheetText(CView2d* view);

constexpr UINT kCmdTextSize = 33033;
constexpr UINT kCmdTextLine = 32941;

// The document's "Текст": in a 2D view as "Строка"; in the 3D view a click
// gives the anchor (the cursor's model point), then the dialog.
int CmdTextLine(CVexoDoc* doc, CView2d* view);
