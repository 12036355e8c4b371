#include "tests/support/PrintPass.h"

#include <algorithm>
#include <vector>

#include "format/TFmtContext.h"
#include "format/TFmtExtent.h"
#include "format/TFontFamily.h"
#include "format/TFontPreferences.h"
#include "platform/Bitmaps.h"
#include "platform/wingdi.h"
#include "tex/doc/TFmtDocumentNode.h"

namespace qvtest {

namespace {

// What the view does to a device context before a pass: the logical
// mapping (k units a point, y upwards), the symbol fonts made for the
// device and the sizes derived from the text size.
void PrepareForPass(CDC* dc) {
  PrepareFormatMapping(dc, UnitsPerPoint());
  if (TFontFamily* table = GetFontTable()) table->CreateSymbolFontSet(dc);
  DeriveSizesFromTextSize(dc);
}

}  // namespace

PrintPass::PrintPass(TFmtDocumentNode* document, int oversampling)
    : document_(document), oversampling_(std::max(1, oversampling)) {
  // The printer qvview's print dialog chooses; no output is named and no
  // job is started, so nothing is written.
  if (!document_ || !printer_.CreateDC("WINSPOOL", "PDF", nullptr, nullptr) || !printer_.IsPrinting()) return;
  // The sizes derived for the screen are derived again for the printer,
  // as the view does when printing begins.
  InvalidateDerivedSizes();
  PrepareForPass(&printer_);
  context_ = std::make_unique<TFmtContext_Win>(&printer_);
  context_->SetDocument(document_);
  context_->SetCurrentPage(1);
  context_->ComputePrintMargins();
  left_ = context_->GetLeftMargin();
  right_ = context_->GetRightMargin();
  top_ = context_->GetTop();
  dpi_ = printer_.GetDeviceCaps(LOGPIXELSX);
  offsetX_ = printer_.GetDeviceCaps(PHYSICALOFFSETX);
  offsetY_ = printer_.GetDeviceCaps(PHYSICALOFFSETY);

  document_->SetDocumentFlag(TFmtDocumentNode::kPrintLayout, true);
  document_->SetRecomposeMode(3);
  BeginDocumentPass(context_.get(), document_);
  document_->SetPosition(left_, top_);
  document_->ComputeExtent(context_.get());
  pages_ = std::clamp(document_->GetPageCount(), 1, 0xFFFE);
}

PrintPass::~PrintPass() {
  if (context_) {
    // The soft page breaks and the footnote section leave the tree, which
    // is as it was read; the next layout is a screen layout from scratch.
    document_->ClearPageList();
    document_->RemoveFootnotes();
    document_->SetDocumentFlag(TFmtDocumentNode::kPrintLayout, false);
    document_->GetExtent().Set(0, 0, 0);
    document_->SetRecomposeMode(3);
    InvalidateDerivedSizes();
    context_.reset();
  }
  printer_.DeleteDC();
  sheet_.DeleteDC();
}

bool PrintPass::DrawPage(int page) {
  if (!context_ || page < 1 || page > pages_ || dpi_ <= 0) return false;
  if (!sheet_.GetSafeHdc()) {
    sheet_.CreateCompatibleDC(nullptr);
    sheetBitmap_.CreateCompatibleBitmap(&sheet_, kSheetWidthPixels * oversampling_,
                                        kSheetHeightPixels * oversampling_);
    sheet_.SelectObject(&sheetBitmap_);
    // The sheet draws what the printer draws: a printing context, its
    // device origin at the printable area's corner. It draws at several
    // times 96 dpi, so that the glyphs keep the widths the printer's
    // layout gave them (at 96 dpi their sizes round to whole pixels and
    // the words of a line run into each other).
    sheet_.m_bPrinting = TRUE;
    PrepareFormatMapping(&sheet_, UnitsPerPoint());
    const int dpi = kSheetDpi * oversampling_;
    sheet_.SetViewportExt(dpi, -dpi);
    sheet_.SetViewportOrg(MulDiv(offsetX_, dpi, dpi_), MulDiv(offsetY_, dpi, dpi_));
  }
  {
    // White paper, whatever the mapping.
    const int saved = sheet_.SaveDC();
    sheet_.SetMapMode(MM_TEXT);
    sheet_.SetViewportOrg(0, 0);
    sheet_.PatBlt(0, 0, kSheetWidthPixels * oversampling_, kSheetHeightPixels * oversampling_, WHITENESS);
    sheet_.RestoreDC(saved);
  }
  if (TFontFamily* table = GetFontTable()) table->CreateSymbolFontSet(&sheet_);
  context_->SetDC(&sheet_);
  BeginDocumentPass(context_.get(), document_);
  context_->SetLeftMargin(left_);
  context_->SetRightMargin(right_);
  context_->SetTop(top_);
  context_->SetCurrentPage(page);
  context_->SetPageCount(pages_);
  document_->Draw(context_.get());
  context_->SetDC(&printer_);
  if (TFontFamily* table = GetFontTable()) table->CreateSymbolFontSet(&printer_);
  return true;
}

double PrintPass::InkBetween(double top, double bottom) const {
  int width = 0, height = 0, stride = 0;
  const BYTE* bits = sheet_.GetSafeHdc() ? qv::BitmapBits(HBITMAP(sheetBitmap_), &width, &height, &stride) : nullptr;
  if (!bits) return 0;
  const int dpi = kSheetDpi * oversampling_;
  const int first = std::clamp(int(top * dpi), 0, height), last = std::clamp(int(bottom * dpi), first, height);
  long long ink = 0;
  for (int y = first; y < last; ++y)
    for (int x = 0; x < width; ++x) {
      const BYTE* pixel = bits + size_t(y) * size_t(stride) + size_t(x) * 4;
      if (pixel[0] < 0xFF || pixel[1] < 0xFF || pixel[2] < 0xFF) ++ink;
    }
  const long long all = (long long)(last - first) * width;
  return all > 0 ? double(ink) / double(all) : 0;
}

bool PrintPass::SavePageAsPng(int page, const char* path) {
  if (!path || !DrawPage(page)) return false;
  // Each pixel of the picture is the mean of its square of the sheet's.
  int width = 0, height = 0, stride = 0;
  const BYTE* bits = qv::BitmapBits(HBITMAP(sheetBitmap_), &width, &height, &stride);
  if (!bits || width != kSheetWidthPixels * oversampling_ || height != kSheetHeightPixels * oversampling_)
    return false;
  std::vector<BYTE> picture(size_t(kSheetWidthPixels) * kSheetHeightPixels * 4);
  const int n = oversampling_ * oversampling_;
  for (int y = 0; y < kSheetHeightPixels; ++y)
    for (int x = 0; x < kSheetWidthPixels; ++x) {
      int sum[3] = {};
      for (int j = 0; j < oversampling_; ++j) {
        const BYTE* row = bits + size_t(y * oversampling_ + j) * size_t(stride) + size_t(x) * oversampling_ * 4;
        for (int i = 0; i < oversampling_; ++i)
          for (int c = 0; c < 3; ++c) sum[c] += row[4 * i + c];
      }
      BYTE* out = &picture[(size_t(y) * kSheetWidthPixels + size_t(x)) * 4];
      for (int c = 0; c < 3; ++c) out[c] = BYTE((sum[c] + n / 2) / n);
    }
  HBITMAP small = ::CreateBitmap(kSheetWidthPixels, kSheetHeightPixels, 1, 32, picture.data());
  const bool saved = small && qv::SaveBitmapAsPng(small, path) != FALSE;
  if (small) ::DeleteObject(small);
  return saved;
}

}  // namespace qvtest
