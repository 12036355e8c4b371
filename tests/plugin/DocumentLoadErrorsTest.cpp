// The parse errors of a document's load, with the real dialogs answered
// headless: a TeX document that holds MathML islands (\beginMathML,
// \includeMathML) shows the errors of the whole read in one list when the
// read ends, the islands' among the TeX ones in reading order; no island
// shows a list of its own in the middle of the read, nor takes the errors
// read before it. A MathML document read alone still lists its own.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "core/ParseErrors.h"
#include "platform/DialogDriver.h"
#include "plugin/document/PlugInDocument.h"
#include "tests/support/TestEnvironment.h"

namespace {

class DocumentLoadErrorsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedMode_ = GetParseErrorMode();
    qv::ClearShownDialogs();
    dir_ = qvtest::MakeTempDir("qvtest-loaderrors-");
  }
  void TearDown() override {
    ClearCollectedParseErrors();
    SetParseErrorMode(savedMode_);
    qvtest::RemoveTree(dir_);
  }
  // Reads the file as the plug-in reads a document the browser hands it.
  void Load(const std::string& name, const std::string& text, const char* mimeType = "application/x-tex") {
    const std::string path = dir_ + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    CQuorvexPlugInDocument document(nullptr, NP_FULL);
    document.SetMimeType(mimeType);
    document.SetUrl(("file://" + path).c_str());
    document.SetFileName(path.c_str());
    ASSERT_EQ(document.LoadDocument(), 1);
  }
  void Write(const std::string& name, const std::string& text) {
    std::ofstream(dir_ + "/" + name, std::ios::binary) << text;
  }
  // The text of each list dialog shown, in order.
  static std::vector<std::string> Lists() {
    std::vector<std::string> lists;
    for (const qv::ShownDialog& shown : qv::ShownDialogs())
      if (shown.caption.find("Parsing Errors") != std::string::npos && shown.Control(24511))
        lists.push_back(shown.Control(24511)->text);
    return lists;
  }
  int savedMode_ = 0;
  std::string dir_;
};

// Positions of the pieces in the text, in the order given; -1 for one that
// is missing or out of order.
std::vector<long> InOrder(const std::string& text, std::initializer_list<const char*> pieces) {
  std::vector<long> at;
  size_t from = 0;
  for (const char* piece : pieces) {
    const size_t found = text.find(piece, from);
    at.push_back(found == std::string::npos ? -1 : long(found));
    if (found != std::string::npos) from = found + 1;
  }
  return at;
}

TEST_F(DocumentLoadErrorsTest, IslandErrorsJoinTheTeXLoadsListInReadingOrder) {
  Write("bad.mml", "<math>\n<mi>y</mo>\n</math>");
  const std::string tex =
      "\\errmessage{first TeX error}\n"
      "\\beginMathML <math><mi>x</mo></math>\\end{MathML}\n"
      "\\errmessage{second TeX error}\n"
      "\\includeMathML{bad.mml}\n"
      "\\errmessage{last TeX error}\n";
  for (const int mode : {int(kParseErrorsCollect), int(kParseErrorsIgnore)}) {
    qv::ClearShownDialogs();
    SetParseErrorMode(mode);
    Load("doc.tex", tex);
    EXPECT_EQ(GetParseErrorMode(), mode);
    EXPECT_TRUE(GetCollectedParseErrors().IsEmpty());
    const std::vector<std::string> lists = Lists();
    if (mode == kParseErrorsIgnore) {
      // The user asked for no errors: the islands show none either.
      EXPECT_TRUE(qv::ShownDialogs().empty());
      continue;
    }
    ASSERT_EQ(lists.size(), 1u);
    ASSERT_EQ(qv::ShownDialogs().size(), 1u);
    const std::string& text = lists[0];
    for (long at : InOrder(text, {"first TeX error", "of Inline MathML  [XML]", "second TeX error",
                                  "Line 2 of bad.mml  [XML]", "last TeX error"}))
      EXPECT_GE(at, 0) << text;
  }
}

// In mode 1 every error of the load shows its own dialog as it is read,
// the islands' too, and no list follows; a choice made in one lasts for
// the rest of the load and no longer.
TEST_F(DocumentLoadErrorsTest, ShowEachDialogsCoverIslandsAndTheChoiceEndsWithTheLoad) {
  SetParseErrorMode(kParseErrorsShowEach);
  Load("doc.tex", "\\errmessage{one}\\beginMathML <math><mi>x</mo></math>\\end{MathML}\\errmessage{two}");
  EXPECT_TRUE(Lists().empty());
  ASSERT_GE(qv::ShownDialogs().size(), 3u);
  EXPECT_NE(qv::ShownDialogs()[0].Control(24511)->text.find("one"), std::string::npos);
  EXPECT_NE(qv::ShownDialogs()[1].Control(24511)->text.find("Inline MathML"), std::string::npos);
  EXPECT_NE(qv::ShownDialogs().back().Control(24511)->text.find("two"), std::string::npos);
  EXPECT_EQ(GetParseErrorMode(), kParseErrorsShowEach);
}

TEST_F(DocumentLoadErrorsTest, AMathMLDocumentListsItsOwnErrorsWhateverTheMode) {
  for (const int mode : {int(kParseErrorsIgnore), int(kParseErrorsCollect)}) {
    qv::ClearShownDialogs();
    SetParseErrorMode(mode);
    Load("doc.mml", "<math>\n<mi>x</mo>\n</math>", "text/mathml");
    const std::vector<std::string> lists = Lists();
    ASSERT_EQ(lists.size(), 1u) << "mode " << mode;
    EXPECT_NE(lists[0].find("Line 2 of "), std::string::npos) << lists[0];
    EXPECT_EQ(GetParseErrorMode(), mode);
  }
}

}  // namespace
