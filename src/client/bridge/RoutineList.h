#pragma once
// The scheduler's task list: an array with O(1) append and O(1) swap-with-last removal. Every listed
// record knows its own slot, so membership tests and removal need no search.
#include <memory>
#include <vector>

#include "client/bridge/RoutineInfo.h"

namespace rf {

class RoutineList {
  public:
    static constexpr int CAPACITY_DEFAULT_SIZE = 128;
    static constexpr int CAPACITY_ADD_SIZE = 128;

    RoutineList() { items_.resize(CAPACITY_DEFAULT_SIZE); }

    int capacity() const { return static_cast<int>(items_.size()); }
    int count() const { return count_; }
    const std::shared_ptr<RoutineInfo>& operator[](int i) const { return items_[static_cast<size_t>(i)]; }

    void Add(const std::shared_ptr<RoutineInfo>& record) {
        if (count_ == capacity()) items_.resize(items_.size() + CAPACITY_ADD_SIZE);
        record->index = count_;
        items_[static_cast<size_t>(count_++)] = record;
    }

    bool Contains(const RoutineInfo& record) const {
        return record.index >= 0 && record.index < count_ &&
               items_[static_cast<size_t>(record.index)].get() == &record;
    }

    // The last record moves into the freed slot; removing a record that is not listed does nothing.
    void Remove(RoutineInfo& record) {
        if (!Contains(record)) return;
        int slot = record.index;
        int last = count_ - 1;
        if (slot != last) {
            items_[static_cast<size_t>(slot)] = std::move(items_[static_cast<size_t>(last)]);
            items_[static_cast<size_t>(slot)]->index = slot;
        }
        items_[static_cast<size_t>(last)].reset();
        record.index = -1;
        --count_;
    }

  private:
    std::vector<std::shared_ptr<RoutineInfo>> items_;
    int count_ = 0;
};

}  // namespace rf
