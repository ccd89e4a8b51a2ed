// The 3D view's text output, name labels and background image: the window
// half of view3d/core/gl_text.h and view3d/core/back_image.h.
#include "view3d/window/View3d.h"
#include "annotation/text.h"

#include "document/vexodoc.h"
#include "platform/glyphs.h"
#include "platform/messages.h"
#include "platform/shell.h"
#include "platform/wnd.h"
#include "view3d/window/view_shell.h"

#include <fstream>
#include <iterator>
#include <vector>

namespace {

// The picture's pixels, RGBA rows top first; false when the file is not an
// image the toolkit reads.
bool LoadImagePixels(const char* path, std::vector<BYTE>& rgba, int& width, int& height)
{
    // A null or empty path fails here, before either reader gets to see it.
    if (!path || !*path) return false;
    CBitmap bitmap;
    if (!bitmap.LoadFile(path) || bitmap.IsNull()) {
        // A ".dib" file is a BMP file under a name the toolkit does not
        // know; read it as one.
        std::ifstream in(path, std::ios::binary);
        // The whole file is read into memory. A stream that failed to open gives an empty vector
        // and no exception, so the test on LoadBmpData below is the only one that decides.
        const std::vector<BYTE> data{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        if (!bitmap.LoadBmpData(data.data(), data.size()) || bitmap.IsNull()) return false;
    }
    const CSize size = bitmap.GetSize();
    width = size.cx;
    height = size.cy;
    if (width <= 0 || height <= 0) return false;
    // Both factors are widened before multiplying, so the product is not computed in int. A 640 by
    // 480 picture takes 1,228,800 bytes.
    rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    // The pointer runs on across row ends without padding, so pixel (x, y) lands at byte 4 * (y *
    // width + x): with a width of 100, pixel (3, 2) starts at 812.
    BYTE* out = rgba.data();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x, out += 4) {
            const COLORREF c = bitmap.GetPixel(x, y);
            out[0] = GetRValue(c);
            out[1] = GetGValue(c);
            out[2] = GetBValue(c);
            out[3] = 255;
        }
    return true;
}

}  // namespace

void CView3d::CreateFontLists()
{
    // A new context (first set-up, or the toolkit made the widget's context
    // again) holds none of the old names.
    m_Font.Forget();
    m_BackImage.ForgetGL();
    std::vector<CGlyphBitmap> glyphs;
    // If rasterising fails, Create is not called and the font stays as Forget left it.
    if (RasteriseCodePageGlyphs(glyphs)) m_Font.Create(glyphs);
}

void CView3d::ReleaseGLObjects()
{
    // Deleting GL names needs their own context to be current, so this is done only while the
    // window and context exist and there is something to delete.
    if (HasGL() && GetSafeHwnd() && (m_Font.IsBuilt() || m_BackImage.HasTexture())) {
        MakeCurrent();
        m_Font.Destroy();
        m_BackImage.ReleaseGL();
        DoneCurrent();
    }
    // Runs on both paths: with no context left to delete from, the stale names must still be
    // dropped.
    m_Font.Forget();
    m_BackImage.ForgetGL();
}

void CView3d::DestroyWindow()
{
    // The hook runs first, while the window and its GL objects still exist. The release must also
    // come before the base call, because it needs the window handle.
    if (s_ViewClosing) s_ViewClosing(this);
    ReleaseGLObjects();
    CGLView::DestroyWindow();
}

void CView3d::DrawText(const char* text) { m_Font.DrawText(text); }

int CView3d::ScaleTextHeight(int height) const
{
    return ScaleTextHeightFor(height, m_QuietMode != 0, GetView3dOptions().FixedTextHeight(), *this);
}

void CView3d::DrawBackgroundImage() { m_BackImage.Draw(); }

void CView3d::DrawNames()
{
    // The scope object has to live until the labels are drawn, so it is a named local and not a
    // temporary.
    CTextOutputScope text(&m_Font, this);
    DrawNameLabels(GetDocument(), this, m_TempFigures, GetView3dOptions().ShowNames());
}

bool CView3d::SetBackgroundImage(const char* path)
{
    std::vector<BYTE> rgba;
    int width = 0, height = 0;
    // The short circuit keeps SetImage from running on a null path or on pixels that were not
    // loaded. Either failure switches the picture off and reports the path.
    if (!LoadImagePixels(path, rgba, width, height) || !m_BackImage.SetImage(path, rgba, width, height)) {
        m_BackImage.m_On = 0;
        CString text = "Не удалось прочитать изображение:\n";
        text += path ? path : "";
        ErrorBox(text);
        return false;
    }
    return true;
}

void CView3d::OnBackImage()
{
    CFileDialog dlg(true, nullptr, nullptr, CFileDialog::OFN_HIDEREADONLY | CFileDialog::OFN_FILEMUSTEXIST,
                    "Image files (*.DIB, *.BMP)|*.DIB;*.BMP|All files (*.*)|*.*||", this);
    if (dlg.DoModal() != IDOK) return;
    if (SetBackgroundImage(dlg.GetPathName())) Redraw();
}

void CView3d::RegisterTextCommands()
{
    // The handlers capture this, so they must not be run after the view is gone.
    OnCommand(view3d::kCmdBackImage, [this] { OnBackImage(); });
    // Without a picture chosen there is nothing to show.
    OnCommand(view3d::kCmdBackImageShown, [this] {
        if (m_BackImage.m_Path.IsEmpty()) return;
        m_BackImage.m_On = m_BackImage.m_On ? 0 : 1;
        Redraw();
    });
    OnUpdateCommand(view3d::kCmdBackImageShown, [this](CCmdUI* ui) {
        ui->Enable(!m_BackImage.m_Path.IsEmpty());
        ui->SetCheck(m_BackImage.m_On ? 1 : 0);
    });
    OnCommand(view3d::kCmdEditPaste, [this] { PasteText(); });
    OnUpdateCommand(view3d::kCmdEditPaste, [this](CCmdUI* ui) { ui->Enable(GetDocument() != nullptr); });
}

bool CView3d::PasteText()
{
    CVexoDoc* doc = GetDocument();
    if (!doc) return false;
    const CString text = GetClipboardText();
    if (text.IsEmpty()) return false;
    CFigure* figure = MakeTextFigure(text.GetString(), CPoint3d(0, 0, 0), 10, 0);
    if (!figure) return false;
    // Zero means the document took the figure. On any other result it still belongs to this
    // function and is deleted; after success it must not be, since the undo record and the
    // document go on using it.
    if (doc->AddFigure(figure, 1) != 0) {
        delete figure;
        return false;
    }
    doc->WriteUndo(figure, 2);
    doc->RedrawActiveView();
    return true;
}
