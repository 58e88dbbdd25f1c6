/*
 * Hooks the keyboard interrupt for the length of a drawing so that a waiting key raises a flag.
 */
#include "dosgraphics/keyabort.h"

#include "pc/machine/interrupts.h"
#include "pc/machine/keyboard.h"

volatile uint8_t KeyAbort = 0;

namespace {

pc::InterruptHandler previous_key_vector = nullptr;

}  // namespace

void PreviewKeyHandler() {
  // Goes first, since the earlier handler puts the key in the buffer tested below.
  pc::CallHandler(previous_key_vector);
  pc::Registers r;
  r.ax = 0x0100;
  pc::Int16(r);
  if (!r.zero_flag) KeyAbort = 1;
}

void InstallKeyHandler() {
  KeyAbort = 0;
  previous_key_vector = pc::GetVector(9);
  pc::SetVector(9, PreviewKeyHandler);
}

int RestoreKeyVector() {
  if (pc::GetVector(9) == PreviewKeyHandler) pc::SetVector(9, previous_key_vector);
  return 0;
}
