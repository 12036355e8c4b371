// The macro definitions a TeX document makes, read below the document tree:
// \def and \gdef with parameters #1 to #9, and \newcommand, \renewcommand,
// \providecommand and \globalnewcommand with «[n]». Tools, the fuzz target
// and the hostile-document corpus read documents through the token layer
// with these, so a document can define the macros it expands; the
// definition node of the document tree reads them the same way.
#pragma once

#include "tex/TTexToken.h"

class TTexTokenSource;

namespace qvtest {

// The next token through every stage (GetToken, expanding); a definition
// command is read whole, its macro installed, and reading goes on. Null at
// the end of input.
TTexTokenPtr GetTokenDefining(TTexTokenSource& source);

}  // namespace qvtest
