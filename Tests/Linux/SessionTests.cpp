#include <cstdio>
#include <latch>

#include <gtest/gtest.h>

#include <ZolvaCheckoutKit/Platform/Linux/Internal/ZLVWebURL.h>

#include "Tests/Linux/SessionFixture.h"

using Reply = RawServer::Reply;
using Then = RawServer::Then;
using namespace std::string_literals;

namespace {

std::string text(const ZLVURLAnswer& answer, std::string_view key) {
  return std::string(answer.error->userInfo()[key].text().value_or(""));
}

std::string port(const RawServer& server) { return std::to_string(server.port()); }

TEST(Session, SendsTheRequestAndNothingElse) {
  RawServer server([](auto&) { return Reply{RawServer::response("{}", "201 Created")}; });
  const std::string own = "Host: 127.0.0.1:" + port(server) + "\r\nAccept: */*\r\n";
  const auto session = makeSession();
  struct Case {
    std::string method;
    std::optional<std::string> body;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string path, head, rest;
  };
  const Case cases[] = {
      {"GET",
       {},
       {{"X-Source", "a: b"}, {"X-Empty", ""}},
       "/a/../b//?c[]=1&d",
       "GET /a/../b//?c[]=1&d",
       "X-Source: a: b\r\nX-Empty:\r\n\r\n"},
      {"POST",
       "{\"a\":\"\\u0000\"}",
       {{"Content-Type", "application/json"}},
       "/p?",
       "POST /p?",
       "Content-Type: application/json\r\nContent-Length: 14\r\n\r\n{\"a\":\"\\u0000\"}"},
      {"POST", {}, {}, "", "POST /", "Content-Length: 0\r\n\r\n"},
      {"DELETE", {}, {}, "/x", "DELETE /x", "Content-Length: 0\r\n\r\n"},
      {"POST",
       std::string(2'000'000, 'x'),
       {},
       "/large",
       "POST /large",
       "Content-Length: 2000000\r\n\r\n" + std::string(2'000'000, 'x')},
  };
  for (const auto& item : cases) {
    auto sent = request(server.url(item.path), item.method);
    sent.HTTPBody = item.body;
    sent.allHTTPHeaderFields = item.headers;
    const auto answer = call(*session, sent);
    EXPECT_EQ(code(answer), 0);
    EXPECT_EQ(answer.statusCode, 201);
    EXPECT_EQ(answer.data, "{}");
    const std::string wire = server.requests().back();
    EXPECT_TRUE(wire.starts_with(item.head + " HTTP/1.1\r\n" + own + "Accept-Encoding: ")) << wire;
    EXPECT_TRUE(wire.ends_with("\r\n" + item.rest)) << wire.substr(0, 400);
    EXPECT_EQ(wire.find("User-Agent"), wire.npos);
  }
  EXPECT_EQ(server.connections(), 1);
  EXPECT_EQ(server.requests().size(), std::size(cases));
}

/// The connection that the request was sent on breaks, be it the only one or not.
TEST(Session, SendsARequestWithEffectsOnce) {
  for (const char* method : {"POST", "DELETE"}) {
    for (const int kept : {1, 2}) {
      std::latch all(kept);
      std::atomic<int> count = 0;
      RawServer server([&](auto&) {
        if (++count > kept) return Reply{"", kept == 1 ? Then::Close : Then::Reset};
        all.arrive_and_wait();
        return Reply{RawServer::response("{}")};
      });
      const auto session = makeSession();
      std::vector<std::future<ZLVURLAnswer>> first(static_cast<std::size_t>(kept));
      for (auto& answer : first) answer = start(*session, request(server.url()));
      for (auto& answer : first) ASSERT_EQ(code(answer.get()), 0);
      const auto answer = call(*session, request(server.url(), method));
      EXPECT_EQ(code(answer), NSURLErrorNetworkConnectionLost) << method;
      EXPECT_TRUE(answer.error->requestMayHaveTakenEffect());
      EXPECT_EQ(count, kept + 1) << method;
      EXPECT_EQ(server.connections(), kept) << method;
    }
  }
}

TEST(Session, FollowsRedirects) {
  RawServer other([](auto&) { return Reply{RawServer::response("other")}; });
  RawServer server([&](const std::string& request) {
    const auto path = request.substr(request.find(' ') + 1);
    if (path.starts_with("/to/")) {
      return Reply{RawServer::redirect(std::stoi(path.substr(4)), "../done here?x#f")};
    }
    if (path.starts_with("/away/")) {
      return Reply{RawServer::redirect(std::stoi(path.substr(6)), other.url("/away too"))};
    }
    return Reply{RawServer::response("done")};
  });
  const auto session = makeSession();
  const auto send = [&](const std::string& url, const std::string& method) {
    auto sent = request(url, method);
    if (method == "POST") sent.HTTPBody = "body";
    sent.allHTTPHeaderFields = {{"X-CleverTap-Passcode", "secret"}, {"content-type", "text/json"}};
    return call(*session, sent);
  };

  struct Case {
    int status;
    std::string method, next;
  };
  const Case cases[] = {{301, "POST", "GET"},      {302, "POST", "GET"},  {303, "POST", "GET"},
                        {307, "POST", "POST"},     {308, "POST", "POST"}, {301, "GET", "GET"},
                        {302, "DELETE", "DELETE"}, {303, "DELETE", "GET"}};
  for (const auto& [status, method, next] : cases) {
    const bool keepsBody = method == "POST" && next == "POST";
    for (const std::string start : {"/to/", "/away/"}) {
      const bool isAway = start == "/away/";
      const auto answer = send(server.url(start + std::to_string(status)), method);
      ASSERT_EQ(answer.data, isAway ? "other" : "done");
      const auto wire = (isAway ? other : server).requests().back();
      EXPECT_TRUE(wire.starts_with(next + (isAway ? " /away%20too " : " /done%20here?x "))) << wire;
      EXPECT_EQ(wire.ends_with("\r\n\r\nbody"), keepsBody) << wire;
      EXPECT_EQ(wire.find("content-type: text/json") != wire.npos, next == method) << wire;
      EXPECT_EQ(wire.find("secret") != wire.npos, !isAway) << wire;
    }
  }
}

TEST(Session, RefusesWhatItCannotSend) {
  const std::pair<std::string, int> urls[] = {
      {"http://shop.example/", NSURLErrorAppTransportSecurityRequiresSecureConnection},
      {"http://127.0.0.1.example/", NSURLErrorAppTransportSecurityRequiresSecureConnection},
      {"http://127.0.0.1@10.0.0.1/", NSURLErrorAppTransportSecurityRequiresSecureConnection},
      {"http://localhost.example/", NSURLErrorAppTransportSecurityRequiresSecureConnection},
      {"http://[::2]/", NSURLErrorAppTransportSecurityRequiresSecureConnection},
      {"ftp://127.0.0.1/", NSURLErrorUnsupportedURL},
      {"mailto:shop@example.com", NSURLErrorUnsupportedURL},
      {"/v2/charge", NSURLErrorUnsupportedURL},
      {"https:///v2/charge", NSURLErrorBadURL},
      {"https://", NSURLErrorBadURL},
      {"no url", NSURLErrorBadURL},
  };
  const auto session = makeSession();
  for (const auto& [url, error] : urls) EXPECT_EQ(code(call(*session, request(url))), error) << url;

  RawServer server([](auto&) { return Reply{RawServer::response("{}")}; });
  for (const std::string& line : {"a\r\nX: 1"s, "a\nb"s, "a\0b"s}) {
    auto forged = request(server.url());
    forged.allHTTPHeaderFields = {{"X-Source", line}};
    EXPECT_EQ(code(call(*session, forged)), NSURLErrorBadURL);
  }
  EXPECT_EQ(code(call(*session, request(server.url(), "GET /"))), NSURLErrorBadURL);
  EXPECT_EQ(server.connections(), 0);

  EXPECT_EQ(code(call(*session, request("http://localhost:" + port(server)))), 0);
  EXPECT_EQ(code(call(*session, request("http://127.0.0.2:1"))), NSURLErrorCannotConnectToHost);
}

TEST(Session, TellsWhatFailedAndNoSecrets) {
  RawServer server([](auto&) { return Reply{}; });
  server.stopListening();
  const auto address = "127.0.0.1:" + port(server);
  const auto refused = call(request("http://me:secret@" + address + "?a=@#@"));
  EXPECT_EQ(code(refused), NSURLErrorCannotConnectToHost);
  EXPECT_EQ(text(refused, NSURLErrorFailingURLStringErrorKey), "http://" + address + "?a=@#@");
  EXPECT_TRUE(text(refused, NSUnderlyingErrorKey).starts_with("libcurl 7: Failed to connect"));
  EXPECT_EQ(refused.error->debugDescription().find("secret"), std::string::npos);
  EXPECT_NE(refused.error->localizedDescription().find("127.0.0.1"), std::string::npos);
  EXPECT_FALSE(refused.error->requestMayHaveTakenEffect());

  // Not even libcurl reads this one.
  EXPECT_EQ(ZLVWebURL::withoutCredentials("http://me:sec@ret@host/?a@b"), "http://host/?a@b");

  RawServer redirecting(
      [&](auto&) { return Reply{RawServer::redirect(303, "http://" + address)}; });
  const auto lost = call(request(redirecting.url(), "POST"));
  EXPECT_EQ(code(lost), NSURLErrorCannotConnectToHost);
  EXPECT_TRUE(lost.error->requestMayHaveTakenEffect());
}

TEST(Session, TimesOutWhileConnecting) {
  const SilentListener silent;
  auto sent = request("https://127.0.0.1:" + std::to_string(silent.port()));
  sent.timeoutInterval = 0.1;
  EXPECT_EQ(code(call(sent)), NSURLErrorTimedOut);
}

/// As many times "x" as `size` says, compressed.
std::string gzipped(std::size_t size) {
  const auto command = "head -c " + std::to_string(size) + " /dev/zero | tr '\\0' x | gzip";
  const std::unique_ptr<FILE, decltype(&pclose)> pipe(popen(command.c_str(), "r"), &pclose);
  std::string packed;
  for (int byte = getc(pipe.get()); byte != EOF; byte = getc(pipe.get())) {
    packed += static_cast<char>(byte);
  }
  return packed;
}

TEST(Session, BoundsTheAnswerAfterDecompression) {
  auto options = linuxOptions();
  options.maximumAnswerSize = 1000;
  for (const std::size_t size : {1000U, 1001U, 10'000'000U}) {
    const std::string body(size, 'x');
    const Reply replies[] = {
        {RawServer::response(body)},
        {RawServer::response(gzipped(size), "200 OK", "Content-Encoding: gzip\r\n")},
        {"HTTP/1.1 200 OK\r\n\r\n" + body, Then::Close},
    };
    for (const auto& reply : replies) {
      RawServer server([&reply = reply](auto&) { return reply; });
      const auto answer = call(request(server.url()), options);
      if (size > 1000) {
        EXPECT_EQ(code(answer), NSURLErrorDataLengthExceedsMaximum);
      } else {
        EXPECT_EQ(answer.data, body);
      }
    }
  }
  RawServer endless([](auto&) {
    std::string headers = "HTTP/1.1 200 OK\r\n";
    while (headers.size() < 10'000'000) headers.append("X: ").append(5000, 'x').append("\r\n");
    return Reply{headers, Then::Close};
  });
  EXPECT_NE(code(call(request(endless.url()))), 0);
}

}  // namespace
