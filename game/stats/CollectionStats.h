#pragma once
// Stats holding a live observable object (dictionary, list or model) that is stored as JSON text.
// The value is kept twice: as the live object, and as its JSON text in Current. Every change the
// live object announces re-serialises it into Current and marks the stat dirty.

#include <string>
#include <typeindex>
#include <utility>

#include "engine/json/Json.h"
#include "engine/log/Log.h"
#include "game/stats/Observable.h"
#include "game/stats/StringStat.h"

namespace Plugins::OrvStats::Models {

template <typename Live>
class ObservableStat : public Orvane::Plugins::OrvStats::Models::StringStat {
public:
    using LiveType = Live;

    // `currentJson` is the JSON text of the initial object; unreadable text gives an empty object.
    explicit ObservableStat(std::string currentJson) : StringStat(std::move(currentJson)) {
        if (!Parse(Current, _live))
            Current = engine::Json(_live).dump();
        Attach();
    }
    ~ObservableStat() override { _live.Changed.Remove(_token); }

    std::type_index GetStatType() const override { return typeid(Live); }
    bool IsObservable() const override { return true; }

    // Rebuilds the live object from stored text and attaches the change handler to it again.
    // Unreadable text is refused (logged) and the current object kept.
    bool Reconstruct(const std::string& text) override {
        Live rebuilt;
        if (!Parse(text, rebuilt))
            return false;
        _live.Changed.Remove(_token);
        _live = rebuilt;
        Current = text;
        Attach();
        return true;
    }

protected:
    Live& LiveObject() { return _live; }
    const void* CurrentValue() const override { return &_live; }
    bool SetValue(const void* value, std::type_index type) override {
        ValidateType(type);
        const std::string text = engine::Json(*static_cast<const Live*>(value)).dump();
        if (text == Current)
            return false;
        _live = *static_cast<const Live*>(value);
        Current = text;
        SetIsDirty(true);
        return true;
    }

private:
    static bool Parse(const std::string& text, Live& into) {
        const std::string typeName = Orvane::Plugins::OrvStats::Models::StatTypeName(typeid(Live));
        engine::JsonError why;
        const auto json = engine::ParseJson(text, &why);
        if (!json) {
            engine::Log::Error("Stored text is not a readable " + typeName + ": " + why.Describe());
            return false;
        }
        try {
            json->get_to(into);
            return true;
        } catch (const std::exception& error) {
            engine::Log::Error("Stored text is not a readable " + typeName + ": " + error.what());
            return false;
        }
    }
    void Attach() {
        _token = _live.Changed.Add([this] {
            Current = engine::Json(_live).dump();
            SetIsDirty(true);
        });
    }

    Live _live;
    engine::EventToken _token;
};

// A dictionary stat.
template <typename K, typename V>
class DictStat : public ObservableStat<ObservableDictionary<K, V>> {
public:
    using ObservableStat<ObservableDictionary<K, V>>::ObservableStat;
    ObservableDictionary<K, V>& ObservableDict() { return this->LiveObject(); }
};

// A list stat.
template <typename T>
class ListStat : public ObservableStat<ObservableList<T>> {
public:
    using ObservableStat<ObservableList<T>>::ObservableStat;
    ObservableList<T>& List() { return this->LiveObject(); }
};

// A model-object stat; T derives from ObservableModel and converts to and from JSON.
template <typename T>
class ObjectStat : public ObservableStat<T> {
public:
    using ObservableStat<T>::ObservableStat;
    T& ObjectModel() { return this->LiveObject(); }
};

}  // namespace Plugins::OrvStats::Models
