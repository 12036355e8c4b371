/*
 * Puts a node into a new display or turns a subtree's displays inline; a null node gives null, and
 * a null root changes nothing.
 */
#include "math/DisplayMathWrapper.h"

#include "core/XType.h"
#include "math/TFmtDisplayMathNode.h"

TFmtNode* WrapInDisplayWithoutDelimiters(TFmtNode* node) {
  if (!node) return nullptr;
  auto* display = new TFmtDisplayMathNode(TFmtDisplayMathNode::kEqnArray);
  display->AppendItem(node);
  return display;
}

void MarkDisplayMathInline(TFmtNode* root) {
  if (!root) return;
  root->ForEachNode([](TFmtNode* node) {
    if (auto* display = CheckedCast<TFmtDisplayMathNode>(node)) display->SetInline(true);
  });
}
