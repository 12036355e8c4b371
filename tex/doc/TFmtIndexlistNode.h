// \listoffigures and \listoftables. The node is built at its first layout
// from the document's captioned figures or tables: a half-inch skip and the
// starred subsection "List of Figures" (or "Tables"), then a list with one
// entry per caption, "n." and the caption text linked to the caption. The
// layout also defines the labels "figure n" and "table n" on the captions.
// Once built the list keeps its entries: floats captioned later do not
// change it.
#pragma once

#include <cstdint>

#include "format/TFmtEltNode.h"

class TFmtContext;
class TFmtDocumentNode;
class TFmtVerticalListNode;

class TFmtIndexlistNode : public TFmtEltNode {
  DECLARE_XTYPE(TFmtIndexlistNode)
 public:
  enum : int { kFigures = 0, kTables = 1 };
  enum : uint8_t { kMustBuild = 0x01 };

  // A list of figures that is never built (the DOM's factory).
  TFmtIndexlistNode();
  // A list of the kind, built at its first layout in a document.
  explicit TFmtIndexlistNode(int kind);
  // The kind and copies of title and entries; a copy is never built.
  TFmtIndexlistNode(const TFmtIndexlistNode& source);
  ~TFmtIndexlistNode() override;

  XObject* Clone() const override;
  TFmtIndexlistNode* Duplicate() override;

  int GetKind() const { return m_kind; }
  uint8_t GetListFlags() const { return m_listFlags; }
  void SetListFlags(uint8_t flags) { m_listFlags = flags; }
  TFmtNode* GetTitle() const { return m_title; }
  TFmtVerticalListNode* GetList() const { return m_list; }

  // The skip and the starred heading, parsed in the document.
  virtual void BuildTitle(TFmtDocumentNode* document);
  // The entries, one per caption of the document's figures or tables.
  virtual void BuildFloatList(TFmtDocumentNode* document, TFmtContext* context);

  CString& GetDescription(CString& text) override;
  void Draw(TFmtContext* context) override;
  TFmtNode* NextChild(TFmtNode* child) override;
  TFmtNode* PreviousChild(TFmtNode* child) override;
  BOOL IsBlockLevel() override { return TRUE; }
  void WriteLaTeX(CString& text, int& column) override;
  // The title's plain text, then the entries', one block a line.
  void GetText(CString& text) override;
  TFmtExtent* ComputeExtent(TFmtContext* context) override;
  const char* GetAttributeValue(const char* name) override;
  void SetAttributeValue(const char* name, const char* value) override;
  void FillAttributeList() override;

 private:
  int m_kind = kFigures;
  TFmtNode* m_title = nullptr;             // owned, adopted
  TFmtVerticalListNode* m_list = nullptr;  // owned, adopted
  uint8_t m_listFlags = 0;
};

// The text of a list entry for a caption text: a text longer than 80
// characters is cut after the last ".", ";" or blank among its first 80
// characters (after the 80th when there is none) and ends with " ....".
CString CutCaptionText(const char* text);

// \listoffigures and \listoftables.
void RegisterIndexListPrimitives();
