// Primitives: control sequences that become nodes. A primitive is a name
// with a parse routine ("_PARSER_TEX"): when the reader meets the name, the
// routine receives the control-sequence node and the source and returns the
// node that stands in the tree. A signature command is a name with a string
// of argument letters ("_PARSER_TEX_PRIMITIVE"): the reader builds a
// generic argumented node and reads one argument per letter:
//   a  one argument, expanded            i  a number ("-" and digits)
//   m  a dimension                       o  an optional argument in brackets
//   p  a picture point (x,y)             r  raw text
// Any other letter is ignored.
//
// The registrations of start-up go to the global table. A document's own
// signature commands (\newQuorvexPrimitive) go to the document's table, so
// that they never change how another document reads.
#pragma once

#include <source_location>

class TFmtControlSequenceNode;
class TFmtNode;
class TTexTokenSource;

using TParseFunction = TFmtNode* (*)(TFmtControlSequenceNode* node, TTexTokenSource* source);

// A later registration of a name replaces an earlier one. Each records
// where it was made (CommandTable.h).
void RegisterPrimitive(const char* name, TParseFunction parse,
                       const std::source_location& where = std::source_location::current());
void RegisterPrimitiveSignature(const char* name, const char* letters,
                                const std::source_location& where = std::source_location::current());

// The parse routine (the signature) of a name in the source's scope: the
// document's table first, then the global one. Null when there is none.
TParseFunction FindParseFunction(const char* name, TTexTokenSource* source);
const char* FindSignature(const char* name, TTexTokenSource* source);

// A new generic argumented node named like the control-sequence node, with
// one argument per letter read from the source (none without letters).
TFmtNode* BuildSignatureNode(TFmtControlSequenceNode* node, const char* letters, TTexTokenSource* source);

// \newQuorvexPrimitive{name}{letters}: a generic node holding both texts; the
// name becomes a signature command of the document that reads it.
void RegisterNewQuorvexPrimitive();
