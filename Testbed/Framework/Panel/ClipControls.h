#pragma once

// The Scene section's clip, first in it, where the platform records clips: how many seconds of simulated time the next clip lasts, and Record,
// which records them as an animated GIF named after the scene; while it records, how far it got.
void clipControls();
