#include "format/ListRoutines.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <memory>
#include <string>

#include "core/ReservedNames.h"
#include "core/XType.h"
#include "core/SymbolTable.h"
#include "format/ArgumentReaders.h"
#include "format/CommandTable.h"
#include "format/ControlSequenceTable.h"
#include "format/Primitives.h"
#include "format/TFmtCharacterNode.h"
#include "format/TFmtCompoundNode.h"
#include "format/TFmtContext.h"
#include "format/TFmtControlSequenceNode.h"
#include "format/TFmtGenericArgumentedNode.h"
#include "format/TFmtSequenceNode.h"
#include "format/TFontFamily.h"
#include "tex/TTexTokenSource.h"

namespace {

TFmtGenericArgumentedNode* AsGeneric(TFmtNode* node) { return CheckedCast<TFmtGenericArgumentedNode>(node); }

void MakeBoldCurrent(TFmtContext* context) {
  TFontFamily* table = GetFontTable();
  if (TFontFamily* bold = table ? table->GetBoldFamily() : nullptr) bold->MakeCurrent(context);
}

// The size of \begin{thebibliography}: footnote size.
constexpr int kBibliographySizeIndex = 3;
constexpr int kSmallSizeIndex = 4;

// As a size switch does: both size indices, the current family again.
void SetTextSize(int index, TFmtContext* context) {
  SetCurrentSizeIndex(index);
  SetBaseSizeIndex(index);
  TFontFamily* table = GetFontTable();
  if (TFontFamily* current = table ? table->GetCurrentFamily() : nullptr) current->MakeCurrent(context);
}

// ----- List environments -----

// Label separation and label width in quads, as LaTeX's default lists
// leave room for their labels.
struct ListShape {
  int separationHalfQuads;
  int widthQuads;
};

ListShape ShapeOf(int kind) {
  switch (kind) {
    case kListDescription:
      return {1, 2};
    case kListBibliography:
      return {1, 3};
    default:
      return {0, 2};
  }
}

void BeginList(TFmtNode* node, int argumentCount, TFmtContext* context, int kind, bool layout) {
  const int q = context->Quads(1);
  const ListShape shape = ShapeOf(kind);
  TFmtNode* label = kind == kListList && layout && argumentCount > 0 ? ArgumentAt(node, 0) : nullptr;
  context->PushListEnvironment(kind, shape.separationHalfQuads * q / 2, shape.widthQuads * q, 0, 0, label);
  context->PushGroup();
  // Inside the group, so that the text after \end{thebibliography} is set
  // at the size it had before.
  if (kind == kListBibliography) SetTextSize(kBibliographySizeIndex, context);
}

template <int Kind>
void BeginListLayout(TFmtNode* node, int argumentCount, TFmtContext* context) {
  BeginList(node, argumentCount, context, Kind, true);
}

template <int Kind>
void BeginListDraw(TFmtNode* node, int argumentCount, TFmtContext* context) {
  BeginList(node, argumentCount, context, Kind, false);
}

// Mismatched ends are reported when they are read; layout and drawing only
// close the innermost list.
template <int Kind>
void EndListExtent(TFmtNode*, int, TFmtContext* context) {
  context->PopListEnvironment(Kind, 0);
  context->PopGroup(0);
}

void EndListDraw(TFmtNode*, int, TFmtContext* context) {
  context->PopListEnvironment(-1, 0);
  context->PopGroup(0);
}

// ----- quote, quotation, small -----

void BeginQuoteRoutine(TFmtNode*, int, TFmtContext* context) {
  const int w = context->Quads(2);
  const int left = context->GetLeftMargin();
  const int right = context->GetRightMargin();
  int indent = 0;
  if (w > 0 && left < INT_MAX - w && right > INT_MIN + w && left + w < right - w) indent = w;
  context->SetLeftMargin(left + indent);
  context->SetRightMargin(right - indent);
  context->PushQuoteIndent(indent);
  context->PushGroup();
}

void EndQuoteRoutine(TFmtNode*, int, TFmtContext* context) {
  const int indent = context->PopQuoteIndent();
  context->SetLeftMargin(context->GetLeftMargin() - indent);
  context->SetRightMargin(context->GetRightMargin() + indent);
  context->PopGroup(0);
}

void BeginSmallRoutine(TFmtNode*, int, TFmtContext* context) {
  context->PushGroup();
  SetTextSize(kSmallSizeIndex, context);
}

// ----- Item labels -----

const char* ItemizeSymbol(int depth) {
  switch (depth % 4) {
    case 1:
      return "bullet";
    case 2:
      return "circ";
    case 3:
      return "star";
    default:
      return "rhd";
  }
}

// The LaTeX a label writes, with its class: two labels that agree show
// alike, and the one the item holds is kept.
bool SameLabel(TFmtNode* a, TFmtNode* b) {
  if (!a || !b || a->GetType() != b->GetType()) return false;
  CString ta, tb;
  int ca = 0, cb = 0;
  a->WriteLaTeX(ta, ca);
  b->WriteLaTeX(tb, cb);
  return ta == tb;
}

// An item's label: the one the source or a DOM edit gave, else the one the
// list makes now (kept when it shows the same as the last layout's).
TFmtNode* ItemLabel(TFmtGenericArgumentedNode* item, TFmtContext* context) {
  const int start = item->GetGeneratedStart();
  if (start > 0) {
    // A label given through the DOM replaces the one layout made.
    if (start < item->GetItemCount()) item->RemoveGeneratedArguments();
    return item->ItemAt(0);
  }
  TFmtNodePtr<> label(NewItemLabel(context));
  TFmtNode* held = item->ItemAt(0);
  if (held && item->GetItemCount() == 1 && SameLabel(held, label.get())) return held;
  item->RemoveGeneratedArguments();
  return item->AddGeneratedArgument(label.release());
}

// Labels hang to the left of their item, from where the list's margin
// begins; description and bibliography labels are bold.
int LabelX(TFmtNode* node, TFmtContext* context) {
  return SaturatedSubtract(SaturatedSubtract(node->GetX(), context->GetListLabelSeparation()),
                           context->GetListLabelWidth());
}

// How many item labels are being laid out around the current one. An
// item inside a label takes no copy of its own list's label: each item of
// a list whose label holds a list would otherwise copy that list with its
// items, each of them copying the next label, and the copies would double
// at every level of the nest.
int g_labelsBeingLaidOut = 0;

// The label laid out (drawn) at its place in a group of its own; answers
// how far it reaches past the list's label width (0 when it fits).
int LayOutLabel(TFmtNode* label, TFmtNode* node, TFmtContext* context, bool bold) {
  struct InLabel {
    InLabel() { ++g_labelsBeingLaidOut; }
    ~InLabel() { --g_labelsBeingLaidOut; }
  } inLabel;
  int width;
  {
    TFmtGroupScope group(context);
    if (bold) MakeBoldCurrent(context);
    label->SetPosition(LabelX(node, context), node->GetY());
    width = label->ComputeExtent(context)->width;
  }
  return std::max(0, SaturatedSubtract(width, context->GetListLabelWidth()));
}

void DrawLabel(TFmtNode* label, TFmtNode* node, TFmtContext* context, bool bold) {
  TFmtGroupScope group(context);
  if (bold) MakeBoldCurrent(context);
  label->SetPosition(LabelX(node, context), node->GetY());
  label->Draw(context);
}

void ItemExtent(TFmtNode* node, int, TFmtContext* context) {
  TFmtGenericArgumentedNode* item = AsGeneric(node);
  if (!item) return;
  TFmtNode* label = ItemLabel(item, context);
  node->GetExtent().Set(0, 0, LayOutLabel(label, node, context, context->GetListKind() == kListDescription));
}

// The item keeps its own place, which layout gave it: a draw may come
// without a layout before it.
void ItemDraw(TFmtNode* node, int argumentCount, TFmtContext* context) {
  TFmtNode* label = argumentCount > 0 ? ArgumentAt(node, 0) : nullptr;
  if (label) DrawLabel(label, node, context, context->GetListKind() == kListDescription);
}

// ----- \bibitem -----

// Citations find the item under "::BibItem::" and its key.
void DefineBibItemLabel(TFmtNode* node, TFmtContext* context) {
  TFmtNode* key = ArgumentAt(node, 1);
  if (!key) return;
  CString text("::BibItem::");
  key->GetText(text);
  context->SetLabelTarget(node);
  TFmtSequenceNode label(text);
  context->DefineLabel(&label);
}

// The number an unlabelled item shows: its place in the bibliography that
// holds it, counted again at every layout.
void RenumberBibItem(TFmtGenericArgumentedNode* item, TFmtContext* context) {
  TFmtNode* held = item->ItemAt(0);
  CString text;
  if (held) held->GetText(text);
  // An item made through the DOM comes with an empty label: it is numbered.
  if (held && text.IsEmpty() && !(held->GetFlags() & TFmtNode::kFlagOptionalArgument))
    item->SetFirstArgumentGenerated(TRUE);
  if (!item->IsFirstArgumentGenerated() || context->GetListKind() != kListBibliography) return;
  const int number = context->NextItemNumber();
  const std::string wanted = std::to_string(number);
  if (held && wanted == static_cast<const char*>(text)) return;
  TFmtNode* fresh = number >= 1 && number <= 9 ? static_cast<TFmtNode*>(new TFmtCharacterNode(char('0' + number)))
                                               : new TFmtSequenceNode(wanted.c_str());
  if (held) TFmtNode::DeleteNode(item->ReplaceItemAt(0, fresh));
}

// The label shown: "[", the label, "]", made by layout as argument 2.
TFmtNode* BibItemDisplay(TFmtGenericArgumentedNode* item) {
  if (item->GetItemCount() < 2) return nullptr;
  auto* display = new TFmtCompoundNode;
  display->AppendItem(new TFmtCharacterNode('['));
  display->AppendItem(item->ItemAt(0)->Duplicate());
  display->AppendItem(new TFmtCharacterNode(']'));
  TFmtNodePtr<> held(display);
  if (item->GetItemCount() == 2) {
    item->SetArgumentWriteLimit(2);
    return item->AddGeneratedArgument(held.release());
  }
  // Only the label this layout made is made again; a third argument the
  // source or a DOM edit gave is shown as it is.
  TFmtNode* shown = item->ItemAt(2);
  if (item->GetArgumentWriteLimit() != 2 || SameLabel(shown, display)) return shown;
  TFmtNode::DeleteNode(item->ReplaceItemAt(2, held.release()));
  return item->ItemAt(2);
}

void BibItemExtent(TFmtNode* node, int, TFmtContext* context) {
  TFmtGenericArgumentedNode* item = AsGeneric(node);
  if (!item) return;
  DefineBibItemLabel(node, context);
  RenumberBibItem(item, context);
  if (TFmtNode* display = BibItemDisplay(item)) {
    const int width = LayOutLabel(display, node, context, true);
    // The item's box is as tall as its label's line part: a citation shows
    // the item by bringing its box, with the space above, into view (a box
    // of no height put the item's baseline at the window's top and cut the
    // line off).
    node->GetExtent().Set(display->GetExtent().height, display->GetExtent().depth, width);
  }
}

void BibItemDraw(TFmtNode* node, int argumentCount, TFmtContext* context) {
  DefineBibItemLabel(node, context);
  if (TFmtNode* display = argumentCount > 2 ? ArgumentAt(node, 2) : nullptr) DrawLabel(display, node, context, true);
}

// \usecounter{enumii}: the enumerate depth, and with it the label style.
void UseCounterRoutine(TFmtNode* node, int argumentCount, TFmtContext* context) {
  TFmtNode* counter = argumentCount > 0 ? ArgumentAt(node, 0) : nullptr;
  if (const char* name = counter ? GetArgumentSymbol(counter) : nullptr) context->SetEnumerateDepthFromCounter(name);
}

// ----- Readers -----

// \item[label]: the item and a strut, so that an empty item still has a
// line's height.
TFmtNode* ParseItem(TFmtControlSequenceNode* node, TTexTokenSource* source) {
  TFmtNodePtr<> item(new TFmtGenericArgumentedNode(node->GetName()));
  if (TFmtNode* label = ReadOptionalArgument(source, TRUE)) static_cast<TFmtGenericArgumentedNode*>(item.get())->AddArgument(label);
  auto* list = new TFmtCompoundNode;
  list->AppendItem(item.release());
  list->AppendItem(new TFmtControlSequenceNode(g_symSECRETSTRUT));
  source->SetScanState(kScanSkipBlanks);
  return list;
}

// \bibitem[label]{key}: without a label, the next number of the load.
TFmtNode* ParseBibItem(TFmtControlSequenceNode* node, TTexTokenSource* source) {
  TFmtNodePtr<> held(new TFmtGenericArgumentedNode(node->GetName()));
  auto* item = static_cast<TFmtGenericArgumentedNode*>(held.get());
  TFmtNode* label = ReadOptionalArgument(source, TRUE);
  if (label) {
    item->AddArgument(label);
  } else {
    const int number = source->GetBibItemCount() < INT_MAX ? source->GetBibItemCount() + 1 : INT_MAX;
    source->SetBibItemCount(number);
    if (number <= 9)
      item->AddArgument(new TFmtCharacterNode(char('0' + number)));
    else
      item->AddArgument(new TFmtSequenceNode(std::to_string(number).c_str()));
    item->SetFirstArgumentGenerated(TRUE);
  }
  item->AddArgument(ReadRawArgument(source));
  item->SetArgumentWriteLimit(2);
  source->SetScanState(kScanSkipBlanks);
  return held.release();
}

// The begin and end nodes stay control-sequence nodes (or the generic nodes
// of their signatures); reading them keeps the load's stack of open lists.
template <int Kind>
TFmtNode* ParseBeginList(TFmtControlSequenceNode* node, TTexTokenSource* source) {
  source->GetLoadState().GetListCheck().open.push_back(Kind);
  if (const char* letters = FindSignature(node->GetName(), source)) return BuildSignatureNode(node, letters, source);
  return node;
}

template <int Kind>
TFmtNode* ParseEndList(TFmtControlSequenceNode* node, TTexTokenSource* source) {
  TTexLoadState::ListCheck& check = source->GetLoadState().GetListCheck();
  if (check.open.empty()) {
    if (!check.extraEndReported) source->ReportErrorId(kMsgExtraEnd);
    check.extraEndReported = true;
    return node;
  }
  if (check.open.back() != Kind) {
    if (!check.mismatchReported) source->ReportErrorId(kMsgEndDoesNotMatchBegin);
    check.mismatchReported = true;
  }
  check.open.pop_back();
  return node;
}

template <int Kind>
void RegisterListReader(const char* begin, const char* end) {
  RegisterPrimitive(begin, &ParseBeginList<Kind>);
  RegisterPrimitive(end, &ParseEndList<Kind>);
}

}  // namespace

void FormatEnumerateLabel(int depth, int number, char* buffer, int size) {
  if (!buffer || size <= 0) return;
  const int letter = number >= 1 ? (number - 1) % 26 : 0;
  switch (depth % 4) {
    case 1:
      std::snprintf(buffer, size_t(size), "%d.", number);
      break;
    case 2:
      std::snprintf(buffer, size_t(size), "(%c)", 'a' + letter);
      break;
    case 3:
      std::snprintf(buffer, size_t(size), "%d)", number);
      break;
    default:
      std::snprintf(buffer, size_t(size), "[%c]", 'A' + letter);
      break;
  }
}

TFmtNode* NewItemLabel(TFmtContext* context) {
  switch (context->GetListKind()) {
    case kListEnumerate: {
      const int number = context->NextItemNumber();
      char text[16];
      FormatEnumerateLabel(context->GetEnumerateDepth(), number, text, int(sizeof text));
      return new TFmtSequenceNode(text);
    }
    case kListItemize:
      return new TFmtControlSequenceNode(InternSymbol(ItemizeSymbol(context->GetItemizeDepth())));
    case kListList:
      if (TFmtNode* label = context->GetListLabelNode(); label && g_labelsBeingLaidOut == 0) return label->Duplicate();
      return new TFmtCompoundNode;
    default:
      return new TFmtCompoundNode;
  }
}

// The list environments, quotations, \small, items and counters.
const TCommandRow kListCommands[] = {
    CommandRow("begindescription", kNoArguments, BeginListLayout<kListDescription>, BeginListDraw<kListDescription>),
    CommandRow("beginenumerate", kNoArguments, BeginListLayout<kListEnumerate>, BeginListDraw<kListEnumerate>),
    CommandRow("beginitemize", kNoArguments, BeginListLayout<kListItemize>, BeginListDraw<kListItemize>),
    CommandRow("beginthebibliography", ReadAs("a"), BeginListLayout<kListBibliography>,
               BeginListDraw<kListBibliography>),
    CommandRow("beginlist", ReadAs("aa"), BeginListLayout<kListList>, BeginListDraw<kListList>),
    CommandRow("enddescription", kNoArguments, EndListExtent<kListDescription>, EndListDraw),
    CommandRow("endenumerate", kNoArguments, EndListExtent<kListEnumerate>, EndListDraw),
    CommandRow("enditemize", kNoArguments, EndListExtent<kListItemize>, EndListDraw),
    CommandRow("endlist", kNoArguments, EndListExtent<kListList>, EndListDraw),
    CommandRow("endthebibliography", kNoArguments, EndListExtent<kListBibliography>, EndListDraw),
    CommandRow("beginquotation", kNoArguments, BeginQuoteRoutine, BeginQuoteRoutine),
    CommandRow("beginquote", kNoArguments, BeginQuoteRoutine, BeginQuoteRoutine),
    CommandRow("endquotation", kNoArguments, EndQuoteRoutine, EndQuoteRoutine),
    CommandRow("endquote", kNoArguments, EndQuoteRoutine, EndQuoteRoutine),
    CommandRow("beginsmall", kNoArguments, BeginSmallRoutine, BeginSmallRoutine),
    CommandRow("endsmall", kNoArguments, EndGroupRoutine, EndGroupRoutine),
    CommandRow("usecounter", ReadAs("a"), UseCounterRoutine, UseCounterRoutine),
};

// The items, read by their own readers with the list readers.
const TCommandRow kItemCommands[] = {
    CommandRow("bibitem", ReadBy(&ParseBibItem, "aa"), BibItemExtent, BibItemDraw),
    CommandRow("item", ReadBy(&ParseItem, "o"), ItemExtent, ItemDraw),
};

void RegisterListPrimitives() {
  RegisterCommandRows(kListCommands);
}

void RegisterListReaders() {
  RegisterCommandRows(kItemCommands);
  RegisterListReader<kListDescription>("begindescription", "enddescription");
  RegisterListReader<kListEnumerate>("beginenumerate", "endenumerate");
  RegisterListReader<kListItemize>("beginitemize", "enditemize");
  RegisterListReader<kListList>("beginlist", "endlist");
  RegisterListReader<kListBibliography>("beginthebibliography", "endthebibliography");
}
