/*
 * Drives simulated players against the service and later compares what was acknowledged with the
 * database. Run starts worker threads that each own a share of the players, their HTTP clients and
 * a ThreadStats; Send carries a request through its retries. Acknowledged ids, slices and progress
 * go into maps guarded by _mutex, and the per-thread numbers are merged once the workers have been
 * joined. Verify reads those maps, so it is meaningful after Run has returned.
 */
#include "gm/service/load/LoadGenerator.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>
#include <thread>

#include <fmt/format.h>
#include <httplib.h>

#include "engine/json/Json.h"

namespace gmservice::load {
namespace {

using Clock = std::chrono::steady_clock;

// Escapes a value for a form body; the JSON sent as a field may hold characters such as "&" or "="
// that would otherwise split it.
std::string Encode(const std::string& value) {
    return httplib::detail::encode_query_param(value);
}

double Percentile(std::vector<float>& values, double fraction) {
    if (values.empty())
        return 0;
    const auto at = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1));
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(at), values.end());
    return values[at];
}

// Counters of one worker. The worker writes them without a lock, and Run reads them after the
// join.
struct ThreadStats {
    std::vector<float> latenciesMs;
    std::map<int, std::int64_t> statuses;
    std::int64_t requests = 0;
    std::int64_t retries = 0;
    std::int64_t gaveUp = 0;
};

}  // namespace

// A simulated player, used by a single worker. A playerId of 0 means not yet initialised. clients
// and stats point to objects the worker uses, which have to outlive the player. slices counts the
// slices attempted, not those acknowledged.
struct LoadGenerator::Player {
    int index = 0;
    std::string deviceId;
    std::int64_t playerId = 0;
    Clock::time_point next;
    int slices = 0;
    std::vector<std::unique_ptr<httplib::Client>>* clients = nullptr;
    ThreadStats* stats = nullptr;
};

struct LoadGenerator::Outcome {
    bool accepted = false;
};

std::string LoadReport::Summary() const {
    std::string statusText;
    for (const auto& [status, count] : statuses)
        statusText += fmt::format(" {}:{}", status, count);
    return fmt::format(
        "{} requests in {:.1f} s = {:.0f} requests/s, p50 {:.2f} ms, p99 {:.2f} ms; {} retries, {} gave up; "
        "statuses{}; players {}, slices {}, impressions {}, progress steps {}; player id mismatches {}",
        requests, seconds, RequestsPerSecond(), p50Ms, p99Ms, retries, gaveUp, statusText, playersInitialised,
        slicesAcknowledged, impressionsAcknowledged, progressAcknowledged, playerIdMismatches);
}

std::string VerifyReport::Summary() const {
    return fmt::format(
        "{}: devices without exactly one id {}, acknowledged slices missing {}, slices with other "
        "impressions "
        "{}, duplicate slice rows {}, progress rows {}",
        Ok() ? "verified" : "FAILED", devicesWithoutOneId, slicesMissing, impressionsMismatched,
        sliceDuplicates, progressRows);
}

LoadGenerator::LoadGenerator(LoadOptions options, std::vector<Endpoint> endpoints)
    : _options(std::move(options)), _endpoints(std::move(endpoints)) {}

// Posts one request, moving to the next endpoint on each attempt, with four attempts per endpoint.
// With 3 endpoints, player 4 tries 1, 2, 0, 1 and so on, up to 12 times. Without endpoints the
// loop does not run, so the modulo by zero is not reached and the request counts as given up.
// answer is set just for status 200.
LoadGenerator::Outcome LoadGenerator::Send(Player& player, const std::string& endpoint,
                                           const std::string& body, std::string& answer) {
    const std::size_t count = player.clients->size();
    const int attempts = static_cast<int>(count) * 4;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        if (attempt > 0) {
            ++player.stats->retries;
            // The pause grows by 50 ms per attempt, up to a second: with 2 endpoints the seven
            // pauses of a failing request add up to 1.4 s.
            std::this_thread::sleep_for(std::chrono::milliseconds(std::min(1000, 50 * attempt)));
        }
        httplib::Client& client =
            *(*player.clients)[(static_cast<std::size_t>(player.index) + static_cast<std::size_t>(attempt)) %
                               count];
        const auto start = Clock::now();
        const auto result = client.Post("/" + endpoint, body, "application/x-www-form-urlencoded");
        // Times this attempt alone. Pauses and failed attempts stay out of the latencies, while
        // requests and statuses count every attempt.
        const float ms = std::chrono::duration<float, std::milli>(Clock::now() - start).count();
        ++player.stats->requests;
        const int status = result ? result->status : 0;
        ++player.stats->statuses[status];
        if (status == 200) {
            player.stats->latenciesMs.push_back(ms);
            answer = result->body;
            return {true};
        }
        // A refusal of this request as such is final; no answer, an overloaded or failing
        // process, or a rate limit is worth another try elsewhere.
        if (status != 0 && status != 429 && status < 500)
            break;
    }
    // Reached both by a final refusal and by running out of attempts.
    ++player.stats->gaveUp;
    return {false};
}

// Blocks until the time is up and every worker has finished its last request. The maps of
// acknowledgements are not cleared, so a second Run on the same generator adds to them and to the
// totals taken from them.
LoadReport LoadGenerator::Run(const std::function<bool(double)>& during) {
    const std::string common = fmt::format("clientApiVersion=1.2&secretKey={}&gameId={}",
                                           Encode(_options.secretKey), _options.gameId);
    const auto start = Clock::now();
    const auto end =
        start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(_options.seconds));
    const auto interval = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(_options.reportIntervalSeconds));
    const int threads = std::max(1, _options.threads);
    // Sized before the workers start, because each holds a reference to its element and a later
    // growth would move them.
    std::vector<ThreadStats> stats(static_cast<std::size_t>(threads));
    std::atomic<std::int64_t> mismatches{0};

    // Body of one worker. It captures Run's locals by reference, which holds because Run joins the
    // workers before those locals go away.
    const auto play = [&](int thread) {
        ThreadStats& mine = stats[static_cast<std::size_t>(thread)];
        std::vector<std::unique_ptr<httplib::Client>> clients;
        // Each worker has its own connections, so its requests do not wait for those of other
        // workers.
        for (const Endpoint& endpoint : _endpoints) {
            auto client = std::make_unique<httplib::Client>(endpoint.host, endpoint.port);
            client->set_connection_timeout(2, 0);
            client->set_read_timeout(15, 0);
            client->set_keep_alive(true);
            // Each request leaves in two writes; without this every one waits for a delayed acknowledgement.
            client->set_tcp_nodelay(true);
            clients.push_back(std::move(client));
        }
        // The seed depends on the thread number alone, so a worker draws the same sequence of
        // numbers in each run.
        std::mt19937 random(static_cast<unsigned>(thread) * 7919u + 17u);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        std::vector<Player> players;
        // Deals the players out in strides: with 100 players and 16 threads, worker 3 gets 3, 19,
        // 35 and so on up to 99. No index falls to two workers.
        for (int i = thread; i < _options.players; i += threads) {
            Player player;
            player.index = i;
            player.deviceId = fmt::format("load-{}-{}", _options.runId, i);
            // Spread the first visits over the first interval, as players arrive over time.
            player.next = start + std::chrono::duration_cast<Clock::duration>(interval * unit(random));
            player.clients = &clients;
            player.stats = &mine;
            players.push_back(std::move(player));
        }
        while (Clock::now() < end) {
            auto soonest = end;
            // One worker serves its players one after another, so a slow answer delays the others.
            // The end is checked before each player's turn, but a request under way may run past
            // it.
            for (Player& player : players) {
                const auto now = Clock::now();
                if (now >= end)
                    break;
                if (player.next > now) {
                    soonest = std::min(soonest, player.next);
                    continue;
                }
                std::string answer;
                // A player whose initialisation gave up keeps id 0 and tries again at its next
                // turn.
                if (player.playerId == 0) {
                    if (Send(player, "initialize", common + "&deviceId=" + Encode(player.deviceId), answer)
                            .accepted) {
                        const auto json = engine::ParseJson(answer).value_or(engine::Json());
                        player.playerId = engine::JsonGetInt(json, "playerId");
                        std::lock_guard lock(_mutex);
                        // emplace keeps the first id seen for a device. A device can come up again
                        // when Run is called a second time, and a different id is then counted as
                        // a mismatch.
                        auto [found, fresh] = _playerIds.emplace(player.deviceId, player.playerId);
                        if (!fresh && found->second != player.playerId)
                            ++mismatches;
                    }
                } else {
                    const std::string id = std::to_string(player.playerId);
                    // The doubled braces are fmt's escapes for single ones. The step has the
                    // number of the slice sent below: the first turn reports "L001" and uses slice
                    // 1.
                    const std::string progress =
                        fmt::format(R"([{{"stepName":"L{:03}","stepCount":1,"stepDuration":30,"status":0}}])",
                                    player.slices + 1);
                    if (Send(player, "updatePlayerProgress",
                             common + "&playerId=" + id + "&progress=" + Encode(progress), answer)
                            .accepted) {
                        std::lock_guard lock(_mutex);
                        ++_progressSent[player.playerId];
                    }
                    // The number rises whether or not the slice is acknowledged, so a later turn
                    // does not reuse a key. Retries inside Send repeat the same body and key,
                    // which is how Verify can notice a slice stored twice.
                    const std::string key =
                        fmt::format("{}-{}-{}", _options.runId, player.index, ++player.slices);
                    const bool impression = unit(random) < _options.impressionChance;
                    const std::string impressions =
                        impression
                            ? R"({"impressionDataList":[{"g":"load","n":"net","f":"Banner","c":1,"r":0.01}]})"
                            : "{}";
                    engine::Json slice = engine::Json::object();
                    slice["k"] = key;
                    slice["d"] = 30;
                    // The impressions go in as a string holding JSON, not as a nested object.
                    slice["i"] = impressions;
                    engine::Json data = engine::Json::object();
                    data["impressionDataList"] = engine::Json::array({slice});
                    if (Send(player, "updateSessionData",
                             common + "&playerId=" + id + "&sessionData=" + Encode(engine::DumpJson(data)),
                             answer)
                            .accepted) {
                        std::lock_guard lock(_mutex);
                        // Recorded after the acknowledgement, so a slice that gave up is not
                        // expected in the database.
                        _slices[key] = impression ? 1 : 0;
                    }
                }
                // Counted from the end of the request, not from the time it was due, so a slow
                // service lowers the load instead of causing a burst of overdue turns.
                player.next = Clock::now() + interval;
                soonest = std::min(soonest, player.next);
            }
            // soonest starts at the end of the run, so a worker with nothing due wakes at least
            // every 50 ms and does not sleep past the end.
            const auto wait = std::min(soonest, Clock::now() + std::chrono::milliseconds(50));
            std::this_thread::sleep_until(wait);
        }
    };

    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back(play, t);
    if (during) {
        // Runs on the caller's thread while the workers play; a slow callback delays the join but
        // not the players.
        while (Clock::now() < end && during(std::chrono::duration<double>(Clock::now() - start).count())) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    // After the join nobody writes to stats any more, so the merge below needs no lock.
    for (std::thread& worker : workers)
        worker.join();

    LoadReport report;
    // Measured after the join, so it includes the last requests and may exceed the seconds asked
    // for.
    report.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::vector<float> latencies;
    for (ThreadStats& thread : stats) {
        report.requests += thread.requests;
        report.retries += thread.retries;
        report.gaveUp += thread.gaveUp;
        for (const auto& [status, count] : thread.statuses)
            report.statuses[status] += count;
        latencies.insert(latencies.end(), thread.latenciesMs.begin(), thread.latenciesMs.end());
    }
    report.p50Ms = Percentile(latencies, 0.50);
    report.p99Ms = Percentile(latencies, 0.99);
    report.playerIdMismatches = mismatches;
    std::lock_guard lock(_mutex);
    report.playersInitialised = static_cast<std::int64_t>(_playerIds.size());
    report.slicesAcknowledged = static_cast<std::int64_t>(_slices.size());
    for (const auto& [key, impressions] : _slices)
        report.impressionsAcknowledged += impressions;
    for (const auto& [player, steps] : _progressSent)
        report.progressAcknowledged += steps;
    return report;
}

// Compares the acknowledgements with the rows stored under this run's id. Holds _mutex throughout,
// so it would wait for a Run that is recording. Stored rows that were never acknowledged are not
// an error: the service may have saved a slice whose answer got lost.
VerifyReport LoadGenerator::Verify(SqlDatabase& database) const {
    VerifyReport report;
    std::lock_guard lock(_mutex);
    std::string error;
    SqlResult players;
    // The dash before the percent sign keeps runs apart: "load-run-%" does not match a device of
    // the run "run2".
    database.Run("SELECT device_id, player_id FROM players WHERE game_id = $1 AND device_id LIKE $2",
                 {std::int64_t{_options.gameId}, fmt::format("load-{}-%", _options.runId)}, players, error);
    // A list per device, so that a second row for the same device shows instead of overwriting the
    // first.
    std::map<std::string, std::vector<std::int64_t>> stored;
    for (const SqlRow& row : players.rows)
        stored[row.Text(0)].push_back(row.Int(1));
    for (const auto& [device, id] : _playerIds) {
        const auto found = stored.find(device);
        if (found == stored.end() || found->second.size() != 1 || found->second[0] != id)
            ++report.devicesWithoutOneId;
    }
    SqlResult slices;
    // The counting subquery gives 0 for a session without impressions; a plain join would drop
    // that row, and the slice would look missing.
    database.Run(
        "SELECT s.session_key, (SELECT COUNT(*) FROM impressions i WHERE i.game_id = s.game_id AND "
        "i.session_key = "
        "s.session_key) FROM sessions s WHERE s.game_id = $1 AND s.session_key LIKE $2",
        {std::int64_t{_options.gameId}, fmt::format("{}-%", _options.runId)}, slices, error);
    std::map<std::string, std::int64_t> impressions;
    for (const SqlRow& row : slices.rows) {
        // The first row of a key is kept and each further one counted, so three rows for one key
        // make two duplicates.
        if (!impressions.emplace(row.Text(0), row.Int(1)).second)
            ++report.sliceDuplicates;
    }
    for (const auto& [key, count] : _slices) {
        const auto found = impressions.find(key);
        if (found == impressions.end())
            ++report.slicesMissing;
        else if (found->second != count)
            ++report.impressionsMismatched;
    }
    SqlResult progress;
    database.Run(
        "SELECT COUNT(*) FROM progress p JOIN players pl ON p.player_id = pl.player_id WHERE pl.game_id = $1 "
        "AND "
        "pl.device_id LIKE $2",
        {std::int64_t{_options.gameId}, fmt::format("load-{}-%", _options.runId)}, progress, error);
    // Reported for information; VerifyReport::Ok does not take it into account.
    report.progressRows = progress.rows.empty() ? 0 : progress.rows[0].Int(0);
    return report;
}

}  // namespace gmservice::load
