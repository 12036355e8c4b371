#include "mathml/MathMLReader.h"

#include <cstring>
#include <string>

#include "core/ParseErrors.h"
#include "core/SymbolTable.h"
#include "core/TXmlParser.h"
#include "core/XDocument.h"
#include "core/XType.h"
#include "mathml/MathMLAttributes.h"
#include "mathml/MathMLNames.h"
#include "mathml/TMmlCharacterData.h"
#include "mathml/TMmlElementNode.h"
#include "mathml/TMmlLayoutNodes.h"

namespace {

bool IsXmlWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string Trimmed(const char* text, int length) {
  int first = 0;
  int end = length;
  while (first < end && IsXmlWhiteSpace(text[first])) ++first;
  while (end > first && IsXmlWhiteSpace(text[end - 1])) --end;
  return std::string(text + first, size_t(end - first));
}

bool IsBlankCharacterData(TMmlNode* node) {
  auto* data = CheckedCast<TMmlPCDataNode>(node);
  return data && std::string(data->getData()) == " ";
}

}  // namespace

MathMLBuilder::MathMLBuilder(XDocument* document) : m_document(document) {}

MathMLBuilder::~MathMLBuilder() {
  TMmlNode::DeleteNode(m_root);
  for (TMmlNode* node : m_stack) TMmlNode::DeleteNode(node);
}

TMmlNode* MathMLBuilder::TakeRoot() {
  TMmlNode* root = m_root;
  m_root = nullptr;
  return root;
}

TMmlElementNode* MathMLBuilder::OpenElement() const {
  if (m_markers.empty() || m_markers.back() == 0) return nullptr;
  return CheckedCast<TMmlElementNode>(m_stack[m_markers.back() - 1]);
}

void MathMLBuilder::PopLevel() {
  if (m_markers.empty()) return;
  size_t marker = m_markers.back();
  m_markers.pop_back();
  while (m_stack.size() > marker) {
    TMmlNode::DeleteNode(m_stack.back());
    m_stack.pop_back();
  }
}

// The builder makes its elements through the class registry, as the
// document's factory does, but keeps them off the document's list of
// detached nodes: the stack owns them until their parent takes them, and
// only the root joins the list at the end.
TMmlElementNode* MathMLBuilder::CreateElement(const char* name) {
  if (!name) return nullptr;
  // Only names of the MathML namespace: a prefix of another namespace
  // would make a node of another tree.
  const char* colon = std::strchr(name, ':');
  const char* nameSpace =
      colon ? XDocument::MapPrefixToNamespace(std::string(name, colon).c_str()) : g_atomMathML;
  if (nameSpace != g_atomMathML) return nullptr;
  const char* local = LocalNameOf(name);
  XObject* made = CreateNodeByElement(QV_DOM_ELEMENT_NODE, g_atomMathML, local, local);
  auto* element = CheckedCast<TMmlElementNode>(made);
  if (!element) delete made;
  return element;
}

void MathMLBuilder::startDocument() {
  InitMathMLNames();
  InitMathMLAttributeTable();
  m_markers.push_back(m_stack.size());
  m_stack.push_back(nullptr);
  if (m_document) {
    m_savedNamespace = m_document->GetNamespace();
    m_document->SetNamespace(g_atomMathML);
  }
}

void MathMLBuilder::startElement(const char* name, AttributeList* atts) {
  TMmlElementNode* element = CreateElement(name);
  if (!element) {
    name = g_mmlMerror;
    element = CreateElement(name);
    if (!element) return;
  }
  element->SetNodeName(name);
  for (int i = 0; atts && i < atts->getLength(); ++i) element->SetAttributeValue(atts->getName(i), atts->getValue(i));
  m_stack.push_back(element);
  m_markers.push_back(m_stack.size());
  m_stack.push_back(nullptr);
}

void MathMLBuilder::endElement(const char*) {
  TMmlElementNode* element = OpenElement();
  if (!element) return;
  size_t marker = m_markers.back();
  for (size_t i = marker + 1; i < m_stack.size(); ++i) {
    TMmlNode* child = m_stack[i];
    m_stack[i] = nullptr;
    if (!child) continue;
    element->AddChild(child);
  }
  PopLevel();
  if (!CheckedCast<TMmlTokenNode>(element)) return;
  while (IsBlankCharacterData(element->ChildAt(0))) TMmlNode::DeleteNode(element->TakeFirstChild());
  while (IsBlankCharacterData(element->LastChild())) TMmlNode::DeleteNode(element->TakeLastChild());
}

void MathMLBuilder::characters(const char* ch, int start, int length) {
  TMmlElementNode* element = OpenElement();
  if (!element || !ch || length <= 0) return;
  std::string piece = Trimmed(ch + start, length);
  if (CheckedCast<TMmlTokenNode>(element)) {
    m_stack.push_back(new TMmlPCDataNode(piece.empty() ? " " : piece.c_str()));
  } else if (!piece.empty()) {
    m_stack.push_back(MakeErrorElement(piece.c_str()));
  }
}

void MathMLBuilder::endDocument() {
  // Elements still open (the parser closes them all) are closed here, so
  // nothing read is lost.
  while (OpenElement()) endElement(nullptr);
  if (!m_markers.empty()) {
    size_t marker = m_markers.back();
    if (marker + 1 < m_stack.size()) {
      m_root = m_stack[marker + 1];
      m_stack[marker + 1] = nullptr;
    }
    PopLevel();
  }
  if (m_document) m_document->SetNamespace(m_savedNamespace);
  if (!m_root) m_root = MakeErrorElement("Missing MathML root element");
  m_root->Normalize();
  if (m_document) m_document->AddDetachedNode(m_root->GetInterface());
}

TMmlNode* ParseMathMLStream(XDocument* document, std::unique_ptr<TXmlInputSource> input) {
  MathMLBuilder builder(document);
  {
    // A MathML file or text of its own is a load whose errors are listed
    // when it ends; read inside another load (an island of a TeX document)
    // its errors join that load's and are shown when it ends.
    CParseErrorLoad load(kParseErrorsCollect);
    TXmlParser parser;
    parser.setDocumentHandler(&builder);
    parser.parse(input.get());
    input.reset();
  }
  TMmlNode* root = builder.TakeRoot();
  if (root) return root;
  root = MakeErrorElement("Missing MathML root element");
  if (document) document->AddDetachedNode(root->GetInterface());
  return root;
}

TMmlNode* ParseInlineMathML(XDocument* document, const char* text, const char* sourceName) {
  return ParseMathMLStream(document,
                           CreateXmlStringInput(sourceName ? sourceName : "Inline MathML", text ? text : ""));
}

TMmlNode* ReadMathMLFile(XDocument* document, const char* path) {
  if (!path) return nullptr;
  FILE* file = std::fopen(path, "r");
  if (!file) return nullptr;
  return ParseMathMLStream(document, CreateXmlFileInput(path, file));
}
