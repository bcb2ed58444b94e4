/*
 * Ties typed variables to the remote settings provider. Each concrete constructor stores its
 * default and then calls Listen, which tries to read a value at once and subscribes for later
 * settlements. TryUpdateValue makes the shared checks, leaves the typed read to the subclass's
 * UpdateValue and then raises ValueUpdated.
 */
#include "gm/remote/RemoteVariable.h"

#include <fmt/format.h>

#include "gm/core/TavGm.h"

namespace TavloGM::RemoteSettings {

RemoteVariable::RemoteVariable(std::string remoteKey) : _remoteKey(std::move(remoteKey)) {}

RemoteVariable::~RemoteVariable() {
    if (auto provider = _provider.lock(); provider && _token)
        provider->RemoteSettingsReceived.Remove(_token);
}

TavRemoteSettingsProvider& RemoteVariable::Provider() const {
    if (auto provider = _provider.lock())
        return *provider;
    return TavGm::RemoteSettings();
}

void RemoteVariable::Listen() {
    if (_remoteKey.empty())
        return;
    auto provider = TavGm::RemoteSettingsShared();
    _provider = provider;
    // An earlier settlement is not raised again for a new subscriber, so it is read here;
    // _provider must be set first because the read goes through Provider().
    TryUpdateValue(true);
    _token = provider->RemoteSettingsReceived.Add([this](bool success) { TryUpdateValue(success); });
}

// The provider's own state decides, not the argument; after a failed settlement the current value
// stays and no event is raised.
void RemoteVariable::TryUpdateValue(bool) {
    TavRemoteSettingsProvider& provider = Provider();
    if (!provider.IsRemoteSettingsReceived())
        return;
    if (!provider.HasKey(_remoteKey)) {
        _log.Error("Key: '" + _remoteKey + "' does not exist in OrvRemoteSettings.");
        return;
    }
    // Value and flag change before the event, so handlers already see the new state.
    UpdateValue();
    _isUpdated = true;
    ValueUpdated.Raise();
}

RemoteInt::RemoteInt(std::string remoteKey, std::int32_t defaultValue)
    : TypedRemoteVariable(std::move(remoteKey), defaultValue) {
    // Called here rather than in a base constructor, where UpdateValue is still pure virtual.
    Listen();
}
std::string RemoteInt::ConvertToString() const {
    return std::to_string(_value);
}
void RemoteInt::UpdateValue() {
    _value = Provider().GetInt(RemoteKey(), 0);
}

RemoteBool::RemoteBool(std::string remoteKey, bool defaultValue)
    : TypedRemoteVariable(std::move(remoteKey), defaultValue) {
    Listen();
}
std::string RemoteBool::ConvertToString() const {
    return _value ? "True" : "False";
}
void RemoteBool::UpdateValue() {
    _value = Provider().GetBool(RemoteKey(), false);
}

RemoteFloat::RemoteFloat(std::string remoteKey, float defaultValue)
    : TypedRemoteVariable(std::move(remoteKey), defaultValue) {
    Listen();
}
// The shortest text that reads back as the same float.
std::string RemoteFloat::ConvertToString() const {
    return fmt::format("{}", _value);
}
void RemoteFloat::UpdateValue() {
    _value = Provider().GetFloat(RemoteKey(), 0.0f);
}

RemoteString::RemoteString(std::string remoteKey, std::string defaultValue)
    : TypedRemoteVariable(std::move(remoteKey), std::move(defaultValue)) {
    Listen();
}
std::string RemoteString::ConvertToString() const {
    return _value;
}
void RemoteString::UpdateValue() {
    _value = Provider().GetString(RemoteKey(), "");
}

}  // namespace TavloGM::RemoteSettings
