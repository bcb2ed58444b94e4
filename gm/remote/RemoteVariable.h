#pragma once
// A named setting with a compiled-in default that takes the service's value when the remote
// settings arrive, and again each time they settle. A variable with an empty key is a constant.

#include <cstdint>
#include <memory>
#include <string>
#include <variant>

#include "engine/event/Event.h"
#include "runtime/log/TavLog.h"

namespace TavloGM::RemoteSettings {

class TavRemoteSettingsProvider;

class RemoteVariable {
public:
    using Boxed = std::variant<std::int32_t, bool, float, std::string>;

    virtual ~RemoteVariable();
    RemoteVariable(const RemoteVariable&) = delete;
    RemoteVariable& operator=(const RemoteVariable&) = delete;

    engine::Event<> ValueUpdated;

    bool IsUpdated() const { return _isUpdated; }
    const std::string& RemoteKey() const { return _remoteKey; }
    virtual Boxed DefaultValue() const = 0;
    virtual Boxed Value() const = 0;

    // The value as text; also the variable's text form.
    virtual std::string ConvertToString() const = 0;
    operator std::string() const { return ConvertToString(); }

    // Takes the provider's value when the provider has settings and holds the key.
    void TryUpdateValue(bool isSuccess);

protected:
    explicit RemoteVariable(std::string remoteKey);
    // Subscribes to the provider and takes a value already there; called by each concrete
    // constructor once its default is in place.
    void Listen();
    virtual void UpdateValue() = 0;
    // The provider listened to (the client's current one when it has gone).
    TavRemoteSettingsProvider& Provider() const;

    TavloLog::TavLog _log{"RemoteVariable", TavloLog::DebugLevels::Info};

private:
    std::string _remoteKey;
    bool _isUpdated = false;
    // The client's provider at construction; the variable stops listening when it is destroyed.
    std::weak_ptr<TavRemoteSettingsProvider> _provider;
    engine::EventToken _token;
};

template <typename T>
class TypedRemoteVariable : public RemoteVariable {
public:
    const T& Default() const { return _default; }
    const T& Get() const { return _value; }
    operator T() const { return _value; }
    Boxed DefaultValue() const override { return _default; }
    Boxed Value() const override { return _value; }

protected:
    TypedRemoteVariable(std::string remoteKey, T defaultValue)
        : RemoteVariable(std::move(remoteKey)), _default(defaultValue), _value(std::move(defaultValue)) {}
    T _default;
    T _value;
};

class RemoteInt : public TypedRemoteVariable<std::int32_t> {
public:
    RemoteInt(std::string remoteKey, std::int32_t defaultValue);
    std::string ConvertToString() const override;

protected:
    void UpdateValue() override;
};

class RemoteBool : public TypedRemoteVariable<bool> {
public:
    RemoteBool(std::string remoteKey, bool defaultValue);
    std::string ConvertToString() const override;

protected:
    void UpdateValue() override;
};

class RemoteFloat : public TypedRemoteVariable<float> {
public:
    RemoteFloat(std::string remoteKey, float defaultValue);
    std::string ConvertToString() const override;

protected:
    void UpdateValue() override;
};

class RemoteString : public TypedRemoteVariable<std::string> {
public:
    RemoteString(std::string remoteKey, std::string defaultValue);
    std::string ConvertToString() const override;

protected:
    void UpdateValue() override;
};

}  // namespace TavloGM::RemoteSettings
