// Dialog links: links whose activation opens a modal window. An input-box
// link asks the reader for a text and a yes/no link asks a question; both
// store the answer as the run-time value of a control-sequence name (the
// link's variable) in their document and may then activate a follow-on
// link, so a document can ask something and act on the answer. A pop-up
// link shows formatted content (its target) in a small window; the
// footnote mark is one.
//
//   \inputboxLink[follow-on]{\variable}{initial text}{prompt}{title}{display}
//   \yesNoLink[follow-on]{\variable}{question}{title}{display}
//   \popupLink{content}{title}{display}
//
// The dialogs belong to the plug-in, reached through IDialogLinkUi.
#pragma once

#include <functional>

#include "format/TFmtLinkNode.h"

class CWnd;
class IDialogLinkUi;
class IFmtDocument;
class TFmtControlSequenceNode;

// What the three classes share: a title, and for the two that ask, a
// variable, a follow-on link and (input box) a prompt. The children come
// in the order display, target, title, variable, prompt, follow-on link;
// absent ones are passed over.
class TFmtDialogLinkNode : public TFmtLinkNode {
 public:
  // The marker an input box stores when the reader cancels.
  static constexpr const char* kCancelMarker = "!-Cancel-!";

  TFmtDialogLinkNode(const TFmtDialogLinkNode& source);
  ~TFmtDialogLinkNode() override;

  TFmtNode* GetTitle() const { return m_title; }
  TFmtControlSequenceNode* GetVariable() const { return m_variable; }
  TFmtNode* GetPrompt() const { return m_prompt; }
  TFmtLinkNode* GetFollowOn() const { return m_followOn; }
  // The variable's name; null when the link has none.
  const char* GetVariableName() const;

  // Each takes the node over; null keeps (or, for the variable and the
  // follow-on link, makes) the empty default. A variable that is no
  // control sequence and a follow-on that is no link are deleted, as is a
  // node for a slot the class does not have.
  void SetTitle(TFmtNode* node);
  void SetPrompt(TFmtNode* node);
  void SetVariable(TFmtNode* node);
  void SetFollowOn(TFmtNode* node);

  // Activation: the dialog, the answer stored, then the follow-on links.
  // A follow-on that is itself a dialog link is run here in turn, so a
  // chain of any length uses no stack; any other follow-on is handed to
  // the caller's activation. Answers what activation answers for this
  // link (1 handled, 2 not handled).
  // *stored tells whether an answer was stored.
  using FollowOnActivation = std::function<void(TFmtLinkNode* link)>;
  int RunDialog(CWnd* parent, const FollowOnActivation& activate, bool* stored = nullptr);
  // The view's activation: the dialogs belong to the view's window and
  // other follow-on links are activated through the view. Once an answer
  // is stored the view lays the document out again, so every control
  // sequence of the variable shows it; the answer stays "handled".
  int Activate(TFmtNode* root, IFmtDocument* document, IFmtLinkView* view, CDC* dc, UINT modifiers) override;

  TFmtNode* NextChild(TFmtNode* child) override;
  TFmtNode* PreviousChild(TFmtNode* child) override;
  // Every slot takes a new child: display, target, title and prompt inside
  // a list unless it is one; the variable only a control sequence and the
  // follow-on slot only a link. Anything else there is refused with the
  // hierarchy error and nothing changes (the node the caller offered keeps
  // its owner). Removing the variable or the follow-on link leaves none.
  XDomNode* ReplaceChildImpl(XDomNode* newChild, XDomNode* oldChild) override;
  // The title's plain text, or the class's own text when it is empty.
  CString& GetDescription(CString& text) override;
  void WriteLaTeX(CString& text, int& column) override;

 protected:
  enum : unsigned { kHasVariable = 1, kHasPrompt = 2, kHasFollowOn = 4 };
  // The link takes display and target over (null: an empty list).
  explicit TFmtDialogLinkNode(unsigned slots, TFmtNode* display = nullptr, TFmtNode* target = nullptr);

  // The class's command and its description without a title.
  virtual const char* CommandName() const = 0;
  virtual const char* UntitledText() const = 0;
  // How one activation of this link went.
  struct Outcome {
    int result = 2;
    bool followOn = false;  // the follow-on link is to run next
    bool stored = false;    // an answer was stored
  };
  // Shows the class's dialog and stores the answer.
  virtual Outcome Ask(IDialogLinkUi* ui, CWnd* parent) = 0;
  // Stores the answer as the variable's run-time value in the document.
  void StoreAnswer(IFmtDocument* document, const char* answer);

 private:
  unsigned m_slots;
  TFmtNode* m_title = nullptr;                     // owned, never absent
  TFmtControlSequenceNode* m_variable = nullptr;   // owned; null: no variable
  TFmtNode* m_prompt = nullptr;                    // owned; input boxes only
  TFmtLinkNode* m_followOn = nullptr;              // owned; null: none
};

class TFmtInputBoxLinkNode : public TFmtDialogLinkNode {
  DECLARE_XTYPE(TFmtInputBoxLinkNode)
 public:
  TFmtInputBoxLinkNode() : TFmtDialogLinkNode(kHasVariable | kHasPrompt | kHasFollowOn) {}
  // Null arguments keep the defaults.
  TFmtInputBoxLinkNode(TFmtNode* display, TFmtNode* initialText, TFmtNode* variable, TFmtNode* title,
                       TFmtNode* prompt);
  TFmtInputBoxLinkNode(const TFmtInputBoxLinkNode& source) = default;

  XObject* Clone() const override;
  TFmtInputBoxLinkNode* Duplicate() override;

 protected:
  const char* CommandName() const override { return "inputboxLink"; }
  const char* UntitledText() const override { return "Input box dialog link"; }
  Outcome Ask(IDialogLinkUi* ui, CWnd* parent) override;
};

class TFmtYesNoLinkNode : public TFmtDialogLinkNode {
  DECLARE_XTYPE(TFmtYesNoLinkNode)
 public:
  TFmtYesNoLinkNode() : TFmtDialogLinkNode(kHasVariable | kHasFollowOn) {}
  TFmtYesNoLinkNode(TFmtNode* display, TFmtNode* question, TFmtNode* variable, TFmtNode* title);
  TFmtYesNoLinkNode(const TFmtYesNoLinkNode& source) = default;

  XObject* Clone() const override;
  TFmtYesNoLinkNode* Duplicate() override;

 protected:
  const char* CommandName() const override { return "yesNoLink"; }
  const char* UntitledText() const override { return "Yes/no dialog link"; }
  Outcome Ask(IDialogLinkUi* ui, CWnd* parent) override;
};

class TFmtPopupLinkNode : public TFmtDialogLinkNode {
  DECLARE_XTYPE(TFmtPopupLinkNode)
 public:
  TFmtPopupLinkNode() : TFmtDialogLinkNode(0) {}
  TFmtPopupLinkNode(TFmtNode* display, TFmtNode* content, TFmtNode* title);
  TFmtPopupLinkNode(const TFmtPopupLinkNode& source) = default;

  XObject* Clone() const override;
  TFmtPopupLinkNode* Duplicate() override;

 protected:
  const char* CommandName() const override { return "popupLink"; }
  const char* UntitledText() const override { return "Pop-up text dialog link"; }
  Outcome Ask(IDialogLinkUi* ui, CWnd* parent) override;
};

// The commands, one registration each.
void RegisterInputBoxLinkPrimitive();
void RegisterYesNoLinkPrimitive();
void RegisterPopupLinkPrimitive();
// The class records of the three, and their three commands, in order.
void RegisterDialogLinkClasses();
void RegisterDialogLinkPrimitives();
