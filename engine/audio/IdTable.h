#pragma once
// Sounds by id: a vector kept in id order. Ids only grow, so a new sound goes at the end and
// playing one takes nothing from the heap once the table has room for the sounds heard at once
// (a node-based map allocates for every sound). Reads like the subset of std::map it replaces.

#include <algorithm>
#include <utility>
#include <vector>

namespace engine {

template <class T> class IdTable {
public:
    using value_type = std::pair<int, T>;
    using iterator = typename std::vector<value_type>::iterator;
    using const_iterator = typename std::vector<value_type>::const_iterator;

    explicit IdTable(std::size_t room = 16) { items_.reserve(room); }

    iterator begin() { return items_.begin(); }
    iterator end() { return items_.end(); }
    const_iterator begin() const { return items_.begin(); }
    const_iterator end() const { return items_.end(); }
    bool empty() const { return items_.empty(); }
    std::size_t size() const { return items_.size(); }

    iterator find(int id) {
        auto it = lowerBound(id);
        return it != items_.end() && it->first == id ? it : items_.end();
    }
    const_iterator find(int id) const {
        auto it = std::lower_bound(items_.begin(), items_.end(), id,
                                   [](const value_type& item, int key) { return item.first < key; });
        return it != items_.end() && it->first == id ? it : items_.end();
    }
    /// The entry of the id, made (value-initialised) when there is none.
    T& operator[](int id) {
        auto it = lowerBound(id);
        if (it == items_.end() || it->first != id) it = items_.insert(it, value_type(id, T{}));
        return it->second;
    }
    iterator erase(iterator it) { return items_.erase(it); }
    std::size_t erase(int id) {
        auto it = find(id);
        if (it == items_.end()) return 0;
        items_.erase(it);
        return 1;
    }
    void clear() { items_.clear(); }

private:
    iterator lowerBound(int id) {
        return std::lower_bound(items_.begin(), items_.end(), id,
                                [](const value_type& item, int key) { return item.first < key; });
    }
    std::vector<value_type> items_;
};

} // namespace engine
