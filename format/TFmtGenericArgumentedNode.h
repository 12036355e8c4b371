// The node of a control sequence that takes arguments but needs no class of
// its own: the name is its element name and the arguments are its items.
// It is laid out and drawn by the routines registered on its name
// ("_EXTENT", "_DRAW"); without them it shows its name. It writes itself
// back as the command and its arguments, an optional argument in brackets.
#pragma once

#include "format/TFmtElementNode.h"

class TFmtGenericArgumentedNode : public TFmtElementNode {
  DECLARE_XTYPE(TFmtGenericArgumentedNode)
 public:
  // A node of the interned name (without the backslash), no arguments.
  explicit TFmtGenericArgumentedNode(const char* name = nullptr);
  TFmtGenericArgumentedNode(const TFmtGenericArgumentedNode& source);

  XObject* Clone() const override;
  TFmtGenericArgumentedNode* Duplicate() override;

  // Appends the argument (an empty list for null); answers it.
  TFmtNode* AddArgument(TFmtNode* argument);
  // How many arguments the writer writes; -1 writes all.
  int GetArgumentWriteLimit() const { return m_writeLimit; }
  void SetArgumentWriteLimit(int limit) { m_writeLimit = limit; }

  const char* GetCommandName() override { return NodeNameImpl(); }
  CString& GetDescription(CString& text) override;
  void Draw(TFmtContext* context) override;
  BOOL GoesAnywhere() override;
  BOOL IsBlockLevel() override;
  BOOL IsSelectable() override { return FALSE; }
  void WriteLaTeX(CString& text, int& column) override;
  void GetText(CString& text) override;
  TFmtExtent* ComputeExtent(TFmtContext* context) override;
  void ResetLayout() override;

 private:
  int m_writeLimit = -1;
};

// Commands read in picture mode write back exactly as they are read: no
// blank after their last argument (a closing brace or parenthesis ends the
// command already). Their point arguments are written «(x,y)» without
// braces, as every point argument is.
void SetWrittenWithoutBlank(const char* name);
