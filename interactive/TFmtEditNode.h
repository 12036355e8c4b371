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
// Drawn on the screen, the box is a multi-line edit window over its place
// (CInputBoxEdit.h), made by the first draw and moved by every later one.
// What the reader types becomes the box's text at Ctrl+Return and when the
// edit loses the focus. The window shows the stored text when the box is
// made and whenever that text is set anew (a read, the "edit-text"
// attribute), never at a mere redraw, which would throw away what the
// reader has typed and not yet committed.
//
// The node is the DOM element "edit-control" with the attributes
// "edit-text" (the text of the last commit), "variable" (the name without
// its backslash), "visible" and "grab-focus" ("true" or "false").
//
// \inputbox without a name group keeps no variable: every token read while
// looking for the group is given back, so that a "{" read is not lost and
// the "}" that would have closed it closes nothing else. An empty group
// {}, which is what a box without variable writes, is taken as the group.
//
// The text of a box is the plain text of what was read for it; the plain
// text of a repeat is all its copies, up to a thousand times what was read.
// A box whose text was read from material holding a repeat keeps that
// material and, while its text is still the one read, writes the material
// in place of the text, so that writing the box does not multiply it.
#pragma once

#include <memory>

#include "format/TFmtEltNode.h"

class CInputBoxEdit;
class IFmtDocument;
class TFmtUnitNode;

class TFmtEditNode : public TFmtEltNode {
  DECLARE_XTYPE(TFmtEditNode)
 public:
  enum : BYTE { kGrabFocus = 0x01, kVisible = 0x02 };

  TFmtEditNode();
  // The flags, line count, variable, text and copies of the width and of
  // the material read for the text.
  TFmtEditNode(const TFmtEditNode& source);
  ~TFmtEditNode() override;

  XObject* Clone() const override;
  TFmtEditNode* Duplicate() override;

  // The interned name without its backslash, or null.
  const char* GetVariable() const { return m_variable; }
  void SetVariable(const char* name);
  const CString& GetEditText() const { return m_text; }
  void SetEditText(const char* text);
  // The width; the node owns it (null: 1 in).
  TFmtUnitNode* GetWidth() const { return m_width; }
  void SetWidth(TFmtUnitNode* width);
  int GetLineCount() const { return m_lineCount; }
  bool IsVisible() const { return m_flags & kVisible; }
  // The edit window, null until the first draw on a screen.
  CInputBoxEdit* GetEditWindow() const { return m_window.get(); }

  // Takes the edit window's text as the box's text, then publishes it as
  // the variable's run-time value in the document (the node's own when
  // null): a single space for an empty text; nothing without a variable or
  // a document.
  void CommitInputBox(IFmtDocument* document = nullptr);

  BOOL IsEmpty() override { return m_text.IsEmpty(); }
  CString& GetDescription(CString& text) override;
  TFmtNode* NextChild(TFmtNode* after) override;
  TFmtNode* PreviousChild(TFmtNode* after) override;
  void SetFocus(CWnd* window) override;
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
  void ShowEditWindow(TFmtContext* context, CWnd* view);

  const char* m_variable = nullptr;
  CString m_text;
  TFmtUnitNode* m_width = nullptr;
  std::unique_ptr<CInputBoxEdit> m_window;
  // The stored text has not been put into the window yet.
  bool m_textPending = true;
  // The material read for the text when it holds a repeat (owned, no child:
  // the text stands for it), and the text it gave as the box writes it.
  TFmtNode* m_source = nullptr;
  CString m_sourceText;
  void KeepSource(TFmtNode* source, const CString& text);
};

// The parse primitive \inputbox.
void RegisterInputBoxPrimitive();
