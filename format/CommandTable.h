// The registrations of commands, and where each was made.
//
// A command without a node class of its own is registered in one row,
// beside its code: its reader when it has one of its own, its arguments
// (the letters the signature builder reads, or, for a command with its own
// reader, the same letters only counted), its extent and draw routines
// (see TFmtControlSequenceNode.h) and its MathML form (MathMLOutput.h).
// The rows of a library are registered by that library's registration
// functions, as its node classes are.
//
// Every registration on a name (reader, signature, argument count, extent,
// draw, MathML form) records the source location it was made at, so that
// `qv_tree --commands` can list each name with the file and line of its
// parts, and a name registered twice while the plug-in starts (a later
// registration replaces the earlier one) is recorded as an override.
#pragma once

#include <source_location>
#include <span>
#include <string>
#include <vector>

#include "format/MathMLOutput.h"
#include "format/Primitives.h"
#include "format/TFmtControlSequenceNode.h"

// ----- Rows -----

// How a command is read, and its arguments. Letters as in Primitives.h:
// "a" one argument, "o" an optional one, "i" a number, "m" a dimension, "p"
// a point, "r" raw text. Every letter but "o" counts as a required argument
// ("GenArgc"), "o" as an optional one ("GenOpt"). No letters: no count, and
// the command's nodes are control-sequence nodes (unless its reader makes
// others).
struct TCommandArguments {
  const char* letters = nullptr;
  // The name's own reader (RegisterPrimitive): the letters are only
  // counted, never read by the signature builder.
  TParseFunction reader = nullptr;
};
// Read by the signature builder.
constexpr TCommandArguments ReadAs(const char* letters) { return {letters, nullptr}; }
// Read by the name's own reader; counted as the letters say (none: not
// counted).
constexpr TCommandArguments ReadBy(TParseFunction reader, const char* counted = nullptr) { return {counted, reader}; }
constexpr TCommandArguments kNoArguments{};

struct TCommandRow {
  const char* name;
  TCommandArguments arguments;
  TExtentDrawRoutine extent;
  TExtentDrawRoutine draw;
  TMathMLForm mathml;
  std::source_location where;
};

// A row, recording the line it is written on (the location is taken where
// this is called, so write one call a row); with or without a MathML form.
constexpr TCommandRow CommandRow(const char* name, TCommandArguments arguments, TExtentDrawRoutine extent,
                                 TExtentDrawRoutine draw,
                                 std::source_location where = std::source_location::current()) {
  return {name, arguments, extent, draw, TMathMLForm{}, where};
}
constexpr TCommandRow CommandRow(const char* name, TCommandArguments arguments, TExtentDrawRoutine extent,
                                 TExtentDrawRoutine draw, TMathMLForm mathml,
                                 std::source_location where = std::source_location::current()) {
  return {name, arguments, extent, draw, mathml, where};
}

// Registers each row in order: the reader, or else the signature; the
// argument count when it has letters; the routines; the MathML form.
void RegisterCommandRows(std::span<const TCommandRow> rows);

// ----- Where the registrations were made -----

enum class TCommandPart { kReader, kSignature, kArguments, kExtent, kDraw, kMathML };
const char* CommandPartName(TCommandPart part);

// Records one registration of a part of a name (an interned name or any
// text, which is interned). A part already recorded for the name is
// recorded as an override as well.
void RecordCommandRegistration(const char* name, TCommandPart part, const std::source_location& where);

struct TCommandOrigin {
  const char* name = nullptr;
  // Indexed by TCommandPart; a line of 0 means never registered.
  std::source_location parts[6];
};
// Every recorded name, sorted by name (byte order).
std::vector<TCommandOrigin> CommandOrigins();

struct TCommandOverride {
  const char* name;
  TCommandPart part;
  std::source_location first;
  std::source_location second;
};
// The overrides recorded since the global symbol table was created, in
// the order they were made.
const std::vector<TCommandOverride>& CommandOverrides();

// "folder/File.cpp:line" (the path from the source tree's top), or "-" for
// a location that was never set.
std::string SourceLocationText(const std::source_location& where);
