// The print dialog. This platform's printers write files: "PDF" and
// "PostScript" (CreateDC("WINSPOOL", device, output file, ...)). The dialog
// asks which printer, the output file and which pages (all or a range) and
// answers the printer's device context. It runs modally through the layer,
// so the dialog driver answers it when no person can (DialogDriver.h); its
// controls carry the numbers below. The choices of the last dialog that
// was answered with OK are the default printer of the process
// (PD_RETURNDEFAULT). Scripts name the dialog by its template number, 1538.
#pragma once

#include "platform/wingdi.h"
#include "platform/winuser.h"

// Flags.
constexpr DWORD PD_ALLPAGES = 0x00000000;
constexpr DWORD PD_SELECTION = 0x00000001;
constexpr DWORD PD_PAGENUMS = 0x00000002;
constexpr DWORD PD_NOSELECTION = 0x00000004;
constexpr DWORD PD_NOPAGENUMS = 0x00000008;
constexpr DWORD PD_RETURNDC = 0x00000100;
constexpr DWORD PD_RETURNDEFAULT = 0x00000400;

// The longest output file name the dialog takes, with its terminating zero.
constexpr int kPrintOutputMax = 4096;

struct PRINTDLGA {
  DWORD lStructSize;
  HWND hwndOwner;
  HDC hDC;  // with PD_RETURNDC: the chosen printer's context, the caller's to delete
  DWORD Flags;
  WORD nFromPage;
  WORD nToPage;
  WORD nMinPage;
  WORD nMaxPage;
  WORD nCopies;
  // In and out: the printer ("PDF" or "PostScript") and the output file.
  // Empty on the way in means the default printer's (or "PDF" and no file).
  char szDevice[32];
  char szOutput[kPrintOutputMax];
};
typedef PRINTDLGA PRINTDLG;
typedef PRINTDLGA* LPPRINTDLGA;

// TRUE when the dialog was answered with OK (or, with PD_RETURNDEFAULT,
// when there is a default printer); FALSE when cancelled or failed.
BOOL PrintDlgA(LPPRINTDLGA pd);
#define PrintDlg PrintDlgA

// Why the last PrintDlg answered FALSE: 0 when the dialog was cancelled.
constexpr DWORD CDERR_STRUCTSIZE = 0x0001;
constexpr DWORD CDERR_INITIALIZATION = 0x0002;
constexpr DWORD PDERR_NODEFAULTPRN = 0x1008;
constexpr DWORD PDERR_CREATEICFAILURE = 0x100A;
DWORD CommDlgExtendedError();

// The print dialog's template number and controls (its caption is "Print").
constexpr int kPrintDialogTemplate = 1538;
constexpr int IDC_PRINT_PDF = 1200;         // radio button "PDF"
constexpr int IDC_PRINT_POSTSCRIPT = 1201;  // radio button "PostScript"
constexpr int IDC_PRINT_OUTPUT = 1202;      // edit: the output file
constexpr int IDC_PRINT_ALL = 1203;         // radio button "All"
constexpr int IDC_PRINT_RANGE = 1204;       // radio button "Pages"
constexpr int IDC_PRINT_FROM = 1205;        // edit: first page
constexpr int IDC_PRINT_TO = 1206;          // edit: last page

// The colour dialog ("Color"): the colour as three numbers from 0 to 255
// and a grid of basic colours that fills them in; the current colour shows
// beside them. Scripts name it by its template number, 10.
struct CHOOSECOLORA {
  DWORD lStructSize;
  HWND hwndOwner;
  COLORREF rgbResult;  // in: the colour shown first (with CC_RGBINIT); out: the one chosen
  DWORD Flags;
};
typedef CHOOSECOLORA CHOOSECOLOR;
constexpr DWORD CC_RGBINIT = 0x00000001;
constexpr DWORD CC_FULLOPEN = 0x00000002;
// TRUE when the dialog was answered with OK.
BOOL ChooseColorA(CHOOSECOLORA* cc);
#define ChooseColor ChooseColorA

constexpr int kColorDialogTemplate = 10;
constexpr int IDC_COLOR_RED = 706;      // edit: red, 0 to 255
constexpr int IDC_COLOR_GREEN = 707;    // edit: green
constexpr int IDC_COLOR_BLUE = 708;     // edit: blue
constexpr int IDC_COLOR_CURRENT = 709;  // the current colour's sample
constexpr int IDC_COLOR_BASIC = 720;    // the grid of basic colours
// The grid's colours, row by row (8 to a row).
constexpr int kBasicColorCount = 48;
COLORREF BasicColor(int index);

// The class library's colour dialog.
class CWnd;
class CColorDialog {
 public:
  explicit CColorDialog(COLORREF initial = 0, DWORD flags = 0, CWnd* parent = nullptr);
  INT_PTR DoModal();
  COLORREF GetColor() const { return m_cc.rgbResult; }
  CHOOSECOLORA m_cc{};
};

// The file-open dialog ("Open"): a file name (relative names are taken in
// the initial directory) and the filter's choice of types. Scripts name it
// by its template number, 1536.
constexpr DWORD OFN_READONLY = 0x00000001;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
struct OPENFILENAMEA {
  DWORD lStructSize;
  HWND hwndOwner;
  LPCSTR lpstrFilter;  // pairs of texts, each ended by a zero, the list by another
  DWORD nFilterIndex;  // 1 for the first pair
  LPSTR lpstrFile;     // in: the name shown first; out: the full path chosen
  DWORD nMaxFile;
  LPCSTR lpstrInitialDir;
  LPCSTR lpstrTitle;
  DWORD Flags;
  LPCSTR lpstrDefExt;  // added (after a period) to a name without an extension
};
typedef OPENFILENAMEA OPENFILENAME;
BOOL GetOpenFileNameA(OPENFILENAMEA* ofn);
#define GetOpenFileName GetOpenFileNameA

constexpr int kFileOpenDialogTemplate = 1536;
constexpr int IDC_FILE_TYPES = 1136;  // combo box: the filter's types
constexpr int IDC_FILE_NAME = 1152;   // edit: the file name

// The class library's file dialog (open only). The filter is written with
// "|" between texts and "||" at its end.
class CFileDialog {
 public:
  CFileDialog(BOOL openFileDialog, LPCSTR defaultExtension = nullptr, LPCSTR fileName = nullptr,
              DWORD flags = OFN_HIDEREADONLY, LPCSTR filter = nullptr, CWnd* parent = nullptr);
  INT_PTR DoModal();
  // The full path chosen.
  const char* GetPathName() const { return file_; }
  OPENFILENAMEA m_ofn{};

 private:
  char file_[kPrintOutputMax] = {};
  char filter_[1024] = {};
  char defExt_[32] = {};
};

// The font dialog ("Font"): a face from the list of installed scalable
// faces (the system's face names that the substitution table finds
// installed, and every installed scalable family) and a size in points,
// typed or chosen, with at most one decimal. Scripts name it by its
// template number, 1543.
constexpr DWORD CF_SCREENFONTS = 0x00000001;
constexpr DWORD CF_INITTOLOGFONTSTRUCT = 0x00000040;
constexpr DWORD CF_ANSIONLY = 0x00000400;
constexpr DWORD CF_LIMITSIZE = 0x00002000;
constexpr DWORD CF_TTONLY = 0x00040000;
struct CHOOSEFONTA {
  DWORD lStructSize;
  HWND hwndOwner;
  HDC hDC;                // the device whose pixels per inch convert heights; null: the screen
  LOGFONTA* lpLogFont;    // in (with CF_INITTOLOGFONTSTRUCT) and out: face and height
  INT iPointSize;         // out: the size in tenths of a point
  DWORD Flags;
  INT nSizeMin, nSizeMax;  // with CF_LIMITSIZE: the sizes allowed, in points
};
typedef CHOOSEFONTA CHOOSEFONT;
// TRUE when the dialog was answered with OK.
BOOL ChooseFontA(CHOOSEFONTA* cf);
#define ChooseFont ChooseFontA

constexpr int kFontDialogTemplate = 1543;
constexpr int IDC_FONT_FACE = 1136;  // drop-down list: the faces
constexpr int IDC_FONT_SIZE = 1138;  // drop-down combo box: the size in points

// The class library's font dialog.
class CDC;
class CFontDialog {
 public:
  explicit CFontDialog(const LOGFONTA* initial = nullptr, DWORD flags = CF_SCREENFONTS, CDC* printer = nullptr,
                       CWnd* parent = nullptr);
  INT_PTR DoModal();
  const char* GetFaceName() const { return m_lf.lfFaceName; }
  // The size chosen, in tenths of a point.
  int GetSize() const { return m_cf.iPointSize; }
  void GetCurrentFont(LOGFONTA* lf) const { *lf = m_lf; }
  CHOOSEFONTA m_cf{};
  LOGFONTA m_lf{};
};
