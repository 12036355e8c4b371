// The two commonest operations of the document model: interning a name
// (every token of the TeX reader) and the checked cast (every node visit).
// An interned pointer hits the one-entry cache; a fresh buffer hashes.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/SymbolTable.h"
#include "core/XType.h"

namespace {

std::vector<std::string> Names(int n) {
  std::vector<std::string> names;
  for (int i = 0; i < n; ++i) {
    std::string name = "name";
    name += std::to_string(i * 7919);
    names.push_back(name);
  }
  return names;
}

void BM_InternFreshBuffers(benchmark::State& state) {
  CreateGlobalSymbolTable();
  std::vector<std::string> names = Names(int(state.range(0)));
  for (const std::string& n : names) InternSymbol(n.c_str());
  for (auto _ : state)
    for (const std::string& n : names) benchmark::DoNotOptimize(InternSymbol(n.c_str()));
  state.SetItemsProcessed(state.iterations() * int64_t(names.size()));
  DestroyGlobalSymbolTable();
}
BENCHMARK(BM_InternFreshBuffers)->Arg(100)->Arg(10000);

void BM_InternSameInternedPointer(benchmark::State& state) {
  CreateGlobalSymbolTable();
  const char* par = InternSymbol("par");
  for (auto _ : state) benchmark::DoNotOptimize(InternSymbol(par));
  DestroyGlobalSymbolTable();
}
BENCHMARK(BM_InternSameInternedPointer);

// Distinct names of letters only, as control words are: "aaaab", "aaaac"...
std::vector<std::string> LetterNames(int n) {
  std::vector<std::string> names;
  names.reserve(size_t(n));
  for (int i = 0; i < n; ++i) {
    std::string name(5, 'a');
    for (int k = 4, v = i; k >= 0 && v; --k, v /= 26) name[size_t(k)] = char('a' + v % 26);
    names.push_back(name);
  }
  return names;
}

// Interning n names never seen before into a fresh global table (the goal:
// a million control words, or half a million XML names, in about a
// second).
void InternDistinct(benchmark::State& state, const std::vector<std::string>& names) {
  for (auto _ : state) {
    state.PauseTiming();
    DestroyGlobalSymbolTable();
    CreateGlobalSymbolTable();
    state.ResumeTiming();
    for (const std::string& n : names) benchmark::DoNotOptimize(InternSymbol(n.c_str()));
  }
  state.SetItemsProcessed(state.iterations() * int64_t(names.size()));
  DestroyGlobalSymbolTable();
}

void BM_InternDistinctControlWords(benchmark::State& state) { InternDistinct(state, LetterNames(int(state.range(0)))); }
BENCHMARK(BM_InternDistinctControlWords)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_InternDistinctXmlNames(benchmark::State& state) { InternDistinct(state, Names(int(state.range(0)))); }
BENCHMARK(BM_InternDistinctXmlNames)->Arg(500000)->Unit(benchmark::kMillisecond);

// A document's table (31 buckets) taking half a million names of its own.
void BM_DocumentTableDistinctNames(benchmark::State& state) {
  CreateGlobalSymbolTable();
  std::vector<std::string> names = Names(int(state.range(0)));
  const char* key = InternSymbol("_BENCH");
  for (auto _ : state) {
    TSymbolTable table(31, GetGlobalSymbolTable());
    for (const std::string& n : names) benchmark::DoNotOptimize(table.GetProperty(n.c_str(), key));
  }
  state.SetItemsProcessed(state.iterations() * int64_t(names.size()));
  DestroyGlobalSymbolTable();
}
BENCHMARK(BM_DocumentTableDistinctNames)->Arg(500000)->Unit(benchmark::kMillisecond);

class Base : public XObject {
  DECLARE_XTYPE(Base)
};
class Derived : public Base {
  DECLARE_XTYPE(Derived)
};
IMPLEMENT_XTYPE(Base)
IMPLEMENT_XTYPE(Derived)
void Base::RegisterType(XType& t) {
  t.SetClassName("BenchBase");
  t.AddBaseType(&XObject::classType);
}
void Derived::RegisterType(XType& t) {
  t.SetClassName("BenchDerived");
  t.AddBaseType(&Base::classType);
}

void BM_CheckedCastTwoLevels(benchmark::State& state) {
  RegisterTypes({&XObject::classType, &Base::classType, &Derived::classType});
  Derived d;
  XObject* o = &d;
  for (auto _ : state) benchmark::DoNotOptimize(CheckedCast<XObject>(o));
  DestroyGlobalSymbolTable();
}
BENCHMARK(BM_CheckedCastTwoLevels);

void BM_CastByTypeName(benchmark::State& state) {
  RegisterTypes({&XObject::classType, &Base::classType, &Derived::classType});
  Derived d;
  for (auto _ : state) benchmark::DoNotOptimize(CastByTypeName("BenchBase", &d));
  DestroyGlobalSymbolTable();
}
BENCHMARK(BM_CastByTypeName);

}  // namespace

BENCHMARK_MAIN();
