// Every text of the dialogs shows whole: labels (wrapped at blanks as a
// static control wraps them) within their rectangles, the texts of check
// boxes, radio buttons, push buttons and group boxes within theirs, and
// what read-only boxes show within them. Measured in each control's own
// font, on the dialogs of every template file and on the dialogs made in
// code, as they are filled when they open.
#include <gtest/gtest.h>
#include <strings.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/DialogDriver.h"
#include "platform/DialogTemplate.h"
#include "platform/Profile.h"
#include "platform/WindowLayer.h"
#include "platform/commctrl.h"
#include "platform/commdlg.h"
#include "platform/wingdi.h"
#include "plugin/dialogs/OptionsSheet.h"

bool QvAddStringTables_qvplugin();

namespace qvtest {
namespace {

std::string TextOf(HWND c) {
  char buffer[1024] = {};
  GetWindowText(c, buffer, sizeof buffer);
  return buffer;
}

// The text as drawn: a lone "&" marks the next letter, "&&" is one "&".
std::string Drawn(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&' && ++i == text.size()) break;
    out += text[i];
  }
  return out;
}

class Measure {
 public:
  explicit Measure(HWND control) : control_(control), dc_(GetDC(control)) {
    auto font = reinterpret_cast<HFONT>(SendMessage(control, WM_GETFONT, 0, 0));
    if (font) old_ = SelectObject(dc_, font);
    TEXTMETRICA tm{};
    GetTextMetricsA(dc_, &tm);
    lineHeight = tm.tmHeight;
  }
  ~Measure() {
    if (old_) SelectObject(dc_, old_);
    ReleaseDC(control_, dc_);
  }
  int Width(const std::string& s) const {
    SIZE size{};
    GetTextExtentPoint32A(dc_, s.c_str(), int(s.size()), &size);
    return size.cx;
  }
  // The lines a static control of the width breaks the text into; zero
  // when a word alone is wider than the control.
  int Lines(const std::string& text, int width) const {
    int lines = 0;
    std::istringstream paragraphs(text);
    std::string para;
    while (std::getline(paragraphs, para)) {
      if (!para.empty() && para.back() == '\r') para.pop_back();
      std::string line;
      ++lines;
      std::istringstream words(para);
      std::string word;
      while (words >> word) {
        if (Width(word) > width) return 0;
        const std::string longer = line.empty() ? word : line + " " + word;
        if (Width(longer) <= width) {
          line = longer;
        } else {
          ++lines;
          line = word;
        }
      }
    }
    if (!text.empty() && text.back() == '\n') ++lines;
    return lines;
  }
  int lineHeight = 0;

 private:
  HWND control_;
  HDC dc_;
  HGDIOBJ old_ = nullptr;
};

bool IsClass(HWND c, const char* name) {
  char cls[64] = {};
  GetClassName(c, cls, sizeof cls);
  return strcasecmp(cls, name) == 0;
}

// What does not fit in a dialog (and the pages it holds), one control a
// line: "<where> <id> "<text>"".
std::string Cut(HWND dialog, const std::string& where) {
  std::string cut;
  for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    if (GetWindowLongPtr(c, GWL_EXSTYLE) & WS_EX_CONTROLPARENT) {
      cut += Cut(c, where + "/" + TextOf(c));
      continue;
    }
    const std::string text = TextOf(c);
    if (text.empty()) continue;
    const DWORD style = DWORD(GetWindowLongPtr(c, GWL_STYLE));
    RECT r{};
    GetClientRect(c, &r);
    Measure m(c);
    bool fits = true;
    if (IsClass(c, "Static")) {
      if ((style & 0x1F) > SS_RIGHT) continue;  // icons, frames and pictures have no text to show
      const std::string shown = (style & SS_NOPREFIX) ? text : Drawn(text);
      const int lines = m.Lines(shown, r.right);
      fits = lines > 0 && lines * m.lineHeight <= r.bottom;
    } else if (IsClass(c, "Button")) {
      const DWORD type = style & BS_TYPEMASK;
      const int width = m.Width(Drawn(text));
      if (type == BS_GROUPBOX)
        fits = width + 16 <= r.right;
      else if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON || (style & BS_PUSHLIKE))
        fits = width + 4 <= r.right;
      else
        fits = 13 + 4 + width <= r.right;
    } else if (IsClass(c, "Edit") && (style & ES_READONLY) && !(style & ES_MULTILINE)) {
      fits = m.Width(text) + 4 <= r.right;
    }
    if (!fits) cut += where + " " + std::to_string(GetDlgCtrlID(c)) + " \"" + text + "\"\n";
  }
  return cut;
}

class DialogLabelsFitTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(QvAddStringTables_qvplugin()); }
};

TEST_F(DialogLabelsFitTest, TheTemplatesTextsShowWhole) {
  std::string cut;
  int dialogs = 0;
  for (const char* folder : {"plugin", "registrar", "addins"}) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(std::string(QV_SOURCE_DIR) + "/" + folder)) {
      if (entry.path().extension() != ".dlg") continue;
      std::ifstream in(entry.path());
      std::stringstream text;
      text << in.rdbuf();
      std::vector<qv::DialogTemplate> templates;
      std::string error;
      ASSERT_TRUE(qv::ParseDialogTemplates(text.str(), &templates, &error)) << entry.path() << ": " << error;
      for (qv::DialogTemplate t : templates) {
        // A page is shown here as a dialog of its own.
        t.style = (t.style & ~(WS_CHILD | WS_VISIBLE)) | WS_POPUP;
        HWND dialog = qv::CreateDialogFromTemplate(t, nullptr, nullptr, 0);
        ASSERT_NE(dialog, nullptr) << t.id;
        ++dialogs;
        cut += Cut(dialog, entry.path().filename().string() + ":" + std::to_string(t.id));
        DestroyWindow(dialog);
      }
    }
  }
  EXPECT_GT(dialogs, 10);
  EXPECT_EQ(cut, "");
}

// Records what does not fit in each modal window as it first waits, then
// cancels it; a step may act first (a tab of a sheet, a switch).
class FitDriver : public qv::DialogDriver {
 public:
  FitDriver() { qv::SetDialogDriver(this); }
  ~FitDriver() override { qv::SetDialogDriver(nullptr); }
  bool Answer(HWND dialog, const qv::ShownDialog& shown) override {
    if (turn_ < acts.size()) {
      acts[turn_++](dialog);
      return true;
    }
    cut += Cut(dialog, std::to_string(shown.templateId) + " " + shown.caption);
    SendMessage(GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
    return true;
  }
  std::vector<void (*)(HWND)> acts;
  std::string cut;

 private:
  size_t turn_ = 0;
};

TEST_F(DialogLabelsFitTest, TheDialogsMadeInCodeAndTheFilledPagesShowTheirTextsWhole) {
  {
    FitDriver driver;
    PRINTDLGA pd{};
    pd.lStructSize = sizeof pd;
    pd.nMinPage = pd.nFromPage = 1;
    pd.nMaxPage = pd.nToPage = 9;
    PrintDlgA(&pd);
    CHOOSECOLORA cc{};
    cc.lStructSize = sizeof cc;
    ChooseColorA(&cc);
    LOGFONTA face{};
    CHOOSEFONTA cf{};
    cf.lStructSize = sizeof cf;
    cf.lpLogFont = &face;
    ChooseFontA(&cf);
    EXPECT_EQ(driver.cut, "");
  }
  // Each page of the Options sheet as it opens on it, and the Fonts page
  // showing its PostScript faces.
  for (int page = 0; page < 7; ++page) {
    SCOPED_TRACE(page);
    WriteProfileString("Settings", "OptionsPageIndex", std::to_string(page).c_str());
    FitDriver driver;
    ShowOptionsSheet();
    EXPECT_EQ(driver.cut, "");
  }
  WriteProfileString("Settings", "OptionsPageIndex", "1");
  FitDriver driver;
  driver.acts.push_back([](HWND sheet) {
    HWND page = reinterpret_cast<HWND>(SendMessage(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
    SendMessage(GetDlgItem(page, 24730), BM_CLICK, 0, 0);
  });
  ShowOptionsSheet();
  EXPECT_EQ(driver.cut, "");
  WriteProfileString("Settings", nullptr, nullptr);
}

}  // namespace
}  // namespace qvtest
