// A DOM text node that spans parts: a run of character-data objects (the
// words, spaces and characters the formatter holds as sibling nodes) whose
// texts make its text. Changing its data rebuilds the parts in the node's
// namespace: the document makes a text node of that namespace over the
// new text, and its parts move here in place of the old ones.
#pragma once

#include <cstddef>
#include <vector>

#include "core/XCharacterData.h"

class XTextData : public XCharacterData {
  DECLARE_XTYPE(XTextData)
 public:
  XTextData();
  // The source's text; no namespace and no parts.
  XTextData(const XTextData& source);
  // Takes every part out (without deleting it).
  ~XTextData() override;

  XObject* Clone() const override;

  // The Text operation: splits at the offset, returns the new node's
  // interface. An implementation with an outer forwards it.
  QVDomNode* splitText(int offset);
  virtual QVDomNode* SplitTextImpl(int offset);

  void SetNodeValueImpl(const char* value) override;
  // The namespace the text was rebuilt in, when it was; else its class's.
  const char* GetNamespaceName() override;
  XDomNode* PreviousSiblingImpl() override;
  XDomNode* NextSiblingImpl() override;
  BOOL IsEmpty() override { return m_parts.empty(); }
  void AppendDataImpl(const char* arg) override;
  void InsertDataImpl(int offset, const char* arg) override;
  void DeleteDataImpl(int offset, int count) override;
  void ReplaceDataImpl(int offset, int count, const char* arg) override;

  // The parts, in text order; the node does not own them.
  int GetPartCount() const { return int(m_parts.size()); }
  XCharacterData* FirstPart();
  XCharacterData* NextPart();
  XCharacterData* LastPart();
  XCharacterData* PrependPart(XCharacterData* part);
  XCharacterData* AppendPart(XCharacterData* part);
  XCharacterData* RemoveFirstPart();
  XCharacterData* RemoveLastPart();
  XCharacterData* RemovePart(XCharacterData* part);
  void RemoveAllParts();
  // Takes each part out and deletes it (through its outer object).
  void DeleteAllParts();
  // The text becomes the parts' texts in order.
  void RecomputeText();

  const char* GetNamespace() const { return m_namespace; }

  // Deletes a run whose last part has left it (it owns nothing then). A run
  // asking its parent's list whether the list shows it can lose its last
  // part to a run that list builds, while its own call is still running:
  // such a run is deleted when that call returns, not under it.
  static void DeleteEmptiedRun(XTextData* run);
  // Moves the node into a namespace (rebuilding it) unless it is there.
  void MoveToNamespace(const char* nameSpace);
  void RebuildInNamespace();

 private:
  // Whether the parent's child list shows this text itself.
  bool ListedByParent();
  // Raises -7 when a rebuild would have to swap the node out of a parent
  // that allows no child edit; run before any text changes.
  void CheckRebuildAllowed();
  // Stores a new text and rebuilds the parts over it.
  void ChangeText(const CString& text);

  class TCallScope;
  // The sibling in the list the parent shows, from a call scope.
  XDomNode* SiblingImpl(bool forward);

  const char* m_namespace = nullptr;
  int m_callDepth = 0;
  bool m_deleteAfterCall = false;
  std::vector<XCharacterData*> m_parts;
  std::size_t m_cursor = 0;
};
