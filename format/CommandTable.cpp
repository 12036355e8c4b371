/*
 * Registers commands row by row and keeps a record of where each part of a name was registered.
 * RegisterCommandRows hands the parts of a row to the registration functions of the reader,
 * argument, routine and MathML tables; RecordCommandRegistration notes a location under the
 * interned name and part. All records sit in one static state, which is emptied when the global
 * symbol table is reset, because its keys are interned names. CommandOrigins and CommandOverrides
 * read that state back for listing.
 */
#include "format/CommandTable.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <unordered_map>

#include "core/SymbolTable.h"
#include "format/Primitives.h"
#include "format/TFmtGenericArgumentedNode.h"

namespace {

struct Registrations {
  std::unordered_map<const char*, TCommandOrigin> origins;
  std::vector<TCommandOverride> overrides;
  bool resetRegistered = false;
};

// Built at the first call, so a registration made during static initialization finds it ready.
Registrations& State() {
  static Registrations state;
  return state;
}

// The flag is cleared too, so the first record after a reset registers this function again.
void ForgetRegistrations() {
  Registrations& state = State();
  state.origins.clear();
  state.overrides.clear();
  state.resetRegistered = false;
}

// Counts the "o" letters, or all the others: "oa" gives 1 optional and 1 required. The text must
// not be null.
int CountOf(const char* letters, bool optional) {
  int count = 0;
  for (const char* c = letters; *c; ++c) count += (*c == 'o') == optional;
  return count;
}

}  // namespace

void RegisterCommandRows(std::span<const TCommandRow> rows) {
  for (const TCommandRow& row : rows) {
    const char* letters = row.arguments.letters;
    // A reader wins over the letters, which are then only counted below; a row with neither
    // registers no way of reading.
    if (row.arguments.reader)
      RegisterPrimitive(row.name, row.arguments.reader, row.where);
    else if (letters)
      RegisterPrimitiveSignature(row.name, letters, row.where);
    if (letters) RegisterArgumentedCommand(row.name, CountOf(letters, false), CountOf(letters, true), row.where);
    if (row.extent || row.draw) RegisterExtentAndDraw(row.name, row.extent, row.draw, row.where);
    if (row.mathml.write) RegisterMathMLForm(row.name, row.mathml, row.where);
  }
}

const char* CommandPartName(TCommandPart part) {
  switch (part) {
    case TCommandPart::kReader: return "reader";
    case TCommandPart::kSignature: return "signature";
    case TCommandPart::kArguments: return "arguments";
    case TCommandPart::kExtent: return "extent";
    case TCommandPart::kDraw: return "draw";
    case TCommandPart::kMathML: return "mathml";
  }
  return "?";
}

void RecordCommandRegistration(const char* name, TCommandPart part, const std::source_location& where) {
  if (!name) return;
  Registrations& state = State();
  if (!state.resetRegistered) {
    // The names die with the global table; so do their records.
    RegisterSymbolTableReset("command registrations", ForgetRegistrations);
    state.resetRegistered = true;
  }
  const char* interned = InternSymbol(name);
  TCommandOrigin& origin = state.origins[interned];
  origin.name = interned;
  std::source_location& slot = origin.parts[int(part)];
  // The slot holds the latest location, so registrations at A, B and C leave two overrides, A to B
  // and B to C.
  if (slot.line() != 0) state.overrides.push_back({interned, part, slot, where});
  slot = where;
}

std::vector<TCommandOrigin> CommandOrigins() {
  std::vector<TCommandOrigin> all;
  all.reserve(State().origins.size());
  for (const auto& entry : State().origins) all.push_back(entry.second);
  // The hash map has no useful order, so the copies are sorted by text and not by pointer.
  std::sort(all.begin(), all.end(),
            [](const TCommandOrigin& a, const TCommandOrigin& b) { return std::strcmp(a.name, b.name) < 0; });
  return all;
}

const std::vector<TCommandOverride>& CommandOverrides() { return State().overrides; }

std::string SourceLocationText(const std::source_location& where) {
  if (where.line() == 0) return "-";
  std::string_view path = where.file_name();
  // The compiler may have been given the file by an absolute path or by
  // one relative to the build folder: the path is shown from the source
  // tree's top.
  constexpr std::string_view kTop = QV_SOURCE_TOP;
  // Leading "./" and "../" steps are dropped next, the second character telling which:
  // "../../format/A.cpp" becomes "format/A.cpp".
  if (path.substr(0, kTop.size()) == kTop) path.remove_prefix(kTop.size());
  while (path.substr(0, 3) == "../" || path.substr(0, 2) == "./") path.remove_prefix(path[1] == '/' ? 2 : 3);
  return std::string(path) + ":" + std::to_string(where.line());
}
