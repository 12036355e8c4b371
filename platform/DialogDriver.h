// The headless driver: every modal dialog, message box and pop-up menu
// waits for an answer only through it. When a modal loop has nothing left
// to deliver, the driver answers the window; without a driver of its own
// the default presses the dialog's default button (or Cancel when it has
// none). A tracked pop-up menu asks the driver for a command at once; by
// default it is dismissed. Every modal window and every menu is recorded as
// it was shown, with how it was answered.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "platform/Menu.h"
#include "platform/winuser.h"

namespace qv {

struct ShownControl {
  int id = 0;
  std::string className;
  std::string text;
  DWORD style = 0;
  UINT check = 0;  // BM_GETCHECK of buttons
  bool enabled = true;
  RECT rect{};  // in the dialog's client coordinates
  struct TreeItem {
    int depth = 0;  // 0 for the top level
    std::string text;
  };
  std::vector<TreeItem> treeItems;  // a tree view's items in the order of the tree
};

struct ShownDialog {
  HWND hwnd = nullptr;
  int templateId = 0;       // the dialog template's number; 0 for a message box
  bool messageBox = false;  // a message box (MessageBox) rather than a template's dialog
  bool propertySheet = false;  // a property sheet: its controls are the active page's, then its own
  std::string caption;
  RECT client{};  // the client rectangle
  std::vector<ShownControl> controls;
  bool answeredByDefault = false;
  int defaultPressed = 0;  // the button the default answer pressed
  INT_PTR result = 0;      // the modal loop's result

  const ShownControl* Control(int id) const;
};

struct ShownMenuItem {
  UINT id = 0;     // the command; 0 for separators and submenus
  std::string text;
  UINT flags = 0;  // MF_POPUP, MF_SEPARATOR, MF_GRAYED, MF_DISABLED, MF_CHECKED
  std::vector<ShownMenuItem> items;  // a submenu's items

  bool Enabled() const { return (flags & (MF_GRAYED | MF_DISABLED)) == 0; }
};

struct ShownMenu {
  HMENU menu = nullptr;
  HWND owner = nullptr;
  POINT at{};  // the screen point asked for
  UINT flags = 0;  // the TPM_ flags
  bool systemMenu = false;
  std::vector<ShownMenuItem> items;
  UINT requested = 0;  // what the driver chose; 0 when it dismissed the menu
  UINT chosen = 0;     // the command the menu gave; 0 when dismissed

  // The first item with the command, in submenus too; null when none.
  const ShownMenuItem* Find(UINT id) const;
  // The item at the path of positions (submenu positions, then the item's).
  const ShownMenuItem* At(std::initializer_list<int> positions) const;
};

class DialogDriver {
 public:
  virtual ~DialogDriver() = default;
  // The modal window waits. Act through the ordinary calls (SetDlgItemText,
  // BM_CLICK, PostKey, AdvanceClock, ...) and return true, or return false
  // to leave it to the default answer. Called again while the window stays.
  virtual bool Answer(HWND dialog, const ShownDialog& shown) = 0;
  // A pop-up menu is shown: set the command of the item to choose (0
  // dismisses) and return true, or return false for the default answer,
  // which dismisses it.
  virtual bool ChooseMenuItem(const ShownMenu& shown, UINT* command) { return false; }
};

// Installs the driver (not owned); null restores the default answer.
void SetDialogDriver(DialogDriver* driver);
DialogDriver* GetDialogDriver();

// Presses the default button (DM_GETDEFID) or, without one, sends
// IDCANCEL; answers the id pressed.
int AnswerWithDefault(HWND dialog);

// What modal windows were shown, oldest first.
const std::vector<ShownDialog>& ShownDialogs();
// Called as each modal window's loop ends, with the window as it is then
// (its controls' texts and states) and the loop's result. One observer at
// a time; null removes it. The reset registry removes it too.
typedef void (*ModalClosedObserver)(const ShownDialog& closing);
void SetModalClosedObserver(ModalClosedObserver observer);
void ClearShownDialogs();
ShownDialog SnapshotDialog(HWND dialog);

// What pop-up menus were tracked, oldest first.
const std::vector<ShownMenu>& ShownMenus();
void ClearShownMenus();

}  // namespace qv
