#pragma once
// A local service on a free loopback port with two configured games, and the client side of the
// service tests: real form posts through the project's HTTP client.

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "engine/json/Json.h"
#include "engine/net/HttpClient.h"
#include "gm/service/GmService.h"
#include "tests/gm/service/PostgresCluster.h"

namespace gmtest {

using engine::net::FormFields;

inline constexpr const char* kServiceConfig = R"({
  "games": [
    { "gameId": 1001, "secretKey": "test-secret-1001",
      "gameSettings": { "minClientVersion": 1.5, "trackProgress": true },
      "settings": { "idfaAuthorizationInterval": "5" },
      "abTest": { "id": 7, "groups": 2 }, "qualitySetting": 6 },
    { "gameId": 1002, "secretKey": "test-secret-1002", "settings": "not an object" }
  ]
})";

inline gmservice::ServiceConfig Config() {
    gmservice::ServiceConfig config;
    std::string error;
    EXPECT_TRUE(gmservice::ServiceConfig::FromText(kServiceConfig, config, error)) << error;
    return config;
}

inline FormFields Common(const std::string& secret = "test-secret-1001", const std::string& gameId = "1001") {
    return {{"clientApiVersion", "1.2"}, {"secretKey", secret}, {"gameId", gameId}};
}

inline FormFields With(FormFields fields, const FormFields& more) {
    fields.insert(fields.end(), more.begin(), more.end());
    return fields;
}

inline engine::Json Body(const engine::net::HttpResponse& response) {
    return engine::ParseJson(response.body).value_or(engine::Json());
}

// Posts a form and waits for its answer (status 0 and an error when none came).
inline engine::net::HttpResponse PostForm(const std::string& url, const FormFields& fields,
                                          double timeoutSeconds = 10) {
    engine::net::HttpClient client;
    std::optional<engine::net::HttpResponse> answer;
    engine::net::RequestOptions options;
    options.timeoutSeconds = timeoutSeconds;
    options.noChunked = true;
    client.PostForm(url, fields, options, [&](const engine::net::HttpResponse& r) { answer = r; });
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds + 5);
    while (!answer && std::chrono::steady_clock::now() < deadline) {
        client.Poll();
        client.WaitForActivity(std::chrono::milliseconds(20));
    }
    return answer.value_or(engine::net::HttpResponse{0, "", "no answer in time"});
}

enum class Backend { Sqlite, Postgres };

inline std::string BackendName(const ::testing::TestParamInfo<Backend>& info) {
    return info.param == Backend::Sqlite ? "Sqlite" : "Postgres";
}

// Every service test runs on both backends: SQLite in memory (or the file a test names), and a
// fresh database of a throwaway PostgreSQL cluster.
class ServiceTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        if (GetParam() == Backend::Postgres) {
            PostgresCluster& cluster = PostgresCluster::Shared();
            if (!cluster.Ok())
                GTEST_SKIP() << cluster.Reason();
            databaseUrl = cluster.CreateDatabase();
            ASSERT_FALSE(databaseUrl.empty());
        }
        StartService({});
    }
    void TearDown() override {
        service.reset();
        engine::net::HttpClient::SetExtraCaFile({});
    }

    // The database a test shares between services: a PostgreSQL database, or the SQLite file it
    // names in `file`.
    std::string SharedDatabase(const std::string& file) const {
        return databaseUrl.empty() ? file : databaseUrl;
    }

    void StartService(gmservice::ServiceOptions options) {
        service.reset();
        if (!databaseUrl.empty())
            options.databasePath = databaseUrl;
        options.now = [] { return std::int64_t{1798761600}; };
        service = std::make_unique<gmservice::GmService>(options, Config());
        std::string error;
        ASSERT_TRUE(service->Start(error)) << error;
    }

    engine::net::HttpResponse Post(const std::string& endpoint, const FormFields& fields) {
        return PostForm(service->BaseUrl() + "/" + endpoint, fields);
    }

    std::int64_t Initialise(const std::string& deviceId) {
        const engine::net::HttpResponse answer =
            Post("initialize", With(Common(), {{"platform", "0"}, {"deviceId", deviceId}}));
        return engine::JsonGetInt(Body(answer), "playerId");
    }

    std::unique_ptr<gmservice::GmService> service;
    std::string databaseUrl;  // empty on SQLite
};

#define NOMFARE_ON_BOTH_BACKENDS(Suite)                                                             \
    INSTANTIATE_TEST_SUITE_P(Backends, Suite,                                                       \
                             ::testing::Values(gmtest::Backend::Sqlite, gmtest::Backend::Postgres), \
                             gmtest::BackendName)

}  // namespace gmtest
