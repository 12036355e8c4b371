#include "tex/doc/TFmtHeadingNode.h"

#include <cstring>
#include <string>

#include "core/SymbolTable.h"
#include "core/TextHelpers.h"
#include "core/XDocument.h"
#include "core/XDomTables.h"
#include "core/XEnumTable.h"
#include "core/XType.h"
#include "format/ArgumentReaders.h"
#include "format/Primitives.h"
#include "format/TFmtCompoundNode.h"
#include "format/TFmtContext.h"
#include "format/TFmtControlSequenceNode.h"
#include "format/TFmtGlueNode.h"
#include "format/TFmtParagraphNode.h"
#include "format/TFmtSequenceNode.h"
#include "format/TFontFamily.h"
#include "format/TSizedFont.h"
#include "tex/TTexTokenSource.h"
#include "tex/doc/TFmtDocumentNode.h"

IMPLEMENT_XTYPE(TFmtHeadingNode)

namespace {

constexpr const char* kLevelNames[] = {"part",          "chapter",   "section",      "subsection",
                                       "subsubsection", "paragraph", "subparagraph", nullptr};

void FillLevelTable(XEnumTable& table) { table.Fill(kLevelNames); }

XEnumTable g_levelTable(&FillLevelTable);

// By level: the font's size index, whether it is italic rather than bold,
// and the space below as a fraction of the font's height.
struct LevelStyle {
  int sizeIndex;
  bool italic;
  int numerator;
  int denominator;
};
constexpr LevelStyle kStyles[] = {
    {9, false, 1, 1}, {8, false, 2, 3}, {7, false, 1, 3}, {6, false, 1, 6},
    {6, true, 1, 6},  {5, false, 0, 1}, {5, true, 0, 1},
};

bool IsLevel(int level) { return level >= 0 && level < TFmtHeadingNode::kLevelCount; }

bool Is(const char* name, const char* text) { return name && std::strcmp(name, text) == 0; }

void Append(CString& text, int& column, const char* piece) {
  text += piece;
  column += int(std::strlen(piece));
}

TFmtDocumentNode* DocumentOf(TTexTokenSource* source) {
  IFmtDocument* document = source ? source->GetDocument() : nullptr;
  return document ? CheckedCast<TFmtDocumentNode>(document->GetDocumentNode()) : nullptr;
}

void DeleteOwned(TFmtNode*& node) {
  TFmtNode::DeleteNode(node);
  node = nullptr;
}

template <int Level>
TFmtNode* ParseLevel(TFmtControlSequenceNode* node, TTexTokenSource* source) {
  auto* heading = new TFmtHeadingNode(Level);
  const std::string counter = kLevelNames[Level];
  heading->NumberHeading(node, source, counter.c_str(), ("\\the" + counter).c_str());
  return ParseMadeNode(heading, source);
}

// \head{level name}{title}{label}: never numbered, no short title.
TFmtNode* ParseHead(TFmtControlSequenceNode*, TTexTokenSource* source) {
  TFmtNode* levelNode = ReadArgument(source, TRUE);
  CString levelName;
  levelNode->GetText(levelName);
  TFmtNode::DeleteNode(levelNode);
  TFmtNodePtr<TFmtHeadingNode> heading(new TFmtHeadingNode(static_cast<const char*>(levelName)));
  heading->BuildDisplay(ReadArgument(source, TRUE));
  heading->SetLabel(ReadArgument(source, TRUE));
  return heading.release();
}

}  // namespace

void TFmtHeadingNode::RegisterType(XType& t) {
  t.Describe({"TFmtHeadingNode", "heading", QV_DOM_ELEMENT_NODE, &g_atomTex, &TFmtEltNode::classType,
              [](const void*) -> XObject* { return new TFmtHeadingNode(kChapter); },
              &xdom::ToOwnInterface<TFmtHeadingNode>, &xdom::FromOwnInterface});
}

void RegisterHeadingPrimitives() {
  RegisterPrimitive("part", &ParseLevel<TFmtHeadingNode::kPart>);
  RegisterPrimitive("part*", &ParseLevel<TFmtHeadingNode::kPart>);
  RegisterPrimitive("chapter", &ParseLevel<TFmtHeadingNode::kChapter>);
  RegisterPrimitive("chapter*", &ParseLevel<TFmtHeadingNode::kChapter>);
  RegisterPrimitive("section", &ParseLevel<TFmtHeadingNode::kSection>);
  RegisterPrimitive("section*", &ParseLevel<TFmtHeadingNode::kSection>);
  RegisterPrimitive("subsection", &ParseLevel<TFmtHeadingNode::kSubsection>);
  RegisterPrimitive("subsection*", &ParseLevel<TFmtHeadingNode::kSubsection>);
  RegisterPrimitive("subsubsection", &ParseLevel<TFmtHeadingNode::kSubsubsection>);
  RegisterPrimitive("subsubsection*", &ParseLevel<TFmtHeadingNode::kSubsubsection>);
  RegisterPrimitive("paragraph", &ParseLevel<TFmtHeadingNode::kParagraph>);
  RegisterPrimitive("paragraph*", &ParseLevel<TFmtHeadingNode::kParagraph>);
  RegisterPrimitive("subparagraph", &ParseLevel<TFmtHeadingNode::kSubparagraph>);
  RegisterPrimitive("subparagraph*", &ParseLevel<TFmtHeadingNode::kSubparagraph>);
  RegisterPrimitive("head", &ParseHead);
}

TFmtHeadingNode::TFmtHeadingNode(int level) : m_level(level) {
  ReplaceOwnedChild(m_display, new TFmtParagraphNode);
  ReplaceOwnedChild(m_label, static_cast<TFmtNode*>(new TFmtCompoundNode));
  m_number = new TFmtCompoundNode;
  ReplaceOwnedChild(m_shortTitle, static_cast<TFmtNode*>(new TFmtCompoundNode));
}

TFmtHeadingNode::TFmtHeadingNode(const char* levelName)
    : TFmtHeadingNode(g_levelTable.IndexOf(levelName ? InternSymbol(levelName) : nullptr)) {}

TFmtHeadingNode::TFmtHeadingNode(const TFmtHeadingNode& source)
    : TFmtEltNode(source), m_level(source.m_level), m_headingFlags(source.m_headingFlags & kStarred) {
  ReplaceOwnedChild(m_display, source.m_display->Duplicate());
  if (source.NumberItemCount() == 2) {
    m_shownNumber = m_display->ItemAt(0);
    m_quad = m_display->ItemAt(1);
  }
  ReplaceOwnedChild(m_label, source.m_label->Duplicate());
  m_number = source.m_number->Duplicate();
  ReplaceOwnedChild(m_shortTitle, source.m_shortTitle->Duplicate());
}

TFmtHeadingNode::~TFmtHeadingNode() {
  ReplaceOwnedChild<TFmtParagraphNode>(m_display, nullptr);
  ReplaceOwnedChild<TFmtNode>(m_label, nullptr);
  ReplaceOwnedChild<TFmtNode>(m_shortTitle, nullptr);
  TFmtNode::DeleteNode(m_number);
}

XObject* TFmtHeadingNode::Clone() const { return new TFmtHeadingNode(*this); }

TFmtHeadingNode* TFmtHeadingNode::Duplicate() { return static_cast<TFmtHeadingNode*>(Clone()); }

void TFmtHeadingNode::NumberHeading(TFmtControlSequenceNode* node, TTexTokenSource* source, const char* counterName,
                                    const char* theText) {
  const char* name = node ? node->GetName() : nullptr;
  const size_t length = name ? std::strlen(name) : 0;
  if (length > 0 && name[length - 1] == '*') {
    m_headingFlags |= kStarred;
    return;
  }
  TFmtDocumentNode* document = DocumentOf(source);
  if (!document) return;
  document->StepCounter(counterName);
  // LaTeX numbers a heading whose depth (part -1, chapter 0, section 1,
  // ...) is at most secnumdepth.
  if (document->GetCounterValue("secnumdepth") < m_level - 1) return;
  TFmtNode* number = ParseTeXString(theText, document);
  DeleteOwned(m_number);
  m_number = number ? number : new TFmtCompoundNode;
}

TFmtNode* TFmtHeadingNode::Parse(TTexTokenSource* source) {
  SetShortTitle(ReadOptionalArgument(source, TRUE));
  BuildDisplay(ReadArgument(source, TRUE));
  return this;
}

// The title is not kept as a copy of its own beside the display: a copy
// would double every heading nested in the title at each level.
void TFmtHeadingNode::BuildDisplay(TFmtNode* title) {
  auto* display = new TFmtParagraphNode;
  display->AppendContent(title);
  m_shownNumber = m_quad = nullptr;
  if (!IsStarred() && m_number && !m_number->IsEmpty()) {
    m_quad = new TFmtGlueNode(kGlueQuad);
    m_shownNumber = m_number->Duplicate();
    display->PrependItem(m_quad);
    display->PrependItem(m_shownNumber);
  }
  ReplaceOwnedChild(m_display, display);
}

int TFmtHeadingNode::NumberItemCount() const {
  if (!m_shownNumber || !m_display || m_display->GetItemCount() < 2) return 0;
  return m_display->ItemAt(0) == m_shownNumber && m_display->ItemAt(1) == m_quad ? 2 : 0;
}

void TFmtHeadingNode::SetLabel(TFmtNode* node) {
  // Its blanks at both ends are trimmed, as a \label's and a \ref's name
  // are: a reference finds it, and written as a \label it reads back the
  // same.
  CString name;
  if (node) node->GetText(name);
  name.Trim();
  TFmtNode::DeleteNode(node);
  // The name stands in a list, as words do: a word is no DOM child of its
  // own.
  auto* label = new TFmtCompoundNode;
  if (!name.IsEmpty()) label->AppendItem(new TFmtSequenceNode(InternSymbol(name)));
  ReplaceOwnedChild(m_label, static_cast<TFmtNode*>(label));
}

void TFmtHeadingNode::SetShortTitle(TFmtNode* node) {
  ReplaceOwnedChild(m_shortTitle, static_cast<TFmtNode*>(node ? MakeCompound(node) : new TFmtCompoundNode));
}

int TFmtHeadingNode::GetSpaceBelow() {
  if (!IsLevel(m_level)) return 0;
  TSizedFont* font = GetCurrentSizedFont();
  const int h = font ? font->GetHeight() : 0;
  return MulDiv(h, kStyles[m_level].numerator, kStyles[m_level].denominator);
}

const char* TFmtHeadingNode::GetCommandName() { return IsLevel(m_level) ? g_levelTable.GetName(m_level) : nullptr; }

TFmtNode* TFmtHeadingNode::NextChild(TFmtNode* child) {
  return ChildAfter({m_display, m_label, m_shortTitle}, child);
}

TFmtNode* TFmtHeadingNode::PreviousChild(TFmtNode* child) {
  return ChildAfter({m_shortTitle, m_label, m_display}, child);
}

TFmtCompoundNode* TFmtHeadingNode::GetContentList() { return m_display; }

void TFmtHeadingNode::GetText(CString& text) {
  if (m_display) m_display->GetText(text);
}

// The next \label names this heading, with its number as the label's value.
void TFmtHeadingNode::DefineLabelTarget(TFmtContext* context) {
  context->SetLabelTarget(this);
  if (m_number && !m_number->IsEmpty()) context->SetLabelValue(m_number);
  auto* list = CheckedCast<TFmtCompoundNode>(m_label);
  if (auto* label = list ? CheckedCast<TFmtSequenceNode>(list->GetFirstItem()) : nullptr) context->DefineLabel(label);
}

void TFmtHeadingNode::SelectLevelFont(TFmtContext* context) {
  if (!IsLevel(m_level)) return;
  SetCurrentSizeIndex(kStyles[m_level].sizeIndex);
  SetBaseSizeIndex(kStyles[m_level].sizeIndex);
  TFontFamily* table = GetFontTable();
  TFontFamily* family = table ? table->FontForSlot(kStyles[m_level].italic ? kSlotItalic : kSlotBold) : nullptr;
  if (family) family->MakeCurrent(context);
}

TFmtExtent* TFmtHeadingNode::ComputeExtent(TFmtContext* context) {
  DefineLabelTarget(context);
  TFmtGroupScope group(context);
  SelectLevelFont(context);
  m_display->SetPosition(GetX(), GetY());
  GetExtent() = *m_display->ComputeExtent(context);
  return &GetExtent();
}

void TFmtHeadingNode::Draw(TFmtContext* context) {
  DefineLabelTarget(context);
  if (!NeedsDrawing(context)) return;
  TFmtGroupScope group(context);
  SelectLevelFont(context);
  m_display->SetPosition(GetX(), GetY());
  m_display->Draw(context);
}

// The title is written as the display's items after the number: the
// paragraph's own writer would put "\par" inside the braces.
void TFmtHeadingNode::WriteLaTeX(CString& text, int& column) {
  EnsureLineStartUnread(text, column);
  if (IsLevel(m_level)) {
    Append(text, column, "\\");
    Append(text, column, kLevelNames[m_level]);
  }
  if (IsStarred()) Append(text, column, "*");
  if (m_shortTitle && !m_shortTitle->IsEmpty()) m_shortTitle->WriteLaTeXOptional(text, column);
  Append(text, column, "{");
  int skip = NumberItemCount();
  for (TFmtNode* item = m_display->FirstItem(); item; item = m_display->NextItem())
    if (skip-- <= 0) item->WriteLaTeX(text, column);
  Append(text, column, "}");
  // The line end after the group is no blank of the text after it.
  EnsureLineStartUnread(text, column);
  if (m_label && !m_label->IsEmpty()) {
    // The label follows at the start of the next line, and what follows
    // the heading follows it at once: read again, the \label is a command
    // of its own, and the text after it is written right after it, so a
    // line end here would be one more than the next writing has. Its name
    // is written as a \label writes its own, so that it reads back as that
    // \label's name and is written the same way again.
    CString name;
    m_label->GetText(name);
    name.Trim();
    Append(text, column, "\\label{");
    Append(text, column, TeXTextArgument(name));
    Append(text, column, "}");
  }
}

const char* TFmtHeadingNode::GetAttributeValue(const char* name) {
  if (Is(name, "heading-type")) return g_levelTable.GetName(m_level);
  return TFmtEltNode::GetAttributeValue(name);
}

void TFmtHeadingNode::SetAttributeValue(const char* name, const char* value) {
  if (!Is(name, "heading-type")) return TFmtEltNode::SetAttributeValue(name, value);
  m_level = g_levelTable.IndexOf(value ? InternSymbol(value) : nullptr);
}

void TFmtHeadingNode::FillAttributeList() {
  TFmtEltNode::FillAttributeList();
  if (XDocument* document = OwnerDocumentImpl()) AddAttributeNode(document->createAttribute("heading-type"));
}
