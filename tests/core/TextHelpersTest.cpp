#include "core/TextHelpers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/Clock.h"
#include "platform/ResetRegistry.h"

namespace {

TEST(TextHelpers, EnsureLineStartBreaksOnlyInsideALine) {
  CString text("\\par");
  int column = 4;
  EnsureLineStart(text, column);
  EXPECT_EQ(text, "\\par\n");
  EXPECT_EQ(column, 0);
  EnsureLineStart(text, column);
  EXPECT_EQ(text, "\\par\n");
  // A line of blanks alone would be an empty line, a paragraph's end when
  // read: the blanks go instead.
  const struct {
    const char* text;
    const char* ended;
  } rows[] = {
      {"\\end{tabular}\n ", "\\end{tabular}\n"},
      {"a\n   ", "a\n"},
      {"  ", ""},
      {"a ", "a \n"},
      {"a\n b ", "a\n b \n"},
  };
  for (const auto& row : rows) {
    CString line(row.text);
    const char* lineStart = std::strrchr(row.text, '\n');
    int at = int(std::strlen(lineStart ? lineStart + 1 : row.text));
    EnsureLineStart(line, at);
    EXPECT_EQ(line, row.ended) << row.text;
    EXPECT_EQ(at, 0);
  }
}

// A line end TeX would read as a blank is hidden behind a comment mark;
// after a blank or a control word it is no blank and stays bare.
TEST(TextHelpers, EnsureLineStartUnreadHidesOnlyALineEndThatIsABlank) {
  const struct {
    const char* text;
    const char* ended;
  } rows[] = {
      {"a", "a%\n"},          {"\\end{figure}", "\\end{figure}%\n"},
      {"a ", "a \n"},         {"\\par", "\\par\n"},
      {"x\\\\", "x\\\\%\n"}, {"\\\\par", "\\\\par%\n"},
      {"\\%", "\\%%\n"},     {"", ""},
      // A line already ended after material (a paragraph's last line):
      // that line end is hidden the same way; a blank line stays.
      {"a\n", "a%\n"},      {"\\par\n", "\\par\n"},
      {"a \n", "a \n"},     {"a\n\n", "a\n\n"},
      {"a%\n", "a%\n"},
      // A line of blanks alone goes, as it would read as an empty line.
      {"\\end{tabular}\n ", "\\end{tabular}\n"}, {"a%\n  ", "a%\n"},
  };
  for (const auto& row : rows) {
    CString text(row.text);
    const size_t length = std::strlen(row.text);
    int column = length > 0 && row.text[length - 1] == '\n' ? 0 : int(length);
    EnsureLineStartUnread(text, column);
    EXPECT_EQ(text, row.ended) << row.text;
    EXPECT_EQ(column, 0);
  }
}

// A blank at a line's start after a hidden line end would be skipped when
// read: the line end is shown again, behind the blank.
TEST(TextHelpers, AppendBlankIsNeverSkippedAtALineStart) {
  const struct {
    const char* text;
    const char* blank;
  } rows[] = {
      {"a", "a "},
      {"a%\n", "a \n"},
      {"$$%\n", "$$ \n"},
      {"\\relax%\n", "\\relax{} \n"},
      // A line end already read as a blank, or a mark that is no comment's
      // start or not the comment's: the blank goes after it.
      {"a\n", "a\n "},
      {"\\%\n", "\\%\n "},
      {"%%\n", "%%\n "},
      {"a%b%\n", "a%b%\n "},
      {"%\n", "%\n "},
  };
  for (const auto& row : rows) {
    CString text(row.text);
    int column = std::strlen(row.text) - (std::strrchr(row.text, '\n') ? std::strrchr(row.text, '\n') - row.text + 1 : 0);
    AppendBlank(text, column);
    EXPECT_EQ(text, row.blank) << row.text;
  }
}

TEST(TextHelpers, PickVerbDelimiterAvoidsTheTextAndTheLetterLikeCharacters) {
  std::string every = "|@!~#&^-+=_<>?.,;:*\\[](){}";
  struct Row {
    std::string text;
    char delimiter;
  };
  const Row rows[] = {
      {"x+y", '|'},
      {"a|b", '!'},
      {"|!~", '#'},
      {"|!~#&^-+=_<>?.,;:", '\\'},  // '*' is passed over: \verb* is another command
      {"|!~#&^-+=_<>?.,;:\\[](){", '}'},
      {every, '"'},
      {every + "\"", 0},  // nothing left: the writer must choose another form
      {"", '|'},
  };
  for (const Row& r : rows) EXPECT_EQ(PickVerbDelimiter(r.text.c_str()), r.delimiter) << r.text;
  EXPECT_EQ(PickVerbDelimiter(nullptr), '|');
  // Whatever the text, the answer does not occur in it and is no letter of
  // a control word.
  for (size_t drop = 0; drop < every.size(); ++drop) {
    std::string text = every + "\"";
    text.erase(drop, 1);
    const char d = PickVerbDelimiter(text.c_str());
    if (every[drop] == '@' || every[drop] == '*') {
      EXPECT_EQ(d, 0) << text;
    } else {
      EXPECT_EQ(d, every[drop]) << text;
    }
  }
}

TEST(TextHelpers, MaxIntPrefersTheSecondOnATie) {
  EXPECT_EQ(MaxInt(3, -7), 3);
  EXPECT_EQ(MaxInt(-7, 3), 3);
  EXPECT_EQ(MaxInt(-2, -2), -2);
}

TEST(TextHelpers, FormatTodayReadsTheProcessClock) {
  struct Row {
    int year, month, day;
    const char* text;
  };
  const Row rows[] = {
      {2024, 3, 5, "March 5, 2024"},
      {1999, 12, 31, "December 31, 1999"},
      {2026, 1, 1, "January 1, 2026"},
  };
  for (const Row& r : rows) {
    qv::SetLocalClock([&] { return qv::MakeLocalTime(r.year, r.month, r.day, 23, 59, 59); });
    CString text("old");
    EXPECT_EQ(FormatToday(text), r.text);
    EXPECT_EQ(text, r.text);
  }
  qv::RunAllResets();  // back to the system clock
  SYSTEMTIME now{};
  GetLocalTime(&now);
  EXPECT_GE(now.wYear, 2024);
}

}  // namespace
