/*
 * Turns a description into bytes appended to a Drawing, one line at a time. Each line is split
 * into tokens, matched against the command table, sorted into numbers and strings by the command's
 * pattern, and handed to that command's Run function. A Builder lives through the whole
 * description and remembers whether a header and a colour have been seen, which is how the order
 * of commands is enforced. The first error stops the work with a message, to which BuildDrawing
 * adds the line number; what earlier lines appended stays in the drawing.
 */
#include "tools/vdwrite/description.h"

#include <charconv>
#include <vector>

#include "pc/base/codepage.h"

namespace vdwrite {

namespace {

// The quoted flag keeps "12" in quotes apart from a bare 12: a quoted token can only be a string
// argument, a bare one only a command word or a number.
struct Token {
  std::string text;
  bool quoted = false;
};

using Tokens = std::vector<Token>;

// The flags are set only after the command has been appended. The raw word and byte commands leave
// them alone, so a header spelled out in raw bytes does not count as one.
struct Builder {
  Drawing* drawing = nullptr;
  bool has_header = false;
  bool has_colour = false;
};

// The carriage return is a blank because BuildDrawing cuts lines at the newline only, which leaves
// one at the end of each line of a CRLF file.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Reads a quoted string starting at line[i] == '"'; i ends past the closing quote.
bool ReadQuoted(std::string_view line, std::size_t& i, std::string& text, std::string& error) {
  // Quotes and backslashes are ASCII, so going byte by byte cannot split a UTF-8 character
  // wrongly.
  for (++i; i < line.size(); ++i) {
    char c = line[i];
    if (c == '"') {
      ++i;
      return true;
    }
    if (c == '\\') {
      // A backslash at the very end of the line is refused here too, before line[i + 1] could be
      // read past the end.
      if (i + 1 >= line.size() || (line[i + 1] != '"' && line[i + 1] != '\\')) {
        error = "unknown escape in string (only \\\" and \\\\)";
        return false;
      }
      c = line[++i];
    }
    text += c;
  }
  error = "missing closing quote";
  return false;
}

// A '#' outside quotes ends the line even directly after a word, so "move 1 2#x" gives the tokens
// move, 1 and 2. An empty or comment line succeeds with no tokens.
bool SplitLine(std::string_view line, Tokens& tokens, std::string& error) {
  std::size_t i = 0;
  while (true) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    if (i == line.size() || line[i] == '#') return true;
    Token token;
    if (line[i] == '"') {
      token.quoted = true;
      if (!ReadQuoted(line, i, token.text, error)) return false;
      // Without this test "A"5 would pass as two separate arguments.
      if (i < line.size() && !IsBlank(line[i]) && line[i] != '#') {
        error = "a blank must follow the closing quote";
        return false;
      }
    } else {
      while (i < line.size() && !IsBlank(line[i]) && line[i] != '#') {
        if (line[i] == '"') {
          error = "a quote inside a word";
          return false;
        }
        token.text += line[i++];
      }
    }
    tokens.push_back(std::move(token));
  }
}

// Accepts a whole decimal int with an optional sign; a value too large for int fails through ec.
bool ParseNumber(const Token& token, int& value) {
  if (token.quoted || token.text.empty()) return false;
  const char* first = token.text.data();
  const char* last = first + token.text.size();
  // from_chars takes a minus but no plus, so the plus is skipped here. "+5" gives 5, "+-5" is
  // refused, and a lone "+" leaves an empty range, which from_chars rejects.
  if (*first == '+' && ++first != last && *first == '-') return false;
  auto [end, ec] = std::from_chars(first, last, value);
  // Requiring end == last refuses trailing characters, as in "12x".
  return ec == std::errc() && end == last;
}

std::string Range(long low, long high) { return std::to_string(low) + ".." + std::to_string(high); }

// The arguments of a command, in the order of its pattern.
struct Args {
  std::vector<int> numbers;
  std::vector<std::string> strings;  // as written, UTF-8
};

// The word in what opens the message, so the user sees which argument is at fault.
bool ToCp866(const std::string& utf8, const char* what, std::string& cp866, std::string& error) {
  if (pc::Utf8ToCp866(utf8, cp866)) return true;
  error = std::string(what) + " holds a character that CP866 lacks";
  return false;
}

// Only tests. The caller sets has_header once the header has really been appended.
bool CheckHeader(Builder& b, int ymax, int nsym, std::string& error) {
  if (b.has_header) {
    error = "a second header";
  } else if (!IsScreenHeight(ymax)) {
    error = "screen height must be 199, 349 or 479";
  } else if (!IsSymbolSet(nsym)) {
    error = "symbol set must be 0, 1 or 2";
  } else {
    return true;
  }
  return false;
}

// Takes the converted name, in which each character is one byte. Nine Cyrillic letters are 18
// bytes in UTF-8 but 9 here, and so fit a limit of 9.
bool CheckNameLength(const std::string& cp866, std::size_t limit, const char* what,
                     std::string& error) {
  if (cp866.size() <= limit) return true;
  error = std::string(what) + " must be at most " + std::to_string(limit) + " characters";
  return false;
}

bool RunHeaderNew(Builder& b, const Args& a, std::string& error) {
  std::string program, picture;
  // The order matters: the conversions fill program and picture, which the length checks then
  // read.
  if (!CheckHeader(b, a.numbers[0], a.numbers[1], error) ||
      !ToCp866(a.strings[0], "program name", program, error) ||
      !ToCp866(a.strings[1], "picture name", picture, error) ||
      !CheckNameLength(program, kMaxProgramName, "program name", error) ||
      !CheckNameLength(picture, kMaxPictureName, "picture name", error))
    return false;
  // Height, symbol set and lengths have passed by now, so a NUL is the only reason left for
  // NewHeader to refuse.
  if (!NewHeader(*b.drawing, a.numbers[0], a.numbers[1], program, picture)) {
    error = "a name holds a NUL byte";
    return false;
  }
  b.has_header = true;
  return true;
}

bool RunHeaderOld(Builder& b, const Args& a, std::string& error) {
  if (!CheckHeader(b, a.numbers[0], a.numbers[1], error)) return false;
  // The result can be dropped because CheckHeader has already made the same two tests.
  OldHeader(*b.drawing, a.numbers[0], a.numbers[1]);
  b.has_header = true;
  return true;
}

// Rules shared by the drawing commands; needs_colour for all but colour itself.
bool StartDrawingCommand(Builder& b, bool needs_colour, std::string& error) {
  if (!b.has_header) {
    error = "no header before the first drawing command";
    return false;
  }
  if (needs_colour && !b.has_colour) {
    error = "a colour must come before the first move, line, char or text";
    return false;
  }
  return true;
}

// The limit for x is a parameter because a line may reach only kMaxLineX, one less than a move or
// a character.
std::string PointRange(int max_x) {
  return "the point must lie in x " + Range(0, max_x) + ", y " + Range(0, kMaxY);
}

bool RunColour(Builder& b, const Args& a, std::string& error) {
  if (!StartDrawingCommand(b, false, error)) return false;
  if (!Colour(*b.drawing, a.numbers[0])) {
    error = "colour must be " + Range(0, kColours - 1);
    return false;
  }
  // From here on move, line, char and text are accepted; later colours are allowed as well.
  b.has_colour = true;
  return true;
}

bool RunMove(Builder& b, const Args& a, std::string& error) {
  if (!StartDrawingCommand(b, true, error)) return false;
  if (Move(*b.drawing, a.numbers[0], a.numbers[1])) return true;
  error = PointRange(kMaxX);
  return false;
}

bool RunLine(Builder& b, const Args& a, std::string& error) {
  if (!StartDrawingCommand(b, true, error)) return false;
  if (Line(*b.drawing, a.numbers[0], a.numbers[1])) return true;
  error = PointRange(kMaxLineX);
  return false;
}

bool RunChar(Builder& b, const Args& a, std::string& error) {
  if (!StartDrawingCommand(b, true, error)) return false;
  if (Character(*b.drawing, a.numbers[0], a.numbers[1], a.numbers[2])) return true;
  // Character tells only that it failed, so the code is tested again to pick the message. When
  // both code and point are wrong, the code is reported.
  bool code_ok = a.numbers[2] >= kFirstCharacterCode && a.numbers[2] <= 255;
  error = code_ok ? PointRange(kMaxX) : "character code must be " + Range(kFirstCharacterCode, 255);
  return false;
}

bool RunText(Builder& b, const Args& a, std::string& error) {
  std::string text;
  if (!StartDrawingCommand(b, true, error) || !ToCp866(a.strings[0], "text", text, error))
    return false;
  // Text checks the whole string before it appends, so a failure leaves no half-written text
  // behind.
  if (Text(*b.drawing, a.numbers[0], a.numbers[1], text)) return true;
  error = "every character must be " + Range(kFirstCharacterCode, 255) + " and its cell (" +
          std::to_string(kCellWidth) + " units apart) must start in x " + Range(0, kMaxX) +
          ", y " + Range(0, kMaxY);
  return false;
}

// Raw data skips StartDrawingCommand and may stand anywhere, even before the header. The range is
// tested before the cast, which would otherwise turn 65535 into -1 unnoticed.
bool RunWord(Builder& b, const Args& a, std::string& error) {
  if (a.numbers[0] < INT16_MIN || a.numbers[0] > INT16_MAX) {
    error = "word must be " + Range(INT16_MIN, INT16_MAX);
    return false;
  }
  Word(*b.drawing, static_cast<int16_t>(a.numbers[0]));
  return true;
}

bool RunByte(Builder& b, const Args& a, std::string& error) {
  if (a.numbers[0] < 0 || a.numbers[0] > 255) {
    error = "byte must be 0..255";
    return false;
  }
  Byte(*b.drawing, static_cast<uint8_t>(a.numbers[0]));
  return true;
}

// The pattern is a promise to run: MatchArgs has filled Args to match it, so the Run functions
// index without checking. "nns" gives numbers[0], numbers[1] and strings[0]. Change a pattern and
// its function together.
struct Command {
  std::vector<std::string> words;  // the command's name
  std::string pattern;             // one letter per argument: n number, s string
  const char* usage;
  bool (*run)(Builder&, const Args&, std::string&);
};

// The table is built once and lives until the program ends, so the pointers that FindCommand
// returns stay valid.
const std::vector<Command>& Commands() {
  static const std::vector<Command> commands = {
      {{"header", "new"}, "nnss", "header new YMAX NSYM \"PROGRAM\" \"PICTURE\"", RunHeaderNew},
      {{"header", "old"}, "nn", "header old YMAX NSYM", RunHeaderOld},
      {{"colour"}, "n", "colour N", RunColour},
      {{"move"}, "nn", "move X Y", RunMove},
      {{"line"}, "nn", "line X Y", RunLine},
      {{"char"}, "nnn", "char X Y CODE", RunChar},
      {{"text"}, "nns", "text X Y \"STRING\"", RunText},
      {{"word"}, "n", "word N", RunWord},
      {{"byte"}, "n", "byte N", RunByte},
  };
  return commands;
}

bool StartsWith(const Tokens& tokens, const std::vector<std::string>& words) {
  if (tokens.size() < words.size()) return false;
  for (std::size_t i = 0; i < words.size(); ++i)
    if (tokens[i].quoted || tokens[i].text != words[i]) return false;
  return true;
}

// The first match wins. No entry's words begin another's, so the order of the table does not
// matter; keep it so, or put the longer name first.
const Command* FindCommand(const Tokens& tokens) {
  for (const Command& c : Commands())
    if (StartsWith(tokens, c.words)) return &c;
  return nullptr;
}

// For a line that names no command: the usages of the commands with its first word.
std::string NoSuchCommand(const Token& first) {
  std::string usages;
  for (const Command& c : Commands()) {
    // Only the first word is compared, so "header" alone, or with a wrong second word, lists both
    // header forms joined by "or".
    if (first.quoted || c.words[0] != first.text) continue;
    usages += usages.empty() ? "expected: " : " or ";
    usages += c.usage;
  }
  return usages.empty() ? "unknown command '" + first.text + "'" : usages;
}

// The token count must fit exactly: text 10 20 "AB" is one command word plus three arguments.
// Numbers and strings go to separate lists, each keeping its own order. After a false the lists
// may be partly filled.
bool MatchArgs(const Command& c, const Tokens& tokens, Args& args) {
  if (tokens.size() != c.words.size() + c.pattern.size()) return false;
  for (std::size_t i = 0; i < c.pattern.size(); ++i) {
    const Token& t = tokens[c.words.size() + i];
    int number = 0;
    if (c.pattern[i] == 's' && t.quoted) {
      args.strings.push_back(t.text);
    } else if (c.pattern[i] == 'n' && ParseNumber(t, number)) {
      args.numbers.push_back(number);
    } else {
      return false;
    }
  }
  return true;
}

bool RunLineOfText(Builder& b, std::string_view line, std::string& error) {
  Tokens tokens;
  if (!SplitLine(line, tokens, error)) return false;
  // An empty line still passes through here, so that BuildDrawing counts it.
  if (tokens.empty()) return true;
  const Command* command = FindCommand(tokens);
  if (!command) {
    error = NoSuchCommand(tokens[0]);
    return false;
  }
  Args args;
  if (!MatchArgs(*command, tokens, args)) {
    error = std::string("expected: ") + command->usage;
    return false;
  }
  return command->run(b, args, error);
}

}  // namespace

bool BuildDrawing(std::string_view description, Drawing& out, DescriptionError& error) {
  Builder builder;
  builder.drawing = &out;
  int line_number = 0;
  std::size_t start = 0;
  // A final newline starts no extra line: "a\nb\n" runs two lines and stops with start at 4, the
  // size. An empty description succeeds and appends nothing.
  while (start < description.size()) {
    std::size_t end = description.find('\n', start);
    // The last line may lack its newline; it then runs to the end of the text.
    if (end == std::string_view::npos) end = description.size();
    ++line_number;
    if (!RunLineOfText(builder, description.substr(start, end - start), error.message)) {
      error.line = line_number;
      return false;
    }
    start = end + 1;
  }
  return true;
}

}  // namespace vdwrite
