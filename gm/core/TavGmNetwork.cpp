/*
 * Starts form posts and lets routines wait for them: the caller and the completion callback share
 * one Pending record, which is filled in when the client delivers the answer.
 */
#include "gm/core/TavGmNetwork.h"

namespace TavloGM {

std::shared_ptr<TavGmNetwork::Pending> TavGmNetwork::Post(const std::string& url,
                                                          engine::net::FormFields fields,
                                                          engine::net::RequestOptions options) {
    auto pending = std::make_shared<Pending>();
    // The callback's own reference keeps the record alive if the caller drops it. The response is
    // stored before done is set.
    _client.PostForm(url, std::move(fields), options, [pending](const engine::net::HttpResponse& response) {
        pending->response = response;
        pending->done = true;
    });
    return pending;
}

engine::WaitUntil TavGmNetwork::Answered(const std::shared_ptr<Pending>& pending) {
    const Pending* answer = pending.get();
    return engine::WaitUntil{[answer] { return answer->Done(); }};
}

}  // namespace TavloGM
