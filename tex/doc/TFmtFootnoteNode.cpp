#include "tex/doc/TFmtFootnoteNode.h"

#include <cstring>

#include "core/IFmtDocument.h"
#include "core/SymbolTable.h"
#include "core/XDocument.h"
#include "core/XDomTables.h"
#include "core/XEnumTable.h"
#include "core/XType.h"
#include "format/ArgumentReaders.h"
#include "format/PopupLink.h"
#include "format/Primitives.h"
#include "format/TFmtCharacterNode.h"
#include "format/TFmtCompoundNode.h"
#include "format/TFmtControlSequenceNode.h"
#include "format/TFmtGenericArgumentedNode.h"
#include "format/TFmtParagraphNode.h"
#include "format/TFmtSequenceNode.h"
#include "math/TFmtGroupNode.h"
#include "math/TFmtScriptedNode.h"
#include "tex/TTexTokenSource.h"
#include "tex/doc/TFmtDocumentNode.h"

IMPLEMENT_XTYPE(TFmtFootnoteNode)

namespace {

void FillTypeTable(XEnumTable& table) {
  static const char* const kNames[] = {"standard", "thanks", nullptr};
  table.Fill(kNames);
}

XEnumTable g_typeTable(&FillTypeTable);

bool Is(const char* name, const char* text) { return name && std::strcmp(name, text) == 0; }

// Marks stand in lists, as words do: a word is no DOM child of its own.
TFmtNode* ZeroMark() { return MakeCompound(new TFmtSequenceNode(InternSymbol("0"))); }

// Without an optional mark the footnote counter steps and the mark is
// \thefootnote in the document; without a document the mark is "0". The
// counter steps before the text is read, so that notes are numbered in
// reading order: a note's number comes before those of the notes inside it.
TFmtNode* ReadFootnote(TTexTokenSource* source, int type, bool optional) {
  TFmtNodePtr<> mark(optional ? ReadOptionalArgument(source, TRUE) : nullptr);
  const bool automatic = mark == nullptr;
  IFmtDocument* document = source->GetDocument();
  if (automatic) {
    auto* node = document ? CheckedCast<TFmtDocumentNode>(document->GetDocumentNode()) : nullptr;
    if (node) {
      node->StepCounter("footnote");
      mark.reset(ParseTeXString("\\thefootnote", node));
    } else {
      mark.reset(ZeroMark());
    }
  }
  TFmtNode* text = ReadArgument(source, TRUE);
  auto* footnote = new TFmtFootnoteNode(mark.release(), text, automatic, type);
  if (document) document->AddFootnote(footnote);
  return footnote;
}

TFmtNode* ParseFootnote(TFmtControlSequenceNode*, TTexTokenSource* source) {
  return ReadFootnote(source, TFmtFootnoteNode::kStandard, true);
}

TFmtNode* ParseThanks(TFmtControlSequenceNode*, TTexTokenSource* source) {
  return ReadFootnote(source, TFmtFootnoteNode::kThanks, false);
}

}  // namespace

void TFmtFootnoteNode::RegisterType(XType& t) {
  t.Describe({"TFmtFootnoteNode", "footnote", QV_DOM_ELEMENT_NODE, &g_atomTex, &TFmtEltNode::classType,
              &XType::CreateObject<TFmtFootnoteNode>, &xdom::ToOwnInterface<TFmtFootnoteNode>,
              &xdom::FromOwnInterface});
}

void RegisterFootnotePrimitives() {
  RegisterPrimitive("footnote", &ParseFootnote);
  RegisterPrimitive("thanks", &ParseThanks);
}

TFmtFootnoteNode::TFmtFootnoteNode() {
  ReplaceOwnedChild(m_mark, ZeroMark());
  ReplaceOwnedChild(m_text, new TFmtParagraphNode);
  BuildDisplay();
}

TFmtFootnoteNode::TFmtFootnoteNode(TFmtNode* mark, TFmtNode* text, bool automatic, int type) : TFmtFootnoteNode() {
  m_type = type;
  m_footnoteFlags = automatic ? kAutomatic : 0;
  if (mark) ReplaceOwnedChild(m_mark, static_cast<TFmtNode*>(MakeCompound(mark)));
  if (text) m_text->AppendContent(text);
  if (mark || text) BuildDisplay();
}

// Copies made for a display (a note's text in its pop-up and in the notes
// section, a mark on its face and in its pop-up's title) count their depth
// here. A note inside such a copy shows its mark, without its text and
// without a pop-up of its own: a pop-up would copy its text again inside
// every enclosing note's, twice the size at every level of nesting. A note
// inside that note's mark, one copy further in, shows nothing: marks that
// hold notes would otherwise be copied for each enclosing mark's face and
// title, three times the size at every level. The notes themselves, whole,
// stay where they were read; only the copies shown leave them out.
namespace {
int g_displayCopyDepth = 0;

TFmtNode* CopyForDisplay(TFmtNode* node) {
  if (!node) return nullptr;
  struct Deeper {
    Deeper() { ++g_displayCopyDepth; }
    ~Deeper() { --g_displayCopyDepth; }
  } deeper;
  return node->Duplicate();
}
}  // namespace

TFmtFootnoteNode::TFmtFootnoteNode(const TFmtFootnoteNode& source)
    : TFmtEltNode(source), m_type(source.m_type), m_footnoteFlags(source.m_footnoteFlags) {
  if (g_displayCopyDepth == 0) {
    ReplaceOwnedChild(m_mark, static_cast<TFmtNode*>(source.m_mark->Clone()));
    ReplaceOwnedChild(m_text, source.m_text->Duplicate());
    if (source.m_display)
      ReplaceOwnedChild(m_display, static_cast<TFmtNode*>(source.m_display->Clone()));
    else
      BuildDisplay();
    return;
  }
  ReplaceOwnedChild(m_mark, g_displayCopyDepth == 1 ? CopyForDisplay(source.m_mark) : new TFmtCompoundNode);
  ReplaceOwnedChild(m_text, new TFmtParagraphNode);
  BuildDisplay(false);
}

TFmtNode* TFmtFootnoteNode::GetFootnoteText() { return m_text; }

TFmtNode* TFmtFootnoteNode::DuplicateFootnoteText() { return CopyForDisplay(m_text); }

TFmtNode* TFmtFootnoteNode::DuplicateFootnoteMarker() { return CopyForDisplay(m_mark); }

TFmtFootnoteNode::~TFmtFootnoteNode() {
  ReplaceOwnedChild<TFmtNode>(m_mark, nullptr);
  ReplaceOwnedChild<TFmtNode>(m_display, nullptr);
  ReplaceOwnedChild<TFmtParagraphNode>(m_text, nullptr);
}

XObject* TFmtFootnoteNode::Clone() const { return new TFmtFootnoteNode(*this); }

TFmtFootnoteNode* TFmtFootnoteNode::Duplicate() { return static_cast<TFmtFootnoteNode*>(Clone()); }

CString& TFmtFootnoteNode::GetDescription(CString& text) {
  text = "footnote";
  return text;
}

// The mark is set as the superscript of \vphantom{x}, so it stands at least
// as high as an "x" would raise it. The mark is a pop-up link that shows a
// copy of the note's text under the title "Footnote" and the mark (a plain
// mark while the link class is not registered).
void TFmtFootnoteNode::BuildDisplay(bool withLink) {
  auto* phantom = new TFmtGenericArgumentedNode(InternSymbol("vphantom"));
  phantom->AddArgument(new TFmtCharacterNode('x'));
  auto* box = new TFmtGenericArgumentedNode(InternSymbol("mbox"));
  box->AddArgument(withLink ? MarkLink() : CopyForDisplay(m_mark));
  auto* formula = new TFmtMathNode;
  formula->AppendItem(new TFmtScriptedNode(phantom, nullptr, box));
  ReplaceOwnedChild(m_display, static_cast<TFmtNode*>(formula));
}

TFmtNode* TFmtFootnoteNode::MarkLink() {
  TFmtNodePtr<> display(CopyForDisplay(m_mark));
  TFmtNodePtr<> content(DuplicateFootnoteText());
  auto* title = new TFmtCompoundNode;
  title->AppendItem(new TFmtSequenceNode(InternSymbol("Footnote ")));
  title->AppendItem(CopyForDisplay(m_mark));
  TFmtNodePtr<> titlePtr(title);
  TFmtPopupLinkParts parts{display.get(), content.get(), titlePtr.get()};
  if (TFmtNode* link = MakePopupLink(parts)) {
    display.release();
    content.release();
    titlePtr.release();
    return link;
  }
  return display.release();
}

TFmtExtent* TFmtFootnoteNode::ComputeExtent(TFmtContext* context) {
  if (!m_display) BuildDisplay();
  m_display->SetPosition(GetX(), GetY());
  GetExtent() = *m_display->ComputeExtent(context);
  return &GetExtent();
}

void TFmtFootnoteNode::Draw(TFmtContext* context) {
  if (!m_display) return;
  m_display->SetPosition(GetX(), GetY());
  m_display->Draw(context);
}

TFmtNode* TFmtFootnoteNode::NextChild(TFmtNode* child) {
  return ChildAfter({m_mark, m_text, m_display}, child);
}

TFmtNode* TFmtFootnoteNode::PreviousChild(TFmtNode* child) {
  return ChildAfter({m_display, m_text, m_mark}, child);
}

TFmtCompoundNode* TFmtFootnoteNode::GetContentList() { return CheckedCast<TFmtCompoundNode>(m_display); }

// The note's text follows its mark, after a blank: the printed page shows
// it in the footnote section, and a copy or a search of the text must not
// lose it.
void TFmtFootnoteNode::GetText(CString& text) {
  if (m_mark) m_mark->GetText(text);
  if (!m_text) return;
  const int before = text.GetLength();
  text += ' ';
  m_text->GetText(text);
  if (text.GetLength() == before + 1) text.Delete(before);
}

// The text is written as the paragraph's items: the paragraph's own writer
// would put "\par" inside the braces.
void TFmtFootnoteNode::WriteLaTeX(CString& text, int& column) {
  text += "%%\n";
  column = 0;
  if (m_type == kStandard) {
    text += "\\footnote";
    column += 9;
    if (!IsAutomatic()) {
      text += '[';
      ++column;
      m_mark->WriteLaTeX(text, column);
      text += ']';
      ++column;
    }
  } else if (m_type == kThanks) {
    text += "\\thanks";
    column += 7;
  }
  text += '{';
  ++column;
  m_text->TFmtCompoundNode::WriteLaTeX(text, column);
  text += '}';
  ++column;
}

const char* TFmtFootnoteNode::GetAttributeValue(const char* name) {
  if (Is(name, "footnote-type")) return g_typeTable.GetName(m_type);
  return TFmtEltNode::GetAttributeValue(name);
}

void TFmtFootnoteNode::SetAttributeValue(const char* name, const char* value) {
  if (!Is(name, "footnote-type")) return TFmtEltNode::SetAttributeValue(name, value);
  m_type = g_typeTable.IndexOf(value ? InternSymbol(value) : nullptr);
}

void TFmtFootnoteNode::FillAttributeList() {
  TFmtEltNode::FillAttributeList();
  if (XDocument* document = OwnerDocumentImpl()) AddAttributeNode(document->createAttribute("footnote-type"));
}
