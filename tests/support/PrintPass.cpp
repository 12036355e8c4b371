#include "tests/support/PrintPass.h"

#include <algorithm>

#include "format/TFmtContext.h"
#include "format/TFmtExtent.h"
#include "format/TFontFamily.h"
#include "format/TFontPreferences.h"
#include "platform/Bitmaps.h"
#include "platform/CPreviewView.h"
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
  // The sheet measures on the printer: it goes first.
  sheet_.reset();
  printer_.DeleteDC();
}

bool PrintPass::DrawPage(int page) {
  if (!context_ || page < 1 || page > pages_ || dpi_ <= 0) return false;
  // The sheet draws what the printer draws, as the print preview does: a
  // printing context that measures on the printer and draws at several
  // times 96 dpi, so that the glyphs keep the widths the printer's layout
  // gave them (at 96 dpi their sizes round to whole pixels and the words
  // of a line run into each other).
  if (!sheet_) sheet_ = std::make_unique<CPreviewDC>(printer_.GetSafeHdc(), kSheetDpi * oversampling_);
  if (!sheet_->IsReady()) return false;
  sheet_->ClearSheet();
  PrepareFormatMapping(sheet_.get(), UnitsPerPoint());
  if (TFontFamily* table = GetFontTable()) table->CreateSymbolFontSet(sheet_.get());
  context_->SetDC(sheet_.get());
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

bool PrintPass::PrintToFile(const char* path) {
  if (!context_ || !path) return false;
  DOCINFO info{int(sizeof(DOCINFO)), "printed", path, nullptr, 0};
  if (printer_.StartDoc(&info) <= 0) return false;
  bool printed = true;
  for (int page = 1; printed && page <= pages_; ++page) {
    if (printer_.StartPage() <= 0) {
      printed = false;
      break;
    }
    BeginDocumentPass(context_.get(), document_);
    context_->SetLeftMargin(left_);
    context_->SetRightMargin(right_);
    context_->SetTop(top_);
    context_->SetCurrentPage(page);
    context_->SetPageCount(pages_);
    document_->Draw(context_.get());
    printed = printer_.EndPage() > 0;
  }
  return printer_.EndDoc() > 0 && printed;
}

double PrintPass::InkBetween(double top, double bottom) const {
  int width = 0, height = 0, stride = 0;
  const BYTE* bits = sheet_ ? qv::BitmapBits(sheet_->GetSheet(), &width, &height, &stride) : nullptr;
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
  HBITMAP picture = sheet_->ShrinkSheet(oversampling_);
  const bool saved = picture && qv::SaveBitmapAsPng(picture, path) != FALSE;
  if (picture) ::DeleteObject(picture);
  return saved;
}

}  // namespace qvtest
