#include "tex/doc/TFmtDocumentNode.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/ClassAnswers.h"
#include "core/Property.h"
#include "core/ReservedNames.h"
#include "core/SymbolTable.h"
#include "core/TextHelpers.h"
#include "core/XDocument.h"
#include "core/XDomTables.h"
#include "core/XType.h"
#include "format/ArgumentReaders.h"
#include "format/ContextMenuInfo.h"
#include "format/TFmtBreakNodes.h"
#include "format/TFmtCompoundNode.h"
#include "format/TFmtControlSequenceNode.h"
#include "format/TFmtGlueNode.h"
#include "format/TFmtUnitNode.h"
#include "format/FmtColors.h"
#include "format/IFmtFootnote.h"
#include "format/TFmtGenericArgumentedNode.h"
#include "format/TFmtImageNode.h"
#include "format/TFmtParagraphNode.h"
#include "format/TMediaFiles.h"
#include "format/TPictureStore.h"
#include "format/TFmtSequenceNode.h"
#include "format/TFmtContext.h"
#include "format/TFmtDocumentScope.h"
#include "format/TFmtVerticalListNode.h"
#include "format/TFontFamily.h"
#include "tex/doc/TFmtFigureNode.h"
#include "tex/doc/TFmtLineNode.h"

IMPLEMENT_XTYPE(TFmtDocumentNode)

namespace {

// The document's context menu resource.
constexpr UINT kDocumentMenu = 119;

// The counters a document starts with, each within the one before it
// where LaTeX's classes nest them.
struct StandardCounter {
  const char* name;
  const char* within;
};

constexpr StandardCounter kStandardCounters[] = {
    {"part", nullptr},
    {"chapter", "part"},
    {"section", "chapter"},
    {"subsection", "section"},
    {"subsubsection", "subsection"},
    {"paragraph", "subsubsection"},
    {"subparagraph", "paragraph"},
    {"secnumdepth", nullptr},
    {"tocdepth", nullptr},
    {"page", nullptr},
    {"equation", nullptr},
    {"figure", nullptr},
    {"table", nullptr},
    {"footnote", nullptr},
    {"mpfootnote", nullptr},
    {"enumi", nullptr},
    {"enumii", nullptr},
    {"enumiii", nullptr},
    {"enumiv", nullptr},
};

// The counters a new content starts from 0.
constexpr const char* kResetCounters[] = {
    "part",   "chapter", "section", "subsection", "subsubsection", "paragraph", "subparagraph", "page", "equation",
    "figure", "table",   "footnote", "mpfootnote", "enumi",        "enumii",    "enumiii",      "enumiv",
};

constexpr const char* kCounterFormats[] = {
    "\\def\\thepart{\\Roman{part}}",
    "\\def\\thechapter{\\arabic{chapter}}",
    "\\def\\thesection{\\thechapter.\\arabic{section}}",
    "\\def\\thesubsection{\\thesection.\\arabic{subsection}}",
    "\\def\\thesubsubsection{\\thesubsection.\\arabic{subsubsection}}",
    "\\def\\theparagraph{\\thesubsubsection.\\arabic{paragraph}}",
    "\\def\\thesubparagraph{\\theparagraph.\\arabic{subparagraph}}",
};

// A counter list: the interned names, in the order they were linked. It
// changes in place, so a document that links thousands of counters to one
// parent appends to one list instead of making a new one each time.
class TCounterListProperty : public TProperty {
 public:
  TProperty* Clone() const override { return new TCounterListProperty(*this); }
  std::vector<const char*> names;
};

// The list of the name under the key; null when it has none, unless CREATE.
std::vector<const char*>* CounterList(TSymbolTable* table, const char* name, const char* key, bool create) {
  if (auto* list = dynamic_cast<TCounterListProperty*>(table->GetProperty(name, key))) return &list->names;
  if (!create) return nullptr;
  auto* list = new TCounterListProperty;
  table->SetProperty(name, key, list);
  return &list->names;
}

}  // namespace

void TFmtDocumentNode::RegisterType(XType& t) {
  t.Describe({"TFmtDocumentNode", "document", QV_DOM_ELEMENT_NODE, &g_atomTex, &TFmtEltNode::classType,
              [](const void*) -> XObject* { return new TFmtDocumentNode; },
              &xdom::ToOwnInterface<TFmtDocumentNode>, &xdom::FromOwnInterface});
}

TFmtDocumentNode::TFmtDocumentNode() { Initialize(); }

TFmtDocumentNode::TFmtDocumentNode(const TFmtDocumentNode& source) : TFmtEltNode(source) {
  Initialize();
  m_flags = uint8_t(source.m_flags & (kPrintLayout | kTitleBlockRequested));
  for (int i = 0; i < kDocumentStringCount; ++i) m_strings[i] = source.m_strings[i];
  for (int i = 0; i < kTitleFieldCount; ++i)
    if (source.m_titleFields[i]) ReplaceOwnedChild(m_titleFields[i], source.m_titleFields[i]->Duplicate());
  if (source.m_body) ReplaceOwnedChild(m_body, source.m_body->Duplicate());
  // The copy's own first \begin{document} shows its block.
  const std::vector<TFmtNode*> begins =
      CollectNodes([](TFmtNode* node) { return bool(node->IsControlSequence(InternSymbol("begindocument"))); });
  if (!begins.empty()) m_titleBlockPlace = begins.front();
  BOOL colorSet = FALSE;
  const COLORREF color = source.m_scope->GetPageColor(&colorSet);
  if (colorSet) m_scope->SetPageColor(color);
}

namespace {

// Asked of every node of the body after each reading; almost no node's
// class is a note, and the cross cast that says so walks the whole class
// hierarchy each time, so it is asked once per class.
struct IsFootnoteClass {
  static bool Ask(const TFmtNode& node) { return dynamic_cast<const IFmtFootnote*>(&node) != nullptr; }
};

bool IsFootnote(TFmtNode* node) { return TClassAnswers<IsFootnoteClass>::For(*node); }

// A figure's class has no subclasses, so its own record answers without a
// walk up the node's class records.
bool IsFigure(TFmtNode* node) {
  static_assert(std::is_final_v<TFmtFigureNode>);
  return node->GetType() == &TFmtFigureNode::classType;
}

}  // namespace

TFmtDocumentNode::~TFmtDocumentNode() {
  Clear();
  ReplaceOwnedChild(m_body, static_cast<TFmtVerticalListNode*>(nullptr));
}

void TFmtDocumentNode::Clear() {
  // A player may still be playing material of the body: stopped before
  // anything that may hold it is deleted.
  DiscardMediaPlayers();
  // The labels, page starts, footnotes, floats and input boxes refer to the
  // body's nodes: forgotten before the body goes.
  m_flags = 0;
  for (CString& text : m_strings) text.Empty();
  for (TFmtNode*& field : m_titleFields) ReplaceOwnedChild(field, static_cast<TFmtNode*>(nullptr));
  ReplaceOwnedChild(m_titleBlock, static_cast<TFmtNode*>(nullptr));
  m_titleBlockPlace = nullptr;
  ClearPageList();
  m_footnotes.Clear();
  RemoveFootnotes();
  m_figures.clear();
  m_tables.clear();
  m_inputBoxes.Clear();
  m_scope->ClearLabels();
  m_backgroundImageName = nullptr;
  ReplaceOwnedChild(m_backgroundImage, static_cast<TFmtImageNode*>(nullptr));
  if (m_body) m_body->DeleteItems();
}

XObject* TFmtDocumentNode::Clone() const { return new TFmtDocumentNode(*this); }

TFmtDocumentNode* TFmtDocumentNode::Duplicate() { return static_cast<TFmtDocumentNode*>(Clone()); }

namespace {

// Today's date, the date of a document that sets none.
TFmtNode* NewTodayNode() {
  CString today;
  FormatToday(today);
  return new TFmtSequenceNode(InternSymbol(today));
}

}  // namespace

void TFmtDocumentNode::Initialize() {
  m_flags = 0;
  m_scope = std::make_unique<TFmtDocumentScope>();
  m_scope->SetRecomposeMode(3);
  ReplaceOwnedChild(m_titleFields[kDateField], NewTodayNode());
  auto* body = new TFmtVerticalListNode;
  body->SetListFlag(TFmtVerticalListNode::kBody, TRUE);
  ReplaceOwnedChild(m_body, body);
  DefineStandardCounters();
  DefineCounterFormats();
}

void TFmtDocumentNode::RunTeX(const char* text) {
  if (TFmtNode* result = ParseTeXString(text, this)) TFmtNode::DeleteNode(result);
}

void TFmtDocumentNode::DefineStandardCounters() {
  for (const StandardCounter& counter : kStandardCounters) {
    NewCounter(counter.name);
    if (counter.within) LinkCounterWithin(counter.name, counter.within);
  }
  SetCounter("secnumdepth", -2);
  SetCounter("tocdepth", 2);
}

void TFmtDocumentNode::DefineCounterFormats() {
  for (const char* text : kCounterFormats) RunTeX(text);
}

void TFmtDocumentNode::SetContent(TFmtCompoundNode* list) {
  // The players of the replaced content's media stop before their nodes
  // are deleted with the old body.
  DiscardMediaPlayers();
  m_inputBoxes.Clear();
  // The block shows the fields the replaced content set; the new content's
  // \begin{document} builds it afresh.
  ReplaceOwnedChild(m_titleBlock, static_cast<TFmtNode*>(nullptr));
  m_titleBlockPlace = nullptr;
  // The strings and the background image are set again by the commands of
  // the new content when it is laid out.
  for (CString& text : m_strings) text.Empty();
  m_backgroundImageName = nullptr;
  ReplaceOwnedChild(m_backgroundImage, static_cast<TFmtImageNode*>(nullptr));
  ResetCounters();
  m_scope->ClearLabels();
  m_scope->BeginContentLoad();
  ClearPageList();
  RemoveFootnotes();
  m_scope->GetPictureStore()->NewContent();
  m_scope->GetMediaFiles()->NewContent();
  if (list)
    m_body->BuildParagraphs(list);
  else
    m_body->DeleteItems();
  // The footnotes are those of the content that stands: notes of the
  // replaced body, and notes a primitive read and then dropped, are gone.
  // One walk finds both.
  std::vector<TFmtNode*> footnotes;
  std::vector<TFmtNode*> figures;
  for (TFmtNode* node : CollectNodes([](TFmtNode* n) { return IsFootnote(n) || IsFigure(n); }))
    (IsFootnote(node) ? footnotes : figures).push_back(node);
  m_footnotes.Assign(footnotes);
  SetFloats(figures);
  ReadTitleFrame();
  // The body's items, the title fields and the image were replaced: the
  // DOM's lists of children, and the document's lists of elements by name,
  // must not keep the nodes deleted.
  m_body->RefreshChildList();
  RefreshChildList();
  if (XDocument* document = XDocument::FromInterface(getOwnerDocument())) document->ClearElementLists();
  m_scope->SetRecomposeMode(3);
}

// The frame is read from the tree rather than remembered from the reading:
// a reload of content without \maketitle shows no block, a \title of an
// earlier content does not come back, and material a primitive read and
// dropped counts for nothing. A field is the argument of the last command
// of its kind, in reading order (a \title inside \title's argument was read
// first, so the outer one wins).
void TFmtDocumentNode::ReadTitleFrame() {
  const char* const names[kTitleFieldCount] = {"title", "author", "date"};
  const char* makeTitle = InternSymbol("maketitle");
  const char* beginDocument = InternSymbol("begindocument");
  TFmtNode* fields[kTitleFieldCount] = {};
  bool requested = false;
  if (m_body) m_body->WalkSubtree([&](TFmtNode* node, int level) {
    if (level == 0) return TFmtWalk::kEnter;
    if (node->IsControlSequence(makeTitle)) requested = true;
    if (!m_titleBlockPlace && node->IsControlSequence(beginDocument)) m_titleBlockPlace = node;
    // The name first: the class is asked only of the few nodes named as a
    // field.
    const char* command = node->GetCommandName();
    int field = -1;
    for (int i = 0; i < kTitleFieldCount && command; ++i)
      if (std::strcmp(command, names[i]) == 0) field = i;
    if (field < 0 || !CheckedCast<TFmtGenericArgumentedNode>(node)) return TFmtWalk::kEnter;
    auto* generic = static_cast<TFmtGenericArgumentedNode*>(node);
    const int count = generic->GetArgumentWriteLimit() >= 0 ? generic->GetArgumentWriteLimit() : generic->GetItemCount();
    if (count > 0) fields[field] = generic->ItemAt(count - 1);
    // Commands inside the argument were read before this one.
    return TFmtWalk::kSkipChildren;
  });
  SetDocumentFlag(kTitleBlockRequested, requested);
  for (int i = 0; i < kTitleFieldCount; ++i) {
    TFmtNode* value = fields[i] ? fields[i]->Duplicate() : nullptr;
    if (!value) value = i == kDateField ? NewTodayNode() : new TFmtCompoundNode;
    ReplaceOwnedChild(m_titleFields[i], value);
  }
}

const CString& TFmtDocumentNode::GetDocumentString(TDocumentString which) const {
  static const CString empty;
  return which >= 0 && which < kDocumentStringCount ? m_strings[which] : empty;
}

void TFmtDocumentNode::SetDocumentString(TDocumentString which, const char* text) {
  if (which >= 0 && which < kDocumentStringCount) m_strings[which] = text ? text : "";
}

TFmtNode* TFmtDocumentNode::GetTitleField(TTitleField which) const {
  return which >= 0 && which < kTitleFieldCount ? m_titleFields[which] : nullptr;
}

void TFmtDocumentNode::SetTitleField(TTitleField which, TFmtNode* node) {
  if (which < 0 || which >= kTitleFieldCount) {
    if (node) TFmtNode::DeleteNode(node);
    return;
  }
  ReplaceOwnedChild(m_titleFields[which], node);
}

// ----- The title block -----

TFmtNode* TFmtDocumentNode::BuildTitleBlock() {
  if (m_titleBlock && !m_titleBlock->IsEmpty()) return m_titleBlock;
  auto shown = [](TFmtNode* field) { return field && !field->IsEmpty() ? field : nullptr; };
  struct Row {
    TFmtNode* field;
    const char* size;
  };
  const Row rows[] = {{shown(m_titleFields[kTitleField]), "LARGE"},
                      {shown(m_titleFields[kAuthorField]), "large"},
                      {shown(m_titleFields[kDateField]), "small"}};
  TFmtCompoundNode* block = nullptr;
  if (rows[0].field || rows[1].field || rows[2].field) {
    block = new TFmtVerticalListNode;
    for (const Row& row : rows) {
      if (!row.field) continue;
      TFmtControlSequenceNode sizeSwitch(InternSymbol(row.size));
      SplitAuthors(block, row.field, &sizeSwitch);
    }
    block->AddItem(new TFmtControlSequenceNode(InternSymbol("medskip")));
  } else {
    block = new TFmtCompoundNode;
  }
  ReplaceOwnedChild(m_titleBlock, static_cast<TFmtNode*>(block));
  return m_titleBlock;
}

void TFmtDocumentNode::SplitAuthors(TFmtCompoundNode* list, TFmtNode* source, TFmtNode* sizeSwitch) {
  if (!list || !source) return;
  auto newLine = [&] { return new TFmtLineNode(sizeSwitch ? sizeSwitch->Duplicate() : nullptr, TFmtLineNode::kCenter); };
  TFmtNode* copy = source->Duplicate();
  if (!copy) return;
  if (!IsFmtNodeOfClass(copy, "TFmtCompoundNode")) {
    auto* line = new TFmtLineNode(copy, TFmtLineNode::kCenter);
    if (sizeSwitch) line->PrependItem(sizeSwitch->Duplicate());
    list->AddItem(line);
    return;
  }
  auto* items = static_cast<TFmtCompoundNode*>(copy);
  const char* andName = InternSymbol("and");
  TFmtLineNode* line = newLine();
  bool used = false;
  while (TFmtNode* item = items->DetachFirstItem()) {
    auto* lineBreak = dynamic_cast<TFmtLineBreakNode*>(item);
    if (!lineBreak && !item->IsControlSequence(andName)) {
      line->AppendItem(item);
      used = true;
      continue;
    }
    list->AddItem(line);
    if (lineBreak) {
      auto* skip = new TFmtGlueNode(FALSE, FALSE);
      TFmtUnitNode* length = lineBreak->GetSkip();
      skip->SetNaturalWidth(length ? TFmtUnitNode::Copy(length) : new TFmtUnitNode);
      list->AddItem(skip);
    }
    TFmtNode::DeleteNode(item);
    line = newLine();
    used = false;
  }
  TFmtNode::DeleteNode(copy);
  if (used)
    list->AddItem(line);
  else
    TFmtNode::DeleteNode(line);
}

// ----- Footnotes -----

void TFmtDocumentNode::AddFootnote(TFmtNode* footnote) {
  m_footnotes.Add(footnote);
}

void TFmtDocumentNode::RemoveFootnote(TFmtNode* footnote) { m_footnotes.Remove(footnote); }

// ----- Media and input boxes -----

void TFmtDocumentNode::RegisterMediaNode(TFmtNode* node) {
  m_mediaNodes.Add(node);
}

void TFmtDocumentNode::UnregisterMediaNode(TFmtNode* node) { m_mediaNodes.Remove(node); }

void TFmtDocumentNode::DiscardMediaPlayers() {
  if (m_mediaNodes.Empty()) return;
  std::vector<TFmtNode*> registered = m_mediaNodes.TakeAll();
  // Only addresses are compared until a node is found in the tree: a media
  // node deleted without unregistering is never touched.
  std::vector<TFmtNode*> standing = CollectNodes([](TFmtNode*) { return true; });
  std::sort(standing.begin(), standing.end());
  // From the tail, as the players were made last to first.
  for (auto it = registered.rbegin(); it != registered.rend(); ++it)
    if (std::binary_search(standing.begin(), standing.end(), *it)) (*it)->DiscardPlayer();
}

void TFmtDocumentNode::AddInputBoxNode(TFmtNode* node) { m_inputBoxes.Add(node); }

// ----- The background image -----

void TFmtDocumentNode::SetBackgroundImage(const char* name) {
  if (!name || !*name) return;
  name = InternSymbol(name);
  if (name == m_backgroundImageName && m_backgroundImage) return;
  m_backgroundImageName = name;
  ReplaceOwnedChild(m_backgroundImage, new TFmtImageNode(name));
}

bool TFmtDocumentNode::TileBackground(HDC dc, int sx, int sy) {
  return m_backgroundImage && m_backgroundImage->TileBackground(dc, sx, sy);
}

// The body's nodes below it that match, in document order.
std::vector<TFmtNode*> TFmtDocumentNode::CollectNodes(bool (*match)(TFmtNode*)) {
  std::vector<TFmtNode*> found;
  if (!m_body) return found;
  m_body->WalkSubtree([&](TFmtNode* node, int level) {
    if (level == 0) return TFmtWalk::kEnter;
    // The printed section after the marker holds copies of the marks, no
    // notes.
    if (node == m_footnoteMarker) return TFmtWalk::kSkipSiblings;
    if (match(node)) found.push_back(node);
    return TFmtWalk::kEnter;
  });
  return found;
}

std::vector<TFmtNode*> TFmtDocumentNode::CollectFootnotes() { return CollectNodes(IsFootnote); }

// ----- Figures and tables -----

namespace {

void AddFloatEntries(std::vector<TFmtDocumentNode::TFloatEntry>& list, TFmtNode* node) {
  auto* figure = CheckedCast<TFmtFigureNode>(node);
  if (!figure) return;
  // Listed as each caption is read: the entry of the caption just added.
  if (!figure->GetCaptions().empty()) list.push_back({node, int(figure->GetCaptions().size()) - 1});
}

}  // namespace

void TFmtDocumentNode::AddFigure(TFmtNode* node) { AddFloatEntries(m_figures, node); }

void TFmtDocumentNode::AddTable(TFmtNode* node) { AddFloatEntries(m_tables, node); }

// The floats of the content that stands: those of a replaced body, and
// those a primitive read and then dropped, are gone.
void TFmtDocumentNode::SetFloats(const std::vector<TFmtNode*>& figures) {
  m_figures.clear();
  m_tables.clear();
  for (TFmtNode* node : figures) {
    auto* figure = static_cast<TFmtFigureNode*>(node);
    auto& list = figure->IsFigure() ? m_figures : m_tables;
    for (int i = 0; i < int(figure->GetCaptions().size()); ++i) list.push_back({node, i});
  }
}

TFmtNode* TFmtDocumentNode::GetFootnoteMarker() const { return m_footnoteMarker; }

void TFmtDocumentNode::AppendFootnotesSection() {
  if (m_footnoteMarker || !m_body) return;
  // Gathered from the tree as it stands: a note deleted since it was read
  // has no entry, one added through the DOM has.
  m_footnotes.Assign(CollectFootnotes());
  if (m_footnotes.Empty()) return;
  m_footnoteMarker = new TFmtPageBreakNode;
  m_body->AppendItem(m_footnoteMarker);
  auto* list = new TFmtCompoundNode;
  // Appends the items of a parsed text but its last, which it answers.
  auto appendParsed = [&](const char* text) -> TFmtNode* {
    TFmtNode* parsed = ParseTeXString(text, this);
    if (!parsed) return nullptr;
    auto* compound = CheckedCast<TFmtCompoundNode>(parsed);
    if (!compound || !IsFmtNodeOfClass(parsed, "TFmtCompoundNode")) return parsed;
    TFmtNode* last = compound->GetLastItem();
    if (last) compound->RemoveItem(last);
    while (TFmtNode* item = compound->DetachFirstItem()) list->AppendItem(item);
    TFmtNode::DeleteNode(parsed);
    return last;
  };
  if (TFmtNode* last = appendParsed("\\begin{center}{\\bf Footnotes}\\end{center}")) list->AppendItem(last);
  // The list is read as one text, its end after its begin, so the reader's
  // check of open lists sees it closed; the entries go before its end.
  TFmtNode* listEnd = appendParsed("\\begin{itemize}\\end{itemize}");
  for (TFmtNode* node : m_footnotes.Items()) {
    auto* note = dynamic_cast<IFmtFootnote*>(node);
    auto* paragraph = new TFmtParagraphNode;
    auto* item = new TFmtGenericArgumentedNode("item");
    item->AddArgument(note ? note->DuplicateFootnoteMarker() : nullptr);
    paragraph->AppendItem(item);
    if (TFmtNode* text = note ? note->DuplicateFootnoteText() : nullptr) paragraph->AppendItem(text);
    list->AppendItem(paragraph);
  }
  if (listEnd) list->AppendItem(listEnd);
  auto* section = new TFmtVerticalListNode;
  section->BuildParagraphs(list);
  while (TFmtNode* item = section->DetachFirstItem()) m_body->AppendItem(item);
  TFmtNode::DeleteNode(section);
}

// The section always ends the body. It is taken off from the end up to its
// marker; a marker no longer in the body (a DOM edit took it out) stops the
// removal before it deletes anything, and an empty body ends it too.
void TFmtDocumentNode::RemoveFootnotes() {
  if (!m_footnoteMarker) return;
  // The marker may have been deleted with the body's items: it is looked
  // for by address, never followed.
  bool inBody = false;
  for (TFmtNode* item = m_body ? m_body->GetFirstItem() : nullptr; item && !inBody; item = m_body->NextChild(item))
    inBody = item == m_footnoteMarker;
  if (!inBody) {
    m_footnoteMarker = nullptr;
    return;
  }
  while (m_footnoteMarker) {
    TFmtNode* last = m_body->GetLastItem();
    if (!last) {
      m_footnoteMarker = nullptr;
      break;
    }
    if (last == m_footnoteMarker) m_footnoteMarker = nullptr;
    TFmtNode::DeleteNode(m_body->RemoveItem(last));
  }
}

TSymbolTable* TFmtDocumentNode::GetSymbolTable() const { return m_scope->GetSymbolTable(); }

std::shared_ptr<TSymbolTable> TFmtDocumentNode::ShareSymbolTable() const { return m_scope->ShareSymbolTable(); }

// The scope's new table holds nothing yet: the document's own counters
// go into it again, as a new document defines them.
void TFmtDocumentNode::LookUpNamesThrough(std::shared_ptr<TSymbolTable> opener) {
  if (!opener) return;
  m_scope->LookUpNamesThrough(std::move(opener));
  DefineStandardCounters();
  DefineCounterFormats();
}

void TFmtDocumentNode::SetBaseUrl(const char* url) { m_scope->SetBaseUrl(url); }

std::shared_ptr<TPictureStore> TFmtDocumentNode::GetPictureStore() { return m_scope->GetPictureStore(); }

std::shared_ptr<TMediaFiles> TFmtDocumentNode::GetMediaFiles() { return m_scope->GetMediaFiles(); }

// ----- Counters -----

int TFmtDocumentNode::NewCounter(const char* name) {
  if (!name || !*name) return 0;
  TSymbolTable* table = GetSymbolTable();
  if (table->Find(name) && table->GetProperty(name, g_symCOUNTER)) {
    DetachCounter(name);
    return 0;
  }
  table->SetProperty(name, g_symCOUNTER, new TIntegerProperty(0));
  // \the<name> as \arabic{<name>}; only a name of letters makes a control
  // sequence, and any other text read as TeX could run past the definition.
  for (const char* p = name; *p; ++p)
    if (!std::isalpha(static_cast<unsigned char>(*p))) return 1;
  std::string definition = "\\def\\the";
  definition += name;
  definition += "{\\arabic{";
  definition += name;
  definition += "}}";
  RunTeX(definition.c_str());
  return 1;
}

// An emptied list removes the property.
void TFmtDocumentNode::DetachCounter(const char* name) {
  TSymbolTable* table = GetSymbolTable();
  const std::vector<const char*>* parents = CounterList(table, name, g_symSUBSIDIARYOFCOUNTERS, false);
  if (!parents) return;
  name = InternSymbol(name);
  for (const char* parent : *parents) {
    std::vector<const char*>* children = CounterList(table, parent, g_symSUBSIDIARYCOUNTERS, false);
    if (!children) continue;
    children->erase(std::remove(children->begin(), children->end(), name), children->end());
    if (children->empty()) table->RemoveProperty(parent, g_symSUBSIDIARYCOUNTERS);
  }
  table->RemoveProperty(name, g_symSUBSIDIARYOFCOUNTERS);
}

void TFmtDocumentNode::LinkCounterWithin(const char* name, const char* within) {
  if (!name || !*name || !within || !*within) return;
  TSymbolTable* table = GetSymbolTable();
  name = InternSymbol(name);
  within = InternSymbol(within);
  CounterList(table, within, g_symSUBSIDIARYCOUNTERS, true)->push_back(name);
  CounterList(table, name, g_symSUBSIDIARYOFCOUNTERS, true)->push_back(within);
}

namespace {

// The document's own counter of the name (never one of the global table).
TIntegerProperty* FindCounter(TSymbolTable* table, const char* name) {
  if (!name || !*name || !table->Find(name)) return nullptr;
  return dynamic_cast<TIntegerProperty*>(table->GetProperty(name, g_symCOUNTER));
}

// Counter arithmetic wraps instead of overflowing.
int32_t WrappingAdd(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }

}  // namespace

void TFmtDocumentNode::SetCounter(const char* name, int value) {
  if (TIntegerProperty* counter = FindCounter(GetSymbolTable(), name)) counter->m_value = value;
}

void TFmtDocumentNode::AddToCounter(const char* name, int delta) {
  if (TIntegerProperty* counter = FindCounter(GetSymbolTable(), name))
    counter->m_value = WrappingAdd(counter->m_value, delta);
}

void TFmtDocumentNode::StepCounter(const char* name) {
  TIntegerProperty* counter = FindCounter(GetSymbolTable(), name);
  if (!counter) return;
  counter->m_value = WrappingAdd(counter->m_value, 1);
  ResetSubsidiaryCounters(InternSymbol(name));
}

// Iterative, so that a long chain of "within" relations does not deepen
// the stack; the visited names end cycles.
// Names are interned, so the visited set compares addresses.
void TFmtDocumentNode::ResetSubsidiaryCounters(const char* name) {
  std::vector<const char*> pending{name};
  std::unordered_set<const char*> visited;
  TSymbolTable* table = GetSymbolTable();
  while (!pending.empty()) {
    const char* current = pending.back();
    pending.pop_back();
    if (!visited.insert(current).second) continue;
    const std::vector<const char*>* children = CounterList(table, current, g_symSUBSIDIARYCOUNTERS, false);
    if (!children) continue;
    // Reversed onto the stack, so that the children are reset in order.
    for (auto it = children->rbegin(); it != children->rend(); ++it) {
      const char* child = *it;
      if (visited.count(child)) continue;
      SetCounter(child, 0);
      pending.push_back(child);
    }
  }
}

int TFmtDocumentNode::GetCounterValue(const char* name) {
  TIntegerProperty* counter = FindCounter(GetSymbolTable(), name);
  return counter ? counter->m_value : 0;
}

void TFmtDocumentNode::ResetCounters() {
  for (const char* name : kResetCounters) SetCounter(name, 0);
}

// ----- Node operations -----

BOOL TFmtDocumentNode::IsEmpty() { return m_body ? m_body->IsEmpty() : TRUE; }

CString& TFmtDocumentNode::GetDescription(CString& text) {
  text.Empty();
  text += "document node";
  return text;
}

BOOL TFmtDocumentNode::GetContextMenu(CContextMenuInfo* menu) { return menu && menu->LoadMenu(kDocumentMenu); }

// The title block, the body, then the title fields that hold something.
TFmtNode* TFmtDocumentNode::NextChild(TFmtNode* child) {
  auto shown = [](TFmtNode* field) { return field && !field->IsEmpty() ? field : nullptr; };
  return ChildAfter({shown(m_titleBlock), m_body, shown(m_titleFields[kTitleField]), shown(m_titleFields[kAuthorField]),
                     shown(m_titleFields[kDateField])},
                    child);
}

TFmtNode* TFmtDocumentNode::PreviousChild(TFmtNode* child) {
  auto shown = [](TFmtNode* field) { return field && !field->IsEmpty() ? field : nullptr; };
  return ChildAfter({shown(m_titleFields[kDateField]), shown(m_titleFields[kAuthorField]),
                     shown(m_titleFields[kTitleField]), m_body, shown(m_titleBlock)},
                    child);
}

TFmtCompoundNode* TFmtDocumentNode::GetContentList() { return m_body; }

void TFmtDocumentNode::WriteLaTeX(CString& text, int& column) {
  if (m_body) m_body->WriteLaTeX(text, column);
}

void TFmtDocumentNode::GetText(CString& text) {
  if (m_body) m_body->GetText(text);
}

// The soft page breaks that pagination put into the tree are taken out and
// deleted; hard breaks stay where the document has them. The breaks of one
// list (a long paragraph has one a page) go in one walk of it.
void TFmtDocumentNode::ClearPageList() {
  std::vector<TFmtCompoundNode*> lists;
  std::unordered_map<TFmtCompoundNode*, std::unordered_set<TFmtNode*>> breaks;
  for (int page = 1; page <= m_scope->GetPageCount(); ++page) {
    auto* pageBreak = CheckedCast<TFmtPageBreakNode>(m_scope->GetPageStartNode(page));
    if (!pageBreak || pageBreak->IsHard()) continue;
    auto* list = CheckedCast<TFmtCompoundNode>(pageBreak->GetParent());
    if (!list) continue;
    auto& inList = breaks[list];
    if (inList.empty()) lists.push_back(list);
    inList.insert(pageBreak);
  }
  for (TFmtCompoundNode* list : lists) {
    const auto& inList = breaks[list];
    if (inList.size() == 1)
      list->RemoveItem(*inList.begin());
    else
      list->RemoveItemsIn(inList);
    for (TFmtNode* pageBreak : inList) TFmtNode::DeleteNode(pageBreak);
  }
  m_scope->ClearPageStarts();
}

TFmtExtent* TFmtDocumentNode::ComputeExtent(TFmtContext* context) {
  TFmtExtent& own = GetExtent();
  if ((m_flags & kPrintLayout) && !context->IsPrinting()) return &own;
  ClearPageList();
  RemoveFootnotes();
  // The boxes register again as they are laid out: a box deleted since the
  // last pass leaves no entry behind.
  m_inputBoxes.Clear();
  if (!m_body) return &own;
  m_body->SetPosition(GetX(), GetY());
  context->UseThinLines();
  own = *m_body->ComputeExtent(context);
  m_scope->SetRecomposeMode(0);
  return &own;
}

void TFmtDocumentNode::Draw(TFmtContext* context) {
  if ((m_flags & kPrintLayout) && !context->IsPrinting()) return;
  if (!m_body) return;
  context->UseThinLines();
  m_body->SetPosition(GetX(), GetY());
  if (!context->IsPrinting()) {
    m_body->Draw(context);
    return;
  }
  DrawPageDecoration(context);
  // The page's material draws below the top of the page frame: what a
  // document places higher (a picture's contents, a negative skip) is cut
  // there and leaves the header as it stands. The sheet bounds the rest.
  CDC* dc = context->GetDC();
  const int saved = dc ? dc->SaveDC() : 0;
  RECT sheet{};
  if (saved && dc->GetClipBox(&sheet) != NULLREGION) {
    // Under a y-up mapping the box's top is the greater number.
    const bool yUp = sheet.top > sheet.bottom;
    const int frameTop = context->GetTop();
    const int top = yUp ? std::min<int>(sheet.top, frameTop) : std::max<int>(sheet.top, frameTop);
    dc->IntersectClipRect(sheet.left, top, sheet.right, sheet.bottom);
  }
  m_body->Draw(context);
  if (saved) dc->RestoreDC(saved);
}

// The header stands above the page's area: its baseline lies its own
// height above the top of the page frame.
void TFmtDocumentNode::DrawPageDecoration(TFmtContext* context) {
  TFmtGroupScope group(context);
  const int savedSize = GetCurrentSizeIndex();
  SetCurrentSizeIndex(3);
  if (TFontFamily* table = GetFontTable())
    if (TFontFamily* sans = table->GetSansSerifFamily()) sans->MakeCurrent(context);
  auto drawText = [&](const char* text, bool rightAligned) {
    TFmtNodePtr<> run(new TFmtSequenceNode(InternSymbol(text)));
    const TFmtExtent extent = *run->ComputeExtent(context);
    const int x = rightAligned ? context->GetRightMargin() - extent.width : context->GetLeftMargin();
    run->SetPosition(x, -extent.height);
    run->Draw(context);
  };
  const CString& title = m_strings[kTitleString];
  drawText(title.IsEmpty() ? m_fileName.c_str() : title.c_str(), false);
  char page[64];
  std::snprintf(page, sizeof page, "Page %d of %d", context->GetCurrentPage(), context->GetPageCount());
  drawText(page, true);
  SetCurrentSizeIndex(savedSize);
}

// ----- The document interface, answered by the scope -----

TProperty* TFmtDocumentNode::GetSymbolProperty(const char* text, const char* key) {
  return m_scope->GetSymbolProperty(text, key);
}

const char* TFmtDocumentNode::SetSymbolProperty(const char* text, const char* key, TProperty* value) {
  return m_scope->SetSymbolProperty(text, key, value);
}

void TFmtDocumentNode::DefineLabel(TFmtSequenceNode* labelNode, TFmtNode* target, TFmtNode* numberNode) {
  m_scope->DefineLabel(labelNode, target, numberNode);
}

TFmtNode* TFmtDocumentNode::FindLabel(const char* name) { return m_scope->FindLabel(name); }
void TFmtDocumentNode::AddPageStart(TFmtNode* breakNode) { m_scope->AddPageStart(breakNode); }
int TFmtDocumentNode::GetPageCount() { return m_scope->GetPageCount(); }
TFmtNode* TFmtDocumentNode::GetPageStartNode(int page) { return m_scope->GetPageStartNode(page); }
BOOL TFmtDocumentNode::IsWithinPage(int page, int y) { return m_scope->IsWithinPage(page, y); }
int TFmtDocumentNode::GetPageTop(int page) { return m_scope->GetPageTop(page); }
TFmtNode* TFmtDocumentNode::GetBodyNode() { return m_body; }
void TFmtDocumentNode::SetPageSize(int width, int height) { m_scope->SetPageSize(width, height); }
COLORREF TFmtDocumentNode::GetPageColor(BOOL* isSet) { return m_scope->GetPageColor(isSet); }
void TFmtDocumentNode::SetPageColor(COLORREF color) { m_scope->SetPageColor(color); }
int TFmtDocumentNode::GetRecomposeMode() { return m_scope->GetRecomposeMode(); }
int TFmtDocumentNode::SetRecomposeMode(int mode) { return m_scope->SetRecomposeMode(mode); }
CString TFmtDocumentNode::GetBaseUrl() { return m_scope->GetBaseUrl(); }
TTexLoadState* TFmtDocumentNode::GetContentLoadState() { return m_scope->GetContentLoadState(); }

void BeginDocumentPass(TFmtContext* context, IFmtDocument* document) {
  context->Reset();
  context->SetDocument(document);
  SetCurrentSizeIndex(kNormalSizeIndex);
  if (TFontFamily* table = GetFontTable())
    if (TFontFamily* roman = table->GetRomanFamily()) roman->MakeCurrent(context);
  SetCurrentTextColor(context, GetStyleForeground(kColorStandard));
}
