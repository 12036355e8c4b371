/*
 * Drives the parse-error reporter through its real dialogs and checks what they showed, which
 * button answered and what mode followed. A test queues answers in a ScriptedDialogs object, sets
 * the mode, reports errors and then reads the record of shown dialogs. The mode, the collected
 * errors and that record are shared state, so the fixture resets them around each test.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/DialogDriver.h"
#include "tests/support/ScriptedDialogs.h"
#include "tex/ParseErrorDialogs.h"
#include "tex/ParseErrors.h"

namespace {

// The reporter with its real dialogs, answered headless.
class ParseErrorDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedMode_ = GetParseErrorMode();
    // Tests index the record from 0, so dialogs left by an earlier test would shift every
    // position.
    qv::ClearShownDialogs();
  }
  void TearDown() override {
    ClearCollectedParseErrors();
    SetParseErrorMode(savedMode_);
  }
  static void Report(const char* message, int line) { ReportTeXParseError(message, line, "doc.tex"); }
  // The expected text of one error; the file name must match the one Report passes.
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
  // An ASSERT, because a failure leaves the test before Shown()[0] would index an empty record.
  ASSERT_EQ(Shown().size(), 1u);
  const qv::ShownDialog& list = Shown()[0];
  EXPECT_EQ(list.caption, "3 quorvex Parsing Errors");
  ASSERT_NE(list.Control(24511), nullptr);
  // Each error is followed by a blank line, the last one too.
  EXPECT_EQ(list.Control(24511)->text, TextOf(1, "first") + "\r\n\r\n" + TextOf(2, "second") + "\r\n\r\n" +
                                           TextOf(3, "third") + "\r\n\r\n");
  EXPECT_EQ(list.defaultPressed, IDOK);
  EXPECT_EQ(GetCollectedParseErrors().GetCount(), 0);
}

TEST_F(ParseErrorDialogsTest, ErrorDialogShowsTheErrorAndItsButtonsChooseTheMode) {
  qvtest::ScriptedDialogs script;
  // Answers are used in the order they are queued, one for each dialog, so the four here belong to
  // the reports "one" to "four".
  script.Next();                 // default: "Continue"
  script.Next().Key(VK_ESCAPE);  // Escape: the mode stays
  script.Next().Close();         // the close box: the mode stays
  script.Next().Press(3005);     // "Show Errors When Finished"
  SetParseErrorMode(kParseErrorsShowEach);
  Report("one", 1);
  Report("two", 2);
  Report("three", 3);
  // Still unchanged after three dialogs: neither the default button, Escape nor the close box
  // alters the mode.
  EXPECT_EQ(GetParseErrorMode(), kParseErrorsShowEach);
  Report("four", 4);
  EXPECT_EQ(GetParseErrorMode(), kParseErrorsCollect);
  Report("five", 5);  // collected without a dialog
  // Five reports but four dialogs, as the fourth answer switched to collecting before "five" came.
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
  // The list is the fifth dialog, at index 4, and its title counts five errors: four shown singly
  // and one only collected.
  ASSERT_EQ(Shown().size(), 5u);
  EXPECT_EQ(Shown()[4].caption, "5 quorvex Parsing Errors");
}

TEST_F(ParseErrorDialogsTest, StopShowingErrorsShowsNoFurtherDialogButCollects) {
  qvtest::ScriptedDialogs script;
  script.Next().Press(3003);
  SetParseErrorMode(kParseErrorsShowEach);
  Report("one", 1);
  // Button 3003 sets the ignore mode, in which "two" is neither shown nor collected. "one" was
  // collected along with its dialog, so the count below is 1.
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
  // No answer is scripted here, and the box still closes with IDOK.
  ASSERT_EQ(Shown().size(), 1u);
  EXPECT_EQ(Shown()[0].Control(0xFFFF)->text, "Unexpected end of document reached while looking for a '}'.");
  EXPECT_EQ(Shown()[0].result, IDOK);
}

}  // namespace
