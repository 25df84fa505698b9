// The voice table, the rates, the narrator list and what is read from replies.

#include <gtest/gtest.h>

#include <set>

#include "speech/speech_requests.h"
#include "speech/voices.h"

namespace {

using speech::Service;

TEST(Voices, RowsAreSelectedByTheirNumberAndBelongToTheirService) {
  ASSERT_EQ(speech::Voices().size(), 106u);
  struct Row {
    int voice;
    const wchar_t* name;
    const char* code;
    Service service;
  } rows[] = {
      {1, L"US-en / Mike (Male)", "1", Service::kNaturalReaders},
      {22, L"Italian / Chiara (Female)", "23", Service::kNaturalReaders},
      {23, L"US English Female (default)", "usenglishfemale", Service::kISpeech},
      {63, L"Canadian French Female", "cafrenchfemale", Service::kISpeech},
      {64, L"Afrikaans (Google)", "af", Service::kGoogle},
      {70, L"Chinese (Google)", "zh-CN", Service::kGoogle},
      {106, L"Welsh (Google)", "cy", Service::kGoogle},
  };
  for (const Row& row : rows) {
    const speech::Voice* voice = speech::VoiceFor(row.voice);
    ASSERT_NE(voice, nullptr) << row.voice;
    EXPECT_EQ(voice->name, row.name) << row.voice;
    EXPECT_EQ(voice->code, row.code) << row.voice;
    EXPECT_EQ(voice->service, row.service) << row.voice;
  }
  // Services own contiguous ranges, and no two rows share a name.
  std::set<std::wstring_view> names;
  for (int k = 1; k <= speech::kVoiceCount; ++k) {
    const Service expected = k <= 22   ? Service::kNaturalReaders
                             : k <= 63 ? Service::kISpeech
                                       : Service::kGoogle;
    EXPECT_EQ(speech::VoiceFor(k)->service, expected) << k;
    names.insert(speech::VoiceFor(k)->name);
  }
  EXPECT_EQ(names.size(), 106u);
  for (int none : {0, -1, 107, 1 << 30}) EXPECT_EQ(speech::VoiceFor(none), nullptr) << none;
}

TEST(Voices, SpeechRateValues) {
  const std::pair<int, const wchar_t*> cases[] = {{0, L"-10"}, {1, L"-7"}, {2, L"-4"}, {3, L"0"}, {4, L"4"},
                                                  {5, L"7"},   {6, L"10"}, {7, L"0"},  {-1, L"0"}};
  for (const auto& [rate, value] : cases) EXPECT_EQ(speech::SpeechRateValue(rate), value) << rate;
}

TEST(Voices, NarratorListAndItsSelection) {
  for (const bool offline : {false, true}) {
    const std::vector<std::wstring> entries = speech::NarratorEntries(L"(none)", offline);
    ASSERT_EQ(entries.size(), offline ? 108u : 107u);
    EXPECT_EQ(entries[0], L"(none)");
    EXPECT_EQ(entries[23], L"US English Female (default) [web based service]");
    EXPECT_EQ(entries[106], L"Welsh (Google) [web based service]");
    // Made here, not by a web service: no suffix.
    if (offline) {
      EXPECT_EQ(entries[speech::kOfflineVoice], L"Offline voice (espeak-ng)");
    }
  }
  // A hand-edited settings file may hold anything: the first entry is shown.
  // So is a stored offline voice on a machine without the synthesiser.
  const struct {
    int voice;
    std::size_t entries;
    int shown;
  } selections[] = {{0, 107, 0},     {23, 107, 23},  {106, 107, 106}, {107, 107, 0},
                    {107, 108, 107}, {5000, 108, 0}, {-3, 107, 0}};
  for (const auto& s : selections)
    EXPECT_EQ(speech::NarratorSelection(s.voice, s.entries), s.shown) << s.voice << " of " << s.entries;
}

TEST(Replies, TokenIsTakenOnlyWhenItCouldBeOne) {
  const std::pair<std::string, std::string> cases[] = {
      {"HTTP/1.0 200 OK\r\n\r\ncb({\"rst\":\"true\",\"requesttoken\":\"ab12\"})", "ab12"},
      // No closing quote: the rest of the reply.
      {"HTTP/1.0 200 OK\r\n\r\ncb({\"requesttoken\":\"ab12", "ab12"},
      {"HTTP/1.0 200 OK\r\n\r\ncb({\"rst\":\"false\",\"msg\":\"invalid app\"})", ""},
      // The key must not start the reply: a real one starts with its status line.
      {"\"requesttoken\":\"ab12\"", ""},
      {"HTTP/1.0 200 OK\r\n\r\n{\"requesttoken\":\"\"}", ""},
      // A token that would break the request line, or is longer than sense.
      {"HTTP/1.0 200 OK\r\n\r\n{\"requesttoken\":\"ab HTTP/1.0\r\nX: y\"}", ""},
      {"HTTP/1.0 200 OK\r\n\r\n{\"requesttoken\":\"\xc3\xa9t\xc3\xa9\"}", ""},
      {"HTTP/1.0 200 OK\r\n\r\n{\"requesttoken\":\"" + std::string(257, 'a') + "\"}", ""},
      {"HTTP/1.0 200 OK\r\n\r\n{\"requesttoken\":\"" + std::string(256, 'a') + "\"}", std::string(256, 'a')},
  };
  for (const auto& [reply, token] : cases)
    EXPECT_EQ(speech::CutRequestToken(reply), token) << reply.substr(0, 80);
}

TEST(Replies, AudioIsTheBodyOfASuccessfulReply) {
  using namespace std::string_literals;
  const std::string binary = "ID3\x03\0\xff\xfb\r\n\r\n\x90\0"s;
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"HTTP/1.0 200 OK\r\nContent-Type: audio/mpeg\r\n\r\n" + binary, binary},
      {"HTTP/1.1 206 Partial\r\n\r\nx", "x"},
      {"", std::nullopt},
      {"HTTP/1.0 200 OK\r\nContent-Type: audio/mpeg\r\n\r\n", std::nullopt},  // header, nothing after it
      {"HTTP/1.0 200 OK\r\nContent-Type: audio/mpeg\r\n", std::nullopt},      // no empty line
      {"HTTP/1.0 500 Internal Server Error\r\n\r\n<html>error</html>", std::nullopt},
      {"HTTP/1.0 401 Unauthorized\r\n\r\ninvalid request token", std::nullopt},
      {"\x17\x9a garbage \r\n\r\n more", std::nullopt},
      // The empty line is looked for up to the first zero byte only.
      {"HTTP/1.0 200 OK\r\nX: a\0b\r\n\r\naudio"s, std::nullopt},
  };
  for (const auto& [reply, body] : cases) {
    const std::optional<std::string_view> got = speech::AudioBody(reply);
    EXPECT_EQ(got.has_value(), body.has_value()) << reply;
    if (got && body) {
      EXPECT_EQ(*got, *body) << reply;
    }
  }
}

}  // namespace
