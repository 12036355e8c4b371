// Collects the formatted nodes that show inside a rectangle, with the area
// each shows there, largest area first: the host's collection of the nodes
// under the pointer hands it to TFmtNode::CollectChildrenInRect.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/wintypes.h"

class TFmtNode;

class CNodeAreaCollector {
 public:
  // The rectangle is normalised (left <= right, top <= bottom).
  explicit CNodeAreaCollector(const RECT& rect);

  // Records the node when its normalised bounding rectangle meets the
  // collector's with some area, keeping the areas in descending order. A
  // node wholly inside the rectangle first evicts the entries at the tail
  // whose area is no larger than its own, then goes last; a node partly
  // inside goes before the first entry whose area is no larger than its
  // own, evicting nothing. Live content among the nodes recorded sets the
  // live-content flag.
  void Add(TFmtNode* node);

  int GetCount() const { return int(m_nodes.size()); }
  TFmtNode* GetNode(int index) const { return m_nodes[size_t(index)]; }
  int64_t GetArea(int index) const { return m_areas[size_t(index)]; }
  BOOL HasLiveContent() const { return m_liveContent; }

 private:
  RECT m_rect;
  std::vector<TFmtNode*> m_nodes;
  std::vector<int64_t> m_areas;
  BOOL m_liveContent = FALSE;
};
