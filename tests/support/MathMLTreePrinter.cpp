/*
 * Turns MathML and formatted trees into text that tests can compare. The two tree writers share
 * one form for a node's own text and differ in layout: one line per node from an explicit stack,
 * or a single nested line by recursion. The formula writers first collect the outermost formulas
 * of a formatted tree and then join what each one gives, so their output follows tree order.
 */
#include "tests/support/MathMLTreePrinter.h"

#include <vector>

#include "core/XNodeList.h"
#include "core/XType.h"
#include "format/TFmtNode.h"
#include "math/TFmtGroupNode.h"
#include "mathml/TFmtMmlNode.h"
#include "mathml/TMmlCharacterData.h"
#include "mathml/TMmlElementNode.h"

namespace qvtest {
namespace {

// Null text is written like empty text, as two quotes. Escaping the line end keeps a node on its
// own line in the tree form.
std::string Quoted(const char* text) {
  std::string out = "\"";
  for (const char* p = text ? text : ""; *p; ++p) {
    switch (*p) {
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      default: out += *p;
    }
  }
  return out + "\"";
}

// Entries 0 and 1 of the map are the two defaults, so a map of three entries writes only the last.
// No map gives an empty string, and a null value is written as an empty one.
std::string Attributes(TMmlElementNode* element) {
  std::string out;
  XNamedNodeMap* map = element->AttributesImpl();
  for (int i = 2; map && i < map->getLength(); ++i) {
    QVDomNode* attribute = map->item(i);
    auto* table = reinterpret_cast<const QVDomAttrTable*>(attribute->table);
    const char* value = table->getValue(attribute);
    out += std::string(" ") + table->getName(attribute) + "=\"" + (value ? value : "") + "\"";
  }
  return out;
}

// A node that is neither character data nor an element falls back to its node name, or to ? when
// it has none.
std::string Head(TMmlNode* node) {
  if (auto* data = CheckedCast<TMmlPCDataNode>(node)) return Quoted(data->getData());
  if (auto* text = CheckedCast<TMmlTextDataNode>(node)) return Quoted(text->getData());
  auto* element = CheckedCast<TMmlElementNode>(node);
  if (!element) return node->NodeNameImpl() ? node->NodeNameImpl() : "?";
  return std::string(element->NodeNameImpl()) + Attributes(element);
}

}  // namespace

std::string WriteMathMLTree(TMmlNode* root) {
  std::string out;
  // Pre-order with the path on the heap: (node, next child index, level).
  struct Step {
    TMmlNode* node;
    // This is -1 until the node's own line is written, then the index of the next child to visit.
    int next;
  };
  std::vector<Step> path{{root, -1}};
  while (!path.empty()) {
    Step& step = path.back();
    if (step.next < 0) {
      out += std::string(2 * (path.size() - 1), ' ') + Head(step.node) + "\n";
      step.next = 0;
    }
    auto* element = CheckedCast<TMmlElementNode>(step.node);
    // The index moves on before the push below, which may move the vector's storage and leave the
    // step reference dangling. A null child ends this node, as does a node that is no element.
    TMmlNode* child = element ? element->ChildAt(step.next++) : nullptr;
    if (!child) {
      path.pop_back();
      continue;
    }
    path.push_back({child, -1});
  }
  return out;
}

std::string BriefMathMLTree(TMmlNode* node) {
  if (!node) return "null";
  std::string out = Head(node);
  auto* element = CheckedCast<TMmlElementNode>(node);
  // A childless element gets no brackets, so mi stands alone instead of mi[].
  if (!element || element->ChildCount() == 0) return out;
  out += "[";
  for (int i = 0; i < element->ChildCount(); ++i) {
    if (i) out += ", ";
    out += BriefMathMLTree(element->ChildAt(i));
  }
  return out + "]";
}

std::vector<TFmtNode*> OutermostFormulas(TFmtNode* root) {
  std::vector<TFmtNode*> formulas;
  // Depth first in tree order, with an explicit stack: trees nest deep.
  std::vector<TFmtNode*> pending{root};
  while (!pending.empty()) {
    TFmtNode* node = pending.back();
    pending.pop_back();
    if (!node) continue;
    if (CheckedCast<TFmtMathNode>(node)) {
      formulas.push_back(node);
      // The walk does not go below a formula, which keeps the formulas nested in it out of the
      // list.
      continue;
    }
    std::vector<TFmtNode*> children;
    for (TFmtNode* child = node->NextChild(nullptr); child; child = node->NextChild(child)) children.push_back(child);
    // Pushed in reverse so that the first child is popped next: children a, b, c go on as c, b, a.
    pending.insert(pending.end(), children.rbegin(), children.rend());
  }
  return formulas;
}

std::string WriteFormulaAsMathML(TFmtNode* formula) {
  CString text("<math>");
  formula->WriteMathML(text, 0);
  text += "\n</math>\n";
  return text.str();
}

std::string WriteFormulasAsMathML(TFmtNode* root) {
  std::string out;
  for (TFmtNode* formula : OutermostFormulas(root)) out += WriteFormulaAsMathML(formula);
  return out;
}

std::string WriteIslandTrees(TFmtNode* root) {
  std::string out;
  for (TFmtNode* formula : OutermostFormulas(root))
    if (auto* island = CheckedCast<TFmtMmlNode>(formula)) out += WriteMathMLTree(island->GetMathMLRoot());
  return out;
}

}  // namespace qvtest
