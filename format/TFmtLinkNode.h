// Links: a node that shows one piece of content (its display) and carries
// a second (its target) that says what activation does. The link lays out,
// draws and hit-tests its display, drawn in the "Links" colour while the
// colour switch is on, and keeps both as DOM children in fixed slots, so
// a link never loses its display or target.
//
// Here are the base and the two links the document commands build: the
// label link of \ref, \eqref and \pageref and of citations into the
// document's own bibliography, and the document link of citations into a
// bibliography file. Each link class activates itself; what it needs of
// the view that shows it comes through IFmtLinkView, which the view
// implements (the view lies above every node library).
#pragma once

#include "format/TFmtEltNode.h"

class CDC;
class CWnd;
class IFmtDocument;
class TFmtLinkNode;
class TFmtSequenceNode;

// What a link's activation may ask of the view that shows the link.
class IFmtLinkView {
 public:
  virtual ~IFmtLinkView() = default;

  // The document node at the root of the view's tree, and the document as
  // the readers and host services know it; null while the view shows none.
  virtual TFmtNode* GetRootNode() = 0;
  virtual IFmtDocument* GetFmtDocument() = 0;
  // The document's own URL, and a URL of the document resolved against it.
  virtual CString GetDocumentUrl() = 0;
  virtual CString ResolveLinkUrl(const char* url) = 0;
  // Asks the host to open the target (label and frame may be null): TRUE
  // when it was asked.
  virtual BOOL NavigateToLink(const char* target, const char* label, const char* frame) = 0;
  // The node the view brings into view once the activation is answered
  // (aligned to the top with the flag).
  virtual void SetScrollTarget(TFmtNode* node, BOOL alignToTop) = 0;
  // The node a label of the document names, or null.
  virtual TFmtNode* FindLabel(const char* name) = 0;
  // The part of the document a change lies in is found from this node: the
  // view's current path moves to it.
  virtual void SetCurrentNode(TFmtNode* node) = 0;
  // The window modal dialogs of a link belong to.
  virtual CWnd* GetDialogParent() = 0;
  // Activates another link (a follow-on) with this view's document and the
  // context given; the answer is the link's own, which the view does not
  // act on.
  virtual int ActivateLink(TFmtLinkNode* link, CDC* dc, UINT modifiers) = 0;
  // Lays the whole document out again and repaints the view.
  virtual void RecomposeAndRedraw() = 0;
};

class TFmtLinkNode : public TFmtFixedSlots<TFmtEltNode> {
  DECLARE_XTYPE(TFmtLinkNode)
 public:
  // An enabled link with an empty list as display and as target.
  TFmtLinkNode();
  // The link takes both nodes over; null leaves the empty list.
  TFmtLinkNode(TFmtNode* display, TFmtNode* target);
  TFmtLinkNode(const TFmtLinkNode& source);
  ~TFmtLinkNode() override;
  TFmtLinkNode& operator=(const TFmtLinkNode&) = delete;

  XObject* Clone() const override;
  TFmtLinkNode* Duplicate() override;

  // What an activation answers the view: the layout changed (the view lays
  // the changed part out again and redraws it), handled, not handled (the
  // view beeps), handled by setting a scroll target.
  enum ActivationResult { kActivationChanged = 0, kActivationHandled = 1, kActivationNotHandled = 2,
                          kActivationScrolled = 3 };
  // The click on the link (modifiers 8 with Ctrl held) or a menu entry's
  // choice: root and document are the view's, the context is one of the
  // view's window, prepared for drawing (null when the view has no
  // window). The base answers handled when the link is enabled.
  virtual int Activate(TFmtNode* root, IFmtDocument* document, IFmtLinkView* view, CDC* dc, UINT modifiers);

  TFmtNode* GetDisplay() const { return m_display; }
  TFmtNode* GetTarget() const { return m_target; }
  BOOL IsEnabled() const { return m_enabled; }
  void SetEnabled(BOOL enabled) { m_enabled = enabled ? TRUE : FALSE; }
  // The address of the source the link was read from when that is not its
  // document (RightsUrl, core/HostServices.h): what its activation runs,
  // fetches or opens is judged with that source's rights. Taken from the
  // reader when the link is made, after its arguments were read
  // (ReadingRightsUrl): of the address its command was read from, the
  // addresses of every macro body and input level from elsewhere that
  // supplied its arguments and the document's own, the one with the fewest
  // rights. A copy keeps it.
  const CString& GetSourceUrl() const { return m_sourceUrl; }
  // The display taken out (the caller owns it); an empty list takes its
  // place.
  TFmtNode* DetachDisplay();
  // The node (null: an empty list) becomes the display; the one there is
  // deleted.
  void SetDisplay(TFmtNode* node) { SetSlot(m_display, node); }
  // Both sides at once, for links made by class name (null: an empty
  // list); a class that shapes its sides (the alternating link) does so
  // here.
  virtual void SetDisplayAndTarget(TFmtNode* display, TFmtNode* target);

  // DOM: display and target are fixed slots. Replacing one puts the new
  // node (inside a new list unless it is a list) in its place; removing
  // one leaves an empty list there. Inserting and appending are refused.
  XDomNode* ReplaceChildImpl(XDomNode* newChild, XDomNode* oldChild) override;
  // "mod-type" is "replace-only".
  const char* GetAttributeValue(const char* name) override;

  TFmtNode* NextChild(TFmtNode* child) override;
  TFmtNode* PreviousChild(TFmtNode* child) override;
  TFmtCompoundNode* GetContentList() override;
  BOOL NoBreakAfter() override;
  BOOL NoBreakBefore() override;
  CString& GetDescription(CString& text) override;
  BOOL GetStatusText(CString& text) override;
  BOOL GetTooltip(CString& text) override;
  BOOL HasStatusText() override { return TRUE; }
  BOOL HasTooltip() override { return TRUE; }
  // A display list is hit only on its items (a link over several lines
  // is not hit between them); any other display by the link's box.
  BOOL HitTest(POINT point) override;
  void GetText(CString& text) override;
  // MathML has no links: the display's MathML.
  void WriteMathML(CString& text, int indent) override;
  TFmtExtent* ComputeExtent(TFmtContext* context) override;
  void Draw(TFmtContext* context) override;
  // The automatic colour the display is drawn in while the colour switch
  // is on: "Links" (kAutoLinks) unless the class says otherwise.
  virtual int GetLinkColorIndex();

 protected:
  // Puts the node into the slot (an empty list for null); the old one is
  // deleted.
  void SetSlot(TFmtNode*& slot, TFmtNode* node);
  // The display becomes the target and the target the display; both stay
  // the link's children.
  void SwapDisplayAndTarget();
  // A side in braces, unless it writes its own (a group read as the
  // display), so that a link reads back as it was read.
  static void WriteSide(TFmtNode* side, CString& text, int& column);
  // The target in braces (an address, a file, a command): as its own LaTeX
  // when that is its plain text and holds nothing TeX reads otherwise, so
  // that it reads back as the same node; else its plain text verbatim,
  // which reads back as the same text.
  void WriteTarget(CString& text, int& column);

 private:
  BOOL m_enabled = TRUE;
  TFmtNode* m_display = nullptr;
  TFmtNode* m_target = nullptr;
  CString m_sourceUrl;
};

// A link whose display is a plain horizontal list of two or more items
// becomes one link per item, so that a line can break between the words of
// its text: the result is a new list of pieces and the link is deleted.
// Blanks, group markers and colour commands stay unlinked pieces; a colour
// command is also repeated before every later linked item, so each piece
// shows in the colour the text asked for. Each linked piece is a copy of
// the link (target and subclass fields) with the always-draw flag. Any
// other link is answered unchanged.
// A long target copied for every word of a long display would grow as
// their product: the copies stop at kSplitCopyFactor times the nodes of the
// link and its display, and the rest of the display stays in one last
// piece. This is the splitting's own bound, linear in what was read; it
// spends nothing of the load's expansion budget, which counts expansion.
constexpr long long kSplitCopyFactor = 64;
TFmtNode* SplitLinkContent(TFmtLinkNode* link);

// A jump to a label of the same document; the target is a sequence node
// holding the label's name.
class TFmtSimpleLabelLinkNode : public TFmtLinkNode {
  DECLARE_XTYPE(TFmtSimpleLabelLinkNode)
 public:
  TFmtSimpleLabelLinkNode() = default;
  TFmtSimpleLabelLinkNode(TFmtNode* display, TFmtNode* labelNode) : TFmtLinkNode(display, labelNode) {}
  TFmtSimpleLabelLinkNode(const TFmtSimpleLabelLinkNode& source) = default;

  XObject* Clone() const override;
  TFmtSimpleLabelLinkNode* Duplicate() override;

  // The label's name: the target's name, or the plain text of a target a
  // DOM edit replaced; empty when there is none.
  CString GetLabelName();
  // Sets the label's node as the scroll target: scrolled; not handled for
  // an empty or unknown label.
  int Activate(TFmtNode* root, IFmtDocument* document, IFmtLinkView* view, CDC* dc, UINT modifiers) override;
  // The command the link was read from (\ref, \eqref, \pageref), written
  // back in its own form; null for a \labelLink.
  void SetCommandName(const char* name) { m_command = name; }
  const char* GetCommandName() override { return m_command; }

  // "#" and the label's name.
  CString& GetDescription(CString& text) override;
  BOOL GetTooltip(CString& text) override;
  void WriteLaTeX(CString& text, int& column) override;

 private:
  const char* m_command = nullptr;  // interned
};

// A link to another document, whose address is the target's plain text,
// optionally at a label of that document and in a named frame.
class TFmtDocumentLinkNode : public TFmtLinkNode {
  DECLARE_XTYPE(TFmtDocumentLinkNode)
 public:
  TFmtDocumentLinkNode() = default;
  TFmtDocumentLinkNode(TFmtNode* display, TFmtNode* target) : TFmtLinkNode(display, target) {}
  TFmtDocumentLinkNode(const TFmtDocumentLinkNode& source);
  ~TFmtDocumentLinkNode() override;

  XObject* Clone() const override;
  TFmtDocumentLinkNode* Duplicate() override;

  // Replaces the label (or frame name) by a sequence node of the interned
  // text; an empty text or null removes it.
  void SetLabel(const char* text);
  void SetFrameName(const char* text);
  // The interned texts, or null when not given.
  const char* GetLabel() const;
  const char* GetFrameName() const;

  // Another document: the host is asked to open it (handled, or not when
  // it cannot). This same document: scrolls to the label when one is given
  // (scrolled, or not handled for a label it does not define), else
  // handled. An empty address is not handled.
  int Activate(TFmtNode* root, IFmtDocument* document, IFmtLinkView* view, CDC* dc, UINT modifiers) override;

  TFmtNode* NextChild(TFmtNode* child) override;
  TFmtNode* PreviousChild(TFmtNode* child) override;
  // "[frame] " when a frame is given, the address, "#label" when a label is.
  CString& GetDescription(CString& text) override;
  BOOL GetTooltip(CString& text) override;
  void WriteLaTeX(CString& text, int& column) override;

 private:
  void SetName(TFmtSequenceNode*& slot, const char* text);

  TFmtSequenceNode* m_frameName = nullptr;
  TFmtSequenceNode* m_label = nullptr;
};
