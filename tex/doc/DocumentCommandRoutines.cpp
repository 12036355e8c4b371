#include "tex/doc/DocumentCommandRoutines.h"

#include <optional>
#include <string>

#include "core/Property.h"
#include "core/ReservedNames.h"
#include "core/SymbolTable.h"
#include "core/XType.h"
#include "format/CommandTable.h"
#include "format/ControlSequenceTable.h"
#include "format/FmtColors.h"
#include "format/TFmtCharacterNode.h"
#include "format/TFmtCompoundNode.h"
#include "format/TFmtContext.h"
#include "format/TFmtControlSequenceNode.h"
#include "format/TFmtGenericArgumentedNode.h"
#include "format/TFmtImageNode.h"
#include "format/TFmtLinkNode.h"
#include "format/TFmtSequenceNode.h"
#include "format/TFontFamily.h"
#include "math/BoxRoutines.h"
#include "tex/TexMessages.h"
#include "tex/doc/GeneralPrimitives.h"
#include "tex/doc/TFmtDocumentNode.h"

namespace {

// The argument at the index when the routine was given that many.
TFmtNode* Arg(TFmtNode* node, int argumentCount, int index) {
  return index >= 0 && index < argumentCount ? ArgumentAt(node, index) : nullptr;
}

TFmtDocumentNode* DocumentOf(TFmtContext* context) {
  return context ? dynamic_cast<TFmtDocumentNode*>(context->GetDocument()) : nullptr;
}

CString TextOf(TFmtNode* node) {
  CString text;
  if (node) node->GetText(text);
  return text;
}

// ----- Document strings -----

template <TFmtDocumentNode::TDocumentString kWhich>
void SetDocumentStringExtent(TFmtNode* node, int argumentCount, TFmtContext* context) {
  TFmtDocumentNode* document = DocumentOf(context);
  TFmtNode* argument = Arg(node, argumentCount, 0);
  if (document && argument) document->SetDocumentString(kWhich, TextOf(argument));
}

// \title[short]{x}: the title string is the text of the last argument.
void TitleExtent(TFmtNode* node, int argumentCount, TFmtContext* context) {
  TFmtDocumentNode* document = DocumentOf(context);
  if (!document) return;
  TFmtNode* title = Arg(node, argumentCount, argumentCount - 1);
  document->SetDocumentString(TFmtDocumentNode::kTitleString, title ? TextOf(title) : CString());
}

void WindowTitleDraw(TFmtNode* node, int argumentCount, TFmtContext* context) {
  TFmtDocumentNode* document = DocumentOf(context);
  auto* title = CheckedCast<TFmtSequenceNode>(Arg(node, argumentCount, 0));
  if (document && title) document->SetDocumentString(TFmtDocumentNode::kTitleString, TextOf(title));
}

void WindowTitleExtent(TFmtNode* node, int argumentCount, TFmtContext* context) {
  WindowTitleDraw(node, argumentCount, context);
  node->GetExtent().Set(0, 0, 0);
}

// ----- Background image -----

// \backgroundimage{file}: the document's background image, fetched and
// measured at layout. The name is read from the source's argument at every
// pass, so the command gains no argument and writes back as it was read.
void BackgroundImageExtent(TFmtNode* node, int argumentCount, TFmtContext* context) {
  node->GetExtent().Set(0, 0, 0);
  TFmtDocumentNode* document = DocumentOf(context);
  TFmtNode* file = Arg(node, argumentCount, 0);
  if (!document || !file) return;
  const CString name = TextOf(file).Trim();
  if (name.IsEmpty()) return;
  document->SetBackgroundImage(name);
  if (TFmtImageNode* image = document->GetBackgroundImage()) image->ComputeExtent(context);
}

// ----- Page colour, text colour, shadow -----

// \pagecolor{c}, \backgroundcolor{c}: the page colour when the colour
// switch is on and the text names a colour.
void PageColourRoutine(TFmtNode* node, int argumentCount, TFmtContext* context) {
  COLORREF colour = 0;
  if (LookUpArgumentColour(Arg(node, argumentCount, 0), context, &colour)) context->SetPageColor(colour);
}

// \color{c}: the text colour from here to the end of the group, locked so
// that the automatic colours of mathematics do not replace it.
void ColourRoutine(TFmtNode* node, int argumentCount, TFmtContext* context) {
  COLORREF colour = 0;
  if (!LookUpArgumentColour(Arg(node, argumentCount, 0), context, &colour)) return;
  SetCurrentTextColor(context, colour);
  context->SetColorLocked(1);
}

// \shadowtext{..}{..}{colour}: the shadow flag, and the shadow colour when
// the text names one whatever the colour switch says. Nothing draws a
// shadow; groups keep both.
void ShadowTextRoutine(TFmtNode* node, int argumentCount, TFmtContext* context) {
  context->SetTextShadow(1);
  const char* name = GetArgumentSymbol(Arg(node, argumentCount, 2));
  auto* colour = name ? dynamic_cast<TColorProperty*>(context->GetProperty(name, g_symCOLOR)) : nullptr;
  if (colour) context->SetShadowColor(colour->m_color);
}

// ----- Labels -----

void LabelRoutine(TFmtNode* node, int argumentCount, TFmtContext* context) {
  if (auto* name = CheckedCast<TFmtSequenceNode>(Arg(node, argumentCount, 0))) context->DefineLabel(name);
}

void LinkTargetRoutine(TFmtNode* node, int argumentCount, TFmtContext* context) {
  auto* name = CheckedCast<TFmtSequenceNode>(Arg(node, argumentCount, 0));
  if (!name) return;
  context->SetLabelTarget(node);
  context->DefineLabel(name);
}

// \index{x}: the label "INDEX-x" names the \index node.
void IndexDraw(TFmtNode* node, int argumentCount, TFmtContext* context) {
  context->SetLabelTarget(node);
  TFmtNode* entry = Arg(node, argumentCount, 0);
  if (!entry) return;
  const std::string name = std::string("INDEX-") + static_cast<const char*>(TextOf(entry));
  TFmtSequenceNode label(InternSymbol(name.c_str()));
  context->DefineLabel(&label);
}

void IndexExtent(TFmtNode* node, int argumentCount, TFmtContext* context) {
  node->GetExtent().Set(0, 0, 0);
  IndexDraw(node, argumentCount, context);
}

// ----- Citations -----

// The link a citation shows: «[key]» or «[key, note]», to the label
// "::BibItem::key" of this document or, after \bibfile, of the
// bibliography file.
TFmtNode* NewCitationLink(TFmtNode* note, TFmtNode* key, TFmtContext* context) {
  const std::string label = std::string("::BibItem::") + static_cast<const char*>(TextOf(key).Trim());
  auto* text = new TFmtCompoundNode;
  text->AppendItem(new TFmtCharacterNode('['));
  text->AppendItem(key->Duplicate());
  if (note && !note->IsEmpty()) {
    text->AppendItem(new TFmtCharacterNode(','));
    text->AppendItem(new TFmtCharacterNode(' '));
    TFmtNode* copy = note->Duplicate();
    copy->SetFlag(TFmtNode::kFlagOptionalArgument, FALSE);
    text->AppendItem(copy);
  }
  text->AppendItem(new TFmtCharacterNode(']'));
  TFmtDocumentNode* document = DocumentOf(context);
  const CString file =
      document ? document->GetDocumentString(TFmtDocumentNode::kBibliographyFileString) : CString();
  if (file.IsEmpty()) return new TFmtSimpleLabelLinkNode(text, new TFmtSequenceNode(InternSymbol(label.c_str())));
  auto* link = new TFmtDocumentLinkNode(text, new TFmtSequenceNode(InternSymbol(file)));
  link->SetLabel(label.c_str());
  return link;
}

// How many citation links are being laid out around the current one. A
// link shows a copy of its note; a citation inside that copy shows its key
// without its own note, so that a nest of citations in notes is copied
// once and not once more at every level.
int g_citationLinksBeingLaidOut = 0;

// The citation's link: the argument after those the source gave (the
// write limit marks where they end), made at the first layout.
TFmtNode* CitationLink(TFmtNode* node, int argumentCount, TFmtContext* context) {
  auto* cite = CheckedCast<TFmtGenericArgumentedNode>(node);
  if (!cite) return nullptr;
  int given = cite->GetArgumentWriteLimit();
  if (given < 0) {
    // The key, and the note before it when one was given (a node made
    // through the DOM holds both).
    if (argumentCount < 1 || argumentCount > 2) return nullptr;
    TFmtNode* key = Arg(node, argumentCount, argumentCount - 1);
    TFmtNode* note = argumentCount == 2 && g_citationLinksBeingLaidOut == 0 ? Arg(node, argumentCount, 0) : nullptr;
    cite->AddGeneratedArgument(NewCitationLink(note, key, context));
    return cite->ItemAt(argumentCount);
  }
  return given < cite->GetItemCount() ? cite->ItemAt(given) : nullptr;
}

// A citation is set upright inside italic text.
class UprightScope {
 public:
  explicit UprightScope(TFmtContext* context) {
    TFontFamily* table = GetFontTable();
    if (!table || table->GetCurrentFamily() != table->GetItalicFamily()) return;
    m_group.emplace(context);
    if (TFontFamily* roman = table->GetRomanFamily()) roman->MakeCurrent(context);
  }
  UprightScope(const UprightScope&) = delete;
  UprightScope& operator=(const UprightScope&) = delete;

 private:
  std::optional<TFmtGroupScope> m_group;
};

void CiteExtent(TFmtNode* node, int argumentCount, TFmtContext* context) {
  TFmtNode* link = CitationLink(node, argumentCount, context);
  if (!link) return;
  UprightScope upright(context);
  struct InLink {
    InLink() { ++g_citationLinksBeingLaidOut; }
    ~InLink() { --g_citationLinksBeingLaidOut; }
  } inLink;
  link->SetPosition(node->GetX(), node->GetY());
  node->GetExtent() = *link->ComputeExtent(context);
}

void CiteDraw(TFmtNode* node, int argumentCount, TFmtContext* context) {
  auto* cite = CheckedCast<TFmtGenericArgumentedNode>(node);
  const int given = cite ? cite->GetArgumentWriteLimit() : -1;
  TFmtNode* link = given >= 0 ? Arg(node, argumentCount, given) : nullptr;
  if (!link) return;
  UprightScope upright(context);
  link->SetPosition(node->GetX(), node->GetY());
  link->Draw(context);
}

// ----- Menus -----

// \newmenu{name}{menu}: the menu's material under the name's "_MENU" in
// the document's table; a name keeps its first definition. An empty name
// is the one \usemenu{} uses, so the two pair.
void NewMenuRoutine(TFmtNode* node, int argumentCount, TFmtContext* context) {
  TFmtNode* nameNode = Arg(node, argumentCount, 0);
  const char* name = GetArgumentSymbol(nameNode);
  if (nameNode && !name) name = InternSymbol(kEmptyMenuName);
  TFmtNode* menu = Arg(node, argumentCount, 1);
  if (!name || !menu || context->GetProperty(name, g_symMENU)) return;
  context->SetProperty(name, g_symMENU, new TNodeProperty(menu->Duplicate(), TRUE));
}

// ----- Case changes -----

template <int kMode>
void CaseExtent(TFmtNode* node, int argumentCount, TFmtContext* context) {
  TFmtNode* text = Arg(node, argumentCount, 0);
  if (!text) return;
  TFmtGroupScope group(context);
  const int previous = context->GetCaseMode();
  context->SetCaseMode(kMode);
  text->SetPosition(node->GetX(), node->GetY());
  node->GetExtent() = *text->ComputeExtent(context);
  context->SetCaseMode(previous);
}

template <int kMode>
void CaseDraw(TFmtNode* node, int argumentCount, TFmtContext* context) {
  TFmtNode* text = Arg(node, argumentCount, 0);
  if (!text) return;
  TFmtGroupScope group(context);
  const int previous = context->GetCaseMode();
  context->SetCaseMode(kMode);
  text->SetPosition(node->GetX(), node->GetY());
  text->Draw(context);
  context->SetCaseMode(previous);
}

}  // namespace

// The document's settings, labels, index entries, citations, menus, colours and case changes.
const TCommandRow kDocumentCommands[] = {
    CommandRow("aboveTopic", ReadAs("a"), SetDocumentStringExtent<TFmtDocumentNode::kAboveTopicString>, EmptyRoutine),
    CommandRow("aboveTopicUnparsed", ReadAs("r"), SetDocumentStringExtent<TFmtDocumentNode::kAboveTopicString>,
               EmptyRoutine),
    CommandRow("nextTopic", ReadAs("a"), SetDocumentStringExtent<TFmtDocumentNode::kNextTopicString>, EmptyRoutine),
    CommandRow("nextTopicUnparsed", ReadAs("r"), SetDocumentStringExtent<TFmtDocumentNode::kNextTopicString>,
               EmptyRoutine),
    CommandRow("previousTopic", ReadAs("a"), SetDocumentStringExtent<TFmtDocumentNode::kPreviousTopicString>,
               EmptyRoutine),
    CommandRow("previousTopicUnparsed", ReadAs("r"), SetDocumentStringExtent<TFmtDocumentNode::kPreviousTopicString>,
               EmptyRoutine),
    CommandRow("bibfile", ReadAs("r"), SetDocumentStringExtent<TFmtDocumentNode::kBibliographyFileString>,
               EmptyRoutine),
    CommandRow("title", ReadBy(ParseTitle, "oa"), TitleExtent, EmptyRoutine),
    CommandRow("backgroundimage", ReadAs("r"), BackgroundImageExtent, EmptyRoutine),
    CommandRow("windowTitle", ReadBy(ParseWindowTitle, "a"), WindowTitleExtent, WindowTitleDraw),
    CommandRow("backgroundcolor", ReadAs("a"), PageColourRoutine, PageColourRoutine),
    CommandRow("pagecolor", ReadAs("a"), PageColourRoutine, PageColourRoutine),
    CommandRow("label", ReadBy(ParseLabel, "a"), LabelRoutine, LabelRoutine, kMathMLNothing),
    CommandRow("linkTarget", ReadBy(ParseLabel, "a"), LinkTargetRoutine, LinkTargetRoutine),
    CommandRow("index", ReadAs("a"), IndexExtent, IndexDraw),
    CommandRow("cite", ReadBy(ParseCite, "aa"), CiteExtent, CiteDraw),
    CommandRow("newmenu", ReadBy(ParseNewMenu, "aa"), NewMenuRoutine, NewMenuRoutine),
    CommandRow("color", ReadAs("a"), ColourRoutine, ColourRoutine, kMathMLNothing),
    CommandRow("shadowtext", ReadAs("aaa"), ShadowTextRoutine, ShadowTextRoutine),
    CommandRow("lowercase", ReadAs("a"), CaseExtent<kCaseLower>, CaseDraw<kCaseLower>),
    CommandRow("uppercase", ReadAs("a"), CaseExtent<kCaseUpper>, CaseDraw<kCaseUpper>),
};

void RegisterDocumentCommandExtentAndDraw() {
  RegisterCommandRows(kDocumentCommands);
}
