// A content source for tests, standing in for the live-math objects of the
// interactive subsystem: its display is a horizontal list holding one word,
// its forms are fixed texts, and it counts the displays it built and the
// widths it was told. Deleting it is recorded in a flag the test owns.
#pragma once

#include <string>

#include "format/CLiveContent.h"
#include "format/TFmtCompoundNode.h"
#include "format/TFmtSequenceNode.h"

namespace qvtest {

class TestLiveContent : public CLiveContent {
 public:
  explicit TestLiveContent(bool* deleted = nullptr, bool blockLevel = false)
      : deleted_(deleted), blockLevel_(blockLevel) {}
  ~TestLiveContent() override {
    if (deleted_) *deleted_ = true;
  }

  TFmtNode* BuildDisplay() override;
  void ExtentComputed(int width) override { lastWidth = width; }
  BOOL IsKindOf(const char* name) override;
  BOOL IsAtom() override { return TRUE; }
  int GetArgumentCount() override { return 2; }
  CString GetOperatorName() override { return CString("plus"); }
  void GetDescription(CString& text) override { text += description.c_str(); }
  void WriteLaTeX(CString& text, int& column) override;
  void WriteLinear(CString& auxiliary, CString& text) override;

  std::string word = "live";
  std::string description;
  int builds = 0;
  int lastWidth = -1;

 private:
  bool* deleted_;
  bool blockLevel_;
};

}  // namespace qvtest
