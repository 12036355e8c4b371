// A picture point: two reals in picture units, read from «(x,y)». Every
// point argument of a command signature and every coordinate pair of the
// picture commands is one.
#pragma once

#include "format/TFmtEltNode.h"

class TFmtPointNode : public TFmtEltNode {
  DECLARE_XTYPE(TFmtPointNode)
 public:
  TFmtPointNode() = default;
  TFmtPointNode(double x, double y) : m_x(x), m_y(y) {}
  TFmtPointNode(const TFmtPointNode& source) = default;

  XObject* Clone() const override;
  TFmtPointNode* Duplicate() override;

  double GetPointX() const { return m_x; }
  double GetPointY() const { return m_y; }
  // (floor(x + 0.5), floor(y + 0.5)), saturated at the int range.
  POINT RoundedCoordinates() const;

  BOOL IsEmpty() override { return m_x == 0 && m_y == 0; }
  BOOL WritesOwnDelimiters() override { return TRUE; }
  CString& GetDescription(CString& text) override;
  // «(x,y)»; a pair that is not complete leaves (0,0), and what was read of
  // it stays read.
  TFmtNode* Parse(TTexTokenSource* source) override;
  void WriteLaTeX(CString& text, int& column) override;
  void GetText(CString& text) override;

 private:
  CString PairText() const;

  double m_x = 0;
  double m_y = 0;
};
