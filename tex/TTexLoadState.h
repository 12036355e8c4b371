// What one load of a TeX text may spend on expansion and what it has
// already reported. A token source makes one when it is created; a source
// made while a load runs (an internal text parsed on the way) shares the
// load's (TTexTokenSource::ShareLoadState), so nothing a document does gets
// a fresh budget by nesting reads.
#pragma once

#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

class XObject;

class TTexLoadState {
 public:
  // Tokens expansion may deliver in one load: tokens read from macro bodies
  // and replayed arguments, tokens of \input documents, and fixed charges
  // below. TeX has no such bound. Every token delivered may become a node
  // of the document's tree, a few hundred bytes each, so the bound is what
  // a load may build, not only what it may spend time on: a million tokens
  // are far more than real documents expand to, and some hundred megabytes
  // at most.
  static constexpr long long kDefaultExpansionBudget = 1'000'000;
  // Opening a document is work of its own, whatever its length: a document
  // of a few bytes that inputs itself twice cannot open millions.
  static constexpr long long kInputCharge = 1000;
  // A macro refused because it is already active too often hands its name
  // on as a token of its own, and a recursion that branches refuses at
  // every leaf. A refusal counts like a body of sixteen tokens: deep but
  // finite nesting, which refuses about once per source token, still reads
  // whole, and a branching recursion ends after some ten thousand refusals
  // instead of building a node for each of millions.
  static constexpr long long kRecursionRefusalCharge = 16;

  void SetExpansionBudget(long long budget) { m_budget = budget; }
  long long GetExpansionBudget() const { return m_budget; }
  long long GetExpandedTokens() const { return m_spent; }
  bool IsExhausted() const { return m_exhausted; }
  // What may still be charged before the budget is spent.
  long long GetExpansionLeft() const { return m_exhausted || m_spent >= m_budget ? 0 : m_budget - m_spent; }
  // Adds COUNT expanded tokens; true for the charge that spends the budget
  // (once per load), whose reader reports it.
  bool Charge(long long count) {
    m_spent += count;
    if (m_exhausted || m_spent <= m_budget) return false;
    m_exhausted = true;
    return true;
  }

  // True the first time for a macro (its interned name): a refused
  // recursive macro is reported once per load, not once per refusal.
  bool FirstRecursionReport(const char* name) { return m_recursionReported.insert(name).second; }
  // True the first time: an \input refused for its depth is reported once
  // per load (a document that inputs itself refuses one at every turn).
  bool FirstInputNestingReport() { return !std::exchange(m_inputNestingReported, true); }
  // True the first time: a macro refused because expansions are nested too
  // deep is reported once per load (arguments nested in arguments refuse
  // one at every level past the bound).
  bool FirstMacroNestingReport() { return !std::exchange(m_macroNestingReported, true); }
  // True the first time: control characters read as blanks are reported
  // once per load.
  bool FirstControlCharacterReport() { return !std::exchange(m_controlCharacterReported, true); }
  // True the first time: characters of a decoded file that the code page
  // has no byte for are reported once per load.
  bool FirstUnmappedCharacterReport() { return !std::exchange(m_unmappedCharacterReported, true); }

  // The documents \inputonce finds already read in this load (their
  // resolved URLs): each is read at most once per load, and a new load of
  // the document (a reload, another document) reads them afresh.
  bool WasInputRead(const char* url) const { return url && m_inputsRead.count(url) != 0; }
  void MarkInputRead(const char* url) {
    if (url) m_inputsRead.insert(url);
  }

  // The list environments read and not yet ended (their kinds, innermost
  // last): the reader checks each \end{itemize} and kin against them and
  // reports each kind of mismatch once per load.
  struct ListCheck {
    std::vector<int> open;
    bool mismatchReported = false;
    bool extraEndReported = false;
  };
  ListCheck& GetListCheck() { return m_listCheck; }

  // The floats (figures and tables) being read, innermost last: \caption
  // numbers the innermost. A float is on the list only while it is read.
  std::vector<XObject*>& GetOpenFloats() { return m_openFloats; }

  // Template displays of live mathematics built for expressions that
  // templates made (a template that applies an operator, whose template
  // applies another): what the content of one load may build in all, on one
  // count whatever shows or writes it. Templates that apply each other
  // branch, so a bound per formula multiplies by the formulas; a real
  // document's templates apply a few levels each.
  static constexpr long long kTemplateDisplayBudget = 20'000;
  void SetTemplateDisplayBudget(long long budget) { m_templateDisplayBudget = budget; }
  // Counts one display; false, and nothing counted, once the budget is
  // spent.
  bool ChargeTemplateDisplay() {
    if (TemplateDisplaysSpent()) return false;
    ++m_templateDisplays;
    return true;
  }
  bool TemplateDisplaysSpent() const { return m_templateDisplays >= m_templateDisplayBudget; }
  // True the first time: the spent budget is reported once per load.
  bool FirstTemplateDisplayReport() { return !std::exchange(m_templateDisplaysReported, true); }

  // Nodes made for the copies of repeats in live-math templates (\Repeat):
  // the copies themselves and what is made while they are laid out or
  // written (their own displays, the expressions they show). A bound on
  // the number of copies leaves their size free, and a copy may show every
  // argument of a long expression; the content of one load may make this
  // many in all, some 20 MB, far more than a real document's repeats make.
  static constexpr long long kRepeatNodeBudget = 200'000;
  void SetRepeatNodeBudget(long long budget) { m_repeatNodeBudget = budget; }
  void ChargeRepeatNodes(long long nodes) { m_repeatNodes += nodes; }
  long long GetRepeatNodes() const { return m_repeatNodes; }
  // Spent, or spent once MORE nodes are made.
  bool RepeatNodesSpent(long long more = 0) const { return m_repeatNodes + more >= m_repeatNodeBudget; }
  // True the first time: the spent budget is reported once per load.
  bool FirstRepeatNodeReport() { return !std::exchange(m_repeatNodesReported, true); }

  // What a layer above keeps for the content of one load (the parsed
  // templates of live mathematics): made by that layer when it first needs
  // it, and gone with the load.
  class Keeping {
   public:
    virtual ~Keeping() = default;
  };
  std::unique_ptr<Keeping>& GetTemplateKeeping() { return m_templateKeeping; }

 private:
  long long m_budget = kDefaultExpansionBudget;
  long long m_spent = 0;
  bool m_exhausted = false;
  bool m_inputNestingReported = false;
  bool m_macroNestingReported = false;
  bool m_controlCharacterReported = false;
  bool m_unmappedCharacterReported = false;
  std::unordered_set<const char*> m_recursionReported;
  std::unordered_set<std::string> m_inputsRead;
  ListCheck m_listCheck;
  std::vector<XObject*> m_openFloats;
  std::unique_ptr<Keeping> m_templateKeeping;
  long long m_templateDisplayBudget = kTemplateDisplayBudget;
  long long m_templateDisplays = 0;
  bool m_templateDisplaysReported = false;
  long long m_repeatNodeBudget = kRepeatNodeBudget;
  long long m_repeatNodes = 0;
  bool m_repeatNodesReported = false;
};
