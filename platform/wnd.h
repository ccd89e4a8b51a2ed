// The window half of the platform layer: windows, drawing, timers, cursors,
// capture and the clipboard, in the shape the program's views and dialogs
// are written against. The implementation uses Qt; nothing of it shows here.
#pragma once

#include "platform/cmdtarget.h"
#include "platform/cstring.h"
#include "platform/dcmapping.h"
#include "platform/messages.h"
#include "platform/types.h"

#include <memory>
#include <string>
#include <vector>

struct HWND__;
using HWND = HWND__*;  // the toolkit's widget behind a window
using HCURSOR = int;   // one of the IDC_ values
using HICON = UINT;    // an icon resource id

struct CPoint {
    int x = 0, y = 0;
    CPoint() = default;
    CPoint(int ax, int ay) : x(ax), y(ay) {}
    bool operator==(const CPoint&) const = default;
};

struct CSize {
    int cx = 0, cy = 0;
    CSize() = default;
    CSize(int w, int h) : cx(w), cy(h) {}
    bool operator==(const CSize&) const = default;
};

struct CRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    CRect() = default;
    CRect(int l, int t, int r, int b) : left(l), top(t), right(r), bottom(b) {}
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    CPoint TopLeft() const { return {left, top}; }
    CPoint CenterPoint() const { return {(left + right) / 2, (top + bottom) / 2}; }
    bool IsRectEmpty() const { return Width() <= 0 || Height() <= 0; }
    bool PtInRect(CPoint p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    void OffsetRect(int dx, int dy) { left += dx; right += dx; top += dy; bottom += dy; }
    void DeflateRect(int dx, int dy) { left += dx; right -= dx; top += dy; bottom -= dy; }
    bool operator==(const CRect&) const = default;
};

// Cursor ids of the system cursors.
enum : int {
    IDC_ARROW = 32512, IDC_IBEAM = 32513, IDC_WAIT = 32514, IDC_CROSS = 32515,
    IDC_SIZENWSE = 32642, IDC_SIZENESW = 32643, IDC_SIZEWE = 32644, IDC_SIZENS = 32645,
    IDC_SIZEALL = 32646, IDC_HAND = 32649,
};

// Key and mouse state flags handed to the mouse handlers.
enum : UINT { MK_LBUTTON = 0x1, MK_RBUTTON = 0x2, MK_SHIFT = 0x4, MK_CONTROL = 0x8, MK_MBUTTON = 0x10 };
// Virtual key codes handed to the key handlers.
enum : UINT {
    VK_BACK = 0x08, VK_TAB = 0x09, VK_RETURN = 0x0D, VK_SHIFT = 0x10, VK_CONTROL = 0x11, VK_MENU = 0x12,
    VK_ESCAPE = 0x1B, VK_SPACE = 0x20, VK_PRIOR = 0x21, VK_NEXT = 0x22, VK_END = 0x23, VK_HOME = 0x24,
    VK_LEFT = 0x25, VK_UP = 0x26, VK_RIGHT = 0x27, VK_DOWN = 0x28, VK_INSERT = 0x2D, VK_DELETE = 0x2E,
    VK_NUMPAD0 = 0x60, VK_F1 = 0x70, VK_F2 = 0x71, VK_OEM_PLUS = 0xBB, VK_OEM_2 = 0xBF,
};
enum : int { SW_HIDE = 0, SW_SHOWNORMAL = 1, SW_SHOWMINIMIZED = 2, SW_SHOWMAXIMIZED = 3, SW_SHOW = 5, SW_RESTORE = 9 };
// Text drawing flags.
enum : UINT { DT_LEFT = 0, DT_CENTER = 1, DT_RIGHT = 2, DT_VCENTER = 4, DT_BOTTOM = 8, DT_WORDBREAK = 0x10, DT_SINGLELINE = 0x20 };
enum : int { TRANSPARENT = 1, OPAQUE = 2 };
// PS_NULL draws no line (a shape filled without its outline).
enum : int { PS_SOLID = 0, PS_DASH = 1, PS_DOT = 2, PS_NULL = 5 };
// How drawn pixels meet those below: copied, the pixels below inverted
// (the pen's colour does not count), or the pen's colour XOR theirs.
// Drawing the same shape twice in the two last modes gives the picture back.
enum : int { R2_NOT = 6, R2_XORPEN = 7, R2_COPYPEN = 13 };
// Hatch styles of hatched brushes.
enum : int { HS_HORIZONTAL = 0, HS_VERTICAL = 1, HS_FDIAGONAL = 2, HS_BDIAGONAL = 3, HS_CROSS = 4, HS_DIAGCROSS = 5 };

bool GetKeyState(UINT virtualKey);  // true while the key is held
void SetCursor(HCURSOR cursor);      // for the window under the mouse
HCURSOR LoadStandardCursor(int idc);
// A cursor picture of the program's own (rows top first, 4 bytes a pixel
// R, G, B, A) under an id of its choice; SetCursorShape(id) shows it.
void RegisterCursorImage(HCURSOR id, int width, int height, const std::vector<BYTE>& rgba, int hotX, int hotY);
bool IsCursorRegistered(HCURSOR id);

class CDC;
class CMenu;

// Input message numbers (the values the program's message code uses).
enum : UINT {
    WM_KEYDOWN = 0x0100, WM_KEYUP = 0x0101,
    WM_MOUSEMOVE = 0x0200, WM_LBUTTONDOWN = 0x0201, WM_LBUTTONUP = 0x0202, WM_LBUTTONDBLCLK = 0x0203,
    WM_RBUTTONDOWN = 0x0204, WM_RBUTTONUP = 0x0205, WM_MBUTTONDOWN = 0x0207, WM_MBUTTONUP = 0x0208,
    WM_MOUSEWHEEL = 0x020A,
};

// One input message of a window, taken out of the event stream by
// CWnd::WaitForInputMessage. Mouse messages carry the key flags (MK_...) in
// wParam and the client position; key messages the virtual key in wParam
// and the key flags (MK_SHIFT, MK_CONTROL) in flags.
struct MSG {
    UINT message = 0;
    UINT wParam = 0;
    UINT flags = 0;
    CPoint pt;              // client position of the cursor
    short wheelDelta = 0;   // WM_MOUSEWHEEL
    UINT repeat = 1;        // key messages
    UINT charCode = 0;      // the character a key-down types, 0 for none
    int nativeKey = 0;      // the toolkit's key and modifiers (accelerators)
};

// A raster image (32-bit RGBA rows), for thumbnails, splash pictures and
// toolbar images.
class CBitmap {
public:
    CBitmap();
    ~CBitmap();
    CBitmap(const CBitmap&);
    CBitmap& operator=(const CBitmap&);
    bool LoadBitmap(UINT resourceId);  // from the program's images
    bool LoadFile(const char* path);
    // A complete BMP file in memory; false when it is not one.
    bool LoadBmpData(const BYTE* data, size_t size);
    void CreateBitmap(int width, int height, COLORREF fill = RGB(255, 255, 255));
    // Rows top first, 4 bytes a pixel in the order R, G, B, A.
    void SetPixels(int width, int height, const std::vector<BYTE>& rgba);
    bool IsNull() const;
    CSize GetSize() const;
    COLORREF GetPixel(int x, int y) const;
    bool SaveFile(const char* path) const;  // PNG by extension
    void DeleteObject();
    struct Impl;
    Impl* GetImpl() const { return m_pImpl.get(); }

private:
    std::unique_ptr<Impl> m_pImpl;
};

struct CPen {
    int style = PS_SOLID;
    int width = 1;
    COLORREF color = 0;
    // The width counts device pixels (a printer's dots), not logical units.
    bool deviceWidth = false;
    CPen() = default;
    CPen(int s, int w, COLORREF c) : style(s), width(w), color(c) {}
};

// Drawing on a window, a bitmap or a printer page.
class CDC {
public:
    explicit CDC(void* painter);  // made by the window half
    CDC(CBitmap& target);         // draws into a bitmap
    ~CDC();
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    void MoveTo(int x, int y) { m_Pos = {x, y}; }
    void LineTo(int x, int y);
    void Rectangle(const CRect& r);
    void Ellipse(const CRect& r);
    void Polyline(const CPoint* pts, int count);
    void FillSolidRect(const CRect& r, COLORREF c);
    void Draw3dRect(const CRect& r, COLORREF topLeft, COLORREF bottomRight);
    void TextOut(int x, int y, const char* text);
    int DrawText(const char* text, CRect r, UINT flags);
    CSize GetTextExtent(const char* text) const;
    void StretchBlt(const CRect& dest, const CBitmap& bitmap);
    void BitBlt(int x, int y, const CBitmap& bitmap);
    CPen SelectPen(const CPen& pen);
    COLORREF SetTextColor(COLORREF c);
    COLORREF SetBkColor(COLORREF c);
    int SetBkMode(int mode);
    // The raster mode of the lines and shapes drawn next (R2_...); the
    // previous one.
    int SetROP2(int mode);
    void SelectBrush(COLORREF c) { m_Brush = c; m_bNullBrush = false; m_Hatch = -1; }
    void SelectNullBrush() { m_bNullBrush = true; }
    void SetFont(const char* family, int pointSize, bool bold = false);

    // ---- Mapped drawing ----------------------------------------------------
    // Coordinates of every call above are logical units of the mapping: the
    // text mapping (pixels, the default) or the metric one (0.1 mm, y up).
    // Pen widths other than 0 are logical units too; 0 is one pixel.
    int SetMapMode(int mode);  // the previous mode
    int GetMapMode() const;
    // The device behind the context. A window's context describes its
    // screen; a bitmap's its picture until told to stand in for another
    // device (a drawing rendered off screen and copied to a window).
    const CDeviceMetrics& GetDeviceMetrics() const;
    void SetDeviceMetrics(const CDeviceMetrics& metrics);
    int GetDeviceCaps(int index) const;
    // Logical extents of the whole device (the mapping's window extents).
    CSize GetWindowExt() const;
    // Device position of the logical origin (0, 0 at first).
    void SetViewportOrg(int x, int y);
    // The drawing surface (window client, bitmap, page) in logical units:
    // left and top are its top-left corner, right and bottom the opposite.
    CRect GetClipBox() const;
    void LPtoDP(CPoint* pts, int count) const;
    void DPtoLP(CPoint* pts, int count) const;
    // A closed outline filled with the brush.
    void Polygon(const CPoint* pts, int count);
    // A hatched brush (HS_...) of lines in the colour; the spaces stay open.
    void SelectHatchBrush(int style, COLORREF c);
    // A font of a height in logical units, its baseline turned by an angle
    // in tenths of a degree counterclockwise. TextOut places the top-left
    // corner of the (turned) text at the point.
    void SelectFont(const char* family, int height, int escapement = 0, bool bold = false, bool italic = false);
    // Drawing a printer's page (also its preview), not a window or picture.
    bool IsPrinting() const;
    // Writes the text in the selected font with the left end of its
    // baseline at the point (turned with the font).
    void TextOutBaseline(int x, int y, const char* text);
    // The outline of a text in a face at a pixel height, y up, the start of
    // the baseline at (0, 0): elements 'M' move, 'L' line, and a cubic as
    // 'C' (first control point) then two 'D' (second control point, end).
    // The faces of the drawings ("isocpeur", "Symbol") stand for installed
    // faces with Cyrillic letters, the Symbol signs for their Unicode signs.
    struct PathElement {
        char kind;
        double x, y;
    };
    static bool TextPath(const char* face, int height, const char* text, std::vector<PathElement>& path);

private:
    struct Impl;
    std::unique_ptr<Impl> m_pImpl;
    CPoint m_Pos;
    COLORREF m_Brush = RGB(255, 255, 255);
    bool m_bNullBrush = false;
    int m_Hatch = -1;  // HS_... of the selected brush, -1 for solid
};

// A window. A CWnd either owns the toolkit widget it made (Create...) or is
// a borrowed wrapper handed out by GetDlgItem.
class CWnd : public CCmdTarget {
    DECLARE_DYNAMIC(CWnd)
public:
    CWnd();
    ~CWnd() override;
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    HWND GetSafeHwnd() const { return m_hWnd; }
    HWND m_hWnd = nullptr;
    UINT GetDlgCtrlID() const { return m_nID; }
    CWnd* GetParent() const { return m_pParent; }

    // A plain child window that draws itself through OnPaint.
    bool CreateChild(CWnd* parent, UINT id, const CRect& rect = CRect());
    // A frameless top-level window over the owner (splash pictures).
    bool CreatePopup(CWnd* owner, const CRect& rect);
    virtual void DestroyWindow();

    void ShowWindow(int cmd);
    bool IsWindowVisible() const;
    void EnableWindow(bool enable = true);
    bool IsWindowEnabled() const;
    void SetWindowText(const char* text);
    CString GetWindowText() const;
    void MoveWindow(const CRect& r);
    CRect GetClientRect() const;
    CRect GetWindowRect() const;  // in screen coordinates
    CPoint ClientToScreen(CPoint p) const;
    CPoint ScreenToClient(CPoint p) const;
    void Invalidate(bool erase = true);
    void UpdateWindow();
    void RedrawWindow() { Invalidate(); UpdateWindow(); }
    void SetFocus();
    bool HasFocus() const;
    void SetCursorShape(HCURSOR cursor);
    void SetCapture();
    void ReleaseCapture();
    // This window takes every mouse message (SetCapture without a release yet).
    bool HasCapture() const;
    void CenterWindow();
    // Centres the window on the mouse pointer, kept on the pointer's screen.
    void CenterOnCursor();
    void BringWindowToTop();
    // Repeating timer; SetTimer again with the id restarts it.
    UINT_PTR SetTimer(UINT_PTR id, UINT elapseMs);
    void KillTimer(UINT_PTR id);
    // Files dropped on the window arrive in OnDropFiles.
    void DragAcceptFiles(bool accept = true);
    // The child control with this id (borrowed wrapper), or null.
    CWnd* GetDlgItem(UINT id) const;
    // Runs a command through the window's routing (frame, view, document).
    void SendCommand(UINT id);
    // Shows a context menu at a screen point; its commands route through
    // this window's frame.
    void TrackPopupMenu(CMenu& menu, CPoint screen);

    // Event handlers.
    virtual void OnPaint(CDC* dc);
    virtual void OnSize(int cx, int cy);
    virtual void OnLButtonDown(UINT flags, CPoint p);
    virtual void OnLButtonUp(UINT flags, CPoint p);
    virtual void OnLButtonDblClk(UINT flags, CPoint p);
    // Whether the left press being handled is the second press of a double
    // click: the window system hands it on after OnLButtonDblClk. Commands
    // take it as a click; a window whose double click already acted on the
    // press may let it pass.
    static bool IsDoubleClickPress();
    // Whether Tab and Shift+Tab reach this window as keys instead of
    // moving the focus on (an in-place editor that goes to the next cell).
    virtual bool WantsTabKey() const { return false; }
    virtual void OnRButtonDown(UINT flags, CPoint p);
    virtual void OnRButtonUp(UINT flags, CPoint p);
    virtual void OnMButtonDown(UINT flags, CPoint p);
    virtual void OnMButtonUp(UINT flags, CPoint p);
    virtual void OnMouseMove(UINT flags, CPoint p);
    virtual bool OnMouseWheel(UINT flags, short delta, CPoint p);
    virtual void OnKeyDown(UINT key, UINT repeat, UINT flags);
    virtual void OnKeyUp(UINT key, UINT repeat, UINT flags);
    virtual void OnChar(UINT ch, UINT repeat, UINT flags);
    virtual void OnTimer(UINT_PTR id);
    virtual void OnSetFocus();
    virtual void OnKillFocus();
    virtual void OnContextMenu(CPoint screen);
    virtual void OnDropFiles(const std::vector<CString>& files);
    // Closing by the user; the default destroys the window.
    virtual void OnClose();

    // ---- Nested input loops ------------------------------------------------
    // Runs the event loop until the next mouse, wheel or key input aimed at
    // this window arrives and hands it over instead of delivering it; paints,
    // timers and the events of other windows run as usual meanwhile. False
    // (msg untouched) when no input can come any more: the window was
    // destroyed during the wait (its object may then be gone too), it has no
    // toolkit window, or the application is quitting.
    bool WaitForInputMessage(MSG& msg);
    // True while any window waits for its input. Windows refuse to close
    // meanwhile: the drag that waits holds pointers into their documents.
    static bool IsAnyWindowWaitingForInput();
    // Delivers a message to the matching handler (OnMouseMove, OnKeyDown
    // and OnChar, ...).
    void DispatchInputMessage(const MSG& msg);
    // Key messages taken by a nested loop pass through here before they are
    // dispatched; true when the message was used up (an accelerator ran).
    virtual bool PreTranslateMessage(const MSG& msg);
    // Runs the command of the accelerator table entry that the key-down
    // message matches, through this window's command routing; false when
    // the table has none (or does not exist).
    bool TranslateAccelerator(UINT tableId, const MSG& msg);
    // While the window has the keyboard focus, the keys of this accelerator
    // table run their commands before any of the main window's shortcuts
    // (which would otherwise take the keys both tables share). Needs the
    // window; a later call replaces the table.
    void UseAccelerators(UINT tableId);

    // Used by the window half.
    void Attach(HWND hwnd, UINT id, CWnd* parent, bool owned);
    HWND Detach();
    static CWnd* FromHandle(HWND hwnd);  // the CWnd that made the widget

protected:
    UINT m_nID = 0;
    CWnd* m_pParent = nullptr;
    bool m_bOwned = false;
    friend struct CWndAccess;
};

// The clipboard.
bool SetClipboardText(const char* text);
CString GetClipboardText();
bool SetClipboardBitmap(const CBitmap& bitmap);

// The size of the screen's work area (the desktop less its panels).
CSize GetScreenSize();
// The smallest rectangle holding every screen's available area, in the
// coordinates windows are placed in; 0, 0 to 1280, 1024 without screens.
CRect GetDesktopRect();

// Runs pending window events once (long operations stay responsive).
void PumpWaitingMessages();

// The wait cursor over the whole program while the object lives (nests).
class CWaitCursor {
public:
    CWaitCursor();
    ~CWaitCursor();
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
};
// Queues a synthetic input message for a window, as if the user made it
// (scripted input and tests); it arrives through the event stream, so a
// nested WaitForInputMessage of that window takes it like real input.
void PostInputMessage(CWnd* wnd, const MSG& msg);
