// The input box of \inputbox: the run-time value it publishes, its
// write-back, its reading without a name group, its size, its attributes
// and copies, and the input-area link that ends in one.
#include <gtest/gtest.h>

#include <string>

#include "core/SymbolTable.h"
#include "core/XDocument.h"
#include "format/RuntimeValues.h"
#include "format/TFmtCompoundNode.h"
#include "format/TFmtContext.h"
#include "format/TFmtGenericArgumentedNode.h"
#include "format/TFmtUnitNode.h"
#include "format/TFontFamily.h"
#include "format/TFontPreferences.h"
#include "format/TSizedFont.h"
#include "interactive/TFmtEditNode.h"
#include "interactive/TFmtInputAreaLinkNode.h"
#include "tests/interactive/InteractiveTestSupport.h"
#include "tests/support/FindNodes.h"

namespace qvtest {
namespace {

class InputBox : public DocumentTest {
 protected:
  TFmtEditNode* Box() {
    auto boxes = All<TFmtEditNode>(node_);
    return boxes.size() == 1 ? boxes[0] : nullptr;
  }
  TFmtEditNode* Create() {
    QVDomNode* made = dom_->createElement("edit-control");
    TFmtNode* node = made ? ToFmtNode(GetOuterOf(NodeFromInterface(made))) : nullptr;
    return dynamic_cast<TFmtEditNode*>(node);
  }
  std::string Value(const char* name) {
    TFmtNode* value = GetRuntimeValue(node_, InternSymbol(name));
    return value ? PlainTextOf(value) : "(none)";
  }
  static std::string Verbatim(const char* text) {
    CString out;
    int column = 0;
    WriteVerbatim(text, out, column, FALSE);
    return std::string(out);
  }
};

// Every \x after the box shows its text; an empty text is one blank.
TEST_F(InputBox, TheTextBecomesTheVariablesValue) {
  const struct {
    const char* source;
    const char* shown;
  } rows[] = {
      {"\\inputbox{\\x}{hello} [\\x]", "[hello]"},
      {"\\inputbox{\\x}{} [\\x]", "[ ]"},
      {"\\inputbox[3cm]{ \\x }{two words} [\\x]", "[two words]"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.source);
    Load(row.source);
    EXPECT_TRUE(errors_.empty());
    EXPECT_NE(Text().find(row.shown), std::string::npos) << Text();
  }
  EXPECT_EQ(Value("x"), "two words");
}

TEST_F(InputBox, WritesItselfBackAndReadsBackToItself) {
  Load("\\inputbox[2in]{\\x}{abc}");
  EXPECT_NE(LaTeX().find("\\inputbox[2in]{\\x}{" + Verbatim("abc") + "}"), std::string::npos) << LaTeX();
  Load("\\inputbox{\\x}{}");
  EXPECT_NE(LaTeX().find("\\inputbox[1in]{\\x}{}"), std::string::npos) << LaTeX();
  // Trailing blanks are not written.
  Load("\\inputbox{\\y}{a b   }");
  EXPECT_NE(LaTeX().find("\\inputbox[1in]{\\y}{" + Verbatim("a b") + "}"), std::string::npos) << LaTeX();
  for (const char* source : {"\\inputbox[2in]{\\x}{abc} tail", "\\inputbox{}{t} z", "\\inputbox{x}{t} z",
                             "{\\inputbox{x}{t} z} w"}) {
    SCOPED_TRACE(source);
    Load(source);
    // A line's end read back is a blank before it.
    auto trimmed = [](std::string text) {
      for (size_t at; (at = text.find(" \n")) != std::string::npos;) text.erase(at, 1);
      return text;
    };
    const std::string once = LaTeX();
    Load(once);
    EXPECT_TRUE(errors_.empty());
    EXPECT_EQ(trimmed(LaTeX()), trimmed(once));
  }
}

// Without its name group the box gives back what it read: the group that
// follows is its text, and the closing brace of an enclosing group still
// closes that group.
TEST_F(InputBox, WithoutANameGroupNothingReadIsLost) {
  Load("{\\bf \\inputbox{x}{t} z} w");
  EXPECT_TRUE(errors_.empty());
  ASSERT_NE(Box(), nullptr);
  EXPECT_EQ(Box()->GetVariable(), nullptr);
  EXPECT_EQ(std::string(Box()->GetEditText()), "x");
  EXPECT_NE(Text().find("t z"), std::string::npos) << Text();
  EXPECT_NE(LaTeX().find("{\\bf"), std::string::npos) << LaTeX();
  // {} is the group of a box without variable.
  Load("\\inputbox{}{t}");
  ASSERT_NE(Box(), nullptr);
  EXPECT_EQ(Box()->GetVariable(), nullptr);
  EXPECT_EQ(std::string(Box()->GetEditText()), "t");
  // A name not closed by its brace: everything comes back.
  Load("\\inputbox{\\x y}{t}");
  ASSERT_NE(Box(), nullptr);
  EXPECT_EQ(Box()->GetVariable(), nullptr);
  EXPECT_EQ(Value("x"), "(none)");
}

// Line count x H high (H: the monospace font at size index 5), the
// baseline a point and the descent above the first line's bottom, the
// width given.
TEST_F(InputBox, IsAsManyMonospaceLinesHighAsItsText) {
  Load("\\inputbox[2in]{\\x}{a}");
  TFmtEditNode* box = Box();
  ASSERT_NE(box, nullptr);
  Show();
  TFmtContext* context = &pass_.Context();
  TSizedFont* font = GetFontTable()->GetMonospaceFamily()->GetFontAtSizeIndex(context, 5);
  ASSERT_NE(font, nullptr);
  const int k = GetFontPreferences()->GetUnitsPerPoint();
  const TFmtExtent& one = box->GetExtent();
  EXPECT_EQ(one.height + one.depth, font->GetHeight());
  EXPECT_EQ(one.depth, k + font->GetDescent());
  TFmtUnitNode twoInches(2, 1, TFmtUnitNode::kIn);
  EXPECT_EQ(one.width, TFmtUnitNode::DeviceValue(&twoInches, context));
  box->SetAttributeValue("edit-text", "a\r\nb");
  box->CommitInputBox(node_);
  EXPECT_EQ(Value("x"), "a\r\nb");
  Show();
  EXPECT_EQ(box->GetExtent().height + box->GetExtent().depth, 2 * font->GetHeight());
  // Drawn, the box is the document's input box.
  ASSERT_EQ(node_->GetInputBoxNodes().size(), 1u);
  EXPECT_EQ(node_->GetInputBoxNodes()[0], box);
}

TEST_F(InputBox, MadeByElementNameWithItsAttributesAndCopies) {
  Load("");
  TFmtEditNode* box = Create();
  ASSERT_NE(box, nullptr);
  ASSERT_NE(node_->GetContentList(), nullptr);
  CString text;
  EXPECT_EQ(std::string(box->GetDescription(text)), "edit input area");
  EXPECT_STREQ(box->GetAttributeValue("visible"), "true");
  EXPECT_STREQ(box->GetAttributeValue("grab-focus"), "false");
  EXPECT_EQ(box->GetAttributeValue("variable"), nullptr);
  EXPECT_TRUE(box->IsEmpty());
  box->SetAttributeValue("variable", "answer");
  box->SetAttributeValue("edit-text", "42");
  box->SetAttributeValue("grab-focus", "true");
  box->SetAttributeValue("visible", "false");
  EXPECT_EQ(std::string(box->GetDescription(text)), "edit input area for \\answer");
  EXPECT_STREQ(box->GetAttributeValue("variable"), "answer");
  EXPECT_STREQ(box->GetAttributeValue("edit-text"), "42");
  EXPECT_STREQ(box->GetAttributeValue("grab-focus"), "true");
  EXPECT_STREQ(box->GetAttributeValue("visible"), "false");
  // Nothing is published before a commit; a hidden box commits when drawn.
  node_->GetContentList()->AppendItem(box);
  EXPECT_EQ(Value("answer"), "(none)");
  Show();
  EXPECT_EQ(Value("answer"), "42");
  EXPECT_TRUE(node_->GetInputBoxNodes().empty());
  // The width is the only child; a copy keeps the box's own fields.
  EXPECT_EQ(box->NextChild(nullptr), box->GetWidth());
  EXPECT_EQ(box->NextChild(box->GetWidth()), nullptr);
  TFmtNodePtr<TFmtEditNode> copy(box->Duplicate());
  EXPECT_EQ(copy->GetVariable(), box->GetVariable());
  EXPECT_EQ(std::string(copy->GetEditText()), "42");
  EXPECT_FALSE(copy->IsVisible());
  EXPECT_NE(copy->GetWidth(), box->GetWidth());
  EXPECT_EQ(LaTeXOf(copy.get()), LaTeXOf(box));
}

// The input-area link's input box is the edit node that ends its display.
TEST_F(InputBox, EndsTheDisplayOfAnInputAreaLink) {
  QVDomNode* made = dom_->createElement("input-area-link");
  auto* link = dynamic_cast<TFmtInputAreaLinkNode*>(made ? ToFmtNode(GetOuterOf(NodeFromInterface(made))) : nullptr);
  ASSERT_NE(link, nullptr);
  auto* display = new TFmtCompoundNode;
  display->AppendItem(link->BuildButton());
  TFmtEditNode* box = Create();
  ASSERT_NE(box, nullptr);
  display->AppendItem(box);
  link->SetDisplayAndTarget(display, nullptr);
  EXPECT_EQ(link->GetEditNode(), box);
  link->SetFocus(nullptr);
}

}  // namespace
}  // namespace qvtest
