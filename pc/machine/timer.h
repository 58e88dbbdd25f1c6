// Time on the emulated PC: the BIOS tick count, millisecond waits, and the
// speaker, which sounds while port 61h gates channel 2 of the interval timer
// (bits 0 and 1 both set) at 1193182 / divisor hertz.
//
// With a frontend that has no real time (the `none` frontend) the machine runs
// on a virtual clock that only waits advance, so nothing sleeps; otherwise
// waits take real time and keep the frontend serviced.
#pragma once
#include <cstdint>
#include <vector>

#include "pc/machine/registers.h"

namespace pc {

constexpr uint32_t kTimerHz = 1193182;

// Milliseconds since the machine started.
uint64_t MachineMs();
// About 18.2 a second (kTimerHz / 65536).
uint32_t BiosTicks();
// Milliseconds until the tick count next changes (1 at least).
uint32_t MsToNextTick();
// AH=00h: CX:DX the tick count, AL the midnight flag; AH=01h sets the count from CX:DX.
void Int1A(Registers& r);

void DelayMs(uint32_t ms);

// The runtime's tone calls, through the ports: channel 2 at the frequency and
// the speaker gated on; the gate off. Frequency 0 switches the speaker off.
void Sound(uint32_t frequency_hz);
void NoSound();

// Ports 40h-43h and 61h.
bool IsTimerPort(uint16_t port);
void TimerPortWrite(uint16_t port, uint8_t value);
uint8_t TimerPortRead(uint16_t port);

// A tone that has ended: the speaker sounding at one frequency. A new divisor
// while sounding ends one tone and starts the next.
struct Tone {
  uint32_t frequency_hz;  // kTimerHz / divisor, rounded
  uint32_t duration_ms;
};
const std::vector<Tone>& PlayedTones();
void ClearPlayedTones();
// The frequency sounding now, 0 when silent.
uint32_t SpeakerFrequency();

// Signals the speaker has begun: a tone after at least kSignalGapMs of
// silence starts one, so that a sweep or a tune counts once. A frontend
// without sound rings the terminal's bell once for each.
constexpr uint32_t kSignalGapMs = 300;
uint32_t SpeakerSignals();

// VD_SOUND=off silences every frontend (the speaker itself still works, as
// the programs see it); "on", or nothing, leaves the sound on.
bool SoundWanted();
// What a frontend plays now: SpeakerFrequency(), or 0 when sound is off.
uint32_t AudibleFrequency();

}  // namespace pc
