/*
 * Reads packed DIBs out of a module's resources and turns them into palettes, device bitmaps and
 * pixels on a target. FindDib is the common entry: it checks a resource and yields pointers into
 * it, from which PaletteOf builds a palette and LoadDIBitmap a bitmap. The two drawing functions
 * load their picture afresh on each call, measure it in the target's logical units and blit it
 * through memory DCs.
 */
#include "registrar/RegBitmaps.h"

#include <cstring>
#include <vector>

#include "platform/CWnd.h"
#include "platform/ResourceModule.h"
#include "platform/Resources.h"

namespace {

// The bitmap resource's packed DIB, checked whole; null when there is none.
const BYTE* FindDib(HINSTANCE module, LPCSTR name, const RGBQUAD** colours, int* count, const BYTE** bits) {
  HRSRC resource = FindResource(module, name, RT_BITMAP);
  if (!resource) return nullptr;
  auto* dib = static_cast<const BYTE*>(LockResource(LoadResource(module, resource)));
  if (!qv::CheckPackedDib(dib, SizeofResource(module, resource), colours, count, bits)) return nullptr;
  return dib;
}

CString ResourceName(int id) {
  CString name;
  // FindResource takes a name such as "#1135" as the integer identifier 1135.
  name.Format("#%d", id);
  return name;
}

// A logical palette of the colour table: red, green and blue, flags 0.
std::unique_ptr<CPalette> PaletteOf(const RGBQUAD* colours, int count) {
  if (count <= 0) return nullptr;
  // LOGPALETTE already holds one entry, so the buffer has room for one more than is used; 256
  // colours take 8 + 1024 = 1032 bytes.
  std::vector<BYTE> storage(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * size_t(count));
  auto* lp = reinterpret_cast<LOGPALETTE*>(storage.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = WORD(count);
  for (int i = 0; i < count; ++i) lp->palPalEntry[i] = {colours[i].rgbRed, colours[i].rgbGreen, colours[i].rgbBlue, 0};
  auto palette = std::make_unique<CPalette>();
  if (!palette->CreatePalette(lp)) return nullptr;
  return palette;
}

// The bitmap's size converted to the target's logical units.
SIZE LogicalSize(CDC* dc, HBITMAP bitmap) {
  BITMAP bm{};
  ::GetObjectA(bitmap, sizeof bm, &bm);
  SIZE size{bm.bmWidth, bm.bmHeight};
  dc->DPtoLP(&size);
  return size;
}

// A memory DC for the target with the target's mapping mode.
bool MakeCompatible(CDC* target, CDC* memory) {
  if (!memory->CreateCompatibleDC(target)) return false;
  // BitBlt takes logical units on both sides, so the two DCs share a mapping mode for one size to
  // serve both.
  memory->SetMapMode(target->GetMapMode());
  return true;
}

}  // namespace

std::unique_ptr<CPalette> LoadBitmapPalette(int bitmapId) {
  const RGBQUAD* colours = nullptr;
  int count = 0;
  if (!FindDib(AfxGetResourceHandle(), ResourceName(bitmapId), &colours, &count, nullptr)) return nullptr;
  return PaletteOf(colours, count);
}

HBITMAP LoadDIBitmap(HINSTANCE module, LPCSTR name, std::unique_ptr<CPalette>* palette) {
  const RGBQUAD* colours = nullptr;
  const BYTE* bits = nullptr;
  int count = 0;
  const BYTE* dib = FindDib(module, name, &colours, &count, &bits);
  if (!dib) return nullptr;
  std::unique_ptr<CPalette> own = PaletteOf(colours, count);
  CClientDC screen(nullptr);
  // The palette has to be in the DC before CreateDIBitmap, which matches the DIB's colours to the
  // device through it.
  CPalette* old = own ? screen.SelectPalette(own.get(), TRUE) : nullptr;
  screen.RealizePalette();
  auto* info = reinterpret_cast<const BITMAPINFO*>(dib);
  HBITMAP bitmap = CreateDIBitmap(screen, &info->bmiHeader, CBM_INIT, bits, info, DIB_RGB_COLORS);
  // Selected out before the new palette is handed over or destroyed, because a palette must not be
  // deleted while a DC holds it.
  if (old) screen.SelectPalette(old, TRUE);
  if (palette) *palette = std::move(own);
  return bitmap;
}

// Only the rectangle's upper left corner counts: nothing is stretched or clipped to its right and
// bottom edges.
void DrawBitmap(CDC* dc, const RECT& rect, int bitmapId, int dx, int dy) {
  std::unique_ptr<CPalette> palette;
  CBitmap bitmap;
  if (!bitmap.Attach(LoadDIBitmap(AfxGetResourceHandle(), ResourceName(bitmapId), &palette))) return;
  CPalette* oldPalette = palette ? dc->SelectPalette(palette.get(), TRUE) : nullptr;
  dc->RealizePalette();
  SIZE size = LogicalSize(dc, bitmap);
  CDC memory;
  if (MakeCompatible(dc, &memory)) {
    CBitmap* old = memory.SelectObject(&bitmap);
    dc->BitBlt(rect.left + dx, rect.top + dy, size.cx, size.cy, &memory, 0, 0, SRCCOPY);
    memory.SelectObject(old);
  }
  if (oldPalette) dc->SelectPalette(oldPalette, TRUE);
}

void DrawTransparentBitmap(CDC* dc, const RECT& rect, int bitmapId, int dx, int dy, COLORREF transparent) {
  std::unique_ptr<CPalette> palette;
  CBitmap picture;
  if (!picture.Attach(LoadDIBitmap(AfxGetResourceHandle(), ResourceName(bitmapId), &palette))) return;
  SIZE size = LogicalSize(dc, picture);
  BITMAP bm{};
  picture.GetBitmap(&bm);
  int x = rect.left + dx, y = rect.top + dy;
  CDC a, b, c, d;
  if (!MakeCompatible(dc, &a) || !MakeCompatible(dc, &b) || !MakeCompatible(dc, &c) || !MakeCompatible(dc, &d)) return;
  CBitmap mask, copy, save;
  // One bit a pixel: a blit from a colour DC sets 1 where the source equals that DC's background
  // colour and 0 elsewhere.
  mask.CreateBitmap(bm.bmWidth, bm.bmHeight, 1, 1, nullptr);
  copy.CreateCompatibleBitmap(dc, bm.bmWidth, bm.bmHeight);
  save.CreateCompatibleBitmap(dc, bm.bmWidth, bm.bmHeight);
  CBitmap* oldA = a.SelectObject(&picture);
  CBitmap* oldB = b.SelectObject(&mask);
  CBitmap* oldC = c.SelectObject(&copy);
  CBitmap* oldD = d.SelectObject(&save);
  // 1. The picture, with the transparent colour as its background colour.
  a.SetBkColor(transparent);
  // 2. The mask: 1 where the picture has the transparent colour.
  b.BitBlt(0, 0, size.cx, size.cy, &a, 0, 0, SRCCOPY);
  // 3. A copy of the picture, black where it is transparent.
  c.BitBlt(0, 0, size.cx, size.cy, &a, 0, 0, SRCCOPY);
  // DSna ANDs the destination with the inverted source. The mask expands to white for 1 and black
  // for 0, so a see-through pixel turns black and an opaque pixel P stays P.
  c.BitBlt(0, 0, size.cx, size.cy, &b, 0, 0, ROP_DSna);
  // 4. The target's area, black where the picture is opaque, then the
  // picture put into those holes.
  d.BitBlt(0, 0, size.cx, size.cy, dc, x, y, SRCCOPY);
  d.BitBlt(0, 0, size.cx, size.cy, &b, 0, 0, SRCAND);
  // One side is black at each pixel, so XOR merges them. See-through: T AND white = T, then T XOR
  // 0 = T. Opaque: T AND 0 = 0, then 0 XOR P = P.
  d.BitBlt(0, 0, size.cx, size.cy, &c, 0, 0, SRCINVERT);
  // 5. Back onto the target.
  dc->BitBlt(x, y, size.cx, size.cy, &d, 0, 0, SRCCOPY);
  a.SelectObject(oldA);
  b.SelectObject(oldB);
  c.SelectObject(oldC);
  d.SelectObject(oldD);
}

SIZE GetBitmapSize(int bitmapId) {
  const BYTE* bits = nullptr;
  const BYTE* dib = FindDib(AfxGetResourceHandle(), ResourceName(bitmapId), nullptr, nullptr, &bits);
  if (!dib) return {0, 0};
  BITMAPINFOHEADER h;
  std::memcpy(&h, dib, sizeof h);
  // A top-down DIB stores a negative height: -40 is answered as 40.
  return {h.biWidth, h.biHeight < 0 ? -h.biHeight : h.biHeight};
}
