// The Find dialog (template 24539), modal over a document view, open until
// it is cancelled: Find All marks every hit in the document, Find First the
// first one, Find Next the next one from the caret up or down (asking
// whether to go on from the other end when it reaches one).
#pragma once

#include "platform/CDialog.h"

class CFmtScrollView;

class CFindDialog : public CDialog {
 public:
  enum : int {
    IDD = 24539,
    kMatchCase = 24505,
    kWholeWord = 24506,
    kSymbol = 24507,
    kText = 24511,
    kFindAll = 24653,
    kDown = 24654,
    kFindNext = 24655,
    kUp = 24656,
    kFindFirst = 24657,
  };
  // Messages: no hit; the end (the beginning) reached, go on from the other
  // end?
  static constexpr UINT kNothingFound = 42111;
  static constexpr UINT kAskFromTop = 42113;
  static constexpr UINT kAskFromBottom = 42114;

  explicit CFindDialog(CFmtScrollView* view, CWnd* parent = nullptr);

  // The text of the selection's items (every range's, in order) becomes
  // the text to find; a symbol among them checks Match symbol.
  void InitFromSelection();
  // Enables or disables the three find buttons; nothing when they already
  // are so.
  void EnableFindButtons(BOOL enable);

  int m_matchCase = 0;
  int m_symbol = 0;
  int m_wholeWord = 0;
  int m_direction = 0;  // 0 down, 1 up
  CString m_text;
  int m_buttonsEnabled = 1;
  CFmtScrollView* m_view;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnCancel() override;

 private:
  void OnFindAll();
  void OnFindFirst();
  void OnFindNext();
  // After a search: the view drawn anew on a hit, else the message.
  void Conclude(int found);
  // The members into the controls. Setting the edit's text notifies a
  // change, whose reading back must not overwrite the members not yet
  // written.
  void PutData();
  bool m_puttingData = false;
};
