// Keyed list of records stored by value under the key their own GetKey returns.
#pragma once

#include <exception>
#include <map>

namespace VxDataType {

template <typename T, typename Key, Key (T::*GetKeyFn)() const>
class CVxList : public std::map<Key, T> {
public:
    using Base = std::map<Key, T>;

    class bad_key : public std::exception {
    public:
        const char* what() const noexcept override { return "异常: 索引未找到"; }
    };

    // Stores the record under its key (overwriting in place when present) and returns
    // its stored address, valid until that key is erased. One search either way.
    T* Set(const T& record) {
        auto [it, added] = Base::try_emplace((record.*GetKeyFn)(), record);
        if (!added) it->second = record;
        return &it->second;
    }

    bool Find(const Key& key, T& out) const {
        auto it = Base::find(key);
        if (it == Base::end()) return false;
        out = it->second;
        return true;
    }

    // Looks the record up by its own key and copies the stored one over it.
    bool Find(T& record) const { return Find((record.*GetKeyFn)(), record); }

    T& At(const Key& key) {
        auto it = Base::find(key);
        if (it == Base::end()) throw bad_key();
        return it->second;
    }
    const T& At(const Key& key) const {
        auto it = Base::find(key);
        if (it == Base::end()) throw bad_key();
        return it->second;
    }
};

}  // namespace VxDataType
