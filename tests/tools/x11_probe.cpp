// x11_probe: stands in for a person in front of an X display. It finds a
// program's window, compares what the window shows with a picture, presses
// keys, resizes the window and asks it to close, as a window manager and a
// person would. Every step waits for a real condition (the window mapped,
// the pixels drawn) up to a generous limit; none sleeps a fixed time.
//
//   x11_probe STEP...
//     window PREFIX         wait for a mapped top-level window whose name
//                           begins with PREFIX; later steps act on it
//     expect PNG            wait until the window's top-left corner shows the
//                           picture, pixel for pixel
//     key KEYSYM            press and release the key (XTest), with the
//                           keyboard focus on the window
//     resize-by DX DY       make the window DX, DY pixels larger (negative:
//                           smaller) and wait for the new size
//     close                 send the window manager's close request
//     gone                  wait until the window no longer exists
//
// Exit status 0 when every step held; otherwise the failed step is named on
// standard error and the status is 1.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <poll.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/wingdi.h"

namespace {

constexpr int kLimitMs = 30000;

Display* g_dpy = nullptr;
Window g_window = 0;
bool g_gone = false;

int IgnoreErrors(Display*, XErrorEvent* e) {
  if (e->error_code == BadWindow) g_gone = true;
  return 0;
}

using Clock = std::chrono::steady_clock;

long ElapsedMs(Clock::time_point since) {
  return long(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
}

// Waits until an X event arrives or a little time passes, whichever comes
// first; the conditions are checked again after each wake-up.
void AwaitChange() {
  XSync(g_dpy, False);
  while (XPending(g_dpy)) {
    XEvent e;
    XNextEvent(g_dpy, &e);
  }
  pollfd fd{ConnectionNumber(g_dpy), POLLIN, 0};
  ::poll(&fd, 1, 20);
}

std::string NameOf(Window w) {
  char* name = nullptr;
  std::string result;
  if (XFetchName(g_dpy, w, &name) && name) result = name;
  if (name) XFree(name);
  return result;
}

Window FindWindow(const std::string& prefix) {
  Window root = DefaultRootWindow(g_dpy), parent = 0, *children = nullptr;
  unsigned count = 0;
  Window found = 0;
  if (!XQueryTree(g_dpy, root, &root, &parent, &children, &count)) return 0;
  for (unsigned i = 0; i < count && !found; ++i) {
    XWindowAttributes a{};
    if (!XGetWindowAttributes(g_dpy, children[i], &a) || a.map_state != IsViewable) continue;
    if (NameOf(children[i]).compare(0, prefix.size(), prefix) == 0) found = children[i];
  }
  if (children) XFree(children);
  return found;
}

bool StepWindow(const std::string& prefix) {
  const auto start = Clock::now();
  while (ElapsedMs(start) < kLimitMs) {
    if ((g_window = FindWindow(prefix))) {
      XSelectInput(g_dpy, g_window, StructureNotifyMask | ExposureMask);
      return true;
    }
    AwaitChange();
  }
  std::fprintf(stderr, "x11_probe: no window named \"%s...\" was mapped\n", prefix.c_str());
  return false;
}

struct Picture {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;  // 0x00RRGGBB
};

bool LoadPicture(const char* path, Picture& picture) {
  HBITMAP bitmap = qv::LoadBitmapFromPng(path);
  if (!bitmap) return false;
  int stride = 0;
  const BYTE* bits = qv::BitmapBits(bitmap, &picture.width, &picture.height, &stride);
  if (!bits) {
    DeleteObject(bitmap);
    return false;
  }
  picture.pixels.resize(size_t(picture.width) * size_t(picture.height));
  for (int y = 0; y < picture.height; ++y)
    std::memcpy(&picture.pixels[size_t(y) * size_t(picture.width)], bits + size_t(y) * size_t(stride),
                size_t(picture.width) * 4);
  for (uint32_t& p : picture.pixels) p &= 0xFFFFFF;
  DeleteObject(bitmap);
  return true;
}

// A channel of a pixel of the visual, as 8 bits.
uint32_t Channel(unsigned long pixel, unsigned long mask) {
  if (!mask) return 0;
  int shift = 0, bits = 0;
  while (!((mask >> shift) & 1)) ++shift;
  while ((mask >> (shift + bits)) & 1) ++bits;
  const uint32_t v = uint32_t((pixel & mask) >> shift);
  return bits >= 8 ? v >> (bits - 8) : v << (8 - bits);
}

// The number of pixels of the window's corner that differ from the picture;
// -1 when the window is smaller than the picture or cannot be read.
long Differences(const Picture& picture, int* firstX, int* firstY) {
  XWindowAttributes a{};
  if (!XGetWindowAttributes(g_dpy, g_window, &a) || a.width < picture.width || a.height < picture.height) return -1;
  XImage* image = XGetImage(g_dpy, g_window, 0, 0, unsigned(picture.width), unsigned(picture.height), AllPlanes,
                            ZPixmap);
  if (!image) return -1;
  long differing = 0;
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x) {
      const unsigned long p = XGetPixel(image, x, y);
      const uint32_t shown = Channel(p, a.visual->red_mask) << 16 | Channel(p, a.visual->green_mask) << 8 |
                             Channel(p, a.visual->blue_mask);
      if (shown != picture.pixels[size_t(y) * size_t(picture.width) + size_t(x)]) {
        if (!differing) {
          *firstX = x;
          *firstY = y;
        }
        ++differing;
      }
    }
  XDestroyImage(image);
  return differing;
}

bool StepExpect(const char* path) {
  Picture picture;
  if (!LoadPicture(path, picture)) {
    std::fprintf(stderr, "x11_probe: cannot read the picture %s\n", path);
    return false;
  }
  const auto start = Clock::now();
  long differing = -1;
  int x = 0, y = 0;
  while (ElapsedMs(start) < kLimitMs) {
    differing = Differences(picture, &x, &y);
    if (differing == 0) return true;
    AwaitChange();
  }
  if (differing < 0)
    std::fprintf(stderr, "x11_probe: the window is smaller than %s (%dx%d)\n", path, picture.width, picture.height);
  else
    std::fprintf(stderr, "x11_probe: %ld pixels differ from %s, the first at (%d, %d)\n", differing, path, x, y);
  return false;
}

bool StepKey(const char* name) {
  const KeySym keysym = XStringToKeysym(name);
  const KeyCode code = keysym == NoSymbol ? 0 : XKeysymToKeycode(g_dpy, keysym);
  if (!code) {
    std::fprintf(stderr, "x11_probe: no key %s\n", name);
    return false;
  }
  // A person clicks into the window first: the pointer over it and the
  // keyboard focus on it.
  XWindowAttributes a{};
  XGetWindowAttributes(g_dpy, g_window, &a);
  Window child = 0;
  int rx = 0, ry = 0;
  XTranslateCoordinates(g_dpy, g_window, DefaultRootWindow(g_dpy), a.width / 2, a.height / 2, &rx, &ry, &child);
  XTestFakeMotionEvent(g_dpy, -1, rx, ry, CurrentTime);
  XSetInputFocus(g_dpy, g_window, RevertToParent, CurrentTime);
  XTestFakeKeyEvent(g_dpy, code, True, CurrentTime);
  XTestFakeKeyEvent(g_dpy, code, False, CurrentTime);
  XSync(g_dpy, False);
  return true;
}

bool StepResizeBy(int dx, int dy) {
  XWindowAttributes a{};
  if (!XGetWindowAttributes(g_dpy, g_window, &a)) return false;
  const int width = a.width + dx, height = a.height + dy;
  if (width < 1 || height < 1) {
    std::fprintf(stderr, "x11_probe: cannot resize to %dx%d\n", width, height);
    return false;
  }
  XResizeWindow(g_dpy, g_window, unsigned(width), unsigned(height));
  const auto start = Clock::now();
  while (ElapsedMs(start) < kLimitMs) {
    if (XGetWindowAttributes(g_dpy, g_window, &a) && a.width == width && a.height == height) return true;
    AwaitChange();
  }
  std::fprintf(stderr, "x11_probe: the window did not take the size %dx%d\n", width, height);
  return false;
}

bool StepClose() {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = g_window;
  e.xclient.message_type = XInternAtom(g_dpy, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = long(XInternAtom(g_dpy, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(g_dpy, g_window, False, NoEventMask, &e);
  XSync(g_dpy, False);
  return true;
}

bool StepGone() {
  const auto start = Clock::now();
  while (ElapsedMs(start) < kLimitMs) {
    XWindowAttributes a{};
    g_gone = false;
    if (!XGetWindowAttributes(g_dpy, g_window, &a) || g_gone) return true;
    AwaitChange();
  }
  std::fprintf(stderr, "x11_probe: the window is still there\n");
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  g_dpy = XOpenDisplay(nullptr);
  if (!g_dpy) {
    std::fprintf(stderr, "x11_probe: cannot open the display\n");
    return 1;
  }
  XSetErrorHandler(IgnoreErrors);
  int event = 0, error = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(g_dpy, &event, &error, &major, &minor)) {
    std::fprintf(stderr, "x11_probe: the display has no XTest\n");
    return 1;
  }
  for (int i = 1; i < argc; ++i) {
    const std::string step = argv[i];
    auto arg = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    bool ok = false;
    if (step != "window" && !g_window) {
      std::fprintf(stderr, "x11_probe: %s before a window was found\n", step.c_str());
      return 1;
    }
    if (step == "window") {
      const char* prefix = arg();
      ok = prefix && StepWindow(prefix);
    } else if (step == "expect") {
      const char* path = arg();
      ok = path && StepExpect(path);
    } else if (step == "key") {
      const char* name = arg();
      ok = name && StepKey(name);
    } else if (step == "resize-by") {
      const char* dx = arg();
      const char* dy = arg();
      ok = dx && dy && StepResizeBy(std::atoi(dx), std::atoi(dy));
    } else if (step == "close") {
      ok = StepClose();
    } else if (step == "gone") {
      ok = StepGone();
    } else {
      std::fprintf(stderr, "x11_probe: unknown step %s\n", step.c_str());
    }
    if (!ok) {
      std::fprintf(stderr, "x11_probe: step %d (%s) failed\n", i, step.c_str());
      return 1;
    }
  }
  XCloseDisplay(g_dpy);
  return 0;
}
