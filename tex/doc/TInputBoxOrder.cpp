#include "tex/doc/TInputBoxOrder.h"

#include "format/TFmtNode.h"

bool TInputBoxOrder::Before::operator()(const Place& a, const Place& b) const {
  ++*steps;
  if (a.y != b.y) return a.y > b.y;
  if (a.x != b.x) return a.x < b.x;
  return a.serial > b.serial;
}

void TInputBoxOrder::Add(TFmtNode* node) {
  if (!node) return;
  const int x = node->GetX(), y = node->GetY();
  auto known = places_.find(node);
  if (known != places_.end()) {
    if (known->second->x == x && known->second->y == y) return;
    order_.erase(known->second);
    places_.erase(known);
  }
  // Drawn in reading order, the box belongs at the end: the hint makes
  // that a constant number of comparisons.
  auto at = order_.emplace_hint(order_.end(), Place{x, y, ++serial_, node});
  places_.emplace(node, at);
}

void TInputBoxOrder::Clear() {
  order_.clear();
  places_.clear();
}

std::vector<TFmtNode*> TInputBoxOrder::Nodes() const {
  std::vector<TFmtNode*> nodes;
  nodes.reserve(order_.size());
  for (const Place& place : order_) nodes.push_back(place.node);
  return nodes;
}
