// The Options sheet (the view's command 32778): pages that edit the
// plug-in's global settings, put them into effect for every open document
// at OK or Apply and save every setting; Cancel after an Apply puts back
// what the pages showed when the sheet opened. The sheet opens on the page
// it was closed on ("Settings"/"OptionsPageIndex").
#pragma once

#include <memory>
#include <vector>

#include "platform/CPropertySheet.h"

// The dialog templates of the pages and their controls.
constexpr UINT IDD_OPTIONS_COLORS = 24541;
constexpr UINT IDD_OPTIONS_FONTS = 24540;
constexpr UINT IDD_OPTIONS_MATH_DISPLAY = 24546;
constexpr UINT IDD_OPTIONS_MATH_AUTOCOLOR = 24547;
constexpr UINT IDD_OPTIONS_ERRORS = 24548;
constexpr UINT IDD_OPTIONS_PERMISSIONS = 24550;
constexpr UINT IDD_OPTIONS_POSTSCRIPT = 24551;
constexpr UINT IDS_OPTIONS_CAPTION = 60113;

// One colour setting of the colour pages: how it is read and stored.
struct TColorVariable {
  COLORREF (*get)(int index);
  void (*set)(int index, COLORREF colour);
  int index;
};

// A colour button with its display box: the working colour (shown in the
// box as a solid field) and the colour the variable had when the page was
// made.
class CColorSwatch {
 public:
  CColorSwatch(TColorVariable variable, UINT button, UINT box);
  ~CColorSwatch();
  CColorSwatch(const CColorSwatch&) = delete;
  CColorSwatch& operator=(const CColorSwatch&) = delete;

  UINT GetButton() const { return button_; }
  UINT GetBox() const { return box_; }
  COLORREF GetWorkingColor() const { return working_; }
  // The brush of the working colour, made on first use.
  HBRUSH GetBrush();
  // The colour dialog over the page, from the working colour; on OK the
  // working colour is the one chosen and the box repaints. TRUE on OK.
  BOOL PickColor(CWnd* page);
  // Stores the working (or the first) colour when the variable differs;
  // TRUE when it stored.
  BOOL Apply();
  BOOL Revert();

 private:
  TColorVariable variable_;
  COLORREF working_;
  COLORREF initial_;
  HBRUSH brush_ = nullptr;
  UINT button_;
  UINT box_;
};

// The page state the option pages share: a change since the last apply,
// and whether the page has applied in this run.
class COptionsPage : public CPropertyPage {
 public:
  explicit COptionsPage(UINT templateId) : CPropertyPage(templateId) {}
  BOOL IsChanged() const { return changed_; }
  BOOL IsApplied() const { return applied_; }

 protected:
  // A control was used: the page has changed and Apply is offered.
  void Changed();
  // The start of an apply: FALSE when nothing changed; else the flags move.
  BOOL BeginApply();
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  // Buttons and boxes of the page that change a value.
  virtual BOOL OnControl(UINT id, UINT code) { return FALSE; }

 private:
  BOOL changed_ = FALSE;
  BOOL applied_ = FALSE;
};

// A page of colour swatches with a switch above them.
class COptionsColorPage : public COptionsPage {
 public:
  COptionsColorPage(UINT templateId, UINT switchId);
  CColorSwatch* FindSwatch(UINT id);

 protected:
  BOOL OnInitDialog() override;
  BOOL OnControl(UINT id, UINT code) override;
  HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT kind) override;
  void DoDataExchange(CDataExchange* dx) override;
  std::vector<std::unique_ptr<CColorSwatch>> swatches_;
  int switch_ = 0;

 private:
  UINT switchId_;
};

class COptionsColorsPropertyPage : public COptionsColorPage {
 public:
  COptionsColorsPropertyPage();
  void OnOK() override;
  void OnCancel() override;

 private:
  int initialSwitch_;
  bool StoreSwitch(int value);
  // Applies (or reverts) every swatch; true when any colour changed.
  bool StoreSwatches(bool revert);
};

class COptionsMathAutoColorPropertyPage : public COptionsColorPage {
 public:
  COptionsMathAutoColorPropertyPage();
  void OnOK() override;
  void OnCancel() override;

 private:
  int initialSwitch_;
  bool StoreSwitch(int value);
};

// The screen fonts (the global screen preferences) and, in a second view
// of the page, the PostScript fonts (the application's PostScript
// preferences) with their sizes, which can all be changed at once.
class COptionsFontsPropertyPage : public COptionsPage {
 public:
  COptionsFontsPropertyPage();
  void OnOK() override;
  void OnCancel() override;

  // The faces and sizes the page shows. Screen: text, sans serif,
  // monospace, math. PostScript faces: text, bold, italic, sans serif,
  // monospace, math, math italic; PostScript sizes: text (of text, bold and
  // italic), sans serif, monospace, math (of math and math italic).
  CString m_screenNames[4];
  int m_screenSizes[4] = {};
  CString m_postScriptNames[7];
  int m_postScriptSizes[4] = {};
  int m_postScriptView = 0;  // "Modify PostScript Fonts" pressed

 protected:
  BOOL OnInitDialog() override;
  BOOL OnControl(UINT id, UINT code) override;
  void DoDataExchange(CDataExchange* dx) override;

 private:
  struct Values {
    CString screenNames[4];
    int screenSizes[4];
    CString postScriptNames[7];
    int postScriptSizes[4];
  };
  Values Shown() const;
  // Sets the preferences that differ from the values; TRUE when one did,
  // after saving every setting and laying every document out again.
  static BOOL Put(const Values& values);
  void ShowView();
  void UpdateSizeButtons();
  void ChooseScreenFont(int row);
  void ChoosePostScriptFont(int row);
  void StepAllSizes(int step);
  Values initial_;
};

class COptionsMathDisplayPropertyPage : public COptionsPage {
 public:
  COptionsMathDisplayPropertyPage();
  void OnOK() override;
  void OnCancel() override;

 protected:
  BOOL OnInitDialog() override;
  BOOL OnControl(UINT id, UINT code) override;
  void DoDataExchange(CDataExchange* dx) override;

 private:
  void Put(int center, int set);
  int center_, set_;
  int initialCenter_, initialSet_;
};

class COptionsErrorPropertyPage : public COptionsPage {
 public:
  COptionsErrorPropertyPage();
  void OnOK() override;
  void OnCancel() override;

 protected:
  BOOL OnControl(UINT id, UINT code) override;
  void DoDataExchange(CDataExchange* dx) override;

 private:
  int mode_, initialMode_;
};

class COptionsSecurityPropertyPage : public COptionsPage {
 public:
  COptionsSecurityPropertyPage();
  void OnOK() override;
  void OnCancel() override;

 protected:
  BOOL OnControl(UINT id, UINT code) override;
  void DoDataExchange(CDataExchange* dx) override;

 private:
  void Put(int permission, int audio, int video);
  int permission_, audio_, video_;
  int initialPermission_, initialAudio_, initialVideo_;
};

// The parameters of PostScript output. They live as long as the sheet:
// printing takes its settings from the print dialog, so nothing stores or
// reads them.
class CPostScriptParametersPropertyPage : public CPropertyPage {
 public:
  CPostScriptParametersPropertyPage();
  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;

  CString m_path;
  int m_range = 0;  // all, pages, current page
  int m_firstPage = 1, m_lastPage = 1;
  int m_level = 1;  // 0: level 1, 1: level 2
  double m_margins[4] = {0.5, 0.5, 0.5, 0.5};  // left, right, top, bottom, in inches
  CString m_paperSize;
  int m_orientation = 0;  // portrait, landscape

  // A margin box was left: the value is read and brought into its range
  // (left and right 0.5 to 8.0, top and bottom 0.5 to 10.5).
  void MarginLeft(int which);

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnVScroll(UINT code, UINT position, CWnd* bar) override;

 private:
  void Browse();
};

class CQuorvexPlugInPropertySheet : public CPropertySheet {
 public:
  explicit CQuorvexPlugInPropertySheet(LPCSTR caption, CWnd* parent = nullptr, UINT selectPage = 0);

  BOOL OnInitDialog() override;

  COptionsColorsPropertyPage m_colors;
  COptionsFontsPropertyPage m_fonts;
  COptionsMathDisplayPropertyPage m_mathDisplay;
  COptionsMathAutoColorPropertyPage m_mathAutoColor;
  COptionsErrorPropertyPage m_errors;
  COptionsSecurityPropertyPage m_security;
  CPostScriptParametersPropertyPage m_postScript;

 protected:
  void OnDestroy() override;
};

// The view's Options command: the sheet, run modally over no window.
void ShowOptionsSheet();
