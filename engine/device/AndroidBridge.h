#pragma once
// What the Android port supplies from the Java side; only declared on Android builds.

#ifdef __ANDROID__

#include <string>

namespace engine::android {

// Settings.Secure.getString(contentResolver of the current activity, "android_id").
std::string SecureAndroidId();

}  // namespace engine::android

#endif
