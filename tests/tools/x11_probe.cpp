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
//     click X Y             press and release the left (right-click: the
//     right-click X Y       right) button at a point of the window
//     drag X Y X Y          press the left button at the first point, move
//                           to the second in steps, release it there
//     choose TEXT           wait for a pop-up menu showing an enabled item
//                           TEXT (as the menu gives it, "&" included) and
//                           click it; a command's menu must then go away
//     greyed TEXT           wait for a pop-up menu showing the item TEXT
//                           greyed
//     menu-gone             wait until no pop-up menu shows
//     clipboard-utf8 FILE   ask the CLIPBOARD selection for UTF8_STRING
//     clipboard-string FILE (STRING) until it holds exactly the bytes of
//                           FILE (texts in parts included)
//     clipboard-offers NAME ask CLIPBOARD for TARGETS until the list names
//                           the target NAME
//     clipboard-refuses NAME  ask CLIPBOARD for the target NAME and expect
//                           a refusal
//     clipboard-stall N     start N transfers of UTF8_STRING that must come
//                           in parts and never ask for a part (each from a
//                           window of its own, left for the owner to hold)
//     drop X Y FILE         drag the UTF-8 text of FILE from a window of
//                           the probe's own onto the window at a point, as
//                           another program does (XDND version 5): wait
//                           until the window accepts it there, drop it,
//                           answer the request for the text, and wait until
//                           the window says it took the drop
//     where-colour PNG RRGGBB  write "X Y", the middle of the pixels of the
//                           picture that have exactly the colour (a link
//                           drawn in the links colour), on standard
//                           output; needs no window
//
// Exit status 0 when every step held; otherwise the failed step is named on
// standard error and the status is 1.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <sstream>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/wingdi.h"
#include "tests/support/SelectionReply.h"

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

// With X11_PROBE_KEEP naming a file, a failed comparison leaves what the
// window showed there (binary PPM) for a person to look at.
void SaveWindowForInspection() {
  const char* keep = std::getenv("X11_PROBE_KEEP");
  XWindowAttributes a{};
  if (!keep || !*keep || !XGetWindowAttributes(g_dpy, g_window, &a)) return;
  XImage* image = XGetImage(g_dpy, g_window, 0, 0, unsigned(a.width), unsigned(a.height), AllPlanes, ZPixmap);
  if (!image) return;
  std::ofstream out(keep, std::ios::binary);
  out << "P6\n" << a.width << " " << a.height << "\n255\n";
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      const unsigned long p = XGetPixel(image, x, y);
      const char rgb[3] = {char(Channel(p, a.visual->red_mask)), char(Channel(p, a.visual->green_mask)),
                           char(Channel(p, a.visual->blue_mask))};
      out.write(rgb, 3);
    }
  XDestroyImage(image);
  std::fprintf(stderr, "x11_probe: the window's picture is in %s\n", keep);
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
  SaveWindowForInspection();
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

// ----- Pointer -----

void ClickAt(int rootX, int rootY, unsigned button) {
  XTestFakeMotionEvent(g_dpy, -1, rootX, rootY, CurrentTime);
  XTestFakeButtonEvent(g_dpy, button, True, CurrentTime);
  XTestFakeButtonEvent(g_dpy, button, False, CurrentTime);
  XSync(g_dpy, False);
}

bool StepClick(int x, int y, unsigned button) {
  Window child = 0;
  int rx = 0, ry = 0;
  if (!XTranslateCoordinates(g_dpy, g_window, DefaultRootWindow(g_dpy), x, y, &rx, &ry, &child)) return false;
  ClickAt(rx, ry, button);
  return true;
}

bool StepDrag(int x1, int y1, int x2, int y2) {
  Window child = 0;
  int rx = 0, ry = 0;
  if (!XTranslateCoordinates(g_dpy, g_window, DefaultRootWindow(g_dpy), x1, y1, &rx, &ry, &child)) return false;
  XTestFakeMotionEvent(g_dpy, -1, rx, ry, CurrentTime);
  XTestFakeButtonEvent(g_dpy, Button1, True, CurrentTime);
  const int steps = 8;
  for (int i = 1; i <= steps; ++i)
    XTestFakeMotionEvent(g_dpy, -1, rx + (x2 - x1) * i / steps, ry + (y2 - y1) * i / steps, CurrentTime);
  XTestFakeButtonEvent(g_dpy, Button1, False, CurrentTime);
  XSync(g_dpy, False);
  return true;
}

// ----- Pop-up menus: caption-less windows that describe their items -----

struct MenuItem {
  Window window = 0;
  int left = 0, top = 0, right = 0, bottom = 0;
  int flags = 0;  // 1 greyed, 2 opens a submenu
  std::string text;
};

std::vector<MenuItem> ShownMenuItems(int* menus) {
  std::vector<MenuItem> items;
  *menus = 0;
  const Atom described = XInternAtom(g_dpy, "_QV_MENU_ITEMS", False);
  Window root = DefaultRootWindow(g_dpy), parent = 0, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(g_dpy, root, &root, &parent, &children, &count)) return items;
  for (unsigned i = 0; i < count; ++i) {
    XWindowAttributes a{};
    if (!XGetWindowAttributes(g_dpy, children[i], &a) || a.map_state != IsViewable || !a.override_redirect) continue;
    Atom type = 0;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(g_dpy, children[i], described, 0, 1 << 20, False, AnyPropertyType, &type, &format, &n, &after,
                           &data) != Success ||
        !data) {
      continue;
    }
    ++*menus;
    std::istringstream lines(std::string(reinterpret_cast<char*>(data), n));
    XFree(data);
    for (std::string line; std::getline(lines, line);) {
      MenuItem item;
      item.window = children[i];
      std::istringstream fields(line);
      std::string id;
      if (!std::getline(fields, id, '\t')) continue;
      fields >> item.left >> item.top >> item.right >> item.bottom >> item.flags;
      fields.get();
      std::getline(fields, item.text);
      items.push_back(item);
    }
  }
  if (children) XFree(children);
  return items;
}

bool FindItem(const std::string& text, MenuItem* found) {
  int menus = 0;
  for (const MenuItem& item : ShownMenuItems(&menus))
    if (item.text == text) {
      *found = item;
      return true;
    }
  return false;
}

bool StepMenuGone() {
  const auto start = Clock::now();
  while (ElapsedMs(start) < kLimitMs) {
    int menus = 0;
    ShownMenuItems(&menus);
    if (menus == 0) return true;
    AwaitChange();
  }
  std::fprintf(stderr, "x11_probe: a pop-up menu is still shown\n");
  return false;
}

bool StepChoose(const std::string& text) {
  const auto start = Clock::now();
  MenuItem item;
  bool seen = false, enabled = false;
  while (!enabled && ElapsedMs(start) < kLimitMs) {
    if (FindItem(text, &item)) {
      seen = true;
      enabled = !(item.flags & 1);
    }
    if (!enabled) AwaitChange();
  }
  if (!enabled) {
    std::fprintf(stderr, "x11_probe: no pop-up menu shows %s item \"%s\"\n", seen ? "an enabled" : "an", text.c_str());
    return false;
  }
  Window child = 0;
  int rx = 0, ry = 0;
  XTranslateCoordinates(g_dpy, item.window, DefaultRootWindow(g_dpy), (item.left + item.right) / 2,
                        (item.top + item.bottom) / 2, &rx, &ry, &child);
  ClickAt(rx, ry, Button1);
  return (item.flags & 2) || StepMenuGone();
}

bool StepGreyed(const std::string& text) {
  const auto start = Clock::now();
  MenuItem item;
  while (ElapsedMs(start) < kLimitMs) {
    if (FindItem(text, &item) && (item.flags & 1)) return true;
    AwaitChange();
  }
  std::fprintf(stderr, "x11_probe: no pop-up menu shows the item \"%s\" greyed\n", text.c_str());
  return false;
}

// ----- The CLIPBOARD selection -----

// Waits for an event of the type on the window; false after the limit.
bool WaitForEvent(Window w, int type, XEvent* e, long limitMs) {
  const auto start = Clock::now();
  while (ElapsedMs(start) < limitMs) {
    XSync(g_dpy, False);
    if (XCheckTypedWindowEvent(g_dpy, w, type, e)) return true;
    pollfd fd{ConnectionNumber(g_dpy), POLLIN, 0};
    ::poll(&fd, 1, 20);
  }
  return false;
}

// One conversion of CLIPBOARD to the target: the bytes, read in parts when
// the owner sends them so; false when the owner refused or did not answer.
bool ConvertClipboard(Window w, Atom target, std::string* out) {
  const Atom clipboard = XInternAtom(g_dpy, "CLIPBOARD", False);
  const Atom property = XInternAtom(g_dpy, "_QV_PROBE_CLIPBOARD", False);
  const Atom incr = XInternAtom(g_dpy, "INCR", False);
  XDeleteProperty(g_dpy, w, property);
  XConvertSelection(g_dpy, clipboard, target, property, w, CurrentTime);
  XEvent e;
  if (!WaitForEvent(w, SelectionNotify, &e, 5000) || e.xselection.property == None) return false;
  auto take = [&](Atom* type, std::string* bytes) {
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(g_dpy, w, property, 0, 1 << 24, True, AnyPropertyType, type, &format, &n, &after, &data) !=
        Success)
      return false;
    if (data) {
      // Xlib hands 32-bit items over as longs.
      const size_t item = format == 32 ? sizeof(long) : size_t(format / 8);
      bytes->assign(reinterpret_cast<char*>(data), size_t(n) * item);
      XFree(data);
    }
    return true;
  };
  Atom type = 0;
  std::string bytes;
  if (!take(&type, &bytes)) return false;
  out->clear();
  if (type != incr) {
    *out = bytes;
    return true;
  }
  // In parts: each new value is the next part, an empty one the end.
  for (;;) {
    XEvent p;
    do {
      if (!WaitForEvent(w, PropertyNotify, &p, 5000)) return false;
    } while (p.xproperty.atom != property || p.xproperty.state != PropertyNewValue);
    std::string part;
    if (!take(&type, &part)) return false;
    if (part.empty()) return true;
    *out += part;
  }
}

// Windows of stalled transfers live until the probe ends.
std::vector<Window> g_stalled;

Window MakeRequestorWindow() {
  XSetWindowAttributes attributes{};
  attributes.event_mask = PropertyChangeMask;
  return XCreateWindow(g_dpy, DefaultRootWindow(g_dpy), -10, -10, 1, 1, 0, CopyFromParent, InputOnly, CopyFromParent,
                       CWEventMask, &attributes);
}

bool StepClipboardOffers(const char* name) {
  const Window w = MakeRequestorWindow();
  const Atom targets = XInternAtom(g_dpy, "TARGETS", False);
  const Atom wanted = XInternAtom(g_dpy, name, False);
  const auto start = Clock::now();
  bool offered = false;
  while (!offered && ElapsedMs(start) < kLimitMs) {
    std::string list;
    if (ConvertClipboard(w, targets, &list))
      for (size_t at = 0; at + sizeof(Atom) <= list.size() && !offered; at += sizeof(Atom)) {
        Atom atom = 0;
        std::memcpy(&atom, list.data() + at, sizeof(Atom));
        offered = atom == wanted;
      }
    if (!offered) AwaitChange();
  }
  XDestroyWindow(g_dpy, w);
  if (!offered) std::fprintf(stderr, "x11_probe: CLIPBOARD does not offer %s\n", name);
  return offered;
}

bool StepClipboardRefuses(const char* name) {
  const Window w = MakeRequestorWindow();
  std::string got;
  const bool answered = ConvertClipboard(w, XInternAtom(g_dpy, name, False), &got);
  XDestroyWindow(g_dpy, w);
  if (answered) std::fprintf(stderr, "x11_probe: CLIPBOARD answered %s with %zu bytes\n", name, got.size());
  return !answered;
}

bool StepClipboardStall(int count) {
  const Atom clipboard = XInternAtom(g_dpy, "CLIPBOARD", False);
  const Atom property = XInternAtom(g_dpy, "_QV_PROBE_STALLED", False);
  const Atom target = XInternAtom(g_dpy, "UTF8_STRING", False);
  const Atom incr = XInternAtom(g_dpy, "INCR", False);
  for (int i = 0; i < count; ++i) {
    const Window w = MakeRequestorWindow();
    g_stalled.push_back(w);
    XConvertSelection(g_dpy, clipboard, target, property, w, CurrentTime);
    XEvent e;
    if (!WaitForEvent(w, SelectionNotify, &e, 5000) || e.xselection.property == None) {
      std::fprintf(stderr, "x11_probe: stalled transfer %d was not started\n", i + 1);
      return false;
    }
    Atom type = 0;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    // Read without deleting: the owner waits for a deletion that never
    // comes.
    XGetWindowProperty(g_dpy, w, property, 0, 1, False, AnyPropertyType, &type, &format, &n, &after, &data);
    if (data) XFree(data);
    if (type != incr) {
      std::fprintf(stderr, "x11_probe: transfer %d did not come in parts\n", i + 1);
      return false;
    }
  }
  return true;
}

bool StepClipboard(const char* targetName, const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "x11_probe: cannot read %s\n", path);
    return false;
  }
  const std::string expected((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const Window w = MakeRequestorWindow();
  const Atom target = XInternAtom(g_dpy, targetName, False);
  const auto start = Clock::now();
  std::string got;
  bool answered = false;
  while (ElapsedMs(start) < kLimitMs) {
    answered = ConvertClipboard(w, target, &got);
    if (answered && got == expected) break;
    AwaitChange();
  }
  XDestroyWindow(g_dpy, w);
  if (answered && got == expected) return true;
  size_t at = 0;
  while (at < got.size() && at < expected.size() && got[at] == expected[at]) ++at;
  std::fprintf(stderr, "x11_probe: CLIPBOARD as %s %s: %zu bytes, %zu expected, first difference at %zu\n",
               targetName, answered ? "differs" : "was not given", got.size(), expected.size(), at);
  return false;
}

// The middle of the bounding box of the picture's pixels of the colour.
bool StepWhereColour(const char* path, const char* colour) {
  char* end = nullptr;
  const unsigned long wanted = std::strtoul(colour, &end, 16);
  Picture picture;
  if (!end || *end || std::strlen(colour) != 6 || !LoadPicture(path, picture)) {
    std::fprintf(stderr, "x11_probe: where-colour takes a PNG file and RRGGBB\n");
    return false;
  }
  int left = picture.width, top = picture.height, right = -1, bottom = -1;
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x)
      if (picture.pixels[size_t(y) * size_t(picture.width) + size_t(x)] == wanted) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  if (right < 0) {
    std::fprintf(stderr, "x11_probe: no pixel of %s in %s\n", colour, path);
    return false;
  }
  std::printf("%d %d\n", (left + right) / 2, (top + bottom) / 2);
  std::fflush(stdout);
  return true;
}

}  // namespace

// ----- Drops -----

bool StepDrop(int x, int y, const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "x11_probe: cannot read %s\n", path);
    return false;
  }
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto atom = [](const char* name) { return XInternAtom(g_dpy, name, False); };
  const Atom selection = atom("XdndSelection"), utf8 = atom("UTF8_STRING"), copy = atom("XdndActionCopy");
  const Window root = DefaultRootWindow(g_dpy);
  Window child = 0;
  int rx = 0, ry = 0;
  if (!XTranslateCoordinates(g_dpy, g_window, root, x, y, &rx, &ry, &child)) return false;
  const Window source = XCreateSimpleWindow(g_dpy, root, 0, 0, 1, 1, 0, 0, 0);
  XSetSelectionOwner(g_dpy, selection, source, CurrentTime);
  auto send = [&](const char* type, long l1, long l2, long l3, long l4) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = g_window;
    e.xclient.message_type = atom(type);
    e.xclient.format = 32;
    const long l[5] = {long(source), l1, l2, l3, l4};
    for (int i = 0; i < 5; ++i) e.xclient.data.l[i] = l[i];
    XSendEvent(g_dpy, g_window, False, NoEventMask, &e);
    XSync(g_dpy, False);
  };
  // The answer of the window to the source, or false after the limit.
  auto answer = [&](const char* type, XEvent* e) {
    const auto start = Clock::now();
    while (ElapsedMs(start) < kLimitMs) {
      XSync(g_dpy, False);
      if (XCheckTypedWindowEvent(g_dpy, source, SelectionRequest, e)) {
        const XSelectionRequestEvent& r = e->xselectionrequest;
        XChangeProperty(g_dpy, r.requestor, r.property, r.target, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(text.data()), int(text.size()));
        qvtest::AnswerSelectionRequest(g_dpy, r, r.property);
        continue;
      }
      if (XCheckTypedWindowEvent(g_dpy, source, ClientMessage, e) && e->xclient.message_type == atom(type)) return true;
      pollfd fd{ConnectionNumber(g_dpy), POLLIN, 0};
      ::poll(&fd, 1, 20);
    }
    std::fprintf(stderr, "x11_probe: the window sent no %s\n", type);
    return false;
  };
  XEvent e;
  send("XdndEnter", 5L << 24, long(utf8), long(XA_STRING), 0);
  send("XdndPosition", 0, (long(rx) << 16) | long(ry), CurrentTime, long(copy));
  bool ok = answer("XdndStatus", &e);
  if (ok && !(e.xclient.data.l[1] & 1)) {
    std::fprintf(stderr, "x11_probe: the window refused the drag at (%d, %d)\n", x, y);
    send("XdndLeave", 0, 0, 0, 0);
    ok = false;
  }
  if (ok) {
    send("XdndDrop", 0, CurrentTime, 0, 0);
    ok = answer("XdndFinished", &e);
    if (ok && !(e.xclient.data.l[1] & 1)) {
      std::fprintf(stderr, "x11_probe: the window did not take the drop\n");
      ok = false;
    }
  }
  XDestroyWindow(g_dpy, source);
  XSync(g_dpy, False);
  return ok;
}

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
    if (step == "where-colour") {
      const char* path = arg();
      const char* colour = arg();
      if (!path || !colour || !StepWhereColour(path, colour)) {
        std::fprintf(stderr, "x11_probe: step %d (%s) failed\n", i, step.c_str());
        return 1;
      }
      continue;
    }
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
    } else if (step == "click" || step == "right-click") {
      const char* x = arg();
      const char* y = arg();
      ok = x && y && StepClick(std::atoi(x), std::atoi(y), step == "click" ? Button1 : Button3);
    } else if (step == "drag") {
      const char* v[4] = {arg(), arg(), arg(), arg()};
      ok = v[0] && v[1] && v[2] && v[3] &&
           StepDrag(std::atoi(v[0]), std::atoi(v[1]), std::atoi(v[2]), std::atoi(v[3]));
    } else if (step == "choose") {
      const char* text = arg();
      ok = text && StepChoose(text);
    } else if (step == "greyed") {
      const char* text = arg();
      ok = text && StepGreyed(text);
    } else if (step == "menu-gone") {
      ok = StepMenuGone();
    } else if (step == "clipboard-offers") {
      const char* name = arg();
      ok = name && StepClipboardOffers(name);
    } else if (step == "clipboard-refuses") {
      const char* name = arg();
      ok = name && StepClipboardRefuses(name);
    } else if (step == "clipboard-stall") {
      const char* count = arg();
      ok = count && StepClipboardStall(std::atoi(count));
    } else if (step == "clipboard-utf8" || step == "clipboard-string") {
      const char* path = arg();
      ok = path && StepClipboard(step == "clipboard-utf8" ? "UTF8_STRING" : "STRING", path);
    } else if (step == "drop") {
      const char* x = arg();
      const char* y = arg();
      const char* path = arg();
      ok = x && y && path && StepDrop(std::atoi(x), std::atoi(y), path);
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
