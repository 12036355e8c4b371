// What the reader recovers from writes back as what it read, so that the
// written text reads back to the same tree: an argument cut short by the
// end of the group around its command, an environment whose name holds
// blanks, a name made by \csname that no backslash spells.
#include <gtest/gtest.h>

#include <string>

#include "core/ParseErrors.h"
#include "tests/fuzz/TexWriteBack.h"

namespace qvtest {
namespace {

TEST(RecoveredWriteBack, ReadsBackAsWhatWasRead) {
  struct Row {
    const char* text;
    const char* written;
  };
  const Row rows[] = {
      // The "}" that ends the group still ends it; the argument is empty.
      {"{\\b}x", "{\\b{}}x"},
      {"\\fbox{\\b}{", "\\fbox{\\b{}}{}"},
      {"\\yesNoLink{\\a\\b}{", "\\yesNoLink{\\a \\b{}}{}{}"},
      {"$\\frac{\\sqrt}{b}$", "$\\frac{\\sqrt{}}{b}$"},
      // Blanks between the words of an environment's name are its own.
      {"\\begin{ab cd}x\\end{ab cd}", "\\begin{ab cd}x\\end{ab cd}"},
      {"\\begin{ a  b}x", "\\begin{a b}x"},
      // A name no backslash spells is written through \csname.
      {"\\csname ab1\\endcsname x", "\\csname ab1\\endcsname x"},
      {"\\csname a b\\endcsname", "\\csname a b\\endcsname "},
      // Its commands are written after \\string, a blank that TeX would
      // skip as \\space, and "%" as \\@percentchar: read back, each is the
      // text of the name, also in TeX. Each control word has a blank after
      // it, as the tokens of the form are written in a macro's body.
      {"\\begin{a\\iffalse}x", "\\csname begina\\string \\iffalse \\endcsname x"},
      {"\\begin{a\\foo  b}x", "\\csname begina\\string \\foo \\space b\\endcsname x"},
      // A \\verb in the name keeps a delimiter its text does not hold.
      {"\\begin{\\verb|%|}x", "\\csname begin\\string \\ver \\string b|\\@percentchar |\\endcsname x"},
      // A brace the name does not match has its partner in a conditional
      // that is never taken.
      {"\\csname }a\\endcsname x", "\\csname \\iffalse{\\fi}a\\endcsname x"},
  };
  const int mode = GetParseErrorMode();
  SetParseErrorMode(kParseErrorsCollect);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    const std::string first = qvfuzz::ReadTexShowAndWrite(row.text);
    ClearCollectedParseErrors();
    EXPECT_EQ(first, row.written);
    EXPECT_EQ(qvfuzz::ReadTexShowAndWrite(first), first);
    ClearCollectedParseErrors();
  }
  SetParseErrorMode(mode);
}

}  // namespace
}  // namespace qvtest
