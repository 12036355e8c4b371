#include "format/TFmtImageNode.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <strings.h>

#include <cstring>
#include <string>

#include "core/SymbolTable.h"
#include "core/TUrlRequest.h"
#include "core/XDocument.h"
#include "core/XDomTables.h"
#include "core/XType.h"
#include "format/TFmtContext.h"
#include "format/TSizedFont.h"
#include "platform/Bitmaps.h"
#include "platform/CDC.h"
#include "platform/Resources.h"

IMPLEMENT_XTYPE(TFmtImageNode)

// The image file's request: the file is decoded when it arrives, at once
// for a local one and later for a download.
class TImageFileRequest : public TUrlRequest {
 public:
  explicit TImageFileRequest(TFmtImageNode* owner) : m_owner(owner) {}
  void OnFileArrived(const char* localFile, void* context) override {
    TUrlRequest::OnFileArrived(localFile, context);
    if (localFile && *localFile) m_owner->LoadFile(localFile);
  }

 private:
  TFmtImageNode* m_owner;
};

namespace {

int Luminance(const RGBQUAD& c) { return 30 * c.rgbRed + 59 * c.rgbGreen + 11 * c.rgbBlue; }

// The em of a font in logical units: its cell height less the internal
// leading, as the font's point size is defined.
int EmOf(TSizedFont* font) {
  if (!font) return 0;
  const TEXTMETRICA& tm = font->GetOutlineMetrics().otmTextMetrics;
  const int em = tm.tmHeight - tm.tmInternalLeading;
  return em > 0 ? em : font->GetHeight();
}

// The largest side, in device pixels, that a monochrome picture is reduced
// to before it is drawn; a larger one is stretched from its own pixels.
constexpr int kLargestReducedSide = 4096;

// The pixels [first[i], last[i]) of a source side of n pixels that cover
// target pixel i of m: when shrinking every source pixel belongs to one
// target pixel, when growing each target pixel takes its nearest.
void CoveredRanges(int n, int m, std::vector<int>* first, std::vector<int>* last) {
  first->resize(size_t(m));
  last->resize(size_t(m));
  for (int i = 0; i < m; ++i) {
    const int a = int(int64_t(i) * n / m);
    const int b = m >= n ? a + 1 : int((int64_t(i + 1) * n + m - 1) / m);
    (*first)[size_t(i)] = a;
    (*last)[size_t(i)] = std::max(a + 1, std::min(b, n));
  }
}

// The 32-bit pixels (0x00RRGGBB, rows top-down) of a checked packed DIB's
// rows of 1, 4, 8, 24 or 32 bits a pixel; an index past the colour table
// is black.
void DecodeDibRows(const BITMAPINFOHEADER& header, const RGBQUAD* colours, int colourCount, const BYTE* bits,
                   std::vector<unsigned char>* out) {
  const int width = header.biWidth;
  const bool bottomUp = header.biHeight > 0;
  const int height = bottomUp ? header.biHeight : -header.biHeight;
  const int bitCount = header.biBitCount;
  const size_t stride = (size_t(width) * size_t(bitCount) + 31) / 32 * 4;
  out->assign(size_t(width) * size_t(height) * 4, 0);
  for (int y = 0; y < height; ++y) {
    const BYTE* row = bits + stride * size_t(bottomUp ? height - 1 - y : y);
    auto* pixels = reinterpret_cast<uint32_t*>(out->data() + size_t(width) * 4 * size_t(y));
    for (int x = 0; x < width; ++x) {
      RGBQUAD c{};
      if (bitCount <= 8) {
        const int perByte = 8 / bitCount;
        const int shift = (perByte - 1 - x % perByte) * bitCount;
        const int index = (row[x / perByte] >> shift) & ((1 << bitCount) - 1);
        if (index < colourCount) c = colours[index];
      } else {
        const BYTE* p = row + size_t(x) * size_t(bitCount / 8);
        c.rgbBlue = p[0];
        c.rgbGreen = p[1];
        c.rgbRed = p[2];
      }
      pixels[x] = uint32_t(c.rgbRed) << 16 | uint32_t(c.rgbGreen) << 8 | c.rgbBlue;
    }
  }
}

// The whole of a local regular file of at most `limit` bytes.
bool ReadBoundedFile(const char* path, long long limit, std::vector<unsigned char>* data) {
  data->clear();
  const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= limit;
  if (ok) {
    data->resize(size_t(st.st_size));
    size_t done = 0;
    while (done < data->size()) {
      const ssize_t n = ::read(fd, data->data() + done, data->size() - done);
      if (n > 0) {
        done += size_t(n);
      } else if (n == 0 || errno != EINTR) {
        break;
      }
    }
    data->resize(done);
  }
  ::close(fd);
  return ok;
}

// Whether the name ends with the extension, compared without case.
bool HasExtension(const char* name, const char* extension) {
  const size_t n = std::strlen(name), e = std::strlen(extension);
  return n >= e && strcasecmp(name + n - e, extension) == 0;
}

// Little-endian fields of the file header.
uint32_t Read32(const unsigned char* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace

TFmtImageNode::TFmtImageNode() = default;

TFmtImageNode::TFmtImageNode(int resource) : m_resource(resource) {}

TFmtImageNode::TFmtImageNode(const char* fileName) : m_fileName(fileName ? fileName : "") {}

TFmtImageNode::TFmtImageNode(const TFmtImageNode& source)
    : TFmtEltNode(source),
      m_resource(source.m_resource),
      m_fileName(source.m_fileName),
      m_designEm(source.m_designEm),
      m_baselineRow(source.m_baselineRow),
      m_fontEm(source.m_fontEm),
      m_tried(source.m_tried),
      m_loaded(source.m_loaded),
      m_monochrome(source.m_monochrome),
      m_width(source.m_width),
      m_height(source.m_height),
      m_inkTop(source.m_inkTop),
      m_inkBottom(source.m_inkBottom),
      m_bits(source.m_bits) {}

TFmtImageNode::~TFmtImageNode() = default;

bool TFmtImageNode::IsPending() const {
  return !m_fileName.IsEmpty() && !m_loaded && m_request && !m_request->HasArrived();
}

void TFmtImageNode::RequestFile(TFmtContext* context) {
  if (m_fileName.IsEmpty() || m_loaded || m_request || !context || !context->GetDocument()) return;
  m_request = std::make_unique<TImageFileRequest>(this);
  m_request->Request(m_fileName, context->GetDocument(), nullptr);
}

bool TFmtImageNode::LoadFile(const char* localFile) {
  m_loaded = m_monochrome = false;
  m_bits.clear();
  m_width = m_height = 0;
  if (!localFile || !(HasExtension(localFile, ".bmp") || HasExtension(localFile, ".dib") ||
                      HasExtension(m_fileName, ".bmp") || HasExtension(m_fileName, ".dib")))
    return false;
  std::vector<unsigned char> file;
  constexpr size_t kFileHeader = 14;
  if (!ReadBoundedFile(localFile, kMaxImageFileBytes, &file) || file.size() < kFileHeader || file[0] != 'B' ||
      file[1] != 'M')
    return false;
  const unsigned char* dib = file.data() + kFileHeader;
  const size_t dibSize = file.size() - kFileHeader;
  const RGBQUAD* colours = nullptr;
  int colourCount = 0;
  const BYTE* bits = nullptr;
  if (!qv::CheckPackedDib(dib, dibSize, &colours, &colourCount, &bits)) return false;
  BITMAPINFOHEADER header;
  std::memcpy(&header, dib, sizeof header);
  const int64_t height = header.biHeight < 0 ? -int64_t(header.biHeight) : int64_t(header.biHeight);
  if (int64_t(header.biWidth) * height > kMaxImagePixels) return false;
  // The pixels may stand further on than the colour table's end, where the
  // file header's offset says.
  const size_t offset = Read32(file.data() + 10);
  const size_t rows = size_t((size_t(header.biWidth) * header.biBitCount + 31) / 32 * 4) * size_t(height);
  if (offset > kFileHeader + size_t(bits - dib) && offset <= file.size() && rows <= file.size() - offset)
    bits = file.data() + offset;
  DecodeDibRows(header, colours, colourCount, bits, &m_bits);
  m_width = header.biWidth;
  m_height = int(height);
  m_inkTop = 0;
  m_inkBottom = m_height;
  m_tried = m_loaded = true;
  return true;
}

bool TFmtImageNode::TileBackground(HDC dc, int sx, int sy) {
  if (!dc || !Load() || m_monochrome || m_width <= 0 || m_height <= 0) return false;
  RECT clip{};
  ::GetClipBox(dc, &clip);
  // A small picture is repeated into a tile of at least 64 pixels a side
  // first, so that a picture of one pixel does not take a copy per pixel.
  const int across = (63 + m_width) / m_width, down = (63 + m_height) / m_height;
  const int tileWidth = m_width * across, tileHeight = m_height * down;
  std::vector<unsigned char> tile;
  const unsigned char* tileBits = m_bits.data();
  if (across > 1 || down > 1) {
    tile.resize(size_t(tileWidth) * size_t(tileHeight) * 4);
    for (int y = 0; y < tileHeight; ++y)
      for (int x = 0; x < tileWidth; x += m_width)
        std::memcpy(&tile[(size_t(y) * size_t(tileWidth) + size_t(x)) * 4],
                    &m_bits[size_t(y % m_height) * size_t(m_width) * 4], size_t(m_width) * 4);
    tileBits = tile.data();
  }
  HBITMAP bitmap = CreateBitmap(tileWidth, tileHeight, 1, 32, tileBits);
  HDC memory = CreateCompatibleDC(dc);
  if (!bitmap || !memory) {
    if (memory) DeleteDC(memory);
    if (bitmap) DeleteObject(bitmap);
    return bitmap != nullptr;
  }
  HGDIOBJ previous = SelectObject(memory, bitmap);
  auto floorDiv = [](int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
  const int64_t firstColumn = floorDiv(int64_t(clip.left) + sx, tileWidth);
  const int64_t lastColumn = floorDiv(int64_t(clip.right) - 1 + sx, tileWidth);
  const int64_t firstRow = floorDiv(int64_t(clip.top) + sy, tileHeight);
  const int64_t lastRow = floorDiv(int64_t(clip.bottom) - 1 + sy, tileHeight);
  for (int64_t r = firstRow; r <= lastRow; ++r)
    for (int64_t c = firstColumn; c <= lastColumn; ++c)
      BitBlt(dc, int(c * tileWidth - sx), int(r * tileHeight - sy), tileWidth, tileHeight, memory, 0, 0, SRCCOPY);
  SelectObject(memory, previous);
  DeleteDC(memory);
  DeleteObject(bitmap);
  return true;
}

void TFmtImageNode::RegisterType(XType& t) {
  t.Describe({"TFmtImageNode", "image", QV_DOM_ELEMENT_NODE, &g_atomTex, &TFmtEltNode::classType,
              &XType::CreateObject<TFmtImageNode>, &xdom::ToOwnInterface<TFmtImageNode>, &xdom::FromOwnInterface});
}

XObject* TFmtImageNode::Clone() const { return new TFmtImageNode(*this); }

TFmtImageNode* TFmtImageNode::Duplicate() { return static_cast<TFmtImageNode*>(Clone()); }

void TFmtImageNode::SetFontScale(int designEm, int baselineRow) {
  m_designEm = designEm > 0 ? designEm : 0;
  m_baselineRow = baselineRow;
}

bool TFmtImageNode::Load() {
  if (m_tried || !m_fileName.IsEmpty()) return m_loaded;
  m_tried = true;
  if (m_resource <= 0 || m_resource > 0xFFFF) return false;
  HRSRC found = FindResource(nullptr, MAKEINTRESOURCE(m_resource), RT_BITMAP);
  if (!found) return false;
  const void* dib = LockResource(LoadResource(nullptr, found));
  const RGBQUAD* colours = nullptr;
  int colourCount = 0;
  const BYTE* bits = nullptr;
  if (!dib || !qv::CheckPackedDib(dib, SizeofResource(nullptr, found), &colours, &colourCount, &bits)) return false;
  const auto* header = static_cast<const BITMAPINFOHEADER*>(dib);
  const int width = header->biWidth;
  const bool bottomUp = header->biHeight > 0;
  const int height = bottomUp ? header->biHeight : -header->biHeight;
  const int bitCount = header->biBitCount;
  const size_t stride = (size_t(width) * size_t(bitCount) + 31) / 32 * 4;
  auto sourceRow = [&](int y) { return bits + stride * size_t(bottomUp ? height - 1 - y : y); };
  m_width = width;
  m_height = height;
  m_inkTop = height;
  m_inkBottom = 0;
  if (bitCount == 1 && colourCount >= 2) {
    // Ink is the darker of the two colours; in the kept rows a set bit is paper.
    const int inkIndex = Luminance(colours[0]) <= Luminance(colours[1]) ? 0 : 1;
    const size_t monoStride = (size_t(width) + 15) / 16 * 2;
    m_bits.assign(monoStride * size_t(height), 0);
    for (int y = 0; y < height; ++y) {
      const BYTE* row = sourceRow(y);
      unsigned char* out = &m_bits[monoStride * size_t(y)];
      for (int x = 0; x < width; ++x) {
        const int index = (row[x / 8] >> (7 - x % 8)) & 1;
        if (index == inkIndex) {
          m_inkTop = std::min(m_inkTop, y);
          m_inkBottom = std::max(m_inkBottom, y + 1);
        } else {
          out[x / 8] |= BYTE(0x80 >> (x % 8));
        }
      }
    }
    m_monochrome = true;
  } else if (bitCount == 8 || bitCount == 24 || bitCount == 32) {
    DecodeDibRows(*header, colours, colourCount, bits, &m_bits);
    m_inkTop = 0;
    m_inkBottom = height;
  } else {
    return false;
  }
  m_loaded = true;
  return true;
}

int TFmtImageNode::Scaled(int pixels) const {
  if (!m_designEm || m_fontEm <= 0) return pixels;
  return int((int64_t(pixels) * m_fontEm + m_designEm / 2) / m_designEm);
}

TFmtExtent* TFmtImageNode::ComputeExtent(TFmtContext* context) {
  TFmtExtent& extent = GetExtent();
  extent.Set(0, 0, 0);
  RequestFile(context);
  if (!Load()) return &extent;
  if (m_designEm) {
    m_fontEm = EmOf(GetCurrentSizedFont());
    const int above = std::max(0, m_baselineRow - std::min(m_inkTop, m_baselineRow));
    const int below = std::max(0, m_inkBottom - m_baselineRow);
    extent.Set(m_inkBottom > m_inkTop ? Scaled(above) : 0, m_inkBottom > m_inkTop ? Scaled(below) : 0,
               Scaled(m_width));
    return &extent;
  }
  // The picture's own pixels, in the context's logical units.
  SIZE size{m_width, m_height};
  if (context) context->DPtoLPSize(&size);
  extent.Set(std::abs(int(size.cy)), 0, std::abs(int(size.cx)));
  return &extent;
}

void TFmtImageNode::Draw(TFmtContext* context) {
  CDC* dc = context ? context->GetDC() : nullptr;
  if (!dc || !dc->GetSafeHdc() || !Load()) return;
  // The picture's rectangle, in the formatter's logical units (y grows
  // upwards): a scaled symbol hangs from its baseline row, a plain picture
  // stands on the baseline.
  int width, height, top;
  if (m_designEm) {
    width = Scaled(m_width);
    height = Scaled(m_height);
    top = GetY() + Scaled(m_baselineRow);
  } else {
    SIZE size{m_width, m_height};
    context->DPtoLPSize(&size);
    width = std::abs(int(size.cx));
    height = std::abs(int(size.cy));
    top = GetY() + height;
  }
  if (width <= 0 || height <= 0) return;
  int sourceWidth = m_width, sourceHeight = m_height;
  const unsigned char* sourceBits = m_bits.data();
  std::vector<unsigned char> reduced;
  if (m_monochrome) {
    // A picture drawn smaller than its pixels keeps its hairlines: a device
    // pixel is ink when a quarter of the pixels it covers are (a stroke of
    // one pixel shrunk to a third still shows). The reduced copy is then
    // drawn pixel for pixel.
    SIZE device{width, height};
    context->LPtoDPSize(&device);
    const int dw = std::abs(int(device.cx)), dh = std::abs(int(device.cy));
    if (dw > 0 && dh > 0 && dw <= kLargestReducedSide && dh <= kLargestReducedSide) {
      std::vector<int> x0, x1, y0, y1;
      CoveredRanges(m_width, dw, &x0, &x1);
      CoveredRanges(m_height, dh, &y0, &y1);
      const size_t stride = (size_t(m_width) + 15) / 16 * 2, reducedStride = (size_t(dw) + 15) / 16 * 2;
      reduced.assign(reducedStride * size_t(dh), 0xFF);
      for (int y = 0; y < dh; ++y)
        for (int x = 0; x < dw; ++x) {
          int ink = 0, all = 0;
          for (int sy = y0[size_t(y)]; sy < y1[size_t(y)]; ++sy)
            for (int sx = x0[size_t(x)]; sx < x1[size_t(x)]; ++sx, ++all)
              ink += !((m_bits[stride * size_t(sy) + size_t(sx / 8)] >> (7 - sx % 8)) & 1);
          if (ink && 4 * ink >= all) reduced[reducedStride * size_t(y) + size_t(x / 8)] &= BYTE(~(0x80 >> (x % 8)));
        }
      sourceWidth = dw;
      sourceHeight = dh;
      sourceBits = reduced.data();
    }
  }
  HBITMAP bitmap = CreateBitmap(sourceWidth, sourceHeight, 1, m_monochrome ? 1 : 32, sourceBits);
  HDC memory = CreateCompatibleDC(dc->GetSafeHdc());
  if (!bitmap || !memory) {
    if (memory) DeleteDC(memory);
    if (bitmap) DeleteObject(bitmap);
    return;
  }
  HGDIOBJ previous = SelectObject(memory, bitmap);
  HDC target = dc->GetSafeHdc();
  if (m_monochrome) {
    // Paper keeps what is under it: the ink is first cleared to black
    // (AND), then painted in the text colour (OR).
    const COLORREF ink = context->GetTextColor();
    const COLORREF savedText = SetTextColor(target, RGB(0, 0, 0));
    const COLORREF savedBack = SetBkColor(target, RGB(255, 255, 255));
    StretchBlt(target, GetX(), top, width, -height, memory, 0, 0, sourceWidth, sourceHeight, SRCAND);
    SetTextColor(target, ink);
    SetBkColor(target, RGB(0, 0, 0));
    StretchBlt(target, GetX(), top, width, -height, memory, 0, 0, sourceWidth, sourceHeight, SRCPAINT);
    SetTextColor(target, savedText);
    SetBkColor(target, savedBack);
  } else {
    StretchBlt(target, GetX(), top, width, -height, memory, 0, 0, sourceWidth, sourceHeight, SRCCOPY);
  }
  SelectObject(memory, previous);
  DeleteDC(memory);
  DeleteObject(bitmap);
}

CString& TFmtImageNode::GetDescription(CString& text) {
  text = "image";
  return text;
}

const char* TFmtImageNode::GetAttributeValue(const char* name) {
  if (name && std::strcmp(name, "resource") == 0) return InternSymbol(std::to_string(m_resource).c_str());
  return TFmtEltNode::GetAttributeValue(name);
}

void TFmtImageNode::SetAttributeValue(const char* name, const char* value) {
  if (name && std::strcmp(name, "resource") == 0) {
    // A new resource is read afresh at the next layout.
    // Anything but a number of a resource reads as none.
    char* end = nullptr;
    const long number = value ? std::strtol(value, &end, 10) : 0;
    m_resource = value && end != value && *end == 0 && number > 0 && number <= 0xFFFF ? int(number) : 0;
    m_tried = m_loaded = m_monochrome = false;
    m_bits.clear();
    return;
  }
  TFmtEltNode::SetAttributeValue(name, value);
}

void TFmtImageNode::FillAttributeList() {
  TFmtEltNode::FillAttributeList();
  if (XDocument* document = OwnerDocumentImpl()) AddAttributeNode(document->createAttribute("resource"));
}

TFmtNode* NewSymbolImageNodeForResource(int resource) {
  auto* node = new TFmtImageNode(resource);
  if (!node->Load()) {
    TFmtNode::DeleteNode(node);
    return nullptr;
  }
  node->SetFontScale(kSymbolImageEm, kSymbolImageBaselineRow);
  return node;
}
