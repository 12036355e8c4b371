#include "interactive/TFmtEditNode.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/DOMException.h"
#include "core/IFmtDocument.h"
#include "core/SymbolTable.h"
#include "core/XDocument.h"
#include "core/XDomTables.h"
#include "core/XType.h"
#include "interactive/CInputBoxEdit.h"
#include "interactive/TFmtMarkupNode.h"
#include "interactive/TFmtControlNode.h"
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

// The edit control breaks lines at "\r\n" only: a lone line feed of a read
// text becomes one, so that the window shows the lines the box is sized for.
CString WindowTextOf(const CString& text) {
  CString shown;
  char previous = 0;
  for (const char* p = text; *p; previous = *p++) {
    if (*p == '\n' && previous != '\r') shown += '\r';
    shown += *p;
  }
  return shown;
}

// The text as the box writes it: without trailing blanks, its lines ended
// by line feeds as in a verbatim block (the edit control ends them with
// CR LF).
CString WrittenText(const CString& text) {
  CString value(text);
  value.TrimRight();
  value.Replace("\r\n", "\n");
  return value;
}

// Whether material holds a repeat, whose plain text is its copies.
bool HoldsRepeat(TFmtNode* material) {
  return !material->WalkSubtree([](TFmtNode* node, int) {
    auto* markup = dynamic_cast<TFmtMarkupNode*>(node);
    return markup && markup->GetKind() == kMarkupRepeat ? TFmtWalk::kStop : TFmtWalk::kEnter;
  });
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
  if (source.m_source) KeepSource(source.m_source->Duplicate(), source.m_sourceText);
}

TFmtEditNode::~TFmtEditNode() {
  m_window.reset();
  SetWidth(nullptr);
  KeepSource(nullptr, CString());
}

void TFmtEditNode::KeepSource(TFmtNode* source, const CString& text) {
  if (m_source) TFmtNode::DeleteNode(m_source);
  m_source = source;
  m_sourceText = text;
}

XObject* TFmtEditNode::Clone() const { return new TFmtEditNode(*this); }

TFmtEditNode* TFmtEditNode::Duplicate() { return static_cast<TFmtEditNode*>(Clone()); }

void TFmtEditNode::SetVariable(const char* name) { m_variable = name && *name ? InternSymbol(name) : nullptr; }

void TFmtEditNode::SetWidth(TFmtUnitNode* width) { ReplaceOwnedChild(m_width, width); }

void TFmtEditNode::SetEditText(const char* text) {
  m_text = text ? text : "";
  m_textPending = true;
}

void TFmtEditNode::CommitInputBox(IFmtDocument* document) {
  // A text set since the last draw is newer than the window's.
  if (m_window && m_window->m_hWnd && !m_textPending) {
    CString text;
    m_window->GetWindowText(text);
    m_text = text;
    m_lineCount = std::max(1, int(m_window->SendMessage(EM_GETLINECOUNT)));
  } else {
    m_lineCount = LineCountOf(m_text);
  }
  if (!document) document = DocumentOfNode(this);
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
  // «{}» is the group of a box without a variable, as the box writes it.
  m_variable = ReadNameGroup(source, true);
  TFmtNodePtr<> argument(ReadArgument(source, TRUE));
  CString text;
  if (argument) argument->GetText(text);
  // The box writes its text without trailing white space: verbatim lines
  // end with a line end each, and the last one adds no empty line.
  text.TrimRight();
  SetEditText(text);
  if (argument && HoldsRepeat(argument.get())) KeepSource(argument.release(), WrittenText(m_text));
  CommitInputBox(source->GetDocument());
  return this;
}

// \inputbox[width]{\name}{text}: the text without trailing blanks, written
// verbatim; {} for an empty one. A text still the one read from material
// holding a repeat is written as that material.
void TFmtEditNode::WriteLaTeX(CString& text, int& column) {
  Append(text, column, "\\inputbox[");
  if (m_width)
    m_width->WriteLaTeX(text, column);
  else
    Append(text, column, "1in");
  Append(text, column, "]{");
  if (IsControlWordName(m_variable)) {
    Append(text, column, "\\");
    Append(text, column, m_variable);
  }
  Append(text, column, "}");
  const CString value = WrittenText(m_text);
  if (m_source && value == m_sourceText) {
    m_source->WriteLaTeXGroup(text, column);
    return;
  }
  Append(text, column, "{");
  if (!value.IsEmpty()) WriteVerbatim(value, text, column, FALSE);
  Append(text, column, "}");
}

// Lines of the monospace font at size index 5; the baseline a point and the
// font's descent above the bottom of the first line.
TFmtExtent* TFmtEditNode::ComputeExtent(TFmtContext* context) {
  TFmtExtent& extent = GetExtent();
  if (m_window && m_window->m_hWnd && !m_textPending)
    m_lineCount = std::max(1, int(m_window->SendMessage(EM_GETLINECOUNT)));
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
// position gives it, and on a screen shows its edit window there.
void TFmtEditNode::Draw(TFmtContext* context) {
  IFmtDocument* document = context ? context->GetDocument() : nullptr;
  if (!IsVisible() || !NeedsDrawing(context)) {
    CommitInputBox(document);
    return;
  }
  if (document) document->AddInputBoxNode(this);
  CWnd* view = context->GetViewWindow();
  if (view && view->m_hWnd) ShowEditWindow(context, view);
}

// Windows left in another view, or destroyed with theirs, are made anew.
void TFmtEditNode::ShowEditWindow(TFmtContext* context, CWnd* view) {
  const RECT rect = DeviceRectOfBox(this, context);
  if (m_window) {
    CEditFrameWnd* frame = m_window->GetFrame();
    if (!m_window->m_hWnd || !frame || !frame->m_hWnd || ::GetParent(frame->m_hWnd) != view->m_hWnd) {
      m_window.reset();
      m_textPending = true;
    }
  }
  const bool made = !m_window;
  if (made) {
    auto window = std::make_unique<CInputBoxEdit>(this);
    if (!window->CreateWindows(view, rect)) return;
    m_window = std::move(window);
  }
  m_window->AllowPaint();
  if (CFont* font = GetEditControlFont(context)) m_window->SendMessage(WM_SETFONT, WPARAM(HFONT(*font)), TRUE);
  if (m_textPending) {
    m_window->SetWindowText(WindowTextOf(m_text));
    m_textPending = false;
  }
  if (made)
    m_window->UpdateWindow();
  else
    m_window->Place(rect);
  if (m_flags & kGrabFocus) {
    m_flags &= BYTE(~kGrabFocus);
    m_window->SetFocus();
  }
}

void TFmtEditNode::SetFocus(CWnd* window) {
  if (m_window && m_window->m_hWnd)
    m_window->SetFocus();
  else
    TFmtNode::SetFocus(window);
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
    // The box writes its variable as {\name}: a name the reader would not
    // read back as one control word is refused.
    if (value && *value && !IsControlWordName(value)) ThrowDOMException(DOM_INVALID_CHARACTER_ERR);
    SetVariable(value);
    return;
  }
  if (IsName(name, "visible")) {
    flag(kVisible);
    if (!m_window) return;
    // Shown at once, the window paints before the next draw places it.
    if (IsVisible()) m_window->AllowPaint();
    m_window->ShowBoth(IsVisible());
    return;
  }
  if (IsName(name, "grab-focus")) {
    flag(kGrabFocus);
    if ((m_flags & kGrabFocus) && m_window && m_window->m_hWnd) {
      m_flags &= BYTE(~kGrabFocus);
      m_window->SetFocus();
    }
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
