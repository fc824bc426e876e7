#pragma once
#include <functional>
#include <map>

namespace brisolia {

/// A list of handlers that can be attached and detached by id.
template <class... Args>
class Event {
 public:
  int Add(std::function<void(Args...)> fn) {
    handlers_[next_] = std::move(fn);
    return next_++;
  }
  void Remove(int id) { handlers_.erase(id); }
  void Clear() { handlers_.clear(); }
  bool empty() const { return handlers_.empty(); }
  void operator()(Args... args) {
    auto copy = handlers_;  // a handler may detach itself
    for (auto& [id, fn] : copy)
      if (handlers_.count(id)) fn(args...);
  }

 private:
  std::map<int, std::function<void(Args...)>> handlers_;
  int next_ = 1;
};

}  // namespace brisolia
