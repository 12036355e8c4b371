// A text leaf for the find tests: a word, or a symbol by its name, that
// records the highlight calls it receives.
#pragma once

#include <string>

#include "format/TFmtNode.h"

namespace qvtest {

class TWord : public TFmtNode {
 public:
  TWord(std::string text, bool symbol) : text_(std::move(text)), symbol_(symbol) {}
  XObject* Clone() const override { return new TWord(*this); }
  TWord* Duplicate() override { return new TWord(*this); }
  BOOL IsTextLeaf() override { return TRUE; }
  BOOL IsSymbol() override { return symbol_; }
  void GetSearchText(CString& text) override { text += text_.c_str(); }
  void HighlightFrom(int offset) override { marks += "<" + std::to_string(offset); }
  void HighlightTo(int offset) override { marks += ">" + std::to_string(offset); }
  void ClearHighlight() override { marks.clear(); }

  std::string text_;
  bool symbol_;
  std::string marks;
};

}  // namespace qvtest
