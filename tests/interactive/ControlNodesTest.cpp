// Control nodes made through the DOM ("control", "button-control",
// "editc-control"): their frames over their boxes in a view, buttons with
// and without content, the inner window's click and focus, copies, and the
// shared minimum size kept for each device resolution.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "core/XDocument.h"
#include "format/TFmtCompoundNode.h"
#include "format/TFmtContext.h"
#include "format/TFmtExtent.h"
#include "format/TFmtUnitNode.h"
#include "format/TFontFamily.h"
#include "format/TFontPreferences.h"
#include "format/TSizedFont.h"
#include "interactive/TFmtControlNode.h"
#include "platform/COleDropTarget.h"
#include "platform/WindowLayer.h"
#include "tests/interactive/InteractiveTestSupport.h"

namespace qvtest {
namespace {

class ControlNodes : public ViewDocumentTest {
 protected:
  ControlNodes() { Load(""); }
  // A control made by element name and appended to the document.
  TFmtControlNode* Make(const char* element) {
    QVDomNode* made = dom_->createElement(element);
    auto* node = dynamic_cast<TFmtControlNode*>(made ? ToFmtNode(GetOuterOf(NodeFromInterface(made))) : nullptr);
    if (node) node_->GetContentList()->AppendItem(node);
    return node;
  }
  void Draw() {
    Show();
    qv::PumpMessages();
  }
  // The shared minimum as a fresh computation on the context gives it.
  static TFmtExtent ExpectedMinimum(TFmtContext* context) {
    TSizedFont* font = GetFontTable()->GetMonospaceFamily()->GetFontAtSizeIndex(context, 5);
    const TFmtUnitNode inch(1, 1, TFmtUnitNode::kIn);
    TFmtExtent minimum;
    const int depth = GetFontPreferences()->GetUnitsPerPoint() + font->GetDescent();
    minimum.Set(font->GetHeight() - depth, depth, TFmtUnitNode::DeviceValue(&inch, context));
    return minimum;
  }
};

// An inner window of the tests: a push button (id 4001) that counts its
// activations and takes what is dropped on it.
class CountingButton : public CControlWindow {
 public:
  int Activate() override { return ++activations; }
  BOOL AcceptDrop(UINT format, const void* data, size_t size) override {
    dropped.assign(static_cast<const char*>(data), size);
    return format == CF_TEXT;
  }
  int activations = 0;
  std::string dropped;
};

// Made through the DOM, each control shows its empty frame over its box: a
// hidden child of the view until drawn, then shown; a button without
// content is the minimum size; nothing of it reaches a missing window.
TEST_F(ControlNodes, DomMadeControlsShowTheirEmptyFrames) {
  for (const char* element : {"control", "button-control", "editc-control"}) {
    SCOPED_TRACE(element);
    TFmtControlNode* node = Make(element);
    ASSERT_NE(node, nullptr);
    CString text;
    EXPECT_EQ(std::string(node->GetDescription(text)), "control node");
    Draw();
    CControlFrameWnd* frame = node->GetFrameWindow();
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(frame->m_hWnd, nullptr);
    EXPECT_EQ(GetParent(frame->m_hWnd), view_.m_hWnd);
    EXPECT_EQ(GetDlgCtrlID(frame->m_hWnd), 4000);
    char title[32] = {};
    GetWindowText(frame->m_hWnd, title, sizeof title);
    EXPECT_STREQ(title, "CONTROL FRAME");
    // A plain control has no size of its own: its frame is empty space.
    if (!node->IsExactly(&TFmtControlNode::classType)) EXPECT_TRUE(IsWindowVisible(frame->m_hWnd));
    const RECT expected = DeviceRectOfBox(node, &pass_.Context());
    EXPECT_EQ(node->GetFrameRect().left, expected.left);
    EXPECT_EQ(node->GetFrameRect().bottom, expected.bottom);
    RECT placed{};
    GetClientRect(frame->m_hWnd, &placed);
    EXPECT_EQ(placed.right, expected.right - expected.left);
    EXPECT_EQ(node->GetInnerWindow(), nullptr);
    EXPECT_EQ(node->Activate(), 0);
    EXPECT_FALSE(node->AcceptDrop(CF_TEXT, "x", 1));
    // A copy has the rectangle and no window.
    TFmtNodePtr<TFmtControlNode> copy(node->Duplicate());
    EXPECT_EQ(copy->GetFrameWindow(), nullptr);
    EXPECT_EQ(copy->GetFrameRect().left, node->GetFrameRect().left);
  }
  const TFmtExtent minimum = ExpectedMinimum(&pass_.Context());
  for (TFmtNode* item : All<TFmtControlNode>(node_)) {
    if (item->IsExactly(&TFmtControlNode::classType)) continue;
    EXPECT_EQ(item->GetExtent().width, minimum.width);
    EXPECT_EQ(item->GetExtent().height, minimum.height);
    EXPECT_EQ(item->GetExtent().depth, minimum.depth);
  }
  // The frames go with their nodes.
  HWND frame = All<TFmtControlNode>(node_)[0]->GetFrameWindow()->m_hWnd;
  Load("");
  EXPECT_FALSE(IsWindow(frame));
}

// A button's content, centred, with a fifth of the text size around it;
// the inner window's click reaches the node's activation through the
// frame, and the frame passes the focus on.
TEST_F(ControlNodes, AButtonActivatesThroughItsFrame) {
  auto* button = dynamic_cast<TFmtButtonNode*>(Make("button-control"));
  ASSERT_NE(button, nullptr);
  button->SetContent(ReadTexTree("Press", node_, false).root.release());
  ASSERT_NE(button->GetContent(), nullptr);
  Draw();
  const int margin = GetFontPreferences()->GetTextSize() * GetFontPreferences()->GetUnitsPerPoint() / 5;
  const TFmtExtent& label = button->GetContent()->GetExtent();
  const TFmtExtent minimum = ExpectedMinimum(&pass_.Context());
  EXPECT_EQ(button->GetExtent().width, std::max(label.width + 2 * margin, minimum.width));
  EXPECT_EQ(button->GetExtent().height, std::max(label.height + margin, minimum.height));
  EXPECT_EQ(button->GetContent()->GetX(), button->GetX() + (button->GetExtent().width - label.width) / 2);
  EXPECT_EQ(button->NextChild(nullptr), button->GetContent());
  TFmtNodePtr<TFmtButtonNode> copy(button->Duplicate());
  ASSERT_NE(copy->GetContent(), nullptr);
  EXPECT_NE(copy->GetContent(), button->GetContent());

  CControlFrameWnd* frame = button->GetFrameWindow();
  ASSERT_NE(frame, nullptr);
  auto inner = std::make_unique<CountingButton>();
  ASSERT_TRUE(inner->CreateEx(0, "Button", "go", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, RECT{0, 0, 10, 10}, frame,
                              CControlWindow::kButtonCommandId));
  CountingButton* counting = inner.get();
  button->SetInnerWindow(std::move(inner));
  Draw();
  RECT area{};
  counting->GetClientRect(&area);
  EXPECT_EQ(area.right, button->GetFrameRect().right - button->GetFrameRect().left);
  qv::PostClick(counting->m_hWnd, POINT{4, 4});
  qv::PumpMessages();
  EXPECT_EQ(counting->activations, 1);
  SetFocus(frame->m_hWnd);
  EXPECT_EQ(GetFocus(), counting->m_hWnd);
  // Text dropped on the button goes to its inner window, within its size.
  SetFocus(view_.m_hWnd);
  POINT inside{2, 2};
  ClientToScreen(frame->m_hWnd, &inside);
  COleDataObject offered;
  offered.Add(CF_TEXT, "dropped");
  EXPECT_EQ(qv::DropData(inside, offered), DROPEFFECT_COPY);
  EXPECT_EQ(counting->dropped, "dropped");
  EXPECT_EQ(GetFocus(), counting->m_hWnd);
  COleDataObject other;
  other.Add(49999, "x");
  EXPECT_EQ(qv::DropData(inside, other), DROPEFFECT_NONE);
}

// Each device's layout measures with that device's minimum, in whichever
// order they come: a printer's, a screen's, and a context without a device
// (which has no font to correct 12 pt by 1 in with) leave one another's
// alone. The font table is made afresh for each device, as a change of the
// font options does, so each measures the monospace line on its own.
TEST_F(ControlNodes, TheMinimumSizeIsKeptForEachResolution) {
  TFmtControlNode* button = Make("button-control");
  ASSERT_NE(button, nullptr);
  TFmtContext_Win deviceless;
  GetFontTable()->ReleaseFontTable();
  button->ComputeExtent(&deviceless);
  const TFmtUnitNode twelvePoints(12, 1, TFmtUnitNode::kPt);
  EXPECT_EQ(button->GetExtent().height, TFmtUnitNode::DeviceValue(&twelvePoints, &deviceless));
  EXPECT_EQ(button->GetExtent().depth, 0);
  CDC printer;
  ASSERT_TRUE(printer.CreateDC("WINSPOOL", "PDF", nullptr, nullptr));
  PrepareFormatMapping(&printer, GetFontPreferences()->GetUnitsPerPoint());
  TFmtContext_Win printing(&printer);
  for (int round = 0; round < 2; ++round) {
    GetFontTable()->ReleaseFontTable();
    GetFontTable()->CreateSymbolFontSet(&printer);
    const TFmtExtent onPrinter = ExpectedMinimum(&printing);
    button->ComputeExtent(&printing);
    EXPECT_EQ(button->GetExtent().height, onPrinter.height);
    EXPECT_EQ(button->GetExtent().depth, onPrinter.depth);
    GetFontTable()->ReleaseFontTable();
    GetFontTable()->CreateSymbolFontSet(&pass_.DC());
    Draw();
    const TFmtExtent onScreen = ExpectedMinimum(&pass_.Context());
    EXPECT_EQ(button->GetExtent().height, onScreen.height);
    EXPECT_EQ(button->GetExtent().depth, onScreen.depth);
  }
  // Printing places no window.
  EXPECT_EQ(printing.GetViewWindow(), nullptr);
}

}  // namespace
}  // namespace qvtest
