// The render monitor's window: the picture as it sharpens pass by pass, a
// progress bar and a status line below it. Plain Xlib, so the monitor stays
// free of the program's toolkit; it is used only when an X display is there.
#include "lumisect/lumisect.h"
#include "lumisect/lumiview_job.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kStrip = 30;         // the status strip under the picture
constexpr int kMinWidth = 360;     // room for the status line
constexpr int kMinPicture = 120;   // a tiny image is still shown as a patch
constexpr auto kRefresh = std::chrono::milliseconds(120);

// A request that fails (a key event sent to the window just closed, say)
// must not end the monitor the way Xlib's default handler does: the image
// is the job's result and is written whatever the window goes through.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// Counts the zero bits below a channel mask's lowest set bit: 0xF800 gives 11. The test for a zero
// mask ends the loop, which would otherwise run for ever; the result is then 0.
int ShiftOf(unsigned long mask)
{
    int s = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++s;
    }
    return s;
}

// Counts the set bits, which is the channel's width when they are adjacent: 0xF800 gives 5.
int BitsOf(unsigned long mask)
{
    int n = 0;
    for (; mask; mask >>= 1) n += mask & 1;
    return n;
}

// Open() makes the connection and the window; Progress() and Finish() then store the newest
// picture and status and repaint through Draw(). Events are read only inside Pump(), on the
// caller's thread, so the window reacts only while one of those two is running. Closing it merely
// sets closed_, which Progress() reports as false and which ends Finish(); the connection stays
// open until the destructor.
class MonitorWindow : public lumiview::Screen {
public:
    ~MonitorWindow() override
    {
        // Open() may have stopped half way, so each resource is tested. The connection goes last
        // because the other calls need it.
        if (image_) {
            image_->data = nullptr;  // the bytes belong to data_
            XDestroyImage(image_);
        }
        if (gc_) XFreeGC(dpy_, gc_);
        if (win_) XDestroyWindow(dpy_, win_);
        if (dpy_) XCloseDisplay(dpy_);
    }

    bool Open()
    {
        dpy_ = XOpenDisplay(nullptr);
        if (!dpy_) return false;
        XSetErrorHandler(&IgnoreXError);
        const int screen = DefaultScreen(dpy_);
        XVisualInfo want{};
        want.screen = screen;
        want.c_class = TrueColor;
        int count = 0;
        XVisualInfo* found = XGetVisualInfo(dpy_, VisualScreenMask | VisualClassMask, &want, &count);
        // Pixel() packs colours by channel masks, which needs a true colour visual; without one
        // the window is given up.
        if (!found) return false;
        // The default visual when it is true colour, else the first one.
        XVisualInfo chosen = found[0];
        for (int i = 0; i < count; ++i)
            if (found[i].visual == DefaultVisual(dpy_, screen)) chosen = found[i];
        XFree(found);
        visual_ = chosen.visual;
        depth_ = chosen.depth;
        for (int c = 0; c < 3; ++c) {
            const unsigned long mask = c == 0 ? chosen.red_mask : c == 1 ? chosen.green_mask : chosen.blue_mask;
            shift_[c] = ShiftOf(mask);
            bits_[c] = BitsOf(mask);
        }
        XSetWindowAttributes attrs{};
        // A window whose visual or depth differs from its parent's needs a colormap and border
        // pixel of its own, or the server refuses it with BadMatch.
        attrs.colormap = XCreateColormap(dpy_, RootWindow(dpy_, screen), visual_, AllocNone);
        // Pixel() works from shift_ and bits_, so this must follow the loop that fills them.
        attrs.background_pixel = Pixel(0x202020);
        attrs.border_pixel = 0;
        attrs.event_mask = ExposureMask | KeyPressMask | StructureNotifyMask;
        width_ = kMinWidth;
        height_ = kMinPicture + kStrip;
        win_ = XCreateWindow(dpy_, RootWindow(dpy_, screen), 0, 0, width_, height_, 0, depth_, InputOutput, visual_,
                             CWColormap | CWBackPixel | CWBorderPixel | CWEventMask, &attrs);
        if (!win_) return false;
        deleteAtom_ = XInternAtom(dpy_, "WM_DELETE_WINDOW", False);
        // Asks the window manager to send a message when the user closes the window; without it
        // the manager would usually cut the connection, and Xlib would then end the process.
        XSetWMProtocols(dpy_, win_, &deleteAtom_, 1);
        SetCaption("lumiview");
        gc_ = XCreateGC(dpy_, win_, 0, nullptr);
        XMapWindow(dpy_, win_);
        XFlush(dpy_);
        return true;
    }

    void Title(const std::string& title) override
    {
        title_ = title;
        SetCaption("lumiview: " + title);
    }

    bool Progress(const char* stage, int percent, const RtPixelBuffer* picture) override
    {
        const auto now = Clock::now();
        // Stages are compared by address, not by text. This early return also holds back repeated
        // calls at 100 percent, which the test below would let through every time.
        if (stage == stage_ && percent == percent_ && now - shown_ < kRefresh) return !closed_;
        if (stage != stage_ || percent == 100 || now - shown_ >= kRefresh) {
            stage_ = stage;
            percent_ = percent;
            shown_ = now;
            status_ = std::string(stage) + "  " + std::to_string(percent) + "%";
            if (picture) TakePicture(*picture);
            Pump(false);
            Draw();
        }
        return !closed_;
    }

    void Finish(const RtPixelBuffer* picture, const std::string& message, bool failed) override
    {
        if (failed) std::fprintf(stderr, "lumiview: %s\n", message.c_str());
        else std::printf("%s\n", message.c_str());
        // The loop below can block until the user acts, and piped output would sit in the buffer
        // until then.
        std::fflush(stdout);
        if (picture) TakePicture(*picture);
        percent_ = failed ? percent_ : 100;
        status_ = (failed ? "Failed: " : "Done: ") + message;
        failed_ = failed;
        Draw();
        // The picture stays on the screen until the user closes the window.
        while (!closed_) Pump(true);
    }

private:
    // Packs 0xRRGGBB into the visual's layout by dropping or adding low bits in each channel. With
    // masks F800, 07E0 and 001F, 0x3070C0 becomes 6 << 11 | 28 << 5 | 24 = 0x3398.
    unsigned long Pixel(unsigned rgb) const
    {
        unsigned long out = 0;
        const unsigned channel[3] = {(rgb >> 16) & 255u, (rgb >> 8) & 255u, rgb & 255u};
        for (int c = 0; c < 3; ++c) {
            const unsigned v = bits_[c] >= 8 ? channel[c] << (bits_[c] - 8) : channel[c] >> (8 - bits_[c]);
            out |= static_cast<unsigned long>(v) << shift_[c];
        }
        return out;
    }

    void SetCaption(const std::string& text)
    {
        XStoreName(dpy_, win_, text.c_str());
        XFlush(dpy_);
    }

    // Copies the pixel buffer (row 0 at the bottom) into the window's image
    // (row 0 at the top), growing the window to the picture the first time.
    void TakePicture(const RtPixelBuffer& pb)
    {
        if (pb.width == 0 || pb.height == 0 || !pb.pixels) return;
        // A new size needs a new image, and so does an earlier failed XCreateImage, which leaves
        // image_ null.
        if (!image_ || picW_ != pb.width || picH_ != pb.height) {
            if (image_) {
                image_->data = nullptr;
                XDestroyImage(image_);
                image_ = nullptr;
            }
            picW_ = pb.width;
            picH_ = pb.height;
            // The vector may move its storage here, so the old image, which points into it, had to
            // go first. Four bytes a pixel are enough for a row at up to 32 bits per pixel.
            data_.assign(static_cast<size_t>(picW_) * picH_, 0);
            image_ = XCreateImage(dpy_, visual_, static_cast<unsigned>(depth_), ZPixmap, 0,
                                  reinterpret_cast<char*>(data_.data()), picW_, picH_, 32, 0);
            if (!image_) return;
            const int screen = DefaultScreen(dpy_);
            const unsigned maxW = static_cast<unsigned>(DisplayWidth(dpy_, screen));
            const unsigned maxH = static_cast<unsigned>(DisplayHeight(dpy_, screen));
            width_ = std::min(std::max<unsigned>(picW_, kMinWidth), maxW);
            height_ = std::min(std::max<unsigned>(picH_, kMinPicture) + kStrip, maxH);
            // Only a request: a window manager may grant another size, which then arrives as
            // ConfigureNotify and corrects width_ and height_.
            XResizeWindow(dpy_, win_, width_, height_);
        }
        if (!image_) return;
        for (unsigned y = 0; y < picH_; ++y) {
            // With picH_ 3, window row 0 reads buffer row 2. The cast keeps the product from
            // wrapping at 32 bits.
            const unsigned* src = pb.pixels + static_cast<size_t>(picH_ - 1 - y) * picW_;
            for (unsigned x = 0; x < picW_; ++x) XPutPixel(image_, static_cast<int>(x), static_cast<int>(y), Pixel(src[x]));
        }
    }

    void Draw()
    {
        if (!dpy_) return;
        // Unsigned, so a window shorter than the strip must be caught before the subtraction
        // wraps.
        const unsigned pictureH = height_ > kStrip ? height_ - kStrip : 0;
        XSetForeground(dpy_, gc_, Pixel(0x202020));
        XFillRectangle(dpy_, win_, gc_, 0, 0, width_, height_);
        if (image_) {
            // The picture is not scaled: a small one is centred (100 in 360 starts at x = 130), a
            // large one is cropped to its top left part.
            const unsigned w = std::min(picW_, width_), h = std::min(picH_, pictureH);
            const int x = static_cast<int>((width_ - w) / 2), y = static_cast<int>((pictureH - h) / 2);
            XPutImage(dpy_, win_, gc_, image_, 0, 0, x, y, w, h);
        }
        // The bar across the strip, the status line on it.
        const int top = static_cast<int>(pictureH) + 6;
        const unsigned barW = width_ > 16 ? width_ - 16 : 0;
        XSetForeground(dpy_, gc_, Pixel(0x404040));
        XFillRectangle(dpy_, win_, gc_, 8, top, barW, kStrip - 12);
        XSetForeground(dpy_, gc_, Pixel(failed_ ? 0xA03030 : 0x3070C0));
        XFillRectangle(dpy_, win_, gc_, 8, top, barW * static_cast<unsigned>(std::clamp(percent_, 0, 100)) / 100,
                       kStrip - 12);
        XSetForeground(dpy_, gc_, Pixel(0xFFFFFF));
        XDrawString(dpy_, win_, gc_, 14, top + kStrip - 17, status_.c_str(), static_cast<int>(status_.size()));
        XFlush(dpy_);
    }

    // Handles what the server has sent; with wait, blocks for one event.
    void Pump(bool wait)
    {
        // XPeekEvent blocks without removing the event, so the loop below still handles it like
        // the others.
        if (wait && !XPending(dpy_)) {
            XEvent e;
            XPeekEvent(dpy_, &e);
        }
        bool redraw = false;
        while (XPending(dpy_)) {
            XEvent e;
            XNextEvent(dpy_, &e);
            switch (e.type) {
            case Expose:
                if (e.xexpose.count == 0) redraw = true;
                break;
            case ConfigureNotify:
                if (static_cast<unsigned>(e.xconfigure.width) != width_ ||
                    static_cast<unsigned>(e.xconfigure.height) != height_) {
                    width_ = static_cast<unsigned>(e.xconfigure.width);
                    height_ = static_cast<unsigned>(e.xconfigure.height);
                    redraw = true;
                }
                break;
            case KeyPress: {
                // Index 0 is the key without modifiers, so Shift+Q closes the window as well.
                const KeySym key = XLookupKeysym(&e.xkey, 0);
                if (key == XK_Escape || key == XK_q) closed_ = true;
                break;
            }
            case ClientMessage:
                if (static_cast<Atom>(e.xclient.data.l[0]) == deleteAtom_) closed_ = true;
                break;
            case DestroyNotify:
                closed_ = true;
                break;
            default:
                break;
            }
        }
        // One repaint after the queue is empty covers a whole burst of resize events.
        if (redraw && !closed_) Draw();
    }

    Display* dpy_ = nullptr;
    Visual* visual_ = nullptr;
    int depth_ = 24;
    int shift_[3] = {16, 8, 0};
    int bits_[3] = {8, 8, 8};
    Window win_ = 0;
    GC gc_ = nullptr;
    Atom deleteAtom_ = 0;
    XImage* image_ = nullptr;
    std::vector<uint32_t> data_;
    unsigned picW_ = 0, picH_ = 0;
    unsigned width_ = 0, height_ = 0;
    std::string title_, status_ = "Loading";
    const char* stage_ = nullptr;
    int percent_ = 0;
    bool failed_ = false;
    bool closed_ = false;
    Clock::time_point shown_{};
};

}  // namespace

// Null means no usable display, and main then falls back to the terminal. When Open() fails part
// way, the destructor releases what it had made.
std::unique_ptr<lumiview::Screen> lumiview::WindowScreen()
{
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) return nullptr;
    auto window = std::make_unique<MonitorWindow>();
    if (!window->Open()) return nullptr;
    return window;
}
