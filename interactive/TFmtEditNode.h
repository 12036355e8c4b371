// The input box of \inputbox[width]{\name}{text}: a box in the text that
// holds what the reader types, whose text becomes the run-time value of
// the control sequence \name in the document, so that every \name shows it
// from the next layout on.
//
// The box is the width given (1 in without one) and as many lines high as
// its text has, each line the height of the monospace font at size index 5;
// its baseline lies a point and the font's descent above the bottom of the
// first line.
//
// The node is the DOM element "edit-control" with the attributes
// "edit-text" (the text of the last commit), "variable" (the name without
// its backslash), "visible" and "grab-focus" ("true" or "false").
//
// \inputbox without a name group keeps no variable: every token read while
// looking for the group is given back, so that a "{" read is not lost and
// the "}" that would have closed it closes nothing else. An empty group
// {}, which is what a box without variable writes, is taken as the group.
#pragma once

#include "format/TFmtEltNode.h"

class IFmtDocument;
class TFmtUnitNode;

class TFmtEditNode : public TFmtEltNode {
  DECLARE_XTYPE(TFmtEditNode)
 public:
  enum : BYTE { kGrabFocus = 0x01, kVisible = 0x02 };

  TFmtEditNode();
  // The flags, line count, variable, text and a copy of the width.
  TFmtEditNode(const TFmtEditNode& source);
  ~TFmtEditNode() override;

  XObject* Clone() const override;
  TFmtEditNode* Duplicate() override;

  // The interned name without its backslash, or null.
  const char* GetVariable() const { return m_variable; }
  void SetVariable(const char* name);
  const CString& GetEditText() const { return m_text; }
  void SetEditText(const char* text) { m_text = text ? text : ""; }
  // The width; the node owns it (null: 1 in).
  TFmtUnitNode* GetWidth() const { return m_width; }
  void SetWidth(TFmtUnitNode* width);
  int GetLineCount() const { return m_lineCount; }
  bool IsVisible() const { return m_flags & kVisible; }

  // Publishes the text as the variable's run-time value in the document (a
  // single space for an empty text); nothing without a variable or a
  // document.
  void CommitInputBox(IFmtDocument* document);

  BOOL IsEmpty() override { return m_text.IsEmpty(); }
  CString& GetDescription(CString& text) override;
  TFmtNode* NextChild(TFmtNode* after) override;
  TFmtNode* PreviousChild(TFmtNode* after) override;
  TFmtNode* Parse(TTexTokenSource* source) override;
  void WriteLaTeX(CString& text, int& column) override;
  TFmtExtent* ComputeExtent(TFmtContext* context) override;
  void Draw(TFmtContext* context) override;
  const char* GetAttributeValue(const char* name) override;
  void SetAttributeValue(const char* name, const char* value) override;
  void FillAttributeList() override;

 private:
  BYTE m_flags = kVisible;
  int m_lineCount = 1;
  const char* m_variable = nullptr;
  CString m_text;
  TFmtUnitNode* m_width = nullptr;
};

// The parse primitive \inputbox.
void RegisterInputBoxPrimitive();
