// Per-service codes and flags, the choice of codes for an outgoing message,
// the picker plan of a service switch, and the contact language table.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "translate/contact_languages.h"
#include "translate/google_exchange.h"
#include "translate/services.h"
#include "translate/target_rules.h"
#include "translate/translator_selection.h"

namespace {

using namespace translate;

TEST(LanguageTables, TargetMapsAndFlags) {
  struct Case {
    Translator service;
    const wchar_t* code;
    const wchar_t* mapped;
    const wchar_t* flag;  // of the mapped code
  };
  // Each code goes through MapTargetCode, and the flag is then looked up on the mapped code; an
  // empty flag means none. For example, Google maps zh-Hans to zh-CN, whose flag is cn, while
  // Babylon maps he to its number 14 with flag il.
  const Case cases[] = {
      {Translator::kGoogle, L"zh-Hans", L"zh-CN", L"cn"},
      {Translator::kGoogle, L"zh", L"zh-CN", L"cn"},
      {Translator::kGoogle, L"pt-BR", L"pt", L"pt"},
      {Translator::kGoogle, L"zh-hans", L"zh-hans", L""},  // contact table's lower case is not mapped
      {Translator::kGoogle, L"iw", L"iw", L"il"},
      {Translator::kGoogle, L"he", L"he", L""},  // Google says "iw"
      {Translator::kGoogle, L"my", L"my", L"th"},
      {Translator::kGoogle, L"eo", L"eo", L""},
      {Translator::kYandex, L"ta", L"ta", L"in"},  // last row Yandex shares with Google
      {Translator::kYandex, L"my", L"my", L""},    // rows after it are Google's only
      {Translator::kYandex, L"pt-BR", L"pt", L"pt"},
      {Translator::kYandex, L"zh", L"zh", L""},
      {Translator::kBing, L"zh", L"zh-CHS", L"cn"},
      {Translator::kBing, L"zh-Hant", L"zh-CHT", L"cn"},
      {Translator::kBing, L"sv", L"sv", L"se"},
      {Translator::kBing, L"he", L"he", L"il"},
      {Translator::kBabylon, L"he", L"14", L"il"},
      {Translator::kBabylon, L"zh-Hant", L"9", L"cn"},
      {Translator::kBabylon, L"zh-hans", L"0", L"gb"},  // unknown: English
      {Translator::kPromt, L"ja", L"e", L"gb"},
      {Translator::kPromt, L"de", L"g", L"de"},
      {Translator::kSysTran, L"en_de", L"en_de", L""},
      {Translator::kApertium, L"ca", L"ca", L"es"},  // the program's codes, Google's flags
      {Translator::kApertium, L"pt-BR", L"pt", L"pt"},
      {Translator::kApertium, L"eo", L"eo", L""},
  };
  for (const Case& c : cases) {
    const std::wstring mapped = MapTargetCode(c.service, c.code);
    EXPECT_EQ(mapped, c.mapped) << static_cast<int>(c.service) << " "
                                << std::string(c.code, c.code + wcslen(c.code));
    EXPECT_EQ(FlagCode(c.service, mapped), c.flag) << static_cast<int>(c.service) << " " << mapped.size();
  }
  // Babylon flags are also looked up on numbers that no case above maps to; both of these give es.
  EXPECT_EQ(FlagCode(Translator::kBabylon, L"344"), L"es");
  EXPECT_EQ(FlagCode(Translator::kBabylon, L"99"), L"es");
}

TEST(LanguageTables, ServiceTable) {
  // There are seven services, each at the index equal to its enum value, since settings hold the
  // translator as an int.
  ASSERT_EQ(Services().size(), 7u);
  for (std::size_t i = 0; i < Services().size(); ++i) {
    const Service& service = Services()[i];
    EXPECT_EQ(static_cast<std::size_t>(service.translator), i) << "a stored number keeps its meaning";
    EXPECT_EQ(TranslatorFrom(static_cast<int>(i)), service.translator);
    // ServiceFor returns a reference into the same table, so the addresses match.
    EXPECT_EQ(&ServiceFor(service.translator), &service);
    // A web service needs its host, its client and its exchange; the offline one has none.
    EXPECT_EQ(service.host.empty(), service.offline) << i;
    EXPECT_EQ(service.client == nullptr, service.offline) << i;
    EXPECT_EQ(service.exchange == nullptr, service.offline) << i;
  }
  // Numbers outside 0 to 6 give nullopt from TranslatorFrom and null from FindService, never a
  // default service.
  EXPECT_EQ(TranslatorFrom(7), std::nullopt);
  EXPECT_EQ(TranslatorFrom(-1), std::nullopt);
  EXPECT_EQ(FindService(2)->imageFile, L"live.bmp");
  // Service 3 has no target setting, matching the single pair list SysTran uses in the cases
  // below; services 4 and 6 do have one.
  EXPECT_EQ(FindService(3)->targetKey, nullptr);
  EXPECT_EQ(FindService(4)->targetKey, &settings::Settings::PromtTo);
  EXPECT_EQ(FindService(6)->label, L"Apertium (offline)");
  EXPECT_EQ(FindService(6)->targetKey, &settings::Settings::ApertiumToLang);
  EXPECT_EQ(FindService(7), nullptr);
  EXPECT_EQ(FindService(-1), nullptr);
}

TEST(OutgoingCodes, TargetAndFlagRules) {
  // from and to are the service's stored source and target settings, contact is the per-contact
  // code, partner is the partner's profile language, and currentFlag is the flag shown now.
  // translated says whether any codes come back at all.
  struct Case {
    const char* why;
    int translator;
    const wchar_t* from;
    const wchar_t* to;
    const wchar_t* contact;
    const wchar_t* partner;
    const wchar_t* currentFlag;
    bool translated;
    const wchar_t* target;
    const wchar_t* flag;
  };
  // Traced first case: Google with target AUTO and no contact code takes the partner's pt-BR, maps
  // it to pt and takes pt's flag. With a stored target, the current flag is kept unless a contact
  // code overrides the target. Promt's case shows contact ja mapped to e with flag gb.
  const Case cases[] = {
      {"AUTO follows the partner's language through the map", 0, L"AUTO", L"AUTO", L"", L"pt-BR", L"AUTO",
       true, L"pt", L"pt"},
      {"AUTO target equal to the source", 0, L"pt", L"AUTO", L"", L"pt-BR", L"AUTO", false, L"", L""},
      {"per-contact code overrides and recomputes the flag", 0, L"en", L"de", L"fr", L"en", L"de", true,
       L"fr", L"fr"},
      {"stored target used as stored, flag kept", 0, L"en", L"de", L"", L"ru", L"de", true, L"de", L"de"},
      {"stored target equal to the source", 0, L"de", L"de", L"", L"en", L"de", false, L"", L""},
      {"AUTO prefers the contact code to the profile", 0, L"AUTO", L"AUTO", L"it", L"ru", L"AUTO", true,
       L"it", L"it"},
      {"lower-case Chinese passes unchanged, no flag", 0, L"AUTO", L"de", L"zh-hans", L"en", L"de", true,
       L"zh-hans", L""},
      {"Promt maps an unknown code to English", 4, L"r", L"g", L"ja", L"en", L"de", true, L"e", L"gb"},
      {"Promt contact code equal to the source", 4, L"e", L"g", L"ja", L"en", L"de", false, L"", L""},
      {"Babylon number for Hebrew", 1, L"0", L"6", L"he", L"en", L"de", true, L"14", L"il"},
      {"Bing Chinese", 2, L"AUTO", L"AUTO", L"zh", L"en", L"AUTO", true, L"zh-CHS", L"cn"},
      {"Yandex AUTO with a profile language it has no flag for", 5, L"en", L"AUTO", L"", L"mn", L"AUTO", true,
       L"mn", L""},
      {"SysTran ignores the contact code and keeps the flag", 3, L"en_de", L"", L"00", L"fr", L"de", true,
       L"", L"de"},
      {"offline: the partner's language, the program's code", 6, L"en", L"AUTO", L"", L"pt-BR", L"AUTO", true,
       L"pt", L"pt"},
      {"offline: a contact code overrides the picker", 6, L"en", L"es", L"ca", L"de", L"es", true, L"ca",
       L"es"},
      {"offline: the contact code \"00\" disables", 6, L"en", L"es", L"00", L"de", L"es", false, L"", L""},
      {"unknown service", 9, L"en", L"de", L"", L"fr", L"de", false, L"", L""},
  };
  for (const Case& c : cases) {
    // Each case gets fresh Settings. Service 9 has no table entry, so no keys are set and nothing
    // comes back. The target key is written only for services that have one.
    settings::Settings s;
    s.Translator = c.translator;
    if (const Service* info = FindService(c.translator)) {
      s.*info->sourceKey = c.from;
      if (info->targetKey) s.*info->targetKey = c.to;
    }
    const auto codes = ChooseOutgoingCodes(s, c.contact, c.partner, c.currentFlag);
    ASSERT_EQ(codes.has_value(), c.translated) << c.why;
    if (!codes) continue;
    // The source comes back exactly as stored, AUTO included.
    EXPECT_EQ(codes->source, c.from) << c.why;
    EXPECT_EQ(codes->target, c.target) << c.why;
    EXPECT_EQ(codes->flagCode, c.flag) << c.why;
  }
}

// A profile language is the partner's to choose, and goes into "&tl=",
// "lang=" and a Cookie line: only letters, digits and "-" get there.
TEST(OutgoingCodes, PartnerLanguageWithOtherCharactersCountsAsUnknown) {
  using namespace std::string_view_literals;
  struct Case {
    std::wstring_view partner;
    const wchar_t* target;  // Google's, Bing's and Yandex's alike
  };
  // Only letters, digits and "-" pass. Anything else, including a space, an accented letter or a
  // NUL, makes the partner's language unknown, and the target falls back to en. The sv literal
  // keeps the NUL inside the view, where a plain pointer would stop before it.
  const Case cases[] = {
      {L"de", L"de"},
      {L"sr-Latn", L"sr-Latn"},
      {L"de&tl=ru", L"en"},             // a second query value
      {L"de%26x", L"en"},               // an escape the service would decode
      {L"de; to=ru", L"en"},            // a second cookie
      {L"de\r\nX-Injected: 1", L"en"},  // a header line of its own
      {L"de ", L"en"},
      {L"d\u00e9", L"en"},  // a letter, but not one a code is made of
      {L"de\0"sv, L"en"},
  };
  // Each web service with a target setting gets source fr and target AUTO, so the target comes
  // from the partner's language alone.
  for (Translator service : {Translator::kGoogle, Translator::kBing, Translator::kYandex}) {
    settings::Settings s;
    s.Translator = static_cast<int>(service);
    const Service* info = FindService(s.Translator);
    s.*info->sourceKey = L"fr";
    s.*info->targetKey = L"AUTO";
    for (const Case& c : cases) {
      const auto codes = ChooseOutgoingCodes(s, L"", c.partner, L"AUTO");
      ASSERT_TRUE(codes) << static_cast<int>(service);
      EXPECT_EQ(codes->target, c.target) << static_cast<int>(service);
    }
  }
}

// With default settings, the contact code "00" stops every service except SysTran, which ignores
// contact codes.
TEST(OutgoingCodes, DisabledContactStopsEveryServiceButSysTran) {
  for (const Service& info : Services()) {
    settings::Settings s;
    s.Translator = static_cast<int>(info.translator);
    EXPECT_EQ(ChooseOutgoingCodes(s, L"00", L"fr", L"de").has_value(),
              info.translator == Translator::kSysTran)
        << static_cast<int>(info.translator);
  }
}

TEST(OutgoingCodes, QuerySourceAndIncomingTarget) {
  // GoogleQuerySource turns AUTO into the lower-case form used in Google's query. IncomingTarget
  // maps the second code through the table only when the first is AUTO.
  EXPECT_EQ(GoogleQuerySource(L"AUTO"), L"auto");
  EXPECT_EQ(GoogleQuerySource(L"en"), L"en");
  EXPECT_EQ(IncomingTarget(L"AUTO", L"zh"), L"zh-CN");
  EXPECT_EQ(IncomingTarget(L"AUTO", L"pt-BR"), L"pt");
  EXPECT_EQ(IncomingTarget(L"zh", L"de"), L"zh");  // a stored code is used unchanged
}

TEST(PickerPlan, SelectionWidthAndFlag) {
  // Selections are indexes into the lists. With two target entries sharing de, the later one wins,
  // and its flag, at, becomes the plan's flag.
  const LanguageLists google{{{L"AUTO", L"Detect", L"AUTO"}, {L"en", L"English", L"gb"}},
                             {{L"de", L"German", L"de"}, {L"de", L"German (again)", L"at"}}};
  PickerPlan plan = PlanPickers(google, L"en", L"de");
  EXPECT_EQ(plan.sourceSelection, 1u);
  EXPECT_EQ(plan.targetSelection, 1u);  // the later of two entries with the code
  EXPECT_EQ(plan.flagCode, L"at");
  EXPECT_TRUE(plan.showOutput);
  // The input picker is narrow whenever there is a target picker to show beside it.
  EXPECT_EQ(plan.inputWidth, kNarrowInputWidth);

  const LanguageLists systran{
      {{L"en_de", L"English - German", L"de"}, {L"en_fr", L"English - French", L"fr"}}, {}};
  // Without a target list, the output picker is hidden, the input picker widens, and the flag
  // comes from the selected pair.
  plan = PlanPickers(systran, L"en_fr", L"");
  EXPECT_EQ(plan.sourceSelection, 1u);
  EXPECT_FALSE(plan.targetSelection);
  EXPECT_EQ(plan.flagCode, L"fr");
  EXPECT_FALSE(plan.showOutput);
  EXPECT_EQ(plan.inputWidth, kWideInputWidth);

  // Codes listed nowhere leave both selections and the flag code empty, which tells the caller to
  // keep what it has.
  plan = PlanPickers(google, L"xx", L"yy");
  EXPECT_FALSE(plan.sourceSelection);
  EXPECT_FALSE(plan.flagCode) << "no match leaves the flag code as it was";
}

// The offline service's pickers offer what the installed pairs translate.
TEST(PickerPlan, OfflineListsComeFromTheInstalledPairs) {
  // Each pair gives a source code, a target code and a name. The last two pairs repeat languages
  // from the first ones, so duplicates must collapse.
  const std::vector<offline::ApertiumPair> pairs = {{L"en", L"es", "eng-spa", {}},
                                                    {L"es", L"en", "spa-eng", {}},
                                                    {L"en", L"ca", "eng-cat", {}},
                                                    {L"eo", L"en", "epo-eng", {}},
                                                    {L"en", L"es", "eng-spa_var", {}}};
  auto entries = [](const std::vector<LanguageEntry>& list) {
    std::vector<std::wstring> texts;
    for (const LanguageEntry& entry : list)
      texts.push_back(entry.code + L"," + entry.name + L"," + entry.flagCode);
    return texts;
  };
  // Sources are every pair's source language. Targets are only those reachable from the given
  // source "en", here es and ca, with es listed once though two pairs give it.
  LanguageLists lists = OfflineLanguageLists(pairs, L"en");
  // Each language once, by name; Esperanto has no flag.
  EXPECT_EQ(entries(lists.sources),
            (std::vector<std::wstring>{L"en,English,gb", L"eo,Esperanto,", L"es,Spanish,es"}));
  // The automatic entry first, so that the partner's language can be followed.
  EXPECT_EQ(entries(lists.targets),
            (std::vector<std::wstring>{L"AUTO,Contact's language,AUTO", L"ca,Catalan,es", L"es,Spanish,es"}));
  // A source with no installed pair still offers the automatic target.
  EXPECT_EQ(entries(OfflineLanguageLists(pairs, L"de").targets),
            (std::vector<std::wstring>{L"AUTO,Contact's language,AUTO"}));
  // With nothing installed, even the automatic entry is left out.
  lists = OfflineLanguageLists({}, L"en");
  EXPECT_TRUE(lists.sources.empty() && lists.targets.empty()) << "nothing installed, nothing offered";
}

// The window writes the flag code while a translation job reads it.
TEST(CurrentFlagCode, ReadWhileWritten) {
  CurrentFlagCode flag;
  std::atomic<bool> done{false};
  std::thread writer([&] {
    // Alternating a short code with one too long to fit inline makes a torn or mixed value visible
    // if reads and writes are not kept apart.
    for (int i = 0; i < 20000; ++i) flag.Set(i % 2 ? L"de" : L"a-much-longer-flag-code-than-fits-inline");
    done = true;
  });
  while (!done) {
    const std::wstring code = flag.Get();
    // Empty is allowed because the reader can run before the first Set.
    ASSERT_TRUE(code.empty() || code == L"de" || code == L"a-much-longer-flag-code-than-fits-inline");
  }
  writer.join();
  EXPECT_EQ(CurrentFlagCode().Get(), L"") << "a new value starts empty";
}

TEST(ContactLanguages, Table) {
  const auto rows = ContactLanguages();
  // There are 74 rows; the first, "00", is the code that disables translation for a contact.
  ASSERT_EQ(rows.size(), 74u);
  EXPECT_EQ(rows.front().code, L"00");
  EXPECT_EQ(rows.front().name, L"DISABLED");
  EXPECT_EQ(rows.back().code, L"yi");
  EXPECT_EQ(ContactLanguageName(L"gu"), L"Guarati");
  EXPECT_EQ(ContactLanguageName(L"zh-hant"), L"Chinese Traditional");
  // An unknown code comes back as its own name.
  EXPECT_EQ(ContactLanguageName(L"xx"), L"xx");
}

}  // namespace
