#include "format/TFmtImageNode.h"

#include <strings.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/IFmtDocument.h"
#include "core/ParseErrors.h"
#include "core/SymbolTable.h"
#include "core/TUrlRequest.h"
#include "core/XDocument.h"
#include "core/XDomTables.h"
#include "core/XEnumTable.h"
#include "core/XType.h"
#include "format/ArgumentReaders.h"
#include "format/Primitives.h"
#include "format/TFmtCompoundNode.h"
#include "format/TFmtContext.h"
#include "format/TFmtControlSequenceNode.h"
#include "format/TFmtSequenceNode.h"
#include "format/TFmtUnitNode.h"
#include "format/TFontPreferences.h"
#include "format/TPictureStore.h"
#include "format/TSizedFont.h"
#include "platform/Bitmaps.h"
#include "platform/CDC.h"
#include "platform/ImageDecoders.h"
#include "platform/Resources.h"
#include "tex/TTexTokenSource.h"
#include "tex/TexMessages.h"

IMPLEMENT_XTYPE(TFmtImageNode_PI)
IMPLEMENT_XTYPE(TFmtImageNode)

// The image file's request: the file is decoded when it arrives, at once
// for a local one and later for a download.
class TImageFileRequest : public TUrlRequest {
 public:
  explicit TImageFileRequest(TFmtImageNode_PI* owner) : m_owner(owner) {}
  void OnFileArrived(const char* localFile, void* context) override {
    TUrlRequest::OnFileArrived(localFile, context);
    if (localFile && *localFile) m_owner->LoadFile(localFile);
  }

 private:
  TFmtImageNode_PI* m_owner;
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

void FillImageTypeTable(XEnumTable& table) {
  static const char* const kNames[] = {"dib", "gif", "jpeg", "pcx", "tga", "tiff", "other", nullptr};
  table.Fill(kNames);
}

XEnumTable g_imageTypeTable(&FillImageTypeTable);

TBrandModuleSource g_brandModuleSource = nullptr;

bool IsName(const char* name, const char* text) { return name && std::strcmp(name, text) == 0; }

// A length counts as given when it is there and not zero.
bool IsGiven(const TFmtUnitNode* length) { return length && length->GetNumerator() != 0; }

int ValueOf(const TFmtUnitNode* length, TFmtContext* context) {
  return IsGiven(length) ? TFmtUnitNode::DeviceValue(length, context) : 0;
}

void Append(CString& text, int& column, const char* piece) {
  text += piece;
  column += int(std::strlen(piece));
}

// «[a,b]»: a zero length writes as 0pt.
void WritePair(CString& text, int& column, TFmtUnitNode* a, TFmtUnitNode* b) {
  Append(text, column, "[");
  if (a) a->WriteLaTeX(text, column); else Append(text, column, "0pt");
  Append(text, column, ",");
  if (b) b->WriteLaTeX(text, column); else Append(text, column, "0pt");
  Append(text, column, "]");
}

// A bracket argument counts when it holds exactly two lengths.
bool TakePair(TFmtCompoundNode* list, TFmtUnitNode** first, TFmtUnitNode** second) {
  if (!list || list->GetItemCount() != 2) return false;
  TFmtNodePtr<> a(list->RemoveFirstItem()), b(list->RemoveFirstItem());
  if (!a || !b || !a->IsKindOf(&TFmtUnitNode::classType) || !b->IsKindOf(&TFmtUnitNode::classType)) return false;
  *first = static_cast<TFmtUnitNode*>(a.release());
  *second = static_cast<TFmtUnitNode*>(b.release());
  return true;
}

// \includegraphics[right,top]{file}, [left,bottom][right,top]{file}; the
// starred form clips. The node is held while its arguments are read:
// reading them may end the load.
TFmtNode* ParseIncludeGraphics(TFmtControlSequenceNode* node, TTexTokenSource* source) {
  TFmtNodePtr<TFmtImageNode> image(new TFmtImageNode());
  const char* name = node ? node->GetName() : nullptr;
  image->SetClipped(name && name[0] && name[std::strlen(name) - 1] == '*');
  TFmtNodePtr<TFmtCompoundNode> first(ReadOptionalDimensionList(source));
  TFmtNodePtr<TFmtCompoundNode> second(first ? ReadOptionalDimensionList(source) : nullptr);
  TFmtUnitNode *left = nullptr, *bottom = nullptr, *right = nullptr, *top = nullptr;
  if (second) {
    TakePair(first.get(), &left, &bottom);
    TakePair(second.get(), &right, &top);
  } else {
    TakePair(first.get(), &right, &top);
  }
  image->SetBoundingBox(left, bottom, right, top);
  image->SetFileName(ReadFileNameArgument(source, kMsgEmptyImageFileName));
  return image.release();
}

}  // namespace

TFmtImageNode_PI::TFmtImageNode_PI() = default;

TFmtImageNode_PI::TFmtImageNode_PI(int resource) : m_resource(resource) {}

TFmtImageNode_PI::TFmtImageNode_PI(const char* fileName) : m_fileName(fileName ? fileName : "") {}

TFmtImageNode_PI::TFmtImageNode_PI(const TFmtImageNode_PI& source)
    : TFmtEltNode(source),
      m_resource(source.m_resource),
      m_fileName(source.m_fileName),
      m_sourceUrl(source.m_sourceUrl),
      m_designEm(source.m_designEm),
      m_baselineRow(source.m_baselineRow),
      m_pixelsPerInch(source.m_pixelsPerInch),
      m_fontEm(source.m_fontEm),
      m_tried(source.m_tried),
      m_loaded(source.m_loaded),
      m_monochrome(source.m_monochrome),
      m_width(source.m_width),
      m_height(source.m_height),
      m_inkTop(source.m_inkTop),
      m_inkBottom(source.m_inkBottom),
      m_bits(source.m_bits),
      m_imageType(source.m_imageType),
      m_clip(source.m_clip),
      m_placeholder(source.m_placeholder),
      m_leftValue(source.m_leftValue),
      m_rightValue(source.m_rightValue),
      m_topValue(source.m_topValue),
      m_bottomValue(source.m_bottomValue),
      m_naturalWidth(source.m_naturalWidth),
      m_naturalHeight(source.m_naturalHeight) {
  SetBoundingBox(TFmtUnitNode::Copy(source.m_left), TFmtUnitNode::Copy(source.m_bottom),
                 TFmtUnitNode::Copy(source.m_right), TFmtUnitNode::Copy(source.m_top));
  // A picture never changes once decoded: the copy shows the same one.
  m_decoder = source.m_decoder;
}

TFmtImageNode_PI::~TFmtImageNode_PI() { SetBoundingBox(nullptr, nullptr, nullptr, nullptr); }

void TFmtImageNode_PI::SetBoundingBox(TFmtUnitNode* left, TFmtUnitNode* bottom, TFmtUnitNode* right, TFmtUnitNode* top) {
  ReplaceOwnedChild(m_left, left);
  ReplaceOwnedChild(m_bottom, bottom);
  ReplaceOwnedChild(m_right, right);
  ReplaceOwnedChild(m_top, top);
}

void TFmtImageNode_PI::SetFileName(const char* name) {
  m_fileName = name ? name : "";
  m_imageType = DetectImageType(m_fileName);
}

int TFmtImageNode_PI::DetectImageType(const char* name) {
  const char* dot = name ? std::strrchr(name, '.') : nullptr;
  if (!dot || std::strchr(dot, '/')) return kOther;
  static const struct {
    const char* extension;
    int type;
  } kTypes[] = {{".bmp", kDib}, {".dib", kDib}, {".gif", kGif}, {".jpg", kJpeg},
                {".jpeg", kJpeg}, {".jpe", kJpeg}, {".pcx", kPcx}};
  for (const auto& t : kTypes)
    if (strcasecmp(dot, t.extension) == 0) return t.type;
  return kOther;
}

bool TFmtImageNode_PI::IsPending() const {
  return !m_fileName.IsEmpty() && !m_loaded && m_request && !m_request->HasArrived();
}

void TFmtImageNode_PI::RequestFile(TFmtContext* context) {
  if (m_fileName.IsEmpty() || m_loaded || m_request || !context || !context->GetDocument()) return;
  m_store = context->GetDocument()->GetPictureStore();
  m_request = std::make_unique<TImageFileRequest>(this);
  m_request->SetSourceUrl(m_sourceUrl);
  m_request->Request(m_fileName, context->GetDocument(), nullptr);
}

std::shared_ptr<TPictureStore> TFmtImageNode_PI::Store() const {
  if (std::shared_ptr<TPictureStore> store = m_store.lock()) return store;
  // Without a document that keeps pictures: one of the node's own, for
  // this picture alone.
  return std::make_shared<TPictureStore>();
}

bool TFmtImageNode_PI::LoadFile(const char* localFile) {
  m_loaded = m_monochrome = m_placeholder = false;
  m_decoder.reset();
  m_bits.clear();
  m_width = m_height = 0;
  if (!localFile) return false;
  // A download may be kept under a name of its own: the document's name
  // for the file tells the type then.
  m_imageType = DetectImageType(localFile);
  if (m_imageType == kOther) m_imageType = DetectImageType(m_fileName);
  const std::shared_ptr<TPictureStore> store = Store();
  const TPictureStore::Result result = store->Load(localFile, m_imageType);
  if (!result.picture) {
    // A file of a type that has an image class but gives no picture shows
    // the placeholder; the document says why, once.
    if (result.outcome == TPictureStore::Outcome::kUnreadable || result.outcome == TPictureStore::Outcome::kOverBudget)
      ShowPlaceholder(*store);
    if (result.report)
      ReportTeXParseErrorId(result.outcome == TPictureStore::Outcome::kOverBudget ? kMsgPicturesPastBudget
                                                                                 : kMsgUnreadablePicture,
                            kEndOfInputLine, m_fileName);
    return false;
  }
  m_decoder = result.picture;
  m_width = m_decoder->GetWidth();
  m_height = m_decoder->GetHeight();
  m_tried = m_loaded = true;
  return true;
}

void TFmtImageNode_PI::ShowPlaceholder(TPictureStore& store) {
  if (m_decoder) return;
  m_decoder = store.Placeholder();
  m_placeholder = m_decoder != nullptr;
}

bool TFmtImageNode_PI::TileBackground(HDC dc, int sx, int sy) {
  if (!dc || !Load() || !m_decoder) return false;
  const BITMAPINFO* info = m_decoder->GetBitmapInfo();
  RECT clip{};
  ::GetClipBox(dc, &clip);
  auto floorDiv = [](int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
  // A small picture is repeated into a tile of at least 64 pixels a side
  // first, so that a picture of one pixel does not take a copy per pixel.
  const int across = (63 + m_width) / m_width, down = (63 + m_height) / m_height;
  if (across == 1 && down == 1) {
    // A large picture: each tile that shows draws the part of it that does.
    for (int64_t r = floorDiv(int64_t(clip.top) + sy, m_height); r <= floorDiv(int64_t(clip.bottom) - 1 + sy, m_height);
         ++r)
      for (int64_t c = floorDiv(int64_t(clip.left) + sx, m_width);
           c <= floorDiv(int64_t(clip.right) - 1 + sx, m_width); ++c)
        StretchDIBits(dc, int(c * m_width - sx), int(r * m_height - sy), m_width, m_height, 0, 0, m_width, m_height,
                      m_decoder->GetBits(), info, DIB_RGB_COLORS, SRCCOPY);
    return true;
  }
  HBITMAP picture = CreateDIBitmap(dc, &info->bmiHeader, CBM_INIT, m_decoder->GetBits(), info, DIB_RGB_COLORS);
  if (!picture) return true;
  const int tileWidth = m_width * across, tileHeight = m_height * down;
  HDC source = CreateCompatibleDC(dc);
  HGDIOBJ previousSource = SelectObject(source, picture);
  HBITMAP tile = nullptr;
  HDC tiled = nullptr;
  HGDIOBJ previousTiled = nullptr;
  if (across > 1 || down > 1) {
    tile = CreateCompatibleBitmap(dc, tileWidth, tileHeight);
    tiled = tile ? CreateCompatibleDC(dc) : nullptr;
    if (tiled) {
      previousTiled = SelectObject(tiled, tile);
      for (int r = 0; r < down; ++r)
        for (int c = 0; c < across; ++c) BitBlt(tiled, c * m_width, r * m_height, m_width, m_height, source, 0, 0, SRCCOPY);
    }
  }
  HDC from = tiled ? tiled : source;
  const int w = tiled ? tileWidth : m_width, h = tiled ? tileHeight : m_height;
  const int64_t firstColumn = floorDiv(int64_t(clip.left) + sx, w);
  const int64_t lastColumn = floorDiv(int64_t(clip.right) - 1 + sx, w);
  const int64_t firstRow = floorDiv(int64_t(clip.top) + sy, h);
  const int64_t lastRow = floorDiv(int64_t(clip.bottom) - 1 + sy, h);
  for (int64_t r = firstRow; r <= lastRow; ++r)
    for (int64_t c = firstColumn; c <= lastColumn; ++c)
      BitBlt(dc, int(c * w - sx), int(r * h - sy), w, h, from, 0, 0, SRCCOPY);
  if (tiled) {
    SelectObject(tiled, previousTiled);
    DeleteDC(tiled);
  }
  if (tile) DeleteObject(tile);
  SelectObject(source, previousSource);
  DeleteDC(source);
  DeleteObject(picture);
  return true;
}

void TFmtImageNode_PI::RegisterType(XType& t) {
  t.Describe({"TFmtImageNode_PI", "#image", QV_DOM_ELEMENT_NODE, &g_atomTex, &TFmtEltNode::classType,
              &XType::CreateObject<TFmtImageNode_PI>, &xdom::ToOwnInterface<TFmtImageNode_PI>,
              &xdom::FromOwnInterface});
}

XObject* TFmtImageNode_PI::Clone() const { return new TFmtImageNode_PI(*this); }

TFmtImageNode_PI* TFmtImageNode_PI::Duplicate() { return static_cast<TFmtImageNode_PI*>(Clone()); }

void TFmtImageNode::RegisterType(XType& t) {
  t.Describe({"TFmtImageNode", "image", QV_DOM_ELEMENT_NODE, &g_atomTex, &TFmtImageNode_PI::classType,
              &XType::CreateObject<TFmtImageNode>, &xdom::ToOwnInterface<TFmtImageNode>, &xdom::FromOwnInterface});
}

XObject* TFmtImageNode::Clone() const { return new TFmtImageNode(*this); }

TFmtImageNode* TFmtImageNode::Duplicate() { return static_cast<TFmtImageNode*>(Clone()); }

void TFmtImageNode_PI::SetFontScale(int designEm, int baselineRow) {
  m_designEm = designEm > 0 ? designEm : 0;
  m_baselineRow = baselineRow;
}

void TFmtImageNode_PI::SetResolution(int pixelsPerInch) { m_pixelsPerInch = pixelsPerInch > 0 ? pixelsPerInch : 0; }

SIZE TFmtImageNode_PI::PlainSize(TFmtContext* context) const {
  if (m_pixelsPerInch) {
    const int64_t unitsPerInch = 72 * int64_t(UnitsPerPoint());
    return SIZE{LONG(int64_t(m_width) * unitsPerInch / m_pixelsPerInch),
                LONG(int64_t(m_height) * unitsPerInch / m_pixelsPerInch)};
  }
  SIZE size{m_width, m_height};
  if (context) context->DPtoLPSize(&size);
  size.cx = std::abs(int(size.cx));
  size.cy = std::abs(int(size.cy));
  return size;
}

bool TFmtImageNode_PI::Load() {
  if (!m_fileName.IsEmpty()) return m_loaded && m_decoder && !m_placeholder;
  if (m_tried) return m_loaded;
  m_tried = true;
  if (m_resource <= 0 || m_resource > 0xFFFF) return false;
  // The branding bundle's picture of the number, else the program's own.
  HINSTANCE module = g_brandModuleSource ? g_brandModuleSource() : nullptr;
  HRSRC found = module ? FindResource(module, MAKEINTRESOURCE(m_resource), RT_BITMAP) : nullptr;
  if (!found) {
    module = nullptr;
    found = FindResource(nullptr, MAKEINTRESOURCE(m_resource), RT_BITMAP);
  }
  if (!found) return false;
  const void* dib = LockResource(LoadResource(module, found));
  const RGBQUAD* colours = nullptr;
  int colourCount = 0;
  const BYTE* bits = nullptr;
  if (!dib || !qv::CheckPackedDib(dib, SizeofResource(module, found), &colours, &colourCount, &bits)) return false;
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

int TFmtImageNode_PI::Scaled(int pixels) const {
  if (!m_designEm || m_fontEm <= 0) return pixels;
  return int((int64_t(pixels) * m_fontEm + m_designEm / 2) / m_designEm);
}

TFmtExtent* TFmtImageNode_PI::ComputeExtent(TFmtContext* context) {
  TFmtExtent& extent = GetExtent();
  extent.Set(0, 0, 0);
  if (!m_fileName.IsEmpty()) {
    MeasureFileImage(context, extent);
    return &extent;
  }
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
  const SIZE size = PlainSize(context);
  extent.Set(int(size.cy), 0, int(size.cx));
  return &extent;
}

void TFmtImageNode_PI::MeasureFileImage(TFmtContext* context, TFmtExtent& extent) {
  RequestFile(context);
  // Not arrived, or no file to be had: the placeholder stands in.
  if (!m_loaded && (!m_request || !m_request->HasArrived() || m_request->GetLocalFile().IsEmpty()))
    ShowPlaceholder(*Store());
  if (m_decoder) {
    // One screen pixel for each of the picture's pixels, on any device.
    POINT pixels{m_decoder->GetWidth(), m_decoder->GetHeight()};
    if (context) context->ScreenToDevice(&pixels);
    SIZE size{pixels.x, pixels.y};
    if (context) context->DPtoLPSize(&size);
    m_naturalWidth = std::abs(int(size.cx));
    m_naturalHeight = std::abs(int(size.cy));
  }
  // A file that could not be decoded keeps the size the placeholder had
  // (none when it never showed) and draws nothing.
  m_leftValue = ValueOf(m_left, context);
  m_rightValue = ValueOf(m_right, context);
  m_topValue = ValueOf(m_top, context);
  m_bottomValue = ValueOf(m_bottom, context);
  int64_t height = m_naturalHeight, width = m_naturalWidth;
  if (!m_placeholder && (m_rightValue || m_topValue)) {
    height = m_topValue;
    width = m_rightValue;
  }
  if (!m_placeholder && (m_leftValue || m_bottomValue)) {
    height -= m_bottomValue;
    width -= m_leftValue;
  }
  // A box turned inside out has no size.
  extent.Set(int(std::clamp<int64_t>(height, 0, INT32_MAX)), 0, int(std::clamp<int64_t>(width, 0, INT32_MAX)));
}

void TFmtImageNode_PI::DrawFileImage(TFmtContext* context) {
  CDC* dc = context->GetDC();
  if (!m_decoder || !NeedsDrawing(context)) return;
  DrawBackground(context);
  if (context->IsPostScript()) {
    WritePostScript(context);
    return;
  }
  if (!dc || !dc->GetSafeHdc() || m_naturalWidth <= 0 || m_naturalHeight <= 0) return;
  const TFmtExtent& extent = GetExtent();
  const int pixelWidth = m_decoder->GetWidth(), pixelHeight = m_decoder->GetHeight();
  // The formatter's y grows upwards: the rectangle hangs from its top edge.
  int x = GetX(), top = GetY() + extent.height, width = extent.width, height = extent.height;
  int sx = 0, sy = 0, sw = pixelWidth, sh = pixelHeight;
  if (m_placeholder) {
    top = GetY() + m_naturalHeight;
    width = m_naturalWidth;
    height = m_naturalHeight;
  } else if (!m_clip && (m_rightValue || m_topValue)) {
    // The whole picture, its box's lower-left corner on the node's origin.
    x -= m_leftValue;
    top = GetY() - m_bottomValue + m_naturalHeight;
    width = m_naturalWidth;
    height = m_naturalHeight;
  } else if (m_clip) {
    // The box in the picture's own pixels, with the scale the measure used
    // (a printer's pixels are not the picture's). Rows of a bottom-up
    // picture count from its bottom, of a top-down one from its top.
    auto toPixels = [](int64_t value, int pixels, int natural) { return int(value * pixels / natural); };
    sx = toPixels(m_leftValue, pixelWidth, m_naturalWidth);
    sw = toPixels(width, pixelWidth, m_naturalWidth);
    const int fromBottom = toPixels(m_bottomValue, pixelHeight, m_naturalHeight);
    sh = toPixels(height, pixelHeight, m_naturalHeight);
    sy = m_decoder->GetBitmapInfo()->bmiHeader.biHeight < 0 ? pixelHeight - fromBottom - sh : fromBottom;
  }
  if (width <= 0 || height <= 0 || sw <= 0 || sh <= 0) return;
  StretchDIBits(dc->GetSafeHdc(), x, top, width, -height, sx, sy, sw, sh, m_decoder->GetBits(),
                m_decoder->GetBitmapInfo(), DIB_RGB_COLORS, SRCCOPY);
}

// The picture's pixels as an RGB image, rows from the bottom as the
// image operator reads them.
void TFmtImageNode_PI::WritePostScript(TFmtContext* context) {
  CString* text = context->GetPostScriptText();
  if (!text || m_placeholder) return;
  const int width = m_decoder->GetWidth(), height = m_decoder->GetHeight();
  std::vector<BYTE> pixels(size_t(width) * size_t(height) * 4);
  BYTE* out = pixels.data();
  for (int y = height - 1; y >= 0; --y)
    for (int x = 0; x < width; ++x, out += 4) {
      const COLORREF c = m_decoder->GetPixelColor(x, y);
      out[0] = GetBValue(c), out[1] = GetGValue(c), out[2] = GetRValue(c), out[3] = 0;
    }
  WritePostScriptImage(text, pixels.data(), width * height, width, height, width, height, GetX(),
                       GetY() + GetExtent().height - height);
}

void TFmtImageNode_PI::Draw(TFmtContext* context) {
  if (context && !m_fileName.IsEmpty()) {
    DrawFileImage(context);
    return;
  }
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
    const SIZE size = PlainSize(context);
    width = int(size.cx);
    height = int(size.cy);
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

CString& TFmtImageNode_PI::GetDescription(CString& text) {
  text = "image";
  return text;
}

TFmtNode* TFmtImageNode_PI::NextChild(TFmtNode* after) { return ChildAfter({m_left, m_right, m_top, m_bottom}, after); }

TFmtNode* TFmtImageNode_PI::PreviousChild(TFmtNode* after) {
  return ChildAfter({m_bottom, m_top, m_right, m_left}, after);
}

// Both pairs when left or bottom is given, since a single pair reads back
// as right and top.
void TFmtImageNode_PI::WriteLaTeX(CString& text, int& column) {
  if (m_fileName.IsEmpty()) return;
  Append(text, column, m_clip ? "\\includegraphics*" : "\\includegraphics");
  if (IsGiven(m_left) || IsGiven(m_bottom)) WritePair(text, column, m_left, m_bottom);
  if (IsGiven(m_left) || IsGiven(m_bottom) || IsGiven(m_right) || IsGiven(m_top))
    WritePair(text, column, m_right, m_top);
  Append(text, column, "{");
  Append(text, column, FileNameArgumentText(m_fileName));
  Append(text, column, "}");
}

const char* TFmtImageNode_PI::GetAttributeValue(const char* name) {
  if (IsName(name, "resource")) return InternSymbol(std::to_string(m_resource).c_str());
  if (IsName(name, "image-type"))
    return m_imageType >= 0 && m_imageType < kImageTypeCount ? g_imageTypeTable.GetName(m_imageType) : nullptr;
  if (IsName(name, "filename")) return InternSymbol(m_fileName);
  if (IsName(name, "left")) return FormatIntegerAtom(m_leftValue);
  if (IsName(name, "right")) return FormatIntegerAtom(m_rightValue);
  if (IsName(name, "top")) return FormatIntegerAtom(m_topValue);
  if (IsName(name, "bottom")) return FormatIntegerAtom(m_bottomValue);
  if (IsName(name, "height")) return FormatIntegerAtom(m_fileName.IsEmpty() ? m_height : m_naturalHeight);
  if (IsName(name, "width")) return FormatIntegerAtom(m_fileName.IsEmpty() ? m_width : m_naturalWidth);
  return TFmtEltNode::GetAttributeValue(name);
}

void TFmtImageNode_PI::SetAttributeValue(const char* name, const char* value) {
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
  if (IsName(name, "filename")) {
    // A file picture of the new name, fetched at the next layout.
    SetFileName(value);
    m_request.reset();
    m_decoder.reset();
    m_tried = m_loaded = m_monochrome = m_placeholder = false;
    m_bits.clear();
    m_width = m_height = m_naturalWidth = m_naturalHeight = 0;
    return;
  }
  if (IsName(name, "image-type")) {
    // A name outside the list is a type without a name or an image class.
    m_imageType = value ? g_imageTypeTable.IndexOf(InternSymbol(value)) : -1;
    if (m_imageType >= kImageTypeCount) m_imageType = -1;
    return;
  }
  TFmtEltNode::SetAttributeValue(name, value);
}

void TFmtImageNode_PI::FillAttributeList() {
  TFmtEltNode::FillAttributeList();
  XDocument* document = OwnerDocumentImpl();
  if (!document) return;
  for (const char* name : {"resource", "image-type", "filename", "left", "right", "top", "bottom", "height", "width"})
    AddAttributeNode(document->createAttribute(name));
}

void SetImageBrandModuleSource(TBrandModuleSource source) { g_brandModuleSource = source; }

void RegisterImagePrimitives() {
  RegisterPrimitive("includegraphics", &ParseIncludeGraphics);
  RegisterPrimitive("includegraphics*", &ParseIncludeGraphics);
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
