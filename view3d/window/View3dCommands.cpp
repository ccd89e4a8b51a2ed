// The 3D view's own commands that are neither camera nor input: its picture
// on the clipboard, the background colour, the camera lines a macro records
// and the document thumbnail.
#include "view3d/window/View3d.h"

#include "document/figure.h"
#include "document/vexodoc.h"
#include "platform/shell.h"
#include "view3d/core/render.h"
#include "view3d/window/view_shell.h"

#include <algorithm>

namespace {

// A packed 24-bit bottom-up DIB body as a picture (rows top first).
CBitmap DibToBitmap(const std::vector<BYTE>& dib, int width, int height)
{
    CBitmap picture;
    const size_t row = (static_cast<size_t>(width) * 3 + 3) / 4 * 4;
    if (width <= 0 || height <= 0 || dib.size() < row * static_cast<size_t>(height)) return picture;
    std::vector<BYTE> rgba(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        const BYTE* in = dib.data() + row * static_cast<size_t>(height - 1 - y);
        BYTE* out = rgba.data() + static_cast<size_t>(y) * width * 4;
        for (int x = 0; x < width; ++x) {
            out[x * 4] = in[x * 3 + 2];
            out[x * 4 + 1] = in[x * 3 + 1];
            out[x * 4 + 2] = in[x * 3];
            out[x * 4 + 3] = 255;
        }
    }
    picture.SetPixels(width, height, rgba);
    return picture;
}

}  // namespace

void CropCentreOfPicture(const CBitmap& picture, int width, int height, std::vector<BYTE>& pixels)
{
    // The centre of the picture, white where the picture is smaller; rows
    // bottom-up, blue-green-red, each padded to 4 bytes.
    const CSize size = picture.IsNull() ? CSize(0, 0) : picture.GetSize();
    const int left = (size.cx - width) / 2, top = (size.cy - height) / 2;
    const size_t row = (static_cast<size_t>(width) * 3 + 3) / 4 * 4;
    pixels.assign(row * static_cast<size_t>(height), 0);
    for (int y = 0; y < height; ++y) {
        BYTE* out = pixels.data() + row * static_cast<size_t>(height - 1 - y);
        for (int x = 0; x < width; ++x) {
            const int sx = left + x, sy = top + y;
            const COLORREF c = sx >= 0 && sy >= 0 && sx < size.cx && sy < size.cy ? picture.GetPixel(sx, sy)
                                                                                   : RGB(255, 255, 255);
            out[x * 3] = GetBValue(c);
            out[x * 3 + 1] = GetGValue(c);
            out[x * 3 + 2] = GetRValue(c);
        }
    }
}

CBitmap CView3d::GetViewPicture()
{
    CVexoDoc* doc = GetDocument();
    CBitmap none;
    if (!doc || m_Width <= 0 || m_Height <= 0) return none;
    // Rows of a 24-bit picture stay 4-byte aligned when the width is a
    // multiple of 4; the rest of the columns are left off.
    const int w = m_Width / 4 * 4, h = m_Height;
    if (w <= 0) return none;
    CBitmap frame;
    if (HasGL() && GetSafeHwnd()) {
        frame = GrabImage();
    } else {
        // No window to read (offscreen platforms): the same frame offscreen.
        std::vector<BYTE> dib;
        if (!RenderDocumentToDib(*this, doc, m_Width, m_Height, dib)) return none;
        frame = DibToBitmap(dib, m_Width, m_Height);
    }
    if (frame.IsNull()) return none;
    const CSize size = frame.GetSize();
    if (size.cx == w && size.cy == h) return frame;
    std::vector<BYTE> rgba(static_cast<size_t>(w) * h * 4, 255);
    for (int y = 0; y < h && y < size.cy; ++y)
        for (int x = 0; x < w && x < size.cx; ++x) {
            const COLORREF c = frame.GetPixel(x, y);
            BYTE* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = GetRValue(c);
            p[1] = GetGValue(c);
            p[2] = GetBValue(c);
        }
    CBitmap picture;
    picture.SetPixels(w, h, rgba);
    return picture;
}

bool CView3d::CopyViewToClipboard()
{
    CBitmap picture = GetViewPicture();
    return !picture.IsNull() && SetClipboardBitmap(picture);
}

COLORREF CView3d::HighlightForBackground(COLORREF background)
{
    // The complement stands out on any background but black, whose
    // complement would be pure white, the colour of flashed marks.
    return background == 0 ? 0xFEFEFE : ~background;
}

void CView3d::SetBackgroundColour(COLORREF colour)
{
    m_Background[0] = GetRValue(colour);
    m_Background[1] = GetGValue(colour);
    m_Background[2] = GetBValue(colour);
    m_BackColor = RGB(GetRValue(colour), GetGValue(colour), GetBValue(colour));
    g_HighlightColor = HighlightForBackground(colour);
    Redraw();
}

std::vector<CString> CView3d::SceneParameterLines() const
{
    std::vector<CString> lines(6);
    lines[0].Format("Projection_Type=%d", static_cast<int>(m_Perspective));
    lines[1].Format("Angle_Camera=%d", m_CameraAngle);
    lines[2].Format("Eye_Pnt=%6.1f %6.1f %6.1f ", m_Eye.x, m_Eye.y, m_Eye.z);
    lines[3].Format("CenterViewPnt=%6.1f %6.1f %6.1f ", m_Target.x, m_Target.y, m_Target.z);
    // The rectangle's left and right, then its top and bottom.
    lines[4].Format("View_Ortho=%6.1f %6.1f %6.1f %6.1f", m_ViewBox[0], m_ViewBox[1], m_ViewBox[3], m_ViewBox[2]);
    // The view's turn as well, so that a replay shows the scene from the
    // same side (the listing's own "View_Matrix" command reads it).
    CPoint3d X, Y, Z;
    GetViewAxes(X, Y, Z);
    lines[5].Format("View_Matrix=%.6f %.6f %.6f %.6f %.6f %.6f %.6f %.6f %.6f", X.x, X.y, X.z, Y.x, Y.y, Y.z, Z.x, Z.y,
                    Z.z);
    return lines;
}

bool CView3d::MakeThumbnail(int width, int height, std::vector<BYTE>& pixels)
{
    CVexoDoc* doc = GetDocument();
    if (!doc || width <= 0 || height <= 0) return false;
    // The scene is shown smaller so that the central part of the window
    // holds all of it: a wider rectangle, or a wide camera angle.
    const int angle = m_CameraAngle;
    double box[4];
    std::copy(m_ViewBox, m_ViewBox + 4, box);
    auto zoomOut = [this] {
        if (m_Perspective) m_CameraAngle = view3d::kThumbCameraAngle;
        else ZoomBy(view3d::kThumbZoom);
    };
    auto restore = [this, angle, &box] {
        m_CameraAngle = angle;
        std::copy(box, box + 4, m_ViewBox);
        m_ViewChanged = 0;
    };
    const int w = m_Width > 0 ? m_Width : width, h = m_Height > 0 ? m_Height : height;
    std::vector<BYTE> dib;
    CBitmap picture;
    // Offscreen first: the window itself never shows the smaller scene.
    CView3dPicker shot(*this);
    shot.SetClientSize(w, h);
    if (shot.m_Perspective) shot.m_CameraAngle = view3d::kThumbCameraAngle;
    else shot.ZoomBy(view3d::kThumbZoom);
    const bool rendered = RenderDocumentToDib(shot, doc, w, h, dib);
    if (rendered) {
        picture = DibToBitmap(dib, w, h);
    } else if (HasGL() && GetSafeHwnd()) {
        zoomOut();
        m_QuietMode = 1;
        Redraw();
        picture = GrabImage();
        m_QuietMode = 0;
        restore();
        Redraw();
    }
    if (picture.IsNull()) return false;
    CropCentreOfPicture(picture, width, height, pixels);
    return true;
}

void CView3d::AttachDocument(CVexoDoc* doc) { m_pDocument = doc; }
