#include "plugin/document/SplashWindow.h"

#include <cstring>
#include <vector>

#include "platform/Profile.h"
#include "platform/ResourceModule.h"
#include "platform/Resources.h"
#include "platform/wingdi.h"
#include "platform/winuser.h"
#include "plugin/document/PlugInApp.h"

namespace {

const char kSplashClass[] = "QvSplashWindow";
// The banner shown last. It is kept after its window went (a window cannot
// delete its object inside one of its own messages: the message's caller
// still uses it) and deleted by the next banner or the exit.
CSplashWindow* g_current = nullptr;

// The packed bitmap of the id in the module, checked whole; null when
// missing or malformed.
const BITMAPINFO* FindBitmap(HINSTANCE module, UINT id, const RGBQUAD** colours, int* colourCount,
                             const BYTE** bits) {
  HRSRC resource = FindResource(module, MAKEINTRESOURCE(id), RT_BITMAP);
  if (!resource) return nullptr;
  const void* dib = LockResource(LoadResource(module, resource));
  if (!dib || !qv::CheckPackedDib(dib, SizeofResource(module, resource), colours, colourCount, bits)) return nullptr;
  return static_cast<const BITMAPINFO*>(dib);
}

HINSTANCE BannerModule() {
  HINSTANCE brand = GetPlugInApp().GetBrandLibrary();
  return brand ? brand : AfxGetInstanceHandle();
}

}  // namespace

CSplashWindow::CSplashWindow(UINT bitmapId, UINT displayTime) : bitmapId_(bitmapId), displayTime_(displayTime) {}

CSplashWindow::~CSplashWindow() {
  if (g_current == this) g_current = nullptr;
  if (bitmap_) DeleteObject(bitmap_);
  if (palette_) DeleteObject(palette_);
}

CSplashWindow* CSplashWindow::Current() { return g_current && g_current->GetSafeHwnd() ? g_current : nullptr; }

void CSplashWindow::DestroyCurrent() {
  if (!g_current) return;
  g_current->Close();
  delete g_current;  // the destructor clears g_current
}

BOOL CSplashWindow::Show(CWnd* parent, DWORD style, DWORD exStyle) {
  CWnd* owner = parent ? parent : AfxGetMainWnd();
  if (!owner) exStyle |= WS_EX_TOOLWINDOW;

  const HINSTANCE module = BannerModule();
  const RGBQUAD* colours = nullptr;
  int colourCount = 0;
  const BYTE* bits = nullptr;
  const BITMAPINFO* info = FindBitmap(module, bitmapId_, &colours, &colourCount, &bits);
  if (!info) return FALSE;
  const BITMAPINFOHEADER& header = info->bmiHeader;

  // A palette of 2^bits entries for pictures of 8 bits a pixel or fewer,
  // the first ones from the colour table, the rest black.
  if (header.biBitCount <= 8) {
    const int entries = 1 << header.biBitCount;
    std::vector<BYTE> storage(sizeof(LOGPALETTE) + entries * sizeof(PALETTEENTRY), 0);
    auto* logical = reinterpret_cast<LOGPALETTE*>(storage.data());
    logical->palVersion = 0x300;
    logical->palNumEntries = WORD(entries);
    for (int i = 0; i < entries && i < colourCount; ++i)
      logical->palPalEntry[i] = PALETTEENTRY{colours[i].rgbRed, colours[i].rgbGreen, colours[i].rgbBlue, 0};
    palette_ = CreatePalette(logical);
  }

  HDC screen = GetDC(nullptr);
  bitmap_ = CreateDIBitmap(screen, &header, CBM_INIT, bits, info, DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  if (!bitmap_) return FALSE;
  width_ = header.biWidth;
  height_ = header.biHeight < 0 ? -header.biHeight : header.biHeight;

  WNDCLASS wc{};
  if (!GetClassInfo(nullptr, kSplashClass, &wc)) {
    wc = WNDCLASS{};
    wc.style = CS_OWNDC;
    wc.lpfnWndProc = ::DefWindowProc;
    wc.lpszClassName = kSplashClass;
    RegisterClass(&wc);
  }
  const int left = (GetSystemMetrics(SM_CXSCREEN) - width_) / 2;
  const int top = (GetSystemMetrics(SM_CYSCREEN) - height_) / 2;
  const RECT rect{left, top, left + width_, top + height_};
  if (!CreateEx(exStyle, kSplashClass, "CSplashWindow", style, rect, owner, 0)) return FALSE;
  // One banner at a time: an earlier one goes.
  if (g_current != this) DestroyCurrent();
  g_current = this;
  timer_ = SetTimer(kTimerId, displayTime_, nullptr);
  return TRUE;
}

void CSplashWindow::Close() {
  if (!m_hWnd) return;
  KillTimer(kTimerId);
  timer_ = 0;
  DestroyWindow();
}

void CSplashWindow::PostNcDestroy() {}

void CSplashWindow::OnPaint() {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(m_hWnd, &paint);
  if (palette_) {
    SelectPalette(dc, palette_, TRUE);
    RealizePalette(dc);
  }
  // Drawn from the picture's own bits, the resource found again in its
  // module; should the module have gone, the bitmap kept from Show.
  const RGBQUAD* colours = nullptr;
  int colourCount = 0;
  const BYTE* bits = nullptr;
  if (const BITMAPINFO* info = FindBitmap(BannerModule(), bitmapId_, &colours, &colourCount, &bits)) {
    const LONG height = info->bmiHeader.biHeight;
    StretchDIBits(dc, 0, 0, info->bmiHeader.biWidth, height < 0 ? -height : height, 0, 0, width_, height_, bits, info,
                  DIB_RGB_COLORS, SRCCOPY);
  } else {
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, bitmap_);
    BitBlt(dc, 0, 0, width_, height_, memory, 0, 0, SRCCOPY);
    SelectObject(memory, old);
    DeleteDC(memory);
  }
  EndPaint(m_hWnd, &paint);
}

void CSplashWindow::OnTimer(UINT_PTR id) {
  if (id == kTimerId) Close();
}

namespace {
bool ClosesTheBanner(UINT message) {
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
    case WM_NCMBUTTONDOWN:
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      return true;
    default:
      return false;
  }
}
}  // namespace

BOOL CSplashWindow::PreTranslateMessage(MSG* msg) {
  if (msg && msg->hwnd == m_hWnd && ClosesTheBanner(msg->message)) {
    Close();
    return TRUE;
  }
  return CWnd::PreTranslateMessage(msg);
}

// A loop that does not offer its messages for translation still closes the
// banner on a press that reaches it.
LRESULT CSplashWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (ClosesTheBanner(message)) {
    Close();
    return 0;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

int DayOfYear(const SYSTEMTIME& time) {
  static const int kBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  const int year = time.wYear;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  const int month = time.wMonth >= 1 && time.wMonth <= 12 ? time.wMonth : 1;
  return kBefore[month - 1] + (leap && month > 2 ? 1 : 0) + time.wDay - 1;
}

CSplashWindow* ShowDailyBanner() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  const int today = DayOfYear(now);
  // No day stored yet is no day of the year, so a first start on the
  // first of January shows the banner too.
  const int last = int(GetProfileInt("Banner", "LastYearDay", -1));
  CSplashWindow* shown = nullptr;
  if (last != today) {
    const bool fifth = today % 5 == 0;
    auto* banner = new CSplashWindow(fifth ? 159 : 157, fifth ? 5000 : 3000);
    if (banner->Show(nullptr, WS_POPUP | WS_VISIBLE, WS_EX_TOPMOST)) {
      ::ShowWindow(banner->GetSafeHwnd(), SW_SHOW);
      ::UpdateWindow(banner->GetSafeHwnd());
      shown = banner;
    } else {
      delete banner;
    }
  }
  WriteProfileInt("Banner", "LastYearDay", today);
  return shown;
}
