/*
 * Works on byte strings alone. The text of ImageQuery goes out first, then each read is passed to
 * ReadImageAnswers with the same ImageAnswers, which holds both the findings and a half-received
 * sequence, until done is set. ProtocolOf turns the findings into a way to draw, PlaceImage or
 * PlaceImageTop turns the cell size into a position and size, and EncodeSixel or EncodeKitty makes
 * the bytes for the picture.
 */
#include "pc/host/terminal_image.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "pc/base/settings.h"
#include "pc/host/window_layout.h"
#include "pc/machine/video.h"

namespace pc {

bool ParseImageChoice(const char* setting, ImageChoice* choice) {
  const std::string_view value = setting ? setting : "";
  if (value.empty() || SameLetters(value, "auto")) {
    *choice = ImageChoice::kAsk;
  } else if (SameLetters(value, "blocks")) {
    *choice = ImageChoice::kBlocks;
  } else if (SameLetters(value, "sixel")) {
    *choice = ImageChoice::kSixel;
  } else if (SameLetters(value, "kitty")) {
    *choice = ImageChoice::kKitty;
  } else {
    // *choice keeps its earlier value here.
    return false;
  }
  return true;
}

namespace {

// Sent in the query and looked for in the answer, so the two must agree.
constexpr uint32_t kProbeId = 31;
// Bounds how long an unfinished sequence can hold back the user's keys.
constexpr std::size_t kLongestAnswer = 256;
constexpr int kLargestCell = 512;  // pixels; a larger answer is taken for no answer

// The numbers of a CSI sequence's parameters ("62;4" -> {62, 4}).
std::vector<int> Parameters(std::string_view text) {
  // Starting with one zero means callers can read the first number even from empty text.
  std::vector<int> numbers(1, 0);
  for (char c : text) {
    if (c == ';') {
      numbers.push_back(0);
    } else if (c >= '0' && c <= '9') {
      // The cap keeps the next multiplication by ten within int, however many digits arrive.
      numbers.back() = std::min(numbers.back() * 10 + (c - '0'), 1 << 20);
    }
  }
  return numbers;
}

// The length of the escape sequence at the start of `s` when it is complete,
// 0 when more bytes are needed; `answer` says whether it is one to the query.
std::size_t SequenceLength(std::string_view s, ImageAnswers& answers, bool* answer) {
  *answer = false;
  if (s.size() < 2) return 0;
  if (s[1] == '_') {  // APC: a kitty graphics answer "ESC _ G ... ESC \"
    if (s.size() >= 3 && s[2] != 'G') return 2;
    for (std::size_t i = 2; i < s.size(); ++i) {
      if (s[i] == '\x1B') {
        // The ESC may be the first half of the closing ESC \, so the next byte has to decide.
        if (i + 1 == s.size()) return 0;
        if (s[i + 1] != '\\') return i;  // not an answer: the bytes before are keys
        std::string_view body = s.substr(3, i - 3);
        *answer = true;
        // An error reply is still taken out of the input, but leaves kitty unset.
        if (body.find("i=" + std::to_string(kProbeId) + ";OK") == 0) answers.kitty = true;
        return i + 2;
      }
      if (static_cast<unsigned char>(s[i]) < 0x20 || i >= kLongestAnswer) return i;
    }
    return 0;
  }
  if (s[1] != '[') return 2;
  for (std::size_t i = 2; i < s.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c >= 0x40 && c <= 0x7E) {
      std::string_view params = s.substr(2, i - 2);
      if (c == 'c' && !params.empty() && params[0] == '?') {  // primary device attributes
        std::vector<int> n = Parameters(params);
        // "?62;4" gives {62, 4} and means sixel; "?1;4" does not, since its first number is below
        // 62. The search skips that first number, which is no attribute.
        answers.sixel = n[0] >= 62 && std::find(n.begin() + 1, n.end(), 4) != n.end();
        answers.done = true;
        *answer = true;
      } else if (c == 't') {
        std::vector<int> n = Parameters(params);
        if (n.size() == 3 && n[0] == 6) {  // the cell: 6 ; height ; width
          *answer = true;
          // "6;16;8" sets a cell 16 high and 8 wide. A size out of range is swallowed without
          // being stored.
          if (n[1] > 0 && n[1] <= kLargestCell && n[2] > 0 && n[2] <= kLargestCell) {
            answers.cell_height = n[1];
            answers.cell_width = n[2];
          }
        }
      }
      return i + 1;
    }
    if (c < 0x20 || i >= kLongestAnswer) return i;
  }
  return 0;
}

}  // namespace

std::string ImageQuery() {
  // The device attributes are asked last: their answer sets done, after which nothing more is
  // recognised as an answer.
  return "\x1B_Gi=" + std::to_string(kProbeId) + ",s=1,v=1,a=q,t=d,f=24;AAAA\x1B\\" + "\x1B[16t" + "\x1B[c";
}

void ReadImageAnswers(ImageAnswers& answers, std::string_view bytes, std::string& keys, bool input_ended) {
  // The held bytes go in front, so a split sequence is parsed again from its ESC.
  std::string all = answers.partial;
  all.append(bytes.data(), bytes.size());
  answers.partial.clear();
  std::string_view s = all;
  while (!s.empty()) {
    // From here on even escape sequences are keys, such as arrows.
    if (answers.done) {
      keys.append(s.data(), s.size());
      return;
    }
    std::size_t esc = s.find('\x1B');
    if (esc != 0) {
      // With no ESC left, find gives npos and the minimum takes the whole rest.
      std::size_t plain = std::min(esc, s.size());
      keys.append(s.data(), plain);
      s.remove_prefix(plain);
      continue;
    }
    bool answer = false;
    std::size_t length = SequenceLength(s, answers, &answer);
    if (length == 0) {
      // A lone Esc key looks like the start of an answer, so it is held until more bytes come or
      // the input ends.
      if (input_ended) keys.append(s.data(), s.size());
      else answers.partial.assign(s.data(), s.size());
      return;
    }
    if (!answer) keys.append(s.data(), length);
    s.remove_prefix(length);
  }
}

ImageProtocol ProtocolOf(const ImageAnswers& answers) {
  if (answers.kitty) return ImageProtocol::kKitty;
  if (answers.sixel) return ImageProtocol::kSixel;
  return ImageProtocol::kBlocks;
}

ImagePlace PlaceImage(int picture_width, int picture_height, int columns, int rows, int cell_width,
                      int cell_height) {
  return PlaceImageTop(picture_width, picture_height, picture_height, columns, rows, cell_width, cell_height);
}

ImagePlace PlaceImageTop(int picture_width, int picture_height, int kept_height, int columns, int rows,
                         int cell_width, int cell_height) {
  ImagePlace place;
  if (columns <= 0 || rows <= 0 || cell_width <= 0 || cell_height <= 0) return place;
  if (kept_height <= 0 || kept_height > picture_height) return place;
  const int64_t across = int64_t{columns} * cell_width;
  const int64_t down = int64_t{rows} * cell_height;
  // The room is stretched by the share of rows dropped: 768 pixels for 384 of 400 rows become 800,
  // and a box 800 high shrinks back to 768 below.
  const int64_t room = std::min<int64_t>(down, kLargestImageHeight) * picture_height / kept_height;
  const PictureBox box = PlacePicture(picture_width, picture_height,
                                      static_cast<int>(std::min<int64_t>(across, kLargestImageWidth)),
                                      static_cast<int>(std::min<int64_t>(room, 2 * int64_t{kLargestImageHeight})));
  place.width = box.width;
  place.height = static_cast<int>(int64_t{box.height} * kept_height / picture_height);
  // Dividing by the cell size rounds down, so the picture may stand up to a cell left of or above
  // the true centre.
  place.column = static_cast<int>((across - place.width) / 2 / cell_width);
  place.row = static_cast<int>((down - place.height) / 2 / cell_height);
  return place;
}

namespace {

void AppendRun(std::string& out, char sixel, int count) {
  // "!4?" is shorter than four characters, while "!3?" would save nothing over three.
  if (count >= 4) {
    out += '!';
    out += std::to_string(count);
    out += sixel;
  } else {
    out.append(static_cast<std::size_t>(count), sixel);
  }
}

// Adding 127 rounds to the nearest percent: 170 gives 67, not 66.
int Percent(uint8_t value) { return (value * 100 + 127) / 255; }

}  // namespace

std::string EncodeSixel(const std::vector<uint8_t>& colours, int width, int height) {
  std::string out = "\x1BP9;1;0q\"1;1;" + std::to_string(width) + ";" + std::to_string(height);
  for (int c = 0; c < 16; ++c)
    out += "#" + std::to_string(c) + ";2;" + std::to_string(Percent(kPalette[c][0])) + ";" +
           std::to_string(Percent(kPalette[c][1])) + ";" + std::to_string(Percent(kPalette[c][2]));
  std::vector<uint8_t> bits(static_cast<std::size_t>(width));
  // A sixel character covers six rows, so the picture goes out in bands; 400 rows make 67, the
  // last with 4 rows.
  for (int top = 0; top < height; top += 6) {
    const int band = std::min(6, height - top);
    std::array<bool, 16> present = {};
    for (int y = top; y < top + band; ++y)
      for (int x = 0; x < width; ++x) present[colours[static_cast<std::size_t>(y) * width + x] & 15] = true;
    bool first = true;
    for (int c = 0; c < 16; ++c) {
      if (!present[c]) continue;
      // '$' returns to the left edge of the same band, so the next colour fills in the pixels the
      // earlier ones left.
      if (!first) out += '$';
      first = false;
      out += "#" + std::to_string(c);
      std::fill(bits.begin(), bits.end(), 0);
      for (int k = 0; k < band; ++k) {
        const uint8_t* row = &colours[static_cast<std::size_t>(top + k) * width];
        // Bit k stands for row top + k: a column with this colour in rows 0 and 2 has bits 5 and
        // is sent as '?' + 5, 'D'.
        for (int x = 0; x < width; ++x)
          if ((row[x] & 15) == c) bits[x] = static_cast<uint8_t>(bits[x] | 1 << k);
      }
      int end = width;
      while (end > 0 && bits[end - 1] == 0) --end;  // nothing to paint at the right
      for (int x = 0; x < end;) {
        int run = 1;
        while (x + run < end && bits[x + run] == bits[x]) ++run;
        AppendRun(out, static_cast<char>('?' + bits[x]), run);
        x += run;
      }
    }
    // '-' moves down a band; none follows the last, which would start a band beyond the picture.
    if (top + 6 < height) out += '-';
  }
  out += "\x1B\\";
  return out;
}

std::string Base64(std::string_view bytes) {
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
    uint32_t v = 0;
    for (std::size_t k = 0; k < 3; ++k)
      v = v << 8 | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
    // n input bytes yield n + 1 digits, and '=' fills the group to four: "Hi" becomes "SGk=".
    for (std::size_t k = 0; k < 4; ++k) out += k <= n ? kDigits[(v >> (18 - 6 * k)) & 63] : '=';
  }
  return out;
}

std::string EncodeKitty(const std::string& png, uint32_t id, bool move_cursor) {
  constexpr std::size_t kChunk = 4096;  // the protocol's largest piece of data
  const std::string data = Base64(png);
  std::string out;
  std::size_t at = 0;
  // Data of 10000 digits goes out as 4096, 4096 and 1808, with m=1 on all but the last. The size
  // is a multiple of four, so no Base64 group is split.
  do {
    const std::size_t n = std::min(kChunk, data.size() - at);
    const bool more = at + n < data.size();
    out += "\x1B_G";
    // The first piece alone carries the image's settings; the later ones continue it with just the
    // m flag.
    if (at == 0) out += "a=T,f=100,i=" + std::to_string(id) + ",p=1,q=2" + (move_cursor ? "" : ",C=1") + ",";
    out += more ? "m=1;" : "m=0;";
    out.append(data, at, n);
    out += "\x1B\\";
    at += n;
  } while (at < data.size());
  return out;
}

std::string DeleteKittyImage(uint32_t id) { return "\x1B_Ga=d,d=I,i=" + std::to_string(id) + ",q=2\x1B\\"; }

}  // namespace pc
