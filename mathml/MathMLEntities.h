// The MathML entity table: for character codes, the MathML entity name,
// the TeX control sequence and a TeX replacement text. It turns entity
// references of character data into TeX for display, and control
// sequences back into entity names for the MathML writer.
//
// The table is an XML file: the one the setting "MathML Entity Table"
// (section "Settings") names, or else the one installed beside the plug-in
// ("quorvex/MathML/entities.xml"). Its elements: entity-table (counts
// "mml-count", "tex-count", "value-count"), mml-entity ("code", "name"),
// tex-entity ("code", "name"), tex-value ("code", "value"); integers as C
// writes them (decimal, "0x" hexadecimal, leading-0 octal).
#pragma once

#include <string>

#include "platform/CString.h"

// Reads the table once per process (also when nothing could be read).
// Errors in the file join the collected parse errors; the user's
// parse-error mode is left as it was.
void LoadMathMLEntityTable();
// Forgets the table, so the next use reads it again (a start-up reset).
void ResetMathMLEntityTable();
bool IsMathMLEntityTableLoaded();

// The code of an entity name (without '&' and ';'); false when the table
// has none. The name is looked up without being interned.
bool FindMathMLEntityCode(const char* name, int* code);
// The texts the table gives a code; null when it gives none. A code's
// first entry in the file wins.
const char* FindMathMLEntityNameOfCode(int code);
const char* FindTexEntityOfCode(int code);
const char* FindTexValueOfCode(int code);
// The entity name of a control sequence (without backslash), through its
// code; null when there is none.
const char* FindMathMLEntityName(const char* controlSequence);
// The code the table gives a control sequence (without backslash); 0 when
// it gives none.
int FindMathMLEntityCodeOfControlSequence(const char* controlSequence);

// Written MathML as other programs read it, well-formed XML without a
// document type: every entity name the table knows and every character
// outside ASCII (UTF-8, or a byte that is none as the reader takes it)
// becomes a character reference ("&alpha;" and "\xCE\xB1" both
// "&#x3B1;"); the five names XML defines and character references stay;
// a name the table does not know, which no reader without its
// declaration could take, is written as its text ("&amp;name;"). This
// project's reader reads the result as it reads the text given.
CString MathMLWithCharacterReferences(const CString& written);

// The C "%i" reading of an integer, locale-free: blanks, a sign, then
// hexadecimal after "0x", octal after a leading 0, else decimal, up to the
// first other character; saturates at the int limits; 0 without digits.
int ParseCInteger(const char* text);
