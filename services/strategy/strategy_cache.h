#pragma once
// The per-product answers of the strategy queries, kept for the whole run.
// The relation list is read from the prepare, UI and install threads at once,
// so every cache takes its own lock around lookup and store.
#include <map>
#include <mutex>
#include <vector>

#include "services/strategy/download_strategy.h"

template <typename Value>
class StrategyCache {
public:
    // Copies the entry of productId into value; false when there is none.
    bool Find(int productId, Value& value) const {
        std::lock_guard<std::mutex> guard(m_lock);
        auto it = m_entries.find(productId);
        if (it == m_entries.end()) return false;
        value = it->second;
        return true;
    }
    void Store(int productId, const Value& value) {
        std::lock_guard<std::mutex> guard(m_lock);
        m_entries[productId] = value;
    }

private:
    mutable std::mutex m_lock;
    std::map<int, Value> m_entries;
};

extern StrategyCache<std::vector<int>> RelationProductIdsCache;
extern StrategyCache<PreheatConfig> PreheatConfigCache;
extern StrategyCache<SliceStrategy> SliceStrategyCache;
