#pragma once
// The script listeners of the value forwarders (slider, input field, dropdown): no function twice, and
// a listener that raises ends the delivery and reaches whoever caused the notification.
#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>

#include "script/FunctionRef.h"

namespace rf {

class ScriptListeners {
  public:
    void Add(script::FunctionRef function) {
        if (function && std::find(list_.begin(), list_.end(), function) == list_.end())
            list_.push_back(std::move(function));
    }
    void Clear() { list_.clear(); }
    std::size_t Count() const { return list_.size(); }

    template <typename... A>
    void Notify(const A&... args) const {
        std::vector<script::FunctionRef> listeners = list_;  // a listener may add or clear listeners
        for (const auto& fn : listeners)
            if (fn.Call(args...) == script::ECallStatus::Failed)
                throw std::runtime_error(
                    "a UI listener raised an error; the other listeners were not called");
    }

  private:
    std::vector<script::FunctionRef> list_;
};

}  // namespace rf
