#pragma once
// What opening a screen asks for: which screen, and who to tell once it has opened and closed.
// Screens and managers share parameter objects by reference, as the callers that made them do.

#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace TavloNavigation::Models {

class ContentParams {
public:
    ContentParams() = default;
    explicit ContentParams(std::string contentType) : _contentType(std::move(contentType)) {}
    virtual ~ContentParams() = default;

    const std::string& ContentType() const { return _contentType; }
    void SetContentType(std::string contentType) { _contentType = std::move(contentType); }

    const std::function<void(bool)>& CloseCallback() const { return _closeCallback; }
    void SetCloseCallback(std::function<void(bool)> callback) { _closeCallback = std::move(callback); }

    const std::function<void()>& OpenCallback() const { return _openCallback; }
    void SetOpenCallback(std::function<void()> callback) { _openCallback = std::move(callback); }

    // The full name of the parameter class; registration log lines print it.
    virtual std::string ToString() const { return "TavloNavigation.Models.ContentParams"; }

private:
    std::string _contentType;
    std::function<void(bool)> _closeCallback;
    std::function<void()> _openCallback;
};

using ContentParamsPtr = std::shared_ptr<ContentParams>;

}  // namespace TavloNavigation::Models
