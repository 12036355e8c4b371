#include "mathml/MathMLSource.h"

#include <cstring>
#include <string_view>
#include <vector>

#include "core/Encodings.h"
#include "core/TXmlScanner.h"
#include "core/XAttribute.h"
#include "core/XDomTables.h"
#include "core/XNodeList.h"
#include "mathml/TMmlCharacterData.h"
#include "mathml/TMmlElementNode.h"
#include "mathml/TMmlLayoutNodes.h"
#include "mathml/TMmlTableNodes.h"

namespace {

void AppendReference(std::string& out, int code) {
  out += "&#";
  out += std::to_string(code);
  out += ';';
}

bool IsNameStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':'; }
bool IsNameChar(char c) { return IsNameStart(c) || (c >= '0' && c <= '9') || c == '.' || c == '-'; }

// The length of the entity reference "&name;" at the start of TEXT, 0 when
// none stands there.
size_t EntityReferenceAt(std::string_view text) {
  if (text.size() < 3 || text[0] != '&' || !IsNameStart(text[1])) return 0;
  size_t end = 2;
  while (end < text.size() && IsNameChar(text[end])) ++end;
  return end < text.size() && text[end] == ';' ? end + 1 : 0;
}

bool IsPredefinedEntity(std::string_view reference) {
  for (std::string_view name : {"&amp;", "&lt;", "&gt;", "&apos;", "&quot;"})
    if (reference == name) return true;
  return false;
}

// A character past ASCII as its UTF-8 bytes (in an attribute, as a
// reference); a broken sequence or a character XML cannot carry as U+FFFD.
size_t AppendWide(std::string& out, std::string_view text, size_t at, bool attribute) {
  int pos = int(at);
  int code = kReplacementChar;
  DecodeUtf8(reinterpret_cast<const BYTE*>(text.data()), int(text.size()), &pos, &code, true);
  if (!IsXmlChar(code)) code = kReplacementChar;
  if (attribute) {
    AppendReference(out, code);
  } else {
    BYTE bytes[kMaxEncodedBytes];
    int n = 0;
    EncodeUtf8(bytes, &n, UINT(code));
    out.append(reinterpret_cast<const char*>(bytes), size_t(n));
  }
  return size_t(pos);
}

// A text as references wherever XML or the block could misread it: every
// character an attribute value needs escaped, and in character data the
// markup characters, a line end the reader would take as a line feed, every
// backslash, the first character when FIRST is set, a line feed right
// after a line feed, and the blanks of a piece that holds nothing else
// (the reader would trim them away at the ends of a token). Past
// ASCII an attribute value writes references too, character data its UTF-8
// bytes. Answers whether the last character was written as it stands.
bool AppendReferences(std::string& out, std::string_view text, bool attribute, bool first = false) {
  const bool blank = !attribute && text.find_first_not_of(" \t\n\r") == std::string_view::npos;
  bool plain = false;
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const bool referenced = first && i == 0;
    plain = false;
    if (c >= 0x80 && !referenced) {
      i = AppendWide(out, text, i, attribute);
      plain = !attribute;
      continue;
    }
    if (c == '&' && attribute) {
      // The references the reader left in the value stand as written.
      const size_t length = EntityReferenceAt(text.substr(i));
      if (length && !IsPredefinedEntity(text.substr(i, length))) {
        out += text.substr(i, length);
        i += length;
        continue;
      }
    }
    const bool special = c == '&' || c == '<' || c == '>' || c == '\r' || c == '\\' || (attribute && (c == '"' || c < 0x20));
    if (c >= 0x80) {
      int pos = int(i);
      int code = kReplacementChar;
      DecodeUtf8(reinterpret_cast<const BYTE*>(text.data()), int(text.size()), &pos, &code, true);
      AppendReference(out, IsXmlChar(code) ? code : kReplacementChar);
      i = size_t(pos);
      continue;
    }
    if (c < 0x20 && !IsXmlChar(c) && attribute) {
      AppendReference(out, kReplacementChar);
    } else if (c < 0x20 && !IsXmlChar(c)) {
      // U+FFFD as character data writes it (AppendWide): as its UTF-8
      // bytes, which read back as the same character and write the same.
      AppendWide(out, "\xEF\xBF\xBD", 0, false);
      plain = true;
    } else if (special || blank || referenced || (c == '\n' && !out.empty() && out.back() == '\n')) {
      // A line feed after a line feed as a reference: in a block of a TeX
      // document an empty line reads as a line of one blank.
      AppendReference(out, c);
    } else {
      out += char(c);
      plain = true;
    }
    ++i;
  }
  return plain;
}

// Writes the character data of one element: the reader makes one piece of
// each run of text, of each reference and of each CDATA section, so a piece
// written as it stands must not touch the plain text of the piece before.
// The pieces between two entity references (or markup) are written as one
// text: how that text is written depends on the text alone, not on where
// a reading split it, so what is written reads back to pieces that write
// the same.
class TMathMLDataWriter {
 public:
  explicit TMathMLDataWriter(std::string& out) : out_(out) {}
  // Markup between two pieces keeps them apart.
  void Break() {
    Flush();
    afterPlain_ = false;
  }

  void Append(std::string_view text) {
    if (!text.empty() && EntityReferenceAt(text) == text.size()) {
      // An entity reference, kept as written: a piece of its own.
      Flush();
      out_ += text;
      afterPlain_ = false;
      return;
    }
    pending_ += text;
  }

  // Writes a text that must read back as one piece of character data, apart
  // from the text before it (a piece of its own in a row, where the reader
  // makes an element of each piece). Answers false, writing nothing, for a
  // text that could only be written with references, each of which the
  // reader takes as a piece of its own.
  bool AppendPiece(std::string_view text) {
    Flush();
    if (EntityReferenceAt(text) != text.size() && FormOf(text) == Form::kReferences) return false;
    Append(text);
    Flush();
    return true;
  }

 private:
  void Flush() {
    if (pending_.empty()) return;
    const std::string text = std::move(pending_);
    pending_.clear();
    if (EntityReferenceAt(text) == text.size()) {
      // Text that reads as an entity reference where it stood whole is
      // written with its ampersand as a character reference.
      afterPlain_ = AppendReferences(out_, text, false, true);
      return;
    }
    WriteText(text);
  }

  enum class Form { kPlain, kCData, kReferences };

  // How a text is written after what was written before it. A control
  // character XML cannot carry is written as U+FFFD (WriteText), which
  // changes none of the tests below.
  Form FormOf(std::string_view text) const {
    // A carriage return would read back as a line feed but as a reference.
    const bool controls = text.find('\r') != std::string_view::npos;
    const bool blank = text.find_first_not_of(" \t\n\r") == std::string_view::npos;
    // Nothing in it may end the block, nor leave an empty line in it (read
    // back as a line of one blank).
    const bool marker = text.find("\\end") != std::string_view::npos || text.find("\n\n") != std::string_view::npos;
    const bool markup = text.find_first_of("&<>") != std::string_view::npos;
    if (!markup && !controls && !blank && !marker && !afterPlain_) return Form::kPlain;
    if (!controls && !blank && !marker && text.find("]]>") == std::string_view::npos) return Form::kCData;
    return Form::kReferences;
  }

  void WriteText(std::string_view held) {
    // The form is chosen for the text as it reads back, so the next write
    // chooses the same.
    std::string text;
    text.reserve(held.size());
    for (char c : held) {
      if (static_cast<unsigned char>(c) < 0x20 && !IsXmlChar(static_cast<unsigned char>(c)))
        text += "\xEF\xBF\xBD";
      else
        text += c;
    }
    switch (FormOf(text)) {
      case Form::kPlain:
        AppendPlain(text);
        afterPlain_ = true;
        break;
      case Form::kCData:
        out_ += "<![CDATA[";
        AppendPlain(text);
        out_ += "]]>";
        afterPlain_ = false;
        break;
      case Form::kReferences:
        afterPlain_ = AppendReferences(out_, text, false, afterPlain_);
        break;
    }
  }

  void AppendPlain(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
      if (static_cast<unsigned char>(text[i]) >= 0x80)
        i = AppendWide(out_, text, i, false);
      else
        out_ += text[i++];
    }
  }

  std::string& out_;
  std::string pending_;
  bool afterPlain_ = false;
};

// The attributes of the element's map, but the defaults every element
// answers ("serial", and "mod-type" as "read-write"), which a copied
// element lists more than once.
void AppendAttributes(std::string& out, TMmlElementNode* element) {
  if (!element->IsImplementationMade() || !element->GetElementImplementation()->HasAttributeList()) return;
  XNamedNodeMap* map = element->AttributesImpl();
  for (int i = 0; map && i < map->getLength(); ++i) {
    QVDomNode* attribute = map->item(i);
    const auto* table = reinterpret_cast<const QVDomAttrTable*>(attribute->table);
    const char* name = table->getName(attribute);
    const char* value = table->getValue(attribute);
    if (!name || !*name || std::strcmp(name, "serial") == 0) continue;
    if (std::strcmp(name, "mod-type") == 0 && value && std::strcmp(value, "read-write") == 0) continue;
    out += ' ';
    out += name;
    out += "=\"";
    AppendReferences(out, value ? value : "", true);
    out += '"';
  }
}

const char* DataOf(TMmlNode* node) {
  if (auto* data = CheckedCast<TMmlPCDataNode>(node)) return data->getData();
  if (auto* text = CheckedCast<TMmlTextDataNode>(node)) return text->getData();
  return nullptr;
}

// The row an element inferred of its children when it was read (msqrt,
// mstyle, merror, mpadded, mphantom of other than one child, a table cell
// of more than one): its children are written in its place, and reading
// them infers the same row again. Written as a row, each would read one
// level deeper than it was read, and a tree read at the nesting bound would
// lose its innermost levels. Null where the element holds no such row.
TMmlElementNode* InferredRowOf(TMmlElementNode* element) {
  const bool cell = CheckedCast<TMmlTableDataNode>(element) != nullptr;
  if (!cell && !CheckedCast<TMmlSqrtNode>(element) && !CheckedCast<TMmlStyleNode>(element) &&
      !CheckedCast<TMmlErrorNode>(element) && !CheckedCast<TMmlPaddedNode>(element) &&
      !CheckedCast<TMmlPhantomNode>(element))
    return nullptr;
  if (element->ChildCount() != 1) return nullptr;
  auto* row = static_cast<TMmlElementNode*>(CastToExactType(&TMmlRowNode::classType, element->ChildAt(0)));
  if (!row || row->ChildCount() == 1 || (cell && row->ChildCount() == 0)) return nullptr;
  const char* name = row->NodeNameImpl();
  if (!name || std::strcmp(name, "mrow") != 0) return nullptr;
  // A row with attributes of its own was written so.
  std::string attributes;
  AppendAttributes(attributes, row);
  return attributes.empty() ? row : nullptr;
}

// The text a reader's error element for stray text stands for (see
// TMmlErrorNode::StandsForStrayText), while it holds just that text as read
// and stands in an element other than a token (where text reads as stray);
// null where the element is to be written as it stands (an edit gave it
// other children, attributes, white space at an end the reader trims, or
// another place).
const char* StrayTextOf(TMmlErrorNode* error, TMmlElementNode* parent) {
  if (!parent || CheckedCast<TMmlTokenNode>(parent)) return nullptr;
  if (!error->StandsForStrayText() || error->ChildCount() != 1) return nullptr;
  auto* mtext = CheckedCast<TMmlTextNode>(error->ChildAt(0));
  if (!mtext || mtext->ChildCount() != 1) return nullptr;
  const char* text = DataOf(mtext->ChildAt(0));
  auto white = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  if (!text || !*text || white(text[0]) || white(text[std::strlen(text) - 1])) return nullptr;
  std::string attributes;
  AppendAttributes(attributes, error);
  AppendAttributes(attributes, mtext);
  return attributes.empty() ? text : nullptr;
}

}  // namespace

void AppendMathMLSource(TMmlNode* root, std::string& out) {
  // Depth first with the open elements on the heap: a tree of any depth
  // is written with constant stack.
  struct Open {
    TMmlElementNode* element;
    TMmlElementNode* children;  // the element, or the row it inferred
    int next;
  };
  std::vector<Open> open;
  TMathMLDataWriter data(out);
  auto visit = [&](TMmlNode* node, TMmlElementNode* parent) {
    // A repair's error element writes what it took the place of: the text
    // reads back to the same repair.
    while (auto* error = CheckedCast<TMmlErrorNode>(node)) {
      if (error->StandsForMissingChild()) return;
      // Stray text is written as the text: as its error element it would
      // write two levels deeper than it was read, and the nesting bound
      // would take it at the next reading.
      if (const char* text = StrayTextOf(error, parent); text && data.AppendPiece(text)) return;
      if (!error->GetReplaced()) break;
      node = error->GetReplaced();
    }
    if (const char* text = DataOf(node)) {
      data.Append(text);
      return;
    }
    data.Break();
    auto* element = CheckedCast<TMmlElementNode>(node);
    const char* name = element ? element->NodeNameImpl() : nullptr;
    if (!name || !*name) return;
    if (parent && !CheckedCast<TMmlTokenNode>(parent)) out += '\n';
    out += '<';
    out += name;
    AppendAttributes(out, element);
    TMmlElementNode* row = InferredRowOf(element);
    TMmlElementNode* children = row ? row : element;
    if (children->ChildCount() == 0) {
      out += "/>";
      return;
    }
    out += '>';
    open.push_back({element, children, 0});
  };
  if (root) visit(root, nullptr);
  while (!open.empty()) {
    Open& top = open.back();
    if (TMmlNode* child = top.children->ChildAt(top.next++)) {
      visit(child, top.children);
      continue;
    }
    data.Break();
    out += "</";
    out += top.element->NodeNameImpl();
    out += '>';
    open.pop_back();
  }
  data.Break();
}

bool HoldsContentMathML(TMmlNode* root) {
  std::vector<TMmlNode*> pending;
  if (root) pending.push_back(root);
  while (!pending.empty()) {
    TMmlNode* node = pending.back();
    pending.pop_back();
    if (node->IsContentMathML()) return true;
    if (auto* element = CheckedCast<TMmlElementNode>(node))
      for (int i = element->ChildCount() - 1; i >= 0; --i) pending.push_back(element->ChildAt(i));
  }
  return false;
}
