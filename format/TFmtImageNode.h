// An image node that shows a bitmap resource of the program by number, or
// an image file (the document's background image).
//
// A colour bitmap is drawn as it is. A monochrome bitmap is ink and paper:
// its darker colour is drawn in the context's text colour and its paper
// lets the background show, as a glyph would. Without a font scale the
// picture keeps its pixel size and stands on the baseline; with one
// (SetFontScale) it is scaled from its design em to the em of the current
// font and hangs from its baseline row, its height and depth being those
// of its ink, so that a symbol drawn as a picture sits and sizes like the
// glyph it stands for. With a resolution (SetResolution) instead, every
// pixel is that fraction of an inch on any device, so that a picture prints
// as large as it shows on a screen of that resolution.
//
// An image file (\includegraphics, the document's background image) is
// fetched through a URL request: resolved against the address of the
// document being laid out, a local file only for a local document,
// anything else downloaded by the host and decoded when it arrives. The
// file's extension picks the image class: BMP/DIB, GIF, JPEG or PCX; other
// types show nothing. The document's picture store decodes each file once
// for all the nodes that show it (TPictureStore). While the file is on its
// way, when it cannot be fetched, when it cannot be decoded and when its
// picture passes the document's budget, the placeholder picture (resource
// 121) stands in; the last two are reported, each unreadable file once and
// the budget once. A file picture has one screen pixel for each of its
// pixels, also in print.
//
// \includegraphics[right,top]{file} and [left,bottom][right,top] give the
// bounding box of the part shown, in the picture's own lengths from its
// lower-left corner: the box is (right - left) by (top - bottom). The
// plain form draws the whole picture shifted by (left, bottom); the starred
// form draws only the part inside the box.
//
// The node is the DOM element "image" (TFmtImageNode, what the commands
// make) or "#image" (TFmtImageNode_PI, its base, which the DOM makes by
// that name and which shows, measures and writes back the same), with the
// attributes "resource", "image-type" (dib, gif, jpeg, pcx, tga, tiff,
// other), "filename" (setting it names the file the next layout fetches),
// "left", "right", "top", "bottom" (the lengths at the last layout, in
// logical units), "height" and "width" (the picture's).
#pragma once

#include <memory>
#include <vector>

#include "core/HostServices.h"
#include "format/TFmtEltNode.h"
#include "platform/wingdi.h"
#include "platform/winuser.h"

class SECImage;
class TFmtUnitNode;
class TImageFileRequest;
class TPictureStore;

class TFmtImageNode_PI : public TFmtEltNode {
  DECLARE_XTYPE(TFmtImageNode_PI)
 public:
  // The file types; tga and tiff have no image class.
  enum : int { kDib = 0, kGif, kJpeg, kPcx, kTga, kTiff, kOther, kImageTypeCount };

  TFmtImageNode_PI();
  explicit TFmtImageNode_PI(int resource);
  // An image of the file; it is fetched at the first layout.
  explicit TFmtImageNode_PI(const char* fileName);
  // The copy shows the same picture (shared, not decoded again); a file
  // still on its way is asked for again by the copy's first layout.
  TFmtImageNode_PI(const TFmtImageNode_PI& source);
  ~TFmtImageNode_PI() override;

  XObject* Clone() const override;
  TFmtImageNode_PI* Duplicate() override;

  int GetResource() const { return m_resource; }
  const CString& GetFileName() const { return m_fileName; }
  void SetFileName(const char* name);
  // The type of a file name's extension (compared without case).
  static int DetectImageType(const char* name);
  int GetImageType() const { return m_imageType; }
  bool IsClipped() const { return m_clip; }
  void SetClipped(bool clip) { m_clip = clip; }
  // The bounding box's lengths; the node owns them (null: zero).
  void SetBoundingBox(TFmtUnitNode* left, TFmtUnitNode* bottom, TFmtUnitNode* right, TFmtUnitNode* top);
  // The decoded file, or the placeholder standing in; null when neither.
  const SECImage* GetImage() const { return m_decoder.get(); }
  bool IsShowingPlaceholder() const { return m_placeholder; }
  // A file image whose file was asked for and has not arrived.
  bool IsPending() const;
  // The picture's em in its own pixels and the row (from the top) its
  // baseline runs under.
  void SetFontScale(int designEm, int baselineRow);
  // Pixels per inch of the picture on every device (0: one device pixel
  // for each of its pixels, the default).
  void SetResolution(int pixelsPerInch);
  int GetResolution() const { return m_pixelsPerInch; }

  // Reads the resource once; whether it was found and is a bitmap of 1, 8,
  // 24 or 32 bits a pixel. For a file image: whether its file has been
  // decoded.
  bool Load();
  // Decodes a local file as the picture (called when the file arrives);
  // false, and no picture, when it is not a readable image of a known type.
  bool LoadFile(const char* localFile);
  // Tiles the picture over the device context's clip box, the tiles fixed
  // to an origin scrolled by (sx, sy): tile (c, r) stands at (c w - sx,
  // r h - sy). False when there is no picture (not arrived or unreadable).
  bool TileBackground(HDC dc, int sx, int sy);

  CString& GetDescription(CString& text) override;
  BOOL IsSelectable() override { return FALSE; }
  TFmtNode* NextChild(TFmtNode* after) override;
  TFmtNode* PreviousChild(TFmtNode* after) override;
  void WriteLaTeX(CString& text, int& column) override;
  TFmtExtent* ComputeExtent(TFmtContext* context) override;
  void Draw(TFmtContext* context) override;
  const char* GetAttributeValue(const char* name) override;
  void SetAttributeValue(const char* name, const char* value) override;
  void FillAttributeList() override;

 private:
  // Logical units of the current font's em for `pixels` of the picture's.
  int Scaled(int pixels) const;
  // The picture's size in logical units when it is neither scaled to the
  // font nor given a resolution: its device pixels.
  SIZE PlainSize(TFmtContext* context) const;

  // Asks for the file once, with the document being laid out.
  void RequestFile(TFmtContext* context);
  // The store of the document the file was asked for, else one of the
  // node's own.
  std::shared_ptr<TPictureStore> Store() const;
  // The placeholder as the picture, while no file picture is there.
  void ShowPlaceholder(TPictureStore& store);
  // File pictures: the natural size, the box and the drawing.
  void MeasureFileImage(TFmtContext* context, TFmtExtent& extent);
  void DrawFileImage(TFmtContext* context);
  void WritePostScript(TFmtContext* context);

  int m_resource = 0;
  CString m_fileName;  // empty for a resource image
  // The rights the file is fetched with: those of the source the command
  // was read from (RightsUrl, core/HostServices.h).
  CString m_sourceUrl{ReadingSourceUrl()};
  std::unique_ptr<TImageFileRequest> m_request;
  int m_designEm = 0;  // 0: no font scale
  int m_baselineRow = 0;
  int m_pixelsPerInch = 0;  // 0: device pixels
  int m_fontEm = 0;    // the current font's em at the last measure
  bool m_tried = false;
  bool m_loaded = false;
  bool m_monochrome = false;
  int m_width = 0;
  int m_height = 0;
  int m_inkTop = 0;     // the first row with ink
  int m_inkBottom = 0;  // one past the last
  // Top-down rows; monochrome: 1 bit a pixel, rows padded to 16 bits,
  // 1 = paper; colour: 32 bits a pixel (0x00RRGGBB).
  std::vector<unsigned char> m_bits;

  // File pictures.
  int m_imageType = kOther;  // -1: set by name to no type
  bool m_clip = false;
  bool m_placeholder = false;  // m_decoder holds the placeholder
  std::shared_ptr<const SECImage> m_decoder;  // shared with copies and the store
  std::weak_ptr<TPictureStore> m_store;       // of the document the file was asked for
  TFmtUnitNode* m_left = nullptr;
  TFmtUnitNode* m_right = nullptr;
  TFmtUnitNode* m_top = nullptr;
  TFmtUnitNode* m_bottom = nullptr;
  // At the last layout, in logical units.
  int m_leftValue = 0, m_rightValue = 0, m_topValue = 0, m_bottomValue = 0;
  int m_naturalWidth = 0, m_naturalHeight = 0;
};

class TFmtImageNode : public TFmtImageNode_PI {
  DECLARE_XTYPE(TFmtImageNode)
 public:
  using TFmtImageNode_PI::TFmtImageNode_PI;
  TFmtImageNode() = default;
  TFmtImageNode(const TFmtImageNode& source) = default;

  XObject* Clone() const override;
  TFmtImageNode* Duplicate() override;
};

// Where pictures by resource number are looked for first: the module the
// routine answers (the plug-in's branding bundle, when one is loaded), then
// the program's own resources. Null: the program's own only.
using TBrandModuleSource = HINSTANCE (*)();
void SetImageBrandModuleSource(TBrandModuleSource source);

// The parse primitives \includegraphics and \includegraphics*.
void RegisterImagePrimitives();

// The symbol pictures of control sequences: images of 32-pixel em with the
// baseline under row 28, as plugin/res/draw_symbol_images.py draws them.
constexpr int kSymbolImageEm = 32;
constexpr int kSymbolImageBaselineRow = 28;

// A new image node for symbol picture `resource`, scaled to the current
// font; null when the program has no such bitmap. The control-sequence
// table's symbol-image maker.
TFmtNode* NewSymbolImageNodeForResource(int resource);
