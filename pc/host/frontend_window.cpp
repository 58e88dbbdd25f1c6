// A window as a frontend (SDL2): the whole PC screen in the window, at
// whole-number factors where it allows (pc/host/window_layout.h), keys from
// the window, the speaker on the sound device.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "pc/machine/biosdata.h"
#include "pc/host/devices.h"
#include "pc/host/picture_scale.h"
#include "pc/machine/keyboard.h"
#include "pc/host/program.h"
#include "pc/host/sdl_library.h"
#include "pc/machine/memory.h"
#include "pc/host/textpicture.h"
#include "pc/host/textscreen.h"
#include "pc/host/window_layout.h"
#include "pc/machine/timer.h"
#include "pc/machine/video.h"

namespace pc {
namespace {

using Clock = std::chrono::steady_clock;

// The area the window opens on when the display's size is unknown.
constexpr int kAreaWidth = 640;
constexpr int kAreaHeight = 480;
constexpr int kFrameMs = 16;  // at most about 60 pictures a second
constexpr int kAudioRate = 44100;
constexpr int16_t kToneAmplitude = 4000;

struct Window {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  int texture_width = 0, texture_height = 0;
  bool visible = false;
  bool picture_current = false;
  uint64_t picture_changes = 0;  // pc::ScreenChanges() when the texture was filled
  // A text screen when the texture was filled: its cells and the blink phases.
  uint8_t text_drawn[kTextMemorySize] = {};
  TextLook look_drawn;
  Clock::time_point opened;  // the display's clock, for blinking
  bool needs_present = false;
  Clock::time_point last_present;
  SDL_AudioDeviceID audio = 0;
  bool audio_failed = false;       // no sound device: not tried again
  Clock::time_point last_sound;    // the speaker last sounded
  PictureBox box;                // where the picture stands in the window
  std::vector<uint8_t> colours;  // the screen's picture, palette indices
  std::vector<uint8_t> scaled;   // that picture shrunk, for a box smaller than it
  std::vector<uint8_t> rgb;
};
Window win;
const SdlLibrary* sdl = nullptr;  // loaded by the first Open
std::string open_failure;

// Read by the audio thread: the tone the speaker sounds now (0: silent).
std::atomic<uint32_t> tone_hz{0};
int audio_rate = kAudioRate;

int MsSince(Clock::time_point t) {
  return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count());
}

// ---- Sound ----

void FillAudio(void* userdata, Uint8* stream, int length) {
  auto* phase = static_cast<uint32_t*>(userdata);
  auto* samples = reinterpret_cast<int16_t*>(stream);
  uint32_t hz = tone_hz.load(std::memory_order_relaxed);
  auto rate = static_cast<uint32_t>(audio_rate);
  bool audible = hz > 0 && hz * 2 < rate;
  for (int i = 0; i < length / 2; ++i) {
    if (!audible) {
      samples[i] = 0;
      continue;
    }
    *phase = (*phase + hz) % rate;  // the position in the period, in 1/rate parts
    samples[i] = *phase * 2 < rate ? kToneAmplitude : static_cast<int16_t>(-kToneAmplitude);
  }
}

void StartAudio() {
  static uint32_t phase = 0;
  if (sdl->SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
  SDL_AudioSpec want = {}, have = {};
  want.freq = kAudioRate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 512;
  want.callback = FillAudio;
  want.userdata = &phase;
  win.audio = sdl->SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (win.audio == 0) {
    sdl->SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  audio_rate = have.freq;
  sdl->SDL_PauseAudioDevice(win.audio, 0);
}

// The sound libraries report a missing sound card on stderr, which is the
// program's own: they speak into /dev/null meanwhile.
int MuteStandardError() {
  int saved = dup(STDERR_FILENO);
  int null = open("/dev/null", O_WRONLY);
  if (null >= 0) {
    dup2(null, STDERR_FILENO);
    close(null);
  }
  return saved;
}

void RestoreStandardError(int saved) {
  if (saved < 0) return;
  dup2(saved, STDERR_FILENO);
  close(saved);
}

// No sound device is no error: the tones are then silent.
void OpenAudio() {
  int saved_stderr = MuteStandardError();
  StartAudio();
  RestoreStandardError(saved_stderr);
  win.audio_failed = win.audio == 0;
}

void CloseAudio() {
  if (!win.audio) return;
  sdl->SDL_CloseAudioDevice(win.audio);
  sdl->SDL_QuitSubSystem(SDL_INIT_AUDIO);
  win.audio = 0;
}

// The sound device is open only while the speaker sounds and a while after,
// so that a silent program keeps no audio thread awake.
constexpr int kAudioLingerMs = 3000;

void UpdateSound() {
  const uint32_t hz = AudibleFrequency();
  tone_hz = hz;
  if (hz != 0) {
    if (!win.audio && !win.audio_failed) OpenAudio();
    win.last_sound = Clock::now();
  } else if (win.audio && MsSince(win.last_sound) >= kAudioLingerMs) {
    CloseAudio();
  }
}

// Milliseconds until the sound device is due to close; -1: none open.
int AudioDueInMs() {
  if (!win.audio || tone_hz != 0) return -1;
  return std::max(0, kAudioLingerMs - MsSince(win.last_sound));
}

// ---- Keys ----

struct WindowKey {
  SDL_Scancode scancode;
  const char* word;  // the key's VD_KEYS name on the US layout
  bool character;    // plain, it comes as text input instead
};

constexpr WindowKey kWindowKeys[] = {
    {SDL_SCANCODE_ESCAPE, "Esc", false},      {SDL_SCANCODE_RETURN, "Enter", false},
    {SDL_SCANCODE_KP_ENTER, "Enter", false},  {SDL_SCANCODE_BACKSPACE, "Backspace", false},
    {SDL_SCANCODE_TAB, "Tab", false},         {SDL_SCANCODE_SPACE, "Space", true},
    {SDL_SCANCODE_F1, "F1", false},           {SDL_SCANCODE_F2, "F2", false},
    {SDL_SCANCODE_F3, "F3", false},           {SDL_SCANCODE_F4, "F4", false},
    {SDL_SCANCODE_F5, "F5", false},           {SDL_SCANCODE_F6, "F6", false},
    {SDL_SCANCODE_F7, "F7", false},           {SDL_SCANCODE_F8, "F8", false},
    {SDL_SCANCODE_F9, "F9", false},           {SDL_SCANCODE_F10, "F10", false},
    {SDL_SCANCODE_F11, "F11", false},         {SDL_SCANCODE_F12, "F12", false},
    {SDL_SCANCODE_INSERT, "Ins", false},      {SDL_SCANCODE_DELETE, "Del", false},
    {SDL_SCANCODE_HOME, "Home", false},       {SDL_SCANCODE_END, "End", false},
    {SDL_SCANCODE_PAGEUP, "PgUp", false},     {SDL_SCANCODE_PAGEDOWN, "PgDn", false},
    {SDL_SCANCODE_UP, "Up", false},           {SDL_SCANCODE_DOWN, "Down", false},
    {SDL_SCANCODE_LEFT, "Left", false},       {SDL_SCANCODE_RIGHT, "Right", false},
    {SDL_SCANCODE_MINUS, "-", true},          {SDL_SCANCODE_EQUALS, "=", true},
    {SDL_SCANCODE_LEFTBRACKET, "[", true},    {SDL_SCANCODE_RIGHTBRACKET, "]", true},
    {SDL_SCANCODE_BACKSLASH, "\\", true},     {SDL_SCANCODE_SEMICOLON, ";", true},
    {SDL_SCANCODE_APOSTROPHE, "'", true},     {SDL_SCANCODE_GRAVE, "`", true},
    {SDL_SCANCODE_COMMA, ",", true},          {SDL_SCANCODE_PERIOD, ".", true},
    {SDL_SCANCODE_SLASH, "/", true},
};

// The keypad's second meanings, with Num Lock off (with it on they type digits).
constexpr WindowKey kKeypadKeys[] = {
    {SDL_SCANCODE_KP_0, "Ins", false},  {SDL_SCANCODE_KP_PERIOD, "Del", false},
    {SDL_SCANCODE_KP_1, "End", false},  {SDL_SCANCODE_KP_2, "Down", false},
    {SDL_SCANCODE_KP_3, "PgDn", false}, {SDL_SCANCODE_KP_4, "Left", false},
    {SDL_SCANCODE_KP_6, "Right", false}, {SDL_SCANCODE_KP_7, "Home", false},
    {SDL_SCANCODE_KP_8, "Up", false},   {SDL_SCANCODE_KP_9, "PgUp", false},
};

// The word of a key, or false when it stands for none.
bool WordOfKey(SDL_Scancode code, bool num_lock, std::string* word, bool* character) {
  *character = true;
  if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z) {
    *word = std::string(1, static_cast<char>('a' + (code - SDL_SCANCODE_A)));
    return true;
  }
  if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_0) {
    *word = std::string(1, "1234567890"[code - SDL_SCANCODE_1]);
    return true;
  }
  for (const WindowKey& k : kWindowKeys)
    if (k.scancode == code) {
      *word = k.word;
      *character = k.character;
      return true;
    }
  if (num_lock) return false;
  for (const WindowKey& k : kKeypadKeys)
    if (k.scancode == code) {
      *word = k.word;
      *character = false;
      return true;
    }
  return false;
}

// The BIOS shift state from the window's modifiers; the toggles the BIOS
// keeps itself (Insert, Scroll Lock) stay as they are.
void UpdateShiftState(SDL_Keymod mod) {
  constexpr uint8_t kNumLock = 0x20, kCapsLock = 0x40;
  uint8_t flags = BdaByte(kBdaShiftFlags) & 0x90;
  if (mod & KMOD_RSHIFT) flags |= kShiftRight;
  if (mod & KMOD_LSHIFT) flags |= kShiftLeft;
  if (mod & KMOD_CTRL) flags |= kShiftCtrl;
  if (mod & KMOD_ALT) flags |= kShiftAlt;
  if (mod & KMOD_NUM) flags |= kNumLock;
  if (mod & KMOD_CAPS) flags |= kCapsLock;
  SetShiftState(flags);
}

bool Press(const std::string& word) {
  KeyStroke key;
  return KeyFromName(word, &key) && TypeKey(key);
}

// A key going down; plain character keys wait for their text.
bool KeyDown(const SDL_KeyboardEvent& e) {
  auto mod = static_cast<SDL_Keymod>(e.keysym.mod);
  UpdateShiftState(mod);
  bool ctrl = mod & KMOD_CTRL, alt = mod & KMOD_ALT, shift = mod & KMOD_SHIFT;
  SDL_Scancode code = e.keysym.scancode;
  if (ctrl && (code == SDL_SCANCODE_PAUSE || code == SDL_SCANCODE_SCROLLLOCK)) return Press("Ctrl+Break");
  std::string word;
  bool character;
  if (!WordOfKey(code, mod & KMOD_NUM, &word, &character)) return false;
  if (ctrl) return Press("Ctrl+" + word);
  if (alt) return Press("Alt+" + word);
  if (character) return false;
  return Press(shift ? "Shift+" + word : word);
}

// Typed text, in the user's own layout; Ctrl and Alt combinations come as keys.
int TextInput(const char* utf8) {
  if (sdl->SDL_GetModState() & (KMOD_CTRL | KMOD_ALT)) return 0;
  std::string text(utf8);
  int pressed = 0;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t start = i++;
    while (i < text.size() && (static_cast<uint8_t>(text[i]) & 0xC0) == 0x80) ++i;
    pressed += Press(text.substr(start, i - start));
  }
  return pressed;
}

// Handles what the window has received; returns how many keys it pressed.
int TakeEvents() {
  int pressed = 0;
  SDL_Event e;
  while (sdl->SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        PcExit(0);  // closed by its user
      case SDL_KEYDOWN:
        pressed += KeyDown(e.key);
        break;
      case SDL_KEYUP:
        UpdateShiftState(static_cast<SDL_Keymod>(e.key.keysym.mod));
        break;
      case SDL_TEXTINPUT:
        pressed += TextInput(e.text.text);
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) win.picture_current = false;
        win.needs_present = true;
        break;
    }
  }
  return pressed;
}

// ---- Picture ----

int64_t DisplayMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - win.opened).count();
}

// Blinking characters and the cursor in the phases of this moment.
TextLook LookNow() {
  int64_t ms = DisplayMs();
  return TextLook{TextBlinkOn(ms), CursorBlinkOn(ms)};
}

bool CursorShown() { return CursorLookOf(CursorShape(), CursorVisible(), CharacterHeight()) != CursorLook::kHidden; }

// Text memory written straight does not count as a screen change, so a text
// screen is compared with the one drawn. A phase of the blinking changes
// the picture only where something blinks: a cell, or the cursor shown.
bool PictureChanged() {
  if (!win.picture_current || ScreenChanges() != win.picture_changes) return true;
  if (IsGraphicsMode()) return false;
  if (std::memcmp(win.text_drawn, TextMemory(), kTextMemorySize) != 0) return true;
  TextLook look = LookNow();
  return (look.blink_on != win.look_drawn.blink_on && HasBlinkingCells(TextMemory())) ||
         (look.cursor_on != win.look_drawn.cursor_on && CursorShown());
}

// The screen as palette indices: a graphics mode pixel for pixel, a text
// mode with the adapter's character set or the loaded font.
void RenderPicture(std::vector<uint8_t>& colours, int* width, int* height) {
  if (RenderColours(colours, width, height)) return;
  win.look_drawn = LookNow();
  std::memcpy(win.text_drawn, TextMemory(), kTextMemorySize);
  RenderTextColours(colours, width, height, win.look_drawn);
}

void ToRgb(const std::vector<uint8_t>& colours, std::vector<uint8_t>& rgb) {
  rgb.resize(colours.size() * 3);
  for (std::size_t i = 0; i < colours.size(); ++i) std::memcpy(&rgb[i * 3], kPalette[colours[i] & 15], 3);
}

// Puts win.rgb (width x height) into the texture, made anew for a new size.
void LoadTexture(int width, int height) {
  if (!win.texture || width != win.texture_width || height != win.texture_height) {
    if (win.texture) sdl->SDL_DestroyTexture(win.texture);
    win.texture = nullptr;
    if (width > 0 && height > 0)
      win.texture = sdl->SDL_CreateTexture(win.renderer, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING, width, height);
    win.texture_width = width;
    win.texture_height = height;
  }
  if (win.texture) sdl->SDL_UpdateTexture(win.texture, nullptr, win.rgb.data(), width * 3);
}

// The texture holds the picture, shrunk where its box is smaller; the
// renderer enlarges it into the box.
void FillTexture() {
  int width = 0, height = 0, window_width = 0, window_height = 0;
  RenderPicture(win.colours, &width, &height);
  sdl->SDL_GetRendererOutputSize(win.renderer, &window_width, &window_height);
  win.box = PlacePicture(width, height, window_width, window_height);
  int texture_width = std::min(width, win.box.width), texture_height = std::min(height, win.box.height);
  const std::vector<uint8_t>* texture_colours = &win.colours;
  if (texture_width != width || texture_height != height) {
    ScalePicture(win.colours, width, height, texture_width, texture_height, win.scaled);
    texture_colours = &win.scaled;
  }
  ToRgb(*texture_colours, win.rgb);
  LoadTexture(texture_width, texture_height);
  win.picture_changes = ScreenChanges();
  win.picture_current = true;
}

void DrawFrame() {
  sdl->SDL_SetRenderDrawColor(win.renderer, 0, 0, 0, 255);
  sdl->SDL_RenderClear(win.renderer);
  SDL_Rect box = {win.box.left, win.box.top, win.box.width, win.box.height};
  if (win.texture) sdl->SDL_RenderCopy(win.renderer, win.texture, nullptr, &box);
}

void Present(bool showing) {
  if (showing != win.visible) {
    if (showing) {
      sdl->SDL_ShowWindow(win.window);
      sdl->SDL_RaiseWindow(win.window);
    } else {
      sdl->SDL_HideWindow(win.window);
    }
    win.visible = showing;
    win.needs_present = showing;
  }
  if (!showing || MsSince(win.last_present) < kFrameMs) return;
  bool changed = PictureChanged();
  if (!changed && !win.needs_present) return;
  if (changed) FillTexture();
  DrawFrame();
  sdl->SDL_RenderPresent(win.renderer);
  win.needs_present = false;
  win.last_present = Clock::now();
}

// Milliseconds until a picture may need showing; -1: not before a change.
int FrameDueInMs() {
  if (!win.visible) return -1;
  if (PictureChanged() || win.needs_present) return std::max(0, kFrameMs - MsSince(win.last_present));
  if (IsGraphicsMode()) return -1;
  if (CursorShown()) return MsToNextBlink(DisplayMs());
  return HasBlinkingCells(TextMemory()) ? MsToNextTextBlink(DisplayMs()) : -1;
}

// ---- The device ----

// The PC's display as large as fits well on the desktop, beside its panels.
void InitialSize(int* width, int* height) {
  SDL_Rect usable;
  PictureBox box = sdl->SDL_GetDisplayUsableBounds(0, &usable) == 0 ? OpeningSize(usable.w, usable.h)
                                                                      : PictureBox{0, 0, kAreaWidth, kAreaHeight, true};
  *width = std::max(box.width, 1);
  *height = std::max(box.height, 1);
}

// Only the display servers the environment names are tried: SDL would
// otherwise settle for a driver that shows nothing (offscreen). A driver
// asked for by name (SDL_VIDEODRIVER) is taken as it is.
void ChooseVideoDrivers() {
  if (std::getenv("SDL_VIDEODRIVER")) return;
  std::string drivers;
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const char* x11 = std::getenv("DISPLAY");
  if (wayland && *wayland) drivers += "wayland,";
  if (x11 && *x11) drivers += "x11,";
  if (!drivers.empty()) sdl->SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
}

void Close();

bool Open(const char* title) {
  sdl = LoadSdl(&open_failure);
  if (!sdl) return false;
  sdl->SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  ChooseVideoDrivers();
  sdl->SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  if (sdl->SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    open_failure = sdl->SDL_GetError();
    return false;
  }
  win = Window{};
  win.opened = Clock::now();
  int width, height;
  InitialSize(&width, &height);
  win.window = sdl->SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
  if (win.window) win.renderer = sdl->SDL_CreateRenderer(win.window, -1, 0);
  if (win.window && !win.renderer) win.renderer = sdl->SDL_CreateRenderer(win.window, -1, SDL_RENDERER_SOFTWARE);
  if (!win.renderer) {
    open_failure = sdl->SDL_GetError();
    Close();
    return false;
  }
  sdl->SDL_StartTextInput();
  return true;
}

void Service(bool showing) {
  UpdateSound();
  TakeEvents();
  Present(showing);
}

WaitResult Wait(int timeout_ms, bool showing) {
  auto start = Clock::now();
  for (;;) {
    UpdateSound();
    Present(showing);
    if (TakeEvents() > 0) return WaitResult::kInput;
    int left = timeout_ms < 0 ? -1 : std::max(0, timeout_ms - MsSince(start));
    if (left == 0) return WaitResult::kTimeout;
    int wait = left;
    for (int due : {FrameDueInMs(), AudioDueInMs()})
      if (due >= 0 && (wait < 0 || due < wait)) wait = due;
    if (wait == 0) continue;
    // Nothing within the whole wait: done.
    if (!sdl->SDL_WaitEventTimeout(nullptr, wait) && wait == left) return WaitResult::kTimeout;
  }
}

void Close() {
  tone_hz = 0;
  CloseAudio();
  if (win.texture) sdl->SDL_DestroyTexture(win.texture);
  if (win.renderer) sdl->SDL_DestroyRenderer(win.renderer);
  if (win.window) sdl->SDL_DestroyWindow(win.window);
  win = Window{};
  sdl->SDL_Quit();
}

// The window system cleans up after a process that dies; nothing to do here.
void CloseFromSignal() {}

}  // namespace

const Device kWindowDevice = {Open, Service, Wait, Close, CloseFromSignal};

const std::string& WindowOpenFailure() { return open_failure; }

bool ReadWindowPixels(std::vector<uint8_t>& rgb, int* width, int* height) {
  if (!win.renderer) return false;
  FillTexture();
  DrawFrame();
  if (sdl->SDL_GetRendererOutputSize(win.renderer, width, height) != 0) return false;
  rgb.resize(static_cast<std::size_t>(*width) * *height * 3);
  return sdl->SDL_RenderReadPixels(win.renderer, nullptr, SDL_PIXELFORMAT_RGB24, rgb.data(), *width * 3) == 0;
}

bool ResizeWindow(int width, int height) {
  if (!win.window) return false;
  sdl->SDL_SetWindowSize(win.window, width, height);
  TakeEvents();
  return true;
}

bool TypeIntoWindow(const std::string& utf8) {
  if (!win.window) return false;
  for (std::size_t i = 0; i < utf8.size();) {
    const std::size_t start = i++;
    while (i < utf8.size() && (static_cast<uint8_t>(utf8[i]) & 0xC0) == 0x80) ++i;
    SDL_Event e = {};
    e.type = SDL_TEXTINPUT;
    utf8.copy(e.text.text, i - start, start);
    if (sdl->SDL_PushEvent(&e) != 1) return false;
  }
  return true;
}

}  // namespace pc
