/*
 * Turns text into a small node tree, places its nodes as boxes in a row and draws the outlines of
 * the leaves. SetBody replaces the items and raises the recompose mode to 3; the next Layout
 * places the nodes and sets the mode back to 0, so later calls just return the stored extent until
 * a mode is set again. The selection and the current path refer to nodes of the tree, so both are
 * emptied before nodes are deleted. The newest tree is also kept in a global pointer, through
 * which a test reaches a tree that the factory made.
 */
#include "tests/support/TestDocumentTree.h"

#include <cctype>
#include <string>
#include <vector>

#include "format/TFmtContext.h"
#include "platform/wingdi.h"
#include "tex/TTexToken.h"
#include "tex/TTexTokenSource.h"

namespace qvtest {
namespace {

TTestDocumentTree* g_last = nullptr;

// Lays the items out from x on the baseline; answers the width they take.
int PlaceItems(TFmtElementNode* element, int x, int baseline) {
  // Positions are absolute: the items of a group start at the group's own x, not at 0.
  const int start = x;
  for (int i = 0; i < element->GetItemCount(); ++i) {
    TFmtNode* item = element->ItemAt(i);
    int width = TTestDocumentTree::kBoxWidth;
    if (auto* group = dynamic_cast<TFmtElementNode*>(item)) {
      width = PlaceItems(group, x, baseline);
      // An empty group still takes one box, so that it has an extent of its own. From x = 0,
      // "a{}b" puts a at 0, the group at 30 and b at 60, and the row is 90 wide.
      if (width == 0) width = TTestDocumentTree::kBoxWidth;
    }
    item->SetPosition(x, baseline);
    item->GetExtent().Set(TTestDocumentTree::kBoxHeight, 0, width);
    x += width;
  }
  return x - start;
}

// Called by ForEachNode for the nodes of the tree, with the context as its data. Groups and the
// body get their background but no outline.
void DrawNode(TFmtNode* node, void* data) {
  auto* context = static_cast<TFmtContext*>(data);
  node->DrawBackground(context);
  if (!dynamic_cast<TTestLeaf*>(node)) return;
  RECT box;
  node->GetBoundingRect(&box);
  context->MoveTo(box.left, box.bottom);
  // The right edge stays one unit inside: a box from 0 to 30 has its vertical edges at 0 and 29,
  // which leaves 30 to a neighbour starting there.
  context->LineTo(box.right - 1, box.bottom);
  context->LineTo(box.right - 1, box.top);
  context->LineTo(box.left, box.top);
  context->LineTo(box.left, box.bottom);
}

}  // namespace

TTestDocumentTree::TTestDocumentTree() {
  TTestDocumentNode::classType.Register();
  root_ = new TTestDocumentNode;
  // The XDocument is built over the root's DOM interface, so the root has to exist first; the link
  // back to the parent follows.
  dom_ = std::make_unique<XDocument>(root_->GetInterface());
  root_->SetParent(dom_.get());
  body_ = new TFmtElementNode("body");
  root_->AppendItem(body_);
  selection_.SetDocumentNode(root_);
  current_ = std::make_unique<CNodePath>(root_);
  g_last = this;
}

TTestDocumentTree::~TTestDocumentTree() {
  // A tree that is no longer the newest leaves the pointer alone, since it names another tree by
  // then.
  if (g_last == this) g_last = nullptr;
  selection_.RemoveAll();
  current_.reset();
  // The root goes after the selection and the path that refer to it, and before dom_, which is its
  // parent.
  TFmtNode::DeleteNode(root_);
  dom_.reset();
}

std::unique_ptr<IDocumentTree> TTestDocumentTree::Make() { return std::make_unique<TTestDocumentTree>(); }

TTestDocumentTree* TTestDocumentTree::Last() { return g_last; }

void TTestDocumentTree::ClearBody() {
  ClearSelection();
  body_->DeleteAllItems();
}

// The vector holds the groups still open, with the body at the bottom, and new nodes go to its
// last entry. "a{bc}" gives the body a leaf and a group of two leaves. A group is attached as soon
// as it opens, so one left unclosed at the end of the text is kept.
void TTestDocumentTree::SetBody(const char* text) {
  ClearBody();
  std::vector<TFmtElementNode*> open{body_};
  for (const char* p = text ? text : ""; *p; ++p) {
    // isspace is undefined for negative values, which a plain char can hold for bytes above 127.
    const unsigned char c = static_cast<unsigned char>(*p);
    // The body counts in the size, so the hundredth group opens at size 100 and a further brace
    // becomes a leaf. A closing brace with no group open becomes a leaf too.
    if (c == '{' && int(open.size()) <= kMaxGroupDepth) {
      auto* group = new TFmtElementNode("group");
      open.back()->AppendItem(group);
      open.push_back(group);
    } else if (c == '}' && open.size() > 1) {
      open.pop_back();
    } else if (!std::isspace(c)) {
      open.back()->AppendItem(new TTestLeaf(char(c)));
    }
  }
  recompose_ = 3;
}

void TTestDocumentTree::SetTopicUrl(Topic topic, const char* url) { topics_[int(topic)] = url ? url : ""; }

void TTestDocumentTree::ReadTeX(TTexTokenSource& source) {
  std::string text;
  // The bound ends the loop even for a source that never runs out of tokens.
  for (long n = 0; n < 10000000L; ++n) {
    TTexTokenPtr token = source.GetToken(FALSE, TRUE);
    if (!token) break;
    // Token texts are joined with no mark between them, so SetBody later splits the text of a
    // sequence into separate leaves.
    if (token->IsControlCharacter())
      text += token->GetControlCharacter();
    else if (token->GetSequenceText())
      text += token->GetSequenceText();
    else if (token->IsCharacterToken())
      text += token->GetCharacter();
  }
  SetBody(text.c_str());
}

void TTestDocumentTree::ClearSelection() {
  selection_.RemoveAll();
  current_->TruncateTo(nullptr);
}

int TTestDocumentTree::SetRecomposeMode(int mode) {
  const int previous = recompose_;
  // Modes 0 and 3 take effect at once; others may raise a pending mode but not lower it. With 2
  // pending, asking for 1 leaves 2; with 1 pending, asking for 2 gives 2. The caller gets the
  // earlier mode either way.
  if (mode == 0 || mode == 3 || recompose_ == 0 || mode > recompose_) recompose_ = mode;
  return previous;
}

void TTestDocumentTree::Place(int left, int top) {
  // y grows upwards, so a row whose top is 0 has its baseline at -30.
  const int baseline = top - kBoxHeight;
  // An empty body still gets the width of one box. The root and the body then share one position
  // and extent.
  const int width = std::max(PlaceItems(body_, left, baseline), int(kBoxWidth));
  for (TFmtNode* node : {static_cast<TFmtNode*>(root_), static_cast<TFmtNode*>(body_)}) {
    node->SetPosition(left, baseline);
    node->GetExtent().Set(kBoxHeight, 0, width);
  }
}

TFmtExtent TTestDocumentTree::Layout(TFmtContext_Win& context) {
  // Layouts() therefore counts the passes that placed nodes, not the calls.
  if (recompose_ != 0) {
    Place(context.GetLeftMargin(), context.GetTop());
    recompose_ = 0;
    ++layouts_;
  }
  return root_->GetExtent();
}

void TTestDocumentTree::Draw(TFmtContext_Win& context) { root_->ForEachNode(DrawNode, &context); }

TFmtNode* TTestDocumentTree::GetCurrentLink() {
  if (current_->IsEmpty()) return nullptr;
  // The walk starts at the leaf end of the path, so of nested links the innermost is the answer.
  for (TFmtNode* node = current_->GetLeaf(); node; node = current_->PreviousNode())
    if (IsFmtNodeOfClass(node, "TFmtLinkNode")) return node;
  return nullptr;
}

TFmtNode* TTestDocumentTree::FindTopNodeAt(POINT point) {
  // The first item that reaches below the point (y grows upwards).
  for (int i = 0; i < body_->GetItemCount(); ++i) {
    TFmtNode* item = body_->ItemAt(i);
    // The x of the point plays no part. For a row with its baseline at -30 and depth 0, a point at
    // y = -10 finds the first item, and one at -30 or lower finds none.
    if (item->GetY() - item->GetExtent().depth < point.y) return item;
  }
  return nullptr;
}

bool TTestDocumentTree::GetBodyItems(TFmtNode** first, TFmtNode** last) {
  if (body_->GetItemCount() == 0) return false;
  if (first) *first = body_->ItemAt(0);
  if (last) *last = body_->ItemAt(body_->GetItemCount() - 1);
  return true;
}

TestDocumentTreeFactory::TestDocumentTreeFactory() { SetDocumentTreeFactory(&TTestDocumentTree::Make); }

TestDocumentTreeFactory::~TestDocumentTreeFactory() { SetDocumentTreeFactory(nullptr); }

}  // namespace qvtest
