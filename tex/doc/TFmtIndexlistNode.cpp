#include "tex/doc/TFmtIndexlistNode.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_set>

#include "core/SymbolTable.h"
#include "core/TextHelpers.h"
#include "core/XDocument.h"
#include "core/XDomTables.h"
#include "core/XType.h"
#include "format/ArgumentReaders.h"
#include "format/Primitives.h"
#include "format/TFmtCompoundNode.h"
#include "format/TFmtContext.h"
#include "format/TFmtLinkNode.h"
#include "format/TFmtParagraphNode.h"
#include "format/TFmtSequenceNode.h"
#include "format/TFmtVerticalListNode.h"
#include "tex/doc/TFmtDocumentNode.h"
#include "tex/doc/TFmtFigureNode.h"

IMPLEMENT_XTYPE(TFmtIndexlistNode)

namespace {

// Set while a list builds its title and entries: the parses run the
// document's macros, and a list that one of them makes is never built, so
// no macro can make the layout build lists inside lists without end.
int g_building = 0;

struct BuildingScope {
  BuildingScope() { ++g_building; }
  ~BuildingScope() { --g_building; }
};

template <int Kind>
TFmtNode* ParseIndexList(TFmtControlSequenceNode*, TTexTokenSource*) {
  auto* list = new TFmtIndexlistNode(Kind);
  if (g_building > 0) list->SetListFlags(0);
  return list;
}

// The material of a parse joins the list item by item, so that the
// paragraph builder sees every \item.
void AppendMaterial(TFmtCompoundNode* list, TFmtNode* node) {
  if (!node) return;
  if (node->GetType() != &TFmtCompoundNode::classType) return list->AppendItem(node);
  auto* parsed = static_cast<TFmtCompoundNode*>(node);
  while (TFmtNode* item = parsed->DetachFirstItem()) list->AppendItem(item);
  TFmtNode::DeleteNode(parsed);
}

// A plain text as TeX source that shows it as it stands: the characters
// TeX gives a meaning (and the brackets of an optional argument) become
// \char commands, each in braces so that the blank after it stays.
std::string EscapeForTeX(const char* text) {
  std::string out;
  for (const char* p = text; p && *p; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (std::strchr("\\{}$&#^_%~[]", c) && c != 0) {
      out += "{\\char";
      out += std::to_string(c);
      out += '}';
    } else {
      out += char(c);
    }
  }
  return out;
}

// Builds a vertical list from the parse of the text in the document: each
// run of material a paragraph, block-level nodes between them.
TFmtVerticalListNode* ParseVerticalList(const std::string& text, TFmtDocumentNode* document) {
  auto* list = new TFmtVerticalListNode;
  list->BuildParagraphs(MakeCompound(ParseTeXString(text.c_str(), document)));
  return list;
}

// The floats that stand in the document's tree: a list entry whose float
// a DOM edit has taken out since the document listed it is passed over.
void CollectFigureNodes(TFmtNode* node, void* data) {
  if (CheckedCast<TFmtFigureNode>(node)) static_cast<std::unordered_set<TFmtNode*>*>(data)->insert(node);
}

}  // namespace

void TFmtIndexlistNode::RegisterType(XType& t) {
  t.Describe({"TFmtIndexlistNode", "index-list", QV_DOM_ELEMENT_NODE, &g_atomTex, &TFmtEltNode::classType,
              &XType::CreateObject<TFmtIndexlistNode>, &xdom::ToOwnInterface<TFmtIndexlistNode>,
              &xdom::FromOwnInterface});
}

void RegisterIndexListPrimitives() {
  RegisterPrimitive("listoffigures", &ParseIndexList<TFmtIndexlistNode::kFigures>);
  RegisterPrimitive("listoftables", &ParseIndexList<TFmtIndexlistNode::kTables>);
}

TFmtIndexlistNode::TFmtIndexlistNode() {
  ReplaceOwnedChild(m_title, static_cast<TFmtNode*>(new TFmtCompoundNode));
  ReplaceOwnedChild(m_list, new TFmtVerticalListNode);
}

TFmtIndexlistNode::TFmtIndexlistNode(int kind) : TFmtIndexlistNode() {
  m_kind = kind == kTables ? kTables : kFigures;
  m_listFlags = kMustBuild;
}

TFmtIndexlistNode::TFmtIndexlistNode(const TFmtIndexlistNode& source) : TFmtEltNode(source), m_kind(source.m_kind) {
  ReplaceOwnedChild(m_title, source.m_title->Duplicate());
  ReplaceOwnedChild(m_list, source.m_list->Duplicate());
}

TFmtIndexlistNode::~TFmtIndexlistNode() {
  ReplaceOwnedChild<TFmtNode>(m_title, nullptr);
  ReplaceOwnedChild<TFmtVerticalListNode>(m_list, nullptr);
}

XObject* TFmtIndexlistNode::Clone() const { return new TFmtIndexlistNode(*this); }

TFmtIndexlistNode* TFmtIndexlistNode::Duplicate() { return static_cast<TFmtIndexlistNode*>(Clone()); }

CString& TFmtIndexlistNode::GetDescription(CString& text) {
  text = m_kind == kTables ? "list of tables" : "list of figures";
  return text;
}

CString CutCaptionText(const char* text) {
  const std::string s = text ? text : "";
  constexpr size_t kLongest = 80;
  if (s.size() <= kLongest) return CString(s.c_str());
  size_t cut = kLongest;
  for (size_t p = kLongest; p > 0; --p) {
    const char c = s[p - 1];
    if (c == '.' || c == ';' || c == ' ') {
      cut = p;
      break;
    }
  }
  return CString((s.substr(0, cut) + " ....").c_str());
}

void TFmtIndexlistNode::BuildTitle(TFmtDocumentNode* document) {
  BuildingScope building;
  char text[64];
  std::snprintf(text, sizeof text, "\\vskip 0.5in\\subsection*{List of %s}", m_kind == kTables ? "Tables" : "Figures");
  ReplaceOwnedChild(m_title, static_cast<TFmtNode*>(ParseVerticalList(text, document)));
}

void TFmtIndexlistNode::BuildFloatList(TFmtDocumentNode* document, TFmtContext* context) {
  BuildingScope building;
  std::unordered_set<TFmtNode*> standing;
  document->ForEachNode(&CollectFigureNodes, &standing);
  const auto& floats = m_kind == kTables ? document->GetTables() : document->GetFigures();
  // The list's begin, with its empty label and declarations, and its end
  // are read in one parse, so that the end meets its begin; the entries go
  // between them. Without the two arguments the begin would take the end
  // as its label and the list would never open.
  auto* material = new TFmtCompoundNode;
  AppendMaterial(material, ParseTeXString("\\begin{list}{}{}\\end{list}", document));
  TFmtNode* end = material->DetachLastItem();
  TFmtNode* savedTarget = context->GetLabelTarget();
  int n = 0;
  for (const TFmtDocumentNode::TFloatEntry& entry : floats) {
    if (!standing.count(entry.node)) continue;
    auto* figure = static_cast<TFmtFigureNode*>(entry.node);
    if (entry.caption < 0 || entry.caption >= int(figure->GetCaptions().size())) continue;
    ++n;
    char labelName[48];
    std::snprintf(labelName, sizeof labelName, "%s %d", m_kind == kTables ? "table" : "figure", n);
    auto* label = new TFmtSequenceNode(InternSymbol(labelName));
    context->SetLabelTarget(figure->GetCaptionParagraph());
    context->DefineLabel(label);
    // "Figure 12:" gives the number 12 and the text after the colon.
    const TFmtFigureNode::TCaptionEntry& caption = figure->GetCaptions()[size_t(entry.caption)];
    const std::string prefix = static_cast<const char*>(caption.prefix);
    const size_t blank = prefix.find(' ');
    const size_t colon = prefix.find(':');
    const std::string number =
        blank != std::string::npos && colon != std::string::npos && colon > blank ? prefix.substr(blank + 1, colon - blank - 1) : "";
    const std::string item = "\\item[" + EscapeForTeX(number.c_str()) + ".]";
    const std::string shown = std::string(size_t(n / 10), ' ') + EscapeForTeX(CutCaptionText(caption.text));
    auto* link = new TFmtSimpleLabelLinkNode(ParseTeXString(shown.c_str(), document), label);
    AppendMaterial(material, ParseTeXString(item.c_str(), document));
    AppendMaterial(material, SplitLinkContent(link));
  }
  context->SetLabelTarget(savedTarget);
  AppendMaterial(material, end);
  m_list->BuildParagraphs(material);
}

// Built once, at the first layout in a document with captioned floats of
// the kind; laid out at every pass, so the list stands where the text
// above it puts it.
TFmtExtent* TFmtIndexlistNode::ComputeExtent(TFmtContext* context) {
  GetExtent() = TFmtExtent();
  auto* document = CheckedCast<TFmtDocumentNode>(GetRoot());
  if (!document) return &GetExtent();
  const auto& floats = m_kind == kTables ? document->GetTables() : document->GetFigures();
  if ((m_listFlags & kMustBuild) && !floats.empty()) {
    BuildTitle(document);
    BuildFloatList(document, context);
    m_listFlags &= uint8_t(~kMustBuild);
  }
  if (m_title->IsEmpty() && m_list->IsEmpty()) return &GetExtent();
  TFmtGroupScope group(context);
  m_list->InsertFirstItem(m_title);
  m_list->SetPosition(GetX(), GetY());
  GetExtent() = *m_list->ComputeExtent(context);
  m_list->RemoveItem(m_title);
  AdoptChildNode(m_title);
  return &GetExtent();
}

void TFmtIndexlistNode::Draw(TFmtContext* context) {
  if (m_title->IsEmpty() && m_list->IsEmpty()) return;
  TFmtGroupScope group(context);
  m_list->InsertFirstItem(m_title);
  m_list->SetPosition(GetX(), GetY());
  m_list->Draw(context);
  m_list->RemoveItem(m_title);
  AdoptChildNode(m_title);
}

TFmtNode* TFmtIndexlistNode::NextChild(TFmtNode* child) {
  auto present = [](TFmtNode* node) { return node && !node->IsEmpty() ? node : nullptr; };
  return ChildAfter({present(m_title), present(m_list)}, child);
}

TFmtNode* TFmtIndexlistNode::PreviousChild(TFmtNode* child) {
  auto present = [](TFmtNode* node) { return node && !node->IsEmpty() ? node : nullptr; };
  return ChildAfter({present(m_list), present(m_title)}, child);
}

void TFmtIndexlistNode::GetText(CString& text) {
  TBlockText blocks(text);
  blocks.Add(m_title);
  blocks.Add(m_list);
}

void TFmtIndexlistNode::WriteLaTeX(CString& text, int& column) {
  EnsureLineStart(text, column);
  text += m_kind == kTables ? "\\listoftables\n" : "\\listoffigures\n";
  column = 0;
}

const char* TFmtIndexlistNode::GetAttributeValue(const char* name) {
  if (!name || std::strcmp(name, "figure-type") != 0) return TFmtEltNode::GetAttributeValue(name);
  return InternSymbol(m_kind == kTables ? "table" : "figure");
}

void TFmtIndexlistNode::SetAttributeValue(const char* name, const char* value) {
  if (name && std::strcmp(name, "figure-type") == 0) return;
  TFmtEltNode::SetAttributeValue(name, value);
}

void TFmtIndexlistNode::FillAttributeList() {
  TFmtEltNode::FillAttributeList();
  if (XDocument* document = OwnerDocumentImpl()) AddAttributeNode(document->createAttribute("figure-type"));
}
