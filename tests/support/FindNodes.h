// The nodes of a class in a formatted tree, in tree order (pre-order).
#pragma once

#include <vector>

#include "format/TFmtNode.h"

namespace qvtest {

template <class T>
void CollectAll(TFmtNode* node, std::vector<T*>& found) {
  if (auto* t = dynamic_cast<T*>(node)) found.push_back(t);
  for (TFmtNode* child = node->NextChild(nullptr); child; child = node->NextChild(child)) CollectAll(child, found);
}

template <class T>
std::vector<T*> All(TFmtNode* node) {
  std::vector<T*> found;
  if (node) CollectAll(node, found);
  return found;
}

}  // namespace qvtest
