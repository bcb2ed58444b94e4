/*
 * Holds the settling sequence and the strict text parsers shared by providers. Settling raises
 * RemoteSettingsReceived immediately and Initialized after the next fixed update, which is when
 * actions queued by DoAfterInitialized run.
 */
#include "gm/remote/TavRemoteSettingsProvider.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <memory>

#include "engine/core/FloatChars.h"
#include "runtime/coroutine/CoroutineController.h"

namespace TavloGM::RemoteSettings {
namespace {

// For " 42\n" begin is 1 and the last kept index is 2, so two characters are returned; blank text
// gives an empty string.
std::string Trimmed(const std::string& text) {
    const std::size_t begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos)
        return {};
    return text.substr(begin, text.find_last_not_of(" \t\r\n") - begin + 1);
}

}  // namespace

void TavRemoteSettingsProvider::DoAfterInitialized(std::function<void()> action) {
    if (_isInitialized) {
        action();
        return;
    }
    // The handler needs its own token to unsubscribe, but Add returns it only after the lambda is
    // built, hence the shared holder filled afterwards.
    auto token = std::make_shared<engine::EventToken>();
    *token = Initialized.Add([this, token, action = std::move(action)](bool) {
        if (!_isInitialized)
            return;
        Initialized.Remove(*token);
        action();
    });
}

void TavRemoteSettingsProvider::SetRemoteSettingsReceived(bool isSuccess) {
    // Set before the event because listeners query the provider from their handlers.
    _isRemoteSettingsReceived = isSuccess;
    RemoteSettingsReceived.Raise(isSuccess);
    TavloCoroutine::CoroutineController::DoAfterFixedUpdate(
        [this, isSuccess] {
            // Becomes true even when isSuccess is false, and before the raise, since the waiting
            // handlers check it.
            _isInitialized = true;
            Initialized.Raise(isSuccess);
        },
        std::string("gmRemoteSettingsInitialization"), /*ignoreTimeScale=*/false);
}

std::optional<int> TavRemoteSettingsProvider::ParseInt(const std::string& text) {
    const std::string trimmed = Trimmed(text);
    const char* first = trimmed.data();
    const char* last = first + trimmed.size();
    // std::from_chars does not accept a leading plus, so "+12" is parsed from the "1".
    if (first != last && *first == '+')
        ++first;
    int value = 0;
    const auto [ptr, ec] = std::from_chars(first, last, value);
    // The whole text must be consumed: "12abc" stops at the "a" and gives nothing, as does a
    // number too large for int.
    if (trimmed.empty() || ec != std::errc() || ptr != last)
        return std::nullopt;
    return value;
}

std::optional<float> TavRemoteSettingsProvider::ParseFloat(const std::string& text) {
    const std::string trimmed = Trimmed(text);
    const char* first = trimmed.data();
    const char* last = first + trimmed.size();
    if (first != last && *first == '+')
        ++first;
    float value = 0.0f;
    const auto [ptr, ec] = engine::FromChars(first, last, value);
    if (trimmed.empty() || ec != std::errc() || ptr != last)
        return std::nullopt;
    return value;
}

std::optional<bool> TavRemoteSettingsProvider::ParseBool(const std::string& text) {
    std::string lower = Trimmed(text);
    // Taking unsigned char keeps negative char values out of std::tolower, where they would be
    // undefined behaviour.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    if (lower == "true")
        return true;
    if (lower == "false")
        return false;
    return std::nullopt;
}

}  // namespace TavloGM::RemoteSettings
