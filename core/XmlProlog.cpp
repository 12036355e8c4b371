// The parse rules from the document down to the declarations of the
// internal subset. The subset is parsed and checked but never applied;
// external entities are never read.
#include <cstring>

#include "core/TXmlNode.h"
#include "core/TXmlScanner.h"

namespace {

// Tests byte by byte, and the cast matters where char is signed: a byte of 0x80 or above would
// otherwise reach IsNameChar as a negative number. An empty text passes.
bool IsNameText(const CString& text) {
  for (int i = 0; i < text.GetLength(); ++i)
    if (!IsNameChar(static_cast<unsigned char>(text[i]))) return false;
  return true;
}

// The token must not be null; SkipToTopLevel tests that first. An XML declaration passes as well,
// since its opener is also one of "?".
bool IsTopLevelToken(const TXmlToken* token) {
  return token->IsSpace() || token->IsOpenOf('-') || token->IsOpenOf('?') || token->IsOpenOf('!', "DOCTYPE") ||
         token->IsOpenOf(0);
}

// Skips, with a message each, the tokens that cannot start a top-level
// item. Answers the first one that can, or null at the end of input.
TXmlToken* SkipToTopLevel(TXmlScanner& scanner, TXmlToken* token) {
  for (;;) {
    if (token && IsTopLevelToken(token)) return token;
    // A null token does not by itself mean the end: while input is left the loop reads on, and
    // only AtEndOfInput stops it. Without this test an exhausted scanner would keep the loop
    // running for ever.
    if (!token && scanner.AtEndOfInput()) return nullptr;
    if (token) scanner.ReportXmlError("Invalid token at document top-level.");
    token = NextXmlToken(scanner);
  }
}

// Keeps an absent identifier (null) apart from an empty one (""). The pointer leads into the
// literal node's own text, so it is good only while that node lives and its text is unchanged.
const char* TextOrNull(const TXmlLitNode* literal) { return literal ? literal->m_text.c_str() : nullptr; }

// A name node made from the current token, whatever its kind.
TXmlNameNode* NameFromToken(TXmlScanner& scanner) {
  auto* name = new TXmlNameNode;
  name->Parse(scanner);
  return name;
}

// Reads the name that opens a declaration; reports `message` when the
// token is no name, and makes the name node either way.
TXmlNameNode* DeclaredName(TXmlScanner& scanner, const char* message) {
  // The node is made even from a wrong token, so callers can use its m_text without a null test.
  TXmlToken* token = NextNonSpaceToken(scanner);
  if (!token || !token->IsName()) scanner.ReportXmlError(message);
  return NameFromToken(scanner);
}

// Reads the next token itself, so the caller must not have read the ">" yet. A rule whose list has
// already stopped on the ">" tests the current token instead, as TXmlAttDeclNode::Parse does.
void ExpectDeclarationClose(TXmlScanner& scanner) {
  TXmlToken* token = NextNonSpaceToken(scanner);
  if (!token || !token->IsCloseOf(0)) scanner.ReportXmlError("Missing '>' in declaration entity tag.");
}

}  // namespace

// ---- document ----

void TXmlDocumentNode::Parse(TXmlScanner& scanner) {
  // Parse has no early return, so startDocument is matched by endDocument even when the prolog or
  // the root is reported as wrong.
  scanner.startDocument();
  TXmlToken* token = SkipToTopLevel(scanner, NextXmlToken(scanner));
  // The declaration counts only as the very first token of the entity.
  if (token && token->IsOpenOf('?', "xml")) {
    auto* declaration = new TXmlXmlDeclNode;
    Append(declaration);
    declaration->Parse(scanner);
  } else {
    // The token read ahead belongs to the Misc list below, whose CreateChild starts by reading a
    // token. An XML declaration after leading space comes that way too and is read as a processing
    // instruction, whose rule reports a target containing "xml".
    scanner.PushBackToken();
  }
  // Asked only after the declaration is parsed, because its encoding attribute may have changed
  // the scanner's encoding.
  m_encoding = scanner.GetEncodingName();
  if (m_encoding.CompareNoCase("Unknown") == 0) scanner.ReportXmlError("Unknown or incorrect character encoding.");

  // The class name is needed: a plain Parse(scanner) would call this same method again without
  // end.
  TXmlListNode::Parse(scanner);  // Misc
  // The list stops at a token for which CreateChild makes no node, and that token is still the
  // current one. The search therefore starts from GetToken; reading the next token here would lose
  // the DOCTYPE or the root's opener.
  token = SkipToTopLevel(scanner, scanner.GetToken());
  if (token && token->IsOpenOf('!', "DOCTYPE")) {
    auto* doctype = new TXmlDTDeclNode;
    Append(doctype);
    doctype->Parse(scanner);
  } else {
    // With no DOCTYPE, a root opener such as "<a" is given back, stops the next Misc list at once,
    // and is found again as the current token by the root test.
    scanner.PushBackToken();
  }

  TXmlListNode::Parse(scanner);  // Misc
  token = SkipToTopLevel(scanner, scanner.GetToken());
  if (token && token->IsOpenOf(0)) {
    auto* root = new TXmlElementNode;
    Append(root);
    root->Parse(scanner);
  } else {
    scanner.ReportXmlError("Missing root element in document.");
    scanner.PushBackToken();
  }

  TXmlListNode::Parse(scanner);  // Misc; what follows is left unread
  scanner.endDocument();
}

// Leaves the item's opening token current for the new node's Parse. Null ends the list, which is
// how a DOCTYPE or an element opener hands control back to Parse.
TXmlNode* TXmlDocumentNode::CreateChild(TXmlScanner& scanner) {
  TXmlToken* token = NextXmlToken(scanner);
  if (!token) return nullptr;
  if (token->IsSpace()) return new TXmlSpaceNode;
  if (token->IsOpenOf('-')) return new TXmlCommentNode;
  if (token->IsOpenOf('?')) return new TXmlPInstNode;
  return nullptr;
}

// ---- XML declaration ----

void TXmlXmlDeclNode::Parse(TXmlScanner& scanner) {
  // While the list is read, CheckChild fills m_version, m_encoding and m_standalone, which the
  // tests below rely on.
  TXmlListNode::Parse(scanner);
  TXmlToken* token = scanner.GetToken();
  if (!token || !token->IsCloseOf('?')) {
    scanner.ReportXmlError("Missing '?>' in XML declaration entity.");
    return;
  }
  if (!m_version) scanner.ReportXmlError("Version declaration missing from XML declaration.");
  // Reached only when "?>" was found, so an unclosed declaration leaves the scanner's encoding
  // alone. So does a rejected encoding attribute, because CheckChild leaves m_encoding null for
  // it.
  if (m_encoding && m_encoding->GetValue()) scanner.SetEncoding(m_encoding->GetValue()->m_text);
}

TXmlNode* TXmlXmlDeclNode::CreateChild(TXmlScanner& scanner) { return TXmlAttListNode::CreateSpaceOrAttribute(scanner); }

// Judges an attribute and also records it, so the order of calls is the order being checked:
// version, encoding, standalone. For standalone="yes" encoding="UTF-8" the second attribute is
// rejected because m_standalone is set, and m_encoding stays null.
bool TXmlXmlDeclNode::CheckChild(TXmlNode* child, CString& message) {
  if (child->AsSpaceNode()) return true;
  TXmlAttribNode* attribute = child->AsAttribNode();
  if (!attribute) {
    message = "Invalid form for attribute specification.";
    return false;
  }
  CString name = attribute->GetName();
  CString value = attribute->GetValue() ? attribute->GetValue()->m_text : CString();
  if (name == "version") {
    // Only accepted attributes set these fields. After a version rejected for its characters, a
    // second version is therefore judged as if it were the first.
    if (m_version)
      message = "Document contains more than one XML version declaration.";
    else if (m_encoding || m_standalone)
      message = "Invalid XML version declaration after other declarations.";
    else if (!IsNameText(value))
      message = "Invalid character in XML version declaration.";
    else
      m_version = attribute;
  } else if (name == "encoding") {
    if (m_encoding)
      message = "Document contains more than one XML encoding declaration.";
    else if (m_standalone)
      message = "Invalid XML encoding declaration after other declarations.";
    else if (!IsNameText(value))
      message = "Invalid character in XML encoding declaration.";
    else
      m_encoding = attribute;
  } else if (name == "standalone") {
    if (m_standalone)
      message = "Document contains more than one standalone document declaration.";
    else if (value != "yes" && value != "no")
      message = "Invalid value for standalone document declaration.";
    else
      m_standalone = attribute;
  } else {
    message = "Invalid attribute for XML declaration entity.";
  }
  // Acceptance is read off the message, so the caller must pass an empty one; text left from an
  // earlier child would reject a good attribute.
  return message.IsEmpty();
}

// ---- document type declaration ----

void TXmlDTDeclNode::Parse(TXmlScanner& scanner) {
  TXmlToken* token = NextNonSpaceToken(scanner);
  if (!token || !token->IsName()) {
    scanner.ReportXmlError("Missing document type name in document type declaration.");
    return;
  }
  m_name.reset(NameFromToken(scanner));
  token = NextNonSpaceToken(scanner);
  // The keyword stays the current token because TXmlExternNode::Parse starts from it. That method
  // pushes back a token it does not take, so the read after this block sees the "[" or ">".
  if (token && (token->HasName("PUBLIC") || token->HasName("SYSTEM"))) {
    m_extern.reset(new TXmlExternNode);
    m_extern->Parse(scanner);
    if (m_extern->m_public && !m_extern->m_system)
      scanner.ReportXmlError("Invalid form for external entity identifier.");
    // The external identifier rule is shared with entities and notations and accepts NDATA and a
    // lone public identifier; what a DOCTYPE may not have is refused here by the caller.
    if (m_extern->m_ndata) scanner.ReportXmlError("Invalid form for external entity identifier.");
    token = NextNonSpaceToken(scanner);
  }
  if (token && token->IsCloseOf(0)) {
    // Bit 1 marks a declaration that closes without a bracketed subset.
    m_flags |= 1;
    return;
  }
  if (token && token->IsCharOf('[')) {
    TXmlListNode::Parse(scanner);
    // The subset list must have stopped on "]". An unknown declaration in it also stops the list,
    // since CreateChild gives null, and then the message at the end is sent.
    token = scanner.GetToken();
    if (token && token->IsCharOf(']')) {
      token = NextNonSpaceToken(scanner);
      if (token && token->IsCloseOf(0)) return;
    }
  }
  scanner.ReportXmlError("Missing '>' or ']' in document type declaration.");
}

TXmlNode* TXmlDTDeclNode::CreateChild(TXmlScanner& scanner) {
  TXmlToken* token = NextXmlToken(scanner);
  if (!token) return nullptr;
  if (token->IsSpace()) return new TXmlSpaceNode;
  if (token->IsOpenOf('-')) return new TXmlCommentNode;
  if (token->IsOpenOf('?')) return new TXmlPInstNode;
  if (token->IsOpenOf('!', "ELEMENT")) return new TXmlEltDeclNode;
  if (token->IsOpenOf('!', "ATTLIST")) return new TXmlAttDeclNode;
  if (token->IsOpenOf('!', "ENTITY")) return new TXmlEntDeclNode;
  if (token->IsOpenOf('!', "NOTATION")) return new TXmlNotDeclNode;
  if (token->IsReferenceOf('%')) return new TXmlPERefNode;  // kept unexpanded
  return nullptr;
}

bool TXmlDTDeclNode::CheckChild(TXmlNode* child, CString& message) {
  if (child->IsMisc() || child->AsEltDeclNode() || child->AsAttDeclNode() || child->AsEntDeclNode() ||
      child->AsNotDeclNode() || child->AsPERefNode())
    return true;
  message = "Invalid element content.";
  return false;
}

// ---- element type declaration and content specifications ----

void TXmlEltDeclNode::Parse(TXmlScanner& scanner) {
  m_first.reset(DeclaredName(scanner, "Missing element type name in element type declaration."));
  // Steps onto the first token of the content specification, because TXmlEltSpecNode::Parse begins
  // with the current token.
  NextNonSpaceToken(scanner);
  auto* spec = new TXmlEltSpecNode;
  m_second.reset(spec);
  spec->Parse(scanner);
  bool accepted;
  // A bare name is a whole specification only as EMPTY or ANY, so "<!ELEMENT a b>" is reported
  // while "<!ELEMENT a (b)>" is a group and goes to the other branch.
  if (spec->m_name) {
    accepted = spec->m_name->m_text == "EMPTY" || spec->m_name->m_text == "ANY";
  } else {
    accepted = true;
    // Starts at 1 because #PCDATA may stand only as the first item. Only the outer group is looked
    // at; inner groups are judged by CheckChild as they are added. A specification that failed at
    // its first token has no items and gets no second message here.
    for (int i = 1; i < spec->GetCount(); ++i) {
      TXmlEltSpecNode* item = spec->GetChild(i)->AsEltSpecNode();
      if (item && item->m_name && item->m_name->m_text == "#PCDATA") accepted = false;
    }
  }
  if (!accepted) scanner.ReportXmlError("Invalid element declaration.");
  ExpectDeclarationClose(scanner);
}

void TXmlEltSpecNode::Parse(TXmlScanner& scanner) {
  TXmlToken* token = scanner.GetToken();
  if (token && token->IsName()) {
    m_name.reset(NameFromToken(scanner));
    ParseOccurrence(scanner);
    return;
  }
  if (!token || !token->IsCharOf('(')) {
    scanner.ReportXmlError("Invalid element specification.");
    return;
  }
  // After a malformed group the current token need not be its ")", so no occurrence sign is looked
  // for.
  if (ParseGroup(scanner)) ParseOccurrence(scanner);
}

// After "(": the items up to ")". False when the group is malformed.
bool TXmlEltSpecNode::ParseGroup(TXmlScanner& scanner) {
  if (scanner.Depth() >= TXmlScanner::kMaxDepth) {
    // Too deep: skip to the matching ")", stopping at the declaration's end.
    scanner.ReportTooDeep();
    // Counts from 1 for the "(" already read. With "(a),b)" still to come, open goes 2, 1, 0, and
    // the loop ends on the matching ")", so the caller can read an occurrence sign as after a
    // parsed group.
    for (int open = 1; open > 0;) {
      TXmlToken* token = NextNonSpaceToken(scanner);
      if (!token) {
        if (scanner.AtEndOfInput()) return false;
        continue;
      }
      if (token->IsCloseOf(0)) {
        // The enclosing group then reads this ">" where it expects a separator, and fails in turn.
        scanner.PushBackToken();
        return false;
      }
      if (token->IsCharOf('(')) ++open;
      if (token->IsCharOf(')')) --open;
    }
    return true;
  }
  // Group nesting counts against the same depth limit as elements, which bounds the recursion
  // through Parse and ParseGroup.
  TXmlScanner::NestingGuard guard(scanner);
  for (;;) {
    TXmlToken* token = NextNonSpaceToken(scanner);
    if (!token || !(token->IsName() || token->IsCharOf('('))) {
      scanner.ReportXmlError("Invalid element specification.");
      return false;
    }
    auto* item = new TXmlEltSpecNode;
    item->Parse(scanner);
    CString message;
    // Must come before Append: CheckChild tells a first item by m_children being empty. A rejected
    // item is reported but still kept.
    if (!CheckChild(item, message)) scanner.ReportXmlError(message);
    Append(item);
    token = NextNonSpaceToken(scanner);
    if (!token || !token->IsChar()) {
      scanner.ReportXmlError("Invalid element specification.");
      return false;
    }
    int c = token->GetChar();
    // The first separator fixes the group's kind, so "(a,b|c)" fails at "|". Bit 1, set by
    // CheckChild for a leading #PCDATA, rules out the comma: "(#PCDATA,a)" fails and
    // "(#PCDATA|a)*" passes.
    if (!m_separator && (c == '|' || (c == ',' && !(m_flags & 1)))) m_separator = char(c);
    if (m_separator && c == m_separator) continue;
    if (c == ')') return true;
    scanner.ReportXmlError("Invalid element specification.");
    return false;
  }
}

void TXmlEltSpecNode::ParseOccurrence(TXmlScanner& scanner) {
  bool mixed = m_flags & 1;
  TXmlToken* token = NextNonSpaceToken(scanner);
  if (token && token->IsCloseOf('?')) {
    // "?>" lexes as one closer: it is the occurrence "?" and the ">" that
    // ends the declaration.
    m_occurrence = '?';
    if (mixed) scanner.ReportXmlError("Invalid element specification.");
    // Puts a plain ">" in place of the double closer and gives it back, so that for "<!ELEMENT a
    // (b)?>" ExpectDeclarationClose still finds its token.
    scanner.SetToken(std::make_unique<TXmlToken>(TXmlToken::kClose, 0, CString()));
    scanner.PushBackToken();
    return;
  }
  if (token && (token->IsCharOf('?') || token->IsCharOf('*') || token->IsCharOf('+'))) {
    if (mixed && !token->IsCharOf('*')) scanner.ReportXmlError("Invalid element specification.");
    m_occurrence = char(token->GetChar());
    return;
  }
  // A mixed group of names must be followed by "*".
  if (!(token && token->IsChar()) && mixed && GetCount() > 1)
    scanner.ReportXmlError("Invalid element specification.");
  // The token belongs to the caller: in "(a,b)" the "," read after "a" is given back for
  // ParseGroup to take as the separator.
  if (token) scanner.PushBackToken();
}

// Looks at direct items only, which is enough because each inner group was already checked against
// its own items. CheckChild uses it to refuse a mixed group inside another, as in
// "(a,(#PCDATA|b)*)".
bool TXmlEltSpecNode::HasPCData() const {
  for (const auto& child : m_children) {
    TXmlEltSpecNode* item = child->AsEltSpecNode();
    if (item && item->m_name && item->m_name->m_text == "#PCDATA") return true;
  }
  return false;
}

bool TXmlEltSpecNode::CheckChild(TXmlNode* child, CString& message) {
  TXmlEltSpecNode* item = child->AsEltSpecNode();
  bool accepted = true;
  if (item && item->m_name) {
    if (item->m_name->m_text == "#PCDATA") {
      accepted = m_children.empty();
      if (accepted) m_flags |= 1;
    }
  } else if (item) {
    // Once the group is mixed it takes names only, so "(#PCDATA|(a))*" is reported.
    accepted = !(m_flags & 1) && !item->HasPCData();
  }
  if (!accepted) message = "Invalid element declaration.";
  return accepted;
}

// ---- attribute-list declaration ----

void TXmlAttDeclNode::Parse(TXmlScanner& scanner) {
  m_first.reset(DeclaredName(scanner, "Missing element type name in attribute list declaration."));
  auto* definitions = new TXmlAttSpecNode;
  m_second.reset(definitions);
  definitions->Parse(scanner);
  // The definitions list has already read the token that stopped it, so the current token is
  // tested and no further one is read.
  TXmlToken* token = scanner.GetToken();
  if (!token || !token->IsCloseOf(0)) scanner.ReportXmlError("Missing '>' in declaration entity tag.");
}

TXmlNode* TXmlAttSpecNode::CreateChild(TXmlScanner& scanner) {
  TXmlToken* token = NextXmlToken(scanner);
  if (token && token->IsSpace()) return new TXmlSpaceNode;
  if (token && token->IsName()) return new TXmlAttDefnNode;
  return nullptr;
}

// A token that the definition does not take stays for the next step: it is
// pushed back rather than lost, so that the declaration's ">" is found.
void TXmlAttDefnNode::Parse(TXmlScanner& scanner) {
  m_name.reset(NameFromToken(scanner));
  TXmlToken* token = NextNonSpaceToken(scanner);
  // NOTATION has to be tested before the general name case, which would otherwise take it as a
  // plain type name and leave its "(" list unread.
  if (token && (token->IsCharOf('(') || token->HasName("NOTATION"))) {
    m_type.reset(new TXmlAttEnumNode);
    m_type->Parse(scanner);
  } else if (token && token->IsName()) {
    m_type.reset(NameFromToken(scanner));
  } else if (token) {
    scanner.PushBackToken();
  }
  token = NextNonSpaceToken(scanner);
  if (token && (token->HasName("#REQUIRED") || token->HasName("#IMPLIED"))) {
    m_keyword.reset(NameFromToken(scanner));
    return;
  }
  // Unlike #REQUIRED and #IMPLIED, which end the definition, #FIXED goes on to a value: b CDATA
  // #FIXED "v" fills m_name, m_type, m_keyword and m_value.
  if (token && token->HasName("#FIXED")) {
    m_keyword.reset(NameFromToken(scanner));
    token = NextNonSpaceToken(scanner);
  }
  if (token && token->IsLiteral()) {
    m_value.reset(new TXmlAttValNode);
    m_value->Parse(scanner);
  } else if (token) {
    scanner.PushBackToken();
  }
}

void TXmlAttEnumNode::Parse(TXmlScanner& scanner) {
  TXmlToken* token = scanner.GetToken();
  if (token && token->HasName("NOTATION")) {
    // Bit 1 tells a NOTATION list from a plain enumeration; both then share the same parenthesised
    // form.
    m_flags |= 1;
    token = NextNonSpaceToken(scanner);
  }
  if (!token || !token->IsCharOf('(')) {
    scanner.ReportXmlError("Missing enumeration type in attribute list declaration.");
    return;
  }
  TXmlListNode::Parse(scanner);
  token = scanner.GetToken();
  if (!token || !token->IsCharOf(')')) scanner.ReportXmlError("Missing ')' in enumeration attribute type.");
}

TXmlNode* TXmlAttEnumNode::CreateChild(TXmlScanner& scanner) {
  // Takes the "|" together with the name after it. For "(a|b)" the calls give a, then b, then null
  // at ")", which stays current for the test in Parse.
  TXmlToken* token = NextNonSpaceToken(scanner);
  if (token && token->IsCharOf('|')) token = NextNonSpaceToken(scanner);
  return token && token->IsName() ? new TXmlNameNode : nullptr;
}

// ---- entity and notation declarations, external identifiers ----

void TXmlEntDeclNode::Parse(TXmlScanner& scanner) {
  TXmlToken* token = NextNonSpaceToken(scanner);
  if (token && token->IsCharOf('%')) {
    // Bit 1 marks a parameter entity; it is read again below, where NDATA is refused for one.
    m_flags |= 1;
    token = NextNonSpaceToken(scanner);
  }
  if (!token || !token->IsName()) scanner.ReportXmlError("Missing element type name in attribute list declaration.");
  TXmlNameNode* name = NameFromToken(scanner);
  m_first.reset(name);

  token = NextNonSpaceToken(scanner);
  TXmlExternNode* external = nullptr;
  if (token && token->IsLiteral()) {
    m_second.reset(new TXmlEntValNode);
  } else {
    // Anything but a literal goes to the external rule, which itself reports a token that is
    // neither PUBLIC nor SYSTEM.
    external = new TXmlExternNode;
    m_second.reset(external);
  }
  m_second->Parse(scanner);
  ExpectDeclarationClose(scanner);
  // Only an unparsed entity sends an event; an internal one, or an external one without NDATA,
  // ends silently.
  if (!external) return;
  if (external->m_public && !external->m_system) scanner.ReportXmlError("Invalid form for entity declaration.");
  if (!external->m_ndata) return;
  if (m_flags & 1) {
    scanner.ReportXmlError("Invalid form for entity declaration.");
    return;
  }
  // For <!ENTITY pic SYSTEM "a.gif" NDATA gif> the handler gets pic, null for the public
  // identifier, the system literal, and gif.
  scanner.unparsedEntityDecl(name->m_text, TextOrNull(external->m_public.get()), TextOrNull(external->m_system.get()),
                             external->m_ndata->m_text);
}

void TXmlNotDeclNode::Parse(TXmlScanner& scanner) {
  auto* name = DeclaredName(scanner, "Missing element type name in attribute list declaration.");
  m_first.reset(name);
  NextNonSpaceToken(scanner);
  auto* external = new TXmlExternNode;
  m_second.reset(external);
  external->Parse(scanner);
  ExpectDeclarationClose(scanner);
  // No m_system test here, unlike the entity rule: a notation may have a public identifier alone,
  // and the handler then gets null for the system one.
  if (external->m_ndata) {
    scanner.ReportXmlError("Invalid form for notation declaration.");
    return;
  }
  scanner.notationDecl(name->m_text, TextOrNull(external->m_public.get()), TextOrNull(external->m_system.get()));
}

// Expects PUBLIC or SYSTEM as the current token. It records the parts it finds and leaves it to
// the caller to decide whether a missing system literal or an NDATA name is allowed.
void TXmlExternNode::Parse(TXmlScanner& scanner) {
  TXmlToken* token = scanner.GetToken();
  bool isPublic = token && token->HasName("PUBLIC");
  if (isPublic) {
    token = NextNonSpaceToken(scanner);
    if (!token || !token->IsLiteral()) {
      scanner.ReportXmlError("Invalid form for external entity identifier.");
      return;
    }
    m_public.reset(new TXmlPubLitNode);
    m_public->Parse(scanner);
  } else if (!(token && token->HasName("SYSTEM"))) {
    scanner.ReportXmlError("Invalid form for external entity identifier.");
    return;
  }
  token = NextNonSpaceToken(scanner);
  if (token && token->IsLiteral()) {
    m_system.reset(new TXmlSysLitNode);
    m_system->Parse(scanner);
    token = NextNonSpaceToken(scanner);
  } else if (!isPublic) {
    scanner.ReportXmlError("Invalid form for external entity identifier.");
    return;
  }
  if (!token) return;
  if (!token->HasName("NDATA")) {
    scanner.PushBackToken();
    return;
  }
  token = NextNonSpaceToken(scanner);
  if (token && token->IsName())
    m_ndata.reset(NameFromToken(scanner));
  else
    scanner.ReportXmlError("Invalid form for external entity identifier.");
}
