/*
 * Runs a plug-in view on a child window inside a popup frame and turns client points into posted
 * mouse messages, pumped through before a helper returns. SetUp builds the tree factory, document
 * and view in that order, and TearDown takes them down while the windows still exist. The mouse
 * helpers share the manual clock started in SetUp, which decides whether two presses are near
 * enough in time to pair. The text helpers flatten node states and selection ranges into strings a
 * test can compare.
 */
#include "tests/plugin/ViewTestSupport.h"

#include <functional>

#include "platform/DialogDriver.h"
#include "platform/ResetRegistry.h"

namespace qvtest {
namespace {

const char kHostClass[] = "QvViewTestHost";

// Visits a group before its own items and never the starting element: a group G holding a and b,
// then c, gives G, a, b, c.
void ForEachItem(TFmtElementNode* element, const std::function<void(TFmtNode*)>& function) {
  for (int i = 0; i < element->GetItemCount(); ++i) {
    TFmtNode* item = element->ItemAt(i);
    function(item);
    if (auto* group = dynamic_cast<TFmtElementNode*>(item)) ForEachItem(group, function);
  }
}

std::string Names(TFmtElementNode* body, BOOL (TFmtNode::*state)() const) {
  std::string out;
  ForEachItem(body, [&](TFmtNode* node) {
    if ((node->*state)()) out += NodeName(node);
  });
  return out;
}

}  // namespace

void PlugInViewTest::SetUp() {
  qv::UseManualClock(1000);
  qv::ClearShownMenus();
  WNDCLASS wc{};
  // The window a browser gives a plug-in: double clicks wanted.
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = kHostClass;
  // The result goes unchecked: nothing here unregisters the class, so a later test in the same
  // process finds the name taken.
  RegisterClass(&wc);
  frame_ = CreateWindowEx(0, kHostClass, "frame", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr, nullptr,
                          nullptr);
  host_ = CreateWindowEx(0, kHostClass, "", WS_CHILD | WS_VISIBLE, 0, 0, 400, 300, frame_, nullptr, nullptr, nullptr);
  // Must precede the document, whose tree is a test tree only with the factory in place.
  if (UsesTestTree()) factory_ = std::make_unique<TestDocumentTreeFactory>();
  document_ = std::make_unique<CQuorvexPlugInDocument>(nullptr, NP_FULL);
  tree_ = dynamic_cast<TTestDocumentTree*>(document_->GetTree());
  // Checks both ways: the cast gives null for the plug-in's own tree, which is right only when no
  // test tree was asked for.
  ASSERT_EQ(tree_ != nullptr, UsesTestTree());
  view_ = new CQuorvexPlugInView;
  ASSERT_EQ(view_->SubclassBrowserWindow(host_), 1);
  // From here the view goes with the document, so TearDown does not delete it.
  document_->AttachView(view_);
}

void PlugInViewTest::TearDown() {
  document_.reset();
  factory_.reset();
  // Destroying the frame destroys its child host_ too.
  DestroyWindow(frame_);
  qv::PumpMessages();
  qv::UseSystemClock();
}

void PlugInViewTest::Load(const char* text) {
  document_->SetInlineTeX(text);
  document_->SetLoaded(0);
  view_->Invalidate(TRUE);
  // Paints at once, and the paint reads the new text.
  view_->UpdateWindow();
  Settle();
}

POINT PlugInViewTest::Screen(POINT client) const {
  ClientToScreen(host_, &client);
  return client;
}

void PlugInViewTest::Press(POINT client, UINT modifiers) {
  qv::PostMouse(WM_LBUTTONDOWN, Screen(client), modifiers);
  Settle();
  qv::AdvanceClock(1000);
}

void PlugInViewTest::MoveHeld(POINT client) {
  qv::PostMouse(WM_MOUSEMOVE, Screen(client), MK_LBUTTON);
  Settle();
}

void PlugInViewTest::Release(POINT client) {
  qv::PostMouse(WM_LBUTTONUP, Screen(client));
  Settle();
}

void PlugInViewTest::Click(POINT client, UINT modifiers) {
  Press(client, modifiers);
  // Press has already moved the clock, so this release arrives a second after its press.
  qv::PostMouse(WM_LBUTTONUP, Screen(client), modifiers);
  Settle();
}

// The clock stands still across all four messages, so the second press falls within the
// double-click time; it moves only afterwards, to keep the next press separate.
void PlugInViewTest::DoubleClick(POINT client) {
  qv::PostMouse(WM_LBUTTONDOWN, Screen(client));
  qv::PostMouse(WM_LBUTTONUP, Screen(client));
  qv::PostMouse(WM_LBUTTONDOWN, Screen(client));
  qv::PostMouse(WM_LBUTTONUP, Screen(client));
  Settle();
  qv::AdvanceClock(1000);
}

void PlugInViewTest::RightClick(POINT client) {
  qv::PostMouse(WM_RBUTTONDOWN, Screen(client));
  qv::PostMouse(WM_RBUTTONUP, Screen(client));
  Settle();
  qv::AdvanceClock(1000);
}

// Needs the test tree: tree_ is null in a fixture that uses the plug-in's own.
std::string PlugInViewTest::Selected() { return Names(tree_->Body(), &TFmtNode::IsSelected); }

std::string PlugInViewTest::Highlighted() { return Names(tree_->Body(), &TFmtNode::IsHighlighted); }

std::string PlugInViewTest::Ranges() {
  std::string out;
  CSelection& selection = Selection();
  for (CNodeRange* range = selection.FirstRange(); range; range = selection.NextRange()) {
    if (!out.empty()) out += ' ';
    std::string items;
    for (TFmtNode* item = range->FirstItem(); item; item = range->NextItem()) items += NodeName(item);
    // An empty range still shows, as a dash: ranges of a and b, of nothing, and of d give "ab -
    // d".
    out += items.empty() ? "-" : items;
  }
  return out;
}

}  // namespace qvtest
