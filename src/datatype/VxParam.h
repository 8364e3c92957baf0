// Type-erased parameter value carried by every publication, send and node pin (held, or
// referred to for a synchronous send of a large value), and the checked cast that reads
// it back.
#pragma once

#include <cstddef>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include <boost/throw_exception.hpp>

#include "platform/SpareBlocks.h"

namespace VxDataType {

class bad_param_cast : public std::bad_cast {
public:
    const char* what() const noexcept override;
};

class CVxParam {
public:
    // Held values take their memory from the spare blocks of the thread (see
    // SpareBlocks.h): a published value is made and released for every tick.
    class placeholder {
    public:
        static void* operator new(std::size_t size) { return Platform::TakeBlock(size); }
        static void operator delete(void* block, std::size_t size) { Platform::GiveBlock(block, size); }
        virtual ~placeholder() = default;
        virtual const std::type_info& type() const = 0;
        virtual placeholder* clone() const = 0;
        void* address = nullptr;  // of the held value, or of the one referred to
    };

    template <typename T>
    class holder : public placeholder {
        static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "a spare block is aligned as new aligns");

    public:
        explicit holder(const T& value) : held(value) { address = &held; }
        explicit holder(T&& value) : held(std::move(value)) { address = &held; }
        holder(const holder&) = delete;  // its address would be the other's
        holder& operator=(const holder&) = delete;
        const std::type_info& type() const override { return typeid(T); }
        placeholder* clone() const override { return new holder<T>(held); }
        T held;
    };

    // Refers to a value it does not own; a copy of the parameter owns a copy of it.
    template <typename T>
    class reference : public placeholder {
    public:
        explicit reference(const T& referred) { address = const_cast<T*>(&referred); }
        const std::type_info& type() const override { return typeid(T); }
        placeholder* clone() const override { return new holder<T>(*static_cast<const T*>(address)); }
    };

    CVxParam() = default;
    template <typename T>
    CVxParam(const T& value) : content_(new holder<T>(value)) {}  // implicit by design
    // A temporary is moved in (a refresh's set of thousands of records is not copied).
    template <typename T, typename = std::enable_if_t<!std::is_reference<T>::value && !std::is_const<T>::value &&
                                                      !std::is_same<T, CVxParam>::value>>
    CVxParam(T&& value) : content_(new holder<T>(std::move(value))) {}
    // A parameter that refers to `value` instead of copying it, for a value too large to
    // copy that outlives the parameter and every use of it (a synchronous send of a list
    // the sender keeps). Receivers read it as a parameter holding a T; one that keeps the
    // parameter keeps a copy of the value.
    template <typename T>
    static CVxParam Referring(const T& value) {
        CVxParam param;
        param.content_ = new reference<T>(value);
        return param;
    }
    CVxParam(const CVxParam& other) : content_(other.content_ ? other.content_->clone() : nullptr) {}
    CVxParam(CVxParam&& other) noexcept : content_(other.content_) { other.content_ = nullptr; }
    CVxParam& operator=(CVxParam other) {
        swap(other);
        return *this;
    }
    ~CVxParam() { delete content_; }

    void swap(CVxParam& other) noexcept { std::swap(content_, other.content_); }
    bool empty() const { return content_ == nullptr; }
    const std::type_info& type() const { return content_ ? content_->type() : typeid(void); }

    // The held (or referred) value when it is exactly a T, otherwise null.
    template <typename T>
    const T* get() const {
        if (!content_ || content_->type() != typeid(T)) return nullptr;
        return static_cast<const T*>(content_->address);
    }
    template <typename T>
    T* get() {
        if (!content_ || content_->type() != typeid(T)) return nullptr;
        return static_cast<T*>(content_->address);
    }

    // Starts loading the first `bytes` of the held value's block into the cache, for a
    // reader that needs it soon; reads and changes nothing.
    void Prefetch(std::size_t bytes) const {
        const char* block = reinterpret_cast<const char*>(content_);
        if (!block) return;
        for (std::size_t at = 0; at < bytes; at += 64) __builtin_prefetch(block + at);
    }

private:
    placeholder* content_ = nullptr;
};

// Pointer form: the address of the held value, or null; never throws.
template <typename T>
const T* param_cast(const CVxParam* param) {
    return param ? param->template get<T>() : nullptr;
}

// Value form: a copy of the held value; throws bad_param_cast on a null pointer, an
// empty parameter or another type.
template <typename T>
T param_cast(const CVxParam& param) {
    const T* p = param.template get<T>();
    if (!p) boost::throw_exception(bad_param_cast());
    return *p;
}

}  // namespace VxDataType
