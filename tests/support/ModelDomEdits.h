// Random DOM edits of two parents against a model of their child lists:
// insertBefore (a new node, one from a pool of removed nodes, one of the
// other parent or one of the same parent, before a child or at the end),
// removeChild and replaceChild. Each Step makes one edit through the
// interfaces and the same edit in the models.
#pragma once

#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "core/DomInterface.h"

namespace qvtest {

class TModelDomEdits {
 public:
  TModelDomEdits(uint32_t seed, QVDomNode* first, QVDomNode* second, std::function<QVDomNode*(std::mt19937&)> make)
      : m_random(seed), m_parents{first, second}, m_make(std::move(make)) {}

  const std::vector<QVDomNode*>& Model(int side) const { return m_models[side]; }
  QVDomNode* Parent(int side) const { return m_parents[side]; }

  void Step() {
    const int side = int(m_random() % 2);
    QVDomNode* p = m_parents[side];
    std::vector<QVDomNode*>& m = m_models[side];
    const int choice = int(m_random() % 6);
    if (choice <= 2 || m.empty()) {
      QVDomNode* ref = m.empty() || choice == 2 ? nullptr : Pick(m);
      QVDomNode* n = Source(side);
      if (n == ref) return;
      p->table->insertBefore(p, n, ref);
      Erase(m, n);
      auto at = m.end();
      for (auto it = m.begin(); it != m.end(); ++it)
        if (*it == ref) at = it;
      m.insert(at, n);
    } else if (choice <= 4) {
      QVDomNode* old = Pick(m);
      p->table->removeChild(p, old);
      Erase(m, old);
      m_pool.push_back(old);
    } else {
      QVDomNode* old = Pick(m);
      QVDomNode* n = Source(side);
      if (n == old) return;
      p->table->replaceChild(p, n, old);
      Erase(m, n);
      for (QVDomNode*& entry : m)
        if (entry == old) entry = n;
      m_pool.push_back(old);
    }
  }

 private:
  QVDomNode* Pick(const std::vector<QVDomNode*>& from) { return from[m_random() % from.size()]; }
  static void Erase(std::vector<QVDomNode*>& from, QVDomNode* node) {
    for (auto it = from.begin(); it != from.end(); ++it)
      if (*it == node) {
        from.erase(it);
        return;
      }
  }
  // The node to put in: taken out of the pool or the other parent's model
  // here (the DOM takes it out of its parent), or left in this parent's.
  QVDomNode* Source(int side) {
    const int from = int(m_random() % 4);
    std::vector<QVDomNode*>& other = m_models[1 - side];
    if (from == 1 && !m_pool.empty()) {
      QVDomNode* n = Pick(m_pool);
      Erase(m_pool, n);
      return n;
    }
    if (from == 2 && !other.empty()) {
      QVDomNode* n = Pick(other);
      Erase(other, n);
      return n;
    }
    if (from == 3 && !m_models[side].empty()) return Pick(m_models[side]);
    return m_make(m_random);
  }

  std::mt19937 m_random;
  QVDomNode* m_parents[2];
  std::vector<QVDomNode*> m_models[2];
  std::vector<QVDomNode*> m_pool;
  std::function<QVDomNode*(std::mt19937&)> m_make;
};

}  // namespace qvtest
