#pragma once
// The client's HTTP transport: one HttpClient per world, advanced at the start of every frame, so a
// request never blocks a frame. A frame routine posts and then waits for Done().

#include <memory>
#include <string>

#include "engine/core/World.h"
#include "engine/net/HttpClient.h"
#include "engine/routine/Routine.h"

namespace TavloGM {

class TavGmNetwork : public engine::WorldService, public engine::LoopSystem {
public:
    struct Pending {
        bool done = false;
        engine::net::HttpResponse response;
        bool Done() const { return done; }
    };

    // The wait a routine yields (with NOMFARE_YIELD_WAIT) until `pending` is answered. The
    // routine's own reference keeps the record alive; the wait only looks at it.
    static engine::WaitUntil Answered(const std::shared_ptr<Pending>& pending);

    static TavGmNetwork& Current() { return engine::World::Current().Service<TavGmNetwork>(); }

    // Posts the form to `url`; the returned record fills in when the answer arrives.
    std::shared_ptr<Pending> Post(const std::string& url, engine::net::FormFields fields,
                                  engine::net::RequestOptions options);

    engine::net::HttpClient& Client() { return _client; }
    std::size_t InFlight() const { return _client.Pending(); }

    // Early in the frame-start step, so that every routine of the frame sees the answers.
    static constexpr int kLoopOrder = -100;
    int Order() const override { return kLoopOrder; }
    void OnFrameStart(engine::World&) override { _client.Poll(); }

private:
    engine::net::HttpClient _client;
};

}  // namespace TavloGM
