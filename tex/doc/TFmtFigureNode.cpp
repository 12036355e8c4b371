#include "tex/doc/TFmtFigureNode.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "core/IFmtDocument.h"
#include "core/SymbolTable.h"
#include "core/TextHelpers.h"
#include "core/XDocument.h"
#include "core/XDomTables.h"
#include "core/XType.h"
#include "format/ArgumentReaders.h"
#include "format/CommandTable.h"
#include "format/ControlSequenceTable.h"
#include "format/Primitives.h"
#include "format/TFmtBreakNodes.h"
#include "format/TFmtCompoundNode.h"
#include "format/TFmtContext.h"
#include "format/TFmtControlSequenceNode.h"
#include "format/TFmtGenericArgumentedNode.h"
#include "format/TFmtParagraphNode.h"
#include "format/TFmtVerticalListNode.h"
#include "tex/TTexToken.h"
#include "tex/TTexTokenSource.h"
#include "tex/doc/TFmtDocumentNode.h"

IMPLEMENT_XTYPE(TFmtFigureNode)

namespace {

// While a caption's text is copied for its caption line: a float inside
// the text is copied empty. It stays whole in the caption's argument (read,
// written back, numbered and listed); LaTeX allows no float inside a
// caption, and a full copy would hold the inner float's own caption copy,
// doubling the memory at every level of such a nest.
int g_captionCopies = 0;

TFmtNode* CaptionLineCopy(TFmtNode* text) {
  if (!text) return nullptr;
  struct Copying {
    Copying() { ++g_captionCopies; }
    ~Copying() { --g_captionCopies; }
  } copying;
  return text->Duplicate();
}

bool Is(const char* name, const char* text) { return name && std::strcmp(name, text) == 0; }

void Trim(CString& text) {
  std::string s = static_cast<const char*>(text);
  const size_t first = s.find_first_not_of(" \t\n");
  const size_t last = s.find_last_not_of(" \t\n");
  text = first == std::string::npos ? "" : s.substr(first, last - first + 1).c_str();
}

template <bool kStar, bool kFigure>
TFmtNode* ParseFloat(TFmtControlSequenceNode*, TTexTokenSource* source) {
  TFmtNodePtr<> made(new TFmtFigureNode(kStar, kFigure));
  TFmtNode* result = made->Parse(source);
  if (result == made.get()) made.release();
  return result;
}

// \caption[short]{text}: the generic node stays in the float's body and
// writes the command back; inside a float (in a document) it also numbers
// and lists the float and adds the caption line. The short caption is only
// written back.
TFmtNode* ParseCaption(TFmtControlSequenceNode* node, TTexTokenSource* source) {
  TFmtNode* made = BuildSignatureNode(node, "oa", source);
  auto* caption = CheckedCast<TFmtGenericArgumentedNode>(made);
  IFmtDocument* document = source->GetDocument();
  auto* documentNode = document ? CheckedCast<TFmtDocumentNode>(document->GetDocumentNode()) : nullptr;
  std::vector<XObject*>& floats = source->GetLoadState().GetOpenFloats();
  if (!caption || floats.empty() || !documentNode || caption->GetItemCount() == 0) return made;
  auto* float_ = static_cast<TFmtFigureNode*>(floats.back());
  const bool figure = float_->IsFigure();
  documentNode->StepCounter(figure ? "figure" : "table");
  float_->AddCaption(caption->ItemAt(caption->GetItemCount() - 1), documentNode);
  if (figure)
    documentNode->AddFigure(float_);
  else
    documentNode->AddTable(float_);
  return made;
}

const char* EndName(uint8_t flags) {
  static const char* const kNames[] = {"endtable", "endtable*", "endfigure", "endfigure*"};
  return InternSymbol(kNames[flags & 3]);
}

}  // namespace

void TFmtFigureNode::RegisterType(XType& t) {
  t.Describe({"TFmtFigureNode", "figure", QV_DOM_ELEMENT_NODE, &g_atomTex, &TFmtEltNode::classType,
              &XType::CreateObject<TFmtFigureNode>, &xdom::ToOwnInterface<TFmtFigureNode>,
              &xdom::FromOwnInterface});
}

void RegisterFigurePrimitives() {
  RegisterPrimitive("beginfigure", &ParseFloat<false, true>);
  RegisterPrimitive("beginfigure*", &ParseFloat<true, true>);
  RegisterPrimitive("begintable", &ParseFloat<false, false>);
  RegisterPrimitive("begintable*", &ParseFloat<true, false>);
  const TCommandRow caption = CommandRow("caption", ReadBy(&ParseCaption, "oa"), EmptyRoutine, EmptyRoutine);
  RegisterCommandRows({&caption, 1});
}

TFmtFigureNode::TFmtFigureNode() {
  ReplaceOwnedChild(m_body, new TFmtVerticalListNode);
  NewCaptionParagraph();
}

TFmtFigureNode::TFmtFigureNode(bool starred, bool figure) : TFmtFigureNode() {
  m_floatFlags = uint8_t((starred ? kStarred : 0) | (figure ? kFigure : 0));
}

TFmtFigureNode::TFmtFigureNode(const TFmtFigureNode& source) : TFmtEltNode(source), m_floatFlags(source.m_floatFlags) {
  if (g_captionCopies > 0) {
    ReplaceOwnedChild(m_body, new TFmtVerticalListNode);
    NewCaptionParagraph();
    return;
  }
  m_captions = source.m_captions;
  if (source.m_placement) ReplaceOwnedChild(m_placement, source.m_placement->Duplicate());
  ReplaceOwnedChild(m_body, source.m_body->Duplicate());
  ReplaceOwnedChild(m_caption, source.m_caption->Duplicate());
}

TFmtFigureNode::~TFmtFigureNode() {
  ReplaceOwnedChild<TFmtNode>(m_placement, nullptr);
  ReplaceOwnedChild<TFmtVerticalListNode>(m_body, nullptr);
  ReplaceOwnedChild<TFmtParagraphNode>(m_caption, nullptr);
}

XObject* TFmtFigureNode::Clone() const { return new TFmtFigureNode(*this); }

TFmtFigureNode* TFmtFigureNode::Duplicate() { return static_cast<TFmtFigureNode*>(Clone()); }

// The caption lines are centred and not indented.
void TFmtFigureNode::NewCaptionParagraph() {
  auto* paragraph = new TFmtParagraphNode;
  paragraph->AppendItem(new TFmtControlSequenceNode(InternSymbol("noindent")));
  paragraph->AppendItem(new TFmtControlSequenceNode(InternSymbol("centering")));
  ReplaceOwnedChild(m_caption, paragraph);
}

CString& TFmtFigureNode::GetDescription(CString& text) {
  text = IsFigure() ? "figure environment" : "table environment";
  return text;
}

// ----- Reading -----

TFmtNode* TFmtFigureNode::Parse(TTexTokenSource* source) {
  // Kept to the end of the reading, even if the source shares another
  // load's state by then.
  struct Open {
    std::shared_ptr<TTexLoadState> load;
    ~Open() { load->GetOpenFloats().pop_back(); }
  } open{source->GetSharedLoadState()};
  open.load->GetOpenFloats().push_back(this);
  ReplaceOwnedChild(m_placement, ReadOptionalArgument(source, TRUE));
  ReplaceOwnedChild(m_body, new TFmtVerticalListNode);
  // Each float stops at its own \end: a nested float of the other kind
  // reads up to its own, and an \end of another kind is ordinary material.
  const char* end = EndName(m_floatFlags);
  TTokenHandlers handlers;
  handlers.controlSequence = [end](TTexToken* token, TTexTokenSource*) {
    return token->IsControlSequence(end) ? 0 : 2;
  };
  TFmtNodePtr<> list(new TFmtCompoundNode);
  int stop = kListEndedWithInput;
  static_cast<TFmtCompoundNode*>(list.get())->ParseTokens(source, &stop, &handlers);
  m_body->BuildParagraphs(static_cast<TFmtCompoundNode*>(list.release()));
  return this;
}

// The prefix opens the small size for the whole line and the bold group
// for the word, the number and the colon; the group it opens last holds
// the caption text, and two \egroup close it and the small size.
void TFmtFigureNode::AddCaption(TFmtNode* text, TFmtNode* document) {
  TFmtNode* copy = CaptionLineCopy(text);
  char prefix[128];
  std::snprintf(prefix, sizeof prefix, "\\bgroup\\small\\bgroup\\bf %s \\the%s:\\egroup\\ \\bgroup",
                IsFigure() ? "Figure" : "Table", IsFigure() ? "figure" : "table");
  auto* documentNode = CheckedCast<TFmtDocumentNode>(document);
  TFmtNode* parsed = ParseTeXString(prefix, documentNode);
  TCaptionEntry entry;
  if (parsed) parsed->GetText(entry.prefix);
  if (copy) copy->GetText(entry.text);
  Trim(entry.prefix);
  Trim(entry.text);
  m_captions.push_back(entry);
  if (m_caption->GetItemCount() > 2) m_caption->AppendContent(new TFmtLineBreakNode);
  m_caption->AppendContent(parsed);
  m_caption->AppendContent(copy);
  m_caption->AppendContent(new TFmtControlSequenceNode(InternSymbol("egroup")));
  m_caption->AppendContent(new TFmtControlSequenceNode(InternSymbol("egroup")));
}

// ----- Layout: the caption paragraph joins the body's flow below the
// material for the pass and is taken back after it. It is linked in and
// out as it is (no merging), so the same node comes back. -----

TFmtExtent* TFmtFigureNode::ComputeExtent(TFmtContext* context) {
  TFmtGroupScope group(context);
  m_body->InsertLastItem(m_caption);
  m_body->SetPosition(GetX(), GetY());
  GetExtent() = *m_body->ComputeExtent(context);
  m_body->RemoveItem(m_caption);
  AdoptChildNode(m_caption);
  return &GetExtent();
}

void TFmtFigureNode::Draw(TFmtContext* context) {
  TFmtGroupScope group(context);
  m_body->InsertLastItem(m_caption);
  m_body->SetPosition(GetX(), GetY());
  m_body->Draw(context);
  m_body->RemoveItem(m_caption);
  AdoptChildNode(m_caption);
}

TFmtNode* TFmtFigureNode::NextChild(TFmtNode* child) {
  auto present = [](TFmtNode* node) { return node && !node->IsEmpty() ? node : nullptr; };
  return ChildAfter({present(m_body), present(m_caption), present(m_placement)}, child);
}

TFmtNode* TFmtFigureNode::PreviousChild(TFmtNode* child) {
  auto present = [](TFmtNode* node) { return node && !node->IsEmpty() ? node : nullptr; };
  return ChildAfter({present(m_placement), present(m_caption), present(m_body)}, child);
}

void TFmtFigureNode::GetText(CString& text) {
  TBlockText blocks(text);
  blocks.Add(m_body);
  blocks.Add(m_caption);
}

void TFmtFigureNode::WriteLaTeX(CString& text, int& column) {
  static const char* const kBegins[] = {"\\begin{table}", "\\begin{table*}", "\\begin{figure}",
                                        "\\begin{figure*}"};
  static const char* const kEnds[] = {"\\end{table}", "\\end{table*}", "\\end{figure}", "\\end{figure*}"};
  // A float stands in the text where it was read: no line end around it
  // may be read as a blank.
  EnsureLineStartUnread(text, column);
  text += kBegins[m_floatFlags & 3];
  column += int(std::strlen(kBegins[m_floatFlags & 3]));
  if (m_placement) {
    text += '[';
    ++column;
    m_placement->WriteLaTeX(text, column);
    text += ']';
    ++column;
  }
  text += '\n';
  column = 0;
  m_body->WriteLaTeX(text, column);
  EnsureLineStartUnread(text, column);
  text += kEnds[m_floatFlags & 3];
  column = int(std::strlen(kEnds[m_floatFlags & 3]));
  EnsureLineStartUnread(text, column);
}

const char* TFmtFigureNode::GetAttributeValue(const char* name) {
  if (!Is(name, "figure-type")) return TFmtEltNode::GetAttributeValue(name);
  static const char* const kTypes[] = {"table", "table-star", "figure", "figure-star"};
  return InternSymbol(kTypes[m_floatFlags & 3]);
}

void TFmtFigureNode::SetAttributeValue(const char* name, const char* value) {
  if (Is(name, "figure-type")) return;
  TFmtEltNode::SetAttributeValue(name, value);
}

void TFmtFigureNode::FillAttributeList() {
  TFmtEltNode::FillAttributeList();
  if (XDocument* document = OwnerDocumentImpl()) AddAttributeNode(document->createAttribute("figure-type"));
}
