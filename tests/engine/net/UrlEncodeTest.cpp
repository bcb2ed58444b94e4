/*
 * Checks percent-encoding, form bodies and loopback host matching against fixed expected results.
 * The tests share no state, and a failing table entry prints its own input.
 */
#include "engine/net/UrlEncode.h"

#include <gtest/gtest.h>

#include "engine/net/HttpClient.h"

namespace engine::net {
namespace {

TEST(UrlEncode, ReservedAndNonAsciiBytesArePercentEncoded) {
    struct Case {
        const char* text;
        const char* encoded;
    };
    for (const Case& c : {
             // A space becomes %20 and a literal plus %2B, so the two stay distinct; é is two
             // UTF-8 bytes and gives two escapes.
             Case{"a b&c=d+\xc3\xa9", "a%20b%26c%3Dd%2B%C3%A9"},
             Case{"AZaz09-._~", "AZaz09-._~"},
             Case{"/?#%[]@!$'()*,;:", "%2F%3F%23%25%5B%5D%40%21%24%27%28%29%2A%2C%3B%3A"},
             Case{"", ""},
             Case{"\n\t\x01", "%0A%09%01"},
         }) {
        EXPECT_EQ(UrlEncode(c.text), c.encoded) << c.text;
    }
}

TEST(EncodeForm, FieldsKeepTheirOrderIncludingRepeats) {
    EXPECT_EQ(EncodeForm({{"zeta", "1"}, {"alpha", "x y"}, {"zeta", ""}, {"k=v", "&"}}),
              "zeta=1&alpha=x%20y&zeta=&k%3Dv=%26");
    EXPECT_EQ(EncodeForm({}), "");
}

TEST(IsLoopbackHost, OnlyLoopbackAddressesAndLocalhost) {
    for (const char* host : {"127.0.0.1", "127.255.10.2", "localhost", "LocalHost", "[::1]", "::1"}) {
        EXPECT_TRUE(HttpClient::IsLoopbackHost(host)) << host;
    }
    for (const char* host : {"128.0.0.1", "10.0.0.1", "0.0.0.0", "126.255.255.255", "localhost.example.test",
                             "127.0.0.1.example.test", "[::2]", "::ffff:10.0.0.1", "", "mylocalhost"}) {
        EXPECT_FALSE(HttpClient::IsLoopbackHost(host)) << host;
    }
    EXPECT_FALSE(HttpClient::IsLoopbackHost(std::string_view("127.0.0.1\0.example.test", 24)));
}

}  // namespace
}  // namespace engine::net
