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
// p-entry; a list is an @-expression; anything else (a repeat too) is
// ignored.
TArraySpecItem ClassifySpecItem(TFmtNode* item);
// A template's *{n}{...} stays in it as read, an element "column-repeat"
// whose first item is the count's text and whose other items are the
// template it repeats, so that the template writes back as it was read.
TFmtElementNode* NewColumnRepeat(int count);
// The repeat an item is, or null.
TFmtElementNode* AsColumnRepeat(TFmtNode* item);
// The count of a repeat: its first item's number, 0 when that is no number.
int ColumnRepeatCount(TFmtElementNode* repeat);
// The items of a template as layout reads them, a repeat's items as often
// as it says: at most kMaxColumnSpecItems. A repeated @-expression is the
// same node each time.
void CollectSpecItems(TFmtElementNode* spec, std::vector<TArraySpecItem>& items);
// How many items the template gives, counted up to LIMIT (and a little
// past, saturating).
long long CountSpecItems(TFmtElementNode* spec, long long limit);
// The column entries alone, in order.
void CollectColumnEntries(TFmtElementNode* spec, std::vector<TArraySpecItem>& entries);
// The items of a \multicolumn's own column template (its second argument):
// the characters of its text, and the lists in it as @-expressions.
void CollectMulticolumnSpec(TFmtNode* multicolumn, std::vector<TArraySpecItem>& items);
