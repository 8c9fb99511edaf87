#pragma once

namespace theme {

// The two looks the shipped skins are drawn in: "default" glossy (shaded spheres, light from
// the top left) and "paper" (flat cut paper with inked edges and a cast shadow).
enum class SkinStyle { glossy, paper };

} // namespace theme
