#include <gtest/gtest.h>

#include <string>

#include "core/ParseErrors.h"
#include "platform/CString.h"
#include "platform/Profile.h"
#include "tests/support/RecordingParseErrorUi.h"

namespace {

class ParseErrorsTest : public ::testing::Test {
 protected:
  void SetUp() override { savedMode_ = GetParseErrorMode(); }
  void TearDown() override {
    ClearCollectedParseErrors();
    SetParseErrorMode(savedMode_);
  }
  int savedMode_ = 0;
};

std::string TextOf(const TParseError& e) {
  CString text;
  AppendParseErrorText(text, e);
  return text.str();
}

TEST_F(ParseErrorsTest, ErrorTextForm) {
  struct Row {
    int language;
    const char* message;
    int line;
    const char* source;
    const char* expected;
  };
  const Row rows[] = {
      {4, "m", 12, "INTERNAL STRING", "Line 12 of INTERNAL STRING  [TeX/LaTeX]:\r\n\tm"},
      {7, "...", 1, "x", "Line 1 of x  []:\r\n\t..."},
      {-1, "m", 1, "x", "Line 1 of x  []:\r\n\tm"},
      {0, "m", -3, "x", "Line -3 of x  [HTML]:\r\n\tm"},
      {1, nullptr, 2, nullptr, "Line 2 of <unknown>  [MML]:\r\n\t<missing message>"},
      {5, "m", 2147483647, "f.xml", "Line <end of input> of f.xml  [XML]:\r\n\tm"},
      {3, "m", 2147483646, "s", "Line 2147483646 of s  [SGML]:\r\n\tm"},
      {2, "m", 0, "s", "Line 0 of s  [OpenMath]:\r\n\tm"},
  };
  for (const Row& r : rows)
    EXPECT_EQ(TextOf(TParseError(r.language, r.message, r.line, r.source)), r.expected) << "line " << r.line;
}

TEST_F(ParseErrorsTest, MessageByNumberComesFromTheStringTable) {
  SetParseErrorMode(kParseErrorsCollect);
  ReportTeXParseErrorId(25022, 12, "INTERNAL STRING");
  ReportTeXParseErrorId(4000000000u, 3, "INTERNAL STRING");
  const TObList& errors = GetCollectedParseErrors();
  ASSERT_EQ(errors.GetCount(), 2);
  EXPECT_EQ(TextOf(*static_cast<const TParseError*>(errors.GetAt(0))),
            "Line 12 of INTERNAL STRING  [TeX/LaTeX]:\r\n\t"
            "Unexpected end of document reached while looking for a '}'.");
  EXPECT_EQ(static_cast<const TParseError*>(errors.GetAt(1))->m_message, "Missing error message");
}

TEST_F(ParseErrorsTest, CollectModeShowsOneListAndEmptiesTheCollection) {
  qvtest::RecordingParseErrorUi ui;
  SetParseErrorMode(kParseErrorsCollect);
  ReportTeXParseError("first", 1, "a.tex");
  ReportXmlParseError("second", 2, "b.xml");
  ReportParseError(kLanguageMML, "third", 3, "c.mml");
  EXPECT_TRUE(ui.shownErrors.empty());
  ShowCollectedParseErrors();
  ASSERT_EQ(ui.lists.size(), 1u);
  EXPECT_EQ(ui.lists[0].text,
            "Line 1 of a.tex  [TeX/LaTeX]:\r\n\tfirst\r\n\r\n"
            "Line 2 of b.xml  [XML]:\r\n\tsecond\r\n\r\n"
            "Line 3 of c.mml  [MML]:\r\n\tthird\r\n\r\n");
  EXPECT_EQ(ui.lists[0].title, "3 quorvex Parsing Errors");
  EXPECT_TRUE(GetCollectedParseErrors().IsEmpty());
  ShowCollectedParseErrors();  // nothing collected: no dialog
  EXPECT_EQ(ui.lists.size(), 1u);
}

TEST_F(ParseErrorsTest, IgnoreModeReportsNothing) {
  qvtest::RecordingParseErrorUi ui;
  SetParseErrorMode(kParseErrorsIgnore);
  ReportTeXParseError("ignored", 1, "a.tex");
  ReportTeXParseErrorId(25022, 1, "a.tex");
  EXPECT_TRUE(GetCollectedParseErrors().IsEmpty());
  ShowCollectedParseErrors();
  EXPECT_TRUE(ui.lists.empty());
  EXPECT_TRUE(ui.shownErrors.empty());
}

TEST_F(ParseErrorsTest, ShowEachModeShowsCollectsAndFollowsTheAnswer) {
  qvtest::RecordingParseErrorUi ui;
  SetParseErrorMode(kParseErrorsShowEach);
  ui.answers = {kParseErrorsShowEach, kParseErrorsIgnore};  // "Continue", then "Stop Showing Errors"
  ReportTeXParseError("one", 1, "a.tex");
  ReportTeXParseError("two", 2, "a.tex");
  ReportTeXParseError("three", 3, "a.tex");  // mode 0 now: not shown, not collected
  ASSERT_EQ(ui.shownErrors.size(), 2u);
  EXPECT_EQ(ui.shownErrors[1], "Line 2 of a.tex  [TeX/LaTeX]:\r\n\ttwo");
  EXPECT_EQ(GetParseErrorMode(), kParseErrorsIgnore);
  EXPECT_EQ(GetCollectedParseErrors().GetCount(), 2);
  // Shown errors are listed when the mode is 2 at the end of the load.
  SetParseErrorMode(kParseErrorsCollect);
  ShowCollectedParseErrors();
  ASSERT_EQ(ui.lists.size(), 1u);
  EXPECT_EQ(ui.lists[0].title, "2 quorvex Parsing Errors");
}

TEST_F(ParseErrorsTest, ShowEachWithoutAnInterfaceStillCollects) {
  SetParseErrorMode(kParseErrorsShowEach);
  ReportTeXParseError("one", 1, "a.tex");
  EXPECT_EQ(GetCollectedParseErrors().GetCount(), 1);
  ShowCollectedParseErrors();  // mode 1: no list, but cleared
  EXPECT_TRUE(GetCollectedParseErrors().IsEmpty());
}

TEST_F(ParseErrorsTest, SettingIsReadAndWritten) {
  WriteProfileInt("Settings", "ReportParseErrors", 2);
  EXPECT_EQ(LoadParseErrorSetting(), 2);
  EXPECT_EQ(GetParseErrorMode(), 2);
  ReportTeXParseError("pending", 1, "a.tex");
  SetParseErrorMode(1);
  SaveParseErrorSetting();
  EXPECT_TRUE(GetCollectedParseErrors().IsEmpty());
  EXPECT_EQ(GetProfileInt("Settings", "ReportParseErrors", 0), 1u);
  WriteProfileString("Settings", "ReportParseErrors", nullptr);
  EXPECT_EQ(LoadParseErrorSetting(), 0);
}

// A load shows its errors when it ends and restores the mode it began
// with; a load begun inside it (a MathML island in a TeX document) is part
// of it: it neither sets the mode, nor shows, nor empties the collection.
TEST_F(ParseErrorsTest, ALoadInsideALoadLeavesTheOuterLoadsErrorsAndMode) {
  struct Row {
    int userMode;
    int innerMode;
    size_t lists;      // list dialogs when the outer load ends
    size_t dialogs;    // single-error dialogs during the load
    int listed;        // errors in the list
  } rows[] = {
      {kParseErrorsCollect, kParseErrorsCollect, 1, 0, 3},
      {kParseErrorsCollect, kKeepParseErrorMode, 1, 0, 3},
      {kParseErrorsIgnore, kParseErrorsCollect, 0, 0, 0},
      {kParseErrorsShowEach, kParseErrorsCollect, 0, 3, 0},
  };
  for (const Row& row : rows) {
    qvtest::RecordingParseErrorUi ui;
    SetParseErrorMode(row.userMode);
    {
      CParseErrorLoad outer;
      EXPECT_TRUE(outer.IsOutermost());
      EXPECT_TRUE(CParseErrorLoad::IsLoading());
      ReportTeXParseError("before", 1, "doc.tex");
      {
        CParseErrorLoad inner(row.innerMode);
        EXPECT_FALSE(inner.IsOutermost());
        EXPECT_EQ(GetParseErrorMode(), row.userMode);
        ReportXmlParseError("inside", 2, "Inline MathML");
      }
      EXPECT_TRUE(ui.lists.empty()) << "mode " << row.userMode;
      ReportTeXParseError("after", 3, "doc.tex");
    }
    EXPECT_FALSE(CParseErrorLoad::IsLoading());
    EXPECT_EQ(GetParseErrorMode(), row.userMode);
    EXPECT_TRUE(GetCollectedParseErrors().IsEmpty());
    EXPECT_EQ(ui.shownErrors.size(), row.dialogs) << "mode " << row.userMode;
    ASSERT_EQ(ui.lists.size(), row.lists) << "mode " << row.userMode;
    if (row.lists) {
      EXPECT_EQ(ui.lists[0].text,
                "Line 1 of doc.tex  [TeX/LaTeX]:\r\n\tbefore\r\n\r\n"
                "Line 2 of Inline MathML  [XML]:\r\n\tinside\r\n\r\n"
                "Line 3 of doc.tex  [TeX/LaTeX]:\r\n\tafter\r\n\r\n");
    }
  }
}

// The outermost load sets the mode it is given for its time; a choice made
// in a dialog during the load lasts until the load ends, also when the
// dialog came from a load inside it, and the load ends the same way when
// reading unwinds.
TEST_F(ParseErrorsTest, AChoiceMadeDuringALoadLastsForThatLoadOnly) {
  qvtest::RecordingParseErrorUi ui;
  SetParseErrorMode(kParseErrorsIgnore);
  {
    CParseErrorLoad load(kParseErrorsCollect);
    EXPECT_EQ(GetParseErrorMode(), kParseErrorsCollect);
  }
  EXPECT_EQ(GetParseErrorMode(), kParseErrorsIgnore);

  SetParseErrorMode(kParseErrorsShowEach);
  ui.answers = {kParseErrorsCollect};  // "Show Errors When Finished"
  try {
    CParseErrorLoad outer;
    {
      CParseErrorLoad inner(kParseErrorsCollect);
      ReportXmlParseError("inside", 1, "Inline MathML");
    }
    EXPECT_EQ(GetParseErrorMode(), kParseErrorsCollect);
    ReportTeXParseError("after", 2, "doc.tex");
    throw 1;
  } catch (int) {
  }
  EXPECT_EQ(ui.shownErrors.size(), 1u);
  ASSERT_EQ(ui.lists.size(), 1u);
  EXPECT_EQ(ui.lists[0].title, "2 quorvex Parsing Errors");
  EXPECT_EQ(GetParseErrorMode(), kParseErrorsShowEach);
  EXPECT_FALSE(CParseErrorLoad::IsLoading());
}

TEST_F(ParseErrorsTest, MessageBoxById) {
  qvtest::RecordingParseErrorUi ui;
  ShowMessageBoxById(25022);
  ASSERT_EQ(ui.messageBoxes.size(), 1u);
  EXPECT_EQ(ui.messageBoxes[0], "Unexpected end of document reached while looking for a '}'.");
}

}  // namespace

namespace {

// A document that makes millions of errors: the collection keeps the first
// thousand and one entry that says the rest are dropped, in either mode that
// collects, and dialogs stop with it. Emptying the collection starts over.
TEST_F(ParseErrorsTest, CollectionIsBoundedWithOneTooManyEntry) {
  for (const int mode : {int(kParseErrorsCollect), int(kParseErrorsShowEach)}) {
    qvtest::RecordingParseErrorUi ui;
    SetParseErrorMode(mode);
    for (int i = 0; i < 3 * kMaxCollectedParseErrors; ++i) {
      if (i % 2)
        ReportTeXParseErrorId(25022, i, "doc.tex");
      else
        ReportTeXParseError("text", i, "doc.tex", 60002);
    }
    const TObList& errors = GetCollectedParseErrors();
    ASSERT_EQ(errors.GetCount(), kMaxCollectedParseErrors + 1) << "mode " << mode;
    const auto* first = static_cast<const TParseError*>(errors.GetAt(0));
    EXPECT_EQ(first->m_messageId, 60002u);
    EXPECT_EQ(static_cast<const TParseError*>(errors.GetAt(1))->m_messageId, 25022u);
    const auto* last = static_cast<const TParseError*>(errors.GetAt(kMaxCollectedParseErrors));
    EXPECT_EQ(last->m_messageId, kMsgTooManyParseErrors);
    EXPECT_EQ(last->m_message, "Too many errors: the ones after these are not listed.");
    EXPECT_EQ(last->m_line, std::to_string(kMaxCollectedParseErrors));
    EXPECT_EQ(ui.shownErrors.size(), mode == kParseErrorsShowEach ? size_t(kMaxCollectedParseErrors + 1) : 0u);
    ClearCollectedParseErrors();
    ReportTeXParseErrorId(25022, 1, "doc.tex");
    EXPECT_EQ(GetCollectedParseErrors().GetCount(), 1) << "an emptied collection collects again";
    ClearCollectedParseErrors();
  }
}

}  // namespace
