// A document laid out for printing as the plug-in prints it (qvview --pdf,
// the view's print command): on the platform's printer (the "PDF" device:
// letter paper at 600 dpi, its printable area a quarter inch in), with the
// format mapping, symbol fonts, derived sizes and print margins the view
// sets on a printer's context, the document's laid-out-for-printing flag
// and recompose mode 3. The pages are the document's page list, the footnote
// section included. A page is drawn as the printer draws it, onto a white
// picture of the whole sheet at 96 dpi, as the print preview draws it.
#pragma once

#include <memory>

#include "platform/CDC.h"

class CPreviewDC;
class TFmtContext_Win;
class TFmtDocumentNode;

namespace qvtest {

class PrintPass {
 public:
  // Lays the document out for printing; nothing is written anywhere. Pages
  // are drawn at OVERSAMPLING times 96 dpi (1: the resolution of a screen,
  // as a benchmark compares printing with drawing on screen).
  explicit PrintPass(TFmtDocumentNode* document, int oversampling = kOversampling);
  // Takes the printed layout back (the flag cleared, recompose mode 3), as
  // the end of a print job does.
  ~PrintPass();
  PrintPass(const PrintPass&) = delete;
  PrintPass& operator=(const PrintPass&) = delete;

  // The pages of the printed layout (at least 1, as the view prints a
  // document that does not paginate as one page); 0 when no printer
  // context could be made.
  int PageCount() const { return pages_; }
  // Draws page N (from 1) with its header on a white sheet (816 x 1056
  // pixels); false for a page out of range.
  bool DrawPage(int page);
  // Draws page N and writes the sheet as a PNG picture; false for a page
  // out of range or a file that cannot be written.
  bool SavePageAsPng(int page, const char* path);
  // Prints every page on the printer itself into the PDF file at PATH, as
  // a print job does; false when a step of the job fails.
  bool PrintToFile(const char* path);
  // The share of the sheet's pixels in rows [TOP, BOTTOM) (inches from the
  // sheet's top edge) that are not white, as the last page drawn left them;
  // 0 before any drawing.
  double InkBetween(double top, double bottom) const;

  // The sheet at 96 dpi, in pixels; pages are drawn at kOversampling
  // times that resolution (by default) and the picture is made of the means.
  static constexpr int kSheetDpi = 96;
  static constexpr int kSheetWidthPixels = 816;
  static constexpr int kSheetHeightPixels = 1056;
  static constexpr int kOversampling = 4;

 private:
  TFmtDocumentNode* document_;
  CDC printer_;
  // The sheet pages are drawn on, made at the first drawing.
  std::unique_ptr<CPreviewDC> sheet_;
  std::unique_ptr<TFmtContext_Win> context_;
  int pages_ = 0;
  int oversampling_ = kOversampling;
  // The printer context's margins and top, which the drawing keeps.
  int left_ = 0, right_ = 0, top_ = 0;
  // The printer's resolution.
  int dpi_ = 0;
};

}  // namespace qvtest
