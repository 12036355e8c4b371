// Assignments of TeX's layout parameters: \parindent=1em, \hangafter=2,
// \font\big=cmr10 at 12pt. The formatter takes its own layout values from
// the font preferences and the format context, so it does not obey these:
// it reads them so that they are consumed from the input, keeps them in the
// tree with no size, and writes them back as they were read.
#pragma once

#include "format/TFmtEltNode.h"

class TFmtControlSequenceNode;
class TFmtGlueNode;
class TFmtSequenceNode;
class TFmtUnitNode;

// The parameter's name (the control sequence's, interned) and, for the
// assignments of a value, the value as the node's one child.
class TFmtStyleParameterNode : public TFmtEltNode {
  DECLARE_XTYPE(TFmtStyleParameterNode)
 public:
  explicit TFmtStyleParameterNode(const char* name = nullptr) : m_name(name) {}
  // The name and a duplicate of the value.
  TFmtStyleParameterNode(const TFmtStyleParameterNode& source);
  ~TFmtStyleParameterNode() override;

  XObject* Clone() const override;
  TFmtStyleParameterNode* Duplicate() override;

  const char* GetParameterName() const { return m_name; }
  const char* GetCommandName() override { return m_name; }
  CString& GetDescription(CString& text) override;
  BOOL IsSelectable() override { return FALSE; }
  TFmtNode* NextChild(TFmtNode* after) override { return ChildAfter({m_value}, after); }
  TFmtNode* PreviousChild(TFmtNode* after) override { return ChildAfter({m_value}, after); }
  // No size and no ink.
  TFmtExtent* ComputeExtent(TFmtContext* context) override;
  // «\name=value », or «\name » without a value.
  void WriteLaTeX(CString& text, int& column) override;

 protected:
  TFmtNode* GetValueNode() const { return m_value; }
  void SetValueNode(TFmtNode* value) { ReplaceOwnedChild(m_value, value); }
  // Drops an "=" that follows (blanks before it skipped).
  // Reads the "=" before the value when there is one, and remembers it
  // for the write-back.
  void SkipEquals(TTexTokenSource* source);

 private:
  const char* m_name;
  TFmtNode* m_value = nullptr;
  bool m_equals = true;  // the source wrote "=" before the value
};

// \parindent=2em, \baselineskip 12pt plus 1pt: a glue value.
class TFmtMeasurementStyleParameterNode : public TFmtStyleParameterNode {
  DECLARE_XTYPE(TFmtMeasurementStyleParameterNode)
 public:
  explicit TFmtMeasurementStyleParameterNode(const char* name = nullptr) : TFmtStyleParameterNode(name) {}

  XObject* Clone() const override;
  TFmtMeasurementStyleParameterNode* Duplicate() override;

  TFmtGlueNode* GetValue() const;
  TFmtNode* Parse(TTexTokenSource* source) override;
};

// \hangafter=2, \magnification 1200: the number's text.
class TFmtNumberStyleParameterNode : public TFmtStyleParameterNode {
  DECLARE_XTYPE(TFmtNumberStyleParameterNode)
 public:
  explicit TFmtNumberStyleParameterNode(const char* name = nullptr) : TFmtStyleParameterNode(name) {}

  XObject* Clone() const override;
  TFmtNumberStyleParameterNode* Duplicate() override;

  TFmtSequenceNode* GetValue() const;
  TFmtNode* Parse(TTexTokenSource* source) override;
};

// \font\big=cmr10 at 12pt, \font\big=cmr10 scaled 1200: the font's name
// and its size or scale factor.
class TFmtFontStyleParameterNode : public TFmtStyleParameterNode {
  DECLARE_XTYPE(TFmtFontStyleParameterNode)
 public:
  explicit TFmtFontStyleParameterNode(const char* name = nullptr);
  TFmtFontStyleParameterNode(const TFmtFontStyleParameterNode& source);
  ~TFmtFontStyleParameterNode() override;

  XObject* Clone() const override;
  TFmtFontStyleParameterNode* Duplicate() override;

  const char* GetFontName() const { return m_fontName; }
  TFmtUnitNode* GetSize() const { return m_size; }
  TFmtSequenceNode* GetFactor() const { return m_factor; }
  TFmtNode* Parse(TTexTokenSource* source) override;
  void WriteLaTeX(CString& text, int& column) override;
  TFmtNode* NextChild(TFmtNode* after) override;
  TFmtNode* PreviousChild(TFmtNode* after) override;

 private:
  const char* m_fontName = nullptr;
  TFmtControlSequenceNode* m_fontNode = nullptr;  // stays empty
  TFmtUnitNode* m_size = nullptr;
  TFmtSequenceNode* m_factor = nullptr;
};

// The 50 measurement parameters, the 3 number parameters and \font.
void RegisterStyleParameterPrimitives();
