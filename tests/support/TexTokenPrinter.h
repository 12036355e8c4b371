// Prints what a TeX token source delivers, one line per token: "cs NAME",
// "char C", "seq "TEXT"", "space", "par", and the other kinds by their class
// names; parse errors reported on the way as "error LINE: MESSAGE". Control
// bytes print as \n, \t, \r or \xHH.
#pragma once

#include <string>
#include <vector>

class TParseError;
class TTexToken;
class TTexTokenSource;

namespace qvtest {

// "error LINE: MESSAGE", line ends at the end of the message dropped.
std::string ErrorLine(const TParseError& error);

std::string DescribeTexToken(const TTexToken& token);

// How far up the reader's layers the tokens are read: straight from the
// stream, after conditionals and environments are resolved, or after
// macros are expanded too.
enum class TexReadStage { kStream, kConditionals, kExpanded };

// Reads the source to its end and answers the lines. Errors are collected
// while it reads; the mode is restored. An \input document whose text is
// not available ends the reading with an error line.
std::vector<std::string> ReadTexTokenLines(TTexTokenSource& source, TexReadStage stage = TexReadStage::kStream);

// The lines joined, each followed by a line feed.
std::string JoinLines(const std::vector<std::string>& lines);

// Defines NAME globally with COUNT parameters and the body BODY, read as a
// definition reader reads it (parameter tokens bound to NAME).
void DefineTexMacro(const char* name, int count, const char* body);

}  // namespace qvtest
