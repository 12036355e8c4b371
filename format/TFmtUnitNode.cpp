#include "format/TFmtUnitNode.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/Property.h"
#include "core/ReservedNames.h"
#include "core/SymbolTable.h"
#include "core/XDocument.h"
#include "core/XDomTables.h"
#include "core/XEnumTable.h"
#include "core/XType.h"
#include "format/TFmtContext.h"
#include "format/TFontPreferences.h"
#include "format/TSizedFont.h"
#include "tex/TTexToken.h"
#include "tex/TTexTokenSource.h"

IMPLEMENT_XTYPE(TFmtUnitNode)

namespace {

using Wide = __int128;

void FillUnitTable(XEnumTable& table) {
  static const char* const kNames[] = {"internal", "bp", "cc",  "cm", "dd", "em",   "ex",    "hsize", "in",
                                       "mm",       "pc", "pt",  "sp", "fil", "fill", "filll", "mu",    nullptr};
  table.Fill(kNames);
}

XEnumTable g_unitTable(&FillUnitTable);

bool IsName(const char* name, const char* text) { return name && std::strcmp(name, text) == 0; }

Wide AbsWide(Wide v) { return v < 0 ? -v : v; }

Wide GcdWide(Wide a, Wide b) {
  a = AbsWide(a), b = AbsWide(b);
  if (a == 0 || b == 0) return 1;
  while (b != 0) {
    Wide r = a % b;
    a = b, b = r;
  }
  return a;
}

// Stores a fraction with both terms in [-limit, limit] and a positive
// denominator: exact when it fits after reduction; else the nearest
// fraction with the largest denominator that leaves the numerator in range,
// and a value beyond the range saturates.
void FitFraction(Wide n, Wide d, int64_t limit, int64_t& outN, int64_t& outD) {
  if (d == 0) n = 0, d = 1;
  if (d < 0) n = -n, d = -d;
  if (n == 0) d = 1;
  if (AbsWide(n) > limit || d > limit) {
    Wide g = GcdWide(n, d);
    n /= g, d /= g;
  }
  if (AbsWide(n) <= limit && d <= limit) {
    outN = int64_t(n), outD = int64_t(d);
    return;
  }
  const long double v = static_cast<long double>(n) / static_cast<long double>(d);
  const long double magnitude = std::fabs(v);
  if (magnitude >= static_cast<long double>(limit)) {
    outN = v < 0 ? -limit : limit, outD = 1;
    return;
  }
  long double denominator = std::floor(static_cast<long double>(limit) / std::max(magnitude, 1.0L));
  outD = std::max<int64_t>(int64_t(denominator), 1);
  outN = int64_t(std::llround(v * static_cast<long double>(outD)));
  if (outN == 0) outD = 1;
}

int SaturateInt(Wide v) { return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : int(v); }

// Logical units per 1 of a unit, as factor / divisor. Internal units, the
// infinite orders and names that are no unit measure 1.
void UnitScale(TFmtContext* context, int type, Wide& factor, Wide& divisor) {
  const Wide k = UnitsPerPoint();
  factor = 1, divisor = 1;
  TSizedFont* font = (type == TFmtUnitNode::kEm || type == TFmtUnitNode::kEx || type == TFmtUnitNode::kMu)
                         ? GetCurrentSizedFont()
                         : nullptr;
  switch (type) {
    case TFmtUnitNode::kBp:
    case TFmtUnitNode::kPt: factor = k; break;
    case TFmtUnitNode::kCc: factor = 14856 * k, divisor = 1157; break;
    case TFmtUnitNode::kCm: factor = 7200 * k, divisor = 254; break;
    case TFmtUnitNode::kDd: factor = 1238 * k, divisor = 1157; break;
    case TFmtUnitNode::kEm: factor = font ? font->GetCharWidth('M', context) : 0; break;
    case TFmtUnitNode::kEx: factor = font ? font->GetGlyphHeight('x', context) : 0; break;
    case TFmtUnitNode::kHsize:
      factor = context ? Wide(context->GetRightMargin()) - Wide(context->GetLeftMargin()) : 0;
      break;
    case TFmtUnitNode::kIn: factor = 72 * k; break;
    case TFmtUnitNode::kMm: factor = 720 * k, divisor = 254; break;
    case TFmtUnitNode::kPc: factor = 12 * k; break;
    case TFmtUnitNode::kSp: factor = k, divisor = 65536; break;
    case TFmtUnitNode::kMu: factor = font ? font->GetCharWidth('M', context) : 0, divisor = 18; break;
    default: break;
  }
}

// The next token, expanded, with space tokens skipped (also those an
// argument reader's blank-keeping state lets through); null at the end of
// input. Conditionals and macros in a length take effect, as in TeX.
TTexTokenPtr NextNonBlankToken(TTexTokenSource* source) {
  for (;;) {
    TTexTokenPtr token = source->GetToken(TRUE, TRUE);
    if (!token || !token->IsCharacter(' ')) return token;
  }
}

}  // namespace

void TFmtUnitNode::RegisterType(XType& t) {
  t.Describe({"TFmtUnitNode", "unit", QV_DOM_ELEMENT_NODE, &g_atomTex, &TFmtEltNode::classType,
              &XType::CreateObject<TFmtUnitNode>, &xdom::ToOwnInterface<TFmtUnitNode>, &xdom::FromOwnInterface});
}

TFmtUnitNode::TFmtUnitNode(int numerator, int denominator, int unit) : m_unitType(unit) {
  SetFraction(numerator, denominator);
}

TFmtUnitNode::TFmtUnitNode(const TFmtUnitNode& source)
    : TFmtEltNode(source),
      m_unitType(source.m_unitType),
      m_unitFlags(uint8_t(source.m_unitFlags & (kTrueFlag | kUnexpandedName))),
      m_numerator(source.m_numerator),
      m_denominator(source.m_denominator),
      m_lengthName(source.m_lengthName) {}

XObject* TFmtUnitNode::Clone() const { return new TFmtUnitNode(*this); }

TFmtUnitNode* TFmtUnitNode::Duplicate() { return new TFmtUnitNode(*this); }

const char* TFmtUnitNode::NodeNameImpl() { return GetType()->GetNodeName(); }

CString& TFmtUnitNode::GetDescription(CString& text) {
  text = "measurement unit";
  return text;
}

// Not reduced: the fraction stays as written. The denominator is kept
// positive, since every conversion and the writer divide by it.
void TFmtUnitNode::SetFraction(int64_t numerator, int64_t denominator) {
  if (denominator == 0) denominator = 1;
  if (denominator < 0) numerator = -numerator, denominator = -denominator;
  if (numerator == 0) denominator = 1;
  m_numerator = SaturateInt(numerator);
  m_denominator = denominator > INT_MAX ? INT_MAX : int(denominator);
}

const char* TFmtUnitNode::UnitNameFromType(int type) {
  return type >= 0 && type < kUnitCount ? g_unitTable.GetName(type) : nullptr;
}

int TFmtUnitNode::UnitTypeFromName(const char* name) {
  if (!name) return kUnitCount;
  return g_unitTable.IndexOf(InternSymbol(name));
}

int64_t TFmtUnitNode::ReduceByGcd(int64_t a, int64_t b) { return int64_t(GcdWide(a, b)); }

void TFmtUnitNode::ToDeviceUnits(int64_t& numerator, int64_t& denominator, TFmtContext* context, int type) {
  if (numerator == 0) {
    denominator = 1;
    return;
  }
  Wide factor, divisor;
  UnitScale(context, type, factor, divisor);
  FitFraction(Wide(numerator) * factor, Wide(denominator) * divisor, INT64_MAX, numerator, denominator);
}

void TFmtUnitNode::FromDeviceUnits(int64_t& numerator, int64_t& denominator, TFmtContext* context, int type) {
  if (numerator == 0) {
    denominator = 1;
    return;
  }
  Wide factor, divisor;
  UnitScale(context, type, factor, divisor);
  if (factor == 0) {
    numerator = 0, denominator = 1;
    return;
  }
  Wide n = Wide(numerator) * divisor, d = Wide(denominator) * factor;
  Wide g = GcdWide(n, d);
  FitFraction(n / g, d / g, INT64_MAX, numerator, denominator);
}

namespace {

// How many lengths a length may go through (\a in terms of \b in terms of
// \c ...) before the rest counts as zero: a length defined in terms of
// itself must not recurse without end.
constexpr int kMaxLengthChain = 32;
int g_lengthChainDepth = 0;

}  // namespace

// A multiple of a user length: the length's value in logical units at this
// moment (through the context, so the document's scope and the changes of
// the current pass), times the fraction. A name without a length converts
// like internal units, as any name that is no unit does.
bool TFmtUnitNode::ResolveLengthReference(const TFmtUnitNode* node, int64_t& numerator, int64_t& denominator,
                                          TFmtContext* context) {
  if (!node->m_lengthName || node->m_unitType != kUnitCount || !context) return false;
  auto* property = dynamic_cast<TNodeProperty*>(context->GetProperty(node->m_lengthName, g_symLENGTH));
  const TFmtUnitNode* length = property ? CheckedCast<TFmtUnitNode>(property->m_node) : nullptr;
  if (!length) return false;
  int64_t ln = 0, ld = 1;
  if (g_lengthChainDepth < kMaxLengthChain) {
    ++g_lengthChainDepth;
    ConvertUnit(length, ln, ld, context, kInternal);
    --g_lengthChainDepth;
  }
  FitFraction(Wide(numerator) * ln, Wide(denominator) * ld, INT64_MAX, numerator, denominator);
  return true;
}

void TFmtUnitNode::ConvertUnit(const TFmtUnitNode* node, int64_t& numerator, int64_t& denominator,
                               TFmtContext* context, int type) {
  numerator = node ? node->m_numerator : 0;
  denominator = node ? node->m_denominator : 1;
  if (!node) return;
  if (ResolveLengthReference(node, numerator, denominator, context)) {
    FromDeviceUnits(numerator, denominator, context, type);
    return;
  }
  if (node->m_unitType == type) return;
  ToDeviceUnits(numerator, denominator, context, node->m_unitType);
  FromDeviceUnits(numerator, denominator, context, type);
}

int TFmtUnitNode::DeviceValue(const TFmtUnitNode* node, TFmtContext* context) {
  int64_t n, d;
  ConvertUnit(node, n, d, context, kInternal);
  return SaturateInt(Wide(n) / Wide(d));
}

int TFmtUnitNode::ScaledDeviceValue(const TFmtUnitNode* node, TFmtContext* context, double factor) {
  int64_t n, d;
  ConvertUnit(node, n, d, context, kInternal);
  const double v = double(n) * factor / double(d);
  if (std::isnan(v)) return 0;
  if (v >= double(INT_MAX)) return INT_MAX;
  if (v <= double(INT_MIN)) return INT_MIN;
  return int(v);
}

TFmtUnitNode* TFmtUnitNode::AddScaled(const TFmtUnitNode* a, const TFmtUnitNode* b, int k, TFmtContext* context) {
  int64_t na, da, nb, db;
  ConvertUnit(a, na, da, context, kInternal);
  ConvertUnit(b, nb, db, context, kInternal);
  const Wide g = GcdWide(da, db);
  Wide n = Wide(da / g) * Wide(nb) * Wide(k) + Wide(db / g) * Wide(na);
  Wide d = Wide(da / g) * Wide(db);
  int64_t fn, fd;
  FitFraction(n, d, INT_MAX, fn, fd);
  auto* sum = new TFmtUnitNode;
  sum->SetFraction(fn, fd);
  return sum;
}

BOOL TFmtUnitNode::UnitEquals(const TFmtUnitNode* node, int numerator, int denominator, int type) {
  return node && node->m_numerator == numerator && node->m_denominator == denominator && node->m_unitType == type;
}

// ---------------------------------------------------------------------------
// Reading

TFmtNode* TFmtUnitNode::Parse(TTexTokenSource* source) {
  if (!source) return this;
  const BOOL readingUnit = source->IsReadingUnit();
  source->SetReadingUnit(TRUE);
  if (ReadLengthNumber(source) == -1) {
    TTexTokenPtr token = NextNonBlankToken(source);
    if (token && token->IsSequence(InternSymbol("true"))) {
      m_unitFlags |= kTrueFlag;
      token = NextNonBlankToken(source);
    }
    if (token) {
      if (const char* text = token->GetSequenceText()) {
        m_unitType = UnitTypeFromName(text);
      } else if (const char* name = token->GetControlSequenceName()) {
        if ((m_unitType = UnitTypeFromName(name)) == kUnitCount) m_lengthName = name;
        // The names written as control sequences (a user length, \hsize)
        // keep whether they stood unexpanded.
        if (token->IsUnexpanded() && (m_lengthName || m_unitType == kHsize)) m_unitFlags |= kUnexpandedName;
      }
    }
  }
  source->SetScanState(kScanSkipBlanks);
  source->SetReadingUnit(readingUnit);
  return this;
}

// Before the decimal point the number saturates at the largest int. The
// decimal is then stored as the 32-bit fraction it equals (as the writer's
// "1073741823.500000" is 2147483647/2), else the nearest one: digits past
// what the wide sum holds only refine the value and are dropped.
int TFmtUnitNode::ReadLengthNumber(TTexTokenSource* source) {
  constexpr Wide kDecimalLimit = Wide(1000000000000000000LL) * 1000000000000000000LL;
  Wide numerator = 0, denominator = 1;
  int sign = 1, status = 0, count = 0;
  bool point = false, digits = false, saturated = false;
  auto addDigit = [&](char c) {
    digits = true;
    if (saturated) return;
    const Wide n = numerator * 10 + (c - '0');
    if (point) {
      if (n > kDecimalLimit || denominator > kDecimalLimit) {
        saturated = true;
        return;
      }
      denominator *= 10;
    } else if (n > INT_MAX) {
      numerator = INT_MAX, saturated = true;
      return;
    }
    numerator = n;
  };
  auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  for (;; ++count) {
    TTexTokenPtr token = NextNonBlankToken(source);
    if (!token) {
      status = 2;
      break;
    }
    if (token->IsCharacterToken()) {
      const char c = token->GetCharacter();
      if (c == '-' && count == 0) {
        sign = -1;
      } else if ((c == ',' || c == '.') && !point) {
        point = true;
      } else if (isDigit(c)) {
        addDigit(c);
      } else {
        status = 1;
        source->PushBackToken(std::move(token));
        break;
      }
      continue;
    }
    if (const char* text = token->GetSequenceText()) {
      int result = 0;
      for (const char* p = text; *p && result == 0; ++p) {
        if (isDigit(*p)) {
          addDigit(*p);
        } else if ((*p == ',' || *p == '.') && !point) {
          point = true;
        } else if (*p == ',' || *p == '.' || count == 0 || p != text) {
          result = 1;  // a malformed word is dropped
        } else {
          result = -1;  // a word after the number: the unit
        }
      }
      if (result == 0) continue;
      status = result;
      if (result == -1) source->PushBackToken(std::move(token));
      break;
    }
    status = -1;
    source->PushBackToken(std::move(token));
    break;
  }
  if (!digits) {
    if (point)
      status = 1;
    else
      numerator = 1;
  }
  int64_t n = 0, d = 1;
  FitFraction(numerator * sign, denominator, INT_MAX, n, d);
  if (n != 0) {
    const int64_t g = ReduceByGcd(n, d);
    n /= g, d /= g;
  }
  SetFraction(n, d);
  return status;
}

// ---------------------------------------------------------------------------
// Writing and attributes

// Numbers are written in the C locale's form (a point before the
// fraction) whatever the process's locale is. A multiple of a user length
// writes the length's name after the number, and alone for the length
// itself («\x», «-\x», «2.500000\x»).
void TFmtUnitNode::WriteLaTeX(CString& text, int& column) {
  double v = double(m_numerator) / double(m_denominator > 0 ? m_denominator : 1);
  const bool lengthName = m_unitType == kUnitCount && m_lengthName;
  // A word that names no unit converts as internal units do: written
  // bare, the number would read back in internal units all the same, but
  // as a length of another text. It is written as internal units are.
  const bool internal = m_unitType == kInternal || (!lengthName && m_unitType != kHsize && !UnitNameFromType(m_unitType));
  if (internal) v /= UnitsPerPoint();
  char number[64] = "";
  if (lengthName && (v == 1 || v == -1)) {
    if (v < 0) std::strcpy(number, "-");
  } else {
    const std::to_chars_result written =
        v == std::floor(v) ? std::to_chars(number, number + sizeof number - 1, long(v))
                           : std::to_chars(number, number + sizeof number - 1, v, std::chars_format::fixed, 6);
    *(written.ec == std::errc() ? written.ptr : number) = '\0';
  }
  const char* unit = internal ? "pt" : m_unitType == kHsize ? "\\hsize" : UnitNameFromType(m_unitType);
  text += number;
  column += int(std::strlen(number));
  const bool unexpanded = (m_unitFlags & kUnexpandedName) != 0 && (lengthName || m_unitType == kHsize);
  if (lengthName) {
    // A name that is no control word (\end{a3pt} makes "enda3pt") reads
    // back only in the \csname form; so does \verb, after whose name the
    // tokenizer would read a verbatim text.
    if (!IsControlWordName(m_lengthName) || m_lengthName == g_sym_verb)
      return AppendCsnameForm(m_lengthName, unexpanded ? "\\noexpand" : nullptr, text, column);
    unit = m_lengthName;
  }
  if (unexpanded) {
    text += "\\noexpand";
    column += 9;
  }
  if (lengthName) {
    text += '\\';
    ++column;
  }
  if (unit) {
    text += unit;
    column += int(std::strlen(unit));
  }
}

const char* TFmtUnitNode::GetAttributeValue(const char* name) {
  if (IsName(name, "unit-type")) return UnitNameFromType(m_unitType);
  if (IsName(name, "unit-numer")) return FormatIntegerAtom(m_numerator);
  if (IsName(name, "unit-denom")) return FormatIntegerAtom(m_denominator);
  return TFmtEltNode::GetAttributeValue(name);
}

// The integers are read as decimal text, saturated at the int range; a
// denominator of zero would divide by zero at every use and is refused. Each
// sets its own term only, so the two can be set in either order (a zero
// numerator does not reset the denominator).
void TFmtUnitNode::SetAttributeValue(const char* name, const char* value) {
  if (IsName(name, "unit-type")) {
    m_unitType = UnitTypeFromName(value);
  } else if (IsName(name, "unit-numer")) {
    m_numerator = value ? ParseIntegerAtom(value) : 0;
  } else if (IsName(name, "unit-denom")) {
    int64_t denominator = value ? ParseIntegerAtom(value) : 0;
    if (denominator == 0) return;
    int64_t numerator = m_numerator;
    if (denominator < 0) numerator = -numerator, denominator = -denominator;
    m_numerator = SaturateInt(numerator);
    m_denominator = SaturateInt(denominator);
  } else {
    TFmtEltNode::SetAttributeValue(name, value);
  }
}

void TFmtUnitNode::FillAttributeList() {
  TFmtEltNode::FillAttributeList();
  XDocument* document = OwnerDocumentImpl();
  if (!document) return;
  for (const char* name : {"unit-type", "unit-numer", "unit-denom"}) AddAttributeNode(document->createAttribute(name));
}
