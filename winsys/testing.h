// Hooks for tests of the window system and the programs on it.
#pragma once

namespace winsys {

// Puts the window system back to its first state (no windows, classes, messages).
void ResetForTests();
// The most global memory all blocks may hold together; < 0: no limit.
void SetGlobalMemoryLimit(long long bytes);
// How long a repaint goes on before it looks for input (15 ms).
void SetPaintSliceForTests(int milliseconds);

}  // namespace winsys
