// A length as the document wrote it: a fraction numerator/denominator of
// one unit out of a fixed table of 17 (pt, cm, em, hsize, fil, ...). It is
// turned into logical units (1/k point, k = units per point of the font
// preferences) only when a node is laid out, so the font-relative units
// and the line width take the values of that moment. The node is the DOM
// element "unit" with the attributes "unit-type", "unit-numer" and
// "unit-denom", and writes itself back as LaTeX.
//
// Arithmetic is exact on 64-bit fractions with 128-bit intermediates; a
// fraction that no longer fits is reduced, then approximated by halving
// both terms, and integer results saturate at the int range.
#pragma once

#include <cstdint>

#include "format/TFmtEltNode.h"

class TFmtContext;
class TTexTokenSource;

class TFmtUnitNode : public TFmtEltNode {
  DECLARE_XTYPE(TFmtUnitNode)
 public:
  enum : int {
    kInternal = 0,
    kBp,
    kCc,
    kCm,
    kDd,
    kEm,
    kEx,
    kHsize,
    kIn,
    kMm,
    kPc,
    kPt,
    kSp,
    kFil,
    kFill,
    kFilll,
    kMu,
    kUnitCount,  // 17: a name that is no unit; converts like internal units
  };
  // kUnexpandedName: the user length's name was read from a control
  // sequence that stood unexpanded (after \noexpand, or a macro the reader
  // could no longer expand); it is written after \noexpand, so that the
  // macro of that name is not expanded where the text is read again.
  enum : uint8_t { kTrueFlag = 0x01, kUnexpandedName = 0x02 };

  TFmtUnitNode() = default;
  // The fraction as it comes (not reduced); denominator 1 for a zero
  // numerator. A denominator of zero counts as 1 and a negative one gives
  // its sign to the numerator.
  TFmtUnitNode(int numerator, int denominator, int unit);
  TFmtUnitNode(const TFmtUnitNode& source);

  XObject* Clone() const override;
  TFmtUnitNode* Duplicate() override;
  static TFmtUnitNode* Copy(const TFmtUnitNode* node) { return node ? new TFmtUnitNode(*node) : nullptr; }

  const char* NodeNameImpl() override;
  BOOL IsEmpty() override { return m_numerator == 0; }
  CString& GetDescription(CString& text) override;
  // Reads a length ("2.5pt", "-,5cm", "true 1in", "\hsize") from the
  // source into this node.
  TFmtNode* Parse(TTexTokenSource* source) override;
  void WriteLaTeX(CString& text, int& column) override;
  const char* GetAttributeValue(const char* name) override;
  void SetAttributeValue(const char* name, const char* value) override;
  void FillAttributeList() override;

  int GetUnitType() const { return m_unitType; }
  void SetUnitType(int type) { m_unitType = type; }
  uint8_t GetUnitFlags() const { return m_unitFlags; }
  int GetNumerator() const { return m_numerator; }
  // The user length («\x» read as a unit) this length is a multiple of;
  // null for a length in a unit of the table.
  const char* GetLengthName() const { return m_lengthName; }
  int GetDenominator() const { return m_denominator; }

  // The interned unit name; null outside 0..16.
  static const char* UnitNameFromType(int type);
  // The index of an interned name; kUnitCount when it is no unit.
  static int UnitTypeFromName(const char* name);

  // Greatest common divisor of |a| and |b|; 1 when either is 0.
  static int64_t ReduceByGcd(int64_t a, int64_t b);
  // A value in the unit to logical units and back, in place. A zero
  // numerator sets the denominator to 1. The way to logical units is not
  // reduced; the way back is. Converting to a unit whose size is zero
  // (an "M" of width 0, an empty line) gives 0.
  static void ToDeviceUnits(int64_t& numerator, int64_t& denominator, TFmtContext* context, int type);
  static void FromDeviceUnits(int64_t& numerator, int64_t& denominator, TFmtContext* context, int type);
  // The node's value in the unit type.
  static void ConvertUnit(const TFmtUnitNode* node, int64_t& numerator, int64_t& denominator, TFmtContext* context,
                          int type);
  // Logical units, truncated toward zero, saturated at the int range.
  static int DeviceValue(const TFmtUnitNode* node, TFmtContext* context);
  // Logical units times the factor, truncated toward zero, saturated.
  static int ScaledDeviceValue(const TFmtUnitNode* node, TFmtContext* context, double factor);
  // A new internal-unit node holding a + k * b (not reduced).
  static TFmtUnitNode* AddScaled(const TFmtUnitNode* a, const TFmtUnitNode* b, int k, TFmtContext* context);
  static BOOL UnitEquals(const TFmtUnitNode* node, int numerator, int denominator, int type);

 private:
  void SetFraction(int64_t numerator, int64_t denominator);
  static bool ResolveLengthReference(const TFmtUnitNode* node, int64_t& numerator, int64_t& denominator,
                                     TFmtContext* context);
  // The number before the unit; -1 when it ended at a token that was
  // given back, 1 at a malformed number, 2 at the end of input.
  int ReadLengthNumber(TTexTokenSource* source);

  int m_unitType = kInternal;
  uint8_t m_unitFlags = 0;
  int m_numerator = 0;
  int m_denominator = 1;
  const char* m_lengthName = nullptr;  // interned
};
