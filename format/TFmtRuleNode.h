// A rule: a solid rectangle of ink. TeX's \hrule and \vrule with their
// optional "depth", "height" and "width" keywords, and LaTeX's
// \rule[lift]{width}{height}. Missing dimensions take defaults: a \hrule
// is half a point high and as wide as the line, a \vrule as high and deep
// as the current font and half a point wide. Thin rules are drawn as a
// one-point line along their top edge, thicker ones filled, in the node's
// line colour. A \hrule is block-level material; the others sit in a line.
//
// The node is the DOM element "rule" with the attribute "rule-type"
// ("horizontal", "vertical", "latex-rule"); its lengths are its children.
#pragma once

#include "format/TFmtEltNode.h"
// The length setters below replace a slot of this type inline.
#include "format/TFmtUnitNode.h"

class TFmtRuleNode : public TFmtEltNode {
  DECLARE_XTYPE(TFmtRuleNode)
 public:
  enum : int { kHorizontal = 0, kVertical = 1, kLatexRule = 2, kRuleTypeCount = 3 };

  TFmtRuleNode() = default;
  explicit TFmtRuleNode(int type) : m_ruleType(type) {}
  // Type and copies of the lengths.
  TFmtRuleNode(const TFmtRuleNode& source);
  ~TFmtRuleNode() override;

  XObject* Clone() const override;
  TFmtRuleNode* Duplicate() override;

  int GetRuleType() const { return m_ruleType; }
  void SetRuleType(int type) { m_ruleType = type; }
  // The lengths; the rule owns them. For a \rule the depth is the lift.
  // Each setter deletes the length it replaces; null leaves none.
  TFmtUnitNode* GetDepth() const { return m_depth; }
  TFmtUnitNode* GetHeight() const { return m_height; }
  TFmtUnitNode* GetWidth() const { return m_width; }
  void SetDepth(TFmtUnitNode* length) { ReplaceOwnedChild(m_depth, length); }
  void SetHeight(TFmtUnitNode* length) { ReplaceOwnedChild(m_height, length); }
  void SetWidth(TFmtUnitNode* length) { ReplaceOwnedChild(m_width, length); }

  // The keywords of \hrule and \vrule, any order, the last of a repeated
  // one winning; the first other token ends them.
  void ParseRuleDimensions(TTexTokenSource* source);

  CString& GetDescription(CString& text) override;
  void Draw(TFmtContext* context) override;
  // A rule is ink whatever lengths it holds: a list of rules alone is not
  // empty.
  BOOL IsEmpty() override { return FALSE; }
  BOOL IsBlockLevel() override { return m_ruleType == kHorizontal; }
  BOOL IsSelectable() override { return FALSE; }
  TFmtNode* NextChild(TFmtNode* after) override;
  TFmtNode* PreviousChild(TFmtNode* after) override;
  void WriteLaTeX(CString& text, int& column) override;
  TFmtExtent* ComputeExtent(TFmtContext* context) override;
  const char* GetAttributeValue(const char* name) override;
  void SetAttributeValue(const char* name, const char* value) override;
  void FillAttributeList() override;

  // The interned name of a type; null outside 0..2.
  static const char* RuleTypeName(int type);

 private:
  int m_ruleType = kHorizontal;
  TFmtUnitNode* m_depth = nullptr;
  TFmtUnitNode* m_height = nullptr;
  TFmtUnitNode* m_width = nullptr;
};

// The parse primitives \hrule, \vrule and \rule.
void RegisterRulePrimitives();
