// The two markers that carry the breaks of a layout. Neither has an extent
// of its own.
//
// A line break ends a line inside a paragraph: forced when the document
// asks for it (\break, \newline, \\), soft when the paragraph's line
// breaker inserted it because the line was full. A soft break may hold the
// blank it swallowed, which goes back into the paragraph before the next
// layout. The paragraph records on each break the distance to the next
// baseline.
//
// A page break begins a printed page: hard when the document holds it,
// soft when pagination inserted it in front of the first node of a page.
// Both kinds of break keep a snapshot of the format state at their place
// when the document is printed, so printing can start at any page.
#pragma once

#include <cstdint>
#include <memory>

#include "format/TFmtElementNode.h"

class CNodePath;
class TFmtUnitNode;
struct TFmtSnapshot;

class TFmtLineBreakNode final : public TFmtElementNode {
  DECLARE_XTYPE(TFmtLineBreakNode)
 public:
  // The enumeration "type": \break and \newline.
  enum : int { kTypeBreak = 0, kTypeNewline = 1 };

  // Forced, type \newline.
  TFmtLineBreakNode();
  TFmtLineBreakNode(BOOL forced, int lineDepth, int nextIndentation, int type);
  TFmtLineBreakNode(const TFmtLineBreakNode& source);
  ~TFmtLineBreakNode() override;

  XObject* Clone() const override;
  TFmtLineBreakNode* Duplicate() override;

  BOOL IsForced() const { return m_forced; }
  int GetBreakType() const { return m_type; }
  int GetLineDepth() const { return m_lineDepth; }
  void SetLineDepth(int depth) { m_lineDepth = depth; }
  const TFmtSnapshot* GetSnapshot() const { return m_snapshot.get(); }
  // The [length] of \newline[length]; null without one. Takes it over.
  TFmtUnitNode* GetSkip() const { return m_skip; }
  void SetSkip(TFmtUnitNode* skip);

  CString& GetDescription(CString& text) override;
  BOOL IsSelectable() override { return FALSE; }
  // A break draws at most the blank it swallowed.
  BOOL DrawKeepsContextState() override { return TRUE; }
  void WriteLaTeX(CString& text, int& column) override;
  void GetText(CString& text) override;
  TFmtExtent* ComputeExtent(TFmtContext* context) override;
  const char* GetAttributeValue(const char* name) override;
  void SetAttributeValue(const char* name, const char* value) override;
  void FillAttributeList() override;

 private:
  int m_type = kTypeNewline;
  BOOL m_forced = TRUE;
  int m_lineDepth = 0;
  int m_nextIndentation = 0;
  std::unique_ptr<TFmtSnapshot> m_snapshot;
  TFmtUnitNode* m_skip = nullptr;  // owned, adopted
};

class TFmtPageBreakNode final : public TFmtEltNode {
  DECLARE_XTYPE(TFmtPageBreakNode)
 public:
  // A hard break (the document's own).
  TFmtPageBreakNode();
  // A soft break in front of the target; hard for null.
  explicit TFmtPageBreakNode(TFmtNode* target);
  TFmtPageBreakNode(const TFmtPageBreakNode& source);
  ~TFmtPageBreakNode() override;

  XObject* Clone() const override;
  TFmtPageBreakNode* Duplicate() override;

  BOOL IsHard() const { return m_hard; }
  const TFmtSnapshot* GetSnapshot() const { return m_snapshot.get(); }
  void SetSnapshot(std::unique_ptr<TFmtSnapshot> snapshot);
  TFmtNode* GetTarget() const { return m_target; }
  // The path from the document down to the break; null until a layout
  // found the break below the document's body.
  CNodePath* GetNodePath() const { return m_path.get(); }
  // The node directly below the ancestor on the way up from the break,
  // found through the tree's present parent links rather than the path
  // made at layout, so DOM edits since that layout can never make it answer
  // a node that left the tree. Null when the ancestor is not above it.
  TFmtNode* NodeBelow(TFmtNode* ancestor);
  // Takes the break out of the horizontal list that holds it now (found by
  // its own parent link) and deletes it; a break no list holds is deleted.
  void RemoveAndDelete();

  CString& GetDescription(CString& text) override;
  BOOL GetCaretPoint(POINT* point) override;
  BOOL HitTest(POINT point) override;
  void WriteLaTeX(CString& text, int& column) override;
  void GetText(CString& text) override;
  TFmtExtent* ComputeExtent(TFmtContext* context) override;

 private:
  void MakeNodePath(TFmtContext* context);

  BOOL m_hard = TRUE;
  std::unique_ptr<TFmtSnapshot> m_snapshot;
  TFmtNode* m_target = nullptr;  // not owned; the break itself when hard
  std::unique_ptr<CNodePath> m_path;
};

// \break and \newline (the reader's \\).
void RegisterBreakPrimitives();

// A copy of a page's format state; null for null.
std::unique_ptr<TFmtSnapshot> CopyFmtSnapshot(const TFmtSnapshot* source);
