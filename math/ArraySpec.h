// How layout, drawing and the writers read the items of a column
// template.
#pragma once

#include <vector>

class TFmtElementNode;
class TFmtNode;

struct TArraySpecItem {
  enum Kind { kLetter, kPEntry, kBar, kAt, kOther };
  Kind kind = kOther;
  // 'c', 'l' or 'r' for a letter.
  char letter = 0;
  TFmtNode* node = nullptr;

  bool IsColumnEntry() const { return kind == kLetter || kind == kPEntry; }
};

// A character 'c', 'l', 'r' is a letter and '|' a bar; a length node is a
// p-entry; a list is an @-expression; anything else is ignored.
TArraySpecItem ClassifySpecItem(TFmtNode* item);
void CollectSpecItems(TFmtElementNode* spec, std::vector<TArraySpecItem>& items);
// The column entries alone, in order.
void CollectColumnEntries(TFmtElementNode* spec, std::vector<TArraySpecItem>& entries);
// The items of a \multicolumn's own column template (its second argument):
// the characters of its text, and the lists in it as @-expressions.
void CollectMulticolumnSpec(TFmtNode* multicolumn, std::vector<TArraySpecItem>& items);
