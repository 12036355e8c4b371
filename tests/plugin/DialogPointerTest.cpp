// Dialogs under the pointer as a person uses them: clicks posted at the
// screen points of controls go through the layer's own pointer entry
// point (the window under the point, its hit test, the capture), not
// through BM_CLICK. A radio button inside a group box, the controls of a
// property sheet's pages, a page reached by a click on its tab; and the
// picture afterwards still shows every radio button of the group.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/CPropertySheet.h"
#include "platform/DialogDriver.h"
#include "platform/Profile.h"
#include "platform/WindowLayer.h"
#include "platform/commctrl.h"
#include "platform/commdlg.h"
#include "platform/wingdi.h"
#include "plugin/dialogs/OptionsSheet.h"
#include "plugin/view/FmtScrollView.h"
#include "tests/plugin/ViewTestSupport.h"

bool QvAddStringTables_qvplugin();

namespace qvtest {
namespace {

struct PointerStep {
  enum Kind { Click, Tab } kind;
  int id;  // the control (on the active page first), or the tab's index
};

// A sheet's controls are its active page's first, then its own.
HWND ControlOf(HWND dialog, int id) {
  if (HWND page = reinterpret_cast<HWND>(SendMessage(dialog, PSM_GETCURRENTPAGEHWND, 0, 0)))
    if (HWND c = GetDlgItem(page, id)) return c;
  return GetDlgItem(dialog, id);
}

// The black pixels of a radio button's circle or a check box's square (13
// pixels at the left, centred), as the window shows them now.
int MarkPixels(HWND button) {
  RECT r{};
  GetClientRect(button, &r);
  const int top = (r.top + r.bottom - 13) / 2;
  HDC dc = GetDC(button);
  int black = 0;
  for (int y = top; y < top + 13; ++y)
    for (int x = 0; x < 13; ++x) black += GetPixel(dc, x, y) == RGB(0, 0, 0);
  ReleaseDC(button, dc);
  return black;
}

// Answers the first modal window it meets with one step a turn, each a
// click posted at a screen point; then records the controls asked about
// and cancels. Windows the clicks open are recorded and cancelled.
class PointerDriver : public qv::DialogDriver {
 public:
  PointerDriver(std::vector<PointerStep> steps, std::vector<int> watched)
      : steps_(std::move(steps)), watched_(std::move(watched)) {
    qv::SetDialogDriver(this);
  }
  ~PointerDriver() override { qv::SetDialogDriver(nullptr); }

  bool Answer(HWND dialog, const qv::ShownDialog& shown) override {
    if (!first_) first_ = dialog;
    if (dialog != first_) {
      opened.push_back(shown.templateId);
      Cancel(dialog);
      return true;
    }
    if (next_ < steps_.size()) {
      Do(dialog, steps_[next_++]);
      return true;
    }
    if (!recorded_) {
      recorded_ = true;
      for (int id : watched_) {
        HWND c = ControlOf(dialog, id);
        checks.push_back(c ? UINT(SendMessage(c, BM_GETCHECK, 0, 0)) : 99u);
        marks.push_back(c ? MarkPixels(c) : 0);
        enabled.push_back(c && IsWindowEnabled(c));
      }
      applyEnabled = IsWindowEnabled(GetDlgItem(dialog, int(ID_APPLY_NOW)));
    }
    Cancel(dialog);
    return true;
  }

  std::vector<UINT> checks;  // BM_GETCHECK of each watched control
  std::vector<int> marks;    // the black pixels of each one's mark
  std::vector<bool> enabled;
  bool applyEnabled = false;
  std::vector<int> opened;  // the templates of the windows the clicks opened

 private:
  static void Cancel(HWND dialog) { SendMessage(GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0); }

  static void Do(HWND dialog, const PointerStep& step) {
    RECT r{};
    HWND target = nullptr;
    if (step.kind == PointerStep::Tab) {
      target = GetDlgItem(dialog, int(AFX_IDC_TAB_CONTROL));
      ASSERT_TRUE(target && SendMessage(target, TCM_GETITEMRECT, WPARAM(step.id), reinterpret_cast<LPARAM>(&r)))
          << "no tab " << step.id;
    } else {
      target = ControlOf(dialog, step.id);
      ASSERT_NE(target, nullptr) << "no control " << step.id;
      GetClientRect(target, &r);
    }
    qv::PostClick(target, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    // Clicks at one tick on one spot would make a double click.
    qv::AdvanceClock(1000);
  }

  std::vector<PointerStep> steps_;
  std::vector<int> watched_;
  size_t next_ = 0;
  HWND first_ = nullptr;
  bool recorded_ = false;
};

class DialogPointerTest : public PlugInViewTest {
 protected:
  void SetUp() override {
    PlugInViewTest::SetUp();
    ASSERT_TRUE(QvAddStringTables_qvplugin());
  }
};

enum class Opens { Print, Find, Options };

TEST_F(DialogPointerTest, ClicksReachTheControlsInGroupBoxesAndOnPages) {
  using S = PointerStep;
  struct Row {
    const char* name;
    Opens opens;
    std::vector<PointerStep> steps;
    std::vector<int> watched;
    std::vector<UINT> checks;  // expected, one per watched control
    bool applyEnabled;
    std::vector<int> opened;
  } rows[] = {
      {"print: PostScript in the Printer group", Opens::Print, {{S::Click, IDC_PRINT_POSTSCRIPT}},
       {IDC_PRINT_PDF, IDC_PRINT_POSTSCRIPT}, {BST_UNCHECKED, BST_CHECKED}, false, {}},
      {"print: Pages in the Print range group", Opens::Print, {{S::Click, IDC_PRINT_RANGE}},
       {IDC_PRINT_ALL, IDC_PRINT_RANGE}, {BST_UNCHECKED, BST_CHECKED}, false, {}},
      {"Find: Up in the Direction group", Opens::Find, {{S::Click, 24656}}, {24656, 24654},
       {BST_CHECKED, BST_UNCHECKED}, false, {}},
      // The switch and audio's autoplay are on until they are turned off.
      {"Options: the colour switch on the first page", Opens::Options, {{S::Click, 24556}}, {24556},
       {BST_UNCHECKED}, true, {}},
      {"Options: Standard Foreground... opens the colour dialog", Opens::Options, {{S::Click, 24650}}, {}, {},
       false, {10}},
      {"Options: autoplay on Permissions, reached by its tab", Opens::Options, {{S::Tab, 5}, {S::Click, 24505}},
       {24505}, {BST_UNCHECKED}, true, {}},
      {"Options: a radio in Permissions' group box", Opens::Options, {{S::Tab, 5}, {S::Click, 24528}},
       {24528, 24529, 24530}, {BST_CHECKED, BST_UNCHECKED, BST_UNCHECKED}, true, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    WriteProfileString("Settings", nullptr, nullptr);
    WriteProfileString("Settings", "OptionsPageIndex", "0");
    PointerDriver driver(row.steps, row.watched);
    switch (row.opens) {
      case Opens::Print: {
        PRINTDLGA pd{};
        pd.lStructSize = sizeof pd;
        pd.hwndOwner = frame_;
        pd.Flags = PD_NOSELECTION;
        pd.nMinPage = pd.nFromPage = 1;
        pd.nMaxPage = pd.nToPage = 9;
        EXPECT_FALSE(PrintDlgA(&pd));
        break;
      }
      case Opens::Find:
        view_->SendMessage(WM_COMMAND, ID_DOCUMENT_FIND, 0);
        break;
      case Opens::Options:
        ShowOptionsSheet();
        break;
    }
    EXPECT_EQ(driver.checks, row.checks);
    EXPECT_EQ(driver.applyEnabled, row.applyEnabled);
    EXPECT_EQ(driver.opened, row.opened);
    // Every button of the group is still drawn, the checked one with its
    // dot; and a control the click enabled is usable.
    for (size_t i = 0; i < row.watched.size() && i < driver.marks.size(); ++i) {
      EXPECT_GT(driver.marks[i], 8) << row.watched[i];
      EXPECT_TRUE(driver.enabled[i]) << row.watched[i];
    }
  }
  WriteProfileString("Settings", nullptr, nullptr);
}

}  // namespace
}  // namespace qvtest
