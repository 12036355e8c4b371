// A layout and drawing pass as a view makes it, on a 96-dpi memory device
// context: the logical mapping of the formatter, the font table's families
// and derived sizes, the context set up for a pass (document, margins at
// the given width, normal size, roman family, standard text colour).
#pragma once

#include <memory>

#include "format/TFmtContext.h"
#include "platform/CDC.h"

class IFmtDocument;
class TFmtNode;

namespace qvtest {

// The start-up of a program that reads and lays out without the plug-in's
// settings: the readers' start-up, the font objects and the symbol fonts;
// and the matching shut-down.
void LayoutStartUp();
void LayoutShutDown();

class FormatPass {
 public:
  // A page the given number of device pixels wide (and tall).
  explicit FormatPass(int widthPixels = 800, int heightPixels = 600);
  ~FormatPass();
  FormatPass(const FormatPass&) = delete;
  FormatPass& operator=(const FormatPass&) = delete;

  TFmtContext_Win& Context() { return *context_; }
  CDC& DC() { return dc_; }
  // The width of the page in logical units.
  int WidthUnits() const { return widthUnits_; }
  // Logical units as device pixels of the page, rounded up.
  int PixelsOf(int units) const;
  // Device pixels of the page as logical units.
  int UnitsOf(int pixels) const;
  // Paints the page white from the device row down.
  void ClearBelow(int row);

  // Sets the context up for a pass over the document (or none); every pass
  // of LayOutAndDraw begins so.
  void Begin(IFmtDocument* document);
  // Lays the node out at (x, y) and draws it once; nodes that place their
  // children while drawing have placed them afterwards. With math set the
  // node is laid out and drawn as an inline formula's material.
  void LayOutAndDraw(TFmtNode* root, int x, int y, bool math);

 private:
  CDC dc_;
  CBitmap bitmap_;
  std::unique_ptr<TFmtContext_Win> context_;
  int widthUnits_ = 0;
  int widthPixels_ = 0;
  int heightPixels_ = 0;
  IFmtDocument* document_ = nullptr;
};

}  // namespace qvtest
