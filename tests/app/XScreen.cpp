/*
 * Grabs the root window's pixels over an Xlib connection that Open makes and the destructor
 * closes, so an object holds a live display for its whole life.
 */
#include "XScreen.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

std::unique_ptr<XScreen> XScreen::Open(const std::string& displayName) {
  Display* d = XOpenDisplay(displayName.c_str());
  if (!d) return nullptr;
  std::unique_ptr<XScreen> s(new XScreen());
  s->display = d;
  return s;
}

XScreen::~XScreen() {
  if (display) XCloseDisplay(static_cast<Display*>(display));
}

bool XScreen::Grab(int width, int height, std::vector<uint8_t>& rgb) {
  Display* d = static_cast<Display*>(display);
  XImage* img = XGetImage(d, DefaultRootWindow(d), 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
  if (!img) return false;
  rgb.resize(size_t(width) * size_t(height) * 3);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // Relies on a 0xRRGGBB pixel layout: 0xFF8000 gives the bytes 255, 128, 0. The image belongs
      // to this call, hence XDestroyImage before returning.
      const unsigned long p = XGetPixel(img, x, y);
      uint8_t* o = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
      o[0] = uint8_t((p >> 16) & 255);
      o[1] = uint8_t((p >> 8) & 255);
      o[2] = uint8_t(p & 255);
    }
  XDestroyImage(img);
  return true;
}
