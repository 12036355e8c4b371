// The node that \newenvironment, \renewenvironment and \globalnewenvironment
// leave in the document. Reading it defines the environment as a pair of
// macros: «begin<name>» (its parameters; the begin text after a group
// marker) and «end<name>» (the end text before the closing marker), which
// \begin{name} and \end{name} reach. It stays in the tree so DOM clients
// see it and the document writes it back; it has no extent and draws
// nothing.
#pragma once

#include <memory>

#include "format/TFmtEltNode.h"

class TMacroProperty;

class TFmtEnvironmentNode : public TFmtEltNode {
  DECLARE_XTYPE(TFmtEnvironmentNode)
 public:
  enum { kGlobalNewEnvironment = 0, kNewEnvironment = 1, kRenewEnvironment = 2, kKindCount = 3 };

  explicit TFmtEnvironmentNode(int kind = kNewEnvironment);
  TFmtEnvironmentNode(const TFmtEnvironmentNode& source);
  ~TFmtEnvironmentNode() override;

  XObject* Clone() const override;
  TFmtEnvironmentNode* Duplicate() override;

  // Defines, in the source's scope, the environment NAME that changes
  // nothing, as «\newenvironment{NAME}{}{}» read there would, without
  // reading any text; the node writes back as that definition.
  static TFmtEnvironmentNode* DefineEmpty(const char* name, TTexTokenSource* source);

  int GetKind() const { return m_kind; }
  const char* GetEnvironmentName() const { return m_name; }
  TMacroProperty* GetBeginMacro() const { return m_begin.get(); }
  TMacroProperty* GetEndMacro() const { return m_end.get(); }

  const char* GetCommandName() override { return m_name; }
  BOOL GoesAnywhere() override { return TRUE; }
  TFmtNode* Parse(TTexTokenSource* source) override;
  void WriteLaTeX(CString& text, int& column) override;
  const char* GetAttributeValue(const char* name) override;
  void SetAttributeValue(const char* name, const char* value) override;
  void FillAttributeList() override;

 private:
  int m_kind;
  const char* m_name = nullptr;
  std::unique_ptr<TMacroProperty> m_begin;
  std::unique_ptr<TMacroProperty> m_end;
};

// \globalnewenvironment, \newenvironment, \renewenvironment.
void RegisterEnvironmentPrimitives();
