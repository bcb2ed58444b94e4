#pragma once
// The device's stored key/value settings, reachable from anywhere: a class-level front door over
// one current SettingsStore, opened at DataFolder/"settings.db" on first use.

#include <memory>
#include <string>
#include <string_view>

#include "engine/storage/SettingsStore.h"

namespace engine {

class DeviceSettings {
public:
    static void SetInt(std::string_view key, int value);
    static void SetFloat(std::string_view key, float value);
    static void SetString(std::string_view key, std::string_view value);
    static int GetInt(std::string_view key, int defaultValue = 0);
    static float GetFloat(std::string_view key, float defaultValue = 0.0f);
    static std::string GetString(std::string_view key, std::string_view defaultValue = {});
    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
    static bool Save();

    // The current store, opened from the data folder when none is in use yet.
    static std::shared_ptr<SettingsStore> Store();
    // Replaces the current store (tests pass an in-memory or temporary-file store).
    static void UseStore(std::shared_ptr<SettingsStore> store);
    // Drops the current store; the next use opens the data folder's database again.
    static void Reset();
};

}  // namespace engine
