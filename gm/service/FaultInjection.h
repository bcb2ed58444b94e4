#pragma once
// Deliberate misbehaviour of the local service, for tests of the client's failure handling: per
// endpoint (or "*" for every endpoint) an answer can be delayed, replaced by an HTTP status, a body
// that is not JSON, a truncated body, a chosen return code, or the connection can be dropped.
// Thread-safe: tests change faults while the server threads answer.

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "engine/json/Json.h"

namespace gmservice {

enum class FaultKind {
    None,        // answer normally (after the delay, if any)
    Status,      // answer with `status` and a short JSON error body
    Malformed,   // HTTP 200 with a body that is not JSON
    Truncated,   // HTTP 200 with the first half of the real answer
    ReturnCode,  // HTTP 200 with {"ServerReturnCode": returnCode} and nothing else
    Drop,        // close the connection without an answer body
};

struct Fault {
    FaultKind kind = FaultKind::None;
    int delayMs = 0;
    int status = 500;
    int returnCode = 1;
    // How many requests it applies to before it clears itself; -1 for every request.
    int count = -1;

    static std::optional<Fault> FromJson(const engine::Json& json, std::string& error);
};

class FaultInjection {
public:
    void Set(const std::string& endpoint, Fault fault);
    void Clear(const std::string& endpoint);
    void ClearAll();
    // The fault for this request (the endpoint's own before "*"), counting it as used.
    std::optional<Fault> Take(const std::string& endpoint);

private:
    std::mutex _mutex;
    std::map<std::string, Fault> _faults;
};

}  // namespace gmservice
