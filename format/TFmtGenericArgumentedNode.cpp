#include "format/TFmtGenericArgumentedNode.h"

#include <cstring>
#include <iterator>

#include "core/Property.h"
#include "core/ReservedNames.h"
#include "core/SymbolTable.h"
#include "core/TextHelpers.h"
#include "core/XDomTables.h"
#include "core/DOMException.h"
#include "core/XTextData.h"
#include "core/XType.h"
#include "format/CommandTable.h"
#include "format/ControlSequenceTable.h"
#include "format/FmtColors.h"
#include "format/MathMLOutput.h"
#include "format/TFmtCompoundNode.h"
#include "format/TFmtContext.h"
#include "format/TFmtControlSequenceNode.h"
#include "format/TFmtSequenceNode.h"
#include "format/TSizedFont.h"

IMPLEMENT_XTYPE(TFmtGenericArgumentedNode)

namespace {

bool Is(const char* name, const char* text) { return name && std::strcmp(name, text) == 0; }

bool HasFlag(const char* name, const char* key) {
  auto* flag = name && key ? dynamic_cast<TBooleanProperty*>(::GetSymbolProperty(name, key)) : nullptr;
  return flag && flag->m_flag;
}

void Append(CString& text, int& column, const char* piece) {
  text += piece;
  column += int(std::strlen(piece));
}

const char* NoBlankKey() { return InternSymbol("_NOBLANKAFTER"); }

bool EndsWithLetter(const CString& text) {
  const int length = text.GetLength();
  if (length == 0) return false;
  const char last = text[length - 1];
  return (last >= 'a' && last <= 'z') || (last >= 'A' && last <= 'Z');
}

// The control symbol of an accent whose formula name LaTeX refuses in
// text; null for other commands.
const char* TextAccentSymbol(const char* name) {
  if (Is(name, "hat")) return "^";
  if (Is(name, "tilde")) return "~";
  if (Is(name, "dot")) return ".";
  return nullptr;
}

const char* GenArgcKey() { return InternSymbol("GenArgc"); }
const char* GenOptKey() { return InternSymbol("GenOpt"); }

// A node made by name through the registry or the DOM has one empty list
// per required argument of its command.
XObject* CreateGeneric(const void* name) {
  auto* node = new TFmtGenericArgumentedNode(name ? InternSymbol(static_cast<const char*>(name)) : nullptr);
  const char* interned = node->NodeNameImpl();
  auto* required = interned ? dynamic_cast<TIntegerProperty*>(::GetSymbolProperty(interned, GenArgcKey())) : nullptr;
  for (int i = 0; required && i < required->m_value; ++i) node->AddArgument(nullptr);
  return node;
}

}  // namespace

void TFmtGenericArgumentedNode::RegisterType(XType& t) {
  t.Describe({"TFmtGenericArgumentedNode", "argumented", QV_DOM_ELEMENT_NODE, &g_atomTex,
              &TFmtElementNode::classType, &CreateGeneric, &xdom::ToOwnInterface<TFmtGenericArgumentedNode>,
              &xdom::FromOwnInterface, XType::kTakesName});
}

TFmtGenericArgumentedNode::TFmtGenericArgumentedNode(const char* name) {
  if (!name) return;
  SetNodeName(name);
  if (HasFlag(name, g_symALWAYSDRAW)) SetFlag(kFlagAlwaysDraw, TRUE);
}

TFmtGenericArgumentedNode::TFmtGenericArgumentedNode(const TFmtGenericArgumentedNode& source)
    : TFmtElementNode(source),
      m_writeLimit(source.m_writeLimit),
      m_firstGenerated(source.m_firstGenerated),
      m_readInText(source.m_readInText),
      m_bareArguments(source.m_bareArguments) {}

void TFmtGenericArgumentedNode::MarkLastArgumentBare() {
  const int last = GetItemCount() - 1;
  if (last >= 0 && last < 32) m_bareArguments |= uint32_t(1) << last;
}

XObject* TFmtGenericArgumentedNode::Clone() const { return new TFmtGenericArgumentedNode(*this); }

TFmtGenericArgumentedNode* TFmtGenericArgumentedNode::Duplicate() {
  return static_cast<TFmtGenericArgumentedNode*>(Clone());
}

TFmtNode* TFmtGenericArgumentedNode::AddArgument(TFmtNode* argument) {
  return AppendItem(argument ? argument : new TFmtCompoundNode);
}

TFmtNode* TFmtGenericArgumentedNode::AddGeneratedArgument(TFmtNode* argument) {
  const int count = GetItemCount();
  if (m_writeLimit < 0 || m_writeLimit > count) m_writeLimit = count;
  return AddArgument(argument);
}

int TFmtGenericArgumentedNode::GetGeneratedStart() {
  const int count = GetItemCount();
  return m_writeLimit >= 0 && m_writeLimit < count ? m_writeLimit : count;
}

void TFmtGenericArgumentedNode::RemoveGeneratedArguments() {
  const int start = GetGeneratedStart();
  while (GetItemCount() > start) DeleteChildNode(RemoveLastItem());
  m_writeLimit = -1;
}

namespace {

int IndexOfItem(TFmtElementNode* element, TFmtNode* node) {
  for (int i = 0; i < element->GetItemCount(); ++i)
    if (element->ItemAt(i) == node) return i;
  return -1;
}

}  // namespace

TFmtNode* TFmtGenericArgumentedNode::SourceInsertionPoint(TFmtNode* ref) {
  const int start = GetGeneratedStart();
  if (start >= GetItemCount()) return ref;
  const int at = ref ? IndexOfItem(this, ref) : GetItemCount();
  if (at >= 0 && at <= start) return ref;
  return ItemAt(start);
}

TFmtNode* TFmtGenericArgumentedNode::FormattedChildOrEmpty(XDomNode* child) {
  // The text of one word, character or glue (what such a node hands out as
  // its interface) stands for that node: it becomes the argument.
  TFmtNode* node = child ? ToFmtNode(GetOuterOf(child)) : nullptr;
  auto* text = node ? nullptr : CheckedCast<XTextData>(child);
  if (text && GetOuterOf(text) == text && text->GetPartCount() > 0) {
    // A text of several parts (a run of words and blanks) becomes one
    // argument, a list holding its parts, and stays their text there. The
    // caller has taken the text from its old place already: the argument
    // is now the only owner of its parts.
    for (XCharacterData* part = text->FirstPart(); part; part = text->NextPart())
      CheckRoomFor(ToFmtNode(GetOuterOf(part)), 2);
    auto* list = new TFmtCompoundNode;
    list->InsertBeforeImpl(text, nullptr);
    return list;
  }
  if (!node) return new TFmtCompoundNode;
  // The tree stays within the depth its recursive walks can take.
  CheckRoomFor(node);
  return node;
}

XDomNode* TFmtGenericArgumentedNode::InsertBeforeImpl(XDomNode* newChild, XDomNode* refChild) {
  TFmtNode* ref = refChild ? ToFmtNode(GetOuterOf(refChild)) : nullptr;
  if (refChild && !HoldsItem(ref)) ThrowDOMException(DOM_NOT_FOUND_ERR);
  TFmtNode* node = FormattedChildOrEmpty(newChild);
  // Nodes inside a transparent item are not this node's arguments.
  const bool own = !ref || IndexOfItem(this, ref) >= 0;
  if (own) {
    ref = SourceInsertionPoint(ref);
    if (m_writeLimit >= 0 && m_writeLimit < GetItemCount()) ++m_writeLimit;
    if (m_firstGenerated && ref == ItemAt(0)) m_firstGenerated = 0;
  }
  if (ref)
    InsertItemBefore(ref, node);
  else
    AppendItem(node);
  return newChild;
}

XDomNode* TFmtGenericArgumentedNode::ReplaceChildImpl(XDomNode* newChild, XDomNode* oldChild) {
  TFmtNode* old = oldChild ? ToFmtNode(GetOuterOf(oldChild)) : nullptr;
  if (!old || !HoldsItem(old)) ThrowDOMException(DOM_NOT_FOUND_ERR);
  InsertItemBefore(old, FormattedChildOrEmpty(newChild));
  if (old == ItemAt(1) && m_firstGenerated) m_firstGenerated = 0;
  RemoveItem(old);
  return oldChild;
}

XDomNode* TFmtGenericArgumentedNode::RemoveChildImpl(XDomNode* oldChild) {
  const char* type = getAttribute("mod-type");
  if (type && std::strcmp(type, "replace-only") == 0) return ReplaceChildImpl(nullptr, oldChild);
  TFmtNode* old = oldChild ? ToFmtNode(GetOuterOf(oldChild)) : nullptr;
  const int at = old ? IndexOfItem(this, old) : -1;
  XDomNode* removed = TFmtElementNode::RemoveChildImpl(oldChild);
  if (at == 0) m_firstGenerated = 0;
  if (at >= 0 && m_writeLimit > at) --m_writeLimit;
  return removed;
}

XDomNode* TFmtGenericArgumentedNode::AppendChildImpl(XDomNode* newChild) { return InsertBeforeImpl(newChild, nullptr); }

const char* TFmtGenericArgumentedNode::GetAttributeValue(const char* name) {
  if (name && std::strcmp(name, "mod-type") == 0) {
    const char* command = NodeNameImpl();
    auto* optional = command ? dynamic_cast<TBooleanProperty*>(::GetSymbolProperty(command, GenOptKey())) : nullptr;
    return InternSymbol(optional && optional->m_flag == 0 ? "replace-only" : "read-write");
  }
  return TFmtElementNode::GetAttributeValue(name);
}

BOOL TFmtGenericArgumentedNode::GetStatusText(CString& text) {
  const char* name = NodeNameImpl();
  TFmtNode* source = nullptr;
  if (Is(name, "statusLineAction"))
    source = ItemAt(0);
  else if (Is(name, "tipStatusAction"))
    source = ItemAt(2);
  else
    return FALSE;
  if (source) source->GetText(text);
  return TRUE;
}

BOOL TFmtGenericArgumentedNode::GetTooltip(CString& text) {
  const char* name = NodeNameImpl();
  if (!Is(name, "toolTipAction") && !Is(name, "tipStatusAction")) return FALSE;
  if (TFmtNode* source = ItemAt(0)) source->GetText(text);
  return TRUE;
}

BOOL TFmtGenericArgumentedNode::HasStatusText() {
  const char* name = NodeNameImpl();
  return Is(name, "statusLineAction") || Is(name, "tipStatusAction");
}

BOOL TFmtGenericArgumentedNode::HasTooltip() {
  const char* name = NodeNameImpl();
  return Is(name, "toolTipAction") || Is(name, "tipStatusAction");
}

CString& TFmtGenericArgumentedNode::GetDescription(CString& text) {
  text.Empty();
  text += "\\";
  text += NodeNameImpl();
  text += " expression";
  return text;
}

BOOL TFmtGenericArgumentedNode::GoesAnywhere() { return HasFlag(NodeNameImpl(), g_symGOESANYWHERE); }

BOOL TFmtGenericArgumentedNode::IsBlockLevel() { return HasFlag(NodeNameImpl(), g_symVERTICALLIST); }

// The command and its arguments, each in braces; an argument that was
// optional in the source (and every argument of \item) in brackets; a
// picture point as «(x,y)», the form it is read in. \verb
// writes its text between a delimiter the text does not contain.
namespace {

// \let's two nodes, written as its reader reads them back: the name and a
// control sequence bare (the second is read as the next token), a brace the
// second stood for bare too (the token it was read as); other material
// after "=", which reads an argument, in braces.
void WriteLet(TFmtNode* name, TFmtNode* value, CString& text, int& column) {
  Append(text, column, "\\let");
  if (CheckedCast<TFmtControlSequenceNode>(name)) {
    name->WriteLaTeX(text, column);
  } else {
    Append(text, column, "{");
    name->WriteLaTeX(text, column);
    Append(text, column, "}");
  }
  if (value->IsCharacter('{') || value->IsCharacter('}')) {
    Append(text, column, value->IsCharacter('{') ? "{" : "}");
  } else if (CheckedCast<TFmtControlSequenceNode>(value)) {
    if (EndsWithLetter(text)) Append(text, column, " ");
    value->WriteLaTeX(text, column);
  } else {
    Append(text, column, "={");
    value->WriteLaTeX(text, column);
    Append(text, column, "}");
  }
}

}  // namespace

void TFmtGenericArgumentedNode::WriteLaTeX(CString& text, int& column) {
  const char* name = NodeNameImpl();
  if (Is(name, "let") && GetItemCount() == 2) return WriteLet(ItemAt(0), ItemAt(1), text, column);
  if (Is(name, "verb")) {
    // The text as it stands: a word's writer would break a long text of
    // several words into lines, and a line end ends a \verb.
    CString inner;
    int innerColumn = 0;
    if (auto* sequence = CheckedCast<TFmtSequenceNode>(ItemAt(0))) {
      inner = sequence->GetSequenceText() ? sequence->GetSequenceText() : "";
      innerColumn = inner.GetLength();
    } else if (TFmtNode* argument = ItemAt(0)) {
      argument->WriteLaTeX(inner, innerColumn);
    }
    const char delimiter = std::strchr(inner, '\n') ? 0 : PickVerbDelimiter(inner);
    if (delimiter) {
      Append(text, column, "\\verb");
      text += delimiter;
      text += inner;
      text += delimiter;
      column += innerColumn + 2;
    } else {
      // Every delimiter occurs in the text, or a line end that would end
      // a \verb: it is written in pieces, or as lines.
      WriteVerbatim(inner, text, column, FALSE);
    }
    return;
  }
  if (!WriteEnvironmentCommand(name, text, column)) {
    Append(text, column, "\\");
    if (name == g_symACUTE)
      Append(text, column, "'");
    else if (name == g_symGRAVE)
      Append(text, column, "`");
    else if (name == g_symOVERBARACCENT)
      Append(text, column, "=");
    else if (const char* symbol = m_readInText ? TextAccentSymbol(name) : nullptr)
      Append(text, column, symbol);
    else
      Append(text, column, name ? name : "");
  }
  const bool item = Is(name, "item");
  int written = 0;
  int first = 0;
  // \hbox to 100pt{x}: the keyword and the dimension are written bare.
  if (Is(name, "hbox") && GetItemCount() == 3 && CheckedCast<TFmtSequenceNode>(ItemAt(0))) {
    for (; first < 2; ++first, ++written) {
      Append(text, column, " ");
      ItemAt(first)->WriteLaTeX(text, column);
    }
  }
  if (first == 0 && m_firstGenerated && GetItemCount() > 0) first = written = 1;
  for (int i = first; i < GetItemCount() && written != m_writeLimit; ++i, ++written) {
    TFmtNode* argument = ItemAt(i);
    // A label's name is its text, written so that it reads back as the
    // same name (its characters are no TeX of their own).
    auto* sequence = (Is(name, "label") || Is(name, "linkTarget")) ? CheckedCast<TFmtSequenceNode>(argument) : nullptr;
    if (sequence) {
      const CString label = TeXTextArgument(sequence->GetSequenceText());
      Append(text, column, "{");
      Append(text, column, label);
      Append(text, column, "}");
      continue;
    }
    if (argument->WritesOwnDelimiters()) {
      argument->WriteLaTeX(text, column);
      continue;
    }
    if (i < 32 && (m_bareArguments >> i & 1) && CheckedCast<TFmtSequenceNode>(argument)) {
      // A number's reader reads no braces: in them it would read none, and
      // the braced text would follow as material.
      if (EndsWithLetter(text)) Append(text, column, " ");
      argument->WriteLaTeX(text, column);
      continue;
    }
    const bool bracket = item || (argument->GetFlags() & kFlagOptionalArgument);
    Append(text, column, bracket ? "[" : "{");
    argument->WriteLaTeX(text, column);
    Append(text, column, bracket ? "]" : "}");
  }
  // A blank ends a control word the next text could run on with; after a
  // closing brace or bracket it would be read as a space of its own.
  if (EndsWithLetter(text) && !HasFlag(name, NoBlankKey())) Append(text, column, " ");
}

namespace {

// Commands that set something up and show nothing of their arguments: the
// text holds no label, counter, length or colour names. (Commands whose
// drawing is empty are found by their routine.)
const char* const kUnshownArgumentNames[] = {
    "addtolength", "backgroundcolor", "backgroundimage", "bibfile",     "color",      "hphantom",  "index",
    "label",       "linkTarget",      "newlength",       "pagecolor",   "phantom",    "setlength", "usecounter",
    "vphantom",    "windowTitle",
};

// The first argument a command shows in the text; past the count for none.
int FirstShownArgument(const char* name, int count) {
  if (!name || FindDrawRoutine(name) == &EmptyRoutine) return count;
  for (const char* unshown : kUnshownArgumentNames)
    if (Is(name, unshown)) return count;
  // The colour boxes show their material, not the colours they name.
  if (Is(name, "colorbox")) return 1;
  if (Is(name, "fcolorbox")) return 2;
  return 0;
}

}  // namespace

void TFmtGenericArgumentedNode::GetText(CString& text) {
  const char* name = NodeNameImpl();
  const int first = FirstShownArgument(name, GetItemCount());
  if (first >= GetItemCount()) return;
  // A citation shows its link once layout has made it.
  if (Is(name, "cite") && m_writeLimit >= 0 && m_writeLimit < GetItemCount()) {
    ItemAt(m_writeLimit)->GetText(text);
    return;
  }
  CString collected;
  for (int i = first; i < GetItemCount(); ++i) ItemAt(i)->GetText(collected);
  const bool lower = Is(name, "lowercase");
  if (lower || Is(name, "uppercase"))
    for (int i = 0; i < collected.GetLength(); ++i) {
      const int c = static_cast<unsigned char>(collected[i]);
      collected.SetAt(i, char(lower ? Windows1252ToLower(c) : Windows1252ToUpper(c)));
    }
  text += collected;
  // A list item's label stands apart from the item's text.
  if (Is(name, "item") && !collected.IsEmpty()) text += ' ';
}

TFmtExtent* TFmtGenericArgumentedNode::ComputeExtent(TFmtContext* context) {
  GetExtent().Set(0, 0, 0);
  const char* name = NodeNameImpl();
  if (TExtentDrawRoutine routine = FindExtentRoutine(name)) {
    routine(this, GetItemCount(), context);
    return &GetExtent();
  }
  TSizedFont* font = GetCurrentSizedFont();
  if (font && name)
    GetExtent().Set(font->GetAscent(), font->GetDescent(), context->GetTextExtent(name, int(std::strlen(name))).cx);
  return &GetExtent();
}

void TFmtGenericArgumentedNode::Draw(TFmtContext* context) {
  if (!NeedsDrawing(context)) return;
  const char* name = NodeNameImpl();
  if (TExtentDrawRoutine routine = FindDrawRoutine(name)) {
    routine(this, GetItemCount(), context);
    return;
  }
  if (!name) return;
  const COLORREF saved = context->GetTextColor();
  context->SetTextColor(IsAutoColoring(context) ? RGB(255, 0, 0) : RGB(0, 0, 0));
  context->TextOut(GetX(), GetY(), name, int(std::strlen(name)));
  context->SetTextColor(saved);
}

void RegisterArgumentedCommands() {
  for (const char* name :
       {"color", "colorbox", "lowercase", "maketitle", "statusLineAction", "tipStatusAction", "toolTipAction",
        "uppercase"})
    InternSymbol(name);
}

void RegisterArgumentedCommand(const char* text, int required, int optional, const std::source_location& where) {
  const char* name = InternSymbol(text);
  ::SetSymbolProperty(name, GenArgcKey(), new TIntegerProperty(required));
  // The count of optional arguments; the property's presence marks the
  // name as an argumented command.
  auto* count = new TBooleanProperty;
  count->m_flag = optional;
  ::SetSymbolProperty(name, GenOptKey(), count);
  TFmtGenericArgumentedNode::classType.RegisterName(name);
  RecordCommandRegistration(name, TCommandPart::kArguments, where);
}

void TFmtGenericArgumentedNode::ResetLayout() {
  GetExtent().Set(0, 0, 0);
  for (int i = 0; i < GetItemCount(); ++i) ItemAt(i)->ResetLayout();
}

void SetWrittenWithoutBlank(const char* name) {
  if (name) ::SetSymbolProperty(name, NoBlankKey(), new TBooleanProperty(TRUE));
}

namespace {

// NODE as a command of NAME, else null.
TFmtGenericArgumentedNode* CommandNamed(TFmtNode* node, const char* name) {
  auto* command = CheckedCast<TFmtGenericArgumentedNode>(node);
  return command && command->GetCommandName() == name ? command : nullptr;
}

// The word of NODE when NODE is a \verb of one word, else null.
TFmtSequenceNode* VerbatimWord(TFmtNode* node) {
  TFmtGenericArgumentedNode* verb = CommandNamed(node, g_sym_verb);
  return verb && verb->GetItemCount() == 1 ? CheckedCast<TFmtSequenceNode>(verb->ItemAt(0)) : nullptr;
}

}  // namespace

TFmtSequenceNode* ShownCharacterCodes(TFmtNode* node) {
  TFmtSequenceNode* word = VerbatimWord(node);
  return word && (word->GetFlags() & TFmtSequenceNode::kCharacterCodes) ? word : nullptr;
}

TFmtSequenceNode* RedFrameVerbatim(TFmtNode* node) {
  auto* frame = CheckedCast<TFmtCompoundNode>(node);
  if (!frame || frame->GetItemCount() != 2 || !CommandNamed(frame->ItemAt(0), g_sym_color)) return nullptr;
  return VerbatimWord(frame->ItemAt(1));
}

// The form its command's row names (CommandTable.h); a command without one
// writes a placeholder.
void TFmtGenericArgumentedNode::WriteMathML(CString& text, int indent) {
  // The codes of characters nothing else shows (a MathML token's text read
  // from elsewhere) write the characters themselves.
  if (TFmtSequenceNode* codes = ShownCharacterCodes(this)) {
    CString plain;
    {
      MathMLTokenTextScope scope;
      codes->GetText(plain);
    }
    WriteMathMLNewLine(text, indent);
    WriteMathMLTextLeaf(text, "mi", plain);
    return;
  }
  if (const TMathMLForm* form = FindMathMLForm(GetCommandName())) {
    form->write(this, *form, text, indent);
    return;
  }
  WriteMathMLNewLine(text, indent);
  WriteMathMLLeaf(text, "mi", "GENERIC");
}
