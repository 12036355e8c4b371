// The selection of a document: a list of node ranges in the order they
// were added. A range is given by two node paths, to the node where it
// starts and to the node where it ends; its items are whole nodes, the
// children of the deepest node the two paths share, from the branch that
// holds one end to the branch that holds the other, in child order
// whichever end is the start. Ranges are never merged, sorted or checked
// for overlap.
//
// The document node owns one selection; the views add ranges on clicks and
// drags and extend the last range while the pointer moves, the find engine
// adds one range per hit, and copying and the context menu read them back.
#pragma once

#include <memory>

#include "core/ObLists.h"
#include "format/NodePath.h"
#include "platform/CObject.h"

class TFmtNode;

class CNodeRange : public CObject {
  DECLARE_DYNCREATE(CNodeRange)
 public:
  // Without paths: a range without items.
  CNodeRange();
  // Paths from the root to each node (empty paths for null).
  CNodeRange(TFmtNode* start, TFmtNode* end);
  // Clones of both paths; no walk.
  CNodeRange(const CNodeRange& source);
  CNodeRange& operator=(const CNodeRange&) = delete;
  ~CNodeRange() override;

  CNodeRange* Clone() const { return new CNodeRange(*this); }
  // Deletes both paths and forgets the walk.
  void ClearFields();

  CNodePath* GetStartPath() const { return m_start.get(); }
  CNodePath* GetEndPath() const { return m_end.get(); }
  // The end path becomes a clone of the path (none for null).
  void SetEndPath(const CNodePath* path);

  TFmtNode* CommonAncestor() const;
  TFmtNode* CommonProperAncestor() const;
  // The range's only item when one end lies in the other: the end leaf that
  // holds the other (or the leaf both ends share); null otherwise and for
  // a range without paths.
  TFmtNode* GetSingleNode() const;

  // The walk over the items. FirstItem starts it again; NextItem answers
  // null after the last item. A range whose ends are not both found among
  // the children of their common proper ancestor has no items.
  void BeginWalk();
  TFmtNode* FirstItem();
  TFmtNode* NextItem();
  // Whether an item has the node's box or holds its origin (x, baseline).
  // Restarts the walk.
  BOOL ContainsNode(TFmtNode* node);

  // Each path's archive form, which is nothing.
  void Serialize(CArchive& ar) override;

 private:
  std::unique_ptr<CNodePath> m_start;
  std::unique_ptr<CNodePath> m_end;
  TFmtNode* m_walkCursor = nullptr;
  TFmtNode* m_walkEnd = nullptr;
  // The node whose children the walk goes through.
  TFmtNode* m_walkParent = nullptr;
};

class CSelection : public CObject {
  DECLARE_DYNCREATE(CSelection)
 public:
  CSelection();
  // The same document node, a clone of every range in order, both flags.
  CSelection(const CSelection& source);
  CSelection& operator=(const CSelection&) = delete;
  // Deletes every range.
  ~CSelection() override;

  CSelection* Clone() const { return new CSelection(*this); }

  // The document node whose ranges a load makes; null until set.
  TFmtNode* GetDocumentNode() const { return m_document; }
  void SetDocumentNode(TFmtNode* document) { m_document = document; }
  // The first mode flag; the second is the marking mode, with which the
  // views mark the items: 0 as selected, any other value as highlighted.
  int GetModeFlag() const { return m_modeFlag; }
  void SetModeFlag(int value) { m_modeFlag = value; }
  int GetMarkMode() const { return m_markMode; }
  void SetMarkMode(int value) { m_markMode = value; }

  BOOL IsEmpty() const { return m_ranges.IsEmpty(); }
  int GetCount() const { return m_ranges.GetCount(); }

  // The selection owns the range from then on.
  void AppendRange(CNodeRange* range);
  void AddRange(TFmtNode* start, TFmtNode* end);
  // Removes the first range and hands it to the caller; null when empty.
  CNodeRange* RemoveFirstRange();
  // Takes the range out and deletes it; FALSE, and nothing is deleted, when
  // the selection does not hold it.
  BOOL RemoveRange(CNodeRange* range);
  void RemoveAll();

  // The ranges in the order of addition (one cursor per selection).
  CNodeRange* FirstRange();
  CNodeRange* NextRange();
  // These leave the cursor alone; null when empty.
  CNodeRange* LastRange() const;
  CNodePath* GetLastStartPath() const;
  void SetLastRangeEnd(const CNodePath* path);
  // While the pointer is dragged: makes the path the last range's end and
  // moves the range mark (node flag bit 4) from the range's old items to
  // its new ones; 1. Nothing and 0 when the path ends at the range's end
  // already, when the range's start lies above both its end and the new
  // end (it covers its start wholly before and after), and for an empty
  // selection.
  int ExtendLastRange(const CNodePath* path);
  // The single node of the only range; null unless there is exactly one.
  TFmtNode* GetSingleNode() const;
  BOOL ContainsNode(TFmtNode* node) const;
  // The first range, in order of addition, that contains the node.
  CNodeRange* FindRangeContaining(TFmtNode* node) const;

  // Stores the number of ranges as 32 bits, little-endian, then each
  // range's form (nothing). Loading reads the number and appends as many
  // ranges, each from the document node to itself (without paths while
  // there is no document node). A number above kMaxLoadedRanges makes the
  // load throw CArchiveException (badIndex) before anything is added.
  void Serialize(CArchive& ar) override;
  static constexpr DWORD kMaxLoadedRanges = 1u << 20;

 private:
  TFmtNode* m_document = nullptr;
  TObList m_ranges;  // of CNodeRange, owned
  int m_modeFlag = 0;
  int m_markMode = 0;
};

// The same data as a selection and one more number, made only by class;
// it stores nothing in an archive.
class COverlayNodeInfo : public CObject {
  DECLARE_DYNCREATE(COverlayNodeInfo)
 public:
  COverlayNodeInfo() = default;
  COverlayNodeInfo(const COverlayNodeInfo&) = delete;
  COverlayNodeInfo& operator=(const COverlayNodeInfo&) = delete;
  // Deletes every range.
  ~COverlayNodeInfo() override;

  TFmtNode* GetDocumentNode() const { return m_document; }
  void SetDocumentNode(TFmtNode* document) { m_document = document; }
  // The ranges, owned.
  TObList& GetRanges() { return m_ranges; }
  int GetModeFlag() const { return m_modeFlag; }
  void SetModeFlag(int value) { m_modeFlag = value; }
  int GetMarkMode() const { return m_markMode; }
  void SetMarkMode(int value) { m_markMode = value; }
  int GetValue() const { return m_value; }
  void SetValue(int value) { m_value = value; }

  void Serialize(CArchive&) override {}

 private:
  TFmtNode* m_document = nullptr;
  TObList m_ranges;
  int m_modeFlag = 0;
  int m_markMode = 0;
  int m_value = 0;
};
