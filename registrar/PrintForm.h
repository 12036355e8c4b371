// The registration form printed for mail or fax when the registration
// cannot be sent: where to send it (the fax number and the office address
// of the user's country), then one line per field, a numeric label such as
// "31:" followed directly by the value, so that the maker's staff can key
// it in. Printing shows a modeless dialog (1130) whose Cancel stops it.
#pragma once

#include <vector>

#include "platform/CDialog.h"
#include "platform/CString.h"

struct CPrintLine {
  enum Kind { Text = 0, Blank = 1 };
  int kind = Text;
  CString label;
  CString value;
};
using CPrintLineList = std::vector<CPrintLine>;

class CRegistrationFormBuilder {
 public:
  static void AddLine(CPrintLineList& list, const CString& label, const CString& value);
  static void AddBlankLine(CPrintLineList& list);
};

// The form's lines from the registration record, the system information
// and the country profile of the record's country.
void BuildRegistrationForm(CPrintLineList& list);

// What the layout needs of the printer, in its device pixels and
// millimetres, and of its font.
struct PrinterMetrics {
  int physicalWidth = 0, physicalHeight = 0;
  int printableWidthMm = 0, printableHeightMm = 0;
  int offsetX = 0, offsetY = 0;
  int charHeight = 0;
};

// Margins of 25 mm (three quarters of it on the left), never inside the
// printer's unprintable edge; lines of the font's height.
struct PageGeometry {
  int left = 0, top = 0;
  int lineHeight = 0;
  int linesPerPage = 0;
};

// False when a size the layout divides by is not positive or no line fits
// on a page.
bool ComputePageGeometry(const PrinterMetrics& printer, PageGeometry* page);

// Prints the form: 0 when printed, -1 when no printer was chosen, -2 when a
// printing step failed or the user stopped it (nothing is then left of the
// document). The parent is disabled while it prints.
int PrintRegistration(CWnd* parent);

// The printer context's abort procedure: delivers waiting messages (the
// printing dialog's first) while printing goes on; FALSE once stopped.
BOOL PrintAbortProc(HDC dc, int error);

// The dialog shown while printing: its Cancel button, Escape and the close
// box stop printing.
class CPrintingDlg : public CDialog {
 public:
  explicit CPrintingDlg(CWnd* parent = nullptr) : CDialog(1130, parent) {}
  ~CPrintingDlg() override;
  BOOL OnInitDialog() override;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnCancel() override;
};
