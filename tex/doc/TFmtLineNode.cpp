#include "tex/doc/TFmtLineNode.h"

#include <charconv>
#include <cstring>
#include <memory>
#include <string>

#include "core/HostServices.h"
#include "core/SymbolTable.h"
#include "core/XDocument.h"
#include "core/XDomTables.h"
#include "core/XEnumTable.h"
#include "core/XType.h"
#include "format/ArgumentReaders.h"
#include "format/Primitives.h"
#include "format/TFmtBreakNodes.h"
#include "format/TFmtCompoundNode.h"
#include "format/TFmtContext.h"
#include "format/TFmtControlSequenceNode.h"
#include "format/TFmtSequenceNode.h"
#include "format/TFmtVerticalListNode.h"
#include "format/TFontFamily.h"
#include "format/TSizedFont.h"
#include "core/ReservedNames.h"
#include "core/TextHelpers.h"
#include "tex/TTexToken.h"
#include "tex/TTexTokenSource.h"
#include "tex/TTexTokenStream.h"

IMPLEMENT_XTYPE(TFmtLineNode)

namespace {

constexpr const char* kKindValues[] = {"center", "left", "right", "verbatim", nullptr};
constexpr const char* kElementNames[] = {"centerline", "leftline", "rightline", "verbatimline"};
constexpr const char* kCommands[] = {"\\centerline{", "\\leftline{", "\\rightline{"};

void FillKindTable(XEnumTable& table) { table.Fill(kKindValues); }

XEnumTable g_kindTable(&FillKindTable);

// A line longer than this continues on the next verbatim line, as a read
// into a buffer of 4096 bytes gives it.
constexpr size_t kVerbatimChunk = 4095;

bool Is(const char* name, const char* text) { return name && std::strcmp(name, text) == 0; }

const char* ElementName(int kind) { return kind >= 0 && kind < 4 ? kElementNames[kind] : kElementNames[0]; }

XObject* CreateLine(const void* name) {
  const char* element = static_cast<const char*>(name);
  for (int kind = 0; kind < 4; ++kind)
    if (Is(element, kElementNames[kind])) return new TFmtLineNode(nullptr, kind);
  return new TFmtLineNode(nullptr, TFmtLineNode::kCenter);
}

template <int Kind>
TFmtNode* ParseLine(TFmtControlSequenceNode*, TTexTokenSource* source) {
  return new TFmtLineNode(ReadArgument(source, TRUE), Kind);
}

TFmtVerticalListNode* NewVerbatimList() {
  auto* list = new TFmtVerticalListNode;
  list->SetListFlag(TFmtVerticalListNode::kVerbatim, TRUE);
  return list;
}

}  // namespace

TFmtVerticalListNode* ReadRawLinesAsVerbatim(TTexTokenSource* source, const char* endSequence,
                                             const char* endCommand) {
  TFmtNodePtr<TFmtVerticalListNode> lines(NewVerbatimList());
  // Raw lines end also when an \input that has not arrived unwinds the read.
  struct RawMode {
    TTexTokenSource* source;
    ~RawMode() { source->EndRawMode(); }
  } raw{source};
  CString text;
  while (TTexTokenPtr token = source->GetToken(FALSE, FALSE)) {
    if (token->IsSequence(endSequence) || token->IsControlSequence(endCommand)) break;
    if (token->IsCharacter('\n')) {
      lines->AddItem(MakeVerbatimLine(text));
      text.Empty();
    } else if (const char* sequence = token->GetSequenceText()) {
      text += sequence;
    } else {
      int column = 0;
      token->AppendText(text, column);
    }
  }
  if (!text.IsEmpty()) lines->AddItem(MakeVerbatimLine(text));
  return lines.release();
}

namespace {

// \begin{verbatim}: whole source lines up to \end{verbatim}, each a line.
TFmtNode* ParseVerbatim(TFmtControlSequenceNode*, TTexTokenSource* source) {
  source->BeginVerbatimMode();
  return ReadRawLinesAsVerbatim(source, g_symEndVerbatim, InternSymbol("endverbatim"));
}

// \includeverbatim{name}: the name resolves against the document's address
// and is read the way \input reads a document, so a page from the network
// reads only what it could \input and never a file of the machine.
TFmtNode* ParseIncludeVerbatim(TFmtControlSequenceNode*, TTexTokenSource* source) {
  TFmtNodePtr<> list(new TFmtVerticalListNode);
  auto* lines = static_cast<TFmtVerticalListNode*>(list.get());
  TFmtNode* argument = ReadArgument(source, TRUE);
  CString name;
  argument->GetText(name);
  TFmtNode::DeleteNode(argument);
  if (name.IsEmpty()) {
    lines->AddItem(MakeVerbatimLine("Could not identify file name in \\includeverbatim."));
    return list.release();
  }
  IFmtDocument* document = source->GetDocument();
  const CString url = ResolveDocumentUrl(document, name);
  CString content;
  switch (FetchInputText(document, url, content, source->GetSourceUrl())) {
    case TInputText::kText:
      AppendVerbatimLines(lines, static_cast<const char*>(content), size_t(content.GetLength()));
      break;
    case TInputText::kMissing:
      lines->AddItem(MakeVerbatimLine(CString("Could not open ") + name + " for \\includeverbatim."));
      break;
    case TInputText::kUnavailable:
      // As for \input: the parse ends here and the document is read again
      // when the download has arrived.
      throw new CInputFileException;
  }
  return list.release();
}

}  // namespace

TFmtLineNode* MakeVerbatimLine(const char* text) {
  return new TFmtLineNode(new TFmtSequenceNode(InternSymbol(text && *text ? text : " ")), TFmtLineNode::kVerbatim);
}

void AppendVerbatimLines(TFmtVerticalListNode* list, const char* text, size_t length) {
  std::string line;
  auto emit = [&] {
    list->AddItem(MakeVerbatimLine(line.empty() ? " " : line.c_str()));
    line.clear();
  };
  size_t i = 0;
  while (i < length) {
    const char c = text[i++];
    if (c == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      emit();
      continue;
    }
    if (c == 0) continue;  // a NUL would cut the interned text
    if (line.size() == kVerbatimChunk) emit();
    line += c;
  }
  if (!line.empty()) {
    if (line.back() == '\r') line.pop_back();
    emit();
  }
}

TFmtVerticalListNode* VerbatimLinesOf(TFmtNode* argument, bool keepEmptyLast) {
  TFmtNodePtr<TFmtVerticalListNode> lines(NewVerbatimList());
  auto append = [&lines](const CString& text) {
    lines->AppendItem(new TFmtLineNode(new TFmtSequenceNode(InternSymbol(text)), TFmtLineNode::kVerbatim));
  };
  CString line;
  auto* list = CheckedCast<TFmtCompoundNode>(argument);
  if (!list) {
    if (argument) argument->GetText(line);
    append(line);
    return lines.release();
  }
  bool pending = false;  // items stand after the last line break
  for (TFmtNode* item = list->GetFirstItem(); item; item = list->NextChild(item)) {
    if (CheckedCast<TFmtLineBreakNode>(item)) {
      append(line);
      line.Empty();
      pending = false;
      continue;
    }
    CString text;
    item->GetText(text);
    line += text;
    pending = true;
  }
  if (!line.IsEmpty() || (keepEmptyLast && pending)) append(line);
  return lines.release();
}

namespace {

// \verbatimlines{lines}: the block of verbatim lines the write-back gives
// for lines the verbatim environment cannot hold.
TFmtNode* ParseVerbatimLines(TFmtControlSequenceNode*, TTexTokenSource* source) {
  TFmtNodePtr<> argument(ReadArgument(source, TRUE));
  return VerbatimLinesOf(argument.get(), true);
}

}  // namespace

void TFmtLineNode::RegisterType(XType& t) {
  t.Describe({"TFmtLineNode", "#line", QV_DOM_ELEMENT_NODE, &g_atomTex, &TFmtGroupNode::classType, &CreateLine,
              &xdom::ToOwnInterface<TFmtLineNode>, &xdom::FromOwnInterface, XType::kTakesName});
  for (const char* name : kElementNames) t.RegisterName(name);
}

void RegisterLinePrimitives() {
  RegisterPrimitive("beginverbatim", &ParseVerbatim);
  RegisterPrimitive("centerline", &ParseLine<TFmtLineNode::kCenter>);
  RegisterPrimitive("includeverbatim", &ParseIncludeVerbatim);
  RegisterPrimitive("leftline", &ParseLine<TFmtLineNode::kLeft>);
  RegisterPrimitive("rightline", &ParseLine<TFmtLineNode::kRight>);
  RegisterPrimitive("verbatimlines", &ParseVerbatimLines);
}

TFmtLineNode::TFmtLineNode(TFmtNode* content, int kind) : TFmtGroupNode(InternSymbol(ElementName(kind))), m_kind(kind) {
  if (content) PrependItem(content);
}

TFmtLineNode::TFmtLineNode(const TFmtLineNode& source)
    : TFmtGroupNode(source), m_kind(source.m_kind), m_offset(source.m_offset), m_contentWidth(source.m_contentWidth) {}

XObject* TFmtLineNode::Clone() const { return new TFmtLineNode(*this); }

TFmtLineNode* TFmtLineNode::Duplicate() { return static_cast<TFmtLineNode*>(Clone()); }

int TFmtLineNode::GetSpaceAbove() {
  TSizedFont* font = GetCurrentSizedFont();
  return font ? font->GetLineGap() : 0;
}

void TFmtLineNode::GetBoundingRect(RECT* rect) {
  const TFmtExtent& e = GetExtent();
  rect->left = SaturatedAdd(GetX(), m_offset);
  rect->top = SaturatedAdd(GetY(), e.height);
  rect->right = SaturatedAdd(rect->left, m_contentWidth);
  rect->bottom = SaturatedSubtract(GetY(), e.depth);
}

// The content's box, moved in by the offset and as wide as the content.
BOOL TFmtLineNode::HitTest(POINT point) {
  const TFmtExtent& e = GetExtent();
  const TFmtExtent content(e.height, e.depth, m_contentWidth);
  return content.ExtentContainsPoint(POINT{SaturatedAdd(GetX(), m_offset), GetY()}, point) != 0;
}

BOOL TFmtLineNode::GetCaretPoint(POINT* point) {
  const BOOL answer = TFmtNode::GetCaretPoint(point);
  point->x = SaturatedAdd(point->x, m_offset);
  return answer;
}

void TFmtLineNode::EnterLine(TFmtContext* context) {
  if (m_kind != kVerbatim) return;
  TFontFamily* table = GetFontTable();
  if (TFontFamily* mono = table ? table->FontForSlot(kSlotMonospace) : nullptr) mono->MakeCurrent(context);
}

TFmtExtent* TFmtLineNode::ComputeExtent(TFmtContext* context) {
  TFmtGroupScope group(context);
  EnterLine(context);
  TFmtExtent& extent = *TFmtCompoundNode::ComputeExtent(context);
  m_contentWidth = extent.width;
  m_offset = 0;
  // An empty line stays empty: it is not placed, and takes no font height.
  if (SaturatedAdd(SaturatedAdd(extent.height, extent.depth), extent.width) > 0) {
    // Margins and width may lie at the ends of the coordinate range.
    const int free = SaturatedToInt(int64_t(context->GetRightMargin()) - context->GetLeftMargin() - m_contentWidth);
    if (m_kind == kCenter) m_offset = MaxInt(0, free / 2);
    if (m_kind == kRight) m_offset = MaxInt(0, free);
    extent.width = SaturatedAdd(extent.width, m_offset);
    if (TSizedFont* font = GetCurrentSizedFont()) {
      if (m_kind == kVerbatim) {
        extent.height = font->GetAscent();
        extent.depth = font->GetDescent();
      } else {
        extent.height = MaxInt(extent.height, font->GetAscent());
        extent.depth = MaxInt(extent.depth, font->GetDescent());
      }
    }
  }
  return &extent;
}

void TFmtLineNode::Draw(TFmtContext* context) {
  if (!NeedsDrawing(context)) return;
  TFmtGroupScope group(context);
  EnterLine(context);
  const int x = GetX();
  SetX(SaturatedAdd(x, m_offset));
  TFmtCompoundNode::Draw(context);
  SetX(x);
}

void TFmtLineNode::WriteLaTeX(CString& text, int& column) {
  if (m_kind >= kCenter && m_kind <= kRight) {
    if (column != 0) {
      text += "%\n";
      column = 0;
    }
    text += kCommands[m_kind];
    column = int(std::strlen(kCommands[m_kind]));
    TFmtCompoundNode::WriteLaTeX(text, column);
    // The line end after the line is hidden: the reader would keep it as a
    // blank before what follows.
    text += "}%\n";
  } else if (m_kind == kVerbatim) {
    // The block hides the line ends beside it as the verbatim environment
    // does.
    CString lineText;
    TFmtCompoundNode::GetText(lineText);
    WriteVerbatim(lineText, text, column, TRUE);
  }
  column = 0;
}

// A verbatim line ends with its line end, an empty one too: a text made of
// the lines (a link's target) keeps it.
void TFmtLineNode::GetText(CString& text) {
  TFmtCompoundNode::GetText(text);
  if (m_kind == kVerbatim) text += "\r\n";
}

const char* TFmtLineNode::GetAttributeValue(const char* name) {
  if (Is(name, "line-type")) return g_kindTable.GetName(m_kind);
  if (Is(name, "horz-offset")) return InternSymbol(std::to_string(m_offset).c_str());
  if (Is(name, "line-width")) return InternSymbol(std::to_string(m_contentWidth).c_str());
  return TFmtGroupNode::GetAttributeValue(name);
}

void TFmtLineNode::SetAttributeValue(const char* name, const char* value) {
  int* field = Is(name, "horz-offset") ? &m_offset : Is(name, "line-width") ? &m_contentWidth : nullptr;
  if (field) {
    const char* v = value ? value : "";
    int parsed = 0;
    std::from_chars(v, v + std::strlen(v), parsed);
    *field = parsed;
    return;
  }
  if (!Is(name, "line-type")) return TFmtGroupNode::SetAttributeValue(name, value);
  m_kind = g_kindTable.IndexOf(value ? InternSymbol(value) : nullptr);
}

void TFmtLineNode::FillAttributeList() {
  TFmtGroupNode::FillAttributeList();
  if (XDocument* document = OwnerDocumentImpl()) {
    for (const char* name : {"line-type", "horz-offset", "line-width"})
      AddAttributeNode(document->createAttribute(name));
  }
}
