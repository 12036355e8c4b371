/*
 * Reads expanded tokens from a source and consumes macro definitions as they pass, so the caller
 * receives the tokens around them. GetTokenDefining recognises a definition command by its
 * interned name and hands the rest to ReadDefinition, which takes the name, the parameters and the
 * body from the same source and installs the macro. The name stays pushed on the source while
 * parameters and body are read, and is popped whether or not a macro came of it.
 */
#include "tests/support/TexDefinitions.h"

#include <memory>

#include "core/SymbolTable.h"
#include "tex/TMacroProperty.h"
#include "tex/TTexTokenSource.h"

namespace qvtest {

namespace {

// The definition commands, interned once per global symbol table.
struct Commands {
  unsigned generation = 0;
  const char* def = nullptr;
  const char* gdef = nullptr;
  const char* globalNewCommand = nullptr;
  const char* newCommand = nullptr;
  const char* renewCommand = nullptr;
  const char* provideCommand = nullptr;
};

const Commands& DefinitionCommands() {
  static Commands commands;
  // Names are compared by pointer, so pointers from an earlier symbol table would match nothing. A
  // changed generation makes the whole set be interned again.
  if (!commands.def || commands.generation != GlobalSymbolTableGeneration()) {
    commands.def = InternSymbol("def");
    commands.gdef = InternSymbol("gdef");
    commands.globalNewCommand = InternSymbol("globalnewcommand");
    commands.newCommand = InternSymbol("newcommand");
    commands.renewCommand = InternSymbol("renewcommand");
    commands.provideCommand = InternSymbol("providecommand");
    commands.generation = GlobalSymbolTableGeneration();
  }
  return commands;
}

// Null stands both for a missing token and for one that cannot name a macro.
const char* NameOf(const TTexToken* token) {
  if (!token || (!token->IsControlSequence(nullptr) && !token->IsControlCharacter())) return nullptr;
  return token->GetControlSequenceName();
}

// «#1#2...» up to the body: the count, or -1 when something else stands
// between (delimited parameters are not read).
int ReadParameterTokens(TTexTokenSource& source) {
  int count = 0;
  while (count < 9) {
    TTexTokenPtr token = source.GetToken(TRUE, FALSE);
    if (!token) break;
    // Parameters must come in order from 1. «#1#2{» counts to 2 and stops at the brace, while
    // «#2{» gives -1 at once, since 2 is not 0 + 1.
    if (token->GetArgumentNumber() == count + 1) {
      ++count;
      continue;
    }
    const bool body = token->IsCharacter('{');
    // The brace goes back because ReadArgumentTokenList needs it to read the body as a group.
    source.PushBackToken(std::move(token));
    if (!body) return -1;
    break;
  }
  return count;
}

// «\name» or «{\name}» after \newcommand and its kin.
const char* ReadCommandName(TTexTokenSource& source) {
  TTexTokenPtr token = source.GetToken(TRUE, FALSE);
  if (!token || !token->IsCharacter('{')) {
    const char* name = NameOf(token.get());
    if (!name) source.PushBackToken(std::move(token));
    return name;
  }
  TTexTokenPtr inner = source.GetToken(TRUE, FALSE);
  const char* name = NameOf(inner.get());
  // The braced form holds exactly one name; anything but «}» after it makes the command nameless,
  // and ReadDefinition then gives up before pushing a name.
  if (!name || !source.AcceptCharacter('}', TRUE, FALSE)) {
    source.PushBackToken(std::move(inner));
    return nullptr;
  }
  return name;
}

void ReadDefinition(TTexTokenSource& source, bool command, bool global) {
  const char* name = nullptr;
  if (command) {
    name = ReadCommandName(source);
  } else {
    TTexTokenPtr token = source.GetToken(TRUE, FALSE);
    name = NameOf(token.get());
    if (!name) source.PushBackToken(std::move(token));
  }
  if (!name) return;
  source.PushDefinitionName(name);
  int count = command ? source.ReadParameterCountOption() : ReadParameterTokens(source);
  // A negative count means no parameters for the \newcommand family, so the body is still read.
  // For \def, -1 skips the body and defines nothing.
  if (command && count < 0) count = 0;
  if (count >= 0) {
    TTexTokenList body;
    source.ReadArgumentTokenList(body);
    source.SetScanState(kScanSkipBlanks);
    DefineMacro(name, count, std::move(body), source, global);
  }
  source.PopDefinitionName();
}

}  // namespace

TTexTokenPtr GetTokenDefining(TTexTokenSource& source) {
  for (;;) {
    TTexTokenPtr token = source.GetToken(FALSE, TRUE);
    if (!token) return nullptr;
    const char* name = token->IsControlSequence(nullptr) ? token->GetControlSequenceName() : nullptr;
    if (!name) return token;
    const Commands& names = DefinitionCommands();
    // Pointer equality is enough here, because both sides are interned strings.
    const bool def = name == names.def;
    const bool gdef = name == names.gdef;
    const bool global = name == names.globalNewCommand;
    const bool command =
        global || name == names.newCommand || name == names.renewCommand || name == names.provideCommand;
    if (!def && !gdef && !command) return token;
    // The loop then asks for the next token, so a run of definitions is consumed without
    // recursion.
    ReadDefinition(source, command, gdef || global);
  }
}

}  // namespace qvtest
