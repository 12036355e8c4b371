// The built-in macro source: the definitions every document can use (\LaTeX,
// \textbf, the size environments, align and gather, ...), parsed once at
// start-up into the global table. They are the only definitions the
// process-wide table holds.
#pragma once

// Parses the 91 texts; does its work once per global symbol table.
void InstallBuiltinMacros();
// The texts, in the order they are parsed.
int GetBuiltinMacroCount();
const char* GetBuiltinMacroText(int index);
