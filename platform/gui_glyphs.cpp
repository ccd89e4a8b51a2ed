// The stock font's characters as 1-bit bitmaps, drawn with the toolkit's
// text renderer without antialiasing, one character cell at a time.
#include "platform/glyphs.h"

#include "platform/codepage.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <string>

namespace {

// Renders the system's general font into 256 one-bit glyphs, one for each byte of the Windows-1251
// code page. RasteriseCodePageGlyphs turns a byte into UTF-8 and then into a QString, and
// DrawGlyph measures and paints that text and packs its pixels into bits. The origin is kept
// relative to the bottom left corner of the cell, and rows are stored bottom row first.
CGlyphBitmap DrawGlyph(const QFont& font, const QFontMetrics& fm, const QString& text)
{
    CGlyphBitmap g;
    const int advance = fm.horizontalAdvance(text);
    const QRect ink = fm.boundingRect(text);
    // The cell holds the pen's advance and the ink on both sides of it.
    const int left = std::min(0, ink.left());
    // QRect::right() is the last pixel inside, hence the + 1. With an advance of 7 and ink from -1
    // to 7, left is -1, right is 8, the width is 9 and xorig is 1.
    const int right = std::max(advance, ink.right() + 1);
    const int top = std::min(-fm.ascent(), ink.top());
    const int bottom = std::max(fm.descent(), ink.bottom() + 1);
    g.width = std::max(0, right - left);
    g.height = std::max(0, bottom - top);
    g.xorig = static_cast<float>(-left);
    g.yorig = static_cast<float>(bottom);
    g.advance = static_cast<float>(advance);
    if (g.width == 0 || g.height == 0) {
        g.width = g.height = 0;
        return g;
    }
    QImage image(g.width, g.height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QPoint(-left, -top), text);
    }
    g.bits.assign(static_cast<size_t>(g.RowBytes()) * g.height, 0);
    for (int row = 0; row < g.height; ++row) {
        // Row 0 of the bits is the image's lowest line. Pixel x = 10 goes to byte 1 under the mask
        // 0x20, the leftmost pixel being the highest bit.
        const int y = g.height - 1 - row;
        for (int x = 0; x < g.width; ++x)
            if (qAlpha(image.pixel(x, y)) >= 128)
                g.bits[static_cast<size_t>(row) * g.RowBytes() + x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
    }
    return g;
}

}  // namespace

bool RasteriseCodePageGlyphs(std::vector<CGlyphBitmap>& glyphs)
{
    glyphs.clear();
    // Fonts need a running GUI application; without one the caller gets false and an empty table.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return false;
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setStyleStrategy(QFont::NoAntialias);
    const QFontMetrics fm(font);
    glyphs.resize(256);
    for (int byte = 0; byte < 256; ++byte) {
        const std::string utf8 = Cp1251ToUtf8(std::string(1, static_cast<char>(byte)));
        const QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
        // Skipped bytes keep an empty default glyph, so the table can still be indexed by byte.
        if (text.isEmpty() || text.at(0).category() == QChar::Other_Control) continue;
        glyphs[static_cast<size_t>(byte)] = DrawGlyph(font, fm, text);
    }
    return true;
}
