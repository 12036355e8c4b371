// The input boxes drawn in a document, ordered by position: greater y
// (higher on the page, y grows upward) first and, at equal y, smaller x
// first; of boxes at the same place the one added last comes first. A box
// added again at the place it holds stays as it is; one that has moved
// since takes its new place.
//
// Boxes are drawn in reading order, so each new one belongs at the end:
// adding costs a constant number of steps then, and a logarithmic number
// for a box out of order. Nothing here follows a node; the nodes are only
// compared by position and address.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <unordered_map>
#include <vector>

class TFmtNode;

class TInputBoxOrder {
 public:
  TInputBoxOrder() = default;
  TInputBoxOrder(const TInputBoxOrder&) = delete;
  TInputBoxOrder& operator=(const TInputBoxOrder&) = delete;

  void Add(TFmtNode* node);
  void Clear();
  bool Empty() const { return places_.empty(); }
  // The boxes in order.
  std::vector<TFmtNode*> Nodes() const;
  // Comparisons of places made so far (the cost of the adding).
  size_t Steps() const { return steps_; }

 private:
  struct Place {
    int x, y;
    uint64_t serial;
    TFmtNode* node;
  };
  struct Before {
    size_t* steps;
    bool operator()(const Place& a, const Place& b) const;
  };
  using Places = std::set<Place, Before>;

  size_t steps_ = 0;
  uint64_t serial_ = 0;
  Places order_{Before{&steps_}};
  std::unordered_map<TFmtNode*, Places::iterator> places_;
};
