#include "interactive/TFmtEditNode.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "core/IFmtDocument.h"
#include "core/SymbolTable.h"
#include "core/XDocument.h"
#include "core/XDomTables.h"
#include "core/XType.h"
#include "format/ArgumentReaders.h"
#include "format/Primitives.h"
#include "format/RuntimeValues.h"
#include "format/TFmtContext.h"
#include "format/TFmtUnitNode.h"
#include "format/TFontFamily.h"
#include "format/TFontPreferences.h"
#include "format/TSizedFont.h"
#include "tex/TTexTokenSource.h"

IMPLEMENT_XTYPE(TFmtEditNode)

namespace {

bool IsName(const char* name, const char* text) { return name && std::strcmp(name, text) == 0; }

void Append(CString& text, int& column, const char* piece) {
  text += piece;
  column += int(std::strlen(piece));
}

const char* TrueOrFalse(bool value) { return value ? "true" : "false"; }

// Lines of a text, each ending at "\r\n" or a lone line feed.
int LineCountOf(const CString& text) {
  int lines = 1;
  for (const char* p = text; *p; ++p)
    if (*p == '\n') ++lines;
  return lines;
}

// «{\name}» gives the name; «{}» is the group of a box without variable.
// Anything else gives back every token read, in order: the group is then
// the text argument, and no brace is lost to the reading.
const char* ReadNameGroup(TTexTokenSource* source) {
  std::vector<TTexTokenPtr> read;
  auto giveBack = [&]() -> const char* {
    while (!read.empty()) {
      source->PushBackToken(std::move(read.back()));
      read.pop_back();
    }
    return nullptr;
  };
  read.push_back(source->GetToken(TRUE, TRUE));
  if (!read.back() || !read.back()->IsCharacter('{')) return giveBack();
  read.push_back(source->GetToken(TRUE, FALSE));
  if (read.back() && read.back()->IsCharacter('}')) return nullptr;
  if (!read.back() || !read.back()->IsControlSequence(nullptr)) return giveBack();
  const char* name = read.back()->GetControlSequenceName();
  read.push_back(source->GetToken(TRUE, TRUE));
  if (!read.back() || !read.back()->IsCharacter('}')) return giveBack();
  return name && *name ? InternSymbol(name) : nullptr;
}

TFmtNode* ParseInputBox(TFmtControlSequenceNode*, TTexTokenSource* source) {
  TFmtNodePtr<TFmtEditNode> box(new TFmtEditNode);
  return box->Parse(source) ? box.release() : nullptr;
}

}  // namespace

void TFmtEditNode::RegisterType(XType& t) {
  t.Describe({"TFmtEditNode", "edit-control", QV_DOM_ELEMENT_NODE, &g_atomTex, &TFmtEltNode::classType,
              &XType::CreateObject<TFmtEditNode>, &xdom::ToOwnInterface<TFmtEditNode>, &xdom::FromOwnInterface});
}

TFmtEditNode::TFmtEditNode() { SetWidth(new TFmtUnitNode(1, 1, TFmtUnitNode::kIn)); }

TFmtEditNode::TFmtEditNode(const TFmtEditNode& source)
    : TFmtEltNode(source),
      m_flags(BYTE(source.m_flags & (kGrabFocus | kVisible))),
      m_lineCount(source.m_lineCount),
      m_variable(source.m_variable),
      m_text(source.m_text) {
  SetWidth(TFmtUnitNode::Copy(source.m_width));
}

TFmtEditNode::~TFmtEditNode() { SetWidth(nullptr); }

XObject* TFmtEditNode::Clone() const { return new TFmtEditNode(*this); }

TFmtEditNode* TFmtEditNode::Duplicate() { return static_cast<TFmtEditNode*>(Clone()); }

void TFmtEditNode::SetVariable(const char* name) { m_variable = name && *name ? InternSymbol(name) : nullptr; }

void TFmtEditNode::SetWidth(TFmtUnitNode* width) { ReplaceOwnedChild(m_width, width); }

void TFmtEditNode::CommitInputBox(IFmtDocument* document) {
  m_lineCount = LineCountOf(m_text);
  if (!m_variable || !document) return;
  SetRuntimeText(document, m_variable, m_text.IsEmpty() ? " " : static_cast<const char*>(m_text));
}

CString& TFmtEditNode::GetDescription(CString& text) {
  text = "edit input area";
  if (m_variable) {
    text += " for \\";
    text += m_variable;
  }
  return text;
}

TFmtNode* TFmtEditNode::NextChild(TFmtNode* after) { return ChildAfter({m_width}, after); }

TFmtNode* TFmtEditNode::PreviousChild(TFmtNode* after) { return ChildAfter({m_width}, after); }

// [width]{\name}{text}; the text is the argument's plain text. The value is
// published at once, so that what follows the box shows it.
TFmtNode* TFmtEditNode::Parse(TTexTokenSource* source) {
  if (TFmtUnitNode* width = ReadOptionalDimension(source)) SetWidth(width);
  m_variable = ReadNameGroup(source);
  TFmtNodePtr<> argument(ReadArgument(source, TRUE));
  CString text;
  if (argument) argument->GetText(text);
  m_text = text;
  CommitInputBox(source->GetDocument());
  return this;
}

// \inputbox[width]{\name}{text}: the text without trailing blanks, written
// verbatim; {} for an empty one.
void TFmtEditNode::WriteLaTeX(CString& text, int& column) {
  Append(text, column, "\\inputbox[");
  if (m_width)
    m_width->WriteLaTeX(text, column);
  else
    Append(text, column, "1in");
  Append(text, column, "]{");
  if (m_variable) {
    Append(text, column, "\\");
    Append(text, column, m_variable);
  }
  Append(text, column, "}{");
  CString value(m_text);
  value.TrimRight();
  if (!value.IsEmpty()) WriteVerbatim(value, text, column, FALSE);
  Append(text, column, "}");
}

// Lines of the monospace font at size index 5; the baseline a point and the
// font's descent above the bottom of the first line.
TFmtExtent* TFmtEditNode::ComputeExtent(TFmtContext* context) {
  TFmtExtent& extent = GetExtent();
  TFontPreferences* preferences = GetFontPreferences();
  const int k = preferences ? preferences->GetUnitsPerPoint() : 1;
  TFontFamily* table = GetFontTable();
  TFontFamily* mono = table ? table->GetMonospaceFamily() : nullptr;
  TSizedFont* font = mono ? mono->GetFontAtSizeIndex(context, 5) : nullptr;
  const int lineHeight = font ? font->GetHeight() : 12 * k;
  const int descent = font ? font->GetDescent() : 0;
  const int height = lineHeight - k - descent;
  const int64_t depth = int64_t(m_lineCount) * lineHeight - height;
  extent.Set(height, SaturatedToInt(depth), m_width ? TFmtUnitNode::DeviceValue(m_width, context) : 0);
  return &extent;
}

// A hidden box, or one outside the area drawn, commits its text; a box
// drawn joins the document's list of input boxes, in the place its
// position gives it.
void TFmtEditNode::Draw(TFmtContext* context) {
  IFmtDocument* document = context ? context->GetDocument() : nullptr;
  if (!IsVisible() || !NeedsDrawing(context)) {
    CommitInputBox(document ? document : DocumentOfNode(this));
    return;
  }
  if (document) document->AddInputBoxNode(this);
}

const char* TFmtEditNode::GetAttributeValue(const char* name) {
  if (IsName(name, "edit-text")) return m_text;
  if (IsName(name, "variable")) return m_variable;
  if (IsName(name, "visible")) return TrueOrFalse(m_flags & kVisible);
  if (IsName(name, "grab-focus")) return TrueOrFalse(m_flags & kGrabFocus);
  return TFmtEltNode::GetAttributeValue(name);
}

void TFmtEditNode::SetAttributeValue(const char* name, const char* value) {
  auto flag = [&](BYTE bit) {
    if (IsName(value, "true"))
      m_flags |= bit;
    else
      m_flags &= BYTE(~bit);
  };
  if (IsName(name, "edit-text")) {
    SetEditText(value);
    return;
  }
  if (IsName(name, "variable")) {
    SetVariable(value);
    return;
  }
  if (IsName(name, "visible")) {
    flag(kVisible);
    return;
  }
  if (IsName(name, "grab-focus")) {
    flag(kGrabFocus);
    return;
  }
  TFmtEltNode::SetAttributeValue(name, value);
}

void TFmtEditNode::FillAttributeList() {
  TFmtEltNode::FillAttributeList();
  XDocument* document = OwnerDocumentImpl();
  if (!document) return;
  for (const char* name : {"edit-text", "variable", "visible", "grab-focus"})
    AddAttributeNode(document->createAttribute(name));
}

void RegisterInputBoxPrimitive() { RegisterPrimitive("inputbox", &ParseInputBox); }
