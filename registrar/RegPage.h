// What the windows of the wizard share: the program's palette realised as
// the system expects of a window that has one, the caption, the icon and
// the bold titles; and, for the three pages, Escape ignored, the exit
// confirmation on the Exit button and the close box, the pictures at the
// bottom left and top right, and the page that comes next.
#pragma once

#include <memory>

#include "platform/CDC.h"
#include "platform/CDialog.h"

// The windows of the wizard's flow.
enum class WizardStep { End, Splash, Contact, SystemInformation, AdditionalInformation, ThankYou };

// How a window of the flow ended: the window to run next and, when that
// one cannot be created, the one to run instead.
struct WizardTransition {
  WizardStep next = WizardStep::End;
  WizardStep instead = WizardStep::End;
};

// A dialog of the wizard that realises the program's palette.
class CRegDialog : public CDialog {
 public:
  CRegDialog(UINT templateId, CWnd* parent);

  // Stores the palette (not owned) and realises it.
  void SetPalette(CPalette* palette);
  CPalette* GetPalette() const { return m_pPalette; }
  // Selects the palette into a client DC (as a background palette when
  // asked) and realises it; when colours changed the window is redrawn.
  // TRUE when it changed something.
  BOOL RealizeOwnPalette(BOOL background);

 protected:
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  // The conventions at initialisation: the program's palette, the icon as
  // the small icon, caption 564, and the title controls in bold when the
  // language wants bold titles.
  void ApplyConventions(std::initializer_list<int> titleIds);

  HICON m_hIcon = nullptr;
  CPalette* m_pPalette = nullptr;

 private:
  CFont m_boldFont;
};

// One of the three pages.
class CWizardPage : public CRegDialog {
 public:
  // Makes itself the application's main window.
  CWizardPage(UINT templateId, CWnd* parent);
  ~CWizardPage() override;

  const WizardTransition& GetTransition() const { return m_transition; }

  // Escape never closes a page.
  BOOL PreTranslateMessage(MSG* msg) override;

 protected:
  // The exit confirmation (message 1049): on Yes the page ends and the
  // program with it; TRUE then.
  BOOL ConfirmExit();
  // Ends the page with the cancel result, naming what comes next.
  void EndPage(WizardTransition next);
  // The close box.
  void OnCancel() override;
  void OnPaint() override;
  // Whether the page shows bitmap 1136 at its top right.
  virtual BOOL ShowsTopPicture() const { return FALSE; }

  WizardTransition m_transition;
};

// Caption string of every window of the wizard.
inline constexpr UINT kCaptionId = 564;
inline constexpr int kIconId = 1138;
inline constexpr int kSplashBitmap = 1135;
inline constexpr int kTopBitmap = 1136;
inline constexpr int kBottomBitmap = 1137;
