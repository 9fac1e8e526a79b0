// xshot OUT.bmp NAME: writes what the X server shows of the top-level window
// called NAME as a 24-bit BMP (bottom row first, rows padded to 4 bytes).
// The program test takes the running program's screen with it from outside,
// so the picture is the one a player sees, debug text included.
#include "xwindow.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

void Put(std::vector<uint8_t>& b, size_t at, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i) b[at + i] = uint8_t(v >> (8 * i));
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: xshot OUT.bmp WINDOW-NAME\n");
        return 2;
    }
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        std::fprintf(stderr, "xshot: no X display\n");
        return 1;
    }
    const Window w = FindByName(dpy, DefaultRootWindow(dpy), argv[2]);
    XWindowAttributes attr{};
    if (!w || !XGetWindowAttributes(dpy, w, &attr)) {
        std::fprintf(stderr, "xshot: no window called %s\n", argv[2]);
        return 1;
    }
    XImage* img = XGetImage(dpy, w, 0, 0, unsigned(attr.width), unsigned(attr.height), AllPlanes, ZPixmap);
    if (!img) {
        std::fprintf(stderr, "xshot: the window's image cannot be read\n");
        return 1;
    }
    const int width = attr.width, height = attr.height;
    const size_t row = (size_t(width) * 3 + 3) & ~size_t(3);
    std::vector<uint8_t> bmp(54 + row * size_t(height), 0);
    bmp[0] = 'B';
    bmp[1] = 'M';
    Put(bmp, 2, uint32_t(bmp.size()), 4);
    Put(bmp, 10, 54, 4);
    Put(bmp, 14, 40, 4);
    Put(bmp, 18, uint32_t(width), 4);
    Put(bmp, 22, uint32_t(height), 4);
    Put(bmp, 26, 1, 2);
    Put(bmp, 28, 24, 2);
    auto channel = [](unsigned long pixel, unsigned long mask) {
        if (!mask) return uint8_t(0);
        int shift = 0;
        while (!(mask & 1)) mask >>= 1, ++shift;
        return uint8_t(((pixel >> shift) & mask) * 255 / mask);
    };
    for (int y = 0; y < height; ++y) {
        uint8_t* out = bmp.data() + 54 + row * size_t(height - 1 - y);
        for (int x = 0; x < width; ++x) {
            const unsigned long p = XGetPixel(img, x, y);
            out[3 * x + 0] = channel(p, img->blue_mask);
            out[3 * x + 1] = channel(p, img->green_mask);
            out[3 * x + 2] = channel(p, img->red_mask);
        }
    }
    XDestroyImage(img);
    XCloseDisplay(dpy);
    FILE* f = std::fopen(argv[1], "wb");
    if (!f || std::fwrite(bmp.data(), 1, bmp.size(), f) != bmp.size() || std::fclose(f) != 0) {
        std::fprintf(stderr, "xshot: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
