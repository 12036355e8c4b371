// The attribute table of MathML elements: for a few attributes of a few
// elements, the value an absent or unaccepted attribute reads as, and the
// values accepted. TMmlElementNode::getAttribute applies it.
#pragma once

// One row: the element it applies to (null: every element), the
// attribute, the default (null: none) and the accepted values (null:
// every value). Names are interned.
struct TMathMLAttributeRow {
  const char* element;
  const char* attribute;
  const char* defaultValue;
  const char* allowed;
};

// Builds the rows once per global symbol table (a start-up step; the
// reader and the node constructors make sure of it as well).
void InitMathMLAttributeTable();

// The first row for the element and the attribute (interned names); null
// when none applies.
const TMathMLAttributeRow* FindMarkupAttribute(const char* element, const char* attribute);

// Whether the value is one of the allowed values: a list of items each
// written between vertical bars ("|open|closed|"), where the item "*N*"
// accepts any string of decimal digits (the empty one too) and "*C*" any
// value. A value is compared with whole items, so the tail of an item or
// two items with their bar are not accepted. A null list or value passes.
bool IsAllowedAttributeValue(const char* allowed, const char* value);
