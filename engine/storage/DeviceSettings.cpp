/*
 * Forwards each settings call to one process-wide store, which Store() creates on first need.
 * UseStore() swaps that store under the same lock, and a null one makes the next call open the
 * default database again.
 */
#include "engine/storage/DeviceSettings.h"

#include <mutex>

#include "engine/storage/DataFolder.h"

namespace engine {
namespace {

struct Current {
    std::mutex mutex;
    std::shared_ptr<SettingsStore> store;
};

Current& State() {
    static Current current;
    return current;
}

}  // namespace

// The returned pointer shares ownership, so a swap on another thread cannot destroy the store in
// the middle of a call. A caller that fetched it before the swap goes on using the old store.
std::shared_ptr<SettingsStore> DeviceSettings::Store() {
    auto& state = State();
    // Held while opening too, so two threads making the first call cannot each open the database.
    std::lock_guard lock(state.mutex);
    if (!state.store)
        state.store = std::make_shared<SettingsStore>(DataFolder::Get() / "settings.db");
    return state.store;
}

void DeviceSettings::UseStore(std::shared_ptr<SettingsStore> store) {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    state.store = std::move(store);
}

void DeviceSettings::Reset() {
    UseStore(nullptr);
}

void DeviceSettings::SetInt(std::string_view key, int value) {
    Store()->SetInt(key, value);
}
void DeviceSettings::SetFloat(std::string_view key, float value) {
    Store()->SetFloat(key, value);
}
void DeviceSettings::SetString(std::string_view key, std::string_view value) {
    Store()->SetString(key, value);
}
int DeviceSettings::GetInt(std::string_view key, int defaultValue) {
    return Store()->GetInt(key, defaultValue);
}
float DeviceSettings::GetFloat(std::string_view key, float defaultValue) {
    return Store()->GetFloat(key, defaultValue);
}
std::string DeviceSettings::GetString(std::string_view key, std::string_view defaultValue) {
    return Store()->GetString(key, defaultValue);
}
bool DeviceSettings::HasKey(std::string_view key) {
    return Store()->HasKey(key);
}
void DeviceSettings::DeleteKey(std::string_view key) {
    Store()->DeleteKey(key);
}
void DeviceSettings::DeleteAll() {
    Store()->DeleteAll();
}
bool DeviceSettings::Save() {
    return Store()->Save();
}

}  // namespace engine
