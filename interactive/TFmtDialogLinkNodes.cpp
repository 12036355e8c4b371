/*
 * Implements links whose activation opens a dialog and may store the answer in the document. The
 * parsers at the end read a command's groups and build a link, and WriteLaTeX writes the groups
 * back in the same order, so the two must change together. Activation runs from Activate into
 * RunDialog, which calls the class's Ask and then walks the chain of follow-on links. Ask reaches
 * the dialogs through one shared IDialogLinkUi pointer, which must be set beforehand or the
 * activation counts as not handled. The base class owns the child slots, and a mask given by each
 * constructor decides which of them may be filled.
 */
#include "interactive/TFmtDialogLinkNodes.h"

#include <cstring>
#include <string>

#include "core/DOMException.h"
#include "core/SymbolTable.h"
#include "core/XDomTables.h"
#include "core/XType.h"
#include "format/ArgumentReaders.h"
#include "format/PopupLink.h"
#include "format/Primitives.h"
#include "format/RuntimeValues.h"
#include "format/TFmtCompoundNode.h"
#include "format/TFmtControlSequenceNode.h"
#include "interactive/DialogLinkUi.h"
#include "tex/TTexTokenSource.h"

IMPLEMENT_XTYPE(TFmtInputBoxLinkNode)
IMPLEMENT_XTYPE(TFmtYesNoLinkNode)
IMPLEMENT_XTYPE(TFmtPopupLinkNode)

namespace {

// Shared by every dialog link and not owned here. While it is null, RunDialog answers "not
// handled" and opens nothing.
IDialogLinkUi* g_ui = nullptr;

CString PlainText(TFmtNode* node) {
  CString text;
  if (node) node->GetText(text);
  return text;
}

// Whether the written group is «{\name}» with blanks after the name: the
// form a link's variable is read from (ReadNameGroup).
bool ReadsAsNameGroup(const char* written) {
  // The first test fails on an empty string, so the second character is read only when there is
  // one.
  if (written[0] != '{' || written[1] != '\\') return false;
  const char* name = written + 2;
  const char* end = name;
  while (*end && *end != ' ' && *end != '\n' && *end != '\t' && *end != '}') ++end;
  const char* close = end;
  while (*close == ' ' || *close == '\n' || *close == '\t') ++close;
  // The closing brace must also end the text: «{\foo }» passes, while «{\foo x}» stops at the x
  // and «{\foo}y» fails on the character after the brace.
  if (close[0] != '}' || close[1] != 0) return false;
  return IsControlWordName(std::string(name, end).c_str());
}

}  // namespace

void SetDialogLinkUi(IDialogLinkUi* ui) { g_ui = ui; }

IDialogLinkUi* GetDialogLinkUi() { return g_ui; }

// ----- The shared part -----

TFmtDialogLinkNode::TFmtDialogLinkNode(unsigned slots, TFmtNode* display, TFmtNode* target)
    : TFmtLinkNode(display, target), m_slots(slots) {
  // The title exists from construction on, so the copy constructor and WriteLaTeX use it without a
  // test. The prompt is made only for a class that has the slot; elsewhere it stays null, and
  // WriteLaTeX then writes no group for it.
  SetTitle(nullptr);
  if (m_slots & kHasPrompt) SetPrompt(nullptr);
}

TFmtDialogLinkNode::TFmtDialogLinkNode(const TFmtDialogLinkNode& source)
    : TFmtLinkNode(source), m_slots(source.m_slots) {
  // The setters take ownership, so each child is duplicated first and the two links share none of
  // these nodes. The slot mask is already copied at this point, which matters because the setters
  // check it.
  SetTitle(source.m_title->Duplicate());
  if (source.m_prompt) SetPrompt(source.m_prompt->Duplicate());
  if (source.m_variable) SetVariable(source.m_variable->Duplicate());
  if (source.m_followOn) SetFollowOn(source.m_followOn->Duplicate());
}

TFmtDialogLinkNode::~TFmtDialogLinkNode() {
  ReplaceOwnedChild<TFmtNode>(m_title, nullptr);
  ReplaceOwnedChild<TFmtControlSequenceNode>(m_variable, nullptr);
  ReplaceOwnedChild<TFmtNode>(m_prompt, nullptr);
  ReplaceOwnedChild<TFmtLinkNode>(m_followOn, nullptr);
}

// A variable with an empty name counts as no variable, so callers have a single null test for both
// cases.
const char* TFmtDialogLinkNode::GetVariableName() const {
  const char* name = m_variable ? m_variable->GetName() : nullptr;
  return name && *name ? name : nullptr;
}

void TFmtDialogLinkNode::SetTitle(TFmtNode* node) { SetSlot(m_title, node); }

void TFmtDialogLinkNode::SetPrompt(TFmtNode* node) {
  // The caller has already given the node away, so a class without a prompt must delete it here.
  if (!(m_slots & kHasPrompt)) return TFmtNode::DeleteNode(node);
  SetSlot(m_prompt, node);
}

void TFmtDialogLinkNode::SetVariable(TFmtNode* node) {
  // A node of the wrong type is deleted through the original pointer, because the cast one is
  // null. The slot is then set to null as well, so a refused node does not leave the earlier
  // variable in place.
  auto* variable = CheckedCast<TFmtControlSequenceNode>(node);
  if (!variable || !(m_slots & kHasVariable)) {
    TFmtNode::DeleteNode(node);
    variable = nullptr;
  }
  ReplaceOwnedChild(m_variable, variable);
}

void TFmtDialogLinkNode::SetFollowOn(TFmtNode* node) {
  auto* link = CheckedCast<TFmtLinkNode>(node);
  if (!link || !(m_slots & kHasFollowOn)) {
    TFmtNode::DeleteNode(node);
    link = nullptr;
  }
  if (link) link->SetFlag(kFlagOptionalArgument, FALSE);
  ReplaceOwnedChild(m_followOn, link);
}

TFmtNode* TFmtDialogLinkNode::NextChild(TFmtNode* child) {
  // A new child slot must be added to this list and, mirrored, to the one in PreviousChild, or the
  // two directions would visit different children.
  return ChildAfter({GetDisplay(), GetTarget(), m_title, m_variable, m_prompt, m_followOn}, child);
}

TFmtNode* TFmtDialogLinkNode::PreviousChild(TFmtNode* child) {
  return ChildAfter({m_followOn, m_prompt, m_variable, m_title, GetTarget(), GetDisplay()}, child);
}

XDomNode* TFmtDialogLinkNode::ReplaceChildImpl(XDomNode* newChild, XDomNode* oldChild) {
  // Display and target belong to the base class, which replaces them itself. All checks for the
  // other slots come before ReplaceSlotChild, so a refused child throws while the link is still
  // unchanged.
  TFmtNode* old = ToFmtNode(GetOuterOf(oldChild));
  if (old && (old == GetDisplay() || old == GetTarget())) return TFmtLinkNode::ReplaceChildImpl(newChild, oldChild);
  TFmtNode* node = newChild ? ToFmtNode(GetOuterOf(newChild)) : nullptr;
  // This type check has to come first: the name check after it uses an unchecked static_cast. A
  // null new child passes both, since removing the variable is allowed.
  if (newChild && old && old == m_variable && !CheckedCast<TFmtControlSequenceNode>(node))
    ThrowDOMException(DOM_HIERARCHY_REQUEST_ERR);
  // The link writes its variable as {\name}: a name the reader would not
  // read back as one control word is refused.
  if (newChild && old && old == m_variable && !IsControlWordName(static_cast<TFmtControlSequenceNode*>(node)->GetName()))
    ThrowDOMException(DOM_INVALID_CHARACTER_ERR);
  if (newChild && old && old == m_followOn && !CheckedCast<TFmtLinkNode>(node))
    ThrowDOMException(DOM_HIERARCHY_REQUEST_ERR);
  // These values number the members in the order in which they are passed at the end of the call
  // below. Reordering one without the other would put a child into the wrong slot.
  enum { kTitleSlot, kVariableSlot, kPromptSlot, kFollowOnSlot };
  return ReplaceSlotChild(
      newChild, oldChild, {2},
      [this](int slot, TFmtNode* node) {
        switch (slot) {
          case kTitleSlot:
          case kPromptSlot: {
            TFmtNode* list = node ? static_cast<TFmtNode*>(MakeCompound(node)) : nullptr;
            // Removing the title or prompt puts an empty list in its place, which keeps the rule
            // that the title is never null.
            ReplaceOwnedChild(slot == kTitleSlot ? m_title : m_prompt, list ? list : new TFmtCompoundNode);
            break;
          }
          case kVariableSlot:
            // The type was checked above, so null here means removal, and there is then nothing to
            // adopt.
            m_variable = CheckedCast<TFmtControlSequenceNode>(node);
            if (m_variable) AdoptChildNode(m_variable);
            break;
          case kFollowOnSlot:
            m_followOn = CheckedCast<TFmtLinkNode>(node);
            if (m_followOn) AdoptChildNode(m_followOn);
            break;
        }
      },
      m_title, m_variable, m_prompt, m_followOn);
}

CString& TFmtDialogLinkNode::GetDescription(CString& text) {
  text = PlainText(m_title);
  if (text.IsEmpty()) text = UntitledText();
  return text;
}

void TFmtDialogLinkNode::WriteLaTeX(CString& text, int& column) {
  const char* command = CommandName();
  text += "\\";
  text += command;
  // Counts the backslash too: \popupLink moves the column by 1 + 9 = 10. The group writers get the
  // column by reference and advance it themselves.
  column += 1 + int(std::strlen(command));
  if (m_followOn) m_followOn->WriteLaTeXOptional(text, column);
  // A link without a variable writes none: its first group is then the
  // target again when read back. A name renamed through the DOM into one
  // that is no control word is not written (it would not read back, and
  // what it holds would be read as TeX).
  const bool variable = IsControlWordName(GetVariableName());
  if (variable) m_variable->WriteLaTeXGroup(text, column);
  // Kept as an offset, not a pointer, because the text may move in memory as it grows.
  const int target = text.GetLength();
  GetTarget()->WriteLaTeXGroup(text, column);
  // Without a variable, a target written as a group of one control word
  // would read back as the variable: it goes in braces of its own.
  if (!variable && ReadsAsNameGroup(static_cast<const char*>(text) + target)) {
    // A target written as «{\foo}» becomes «{{\foo}}», two columns wider. The test looks at the
    // variable and not at the class, so pop-up links get the extra braces as well.
    text.Insert(target, '{');
    text += '}';
    column += 2;
  }
  if (m_prompt) m_prompt->WriteLaTeXGroup(text, column);
  m_title->WriteLaTeXGroup(text, column);
  GetDisplay()->WriteLaTeXGroup(text, column);
}

// Passes the name on untested; both callers return early when GetVariableName gives null.
void TFmtDialogLinkNode::StoreAnswer(IFmtDocument* document, const char* answer) {
  SetRuntimeText(document, GetVariableName(), answer);
}

int TFmtDialogLinkNode::RunDialog(CWnd* parent, const FollowOnActivation& activate, bool* stored) {
  IDialogLinkUi* ui = GetDialogLinkUi();
  // Cleared before the first return, so the caller's flag is defined even when no dialog can be
  // shown.
  if (stored) *stored = false;
  if (!ui) return kActivationNotHandled;
  Outcome step = Ask(ui, parent);
  // The result comes from the first link alone. Later links in the chain can change only the
  // stored flag.
  const int result = step.result;
  TFmtDialogLinkNode* link = this;
  for (;;) {
    // Once true it stays true, even if a later link in the chain stores nothing.
    if (stored && step.stored) *stored = true;
    // The link just asked decides whether its own follow-on runs. For a yes/no link followed by an
    // input box and then a plain link, the loop asks twice and calls activate once; a cancelled
    // input box ends the chain before the plain link.
    TFmtLinkNode* next = step.followOn ? link->m_followOn : nullptr;
    if (!next) break;
    // The shared base class declares no type record of its own, so dynamic_cast tells dialog links
    // from other links.
    auto* dialog = dynamic_cast<TFmtDialogLinkNode*>(next);
    if (!dialog) {
      // An ordinary link ends the chain here, since what follows it is up to its own activation.
      // An empty callback is allowed and drops the link.
      if (activate) activate(next);
      break;
    }
    link = dialog;
    step = link->Ask(ui, parent);
  }
  return result;
}

int TFmtDialogLinkNode::Activate(TFmtNode* root, IFmtDocument* document, IFmtLinkView* view, CDC* dc, UINT) {
  if (!IsEnabled()) return kActivationNotHandled;
  bool stored = false;
  const int result = RunDialog(
      view ? view->GetDialogParent() : nullptr,
      [&](TFmtLinkNode* next) {
        if (view)
          view->ActivateLink(next, dc, 0);
        else
          next->Activate(root, document, nullptr, dc, 0);
      },
      &stored);
  // Done once after the whole chain, so three stored answers cost one new layout. Without a view
  // the answers are stored all the same.
  if (stored && view) view->RecomposeAndRedraw();
  return result;
}

// ----- Input box -----

void TFmtInputBoxLinkNode::RegisterType(XType& t) {
  t.Describe({"TFmtInputBoxLinkNode", "input-box-link", QV_DOM_ELEMENT_NODE, &g_atomTex, &TFmtLinkNode::classType,
              &XType::CreateObject<TFmtInputBoxLinkNode>, &xdom::ToOwnInterface<TFmtInputBoxLinkNode>,
              &xdom::FromOwnInterface});
}

// The initial text goes into the target slot, which is where Ask and WriteLaTeX find it.
TFmtInputBoxLinkNode::TFmtInputBoxLinkNode(TFmtNode* display, TFmtNode* initialText, TFmtNode* variable,
                                           TFmtNode* title, TFmtNode* prompt)
    : TFmtDialogLinkNode(kHasVariable | kHasPrompt | kHasFollowOn, display, initialText) {
  if (variable) SetVariable(variable);
  if (title) SetTitle(title);
  if (prompt) SetPrompt(prompt);
}

XObject* TFmtInputBoxLinkNode::Clone() const { return new TFmtInputBoxLinkNode(*this); }

TFmtInputBoxLinkNode* TFmtInputBoxLinkNode::Duplicate() { return static_cast<TFmtInputBoxLinkNode*>(Clone()); }

TFmtDialogLinkNode::Outcome TFmtInputBoxLinkNode::Ask(IDialogLinkUi* ui, CWnd*) {
  // Without a variable there is nowhere to put an answer, so no dialog opens and the default
  // outcome, 2 for "not handled", is returned.
  if (!GetVariableName()) return {};
  IFmtDocument* document = DocumentOfNode(this);
  // Serves both ways: it goes in as the initial text and comes back as what the reader entered.
  CString answer = PlainText(GetTarget());
  const bool ok = ui->AskText(answer, PlainText(GetPrompt()), PlainText(GetTitle()));
  // Typing the marker text itself has the same effect as cancelling, since the document could not
  // tell the two apart.
  const bool cancelled = !ok || answer == kCancelMarker;
  StoreAnswer(document, cancelled ? kCancelMarker : static_cast<const char*>(answer));
  // A cancel still counts as a stored answer, so the view is laid out again, but it stops the
  // follow-on link.
  return {kActivationHandled, !cancelled, true};
}

// ----- Yes/no -----

void TFmtYesNoLinkNode::RegisterType(XType& t) {
  t.Describe({"TFmtYesNoLinkNode", "yes-no-link", QV_DOM_ELEMENT_NODE, &g_atomTex, &TFmtLinkNode::classType,
              &XType::CreateObject<TFmtYesNoLinkNode>, &xdom::ToOwnInterface<TFmtYesNoLinkNode>,
              &xdom::FromOwnInterface});
}

TFmtYesNoLinkNode::TFmtYesNoLinkNode(TFmtNode* display, TFmtNode* question, TFmtNode* variable, TFmtNode* title)
    : TFmtDialogLinkNode(kHasVariable | kHasFollowOn, display, question) {
  if (variable) SetVariable(variable);
  if (title) SetTitle(title);
}

XObject* TFmtYesNoLinkNode::Clone() const { return new TFmtYesNoLinkNode(*this); }

TFmtYesNoLinkNode* TFmtYesNoLinkNode::Duplicate() { return static_cast<TFmtYesNoLinkNode*>(Clone()); }

TFmtDialogLinkNode::Outcome TFmtYesNoLinkNode::Ask(IDialogLinkUi* ui, CWnd*) {
  if (!GetVariableName()) return {};
  IFmtDocument* document = DocumentOfNode(this);
  const bool yes = ui->AskYesNo(PlainText(GetTarget()), PlainText(GetTitle()));
  StoreAnswer(document, yes ? "YES" : "NO");
  // The follow-on runs after "NO" as well as "YES"; a document that wants to branch has to look at
  // the stored value.
  return {kActivationHandled, true, true};
}

// ----- Pop-up -----

namespace {

// The factory: lower libraries hand the parts (TFmtPopupLinkParts).
XObject* CreatePopupLink(const void* argument) {
  // The argument arrives untyped and must point to a TFmtPopupLinkParts. Null makes a link with
  // default children; otherwise the new link takes the parts over.
  auto* parts = static_cast<const TFmtPopupLinkParts*>(argument);
  if (!parts) return new TFmtPopupLinkNode;
  return new TFmtPopupLinkNode(parts->display, parts->content, parts->title);
}

}  // namespace

void TFmtPopupLinkNode::RegisterType(XType& t) {
  t.Describe({"TFmtPopupLinkNode", "popup-link", QV_DOM_ELEMENT_NODE, &g_atomTex, &TFmtLinkNode::classType,
              &CreatePopupLink, &xdom::ToOwnInterface<TFmtPopupLinkNode>, &xdom::FromOwnInterface});
}

TFmtPopupLinkNode::TFmtPopupLinkNode(TFmtNode* display, TFmtNode* content, TFmtNode* title)
    : TFmtDialogLinkNode(0, display, content) {
  if (title) SetTitle(title);
}

XObject* TFmtPopupLinkNode::Clone() const { return new TFmtPopupLinkNode(*this); }

TFmtPopupLinkNode* TFmtPopupLinkNode::Duplicate() { return static_cast<TFmtPopupLinkNode*>(Clone()); }

TFmtDialogLinkNode::Outcome TFmtPopupLinkNode::Ask(IDialogLinkUi* ui, CWnd* parent) {
  // Hands over the content both as nodes and as plain text. Nothing is stored, so showing a pop-up
  // causes no new layout.
  ui->ShowPopupText(PlainText(GetTitle()), GetTarget(), PlainText(GetTarget()), parent);
  return {kActivationHandled, false, false};
}

// ----- Reading -----

namespace {

// «{\name}»: the variable, read as its own group. Any other start, an
// empty group too, gives every token read back and no variable: the group
// is then the next argument (a link without a variable writes none).
TFmtNode* ReadVariable(TTexTokenSource* source) {
  const char* name = ReadNameGroup(source, false);
  return name ? new TFmtControlSequenceNode(name) : nullptr;
}

// «[link]»: the follow-on link when the brackets hold one link, else
// nothing. The link is activated, never shown, so it is read whole: split
// over its words it would be no single link.
TFmtNode* ReadFollowOn(TTexTokenSource* source) {
  TextSourceScope whole(source);
  TFmtNodePtr<> node(ReadOptionalArgument(source, TRUE));
  // Brackets that hold something other than a link count as no follow-on; what was read is deleted
  // with the smart pointer.
  if (!CheckedCast<TFmtLinkNode>(node.get())) return nullptr;
  return node.release();
}

TFmtNode* ParseInputBoxLink(TFmtControlSequenceNode*, TTexTokenSource* source) {
  // Each group is read in a statement of its own, because C++ does not fix the order in which call
  // arguments are evaluated. In «\inputboxLink{\ans}{Bob}{Name?}{Who}{click}» there is no
  // follow-on, ans is the variable, Bob the initial text and click the display, which is read last
  // but passed first.
  TFmtNodePtr<> followOn(ReadFollowOn(source));
  TFmtNodePtr<> variable(ReadVariable(source));
  TFmtNodePtr<> initial(ReadArgument(source, TRUE));
  TFmtNodePtr<> prompt(ReadArgument(source, TRUE));
  TFmtNodePtr<> title(ReadArgument(source, TRUE));
  TFmtNodePtr<> display(ReadArgument(source, TRUE));
  auto* link = new TFmtInputBoxLinkNode(display.release(), initial.release(), variable.release(), title.release(),
                                        prompt.release());
  // The constructor has no parameter for the follow-on, so it is set afterwards; null leaves the
  // link without one.
  link->SetFollowOn(followOn.release());
  return link;
}

TFmtNode* ParseYesNoLink(TFmtControlSequenceNode*, TTexTokenSource* source) {
  TFmtNodePtr<> followOn(ReadFollowOn(source));
  TFmtNodePtr<> variable(ReadVariable(source));
  TFmtNodePtr<> question(ReadArgument(source, TRUE));
  TFmtNodePtr<> title(ReadArgument(source, TRUE));
  TFmtNodePtr<> display(ReadArgument(source, TRUE));
  auto* link = new TFmtYesNoLinkNode(display.release(), question.release(), variable.release(), title.release());
  link->SetFollowOn(followOn.release());
  return link;
}

TFmtNode* ParsePopupLink(TFmtControlSequenceNode*, TTexTokenSource* source) {
  // Neither a follow-on nor a variable is looked for, so a first group such as «{\foo}» is content
  // here.
  TFmtNodePtr<> content(ReadArgument(source, TRUE));
  TFmtNodePtr<> title(ReadArgument(source, TRUE));
  TFmtNodePtr<> display(ReadArgument(source, TRUE));
  return new TFmtPopupLinkNode(display.release(), content.release(), title.release());
}

}  // namespace

// The three names registered here must equal what CommandName returns in each class, or a written
// link would not be read back as the same kind.
void RegisterInputBoxLinkPrimitive() { RegisterPrimitive("inputboxLink", &ParseInputBoxLink); }

void RegisterYesNoLinkPrimitive() { RegisterPrimitive("yesNoLink", &ParseYesNoLink); }

void RegisterPopupLinkPrimitive() { RegisterPrimitive("popupLink", &ParsePopupLink); }

void RegisterDialogLinkClasses() {
  RegisterTypes({&TFmtInputBoxLinkNode::classType, &TFmtPopupLinkNode::classType, &TFmtYesNoLinkNode::classType});
}

void RegisterDialogLinkPrimitives() {
  RegisterInputBoxLinkPrimitive();
  RegisterPopupLinkPrimitive();
  RegisterYesNoLinkPrimitive();
}
