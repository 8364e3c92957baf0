// Subscription callbacks: a typed handler behind the untyped delivery of a parameter
// and a topic. The handler's own parameter list decides what it accepts; a delivery
// whose parameter holds another type is skipped without a word.
#pragma once

#include <boost/function.hpp>
#include <boost/tuple/tuple.hpp>
#include <cstddef>
#include <type_traits>
#include <utility>

#include "datatype/VxParam.h"
#include "dispatcher/Topic.h"

namespace Dispatcher {

class SubCallbackBase {
public:
    // Runs the handler for one delivery; true when the handler was called.
    virtual bool Invoke(const VxDataType::CVxParam* param, const CTopic& topic) = 0;
    virtual ~SubCallbackBase() = default;
};

namespace detail {

template <class T>
using Plain = std::remove_cv_t<std::remove_reference_t<T>>;

template <class A, class...>
struct First {
    using type = A;
};

// The held value of exactly type T, writable for handlers that take a non-const
// reference (senders pass out-parameters this way).
template <class T>
T* Held(const VxDataType::CVxParam* param) {
    return const_cast<T*>(param->template get<T>());
}

template <class Tuple, class G, std::size_t... I>
void ApplyTuple(Tuple& tuple, G& call, std::index_sequence<I...>) {
    call(boost::tuples::get<I>(tuple)...);
}

// Calls `call` with the values of A... taken from the parameter: one value of exactly
// plain(A1), or a tuple of the declared types, or failing that a tuple of the plain types.
template <class... A, class G>
bool InvokeTyped(const VxDataType::CVxParam* param, G call) {
    if (!param) return false;
    if constexpr (sizeof...(A) == 1) {
        using T = Plain<typename First<A...>::type>;
        T* value = Held<T>(param);
        if (!value) return false;
        call(*value);
        return true;
    } else {
        using Declared = boost::tuples::tuple<A...>;
        using PlainTuple = boost::tuples::tuple<Plain<A>...>;
        if (Declared* tuple = Held<Declared>(param)) {
            ApplyTuple(*tuple, call, std::index_sequence_for<A...>{});
            return true;
        }
        if constexpr (!std::is_same_v<Declared, PlainTuple>) {
            if (PlainTuple* tuple = Held<PlainTuple>(param)) {
                ApplyTuple(*tuple, call, std::index_sequence_for<A...>{});
                return true;
            }
        }
        return false;
    }
}

// The forms of handler, chosen by the parameter list.
template <class... A>
struct Adapter {  // typed values only
    template <class F>
    static bool Run(F& f, const VxDataType::CVxParam* param, const CTopic&) {
        return InvokeTyped<A...>(param, [&f](auto&&... a) { f(std::forward<decltype(a)>(a)...); });
    }
};

template <class... A>
struct Adapter<const CTopic&, A...> {  // the delivery's topic, then typed values
    template <class F>
    static bool Run(F& f, const VxDataType::CVxParam* param, const CTopic& topic) {
        return InvokeTyped<A...>(param, [&f, &topic](auto&&... a) { f(topic, std::forward<decltype(a)>(a)...); });
    }
};

template <>
struct Adapter<> {
    template <class F>
    static bool Run(F& f, const VxDataType::CVxParam*, const CTopic&) {
        f();
        return true;
    }
};

template <>
struct Adapter<const CTopic&> {
    template <class F>
    static bool Run(F& f, const VxDataType::CVxParam*, const CTopic& topic) {
        f(topic);
        return true;
    }
};

struct WholeParam {
    template <class F>
    static bool Run(F& f, const VxDataType::CVxParam* param, const CTopic&) {
        if (!param) return false;
        f(*param);
        return true;
    }
};
template <>
struct Adapter<const VxDataType::CVxParam&> : WholeParam {};
template <>
struct Adapter<VxDataType::CVxParam> : WholeParam {};

template <>
struct Adapter<const CTopic&, const VxDataType::CVxParam&> {
    template <class F>
    static bool Run(F& f, const VxDataType::CVxParam* param, const CTopic& topic) {
        if (!param) return false;
        f(topic, *param);
        return true;
    }
};

}  // namespace detail

template <class Function>
class SubCallback;

template <class... A>
class SubCallback<boost::function<void(A...)>> : public SubCallbackBase {
public:
    explicit SubCallback(const boost::function<void(A...)>& function) : function_(function) {}
    bool Invoke(const VxDataType::CVxParam* param, const CTopic& topic) override {
        if (function_.empty()) return false;
        return detail::Adapter<A...>::Run(function_, param, topic);
    }

private:
    boost::function<void(A...)> function_;
};

}  // namespace Dispatcher
