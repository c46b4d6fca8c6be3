#pragma once

#include <functional>
#include <utility>

namespace quorl {

// A value a page owns, handed to a control that reads it on every draw and
// writes it on the person's action; the control keeps no copy.
template<typename T>
struct Binding {
    std::function<T()> get;
    std::function<void(T)> set;

    // A binding to a variable that outlives the control.
    static Binding to(T &value)
    {
        return {[&value] { return value; }, [&value](T next) { value = std::move(next); }};
    }
};

} // namespace quorl
