// The splash window (template 1124): the first window of the program and
// the start of the wizard. It loads the saved fields and the products,
// shows the splash picture and starts the Contact Information page when
// its delay has passed, or at once on a key or a click.
#pragma once

#include "registrar/RegPage.h"

class CSplashDlg : public CRegDialog {
 public:
  explicit CSplashDlg(CWnd* parent = nullptr);

  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  const WizardTransition& GetTransition() const { return m_transition; }

 protected:
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnPaint() override;
  void OnTimer(UINT_PTR id) override;
  void OnClose() override;
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  // Timer 1 with the "splashdelay" option's seconds.
  void StartTimer();
  void FillProducts();

  WizardTransition m_transition;
};

// The seconds of the "splashdelay" option: its leading decimal digits, as
// the C library reads a number, between 0 and a day.
int SplashDelaySeconds();
