#pragma once
// The root of every stored game value: a typed value with a dirty flag (set by every effective change,
// cleared only once the value has been written to storage) and a Changed event raised whenever the
// flag is set.

#include <string>
#include <typeindex>

#include "engine/event/Event.h"
#include "game/stats/StatTypes.h"

namespace Orvane::Plugins::OrvStats::Models {

class BaseStat {
public:
    // Raised whenever the dirty flag is set to true, i.e. after every effective change of the value.
    engine::Event<> Changed;

    BaseStat() = default;
    virtual ~BaseStat() = default;
    BaseStat(const BaseStat&) = delete;
    BaseStat& operator=(const BaseStat&) = delete;

    bool IsDirty() const { return _isDirty; }
    // Stores the flag; only a true value raises Changed (clearing it after a save is silent).
    void SetIsDirty(bool isDirty) {
        _isDirty = isDirty;
        if (isDirty)
            Changed.Raise();
    }

    // The value as T; T must be the stat's own value type (InvalidCastError otherwise).
    template <typename T>
    T Get() const {
        ValidateType(typeid(T));
        return *static_cast<const T*>(CurrentValue());
    }
    // Writes the value; returns whether it changed anything. T must be the stat's own value type.
    template <typename T>
    bool Set(const T& value) {
        return SetValue(&value, typeid(T));
    }

    // The type of the value the stat holds.
    virtual std::type_index GetStatType() const = 0;
    // Fails with InvalidCastError when `type` is not GetStatType().
    virtual void ValidateType(std::type_index type) const;

    // The value as text, for log lines.
    virtual std::string ValueText() const = 0;
    // Whether the stat keeps a live observable object mirrored as JSON text (list, dictionary, model).
    virtual bool IsObservable() const { return false; }

protected:
    // Address of the current value, of type GetStatType(); read only after ValidateType.
    virtual const void* CurrentValue() const = 0;
    // `value` points to an object of `type`. The base marks the stat dirty and reports a change.
    virtual bool SetValue(const void* value, std::type_index type);

    bool _isDirty = false;
};

}  // namespace Orvane::Plugins::OrvStats::Models
