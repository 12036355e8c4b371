// Where something is in a document's tree of formatted nodes: the chain of
// nodes from the root down to one node, the path's leaf, and the point at
// which the path was last placed. The views keep their caret and the node
// under the pointer as paths, every selection range has a start and an end
// path, and the document keeps its current node and the positions of the
// page breaks it inserted as paths.
//
// A path refers to its nodes and never owns them. Built by the constructors
// and MoveToPoint, every node on it is the parent of the node after it;
// AppendNode and PrependNode leave that to their callers. Whoever edits the
// tree keeps the paths into it up to date (the document empties its
// selection and shortens its current path whenever it is recomposed).
#pragma once

#include "core/ObLists.h"
#include "platform/CObject.h"
#include "platform/wintypes.h"

class CContextMenuInfo;
class TFmtNode;

class CNodePath : public CObject {
  DECLARE_DYNCREATE(CNodePath)
 public:
  // An empty path at (0, 0).
  CNodePath();
  // The path from the node's root down to the node; empty for null.
  explicit CNodePath(TFmtNode* node);
  CNodePath(const CNodePath& source);
  CNodePath& operator=(const CNodePath&) = delete;
  ~CNodePath() override;

  CNodePath* Clone() const { return new CNodePath(*this); }
  // A path stores nothing in an archive.
  void Serialize(CArchive&) override {}

  POINT GetPoint() const { return m_point; }
  int GetLength() const { return m_nodes.GetCount(); }
  BOOL IsEmpty() const { return m_nodes.IsEmpty(); }

  // The walks share one cursor. Forward: the root first, then one level
  // deeper per call, null after the leaf. Backward: GetLeaf, after which
  // PreviousNode gives the leaf's parent, then the grandparent, up to the
  // root, then null.
  TFmtNode* FirstNode();
  TFmtNode* NextNode();
  // The path must not be empty (asserted); null when it is.
  TFmtNode* GetLeaf();
  TFmtNode* PreviousNode();
  // The root and the leaf without moving the cursor; null when empty.
  TFmtNode* Root() const;
  TFmtNode* Leaf() const;

  void AppendNode(TFmtNode* node);
  void PrependNode(TFmtNode* node);
  // Removes and answers the leaf without deleting it. The path must not be
  // empty (asserted); null and no change when it is.
  TFmtNode* RemoveLeaf();
  void RemoveAllNodes();

  // The node one level below the node on this path; null when the node is
  // the leaf or not on the path.
  TFmtNode* NodeBelow(TFmtNode* node) const;
  // Walking from the leaf towards the root: whether the lower node comes
  // before the upper one (the upper one itself does not count); false when
  // the upper node is not on the path. With the leaf as the lower node:
  // whether the upper node is a proper ancestor of the leaf on this path.
  BOOL IsAbove(TFmtNode* upper, TFmtNode* lower) const;

  // Removes leaves until the node is the leaf or only the root is left (a
  // null node or one not on the path leaves the root).
  void TruncateTo(TFmtNode* node);
  // Moves to the node's caret point (MoveToPoint) and truncates the path
  // there; nothing for a null node or one without a caret point (no
  // width, or neither height nor depth).
  void MoveToNode(TFmtNode* node);
  // Drops leaves whose box does not hold the point (the root stays), then
  // descends through the children at the point as deep as they go, and
  // stores the point. The path must not be empty (asserted); nothing
  // happens when it is.
  void MoveToPoint(POINT point);
  // Takes the leaf out of its parent on the path, when that parent is a
  // horizontal list (class "TFmtCompoundNode") holding it, removes it from
  // the path and deletes it. A leaf that cannot be taken out (no parent on
  // the path, a parent of another kind, a parent that does not hold it)
  // stays in the tree and on the path: deleting it would leave its parent
  // holding a freed child.
  void DeleteLeaf();

  // The node whose context menu a right-click on the leaf shows, with the
  // holder filled by that node (TFmtNode::GetContextMenu); null when no
  // node on the path answers. From the leaf up, each node is asked in turn,
  // except that of a chain of nested nodes sharing one box the outermost is
  // asked first. The document node is never asked here: the view asks it
  // when this gives null.
  TFmtNode* FindContextMenuNode(CContextMenuInfo* menu);

 private:
  friend TFmtNode* CommonAncestor(CNodePath* a, CNodePath* b);
  friend TFmtNode* CommonProperAncestor(CNodePath* a, CNodePath* b);

  POINT m_point{0, 0};
  XObList m_nodes;  // root at the head, leaf at the tail; not owned
};

// The deepest node the two paths share: the leaf when both leaves are the
// same node; otherwise the last node at which the paths, walked from the
// root in step, agree. Null when the roots differ or a path is null.
TFmtNode* CommonAncestor(CNodePath* a, CNodePath* b);
// The deepest shared node above both leaves: for one leaf, its parent on a;
// otherwise the last node at which the paths agree that is the leaf of
// neither. Null when there is none.
TFmtNode* CommonProperAncestor(CNodePath* a, CNodePath* b);
