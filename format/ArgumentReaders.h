// The readers every parse routine shares: one TeX argument as a node, an
// optional argument in brackets, raw text, numbers, dimensions, and the
// parsing of a whole text held in memory. Blanks before an argument are
// always skipped. Readers never fail: a missing argument at the end of the
// input gives an empty list (ReadArgument), null (the optional readers) or
// a default text ("0", the empty text); unexpected tokens are given back
// for the caller to read. Every node a reader answers belongs to the
// caller.
#pragma once

class IFmtDocument;
class TFmtCompoundNode;
class TFmtNode;
class TFmtSequenceNode;
class TFmtUnitNode;
class TTexTokenSource;

// One argument, parsed: a group's braces leave no group node behind (its
// single item, or a plain list of its items). Never null.
TFmtNode* ReadArgument(TTexTokenSource* source, int expand);
// The next token (with EXPAND, after macro expansion) as a node without
// parsing it (a run gives a character node of its first character and
// gives the rest back); an empty list at the end of input.
TFmtNode* ReadTokenAsNode(TTexTokenSource* source, int expand);
// «[...]»: braces inside are groups, so "]" in braces does not end it; an
// unbraced "[" does not nest. The node is marked as an optional argument.
// Null when no "[" follows (the token is given back).
TFmtNode* ReadOptionalArgument(TTexTokenSource* source, int expand);
// «{\name}»: a group holding one control word (IsControlWordName), blanks
// around it skipped; nothing after the "{" is expanded, so what is given
// back is what the text holds. Answers the interned name. Any other form answers null and
// gives back every token read, in order, for the next argument to read,
// except that with EMPTY_ALLOWED an empty group «{}» is taken and answers
// null too (a group that stands for no name).
const char* ReadNameGroup(TTexTokenSource* source, bool emptyAllowed);
// The raw text of one argument. A "}", or the end of the formula being
// read, is not taken: it is given back, a missing argument is reported and
// the text is " ", as at the end of input.
TFmtSequenceNode* ReadRawArgument(TTexTokenSource* source);
// The same with obey lines set while it reads: line ends become line feeds.
TFmtSequenceNode* ReadRawArgumentKeepingLines(TTexTokenSource* source);
// A file argument (a picture's, a clip's, a sound's): its raw text trimmed
// of blanks, interned. An empty one reports MESSAGE through the source and
// gives the name "EmptyFileName.bmp".
const char* ReadFileNameArgument(TTexTokenSource* source, unsigned message);
// The text a file argument is written with: the name an empty argument
// gives is written as an empty argument, a blank, which reads back to it;
// it is no name the document gave. (An empty group would take the blank
// after it when read as a raw argument.)
const char* FileNameArgumentText(const char* name);
// An optional "-" and the digits after it; the empty text at the end of
// input.
TFmtSequenceNode* ReadNumberStringArgument(TTexTokenSource* source);
// An argument read as a number: the digits of a word, each "-" in it
// flipping the sign; a single character's digit; 0 for anything else.
// Several digits need braces, since an unbraced run gives its first
// character. Saturates at the int range.
int ReadIntegerArgument(TTexTokenSource* source);
// A dimension, braced or not.
TFmtUnitNode* ReadDimension(TTexTokenSource* source);
// «[dimension]», or null when no "[" follows.
TFmtUnitNode* ReadOptionalDimension(TTexTokenSource* source);
// «[d1,d2,...]» as a list of unit nodes, or null when no "[" follows.
TFmtCompoundNode* ReadOptionalDimensionList(TTexTokenSource* source);

// Parses a text as document material ("INTERNAL STRING"): the single node
// it gives, or a list of them. Definitions the text makes go to the
// document's table when a document is given, else to the global table.
TFmtNode* ParseTeXString(const char* text, IFmtDocument* document);
// The same as mathematics ("MATH STRING"); without a document its
// definitions go to the global table.
TFmtNode* ParseMathString(const char* text, IFmtDocument* document = nullptr);
// True while texts read by ParseTeXString and ParseMathString nest as deep
// as they may: a further one reports the nesting error and gives an empty
// list.
bool StringParsesNestedTooDeep();
