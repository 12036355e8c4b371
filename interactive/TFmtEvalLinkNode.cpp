#include "interactive/TFmtEvalLinkNode.h"

#include <memory>

#include "core/HostServices.h"
#include "core/SymbolTable.h"
#include "core/TUrlRequest.h"
#include "core/XDomTables.h"
#include "core/XType.h"
#include "format/ArgumentReaders.h"
#include "format/FmtColors.h"
#include "format/FormulaWords.h"
#include "format/Primitives.h"
#include "format/RuntimeValues.h"
#include "format/TFmtSequenceNode.h"
#include "interactive/ExecutionPermission.h"
#include "math/TFmtGroupNode.h"
#include "tex/TTexTokenSource.h"

IMPLEMENT_XTYPE(TFmtEvalLinkNode)

namespace {

constexpr char kUnknownEvaluation[] = "an unknown evaluation";

IEvalLinkHost* g_host = nullptr;

}  // namespace

// The file an add-in asked for: delivered to the link's add-in when it
// arrives. Pending from the request until the host answers (with a file or
// without one).
class TEvalLinkRequest : public TUrlRequest {
 public:
  TEvalLinkRequest(TFmtEvalLinkNode* link, const CString& resolved) : m_link(link), m_resolved(resolved) {}

  void OnFileArrived(const char* localFile, void* context) override {
    m_pending = false;
    TUrlRequest::OnFileArrived(localFile, context);
    m_link->DeliverArrivedFile();
  }
  bool IsPending() const { return m_pending; }
  void SetPending() { m_pending = true; }
  const CString& GetResolvedUrl() const { return m_resolved; }

 private:
  TFmtEvalLinkNode* m_link;
  CString m_resolved;
  bool m_pending = false;
};

IEvalLinkHost* GetEvalLinkHost() { return g_host; }
void SetEvalLinkHost(IEvalLinkHost* host) { g_host = host; }

void TFmtEvalLinkNode::RegisterType(XType& t) {
  t.Describe({"TFmtEvalLinkNode", "eval-link", QV_DOM_ELEMENT_NODE, &g_atomTex, &TFmtLinkNode::classType,
              &XType::CreateObject<TFmtEvalLinkNode>, &xdom::ToOwnInterface<TFmtEvalLinkNode>,
              &xdom::FromOwnInterface});
}

TFmtEvalLinkNode::TFmtEvalLinkNode() : m_name(kUnknownEvaluation) {}

TFmtEvalLinkNode::TFmtEvalLinkNode(const char* name, TFmtNode* target, const char* command, TFmtNode* display)
    : TFmtLinkNode(display, target),
      m_name(name && *name ? name : kUnknownEvaluation),
      m_command(command ? command : "") {}

TFmtEvalLinkNode::TFmtEvalLinkNode(const TFmtEvalLinkNode& source)
    : TFmtLinkNode(source), m_name(source.m_name), m_command(source.m_command) {}

// The add-in's instance ends (destroyInstance) while the link is still
// whole, so a call the add-in makes from it finds a live link; afterwards
// its header is no instance. The request goes after it: nothing is
// delivered to a link that is going.
TFmtEvalLinkNode::~TFmtEvalLinkNode() {
  m_instance.reset();
  m_request.reset();
}

XObject* TFmtEvalLinkNode::Clone() const { return new TFmtEvalLinkNode(*this); }

TFmtEvalLinkNode* TFmtEvalLinkNode::Duplicate() { return static_cast<TFmtEvalLinkNode*>(Clone()); }

CString TFmtEvalLinkNode::GetMimeType() const {
  CString type;
  if (TFmtNode* target = GetTarget()) target->GetText(type);
  type.Trim();
  return type;
}

// Material that is not a local file's drives the engine only as the
// reader's permission says; refused, the link answers as a refused
// application link does and no add-in code runs (not even its load).
int TFmtEvalLinkNode::Activate(TFmtNode*, IFmtDocument* document, IFmtLinkView*, CDC*, UINT) {
  if (!IsEnabled()) return kActivationNotHandled;
  const CString mimeType = GetMimeType();
  if (mimeType.IsEmpty() || !g_host) return kActivationNotHandled;
  // "\name" sends the run-time value of the whole name after the
  // backslash, when the document has given it one.
  CString command = m_command;
  if (command.GetLength() > 1 && command[0] == '\\') {
    const char* name = FindInternedSymbol(command.c_str() + 1);
    if (TFmtNode* value = name ? GetRuntimeValue(document, name) : nullptr) {
      command.Empty();
      value->GetText(command);
    }
  }
  if (!MayDriveEngine(RightsUrl(document, GetSourceUrl()), mimeType, command)) return kActivationNotHandled;
  if (!m_instance) m_instance = g_host->NewInstance(this);
  if (!m_instance || !m_instance->Prepare(mimeType, document)) return kActivationNotHandled;
  if (m_command.IsEmpty()) return kActivationNotHandled;
  m_instance->Evaluate(mimeType, command);
  return kActivationHandled;
}

void TFmtEvalLinkNode::RequestUrl(const char* url, IFmtDocument* document) {
  if (!url || !*url || !document) return;
  if (m_request && m_request->IsPending()) return;
  const CString resolved = ResolveDocumentUrl(document, url);
  if (m_request && m_request->HasArrived() && m_request->GetResolvedUrl() == resolved) {
    DeliverArrivedFile();
    return;
  }
  m_request = std::make_unique<TEvalLinkRequest>(this, resolved);
  m_request->SetSourceUrl(GetSourceUrl());
  m_request->SetPending();
  m_request->Request(url, document, nullptr);
}

uint16_t TFmtEvalLinkNode::DeliverArrivedFile() {
  if (!m_request || !m_request->HasArrived() || m_request->GetLocalFile().IsEmpty() || !m_instance) return 1;
  return m_instance->UrlArrived(m_request->GetLocalFile());
}

CString& TFmtEvalLinkNode::GetDescription(CString& text) {
  text = "Evaluation link for ";
  text += m_name;
  return text;
}

BOOL TFmtEvalLinkNode::GetStatusText(CString& text) {
  text = "This is ";
  text += m_name;
  text += " link. ";
  text += IsEnabled() ? "Click to evaluate it." : "It is currently not active.";
  return TRUE;
}

BOOL TFmtEvalLinkNode::GetTooltip(CString& text) {
  text = m_name;
  text += IsEnabled() ? " -- click to evaluate" : " -- it is not currently enabled";
  return TRUE;
}

int TFmtEvalLinkNode::GetLinkColorIndex() { return kAutoLiveLink; }

void TFmtEvalLinkNode::WriteLaTeX(CString& text, int& column) {
  CString out = "\\evalLink{";
  out += TeXTextArgumentWhere(this, m_name);
  out += "}";
  text += out;
  column += out.GetLength();
  GetTarget()->WriteLaTeXGroup(text, column);
  out = "{";
  out += BracedRawText(m_command);
  out += "}";
  text += out;
  column += out.GetLength();
  WriteSide(GetDisplay(), text, column);
}

namespace {

// \evalLink{name}{MIME type}{command}{display}: the name as plain text,
// type and command raw; never split.
TFmtNode* ParseEvalLink(TFmtControlSequenceNode*, TTexTokenSource* source) {
  CString name;
  {
    TFmtNodePtr<> node(ReadArgument(source, TRUE));
    node->GetText(name);
  }
  TFmtSequenceNode* type = ReadRawArgument(source);
  CString command;
  {
    TFmtNodePtr<TFmtSequenceNode> raw(ReadRawArgument(source));
    raw->GetText(command);
  }
  TFmtNode* display = MakeGroupArgument(ReadArgument(source, TRUE));
  return new TFmtEvalLinkNode(name, type, command, display);
}

}  // namespace

void RegisterEvalLinkPrimitive() { RegisterPrimitive("evalLink", ParseEvalLink); }

void RegisterEvalLinkClasses() { RegisterTypes({&TFmtEvalLinkNode::classType}); }
