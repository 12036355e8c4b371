// The parse rules below the root: elements, attributes, content,
// processing instructions, comments, CDATA sections and references, with
// the SAX events they send.
#include <cstring>
#include <memory>

#include "core/Encodings.h"
#include "core/TXmlNode.h"
#include "core/TXmlScanner.h"

namespace {

// The value of a character reference's text ("x" and hexadecimal digits,
// or decimal digits), or -1 when it names no XML character. The value
// saturates, so no number of digits wraps it round to a valid one.
int CharRefValue(const char* text, int length) {
  int base = 10, i = 0;
  if (length > 0 && text[0] == 'x') {
    base = 16;
    i = 1;
  }
  if (i >= length) return -1;
  long value = 0;
  for (; i < length; ++i) {
    char c = text[i];
    int digit = c >= '0' && c <= '9' ? c - '0'
                : base == 16 && c >= 'a' && c <= 'f' ? c - 'a' + 10
                : base == 16 && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                     : -1;
    if (digit < 0) return -1;
    value = std::min(value * base + digit, 0x110000L);
  }
  return IsXmlChar(int(value)) ? int(value) : -1;
}

// The UTF-8 form of a character reference; an invalid one is reported
// and stands as U+FFFD.
CString CharRefText(TXmlScanner* scanner, const char* text, int length) {
  int value = CharRefValue(text, length);
  if (value < 0) {
    if (scanner) scanner->ReportXmlError("Invalid XML character in document.");
    value = kReplacementChar;
  }
  BYTE bytes[kMaxEncodedBytes];
  int n = 0;
  EncodeChar(kEncodingUtf8, bytes, &n, UINT(value), false);
  return CString(reinterpret_cast<const char*>(bytes), n);
}

const char* PredefinedEntity(const char* name, int length) {
  static const struct {
    const char* name;
    const char* text;
  } kEntities[] = {{"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"apos", "'"}, {"quot", "\""}};
  for (const auto& e : kEntities)
    if (int(strlen(e.name)) == length && memcmp(e.name, name, size_t(length)) == 0) return e.text;
  return nullptr;
}

// Reads through the rest of an element that lies too deep to be parsed:
// its start tag, its content and its end tag, with no events and no tree.
void SkipElement(TXmlScanner& scanner) {
  int level = 0;  // open elements of the skipped subtree
  bool inStartTag = true;
  for (;;) {
    if (!inStartTag) scanner.SetMode(kLexContent);
    TXmlToken* token = NextXmlToken(scanner);
    if (!token) {
      if (scanner.AtEndOfInput()) return;
      continue;
    }
    if (inStartTag) {
      if (token->IsSpace() || token->IsName() || token->IsLiteral() || token->IsCharOf('=')) continue;
      inStartTag = false;
      if (token->IsCloseOf(0)) {
        ++level;
        continue;
      }
      if (!token->IsCloseOf('/')) scanner.PushBackToken();  // a broken tag: no content
      if (level == 0) return;
      continue;
    }
    if (token->IsOpenOf(0)) {
      inStartTag = true;
    } else if (token->IsOpenOf('/')) {
      scanner.SkipEndTagRest();
      if (--level == 0) return;
    } else if (token->IsOpenOf('-') || token->IsOpenOf('[') || (token->IsOpenOf('?') && token->GetText() != "xml")) {
      NextXmlToken(scanner);  // the body
      NextXmlToken(scanner);  // its close token
    }
  }
}

// A character reference's character, and an entity reference as written
// (predefined ones too), sent as character data.
void SendCharRef(TXmlScanner& scanner, const CString& text) {
  CString character = CharRefText(&scanner, text, text.GetLength());
  scanner.characters(character, 0, character.GetLength());
}

void SendEntRef(TXmlScanner& scanner, const CString& name) {
  CString text = "&" + name + ";";
  scanner.characters(text, 0, text.GetLength());
}

// The node of the content item a token starts; null for a token that
// ends the content.
TXmlNode* NewContentItem(const TXmlToken& token) {
  if (token.IsOpenOf('-')) return new TXmlCommentNode;
  if (token.IsOpenOf('?')) return new TXmlPInstNode;
  if (token.IsOpenOf('[', "CDATA")) return new TXmlCDataNode;
  if (token.IsOpenOf(0)) return new TXmlElementNode;
  if (token.IsReferenceOf('#')) return new TXmlCharRefNode;
  if (token.IsReferenceOf('&')) return new TXmlEntRefNode;
  if (token.IsText()) return new TXmlCharDataNode;
  return nullptr;
}

}  // namespace

// ---- element ----

void TXmlElementNode::Parse(TXmlScanner& scanner) {
  m_name.reset(new TXmlNameNode);
  m_attributes.reset(new TXmlAttListNode);
  ParseParts(scanner, *m_name.get(), *m_attributes.get());
}

void TXmlElementNode::ParseUnkept(TXmlScanner& scanner) {
  TXmlNameNode name;
  TXmlAttListNode attributes;
  ParseParts(scanner, name, attributes);
}

void TXmlElementNode::ParseParts(TXmlScanner& scanner, TXmlNameNode& nameNode, TXmlAttListNode& attributes) {
  nameNode.Parse(scanner);
  const char* name = nameNode.GetName();
  const bool uncounted = scanner.IsUncountedRoot(name);
  if (!uncounted && scanner.Depth() >= TXmlScanner::kMaxDepth) {
    scanner.ReportTooDeep();
    SkipElement(scanner);
    return;
  }
  TXmlScanner::NestingGuard guard(scanner, !uncounted);

  attributes.Parse(scanner);
  {
    TAttributeListImpl list;
    for (int i = 0; i < attributes.GetCount(); ++i) {
      TXmlAttribNode* attribute = attributes.GetChild(i)->AsAttribNode();
      if (!attribute) continue;
      TXmlAttValNode* value = attribute->GetValue();
      list.AddAttribute(attribute->GetName(), "", value ? value->ExpandedValue(&scanner) : CString());
    }
    scanner.startElement(name, &list);
  }

  TXmlToken* token = scanner.GetToken();
  if (token && token->IsCloseOf('/')) {
    m_flags |= 1;
    scanner.endElement(name);
    return;
  }
  if (token && token->IsCloseOf(0)) {
    ParseContentAndEndTag(scanner, name);
    return;
  }
  scanner.ReportXmlError("Missing '>' in element tag.");
  scanner.endElement(name);
}

void TXmlElementNode::ParseContentAndEndTag(TXmlScanner& scanner, const char* name) {
  for (;;) {
    scanner.SetMode(kLexContent);
    TXmlToken* token = NextXmlToken(scanner);
    // Without a tree, character data needs no node: its text goes straight
    // to the handler, as the node's rule would send it.
    if (token && !scanner.KeepsContent()) {
      if (token->IsText()) {
        scanner.characters(token->GetText(), 0, token->GetText().GetLength());
        continue;
      }
      if (token->IsReferenceOf('#')) {
        SendCharRef(scanner, token->GetText());
        continue;
      }
      if (token->IsReferenceOf('&')) {
        SendEntRef(scanner, token->GetText());
        continue;
      }
      // Nor does an element: it is read on the stack, events only.
      if (token->IsOpenOf(0)) {
        TXmlElementNode element;
        element.ParseUnkept(scanner);
        continue;
      }
    }
    TXmlNode* child = token ? NewContentItem(*token) : nullptr;
    if (!child) break;
    std::unique_ptr<TXmlNode> item(child);
    item->Parse(scanner);
    CString message;
    if (!CheckChild(child, message)) scanner.ReportXmlError(message);
    if (scanner.KeepsContent()) Append(item.release());
  }
  scanner.endElement(name);
  TXmlToken* token = scanner.GetToken();
  if (!token || !token->IsOpenOf('/', name)) {
    scanner.ReportXmlError("Missing end element tag.");
    // A misplaced end tag is dropped whole, through its ">", so that the
    // enclosing content goes on, in content mode, right after it.
    if (token && token->IsOpenOf('/')) scanner.SkipEndTagRest();
    return;
  }
  token = NextNonSpaceToken(scanner);
  if (!token || !token->IsCloseOf(0)) scanner.ReportXmlError("Missing '>' in element tag.");
}

TXmlNode* TXmlElementNode::CreateChild(TXmlScanner& scanner) {
  scanner.SetMode(kLexContent);
  TXmlToken* token = NextXmlToken(scanner);
  return token ? NewContentItem(*token) : nullptr;
}

bool TXmlElementNode::CheckChild(TXmlNode* child, CString& message) {
  // The most frequent kinds are asked first.
  if (child->AsCharDataNode() || child->AsElementNode() || child->AsCharRefNode() || child->AsEntRefNode() ||
      child->AsCommentNode() || child->AsPInstNode() || child->AsCDataNode())
    return true;
  message = "Invalid element content.";
  return false;
}

// ---- attributes ----

TXmlNode* TXmlAttListNode::CreateChild(TXmlScanner& scanner) { return CreateSpaceOrAttribute(scanner); }

TXmlNode* TXmlAttListNode::CreateSpaceOrAttribute(TXmlScanner& scanner) {
  TXmlToken* token = NextXmlToken(scanner);
  if (token && token->IsSpace()) return new TXmlSpaceNode;
  if (token && token->IsName()) return new TXmlAttribNode;
  return nullptr;
}

bool TXmlAttListNode::CheckChild(TXmlNode* child, CString& message) {
  TXmlAttribNode* attribute = child->AsAttribNode();
  if (!attribute) return true;
  if (m_namedChildren > m_children.size()) {
    m_names.clear();
    m_namedChildren = 0;
  }
  for (; m_namedChildren < m_children.size(); ++m_namedChildren)
    if (TXmlAttribNode* earlier = m_children[m_namedChildren]->AsAttribNode()) m_names.insert(earlier->GetName());
  if (m_names.count(attribute->GetName()) == 0) return true;
  message = "Element contains more than one attribute with the same name.";
  return false;
}

const char* TXmlAttribNode::GetName() const {
  TXmlAtomNode* name = m_first ? m_first->AsAtomNode() : nullptr;
  return name ? name->m_text.c_str() : "";
}

TXmlAttValNode* TXmlAttribNode::GetValue() const { return m_second ? m_second->AsAttValNode() : nullptr; }

TXmlNode* TXmlAttribNode::CreateSecond(TXmlScanner& scanner) {
  TXmlToken* token = NextNonSpaceToken(scanner);
  if (!token || !token->IsCharOf('=')) scanner.ReportXmlError("Equal sign not found after attribute name.");
  NextNonSpaceToken(scanner);
  return new TXmlAttValNode;
}

void TXmlAttValNode::CheckValue(TXmlScanner& scanner) {
  if (m_text.Find('<') >= 0) scanner.ReportXmlError("Invalid character in attribute value.");
}

CString TXmlAttValNode::ExpandedValue(TXmlScanner* scanner) const {
  const char* text = m_text.c_str();
  int length = m_text.GetLength();
  const char* ampersand = static_cast<const char*>(memchr(text, '&', size_t(length)));
  if (!ampersand) return m_text;
  CString out;
  out.str().reserve(size_t(length));
  for (int i = 0; i < length; ++i) {
    if (text[i] != '&') {
      // The run up to the next "&" in one piece.
      const char* next = static_cast<const char*>(memchr(text + i, '&', size_t(length - i)));
      const int end = next ? int(next - text) : length;
      out.str().append(text + i, size_t(end - i));
      i = end - 1;
      continue;
    }
    // A reference runs to ";" but never over the next "&": a lone "&"
    // stays as written and the reference after it is still expanded.
    const char* semicolon = nullptr;
    for (int j = i + 1; j < length && text[j] != '&' && !semicolon; ++j)
      if (text[j] == ';') semicolon = text + j;
    if (!semicolon) {
      out += '&';
      continue;
    }
    const char* name = text + i + 1;
    int nameLength = int(semicolon - name);
    if (nameLength > 0 && name[0] == '#') {
      out += CharRefText(scanner, name + 1, nameLength - 1);
    } else if (const char* replacement = PredefinedEntity(name, nameLength)) {
      out += replacement;
    } else {
      out += CString(text + i, nameLength + 2);
    }
    i += nameLength + 1;
  }
  return out;
}

// ---- processing instructions, comments, text and references ----

void TXmlPInstNode::Parse(TXmlScanner& scanner) {
  auto* target = new TXmlNameNode;
  m_first.reset(target);
  target->Parse(scanner);
  auto* body = new TXmlPIValNode;
  m_second.reset(body);
  NextXmlToken(scanner);
  body->Parse(scanner);
  NextXmlToken(scanner);  // the close token "?"
  scanner.processingInstruction(target->m_text, body->m_text);
  CString lower = target->m_text;
  lower.MakeLower();
  if (lower.Find("xml") >= 0) scanner.ReportXmlError("Invalid name for processing instruction.");
}

void TXmlCommentNode::Parse(TXmlScanner& scanner) {
  TXmlToken* body = NextXmlToken(scanner);
  m_text = body ? body->GetText() : CString();
  NextXmlToken(scanner);  // the close token "-"
}

void TXmlCDataNode::Parse(TXmlScanner& scanner) {
  TXmlToken* body = NextXmlToken(scanner);
  m_text = body ? body->GetText() : CString();
  NextXmlToken(scanner);  // the close token "]"
  scanner.characters(m_text, 0, m_text.GetLength());
}

void TXmlCharDataNode::Parse(TXmlScanner& scanner) {
  TXmlAtomNode::Parse(scanner);
  scanner.characters(m_text, 0, m_text.GetLength());
}

void TXmlCharRefNode::Parse(TXmlScanner& scanner) {
  TXmlAtomNode::Parse(scanner);
  SendCharRef(scanner, m_text);
}

void TXmlEntRefNode::Parse(TXmlScanner& scanner) {
  TXmlAtomNode::Parse(scanner);
  SendEntRef(scanner, m_text);
}
