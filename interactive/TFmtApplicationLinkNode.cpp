/*
 * Runs a local program when its link is activated, taking the command line from the target's text.
 * Activation is a chain of checks, each ending in "not handled": permission, splitting the
 * command, finding the program, the reader's consent, and the launch itself. The description uses
 * the same permission function, so its "[disabled]" mark follows the same rule.
 */
#include "interactive/TFmtApplicationLinkNode.h"

#include <string>
#include <vector>

#include "core/HostServices.h"
#include "core/TUrl.h"
#include "core/XDomTables.h"
#include "core/XType.h"
#include "format/ArgumentReaders.h"
#include "format/Primitives.h"
#include "format/RuntimeValues.h"
#include "interactive/ExecutionPermission.h"
#include "interactive/LinkCommands.h"
#include "math/TFmtGroupNode.h"
#include "platform/CWnd.h"
#include "platform/Launcher.h"
#include "platform/winuser.h"

IMPLEMENT_XTYPE(TFmtApplicationLinkNode)

int ExecutionPermissionFor(IFmtDocument* document, const char* sourceUrl) {
  // The reader's setting counts only when the rights URL is a local file; for other material even
  // a setting to run without asking yields kExecuteNever.
  return IsLocalFileUrl(RightsUrl(document, sourceUrl)) ? EffectiveExecutionPermission() : kExecuteNever;
}

void TFmtApplicationLinkNode::RegisterType(XType& t) {
  t.Describe({"TFmtApplicationLinkNode", "application-link", QV_DOM_ELEMENT_NODE, &g_atomTex,
              &TFmtLinkNode::classType, &XType::CreateObject<TFmtApplicationLinkNode>,
              &xdom::ToOwnInterface<TFmtApplicationLinkNode>, &xdom::FromOwnInterface});
}

XObject* TFmtApplicationLinkNode::Clone() const { return new TFmtApplicationLinkNode(*this); }

TFmtApplicationLinkNode* TFmtApplicationLinkNode::Duplicate() {
  return static_cast<TFmtApplicationLinkNode*>(Clone());
}

CString TFmtApplicationLinkNode::GetCommand() {
  CString command;
  GetTarget()->GetText(command);
  return command;
}

int TFmtApplicationLinkNode::Activate(TFmtNode*, IFmtDocument* document, IFmtLinkView* view, CDC*, UINT) {
  const int permission = ExecutionPermissionFor(document, GetSourceUrl());
  if (permission == kExecuteNever || !IsEnabled()) return kActivationNotHandled;
  const CString command = GetCommand();
  std::vector<std::string> args;
  if (!qv::SplitCommandLine(command, args)) return kActivationNotHandled;
  const std::string program = qv::FindProgram(args[0]);
  if (program.empty()) return kActivationNotHandled;
  // The prompt comes after the lookup so that it can show the program found as well as the command
  // as written. With kExecuteAfterAsking a refusal ends here; other permissions that got this far
  // skip the prompt.
  if (permission == kExecuteAfterAsking &&
      !ReaderAllowsProgram(command, program, view ? view->GetDocumentUrl() : GetDocumentBaseUrl(document)))
    return kActivationNotHandled;
  return qv::LaunchProgram(program, args) ? kActivationHandled : kActivationNotHandled;
}

CString& TFmtApplicationLinkNode::GetDescription(CString& text) {
  text = "Application link: ";
  // No document is passed in, so it is found from the node itself.
  if (ExecutionPermissionFor(DocumentOfNode(this), GetSourceUrl()) == kExecuteNever) text += "[disabled] ";
  text += GetCommand();
  return text;
}

void TFmtApplicationLinkNode::WriteLaTeX(CString& text, int& column) {
  text += "\\appLink";
  column += 8;
  // The command is the first argument and the display the second.
  WriteTarget(text, column);
  WriteSide(GetDisplay(), text, column);
}

void RegisterApplicationLinkClasses() { RegisterTypes({&TFmtApplicationLinkNode::classType}); }
