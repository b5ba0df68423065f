#pragma once

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace service {

// Listeners called in subscription order; subscribing or unsubscribing from inside a listener
// is safe (a listener added during a raise is first called by the next one).
template <class... Args>
class Notification {
  public:
    using Listener = std::function<void(Args...)>;

    int Subscribe(Listener listener) {
        const int id = nextId_++;
        listeners_.push_back({id, std::move(listener)});
        return id;
    }
    void Unsubscribe(int id) {
        for (auto& l : listeners_)
            if (l.id == id) l.fn = nullptr;
        Compact();
    }
    size_t Count() const {
        size_t n = 0;
        for (const auto& l : listeners_)
            if (l.fn) ++n;
        return n;
    }
    void Raise(Args... args) {
        ++raising_;
        const size_t count = listeners_.size();
        for (size_t i = 0; i < count; ++i) {
            if (!listeners_[i].fn) continue;
            Listener fn = listeners_[i].fn;  // a copy: the listener may unsubscribe itself
            fn(args...);
        }
        --raising_;
        Compact();
    }

  private:
    struct Entry {
        int id;
        Listener fn;
    };
    void Compact() {
        if (raising_ > 0) return;
        std::erase_if(listeners_, [](const Entry& e) { return !e.fn; });
    }

    std::vector<Entry> listeners_;
    int nextId_ = 1;
    int raising_ = 0;
};

}  // namespace service
