#include <latch>

#include <gtest/gtest.h>

#include <ZolvaCheckoutKit/Platform/Curl/ZLVCurlSession.h>
#include <ZolvaCheckoutKit/Platform/Curl/ZLVWebURL.h>

#include "Tests/Linux/SessionFixture.h"

using namespace std::string_literals;

namespace {

std::string text(const ZLVURLAnswer& answer, std::string_view key) {
  return std::string(answer.error->userInfo()[key].text().value_or(""));
}

std::string port(const RawServer& server) { return std::to_string(server.port()); }

/// Whether libcurl's handles are used once or again must not be seen from outside. (What libcurl
/// before 8.2 cannot do with one that is used again, no server here does.)
class Session : public testing::TestWithParam<bool> {
 protected:
  static std::unique_ptr<ZLVURLSession> makeSession() {
    return std::make_unique<ZLVCurlSession>(
        ZLVCurlOptions{.maximumAnswerSize = 100, .usesHandlesAgain = GetParam()});
  }
};
INSTANTIATE_TEST_SUITE_P(Handles, Session, testing::Bool(), [](const auto& tested) {
  return tested.param ? "UsedAgain" : "UsedOnce";
});

TEST_P(Session, SendsTheRequestAndNothingElse) {
  RawServer server([](auto&) { return Reply{RawServer::response("{}", "201 Created")}; });
  const std::string own = "Host: 127.0.0.1:" + port(server) + "\r\nAccept: */*\r\n";
  const auto session = makeSession();
  const std::string large(2'000'000, 'x');
  struct Case {
    std::string method, path, rest;
    std::optional<std::string> body = {};
    std::vector<std::pair<std::string, std::string>> headers = {};
  };
  const Case cases[] = {
      {"GET", "/a/../b//?c[]=1&d", "X-A: a: b\r\nX-B:\r\n\r\n", {}, {{"X-A", "a: b"}, {"X-B", ""}}},
      {"POST", "/p?", "T: json\r\nContent-Length: 3\r\n\r\na\r\n", "a\r\n", {{"T", "json"}}},
      {"POST", "/", "Content-Length: 0\r\n\r\n"},
      {"DELETE", "/x", "Content-Length: 0\r\n\r\n"},
      {"POST", "/large", "Content-Length: 2000000\r\n\r\n" + large, large},
      {"HEAD", "/h", "\r\n"},
      {"GET", "/again", "X-A: b\r\n\r\n", {}, {{"X-A", "b"}}}};
  for (const auto& item : cases) {
    auto sent = request(server.url(item.path == "/" ? "" : item.path), item.method);
    sent.HTTPBody = item.body;
    sent.allHTTPHeaderFields = item.headers;
    const auto answer = call(*session, sent);
    EXPECT_EQ(code(answer), 0);
    EXPECT_EQ(answer.statusCode, 201);
    EXPECT_EQ(answer.data, item.method == "HEAD" ? "" : "{}");
    const auto start = item.method + ' ' + item.path + " HTTP/1.1\r\n";
    const std::string wire = server.requests().back();
    EXPECT_TRUE(wire.starts_with(start + own + "Accept-Encoding: ")) << wire;
    EXPECT_TRUE(wire.ends_with("\r\n" + item.rest)) << wire.substr(0, 400);
    EXPECT_EQ(wire.find("User-Agent"), wire.npos);
  }
  EXPECT_EQ(server.connections(), 1);
  EXPECT_EQ(server.requests().size(), std::size(cases));
}

/// The connection that the request was sent on breaks, and there is another one.
TEST_P(Session, SendsARequestWithEffectsOnce) {
  for (const char* method : {"POST", "DELETE"}) {
    std::latch both(2);
    std::atomic<int> count = 0;
    RawServer server([&](auto&) {
      if (++count > 2) return Reply{"", Then::Reset};
      both.arrive_and_wait();
      return Reply{RawServer::response("{}")};
    });
    const auto session = makeSession();
    auto first = start(*session, request(server.url()));
    ASSERT_EQ(code(call(*session, request(server.url()))), 0);
    ASSERT_EQ(code(first.get()), 0);
    const auto answer = call(*session, request(server.url(), method));
    EXPECT_EQ(code(answer), NSURLErrorNetworkConnectionLost) << method;
    EXPECT_TRUE(answer.error->requestMayHaveTakenEffect());
    EXPECT_EQ(count, 3) << method;
    EXPECT_EQ(server.connections(), 2) << method;
  }
}

TEST_P(Session, FollowsRedirects) {
  RawServer other([](auto&) { return Reply{RawServer::response("other")}; });
  RawServer server([&](const std::string& request) {
    const auto path = request.substr(request.find(' ') + 1);
    if (path.starts_with("/done")) return Reply{RawServer::response("done")};
    const auto target = path[4] == '/' ? "../done here?x#f" : other.url("/away too");
    return Reply{RawServer::redirect(std::stoi(path.substr(1)), target)};
  });
  const auto session = makeSession();
  struct Case {
    int status;
    std::string method, next;
  };
  const Case cases[] = {{301, "POST", "GET"},      {302, "POST", "GET"},  {303, "POST", "GET"},
                        {307, "POST", "POST"},     {308, "POST", "POST"}, {301, "GET", "GET"},
                        {302, "DELETE", "DELETE"}, {303, "DELETE", "GET"}};
  for (const auto& [status, method, next] : cases) {
    for (const bool isAway : {false, true}) {
      auto sent = request(server.url('/' + std::to_string(status) + (isAway ? "" : "/")), method);
      if (method == "POST") sent.HTTPBody = "body";
      sent.allHTTPHeaderFields = {{"X-CleverTap-Passcode", "secret"},
                                  {"content-type", "text/json"}};
      ASSERT_EQ(call(*session, sent).data, isAway ? "other" : "done");
      const auto wire = (isAway ? other : server).requests().back();
      EXPECT_TRUE(wire.starts_with(next + (isAway ? " /away%20too " : " /done%20here?x "))) << wire;
      EXPECT_EQ(wire.ends_with("\r\n\r\nbody"), next == "POST") << wire;
      EXPECT_EQ(wire.find("content-type: text/json") != wire.npos, next == method) << wire;
      EXPECT_EQ(wire.find("secret") != wire.npos, !isAway) << wire;
    }
  }
}

TEST(SessionRules, RefusesWhatItCannotSend) {
  constexpr auto cleartext = NSURLErrorAppTransportSecurityRequiresSecureConnection;
  const std::pair<std::string, int> urls[] = {
      {"http://shop.example/", cleartext},
      {"http://127.0.0.1.example/", cleartext},
      {"http://127.0.0.1@10.0.0.1/", cleartext},
      {"http://localhost.example/", cleartext},
      {"http://[::2]/", cleartext},
      {"ftp://127.0.0.1/", NSURLErrorUnsupportedURL},
      {"/v2/charge", NSURLErrorUnsupportedURL},
      {"https:///v2/charge", NSURLErrorBadURL},
      {"no url", NSURLErrorBadURL},
      {"http://127.0.0.2:1", NSURLErrorCannotConnectToHost}};
  const auto session = makeSession();
  for (const auto& [url, error] : urls) EXPECT_EQ(code(call(*session, request(url))), error) << url;

  RawServer server(hello);
  for (const std::string& line : {"a\r\nX: 1"s, "a\nb"s, "a\0b"s}) {
    auto forged = request(server.url());
    forged.allHTTPHeaderFields = {{"X-Source", line}};
    EXPECT_EQ(code(call(*session, forged)), NSURLErrorBadURL);
  }
  EXPECT_EQ(code(call(*session, request(server.url(), "GET /"))), NSURLErrorBadURL);
  EXPECT_EQ(server.connections(), 0);

  EXPECT_EQ(code(call(*session, request("http://localhost:" + port(server)))), 0);
}

TEST(SessionRules, TellsWhatFailedAndNoSecrets) {
  RawServer server([](auto&) { return Reply{}; });
  server.stopListening();
  const auto address = "127.0.0.1:" + port(server);
  const auto refused = call(request("http://me:secret@" + address + "?a=@#@"));
  EXPECT_EQ(code(refused), NSURLErrorCannotConnectToHost);
  EXPECT_EQ(text(refused, NSURLErrorFailingURLStringErrorKey), "http://" + address + "?a=@#@");
  EXPECT_TRUE(text(refused, NSUnderlyingErrorKey).starts_with("libcurl 7: Failed to connect"));
  EXPECT_EQ(refused.error->debugDescription().find("secret"), std::string::npos);
  EXPECT_FALSE(refused.error->requestMayHaveTakenEffect());

  // Not even libcurl reads this one.
  EXPECT_EQ(ZLVWebURL::withoutCredentials("http://me:sec@ret@host/?a@b"), "http://host/?a@b");

  RawServer redirecting(
      [&](auto&) { return Reply{RawServer::redirect(303, "http://" + address)}; });
  const auto lost = call(request(redirecting.url(), "POST"));
  EXPECT_EQ(code(lost), NSURLErrorCannotConnectToHost);
  EXPECT_TRUE(lost.error->requestMayHaveTakenEffect());
}

}  // namespace
