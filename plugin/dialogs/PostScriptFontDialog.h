// "Select PostScript Font": one of the thirteen standard PostScript faces,
// or a face added for this run from an AFM metrics file with its Type 1
// outline file beside it, and a size from 5 to 288 points.
#pragma once

#include "platform/CDialog.h"

constexpr UINT IDD_ADD_POSTSCRIPT_FONT = 24552;

class CAddPostScriptFontDialog : public CDialog {
 public:
  explicit CAddPostScriptFontDialog(CWnd* parent = nullptr);

  // The caller sets the face and the size; on OK they are the chosen ones.
  CString m_faceName;
  int m_size = 10;
  // The files of a face being added; they stay inside the dialog.
  CString m_afmPath;
  CString m_outlinePath;

  // The outline file beside an AFM file: the AFM path with the file name's
  // extension replaced by ".pfa", else ".pfb", whichever can be read; empty
  // when neither can.
  static CString FindOutlineFile(const char* afmPath);

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  void SelectionChanged();
  void LookUpOutline();
  void BrowseAfm();
  void ChangeOutline();
  void AddFont();
  void EnableAddGroup(bool adding);
};
