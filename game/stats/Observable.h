#pragma once
// Collections and models that announce every change, so a stat holding one can re-serialise it and
// mark itself dirty. They serialise to and from JSON like the types they wrap.

#include <cstddef>
#include <map>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/event/Event.h"

namespace Plugins::OrvStats::Models {

// A list that raises Changed after every modification.
template <typename T>
class ObservableList {
public:
    engine::Event<> Changed;

    ObservableList() = default;
    explicit ObservableList(std::vector<T> items) : _items(std::move(items)) {}
    ObservableList(const ObservableList& other) : _items(other._items) {}
    ObservableList& operator=(const ObservableList& other) {
        _items = other._items;
        return *this;
    }

    const std::vector<T>& Items() const { return _items; }
    std::size_t Count() const { return _items.size(); }
    const T& operator[](std::size_t index) const { return _items.at(index); }

    void Add(T item) {
        _items.push_back(std::move(item));
        Changed.Raise();
    }
    void SetAt(std::size_t index, T item) {
        _items.at(index) = std::move(item);
        Changed.Raise();
    }
    void RemoveAt(std::size_t index) {
        if (index >= _items.size())
            return;
        _items.erase(_items.begin() + static_cast<std::ptrdiff_t>(index));
        Changed.Raise();
    }
    void Clear() {
        _items.clear();
        Changed.Raise();
    }

    friend bool operator==(const ObservableList& a, const ObservableList& b) { return a._items == b._items; }
    friend void to_json(nlohmann::ordered_json& json, const ObservableList& list) { json = list._items; }
    friend void from_json(const nlohmann::ordered_json& json, ObservableList& list) {
        list._items = json.get<std::vector<T>>();
    }

private:
    std::vector<T> _items;
};

// A dictionary (sorted by key) that raises Changed after every modification.
template <typename K, typename V>
class ObservableDictionary {
public:
    engine::Event<> Changed;

    ObservableDictionary() = default;
    explicit ObservableDictionary(std::map<K, V> items) : _items(std::move(items)) {}
    ObservableDictionary(const ObservableDictionary& other) : _items(other._items) {}
    ObservableDictionary& operator=(const ObservableDictionary& other) {
        _items = other._items;
        return *this;
    }

    const std::map<K, V>& Items() const { return _items; }
    std::size_t Count() const { return _items.size(); }
    bool ContainsKey(const K& key) const { return _items.contains(key); }
    const V& At(const K& key) const { return _items.at(key); }

    void Set(const K& key, V value) {
        _items[key] = std::move(value);
        Changed.Raise();
    }
    bool Remove(const K& key) {
        if (_items.erase(key) == 0)
            return false;
        Changed.Raise();
        return true;
    }
    void Clear() {
        _items.clear();
        Changed.Raise();
    }

    friend bool operator==(const ObservableDictionary& a, const ObservableDictionary& b) {
        return a._items == b._items;
    }
    friend void to_json(nlohmann::ordered_json& json, const ObservableDictionary& dict) {
        json = dict._items;
    }
    friend void from_json(const nlohmann::ordered_json& json, ObservableDictionary& dict) {
        dict._items = json.get<std::map<K, V>>();
    }

private:
    std::map<K, V> _items;
};

// Base of model objects kept in an ObjectStat: the model calls NotifyChanged() after it changes one
// of its fields. Models also provide to_json/from_json for their public fields.
class ObservableModel {
public:
    engine::Event<> Changed;

    ObservableModel() = default;
    ObservableModel(const ObservableModel&) {}
    ObservableModel& operator=(const ObservableModel&) { return *this; }
    virtual ~ObservableModel() = default;

    void NotifyChanged() { Changed.Raise(); }
};

}  // namespace Plugins::OrvStats::Models
