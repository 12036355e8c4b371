// The definition node: what \def, \gdef, \globalnewcommand, \newcommand,
// \providecommand and \renewcommand leave in the document. Reading it
// defines the macro (in the document's table; "global" means global within
// the document), and it stays in the tree so that DOM clients see the
// definition and the document's LaTeX writes it back. It has no extent and
// draws nothing.
#pragma once

#include <memory>

#include "format/TFmtEltNode.h"

class TMacroProperty;

class TFmtMacroNode : public TFmtEltNode {
  DECLARE_XTYPE(TFmtMacroNode)
 public:
  enum {
    kDef = 0,
    kGdef = 1,
    kGlobalNewCommand = 2,
    kNewCommand = 3,
    kProvideCommand = 4,
    kRenewCommand = 5,
    kKindCount = 6,
  };

  explicit TFmtMacroNode(int kind = kDef);
  // Kind, name and a copy of the definition (sharing its body).
  TFmtMacroNode(const TFmtMacroNode& source);
  ~TFmtMacroNode() override;

  XObject* Clone() const override;
  TFmtMacroNode* Duplicate() override;

  // The node of a definition made elsewhere (not read from TeX): it writes
  // back as that definition of the kind under the name.
  static TFmtMacroNode* OfDefinition(int kind, const char* name, std::unique_ptr<TMacroProperty> property);

  int GetKind() const { return m_kind; }
  // The definition was read after \expandafter, and writes it back.
  void SetWrittenAfterExpandAfter() { m_afterExpandAfter = true; }
  const char* GetMacroName() const { return m_name; }
  // The definition this node made, or null (none was made).
  TMacroProperty* GetProperty() const { return m_property.get(); }

  const char* GetCommandName() override { return m_name; }
  BOOL GoesAnywhere() override { return TRUE; }
  // Reads the name, the parameters and the body, and defines the macro
  // (all six define or redefine unconditionally).
  TFmtNode* Parse(TTexTokenSource* source) override;
  // The definition as LaTeX on lines of its own.
  void WriteLaTeX(CString& text, int& column) override;
  const char* GetAttributeValue(const char* name) override;
  void SetAttributeValue(const char* name, const char* value) override;
  void FillAttributeList() override;

 private:
  const char* ReadName(TTexTokenSource* source);
  const char* ReadNameToken(TTexTokenSource* source);
  int ReadParameters(TTexTokenSource* source);
  int ReadHashParameters(TTexTokenSource* source, CString& written);
  void WriteCommandAndName(CString& text, int& column) const;

  int m_kind;
  const char* m_name = nullptr;
  bool m_afterExpandAfter = false;
  std::unique_ptr<TMacroProperty> m_property;
  // A definition read but not made (delimited parameters): its parameter
  // text and braced body as they were read, written back as they stand.
  CString m_unmade;
};

// \def, \gdef, \globalnewcommand, \newcommand, \providecommand,
// \renewcommand.
void RegisterMacroPrimitives();
// \DeclareMathOperator{\cmd}{text}: \cmd becomes a macro of the document
// that sets the text as an upright operator.
void RegisterMathOperatorPrimitive();
