/*
 * Runs the formatter over an off-screen bitmap, so that a test can measure a node tree and look at
 * the pixels it paints. LayoutStartUp builds the global fonts that the constructor then sizes for
 * its own DC, so it has to come first, and LayoutShutDown goes last. LayOutAndDraw takes a tree
 * through two passes, extent and then drawing, each set up afresh by Begin with the document last
 * given there.
 */
#include "tests/support/FormatPass.h"

#include <algorithm>

#include "core/SymbolTable.h"
#include "format/FmtColors.h"
#include "format/LayoutMode.h"
#include "format/SymbolFontSets.h"
#include "format/TFmtExtent.h"
#include "format/TFmtNode.h"
#include "format/TFontFamily.h"
#include "format/TFontPreferences.h"
#include "platform/ResetRegistry.h"
#include "plugin/AppStartUp.h"
#include "tex/doc/TFmtDocumentNode.h"

namespace qvtest {

void LayoutStartUp() {
  qv::ReaderStartUp();
  CreateFontObjects();
  CDC display;
  display.CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  DetectInstalledSymbolFonts(&display);
  RefreshSymbolFontIndex();
}

void LayoutShutDown() {
  if (TFontFamily* table = GetFontTable()) table->ReleaseFontTable();
  DestroyGlobalSymbolTable();
  DeleteFontObjects();
  qv::RunAllResets();
}

FormatPass::FormatPass(int widthPixels, int heightPixels) : widthPixels_(widthPixels), heightPixels_(heightPixels) {
  dc_.CreateCompatibleDC(nullptr);
  bitmap_.CreateCompatibleBitmap(&dc_, widthPixels, heightPixels);
  dc_.SelectObject(&bitmap_);
  dc_.PatBlt(0, 0, widthPixels, heightPixels, WHITENESS);
  PrepareFormatMapping(&dc_, UnitsPerPoint());
  if (TFontFamily* table = GetFontTable()) table->CreateSymbolFontSet(&dc_);
  DeriveSizesFromTextSize(&dc_);
  context_ = std::make_unique<TFmtContext_Win>(&dc_);
  widthUnits_ = MulDiv(widthPixels, 72 * UnitsPerPoint(), dc_.GetDeviceCaps(LOGPIXELSX));
}

// The product is taken in 64 bits so that a large unit count cannot overflow. Half an inch of
// units at 96 dpi gives 48, and any fraction over that gives 49.
int FormatPass::PixelsOf(int units) const {
  const int perInch = 72 * UnitsPerPoint();
  const int dpi = const_cast<CDC&>(dc_).GetDeviceCaps(LOGPIXELSY);
  return int((int64_t(units) * dpi + perInch - 1) / perInch);
}

int FormatPass::UnitsOf(int pixels) const {
  return MulDiv(pixels, 72 * UnitsPerPoint(), const_cast<CDC&>(dc_).GetDeviceCaps(LOGPIXELSY));
}

void FormatPass::ClearBelow(int row) {
  // A row past the bottom paints nothing; a negative one is raised to 0 and clears the whole page.
  if (row >= heightPixels_) return;
  row = std::max(row, 0);
  // The device rows, whatever logical mapping the pass set.
  const int saved = dc_.SaveDC();
  dc_.SetMapMode(MM_TEXT);
  dc_.SetWindowOrg(0, 0);
  dc_.SetViewportOrg(0, 0);
  dc_.PatBlt(0, row, widthPixels_, heightPixels_ - row, WHITENESS);
  dc_.RestoreDC(saved);
}

FormatPass::~FormatPass() {
  // Members are destroyed after this body, so without this line the context would outlive the DC
  // it was built on.
  context_.reset();
  // The bitmap cannot be deleted while the DC still holds it.
  dc_.DeleteDC();
}

void FormatPass::Begin(IFmtDocument* document) {
  document_ = document;
  TFmtContext& context = *context_;
  context.SetLeftMargin(0);
  context.SetRightMargin(widthUnits_);
  BeginDocumentPass(&context, document);
}

void FormatPass::LayOutAndDraw(TFmtNode* root, int x, int y, bool math) {
  TFmtContext& context = *context_;
  auto pass = [&](bool draw) {
    Begin(document_);
    // The scope lasts for one pass, so the mode is set again for the drawing pass.
    TLayoutModeScope mode(math ? kLayoutInlineMath : GetLayoutMode());
    if (math) {
      context.PushGroup();
      context.SetMathStyle(kStyleText);
      if (TFontFamily* table = GetFontTable())
        if (TFontFamily* italic = table->FontForSlot(kSlotMathItalic)) italic->MakeCurrent(&context);
    }
    root->SetPosition(x, y);
    if (draw)
      root->Draw(&context);
    else
      root->ComputeExtent(&context);
    if (math) context.PopGroup(0);
  };
  // Measuring comes first, so that drawing finds the extents computed.
  pass(false);
  pass(true);
}

}  // namespace qvtest
