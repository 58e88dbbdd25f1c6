/*
 * Checks a drawing encoder at two levels: direct calls that append bytes to a Drawing, and a text
 * description that BuildDrawing turns into the same bytes. The expected bytes are mostly written
 * out by hand, so a change in the encoding shows up even if both levels change together. The
 * direct calls accept a move or a line on an empty Drawing; the rule that a header and then a
 * colour come first is enforced only for descriptions. The last test rebuilds the sample drawings
 * from disk and compares them with their stored files.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "tools/vdwrite/description.h"
#include "tools/vdwrite/vdwrite.h"

namespace {

using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

// Binary mode keeps the bytes exact on platforms that translate line ends in text mode. A file
// that cannot be opened gives an empty vector, not an error.
Bytes ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string ReadText(const fs::path& path) {
  Bytes b = ReadFile(path);
  return std::string(b.begin(), b.end());
}

// Uses EXPECT because the ASSERT macros cannot be used in a function that returns a value. After a
// failed build the caller therefore still gets whatever bytes the drawing holds, and must check
// the size before indexing.
Bytes Built(const std::string& description) {
  vdwrite::Drawing d;
  vdwrite::DescriptionError error;
  EXPECT_TRUE(vdwrite::BuildDrawing(description, d, error))
      << "line " << error.line << ": " << error.message;
  return d.bytes;
}

// Words are stored low byte first, and the signs tell the commands apart. A colour is 32001 plus
// its number, so 4 gives 32005, or 0x7D05. A move stores -(x+1) and y+1: 100 becomes -101 (0xFF9B)
// and 200 becomes 201 (0x00C9). A line stores x+1 and y+1, both positive. A character stores
// -(x+1) and -(y+1), then its code byte. Adding 1 keeps coordinate 0 distinct from its own
// negative.
const Bytes kWorkedExample = {
    0x00, 0x00, 0xDF, 0x01, 0x00,                          // new form, f_ymax 479, f_nsym 0
    0x44, 0x45, 0x4D, 0x4F, 0x00, 0x50, 0x4C, 0x41, 0x4E, 0x00,  // DEMO, PLAN
    0x05, 0x7D,                                            // colour 4
    0x9B, 0xFF, 0xC9, 0x00,                                // move to (100, 200)
    0x80, 0x0C, 0x60, 0x09,                                // line to (3199, 2399)
    0x17, 0xFC, 0x0B, 0xFE, 0x41,                          // A at (1000, 500)
};

TEST(VdWrite, WorkedExampleByteForByte) {
  vdwrite::Drawing d;
  ASSERT_TRUE(vdwrite::NewHeader(d, 479, 0, "DEMO", "PLAN"));
  ASSERT_TRUE(vdwrite::Colour(d, 4));
  ASSERT_TRUE(vdwrite::Move(d, 100, 200));
  ASSERT_TRUE(vdwrite::Line(d, 3199, 2399));
  ASSERT_TRUE(vdwrite::Character(d, 1000, 500, 'A'));
  EXPECT_EQ(d.bytes, kWorkedExample);
}

TEST(VdWrite, Headers) {
  struct Case {
    const char* what;
    // The result of the header call is dropped here; a refused header would still fail the test,
    // because its bytes would not match.
    void (*build)(vdwrite::Drawing&);
    Bytes bytes;
  };
  const Case cases[] = {
      {"old form", [](vdwrite::Drawing& d) { vdwrite::OldHeader(d, 349, 1); }, {0x5D, 0x01, 0x01}},
      {"old form CGA", [](vdwrite::Drawing& d) { vdwrite::OldHeader(d, 199, 2); }, {0xC7, 0x00, 0x02}},
      {"new form, empty names", [](vdwrite::Drawing& d) { vdwrite::NewHeader(d, 479, 0, "", ""); },
       {0x00, 0x00, 0xDF, 0x01, 0x00, 0x00, 0x00}},
      {"new form, CP866 name",
       [](vdwrite::Drawing& d) { vdwrite::NewHeader(d, 349, 2, "X", "\x84\xAE\xAC"); },
       {0x00, 0x00, 0x5D, 0x01, 0x02, 'X', 0x00, 0x84, 0xAE, 0xAC, 0x00}},
      {"names at their limits",
       [](vdwrite::Drawing& d) {
         vdwrite::NewHeader(d, 199, 0, std::string(9, 'P'), std::string(63, 'N'));
       },
       [] {
         // Five fixed bytes, then 9 + 1 and 63 + 1 for the two names with their terminating zeros,
         // 79 bytes in all. These are the longest names accepted; 10 and 64 are refused in a later
         // test.
         Bytes b = {0x00, 0x00, 0xC7, 0x00, 0x00};
         b.insert(b.end(), 9, 'P');
         b.push_back(0);
         b.insert(b.end(), 63, 'N');
         b.push_back(0);
         return b;
       }()},
  };
  for (const Case& c : cases) {
    vdwrite::Drawing d;
    c.build(d);
    EXPECT_EQ(d.bytes, c.bytes) << c.what;
  }
}

TEST(VdWrite, CommandEncodingsAtTheLimits) {
  struct Case {
    const char* what;
    bool (*build)(vdwrite::Drawing&);
    Bytes bytes;
  };
  // Each limit sits next to a value with another meaning. A line to x 31999 stores 32000 (0x7D00);
  // x 32000 would store 32001, which is colour 0, so a line stops one short of a move. A move to x
  // 32000 stores -32001 (0x82FF), which collides with nothing.
  const Case cases[] = {
      {"colour 0", [](vdwrite::Drawing& d) { return vdwrite::Colour(d, 0); }, {0x01, 0x7D}},
      {"colour 15", [](vdwrite::Drawing& d) { return vdwrite::Colour(d, 15); }, {0x10, 0x7D}},
      {"move to the origin", [](vdwrite::Drawing& d) { return vdwrite::Move(d, 0, 0); },
       {0xFF, 0xFF, 0x01, 0x00}},
      {"move to the far corner", [](vdwrite::Drawing& d) { return vdwrite::Move(d, 32000, 24000); },
       {0xFF, 0x82, 0xC1, 0x5D}},
      {"line to the origin", [](vdwrite::Drawing& d) { return vdwrite::Line(d, 0, 0); },
       {0x01, 0x00, 0x01, 0x00}},
      {"line to x 31999, y 24000", [](vdwrite::Drawing& d) { return vdwrite::Line(d, 31999, 24000); },
       {0x00, 0x7D, 0xC1, 0x5D}},
      {"character at the origin", [](vdwrite::Drawing& d) { return vdwrite::Character(d, 0, 0, 32); },
       {0xFF, 0xFF, 0xFF, 0xFF, 0x20}},
      {"character at the far corner",
       [](vdwrite::Drawing& d) { return vdwrite::Character(d, 32000, 24000, 255); },
       {0xFF, 0x82, 0x3F, 0xA2, 0xFF}},
      {"raw word and byte",
       [](vdwrite::Drawing& d) {
         // The lambda returns true itself, so only the byte comparison judges these two calls.
         // -32768 is 0x8000, stored as 00 80.
         vdwrite::Word(d, -32768);
         vdwrite::Byte(d, 0x1F);
         return true;
       },
       {0x00, 0x80, 0x1F}},
  };
  for (const Case& c : cases) {
    vdwrite::Drawing d;
    EXPECT_TRUE(c.build(d)) << c.what;
    EXPECT_EQ(d.bytes, c.bytes) << c.what;
  }
}

TEST(VdWrite, RefusesWhatTheFormatCannotHoldAndWritesNothing) {
  struct Case {
    const char* what;
    bool (*build)(vdwrite::Drawing&);
  };
  // Most cases step just outside one limit and keep the other arguments valid, so a refusal can
  // only come from that limit. In the text case that runs past the edge, A would fit at 31601 but
  // B falls at 31601 + 400 = 32001; the whole string must be checked before its first character is
  // written, or A would be left behind.
  const Case cases[] = {
      {"f_ymax 200", [](vdwrite::Drawing& d) { return vdwrite::OldHeader(d, 200, 0); }},
      {"f_ymax 0", [](vdwrite::Drawing& d) { return vdwrite::NewHeader(d, 0, 0, "", ""); }},
      {"f_nsym 3", [](vdwrite::Drawing& d) { return vdwrite::OldHeader(d, 479, 3); }},
      {"f_nsym -1", [](vdwrite::Drawing& d) { return vdwrite::NewHeader(d, 479, -1, "", ""); }},
      {"program of 10", [](vdwrite::Drawing& d) {
         return vdwrite::NewHeader(d, 479, 0, std::string(10, 'P'), "");
       }},
      {"picture of 64", [](vdwrite::Drawing& d) {
         return vdwrite::NewHeader(d, 479, 0, "", std::string(64, 'N'));
       }},
      {"NUL in a name", [](vdwrite::Drawing& d) {
         // The explicit length 3 keeps the zero byte in the string. Without it the string would
         // end at "A" and be a valid name.
         return vdwrite::NewHeader(d, 479, 0, "", std::string("A\0B", 3));
       }},
      {"colour 16", [](vdwrite::Drawing& d) { return vdwrite::Colour(d, 16); }},
      {"colour -1", [](vdwrite::Drawing& d) { return vdwrite::Colour(d, -1); }},
      {"move x 32001", [](vdwrite::Drawing& d) { return vdwrite::Move(d, 32001, 0); }},
      {"move y 24001", [](vdwrite::Drawing& d) { return vdwrite::Move(d, 0, 24001); }},
      {"move x -1", [](vdwrite::Drawing& d) { return vdwrite::Move(d, -1, 0); }},
      {"line x 32000", [](vdwrite::Drawing& d) { return vdwrite::Line(d, 32000, 0); }},
      {"line y -1", [](vdwrite::Drawing& d) { return vdwrite::Line(d, 0, -1); }},
      {"character x 32001", [](vdwrite::Drawing& d) { return vdwrite::Character(d, 32001, 0, 65); }},
      {"character y 24001", [](vdwrite::Drawing& d) { return vdwrite::Character(d, 0, 24001, 65); }},
      {"character code 31", [](vdwrite::Drawing& d) { return vdwrite::Character(d, 0, 0, 31); }},
      {"character code 256", [](vdwrite::Drawing& d) { return vdwrite::Character(d, 0, 0, 256); }},
      {"text running past x 32000",
       [](vdwrite::Drawing& d) { return vdwrite::Text(d, 31601, 0, "AB"); }},
      {"text with a control character",
       [](vdwrite::Drawing& d) { return vdwrite::Text(d, 0, 0, "A\tB"); }},
      {"text y 24001", [](vdwrite::Drawing& d) { return vdwrite::Text(d, 0, 24001, "A"); }},
  };
  for (const Case& c : cases) {
    // A fresh drawing for each case, so that any byte found afterwards was written by the refused
    // call.
    vdwrite::Drawing d;
    EXPECT_FALSE(c.build(d)) << c.what;
    EXPECT_TRUE(d.bytes.empty()) << c.what;
  }
}

TEST(VdWrite, TextPlacesCellsApartAndSkipsSpaces) {
  vdwrite::Drawing text, characters;
  // Cells are 400 apart: A at 31200, the space at 31600, B at 32000, the last x allowed. The space
  // moves the position on but writes no bytes.
  ASSERT_TRUE(vdwrite::Text(text, 31200, 100, "A B"));
  vdwrite::Character(characters, 31200, 100, 'A');
  vdwrite::Character(characters, 32000, 100, 'B');
  EXPECT_EQ(text.bytes, characters.bytes);

  vdwrite::Drawing spaces;
  EXPECT_TRUE(vdwrite::Text(spaces, 31600, 0, "A "));  // a trailing space needs no room
  // One character record is two words and a code byte, 5 bytes, so the space added nothing.
  EXPECT_EQ(spaces.bytes.size(), 5u);
}

TEST(VdWrite, WriteFile) {
  fs::path path = fs::path(VD_BINARY_DIR) / "test_vdwrite_out.vd";
  vdwrite::Drawing d;
  d.bytes = kWorkedExample;
  ASSERT_TRUE(vdwrite::WriteFile(d, path.string()));
  EXPECT_EQ(ReadFile(path), kWorkedExample);
  fs::remove(path);
  // The parent directory does not exist, so the file cannot be opened and the failure has to come
  // back as false.
  EXPECT_FALSE(vdwrite::WriteFile(d, (fs::path(VD_BINARY_DIR) / "no-such-dir" / "x.vd").string()));
}

TEST(Description, WorkedExample) {
  // Also covers the loose parts of the syntax: comment lines and trailing comments, an empty line,
  // a carriage return before the newline, a leading tab, and a last line with no newline.
  EXPECT_EQ(Built("# the example drawing\n"
                  "header new 479 0 \"DEMO\" \"PLAN\"\n"
                  "\n"
                  "colour 4        # red\n"
                  "move 100 200\r\n"
                  "\tline 3199 2399\n"
                  "char 1000 500 65"),
            kWorkedExample);
}

TEST(Description, CommandsGiveTheLibrarysBytes) {
  vdwrite::Drawing expected;
  // The direct calls take names and text already in CP866, while the description is UTF-8 and is
  // converted on the way. Both routes must end in the same bytes.
  vdwrite::NewHeader(expected, 349, 2, "VD\"\\", "\x84\xAE\xAC");  // VD"\ and Дом
  vdwrite::Colour(expected, 15);
  vdwrite::Text(expected, 1000, 500, "\x84\xAE\xAC House#1");
  vdwrite::Character(expected, 32000, 24000, 255);
  vdwrite::Word(expected, -1);
  vdwrite::Byte(expected, 0);
  EXPECT_EQ(Built("header new 349 2 \"VD\\\"\\\\\" \"Дом\"\n"
                  "colour +15\n"
                  "text 1000 500 \"Дом House#1\"  # the # inside quotes is text\n"
                  "char 32000 24000 255\n"
                  "word -1\n"
                  "byte 0\n"),
            expected.bytes);
  EXPECT_EQ(Built("header old 199 1\n"), (Bytes{0xC7, 0x00, 0x01}));
}

TEST(Description, RawDataNeedsNoHeaderNorColour) {
  // 32017 is 0x7D11, one above the word for colour 15. Raw words and bytes are exempt from the
  // order rules, so this builds with no header at all.
  EXPECT_EQ(Built("word 32017\nbyte 255\nword -32768\n"), (Bytes{0x11, 0x7D, 0xFF, 0x00, 0x80}));
}

TEST(Description, ErrorsNameTheLine) {
  const std::string header = "header new 479 2 \"T\" \"T\"\ncolour 1\n";  // lines 1 and 2
  struct Case {
    std::string text;
    int line;
    std::string message;
  };
  const Case cases[] = {
      {header + "lien 1 2\n", 3, "unknown command 'lien'"},
      {header + "move 1\n", 3, "expected: move X Y"},
      {header + "move 1 2 3\n", 3, "expected: move X Y"},
      {header + "move 1 2a\n", 3, "expected: move X Y"},
      {header + "move +-1 2\n", 3, "expected: move X Y"},
      {header + "move \"1\" 2\n", 3, "expected: move X Y"},
      {header + "text 1 2 abc\n", 3, "expected: text X Y \"STRING\""},
      {"header vga 479 2\n", 1,
       "expected: header new YMAX NSYM \"PROGRAM\" \"PICTURE\" or header old YMAX NSYM"},
      {"header old 480 0\n", 1, "screen height must be 199, 349 or 479"},
      {"header old 479 3\n", 1, "symbol set must be 0, 1 or 2"},
      {"header new 479 0 \"ABCDEFGHIJ\" \"\"\n", 1, "program name must be at most 9 characters"},
      {"header new 479 0 \"\" \"" + std::string(64, 'x') + "\"\n", 1,
       "picture name must be at most 63 characters"},
      {"header new 479 0 \"\" \"€\"\n", 1, "picture name holds a character that CP866 lacks"},
      {header + "header old 479 0\n", 3, "a second header"},
      {"word 0\ncolour 1\n", 2, "no header before the first drawing command"},
      {"header old 479 0\nmove 1 1\n", 2,
       "a colour must come before the first move, line, char or text"},
      {"header old 479 0\ntext 1 1 \"A\"\n", 2,
       "a colour must come before the first move, line, char or text"},
      {header + "colour 16\n", 3, "colour must be 0..15"},
      {header + "move 32001 0\n", 3, "the point must lie in x 0..32000, y 0..24000"},
      {header + "line 32000 0\n", 3, "the point must lie in x 0..31999, y 0..24000"},
      {header + "char 0 24001 65\n", 3, "the point must lie in x 0..32000, y 0..24000"},
      {header + "char 0 0 31\n", 3, "character code must be 32..255"},
      {header + "text 31800 0 \"AB\"\n", 3, "every character must be 32..255"},
      {header + "text 0 0 \"€\"\n", 3, "text holds a character that CP866 lacks"},
      {header + "word 32768\n", 3, "word must be -32768..32767"},
      {header + "byte 256\n", 3, "byte must be 0..255"},
      {header + "text 0 0 \"abc\n", 3, "missing closing quote"},
      {header + "text 0 0 \"a\\nb\"\n", 3, "unknown escape in string"},
      {header + "text 0 0 \"a\"b\n", 3, "a blank must follow the closing quote"},
      {header + "text 0 0 a\"b\"\n", 3, "a quote inside a word"},
  };
  for (const Case& c : cases) {
    vdwrite::Drawing d;
    vdwrite::DescriptionError error;
    EXPECT_FALSE(vdwrite::BuildDrawing(c.text, d, error)) << c.text;
    EXPECT_EQ(error.line, c.line) << c.text;
    // Searching backwards from position 0 can match only at the start, so the listed text is a
    // prefix and the real message may go on after it.
    EXPECT_EQ(error.message.rfind(c.message, 0), 0u) << c.text << "gave: " << error.message;
  }
}

// The committed samples are what their descriptions give, and together they
// show both header forms and every screen height.
TEST(Samples, MatchTheirDescriptions) {
  fs::path dir = fs::path(VD_SOURCE_DIR) / "samples";
  std::set<std::string> forms_and_heights;
  int samples = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    // The directory also holds the .vd files; only descriptions drive the loop, each looking up
    // the drawing of the same name.
    if (entry.path().extension() != ".vdt") continue;
    ++samples;
    fs::path vd = entry.path();
    vd.replace_extension(".vd");
    SCOPED_TRACE(entry.path().filename().string());
    Bytes built = Built(ReadText(entry.path()));
    ASSERT_TRUE(fs::exists(vd));
    EXPECT_EQ(ReadFile(vd), built);
    ASSERT_GE(built.size(), 3u);
    // A first word of zero marks the new form, where the height follows in bytes 2 and 3. The old
    // form starts with the height itself, which is never zero because only 199, 349 and 479 are
    // accepted. For example DF 01 gives 0xDF | 0x01 << 8 = 479.
    bool new_form = built[0] == 0 && built[1] == 0;
    int ymax = new_form ? built[2] | built[3] << 8 : built[0] | built[1] << 8;
    forms_and_heights.insert(new_form ? "new" : "old");
    forms_and_heights.insert(std::to_string(ymax));
  }
  EXPECT_GE(samples, 4);
  // Forms and heights share one set, so equality demands that each value occurs in some sample and
  // that no other height does. It does not demand every height in both forms.
  EXPECT_EQ(forms_and_heights, (std::set<std::string>{"new", "old", "199", "349", "479"}));
}

}  // namespace
