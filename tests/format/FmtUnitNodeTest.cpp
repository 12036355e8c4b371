// Lengths kept as written: reading them from TeX text, converting them to
// logical units with the font and line width of the moment, exact sums,
// the LaTeX they write back, their DOM attributes, and the guards against
// division by zero and overflow.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>
#include <string>

#include "core/Property.h"
#include "core/ReservedNames.h"
#include "core/SymbolTable.h"
#include "core/XDocument.h"
#include "core/XType.h"
#include "format/TFmtContext.h"
#include "format/TFmtUnitNode.h"
#include "format/TFontPreferences.h"
#include "format/TSizedFont.h"
#include "tests/support/TexTokenPrinter.h"
#include "tex/TTexToken.h"
#include "tex/TTexTokenSource.h"

namespace {

using U = TFmtUnitNode;

// A font whose "M" and "x" measure what the test says.
class FixedFont : public TSizedFont {
 public:
  // Codes other than the expected one measure 1, so a conversion that asks for the wrong letter
  // gives a plainly wrong length instead of a near miss.
  FixedFont(int mWidth, int xHeight) : m_(mWidth), x_(xHeight) {}
  int GetCharWidth(int code, TFmtContext*) override { return code == 'M' ? m_ : 1; }
  int GetGlyphHeight(int code, TFmtContext*) override { return code == 'x' ? x_ : 1; }

 private:
  int m_, x_;
};

// The current font is global, so SetUp remembers it and TearDown puts it back. The margins belong
// to ctx_, which is new for each test, and need no restoring.
class FmtUnitNodeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The expected numbers in these tests are worked out with two logical units to the point;
    // under another scale they would not hold.
    ASSERT_EQ(UnitsPerPoint(), 2);
    previousFont_ = GetCurrentSizedFont();
    SetCurrentSizedFont(&font_);
    ctx_.SetLeftMargin(100);
    ctx_.SetRightMargin(500);
  }
  void TearDown() override { SetCurrentSizedFont(previousFont_); }

  // Parses the text; answers the node and, through rest, the text of the
  // token that follows (empty at the end of input).
  static std::unique_ptr<U> Parse(const char* text, std::string* rest = nullptr) {
    // The source ends with this call while the node lives on, so the node must not depend on its
    // source once parsing is done.
    TTexTokenSource source("test", text);
    auto node = std::make_unique<U>();
    node->Parse(&source);
    // Whatever the text was, parsing must leave the source skipping blanks and out of unit
    // reading, or the token read next would be scanned under the wrong rules.
    EXPECT_EQ(source.GetScanState(), kScanSkipBlanks);
    EXPECT_FALSE(source.IsReadingUnit());
    if (rest) {
      // One more token shows what Parse left unread: the word plus for "3pt plus 1fil", the brace
      // for "4 {". A control sequence gets its backslash back, so it cannot be taken for a word.
      source.NextStreamToken();
      TTexToken* t = source.GetTokenStream().GetCurrent();
      rest->clear();
      if (t && t->GetSequenceText()) *rest = t->GetSequenceText();
      else if (t && t->GetControlSequenceName()) *rest = std::string("\\") + t->GetControlSequenceName();
      else if (t && t->IsCharacterToken()) *rest = std::string(1, t->GetCharacter());
    }
    return node;
  }

  // SetUp makes the global font pointer point at this member. TearDown runs before members are
  // destroyed, so the pointer is replaced in time.
  FixedFont font_{30, 11};
  TSizedFont* previousFont_ = nullptr;
  TFmtContext_Win ctx_;
};

// Lengths are read through expansion: macros and conditionals in them take
// effect, as in TeX.
TEST_F(FmtUnitNodeTest, ReadsNumbersAndUnitsAsWritten) {
  qvtest::DefineTexMacro("w", 0, "3pt");
  qvtest::DefineTexMacro("half", 0, "2.5");
  qvtest::DefineTexMacro("un", 0, "mm");
  struct Row {
    const char* text;
    int numerator, denominator, type;
    bool trueFlag;
    const char* rest;
  } rows[] = {
      {"2.5pt", 5, 2, U::kPt, false, ""},
      {"2,5 mm x", 5, 2, U::kMm, false, "x"},
      {"-,5cm", -1, 2, U::kCm, false, ""},
      {"3 true in;", 3, 1, U::kIn, true, ";"},
      {"0.5\\hsize", 1, 2, U::kHsize, false, ""},
      {"\\hsize", 1, 1, U::kHsize, false, ""},
      {"12 xyz", 12, 1, U::kUnitCount, false, ""},
      {"4 {", 4, 1, U::kInternal, false, "{"},  // a character ends the number and stays
      {"4\\relax x", 4, 1, U::kUnitCount, false, "x"},
      {"3pt plus 1fil", 3, 1, U::kPt, false, "plus"},
      {"0pt", 0, 1, U::kPt, false, ""},
      // A lone unit word is malformed: it is dropped and counts as 1.
      {"fil", 1, 1, U::kInternal, false, ""},
      // A second decimal point ends the number; the word holding it is dropped.
      {"1.2.3pt", 6, 5, U::kInternal, false, "pt"},
      {"1.5.pt", 3, 2, U::kInternal, false, "pt"},
      {"-3-4pt", -3, 1, U::kInternal, false, "-"},
      {"", 1, 1, U::kInternal, false, ""},
      // Far too many digits: the integer part saturates, extra decimals drop.
      {"99999999999999999999pt", INT_MAX, 1, U::kPt, false, ""},
      {"1.00000000000000000001cm", 1, 1, U::kCm, false, ""},
      // A decimal is the 32-bit fraction it equals, or the nearest one: the
      // largest length of internal units as written back, a third.
      {"1073741823.500000pt", INT_MAX, 2, U::kPt, false, ""},
      {"-1073741822.5pt", -2147483645, 2, U::kPt, false, ""},
      {"715827882.333333pt", INT_MAX, 3, U::kPt, false, ""},
      // Through macros and conditionals.
      {"\\w", 3, 1, U::kPt, false, ""},
      {"\\iftrue 3pt\\fi", 3, 1, U::kPt, false, ""},
      {"\\half\\un x", 5, 2, U::kMm, false, "x"},
      {"\\iffalse 9\\else 4\\fi true cm", 4, 1, U::kCm, true, ""},
      {"1\\un", 1, 1, U::kMm, false, ""},
  };
  // Terms come out reduced: 2.5 is 25/10 and is kept as 5/2, 1.2 is 12/10 and is kept as 6/5. For
  // 715827882.333333 the nearest fraction has denominator 3, and 3 * 715827882 + 1 is exactly
  // INT_MAX.
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    std::string rest;
    auto node = Parse(r.text, &rest);
    EXPECT_EQ(node->GetNumerator(), r.numerator);
    EXPECT_EQ(node->GetDenominator(), r.denominator);
    EXPECT_EQ(node->GetUnitType(), r.type);
    EXPECT_EQ((node->GetUnitFlags() & U::kTrueFlag) != 0, r.trueFlag);
    EXPECT_EQ(rest, r.rest);
  }
}

// Parse must put back the flag it found, not simply clear it, so the flag starts as TRUE here; the
// Parse helper covers the start with FALSE.
TEST_F(FmtUnitNodeTest, ReadingRestoresTheUnitFlag) {
  TTexTokenSource source("test", "1pt");
  source.SetReadingUnit(TRUE);
  U node;
  node.Parse(&source);
  EXPECT_TRUE(source.IsReadingUnit());
}

TEST_F(FmtUnitNodeTest, ConvertsToLogicalUnitsOfTheMoment) {
  // k = 2; "M" is 30 wide, "x" 11 high, the line 400 wide.
  struct Row {
    int numerator, denominator, type, expected;
  } rows[] = {
      {5, 2, U::kPt, 5},        {5, 2, U::kBp, 5},     {1, 1, U::kIn, 144},     {254, 100, U::kCm, 144},
      {1, 1, U::kPc, 24},       {10, 1, U::kMm, 56},   {65536, 1, U::kSp, 2},   {1157, 1, U::kDd, 2476},
      {1, 1, U::kCc, 25},       {1, 1, U::kEm, 30},    {2, 1, U::kEx, 22},      {18, 1, U::kMu, 30},
      {1, 2, U::kHsize, 200},   {7, 1, U::kInternal, 7}, {3, 1, U::kFil, 3},    {3, 1, U::kUnitCount, 3},
      {-7, 2, U::kPt, -7},      {-1, 3, U::kPt, 0},    {0, 1, U::kEm, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.numerator) + "/" + std::to_string(r.denominator) + " " +
                 (U::UnitNameFromType(r.type) ? U::UnitNameFromType(r.type) : "?"));
    U node(r.numerator, r.denominator, r.type);
    // The result is cut towards zero, not rounded: 10 mm is 10 * 1440 / 254 = 56.69 units and
    // gives 56, and -1/3 pt is -2/3 of a unit and gives 0.
    EXPECT_EQ(U::DeviceValue(&node, &ctx_), r.expected);
  }
  // Font and margins are read at each conversion, never stored.
  U em(1, 1, U::kEm), line(1, 1, U::kHsize);
  // The same two nodes are converted again: the em follows the font from 30 to 50, and the line
  // follows the right margin from 400 to 300 - 100 = 200.
  FixedFont wide(50, 20);
  SetCurrentSizedFont(&wide);
  ctx_.SetRightMargin(300);
  EXPECT_EQ(U::DeviceValue(&em, &ctx_), 50);
  EXPECT_EQ(U::DeviceValue(&line, &ctx_), 200);
  // The local font dies at the end of this body, before TearDown runs, so the global pointer must
  // leave it first.
  SetCurrentSizedFont(&font_);
}

// ConvertUnit divides the length in logical units by the size of the target unit and answers
// reduced 64-bit terms. An inch is 144 units and a centimetre 14400/254, so the quotient is 2.54,
// or 127/50.
TEST_F(FmtUnitNodeTest, ConvertsBetweenUnitsExactly) {
  int64_t n, d;
  U inch(1, 1, U::kIn);
  U::ConvertUnit(&inch, n, d, &ctx_, U::kCm);
  EXPECT_EQ(n, 127);
  EXPECT_EQ(d, 50);
  U::ConvertUnit(&inch, n, d, &ctx_, U::kIn);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(d, 1);
  U::ConvertUnit(&inch, n, d, &ctx_, U::kPt);
  EXPECT_EQ(n, 72);
  EXPECT_EQ(d, 1);
  U pt(1, 1, U::kPt);
  U::ConvertUnit(&pt, n, d, &ctx_, U::kSp);
  EXPECT_EQ(n, 65536);
  EXPECT_EQ(d, 1);
  U::ConvertUnit(&pt, n, d, &ctx_, U::kEm);  // 2 / 30
  EXPECT_EQ(n, 1);
  EXPECT_EQ(d, 15);
  // The way to logical units keeps the fraction unreduced.
  n = 2, d = 4;
  // Here n and d are both input and output. A millimetre is 1440/254 units, so 2/4 becomes
  // 2880/1016 with its common factors left in.
  U::ToDeviceUnits(n, d, &ctx_, U::kMm);
  EXPECT_EQ(n, 2 * 1440);
  EXPECT_EQ(d, 4 * 254);
  n = 0, d = 9;
  // A zero length gets the denominator 1 instead of 9 * 254, which keeps the terms of zero small.
  U::ToDeviceUnits(n, d, &ctx_, U::kMm);
  EXPECT_EQ(d, 1);
}

TEST_F(FmtUnitNodeTest, ZeroSizedUnitsAndHugeValuesStayDefined) {
  int64_t n, d;
  U fivePt(5, 1, U::kPt);
  FixedFont empty(0, 0);
  SetCurrentSizedFont(&empty);
  // The target unit is the divisor, and an em of width 0 would divide by zero; the answer is
  // defined as 0/1 instead. The mu below is a fraction of the em and needs the same guard.
  U::ConvertUnit(&fivePt, n, d, &ctx_, U::kEm);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(d, 1);
  U::ConvertUnit(&fivePt, n, d, &ctx_, U::kMu);
  EXPECT_EQ(d, 1);
  SetCurrentSizedFont(nullptr);
  U em(3, 1, U::kEm);
  EXPECT_EQ(U::DeviceValue(&em, &ctx_), 0) << "no current font";
  SetCurrentSizedFont(&font_);
  // With both margins at 100 the line is 0 wide, which makes it another zero divisor.
  ctx_.SetRightMargin(100);
  U::ConvertUnit(&fivePt, n, d, &ctx_, U::kHsize);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(d, 1);
  // A line narrower than nothing keeps the denominator positive.
  ctx_.SetRightMargin(90);
  // The line is 90 - 100 = -10 units and 5 pt is 10 units, so the quotient is 10/-10. The sign
  // moves to the numerator and the result is -1/1.
  U::ConvertUnit(&fivePt, n, d, &ctx_, U::kHsize);
  EXPECT_EQ(n, -1);
  EXPECT_EQ(d, 1);

  // These margins are 2^32 - 1 units apart, more than an int holds, so the width has to be
  // computed in 64 bits.
  ctx_.SetLeftMargin(INT_MIN);
  ctx_.SetRightMargin(INT_MAX);
  U big(INT_MAX, 1, U::kHsize), bigIn(INT_MIN, 1, U::kIn);
  // INT_MAX lines of that width still fit in 64 bits, just below 2^63, but not in the int result.
  // Such values stop at the nearest int limit instead of wrapping, with or without a scale.
  EXPECT_EQ(U::DeviceValue(&big, &ctx_), INT_MAX);
  EXPECT_EQ(U::DeviceValue(&bigIn, &ctx_), INT_MIN);
  EXPECT_EQ(U::ScaledDeviceValue(&big, &ctx_, 2.0), INT_MAX);
  EXPECT_EQ(U::ScaledDeviceValue(&bigIn, &ctx_, 1.0), INT_MIN);
  // Far beyond 64 bits on the way back: the fraction is approximated.
  U tiny(1, INT_MAX, U::kSp);
  // The exact denominator would need about 78 bits, so its digits are not compared; what must hold
  // is that it stays positive.
  U::ConvertUnit(&tiny, n, d, &ctx_, U::kHsize);
  EXPECT_GT(d, 0);
  U::ConvertUnit(&big, n, d, &ctx_, U::kCc);
  EXPECT_GT(d, 0);
  // The expected value is the length in units divided by the size of a cc, 14856/1157 pt at 2
  // units each. It is about 3.6e17, and the approximation may be off by one part in a billion.
  EXPECT_NEAR(double(n) / double(d), double(INT_MAX) * (double(INT_MAX) * 2 + 1) * 1157 / (14856.0 * 2), 1e-9 * 3.6e17);
}

TEST_F(FmtUnitNodeTest, GcdAndExactSums) {
  EXPECT_EQ(U::ReduceByGcd(25, 10), 5);
  // With a zero term the answer is 1, not the other term, so dividing both terms by it changes
  // nothing and cannot divide by zero.
  EXPECT_EQ(U::ReduceByGcd(0, 7), 1);
  EXPECT_EQ(U::ReduceByGcd(7, 0), 1);
  EXPECT_EQ(U::ReduceByGcd(-12, 8), 4);
  // The divisor is positive even for negative terms, and that of INT_MIN with itself is 2^31,
  // which needs the 64-bit result.
  EXPECT_EQ(U::ReduceByGcd(INT_MIN, INT_MIN), int64_t(1) << 31);

  U third(1, 3, U::kInternal), sixth(1, 6, U::kInternal);
  // The second length is multiplied by the factor, then added over the common denominator: 1/3 + 2
  // * 1/6 is 2/6 + 2/6 = 4/6, left unreduced. The sum is a new node in internal units that the
  // caller must delete.
  std::unique_ptr<U> sum(U::AddScaled(&third, &sixth, 2, &ctx_));
  EXPECT_EQ(sum->GetUnitType(), U::kInternal);
  EXPECT_EQ(sum->GetNumerator(), 4);
  EXPECT_EQ(sum->GetDenominator(), 6);
  U pt(1, 1, U::kPt), in(1, 1, U::kIn);
  sum.reset(U::AddScaled(&pt, &in, -1, &ctx_));
  EXPECT_EQ(U::DeviceValue(sum.get(), &ctx_), 2 - 144);
  U huge(INT_MAX, 1, U::kInternal);
  // INT_MAX + INT_MAX * INT_MAX is far beyond int, so the sum must saturate in its numerator while
  // its denominator stays positive.
  sum.reset(U::AddScaled(&huge, &huge, INT_MAX, &ctx_));
  EXPECT_GT(sum->GetDenominator(), 0);
  EXPECT_EQ(U::DeviceValue(sum.get(), &ctx_), INT_MAX);

  EXPECT_TRUE(U::UnitEquals(&third, 1, 3, U::kInternal));
  EXPECT_FALSE(U::UnitEquals(&third, 1, 3, U::kFil));
  // Equality compares the stored terms and the type, not the value: 1/3 and 2/6 are the same
  // length but not equal here.
  EXPECT_FALSE(U::UnitEquals(&third, 2, 6, U::kInternal));
}

TEST_F(FmtUnitNodeTest, WritesLaTeX) {
  struct Row {
    int numerator, denominator, type;
    const char* expected;
  } rows[] = {
      {5, 2, U::kPt, "2.500000pt"},   {3, 1, U::kPt, "3pt"},           {7, 1, U::kInternal, "3.500000pt"},
      {8, 1, U::kInternal, "4pt"},    {1, 2, U::kHsize, "0.500000\\hsize"}, {-1, 2, U::kCm, "-0.500000cm"},
      {1, 1, U::kFill, "1fill"},      {3, 1, U::kUnitCount, "1.500000pt"},    {0, 1, U::kMu, "0mu"},
  };
  // Internal units have no name in TeX, so they are written as points, two to one: 7 becomes
  // 3.500000pt. A type without a unit is treated alike. Whole values carry no decimals, others
  // carry six.
  for (const Row& r : rows) {
    SCOPED_TRACE(r.expected);
    U node(r.numerator, r.denominator, r.type);
    // The text and the column start non-empty to show that writing appends and advances:
    // "2.500000pt" takes the column from 4 to 14.
    CString text("x");
    int column = 4;
    node.WriteLaTeX(text, column);
    EXPECT_STREQ(text, (std::string("x") + r.expected).c_str());
    EXPECT_EQ(column, 4 + int(std::string(r.expected).size()));
  }
  // The true flag is read and kept in the node but has no part in the written text.
  auto parsed = Parse("2 true cm");
  CString text;
  int column = 0;
  parsed->WriteLaTeX(text, column);
  EXPECT_STREQ(text, "2cm");
}

// A length named by a control sequence that stood unexpanded is written
// with the name after \noexpand, so the name is not expanded where the text
// is read again; copies keep it, and the column counts it.
TEST_F(FmtUnitNodeTest, WritesANameThatStoodUnexpandedAfterNoexpand) {
  // The macro has a real expansion, x, so a name expanded by mistake would vanish from the written
  // text.
  qvtest::DefineTexMacro("lengthmacro", 0, "x");
  const struct {
    const char* text;
    const char* written;
  } rows[] = {
      {"\\noexpand\\lengthmacro", "\\noexpand\\lengthmacro"},
      {"-2.5\\noexpand\\q", "-2.500000\\noexpand\\q"},
      {".5\\noexpand\\hsize", "0.500000\\noexpand\\hsize"},
      {"\\noexpand\\csname a b\\endcsname", "\\noexpand\\csname a b\\endcsname "},
      // Names read as they come are written bare.
      {"3\\q", "3\\q"},
      {"\\hsize", "1\\hsize"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.text);
    auto parsed = Parse(r.text);
    // The name must travel with the copy, since the terms and the type alone could not give it
    // back.
    std::unique_ptr<U> copy(U::Copy(parsed.get()));
    for (U* node : {parsed.get(), copy.get()}) {
      CString text;
      int column = 0;
      node->WriteLaTeX(text, column);
      EXPECT_STREQ(text, r.written);
      // The blank written after \endcsname counts in the column too. A factor of 1 is left out
      // before \noexpand but written before a bare unit, as in 1\hsize.
      EXPECT_EQ(column, int(std::strlen(r.written)));
    }
  }
}

// The constructor makes the denominator positive but does not reduce: 0/7 becomes 0/1, 3/-4
// becomes -3/4, 3/0 gets the denominator 1, and 4/6 stays as given.
TEST_F(FmtUnitNodeTest, ConstructionCopiesAndEmptiness) {
  U zero(0, 7, U::kCm);
  EXPECT_EQ(zero.GetDenominator(), 1);
  EXPECT_TRUE(zero.IsEmpty());
  EXPECT_TRUE(U(0, 1, U::kFil).IsEmpty());
  U unreduced(4, 6, U::kPt);
  EXPECT_EQ(unreduced.GetNumerator(), 4);
  EXPECT_EQ(unreduced.GetDenominator(), 6);
  EXPECT_FALSE(unreduced.IsEmpty());
  U negative(3, -4, U::kPt);
  EXPECT_EQ(negative.GetNumerator(), -3);
  EXPECT_EQ(negative.GetDenominator(), 4);
  EXPECT_EQ(U(3, 0, U::kPt).GetDenominator(), 1);

  auto parsed = Parse("-1.25 true dd");
  std::unique_ptr<U> copy(U::Copy(parsed.get()));
  std::unique_ptr<XObject> clone(parsed->Clone());
  // Copy and Clone must both give a separate node with the same terms and flag; -1.25 is -125/100,
  // kept as -5/4.
  for (const U* c : {static_cast<const U*>(copy.get()), static_cast<const U*>(clone.get())}) {
    ASSERT_NE(c, nullptr);
    EXPECT_NE(c, parsed.get());
    EXPECT_TRUE(U::UnitEquals(c, -5, 4, U::kDd));
    EXPECT_EQ(c->GetUnitFlags(), U::kTrueFlag);
  }
  CString description;
  EXPECT_STREQ(parsed->GetDescription(description), "measurement unit");
}

TEST_F(FmtUnitNodeTest, TableAndRegistration) {
  const char* names[] = {"internal", "bp", "cc", "cm", "dd", "em", "ex", "hsize", "in",
                         "mm",       "pc", "pt", "sp", "fil", "fill", "filll", "mu"};
  // The order of the names must match the values of the unit types. Names are compared as interned
  // pointers, so a lookup with text that is not interned would not match.
  for (int i = 0; i < U::kUnitCount; ++i) {
    SCOPED_TRACE(names[i]);
    EXPECT_EQ(U::UnitNameFromType(i), InternSymbol(names[i]));
    EXPECT_EQ(U::UnitTypeFromName(InternSymbol(names[i])), i);
  }
  EXPECT_EQ(U::UnitNameFromType(-1), nullptr);
  // The count of units doubles as the mark for "no unit": it has no name, and an unknown name such
  // as furlong maps to it.
  EXPECT_EQ(U::UnitNameFromType(U::kUnitCount), nullptr);
  EXPECT_EQ(U::UnitTypeFromName(InternSymbol("furlong")), U::kUnitCount);

  ASSERT_TRUE(U::classType.IsRegistered());
  EXPECT_EQ(FindTypeByName("TFmtUnitNode"), &U::classType);
  EXPECT_TRUE(U::classType.IsKindOf(&TFmtEltNode::classType));
  // The class is found by its namespace and its element name, which must be the same word that
  // getNodeName answers.
  std::unique_ptr<XObject> made(CreateNodeByElement(QV_DOM_ELEMENT_NODE, g_atomTex, InternSymbol("unit"), nullptr));
  EXPECT_NE(CheckedCast<U>(made.get()), nullptr);
  U node;
  EXPECT_STREQ(node.getNodeName(), "unit");
}

TEST_F(FmtUnitNodeTest, Attributes) {
  U node(5, 2, U::kMm);
  EXPECT_STREQ(node.getAttribute("unit-type"), "mm");
  EXPECT_STREQ(node.getAttribute("unit-numer"), "5");
  EXPECT_STREQ(node.getAttribute("unit-denom"), "2");
  EXPECT_STREQ(node.getAttribute("mod-type"), "read-only");  // the base answers the rest

  node.setAttribute("unit-type", "hsize");
  node.setAttribute("unit-numer", "-7");
  node.setAttribute("unit-denom", "3");
  EXPECT_TRUE(U::UnitEquals(&node, -7, 3, U::kHsize));
  // A zero denominator is refused; a negative one gives its sign to the
  // numerator; values beyond int saturate.
  node.setAttribute("unit-denom", "0");
  EXPECT_EQ(node.GetDenominator(), 3);
  node.setAttribute("unit-denom", "-4");
  EXPECT_TRUE(U::UnitEquals(&node, 7, 4, U::kHsize));
  node.setAttribute("unit-numer", "99999999999");
  EXPECT_EQ(node.GetNumerator(), INT_MAX);
  node.setAttribute("unit-type", "parsec");
  EXPECT_EQ(node.GetUnitType(), U::kUnitCount);
  EXPECT_EQ(node.getAttribute("unit-type"), nullptr);
  EXPECT_EQ(U::DeviceValue(&node, &ctx_), INT_MAX / 4) << "no unit converts like internal units";

  // The terms can be set in either order on a new (zero) length.
  U fresh;
  fresh.setAttribute("unit-denom", "4");
  fresh.setAttribute("unit-numer", "3");
  EXPECT_TRUE(U::UnitEquals(&fresh, 3, 4, U::kInternal));
  fresh.setAttribute("unit-numer", "0");
  EXPECT_STREQ(fresh.getAttribute("unit-denom"), "4");
  EXPECT_TRUE(fresh.IsEmpty());
  fresh.setAttribute("unit-numer", "6");
  // 6/4 is 1.5 internal units, cut to 1.
  EXPECT_EQ(U::DeviceValue(&fresh, &ctx_), 1);
}

TEST_F(FmtUnitNodeTest, AttributeListOfADocumentNode) {
  auto* node = new U(1, 1, U::kPt);
  XDocument document(node->GetInterface());
  node->SetParent(&document);
  XNamedNodeMap* map = node->AttributesImpl();
  ASSERT_NE(map, nullptr);
  // The first three names come from the unit node itself; is-selected shows that the map also
  // holds attributes beyond the unit's own.
  for (const char* name : {"unit-type", "unit-numer", "unit-denom", "is-selected"}) {
    SCOPED_TRACE(name);
    EXPECT_NE(map->getNamedItem(name), nullptr);
  }
  // The node goes first, while the document it names as its parent is still alive.
  TFmtNode::DeleteNode(node);
}

TEST_F(FmtUnitNodeTest, ContextScalesByANamedLength) {
  SetSymbolProperty("qvtestunitlength", g_symLENGTH, new TNodeProperty(new U(3, 1, U::kPt), TRUE));
  // 3 pt is 6 units, and 6 * 1.5 = 9. The product is cut towards zero, so 6 * -0.25 = -1.5 gives
  // -1.
  EXPECT_EQ(ctx_.ScaleByLength("qvtestunitlength", 1.5), 9);
  EXPECT_EQ(ctx_.ScaleByLength("qvtestunitlength", -0.25), -1);
  // A length set inside a group hides the symbol's own value until the group ends: 200 is half the
  // line of 400, and after PopGroup the 6 units are back.
  ctx_.PushGroup();
  U half(1, 2, U::kHsize);
  ctx_.SetLength("qvtestunitlength", &half);
  EXPECT_EQ(ctx_.ScaleByLength("qvtestunitlength", 1.0), 200);
  ctx_.PopGroup(0);
  EXPECT_EQ(ctx_.ScaleByLength("qvtestunitlength", 1.0), 6);
  EXPECT_EQ(ctx_.ScaleByLength("qvtestnounitlength", 1.0), 0);
  SetSymbolProperty("qvtestunitlength", g_symLENGTH, new TNodeProperty(new XObject, TRUE));
  EXPECT_EQ(ctx_.ScaleByLength("qvtestunitlength", 1.0), 0) << "a value that is no unit node";
  // Symbol properties are global, so the name is cleared for the tests that follow.
  RemoveSymbolProperty("qvtestunitlength", g_symLENGTH);
}

}  // namespace
