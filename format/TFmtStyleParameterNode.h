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

// The parameter's name (the control sequence's, interned).
class TFmtStyleParameterNode : public TFmtEltNode {
  DECLARE_XTYPE(TFmtStyleParameterNode)
 public:
  explicit TFmtStyleParameterNode(const char* name = nullptr) : m_name(name) {}
  TFmtStyleParameterNode(const TFmtStyleParameterNode& source);

  XObject* Clone() const override;
  TFmtStyleParameterNode* Duplicate() override;

  const char* GetParameterName() const { return m_name; }
  const char* GetCommandName() override { return m_name; }
  CString& GetDescription(CString& text) override;
  BOOL IsSelectable() override { return FALSE; }
  // No size and no ink.
  TFmtExtent* ComputeExtent(TFmtContext* context) override;
  void WriteLaTeX(CString& text, int& column) override;

 protected:
  // Drops an "=" that follows (blanks before it skipped).
  static void SkipEquals(TTexTokenSource* source);
  // The value's text after "\name=", then one blank; nothing without value.
  void WriteAssignment(CString& text, int& column, TFmtNode* value);

 private:
  const char* m_name;
};

// \parindent=2em, \baselineskip 12pt plus 1pt: a glue value.
class TFmtMeasurementStyleParameterNode : public TFmtStyleParameterNode {
  DECLARE_XTYPE(TFmtMeasurementStyleParameterNode)
 public:
  explicit TFmtMeasurementStyleParameterNode(const char* name = nullptr) : TFmtStyleParameterNode(name) {}
  TFmtMeasurementStyleParameterNode(const TFmtMeasurementStyleParameterNode& source);
  ~TFmtMeasurementStyleParameterNode() override;

  XObject* Clone() const override;
  TFmtMeasurementStyleParameterNode* Duplicate() override;

  TFmtGlueNode* GetValue() const { return m_value; }
  TFmtNode* Parse(TTexTokenSource* source) override;
  void WriteLaTeX(CString& text, int& column) override;
  TFmtNode* NextChild(TFmtNode* after) override;
  TFmtNode* PreviousChild(TFmtNode* after) override { return NextChild(after); }

 private:
  void SetValue(TFmtGlueNode* value);
  TFmtGlueNode* m_value = nullptr;
};

// \hangafter=2, \magnification 1200: the number's text.
class TFmtNumberStyleParameterNode : public TFmtStyleParameterNode {
  DECLARE_XTYPE(TFmtNumberStyleParameterNode)
 public:
  explicit TFmtNumberStyleParameterNode(const char* name = nullptr) : TFmtStyleParameterNode(name) {}
  TFmtNumberStyleParameterNode(const TFmtNumberStyleParameterNode& source);
  ~TFmtNumberStyleParameterNode() override;

  XObject* Clone() const override;
  TFmtNumberStyleParameterNode* Duplicate() override;

  TFmtSequenceNode* GetValue() const { return m_value; }
  TFmtNode* Parse(TTexTokenSource* source) override;
  void WriteLaTeX(CString& text, int& column) override;
  TFmtNode* NextChild(TFmtNode* after) override;
  TFmtNode* PreviousChild(TFmtNode* after) override { return NextChild(after); }

 private:
  void SetValue(TFmtSequenceNode* value);
  TFmtSequenceNode* m_value = nullptr;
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
  template <class T>
  void Replace(T*& slot, T* node);

  const char* m_fontName = nullptr;
  TFmtControlSequenceNode* m_fontNode = nullptr;  // stays empty
  TFmtUnitNode* m_size = nullptr;
  TFmtSequenceNode* m_factor = nullptr;
};

// The 50 measurement parameters, the 3 number parameters and \font.
void RegisterStyleParameterPrimitives();
