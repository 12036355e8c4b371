// The TeX commands that put MathML into a TeX document:
//   \beginMathML ... \end{MathML} (also \begin{MathML} ... \endMathML):
//       the lines between, read raw, as a MathML island;
//   \includeMathML{name}: the MathML document of that name (resolved and
//       read as \input reads, local files only for a local document) as an
//       island, or the line "Could not open NAME for \includeMathML.", which
//       only the view shows: the write-back keeps the command.
#pragma once

class TFmtControlSequenceNode;
class TFmtNode;
class TTexTokenSource;

TFmtNode* ReadBeginMathML(TFmtControlSequenceNode* node, TTexTokenSource* source);
TFmtNode* ReadIncludeMathML(TFmtControlSequenceNode* node, TTexTokenSource* source);

// Binds "beginMathML" and "includeMathML".
void RegisterMathMLCommands();
