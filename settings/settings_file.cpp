/*
 * Reads and writes the settings file as "Key=value" lines, using the field table from Fields().
 * Each table entry names a key, a kind and a member pointer into Settings, so parsing and
 * formatting work from one list. LoadSettings reads the raw bytes, decodes them to wide text and
 * passes each line to ParseSettingsText. SaveSettings formats every field, encodes the text as
 * UTF-8 and replaces the file by writing a temporary file and renaming it. Scrambled fields go
 * through ScramblePassword on the way out and UnscramblePassword on the way in.
 */
#include "settings/settings_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>

#include "settings/text_util.h"
#include "text/encoding.h"
#include "text/text_codec.h"

namespace settings {
namespace {

// A settings file is a few kilobytes; anything past this is not ours to read.
constexpr std::size_t kMaxFileBytes = 16 * 1024 * 1024;

// Scans the field table in order; the first entry whose key equals `key` exactly (case-sensitive)
// wins, and nullptr makes the parser skip the line.
const Field* FindField(std::wstring_view key) {
  for (const Field& field : Fields())
    if (field.key == key) return &field;
  return nullptr;
}

// Calls `line(text)` for every line; LF, CR LF and a lone CR all end a line.
template <class LineFn>
void ForEachLine(std::wstring_view text, LineFn&& line) {
  std::size_t start = 0;
  // An empty text never calls `line`, and a text that ends in a terminator gives no empty last
  // line, because the loop stops once start reaches the size.
  while (start < text.size()) {
    std::size_t end = text.find_first_of(L"\r\n", start);
    if (end == std::wstring_view::npos) end = text.size();
    line(text.substr(start, end - start));
    // A CR directly followed by LF counts as one terminator, so "a\r\nb" yields "a" and "b" with
    // no empty line between them; a lone CR or LF advances by one.
    if (end < text.size() && text[end] == L'\r' && end + 1 < text.size() && text[end + 1] == L'\n') ++end;
    start = end + 1;
  }
}

// Removes every CR and LF anywhere in the value, not only at its ends; tabs and all other
// characters stay.
std::wstring WithoutLineBreaks(std::wstring_view value) {
  std::wstring out;
  out.reserve(value.size());
  for (const wchar_t c : value)
    if (c != L'\r' && c != L'\n') out += c;
  return out;
}

// Reads at most kMaxFileBytes: the buffer is sized to the limit, one read fills what the file has,
// and gcount trims it. A 300-byte file gives 300 bytes; a longer file gives its first 16 MiB. A
// missing or unopenable file gives an empty string, which LoadSettings treats as nothing to load.
std::string ReadFileBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string bytes;
  if (!in) return bytes;
  bytes.resize(kMaxFileBytes);
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return bytes;
}

// Loops because write may accept fewer bytes than asked. EINTR retries, while any other error or a
// zero-byte write reports failure, so SaveSettings removes the temporary file.
bool WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

std::filesystem::path SettingsFolder(const std::filesystem::path& configDir) {
  // Appending an empty component leaves a trailing separator on the folder path.
  return configDir / "TessavoVarenth" / "";
}

std::wstring ScramblePassword(std::wstring_view password) {
  std::string bytes = text::ToUtf8(password);
  // Each round encodes the previous round's output, so the text grows by about a third per round;
  // UnscramblePassword must decode the same number of rounds.
  for (int round = 0; round < 3; ++round) bytes = text::Base64Encode(bytes);
  return text::FromUtf8(bytes);
}

std::wstring UnscramblePassword(std::wstring_view scrambled) {
  std::string bytes = text::ToUtf8(scrambled);
  for (int round = 0; round < 3; ++round) bytes = text::Base64Decode(bytes);
  return text::FromUtf8(bytes);
}

void ParseSettingsText(std::wstring_view text, Settings& settings) {
  // Lines are handled in order and each assignment overwrites the member, so a key repeated later
  // in the text wins.
  ForEachLine(text, [&](std::wstring_view line) {
    const std::size_t equals = line.find(L'=');
    if (equals == std::wstring_view::npos) return;
    // The key is taken as it stands: "SmtpSSL =1" names no key we know.
    const Field* field = FindField(line.substr(0, equals));
    if (field == nullptr) return;
    // Only trailing blanks are cut from the value. Leading blanks stay in text values, while
    // ParseInt skips them for numbers.
    const std::wstring_view value = TrimTrailing(line.substr(equals + 1));
    switch (field->kind) {
      case FieldKind::Integer:
        // A value that does not parse leaves the member as it was, because ParseInt does not touch
        // its output on failure.
        ParseInt(value, settings.*(field->integer));
        break;
      case FieldKind::Integer64:
        ParseInt64(value, settings.*(field->integer64));
        break;
      case FieldKind::Text:
        settings.*(field->text) = value;
        break;
      case FieldKind::Scrambled:
        settings.*(field->text) = UnscramblePassword(value);
        break;
    }
  });
}

std::wstring FormatSettingsText(const Settings& settings) {
  std::wstring text;
  // Follows the table's order, so the written text lists every field exactly once, whatever the
  // file that was read held.
  for (const Field& field : Fields()) {
    text += field.key;
    text += L'=';
    switch (field.kind) {
      case FieldKind::Integer:
        text += std::to_wstring(settings.*(field.integer));
        break;
      case FieldKind::Integer64:
        text += std::to_wstring(settings.*(field.integer64));
        break;
      case FieldKind::Text:
        text += WithoutLineBreaks(settings.*(field.text));
        break;
      case FieldKind::Scrambled:
        text += ScramblePassword(WithoutLineBreaks(settings.*(field.text)));
        break;
    }
    text += L'\n';
  }
  return text;
}

std::filesystem::path LoadSettings(const std::filesystem::path& settingsFolder, Settings& settings) {
  const std::filesystem::path file = settingsFolder / std::string(kSettingsFileName);
  const std::string bytes = ReadFileBytes(file);
  if (!bytes.empty()) ParseSettingsText(text::DecodeTextFile(bytes), settings);
  return file;
}

bool SaveSettings(const std::filesystem::path& file, const Settings& settings) {
  const std::string bytes = text::ToUtf8(FormatSettingsText(settings));
  // The temporary file sits beside the target, hidden by a leading dot, and mkstemp replaces the
  // six X's. Being in the same folder lets rename replace the target in one step.
  std::string temp = (file.parent_path() / ("." + file.filename().string() + ".XXXXXX")).string();
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return false;
  // mkstemp already creates the file 0600; say so explicitly, the file holds passwords.
  bool ok = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0 && WriteAll(fd, bytes) && ::fsync(fd) == 0;
  // close runs even when an earlier step failed, so the descriptor is never left open.
  ok = ::close(fd) == 0 && ok;
  // Only a complete file may replace the old one.
  if (ok) ok = ::rename(temp.c_str(), file.c_str()) == 0;
  // On any failure the temporary file is removed and the target keeps its previous contents.
  if (!ok) ::unlink(temp.c_str());
  return ok;
}

}  // namespace settings
