#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "core/ParseErrors.h"
#include "platform/DialogDriver.h"
#include "platform/WindowLayer.h"
#include "platform/wingdi.h"
#include "plugin/dialogs/ParseErrorDialogs.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TestEnvironment.h"

namespace {

// The reporter with its real dialogs, answered headless.
class ParseErrorDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedMode_ = GetParseErrorMode();
    qv::ClearShownDialogs();
  }
  void TearDown() override {
    ClearCollectedParseErrors();
    SetParseErrorMode(savedMode_);
  }
  static void Report(const char* message, int line) { ReportTeXParseError(message, line, "doc.tex"); }
  static std::string TextOf(int line, const char* message) {
    return "Line " + std::to_string(line) + " of doc.tex  [TeX/LaTeX]:\r\n\t" + message;
  }
  static const std::vector<qv::ShownDialog>& Shown() { return qv::ShownDialogs(); }
  int savedMode_ = 0;
};

TEST_F(ParseErrorDialogsTest, CollectedErrorsShowInOneListTitledWithTheirCount) {
  SetParseErrorMode(kParseErrorsCollect);
  Report("first", 1);
  Report("second", 2);
  Report("third", 3);
  EXPECT_TRUE(Shown().empty());
  ShowCollectedParseErrors();
  ASSERT_EQ(Shown().size(), 1u);
  const qv::ShownDialog& list = Shown()[0];
  EXPECT_EQ(list.caption, "3 quorvex Parsing Errors");
  ASSERT_NE(list.Control(24511), nullptr);
  EXPECT_EQ(list.Control(24511)->text,
            TextOf(1, "first") + "\r\n\r\n" + TextOf(2, "second") + "\r\n\r\n" + TextOf(3, "third") + "\r\n\r\n");
  EXPECT_EQ(list.defaultPressed, IDOK);
  EXPECT_EQ(GetCollectedParseErrors().GetCount(), 0);
}

TEST_F(ParseErrorDialogsTest, ErrorDialogShowsTheErrorAndItsButtonsChooseTheMode) {
  qvtest::ScriptedDialogs script;
  script.Next();                 // default: "Continue"
  script.Next().Key(VK_ESCAPE);  // Escape: the mode stays
  script.Next().Close();         // the close box: the mode stays
  script.Next().Press(3005);     // "Show Errors When Finished"
  SetParseErrorMode(kParseErrorsShowEach);
  Report("one", 1);
  Report("two", 2);
  Report("three", 3);
  EXPECT_EQ(GetParseErrorMode(), kParseErrorsShowEach);
  Report("four", 4);
  EXPECT_EQ(GetParseErrorMode(), kParseErrorsCollect);
  Report("five", 5);  // collected without a dialog
  ASSERT_EQ(Shown().size(), 4u);
  const qv::ShownDialog& first = Shown()[0];
  EXPECT_EQ(first.caption, "quorvex Parsing Error");
  EXPECT_EQ(first.Control(24511)->text, TextOf(1, "one"));
  EXPECT_EQ(first.defaultPressed, 3004);
  EXPECT_EQ(first.Control(3004)->text, "Continue");
  EXPECT_EQ(first.Control(3003)->text, "Stop Showing Errors");
  EXPECT_EQ(first.Control(3005)->text, "Show Errors When Finished");
  EXPECT_EQ(Shown()[1].result, IDCANCEL);
  EXPECT_EQ(Shown()[2].result, IDCANCEL);
  // The final list holds the errors already shown as well as the later one.
  ShowCollectedParseErrors();
  ASSERT_EQ(Shown().size(), 5u);
  EXPECT_EQ(Shown()[4].caption, "5 quorvex Parsing Errors");
}

TEST_F(ParseErrorDialogsTest, StopShowingErrorsShowsNoFurtherDialogButCollects) {
  qvtest::ScriptedDialogs script;
  script.Next().Press(3003);
  SetParseErrorMode(kParseErrorsShowEach);
  Report("one", 1);
  EXPECT_EQ(GetParseErrorMode(), kParseErrorsIgnore);
  Report("two", 2);
  EXPECT_EQ(Shown().size(), 1u);
  ASSERT_EQ(GetCollectedParseErrors().GetCount(), 1);
  // Were the mode 2 at the end of the load, the stopped error is listed.
  SetParseErrorMode(kParseErrorsCollect);
  ShowCollectedParseErrors();
  ASSERT_EQ(Shown().size(), 2u);
  EXPECT_EQ(Shown()[1].Control(24511)->text, TextOf(1, "one") + "\r\n\r\n");
}

TEST_F(ParseErrorDialogsTest, MessageBoxByIdShowsTheStringWithOk) {
  ShowMessageBoxById(25022);
  ASSERT_EQ(Shown().size(), 1u);
  EXPECT_EQ(Shown()[0].Control(0xFFFF)->text, "Unexpected end of document reached while looking for a '}'.");
  EXPECT_EQ(Shown()[0].result, IDOK);
}

}  // namespace

namespace {

// The error dialog as the screen shows it: the template's rectangles in
// pixels through the base units (6, 13), drawn headless.
TEST_F(ParseErrorDialogsTest, ErrorDialogRendersToPngWithTheTemplateGeometry) {
  std::string dir = qvtest::MakeTempDir("qvtest-dialog-");
  std::string png = dir + "/3001.png";
  RECT client{}, button{};
  qvtest::ScriptedDialogs script;
  script.Next().Do([&](HWND dialog) {
    GetClientRect(dialog, &client);
    HWND b = GetDlgItem(dialog, 3004);
    GetWindowRect(b, &button);
    POINT origin{0, 0};
    ClientToScreen(dialog, &origin);
    OffsetRect(&button, -origin.x, -origin.y);
    ASSERT_TRUE(qv::SaveWindowAsPng(dialog, png.c_str()));
  });
  SetParseErrorMode(kParseErrorsShowEach);
  ReportTeXParseError("Unexpected end of document reached while looking for a '}'.", 12, "INTERNAL STRING");
  EXPECT_EQ(client.right, 483);
  EXPECT_EQ(client.bottom, 132);
  EXPECT_EQ(button.left, 14);
  EXPECT_EQ(button.top, 104);
  EXPECT_EQ(button.right - button.left, 143);
  EXPECT_EQ(button.bottom - button.top, 23);

  HBITMAP image = qv::LoadBitmapFromPng(png.c_str());
  ASSERT_NE(image, nullptr);
  int width = 0, height = 0, stride = 0;
  const BYTE* bits = qv::BitmapBits(image, &width, &height, &stride);
  // The frame is 3 pixels wide and the caption 18 pixels high.
  EXPECT_EQ(width, 483 + 2 * 3);
  EXPECT_EQ(height, 132 + 2 * 3 + 18);
  auto pixel = [&](int x, int y) {
    uint32_t v;
    std::memcpy(&v, bits + y * stride + x * 4, 4);
    return v & 0xFFFFFF;
  };
  const int ox = 3, oy = 3 + 18;
  // The default button's black frame at its corners, the face colour
  // just outside it.
  EXPECT_EQ(pixel(ox + 14, oy + 104), 0x000000u);
  EXPECT_EQ(pixel(ox + 14 + 142, oy + 104 + 22), 0x000000u);
  EXPECT_EQ(pixel(ox + 13, oy + 103), 0xC0C0C0u);
  EXPECT_EQ(pixel(ox + 14 + 143, oy + 104 + 23), 0xC0C0C0u);
  // The edit control's inside is white; the caption is navy.
  EXPECT_EQ(pixel(ox + 300, oy + 60), 0xFFFFFFu);
  EXPECT_EQ(pixel(width - 30, 6), 0x000080u);
  DeleteObject(image);
  if (const char* keep = std::getenv("QV_KEEP_DIALOG_PNG"))
    std::filesystem::copy_file(png, keep, std::filesystem::copy_options::overwrite_existing);
  qvtest::RemoveTree(dir);
}

}  // namespace
