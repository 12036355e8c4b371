#include "math/TFmtPointNode.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>

#include "core/XDomTables.h"
#include "core/XType.h"
#include "tex/TTexToken.h"
#include "tex/TTexTokenSource.h"

IMPLEMENT_XTYPE(TFmtPointNode)

namespace {

// Reads a token; when it is the character it is taken, otherwise it is
// given back.
bool Accept(TTexTokenSource* source, char c) {
  TTexTokenPtr token = source->GetToken(TRUE, TRUE);
  if (token && token->IsCharacter(c)) return true;
  source->PushBackToken(std::move(token));
  return false;
}

// The text as a decimal real, in any locale; 0 when nothing reads.
double ToReal(const CString& text) {
  double value = 0;
  const char* begin = text.c_str();
  std::from_chars(begin, begin + text.GetLength(), value);
  return value;
}

// The shortest plain decimal (no exponent, which the point reader does not
// read) that reads back as the same real, in any locale: 1.5, -2, 0.1.
void AppendReal(CString& text, double value) {
  if (!std::isfinite(value)) value = 0;
  // The longest fixed form of a double: 309 integer digits, or 1074
  // fraction digits, with sign and point.
  char buffer[1100];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  if (result.ec != std::errc()) {
    text += '0';
    return;
  }
  text += CString(buffer, int(result.ptr - buffer));
}

int RoundCoordinate(double v) {
  const double r = std::floor(v + 0.5);
  if (std::isnan(r)) return 0;
  if (r >= double(INT_MAX)) return INT_MAX;
  if (r <= double(INT_MIN)) return INT_MIN;
  return int(r);
}

}  // namespace

void TFmtPointNode::RegisterType(XType& t) {
  t.Describe({"TFmtPointNode", "point", QV_DOM_ELEMENT_NODE, &g_atomTex, &TFmtEltNode::classType,
              &XType::CreateObject<TFmtPointNode>, &xdom::ToOwnInterface<TFmtPointNode>, &xdom::FromOwnInterface});
}

XObject* TFmtPointNode::Clone() const { return new TFmtPointNode(*this); }

TFmtPointNode* TFmtPointNode::Duplicate() { return static_cast<TFmtPointNode*>(Clone()); }

CString& TFmtPointNode::GetDescription(CString& text) {
  text.Empty();
  text += "point or pair of numbers";
  return text;
}

TFmtNode* TFmtPointNode::Parse(TTexTokenSource* source) {
  m_x = m_y = 0;
  if (!Accept(source, '(')) return this;
  const CString x = source->ReadNumberText();
  if (!Accept(source, ',')) return this;
  const CString y = source->ReadNumberText();
  if (!Accept(source, ')')) return this;
  m_x = ToReal(x);
  m_y = ToReal(y);
  return this;
}

POINT TFmtPointNode::RoundedCoordinates() const { return POINT{RoundCoordinate(m_x), RoundCoordinate(m_y)}; }

CString TFmtPointNode::PairText() const {
  CString text("(");
  AppendReal(text, m_x);
  text += ',';
  AppendReal(text, m_y);
  text += ')';
  return text;
}

void TFmtPointNode::WriteLaTeX(CString& text, int& column) {
  const CString pair = PairText();
  text += pair;
  column += pair.GetLength();
}

void TFmtPointNode::GetText(CString& text) { text += PairText(); }
