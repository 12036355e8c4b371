/*
 * Sorts symbol names into classes by tables of strings, and turns each table into a flag property
 * on the interned symbols. RegisterMathSymbolClasses walks the tables once; after that the classes
 * are read from the symbols, not from here. A name may stand in several tables and then carries a
 * flag for each, since every table has its own key. A smaller table pairs some log-like names with
 * a second name, stored as a node instead of a flag.
 */
#include "format/MathSymbolClasses.h"

#include <iterator>

#include "core/Property.h"
#include "core/ReservedNames.h"
#include "core/SymbolTable.h"
#include "format/TFmtNode.h"
#include "format/TFmtSequenceNode.h"

namespace {

const char* const kDelimiters[] = {"backslash", "downarrow", "Downarrow", "langle", "lceil",      "lfloor",
                                   "rangle",    "rceil",     "rfloor",    "uparrow", "Uparrow",   "updownarrow",
                                   "Updownarrow", "_LBRACE", "_RBRACE"};
// The number changes together with the table, so a name dropped or added by accident stops the
// build.
static_assert(std::size(kDelimiters) == 15);

const char* const kLogLike[] = {"arccos", "arcsin", "arctan", "arg",      "bmod",     "cos",      "cosh",
                                "cot",    "coth",   "csc",    "csch",     "deg",      "det",      "dim",
                                "erf",    "exp",    "gcd",    "hom",      "inf",      "ker",      "lcm",
                                "lg",     "lim",    "liminf", "limsup",   "ln",       "log",      "max",
                                "min",    "Pr",     "sec",    "sech",     "sin",      "sinh",     "sup",
                                "tan",    "tanh",   "minimize", "Minimize", "maximize", "Maximize"};
static_assert(std::size(kLogLike) == 41);

// Twelve names of kVariableSized (all but int and oint) and sixteen of kLogLike: 12 + 16 = 28. A
// name such as sin is log-like only and gets no flag from this table.
const char* const kCenteredScripts[] = {"arg",     "bigcap",   "bigcup",   "bigodot",  "bigoplus", "bigotimes",
                                        "bigsqcup", "biguplus", "bigvee",  "bigwedge", "coprod",   "det",
                                        "gcd",     "inf",      "lcm",      "lim",      "liminf",   "limsup",
                                        "max",     "min",      "Pr",       "prod",     "sum",      "sup",
                                        "minimize", "Minimize", "maximize", "Maximize"};
static_assert(std::size(kCenteredScripts) == 28);

const char* const kVariableSized[] = {"bigcap",   "bigcup",   "bigodot", "bigoplus", "bigotimes", "bigsqcup", "biguplus",
                                      "bigvee",   "bigwedge", "coprod",  "int",      "oint",      "prod",     "sum"};
static_assert(std::size(kVariableSized) == 14);

// backslash is also in kDelimiters and bmod in kLogLike; each carries both flags.
const char* const kBinaryOperators[] = {
    "amalg",    "ast",          "backslash",     "bigcirc", "bigtriangledown", "bigtriangleup", "bmod",
    "bullet",   "cap",          "cdot",          "circ",    "cup",             "dagger",        "ddagger",
    "diamond",  "div",          "lhd",           "mp",      "odot",            "ominus",        "oplus",
    "oslash",   "otimes",       "pm",            "rhd",     "setminus",        "sqcap",         "sqcup",
    "star",     "times",        "triangleleft",  "triangleright", "unlhd",     "unrhd",         "uplus",
    "vee",      "wedge",        "wr",            "_MINUS",  "_PLUS"};
static_assert(std::size(kBinaryOperators) == 40);

// The flag belongs to a name, not to a character, so both spellings, such as le and leq, need an
// entry. land and lor are relations here, while wedge and vee are binary operators.
const char* const kRelations[] = {
    "approx", "asymp",   "bowtie", "cong",    "dashv",     "doteq",      "equiv",    "frown",    "ge",
    "geq",    "gg",      "in",     "Join",    "land",      "le",         "leq",      "lesssim",  "ll",
    "lor",    "mid",     "models", "ne",      "neq",       "ni",         "parallel", "perp",     "prec",
    "preceq", "propto",  "sim",    "simeq",   "smile",     "sqsubset",   "sqsubseteq", "sqsupset", "sqsupseteq",
    "subset", "subseteq", "succ",  "succeq",  "supset",    "supseteq",   "vdash",    "_EQUALS"};
static_assert(std::size(kRelations) == 44);

struct AlgemorName {
  const char* name;
  const char* algemor;
};

// ln is paired with log, while log itself has no row and so gets no such property.
constexpr AlgemorName kAlgemorNames[] = {{"arccos", "acos"}, {"arcsin", "asin"},       {"arctan", "atan"},
                                         {"bmod", "rem"},    {"det", "determinant"}, {"lim", "limit"},
                                         {"ln", "log"}};

// Taking the array by reference lets N follow the table's length, so the tables need no end
// marker.
template <size_t N>
void Flag(const char* const (&names)[N], const char* key) {
  for (const char* name : names) SetSymbolFlag(InternSymbol(name), key);
}

}  // namespace

void RegisterMathSymbolClasses() {
  Flag(kDelimiters, g_symDELIMITER);
  Flag(kLogLike, g_symLOGLIKE);
  Flag(kCenteredScripts, g_symCENTEREDSCRIPTS);
  Flag(kVariableSized, g_symVARIABLESIZED);
  Flag(kBinaryOperators, g_symBINARYOP);
  Flag(kRelations, g_symRELATION);
  // Each row gets a sequence node of its own, built on the interned second name: for ln, a node
  // for log.
  for (const AlgemorName& row : kAlgemorNames)
    SetSymbolProperty(InternSymbol(row.name), g_symALGEMORLOGLIKE,
                      new TNodeProperty(new TFmtSequenceNode(InternSymbol(row.algemor)), TRUE));
}
