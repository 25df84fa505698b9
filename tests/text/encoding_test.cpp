#include "text/encoding.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

using namespace std::string_literals;

struct UrlCase {
  std::string input;
  std::size_t length;
  std::string expected;
  const char* why;
};

TEST(UrlEncode, Cases) {
  const UrlCase cases[] = {
      {"AZaz09-_.~", 10, "AZaz09-_.~", "the unreserved set passes unchanged"},
      {"a b*", 4, "a%20b%2A", "space is %20, never +; '*' is reserved"},
      {"\xC3\xA9", 2, "%C3%A9", "each UTF-8 byte encoded by itself, upper-case hex"},
      {"ab", 100, "ab", "a length past the text stops at its zero byte"},
      {"ab\0cd"s, 5, "ab", "an embedded zero byte ends the input"},
      {"abc", 0, "", "length 0 gives nothing"},
      {"abc", 2, "ab", "at most `length` bytes"},
      {"\xFF\x01/+", 4, "%FF%01%2F%2B", "high and control bytes, '/' and '+'"},
  };
  for (const auto& c : cases) EXPECT_EQ(text::UrlEncode(c.input.c_str(), c.length), c.expected) << c.why;
}

TEST(Base64, KnownTexts) {
  // RFC 4648 test vectors, both directions.
  const std::pair<std::string, std::string> vectors[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {"\0\xFF"s, "AP8="},
  };
  for (const auto& [plain, encoded] : vectors) {
    EXPECT_EQ(text::Base64Encode(plain), encoded);
    EXPECT_EQ(text::Base64Decode(encoded), plain);
  }
}

TEST(Base64, DecodeStopsAtFirstForeignCharacter) {
  const std::pair<std::string, std::string> cases[] = {
      {"Zm9v\nYmFy", "foo"},   // a line break ends the text
      {"Zm9v YmFy", "foo"},    // so does a space
      {"Zm9vY", "foo"},        // a single leftover character gives nothing
      {"Zm9vYg", "foob"},      // two leftover characters give one byte
      {"Zm9vYmE", "fooba"},    // three give two
      {"Zg==Zm9v", "f"},       // "=" ends the text even with more after it
      {"Zm9\xC3\xA9v", "fo"},  // a non-ASCII byte is foreign too
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(text::Base64Decode(text), expected) << text;
}

TEST(Base64, RoundTripsAnyBytes) {
  std::mt19937 random(7);
  for (std::size_t length = 0; length < 300; ++length) {
    std::string bytes(length, '\0');
    for (auto& b : bytes) b = static_cast<char>(random());
    const std::string encoded = text::Base64Encode(bytes);
    EXPECT_EQ(encoded.size(), (length + 2) / 3 * 4);
    ASSERT_EQ(text::Base64Decode(encoded), bytes) << "length " << length;
  }
}

}  // namespace
