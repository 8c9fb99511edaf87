#pragma once

namespace plat {

// The game was made for 70 frames a second. What it counts in frames counts frames of 1000/70
// ms, the frame timer aims at them, and presents that do not wait for a display whose rate is
// unknown are paced to them. Every layer takes the number from here.
constexpr int game_frames_per_second = 70;

} // namespace plat
