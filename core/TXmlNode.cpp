// The generic parse steps of the four base kinds, copying, and the text
// form of every parse-tree class.
#include "core/TXmlNode.h"

#include "core/TXmlScanner.h"

void WriteXmlOf(const TXmlNode* node, CString& out) {
  if (node)
    node->WriteXml(out);
  else
    out += "<!NULL>";
}

// ---- run-time class records ----

IMPLEMENT_DYNAMIC(TXmlNode, CObject)
IMPLEMENT_DYNAMIC(TXmlLitNode, TXmlNode)
IMPLEMENT_DYNAMIC(TXmlAtomNode, TXmlNode)
IMPLEMENT_DYNAMIC(TXmlPairNode, TXmlNode)
IMPLEMENT_DYNAMIC(TXmlListNode, TXmlNode)
IMPLEMENT_DYNCREATE(TXmlPIValNode, TXmlAtomNode)
IMPLEMENT_DYNCREATE(TXmlSpaceNode, TXmlAtomNode)
IMPLEMENT_DYNCREATE(TXmlCharDataNode, TXmlAtomNode)
IMPLEMENT_DYNCREATE(TXmlCommentNode, TXmlAtomNode)
IMPLEMENT_DYNCREATE(TXmlCDataNode, TXmlAtomNode)
IMPLEMENT_DYNCREATE(TXmlCharRefNode, TXmlAtomNode)
IMPLEMENT_DYNCREATE(TXmlEntRefNode, TXmlAtomNode)
IMPLEMENT_DYNCREATE(TXmlPERefNode, TXmlAtomNode)
IMPLEMENT_DYNCREATE(TXmlNameNode, TXmlAtomNode)
IMPLEMENT_DYNCREATE(TXmlAttValNode, TXmlLitNode)
IMPLEMENT_DYNCREATE(TXmlEntValNode, TXmlLitNode)
IMPLEMENT_DYNCREATE(TXmlSysLitNode, TXmlLitNode)
IMPLEMENT_DYNCREATE(TXmlPubLitNode, TXmlLitNode)
IMPLEMENT_DYNCREATE(TXmlAttribNode, TXmlPairNode)
IMPLEMENT_DYNCREATE(TXmlPInstNode, TXmlPairNode)
IMPLEMENT_DYNCREATE(TXmlEltDeclNode, TXmlPairNode)
IMPLEMENT_DYNCREATE(TXmlAttDeclNode, TXmlPairNode)
IMPLEMENT_DYNCREATE(TXmlEntDeclNode, TXmlPairNode)
IMPLEMENT_DYNCREATE(TXmlNotDeclNode, TXmlPairNode)
IMPLEMENT_DYNCREATE(TXmlExternNode, TXmlNode)
IMPLEMENT_DYNCREATE(TXmlAttDefnNode, TXmlNode)
IMPLEMENT_DYNCREATE(TXmlDocumentNode, TXmlListNode)
IMPLEMENT_DYNCREATE(TXmlXmlDeclNode, TXmlListNode)
IMPLEMENT_DYNCREATE(TXmlDTDeclNode, TXmlListNode)
IMPLEMENT_DYNCREATE(TXmlAttListNode, TXmlListNode)
IMPLEMENT_DYNCREATE(TXmlElementNode, TXmlListNode)
IMPLEMENT_DYNCREATE(TXmlEltSpecNode, TXmlListNode)
IMPLEMENT_DYNCREATE(TXmlAttSpecNode, TXmlListNode)
IMPLEMENT_DYNCREATE(TXmlAttEnumNode, TXmlListNode)

// ---- generic parse steps ----

void TXmlLitNode::Parse(TXmlScanner& scanner) {
  // Reads the current token without moving on, so the caller must have made the literal current.
  // Any other token, or none, is reported and leaves the quote and text as they were.
  TXmlToken* token = scanner.GetToken();
  if (!token || !token->IsLiteral()) {
    scanner.ReportXmlError("Missing literal value in declaration.");
    return;
  }
  m_quote = char(token->GetChar());
  m_text = token->GetText();
  CheckValue(scanner);
}

void TXmlAtomNode::Parse(TXmlScanner& scanner) {
  TXmlToken* token = scanner.GetToken();
  m_text = token ? token->GetText() : CString();
}

TXmlNode* TXmlPairNode::CreateFirst(TXmlScanner&) { return new TXmlNameNode; }

// Moves the scanner on one token, where CreateFirst leaves it alone. With tokens a and b and a
// current, the base pair becomes the names a and b.
TXmlNode* TXmlPairNode::CreateSecond(TXmlScanner& scanner) {
  NextXmlToken(scanner);
  return new TXmlNameNode;
}

void TXmlPairNode::Parse(TXmlScanner& scanner) {
  // The first part is parsed before CreateSecond runs, since that call replaces the current token
  // the first part reads. A creator that returns null leaves its part empty, and the pair writers
  // then show "<!NULL>" for it.
  m_first.reset(CreateFirst(scanner));
  if (m_first) m_first->Parse(scanner);
  m_second.reset(CreateSecond(scanner));
  if (m_second) m_second->Parse(scanner);
}

TXmlNode* TXmlListNode::CreateChild(TXmlScanner& scanner) {
  return NextXmlToken(scanner) ? new TXmlNameNode : nullptr;
}

void TXmlListNode::Parse(TXmlScanner& scanner) {
  // The child is checked before it joins the list, so a test against earlier children, such as the
  // one for repeated attribute names, does not meet the child itself. Append takes over the
  // ownership of the raw pointer.
  while (TXmlNode* child = CreateChild(scanner)) {
    child->Parse(scanner);
    CString message;
    if (!CheckChild(child, message)) scanner.ReportXmlError(message);
    Append(child);  // refused children are kept
  }
}

// Atoms whose rule is the generic one: the current token's text.
void TXmlPIValNode::Parse(TXmlScanner& scanner) { TXmlAtomNode::Parse(scanner); }
void TXmlSpaceNode::Parse(TXmlScanner& scanner) { TXmlAtomNode::Parse(scanner); }
void TXmlPERefNode::Parse(TXmlScanner& scanner) { TXmlAtomNode::Parse(scanner); }
void TXmlNameNode::Parse(TXmlScanner& scanner) {
  TXmlAtomNode::Parse(scanner);
  TXmlToken* token = scanner.GetToken();
  m_symbol = token ? token->GetSymbol() : nullptr;
}

// ---- copying ----

// The copy's version, encoding and standalone attributes are the copies of
// the original's: a refused repetition of the same name stays refused.
TXmlXmlDeclNode::TXmlXmlDeclNode(const TXmlXmlDeclNode& other) : TXmlListNode(other) {
  // The base copy has cloned the children in order, so the same index names an original and its
  // clone. If other.m_version is child 1, m_version becomes the new child 1; copying the pointer
  // would tie this node to a child the other list owns.
  for (size_t i = 0; i < m_children.size(); ++i) {
    const TXmlNode* original = other.m_children[i].get();
    TXmlAttribNode* attribute = m_children[i] ? m_children[i]->AsAttribNode() : nullptr;
    if (!original || !attribute) continue;
    if (original == other.m_version) m_version = attribute;
    if (original == other.m_encoding) m_encoding = attribute;
    if (original == other.m_standalone) m_standalone = attribute;
  }
}

// ---- text form ----

void TXmlLitNode::WriteXml(CString& out) const {
  // A quote of 0 is left out. Otherwise the value goes back between the marks it came in, so a
  // text with a double quote inside single quotes stays well formed.
  if (m_quote) out += m_quote;
  out += m_text;
  if (m_quote) out += m_quote;
}

void TXmlPairNode::WriteXml(CString& out) const {
  WriteXmlOf(m_first.get(), out);
  WriteXmlOf(m_second.get(), out);
}

void TXmlListNode::WriteChildren(CString& out) const {
  // Nothing is put between the children, so blanks appear only where a child, such as a space
  // node, writes them.
  for (const auto& child : m_children) WriteXmlOf(child.get(), out);
}

void TXmlListNode::WriteXml(CString& out) const { WriteChildren(out); }

void TXmlPIValNode::WriteXml(CString& out) const { out += m_text; }
void TXmlSpaceNode::WriteXml(CString& out) const { out += m_text; }
void TXmlCharDataNode::WriteXml(CString& out) const { out += m_text; }
void TXmlNameNode::WriteXml(CString& out) const { out += m_text; }

void TXmlCommentNode::WriteXml(CString& out) const {
  out += "<!--";
  out += m_text;
  out += "-->";
}

void TXmlCDataNode::WriteXml(CString& out) const {
  out += "<![CDATA[";
  out += m_text;
  out += "]]>";
}

void TXmlCharRefNode::WriteXml(CString& out) const {
  out += "&#";
  out += m_text;
  out += ";";
}

void TXmlEntRefNode::WriteXml(CString& out) const {
  out += "&";
  out += m_text;
  out += ";";
}

void TXmlPERefNode::WriteXml(CString& out) const {
  out += "%";
  out += m_text;
  out += ";";
}

void TXmlAttribNode::WriteXml(CString& out) const {
  WriteXmlOf(m_first.get(), out);
  out += "=";
  WriteXmlOf(m_second.get(), out);
}

void TXmlXmlDeclNode::WriteXml(CString& out) const {
  out += "<?xml";
  WriteChildren(out);
  out += "?>";
}

void TXmlDTDeclNode::WriteXml(CString& out) const {
  out += "<!DOCTYPE ";
  WriteXmlOf(m_name.get(), out);
  if (m_extern) {
    out += " ";
    m_extern->WriteXml(out);
  }
  if (!(m_flags & 1)) {
    out += " [";
    WriteChildren(out);
    out += "]";
  }
  out += ">";
}

void TXmlElementNode::WriteXml(CString& out) const {
  out += "<";
  WriteXmlOf(m_name.get(), out);
  WriteXmlOf(m_attributes.get(), out);
  // An empty-element tag ends here, without children or end tag. The blank between the element's
  // name and its first attribute is not added above; it comes from the attribute list.
  if (m_flags & 1) {
    out += "/>";
    return;
  }
  out += ">";
  WriteChildren(out);
  out += "</";
  WriteXmlOf(m_name.get(), out);
  out += ">";
}

void TXmlEltDeclNode::WriteXml(CString& out) const {
  out += "<!ELEMENT ";
  WriteXmlOf(m_first.get(), out);
  out += " ";
  WriteXmlOf(m_second.get(), out);
  out += ">";
}

void TXmlEltSpecNode::WriteXml(CString& out) const {
  if (m_name) {
    m_name->WriteXml(out);
  } else {
    out += "(";
    for (size_t i = 0; i < m_children.size(); ++i) {
      // Children a and b with the separator "," and the occurrence "*" give "(a,b)*"; a separator
      // of 0 writes nothing.
      if (i > 0 && m_separator) out += m_separator;
      WriteXmlOf(m_children[i].get(), out);
    }
    out += ")";
  }
  if (m_occurrence) out += m_occurrence;
}

void TXmlAttDeclNode::WriteXml(CString& out) const {
  out += "<!ATTLIST ";
  WriteXmlOf(m_first.get(), out);
  // Unlike the element, entity and notation declarations, this one puts no blank after the name;
  // the second part has to begin with its own.
  WriteXmlOf(m_second.get(), out);
  out += ">";
}

void TXmlAttDefnNode::WriteXml(CString& out) const {
  WriteXmlOf(m_name.get(), out);
  // The parts stand in the order the grammar wants, and an absent one takes its blank with it:
  // name color, type CDATA, no keyword and the value "red" give color CDATA "red".
  const TXmlNode* parts[] = {m_type.get(), m_keyword.get(), m_value.get()};
  for (const TXmlNode* part : parts) {
    if (!part) continue;
    out += " ";
    part->WriteXml(out);
  }
}

void TXmlAttEnumNode::WriteXml(CString& out) const {
  if (m_flags & 1) out += "NOTATION ";
  out += "(";
  for (size_t i = 0; i < m_children.size(); ++i) {
    if (i > 0) out += "|";
    WriteXmlOf(m_children[i].get(), out);
  }
  out += ")";
}

void TXmlEntDeclNode::WriteXml(CString& out) const {
  out += "<!ENTITY ";
  // The percent sign needs its blank: "% p" declares a parameter entity, while "%p" would start a
  // reference to one.
  if (m_flags & 1) out += "% ";
  WriteXmlOf(m_first.get(), out);
  out += " ";
  WriteXmlOf(m_second.get(), out);
  out += ">";
}

void TXmlNotDeclNode::WriteXml(CString& out) const {
  out += "<!NOTATION ";
  WriteXmlOf(m_first.get(), out);
  out += " ";
  WriteXmlOf(m_second.get(), out);
  out += ">";
}

void TXmlExternNode::WriteXml(CString& out) const {
  // A public literal decides the form, and the system literal may then be absent, as XML allows
  // for notations. Without a public one the system literal is expected, and a missing one shows as
  // "<!NULL>".
  if (m_public) {
    out += "PUBLIC ";
    m_public->WriteXml(out);
    if (m_system) {
      out += " ";
      m_system->WriteXml(out);
    }
  } else {
    out += "SYSTEM ";
    WriteXmlOf(m_system.get(), out);
  }
  if (m_ndata) {
    out += " NDATA ";
    m_ndata->WriteXml(out);
  }
}

void TXmlPInstNode::WriteXml(CString& out) const {
  out += "<?";
  // Target and data are joined without a blank, so the one between them has to be in the second
  // part's text.
  WriteXmlOf(m_first.get(), out);
  WriteXmlOf(m_second.get(), out);
  out += "?>";
}
