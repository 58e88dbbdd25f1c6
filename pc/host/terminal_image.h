// Graphics modes as pictures in terminals that show images: sixel (DEC's
// graphics, in xterm -ti vt340, foot, mlterm, WezTerm and others) or the
// kitty graphics protocol (kitty, WezTerm, Ghostty, Konsole). Pure: the
// bytes to send and the reading of the terminal's answers, no terminal here.
//
// Whether a terminal shows images is asked, never guessed from its name: a
// kitty graphics probe, the cell size in pixels and the primary device
// attributes (sixel is attribute 4). Every terminal answers the attributes,
// so their answer ends the question; one that answers nothing in
// kImageQueryWaitMs is shown in blocks.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

enum class ImageProtocol { kBlocks, kSixel, kKitty };

// VD_TERMINAL_IMAGES: "blocks", "sixel" or "kitty" forces that way without
// asking; "auto", or nothing, asks; the letters in either case. False for
// anything else.
enum class ImageChoice { kAsk, kBlocks, kSixel, kKitty };
bool ParseImageChoice(const char* setting, ImageChoice* choice);

constexpr int kImageQueryWaitMs = 500;

// What asks the terminal.
std::string ImageQuery();

// The answers, read from the terminal's input as it comes.
struct ImageAnswers {
  bool done = false;   // the device attributes have come: nothing more will
  bool sixel = false;
  bool kitty = false;
  int cell_width = 0, cell_height = 0;  // pixels; 0 when not told
  std::string partial;  // an answer begun in one read and ended in a later one
};

// Takes the answers out of `bytes` and appends everything else (keys typed
// meanwhile) to `keys`, in order. An escape sequence split over reads waits
// in answers.partial; `input_ended` lets it go to the keys.
void ReadImageAnswers(ImageAnswers& answers, std::string_view bytes, std::string& keys, bool input_ended = false);

// The way chosen from the answers: kitty before sixel, blocks when neither.
ImageProtocol ProtocolOf(const ImageAnswers& answers);

// Where a picture stands on the terminal: its top left cell and its size in
// pixels.
struct ImagePlace {
  int column = 0, row = 0;
  int width = 0, height = 0;
};

// A picture of picture_width x picture_height pixels in columns x rows cells
// of cell_width x cell_height pixels, placed as the window places it
// (pc/host/window_layout.h: whole-number factors where they fit, else the
// largest 4:3 area) within at most kLargestImageWidth x kLargestImageHeight
// pixels, centred to the cell.
constexpr int kLargestImageWidth = 4096, kLargestImageHeight = 3072;
ImagePlace PlaceImage(int picture_width, int picture_height, int columns, int rows, int cell_width,
                      int cell_height);
// The same for the picture's top kept_height rows: placed as the whole
// picture would be in a room that much taller, so they keep its proportions.
ImagePlace PlaceImageTop(int picture_width, int picture_height, int kept_height, int columns, int rows,
                         int cell_width, int cell_height);

// A picture of indices of the standard 16 colours (pc::kPalette), width x
// height, top row first, as a sixel image: every pixel painted, colour
// registers 0 to 15 set to the palette first.
std::string EncodeSixel(const std::vector<uint8_t>& colours, int width, int height);

// A PNG file as a kitty graphics image shown at the cursor, under the number
// `id` (replacing an image of that number), the terminal's answers
// suppressed. `move_cursor` false leaves the cursor where it is.
std::string EncodeKitty(const std::string& png, uint32_t id, bool move_cursor);
// What removes the kitty image numbered `id` from the screen.
std::string DeleteKittyImage(uint32_t id);

std::string Base64(std::string_view bytes);

}  // namespace pc
