// The paper the printer's device contexts print on, for the choices a
// dialog offers. The first is the paper every printer context has.
#pragma once

namespace qv {

struct PaperSize {
  const char* name;
  int width;   // thousandths of an inch
  int height;  // thousandths of an inch
};

inline constexpr PaperSize kPrinterPaperSizes[] = {
    {"Letter", 8500, 11000},
};

}  // namespace qv
