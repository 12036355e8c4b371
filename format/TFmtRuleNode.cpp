/*
 * Parses, measures, draws and writes back TeX rules: \hrule, \vrule and LaTeX's \rule. ParseRule
 * builds a node of one of the three types, whose optional depth, height and width are child length
 * nodes. ComputeExtent turns those lengths into device units, supplying defaults for missing ones,
 * and Draw then paints from the stored extent, so the extent must be computed first. For a \rule
 * the depth slot holds the optional lift above the baseline, so measuring, drawing and writing
 * each treat that type apart.
 */
#include "format/TFmtRuleNode.h"

#include <strings.h>

#include <climits>
#include <cstdint>
#include <cstring>

#include "core/SymbolTable.h"
#include "core/XDocument.h"
#include "core/XDomTables.h"
#include "core/XEnumTable.h"
#include "core/XType.h"
#include "format/ArgumentReaders.h"
#include "format/Primitives.h"
#include "format/TFmtContext.h"
#include "format/TFmtControlSequenceNode.h"
#include "format/TFmtUnitNode.h"
#include "format/TFontPreferences.h"
#include "format/TSizedFont.h"
#include "tex/TTexToken.h"
#include "tex/TTexTokenSource.h"

IMPLEMENT_XTYPE(TFmtRuleNode)

namespace {

// The order matters: a rule type is used as the index of its name, and an attribute value is
// turned back into a type the same way.
void FillRuleTypeTable(XEnumTable& table) {
  static const char* const kNames[] = {"horizontal", "vertical", "latex-rule", nullptr};
  table.Fill(kNames);
}

XEnumTable g_ruleTypeTable(&FillRuleTypeTable);

bool IsName(const char* name, const char* text) { return name && std::strcmp(name, text) == 0; }

// A length counts as given when it is there and not zero.
bool IsGiven(const TFmtUnitNode* length) { return length && length->GetNumerator() != 0; }

// Gives 0 both for a missing length and for an explicit zero, so a caller that has to tell them
// apart tests the pointer itself.
int ValueOf(const TFmtUnitNode* length, TFmtContext* context) {
  return IsGiven(length) ? TFmtUnitNode::DeviceValue(length, context) : 0;
}

// Sums of lengths a document gives can pass the int range.
int Saturated(int64_t v) { return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : int(v); }

// Text and column advance together, so the column stays right for the length nodes that go on
// writing after it.
void Append(CString& text, int& column, const char* piece) {
  text += piece;
  column += int(std::strlen(piece));
}

// «height 2pt »: the keyword, the length and a blank.
void WriteKeyword(CString& text, int& column, const char* keyword, TFmtUnitNode* length) {
  Append(text, column, keyword);
  length->WriteLaTeX(text, column);
  Append(text, column, " ");
}

// «{2cm}», and «{0pt}» for a length the rule lacks.
void WriteBraced(CString& text, int& column, TFmtUnitNode* length) {
  if (length)
    length->WriteLaTeXGroup(text, column);
  else
    Append(text, column, "{0pt}");
}

// The rule is held until its dimensions are read: reading them may end the
// load (an \input that has not arrived throws), and the rule goes then.
TFmtNode* ParseRule(TFmtControlSequenceNode* node, TTexTokenSource* source) {
  const char* name = node->GetName();
  if (IsName(name, "rule")) {
    // The three reads follow the order of the source, [lift]{width}{height}; swapping them would
    // give the lengths to the wrong slots.
    TFmtNodePtr<TFmtRuleNode> rule(new TFmtRuleNode(TFmtRuleNode::kLatexRule));
    rule->SetDepth(ReadOptionalDimension(source));
    rule->SetWidth(ReadDimension(source));
    rule->SetHeight(ReadDimension(source));
    return rule.release();
  }
  TFmtNodePtr<TFmtRuleNode> rule(
      new TFmtRuleNode(IsName(name, "vrule") ? TFmtRuleNode::kVertical : TFmtRuleNode::kHorizontal));
  rule->ParseRuleDimensions(source);
  return rule.release();
}

}  // namespace

void TFmtRuleNode::RegisterType(XType& t) {
  t.Describe({"TFmtRuleNode", "rule", QV_DOM_ELEMENT_NODE, &g_atomTex, &TFmtEltNode::classType,
              &XType::CreateObject<TFmtRuleNode>, &xdom::ToOwnInterface<TFmtRuleNode>, &xdom::FromOwnInterface});
}

// The copy gets length nodes of its own, since the destructor of each rule releases its three
// slots.
TFmtRuleNode::TFmtRuleNode(const TFmtRuleNode& source) : TFmtEltNode(source), m_ruleType(source.m_ruleType) {
  SetDepth(TFmtUnitNode::Copy(source.m_depth));
  SetHeight(TFmtUnitNode::Copy(source.m_height));
  SetWidth(TFmtUnitNode::Copy(source.m_width));
}

TFmtRuleNode::~TFmtRuleNode() {
  for (TFmtUnitNode** slot : {&m_depth, &m_height, &m_width}) ReplaceOwnedChild(*slot, static_cast<TFmtUnitNode*>(nullptr));
}

XObject* TFmtRuleNode::Clone() const { return new TFmtRuleNode(*this); }

TFmtRuleNode* TFmtRuleNode::Duplicate() { return static_cast<TFmtRuleNode*>(Clone()); }


const char* TFmtRuleNode::RuleTypeName(int type) {
  // The range check is needed because SetAttributeValue can store kRuleTypeCount, which has no
  // name.
  return type >= 0 && type < kRuleTypeCount ? g_ruleTypeTable.GetName(type) : nullptr;
}

// Reads keyword and length pairs in whatever order they come, ignoring case and blanks before a
// keyword, until something else turns up. Lengths not mentioned stay unset, which ComputeExtent
// takes as a request for the default.
void TFmtRuleNode::ParseRuleDimensions(TTexTokenSource* source) {
  if (!source) return;
  for (;;) {
    TTexTokenPtr token = source->GetToken(TRUE, TRUE);
    while (token && token->IsCharacter(' ')) token = source->GetToken(TRUE, TRUE);
    const char* word = token ? token->GetSequenceText() : nullptr;
    if (word && strcasecmp(word, "depth") == 0) {
      SetDepth(ReadDimension(source));
    } else if (word && strcasecmp(word, "height") == 0) {
      SetHeight(ReadDimension(source));
    } else if (word && strcasecmp(word, "width") == 0) {
      SetWidth(ReadDimension(source));
    } else {
      // This token belongs to the material after the rule, so it goes back for the next reader.
      source->PushBackToken(std::move(token));
      return;
    }
  }
}

CString& TFmtRuleNode::GetDescription(CString& text) {
  text = m_ruleType == kHorizontal ? "horizontal rule" : m_ruleType == kVertical ? "vertical rule" : "rule";
  return text;
}

TFmtNode* TFmtRuleNode::NextChild(TFmtNode* after) { return ChildAfter({m_depth, m_height, m_width}, after); }

TFmtNode* TFmtRuleNode::PreviousChild(TFmtNode* after) { return ChildAfter({m_width, m_height, m_depth}, after); }

// An explicitly zero height or width stays zero; an explicitly zero depth
// of a \vrule still takes the font's descent, as a depth of zero is not
// given.
TFmtExtent* TFmtRuleNode::ComputeExtent(TFmtContext* context) {
  const int k = UnitsPerPoint();
  int h = ValueOf(m_height, context);
  int w = ValueOf(m_width, context);
  int d = 0;
  // The lift moves the whole rule. With height 20 and lift 30, h is 50 and d is 0; with lift -50,
  // h would be -30 and is cut to 0, while d becomes 50.
  if (m_ruleType == kLatexRule && IsGiven(m_depth)) {
    const int lift = ValueOf(m_depth, context);
    h = Saturated(int64_t(h) + lift);
    if (lift < 0) {
      // Widened before the sign changes, as negating the smallest int would overflow.
      d = Saturated(-int64_t(lift));
      if (h < 0) h = 0;
    }
  } else {
    d = ValueOf(m_depth, context);
    if (m_ruleType == kHorizontal) {
      // The pointer is tested rather than the value, so only a missing height gets half a point. A
      // missing width spans the space between the margins.
      if (!m_height) h = k / 2;
      if (!m_width) w = Saturated(int64_t(context->GetRightMargin()) - context->GetLeftMargin());
    } else if (m_ruleType == kVertical) {
      TSizedFont* font = GetCurrentSizedFont();
      // A \vrule without dimensions is as tall and deep as the current font, or has no height and
      // depth when there is no font.
      if (!IsGiven(m_depth)) d = font ? font->GetDescent() : 0;
      if (!m_height) h = font ? font->GetAscent() : 0;
      if (!m_width) w = k / 2;
    }
  }
  GetExtent().Set(h, d, w);
  return &GetExtent();
}

void TFmtRuleNode::Draw(TFmtContext* context) {
  const int w = GetExtent().width;
  if (w < 1) return;
  // A \rule made without its width or height (through the DOM) has no
  // ink to show.
  if (m_ruleType == kLatexRule && (!m_width || !m_height)) return;
  int64_t top = GetExtent().height;
  int64_t bottom = GetExtent().depth;
  // The extent can't place a lifted rule, since its height is cut at 0 and its depth leaves out
  // the gap under a raised one. With height 20 and lift 30 the ink runs from y + 30 to y + 50;
  // with lift -50, from y - 50 to y - 30.
  if (m_ruleType == kLatexRule && IsGiven(m_depth)) {
    const int64_t lift = ValueOf(m_depth, context);
    top = lift + ValueOf(m_height, context);
    bottom = -lift;
  }
  const int k = UnitsPerPoint();
  const int64_t x = GetX(), y = GetY();
  const COLORREF colour = GetLineColor();
  // The sum is the thickness, as the lift cancels out. Rules thicker than a point are filled;
  // others are drawn as a line with a pen k wide, which is where an \hrule without dimensions ends
  // up at k / 2.
  if (top + bottom > k) {
    CBrush brush(colour);
    context->FillRect(RECT{Saturated(x), Saturated(y + top), Saturated(x + w), Saturated(y - bottom)}, &brush);
    return;
  }
  TFmtPenScope pen(context, k, colour);
  context->MoveTo(Saturated(x), Saturated(y + top));
  context->LineTo(Saturated(x + w), Saturated(y + top));
}

void TFmtRuleNode::WriteLaTeX(CString& text, int& column) {
  if (m_ruleType == kHorizontal || m_ruleType == kVertical) {
    Append(text, column, m_ruleType == kHorizontal ? "\\hrule " : "\\vrule ");
    // A zero depth can be left out, because ComputeExtent treats it like a missing one. Height and
    // width are written even when zero, or reading the text back would give them their defaults.
    if (IsGiven(m_depth)) WriteKeyword(text, column, "depth ", m_depth);
    if (m_height) WriteKeyword(text, column, "height ", m_height);
    if (m_width) WriteKeyword(text, column, "width ", m_width);
    return;
  }
  // A type outside the three known ones writes nothing.
  if (m_ruleType != kLatexRule) return;
  Append(text, column, "\\rule");
  if (IsGiven(m_depth)) m_depth->WriteLaTeXOptional(text, column);
  WriteBraced(text, column, m_width);
  WriteBraced(text, column, m_height);
}

const char* TFmtRuleNode::GetAttributeValue(const char* name) {
  if (IsName(name, "rule-type")) return RuleTypeName(m_ruleType);
  return TFmtEltNode::GetAttributeValue(name);
}

void TFmtRuleNode::SetAttributeValue(const char* name, const char* value) {
  if (IsName(name, "rule-type")) {
    // A null value sets a type that is none of the three: it has no name, writes no LaTeX and gets
    // no default dimensions.
    m_ruleType = value ? g_ruleTypeTable.IndexOf(InternSymbol(value)) : kRuleTypeCount;
    return;
  }
  TFmtEltNode::SetAttributeValue(name, value);
}

void TFmtRuleNode::FillAttributeList() {
  TFmtEltNode::FillAttributeList();
  // The attribute node is made by the owner document; without one, just the base class's
  // attributes are listed.
  if (XDocument* document = OwnerDocumentImpl()) AddAttributeNode(document->createAttribute("rule-type"));
}

void RegisterRulePrimitives() {
  for (const char* keyword : {"depth", "height", "width"}) InternSymbol(keyword);
  for (const char* name : {"hrule", "rule", "vrule"}) RegisterPrimitive(name, &ParseRule);
}
