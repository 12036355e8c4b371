// The scope of one document: its own symbol table (31 buckets, the global
// table as parent), which holds everything the document defines (macros,
// environments, \newif conditions, signature commands, labels), and the
// small state the readers and the formatter ask a document for. A reader
// given the scope (TTexTokenSource::SetDocument) defines into it, and
// lookups fall back to the global table, which holds only the built-in
// definitions start-up installs. One document's definitions are thus
// unknown to every other document of the process.
//
// The document node keeps one of these as its scope and answers the
// document interface through it.
#pragma once

#include <memory>
#include <vector>

#include "core/IFmtDocument.h"

class TSymbolTable;
class TTexLoadState;

class TFmtDocumentScope : public IFmtDocument {
 public:
  // The global table must exist; the scope must go before it does.
  TFmtDocumentScope();
  ~TFmtDocumentScope() override;
  TFmtDocumentScope(const TFmtDocumentScope&) = delete;
  TFmtDocumentScope& operator=(const TFmtDocumentScope&) = delete;

  TSymbolTable* GetSymbolTable() const { return m_table.get(); }
  // The table, shared with the documents that look names up through it.
  std::shared_ptr<TSymbolTable> ShareSymbolTable() const { return m_table; }
  // Names this document does not define are looked up in the table given
  // (the table of the document that opened a pop-up), then in the global
  // table; the scope keeps that table while it lives. The scope starts
  // afresh with an empty table of its own, so this comes before anything
  // is defined in it.
  void LookUpNamesThrough(std::shared_ptr<TSymbolTable> opener);
  void SetBaseUrl(const char* url) { m_baseUrl = url ? url : ""; }
  // Forgets every label the document defined and the page starts: both
  // point into a body that a new content replaces.
  void ClearLabels();
  void ClearPageStarts() { m_pageStarts.clear(); }
  int GetPageHeight() const { return m_pageHeight; }
  // A new content begins a new load: what showing it may spend starts
  // afresh.
  void BeginContentLoad();

  TProperty* GetSymbolProperty(const char* text, const char* key) override;
  const char* SetSymbolProperty(const char* text, const char* key, TProperty* value) override;
  void DefineLabel(TFmtSequenceNode* labelNode, TFmtNode* target, TFmtNode* numberNode) override;
  TFmtNode* FindLabel(const char* name) override;
  void AddPageStart(TFmtNode* breakNode) override;
  int GetPageCount() override;
  TFmtNode* GetPageStartNode(int page) override;
  void SetPageSize(int width, int height) override;
  COLORREF GetPageColor(BOOL* isSet) override;
  void SetPageColor(COLORREF color) override;
  BOOL IsWithinPage(int page, int y) override;
  int GetPageTop(int page) override;
  int GetRecomposeMode() override { return m_recomposeMode; }
  int SetRecomposeMode(int mode) override;
  CString GetBaseUrl() override { return m_baseUrl; }
  std::shared_ptr<TPictureStore> GetPictureStore() override;
  std::shared_ptr<TMediaFiles> GetMediaFiles() override;
  TTexLoadState* GetContentLoadState() override { return m_contentLoad.get(); }

 private:
  std::shared_ptr<TSymbolTable> m_table;
  std::shared_ptr<TSymbolTable> m_opener;  // where names not found here are looked up
  std::unique_ptr<TTexLoadState> m_contentLoad;
  std::vector<TFmtNode*> m_pageStarts;  // referred to, not owned
  std::vector<const char*> m_labelNames;  // interned, each once
  int m_pageWidth = 0;
  int m_pageHeight = 0;
  COLORREF m_pageColor = 0;
  BOOL m_pageColorSet = FALSE;
  int m_recomposeMode = 0;
  CString m_baseUrl;
  std::shared_ptr<TPictureStore> m_pictures;  // made when first asked for
  std::shared_ptr<TMediaFiles> m_mediaFiles;  // made when first asked for
};
