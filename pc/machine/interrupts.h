// The interrupt vector table. A handler is a plain function; a program hooks an
// interrupt by saving the old vector and setting its own, and chains to the
// old one with CallHandler, as it would call it as an interrupt.
#pragma once

namespace pc {

using InterruptHandler = void (*)();

// Vectors at power-on: 9 is the BIOS keyboard handler; the others do nothing.
InterruptHandler GetVector(int n);
void SetVector(int n, InterruptHandler handler);

// Runs a handler as an interrupt; a null handler returns at once.
inline void CallHandler(InterruptHandler handler) {
  if (handler) handler();
}
// The hardware raising interrupt n: its current vector runs.
void RaiseInterrupt(int n);
// Whether a raised interrupt's handler is running.
bool InInterrupt();

}  // namespace pc
