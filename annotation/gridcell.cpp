/*
 * Stores, copies, draws, measures and edits a single table cell. Edges are kept as floats in the
 * table's model coordinates; drawing adds an offset, scales them and turns them into device
 * integers, with y pointing up. Drawing and height measuring take the same font height and the
 * same line breaking, so a height computed for a cell matches the lines it will show. The in-place
 * editor works apart from the cell: it takes keystrokes into its own copy of the text and hands
 * the result out once, through onEnd, when the edit ends.
 */
#include "annotation/gridcell.h"

#include "document/draw_options.h"
#include "document/plan_canvas.h"
#include "geometry/geomfunc.h"
#include "platform/archive.h"
#include "platform/file.h"

#include <algorithm>
#include <cmath>
#include <memory>

IMPLEMENT_SERIAL(CGridCell, CObject, VERSIONABLE_SCHEMA | 1)

namespace {

// The text is drawn this many logical units in from the cell's left side.
constexpr int kTextIndent = 10;

int Device(double v) { return PlanDeviceCoord(v); }

// The font height of a text height at a text scale (logical units).
int FontHeight(float textHeight, double k2) { return static_cast<int>(2.0 * textHeight * k2); }

bool FontInRange(int h) { return h >= kCellFontMin && h <= kCellFontMax; }

// Number of UTF-8 characters and the byte offset of character n.
int CharCount(const CString& s)
{
    // Bytes of the form 10xxxxxx continue a character, so only the others are counted.
    int n = 0;
    for (char c : s.str())
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

// Turns a caret or selection position, counted in characters, into a place in the byte string. In
// "aéb" character 2 is at byte 3, because é takes two bytes. A position at or past the end gives
// the string's size, which lets insertion append.
size_t ByteOffset(const CString& s, int chars)
{
    const std::string& t = s.str();
    size_t i = 0;
    for (int n = 0; i < t.size(); ++i) {
        if ((static_cast<unsigned char>(t[i]) & 0xC0) != 0x80) {
            if (n == chars) return i;
            ++n;
        }
    }
    return t.size();
}

// A UTF-16 code unit (as key messages bring it) in UTF-8.
CString Utf8Of(UINT ch)
{
    std::string s;
    if (ch < 0x80) {
        s += static_cast<char>(ch);
    } else if (ch < 0x800) {
        s += static_cast<char>(0xC0 | (ch >> 6));
        s += static_cast<char>(0x80 | (ch & 0x3F));
    } else {
        s += static_cast<char>(0xE0 | (ch >> 12));
        s += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (ch & 0x3F));
    }
    return CString(s);
}

}  // namespace

CGridCell::CGridCell() : m_FontName(GetDraftOptions().fontName) {}

// The cell owns its embedded object, which is why CopyFrom and loading delete the old one before
// they take another.
CGridCell::~CGridCell() { delete m_Object; }

// The order of the fields is the record format, so both branches must change together. The image
// number and the colours travel as DWORD. m_ItemData is not in the record, although CopyFrom does
// carry it over.
void CGridCell::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_Format << m_Text << static_cast<DWORD>(m_Image) << static_cast<DWORD>(m_FillColour)
           << static_cast<DWORD>(m_TextColour) << m_Covered << m_FontName << m_TextHeight << m_VertAlign << m_Bottom
           << m_Top << m_Left << m_Right << m_BorderBottom << m_BorderTop << m_BorderLeft << m_BorderRight;
        // The flag is written as 0 when there is no object, whatever m_HasObject says, because the
        // reader expects an object right after a flag that is not 0.
        const BYTE has = m_Object ? m_HasObject : 0;
        ar << has;
        if (has) ar.WriteObject(m_Object);
        ar << m_Flag;
        return;
    }
    DWORD image = 0, fill = 0, text = 0;
    ar >> m_Format >> m_Text >> image >> fill >> text >> m_Covered >> m_FontName >> m_TextHeight >> m_VertAlign >>
        m_Bottom >> m_Top >> m_Left >> m_Right >> m_BorderBottom >> m_BorderTop >> m_BorderLeft >> m_BorderRight;
    m_Image = static_cast<int>(image);
    m_FillColour = fill;
    m_TextColour = text;
    ar >> m_HasObject;
    // Loading may run on a cell that already holds an object. The pointer is cleared before the
    // read, so a failed read cannot leave it pointing at deleted memory.
    delete m_Object;
    m_Object = nullptr;
    if (m_HasObject) m_Object = ar.ReadObject(nullptr);
    ar >> m_Flag;
}

void CGridCell::CopyFrom(const CGridCell& s)
{
    m_Format = s.m_Format;
    m_Text = s.m_Text;
    m_Image = s.m_Image;
    m_FillColour = s.m_FillColour;
    m_TextColour = s.m_TextColour;
    m_ItemData = s.m_ItemData;
    m_Covered = s.m_Covered;
    m_FontName = s.m_FontName;
    m_TextHeight = s.m_TextHeight;
    m_VertAlign = s.m_VertAlign;
    m_Bottom = s.m_Bottom;
    m_Top = s.m_Top;
    m_Left = s.m_Left;
    m_Right = s.m_Right;
    m_BorderBottom = s.m_BorderBottom;
    m_BorderTop = s.m_BorderTop;
    m_BorderLeft = s.m_BorderLeft;
    m_BorderRight = s.m_BorderRight;
    m_Flag = s.m_Flag;
    delete m_Object;
    m_Object = nullptr;
    m_HasObject = 0;
    // An embedded object is copied through its own record, so that the copy
    // owns one of its own.
    if (s.m_Object && s.m_HasObject) {
        CMemFile file;
        {
            // The archive is closed before the file's bytes are taken, so that everything it
            // buffered has reached the file.
            CArchive out(&file, CArchive::store);
            out.WriteObject(s.m_Object);
            out.Close();
        }
        const auto bytes = file.Data();
        CMemFile in(bytes.data(), static_cast<UINT>(bytes.size()));
        CArchive ar(&in, CArchive::load);
        try {
            m_Object = ar.ReadObject(nullptr);
            m_HasObject = m_Object ? 1 : 0;
        } catch (...) {
            // An object that cannot be read back leaves the copy without one; m_HasObject is still
            // 0 from above, and the other fields stay copied.
            m_Object = nullptr;
        }
    }
}

// Splits the text into paragraphs at line feeds, then wraps each one if CELL_WORDBREAK is set,
// CELL_SINGLELINE is not, and a measure function is given. Every paragraph yields at least one
// line, so empty text gives one empty line and "a\r\nb" gives two lines. The width is in the units
// that measure returns.
std::vector<CString> BreakCellText(const CString& text, DWORD format, int width,
                                   const std::function<int(const CString&)>& measure)
{
    std::vector<CString> lines;
    std::string t = text.str();
    if (format & CELL_EXPANDTABS) {
        std::string out;
        // Tabs become eight spaces before anything is measured, not a jump to the next tab stop.
        for (char c : t) out += c == '\t' ? std::string(8, ' ') : std::string(1, c);
        t = out;
    }
    std::vector<std::string> paragraphs;
    if (format & CELL_SINGLELINE) {
        std::string one;
        // Each break character becomes its own space, so "\r\n" turns into two.
        for (char c : t) one += (c == '\r' || c == '\n') ? ' ' : c;
        paragraphs.push_back(one);
    } else {
        std::string cur;
        for (size_t i = 0; i < t.size(); ++i) {
            if (t[i] == '\r') continue;
            if (t[i] == '\n') {
                paragraphs.push_back(cur);
                cur.clear();
                continue;
            }
            cur += t[i];
        }
        paragraphs.push_back(cur);
    }
    const bool wrap = (format & CELL_WORDBREAK) && !(format & CELL_SINGLELINE) && measure;
    for (const std::string& para : paragraphs) {
        if (!wrap) {
            lines.emplace_back(para);
            continue;
        }
        // Words are taken one by one; a line takes the next word while the
        // whole still fits.
        std::string line;
        size_t i = 0;
        bool any = false;
        while (i < para.size()) {
            size_t j = i;
            while (j < para.size() && para[j] == ' ') ++j;
            size_t k = j;
            while (k < para.size() && para[k] != ' ') ++k;
            const std::string spaces = para.substr(i, j - i), word = para.substr(j, k - j);
            const std::string candidate = line + spaces + word;
            // With a width of 5 and one unit per letter, "aa bb cc" becomes "aa bb" and "cc": five
            // units still fit, eight do not. The spaces at a break are dropped. A word wider than
            // the cell is not split, since an empty line takes its first word unmeasured.
            if (!line.empty() && measure(CString(candidate)) > width) {
                lines.emplace_back(line);
                line = word;
            } else {
                line = candidate;
            }
            any = true;
            i = k;
        }
        if (any || lines.empty() || para.empty()) lines.emplace_back(line);
    }
    return lines;
}

// Slack is the box height less the height of all lines. A box of 100 with two lines of 30 leaves
// 40, so centring shifts the text down by 20 and bottom alignment by 40. Text taller than the box
// makes the slack negative, and the shift then goes upwards.
void CellTextShift(int vertAlign, int slack, int& topShift, int& bottomShift)
{
    topShift = bottomShift = 0;
    if (vertAlign == 1) {
        topShift = slack / 2;
        bottomShift = slack / 2;
    } else if (vertAlign == 2) {
        topShift = slack;
    }
}

void CGridCell::DrawBox(CPlanCanvas* canvas, COLORREF pen, double x0, double y0, double k)
{
    if (!canvas) return;
    const int l = Device((m_Left + x0) * k), r = Device((m_Right + x0) * k);
    const int t = Device((m_Top + y0) * k), b = Device((m_Bottom + y0) * k);
    canvas->SelectPen(0, 1, pen, true);
    // White stands for no fill and is not painted. Selection inverts the colour, so a plain white
    // cell is painted black while selected.
    COLORREF fill = m_FillColour & 0xFFFFFF;
    if (IsSelected()) fill = ~fill & 0xFFFFFF;
    if (fill != 0xFFFFFF) {
        // The selected cell's fill stays clear of its border lines (y up:
        // the top is the larger coordinate).
        const int inset = IsSelected() ? 4 : 0;
        const CPoint box[4] = {{l + inset, b + inset}, {r - inset, b + inset}, {r - inset, t - inset},
                               {l + inset, t - inset}};
        canvas->SelectBrush(fill, -1);
        canvas->Polygon(box, 4);
        canvas->SelectNullBrush();
    }
    const auto line = [&](int ax, int ay, int bx, int by) {
        const CPoint pts[2] = {{ax, ay}, {bx, by}};
        canvas->Polyline(pts, 2);
    };
    // The borders come after the fill, so the polygon cannot cover them.
    if (m_BorderBottom) line(l, b, r, b);
    if (m_BorderRight) line(r, b, r, t);
    if (m_BorderTop) line(r, t, l, t);
    if (m_BorderLeft) line(l, t, l, b);
}

void CGridCell::Draw(CPlanCanvas* canvas, COLORREF pen, double x0, double y0, double k, double k2)
{
    if (!canvas) return;
    if (m_Text.IsEmpty()) {
        DrawBox(canvas, pen, x0, y0, k);
        return;
    }
    const int l = Device((m_Left + x0) * k), r = Device((m_Right + x0) * k);
    const int t = Device((m_Top + y0) * k), b = Device((m_Bottom + y0) * k);
    m_DeviceWidth = r - l;
    m_DeviceHeight = b - t;
    const int font = FontHeight(m_TextHeight, k2);
    if (!FontInRange(font)) return;
    // Without the colour print option text is black, and so is automatic colour. A selected cell
    // inverts its stored colour regardless of that option, in step with the inverted fill of
    // DrawBox.
    COLORREF colour = GetPrintOptions().colorVar ? (m_TextColour & 0xFFFFFF) : RGB(0, 0, 0);
    if (m_TextColour == CELL_AUTO_COLOUR) colour = RGB(0, 0, 0);
    if (IsSelected()) colour = ~(m_TextColour & 0xFFFFFF) & 0xFFFFFF;
    canvas->SelectFont(m_FontName, font, 0);
    const auto measure = [&](const CString& s) { return static_cast<int>(canvas->GetTextExtent(s).cx); };
    // The font must be selected before this call, because the wrapping measures with whatever font
    // the canvas holds.
    const std::vector<CString> lines = BreakCellText(m_Text, m_Format, r - l - kTextIndent, measure);
    const int lineHeight = std::max(1, static_cast<int>(canvas->GetTextExtent("Ag").cy));
    int top = t;
    if (m_VertAlign == 1 || m_VertAlign == 2) {
        const int slack = (t - b) - lineHeight * static_cast<int>(lines.size());
        int topShift = 0, bottomShift = 0;
        CellTextShift(m_VertAlign, slack, topShift, bottomShift);
        top -= topShift;
    }
    // The box goes first, since its fill would otherwise cover the text.
    DrawBox(canvas, pen, x0, y0, k);
    canvas->SelectFont(m_FontName, font, 0);
    canvas->SetTextColor(colour);
    // The baseline sits about four fifths of the line height below the
    // line's top.
    const int ascent = lineHeight * 4 / 5;
    const int left = l + kTextIndent;
    int y = top - ascent;
    for (const CString& s : lines) {
        const int w = measure(s);
        int x = left;
        if (GetHorzAlign() & CELL_ALIGN_RIGHT) x = r - kTextIndent / 2 - w;
        else if (GetHorzAlign() & CELL_ALIGN_CENTER) x = left + (r - left - w) / 2;
        if (!s.IsEmpty()) canvas->TextOutBaseline(x, y, s);
        y -= lineHeight;
    }
}

// Gives the height the wrapped text needs, in model units: a scales the cell's width, b the font.
// Three lines of 24 device units at b = 4 need 18. When there is nothing to measure, or b is not
// positive, the cell's present height comes back, which also keeps the division away from zero.
double CGridCell::MeasureTextHeight(CPlanCanvas* canvas, double a, double b)
{
    const int font = FontHeight(m_TextHeight, b);
    if (!canvas || m_Text.IsEmpty() || !FontInRange(font) || !(b > 0.0)) return m_Top - m_Bottom;
    canvas->SelectFont(m_FontName, font, 0);
    const auto measure = [&](const CString& s) { return static_cast<int>(canvas->GetTextExtent(s).cx); };
    const int width = Device(m_Right * a) - Device(m_Left * a) - kTextIndent;
    const size_t n = BreakCellText(m_Text, m_Format, width, measure).size();
    const int lineHeight = std::max(1, static_cast<int>(canvas->GetTextExtent("Ag").cy));
    return std::fabs(static_cast<double>(lineHeight) * static_cast<double>(n) / b);
}

// Points inside or on an edge give 0, so neighbours both report 0 on their shared edge; outside,
// the nearest of the four sides counts.
double CGridCell::Distance(const CPoint3d& p) const
{
    if (p.x >= m_Left && p.x <= m_Right && p.y >= m_Bottom && p.y <= m_Top) return 0.0;
    const double l = m_Left, r = m_Right, b = m_Bottom, t = m_Top;
    return std::min({DistPointSegment2d(p.x, p.y, l, b, r, b), DistPointSegment2d(p.x, p.y, r, b, r, t),
                     DistPointSegment2d(p.x, p.y, r, t, l, t), DistPointSegment2d(p.x, p.y, l, t, l, b)});
}

// y is set whatever the distance, so the caller has to compare the result with its own tolerance.
double CGridCell::DistanceToBottomEdge(const CPoint3d& p, double& y) const
{
    y = m_Bottom;
    return DistPointSegment2d(p.x, p.y, m_Left, m_Bottom, m_Right, m_Bottom);
}

double CGridCell::DistanceToRightEdge(const CPoint3d& p, double& x) const
{
    x = m_Right;
    return DistPointSegment2d(p.x, p.y, m_Right, m_Bottom, m_Right, m_Top);
}

// Moves each edge that lies on the line or below it. With the line at 50 and dy = -5, a cell from
// 60 down to 50 becomes 60 to 45, while the one below, 50 to 40, keeps its height and becomes 45
// to 35. The tolerance absorbs the rounding of float edges.
void CGridCell::MoveRowEdges(double lineY, double tolerance, double dy)
{
    const auto moves = [&](float v) { return std::fabs(lineY - v) < tolerance || v < lineY; };
    const bool top = moves(m_Top), bottom = moves(m_Bottom);
    if (top) m_Top = static_cast<float>(m_Top + dy);
    if (bottom) m_Bottom = static_cast<float>(m_Bottom + dy);
}

// Only edges on the line move, unlike in MoveRowEdges. With the line at 30 and dx = 5, cells 10 to
// 30 and 30 to 60 become 10 to 35 and 35 to 60, so their joint width stays the same.
void CGridCell::MoveColumnEdges(double lineX, double tolerance, double dx)
{
    if (std::fabs(lineX - m_Left) < tolerance) m_Left = static_cast<float>(m_Left + dx);
    if (std::fabs(lineX - m_Right) < tolerance) m_Right = static_cast<float>(m_Right + dx);
}

void CGridCell::Offset(float dx, float dy)
{
    m_Left += dx;
    m_Right += dx;
    m_Bottom += dy;
    m_Top += dy;
}

// ---------------------------------------------------------------- editor

CCellEditor::CCellEditor(int row, int column, const CString& text, UINT firstChar, const CRect& rect)
    : m_Row(row), m_Column(column), m_Initial(text), m_Text(text), m_ExitOnArrows(firstChar != 1), m_Rect(rect)
{
    const int n = Length();
    switch (firstChar) {
    case 1:
    case VK_RETURN:
        m_Caret = m_SelStart = m_SelEnd = n;
        break;
    case VK_BACK:
        m_Caret = m_SelStart = m_SelEnd = n;
        Char(VK_BACK);
        break;
    case VK_TAB:
    case VK_SPACE:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_END:
    case VK_HOME:
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
        m_SelStart = 0;
        m_SelEnd = m_Caret = n;
        break;
    default:
        m_SelStart = 0;
        m_SelEnd = m_Caret = n;
        Char(firstChar);
        break;
    }
}

int CCellEditor::Length() const { return CharCount(m_Text); }

// A set onLeave takes over here, and the edit stays open until LoseFocus is called; without it the
// edit ends at once. The key is stored first because LoseFocus passes it to onEnd.
void CCellEditor::Leave(UINT key)
{
    m_LastChar = key;
    if (onLeave) onLeave();
    else LoseFocus();
}

// The selection may run either way, so its ends are ordered first. Both byte offsets are taken
// before the erase changes the text.
void CCellEditor::DeleteSelection()
{
    const int a = std::min(m_SelStart, m_SelEnd), b = std::max(m_SelStart, m_SelEnd);
    if (a == b) return;
    const size_t ba = ByteOffset(m_Text, a), bb = ByteOffset(m_Text, b);
    m_Text.str().erase(ba, bb - ba);
    m_Caret = m_SelStart = m_SelEnd = a;
}

void CCellEditor::Insert(const CString& s)
{
    DeleteSelection();
    m_Text.str().insert(ByteOffset(m_Text, m_Caret), s.str());
    m_Caret += CharCount(s);
    m_SelStart = m_SelEnd = m_Caret;
}

void CCellEditor::KeyDown(UINT key, bool ctrl)
{
    if (m_Ended) return;
    switch (key) {
    case VK_PRIOR:
    case VK_NEXT:
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
        // Home and End are not among these keys, so they move the caret even when arrows leave the
        // cell.
        if (m_ExitOnArrows || ctrl) {
            Leave(key);
            return;
        }
        break;
    default:
        break;
    }
    const int n = Length();
    switch (key) {
    case VK_LEFT:
        // A selection collapses to its near end instead of moving one further: with 2 to 5
        // selected, Left gives 2 and Right gives 5. The + 1 and - 1 cancel the step applied to a
        // bare caret.
        m_Caret = std::max(0, (m_SelStart != m_SelEnd ? std::min(m_SelStart, m_SelEnd) + 1 : m_Caret) - 1);
        break;
    case VK_RIGHT:
        m_Caret = std::min(n, (m_SelStart != m_SelEnd ? std::max(m_SelStart, m_SelEnd) - 1 : m_Caret) + 1);
        break;
    case VK_HOME:
    case VK_UP:
    case VK_PRIOR:
        m_Caret = 0;
        break;
    case VK_END:
    case VK_DOWN:
    case VK_NEXT:
        m_Caret = n;
        break;
    case VK_DELETE:
        if (m_SelStart != m_SelEnd) {
            DeleteSelection();
        } else if (m_Caret < n) {
            // Without a selection the next character is selected, so that the same routine removes
            // it, however many bytes it has.
            m_SelStart = m_Caret;
            m_SelEnd = m_Caret + 1;
            DeleteSelection();
        }
        Widen();
        return;
    default:
        return;
    }
    m_SelStart = m_SelEnd = m_Caret;
}

void CCellEditor::Char(UINT ch)
{
    if (m_Ended) return;
    if (ch == VK_ESCAPE) {
        // The starting text is put back before leaving, so onEnd receives it like an ordinary
        // result, with Escape as the key.
        m_Text = m_Initial;
        Leave(ch);
        return;
    }
    if (ch == VK_TAB || ch == VK_RETURN) {
        Leave(ch);
        return;
    }
    if (ch == VK_BACK) {
        if (m_SelStart != m_SelEnd) {
            DeleteSelection();
        } else if (m_Caret > 0) {
            m_SelStart = m_Caret - 1;
            m_SelEnd = m_Caret;
            DeleteSelection();
        }
    } else if (ch >= 0x20 && ch != 0x7F) {
        Insert(Utf8Of(ch));
    } else {
        return;
    }
    Widen();
}

void CCellEditor::Widen()
{
    if (!measure) return;
    // The two spaces keep room for the next keystroke.
    const int w = measure(m_Text + "  ");
    if (w > m_Rect.Width()) {
        // Growth goes to the right and stops at parentRight: with left 100, a needed width of 80
        // and a limit of 170, right becomes 170. The next line keeps the width from going negative
        // when the limit lies left of the box.
        m_Rect.right = std::min(m_Rect.left + w, parentRight);
        m_Rect.right = std::max(m_Rect.right, m_Rect.left);
    }
}

void CCellEditor::LoseFocus()
{
    if (m_Ended) return;
    // Set before the callback, so that a focus loss caused by onEnd itself returns early and the
    // result is delivered only once.
    m_Ended = true;
    const CString text = m_Cancelled ? m_Initial : m_Text;
    if (onEnd) onEnd(m_Row, m_Column, text, m_LastChar);
}

void CCellEditor::Cancel()
{
    if (m_Ended) return;
    m_Cancelled = true;
    LoseFocus();
}
