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

bool IsBlank(const std::string& text) {
  for (char c : text)
    if (!IsXmlWhiteSpace(c)) return false;
  return true;
}

bool IsBlankCharacterData(TMmlNode* node) {
  auto* data = CheckedCast<TMmlPCDataNode>(node);
  return data && IsBlank(data->getData());
}

// Whether a piece of character data is an entity reference the reader
// kept as it was written ("&name;"), which the display shows by its entity.
bool IsReferencePiece(const char* text) {
  if (text[0] != '&') return false;
  size_t i = 1;
  while (text[i] && text[i] != ';' && text[i] != '&' && !IsXmlWhiteSpace(text[i])) ++i;
  return i > 1 && text[i] == ';' && text[i + 1] == '\0';
}

// The piece of character data at one end of a token's text, without the
// white space at that end. Inside the text every piece keeps its white
// space as it was read: how the parser split the text (at a reference,
// a CDATA section, the end of its buffer) changes nothing of it, and a
// text written with its white space reads back the same.
void TrimTokenEnd(TMmlNode*& node, bool start) {
  auto* data = CheckedCast<TMmlPCDataNode>(node);
  if (!data) return;
  const std::string text = data->getData();
  size_t first = 0;
  size_t end = text.size();
  if (start) {
    while (first < end && IsXmlWhiteSpace(text[first])) ++first;
  } else {
    while (end > first && IsXmlWhiteSpace(text[end - 1])) --end;
  }
  if (first == 0 && end == text.size()) return;
  TMmlNode::DeleteNode(node);
  node = new TMmlPCDataNode(text.substr(first, end - first).c_str());
}

long long g_loadNodeBound = kMaxMathMLLoadNodes;

}  // namespace

void SetMathMLLoadNodeBound(long long nodes) { g_loadNodeBound = nodes > 0 ? nodes : kMaxMathMLLoadNodes; }

long long GetMathMLLoadNodeBound() { return g_loadNodeBound; }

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

bool MathMLBuilder::MayMakeNodes(int count) {
  if (m_overBound) return false;
  if (m_nodesMade + count <= g_loadNodeBound) {
    m_nodesMade += count;
    return true;
  }
  m_overBound = true;
  if (m_parser && m_parser->GetContext()) {
    std::string message = "The MathML document makes more than " + std::to_string(g_loadNodeBound) +
                          " nodes: the rest is kept as plain text.";
    m_parser->GetContext()->ReportXmlError(message.c_str());
  }
  return false;
}

void MathMLBuilder::FlushPlainText() {
  if (m_plainText.empty()) return;
  TMmlElementNode* element = OpenElement();
  if (!element) {
    m_plainText.clear();
    return;
  }
  auto* data = new TMmlPCDataNode(m_plainText.c_str());
  m_plainText.clear();
  if (CheckedCast<TMmlTokenNode>(element)) {
    m_stack.push_back(data);
    return;
  }
  TMmlElementNode* text = CreateElement(g_mmlMtext);
  if (!text) {
    TMmlNode::DeleteNode(data);
    return;
  }
  text->SetNodeName(g_mmlMtext);
  text->AddChild(data);
  m_stack.push_back(text);
}

void MathMLBuilder::startElement(const char* name, AttributeList* atts) {
  if (!MayMakeNodes(1)) {
    m_plainText += '<';
    m_plainText += name ? name : "";
    for (int i = 0; atts && i < atts->getLength(); ++i) {
      const char* value = atts->getValue(i);
      m_plainText += ' ';
      m_plainText += atts->getName(i) ? atts->getName(i) : "";
      m_plainText += "=\"";
      m_plainText += value ? value : "";
      m_plainText += '"';
    }
    m_plainText += '>';
    ++m_plainDepth;
    return;
  }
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

void MathMLBuilder::endElement(const char* name) {
  if (m_plainDepth > 0) {
    --m_plainDepth;
    m_plainText += "</";
    m_plainText += name ? name : "";
    m_plainText += '>';
    return;
  }
  FlushPlainText();
  TMmlElementNode* element = OpenElement();
  if (!element) return;
  size_t first = m_markers.back() + 1;
  size_t end = m_stack.size();
  // A token element drops the white space at both ends of its text: blank
  // pieces stay on the stack and go with the level.
  if (CheckedCast<TMmlTokenNode>(element)) {
    auto blank = [](TMmlNode* node) { return !node || IsBlankCharacterData(node); };
    while (first < end && blank(m_stack[first])) ++first;
    while (end > first && blank(m_stack[end - 1])) --end;
    // Past the node bound the text is kept as it was read.
    if (first < end && !m_overBound) {
      TrimTokenEnd(m_stack[first], true);
      TrimTokenEnd(m_stack[end - 1], false);
    }
  }
  // A token's text between two entity references is one piece, however
  // the parser split it (a character reference, a run too long for its
  // buffer): the display shows the text of a piece as one, and what is
  // written reads back to the same pieces.
  TMmlPCDataNode* run = nullptr;
  std::string runText;
  auto endRun = [&] {
    if (run && runText != run->getData()) run->setData(runText.c_str());
    run = nullptr;
  };
  for (size_t i = first; i < end; ++i) {
    TMmlNode* child = m_stack[i];
    m_stack[i] = nullptr;
    if (!child) continue;
    auto* data = CheckedCast<TMmlPCDataNode>(child);
    const bool text = data && !m_overBound && CheckedCast<TMmlTokenNode>(element) && !IsReferencePiece(data->getData());
    if (text && run) {
      runText += data->getData();
      TMmlNode::DeleteNode(child);
      continue;
    }
    endRun();
    if (text) {
      run = data;
      runText = data->getData();
    }
    element->AddChild(child);
  }
  endRun();
  PopLevel();
}

void MathMLBuilder::characters(const char* ch, int start, int length) {
  TMmlElementNode* element = OpenElement();
  if (!element || !ch || length <= 0) return;
  if (m_overBound) {
    m_plainText.append(ch + start, size_t(length));
    return;
  }
  if (CheckedCast<TMmlTokenNode>(element)) {
    if (MayMakeNodes(1)) {
      m_stack.push_back(new TMmlPCDataNode(std::string(ch + start, size_t(length)).c_str()));
      return;
    }
    m_plainText.append(ch + start, size_t(length));
    return;
  }
  std::string piece = Trimmed(ch + start, length);
  if (piece.empty()) {
    return;
  } else if (MayMakeNodes(2)) {
    m_stack.push_back(MakeStrayTextErrorElement(piece.c_str()));
    return;
  }
  m_plainText.append(ch + start, size_t(length));
}

void MathMLBuilder::endDocument() {
  // Elements still open (the parser closes them all) are closed here, so
  // nothing read is lost.
  m_plainDepth = 0;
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
    // The writers wrap every formula in a math root: it is not counted
    // against the nesting bound, so what was read below it writes and reads
    // back whole.
    parser.SetUncountedRoot("math");
    builder.SetParser(&parser);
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
