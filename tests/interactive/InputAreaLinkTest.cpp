// The input-area link, made by element name: what it says, how it stands
// in the text, its activation, its copies, and a walk that meets its
// button once.
#include <gtest/gtest.h>

#include <string>

#include "core/XDocument.h"
#include "format/TFmtCompoundNode.h"
#include "format/TFmtGenericArgumentedNode.h"
#include "format/TFontPreferences.h"
#include "format/TSizedFont.h"
#include "interactive/TFmtInputAreaLinkNode.h"
#include "tests/interactive/InteractiveTestSupport.h"
#include "tests/support/FindNodes.h"
#include "tests/support/RecordingLinkView.h"

namespace qvtest {
namespace {

class InputAreaLink : public DocumentTest {
 protected:
  TFmtInputAreaLinkNode* Create() {
    QVDomNode* made = dom_->createElement("input-area-link");
    TFmtNode* node = made ? ToFmtNode(GetOuterOf(NodeFromInterface(made))) : nullptr;
    return dynamic_cast<TFmtInputAreaLinkNode*>(node);
  }
};

TEST_F(InputAreaLink, MadeByElementNameItIsABlockWithHalfAFontAboveAndBelow) {
  TFmtInputAreaLinkNode* link = Create();
  ASSERT_NE(link, nullptr);
  CString status;
  ASSERT_TRUE(link->GetStatusText(status));
  EXPECT_EQ(std::string(status), "Input area link");
  EXPECT_TRUE(link->IsBlockLevel());
  pass_.Begin(node_);
  TSizedFont* font = GetCurrentSizedFont();
  ASSERT_NE(font, nullptr);
  const int height = font->GetHeight();
  EXPECT_EQ(link->GetSpaceAbove(), (height + 1) / 2);
  EXPECT_EQ(link->GetSpaceBelow(), (height + 1) / 2);
  RecordingLinkView view;
  view.root = node_;
  EXPECT_EQ(link->Activate(node_, node_, &view, nullptr, 0), TFmtLinkNode::kActivationHandled);
  // Its display ends in no input box: the focus goes nowhere.
  EXPECT_EQ(link->GetEditNode(), nullptr);
  link->SetFocus(nullptr);
}

// The button is an item of the display: a walk over the link's children
// meets it once, and so does a copy's.
TEST_F(InputAreaLink, AWalkMeetsTheButtonOnce) {
  TFmtInputAreaLinkNode* link = Create();
  ASSERT_NE(link, nullptr);
  TFmtGenericArgumentedNode* button = link->BuildButton();
  auto* display = new TFmtCompoundNode;
  display->AppendItem(button);
  link->SetDisplayAndTarget(display, nullptr);
  EXPECT_EQ(link->GetButton(), button);
  auto count = [](TFmtInputAreaLinkNode* l) {
    int n = 0;
    for (TFmtGenericArgumentedNode* found : All<TFmtGenericArgumentedNode>(l)) n += found == l->GetButton();
    return n;
  };
  EXPECT_EQ(count(link), 1);
  TFmtNodePtr<TFmtInputAreaLinkNode> copy(link->Duplicate());
  ASSERT_NE(copy->GetButton(), nullptr);
  EXPECT_NE(copy->GetButton(), button);
  EXPECT_EQ(count(copy.get()), 1);
  EXPECT_STREQ(copy->GetButton()->GetCommandName(), "buttonbox");
}

}  // namespace
}  // namespace qvtest
