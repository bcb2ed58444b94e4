#pragma once
// A hash dictionary whose contents survive storing and loading (scene data, object templates, JSON)
// because it mirrors itself into two index-aligned arrays, m_keys and m_values, around each store
// and load. Concrete dictionaries are empty named subclasses of SerializableDictionary<TKey, TValue>.

#include <cstddef>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/log/Log.h"

namespace TavloUtils {

// The untyped root of every serialisable dictionary: the two hooks the engine calls around storing
// and loading an object, and the hash dictionary that holds the live contents.
class SerializableDictionaryRoot {
public:
    virtual ~SerializableDictionaryRoot() = default;

    // Runs just before the object is stored: fills m_keys and m_values from the live contents.
    virtual void OnBeforeSerialize() = 0;
    // Runs just after the object is loaded: rebuilds the live contents from m_keys and m_values.
    virtual void OnAfterDeserialize() = 0;

    template <typename TKey, typename TValue>
    class Dictionary : public std::unordered_map<TKey, TValue> {
    public:
        using std::unordered_map<TKey, TValue>::unordered_map;
        Dictionary() = default;
    };
};

// The dictionary with its stored form. TValueStorage is the element type of the stored value array;
// SetValue and GetValue translate between a live value and its stored element.
template <typename TKey, typename TValue, typename TValueStorage>
class SerializableDictionaryBase : public SerializableDictionaryRoot {
public:
    using KeyType = TKey;
    using ValueType = TValue;
    using StorageType = TValueStorage;
    using DictionaryType = Dictionary<TKey, TValue>;
    using Pair = std::pair<TKey, TValue>;
    using iterator = typename DictionaryType::iterator;
    using const_iterator = typename DictionaryType::const_iterator;

    // The stored form: present only between a store and the next load, or after a load that left
    // them unmatched. Entry i of one belongs to entry i of the other.
    std::optional<std::vector<TKey>> m_keys;
    std::optional<std::vector<TValueStorage>> m_values;

    SerializableDictionaryBase() = default;
    SerializableDictionaryBase(const SerializableDictionaryBase&) = default;
    SerializableDictionaryBase& operator=(const SerializableDictionaryBase&) = default;
    SerializableDictionaryBase(SerializableDictionaryBase&&) = default;
    SerializableDictionaryBase& operator=(SerializableDictionaryBase&&) = default;

    // Reading a missing key fails as the hash dictionary does.
    const TValue& operator[](const TKey& key) const { return At(key); }
    const TValue& At(const TKey& key) const {
        auto it = m_dict.find(key);
        if (it == m_dict.end())
            throw std::out_of_range("The given key was not present in the dictionary.");
        return it->second;
    }
    TValue& At(const TKey& key) {
        auto it = m_dict.find(key);
        if (it == m_dict.end())
            throw std::out_of_range("The given key was not present in the dictionary.");
        return it->second;
    }
    // Stores the value under the key, replacing any value already there.
    void Set(const TKey& key, TValue value) { m_dict.insert_or_assign(key, std::move(value)); }

    // Adds a new entry; an existing key is an error.
    void Add(const TKey& key, TValue value) {
        if (!m_dict.try_emplace(key, std::move(value)).second) {
            throw std::invalid_argument("An item with the same key has already been added.");
        }
    }
    void Add(const Pair& pair) { Add(pair.first, pair.second); }

    bool ContainsKey(const TKey& key) const { return m_dict.find(key) != m_dict.end(); }
    // Whether the key is present with exactly this value.
    bool Contains(const Pair& pair) const {
        auto it = m_dict.find(pair.first);
        return it != m_dict.end() && it->second == pair.second;
    }

    bool Remove(const TKey& key) { return m_dict.erase(key) > 0; }
    // Removes the entry only when the key holds exactly this value.
    bool Remove(const Pair& pair) {
        auto it = m_dict.find(pair.first);
        if (it == m_dict.end() || !(it->second == pair.second))
            return false;
        m_dict.erase(it);
        return true;
    }

    // On a miss, value is reset to a default value and false is returned.
    bool TryGetValue(const TKey& key, TValue& value) const {
        auto it = m_dict.find(key);
        if (it == m_dict.end()) {
            value = TValue{};
            return false;
        }
        value = it->second;
        return true;
    }

    void Clear() { m_dict.clear(); }
    std::size_t Count() const { return m_dict.size(); }

    // Keys and values in the dictionary's own enumeration order.
    std::vector<TKey> Keys() const {
        std::vector<TKey> keys;
        keys.reserve(m_dict.size());
        for (const auto& [key, value] : m_dict)
            keys.push_back(key);
        return keys;
    }
    std::vector<TValue> Values() const {
        std::vector<TValue> values;
        values.reserve(m_dict.size());
        for (const auto& [key, value] : m_dict)
            values.push_back(value);
        return values;
    }

    iterator begin() { return m_dict.begin(); }
    iterator end() { return m_dict.end(); }
    const_iterator begin() const { return m_dict.begin(); }
    const_iterator end() const { return m_dict.end(); }

    // Copies the entries into array starting at index; the array must have room for all of them.
    void CopyTo(std::span<Pair> array, std::size_t index) const {
        if (index > array.size())
            throw std::out_of_range("Index was out of range.");
        if (array.size() - index < m_dict.size()) {
            throw std::invalid_argument("Destination array is not long enough to copy all the items.");
        }
        for (const auto& [key, value] : m_dict)
            array[index++] = Pair(key, value);
    }

    bool IsReadOnly() const { return false; }
    bool IsSynchronized() const { return false; }
    // The object to lock on when several threads share the dictionary: the dictionary itself.
    const SerializableDictionaryRoot& SyncRoot() const { return *this; }

    void OnBeforeSerialize() override {
        std::vector<TKey> keys(m_dict.size());
        std::vector<TValueStorage> values(m_dict.size());
        std::size_t i = 0;
        for (const auto& [key, value] : m_dict) {
            keys[i] = key;
            SetValue(values, i, value);
            ++i;
        }
        m_keys = std::move(keys);
        m_values = std::move(values);
    }

    void OnAfterDeserialize() override {
        if (!m_keys || !m_values || m_keys->size() != m_values->size())
            return;
        m_dict.clear();
        // Assignment, not Add: a repeated key keeps the value of its last occurrence.
        for (std::size_t i = 0; i < m_keys->size(); ++i) {
            m_dict.insert_or_assign((*m_keys)[i], GetValue(*m_values, i));
        }
        m_keys.reset();
        m_values.reset();
    }

    // JSON form: exactly the two members "m_keys" and "m_values", as the before-store hook would
    // fill them. Writing leaves the object untouched.
    template <typename BasicJsonType>
    void WriteJson(BasicJsonType& json) const {
        BasicJsonType keys = BasicJsonType::array();
        BasicJsonType values = BasicJsonType::array();
        std::vector<TValueStorage> storage(m_dict.size());
        std::size_t i = 0;
        for (const auto& [key, value] : m_dict) {
            keys.push_back(key);
            SetValue(storage, i, value);
            values.push_back(storage[i]);
            ++i;
        }
        json = BasicJsonType::object();
        json["m_keys"] = std::move(keys);
        json["m_values"] = std::move(values);
    }

    // Reads the two members into m_keys and m_values (a missing member reads as missing) and runs
    // the after-load hook, so unmatched arrays leave the live contents as they were. Text that is
    // not this form at all is outside data gone wrong: it is logged and leaves the object untouched.
    template <typename BasicJsonType>
    void ReadJson(const BasicJsonType& json) {
        if (!json.is_object()) {
            engine::Log::Error(
                std::string("SerializableDictionary: expected an object with m_keys and m_values, got ") +
                json.type_name());
            return;
        }
        std::optional<std::vector<TKey>> keys;
        std::optional<std::vector<TValueStorage>> values;
        try {
            if (auto it = json.find("m_keys"); it != json.end() && !it->is_null()) {
                keys = it->template get<std::vector<TKey>>();
            }
            if (auto it = json.find("m_values"); it != json.end() && !it->is_null()) {
                values = it->template get<std::vector<TValueStorage>>();
            }
        } catch (const nlohmann::json::exception& error) {
            engine::Log::Error(std::string("SerializableDictionary: the stored arrays cannot be read: ") +
                               error.what());
            return;
        }
        m_keys = std::move(keys);
        m_values = std::move(values);
        OnAfterDeserialize();
    }

protected:
    // Value hooks, in slot order: store a live value into the storage array, read it back.
    virtual void SetValue(std::vector<TValueStorage>& storage, std::size_t index,
                          const TValue& value) const = 0;
    virtual TValue GetValue(const std::vector<TValueStorage>& storage, std::size_t index) const = 0;

    DictionaryType m_dict;
};

// The dictionary whose stored values are the values themselves.
template <typename TKey, typename TValue>
class SerializableDictionary : public SerializableDictionaryBase<TKey, TValue, TValue> {
protected:
    void SetValue(std::vector<TValue>& storage, std::size_t index, const TValue& value) const override {
        storage[index] = value;
    }
    TValue GetValue(const std::vector<TValue>& storage, std::size_t index) const override {
        return storage[index];
    }
};

template <typename T>
inline constexpr bool IsSerializableDictionary = std::is_base_of_v<SerializableDictionaryRoot, T>;

}  // namespace TavloUtils

// JSON conversion for every serialisable dictionary, named subclasses included, so that
// `Json j = dict;` and `j.get<Dict>()` use the two-array form.
namespace nlohmann {
template <typename T>
struct adl_serializer<T, std::enable_if_t<TavloUtils::IsSerializableDictionary<T>>> {
    template <typename BasicJsonType>
    static void to_json(BasicJsonType& json, const T& dictionary) {
        dictionary.WriteJson(json);
    }
    template <typename BasicJsonType>
    static void from_json(const BasicJsonType& json, T& dictionary) {
        dictionary.ReadJson(json);
    }
};
}  // namespace nlohmann
