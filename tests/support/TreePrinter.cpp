/*
 * Prints a formatted tree as indented outlines, one through its DOM interface and one through the
 * formatted nodes themselves. Both walks keep their own stack of nodes and depths instead of
 * recursing, so a deeply nested tree cannot exhaust the call stack. Children go on the stack last
 * to first, which makes them come off in document order. QuotedText keeps each text on its node's
 * line.
 */
#include "tests/support/TreePrinter.h"

#include <cstdio>
#include <utility>
#include <vector>

#include "core/DomInterface.h"
#include "core/XNodeList.h"
#include "core/XObject.h"
#include "core/XType.h"
#include "format/TFmtCharacterNode.h"
#include "format/TFmtControlCharacterNode.h"
#include "format/TFmtControlSequenceNode.h"
#include "format/TFmtGenericArgumentedNode.h"
#include "format/TFmtNode.h"
#include "format/TFmtSequenceNode.h"

namespace qvtest {

std::string QuotedText(const char* text) {
  std::string out = "\"";
  for (const char* c = text ? text : ""; *c; ++c) {
    const unsigned char u = static_cast<unsigned char>(*c);
    switch (*c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      default:
        // The unsigned copy keeps bytes from 0x80 up out of this range, so they pass through
        // unchanged.
        if (u < 0x20 || u == 0x7F) {
          char hex[8];
          std::snprintf(hex, sizeof hex, "\\x%02X", u);
          out += hex;
        } else {
          out += *c;
        }
    }
  }
  return out + "\"";
}

std::string DomOutline(TFmtNode* root) {
  std::string out;
  // Depth-first with the path on the heap: (node, its children, next index).
  struct Entry {
    QVDomNode* node;
    int depth;
  };
  std::vector<Entry> pending{{InterfaceFromNode(root), 0}};
  while (!pending.empty()) {
    // A copy, because pop_back destroys the entry and the later push_back calls may move the
    // storage.
    const Entry entry = pending.back();
    pending.pop_back();
    QVDomNode* node = entry.node;
    if (!node) continue;
    out.append(size_t(2 * entry.depth), ' ');
    out += node->table->getNodeName(node);
    if (node->table->getNodeType(node) == QV_DOM_TEXT_NODE) out += " " + QuotedText(node->table->getNodeValue(node));
    out += '\n';
    XNodeList* children = XNodeList::FromInterface(node->table->getChildNodes(node));
    if (!children) continue;
    // With three children k runs 2, 1, 0, so child 0 is on top and its whole subtree is printed
    // before child 1.
    for (int k = children->getLength(); k-- > 0;) pending.push_back({children->item(k), entry.depth + 1});
  }
  return out;
}

std::string BoxOutline(TFmtNode* root) {
  std::string out;
  // The root must not be null: entries are used here without the null test that DomOutline makes.
  std::vector<std::pair<TFmtNode*, int>> pending{{root, 0}};
  while (!pending.empty()) {
    auto [node, depth] = pending.back();
    pending.pop_back();
    const TFmtExtent& e = node->GetExtent();
    // Five 32-bit numbers need at most 5 * 12 characters with their leading blanks, so 96 is
    // ample.
    char numbers[96];
    std::snprintf(numbers, sizeof numbers, " %d %d %d %d %d", node->GetX(), node->GetY(), e.width, e.height, e.depth);
    out.append(size_t(2 * depth), ' ');
    out += node->GetType()->GetClassName();
    out += numbers;
    if (auto* word = CheckedCast<TFmtSequenceNode>(node)) {
      out += " " + QuotedText(word->GetSequenceText());
    } else if (auto* character = CheckedCast<TFmtCharacterNode>(node)) {
      const char text[2] = {character->GetCharacter(), 0};
      out += " " + QuotedText(text);
    } else if (auto* symbol = CheckedCast<TFmtControlCharacterNode>(node)) {
      // QuotedText doubles the backslash, so the control character \% prints as "\\%".
      const char text[3] = {'\\', symbol->GetCharacter(), 0};
      out += " " + QuotedText(text);
    } else if (CheckedCast<TFmtControlSequenceNode>(node) || CheckedCast<TFmtGenericArgumentedNode>(node)) {
      // A node without a command name prints only its class and numbers.
      if (const char* name = node->GetCommandName()) out += " " + QuotedText((std::string("\\") + name).c_str());
    }
    out += '\n';
    std::vector<TFmtNode*> children;
    // NextChild steps forward only, so the children are gathered first and then pushed in reverse.
    for (TFmtNode* child = node->NextChild(nullptr); child; child = node->NextChild(child)) children.push_back(child);
    for (size_t k = children.size(); k-- > 0;) pending.emplace_back(children[k], depth + 1);
  }
  return out;
}

}  // namespace qvtest
