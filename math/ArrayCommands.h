// Reading arrays: the column template, the body of cells and rows up
// to an end marker, arrays built from an argument already read, and the
// commands and environments that make arrays (array, matrix, \matrix,
// \cases, \displaylines, \eqalign and kin, the matrix and binomial
// macros, eqnarray).
#pragma once

#include "math/TFmtArrayNode.h"

class TFmtElementNode;
class TTexTokenSource;

// The control sequence that ends the body being read ("endarray",
// "endtabular", ...); null outside a body.
const char* GetArrayEndMarker();
// Answers the previous marker.
const char* SetArrayEndMarker(const char* name);

// Sets the end marker for as long as it lives, also when an exception
// unwinds.
class TArrayEndMarkerScope {
 public:
  explicit TArrayEndMarkerScope(const char* name) : m_previous(SetArrayEndMarker(name)) {}
  ~TArrayEndMarkerScope() { SetArrayEndMarker(m_previous); }
  TArrayEndMarkerScope(const TArrayEndMarkerScope&) = delete;
  TArrayEndMarkerScope& operator=(const TArrayEndMarkerScope&) = delete;

 private:
  const char* m_previous;
};

// Sets the source's math flag for as long as it lives.
class TMathFlagScope {
 public:
  TMathFlagScope(TTexTokenSource* source, BOOL math);
  ~TMathFlagScope();
  TMathFlagScope(const TMathFlagScope&) = delete;
  TMathFlagScope& operator=(const TMathFlagScope&) = delete;
  BOOL Previous() const { return m_previous; }

 private:
  TTexTokenSource* m_source;
  BOOL m_previous;
};

// A column template: c l r | p{len} @{...} *{n}{...}, braced or one
// token long. The result is a new element of items (the caller owns it).
// Control sequences in it report 25008 and are dropped; an unbraced first
// token that gives no template letter is given back with 25008.
TFmtElementNode* ReadColumnSpec(TTexTokenSource* source);
void ReadColumnSpecInto(TFmtArrayNode* array, TTexTokenSource* source);
// Cells and rows up to the current end marker; 25010 when the input, the
// formula or the enclosing group ends first.
void ParseArrayBody(TFmtArrayNode* array, TTexTokenSource* source);
// Rows and cells from an argument already read: '&' ends a cell, a line
// break, \cr or \newline a row. The node is taken over.
void BuildArrayFromList(TFmtArrayNode* array, TFmtNode* node, TTexTokenSource* source);

void RegisterArrayCommands();
void RegisterEqnArray();

// eqnarray and eqnarray*: an array of r c l columns read in mathematics,
// written back without its column template.
class TFmtEqnArrayNode : public TFmtArrayNode {
  DECLARE_XTYPE(TFmtEqnArrayNode)
 public:
  enum : uint8_t { kStarred = 0x01 };

  TFmtEqnArrayNode() = default;
  explicit TFmtEqnArrayNode(BOOL starred) : m_eqnFlags(starred ? kStarred : 0) {}
  TFmtEqnArrayNode(const TFmtEqnArrayNode& source) = default;

  XObject* Clone() const override;
  TFmtEqnArrayNode* Duplicate() override;

  BOOL IsStarred() const { return (m_eqnFlags & kStarred) != 0; }
  CString& GetDescription(CString& text) override;
  TFmtNode* Parse(TTexTokenSource* source) override;
  void WriteLaTeX(CString& text, int& column) override;

 private:
  uint8_t m_eqnFlags = 0;
};
