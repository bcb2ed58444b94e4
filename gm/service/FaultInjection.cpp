/*
 * Turns JSON fault descriptions into Fault values and holds them by endpoint name until requests
 * use them up. FromJson only parses and checks, while Set, Clear and Take change or read the
 * shared map under one mutex. Take also does the counting, so a limited fault removes itself with
 * its last use.
 */
#include "gm/service/FaultInjection.h"

#include <utility>

namespace gmservice {

std::optional<Fault> Fault::FromJson(const engine::Json& json, std::string& error) {
    if (!json.is_object()) {
        error = "a fault must be an object";
        return std::nullopt;
    }
    // "delay" is another spelling of "none": the answer stays normal and only delayMs has an
    // effect.
    static const std::map<std::string, FaultKind> kinds = {
        {"none", FaultKind::None},           {"delay", FaultKind::None},
        {"status", FaultKind::Status},       {"malformed", FaultKind::Malformed},
        {"truncated", FaultKind::Truncated}, {"returnCode", FaultKind::ReturnCode},
        {"drop", FaultKind::Drop},
    };
    Fault fault;
    const std::string kind = engine::JsonGetString(json, "kind", "none");
    const auto found = kinds.find(kind);
    if (found == kinds.end()) {
        error = "unknown fault kind '" + kind + "'";
        return std::nullopt;
    }
    fault.kind = found->second;
    fault.delayMs = static_cast<int>(engine::JsonGetInt(json, "delayMs", 0));
    fault.status = static_cast<int>(engine::JsonGetInt(json, "status", 500));
    fault.returnCode = static_cast<int>(engine::JsonGetInt(json, "returnCode", 1));
    fault.count = static_cast<int>(engine::JsonGetInt(json, "count", -1));
    if (fault.delayMs < 0 || fault.delayMs > 600000 || fault.status < 100 || fault.status > 599) {
        error = "fault delay or status out of range";
        return std::nullopt;
    }
    return fault;
}

void FaultInjection::Set(const std::string& endpoint, Fault fault) {
    std::lock_guard lock(_mutex);
    // A count of 0 means no requests at all, so setting such a fault removes the endpoint's
    // present one.
    if (fault.count == 0) {
        _faults.erase(endpoint);
        return;
    }
    _faults.insert_or_assign(endpoint, fault);
}

void FaultInjection::Clear(const std::string& endpoint) {
    std::lock_guard lock(_mutex);
    _faults.erase(endpoint);
}

void FaultInjection::ClearAll() {
    std::lock_guard lock(_mutex);
    _faults.clear();
}

std::optional<Fault> FaultInjection::Take(const std::string& endpoint) {
    std::lock_guard lock(_mutex);
    auto found = _faults.find(endpoint);
    // Endpoints without a fault of their own share the "*" entry, and with it a single count.
    if (found == _faults.end())
        found = _faults.find("*");
    if (found == _faults.end())
        return std::nullopt;
    // Copied first because the erase below invalidates the iterator. With count 2, the first call
    // leaves 1 and the second erases the entry; -1 is never counted down.
    Fault fault = found->second;
    if (found->second.count > 0 && --found->second.count == 0)
        _faults.erase(found);
    return fault;
}

}  // namespace gmservice
