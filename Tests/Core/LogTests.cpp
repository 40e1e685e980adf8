#include <atomic>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include <ZolvaCheckoutKit/Platform/ZLVFunctionLog.h>
#include <ZolvaCheckoutKit/Platform/ZLVRedactingLog.h>

namespace {

/// Below, what is to go is between two "~", which are no part of the line.
TEST(RedactingLog, TakesOutWhatIsNobodysBusiness) {
  const std::string_view cases[] = {
      // The library's own lines.
      R"(A @POST request to : https://shop.example/pay/v2/charge request header: {"Content-Type" = "application/json"; Authorization = "~Bearer abc.def~"; })",
      R"(request body : {"payment_type":"zolva","zolva_partner":{"phone_number":"~5550123~","country_code":"44"}})",
      R"(response : {"status_code":"200","account_id":"acc-17","metadata":{"payment_options":[{"name":"PAY_LATER","token":"~x~","balance":{"value":"250000.00"}}]}})",
      R"(request body : {"zolva":{"payment_option_token":"~a\"b\\~"},"transaction_details":{"gross_amount":10000.5}})",
      R"(error : Error Domain=NSURLErrorDomain Code=-1004 "Could not connect to 192.168.100.200." UserInfo={"NSErrorFailingURLStringKey":"http://192.168.100.200:39217/v2"})",
      // Keys, by any name, in any notation, with any value.
      R"({"Token" : "~t~", "refreshToken":null,"tokens":~["a]","b"]~,"n":1})",
      R"({"TOKEN":~{"a":{"b":"}"}}~,"phone":~5550123~,"x":true,"token":"","status":"")",
      R"({\"token\":\"~a \\\" b~\",\"n\":\"1\"})",
      R"(token=~abc~&phone=~+44 7700 900 123~&order=17&e-mail=~ada~#end)",
      R"(?data=%7B%22phone_number%22%3A%22~555~%22%2C%22n%22%3A1%7D)",
      R"({ "X-Auth-Token" = ~abc~; Cookie = "~a=b; c=d~"; Accept = "*/*"; })",
      R"(Authorization: ~Digest username="Ada", realm="r"~)",
      R"(Cookie: ~session=abc; theme=dark~)",
      R"(password: ~hunter2~, Bearer ~eyJ.x.y~ and https://~ada:secret~@shop.example/?q=1)",
      // What no key gives away.
      R"(The number ~+44 7700 900123~ is unknown.)",
      R"(Ask ~ada.l+pay@mail.shop.example~, or <~ada@localhost~>)",
      R"(user=~ada%40shop.example~&n=1 "~ada\u0040shop.example~")",
      R"(~+447700900123~,(~555) 010-0123~)",
      R"(Call ~%2B447700900123~ or ~+1 555 01234~ then 12345678 at 2026-11-23T10:00:00)",
      R"(/wallet/activate/~3f2a9c1be07d4455~?n=1 ~o-447700900123~)",
      // What stays.
      R"(Code=3840 "The answer does not have the expected structure: ZLVCreateTransactionActions")",
      R"({"status_message":"Unknown token","validation_messages":["phone number is missing"],"n":12345678})",
      R"(2026-11-23 10:00:00 order-1 EUR 12.50 v2/pay/account/acc-17/unbind user-verification @ a+b)",
  };
  for (const auto line : cases) {
    std::string given;
    std::string expected;
    bool isOut = false;
    for (const char c : line) {
      if (c == '~') {
        isOut = !isOut;
        expected += isOut ? ZLVRedactingLog::Mark : "";
      } else {
        given += c;
        if (!isOut) expected += c;
      }
    }
    EXPECT_EQ(ZLVRedactingLog::redacted(given), expected) << given;
  }
}

TEST(RedactingLog, GoesThroughALongLineOnce) {
  for (const std::string_view part :
       {"a.", "1 ", "a@", "://", "\\", "token=", "\"token\":[", "((", "+1 ", "%4"}) {
    std::string line;
    while (line.size() < 1'000'000) line += part;
    EXPECT_LE(ZLVRedactingLog::redacted(line).size(), line.size() * 6);
  }
}

TEST(FunctionLog, HandsLinesOverWhateverTheFunctionThrows) {
  std::atomic<int> lines = 0;
  const auto log = std::make_shared<ZLVRedactingLog>(
      std::make_shared<ZLVFunctionLog>([&](std::string_view line) {
        EXPECT_EQ(line, "token=[redacted]");
        ++lines;
        throw std::runtime_error("a host");
      }));
  std::thread other([&] { log->log("token=1"); });
  log->log("token=2");
  other.join();
  EXPECT_EQ(lines, 2);
  ZLVFunctionLog(nullptr).log("nobody listens");
}

}  // namespace
