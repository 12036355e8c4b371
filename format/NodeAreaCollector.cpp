/*
 * Clips a node's box to the rectangle and files the node by its visible area, in two parallel
 * vectors that must change in step.
 */
#include "format/NodeAreaCollector.h"

#include <utility>

#include "format/TFmtNode.h"
#include "platform/wingdi.h"

namespace {

RECT Normalised(RECT r) {
  if (r.left > r.right) std::swap(r.left, r.right);
  if (r.top > r.bottom) std::swap(r.top, r.bottom);
  return r;
}

}  // namespace

CNodeAreaCollector::CNodeAreaCollector(const RECT& rect) : m_rect(Normalised(rect)) {}

void CNodeAreaCollector::Add(TFmtNode* node) {
  if (!node) return;
  RECT box;
  node->GetBoundingRect(&box);
  box = Normalised(box);
  RECT visible;
  if (!IntersectRect(&visible, &box, &m_rect)) return;
  // Widened before subtracting, so a large box does not overflow 32 bits.
  const int64_t area = (int64_t(visible.right) - visible.left) * (int64_t(visible.bottom) - visible.top);
  if (area <= 0) return;
  const bool wholly = EqualRect(&visible, &box);
  if (wholly) {
    // With areas 100, 40, 25, a whole node of 40 leaves 100, 40.
    while (!m_areas.empty() && m_areas.back() <= area) {
      m_areas.pop_back();
      m_nodes.pop_back();
    }
    m_areas.push_back(area);
    m_nodes.push_back(node);
  } else {
    // A partial node of 40 would instead enter at index 1.
    size_t at = 0;
    while (at < m_areas.size() && m_areas[at] > area) ++at;
    m_nodes.insert(m_nodes.begin() + ptrdiff_t(at), node);
    m_areas.insert(m_areas.begin() + ptrdiff_t(at), area);
  }
  // The flag stays set even when this node is evicted later.
  if (node->IsLiveContent()) m_liveContent = TRUE;
}
