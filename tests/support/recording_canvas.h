// A plan canvas that records what figures and sheets draw on it, for tests
// of 2D drawing without a window. Install it with a Use object; every
// drawing context opened while it lives draws into it.
#pragma once

#include "document/plan_canvas.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

// Records drawing calls as plain data that a test can read back. Selecting a pen, font or text
// colour only changes the current state, and each line or text drawn is stored with a copy of the
// state at that moment, so a selection affects later records only. Use makes newly opened contexts
// yield small forwarding objects that all feed the one canvas. The state therefore carries over
// from one context to the next, and the records stay in drawing order within each list.
struct RecordedPolyline {
    std::vector<CPoint> points;
    int style;
    int width;
    bool deviceWidth;
    COLORREF colour;
};

struct RecordedText {
    int x, y;
    std::string text;
    std::string face;
    int height, escapement;
    COLORREF colour;
};

class RecordingCanvas : public CPlanCanvas {
public:
    std::vector<RecordedPolyline> lines;
    std::vector<RecordedText> texts;
    bool printing = false;
    bool preview = false;
    int dpi = 600;
    // Glyph outlines by character (font units at the requested height).
    std::map<std::string, std::vector<CGlyphContour>> glyphs;
    // Text extents: this many logical units a character wide, the font's
    // height high.
    double charWidth = 0.5;

    void SelectPen(int style, int width, COLORREF colour, bool deviceWidth) override
    {
        m_Style = style;
        m_Width = width;
        m_Colour = colour;
        m_DeviceWidth = deviceWidth;
    }
    // Fills leave no trace: brush choices are dropped, so a test sees only the outline of a filled
    // shape.
    void SelectBrush(COLORREF, int) override {}
    void SelectNullBrush() override {}
    void Polyline(const CPoint* pts, int count) override
    {
        // The points are copied, so the caller's array may go away. The values are matched by
        // position, and the width flag comes before the colour here, unlike in SelectPen.
        lines.push_back({std::vector<CPoint>(pts, pts + count), m_Style, m_Width, m_DeviceWidth, m_Colour});
    }
    // The closing side is not added: a triangle passed as three points is recorded as three
    // points, not four.
    void Polygon(const CPoint* pts, int count) override { Polyline(pts, count); }
    void SelectFont(const char* face, int height, int escapement) override
    {
        m_Face = face ? face : "";
        m_Height = height;
        m_Escapement = escapement;
    }
    void SetTextColor(COLORREF colour) override { m_TextColour = colour; }
    CSize GetTextExtent(const char* text) override
    {
        // Counts bytes, so a character encoded in several bytes is as wide as several characters.
        const int n = static_cast<int>(std::string(text ? text : "").size());
        // The width is cut down to a whole number: three bytes at height 5 give 3 * 5 * 0.5 = 7.5,
        // so 7.
        return {static_cast<int>(n * m_Height * charWidth), m_Height};
    }
    void TextOutBaseline(int x, int y, const char* text) override
    {
        texts.push_back({x, y, text ? text : "", m_Face, m_Height, m_Escapement, m_TextColour});
    }
    bool IsPrinting() const override { return printing; }
    bool IsPreview() const override { return preview; }
    int GetDeviceCaps(int index) const override { return index == 90 || index == 88 ? dpi : 0; }
    bool GlyphOutline(const char*, int, const char* ch, std::vector<CGlyphContour>& contours) override
    {
        // Face and height are ignored, so a test must file outlines already scaled to the height
        // the drawing code asks for. An unfiled character returns false and leaves contours
        // untouched.
        auto it = glyphs.find(ch ? ch : "");
        if (it == glyphs.end()) return false;
        contours = it->second;
        return true;
    }

    // Every context opened while this lives draws on the canvas.
    class Use {
    public:
        explicit Use(RecordingCanvas& canvas)
        {
            Current() = &canvas;
            SetPlanCanvasOpener([](CDC*) -> std::unique_ptr<CPlanCanvas> {
                // The opener gives its result away, while the canvas belongs to the test, so a
                // fresh forwarder is handed out instead of the canvas itself.
                return std::make_unique<Forward>(*Current());
            });
        }
        ~Use()
        {
            // The opener goes first, so it can't run with a null pointer. Nothing earlier is
            // restored, so two Use objects must not overlap.
            SetPlanCanvasOpener(nullptr);
            Current() = nullptr;
        }
    };

private:
    // Hands the calls on to the recording canvas.
    class Forward : public CPlanCanvas {
    public:
        explicit Forward(RecordingCanvas& c) : m_C(c) {}
        void SelectPen(int s, int w, COLORREF c, bool d) override { m_C.SelectPen(s, w, c, d); }
        void SelectBrush(COLORREF c, int h) override { m_C.SelectBrush(c, h); }
        void SelectNullBrush() override { m_C.SelectNullBrush(); }
        void Polyline(const CPoint* p, int n) override { m_C.Polyline(p, n); }
        void Polygon(const CPoint* p, int n) override { m_C.Polygon(p, n); }
        void SelectFont(const char* f, int h, int e) override { m_C.SelectFont(f, h, e); }
        void SetTextColor(COLORREF c) override { m_C.SetTextColor(c); }
        CSize GetTextExtent(const char* t) override { return m_C.GetTextExtent(t); }
        void TextOutBaseline(int x, int y, const char* t) override { m_C.TextOutBaseline(x, y, t); }
        bool IsPrinting() const override { return m_C.IsPrinting(); }
        bool IsPreview() const override { return m_C.IsPreview(); }
        int GetDeviceCaps(int i) const override { return m_C.GetDeviceCaps(i); }
        bool GlyphOutline(const char* f, int h, const char* ch, std::vector<CGlyphContour>& c) override
        {
            return m_C.GlyphOutline(f, h, ch, c);
        }

    private:
        // Refers to the canvas directly, so a context still open after its Use ends works as long
        // as the canvas lives.
        RecordingCanvas& m_C;
    };
    static RecordingCanvas*& Current()
    {
        static RecordingCanvas* current = nullptr;
        return current;
    }

    // Text measured before a font is selected uses height 10, which is 5 units a byte at the
    // default charWidth.
    int m_Style = 0, m_Width = 0, m_Height = 10, m_Escapement = 0;
    bool m_DeviceWidth = false;
    COLORREF m_Colour = 0, m_TextColour = 0;
    std::string m_Face;
};
