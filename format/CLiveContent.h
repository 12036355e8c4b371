// A content source: an object that lives outside the formatted tree (a
// live-math expression) and is shown in it by content nodes. It builds the
// nodes' display on request and counts its own changes in a revision
// number, so every node that shows it knows when to build a new display.
// It keeps the list of the nodes that show it and may own one primary node
// of its own making. The interactive subsystem derives the real sources;
// this base answers the live-math queries with nothing.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "platform/CObject.h"
#include "platform/CString.h"
#include "platform/SmallBlocks.h"
#include "platform/wintypes.h"

class CContextMenuInfo;
class TFmtContentNode;
class TFmtNode;

// A class of the class library, creatable by name.
class CLiveContent : public CObject {
  DECLARE_DYNCREATE(CLiveContent)
 public:
  CLiveContent() = default;
  // Every node still attached is let go (it keeps its last display and
  // answers without a source); the primary node is deleted unless a tree
  // has taken it in.
  ~CLiveContent() override;
  CLiveContent(const CLiveContent&) = delete;
  CLiveContent& operator=(const CLiveContent&) = delete;

  // Sources are as many as the elements of content mathematics (several
  // per element): they come from the document's small blocks, as its nodes
  // do.
  static void* operator new(std::size_t size) { return qv::AllocateSmallBlock(size); }
  static void operator delete(void* block, std::size_t size) { qv::FreeSmallBlock(block, size); }

  int32_t GetRevision() const { return m_revision; }
  // The content changed: every node rebuilds its display at its next
  // layout or drawing.
  void Changed() {
    ++m_revision;
    s_changes.fetch_add(1, std::memory_order_relaxed);
  }
  // Grows with every change of any source: a content node laid out since
  // it last grew shows what its display holds, inner content included.
  static uint32_t GetChangeCount() { return s_changes.load(std::memory_order_relaxed); }

  // A new content node on this source; with owns set it deletes the source
  // when it lets go of it.
  TFmtContentNode* CreateContentNode(BOOL ownsSource);
  // The node the source made for itself and deletes with itself. It is
  // made when first asked for, as the oldest of the nodes that show the
  // source: most sources (the atoms and applications inside an expression)
  // are only ever shown by the nodes of the displays around them.
  void SetPrimaryNode(TFmtContentNode* node) { m_primary = node; }
  TFmtContentNode* GetPrimaryNode();

  // The nodes that show this source; newest first. Neither fails.
  void AttachNode(TFmtContentNode* node);
  void DetachNode(TFmtContentNode* node);
  const std::vector<TFmtContentNode*>& GetNodes() const { return m_nodes; }
  // The newest node that shows the source; null when none does.
  TFmtContentNode* GetFirstContentNode() const { return m_nodes.empty() ? nullptr : m_nodes.front(); }
  // The newest node that shows the source, the primary node when none
  // does.
  TFmtContentNode* GetShowingNode() { return m_nodes.empty() ? GetPrimaryNode() : m_nodes.front(); }

  // A new display subtree for the content, owned by the caller; null for
  // none.
  virtual TFmtNode* BuildDisplay() { return nullptr; }
  // The display's width after each layout of a content node.
  virtual void ExtentComputed(int width) {}
  // Whether the interned class name is this source's ("CLiveContent", and
  // a subclass's own).
  virtual BOOL IsKindOf(const char* name);
  using CObject::IsKindOf;
  // Whether the source is a live expression (an atom, an application or
  // an empty one).
  virtual BOOL IsExpression() { return FALSE; }
  virtual BOOL IsAtom() { return FALSE; }
  virtual BOOL IsApplication() { return FALSE; }
  virtual int GetArgumentCount() { return 0; }
  virtual TFmtNode* GetArgumentNode(int index) { return nullptr; }
  virtual CString GetOperatorName() { return CString(); }
  virtual TFmtNode* GetDisplayNode() { return nullptr; }
  virtual BOOL GetContextMenu(CContextMenuInfo* menu) { return FALSE; }
  // The nodes the content consists of, for what a copy of a node showing
  // it writes: at least one, and no more than just past LIMIT.
  virtual long long CountNodes(long long limit) { return 1; }
  // Appends a description.
  virtual void GetDescription(CString& text) {}
  // The content's LaTeX form, keeping the running column.
  virtual void WriteLaTeX(CString& text, int& column) {}
  // The linear computer-algebra form.
  virtual void WriteLinear(CString& auxiliary, CString& text) {}
  // The linear form for the auxiliary text "String".
  void GetText(CString& text);

 private:
  static inline std::atomic<uint32_t> s_changes{0};
  int32_t m_revision = 1;
  std::vector<TFmtContentNode*> m_nodes;  // not owned
  TFmtContentNode* m_primary = nullptr;   // owned while attached
};
