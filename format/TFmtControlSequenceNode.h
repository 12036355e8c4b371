// The node the token loop makes for every control sequence. It holds only
// the interned name; everything else is found in the name's properties.
// Parsing hands the node to the name's parse routine ("_PARSER_TEX") or to
// the signature builder ("_PARSER_TEX_PRIMITIVE"), which usually put a node
// of another class in its place. A node that survives parsing is a leaf: it
// is laid out and drawn by the routines registered on its name ("_EXTENT",
// "_DRAW"), and a name nothing knows shows as its own source text in red.
#pragma once

#include <source_location>

#include "format/TFmtEltNode.h"

class IFmtDocument;

class TFmtControlSequenceNode : public TFmtEltNode {
  DECLARE_XTYPE(TFmtControlSequenceNode)
 public:
  TFmtControlSequenceNode() = default;
  // An interned name, without the backslash.
  explicit TFmtControlSequenceNode(const char* name);
  // A name that stands unexpanded (TTexToken::IsUnexpanded): it reads no
  // arguments, acts as no command, and writes itself after \noexpand.
  TFmtControlSequenceNode(const char* name, bool unexpanded) : m_name(name), m_unexpanded(unexpanded) {}
  TFmtControlSequenceNode(const TFmtControlSequenceNode& source);

  XObject* Clone() const override;
  TFmtControlSequenceNode* Duplicate() override;

  const char* GetName() const { return m_name; }
  void SetName(const char* name) { m_name = name; }

  const char* GetCommandName() override { return m_name; }
  CString& GetDescription(CString& text) override;
  BOOL NoBreakAfter() override;
  BOOL NoBreakBefore() override;
  void Draw(TFmtContext* context) override;
  BOOL IsBlockLevel() override;
  BOOL IsControlSequence(const char* name) override { return name == m_name && !m_unexpanded; }
  bool IsUnexpanded() const { return m_unexpanded; }
  // A name that would act as a command (a parse routine or a signature in
  // the source's scope), kept unread past the reader's nesting bound, stands
  // unexpanded from then on, so that it reads back as the name it is and
  // not as the command at any depth.
  void KeepUnread(TTexTokenSource* source);
  // A group's opening and closing markers: the one is written "{", the
  // other "}", so neither may leave its list without the other.
  BOOL IsPlaceFixed() override;
  BOOL IsTextLeaf() override;
  BOOL IsSelectable() override;
  BOOL IsSymbol() override;
  // The family and code of the name's symbol glyph ("_TEXFONTINDEX").
  TFontFamily* GetGlyph(int* code) override;
  void GetSearchText(CString& text) override;
  // \langle, \uparrow and kin stretch to any height as strokes.
  TFmtExtent* GetDelimiterExtent(const TFmtExtent& requested) override;
  BOOL DrawDelimiter(TFmtContext* context) override;
  TFmtNode* Parse(TTexTokenSource* source) override;
  void WriteLaTeX(CString& text, int& column) override;
  // The name's MathML entity, the operators "+", "-" and "=", or a
  // placeholder.
  void WriteMathML(CString& text, int indent) override;
  void GetText(CString& text) override;
  TFmtExtent* ComputeExtent(TFmtContext* context) override;
  const char* GetAttributeValue(const char* name) override;
  void SetAttributeValue(const char* name, const char* value) override;
  void FillAttributeList() override;

 private:
  // The font of the name's glyph in this pass (null: the current font) and
  // whether it is the enlarged display size of a variable-sized symbol.
  TSizedFont* GlyphFont(TFmtContext* context, int slot, bool* enlarged);
  // The node that stands for the name at run time in the document
  // ("_RUNTIMEVALUE"); null while it is being followed already.
  TFmtNode* RuntimeValue(IFmtDocument* document);
  void DrawGlyph(TFmtContext* context, int slot, int code);
  // False when no image node can be made.
  bool DrawSymbolImage(TFmtContext* context, int number);
  void DrawLoglike(TFmtContext* context);

  const char* m_name = nullptr;
  bool m_unexpanded = false;
};

// The routine kept in "_EXTENT" and "_DRAW" of a name: it lays out (draws)
// the node, a control-sequence node (argument count 0) or a generic
// argumented node (its number of arguments).
using TExtentDrawRoutine = void (*)(TFmtNode* node, int argumentCount, TFmtContext* context);
// The routine registered on a name, or null.
TExtentDrawRoutine FindExtentRoutine(const char* name);
TExtentDrawRoutine FindDrawRoutine(const char* name);

// Gives a name its layout and drawing routines ("_EXTENT", "_DRAW" in the
// process-wide symbol table; a second registration replaces the first).
// Unless the name is an argumented command, it also becomes an element name
// of TFmtControlSequenceNode, so the DOM can create such nodes by name.
// Both record where they were made (CommandTable.h).
void RegisterExtentAndDraw(const char* name, TExtentDrawRoutine extent, TExtentDrawRoutine draw,
                           const std::source_location& where = std::source_location::current());
// Only the two routines, for a name whose nodes the DOM makes through
// another class.
void SetExtentAndDrawRoutines(const char* name, TExtentDrawRoutine extent, TExtentDrawRoutine draw,
                              const std::source_location& where = std::source_location::current());

// An environment's begin or end ("beginitemize", "enddocument") written as
// LaTeX writes it, \begin{itemize} or \end{document}; false, with nothing
// written, for any other name (\begingroup and \endgraf stay primitives).
bool WriteEnvironmentCommand(const char* name, CString& text, int& column);

// True when the name is an argumented command (its row counts arguments; it
// carries a "GenOpt" property).
BOOL IsArgumentedCommand(const char* name);
