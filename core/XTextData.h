// A DOM text node that spans parts: a run of character-data objects (the
// words, spaces and characters the formatter holds as sibling nodes) whose
// texts make its text. Changing its data rebuilds the parts in the node's
// namespace: the document makes a text node of that namespace over the
// new text, and its parts move here in place of the old ones.
#pragma once

#include <cstddef>
#include <cstdint>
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
  BOOL IsEmpty() override { return m_count == 0; }
  const char* NodeValueImpl() override;
  int LengthImpl() override;
  const char* SubstringDataImpl(int offset, int count) override;
  void AppendDataImpl(const char* arg) override;
  void InsertDataImpl(int offset, const char* arg) override;
  void DeleteDataImpl(int offset, int count) override;
  void ReplaceDataImpl(int offset, int count, const char* arg) override;

  // The parts, in text order; the node does not own them.
  int GetPartCount() const { return m_count; }
  XCharacterData* FirstPart();
  XCharacterData* NextPart();
  XCharacterData* LastPart();
  // Whether the part is the first one (without moving the part walk).
  bool IsFirstPart(const XCharacterData* part) const { return part && FrontPart() == part; }
  XCharacterData* PrependPart(XCharacterData* part);
  XCharacterData* AppendPart(XCharacterData* part);
  XCharacterData* RemoveFirstPart();
  XCharacterData* RemoveLastPart();
  XCharacterData* RemovePart(XCharacterData* part);
  void RemoveAllParts();
  // Takes each part out and deletes it (through its outer object).
  void DeleteAllParts();
  // The text becomes the parts' texts in order (when it is next read: a
  // run that gains or loses parts one by one is joined once, not per part).
  void RecomputeText() { m_textStale = true; }

  // Parts visited, since the process started, to find a part's place, to
  // move parts within the part list and to join their texts: a count that
  // stays within a constant per part shows that no change of a long run
  // costs the run's length.
  static uint64_t PartSteps();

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

  // Joins the parts' texts into the text when a part came or went since.
  void RefreshText();
  // The first live slot from the one given, or the slot count.
  std::size_t LiveSlotFrom(std::size_t slot) const;
  XCharacterData* FrontPart() const { return m_count ? m_slots[m_head] : nullptr; }
  XCharacterData* BackPart() const { return m_count ? m_slots.back() : nullptr; }
  // Puts the live parts into fresh slots with room before the first.
  void Compact(std::size_t roomBefore);
  void Adopt(XCharacterData* part, std::size_t slot);

  class TCallScope;
  // The sibling in the list the parent shows, from a call scope.
  XDomNode* SiblingImpl(bool forward);

  const char* m_namespace = nullptr;
  int m_callDepth = 0;
  bool m_deleteAfterCall = false;
  bool m_textStale = false;
  // The parts in text order, from m_head on: a part that left from the
  // middle leaves a null slot, and the slots are compacted when the nulls
  // outnumber the parts. The first and last slots from m_head are never
  // null, so the ends answer at once. Each part knows its slot.
  std::vector<XCharacterData*> m_slots;
  std::size_t m_head = 0;
  int m_count = 0;
  // The slot the part walk (FirstPart, NextPart) stands on.
  std::size_t m_cursor = 0;
};
