// The MathML vocabulary: the element and attribute names the MathML code
// compares by identity, interned once into process-wide variables.
#pragma once

// X(variable, text) for each of the 154 names, in their fixed order.
#define QV_MATHML_NAMES(X) \
  /* content attributes (9) */ \
  X(g_mmlBase, "base") \
  X(g_mmlClosure, "closure") \
  X(g_mmlDefinitionURL, "definitionURL") \
  X(g_mmlEncoding, "encoding") \
  X(g_mmlNargs, "nargs") \
  X(g_mmlOccurrence, "occurrence") \
  X(g_mmlOrder, "order") \
  X(g_mmlScope, "scope") \
  X(g_mmlType, "type") \
  /* common attributes (4) */ \
  X(g_mmlClass, "class") \
  X(g_mmlStyle, "style") \
  X(g_mmlId, "id") \
  X(g_mmlOther, "other") \
  /* presentation attributes (12) */ \
  X(g_mmlActiontype, "actiontype") \
  X(g_mmlClose, "close") \
  X(g_mmlColumnspan, "columnspan") \
  X(g_mmlDepth, "depth") \
  X(g_mmlForm, "form") \
  X(g_mmlHeight, "height") \
  X(g_mmlLinethickness, "linethickness") \
  X(g_mmlLquote, "lquote") \
  X(g_mmlOpen, "open") \
  X(g_mmlRowspan, "rowspan") \
  X(g_mmlRquote, "rquote") \
  X(g_mmlWidth, "width") \
  /* presentation elements (31) */ \
  X(g_mmlMath, "math") \
  X(g_mmlMaction, "maction") \
  X(g_mmlMaligngroup, "maligngroup") \
  X(g_mmlMalignmark, "malignmark") \
  X(g_mmlMerror, "merror") \
  X(g_mmlMfenced, "mfenced") \
  X(g_mmlMfrac, "mfrac") \
  X(g_mmlMi, "mi") \
  X(g_mmlMmultiscripts, "mmultiscripts") \
  X(g_mmlMn, "mn") \
  X(g_mmlMo, "mo") \
  X(g_mmlMover, "mover") \
  X(g_mmlMpadded, "mpadded") \
  X(g_mmlMphantom, "mphantom") \
  X(g_mmlMprescripts, "mprescripts") \
  X(g_mmlMroot, "mroot") \
  X(g_mmlMrow, "mrow") \
  X(g_mmlMs, "ms") \
  X(g_mmlMspace, "mspace") \
  X(g_mmlMsqrt, "msqrt") \
  X(g_mmlMstyle, "mstyle") \
  X(g_mmlMsub, "msub") \
  X(g_mmlMsubsup, "msubsup") \
  X(g_mmlMsup, "msup") \
  X(g_mmlMtable, "mtable") \
  X(g_mmlMtd, "mtd") \
  X(g_mmlMtext, "mtext") \
  X(g_mmlMtr, "mtr") \
  X(g_mmlMunder, "munder") \
  X(g_mmlMunderover, "munderover") \
  X(g_mmlNone, "none") \
  /* content elements and operators (98) */ \
  X(g_mmlAbs, "abs") \
  X(g_mmlAnd, "and") \
  X(g_mmlAnnotation, "annotation") \
  X(g_mmlAnnotationXml, "annotation-xml") \
  X(g_mmlApply, "apply") \
  X(g_mmlArccos, "arccos") \
  X(g_mmlArcsin, "arcsin") \
  X(g_mmlArctan, "arctan") \
  X(g_mmlBvar, "bvar") \
  X(g_mmlCi, "ci") \
  X(g_mmlCn, "cn") \
  X(g_mmlCompose, "compose") \
  X(g_mmlCondition, "condition") \
  X(g_mmlConjugate, "conjugate") \
  X(g_mmlCos, "cos") \
  X(g_mmlCosh, "cosh") \
  X(g_mmlCot, "cot") \
  X(g_mmlCoth, "coth") \
  X(g_mmlCsc, "csc") \
  X(g_mmlCsch, "csch") \
  X(g_mmlDeclare, "declare") \
  X(g_mmlDegree, "degree") \
  X(g_mmlDeterminant, "determinant") \
  X(g_mmlDiff, "diff") \
  X(g_mmlDivide, "divide") \
  X(g_mmlEq, "eq") \
  X(g_mmlExists, "exists") \
  X(g_mmlExp, "exp") \
  X(g_mmlFactorial, "factorial") \
  X(g_mmlFn, "fn") \
  X(g_mmlForall, "forall") \
  X(g_mmlGcd, "gcd") \
  X(g_mmlGeq, "geq") \
  X(g_mmlGt, "gt") \
  X(g_mmlIdent, "ident") \
  X(g_mmlImplies, "implies") \
  X(g_mmlIn, "in") \
  X(g_mmlInt, "int") \
  X(g_mmlIntersect, "intersect") \
  X(g_mmlInterval, "interval") \
  X(g_mmlInverse, "inverse") \
  X(g_mmlLambda, "lambda") \
  X(g_mmlLeq, "leq") \
  X(g_mmlLimit, "limit") \
  X(g_mmlList, "list") \
  X(g_mmlLn, "ln") \
  X(g_mmlLog, "log") \
  X(g_mmlLogbase, "logbase") \
  X(g_mmlLowlimit, "lowlimit") \
  X(g_mmlLt, "lt") \
  X(g_mmlMatrix, "matrix") \
  X(g_mmlMatrixrow, "matrixrow") \
  X(g_mmlMax, "max") \
  X(g_mmlMean, "mean") \
  X(g_mmlMedian, "median") \
  X(g_mmlMin, "min") \
  X(g_mmlMinus, "minus") \
  X(g_mmlMode, "mode") \
  X(g_mmlMoment, "moment") \
  X(g_mmlNeq, "neq") \
  X(g_mmlNot, "not") \
  X(g_mmlNotin, "notin") \
  X(g_mmlNotprsubset, "notprsubset") \
  X(g_mmlNotsubset, "notsubset") \
  X(g_mmlOr, "or") \
  X(g_mmlPartialdiff, "partialdiff") \
  X(g_mmlPlus, "plus") \
  X(g_mmlPower, "power") \
  X(g_mmlProduct, "product") \
  X(g_mmlPrsubset, "prsubset") \
  X(g_mmlQuotient, "quotient") \
  X(g_mmlReln, "reln") \
  X(g_mmlRem, "rem") \
  X(g_mmlRoot, "root") \
  X(g_mmlSdev, "sdev") \
  X(g_mmlSec, "sec") \
  X(g_mmlSech, "sech") \
  X(g_mmlSelect, "select") \
  X(g_mmlSelector, "selector") \
  X(g_mmlSemantics, "semantics") \
  X(g_mmlSep, "sep") \
  X(g_mmlSet, "set") \
  X(g_mmlSetdiff, "setdiff") \
  X(g_mmlSin, "sin") \
  X(g_mmlSinh, "sinh") \
  X(g_mmlSubset, "subset") \
  X(g_mmlSum, "sum") \
  X(g_mmlTan, "tan") \
  X(g_mmlTanh, "tanh") \
  X(g_mmlTendsto, "tendsto") \
  X(g_mmlTimes, "times") \
  X(g_mmlTranspose, "transpose") \
  X(g_mmlUnion, "union") \
  X(g_mmlUplimit, "uplimit") \
  X(g_mmlVar, "var") \
  X(g_mmlVariance, "variance") \
  X(g_mmlVector, "vector") \
  X(g_mmlXor, "xor")

// Takes the variable of an entry and ignores its text: X(g_mmlMath, "math") becomes a declaration
// of g_mmlMath. The semicolon belongs to this macro because the entries of the list have no
// separator between them. The pointers are not const themselves, since they get their values at
// run time; code that copies one, as the attribute table does for its rows, has to call
// InitMathMLNames first and copy again after the symbol table was replaced.
#define QV_DECLARE_MATHML_NAME(variable, text) extern const char* variable;
// Declarations here and definitions in the source file come from the same list, so a new name
// needs one entry there and a matching change of kMathMLNameCount, which a static_assert compares
// with the number of entries. The group comments within the list must keep the slash-star form:
// the backslashes join its lines into one, and a line comment would swallow the entries after it.
// A text has one variable whatever its role, so g_mmlType serves cn, ci, set, tendsto and declare
// alike. Comparing with these variables works for interned strings only.
QV_MATHML_NAMES(QV_DECLARE_MATHML_NAME)
#undef QV_DECLARE_MATHML_NAME

constexpr int kMathMLNameCount = 154;

// Interns the names into their variables (a start-up step); nothing after
// the first call until the global symbol table is destroyed, which clears
// them.
void InitMathMLNames();
