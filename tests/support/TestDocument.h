// A document for code that only reads symbols and the base address, with
// nothing else of a document. It needs no test framework, so tools and
// benchmarks can read documents through it too.
#pragma once

#include <string>

#include "core/IFmtDocument.h"

namespace qvtest {

// Its symbols are those of the global table, it has no labels or pages,
// and its base address is what the test sets.
class TestDocument : public IFmtDocument {
 public:
  explicit TestDocument(const char* baseUrl) : baseUrl_(baseUrl ? baseUrl : "") {}
  void SetBaseUrl(const char* baseUrl) { baseUrl_ = baseUrl ? baseUrl : ""; }

  TProperty* GetSymbolProperty(const char* text, const char* key) override;
  const char* SetSymbolProperty(const char* text, const char* key, TProperty* value) override;
  void DefineLabel(TFmtSequenceNode*, TFmtNode*, TFmtNode*) override {}
  TFmtNode* FindLabel(const char*) override { return nullptr; }
  void AddPageStart(TFmtNode*) override {}
  int GetPageCount() override { return 0; }
  TFmtNode* GetPageStartNode(int) override { return nullptr; }
  void SetPageSize(int, int) override {}
  COLORREF GetPageColor(BOOL* isSet) override;
  void SetPageColor(COLORREF) override {}
  int GetRecomposeMode() override { return 0; }
  int SetRecomposeMode(int) override { return 0; }
  CString GetBaseUrl() override { return CString(baseUrl_); }

 private:
  std::string baseUrl_;
};

}  // namespace qvtest
