// The node of a control sequence that takes arguments but needs no class of
// its own: the name is its element name and the arguments are its items.
// It is laid out and drawn by the routines registered on its name
// ("_EXTENT", "_DRAW"); without them it shows its name. It writes itself
// back as the command and its arguments, an optional argument in brackets.
#pragma once

#include <cstdint>
#include <source_location>

#include "format/TFmtElementNode.h"

class TFmtSequenceNode;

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
  // Appends an argument that layout makes (a label, a default), which the
  // writer leaves out: the write limit stops before it, so the LaTeX is
  // what the source gave however often the node is laid out.
  TFmtNode* AddGeneratedArgument(TFmtNode* argument);
  // How many arguments the writer writes; -1 writes all.
  int GetArgumentWriteLimit() const { return m_writeLimit; }
  void SetArgumentWriteLimit(int limit) { m_writeLimit = limit; }
  // The index of the first argument layout made (the write limit), or the
  // argument count when there is none.
  int GetGeneratedStart();
  // Deletes the arguments layout made and lets the writer write all.
  void RemoveGeneratedArguments();
  // The first argument stands for what the source left out (a bibliography
  // number the reader counted): the writer leaves it out. A DOM edit of
  // the first argument makes it the document's own.
  BOOL IsFirstArgumentGenerated() const { return m_firstGenerated; }
  void SetFirstArgumentGenerated(BOOL generated) { m_firstGenerated = generated ? 1 : 0; }
  // The command was read in text, not in a formula: the accents TeX names
  // otherwise in text (\^ for \hat, \~ for \tilde, \. for \dot; LaTeX
  // refuses the formula names in text) are written by their text names.
  BOOL IsReadInText() const { return m_readInText; }
  void SetReadInText(BOOL text) { m_readInText = text ? 1 : 0; }
  // The last argument was read as a number without braces (its reader
  // takes none): it is written bare, as it was read.
  void MarkLastArgumentBare();

  // An edit through the DOM takes the formatted node of the new child, a
  // list of its parts for a text of several words, or an empty list for a
  // child that has none. A new child goes among the
  // source's arguments, before those layout made, and is written back. A node whose arguments are all
  // required ("mod-type" "replace-only") keeps their number: removing one
  // leaves an empty list in its place.
  XDomNode* InsertBeforeImpl(XDomNode* newChild, XDomNode* refChild) override;
  XDomNode* ReplaceChildImpl(XDomNode* newChild, XDomNode* oldChild) override;
  XDomNode* RemoveChildImpl(XDomNode* oldChild) override;
  XDomNode* AppendChildImpl(XDomNode* newChild) override;
  // "mod-type": "replace-only" for a table command without optional
  // arguments, else "read-write".
  const char* GetAttributeValue(const char* name) override;

  const char* GetCommandName() override { return NodeNameImpl(); }
  CString& GetDescription(CString& text) override;
  void Draw(TFmtContext* context) override;
  BOOL GoesAnywhere() override;
  BOOL IsBlockLevel() override;
  BOOL IsSelectable() override { return FALSE; }
  // \statusLineAction and \tipStatusAction give the status line a text,
  // \toolTipAction and \tipStatusAction a tooltip.
  BOOL GetStatusText(CString& text) override;
  BOOL GetTooltip(CString& text) override;
  BOOL HasStatusText() override;
  BOOL HasTooltip() override;
  void WriteLaTeX(CString& text, int& column) override;
  // The MathML form the mathematics library gives the command; a box
  // (\mbox) writes an mtext of its plain text, others a placeholder.
  void WriteMathML(CString& text, int indent) override;
  void GetText(CString& text) override;
  TFmtExtent* ComputeExtent(TFmtContext* context) override;
  void ResetLayout() override;

 private:
  // The formatted node of a DOM child, or a new empty list when it has none.
  TFmtNode* FormattedChildOrEmpty(XDomNode* child);

  // Keeps the generated arguments after the source's when a DOM edit
  // inserts at or past the first generated one: answers the reference
  // node the insertion should use (null to append).
  TFmtNode* SourceInsertionPoint(TFmtNode* ref);

  int m_writeLimit = -1;
  uint8_t m_firstGenerated = 0;
  uint8_t m_readInText = 0;
  // One bit an argument, for the first 32: written bare.
  uint32_t m_bareArguments = 0;
};

// Gives a command its numbers of required ("GenArgc") and optional
// ("GenOpt") arguments and makes it creatable by name as a generic
// argumented node (with one empty list per required argument) through the
// class registry and the DOM; records where it was made (CommandTable.h).
void RegisterArgumentedCommand(const char* name, int required, int optional,
                               const std::source_location& where = std::source_location::current());
// Interns the names the generic node compares by pointer. The commands
// themselves are counted in the rows beside their routines (CommandTable.h).
void RegisterArgumentedCommands();

// The word of NODE when NODE is a \verb of the codes of characters nothing
// else shows (TFmtSequenceNode::kCharacterCodes), else null; its MathML is
// those characters.
TFmtSequenceNode* ShownCharacterCodes(TFmtNode* node);
// The \verb's word of NODE when NODE is a red frame of a text shown as it
// stands ({\color{red}\verb|&foo;|}, {\color{red}\verb|0x4E00|}: what a
// MathML text held that nothing else shows), else null. As MathML the
// frame is that text alone: the characters of codes, any other text as a
// text.
TFmtSequenceNode* RedFrameVerbatim(TFmtNode* node);

// Commands read in picture mode write back exactly as they are read: no
// blank after their last argument (a closing brace or parenthesis ends the
// command already). Their point arguments are written «(x,y)» without
// braces, as every point argument is.
void SetWrittenWithoutBlank(const char* name);
