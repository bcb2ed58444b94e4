/*
 * Shows and hides a screen's object and reports its progress: Open stores the parameters and
 * raises Opening, while OnOpened and OnClosed raise their event first and run the callback after
 * it.
 */
#include "navigation/ContentBase.h"

#include <utility>

#include "engine/core/GameObject.h"

namespace TavloNavigation {

void ContentBase::Initialize(Models::ContentParamsPtr contentParams) {
    _params = std::move(contentParams);
    if (!_params)
        return;
    OpenCallback = _params->OpenCallback();
    CloseCallback = _params->CloseCallback();
    ContentType = _params->ContentType();
}

void ContentBase::Open(Models::ContentParamsPtr contentParams) {
    Initialize(std::move(contentParams));
    InternalActivateContent();
}

void ContentBase::InternalActivateContent() {
    GetGameObject()->SetActive(true);
    Opening.Raise();
}

void ContentBase::OnOpening() {
    Opening.Raise();
}

void ContentBase::Close() {
    // Only hides the object; Closed is not raised until OnClosed runs.
    GetGameObject()->SetActive(false);
}

void ContentBase::OnOpened() {
    Opened.Raise();
    // A copy, because the callback may reopen this screen and so replace the stored one.
    if (auto callback = OpenCallback)
        callback();
}

void ContentBase::OnClosed() {
    // Read once, so the callback gets the same result as the subscribers even if one of them
    // changes IsSuccess.
    const bool success = IsSuccess;
    Closed.Raise(success);
    if (auto callback = CloseCallback)
        callback(success);
}

}  // namespace TavloNavigation
