/*
 * Turns content MathML trees into live expressions, and those into display nodes. Normalize first
 * brings an element's children into the shape its name asks for, putting error elements where a
 * child is missing or does not fit. BuildMarkup then reads the children and builds an expression
 * whose head is a prefixed text such as "op:", "qop:" or "id:" and the element's name; MakeMarkup
 * returns it and MakeFmtNode makes the display from it. The builders count on the order of
 * children that Normalize leaves. Element names are compared as interned pointers, so
 * InitMathMLNames has to run before the name tables are read.
 */
#include "interactive/TMmlContentNodes.h"

#include <cstring>
#include <string>

#include "core/SymbolTable.h"
#include "core/XDocument.h"
#include "core/XType.h"
#include "format/TFmtCompoundNode.h"
#include "format/TFmtContentNode.h"
#include "format/TFmtSequenceNode.h"
#include "interactive/CLiveExpr.h"
#include "interactive/CLiveSymbol.h"
#include "interactive/TFmtEvalLinkNode.h"
#include "mathml/MathMLDisplay.h"
#include "mathml/MathMLNames.h"
#include "mathml/TMmlCharacterData.h"
#include "mathml/TMmlLayoutNodes.h"

IMPLEMENT_XTYPE(TMmlContentElement)
IMPLEMENT_XTYPE(TMmlContentToken)
IMPLEMENT_XTYPE(TMmlConstructorNode)
IMPLEMENT_XTYPE(TMmlFunctionNode)
IMPLEMENT_XTYPE(TMmlIntervalNode)
IMPLEMENT_XTYPE(TMmlDeclareNode)
IMPLEMENT_XTYPE(TMmlLambdaNode)
IMPLEMENT_XTYPE(TMmlAnnotationNode)
IMPLEMENT_XTYPE(TMmlSemanticsNode)
IMPLEMENT_XTYPE(TMmlApplyNode)
IMPLEMENT_XTYPE(TMmlOperatorNode)
IMPLEMENT_XTYPE(TMmlQualifierNode)
IMPLEMENT_XTYPE(TMmlCNumberNode)
IMPLEMENT_XTYPE(TMmlCIdNode)
IMPLEMENT_XTYPE(TMmlCSymbolNode)

namespace {

// The element names each class stands for, in registration order.
const char* const* const kConstructorNames[] = {&g_mmlList, &g_mmlMatrix, &g_mmlMatrixrow, &g_mmlSet, &g_mmlVector};
// The table holds the addresses of the name variables, not their values: InitMathMLNames runs
// first, and RegisterElementNames reads the names through the addresses after it.
const char* const* const kOperatorNames[] = {
    &g_mmlAbs,       &g_mmlAnd,         &g_mmlArccos,   &g_mmlArcsin,    &g_mmlArctan,    &g_mmlCompose,
    &g_mmlConjugate, &g_mmlCos,         &g_mmlCosh,     &g_mmlCot,       &g_mmlCoth,      &g_mmlCsc,
    &g_mmlCsch,      &g_mmlDeterminant, &g_mmlDiff,     &g_mmlDivide,    &g_mmlEq,        &g_mmlExists,
    &g_mmlExp,       &g_mmlFactorial,   &g_mmlForall,   &g_mmlGcd,       &g_mmlGeq,       &g_mmlGt,
    &g_mmlIdent,     &g_mmlImplies,     &g_mmlIn,       &g_mmlInt,       &g_mmlIntersect, &g_mmlInverse,
    &g_mmlLeq,       &g_mmlLimit,       &g_mmlLn,       &g_mmlLog,       &g_mmlLt,        &g_mmlMax,
    &g_mmlMean,      &g_mmlMedian,      &g_mmlMin,      &g_mmlMinus,     &g_mmlMode,      &g_mmlMoment,
    &g_mmlNeq,       &g_mmlNot,         &g_mmlNotin,    &g_mmlNotprsubset, &g_mmlNotsubset, &g_mmlOr,
    &g_mmlPartialdiff, &g_mmlPlus,      &g_mmlPower,    &g_mmlProduct,   &g_mmlPrsubset,  &g_mmlQuotient,
    &g_mmlRem,       &g_mmlRoot,        &g_mmlSdev,     &g_mmlSec,       &g_mmlSech,      &g_mmlSelect,
    &g_mmlSelector,  &g_mmlSetdiff,     &g_mmlSin,      &g_mmlSinh,      &g_mmlSubset,    &g_mmlSum,
    &g_mmlTan,       &g_mmlTanh,        &g_mmlTendsto,  &g_mmlTimes,     &g_mmlTranspose, &g_mmlUnion,
    &g_mmlVar,       &g_mmlVariance,    &g_mmlXor};
// A name added to or dropped from the operators stops the build until this count is changed with
// it.
static_assert(sizeof kOperatorNames / sizeof kOperatorNames[0] == 75);
const char* const* const kQualifierNames[] = {&g_mmlBvar,     &g_mmlCondition, &g_mmlDegree, &g_mmlLogbase,
                                              &g_mmlLowlimit, &g_mmlSep,       &g_mmlUplimit};

// The element name without a namespace prefix, interned.
const char* LocalName(TMmlNode* node) {
  const char* name = node ? node->NodeNameImpl() : nullptr;
  // A name without a prefix is returned as it stands; "m:apply" becomes the interned "apply".
  // Callers compare the result by pointer, which is why the part after the colon is interned
  // again.
  if (!name || !std::strchr(name, ':')) return name;
  return InternSymbol(LocalNameOf(name));
}

// A null node answers false, so callers pass on what ChildAt gives without testing it first. NAME
// has to be one of the interned names, as the comparison is by pointer.
bool IsNamed(TMmlNode* node, const char* name) { return node && CheckedCast<TMmlElementNode>(node) && LocalName(node) == name; }

bool IsQualifier(TMmlNode* node) { return CheckedCast<TMmlQualifierNode>(node) != nullptr; }

// Bound variables from the index on.
int CountBvars(TMmlElementNode* element, int from) {
  // The count is also the offset of the next child to test, so the run ends at the first child
  // that is no bvar. With bvar, bvar, condition, bvar from 0 the answer is 2.
  int count = 0;
  while (IsNamed(element->ChildAt(from + count), g_mmlBvar)) ++count;
  return count;
}

// The "<null/>" error element a repair puts where a child is missing. One
// that stands where a bound variable belongs marks that place already: a
// tree repaired once and read again (written back, copied) is not repaired
// a second time.
bool IsNullPlaceholder(TMmlNode* node) {
  // The shape must fit at each level: an error element with a single text child that holds a
  // single piece of character data. A level that does not fit gives null, and the null passes
  // through to the final answer false.
  auto* error = CheckedCast<TMmlErrorNode>(node);
  auto* text = error && error->ChildCount() == 1 ? CheckedCast<TMmlTextNode>(error->ChildAt(0)) : nullptr;
  auto* data = text && text->ChildCount() == 1 ? CheckedCast<TMmlPCDataNode>(text->ChildAt(0)) : nullptr;
  return data && std::strcmp(data->getData(), "<null/>") == 0;
}

// Replaces the last child, when it is a qualifier, by "<invalid arg/>",
// which keeps it for the write-back.
void ReplaceQualifierAtEnd(TMmlElementNode* element) {
  // The test for no children comes first, since the index of the last child would be -1 without
  // it.
  if (element->ChildCount() == 0 || !IsQualifier(element->ChildAt(element->ChildCount() - 1))) return;
  // The qualifier leaves the element before the error element receives it, so it never hangs in
  // two places; the number of children stays the same.
  TMmlNode* qualifier = element->TakeLastChild();
  element->AddChild(MakeReplacingErrorElement("<invalid arg/>", qualifier));
}

// The child at the index is taken out and the error element, which keeps
// it, put first.
void ReplaceWithErrorFirst(TMmlElementNode* element, int index, const char* text) {
  TMmlNode* child = element->ChildAt(index);
  // With a child at the index the number of children stays the same. With none, the error element
  // is made with null and the element grows by one.
  if (child) element->TakeChild(child);
  element->PrependChild(MakeReplacingErrorElement(text, child));
}

// ----- Expressions -----

// Expressions and their symbols belong to the document the content is
// read or shown for (GetMathMLDocument): its tables show them, and what
// they name is made in its scope.
CLiveExpr* Empty() { return new CLiveExpr(GetMathMLDocument()); }

CLiveExpr* Atom(const std::string& text) { return MakeLiveAtom(text.c_str(), GetMathMLDocument()); }

// The head text becomes an atom in the operator's place; the arguments are added by the caller, in
// the order they are to appear.
CLiveExpr* NewExpression(const std::string& head) {
  CLiveExpr* expression = Empty();
  expression->SetOperator(Atom(head));
  return expression;
}

// Takes over CONTENT: what is no expression is deleted and an empty expression returned instead,
// so callers never have to test for null.
CLiveExpr* AsExpression(CLiveContent* content) {
  if (content && content->IsExpression()) return static_cast<CLiveExpr*>(content);
  delete content;
  return Empty();
}

// The markup of a child, one level down ("<null/>" for none).
CLiveExpr* MarkupOf(TMmlNode* child, TMmlNode* owner) { return AsExpression(MakeChildMarkup(child, owner)); }

// The markup of the first child; an empty expression when there is none
// (an element emptied after reading).
CLiveExpr* MarkupOfFirst(TMmlElementNode* element) {
  TMmlNode* first = element->ChildAt(0);
  return first ? MarkupOf(first, element) : Empty();
}

// Covers the children from FROM up to but not including TO. An empty or reversed range adds
// nothing: a lambda without children asks for 0 to -1.
void AddChildMarkups(CLiveExpr* expression, TMmlElementNode* element, int from, int to) {
  for (int i = from; i < to; ++i) expression->AddArgument(MarkupOf(element->ChildAt(i), element));
}

void AddChildMarkups(CLiveExpr* expression, TMmlElementNode* element, int from) {
  AddChildMarkups(expression, element, from, element->ChildCount());
}

// A "plus" element gives "op:plus". The node must have a name, since a null pointer cannot be
// appended to a string.
std::string OperatorHead(TMmlNode* node) { return std::string("op:") + LocalName(node); }

// The count tells forms of one operator apart by their number of arguments: "max" with 2 gives
// "qop:max2", while a count below 1 leaves "qop:max".
std::string QualifiedHead(TMmlNode* node, int count) {
  std::string head = std::string("qop:") + LocalName(node);
  if (count >= 1) head += std::to_string(count);
  return head;
}

// A value the attribute table accepts (its default otherwise); null or
// empty for none.
const char* AttributeOf(TMmlElementNode* element, const char* name) {
  // An empty value is answered as null too, so callers choose their own default with a single
  // test.
  const char* value = element->GetAttributeValue(name);
  return value && *value ? value : nullptr;
}

// Wraps a finished display node in an expression headed "internal", so that it can stand as an
// argument among live expressions. A null display is replaced by an empty compound node.
CLiveContent* InternalMarkup(TFmtNode* display, TMmlNode*) {
  CLiveExpr* expression = NewExpression("internal");
  expression->SetDisplayNode(display ? display : new TFmtCompoundNode);
  return expression;
}

TFmtNode* ContentDisplay(CLiveExpr* expression) { return expression->CreateContentNode(TRUE); }

// The factory of the classes that serve several element names: it passes the name on to the
// constructor, as the class alone does not tell which element is meant.
template <class T>
XObject* CreateNamed(const void* name) {
  return new T(static_cast<const char*>(name));
}

template <class T>
void DescribeContentClass(XType& t, const char* className, const char* nodeName, XType* base,
                          XType::CreateFunction create = nullptr) {
  // A class of its own factory takes its element's name.
  const XType::TNamedArgument argument = create ? XType::kTakesName : XType::kNoArgument;
  // The default factory is filled in after ARGUMENT was chosen, as that choice rests on CREATE
  // still being null. The other way round, all these classes would be marked as taking a name.
  if (!create) create = &XType::CreateObject<T>;
  t.Describe({className, nodeName, QV_DOM_ELEMENT_NODE, &g_atomMathML, base, create, &xdom::ToOwnInterface<T>,
              &xdom::FromOwnInterface, argument});
}

template <size_t N>
void RegisterElementNames(XType& t, const char* const* const (&names)[N]) {
  // The names are set up before the loop reads them through their addresses. The array's length
  // comes from its type, so a longer table needs no change here.
  InitMathMLNames();
  for (const char* const* name : names) t.RegisterName(*name);
}

}  // namespace

// ----- Class records -----

void TMmlContentElement::RegisterType(XType& t) {
  DescribeContentClass<TMmlContentElement>(t, "TMmlContentElement", "#content-element", &TMmlElementNode::classType);
}
void TMmlContentToken::RegisterType(XType& t) {
  DescribeContentClass<TMmlContentToken>(t, "TMmlContentToken", "#content-token", &TMmlTokenNode::classType);
}
void TMmlConstructorNode::RegisterType(XType& t) {
  // The node name "#constructor" is that of the class; the elements it serves are registered by
  // name below, and its factory is handed the one that was met.
  DescribeContentClass<TMmlConstructorNode>(t, "TMmlConstructorNode", "#constructor",
                                            &TMmlContentElement::classType, &CreateNamed<TMmlConstructorNode>);
  RegisterElementNames(t, kConstructorNames);
}
void TMmlFunctionNode::RegisterType(XType& t) {
  DescribeContentClass<TMmlFunctionNode>(t, "TMmlFunctionNode", "fn", &TMmlContentElement::classType);
}
void TMmlIntervalNode::RegisterType(XType& t) {
  DescribeContentClass<TMmlIntervalNode>(t, "TMmlIntervalNode", "interval", &TMmlContentElement::classType);
}
void TMmlDeclareNode::RegisterType(XType& t) {
  DescribeContentClass<TMmlDeclareNode>(t, "TMmlDeclareNode", "declare", &TMmlContentElement::classType);
}
void TMmlLambdaNode::RegisterType(XType& t) {
  DescribeContentClass<TMmlLambdaNode>(t, "TMmlLambdaNode", "lambda", &TMmlContentElement::classType);
}
void TMmlAnnotationNode::RegisterType(XType& t) {
  DescribeContentClass<TMmlAnnotationNode>(t, "TMmlAnnotationNode", "annotation", &TMmlContentToken::classType);
  // The name registered next is read from a variable, so the names must be set up first. Both
  // annotation elements then share this class.
  InitMathMLNames();
  t.RegisterName(g_mmlAnnotationXml);
}
void TMmlSemanticsNode::RegisterType(XType& t) {
  // The base is the plain element class, not the content element, so this class brings its own
  // MakeFmtNode and does not go through BuildMarkup.
  DescribeContentClass<TMmlSemanticsNode>(t, "TMmlSemanticsNode", "semantics", &TMmlElementNode::classType);
}
void TMmlApplyNode::RegisterType(XType& t) {
  DescribeContentClass<TMmlApplyNode>(t, "TMmlApplyNode", "apply", &TMmlContentElement::classType);
  // The names must be set up before g_mmlReln is read. As reln shares the class of apply,
  // Normalize tells the two apart by name.
  InitMathMLNames();
  t.RegisterName(g_mmlReln);
}
void TMmlOperatorNode::RegisterType(XType& t) {
  DescribeContentClass<TMmlOperatorNode>(t, "TMmlOperatorNode", "#operator", &TMmlContentElement::classType,
                                         &CreateNamed<TMmlOperatorNode>);
  RegisterElementNames(t, kOperatorNames);
}
void TMmlQualifierNode::RegisterType(XType& t) {
  DescribeContentClass<TMmlQualifierNode>(t, "TMmlQualifierNode", "#qualifier", &TMmlContentElement::classType);
  RegisterElementNames(t, kQualifierNames);
}
void TMmlCNumberNode::RegisterType(XType& t) {
  DescribeContentClass<TMmlCNumberNode>(t, "TMmlCNumberNode", "cn", &TMmlContentToken::classType);
}
void TMmlCIdNode::RegisterType(XType& t) {
  DescribeContentClass<TMmlCIdNode>(t, "TMmlCIdNode", "ci", &TMmlContentToken::classType);
}
void TMmlCSymbolNode::RegisterType(XType& t) {
  DescribeContentClass<TMmlCSymbolNode>(t, "TMmlCSymbolNode", "csymbol", &TMmlContentToken::classType);
}

// ----- Displays -----

TFmtNode* TMmlContentElement::MakeFmtNode() { return ContentDisplay(BuildMarkup()); }
// Markup and display both come from BuildMarkup, so a derived class overrides that one method to
// change the two together.
CLiveContent* TMmlContentElement::MakeMarkup() { return BuildMarkup(); }
CLiveExpr* TMmlContentElement::BuildMarkup() { return Empty(); }

TFmtNode* TMmlContentToken::MakeFmtNode() { return ContentDisplay(BuildMarkup()); }
CLiveContent* TMmlContentToken::MakeMarkup() { return BuildMarkup(); }
CLiveExpr* TMmlContentToken::BuildMarkup() { return Empty(); }

// ----- Constructors -----

void TMmlConstructorNode::Normalize() {
  // The children are repaired before this element looks at them, so the tests below see their
  // final form.
  NormalizeChildren();
  const char* name = LocalName(this);
  // Matrices, rows and vectors keep their children as written; the bound variable form is checked
  // for sets and lists alone.
  if (name != g_mmlSet && name != g_mmlList) return;
  int count = CountBvars(this, 0);
  if (IsNamed(ChildAt(count), g_mmlCondition)) ++count;
  // After the bound variables and the condition exactly one child may follow. With bvar, bvar,
  // condition the count is 3 and the arity 4. A count of 0 is a plain enumeration, whose length
  // stays free.
  if (count > 0) ForceArity(count + 1);
  ReplaceQualifierAtEnd(this);
}

CLiveExpr* TMmlConstructorNode::BuildMarkup() {
  // Without a leading qualifier the children are the members themselves, and all of them become
  // arguments.
  if (!IsQualifier(ChildAt(0))) {
    CLiveExpr* expression = NewExpression(OperatorHead(this));
    AddChildMarkups(expression, this, 0);
    return expression;
  }
  // Bound variables are neither counted nor passed on. A set of bvar, condition and body has 3 - 1
  // = 2 parts left and becomes "qop:set2" with the condition and the body.
  const int bvars = CountBvars(this, 0);
  CLiveExpr* expression = NewExpression(QualifiedHead(this, ChildCount() - bvars));
  AddChildMarkups(expression, this, bvars);
  return expression;
}

CLiveExpr* TMmlFunctionNode::BuildMarkup() { return MarkupOfFirst(this); }

CLiveExpr* TMmlIntervalNode::BuildMarkup() {
  // An interval with a single child is shown as that child, without brackets of its own.
  if (ChildCount() == 1) return MarkupOf(ChildAt(0), this);
  const char* closure = AttributeOf(this, g_mmlClosure);
  CLiveExpr* expression = NewExpression(std::string("interval:") + (closure ? closure : "closed"));
  AddChildMarkups(expression, this, 0);
  return expression;
}

// Builds from the inside out: the first child, wrapped in "declare" when there is a type, then in
// "define" when there is a value. With both, the result is define(declare(name, type), value).
CLiveExpr* TMmlDeclareNode::BuildMarkup() {
  CLiveExpr* declared = MarkupOfFirst(this);
  if (const char* type = AttributeOf(this, g_mmlType)) {
    CLiveExpr* typed = NewExpression("declare");
    typed->AddArgument(declared);
    typed->AddArgument(Atom(type));
    declared = typed;
  }
  // The "define" form is made for exactly two children; with any other number the declared part
  // stands alone.
  if (ChildCount() != 2) return declared;
  CLiveExpr* definition = NewExpression("define");
  definition->AddArgument(declared);
  definition->AddArgument(MarkupOf(ChildAt(1), this));
  return definition;
}

void TMmlLambdaNode::Normalize() {
  NormalizeChildren();
  // The leading bound variables and one body: two bvars give an arity of 3, none gives 1.
  ForceArity(1 + CountBvars(this, 0));
}

CLiveExpr* TMmlLambdaNode::BuildMarkup() {
  CLiveExpr* expression = NewExpression(OperatorHead(this));
  CLiveExpr* bvars = NewExpression("bvars");
  const int count = ChildCount();
  // The last child is the body and those before it go into the "bvars" list. With no children the
  // list stays empty and the body becomes "<null/>" through the null passed below.
  AddChildMarkups(bvars, this, 0, count - 1);
  expression->AddArgument(bvars);
  expression->AddArgument(MarkupOf(count > 0 ? ChildAt(count - 1) : nullptr, this));
  return expression;
}

const char* TMmlAnnotationNode::GetText() {
  // Null when the annotation is empty or begins with something other than character data, such as
  // an element; the semantics node then passes it over.
  auto* data = CheckedCast<TMmlPCDataNode>(ChildAt(0));
  return data ? data->getData() : nullptr;
}

// An annotation adds nothing to the expression; the semantics node reads its text directly.
CLiveExpr* TMmlAnnotationNode::BuildMarkup() { return Empty(); }

TFmtNode* TMmlSemanticsNode::MakeFmtNode() {
  // The first child is what the reader sees in either case; an annotation can only put a link
  // around it.
  TFmtNode* shown = ChildCount() > 0 ? MakeChildFmtAt(this, 0) : new TFmtCompoundNode;
  const int count = ChildCount();
  for (int i = 1; i < count; ++i) {
    auto* annotation = CheckedCast<TMmlAnnotationNode>(ChildAt(i));
    if (!annotation) continue;
    const char* encoding = annotation->GetAttributeValue(g_mmlEncoding);
    const char* text = annotation->GetText();
    // The encoding must match exactly, including case. Annotations that fail a test are skipped,
    // and the first that passes them all ends the search.
    if (!encoding || std::strcmp(encoding, "Maple") != 0 || !text) continue;
    // An ordinary evaluation link: the engine sees the command only when
    // the reader activates the link, under the same permission and add-in
    // rules as every other evaluation link.
    return new TFmtEvalLinkNode("a MathML Maple command semantics node", new TFmtSequenceNode("application/maple"),
                                text, shown);
  }
  return shown;
}

// ----- Operators, qualifiers, tokens -----

void TMmlOperatorNode::Normalize() {
  NormalizeChildren();
  ForceArity(0);
}

// An operator standing by itself, as in an argument, gets "id:"; as the head of an apply it gets
// "op:" there. A lone "sin" is thus "id:sin".
CLiveExpr* TMmlOperatorNode::BuildMarkup() { return NewExpression(std::string("id:") + LocalName(this)); }

void TMmlQualifierNode::Normalize() {
  NormalizeChildren();
  const char* name = LocalName(this);
  if (name == g_mmlSep) {
    ForceArity(0);
  } else if (name == g_mmlBvar) {
    // An empty bvar receives its error element and is finished: there is no second child whose
    // place could be checked.
    if (ChildCount() == 0) {
      PrependChild(MakeMissingChildErrorElement("<invalid bound variable/>"));
      return;
    }
    if (!CheckedCast<TMmlCIdNode>(ChildAt(0))) ReplaceWithErrorFirst(this, 0, "<invalid bound variable/>");
    if (ChildCount() >= 2) {
      // A bvar has at most a variable and a degree. Once the arity is forced to 2, a second child
      // that is no degree is the last one, so TakeLastChild takes the right node.
      ForceArity(2);
      if (!IsNamed(ChildAt(1), g_mmlDegree)) {
        TMmlNode* other = TakeLastChild();
        AddChild(MakeReplacingErrorElement("<invalid degree/>", other));
      }
    }
  } else if (name == g_mmlCondition) {
    ForceArity(1);
    TMmlNode* child = ChildAt(0);
    // A reln fits as well, since it is an object of the apply class.
    const bool fits = CheckedCast<TMmlApplyNode>(child) || IsNamed(child, g_mmlSet);
    if (!fits) ReplaceWithErrorFirst(this, 0, "<invalid condition/>");
  } else {
    ForceArity(1);
  }
}

// Only the first child counts here; the degree of a bvar is picked up by BuildQualifiedForm, which
// reads the qualifier's children itself.
CLiveExpr* TMmlQualifierNode::BuildMarkup() { return MarkupOfFirst(this); }

CLiveExpr* TMmlCNumberNode::BuildMarkup() {
  const char* type = AttributeOf(this, g_mmlType);
  CLiveExpr* number = NewExpression(std::string("cn:") + (type ? type : "real"));
  const int count = ChildCount();
  // The sep elements are qualifiers and are left out, so they merely divide the arguments: a
  // rational 3, sep, 4 becomes "cn:rational" with 3 and 4.
  for (int i = 0; i < count; ++i)
    if (!IsQualifier(ChildAt(i))) number->AddArgument(MarkupOf(ChildAt(i), this));
  const char* base = AttributeOf(this, g_mmlBase);
  if (!base) return number;
  // The number goes inside a "base" expression as its first argument, with the base as the second.
  CLiveExpr* based = NewExpression("base");
  based->AddArgument(number);
  based->AddArgument(Atom(base));
  return based;
}

CLiveExpr* TMmlCIdNode::BuildMarkup() {
  const char* type = AttributeOf(this, g_mmlType);
  // An identifier without a type and with one child needs no wrapping and stands for that child.
  // The fallback "real" below is therefore reached only when the number of children is not 1.
  if (!type && ChildCount() == 1) return MarkupOf(ChildAt(0), this);
  CLiveExpr* identifier = NewExpression(std::string("ci:") + (type ? type : "real"));
  AddChildMarkups(identifier, this, 0);
  return identifier;
}

CLiveExpr* TMmlCSymbolNode::BuildMarkup() {
  CLiveExpr* symbol = NewExpression("csymbol");
  AddChildMarkups(symbol, this, 0);
  return symbol;
}

// ----- apply and reln -----

namespace {

// What the current markup table of the document says of an operator:
// whether it describes it at all (a symbol with a range), and its domain,
// range and arity.
struct OperatorSignature {
  // The defaults serve heads that are no operators. A range of "_" is what an apply expects, and a
  // domain of "_" with arity -1 matches none of the rules on arguments, so a function head may
  // take any number of them.
  bool described = false;
  CString domain = "_";
  CString range = "_";
  int arity = -1;
};

OperatorSignature SignatureOf(TMmlNode* head) {
  OperatorSignature signature;
  if (!CheckedCast<TMmlOperatorNode>(head)) return signature;
  CLiveSymbol* symbol = FindLiveSymbol(LocalName(head), nullptr, GetMathMLDocument());
  if (!symbol) return signature;
  CString range = symbol->GetRange();
  // A symbol without a range counts as not described, and its domain and arity are not read.
  if (range.IsEmpty()) return signature;
  signature.described = true;
  signature.domain = symbol->GetDomain();
  signature.range = range;
  signature.arity = symbol->GetArity();
  return signature;
}

// Compares pointers, not text, so the name and the candidates must all be interned.
bool IsOneOf(const char* name, std::initializer_list<const char*> names) {
  for (const char* candidate : names)
    if (name == candidate) return true;
  return false;
}

}  // namespace

namespace {

// A head an apply takes as a function: fn, a csymbol, or a ci that says
// it is a function (type "function", MathML 2's name, or "fn").
bool IsFunctionHead(TMmlNode* head) {
  if (CheckedCast<TMmlFunctionNode>(head) || CheckedCast<TMmlCSymbolNode>(head)) return true;
  auto* identifier = CheckedCast<TMmlCIdNode>(head);
  const char* type = identifier ? AttributeOf(identifier, g_mmlType) : nullptr;
  // A ci without one of these types is no function head, and an apply that begins with it has it
  // replaced by "<invalid op/>".
  return type && (std::strcmp(type, "function") == 0 || std::strcmp(type, "fn") == 0);
}

}  // namespace

// N counts the places of the head and its qualifiers. Above 1, exactly one operand must follow: an
// integral with bvar, lowlimit and uplimit has N = 4 and arity 5. At 1 there are no qualifiers and
// the number of operands stays free.
void TMmlApplyNode::ForceQualifiedArity(int n) {
  if (n > 1) ForceArity(n + 1);
  ReplaceQualifierAtEnd(this);
}

void TMmlApplyNode::Normalize() {
  NormalizeChildren();
  if (ChildCount() == 0) {
    AddChild(MakeMissingChildErrorElement("<null/>"));
    return;
  }
  const bool reln = LocalName(this) == g_mmlReln;
  TMmlNode* head = ChildAt(0);
  const bool isOperator = CheckedCast<TMmlOperatorNode>(head) != nullptr;
  // Operators, lambdas and nested applies fit both elements, while function heads fit an apply but
  // not a reln.
  const bool headFits = isOperator || (!reln && IsFunctionHead(head)) ||
                        CheckedCast<TMmlLambdaNode>(head) || IsNamed(head, g_mmlApply);
  if (!headFits) {
    ReplaceWithErrorFirst(this, 0, "<invalid op/>");
    return;
  }
  // An operator the table does not describe (no symbol, or one without a
  // range: no table was loaded, or the table leaves it open) is taken as
  // written: neither checked nor cut to an arity its empty signature would
  // give.
  const OperatorSignature signature = SignatureOf(head);
  if (isOperator && !signature.described) return;
  // The range keeps the two elements apart: an operator the table calls a "Relation" belongs in a
  // reln, one with "_" in an apply. In the wrong element it is kept inside the error element.
  if (signature.range != (reln ? "Relation" : "_")) {
    ReplaceWithErrorFirst(this, 0, "<invalid op/>");
    return;
  }
  // The domain is asked before the arity, so an operator with qualifiers follows its own rule
  // whatever arity it has. The head is a child too, hence 2 children for arity 1 and 3 for arity
  // 2; other arities are not enforced.
  if (signature.domain == "Qualifiers") {
    ApplyQualifierRule(LocalName(head));
  } else if (signature.arity == 1) {
    ForceArity(2);
  } else if (signature.arity == 2) {
    ForceArity(3);
  }
}

void TMmlApplyNode::ApplyQualifierRule(const char* name) {
  // A "<null/>" where the first qualifier belongs, unless one stands there.
  auto insertNull = [this] {
    if (!IsNullPlaceholder(ChildAt(1))) InsertChild(ChildAt(1), MakeMissingChildErrorElement("<null/>"));
  };
  // Leading bound variables; with none, a "<null/>" takes their place when
  // the operator needs one. Answers the count of places they take.
  auto boundPlaces = [&](bool needsOne) {
    const int bvars = CountBvars(this, 1);
    if (bvars > 0 || !needsOne) return bvars;
    insertNull();
    // The "<null/>" takes up one place, just as a single bound variable would, so the arity still
    // comes out right.
    return 1;
  };
  if (IsOneOf(name, {g_mmlMax, g_mmlMin, g_mmlForall, g_mmlExists})) {
    // Quantifiers must bind a variable, max and min need not. For forall with bvar, condition and
    // body, places is 1, n is 3 and the arity 4.
    const int places = boundPlaces(name == g_mmlForall || name == g_mmlExists);
    int n = 1 + places;
    if (IsNamed(ChildAt(1 + places), g_mmlCondition)) ++n;
    ForceQualifiedArity(n);
  } else if (name == g_mmlRoot || name == g_mmlLog) {
    // With its degree or base in second place the operator takes exactly one operand, 3 children
    // in all; without it the number is left as written.
    ForceQualifiedArity(IsNamed(ChildAt(1), name == g_mmlRoot ? g_mmlDegree : g_mmlLogbase) ? 2 : 1);
  } else if (name == g_mmlDiff) {
    // One bound variable and no more: the arity is 3, for the head, the variable and the function.
    // A partialdiff below takes as many variables as stand there.
    if (!IsNamed(ChildAt(1), g_mmlBvar)) insertNull();
    ForceQualifiedArity(2);
  } else if (name == g_mmlPartialdiff) {
    ForceQualifiedArity(1 + boundPlaces(true));
  } else if (IsOneOf(name, {g_mmlInt, g_mmlSum, g_mmlProduct})) {
    const int bvars = CountBvars(this, 1);
    int n = 1 + bvars;
    TMmlNode* other = ChildAt(1 + bvars);
    // The limits count only as a pair in this order. A lowlimit without its uplimit takes no
    // place, so it falls where the operand belongs.
    if (IsNamed(other, g_mmlLowlimit) && IsNamed(ChildAt(2 + bvars), g_mmlUplimit))
      n += 2;
    else if (IsNamed(other, g_mmlInterval) || IsNamed(other, g_mmlCondition))
      n += 1;
    ForceQualifiedArity(n);
  } else if (name == g_mmlLimit) {
    const int places = boundPlaces(true);
    int n = 1 + places;
    TMmlNode* other = ChildAt(1 + places);
    if (IsNamed(other, g_mmlLowlimit) || IsNamed(other, g_mmlCondition)) ++n;
    ForceQualifiedArity(n);
  } else if (name == g_mmlMoment) {
    // N is the index where the operand should stand. A further qualifier there is cut off with all
    // that follows, and an error element takes its place.
    const int n = IsNamed(ChildAt(1), g_mmlDegree) ? 2 : 1;
    if (IsQualifier(ChildAt(n))) {
      ForceArity(n);
      AddChild(MakeErrorElement("<invalid arg/>"));
    }
  }
}

// Gives the form for operators whose arguments begin with a qualifier, or null for a name in none
// of the groups, which sends BuildMarkup on to the plain form.
CLiveExpr* TMmlApplyNode::BuildQualifiedForm(TMmlElementNode* head) {
  const char* name = LocalName(head);
  const int count = ChildCount();
  const int bvars = CountBvars(this, 1);
  auto boundVariables = [&] {
    CLiveExpr* list = NewExpression("bvars");
    AddChildMarkups(list, this, 1, 1 + bvars);
    return list;
  };
  if (IsOneOf(name, {g_mmlMax, g_mmlMin, g_mmlForall, g_mmlExists})) {
    // COUNT includes the head, whose share the "bvars" list takes up, so the number in the name
    // equals the number of arguments. Forall with one bvar, a condition and a body gives 4 - 1 =
    // 3, "qop:forall3".
    CLiveExpr* expression = NewExpression(QualifiedHead(head, count - bvars));
    expression->AddArgument(boundVariables());
    AddChildMarkups(expression, this, 1 + bvars);
    return expression;
  }
  if (IsOneOf(name, {g_mmlRoot, g_mmlLog, g_mmlMoment})) {
    CLiveExpr* expression = NewExpression(QualifiedHead(head, count - 1));
    AddChildMarkups(expression, this, 1);
    return expression;
  }
  if (name == g_mmlDiff || name == g_mmlPartialdiff) {
    // One level per qualifier, each the last argument of the one before;
    // the first other child goes into the innermost.
    CLiveExpr* outermost = nullptr;
    CLiveExpr* innermost = nullptr;
    int i = 1;
    for (; i < count && IsQualifier(ChildAt(i)); ++i) {
      auto* qualifier = static_cast<TMmlElementNode*>(ChildAt(i));
      // The extra 1 is for the next level or the function. A partialdiff of f by x and by y with a
      // degree becomes partialdiff2(x, partialdiff3(y, degree, f)).
      CLiveExpr* level = NewExpression(QualifiedHead(head, qualifier->ChildCount() + 1));
      AddChildMarkups(level, qualifier, 0);
      if (innermost)
        innermost->AddArgument(level);
      else
        outermost = level;
      innermost = level;
    }
    // INNERMOST is set by now, as BuildMarkup calls here only when child 1 is a qualifier and the
    // loop has run at least once. When no child is left, the argument is "<null/>".
    innermost->AddArgument(MarkupOf(ChildAt(i), this));
    return outermost;
  }
  if (IsOneOf(name, {g_mmlInt, g_mmlSum, g_mmlProduct, g_mmlLimit})) {
    int k = count - bvars;
    const bool condition = IsNamed(ChildAt(1 + bvars), g_mmlCondition);
    // A condition stands in for the list of bound variables, which is then left out and not
    // counted. Bvar, lowlimit, uplimit and body give "qop:int4"; bvar, condition and body give
    // "qop:int2".
    if (condition) --k;
    CLiveExpr* expression = NewExpression(QualifiedHead(head, k));
    if (!condition) expression->AddArgument(boundVariables());
    AddChildMarkups(expression, this, 1 + bvars);
    return expression;
  }
  return nullptr;
}

CLiveExpr* TMmlApplyNode::BuildMarkup() {
  TMmlNode* head = ChildAt(0);
  if (!head) return Empty();
  auto* op = CheckedCast<TMmlOperatorNode>(head);
  // Limits with a direction: only a type the document gave chooses the
  // form (every element answers the table's default type).
  if (op && LocalName(op) == g_mmlTendsto && op->getAttributeNode(g_mmlType)) {
    // The type goes into the head around the limit point: "below" gives op:tendsto(x,
    // tendsto:below(a)). The fallback "above" serves an attribute that is there but yields no
    // value.
    const char* type = AttributeOf(op, g_mmlType);
    CLiveExpr* expression = NewExpression(OperatorHead(op));
    expression->AddArgument(MarkupOf(ChildAt(1), this));
    CLiveExpr* direction = NewExpression(std::string("tendsto:") + (type ? type : "above"));
    direction->AddArgument(MarkupOf(ChildAt(2), this));
    expression->AddArgument(direction);
    return expression;
  }
  if (op && IsQualifier(ChildAt(1)))
    if (CLiveExpr* qualified = BuildQualifiedForm(op)) return qualified;
  CLiveExpr* expression = Empty();
  // A head that is no operator is put in whole as the expression's operator, so a lambda or a
  // nested apply can itself be applied to arguments.
  expression->SetOperator(op ? Atom(OperatorHead(op)) : MarkupOf(head, this));
  AddChildMarkups(expression, this, 1);
  return expression;
}

// ----- Registration -----

void RegisterContentMathMLClasses() {
  RegisterTypes({&TMmlContentElement::classType, &TMmlContentToken::classType, &TMmlConstructorNode::classType,
                 &TMmlFunctionNode::classType, &TMmlIntervalNode::classType, &TMmlDeclareNode::classType,
                 &TMmlLambdaNode::classType, &TMmlAnnotationNode::classType, &TMmlSemanticsNode::classType,
                 &TMmlApplyNode::classType, &TMmlOperatorNode::classType, &TMmlQualifierNode::classType,
                 &TMmlCNumberNode::classType, &TMmlCIdNode::classType, &TMmlCSymbolNode::classType});
}

// From this call on, the markup routine of the display side is InternalMarkup, which lets a part
// that has only a display node take its place in an expression.
void InstallContentMathMLMarkup() { SetDisplayMarkupRoutine(&InternalMarkup); }
