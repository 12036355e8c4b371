// What the mathematical constructs share when they write MathML: their
// parts as arguments of the element they write (mfrac, msqrt, msub, ...).
#pragma once

#include "format/MathMLOutput.h"
#include "platform/CString.h"

class TFmtNode;

// Writes a part as one argument at indent + 2: a plain list of one item
// stands for its item; a node that writes one element (a character, a
// text run, a control sequence, a fraction, a root, a fence, an array, an
// exact group) writes itself; anything else goes into an mrow.
void WriteMathMLArgument(TFmtNode* node, CString& text, int indent);
// The same for the content of an element that infers a row of its
// children (msqrt): several items are written side by side, in no mrow of
// their own, which the reader would read one level deeper; an empty part
// writes nothing.
void WriteMathMLInferredRow(TFmtNode* node, CString& text, int indent);

// The forms of the mathematics library's rows (format/MathMLOutput.h):
// a mark over (mover) or under (munder) the first argument, the character
// of the code: an accent (\hat, \underline) or a stretching character that
// is none (\overbrace);
void WriteMathMLAccentForm(TFmtNode* node, const TMathMLForm& form, CString& text, int indent);
void WriteMathMLStretchedForm(TFmtNode* node, const TMathMLForm& form, CString& text, int indent);
constexpr TMathMLForm MathMLAccentOver(int code) { return {&WriteMathMLAccentForm, true, "mover", code}; }
constexpr TMathMLForm MathMLAccentUnder(int code) { return {&WriteMathMLAccentForm, true, "munder", code}; }
constexpr TMathMLForm MathMLStretchedOver(int code) { return {&WriteMathMLStretchedForm, true, "mover", code}; }
constexpr TMathMLForm MathMLStretchedUnder(int code) { return {&WriteMathMLStretchedForm, true, "munder", code}; }
// the first argument's plain text as text (\mbox, \text), in the alphabet
// given (\textbf: "bold") or in none;
void WriteMathMLTextForm(TFmtNode* node, const TMathMLForm& form, CString& text, int indent);
constexpr TMathMLForm MathMLText(const char* variant = nullptr) { return {&WriteMathMLTextForm, true, variant}; }
// the first argument's plain text as one identifier (\operatorname);
void WriteMathMLOperatorNameForm(TFmtNode* node, const TMathMLForm& form, CString& text, int indent);
constexpr TMathMLForm kMathMLOperatorName{&WriteMathMLOperatorNameForm, true};
// the second argument with the first over (mover) or under (munder) it
// (\overset, \stackrel, \underset);
void WriteMathMLSetForm(TFmtNode* node, const TMathMLForm& form, CString& text, int indent);
constexpr TMathMLForm MathMLSet(const char* element) { return {&WriteMathMLSetForm, true, element}; }
// the first argument in a box (\boxed, \fbox);
void WriteMathMLBoxedForm(TFmtNode* node, const TMathMLForm& form, CString& text, int indent);
constexpr TMathMLForm kMathMLBoxed{&WriteMathMLBoxedForm, true};
// \not: the relation struck through.
void WriteMathMLNegatedForm(TFmtNode* node, const TMathMLForm& form, CString& text, int indent);
constexpr TMathMLForm kMathMLNegated{&WriteMathMLNegatedForm, true};

// Installs WriteMathMLArgument as the part writer of format/MathMLOutput.h,
// for the forms of the rows.
void InstallMathMLPartWriter();
