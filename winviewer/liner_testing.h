// Hooks for tests that run vdshower more than once.
#pragma once

// Back to the state at program start.
void ResetViewer();
