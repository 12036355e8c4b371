// A content node shows in the formatted tree an object that lives outside
// it, its content source (CLiveContent). The source builds the node's
// display and counts its changes in a revision number; the node keeps the
// revision its display was built for and asks for a new display whenever
// the source's revision has grown. Layout, drawing and tree walks go to the
// display; the writers, the description and the live-math queries go to the
// source, so the document writes back and evaluates the content, not its
// picture. A node without a source (made by the DOM, or let go by a source
// that was deleted) answers empty, false or 0 and writes nothing.
#pragma once

#include <cstdint>

#include "format/TFmtEltNode.h"

class CLiveContent;

class TFmtContentNode : public TFmtEltNode {
  DECLARE_XTYPE(TFmtContentNode)
 public:
  enum : uint8_t {
    kOwnsSource = 0x01,
    // Laid out since the sources' change count last grew (m_laidOutAt).
    kLaidOut = 0x02,
  };

  // No source and no display yet.
  TFmtContentNode();
  explicit TFmtContentNode(CLiveContent* source);
  // Shows the same source without owning it; builds its own display.
  TFmtContentNode(const TFmtContentNode& source);
  // Lets go of the source (deleting it when owned) and deletes the display.
  ~TFmtContentNode() override;

  XObject* Clone() const override;
  TFmtContentNode* Duplicate() override;

  CLiveContent* GetSource() const { return m_source; }
  // Detaches from the present source (deleting it when owned), then
  // attaches to the new one (none for null). Ownership does not change.
  void SetSource(CLiveContent* source);
  BOOL OwnsSource() const { return (m_contentFlags & kOwnsSource) != 0; }
  void SetOwnsSource(BOOL owns);
  // The source is being deleted: it is let go without deleting it.
  void SourceGone(CLiveContent* source);
  int32_t GetCachedRevision() const { return m_cachedRevision; }
  // Content shown inside content nests its displays (an application's
  // operator and arguments show inside its display), which are laid out,
  // drawn and freed by recursion. A display parsed from text, as an atom's
  // name is, may hold material the reader left unparsed past its nesting
  // bound, and parse it in turn. Inside this many content nodes, a node
  // shows its content's LaTeX as one word instead of a display.
  static constexpr int kMaxContentNesting = 2000;
  // A new display from the source when its revision grew; the display.
  TFmtNode* RefreshContent();
  // The display when it is up to date with a source; null otherwise.
  TFmtNode* CurrentDisplay() const;

  int GetSpaceBelow() override;
  int GetSpaceAbove() override;
  BOOL GetContextMenu(CContextMenuInfo* menu) override;
  CString& GetDescription(CString& text) override;
  // Laid out again first when a source changed since the last layout,
  // so that a change shows at once; a display of nested content is laid
  // out once per change, not again by every content node above it.
  void Draw(TFmtContext* context) override;
  TFmtNode* NextChild(TFmtNode* child) override;
  TFmtNode* PreviousChild(TFmtNode* child) override;
  BOOL IsBlockLevel() override;
  BOOL IsLiveType(const char* name) override;
  BOOL HasLiveOperator() override;
  BOOL HasLiveArguments() override;
  int GetLiveArgumentCount() override;
  TFmtNode* GetLiveArgument(int index) override;
  CString GetLiveName() override;
  TFmtNode* GetLiveMarkupNode() override;
  void WriteLinear(CString& auxiliary, CString& text) override;
  BOOL IsLiveContent() override { return TRUE; }
  void WriteLaTeX(CString& text, int& column) override;
  void GetText(CString& text) override;
  // The MathML of what the node shows.
  void WriteMathML(CString& text, int indent) override;
  TFmtExtent* ComputeExtent(TFmtContext* context) override;
  void ResetLayout() override;

 private:
  bool NestedTooDeep();
  TFmtNode* BuildLaTeXWord();
  void ReplaceDisplay(TFmtNode* display);

  uint8_t m_contentFlags = 0;
  uint16_t m_contentNesting = 0;  // content nodes around it and itself, when it last built
  int32_t m_cachedRevision = 0;
  uint32_t m_laidOutAt = 0;
  TFmtNode* m_display = nullptr;  // owned, adopted
  CLiveContent* m_source = nullptr;  // owned when kOwnsSource is set
};
