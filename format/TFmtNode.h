// The root of the formatted document tree. Every node of a laid-out
// document (characters, control sequences, groups, paragraphs, headings,
// links, the document itself) is a TFmtNode: it has a position written by
// its parent during layout, the extent of its last layout, selection and
// highlight state, and a DOM companion (an XNode, or an XElement for
// elements) that keeps its DOM state. The formatted tree is the truth; the
// companion's child list is a cache rebuilt from the formatted children.
//
// The node is also a DOM node: every node carries a DOM interface (the 18
// Node entries; elements the 27 Element entries), so the companion can
// always forward to its outer's interface.
#pragma once

#include <climits>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/DOMException.h"
#include "core/XDomNode.h"
#include "format/TFmtExtent.h"
#include "platform/CString.h"

class CContextMenuInfo;
class CNodeAreaCollector;
class CWnd;
class TFmtCompoundNode;
class TFmtContext;
class TFmtNode;
class TFontFamily;
class TSizedFont;
class TTexTokenSource;

// Formatted trees are bounded in depth: a DOM edit that would nest a node
// deeper than this below the root is refused (TFmtNode::CheckRoomFor), so
// the recursive layout, drawing, writing and deleting of a tree stay
// within the stack.
constexpr int kMaxFmtTreeDepth = 1000;

// What a visit of TFmtNode::WalkSubtree tells the walk to do next.
enum class TFmtWalk {
  kEnter,         // go on into the node's children
  kSkipChildren,  // pass over the node's children, go on after them
  kSkipSiblings,  // pass over its children and its later siblings too
  kStop,          // end the walk here
};

// How the slots of a node with fixed children (TFmtFixedSlots below) take
// a new child through the DOM.
struct TFmtSlotRules {
  // The levels a slot puts between the node and the new child: 1 when the
  // child becomes the slot's node, 2 when the slot wraps it in a holder of
  // its own (a list, an element).
  int levels = 1;
  // Whether a slot takes the node; null takes every formatted node.
  bool (*accepts)(TFmtNode* child) = nullptr;
  // What becomes of a child the slots do not take, and of a DOM node that
  // is no formatted node: refused with the hierarchy error, or (true) the
  // slot is emptied as by a removal.
  bool emptiesForRefused = false;
};

class TFmtNode : public XDomNode {
  DECLARE_XTYPE(TFmtNode)
 public:
  enum : uint8_t {
    kFlagAlwaysDraw = 0x01,
    kFlagHighlighted = 0x02,
    kFlagSelected = 0x04,
    kFlagSpare = 0x08,
    // The node was read as an optional argument («[...]»): writers put it
    // in brackets, and only because it was given.
    kFlagOptionalArgument = kFlagSpare,
    kFlagRangeMark = 0x10,
    // The bits this class sets up, copies and clears; 5 to 7 belong to
    // subclasses.
    kOwnFlags = 0x1F,
  };

  TFmtNode();
  TFmtNode(const TFmtNode& source);
  ~TFmtNode() override;

  // The formatted nodes made so far: what a piece of work made is the
  // difference across it.
  static long long NodesMade();

  XObject* Clone() const override;
  TFmtNode* Duplicate() override;

  // The DOM interface other programs hold: the node's own, except for
  // nodes the DOM knows by another (words, characters and glue answer the
  // text of their run).
  virtual QVDomNode* GetInterface() { return &m_interface; }

  // ----- The XDomNode hooks: served by the companion. -----
  const char* NodeNameImpl() override;
  const char* NodeValueImpl() override;
  void SetNodeValueImpl(const char* value) override;
  int NodeTypeImpl() override;
  XDomNode* ParentNodeImpl() override;
  XNodeList* ChildNodesImpl() override;
  XDomNode* FirstChildImpl() override;
  XDomNode* LastChildImpl() override;
  XDomNode* PreviousSiblingImpl() override;
  XDomNode* NextSiblingImpl() override;
  XNamedNodeMap* AttributesImpl() override;
  XDocument* OwnerDocumentImpl() override;
  XDomNode* InsertBeforeImpl(XDomNode* newChild, XDomNode* refChild) override;
  XDomNode* ReplaceChildImpl(XDomNode* newChild, XDomNode* oldChild) override;
  XDomNode* RemoveChildImpl(XDomNode* oldChild) override;
  XDomNode* AppendChildImpl(XDomNode* newChild) override;
  BOOL HasChildNodesImpl() override;
  XDomNode* CloneNodeImpl(BOOL deep) override;
  const char* GetNamespaceName() override;
  void SetNodeName(const char* name) override;
  BOOL HasNodeName(const char* name) override;
  void SetParent(XDomNode* parent) override;
  void AdoptChild(XDomNode* child) override;
  void DetachChild(XDomNode* child) override;
  void DeleteChild(XDomNode* child) override;
  BOOL EnsureChildList() override;
  void RefreshChildList() override;
  void FillChildList() override;
  void AddToChildList(QVDomNode* child) override;
  // A DOM edit refreshes the child list; an append that the list already
  // shows (ChildListIsCurrent: the class extended it in place) leaves it
  // as it is.
  void ChildListChanged() override;
  void ChildListAppended() override;
  // An insertion, removal or replacement through the DOM in a list that
  // shows the children edits the list in place, and checks that the
  // children meet as the list says where it changed (the entries before
  // and after the change are the neighbours of the children there);
  // otherwise (a class that lists a child of its own after its items, a
  // text run that took in its neighbours) the list is filled afresh.
  int ChildListPlace(QVDomNode* entry) override;
  void ChildListEdited(int place, int removed, QVDomNode* inserted) override;
  BOOL IsEmpty() override;

  // ----- The node's own operations, with their base behaviour. -----
  virtual int GetSpaceBelow() { return 0; }
  virtual int GetSpaceAbove() { return 0; }
  virtual const char* GetCommandName() { return nullptr; }
  virtual BOOL GetContextMenu(CContextMenuInfo* menu) { return FALSE; }
  virtual CString& GetDescription(CString& text);
  virtual BOOL NoBreakAfter() { return FALSE; }
  virtual BOOL NoBreakBefore() { return FALSE; }
  virtual void Draw(TFmtContext* context) {}
  // The context's inverting selection frame around the bounding rectangle.
  virtual void DrawFocusFrame(TFmtContext* context);
  virtual int SpareDrawHook(int a, int b) { return 0; }
  // The node as a delimiter stretched to the requested height and depth:
  // its own extent set to the stretched size, or null when it cannot
  // stretch (then a one-glyph node is drawn from a scaled font).
  virtual TFmtExtent* GetDelimiterExtent(const TFmtExtent& requested) { return nullptr; }
  // Fills the bounding rectangle with the state background: for selected
  // and highlighted nodes, and for live content when its background
  // differs from the page's and no enclosing box has set one.
  virtual void DrawBackground(TFmtContext* context);
  virtual void GetBoundingRect(RECT* rect);
  virtual TFmtNode* NextChild(TFmtNode* child) { return nullptr; }
  virtual TFmtNode* PreviousChild(TFmtNode* child) { return nullptr; }
  virtual TFmtCompoundNode* GetContentList() { return nullptr; }
  // The family and code of a one-glyph node; null for other nodes.
  virtual TFontFamily* GetGlyph(int* code) { return nullptr; }
  virtual CObject* GetAttachment() { return nullptr; }
  virtual BOOL GetCaretPoint(POINT* point);
  virtual void GetSearchText(CString& text) { GetText(text); }
  virtual int SpareTextHookA(int a) { return 0; }
  virtual int SpareTextHookB(int a) { return 0; }
  virtual BOOL GetStatusText(CString& text) { return FALSE; }
  virtual BOOL GetTooltip(CString& text) { return FALSE; }
  virtual void SetFocus(CWnd* window);
  virtual BOOL GoesAnywhere() { return FALSE; }
  virtual BOOL IsBlockLevel() { return FALSE; }
  virtual BOOL SpareHoverTestA() { return FALSE; }
  virtual BOOL SpareHoverTestB() { return FALSE; }
  virtual BOOL HasStatusText() { return FALSE; }
  virtual BOOL HasTooltip() { return FALSE; }
  // Draws the node stretched to its extent (the one GetDelimiterExtent
  // set); false when it is no stretchable delimiter.
  virtual BOOL DrawDelimiter(TFmtContext* context) { return FALSE; }
  virtual void DiscardPlayer() {}
  virtual BOOL IsLiveType(const char* name) { return FALSE; }
  virtual BOOL HasLiveOperator() { return FALSE; }
  virtual BOOL HasLiveArguments() { return FALSE; }
  virtual int GetLiveArgumentCount() { return 0; }
  virtual TFmtNode* GetLiveArgument(int index) { return nullptr; }
  virtual CString GetLiveName() { return CString(); }
  virtual TFmtNode* GetLiveMarkupNode() { return nullptr; }
  // The linear computer-algebra form; the auxiliary text is not used here.
  virtual void WriteLinear(CString& auxiliary, CString& text) { GetText(text); }
  virtual BOOL IsLiveContent() { return FALSE; }
  virtual BOOL IsCharacter(int code) { return FALSE; }
  virtual BOOL IsInfixFraction() { return FALSE; }
  // What the lists and readers of this library ask of node classes defined
  // above it, instead of naming those classes:
  // - a braced group «{...}» or a construct made as one (an inline
  //   formula, a verbatim line): a list that keeps the formatting state
  //   inside it; a line grows such items to its height;
  virtual BOOL IsGroup() { return FALSE; }
  // - drawing the node leaves the context's formatting state as it found
  //   it (a leaf that only reads it, a group that scopes it), so a drawing
  //   of a long paragraph may pass over it outside the area drawn;
  virtual BOOL DrawKeepsContextState() { return FALSE; }
  // - a plain braced group and nothing more: its braces only scope the
  //   formatting state, so a reader may dissolve it between group markers,
  //   and a comma alone in it keeps its own width;
  virtual BOOL IsPlainGroup() { return FALSE; }
  // - a box that, first in a minipage and narrower than it, gives the
  //   minipage its width (a tabbing does);
  virtual BOOL SetsMiniPageWidth() { return FALSE; }
  // - an argument that writes its own delimiters (a picture point writes
  //   «(x,y)»), which a command writes without braces.
  virtual BOOL WritesOwnDelimiters() { return FALSE; }
  virtual BOOL IsControlCharacter(int code) { return FALSE; }
  virtual BOOL IsControlSequence(const char* name) { return FALSE; }
  virtual BOOL GetAuxFlag() { return TRUE; }
  virtual BOOL HitTest(POINT point);
  virtual BOOL IsTextLeaf() { return FALSE; }
  virtual BOOL IsSelectable() { return TRUE; }
  virtual BOOL IsSymbol() { return FALSE; }
  virtual BOOL IsDiscardableSpace() { return FALSE; }
  virtual BOOL Notify() { return FALSE; }
  // Reads the node's arguments after construction; the node to insert.
  virtual TFmtNode* Parse(TTexTokenSource* source) { return this; }
  virtual void SpareWriter(int a, int b) {}
  // Appends the node's presentation MathML at the indent; a node of a class
  // the writer does not know writes the leaf <mi>UNKNOWN</mi>, so every
  // node gives well-formed output.
  virtual void WriteMathML(CString& text, int indent);
  // Appends the node's LaTeX source, keeping the running column count.
  virtual void WriteLaTeX(CString& text, int& column) {}
  virtual void WriteLaTeXGroup(CString& text, int& column);
  virtual int WriteLaTeXOptional(CString& text, int& column);
  virtual void ClearHighlight() {}
  virtual TFmtNode* ChildAtPoint(POINT point);
  virtual TFmtNode* CollectChildrenInRect(CNodeAreaCollector* collector);
  virtual void SetAttachment(CObject* object) {}
  virtual void HighlightFrom(int offset) {}
  virtual void HighlightTo(int offset) {}
  virtual void GetText(CString& text) {}
  virtual TFmtExtent* ComputeExtent(TFmtContext* context) { return &m_extent; }
  virtual void RequestRelayout() {}
  virtual void ResetLayout() {}

  // ----- Tree. -----
  // Pre-order walk of the subtree in NextChild order, the node itself first
  // (level 0, its children level 1, ...). The visit is called as
  // visit(node, level) and answers a TFmtWalk, or nothing for a walk of
  // every node. The path is kept on the heap, so any depth is safe; the
  // visit must not change the part of the tree the walk has still to
  // reach. False when a visit stopped the walk.
  template <class Visit>
  bool WalkSubtree(Visit visit);
  void ForEachNode(void (*function)(TFmtNode* node));
  // The nodes of the subtree, this one included: what a copy of it builds
  // and writes. A content node counts with the nodes of what it shows
  // (CLiveContent::CountNodes), since a copy of it shows and writes that
  // again. The count stops once it passes LIMIT.
  long long CountSubtreeNodes(long long limit = LLONG_MAX);
  void ForEachNode(void (*function)(TFmtNode* node, void* data), void* data);
  TFmtNode* GetParent();
  TFmtNode* GetRoot();
  TFmtNode* GetTopLevelNode();
  // Text leaves in document order after (before) the marker child; a leaf
  // with children is reached after its children.
  TFmtNode* NextLeaf(TFmtNode* after);
  TFmtNode* PreviousLeaf(TFmtNode* after);
  // One step of a child walk: TRUE when the candidate is the answer (the
  // marker is null); the marker is cleared when the candidate is it.
  static BOOL MatchNextChild(TFmtNode*& marker, TFmtNode* candidate);
  // Levels above the node (0 for a root) and levels below it (0 for a
  // node without children); both walk without recursion.
  int GetDepth();
  int GetSubtreeHeight();

  // Raises the hierarchy error when the child's subtree, placed the given
  // number of levels below this node, would reach deeper than
  // kMaxFmtTreeDepth below the root: every DOM edit that puts a node into
  // the tree checks it before it changes anything. Nothing for null.
  void CheckRoomFor(TFmtNode* child, int levels = 1);

  // Deletes a node that no parent holds any more, through the work list of
  // DeleteDeferred (core/XObject.h): deleting a tree of any depth uses
  // constant stack. TFmtNodePtr holds a node until it is handed on.
  static void DeleteNode(TFmtNode* node);

  // The child's companion adopted by, detached from or deleted through
  // this node's companion; nothing for null.
  void AdoptChildNode(TFmtNode* child);
  void DetachChildNode(TFmtNode* child);
  void DeleteChildNode(TFmtNode* child);

  // ----- Selection and state. -----
  BOOL IsSelected() const { return (m_flags & kFlagSelected) != 0; }
  BOOL IsHighlighted() const { return (m_flags & kFlagHighlighted) != 0; }
  BOOL IsAlwaysDraw() const { return (m_flags & kFlagAlwaysDraw) != 0; }
  uint8_t GetFlags() const { return m_flags; }
  void SetFlag(uint8_t flag, BOOL on) { m_flags = on ? uint8_t(m_flags | flag) : uint8_t(m_flags & ~flag); }
  // Over the whole subtree; clearing the selection also clears every
  // node's find highlight ranges.
  void SetSelected(BOOL selected);
  void SetHighlighted(BOOL highlighted);

  // ----- Position and extent. -----
  int GetX() const { return m_x; }
  int GetY() const { return m_y; }
  void SetX(int x) { m_x = x; }
  void SetY(int y) { m_y = y; }
  void SetPosition(int x, int y) { m_x = x, m_y = y; }
  TFmtExtent& GetExtent() { return m_extent; }
  const TFmtExtent& GetExtent() const { return m_extent; }
  BOOL HasSameBoundingRect(TFmtNode* other);

  // ----- Drawing helpers. -----
  // Whether drawing can skip the node: its box, with 6 points of margin
  // above and below, lies outside the clip box (always-draw nodes and the
  // contents of boxes are always drawn).
  BOOL NeedsDrawing(TFmtContext* context);
  void SetExtentFromText(int code, TFmtContext* context, TSizedFont* font);
  // Colours by state: the Standard (live content: ActiveMath) colour, the
  // Selection or Highlight colour, or both XORed.
  COLORREF GetBackgroundColor();
  COLORREF GetStateTextColor();
  // Stretched delimiters and rules: the state colour for selected,
  // highlighted and live nodes, else the automatic colour while automatic
  // colouring is on, else the current text colour.
  COLORREF GetDelimiterColor();
  COLORREF GetLineColor();

 protected:
  // A child the node holds in a field of its own: the one there is deleted
  // and the new one (or none) adopted.
  template <class T>
  void ReplaceOwnedChild(T*& slot, T* child) {
    if (slot == child) return;
    if (slot) DeleteChildNode(slot);
    slot = child;
    if (child) AdoptChildNode(child);
  }
  // The child after the given one among the node's fixed children in
  // their order, absent ones (null) passed over; the first for null.
  static TFmtNode* ChildAfter(std::initializer_list<TFmtNode*> children, TFmtNode* after) {
    bool found = after == nullptr;
    for (TFmtNode* child : children) {
      if (!child) continue;
      if (found) return child;
      found = child == after;
    }
    return nullptr;
  }
  // The checks of a fixed-slot node's replaceChild (TFmtFixedSlots): the
  // index of the slot among the children that holds the old child, and the
  // node the slot is to take (null for none); raises before anything
  // changes.
  int PrepareSlotEdit(std::initializer_list<TFmtNode*> children, XDomNode* newChild, XDomNode* oldChild,
                      const TFmtSlotRules& rules, TFmtNode** replacement);
  // A node that starts with the companion given, and a copy that takes the
  // companion given instead of a clone of the source's: classes whose
  // companion is of their own class make it once.
  explicit TFmtNode(XObject* companion);
  TFmtNode(const TFmtNode& source, XObject* companion);
  // A node that makes its companion when it is first asked for it
  // (MakeImplementation), and its copy (a clone of the source's companion
  // when that was made, else made on first use too).
  explicit TFmtNode(MadeOnFirstUse late);
  TFmtNode(const TFmtNode& source, MadeOnFirstUse late);
  // A copy whose companion is a new one made on first use (XObject).
  TFmtNode(const TFmtNode& source, NewOnFirstUse fresh);
  // Makes the node's interface an element interface (element classes).
  void SetInterfaceTable(const QVDomNodeTable* table) { m_interface.table = table; }
  XDomNode* Companion() const { return static_cast<XDomNode*>(GetImplementation()); }
  // The companion's child list when it has been made (null otherwise).
  XNodeList* CompanionChildList() const;
  // TRUE when the child list shows the children as they stand: a class
  // that follows its list through the edits says so; here never.
  virtual BOOL ChildListIsCurrent() { return FALSE; }
  // Records that the child list shows the children as they stand now
  // (after it was filled, or after an edit in place); a class whose
  // ChildListIsCurrent can answer TRUE records what it compares.
  virtual void StampChildList();
  // TRUE when the child list is made and the children may have changed
  // since it was filled (any adoption, detachment or deletion of a child
  // since marks it so; a class with a count of its own changes also
  // compares that).
  virtual BOOL ChildListNeedsFilling();

 private:
  // Whether the entries at INDEX - 1 and INDEX (null past either end) are
  // those of neighbouring children.
  BOOL ChildListSeamHolds(XNodeList* list, int index);
  // Gives the node a new XNode companion unless it already has one.
  void SetUpCompanion();
  BOOL UsesStateColors();
  // The two halves of TFmtHighlightColorsScope.
  friend class TFmtHighlightColorsScope;
  bool PushHighlightColors(TFmtContext* context);
  void PopHighlightColors(TFmtContext* context);
  COLORREF StateColor(COLORREF start, COLORREF selection, COLORREF highlight);
  COLORREF AutomaticColor(int index);

  // The small fields first: the flags take the padding at the end of the
  // base class, and a node is 8 bytes smaller than with the interface
  // first (the document has one node per word and per blank).
  uint8_t m_flags = 0;
  int m_x = 0;
  int m_y = 0;
  TFmtExtent m_extent;
  XDomInterface m_interface;
};

// A selected, highlighted or live node drawn in its state colour while the
// scope lasts: the logical current colour is kept in a colour frame, so
// colours that nested nodes set land there, and the frame's colour and the
// expression-colouring state come back when the scope ends. Nothing for
// other nodes. The scope pops what it pushed, whatever the node's state is
// by then.
class TFmtHighlightColorsScope {
 public:
  TFmtHighlightColorsScope(TFmtNode* node, TFmtContext* context)
      : m_node(node), m_context(context), m_pushed(node->PushHighlightColors(context)) {}
  ~TFmtHighlightColorsScope() {
    if (m_pushed) m_node->PopHighlightColors(m_context);
  }
  TFmtHighlightColorsScope(const TFmtHighlightColorsScope&) = delete;
  TFmtHighlightColorsScope& operator=(const TFmtHighlightColorsScope&) = delete;

 private:
  TFmtNode* m_node;
  TFmtContext* m_context;
  bool m_pushed;
};

// The owner of a formatted node no tree holds yet: a node being built or
// read is held in one until it is handed on (release), and deleted through
// TFmtNode::DeleteNode when an error or an early return leaves it behind.
struct TFmtNodeDeleter {
  void operator()(TFmtNode* node) const { TFmtNode::DeleteNode(node); }
};
template <class T = TFmtNode>
using TFmtNodePtr = std::unique_ptr<T, TFmtNodeDeleter>;

template <class Visit>
bool TFmtNode::WalkSubtree(Visit visit) {
  auto enter = [&visit](TFmtNode* node, int level) {
    if constexpr (std::is_void_v<std::invoke_result_t<Visit&, TFmtNode*, int>>) {
      visit(node, level);
      return TFmtWalk::kEnter;
    } else {
      return visit(node, level);
    }
  };
  const TFmtWalk first = enter(this, 0);
  if (first != TFmtWalk::kEnter) return first != TFmtWalk::kStop;
  // Each entry of the path: a node and the child last visited below it.
  std::vector<std::pair<TFmtNode*, TFmtNode*>> path{{this, nullptr}};
  while (!path.empty()) {
    auto& [node, last] = path.back();
    TFmtNode* child = node->NextChild(last);
    if (!child) {
      path.pop_back();
      continue;
    }
    last = child;
    const TFmtWalk next = enter(child, int(path.size()));
    if (next == TFmtWalk::kStop) return false;
    if (next == TFmtWalk::kEnter) path.emplace_back(child, nullptr);
    if (next == TFmtWalk::kSkipSiblings) path.pop_back();
  }
  return true;
}

// The DOM edits of a node whose children sit in fixed slots, each slot a
// field of the class that always holds a child (a fraction's numerator and
// denominator, a root's nucleus and index, a link's display and target):
// the slots are replaced or emptied in place, and no child can be inserted
// or appended. A class derives from TFmtFixedSlots<its base class> and
// writes its ReplaceChildImpl with ReplaceSlotChild; removeChild is a
// replacement by nothing. The differences between classes are arguments:
// which children the slots take and how many levels a slot adds
// (TFmtSlotRules), and how a slot is filled again.
template <class Base>
class TFmtFixedSlots : public Base {
 public:
  using Base::Base;

  XDomNode* RemoveChildImpl(XDomNode* oldChild) override { return this->ReplaceChildImpl(nullptr, oldChild); }
  // No slot is free for one more child.
  XDomNode* InsertBeforeImpl(XDomNode*, XDomNode*) override { ThrowDOMException(DOM_HIERARCHY_REQUEST_ERR); }
  XDomNode* AppendChildImpl(XDomNode*) override { ThrowDOMException(DOM_HIERARCHY_REQUEST_ERR); }

 protected:
  // replaceChild, and removeChild for a null new child. The slots are the
  // class's fields in the order of their indices. The old child must be the
  // child of one of them, the new one a node the rules take, with room for
  // its subtree; else the hierarchy error is raised before anything
  // changes. Then the old child is detached (the caller has it back), its
  // slot set to null, and fill(index, node) called with the slot's index
  // and the new node, or null for none, which fill turns into the slot's
  // empty content. Answers the old child.
  template <class Fill, class... Slot>
  XDomNode* ReplaceSlotChild(XDomNode* newChild, XDomNode* oldChild, const TFmtSlotRules& rules, Fill fill,
                             Slot*&... slots) {
    TFmtNode* replacement = nullptr;
    const int index = this->PrepareSlotEdit({static_cast<TFmtNode*>(slots)...}, newChild, oldChild, rules,
                                            &replacement);
    int at = 0;
    auto empty = [&](auto*& slot) {
      if (at++ != index) return;
      this->DetachChildNode(slot);
      slot = nullptr;
    };
    (empty(slots), ...);
    fill(index, replacement);
    return oldChild;
  }
};

// The formatted node a DOM object stands for: a text node that wraps one
// part stands for that part's node. Null when there is none.
TFmtNode* ToFmtNode(XObject* object);

// A new formatted node of the class registered under the class name, made
// by its factory with the argument; null when no formatted-node class of
// that name is registered. This is how a library makes nodes of a class
// that a library above it defines (a horizontal list makes mathematics, the
// reader makes document nodes): by name through the class registry, never
// by including the upper library.
TFmtNode* CreateFmtNodeByClass(const char* className, const void* argument = nullptr);

// The checked cast by class name: whether the node is of the class
// registered under the name, or of a class derived from it. False for a
// null node and for a name no class is registered under. A lower library
// that needs to know what a node of an upper library's class is asks it
// through a query of TFmtNode (IsGroup, SetsMiniPageWidth, ...) or an
// interface it declares (IFmtScriptedNode) rather than by its name.
BOOL IsFmtNodeOfClass(TFmtNode* node, const char* className);
// Whether the node is of exactly the class registered under the name, not
// of a class derived from it. False for a null node and an unknown name.
BOOL IsExactFmtClass(TFmtNode* node, const char* className);
// Whether the node is a document's own node (the root of its tree), which
// it is when it answers itself as the document node.
BOOL IsDocumentNode(TFmtNode* node);

// The verbatim LaTeX writer: a text holding a line feed (or any text when
// forced) becomes a block of verbatim lines (WriteVerbatimLines); other
// text becomes \verb with a delimiter the text does not contain, in
// pieces when it holds every candidate, a carriage return by its code.
void WriteVerbatim(const char* text, CString& output, int& column, BOOL forced);
// Whether a line can stand in a verbatim environment: one that holds the
// environment's end marker would end it there (the rest of the line then
// read as TeX), one that holds a line end would come back as two lines.
bool IsVerbatimEnvironmentLine(const char* line);
// Lines as a verbatim block on lines of its own: the verbatim environment
// when every line can stand in it; else \verbatimlines{...}, each line as
// \verb pieces (an empty one as \verb||, line ends by their codes) and
// \\ between them, which no line can end and which reads back as the
// same lines. The column is 0 afterwards.
void WriteVerbatimLines(const std::vector<CString>& lines, CString& output, int& column);

// Text for a braced LaTeX argument read back raw (ReadRawArgument) as
// itself: a brace without its partner, which would close the argument
// early or swallow what follows it, is written as a control symbol, and
// so is "%", which would comment the rest of the line out. A text whose
// braces pair and that holds no "%" is written unchanged. A backslash
// takes the character after it along, as TeX reads it.
CString BracedRawText(const CString& text);
// Text for an argument whose plain text is what the reader keeps (a label,
// a frame name, a link's name): it reads back as the same plain text. TeX's
// special characters are written as the control symbols that stand for
// them, or by their codes ({\char92} for a backslash); so are control
// characters, a blank first or after a blank (the reader skips the one
// and joins the other) and the second character of a ligature ("``",
// "''", "?`", "!`"). In an optional argument (BRACKETED) the brackets are
// written by their codes too.
CString TeXTextArgument(const char* text, bool bracketed = false);
