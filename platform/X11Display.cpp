// Presentation on an X display. Each top-level window that is shown gets
// an X window the size of its client area; the window manager draws the
// frame. The layer keeps drawing into the window's own pixels as it does
// headless; what was drawn is sent to the X window whenever the queue runs
// dry, so what the display shows is exactly what a headless screenshot
// holds. X events become the layer's messages: exposure repaints, a new
// size moves the window's rectangle (WM_SIZE follows), the pointer and the
// buttons become mouse messages in the window under the pointer, keys
// become WM_KEYDOWN, WM_CHAR (in Windows-1252) and WM_KEYUP for the focus
// window (with Alt the WM_SYS... forms), and the window manager's close
// request becomes SC_CLOSE.
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/CodePage.h"
#include "platform/CursorResources.h"
#include "platform/WindowInternal.h"
#include "platform/WindowLayer.h"
#include "platform/XdndReceiver.h"

// Xlib last: its macros (FillSolid, None, ...) would clash with the layer's names.
#define XK_PUBLISHING
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/keysym.h>

namespace qv::win::x11 {
namespace {

struct Presented {
  ::Window xwin = 0;
  int width = 0;
  int height = 0;
  // A pop-up without caption (a tooltip): placed by the layer itself, past
  // the window manager, and never given the keyboard.
  bool popup = false;
  int x = 0;
  int y = 0;
  bool dirty = true;
  HWND lastFocus = nullptr;
  bool dropAware = false;  // announces that other programs may drop on it
};

// A text sent in parts (the INCR protocol): the requestor deletes the
// property to ask for the next part.
struct Transfer {
  ::Window requestor = 0;
  Atom property = 0;
  Atom type = 0;
  std::string data;
  size_t sent = 0;
};

// The CLIPBOARD selection, held by a window of its own while the clipboard
// has text.
struct ClipboardSelection {
  ::Window window = 0;
  bool owned = false;
  Time since = CurrentTime;
  Atom clipboard = 0, targets = 0, text = 0, timestamp = 0, incr = 0, multiple = 0, stamp = 0;
  std::vector<Transfer> transfers;
};

// Drags from other programs: the protocol's atoms, and the window that
// receives the dragged data (a fresh one for each drop, so that nothing a
// source of an earlier drop still writes reaches a later one).
struct DragAtoms {
  Atom aware = 0, enter = 0, position = 0, status = 0, leave = 0, drop = 0, finished = 0, selection = 0,
       typeList = 0, actionCopy = 0, data = 0, incr = 0, utf8Mime = 0, plain = 0;
};

struct DragState {
  DragAtoms atoms;
  ::Window dataWindow = 0;
  bool requested = false;  // the data was asked for and has not come
  bool inParts = false;    // it comes in parts (INCR)
  ::Window watched = 0;    // the source's window, watched for its end
  bool announce = true;    // the windows' announcements need a look
  std::unique_ptr<xdnd::Peer> peer;
  std::unique_ptr<xdnd::Receiver> receiver;
};

struct DisplayState {
  Display* dpy = nullptr;
  int screen = 0;
  Visual* visual = nullptr;
  int depth = 0;
  bool direct = false;  // the visual takes the surface's pixels as they are
  int redShift = 0, greenShift = 0, blueShift = 0;
  int redBits = 0, greenBits = 0, blueBits = 0;
  Atom wmProtocols = 0, wmDeleteWindow = 0, netWmName = 0, utf8String = 0;
  std::map<HWND, Presented> windows;
  std::map<::Window, HWND> byX;
  std::map<unsigned, Cursor> cursors;
  HCURSOR cursor = nullptr;
  bool applyingConfigure = false;
  HWND grabbed = nullptr;  // the window holding the pointer and the keyboard
  ClipboardSelection clipboard;
  DragState drag;
};

DisplayState& D() {
  static DisplayState state;
  return state;
}

// Errors for windows that went away meanwhile are expected; none of them
// stops the program.
int IgnoreError(Display*, XErrorEvent*) { return 0; }

void MaskShift(unsigned long mask, int* shift, int* bits) {
  *shift = 0;
  *bits = 0;
  if (!mask) return;
  while (!(mask & 1)) {
    mask >>= 1;
    ++*shift;
  }
  while (mask & 1) {
    mask >>= 1;
    ++*bits;
  }
}

// The window's text in Windows-1252, as UTF-8 for the window manager.
std::string TitleOf(HWND top) {
  char text[512];
  const int n = GetWindowText(top, text, sizeof text);
  return Cp1252ToUtf8(std::string_view(text, size_t(std::max(n, 0))));
}

void SetTitle(HWND top, ::Window xwin) {
  DisplayState& d = D();
  const std::string title = TitleOf(top);
  XChangeProperty(d.dpy, xwin, d.netWmName, d.utf8String, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(title.data()), int(title.size()));
  // The older property holds Latin-1: the code page's own bytes, less the
  // block Latin-1 leaves to controls.
  char text[512];
  const int n = GetWindowText(top, text, sizeof text);
  const std::string latin1 = Cp1252ToLatin1(std::string_view(text, size_t(std::max(n, 0))));
  XChangeProperty(d.dpy, xwin, XA_WM_NAME, XA_STRING, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(latin1.data()), int(latin1.size()));
}

unsigned ShapeOfCursor(HCURSOR cursor) {
  switch (PointerShapeOf(cursor)) {
    case PointerShape::kIBeam:
      return XC_xterm;
    case PointerShape::kWait:
      return XC_watch;
    case PointerShape::kCross:
      return XC_crosshair;
    case PointerShape::kHand:
      return XC_hand2;
    case PointerShape::kArrow:
      break;
  }
  return XC_left_ptr;
}

Cursor XCursorFor(HCURSOR cursor) {
  DisplayState& d = D();
  if (!cursor) return None;
  const unsigned shape = ShapeOfCursor(cursor);
  Cursor& c = d.cursors[shape];
  if (!c) c = XCreateFontCursor(d.dpy, shape);
  return c;
}

void PutPixels(HWND top, Presented& p) {
  DisplayState& d = D();
  Window* w = Find(top);
  int width = 0, height = 0, stride = 0;
  unsigned char* pixels = w ? TopLevelPixels(top, &width, &height, &stride) : nullptr;
  if (!pixels) return;
  const RECT in = NonClientInsets(w->style, w->exStyle);
  const int cw = std::min<int>(p.width, width - in.left);
  const int ch = std::min<int>(p.height, height - in.top);
  if (cw <= 0 || ch <= 0) return;
  unsigned char* origin = pixels + in.top * stride + in.left * 4;
  GC gc = DefaultGC(d.dpy, d.screen);
  if (d.direct) {
    XImage* image = XCreateImage(d.dpy, d.visual, unsigned(d.depth), ZPixmap, 0, reinterpret_cast<char*>(origin),
                                 unsigned(cw), unsigned(ch), 32, stride);
    if (!image) return;
    // The surface holds native 32-bit words 0x00RRGGBB.
    image->byte_order = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? LSBFirst : MSBFirst;
    XPutImage(d.dpy, p.xwin, gc, image, 0, 0, 0, 0, unsigned(cw), unsigned(ch));
    image->data = nullptr;
    XDestroyImage(image);
  } else {
    XImage* image = XCreateImage(d.dpy, d.visual, unsigned(d.depth), ZPixmap, 0, nullptr, unsigned(cw), unsigned(ch),
                                 32, 0);
    if (!image) return;
    image->data = static_cast<char*>(std::malloc(size_t(image->bytes_per_line) * size_t(ch)));
    if (!image->data) {
      XDestroyImage(image);
      return;
    }
    auto scale = [](uint32_t v, int bits) { return bits >= 8 ? v << (bits - 8) : v >> (8 - bits); };
    for (int y = 0; y < ch; ++y) {
      const auto* row = reinterpret_cast<const uint32_t*>(origin + y * stride);
      for (int x = 0; x < cw; ++x) {
        const uint32_t v = row[x];
        const unsigned long pixel = (scale((v >> 16) & 0xFF, d.redBits) << d.redShift) |
                                    (scale((v >> 8) & 0xFF, d.greenBits) << d.greenShift) |
                                    (scale(v & 0xFF, d.blueBits) << d.blueShift);
        XPutPixel(image, x, y, pixel);
      }
    }
    XPutImage(d.dpy, p.xwin, gc, image, 0, 0, 0, 0, unsigned(cw), unsigned(ch));
    XDestroyImage(image);
  }
  p.dirty = false;
}

// Top-level windows that hold a window with a drop target announce that
// other programs may drop on them (XdndAware, our version); the others
// take the announcement back.
void AnnounceDropTargets() {
  DisplayState& d = D();
  if (!d.drag.announce) return;
  d.drag.announce = false;
  std::vector<HWND> tops;
  for (HWND hwnd : DropTargetWindows()) tops.push_back(GetAncestor(hwnd, GA_ROOT));
  std::sort(tops.begin(), tops.end());
  for (auto& [top, p] : d.windows) {
    const bool aware = !p.popup && std::binary_search(tops.begin(), tops.end(), top);
    if (aware == p.dropAware) continue;
    p.dropAware = aware;
    if (!aware) {
      XDeleteProperty(d.dpy, p.xwin, d.drag.atoms.aware);
      continue;
    }
    const long version = xdnd::kVersion;
    XChangeProperty(d.dpy, p.xwin, d.drag.atoms.aware, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&version), 1);
  }
}

void Flush() {
  DisplayState& d = D();
  AnnounceDropTargets();
  for (auto& [top, p] : d.windows)
    if (p.dirty) PutPixels(top, p);
  XFlush(d.dpy);
}

// ----- Drags from other programs -----

bool IsOwnWindow(::Window w) {
  DisplayState& d = D();
  return d.byX.count(w) || w == d.clipboard.window || w == d.drag.dataWindow || w == RootWindow(d.dpy, d.screen);
}

void SendClientMessage(::Window to, Atom type, const long (&l)[5]) {
  DisplayState& d = D();
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.display = d.dpy;
  e.xclient.window = to;
  e.xclient.message_type = type;
  e.xclient.format = 32;
  for (int i = 0; i < 5; ++i) e.xclient.data.l[i] = l[i];
  XSendEvent(d.dpy, to, False, NoEventMask, &e);
  XFlush(d.dpy);
}

void DropDataWindow() {
  DisplayState& d = D();
  if (d.drag.dataWindow) XDestroyWindow(d.dpy, d.drag.dataWindow);
  d.drag.dataWindow = 0;
  d.drag.requested = false;
  d.drag.inParts = false;
}

class DisplayPeer : public xdnd::Peer {
 public:
  void SendStatus(xdnd::XId source, xdnd::XId target, bool accept) override {
    const DragAtoms& a = D().drag.atoms;
    // Bit 1: every move wants a position message (no quiet rectangle).
    SendClientMessage(source, a.status,
                      {long(target), accept ? 3L : 2L, 0, 0, accept ? long(a.actionCopy) : long(None)});
  }

  void SendFinished(xdnd::XId source, xdnd::XId target, int version, bool accepted) override {
    const DragAtoms& a = D().drag.atoms;
    const bool verdict = version >= 5 && accepted;
    SendClientMessage(source, a.finished,
                      {long(target), verdict ? 1L : 0L, verdict ? long(a.actionCopy) : long(None), 0, 0});
  }

  void RequestData(xdnd::XId type, xdnd::XId time) override {
    DisplayState& d = D();
    DropDataWindow();
    XSetWindowAttributes attributes{};
    attributes.event_mask = PropertyChangeMask;
    d.drag.dataWindow = XCreateWindow(d.dpy, RootWindow(d.dpy, d.screen), -10, -10, 1, 1, 0, CopyFromParent,
                                      InputOnly, CopyFromParent, CWEventMask, &attributes);
    if (!d.drag.dataWindow) {
      d.drag.receiver->DataFailed();
      return;
    }
    d.drag.requested = true;
    XConvertSelection(d.dpy, d.drag.atoms.selection, Atom(type), d.drag.atoms.data, d.drag.dataWindow,
                      time ? Time(time) : CurrentTime);
    XFlush(d.dpy);
  }

  void StopData() override { DropDataWindow(); }

  void WatchSource(xdnd::XId source, bool watch) override {
    DisplayState& d = D();
    const auto w = ::Window(source);
    // Our own windows keep the events they ask for.
    if (IsOwnWindow(w)) return;
    XWindowAttributes a{};
    if (!XGetWindowAttributes(d.dpy, w, &a)) {
      d.drag.watched = 0;
      return;
    }
    XSelectInput(d.dpy, w, watch ? a.your_event_mask | StructureNotifyMask : a.your_event_mask & ~StructureNotifyMask);
    d.drag.watched = watch ? w : 0;
  }
};

// The types of a source that offers more than three, from its list; the
// first 4096 are looked at.
std::vector<xdnd::XId> OfferedTypes(::Window source) {
  DisplayState& d = D();
  std::vector<xdnd::XId> types;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* value = nullptr;
  if (XGetWindowProperty(d.dpy, source, d.drag.atoms.typeList, 0, 4096, False, XA_ATOM, &type, &format, &count,
                         &after, &value) != Success)
    return types;
  if (value && type == XA_ATOM && format == 32) {
    const auto* atoms = reinterpret_cast<const unsigned long*>(value);
    types.assign(atoms, atoms + count);
  }
  if (value) XFree(value);
  return types;
}

// A message of a source dragging over our window; false for other messages.
bool DragMessage(const XClientMessageEvent& m, HWND top, ::Window xwin) {
  DisplayState& d = D();
  const DragAtoms& a = d.drag.atoms;
  xdnd::Receiver* receiver = d.drag.receiver.get();
  if (!receiver || m.format != 32) return false;
  const auto type = Atom(m.message_type);
  const auto source = xdnd::XId(m.data.l[0]);
  if (type == a.enter) {
    const auto flags = static_cast<unsigned long>(m.data.l[1]);
    std::vector<xdnd::XId> offered;
    if (flags & 1) {
      offered = OfferedTypes(::Window(source));
    } else {
      for (int i = 2; i < 5; ++i)
        if (m.data.l[i]) offered.push_back(xdnd::XId(m.data.l[i]));
    }
    receiver->Enter(xwin, source, int((flags >> 24) & 0xFF), offered);
    return true;
  }
  if (type == a.position) {
    const auto packed = static_cast<unsigned long>(m.data.l[2]);
    int x = 0, y = 0;
    ::Window child = 0;
    RECT client{};
    GetClientRect(top, &client);
    // A position outside the window (which no source over it sends) finds
    // no target.
    const bool inside = XTranslateCoordinates(d.dpy, RootWindow(d.dpy, d.screen), xwin, int((packed >> 16) & 0xFFFF),
                                              int(packed & 0xFFFF), &x, &y, &child) &&
                        x >= 0 && y >= 0 && x < client.right && y < client.bottom;
    POINT screen{x, y};
    ClientToScreen(top, &screen);
    receiver->Position(xwin, inside ? top : nullptr, source, screen);
    return true;
  }
  if (type == a.leave) {
    receiver->Leave(source);
    return true;
  }
  if (type == a.drop) {
    receiver->Drop(xwin, source, xdnd::XId(m.data.l[2]), GetTickCount());
    return true;
  }
  return false;
}

// Reads the data property of the drop window and deletes it (which asks
// a source sending in parts for the next); false when it holds no text
// the drop may take, whose size is looked at before its bytes are read.
bool TakeDataProperty(Atom* type, std::string* bytes) {
  DisplayState& d = D();
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* value = nullptr;
  if (XGetWindowProperty(d.dpy, d.drag.dataWindow, d.drag.atoms.data, 0, 0, False, AnyPropertyType, type, &format,
                         &count, &after, &value) != Success)
    return false;
  if (value) XFree(value);
  value = nullptr;
  if (*type == None) return false;
  if (after > d.drag.receiver->BytesAllowed()) return false;
  const bool parts = *type == d.drag.atoms.incr;
  const long length = long(std::min<unsigned long>((after + 3) / 4, 0x7FFFFFFF));
  if (XGetWindowProperty(d.dpy, d.drag.dataWindow, d.drag.atoms.data, 0, length, True, AnyPropertyType, type,
                         &format, &count, &after, &value) != Success)
    return false;
  bool text = format == 8 && after == 0;
  if (text && value) bytes->assign(reinterpret_cast<const char*>(value), count);
  if (value) XFree(value);
  return text || parts;
}

// The events of a drop's data and of its source's window; false for others.
bool DragEvent(XEvent& e) {
  DisplayState& d = D();
  DragState& g = d.drag;
  if (!g.receiver) return false;
  if (e.type == DestroyNotify && g.watched && e.xdestroywindow.window == g.watched) {
    g.watched = 0;
    g.receiver->SourceGone(e.xdestroywindow.window);
    return true;
  }
  if (!g.dataWindow) return false;
  if (e.type == SelectionNotify && e.xselection.requestor == g.dataWindow) {
    if (!g.requested || e.xselection.selection != g.atoms.selection) return true;
    g.requested = false;
    Atom type = None;
    std::string bytes;
    if (e.xselection.property == None || !TakeDataProperty(&type, &bytes)) {
      g.receiver->DataFailed();
    } else if (type == g.atoms.incr) {
      // The reading deleted the property: the source sends the first part.
      g.inParts = true;
    } else if (g.receiver->Data(bytes, GetTickCount())) {
      g.receiver->DataEnd();
    }
    if (d.dpy) XFlush(d.dpy);
    return true;
  }
  if (e.type == PropertyNotify && e.xproperty.window == g.dataWindow) {
    if (!g.inParts || e.xproperty.atom != g.atoms.data || e.xproperty.state != PropertyNewValue) return true;
    Atom type = None;
    std::string bytes;
    if (!TakeDataProperty(&type, &bytes) || type == g.atoms.incr) {
      g.receiver->DataFailed();
    } else if (bytes.empty()) {
      g.receiver->DataEnd();
    } else {
      g.receiver->Data(bytes, GetTickCount());
    }
    if (d.dpy) XFlush(d.dpy);
    return true;
  }
  return false;
}

UINT KeyFlags(unsigned state) {
  UINT keys = 0;
  if (state & ShiftMask) keys |= MK_SHIFT;
  if (state & ControlMask) keys |= MK_CONTROL;
  if (state & Button1Mask) keys |= MK_LBUTTON;
  if (state & Button2Mask) keys |= MK_MBUTTON;
  if (state & Button3Mask) keys |= MK_RBUTTON;
  return keys;
}

struct KeyName {
  KeySym keysym;
  UINT vk;
};

const KeyName kKeys[] = {
    {XK_BackSpace, VK_BACK},  {XK_Tab, VK_TAB},           {XK_ISO_Left_Tab, VK_TAB},  {XK_Return, VK_RETURN},
    {XK_KP_Enter, VK_RETURN}, {XK_Shift_L, VK_SHIFT},     {XK_Shift_R, VK_SHIFT},     {XK_Control_L, VK_CONTROL},
    {XK_Control_R, VK_CONTROL}, {XK_Alt_L, VK_MENU},      {XK_Alt_R, VK_MENU},        {XK_Pause, VK_PAUSE},
    {XK_Caps_Lock, VK_CAPITAL}, {XK_Escape, VK_ESCAPE},   {XK_space, VK_SPACE},       {XK_Prior, VK_PRIOR},
    {XK_KP_Prior, VK_PRIOR},  {XK_Next, VK_NEXT},         {XK_KP_Next, VK_NEXT},      {XK_End, VK_END},
    {XK_KP_End, VK_END},      {XK_Home, VK_HOME},         {XK_KP_Home, VK_HOME},      {XK_Left, VK_LEFT},
    {XK_KP_Left, VK_LEFT},    {XK_Up, VK_UP},             {XK_KP_Up, VK_UP},          {XK_Right, VK_RIGHT},
    {XK_KP_Right, VK_RIGHT},  {XK_Down, VK_DOWN},         {XK_KP_Down, VK_DOWN},      {XK_Insert, VK_INSERT},
    {XK_KP_Insert, VK_INSERT}, {XK_Delete, VK_DELETE},    {XK_KP_Delete, VK_DELETE},  {XK_KP_Multiply, VK_MULTIPLY},
    {XK_KP_Add, VK_ADD},      {XK_KP_Subtract, VK_SUBTRACT}, {XK_KP_Decimal, VK_DECIMAL}, {XK_KP_Divide, VK_DIVIDE},
    {XK_Num_Lock, VK_NUMLOCK}, {XK_Scroll_Lock, VK_SCROLL},
};

// The virtual key of a key: letters and digits are their capital ASCII
// codes, the keypad's digits the numpad keys, F1 to F24 in a row.
UINT VirtualKey(KeySym keysym) {
  if (keysym >= XK_a && keysym <= XK_z) return UINT('A' + (keysym - XK_a));
  if (keysym >= XK_A && keysym <= XK_Z) return UINT('A' + (keysym - XK_A));
  if (keysym >= XK_0 && keysym <= XK_9) return UINT('0' + (keysym - XK_0));
  if (keysym >= XK_KP_0 && keysym <= XK_KP_9) return UINT(VK_NUMPAD0 + (keysym - XK_KP_0));
  if (keysym >= XK_F1 && keysym <= XK_F24) return UINT(VK_F1 + (keysym - XK_F1));
  for (const KeyName& k : kKeys)
    if (k.keysym == keysym) return k.vk;
  return 0;
}

// The characters Windows-1252 has beyond Latin-1, as the keyboard gives them.
struct KeyChar {
  KeySym keysym;
  uint32_t unicode;
};
const KeyChar kKeyChars[] = {
    {XK_EuroSign, 0x20AC},          {XK_Scaron, 0x0160},          {XK_scaron, 0x0161},
    {XK_Zcaron, 0x017D},            {XK_zcaron, 0x017E},          {XK_OE, 0x0152},
    {XK_oe, 0x0153},                {XK_Ydiaeresis, 0x0178},      {XK_emdash, 0x2014},
    {XK_endash, 0x2013},            {XK_ellipsis, 0x2026},        {XK_leftsinglequotemark, 0x2018},
    {XK_rightsinglequotemark, 0x2019}, {XK_leftdoublequotemark, 0x201C}, {XK_rightdoublequotemark, 0x201D},
    {XK_singlelowquotemark, 0x201A}, {XK_doublelowquotemark, 0x201E}, {XK_dagger, 0x2020},
    {XK_doubledagger, 0x2021},      {XK_permille, 0x2030},        {XK_trademark, 0x2122},
    {XK_enfilledcircbullet, 0x2022},
};

// The Windows-1252 character a key press types, or -1 for none.
int TypedCharacter(XKeyEvent* event, KeySym* keysym) {
  char text[8];
  const int n = XLookupString(event, text, sizeof text, keysym, nullptr);
  if (*keysym == XK_Delete || *keysym == XK_KP_Delete) return -1;
  // The keyboard translation gives Ctrl+Return a line feed, which is what
  // windows wait for (an input box commits on it); X gives a return.
  if ((*keysym == XK_Return || *keysym == XK_KP_Enter) && (event->state & ControlMask)) return '\n';
  if (n == 1) return (unsigned char)(text[0]);
  const KeySym k = *keysym;
  uint32_t unicode = 0;
  if ((k >= 0x20 && k <= 0x7E) || (k >= 0xA0 && k <= 0xFF))
    unicode = uint32_t(k);
  else if ((k & 0xFF000000) == 0x01000000)
    unicode = uint32_t(k & 0x00FFFFFF);
  else
    for (const KeyChar& c : kKeyChars)
      if (c.keysym == k) unicode = c.unicode;
  if (!unicode) return -1;
  return UnicodeToCp1252(unicode);
}

HWND KeyTarget(HWND top) {
  HWND focus = GetFocus();
  if (focus && GetAncestor(focus, GA_ROOT) == top) return focus;
  return top;
}

POINT ScreenPoint(HWND top, int x, int y) {
  POINT p{x, y};
  ClientToScreen(top, &p);
  return p;
}

// The wheel scrolls the nearest window under the pointer that has a
// vertical scroll bar, three lines a notch.
void Wheel(HWND top, POINT screen, bool up) {
  for (HWND h = WindowFromPoint(screen); h; h = GetAncestor(h, GA_PARENT)) {
    if (GetAncestor(h, GA_ROOT) != top) break;
    if (GetWindowLongPtr(h, GWL_STYLE) & WS_VSCROLL) {
      for (int i = 0; i < 3; ++i) PostMessage(h, WM_VSCROLL, MAKEWPARAM(up ? SB_LINEUP : SB_LINEDOWN, 0), 0);
      PostMessage(h, WM_VSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0), 0);
      return;
    }
  }
}

void Translate(XEvent& e) {
  DisplayState& d = D();
  auto found = d.byX.find(e.xany.window);
  if (found == d.byX.end()) return;
  const HWND top = found->second;
  auto pit = d.windows.find(top);
  if (pit == d.windows.end() || !Find(top)) return;
  Presented& p = pit->second;
  switch (e.type) {
    case Expose:
    case MapNotify:
      p.dirty = true;
      break;
    case ConfigureNotify: {
      Window* w = Find(top);
      const RECT in = NonClientInsets(w->style, w->exStyle);
      if (e.xconfigure.send_event) {
        // The window manager tells where the window went on the screen.
        d.applyingConfigure = true;
        SetWindowPos(top, nullptr, e.xconfigure.x - in.left, e.xconfigure.y - in.top, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        d.applyingConfigure = false;
      }
      if (e.xconfigure.width != p.width || e.xconfigure.height != p.height) {
        p.width = e.xconfigure.width;
        p.height = e.xconfigure.height;
        d.applyingConfigure = true;
        const int width = p.width + in.left + in.right, height = p.height + in.top + in.bottom;
        SetWindowPos(top, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        d.applyingConfigure = false;
        // WM_SIZE may have changed anything, the window list included.
        if (auto again = d.windows.find(top); again != d.windows.end()) again->second.dirty = true;
      }
      break;
    }
    case ClientMessage:
      if (DragMessage(e.xclient, top, p.xwin)) break;
      // A disabled window (the owner of a modal dialog) takes no close request.
      if (Atom(e.xclient.message_type) == d.wmProtocols && Atom(e.xclient.data.l[0]) == d.wmDeleteWindow &&
          IsWindowEnabled(top))
        PostMessage(top, WM_SYSCOMMAND, SC_CLOSE, 0);
      break;
    case FocusIn: {
      HWND focus = GetFocus();
      if (!focus || GetAncestor(focus, GA_ROOT) != top) {
        HWND target = IsWindow(p.lastFocus) && GetAncestor(p.lastFocus, GA_ROOT) == top ? p.lastFocus : top;
        SetFocus(target);
      }
      break;
    }
    case FocusOut: {
      HWND focus = GetFocus();
      if (focus && GetAncestor(focus, GA_ROOT) == top) p.lastFocus = focus;
      break;
    }
    case KeyPress:
    case KeyRelease: {
      KeySym typed = NoSymbol;
      const int ch = e.type == KeyPress ? TypedCharacter(&e.xkey, &typed) : -1;
      const UINT vk = VirtualKey(XLookupKeysym(&e.xkey, 0));
      const HWND target = KeyTarget(top);
      // Alt itself and keys pressed while it is held (without Ctrl) are
      // system keys, with the context bit set.
      const bool alt = vk == VK_MENU || (e.xkey.state & Mod1Mask);
      const bool system = alt && !(e.xkey.state & ControlMask);
      const LPARAM context = alt ? LPARAM(0x20000000) : 0;
      if (e.type == KeyPress) {
        if (vk) PostMessage(target, system ? WM_SYSKEYDOWN : WM_KEYDOWN, vk, 1 | context);
        if (ch >= 0) PostMessage(target, system ? WM_SYSCHAR : WM_CHAR, WPARAM(ch), 1 | context);
      } else if (vk) {
        PostMessage(target, system ? WM_SYSKEYUP : WM_KEYUP, vk, LPARAM(0xC0000001u) | context);
      }
      break;
    }
    case ButtonPress:
    case ButtonRelease: {
      const bool press = e.type == ButtonPress;
      const POINT screen = ScreenPoint(top, e.xbutton.x, e.xbutton.y);
      UINT keys = KeyFlags(e.xbutton.state);
      UINT message = 0;
      switch (e.xbutton.button) {
        case Button1:
          message = press ? WM_LBUTTONDOWN : WM_LBUTTONUP;
          keys &= ~UINT(MK_LBUTTON);
          break;
        case Button2:
          message = press ? WM_MBUTTONDOWN : WM_MBUTTONUP;
          keys &= ~UINT(MK_MBUTTON);
          break;
        case Button3:
          message = press ? WM_RBUTTONDOWN : WM_RBUTTONUP;
          keys &= ~UINT(MK_RBUTTON);
          break;
        case Button4:
        case Button5:
          if (press) Wheel(top, screen, e.xbutton.button == Button4);
          return;
        default:
          return;
      }
      PostMouseIn(top, message, screen, keys);
      break;
    }
    case MotionNotify: {
      // Only the latest position of a run of moves matters; a move after a
      // press or a release is another run (taking it earlier would put the
      // pointer at the end of a drag before the drag began).
      while (XPending(d.dpy) > 0) {
        XEvent next;
        XPeekEvent(d.dpy, &next);
        if (next.type != MotionNotify || next.xany.window != p.xwin) break;
        XNextEvent(d.dpy, &e);
      }
      PostMouseIn(top, WM_MOUSEMOVE, ScreenPoint(top, e.xmotion.x, e.xmotion.y), KeyFlags(e.xmotion.state));
      break;
    }
    case EnterNotify:
      XDefineCursor(d.dpy, p.xwin, XCursorFor(d.cursor));
      break;
  }
}

}  // namespace

bool IsOpen() { return D().dpy != nullptr; }

void TopLevelShown(HWND top) {
  DisplayState& d = D();
  Window* w = Find(top);
  if (!d.dpy || !w) return;
  auto it = d.windows.find(top);
  if (it == d.windows.end()) {
    RECT client{};
    GetClientRect(top, &client);
    POINT at{0, 0};
    ClientToScreen(top, &at);
    Presented p;
    p.width = std::max<int>(1, client.right);
    p.height = std::max<int>(1, client.bottom);
    p.popup = (w->style & WS_POPUP) && !(w->style & WS_CAPTION);
    p.x = at.x;
    p.y = at.y;
    XSetWindowAttributes attributes{};
    attributes.background_pixel = WhitePixel(d.dpy, d.screen);
    attributes.bit_gravity = NorthWestGravity;
    attributes.event_mask = ExposureMask | StructureNotifyMask | ButtonPressMask | ButtonReleaseMask |
                            PointerMotionMask | EnterWindowMask;
    if (!p.popup) attributes.event_mask |= KeyPressMask | KeyReleaseMask | FocusChangeMask;
    attributes.override_redirect = p.popup ? True : False;
    p.xwin = XCreateWindow(d.dpy, RootWindow(d.dpy, d.screen), at.x, at.y, unsigned(p.width), unsigned(p.height), 0,
                           CopyFromParent, InputOutput, CopyFromParent,
                           CWBackPixel | CWBitGravity | CWEventMask | CWOverrideRedirect, &attributes);
    if (!p.xwin) return;
    XSetWMProtocols(d.dpy, p.xwin, &d.wmDeleteWindow, 1);
    XSizeHints* hints = XAllocSizeHints();
    if (hints) {
      hints->flags = PPosition | PSize;
      hints->x = at.x;
      hints->y = at.y;
      hints->width = p.width;
      hints->height = p.height;
      XSetWMNormalHints(d.dpy, p.xwin, hints);
      XFree(hints);
    }
    XWMHints* wmHints = XAllocWMHints();
    if (wmHints) {
      wmHints->flags = InputHint;
      wmHints->input = p.popup ? False : True;
      XSetWMHints(d.dpy, p.xwin, wmHints);
      XFree(wmHints);
    }
    if (HWND owner = GetWindow(top, GW_OWNER)) {
      auto o = d.windows.find(owner);
      if (o != d.windows.end()) XSetTransientForHint(d.dpy, p.xwin, o->second.xwin);
    }
    SetTitle(top, p.xwin);
    XDefineCursor(d.dpy, p.xwin, XCursorFor(d.cursor));
    d.byX[p.xwin] = top;
    it = d.windows.emplace(top, p).first;
    d.drag.announce = true;
  }
  XMapRaised(d.dpy, it->second.xwin);
  it->second.dirty = true;
  XFlush(d.dpy);
}

void TopLevelHidden(HWND top) {
  DisplayState& d = D();
  auto it = d.windows.find(top);
  if (!d.dpy || it == d.windows.end()) return;
  XUnmapWindow(d.dpy, it->second.xwin);
  XFlush(d.dpy);
}

void TopLevelDestroyed(HWND top) {
  DisplayState& d = D();
  auto it = d.windows.find(top);
  if (!d.dpy || it == d.windows.end()) return;
  if (d.grabbed == top) ReleaseInput();
  d.byX.erase(it->second.xwin);
  XDestroyWindow(d.dpy, it->second.xwin);
  d.windows.erase(it);
  XFlush(d.dpy);
}

void TopLevelResized(HWND top) {
  DisplayState& d = D();
  auto it = d.windows.find(top);
  if (!d.dpy || it == d.windows.end() || d.applyingConfigure) return;
  RECT client{};
  GetClientRect(top, &client);
  Presented& p = it->second;
  if (p.popup) {
    // The layer places its pop-ups itself, wherever they move.
    POINT at{0, 0};
    ClientToScreen(top, &at);
    p.x = at.x;
    p.y = at.y;
    p.width = std::max<int>(1, client.right);
    p.height = std::max<int>(1, client.bottom);
    XMoveResizeWindow(d.dpy, p.xwin, p.x, p.y, unsigned(p.width), unsigned(p.height));
    p.dirty = true;
    return;
  }
  if (client.right == p.width && client.bottom == p.height) return;
  p.width = std::max<int>(1, client.right);
  p.height = std::max<int>(1, client.bottom);
  XResizeWindow(d.dpy, p.xwin, unsigned(p.width), unsigned(p.height));
  p.dirty = true;
}

void TopLevelRenamed(HWND top) {
  DisplayState& d = D();
  auto it = d.windows.find(top);
  if (!d.dpy || it == d.windows.end()) return;
  SetTitle(top, it->second.xwin);
}

void TopLevelDrawn(HWND top) {
  DisplayState& d = D();
  if (!d.dpy) return;
  auto it = d.windows.find(top);
  if (it != d.windows.end()) it->second.dirty = true;
}

void CursorSet(HCURSOR cursor) {
  DisplayState& d = D();
  d.cursor = cursor;
  if (!d.dpy) return;
  const Cursor c = XCursorFor(cursor);
  for (auto& [top, p] : d.windows) XDefineCursor(d.dpy, p.xwin, c);
}

void Bell() {
  DisplayState& d = D();
  if (!d.dpy) return;
  XBell(d.dpy, 0);
  XFlush(d.dpy);
}

bool ScreenSize(int* width, int* height) {
  DisplayState& d = D();
  if (!d.dpy) return false;
  *width = DisplayWidth(d.dpy, d.screen);
  *height = DisplayHeight(d.dpy, d.screen);
  return true;
}

bool GrabInput(HWND top) {
  DisplayState& d = D();
  auto it = d.windows.find(top);
  if (!d.dpy || it == d.windows.end()) return false;
  // The window must be on the screen before the server hands it the input.
  Flush();
  const ::Window w = it->second.xwin;
  const unsigned pointerEvents = ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
  const bool pointer =
      XGrabPointer(d.dpy, w, False, pointerEvents, GrabModeAsync, GrabModeAsync, None, None, CurrentTime) == GrabSuccess;
  const bool keyboard = XGrabKeyboard(d.dpy, w, False, GrabModeAsync, GrabModeAsync, CurrentTime) == GrabSuccess;
  d.grabbed = top;
  XFlush(d.dpy);
  return pointer && keyboard;
}

void ReleaseInput() {
  DisplayState& d = D();
  if (!d.dpy || !d.grabbed) return;
  XUngrabPointer(d.dpy, CurrentTime);
  XUngrabKeyboard(d.dpy, CurrentTime);
  XFlush(d.dpy);
  d.grabbed = nullptr;
}

void SetWindowDescription(HWND top, const char* property, const std::string& utf8) {
  DisplayState& d = D();
  auto it = d.windows.find(top);
  if (!d.dpy || it == d.windows.end() || !property) return;
  XChangeProperty(d.dpy, it->second.xwin, XInternAtom(d.dpy, property, False), d.utf8String, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(utf8.data()), int(utf8.size()));
}

bool IsPresented(HWND top) {
  DisplayState& d = D();
  return d.dpy && d.windows.count(top) && IsWindowVisible(top);
}

// ----- The CLIPBOARD selection -----

namespace {

// Texts longer than this go in parts (the INCR protocol), each part this
// long, well inside what one request may carry.
constexpr size_t kSelectionPart = 64 * 1024;
// Transfers in parts at once; the oldest gives way (its requestor stopped
// asking).
constexpr size_t kMaxTransfers = 32;

ClipboardSelection& Sel() { return D().clipboard; }

bool EnsureSelectionWindow() {
  DisplayState& d = D();
  ClipboardSelection& c = Sel();
  if (c.window) return true;
  XSetWindowAttributes attributes{};
  attributes.event_mask = PropertyChangeMask;
  c.window = XCreateWindow(d.dpy, RootWindow(d.dpy, d.screen), -10, -10, 1, 1, 0, CopyFromParent, InputOnly,
                           CopyFromParent, CWEventMask, &attributes);
  c.clipboard = XInternAtom(d.dpy, "CLIPBOARD", False);
  c.targets = XInternAtom(d.dpy, "TARGETS", False);
  c.text = XInternAtom(d.dpy, "TEXT", False);
  c.timestamp = XInternAtom(d.dpy, "TIMESTAMP", False);
  c.incr = XInternAtom(d.dpy, "INCR", False);
  c.multiple = XInternAtom(d.dpy, "MULTIPLE", False);
  c.stamp = XInternAtom(d.dpy, "_QV_TIMESTAMP", False);
  return c.window != 0;
}

// The server's time now: an empty append to a property of our own window
// comes back as an event that carries it (the selection rules ask for a
// real time, not CurrentTime).
Time ServerTime() {
  DisplayState& d = D();
  ClipboardSelection& c = Sel();
  XChangeProperty(d.dpy, c.window, c.stamp, XA_STRING, 8, PropModeAppend, nullptr, 0);
  XEvent e;
  XWindowEvent(d.dpy, c.window, PropertyChangeMask, &e);
  return e.xproperty.time;
}

void SendPart(Transfer& t) {
  DisplayState& d = D();
  const size_t n = std::min(kSelectionPart, t.data.size() - t.sent);
  XChangeProperty(d.dpy, t.requestor, t.property, t.type, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(t.data.data() + t.sent), int(n));
  t.sent += n;
}

// Puts the text into the requestor's property, in parts when it is long.
void SendText(::Window requestor, Atom property, Atom type, std::string data) {
  DisplayState& d = D();
  ClipboardSelection& c = Sel();
  if (data.size() <= kSelectionPart) {
    XChangeProperty(d.dpy, requestor, property, type, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(data.data()), int(data.size()));
    return;
  }
  if (c.transfers.size() >= kMaxTransfers) c.transfers.erase(c.transfers.begin());
  // A transfer to the same property starts again.
  std::erase_if(c.transfers, [&](const Transfer& t) { return t.requestor == requestor && t.property == property; });
  XSelectInput(d.dpy, requestor, PropertyChangeMask);
  const long size = long(std::min<size_t>(data.size(), 0x7FFFFFFF));
  XChangeProperty(d.dpy, requestor, property, c.incr, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&size),
                  1);
  c.transfers.push_back(Transfer{requestor, property, type, std::move(data), 0});
}

// Converts the clipboard's text to the target into the property; false
// when the target is none this side offers.
bool Convert(::Window requestor, Atom target, Atom property) {
  DisplayState& d = D();
  ClipboardSelection& c = Sel();
  if (target == c.targets) {
    const Atom offered[] = {c.targets, c.timestamp, d.utf8String, XA_STRING, c.text};
    XChangeProperty(d.dpy, requestor, property, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(offered), int(std::size(offered)));
    return true;
  }
  if (target == c.timestamp) {
    const long time = long(c.since);
    XChangeProperty(d.dpy, requestor, property, XA_INTEGER, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&time), 1);
    return true;
  }
  std::string text;
  if (!ClipboardText(&text)) return false;
  if (target == d.utf8String) {
    SendText(requestor, property, d.utf8String, Cp1252ToUtf8(text));
    return true;
  }
  if (target == XA_STRING || target == c.text) {
    SendText(requestor, property, XA_STRING, Cp1252ToLatin1(text));
    return true;
  }
  return false;
}

void AnswerRequest(const XSelectionRequestEvent& r) {
  DisplayState& d = D();
  ClipboardSelection& c = Sel();
  // Requestors of the old convention name no property: the target stands in.
  const Atom property = r.property == None ? r.target : r.property;
  const bool current = c.owned && r.selection == c.clipboard && (r.time == CurrentTime || r.time >= c.since);
  const bool done = current && r.target != c.multiple && Convert(r.requestor, r.target, property);
  XEvent reply{};
  reply.xselection.type = SelectionNotify;
  reply.xselection.display = d.dpy;
  reply.xselection.requestor = r.requestor;
  reply.xselection.selection = r.selection;
  reply.xselection.target = r.target;
  reply.xselection.property = done ? property : None;
  reply.xselection.time = r.time;
  XSendEvent(d.dpy, r.requestor, False, NoEventMask, &reply);
  XFlush(d.dpy);
}

// A requestor deleted a property it takes a text through in parts: the
// next part, and after the last an empty one, which ends the transfer.
void NextPart(const XPropertyEvent& p) {
  DisplayState& d = D();
  ClipboardSelection& c = Sel();
  if (p.state != PropertyDelete) return;
  for (size_t i = 0; i < c.transfers.size(); ++i) {
    Transfer& t = c.transfers[i];
    if (t.requestor != p.window || t.property != p.atom) continue;
    const bool last = t.sent == t.data.size();
    SendPart(t);
    if (last) {
      const ::Window requestor = t.requestor;
      c.transfers.erase(c.transfers.begin() + std::ptrdiff_t(i));
      const bool more = std::any_of(c.transfers.begin(), c.transfers.end(),
                                    [&](const Transfer& other) { return other.requestor == requestor; });
      if (!more) XSelectInput(d.dpy, requestor, NoEventMask);
    }
    XFlush(d.dpy);
    return;
  }
}

// The selection's events; false for the windows' own.
bool SelectionEvent(XEvent& e) {
  ClipboardSelection& c = Sel();
  if (!c.window) return false;
  switch (e.type) {
    case SelectionRequest:
      if (e.xselectionrequest.owner != c.window) return false;
      AnswerRequest(e.xselectionrequest);
      return true;
    case SelectionClear:
      if (e.xselectionclear.window != c.window) return false;
      // Another program holds the clipboard now; a clear that an earlier
      // change of our own caused, which the window took back since, is old
      // news.
      if (e.xselectionclear.selection == c.clipboard && XGetSelectionOwner(D().dpy, c.clipboard) != c.window)
        c.owned = false;
      return true;
    case PropertyNotify:
      if (e.xproperty.window == c.window) return true;
      for (const Transfer& t : c.transfers)
        if (t.requestor == e.xproperty.window) {
          NextPart(e.xproperty);
          return true;
        }
      return false;
  }
  return false;
}

}  // namespace

void ClipboardChanged() {
  DisplayState& d = D();
  if (!d.dpy || !EnsureSelectionWindow()) return;
  ClipboardSelection& c = Sel();
  std::string text;
  if (!ClipboardText(&text)) {
    if (c.owned) XSetSelectionOwner(d.dpy, c.clipboard, None, c.since);
    c.owned = false;
    c.transfers.clear();
    XFlush(d.dpy);
    return;
  }
  c.since = ServerTime();
  XSetSelectionOwner(d.dpy, c.clipboard, c.window, c.since);
  c.owned = XGetSelectionOwner(d.dpy, c.clipboard) == c.window;
  XFlush(d.dpy);
}

void DropTargetsChanged() { D().drag.announce = true; }

void WaitForEvents(int timeoutMilliseconds) {
  DisplayState& d = D();
  if (!d.dpy) return;
  Flush();
  if (XPending(d.dpy) == 0) {
    // A drop's transfer is given up on time even when nothing else stirs.
    const int deadline = d.drag.receiver ? d.drag.receiver->MillisecondsToDeadline(GetTickCount()) : -1;
    if (deadline >= 0 && (timeoutMilliseconds < 0 || deadline < timeoutMilliseconds)) timeoutMilliseconds = deadline;
    pollfd fd{ConnectionNumber(d.dpy), POLLIN, 0};
    const int n = ::poll(&fd, 1, timeoutMilliseconds);
    if (n < 0 && errno != EINTR) return;
  }
  // A press or a key is taken alone: its messages are delivered before the
  // next one is read, so a key typed after a click goes to the window the
  // click focused, the focus being the one when the key is taken.
  while (d.dpy && XPending(d.dpy) > 0) {
    XEvent e;
    XNextEvent(d.dpy, &e);
    if (!SelectionEvent(e) && !DragEvent(e)) Translate(e);
    if (e.type == KeyPress || e.type == KeyRelease || e.type == ButtonPress || e.type == ButtonRelease) break;
  }
  if (d.dpy && d.drag.receiver) d.drag.receiver->Tick(GetTickCount());
}

}  // namespace qv::win::x11

namespace qv {

using namespace qv::win::x11;

bool OpenDisplay(const char* name) {
  DisplayState& d = D();
  if (d.dpy) return true;
  Display* dpy = XOpenDisplay(name);
  if (!dpy) return false;
  const int screen = DefaultScreen(dpy);
  Visual* visual = DefaultVisual(dpy, screen);
  const int depth = DefaultDepth(dpy, screen);
  if (!visual || visual->c_class != TrueColor || depth < 15) {
    XCloseDisplay(dpy);
    return false;
  }
  XSetErrorHandler(IgnoreError);
  d.dpy = dpy;
  d.screen = screen;
  d.visual = visual;
  d.depth = depth;
  MaskShift(visual->red_mask, &d.redShift, &d.redBits);
  MaskShift(visual->green_mask, &d.greenShift, &d.greenBits);
  MaskShift(visual->blue_mask, &d.blueShift, &d.blueBits);
  int count = 0;
  int bitsPerPixel = 0;
  if (XPixmapFormatValues* formats = XListPixmapFormats(dpy, &count)) {
    for (int i = 0; i < count; ++i)
      if (formats[i].depth == depth) bitsPerPixel = formats[i].bits_per_pixel;
    XFree(formats);
  }
  d.direct = depth == 24 && bitsPerPixel == 32 && visual->red_mask == 0xFF0000 && visual->green_mask == 0xFF00 &&
             visual->blue_mask == 0xFF;
  d.wmProtocols = XInternAtom(dpy, "WM_PROTOCOLS", False);
  d.wmDeleteWindow = XInternAtom(dpy, "WM_DELETE_WINDOW", False);
  d.netWmName = XInternAtom(dpy, "_NET_WM_NAME", False);
  d.utf8String = XInternAtom(dpy, "UTF8_STRING", False);
  DragAtoms& a = d.drag.atoms;
  a.aware = XInternAtom(dpy, "XdndAware", False);
  a.enter = XInternAtom(dpy, "XdndEnter", False);
  a.position = XInternAtom(dpy, "XdndPosition", False);
  a.status = XInternAtom(dpy, "XdndStatus", False);
  a.leave = XInternAtom(dpy, "XdndLeave", False);
  a.drop = XInternAtom(dpy, "XdndDrop", False);
  a.finished = XInternAtom(dpy, "XdndFinished", False);
  a.selection = XInternAtom(dpy, "XdndSelection", False);
  a.typeList = XInternAtom(dpy, "XdndTypeList", False);
  a.actionCopy = XInternAtom(dpy, "XdndActionCopy", False);
  a.data = XInternAtom(dpy, "_QV_DROP_DATA", False);
  a.incr = XInternAtom(dpy, "INCR", False);
  a.utf8Mime = XInternAtom(dpy, "text/plain;charset=utf-8", False);
  a.plain = XInternAtom(dpy, "text/plain", False);
  d.drag.peer = std::make_unique<DisplayPeer>();
  d.drag.receiver = std::make_unique<win::xdnd::Receiver>(
      *d.drag.peer, win::xdnd::TextTypes{a.utf8Mime, d.utf8String, a.plain, XA_STRING});
  // Windows already shown are presented now, and the clipboard's text is
  // offered.
  for (HWND top : qv::win::TopLevelWindows())
    if (IsWindowVisible(top)) TopLevelShown(top);
  ClipboardChanged();
  return true;
}

void CloseDisplay() {
  DisplayState& d = D();
  if (!d.dpy) return;
  // A drag under way ends where it is; its targets hear that it left.
  if (d.drag.receiver) d.drag.receiver->Reset();
  DropDataWindow();
  for (auto& [top, p] : d.windows) XDestroyWindow(d.dpy, p.xwin);
  for (auto& [shape, c] : d.cursors) XFreeCursor(d.dpy, c);
  if (d.clipboard.window) XDestroyWindow(d.dpy, d.clipboard.window);
  XCloseDisplay(d.dpy);
  DisplayState fresh;
  fresh.cursor = d.cursor;
  d = std::move(fresh);
}

bool IsDisplayOpen() { return IsOpen(); }

unsigned long DisplayWindowOf(HWND top) {
  DisplayState& d = D();
  auto it = d.windows.find(top);
  return it == d.windows.end() ? 0 : it->second.xwin;
}

}  // namespace qv
